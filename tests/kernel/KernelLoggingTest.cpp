// Log items through the server's kernel: from a module into the day file and
// back to every local module, the kernel's own items, the history and error
// reports.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/kernel/LogTestSupport.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {
namespace {

// The test's own message types. They must stay clear of the kernel's numbers, which leave a gap
// between 62 and 4096.
constexpr uint16_t kWriteLog = 110;       // text label, text message: WriteLog of them
constexpr uint16_t kAskHistory = 111;     // the module asks the kernel for the log history
constexpr uint16_t kReportError = 112;    // the module sends an error report
constexpr uint16_t kAskHistoryNow = 113;  // u32 flag: the module asks for the history and waits for it

// Lets a test make a module log, ask or report from within its own message handling: the test
// posts one of the four types above, and the outcome is read from the journal or the day file.
class LogWritingModule : public RecordingModule {
public:
    CMessage* HandleMessage(CMessage* msg) override
    {
        switch (msg->GetType()) {
        case kWriteLog: {
            std::string label;
            std::string text;
            // Texts are read in the order in which the tests write them, label first.
            msg->ReadText(label).ReadText(text);
            // Priority 100 and user field 0x1F4 are what the tests expect in fields 6 and 8. No
            // module id is passed, yet the line must carry the id of the calling module.
            WriteLog(label, text, 100, 0x1F4);
            return nullptr;
        }
        case kAskHistory: {
            auto* ask = new CMessage(GET_LOG_HISTORY, 0, 0, 0);
            ask->Write(static_cast<uint32_t>(1));
            // Does not wait; the answer comes later through OnLogHistory.
            SendMessage(ask);
            return nullptr;
        }
        case kAskHistoryNow: {
            uint32_t flag = 0;
            msg->Read(flag);
            auto* ask = new CMessage(GET_LOG_HISTORY, 0, 0, 0);
            ask->Write(flag);
            const auto start = std::chrono::steady_clock::now();
            // SendRequest hands the answer back as its result, so this path must not lead to
            // OnLogHistory as well.
            const std::string answer = HistoryAnswer(SendRequest(ask));
            // Tells an answer from a wait that merely ran out. A steady clock is used, so setting
            // the system time cannot disturb the measure.
            const bool prompt = std::chrono::steady_clock::now() - start < std::chrono::seconds(2);
            // Gives for example "waited:4:null:prompt". The test reads the ending, so the verdict
            // must stay last.
            TheJournal().Add("waited:" + std::to_string(GetModuleId()) + ":" + answer + (prompt ? ":prompt" : ":slow"));
            return nullptr;
        }
        case kReportError: {
            auto* report = new CMessage(ADD_LOG_ERROR, 0, 0, 0);
            // The stack is sent before the registers, but the stored report has them the other way
            // round.
            report->WriteText("<message>m</message>").WriteText("<system>s</system>");
            report->WriteText("<stack>k</stack>").WriteText("<registers>r</registers>");
            SendMessage(report);
            return nullptr;
        }
        default:
            return RecordingModule::HandleMessage(msg);
        }
    }
    // Records the labels in the order received, each followed by a comma, as in
    // "history:4:application,release,version,". A test can thus look for ",label," and not match
    // part of a longer label.
    void OnLogHistory(CObjectVector<CLogItem>& items) override
    {
        std::string labels;
        for (int i = 0; i < items.GetCount(); ++i)
            labels += items.GetAt(static_cast<unsigned>(i))->GetLabel() + ",";
        TheJournal().Add("history:" + std::to_string(GetModuleId()) + ":" + labels);
    }
};

CBaseModule* MakeLogWritingModule() { return new LogWritingModule(); }

class KernelLoggingTest : public LogEnvironment {
protected:
    void SetUp() override
    {
        LogEnvironment::SetUp();
        // The journal and the late modules are shared by the tests in this process, so entries of
        // an earlier test could otherwise satisfy a wait.
        TheJournal().Clear();
        LateModules().clear();
        MakePackage(CPackage::kProgramServer);
        ASSERT_TRUE(host.StartReady());
        // Fixes the time the tests look for: "15:30:" in the day file and "1530" in the name of an
        // error report.
        SetClock(kTestMidnight + TimeOfDay(15, 30, 0, 0));
        // Two modules on their own threads, one on the host's.
        for (auto d : {Descriptor(1, "Alpha", 0), Descriptor(4, "Beta", 0), Descriptor(0x38, "Main", 1)}) {
            d.factory = &MakeLogWritingModule;
            host.Kernel().AddModule(d);
        }
        for (uint16_t id : {1, 4, 0x38})
            host.Kernel().StartModule(id, true);
        // Tests post to the modules straight away, so all three must have reported their
        // initialization first.
        ASSERT_TRUE(host.RunUntil([&] { return host.initialized.size() == 3; }));
    }
    void TearDown() override
    {
        // The host goes first, while the environment it logs into still stands.
        host.ShutDown();
        LogEnvironment::TearDown();
    }

