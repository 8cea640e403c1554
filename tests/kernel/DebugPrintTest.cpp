/*
 * Drives DebugPrint through each place its text can go: an in-process capture, the console switch,
 * and the debugger output that RAVELO_DEBUG_LOG and RAVELO_DEBUG select. Captures and switches are
 * tested in this process, while the cases that set the environment or redirect stderr run in a
 * child process, so later tests never see those changes. The quiet and console switches belong to
 * the whole process, which is why the fixture resets them after each test. Length, locale and
 * thread tests then compare the captured or written bytes exactly.
 */
#include "framework/kernel/DebugPrint.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/kernel/CommaLocale.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

class DebugPrintTest : public testing::Test {
protected:
    void SetUp() override { m_folder = m_temp.Path(); }
    void TearDown() override
    {
        // Runs even when a failed ASSERT leaves a test early, so a switch left on cannot silence
        // or redirect the next test.
        SetDebugPrintQuiet(false);
        SetDebugPrintConsole(false);
    }
    TempFolder m_temp{"debugprint"};
    std::string m_folder;
};

TEST_F(DebugPrintTest, CaptureSeesEachTextExactly)
{
    DebugPrintCapture capture;
    EXPECT_EQ(DebugPrint("Message 0x%08X not implemented (0x%04X -> 0x%04X)!\r\n", 0x1234u, 1u, 4u), 0);
    EXPECT_EQ(DebugPrint("Error: %s\n", "KernelSendMessage not assigned"), 0);
    // An empty text still makes an entry of its own: the third of the four expected texts is "".
    DebugPrint("%s", "");
    DebugPrint("   - Time-synchronization service started on port %d (RFC 868).\r\n", 52651);
    const std::vector<std::string> expected = {
        "Message 0x00001234 not implemented (0x0001 -> 0x0004)!\r\n",
        "Error: KernelSendMessage not assigned\n",
        "",
        "   - Time-synchronization service started on port 52651 (RFC 868).\r\n",
    };
    EXPECT_EQ(capture.Texts(), expected);
    capture.Clear();
    DebugPrint("a");
    DebugPrint("b");
    EXPECT_EQ(capture.Joined(), "ab");
    EXPECT_TRUE(capture.Contains("b"));
}

TEST_F(DebugPrintTest, LongTextsAreCutAt2047Bytes)
{
    DebugPrintCapture capture;
    const std::string longText(3000, 'x');
    DebugPrint("%s!", longText.c_str());
    // The argument and '!' make 3001 bytes; the first 2047 are kept and the other 954, '!'
    // included, are dropped rather than delivered as a second entry.
    ASSERT_EQ(capture.Texts().size(), 1u);
    EXPECT_EQ(capture.Texts()[0], std::string(2047, 'x'));
}

TEST_F(DebugPrintTest, NumbersIgnoreTheProcessLocale)
{
    CommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no locale with a decimal comma could be set";
    DebugPrintCapture capture;
    DebugPrint("%.2f %g", 2.5, 0.125);
    EXPECT_EQ(capture.Joined(), "2.50 0.125");
    char check[16];
    std::snprintf(check, sizeof check, "%g", 2.5);
    EXPECT_STREQ(check, "2,5");  // the locale itself is still in force afterwards
}

