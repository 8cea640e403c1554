#pragma once
// A console kernel of this process (this computer: kTestComputer) running
// one client module, for the link tests of the manager clients. Commands
// (kCommand texts) reach the module through its kernel; the module notes
// "done <command>" for a command it does not know, which Settled uses.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/ModuleDescriptor.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMMessages.h"
#include "tests/data/DataProgram.h"
#include "tests/support/LinkTestSupport.h"

namespace ravelo::test {

inline SLinkTimings FastLink()
{
    SLinkTimings t;
    t.tickMs = 20;
    t.handshakeMs = 2000;
    return t;
}

// A client module of the console with one result-manager client, made at initialisation:
// commands go to Run, module 5's messages to the client. Lives on its module's thread.
class RMClientModule : public CBaseModule {
public:
    CMessage* HandleMessage(CMessage* msg) override
    {
        if (msg->GetType() == kCommand) {
            std::string line;
            msg->ReadText(line);
            Run(line);
        } else if (msg->GetSourceModule() == RESULT_MANAGER_MODULE && m_comm) {
            m_comm->OnMessage(*msg);
        }
        return nullptr;
    }
    void SendToClients(CMessage* msg, bool) override { delete msg; }
    void OnInitialize() override { m_comm = std::make_unique<CRMComm>(this, 1); }
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active) override
    {
        if (m_comm)
            m_comm->OnModuleChanged(moduleId, kernelId, computerId, active);
    }

protected:
    virtual void Run(const std::string& line) = 0;

    std::unique_ptr<CRMComm> m_comm;
};

struct SClientConsole {
    SClientConsole(uint16_t moduleId, CBaseModule* (*factory)())
        : module(moduleId), kernel(CPackage::kProgramConsole, FastLink())
    {
        ModuleDescriptor d;
        d.moduleId = moduleId;
        std::snprintf(d.name, sizeof d.name, "Main");
        d.threadFlag = 0;
        d.factory = factory;
        kernel.Kernel().AddModule(d);
        kernel.Kernel().StartModule(moduleId, true);
        kernel.Host().RunUntil([&] { return kernel.Host().initialized.size() == 2; });
    }
    void Connect(uint32_t base) { kernel.Kernel().OpenConnection(Loopback(), KernelPort(base, 0)); }
    void Command(const std::string& text)
    {
        auto* command = new CMessage(kCommand, module, 0, 0);
        command->WriteText(text);
        PostFromTest(kernel.Kernel(), command);
    }
    // Once the client has handled everything queued for it so far.
    bool Settled()
    {
        const std::string mark = "mark " + std::to_string(++marks);
        Command(mark);
        return kernel.WaitFor("done " + mark);
    }
    bool WaitCount(const std::string& entry, int n)
    {
        return kernel.Host().RunUntil([&] { return Count(entry) == n; }, 10s);
    }
    static int Count(const std::string& entry)
    {
        const auto entries = TheJournal().Entries();
        return static_cast<int>(std::count(entries.begin(), entries.end(), entry));
    }
    static std::string Pid() { return std::to_string(::getpid()); }

    uint16_t module;
    int marks = 0;
    LocalKernel kernel;
};

}  // namespace ravelo::test
