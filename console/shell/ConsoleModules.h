#pragma once
// The four single-page console modules: diagnostics (0x108), result monitor (0x106), track
// simulator (0x205) and announcer (0x208). Each follows the result manager through its own client
// (the track simulator also the decoder manager), shows its one page in its child window from the
// first answer to its data subscription until the data starts over, and runs on the window
// thread (thread flag 1).

#include <memory>

#include "console/shell/FrameLibraryChildWnd.h"
#include "console/shell/PageFactories.h"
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
    void OnLogItem(const CLogItem& item) override;
    void OnKey(uint32_t key, int64_t time) override;
    bool OnShutdownRequested() override;

    CRMComm* GetRMComm() const { return m_rmComm.get(); }
    CDMComm* GetDMComm() const { return m_dmComm.get(); }
    CFrameLibraryChildWnd* GetChildWnd() const { return m_childWnd.get(); }

protected:
    // The title key is the console preset's: the header names the console by it.
    CSinglePageModule(bool withDecoderManager, const char* frameName, const char* titleKey, EPageKind page)
        : m_withDecoderManager(withDecoderManager), m_frameName(frameName), m_titleKey(titleKey), m_pageKind(page)
    {
    }
    ~CSinglePageModule() override;
    // A message of the result manager before its client reads it.
    virtual void Rewrite(CMessage& msg) {}
    void OnSubscribed() override;
    void OnReset() override;
    void OnReady() override;
    void OnActiveRunChanged(CBaseRun* run) override;

private:
    bool m_withDecoderManager;
    const char* m_frameName;
    const char* m_titleKey;
    EPageKind m_pageKind;
    std::unique_ptr<CFrameLibraryChildWnd> m_childWnd;
    std::unique_ptr<CRMComm> m_rmComm;
    std::unique_ptr<CDMComm> m_dmComm;
};

class CDiagnostics : public CSinglePageModule {
public:
    CDiagnostics() : CSinglePageModule(false, "DiagnosticsFrame", "lgLabel_Diagnostics", EPageKind::kData) {}
    static ModuleDescriptor GetDescriptor();
    // Message 50: the event takes the preceding 32-bit id, and its flag bit 0x02 is cleared.
    static void RewriteEventMessage(CMessage& msg);

protected:
    void Rewrite(CMessage& msg) override;
};

class CResultMonitor : public CSinglePageModule {
public:
    CResultMonitor()
        : CSinglePageModule(false, "ResultMonitorFrame", "lgLabel_Result_Monitor", EPageKind::kResultMonitor)
    {
    }
    static ModuleDescriptor GetDescriptor();
};

class CTrackSimulator : public CSinglePageModule {
public:
    CTrackSimulator() : CSinglePageModule(true, "TrackSimulatorFrame", "lgLabel_Simulation", EPageKind::kTrackSimulator)
    {
    }
    static ModuleDescriptor GetDescriptor();
};

class CAnnouncer : public CSinglePageModule {
public:
    CAnnouncer() : CSinglePageModule(false, "AnnouncerFrame", "lgLabel_Announcer", EPageKind::kAnnouncer) {}
    static ModuleDescriptor GetDescriptor();
};

}  // namespace ravelo