    bool AllModulesGot(const std::string& label)
    {
        // Waits for the label from modules 1, 4 and 56, which is 0x38 in decimal. It is true only
        // when all three have it.
        return host.RunUntil([&] {
            return TheJournal().Has("log:1:" + label) && TheJournal().Has("log:4:" + label) &&
                   TheJournal().Has("log:56:" + label);
        });
    }

    // The day file's line of the label, split; empty when there is none.
    std::vector<std::string> LineOf(const std::string& label)
    {
        // Reads the file once and returns the first match. Callers therefore wait for
        // AllModulesGot first, which relies on an item being in the file before the modules hear
        // of it.
        for (const auto& line : FileLines(DayFile("2024-03-09"))) {
            auto fields = SplitTabs(line);
            // The label is field 4; shorter lines are passed over before the index is used.
            if (fields.size() > 4 && fields[4] == label)
                return fields;
        }
        return {};
    }

    TestHost host;
};

TEST_F(KernelLoggingTest, AModulesItemIsWrittenAndComesBackToEveryLocalModule)
{
    auto* write = new CMessage(kWriteLog, 4, 0, 0);
    write->WriteText("modulelabel").WriteText("Written by Beta");
    PostFromTest(host.Kernel(), write);
    ASSERT_TRUE(AllModulesGot("modulelabel"));

    const auto fields = LineOf("modulelabel");
    // Stops the test when LineOf found nothing, before the fields are indexed.
    ASSERT_EQ(fields.size(), 9u);
    // Seconds are left out of the comparison, so the clock may move on during the test.
    EXPECT_EQ(fields[0].substr(0, 6), "15:30:");
    EXPECT_EQ(fields[2], "Server ");
    EXPECT_EQ(fields[5], "Written by Beta");
    EXPECT_EQ(fields[6], "100");
    EXPECT_EQ(fields[7], "4");
    EXPECT_EQ(fields[8], "1F4");

    // The day file of the test's date begins with its header.
    const auto lines = FileLines(DayFile("2024-03-09"));
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(SplitTabs(lines[0])[4], "application");
    EXPECT_EQ(SplitTabs(lines[8])[4], "userdir");
}

TEST_F(KernelLoggingTest, TheKernelsOwnItemsTakeTheSameWay)
{
    host.Kernel().StopListening();
    ASSERT_TRUE(AllModulesGot("connectionstoplisten"));
    const auto fields = LineOf("connectionstoplisten");
    ASSERT_EQ(fields.size(), 9u);
    EXPECT_EQ(fields[5], "Stop listening for incoming connections");
    // Items of the kernel itself carry module id 0.
    EXPECT_EQ(fields[7], "0");
}

TEST_F(KernelLoggingTest, AModuleAsksForTheHistoryAndGetsTheDaysItems)
{
    auto* write = new CMessage(kWriteLog, 1, 0, 0);
    write->WriteText("beforehistory").WriteText("x");
    PostFromTest(host.Kernel(), write);
    // The item must have gone all the way round before the history is asked for, or the answer
    // might lack it.
    ASSERT_TRUE(AllModulesGot("beforehistory"));

    PostFromTest(host.Kernel(), new CMessage(kAskHistory, 4, 0, 0));
    std::string entry;
    ASSERT_TRUE(host.RunUntil([&] {
        for (const auto& e : TheJournal().Entries())
            if (e.rfind("history:4:", 0) == 0) {
                entry = e;
                return true;
            }
        return false;
    }));
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix. The history begins with the header items of the day file.
    EXPECT_EQ(entry.rfind("history:4:application,release,version,", 0), 0u) << entry;
    EXPECT_NE(entry.find(",beforehistory,"), std::string::npos) << entry;
    // Only the asking module gets the answer.
    for (const auto& e : TheJournal().Entries())
        EXPECT_TRUE(e.rfind("history:", 0) != 0 || e == entry) << e;
}

TEST_F(KernelLoggingTest, AModuleThatWaitsForTheHistoryGetsTheServicesAnswer)
{
    auto* write = new CMessage(kWriteLog, 1, 0, 0);
    write->WriteText("beforewaiting").WriteText("x");
    PostFromTest(host.Kernel(), write);
    ASSERT_TRUE(AllModulesGot("beforewaiting"));

    const struct {
        uint32_t flag;
        const char* answer;  // the start of what the module got
    } cases[] = {
        {1, "application,release,version,"},
        // No history is asked for: the module is let go at once, empty-handed.
        {0, "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        // Without this the second round would find the first round's "waited:4:" entry and check
        // the wrong answer.
        TheJournal().Clear();
        auto* ask = new CMessage(kAskHistoryNow, 4, 0, 0);
        ask->Write(c.flag);
        PostFromTest(host.Kernel(), ask);
        std::string entry;
        ASSERT_TRUE(host.RunUntil([&] {
            for (const auto& e : TheJournal().Entries())
                if (e.rfind("waited:4:", 0) == 0) {
                    entry = e;
                    return true;
                }
            return false;
        }));
        EXPECT_EQ(entry.rfind(std::string("waited:4:") + c.answer, 0), 0u) << entry;
        // ":prompt" is seven characters long; an entry ending in ":slow" fails here.
        EXPECT_EQ(entry.substr(entry.size() - 7), ":prompt") << entry;
        if (c.flag != 0) {
            EXPECT_NE(entry.find(",beforewaiting,"), std::string::npos) << entry;
        }
    }
    // The answer was the waiting module's alone: it did not come again as a
    // message. Another module's history, asked for after it, has arrived.
    PostFromTest(host.Kernel(), new CMessage(kAskHistory, 1, 0, 0));
    ASSERT_TRUE(host.RunUntil([&] {
        for (const auto& e : TheJournal().Entries())
            if (e.rfind("history:1:", 0) == 0)
                return true;
        return false;
    }));
    for (const auto& e : TheJournal().Entries())
        EXPECT_NE(e.rfind("history:4:", 0), 0u) << e;
}

TEST_F(KernelLoggingTest, AModulesErrorReportIsStoredAndAnnounced)
{
    PostFromTest(host.Kernel(), new CMessage(kReportError, 1, 0, 0));
    // The announcement names the report, so the file must be complete by the time the modules get
    // it.
    ASSERT_TRUE(AllModulesGot("exception"));
    const auto fields = LineOf("exception");
    ASSERT_EQ(fields.size(), 9u);
    const std::string prefix = "Exception occurred (report stored [";
    ASSERT_EQ(fields[5].rfind(prefix, 0), 0u) << fields[5];
    // Cuts the file name out of the message: everything behind the prefix except the two closing
    // characters.
    const std::string name = fields[5].substr(prefix.size(), fields[5].size() - prefix.size() - 2);
    EXPECT_EQ(name.rfind("error-20240309-1530", 0), 0u) << name;
    // The whole file is compared, so the order of the parts, their markup and the CRLF line ends
    // are all fixed.
    EXPECT_EQ(ReadWholeFile(LogFolder() + name),
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<errorreport>\r\n"
              "<message>m</message><system>s</system><registers>r</registers><stack>k</stack>"
              "</errorreport>\r\n");
}

}  // namespace
}  // namespace ravelo::test
