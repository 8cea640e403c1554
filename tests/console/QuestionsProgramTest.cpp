// Run control's restart question and the passing list's unassign question hold no run or row of
// the console's data while they are open. PageTestConsole on a real RaveloServer opens each on a
// race with passings, and inside the open question the link goes (the server is killed: every run
// object goes with it) or the server sends the lap list again (a signal threshold changed: every
// row object is new); in one row, with the data gone and the pages not yet, every window is
// painted and the timers run, while the pages stay undrawn. Answered Yes, a resent list still restarts the run or unassigns the passing
// at the server, as a second console reads back; a lost link ends the command without a change,
// and the console ends cleanly, in the sanitizer build without a report.
//
// The questions that dialogs ask inside their OK, Next or Finish: the server is killed or ended
// while one is open, and it is then answered Yes or No. The dialog was closed under it meanwhile (its
// clean-up waits for the question), so the command ends there: the console ends cleanly without
// a report, and the ended server started again on its data folder holds nothing of the edit.
//
// Clear results, and the delete of the race's event, answered Yes after another console started the
// race meanwhile: the race runs on, with its results and its event.
//
// A shown race another console deletes leaves the timing page, and the run it starts later is shown.
//
// The single-car panel's car menu open while another console switches "Enable Oval": the page's
// header waits for the menu's loop.
//
// And the console's end right after a change: the changes sent and SIGTERM at once; a fresh
// console reads them back from the server.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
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
    const char* done;      // the asking console's wait for the answer's change to come back
};

void PrintTo(const SAskedWhile& c, std::ostream* os) { *os << c.name; }

const SAskedWhile kCases[] = {
    {"RestartWithTheListResent", "stop Race;tpaskwhile restart rebuild Race", false, "runstate Race",
     "runstate Race active 1 timed 1", "until runstate Race = active 1 timed 1"},
    {"RestartWithTheLinkDropped", "stop Race;tpaskwhile restart drop Race", true, "", "", ""},
    // The data freed, the pages not yet gone: every window painted, the timers run.
    {"RestartWithTheLinkDroppedAndThePagesPainted", "stop Race;tpaskwhile restart drop Race paint", true, "", "", ""},
    // Row 3 is the manual passing of competitor 1.
    {"UnassignWithTheListResent", "tpaskwhile unassign rebuild Race 3", false, "follow Race;lapowners Race -",
     "lapowners Race - 1 2 -", "lapowners Race -"},
    {"UnassignWithTheLinkDropped", "tpaskwhile unassign drop Race 3", true, "", "", ""},
};

std::string Journal(const ServerEnvironment& env, const std::string& name)
{
    return env.root + "/" + name + ".journal";
}

bool Journalled(const ServerEnvironment& env, const std::string& name, const std::string& line)
{
    return ("\n" + ReadWholeFile(Journal(env, name))).find("\n" + line + "\n") != std::string::npos;
}

