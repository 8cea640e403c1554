// The logging service on its own: day files with their header, the day
// change, a file that cannot be opened, error reports, the log history and
// what it hands back to the kernel.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/KernelLogItem.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/LoggingThread.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ZTLMessageQueue.h"
#include "platform/MessageBox.h"
#include "tests/kernel/LogTestSupport.h"

namespace ravelo::test {
namespace {

constexpr uint16_t kConsoleModule = 0x38;
constexpr uint32_t kConsoleKernel = 4242;
constexpr int64_t kConsoleComputer = 0x0000AABBCCDDEEFFll;

class LoggingThreadTest : public LogEnvironment {
protected:
    void SetUp() override
    {
        LogEnvironment::SetUp();
        MakePackage(CPackage::kProgramServer);
        platform::SetMessageBoxHandler([this](const std::string&, const std::string&, uint32_t) {
            ++m_boxes;
            return IDOK;
        });
    }
    void TearDown() override
    {
        m_service.reset();
        platform::SetMessageBoxHandler({});
        LogEnvironment::TearDown();
    }

    void StartService()
    {
        m_service = std::make_unique<CLoggingThread>(&m_kernel);
        ASSERT_TRUE(m_service->Start());
    }

    // An item as a console module sends it to its kernel.
    void PostItem(const std::string& label, const std::string& message, uint16_t source = kConsoleModule,
                  uint32_t user = 0x1F4)
    {
        CLogItem item(label, message, 100, user);
        item.SetKernelState(3);
        auto* msg = new CMessage(ADD_LOG, 0, 0, 0);
        *msg << item;
        msg->SetSource(source, kConsoleKernel, kConsoleComputer);
        m_service->Post(msg);
    }

    void PostErrorReport(const std::vector<std::string>& texts)
    {
        auto* msg = new CMessage(ADD_LOG_ERROR, 0, 0, 0);
        for (const auto& text : texts)
            msg->WriteText(text);
        msg->SetSource(kConsoleModule, kConsoleKernel, kConsoleComputer);
        m_service->Post(msg);
    }

    void PostHistoryRequest(uint32_t flag)
    {
        auto* msg = new CMessage(GET_LOG_HISTORY, 0, 0, 0);
        msg->Write(flag);
        msg->SetSource(kConsoleModule, kConsoleKernel, kConsoleComputer);
        m_service->Post(msg);
    }

    // What the service handed to the kernel, in order, up to the next history
    // answer (which also shows that everything before it was handled).
    std::vector<std::unique_ptr<CMessage>> KernelMessagesUpToHistory()
    {
        std::vector<std::unique_ptr<CMessage>> seen;
        WaitUntil([&] {
            while (CMessage* msg = m_kernel.Pop(false)) {
                seen.emplace_back(msg);
                if (msg->GetType() == GET_LOG_HISTORY)
                    return true;
            }
            return false;
        });
        return seen;
    }
    // Everything before the barrier of a history request.
    std::vector<std::unique_ptr<CMessage>> Settle()
    {
        PostHistoryRequest(1);
        auto seen = KernelMessagesUpToHistory();
        EXPECT_FALSE(seen.empty());
        if (!seen.empty())
            seen.pop_back();
        return seen;
    }

    static CLogItem ItemOf(CMessage& msg)
    {
        msg.Rewind();
        uint32_t lead = 1;
        msg.Read(lead);
        EXPECT_EQ(lead, 0u);
        CLogItem item;
        msg >> item;
        EXPECT_FALSE(msg.IsReadFailed());
        return item;
    }

    static std::vector<CLogItem> HistoryItems(CMessage& reply)
    {
        reply.Rewind();
        uint32_t count = 0;
        reply.Read(count);
        std::vector<CLogItem> items;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t lead = 0;
            reply.Read(lead);
            CLogItem item;
            reply >> item;
            if (reply.IsReadFailed())
                break;
            items.push_back(item);
        }
        EXPECT_EQ(items.size(), count);
        return items;
    }

    static std::vector<std::string> Labels(const std::vector<std::string>& lines)
    {
        std::vector<std::string> labels;
        for (const auto& line : lines)
            labels.push_back(SplitTabs(line).at(4));
        return labels;
    }

