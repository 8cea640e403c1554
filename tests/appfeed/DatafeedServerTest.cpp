// The data-feed proxy in a console test kernel against the real RaveloServer's module 32: the
// registration, the settings it mirrors, a changed scoreboard port that the server then listens
// on, the repeat rates stored by the module and read back, and the module's default rates.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "Libraries/DistributionPage/DatafeedComm.h"
#include "framework/kernel/Message.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"
#include "tests/views/ClientConsole.h"

namespace ravelo::test {
namespace {

constexpr uint16_t kConsoleModule = 0x38;

void Note(const std::string& line) { TheJournal().Add(line); }

std::string Rates(const CMultiloopComm& ml, bool defaults)
{
    std::string text;
    for (int kind = 0; kind < CMultiloopComm::kRecordKinds; ++kind)
        text += " " + std::to_string(defaults ? ml.GetDefaultRepeatRate(kind) : ml.GetRepeatRate(kind));
    return text;
}

// The console's main module as far as the proxy goes: module 32's messages and the module
// events reach it. Commands: "show" (notes "scoreboard <port> rates <kind 0 to 9>"), "port <n>"
// (the scoreboard on port n, switched on), "rates" (kind k repeated every 10 + k s), "defaults";
// the settings are asked for again after each change, so that the mirror ends with what the
// module stored.
// Notes "available", "gone" and "defaults <kind 0 to 9>".
class ProxyModule : public CBaseModule, private CDatafeedObserver {
public:
    CMessage* HandleMessage(CMessage* msg) override
    {
        if (msg->GetType() == kCommand) {
            std::string line;
            msg->ReadText(line);
            Run(line);
        } else if (msg->GetSourceModule() == 32 && m_comm) {
            m_comm->OnMessage(msg);
        }
        return nullptr;
    }
    void SendToClients(CMessage* msg, bool) override { delete msg; }
    void OnInitialize() override
    {
        m_comm = std::make_unique<CDatafeedComm>(this, 32);
        LinkObserver(this, m_comm.get());
    }
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active) override
    {
        if (m_comm)
            m_comm->OnModuleChanged(moduleId, kernelId, static_cast<uint32_t>(computerId),
                                    static_cast<uint32_t>(static_cast<uint64_t>(computerId) >> 32), active != 0);
    }

private:
    void Run(const std::string& line)
    {
        CMultiloopComm& ml = *m_comm->GetMultiloop();
        if (line == "show") {
            Note("scoreboard " + std::to_string(m_comm->GetScoreboard()->GetTcpPort()) + " rates" + Rates(ml, false));
        } else if (line.rfind("port ", 0) == 0) {
            m_comm->GetScoreboard()->SetTcpPort(static_cast<uint32_t>(std::stoul(line.substr(5))));
            m_comm->GetScoreboard()->SetEnable(1);
            m_comm->GetScoreboard()->SendSettings();
            m_comm->GetScoreboard()->RequestSettings();
        } else if (line == "rates") {
            for (int kind = 0; kind < CMultiloopComm::kRecordKinds; ++kind)
                ml.SetRepeatRate(kind, 10 + static_cast<uint32_t>(kind));
            ml.SendSettings();
            ml.RequestSettings();
        } else if (line == "defaults") {
            ml.RequestDefaultRepeatRates();
        }
        Note("done " + line);
    }
    void OnDatafeedAvailable() override { Note("available " + m_comm->GetComputerName()); }
    void OnDatafeedGone() override { Note("gone"); }
    void OnRepeatRateDefaults() override { Note("defaults" + Rates(*m_comm->GetMultiloop(), true)); }

    std::unique_ptr<CDatafeedComm> m_comm;
};

CBaseModule* MakeProxyModule() { return new ProxyModule(); }

std::string JoinedJournal()
{
    std::string text;
    for (const std::string& entry : TheJournal().Entries())
        text += entry + "; ";
    return text;
}

// Asks "show" until the noted line is the expected one, for as long as a program may take.
bool ShowsEventually(SClientConsole& console, const std::string& expected)
{
    const auto deadline = std::chrono::steady_clock::now() + kProgramWait;
    while (std::chrono::steady_clock::now() < deadline) {
        TheJournal().Clear();
        console.Command("show");
        if (!console.kernel.WaitFor("done show"))
            return false;
        if (SClientConsole::Count(expected) > 0)
            return true;
        // Let module 32's answers in before asking again.
        console.kernel.Host().RunUntil([] { return false; }, std::chrono::milliseconds(20));
    }
    return false;
}

TEST(DatafeedServer, TheProxyConfiguresModule32OfTheRealServer)
{
    ServerEnvironment environment;
    std::unique_ptr<ChildProgram> server;
    ASSERT_EQ(StartServerListening(environment, server, "server"), ServerStart::kListening) << server->Err();
    ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait)) << server->Err();
    SClientConsole console(kConsoleModule, &MakeProxyModule, 1);
    console.kernel.Kernel().OpenConnection(Loopback(), environment.kernelPort);
    ASSERT_TRUE(console.kernel.Host().RunUntil(
        [] {
            for (const std::string& entry : TheJournal().Entries())
                if (entry.rfind("available ", 0) == 0)
                    return true;
            return false;
        },
        kProgramWait))
        << server->Err();
    const uint16_t port = FreeTcpPorts(1);
    console.Command("port " + std::to_string(port));
    ASSERT_TRUE(console.kernel.WaitFor("done port " + std::to_string(port)));
    EXPECT_TRUE(console.kernel.Host().RunUntil([&] { return CanConnect(port); }, kProgramWait))
        << "the scoreboard is not listening on its new port";

    console.Command("rates");
    ASSERT_TRUE(console.kernel.WaitFor("done rates"));
    EXPECT_TRUE(ShowsEventually(console, "scoreboard " + std::to_string(port) + " rates 10 11 12 13 14 15 16 17 18 19"))
        << "the rates read back from module 32 differ: " << JoinedJournal();

    console.Command("defaults");
    EXPECT_TRUE(console.kernel.Host().RunUntil(
        [] {
            for (const std::string& entry : TheJournal().Entries())
                if (entry.rfind("defaults ", 0) == 0)
                    return true;
            return false;
        },
        kProgramWait));
}

}  // namespace
}  // namespace ravelo::test