// PageTestConsole with the timing page, running the script against the server of env; beside
// another that runs, a console of another computer (a runtime folder of its own, or the first
// one's instance lock would end it).
std::unique_ptr<ChildProgram> StartConsole(const ServerEnvironment& env, const std::string& name,
                                           const std::string& script, bool beside = false)
{
    const std::string shots = std::string(RAVELO_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(shots);
    std::map<std::string, std::string> variables{
        {"QT_QPA_PLATFORM", "offscreen"}, {"RAVELO_MESSAGE_BOX", "stderr"}, {"RAVELO_TEST_JOURNAL", Journal(env, name)},
        {"RAVELO_TEST_SCRIPT", script},   {"RAVELO_TEST_SHOTS", shots},     {"RAVELO_TEST_TIMING_PAGE", "1"}};
    if (beside) {
        variables["RAVELO_RUNTIME_DIR"] = env.root + "/run-" + name;
        std::filesystem::create_directories(variables["RAVELO_RUNTIME_DIR"]);
    }
    return std::make_unique<ChildProgram>(env, std::string(RAVELO_BINARY_DIR) + "/server/PageTestConsole", name,
                                          std::vector<std::string>{"127.0.0.1", "x"}, variables);
}

class QuestionsProgramTest : public ::testing::TestWithParam<SAskedWhile> {};

TEST_P(QuestionsProgramTest, TheAnswerLooksTheRunOrRowUpAgain)
{
    const SAskedWhile c = GetParam();
    ServerEnvironment env;
    auto server = std::make_unique<ChildProgram>(env, ServerProgram(), "server");
    ASSERT_EQ(WaitServerListening(env, server, "server"), ServerStart::kListening) << server->Out() << server->Err();
    auto console = StartConsole(
        env, c.name,
        std::string("track Sim;timelines Sim;event Sim Sim;run Race Sim race;follow Race;competitors Race 2;"
                    "running Race;tpwait Race;green Race;passing Race 1 61.0;passing Race 2 62.0;"
                    "passing Race 1 70.0 manual;tplistwait 4;lapowners Race 1;") +
            c.steps + ";" + c.done + ";shutdown");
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

// A dialog's question with the server gone under it.
struct SDialogQuestion {
    const char* name;
    const char* steps;     // the dialog opened and filled, then the button that asks
    const char* check;     // a second console's steps on the server started again
    const char* expected;  // the line its journal holds: nothing of the edit
};

void PrintTo(const SDialogQuestion& c, std::ostream* os) { *os << c.name; }

// The competitor editor's questions, on competitor 1 of the race (number 2 holds 1002, registered)
// or on a new one.
const SDialogQuestion kDialogQuestions[] = {
    {"EditorInvalidTransponderOnOK", "cdrun Race 1;cdshow;cdset 11036 Ann;cdset 11053 123;ASK;cdok",
     "hold Race;cddump Race 1", "comp Race 1 reg=1 class= first= tx=1001 points=0 hidden=0 drivers=-"},
    {"EditorTransponderInUseOnOK", "cdrun Race 1;cdshow;cdset 11036 Ann;cdset 11053 1002;ASK;cdok",
     "hold Race;cddump Race 1", "comp Race 1 reg=1 class= first= tx=1001 points=0 hidden=0 drivers=-"},
    {"EditorInvalidTransponderOnNext",
     "cdnewrun Race -;cdcheck 11039 0;cdcheck 11040 0;cdset 11047 R9;cdset 11049 D9;cdset 11031 9;"
     "cdset 11036 Ann;cdset 11053 123;ASK;cdnext",
     "hold Race;cddump Race 2;cdcount Race R9", "cdcount Race R9 0"},
};

class DialogQuestionsProgramTest : public ::testing::TestWithParam<SDialogQuestion> {};

TEST_P(DialogQuestionsProgramTest, TheAnswerAfterALostLinkEndsTheCommand)
{
    const SDialogQuestion c = GetParam();
    for (const int signal : {SIGKILL, SIGTERM})
        for (const char* answer : {"yes", "no"}) {
            SCOPED_TRACE(std::string(signal == SIGKILL ? "killed, " : "ended, ") + answer);
            ServerEnvironment env;
            auto server = std::make_unique<ChildProgram>(env, ServerProgram(), "server");
            ASSERT_EQ(WaitServerListening(env, server, "server"), ServerStart::kListening)
                << server->Out() << server->Err();
            const std::string name = std::string(c.name) + "-" + std::to_string(signal) + "-" + answer;
            std::string steps = c.steps;
            steps.replace(steps.find("ASK"), 3, std::string("askdrop ") + answer);
            auto console =
                StartConsole(env, name,
                             "regdialogs;track Sim;event Sim Sim;run Race Sim race;hold Race;competitors Race 2;" +
                                 steps + ";journal 1 askdrop gone;shutdown");
            ASSERT_TRUE(WaitUntil([&] { return Journalled(env, name, "askdrop asked"); }, kProgramWait))
                << ReadWholeFile(Journal(env, name)) << console->Err();
            ASSERT_TRUE(server->Signal(signal));
            server->WaitExit(kProgramWait);
            EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
            EXPECT_FALSE(HasMemoryReport(console->Err())) << console->Err();
            EXPECT_TRUE(Journalled(env, name, "askdrop gone 1")) << ReadWholeFile(Journal(env, name));
            // A killed server's folder may lack what came just before: only an ended one is read.
            if (signal == SIGKILL)
                continue;
            server = std::make_unique<ChildProgram>(env, ServerProgram(), "server-again");
            ASSERT_EQ(WaitServerListening(env, server, "server-again"), ServerStart::kListening)
                << server->Out() << server->Err();
            const std::string reader = name + "-read";
            auto second = StartConsole(env, reader, std::string("regdialogs;") + c.check + ";shutdown");
            EXPECT_EQ(second->WaitExit(kProgramWait), 0) << second->Err();
            const std::string read = ReadWholeFile(Journal(env, reader));
            EXPECT_TRUE(Journalled(env, reader, c.expected)) << read;
            EXPECT_EQ(read.find("timeout "), std::string::npos) << read;
            EndProgram(server);
        }
}

INSTANTIATE_TEST_SUITE_P(Questions, DialogQuestionsProgramTest, ::testing::ValuesIn(kDialogQuestions),
                         [](const ::testing::TestParamInfo<SDialogQuestion>& info) {
                             return std::string(info.param.name);
                         });

// Clear results on a stopped race, and the delete of its event, while another console starts the
// race: Yes clears nothing and deletes nothing, as a third console reads back.
struct SStartedWhile {
    const char* name;
    const char* command;  // the question's command, after the race has stopped
    const char* expected;
};

void PrintTo(const SStartedWhile& c, std::ostream* os) { *os << c.name; }

class StartedWhileAskedProgramTest : public ::testing::TestWithParam<SStartedWhile> {};

TEST_P(StartedWhileAskedProgramTest, TheAnswerActsOnTheRunInTheStateItAskedAbout)
{
    const SStartedWhile c = GetParam();
    ServerEnvironment env;
    auto server = std::make_unique<ChildProgram>(env, ServerProgram(), "server");
    ASSERT_EQ(WaitServerListening(env, server, "server"), ServerStart::kListening) << server->Out() << server->Err();
    auto console = StartConsole(env, c.name,
                                std::string("track Sim;timelines Sim;event Sim Sim;run Race Sim race;follow Race;"
                                            "competitors Race 2;running Race;tpwait Race;green Race;passing Race 1 "
                                            "61.0;stop Race;startedwhile Race;") +
                                    c.command + ";journal 1 startedwhile started;shutdown");
    ASSERT_TRUE(WaitUntil([&] { return Journalled(env, c.name, "startedwhile asked"); }, kProgramWait))
        << ReadWholeFile(Journal(env, c.name)) << console->Err();
    auto starter = StartConsole(env, std::string(c.name) + "-start", "running Race;shutdown", true);
    EXPECT_EQ(starter->WaitExit(kProgramWait), 0) << starter->Err();
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    EXPECT_FALSE(HasMemoryReport(console->Err())) << console->Err();
    EXPECT_TRUE(Journalled(env, c.name, "startedwhile started 1")) << ReadWholeFile(Journal(env, c.name));
    const std::string reader = std::string(c.name) + "-read";
    auto read = StartConsole(env, reader, "runstate Race;dump;shutdown");
    EXPECT_EQ(read->WaitExit(kProgramWait), 0) << read->Err();
    const std::string all = ReadWholeFile(Journal(env, reader));
    EXPECT_TRUE(Journalled(env, reader, "runstate Race active 1 timed 1")) << all;
    EXPECT_TRUE(Journalled(env, reader, c.expected)) << all;
    EndProgram(server);
}

const SStartedWhile kStartedWhile[] = {
    {"ClearResults", "tpclear", "event Sim kept"},
    {"DeleteEvent", "delete Sim", "event Sim kept"},
};

INSTANTIATE_TEST_SUITE_P(Questions, StartedWhileAskedProgramTest, ::testing::ValuesIn(kStartedWhile),
                         [](const auto& info) { return std::string(info.param.name); });

// The timing page shows the stopped race; another console deletes it and starts a new run.
TEST(ShownRunProgramTest, AShownRunDeletedElsewhereLeavesThePage)
{
    ServerEnvironment env;
    auto server = std::make_unique<ChildProgram>(env, ServerProgram(), "server");
    ASSERT_EQ(WaitServerListening(env, server, "server"), ServerStart::kListening) << server->Out() << server->Err();
    auto console = StartConsole(env, "shown",
                                "track Sim;timelines Sim;event Sim Sim;run Race Sim race;running Race;tpwait Race;"
                                "stop Race;tpshown;tpwait none;tpbound;tpwait Next;tpshown;shutdown");
    ASSERT_TRUE(WaitUntil([&] { return Journalled(env, "shown", "timing shown Race"); }, kProgramWait))
        << ReadWholeFile(Journal(env, "shown")) << console->Err();
    // The next run starts once the page has left the deleted one.
    const std::string left = env.root + "/left";
    auto other = StartConsole(env, "shown-other",
                              "deleterun Race;waitfile " + left + ";run Next Sim race;running Next;shutdown", true);
    ASSERT_TRUE(WaitUntil([&] { return Journalled(env, "shown", "timing bound 0"); }, kProgramWait))
        << ReadWholeFile(Journal(env, "shown")) << console->Err();
    std::ofstream(left) << "left\n";
    EXPECT_EQ(other->WaitExit(kProgramWait), 0) << other->Err();
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    EXPECT_FALSE(HasMemoryReport(console->Err())) << console->Err();
    const std::string all = ReadWholeFile(Journal(env, "shown"));
    EXPECT_TRUE(Journalled(env, "shown", "timing bound 0")) << all;
    EXPECT_TRUE(Journalled(env, "shown", "timing shown Next")) << all;
    EndProgram(server);
}

// The single-car panel's car menu is open on a qualifying run when another console switches "Enable
// Oval": the timing page's header, the panel with it, stays until the menu's loop has returned;
// the car picked then is the one qualifying at the server, as a fresh console reads back, and
// the header is rebuilt afterwards.
TEST(NestedLoopProgramTest, AHeaderRebuildWaitsForTheCarMenu)
{
    ServerEnvironment env;
    auto server = std::make_unique<ChildProgram>(env, ServerProgram(), "server");
    ASSERT_EQ(WaitServerListening(env, server, "server"), ServerStart::kListening) << server->Out() << server->Err();
    auto console = StartConsole(env, "carmenu",
                                "track Sim;timelines Sim;event Sim Sim;run Q Sim qualify;singlecar Q;finish Q 5;"
                                "follow Q;competitors Q 2;running Q;tpwait Q;scqshown;warmup Q 10.0;green Q 20.0;"
                                "passing Q 1 31.0;passing Q 2 40.0;passing Q 1 91.5;scqontrack 1;scqselect 2 2 oval;"
                                "until tpstate = builds 2 pending 0;shutdown");
    ASSERT_TRUE(WaitUntil([&] { return Journalled(env, "carmenu", "scqmenu open"); }, kProgramWait))
        << ReadWholeFile(Journal(env, "carmenu")) << console->Err();
    auto other = StartConsole(env, "carmenu-oval", "tpoval 1;shutdown", true);
    EXPECT_EQ(other->WaitExit(kProgramWait), 0) << other->Err();
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    EXPECT_FALSE(HasMemoryReport(console->Err())) << console->Err();
    const std::string all = ReadWholeFile(Journal(env, "carmenu"));
    EXPECT_TRUE(Journalled(env, "carmenu", "scqmenu changed pending 1 same panel 1")) << all;
    // Rebuilt by the page's timer (every 500 ms) once the loop had returned.
    EXPECT_NE(all.find("builds 2 pending 0 shown Q"), std::string::npos) << all;
    auto read = StartConsole(env, "carmenu-read", "laprows Q 5;shutdown");
    EXPECT_EQ(read->WaitExit(kProgramWait), 0) << read->Err();
    // Car 1 deleted, car 2 kept, as chosen in the menu.
    EXPECT_TRUE(Journalled(env, "carmenu-read", "laprows Q k4d0i0 k4d0i0 k0d1i0 k0d0i0 k0d1i0"))
        << ReadWholeFile(Journal(env, "carmenu-read"));
    EndProgram(server);
}

// Parameter changes made at once, none waited for, and SIGTERM as soon as they are made: the
// console's end sends what its link holds before closing it.
TEST(ConsoleShutdownProgramTest, ChangesMadeJustBeforeSigtermReachTheServer)
{
    constexpr int kChanges = 5000;
    ServerEnvironment env;
    auto server = std::make_unique<ChildProgram>(env, ServerProgram(), "server");
    ASSERT_EQ(WaitServerListening(env, server, "server"), ServerStart::kListening) << server->Out() << server->Err();
    const std::string count = std::to_string(kChanges);
    // The console waits for the signal: its own shutdown must not come first.
    auto console = StartConsole(env, "quit", "track Sim;setparams quit " + count + ";wait 9000;shutdown");
    ASSERT_TRUE(WaitUntil([&] { return Journalled(env, "quit", "setparams quit " + count); }, kProgramWait))
        << ReadWholeFile(Journal(env, "quit")) << console->Err();
    ASSERT_TRUE(console->Signal(SIGTERM));
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    EXPECT_FALSE(HasMemoryReport(console->Err())) << console->Err();
    const std::string last = "quit_" + count;
    auto reader =
        StartConsole(env, "quit-read", "paramwait " + last + " " + count + ";param quit_1;param " + last + ";shutdown");
    EXPECT_EQ(reader->WaitExit(kProgramWait), 0) << reader->Err();
    const std::string read = ReadWholeFile(Journal(env, "quit-read"));
    EXPECT_TRUE(Journalled(env, "quit-read", "param quit_1 1")) << read;
    EXPECT_TRUE(Journalled(env, "quit-read", "param " + last + " " + count)) << read;
    EndProgram(server);
}

INSTANTIATE_TEST_SUITE_P(Questions, QuestionsProgramTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SAskedWhile>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace ravelo::test