    const std::vector<std::string> kHeaderLabels = {"application",    "release",     "version",
                                                    "ipaddress",      "netmask",     "macaddress",
                                                    "applicationdir", "allusersdir", "userdir"};

    CZTLMessageQueue m_kernel;
    std::unique_ptr<CLoggingThread> m_service;
    int m_boxes = 0;
};

TEST_F(LoggingThreadTest, AModulesItemLandsInTheDayFileBelowTheHeader)
{
    SetClock(kTestMidnight + TimeOfDay(14, 3, 27, 0));
    StartService();
    PostItem("modulestart", "Module started");
    Settle();

    const auto lines = FileLines(DayFile("2024-03-09"));
    ASSERT_EQ(lines.size(), 10u);
    std::vector<std::string> header(lines.begin(), lines.begin() + 9);
    EXPECT_EQ(Labels(header), kHeaderLabels);

    char mac[32];
    FormatMacAddress(mac, sizeof mac, static_cast<uint32_t>(kTestComputer),
                     static_cast<uint16_t>(static_cast<uint64_t>(kTestComputer) >> 32), false);
    const std::vector<std::string> messages = {
        m_package->GetApplicationName(),
        m_package->GetVersionText(),
        FormatVersion(m_package->GetProductVersion(), static_cast<int64_t>(m_package->GetBuildNumber())),
        m_package->GetIpAddressText(),
        m_package->GetNetmaskText(),
        mac,
        m_package->GetFolder(CPackage::kFolderProgram),
        m_package->GetFolder(CPackage::kFolderSharedData),
        m_package->GetFolder(CPackage::kFolderDocuments)};
    for (size_t i = 0; i < 9; ++i) {
        const auto fields = SplitTabs(header[i]);
        ASSERT_EQ(fields.size(), 9u) << header[i];
        EXPECT_EQ(fields[2], "Server ") << header[i];
        EXPECT_EQ(fields[5], messages[i]) << header[i];
        EXPECT_EQ(fields[6], "200") << header[i];
        EXPECT_EQ(fields[7], "0") << header[i];
        EXPECT_EQ(fields[8], "0") << header[i];
    }
    EXPECT_EQ(std::string(mac), "001122334455");

    // The module id is the sender's, whatever the item said.
    const auto fields = SplitTabs(lines[9]);
    ASSERT_EQ(fields.size(), 9u);
    EXPECT_EQ(fields[0].substr(0, 6), "14:03:");
    EXPECT_EQ(fields[1], m_package->GetHostName());
    EXPECT_EQ(fields[2], "Console");
    EXPECT_EQ(fields[3], m_package->GetUserName());
    EXPECT_EQ(fields[4], "modulestart");
    EXPECT_EQ(fields[5], "Module started");
    EXPECT_EQ(fields[6], "100");
    EXPECT_EQ(fields[7], "56");
    EXPECT_EQ(fields[8], "1F4");
    EXPECT_EQ(lines[9].substr(lines[9].size() - 2), "\r\n");
}

TEST_F(LoggingThreadTest, EachWrittenItemGoesBackToLocalModulesAndLinkedPrograms)
{
    SetClock(kTestMidnight + TimeOfDay(9, 0, 0, 0));
    StartService();
    PostItem("first", "one");
    PostItem("second", "two", 0x205);
    auto seen = Settle();

    ASSERT_EQ(seen.size(), 4u);
    const struct {
        uint16_t type;
        int64_t context;
        const char* label;
        uint16_t module;
        // clang-format off
    } expected[] = {
        {BROADCAST_LOCAL_MESSAGE, ADD_LOG, "first", kConsoleModule},
        {BROADCAST_REMOTE_MESSAGE, ADD_LOG_REMOTE, "first", kConsoleModule},
        {BROADCAST_LOCAL_MESSAGE, ADD_LOG, "second", 0x205},
        {BROADCAST_REMOTE_MESSAGE, ADD_LOG_REMOTE, "second", 0x205},
    };
    // clang-format on
    for (size_t i = 0; i < 4; ++i) {
        CMessage& msg = *seen[i];
        EXPECT_EQ(msg.GetType(), expected[i].type) << i;
        EXPECT_EQ(msg.GetContext(), expected[i].context) << i;
        EXPECT_EQ(msg.GetDestModule(), 0) << i;
        EXPECT_EQ(msg.GetDestKernel(), 0u) << i;
        const CLogItem item = ItemOf(msg);
        EXPECT_EQ(item.GetLabel(), expected[i].label) << i;
        EXPECT_EQ(item.GetModuleId(), expected[i].module) << i;
        EXPECT_EQ(item.GetUserField(), 0x1F4u) << i;
        EXPECT_EQ(item.GetKernelState(), 3) << i;
    }
}

TEST_F(LoggingThreadTest, TheFirstItemOfANewDayOpensThatDaysFileWithItsHeader)
{
    SetClock(kTestMidnight + TimeOfDay(23, 59, 59, 500));
    StartService();
    PostItem("beforemidnight", "late");
    Settle();

    SetClock(kTestMidnight + kDayMicros + TimeOfDay(0, 0, 0, 200));
    PostItem("aftermidnight", "early");
    auto seen = Settle();
    EXPECT_EQ(seen.size(), 2u);

    const auto before = FileLines(DayFile("2024-03-09"));
    const auto after = FileLines(DayFile("2024-03-10"));
    ASSERT_EQ(before.size(), 10u);
    ASSERT_EQ(after.size(), 10u);
    EXPECT_EQ(Labels({before.begin(), before.begin() + 9}), kHeaderLabels);
    EXPECT_EQ(Labels({after.begin(), after.begin() + 9}), kHeaderLabels);
    EXPECT_EQ(SplitTabs(before[9])[4], "beforemidnight");
    EXPECT_EQ(SplitTabs(after[9])[4], "aftermidnight");
    EXPECT_EQ(SplitTabs(after[9])[0].substr(0, 5), "0:00:");
}

TEST_F(LoggingThreadTest, ARestartOnTheSameDayAppendsASecondHeader)
{
    SetClock(kTestMidnight + TimeOfDay(10, 0, 0, 0));
    StartService();
    PostItem("run", "first run");
    Settle();
    m_service->Stop();
    ASSERT_TRUE(m_service->Start());
    PostItem("run", "second run");
    Settle();

    const auto lines = FileLines(DayFile("2024-03-09"));
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(Labels({lines.begin() + 10, lines.begin() + 19}), kHeaderLabels);
    EXPECT_EQ(SplitTabs(lines[9])[5], "first run");
    EXPECT_EQ(SplitTabs(lines[19])[5], "second run");
}

TEST_F(LoggingThreadTest, AFileThatCannotBeOpenedIsTriedAgainAtTheNextItem)
{
    SetClock(kTestMidnight + TimeOfDay(12, 0, 0, 0));
    // A folder where the day's file should be: it cannot be opened, not even
    // by root.
    const std::string dayFile = DayFile("2024-03-09");
    std::filesystem::create_directories(dayFile);
    DebugPrintCapture debug;
    StartService();
    PostItem("lost", "while the file is unavailable");
    auto seen = Settle();
    EXPECT_TRUE(seen.empty());  // not written: not handed back either
    EXPECT_TRUE(debug.Contains("Failed to open log (" + LogFolder() + ")!"));
    EXPECT_TRUE(debug.Contains("Unable to open log file " + dayFile));

    std::filesystem::remove(dayFile);
    PostItem("kept", "once the file can be opened");
    seen = Settle();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(ItemOf(*seen[0]).GetLabel(), "kept");

    const auto lines = FileLines(dayFile);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(Labels({lines.begin(), lines.begin() + 9}), kHeaderLabels);
    EXPECT_EQ(SplitTabs(lines[9])[4], "kept");
    EXPECT_EQ(m_boxes, 0);  // the service's thread never waits for a user
}

TEST_F(LoggingThreadTest, ItemsStillQueuedAtTheStopAreWritten)
{
    SetClock(kTestMidnight + TimeOfDay(18, 0, 0, 0));
    StartService();
    for (int i = 0; i < 50; ++i)
        PostItem("burst", std::to_string(i));
    m_service->Stop();

    const auto lines = FileLines(DayFile("2024-03-09"));
    ASSERT_EQ(lines.size(), 59u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(SplitTabs(lines[9 + static_cast<size_t>(i)])[5], std::to_string(i));
}

TEST_F(LoggingThreadTest, TwoErrorReportsInOneSecondAreBothKept)
{
    SetClock(kTestMidnight + TimeOfDay(14, 3, 27, 0));
    StartService();
    PostErrorReport(
        {"<message>first</message>", "<system>s1</system>", "<stack>k1</stack>", "<registers>r1</registers>"});
    PostErrorReport(
        {"<message>second</message>", "<system>s2</system>", "<stack>k2</stack>", "<registers>r2</registers>"});
    auto seen = Settle();
    EXPECT_EQ(seen.size(), 4u);

    const std::string first = LogFolder() + "error-20240309-140327.xml";
    const std::string second = LogFolder() + "error-20240309-140327-1.xml";
    EXPECT_EQ(ReadWholeFile(first),
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<errorreport>\r\n"
              "<message>first</message><system>s1</system><registers>r1</registers><stack>k1</stack>"
              "</errorreport>\r\n");
    EXPECT_EQ(ReadWholeFile(second),
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<errorreport>\r\n"
              "<message>second</message><system>s2</system><registers>r2</registers><stack>k2</stack>"
              "</errorreport>\r\n");

    const auto lines = FileLines(DayFile("2024-03-09"));
    ASSERT_EQ(lines.size(), 11u);
    const auto a = SplitTabs(lines[9]);
    const auto b = SplitTabs(lines[10]);
    EXPECT_EQ(a[4], "exception");
    EXPECT_EQ(a[5], "Exception occurred (report stored [error-20240309-140327.xml])");
    EXPECT_EQ(a[6], "1");
    EXPECT_EQ(b[5], "Exception occurred (report stored [error-20240309-140327-1.xml])");
}

TEST_F(LoggingThreadTest, ErrorReportsAreStoredUpToTheDaysCapWithOneLineForTheRest)
{
    SetClock(kTestMidnight + TimeOfDay(14, 3, 27, 0));
    StartService();
    const std::vector<std::string> report = {"<message>m</message>", "<system>s</system>", "<stack>k</stack>",
                                             "<registers>r</registers>"};
    for (int i = 0; i < CLoggingThread::kReportsPerDay + 5; ++i)
        PostErrorReport(report);
    Settle();
    auto reportFiles = [&] {
        size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(LogFolder()))
            count += entry.path().filename().string().rfind("error-", 0) == 0 ? 1 : 0;
        return count;
    };
    EXPECT_EQ(reportFiles(), static_cast<size_t>(CLoggingThread::kReportsPerDay));
    auto labelled = [&](const char* day, const std::string& label) {
        size_t count = 0;
        for (const auto& line : FileLines(DayFile(day)))
            count += SplitTabs(line)[4] == label ? 1 : 0;
        return count;
    };
    EXPECT_EQ(labelled("2024-03-09", "exception"), static_cast<size_t>(CLoggingThread::kReportsPerDay));
    EXPECT_EQ(labelled("2024-03-09", "exceptiondropped"), 1u);

    // A new day has its own share.
    SetClock(kTestMidnight + kDayMicros + TimeOfDay(0, 0, 5, 0));
    PostErrorReport(report);
    Settle();
    EXPECT_EQ(reportFiles(), static_cast<size_t>(CLoggingThread::kReportsPerDay) + 1);
}

TEST_F(LoggingThreadTest, AnErrorReportThatCannotBeReadIsDropped)
{
    SetClock(kTestMidnight + TimeOfDay(14, 3, 27, 0));
    StartService();
    PostErrorReport({"<message>only two</message>", "<system/>"});
    auto seen = Settle();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(FileLines(DayFile("2024-03-09")).size(), 9u);
    int reports = 0;
    for (const auto& entry : std::filesystem::directory_iterator(LogFolder()))
        reports += entry.path().filename().string().rfind("error-", 0) == 0;
    EXPECT_EQ(reports, 0);
}

TEST_F(LoggingThreadTest, TheHistoryAnswersTheSenderWithTheDaysItems)
{
    SetClock(kTestMidnight + TimeOfDay(8, 30, 0, 0));
    StartService();
    PostItem("first", "with\ta tab");
    PostHistoryRequest(0);  // no answer
    PostHistoryRequest(7);
    PostItem("second", "after the history", 0x205, 0xABC);
    // The two broadcasts of "first", then the answer to flag 7 only: flag 0
    // is not answered.
    auto seen = KernelMessagesUpToHistory();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(HistoryItems(*seen.back()).size(), 10u);  // taken before "second"

    PostHistoryRequest(1);
    auto rest = KernelMessagesUpToHistory();
    ASSERT_EQ(rest.size(), 3u);
    CMessage& reply = *rest.back();
    EXPECT_EQ(reply.GetDestModule(), kConsoleModule);
    EXPECT_EQ(reply.GetDestKernel(), kConsoleKernel);
    EXPECT_EQ(reply.GetDestComputer(), kConsoleComputer);
    EXPECT_EQ(reply.GetSourceModule(), 0);
    const auto items = HistoryItems(reply);
    ASSERT_EQ(items.size(), 11u);
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(items[i].GetLabel(), kHeaderLabels[i]);
        EXPECT_EQ(items[i].GetPriority(), 200);
        EXPECT_EQ(items[i].GetKernelState(), 0);
    }
    EXPECT_EQ(items[9].GetLabel(), "first");
    EXPECT_EQ(items[9].GetMessage(), "with a tab");
    EXPECT_EQ(items[9].GetModuleId(), kConsoleModule);
    EXPECT_EQ(items[9].GetKernelState(), 3);
    EXPECT_EQ(items[10].GetLabel(), "second");
    EXPECT_EQ(items[10].GetModuleId(), 0x205);
    EXPECT_EQ(items[10].GetUserField(), 0xABCu);
    EXPECT_EQ(items[10].GetPriority(), 100);
    // Back on the day it was written, to the millisecond the line holds.
    EXPECT_GE(items[10].GetTimeOfDay(), kTestMidnight + TimeOfDay(8, 30, 0, 0));
    EXPECT_LT(items[10].GetTimeOfDay(), kTestMidnight + TimeOfDay(8, 31, 0, 0));

