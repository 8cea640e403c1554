#pragma once
// The second operator's console of the championship server tests: ChampionshipConsoleProgram on
// another computer id, following the server at port, once its data is in.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/kernel/Package.h"
#include "tests/support/LinkTestSupport.h"
#include "tests/support/TestPorts.h"

namespace ravelo::test {

inline std::unique_ptr<PeerProcess> StartChampionshipConsole(uint16_t port)
{
    using namespace std::chrono_literals;
    PeerOptions options;
    options.program = CONSOLE_PROGRAM;
    options.programType = CPackage::kProgramConsole;
    options.computerId = kOtherComputer;
    options.modules = "56";
    options.tickMs = 20;
    options.handshakeMs = 2000;
    options.connectPort = port;
    auto peer = std::make_unique<PeerProcess>(options, FreeKernelPortBase());
    EXPECT_NE(peer->WaitReady(), 0u);
    EXPECT_EQ(peer->WaitLine("ready", 60s), "ready");
    return peer;
}

// The console's championships in display order: "<name>|<season>|<identifier>|<rounds>|<document>".
inline std::vector<std::string> ChampionshipsOf(PeerProcess& console)
{
    using namespace std::chrono_literals;
    console.Send("56 show");
    std::vector<std::string> shown;
    for (const std::string& line : console.TakeThrough("shown", 30s))
        if (line.rfind("has ", 0) == 0)
            shown.push_back(line.substr(line.find(' ', line.find(' ', 4) + 1) + 1));
    return shown;
}

}  // namespace ravelo::test
