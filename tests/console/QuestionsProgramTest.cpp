// Run control's restart question and the passing list's unassign question hold no run or row of
// the console's data while they are open. PageTestConsole on a real RaveloServer opens each on a
// race with passings, and inside the open question the link goes (the server is killed: every run
// object goes with it) or the server sends the lap list again (a signal threshold changed: every
// row object is new); in one row, with the data gone and the pages not yet, every window is
// painted and the timers run, while the pages stay undrawn. Answered Yes, a resent list still restarts the run or unassigns the passing
// at the server, as a second console reads back; a lost link ends the command without a change,
// and the console ends cleanly, in the sanitizer build without a report.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/Files.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

struct SAskedWhile {
    const char* name;
    const char* steps;     // the question's steps, after the race is set up
    bool drop;             // the link goes; else the list is resent
    const char* check;     // a second console's steps after a resent list
    const char* expected;  // the line its journal holds
};

void PrintTo(const SAskedWhile& c, std::ostream* os) { *os << c.name; }

const SAskedWhile kCases[] = {
    {"RestartWithTheListResent", "stop Race;tpaskwhile restart rebuild Race", false, "runstate Race",
     "runstate Race active 1 timed 1"},
    {"RestartWithTheLinkDropped", "stop Race;tpaskwhile restart drop Race", true, "", ""},
    // The data freed, the pages not yet gone: every window painted, the timers run.
    {"RestartWithTheLinkDroppedAndThePagesPainted", "stop Race;tpaskwhile restart drop Race paint", true, "", ""},
    // Row 3 is the manual passing of competitor 1.
    {"UnassignWithTheListResent", "tpaskwhile unassign rebuild Race 3", false, "follow Race;lapowners Race -",
     "lapowners Race - 1 2 -"},
    {"UnassignWithTheLinkDropped", "tpaskwhile unassign drop Race 3", true, "", ""},
};

std::string Journal(const ServerEnvironment& env, const std::string& name)
{
    return env.root + "/" + name + ".journal";
}

bool Journalled(const ServerEnvironment& env, const std::string& name, const std::string& line)
{
    return ("\n" + ReadWholeFile(Journal(env, name))).find("\n" + line + "\n") != std::string::npos;
}

// PageTestConsole with the timing page, running the script against the server of env.
std::unique_ptr<ChildProgram> StartConsole(const ServerEnvironment& env, const std::string& name,
                                           const std::string& script)
{
    const std::string shots = std::string(RAVELO_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(shots);
    return std::make_unique<ChildProgram>(
        env, std::string(RAVELO_BINARY_DIR) + "/server/PageTestConsole", name,
        std::vector<std::string>{"127.0.0.1", "x"},
        std::map<std::string, std::string>{{"QT_QPA_PLATFORM", "offscreen"},
                                           {"RAVELO_MESSAGE_BOX", "stderr"},
                                           {"RAVELO_TEST_JOURNAL", Journal(env, name)},
                                           {"RAVELO_TEST_SCRIPT", script},
                                           {"RAVELO_TEST_SHOTS", shots},
                                           {"RAVELO_TEST_TIMING_PAGE", "1"}});
}

class QuestionsProgramTest : public ::testing::TestWithParam<SAskedWhile> {};

TEST_P(QuestionsProgramTest, TheAnswerLooksTheRunOrRowUpAgain)
{
    const SAskedWhile c = GetParam();
    ServerEnvironment env;
    auto server = std::make_unique<ChildProgram>(env, ServerProgram(), "server");
    ASSERT_TRUE(server->WaitOut("Discovery port")) << server->Out() << server->Err();
    auto console = StartConsole(
        env, c.name,
        std::string("track Sim;timelines Sim;event Sim Sim;run Race Sim race;follow Race;competitors Race 2;"
                    "running Race;tpwait Race;green Race;passing Race 1 61.0;passing Race 2 62.0;"
                    "passing Race 1 70.0 manual;tplistwait 4;lapowners Race 1;") +
            c.steps + ";wait 300;shutdown");
    if (c.drop) {
        ASSERT_TRUE(WaitUntil([&] { return Journalled(env, c.name, "tpaskwhile asked"); }, kProgramWait))
            << ReadWholeFile(Journal(env, c.name)) << console->Err();
        ASSERT_TRUE(server->Signal(SIGKILL));
        server->WaitExit(kProgramWait);
    }
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    EXPECT_FALSE(HasMemoryReport(console->Err())) << console->Err();
    const std::string all = ReadWholeFile(Journal(env, c.name));
    EXPECT_TRUE(Journalled(env, c.name, c.drop ? "tpaskwhile gone 1" : "tpaskwhile resent 1")) << all;
    EXPECT_TRUE(Journalled(env, c.name, "tpaskwhile answered")) << all;
    if (std::string(c.steps).ends_with(" paint")) {
        EXPECT_TRUE(Journalled(env, c.name, "tpaskwhile painted, page drawn 0")) << all;
    }
    if (c.drop)
        return;
    const std::string reader = std::string(c.name) + "-read";
    auto second = StartConsole(env, reader, std::string(c.check) + ";shutdown");
    EXPECT_EQ(second->WaitExit(kProgramWait), 0) << second->Err();
    EXPECT_TRUE(Journalled(env, reader, c.expected)) << ReadWholeFile(Journal(env, reader));
    EndProgram(server);
}

INSTANTIATE_TEST_SUITE_P(Questions, QuestionsProgramTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SAskedWhile>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace ravelo::test