    // Reading the file moved nothing: the lines are in posting order.
    const auto lines = FileLines(DayFile("2024-03-09"));
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(SplitTabs(lines[9])[4], "first");
    EXPECT_EQ(SplitTabs(lines[10])[4], "second");
}

TEST_F(LoggingThreadTest, TheHistoryCarriesTheNewestItemsOfALongDay)
{
    // A day file from an earlier run of the server, longer than one answer.
    SetClock(kTestMidnight + TimeOfDay(20, 0, 0, 0));
    const size_t earlier = CLoggingThread::kHistoryMaximum + 50;
    {
        std::filesystem::create_directories(LogFolder());
        std::ofstream out(DayFile("2024-03-09"), std::ios::binary);
        for (size_t i = 0; i < earlier; ++i) {
            CKernelLogItem item("busy", "item " + std::to_string(i), 100, 0);
            char line[1024];
            out << item.FormatLine(line, sizeof line);
        }
    }
    StartService();  // appends its header

    PostHistoryRequest(1);
    auto seen = KernelMessagesUpToHistory();
    ASSERT_FALSE(seen.empty());
    const auto items = HistoryItems(*seen.back());
    ASSERT_EQ(items.size(), CLoggingThread::kHistoryMaximum);
    const size_t first = earlier + 9 - CLoggingThread::kHistoryMaximum;
    EXPECT_EQ(items.front().GetMessage(), "item " + std::to_string(first));
    EXPECT_EQ(items[CLoggingThread::kHistoryMaximum - 10].GetMessage(), "item " + std::to_string(earlier - 1));
    EXPECT_EQ(items.back().GetLabel(), "userdir");
}

}  // namespace
}  // namespace ravelo::test
