#pragma once
// The four single-page console modules: diagnostics (0x108), result monitor (0x106), track
// simulator (0x205) and announcer (0x208). Each follows the result manager through its own client
// (the track simulator also the decoder manager) and runs on the window thread (thread flag 1).

#include <memory>

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/ModuleDescriptor.h"
#include "framework/views/DMComm.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMCommObserver.h"

namespace ravelo {

// A descriptor of a console module: thread flag 1.
ModuleDescriptor MakeConsoleModuleDescriptor(uint16_t id, const char* name, ModuleDescriptor::Factory factory);

class CSinglePageModule : public CBaseModule, public CRMCommObserver {
public:
    CMessage* HandleMessage(CMessage* msg) override;
    void SendToClients(CMessage* msg, bool) override { delete msg; }
    void OnInitialize() override;
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active) override;
    // No page refuses: the page container comes with the page framework.
    bool OnShutdownRequested() override { return true; }

    CRMComm* GetRMComm() const { return m_rmComm.get(); }
    CDMComm* GetDMComm() const { return m_dmComm.get(); }

protected:
    explicit CSinglePageModule(bool withDecoderManager) : m_withDecoderManager(withDecoderManager) {}
    // A message of the result manager before its client reads it.
    virtual void Rewrite(CMessage& msg) {}
    void OnReset() override;

private:
    bool m_withDecoderManager;
    std::unique_ptr<CRMComm> m_rmComm;
    std::unique_ptr<CDMComm> m_dmComm;
};

class CDiagnostics : public CSinglePageModule {
public:
    CDiagnostics() : CSinglePageModule(false) {}
    static ModuleDescriptor GetDescriptor();
    // Message 50: the event takes the preceding 32-bit id, and its flag bit 0x02 is cleared.
    static void RewriteEventMessage(CMessage& msg);

protected:
    void Rewrite(CMessage& msg) override;
};

class CResultMonitor : public CSinglePageModule {
public:
    CResultMonitor() : CSinglePageModule(false) {}
    static ModuleDescriptor GetDescriptor();
};

class CTrackSimulator : public CSinglePageModule {
public:
    CTrackSimulator() : CSinglePageModule(true) {}
    static ModuleDescriptor GetDescriptor();
};

class CAnnouncer : public CSinglePageModule {
public:
    CAnnouncer() : CSinglePageModule(false) {}
    static ModuleDescriptor GetDescriptor();
};

}  // namespace ravelo
