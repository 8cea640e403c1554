// A console's log items over the kernel link: written into the server's day
// file (another process, another PC) and handed back to the console's modules.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/LinkTestSupport.h"

namespace ravelo::test {
namespace {

constexpr uint16_t kWriteLog = 110;       // text label, text message: WriteLog of them
constexpr uint16_t kAskHistory = 111;     // the module asks for the log history
constexpr uint16_t kAskHistoryNow = 113;  // the module asks for the log history and waits for it
constexpr uint16_t kConsoleModule = 0x38;

// Notes "opened:<kernel>", "log:<id>:<label>" for each item it is given and
// "logged:<label>:<module>:<kind>" for each item of a history answer.
class ConsoleLogModule : public CBaseModule {
public:
    CMessage* HandleMessage(CMessage* msg) override
    {
        if (msg->GetType() == kWriteLog) {
            std::string label;
            std::string text;
            msg->ReadText(label).ReadText(text);
            WriteLog(label, text, 100, 0x1F4);
        } else if (msg->GetType() == kAskHistoryNow) {
            auto* ask = new CMessage(GET_LOG_HISTORY, 0, 0, 0);
            ask->Write(static_cast<uint32_t>(1));
            const auto start = std::chrono::steady_clock::now();
            const std::string answer = HistoryAnswer(SendRequest(ask));
            const bool prompt = std::chrono::steady_clock::now() - start < std::chrono::seconds(5);
            TheJournal().Add("waited:" + answer + (prompt ? ":prompt" : ":slow"));
        } else if (msg->GetType() == kAskHistory) {
            auto* ask = new CMessage(GET_LOG_HISTORY, 0, 0, 0);
            ask->Write(static_cast<uint32_t>(1));
            SendMessage(ask);
        }
        return nullptr;
    }
    void SendToClients(CMessage* msg, bool) override { delete msg; }
    void OnConnectionOpened(uint8_t, int64_t, uint32_t, uint32_t kernelId) override
    {
        TheJournal().Add("opened:" + std::to_string(kernelId));
    }
    void OnLogItem(const CLogItem& item) override
    {
        TheJournal().Add("log:" + std::to_string(GetModuleId()) + ":" + item.GetLabel());
    }
    void OnLogHistory(CObjectVector<CLogItem>& items) override
    {
        for (int i = 0; i < items.GetCount(); ++i) {
            const CLogItem& item = *items.GetAt(static_cast<unsigned>(i));
            TheJournal().Add("logged:" + item.GetLabel() + ":" + std::to_string(item.GetModuleId()) + ":" +
                             std::to_string(item.GetKernelState()));
        }
        TheJournal().Add("history-end");
    }
};

CBaseModule* MakeConsoleLogModule() { return new ConsoleLogModule(); }

TEST(LinkedLoggingTest, AConsoleItemLandsInTheServersFileAndComesBack)
{
    TheJournal().Clear();
    SLinkTimings timings;
    timings.tickMs = 20;
    timings.handshakeMs = 2000;
    CSocketPair::SetTimings(timings);

    const uint32_t base = FreeKernelPortBase();
    PeerOptions options;
    options.programType = CPackage::kProgramServer;
    PeerProcess server(options, base);
    const uint32_t pid = server.WaitReady();
    ASSERT_NE(pid, 0u);

    {
        TestEnvironment env(CPackage::kProgramConsole);
        LinkHost host;
        ASSERT_TRUE(host.StartReady());
        ModuleDescriptor d = Descriptor(kConsoleModule, "Main", 0);
        d.factory = &MakeConsoleLogModule;
        host.Kernel().AddModule(d);
        host.Kernel().StartModule(kConsoleModule, true);
        ASSERT_TRUE(host.RunUntil([&] { return host.initialized.size() == 1; }));

        // Before the link, nobody keeps a log: the module is let go empty-handed.
        PostFromTest(host.Kernel(), new CMessage(kAskHistoryNow, kConsoleModule, 0, 0));
        ASSERT_TRUE(host.RunUntil([&] { return TheJournal().Has("waited:null:prompt"); }, 10s));

        host.Kernel().OpenConnection(Loopback(), KernelPort(server.PortBase(), CPackage::kProgramServer));
        ASSERT_TRUE(host.RunUntil([&] { return TheJournal().Has("opened:" + std::to_string(pid)); }, 10s));

        auto* write = new CMessage(kWriteLog, kConsoleModule, 0, 0);
        write->WriteText("consoleitem").WriteText("Written on the console");
        PostFromTest(host.Kernel(), write);
        // Back from the server: the console itself keeps no log.
        EXPECT_TRUE(host.RunUntil([&] { return TheJournal().Has("log:56:consoleitem"); }, 10s));

        // The server's day file holds it, with the console's module and kind.
        PostFromTest(host.Kernel(), new CMessage(kAskHistory, kConsoleModule, 0, 0));
        ASSERT_TRUE(host.RunUntil([&] { return TheJournal().Has("history-end"); }, 10s));
        EXPECT_TRUE(TheJournal().Has("logged:application:0:0"));
        EXPECT_TRUE(TheJournal().Has("logged:consoleitem:56:3"));

        // A module that waits gets the server's answer, not an empty one from
        // its own kernel.
        TheJournal().Clear();
        PostFromTest(host.Kernel(), new CMessage(kAskHistoryNow, kConsoleModule, 0, 0));
        std::string waited;
        ASSERT_TRUE(host.RunUntil(
            [&] {
                for (const auto& e : TheJournal().Entries())
                    if (e.rfind("waited:", 0) == 0)
                        waited = e;
                return !waited.empty();
            },
            10s));
        EXPECT_EQ(waited.rfind("waited:application,release,version,", 0), 0u) << waited;
        EXPECT_NE(waited.find(",consoleitem,"), std::string::npos) << waited;
        EXPECT_EQ(waited.substr(waited.size() - 7), ":prompt") << waited;

        host.ShutDown();
    }
    CSocketPair::SetTimings(SLinkTimings{});
}

}  // namespace
}  // namespace ravelo::test