TEST_F(DebugPrintTest, QuietAndConsoleSwitchesChooseTheOutput)
{
    {
        DebugPrintCapture capture;
        // Callers skip formatting what nobody reads: a capture reads, the quiet switch reads nothing.
        EXPECT_TRUE(IsDebugPrintWritten());
        SetDebugPrintQuiet(true);
        EXPECT_TRUE(IsDebugPrintQuiet());
        EXPECT_FALSE(IsDebugPrintWritten());
        EXPECT_EQ(DebugPrint("hidden %d\n", 1), 0);
        SetDebugPrintQuiet(false);
        DebugPrint("shown\n");
        EXPECT_EQ(capture.Joined(), "shown\n");
    }

    // The capture ended with the block above, so from here the console switch chooses the output.
    SetDebugPrintConsole(true);
    EXPECT_TRUE(IsDebugPrintConsole());
    testing::internal::CaptureStderr();
    // The result counts bytes, not characters: 10 for "to stderr ", 2 for the one UTF-8 letter and
    // 2 for CR LF make 14. Under a capture the result is 0.
    EXPECT_EQ(DebugPrint("to stderr %s\r\n", "\xC3\xA9"), 14);
    // Quiet wins over the console switch: the next call returns 0 and leaves nothing in the
    // captured stderr.
    SetDebugPrintQuiet(true);
    EXPECT_EQ(DebugPrint("not at all\n"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr \xC3\xA9\r\n");
}

TEST_F(DebugPrintTest, DebuggerOutputGoesWhereTheEnvironmentSays)
{
    const std::string log = m_folder + "/debug.log";
    // The file channel appends, also to what was there before.
    std::ofstream(log) << "old\n";
    // The child's exit status carries the verdict: 0 when the function ran through, 4 when
    // IsDebugPrintWritten gave the wrong answer, and 3 further down when stderr could not be
    // redirected.
    EXPECT_EQ(RunInChild([&] {
                  setenv("RAVELO_DEBUG_LOG", log.c_str(), 1);
                  setenv("RAVELO_DEBUG", "stderr", 1);  // the file wins
                  if (!IsDebugPrintWritten())
                      _exit(4);
                  DebugPrint("first %d\r\n", 1);
                  DebugPrint("second\r\n");
              }),
              0);
    EXPECT_EQ(ReadWholeFile(log), "old\nfirst 1\r\nsecond\r\n");

    const std::string errors = m_folder + "/stderr.txt";
    EXPECT_EQ(RunInChild([&] {
                  unsetenv("RAVELO_DEBUG_LOG");
                  setenv("RAVELO_DEBUG", "stderr", 1);
                  FILE* f = std::freopen(errors.c_str(), "w", stderr);
                  if (f == nullptr)
                      _exit(3);
                  if (!IsDebugPrintWritten())
                      _exit(4);
                  DebugPrint("on stderr\n");
                  // A process that ends through _exit does not flush stdio, so the text is pushed
                  // to the file here.
                  std::fflush(stderr);
              }),
              0);
    EXPECT_EQ(ReadWholeFile(errors), "on stderr\n");

    const std::string silent = m_folder + "/silent.txt";
    EXPECT_EQ(RunInChild([&] {
                  unsetenv("RAVELO_DEBUG_LOG");
                  unsetenv("RAVELO_DEBUG");
                  if (std::freopen(silent.c_str(), "w", stderr) == nullptr)
                      _exit(3);
                  // Nothing reads: a trace need not even be formatted.
                  if (IsDebugPrintWritten())
                      _exit(4);
                  DebugPrint("dropped\n");
                  std::fflush(stderr);
              }),
              0);
    EXPECT_EQ(ReadWholeFile(silent), "");
}

TEST_F(DebugPrintTest, ThreadsNeverMixTheirTexts)
{
    constexpr int kThreads = 8;
    constexpr int kLines = 300;
    const auto run = [&] {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < kLines; ++i)
                    DebugPrint("thread %d line %d %s\n", t, i, "................................");
            });
        }
        for (auto& thread : threads)
            thread.join();
    };
    const auto check = [&](const std::string& all) {
        std::set<std::string> lines;
        std::istringstream in(all);
        std::string line;
        while (std::getline(in, line))
            lines.insert(line);
        // Thread and line number make each text unique, so 8 * 300 = 2400 distinct lines are due;
        // a lost line lowers the count. Two texts mixed together could keep the count, so the
        // first, middle and last line of each thread are also looked up whole.
        EXPECT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
        for (int t = 0; t < kThreads; ++t)
            for (int i : {0, kLines / 2, kLines - 1})
                EXPECT_EQ(lines.count("thread " + std::to_string(t) + " line " + std::to_string(i) +
                                      " ................................"),
                          1u);
    };
    {
        DebugPrintCapture capture;
        run();
        // Counts the entries themselves, because the set in check would hide a text delivered
        // twice.
        EXPECT_EQ(capture.Texts().size(), static_cast<size_t>(kThreads * kLines));
        check(capture.Joined());
    }
    const std::string log = m_folder + "/threads.log";
    // The same load again, now with eight threads appending to one log file instead of a capture.
    EXPECT_EQ(RunInChild([&] {
                  setenv("RAVELO_DEBUG_LOG", log.c_str(), 1);
                  run();
              }),
              0);
    check(ReadWholeFile(log));
}

}  // namespace
}  // namespace ravelo::test
