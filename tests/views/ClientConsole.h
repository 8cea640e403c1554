#pragma once
// A console kernel of this process (this computer: kTestComputer) running
// one client module, for the link tests of the manager clients. Commands
// (kCommand texts) reach the module through its kernel; the module notes
// "done <command>" for a command it does not know, which Settled uses.

#include <algorithm>
#include <cstdio>
#include <string>

#include "framework/kernel/ModuleDescriptor.h"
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
