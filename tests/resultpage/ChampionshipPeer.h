#pragma once
// The consoles of the championship server tests: the client module of a console in the test's
// process, and a second operator's console, ChampionshipConsoleProgram on another computer id.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/kernel/Package.h"
#include "tests/support/LinkTestSupport.h"
#include "tests/support/TestPorts.h"
#include "tests/views/ClientConsole.h"

namespace ravelo::test {

// The module of a console in the test's process that holds the result-manager client the page or
// dialog under test is given; notes "ready" once the client's data is in. One at a time.
class ChampionshipClient : public RMClientModule, private CRMCommObserver {
public:
    static ChampionshipClient*& First()
    {
        static ChampionshipClient* first = nullptr;
        return first;
    }
    static CBaseModule* Make() { return new ChampionshipClient(); }
    ChampionshipClient() { First() = this; }
    ~ChampionshipClient() override
    {
        First() = nullptr;
        DetachComm(m_comm.get());
    }
    void OnInitialize() override
    {
        RMClientModule::OnInitialize();
        AttachComm(m_comm.get());
    }
    CRMComm* Comm() const { return m_comm.get(); }

private:
    void OnReady() override { TheJournal().Add("ready"); }
    void Run(const std::string&) override {}
};

inline std::unique_ptr<PeerProcess> StartChampionshipConsole(uint16_t port)
{
    using namespace std::chrono_literals;
    auto peer = StartConsolePeer(CONSOLE_PROGRAM, port);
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

// The console's runs ("<name>|<result status>") and merges
// ("<name>|<flags>|<live>"), each line with its "run " or "merge " in front.
inline std::vector<std::string> RunsOf(PeerProcess& console)
{
    using namespace std::chrono_literals;
    console.Send("56 runs");
    std::vector<std::string> listed;
    for (const std::string& line : console.TakeThrough("listed", 30s))
        if (line.rfind("run ", 0) == 0 || line.rfind("merge ", 0) == 0)
            listed.push_back(line);
    return listed;
}

}  // namespace ravelo::test
