#pragma once
// A console's module with its decoder-manager client, on the test thread as a window thread runs
// it; the tests that link it to the scripted module 3 (DMPeer) read its client through Comm().

#include <memory>

#include "framework/kernel/BaseModule.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMMessages.h"
#include "tests/support/LinkTestSupport.h"
#include "tests/support/TestPorts.h"
#include "tests/views/ClientConsole.h"

namespace ravelo::test {

class DecoderClientModule : public CBaseModule {
public:
    static CDMComm*& Comm()
    {
        static CDMComm* comm = nullptr;
        return comm;
    }
    DecoderClientModule() { Comm() = &m_dm; }
    ~DecoderClientModule() override { Comm() = nullptr; }
    CMessage* HandleMessage(CMessage* msg) override
    {
        if (msg->GetSourceModule() == DECODER_MANAGER_MODULE)
            m_dm.OnMessage(*msg);
        return nullptr;
    }
    void SendToClients(CMessage* msg, bool) override { delete msg; }
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active) override
    {
        m_dm.OnModuleChanged(moduleId, kernelId, computerId, active);
    }

private:
    CDMComm m_dm{this};
};

inline CBaseModule* MakeDecoderClient() { return new DecoderClientModule(); }

// The scripted module 3 (DMPeer, DM_PEER_PATH) in a program of its own, the console linked to it;
// null when it did not start.
inline std::unique_ptr<PeerProcess> StartScriptedModule3(SClientConsole& console)
{
    PeerOptions options;
    options.modules = "3";
    options.program = DM_PEER_PATH;
    auto manager = std::make_unique<PeerProcess>(options, FreeKernelPortBase());
    if (manager->WaitReady() == 0)
        return nullptr;
    console.Connect(manager->PortBase());
    return manager;
}

}  // namespace ravelo::test
