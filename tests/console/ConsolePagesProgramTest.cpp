// The pages and the command library of a console against a real RaveloServer: the test console
// (RaveloConsole with test pages and dialogs registered through the factories) writes what
// happens into a journal, and runs its script on the server's real data.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/prctl.h>

#include "framework/data/BaseTimeline.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/views/DMDecoder.h"
#include "framework/views/DMMessages.h"
#include "server/connectors/DecoderRecords.h"
#include "tests/connectors/DecoderClient.h"
#include "tests/connectors/N6TestServer.h"
#include "tests/data/StoreTestObjects.h"
#include "tests/sdk/support/TestAppliance.h"
#include "tests/support/AdoptedPrograms.h"
#include "tests/support/Command.h"
#include "tests/support/Files.h"
#include "tests/support/GeneratedLocale.h"
#include "tests/support/ScriptPeer.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line.substr(prefix.size()));
    return found;
}

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class ConsolePagesProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_server = std::make_unique<ChildProgram>(m_env, ServerProgram(), "server");
        ASSERT_EQ(WaitServerListening(m_env, m_server, "server"), ServerStart::kListening)
            << m_server->Out() << m_server->Err();
    }
    void TearDown() override
    {
        if (m_server && m_server->Running()) {
            m_server->Signal(SIGTERM);
            m_server->WaitExit(kProgramWait);
        }
    }

    std::string Journal(const std::string& name) const { return m_env.root + "/" + name + ".journal"; }
    std::vector<std::string> JournalLines(const std::string& name) const
    {
        return LinesOf(ReadWholeFile(Journal(name)));
    }
    // The profile the console reads ("Ravelo.ini" in the data folder's Config).
    void WriteProfile(const std::string& text) const
    {
        std::filesystem::create_directories(m_env.DataFolder() + "Config");
        std::ofstream(m_env.DataFolder() + "Config/Ravelo.ini") << text;
    }
    std::unique_ptr<ChildProgram> StartConsole(const std::string& name, const std::string& script,
                                               const std::vector<std::string>& arguments = {"127.0.0.1", "x"},
                                               std::map<std::string, std::string> extra = {})
    {
        std::filesystem::remove(Journal(name));
        extra["QT_QPA_PLATFORM"] = "offscreen";
        extra["RAVELO_MESSAGE_BOX"] = "stderr";
        extra["RAVELO_TEST_JOURNAL"] = Journal(name);
        extra["RAVELO_TEST_SCRIPT"] = script;
        extra["RAVELO_TEST_SHOTS"] = ScreenshotFolder();
        extra["RAVELO_DEBUG_LOG"] = m_env.root + "/" + name + "-debug.log";
        return std::make_unique<ChildProgram>(m_env, std::string(RAVELO_BINARY_DIR) + "/server/PageTestConsole", name,
                                              arguments, extra);
    }
    // A second console reads the runs' start times ("YYYY-MM-DD HH:MM" in UTC) back from the server.
    struct SRunDate {
        const char* run;
        const char* date;
    };
    void ExpectRunDatesRead(const std::string& name, std::initializer_list<SRunDate> dates)
    {
        std::string script;
        for (const SRunDate& d : dates)
            script += std::string("rddump ") + d.run + ";";
        auto second = StartConsole(name, script + "shutdown", {"127.0.0.1", "x"}, {{"TZ", "UTC0"}});
        EXPECT_EQ(second->WaitExit(kProgramWait), 0) << second->Err();
        const std::vector<std::string> got = JournalLines(name);
        for (const SRunDate& d : dates) {
            const std::vector<std::string> dumped = Starting(got, std::string("run ") + d.run + " ");
            ASSERT_EQ(dumped.size(), 1u) << d.run << "\n" << ReadWholeFile(Journal(name));
            EXPECT_NE(dumped[0].find(std::string(" date=") + d.date + " "), std::string::npos) << dumped[0];
        }
    }
    bool WaitJournal(const std::string& name, const std::string& line)
    {
        return WaitUntil([&] { return Has(JournalLines(name), line); }, kProgramWait);
    }
    // The deleted mark (bit 0 of the bits) of every passing stored in the data folder, as the
    // checker dumps them; the dump's failures fail the test.
    std::vector<int> StoredDeletedMarks() const
    {
        std::string output;
        RunCommand(std::string("python3 ") + CHECKER_PATH + " '" + m_env.DataFolder() + "' --dump 2>&1", output);
        EXPECT_TRUE(Starting(LinesOf(output), "FAIL").empty()) << output;
        std::vector<int> deleted;
        for (const std::string& line : Starting(LinesOf(output), "Passings.data passing id=")) {
            const size_t bits = line.find(" bits=");
            deleted.push_back(bits != std::string::npos ? std::stoi(line.substr(bits + 6)) & 1 : -1);
        }
        return deleted;
    }
    static std::string ScreenshotFolder()
    {
        const std::string folder = std::string(RAVELO_BINARY_DIR) + "/screenshots";
        std::filesystem::create_directories(folder);
        return folder;
    }

    ServerEnvironment m_env;
    std::unique_ptr<ChildProgram> m_server;
};

// The real timing page in the console: which run it shows as runs start, stop and are picked.
TEST_F(ConsolePagesProgramTest, TheTimingPageFollowsTheActiveRunAndIgnoresPicksWhileTiming)
{
    // The 300 ms after B starts are for a switch to B that must not come.
    auto console =
        StartConsole("timing-follow",
                     "track Sim;timelines Sim;event Sim Sim;run A Sim race;run B Sim race;run C Sim;"
                     "tpshown;running A;tpwait A;tppick C;tpshown;running B;wait 300;tpshown;stop A;"
                     "stop B;tppick B;tpshown;tppick C;tpshown;tptimelines 1;tpshot TimingPageFollow;header;shutdown",
                     {"127.0.0.1", "x"}, {{"RAVELO_TEST_TIMING_PAGE", "1"}});
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("timing-follow"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    // The header names the console by its preset's title, not by its module's name.
    EXPECT_TRUE(Has(JournalLines("timing-follow"), "header Administration")) << all;
    // Shown at once while none is shown; B starting while A is shown, and C picked while A runs,
    // change nothing; once stopped, B (with results) is not taken from the tree, C (without) is.
    EXPECT_EQ(Starting(JournalLines("timing-follow"), "timing shown "),
              (std::vector<std::string>{"none", "A", "A", "A", "C"}))
        << all;
    // The event's track has one timeline: a row 72 pixels high at the page's foot.
    EXPECT_TRUE(Has(JournalLines("timing-follow"), "timing timelines 1 height 72 foot 5")) << all;
}

// The stop flag on a running race asks first: Cancel leaves the run timing; OK stops it at the
// server and starts the schedule's next run with a warm-up flag at the same time, which a second
// client reads back.
TEST_F(ConsolePagesProgramTest, TheStopQuestionStopsTheRunAtTheServerAndStartsTheNextOne)
{
    auto console =
        StartConsole("timing-stop",
                     "track Sim;timelines Sim;event Sim Sim;run Race Sim race;run Final Sim race;"
                     "runat Race 1000;runat Final 5000;running Race;tpwait Race;tpstop cancel;"
                     "runstate Race;tpstop ok;until runstate Race Final = Race active 0 = Final active 1;shutdown",
                     {"127.0.0.1", "x"}, {{"RAVELO_TEST_TIMING_PAGE", "1"}});
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::vector<std::string> lines = JournalLines("timing-stop");
    const std::string all = ReadWholeFile(Journal("timing-stop"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    // Both times the question names the run and proposes the schedule's next run.
    const std::vector<std::string> asked = Starting(lines, "tpstop asked ");
    ASSERT_EQ(asked.size(), 2u) << all;
    for (const std::string& line : asked) {
        EXPECT_EQ(line.rfind("Are you sure you want to Stop Rezoze of \"Race\"? next ", 0), 0u) << all;
        EXPECT_EQ(line.substr(line.size() - 5), "Final") << all;
    }
    EXPECT_EQ(Starting(lines, "runstate "),
              (std::vector<std::string>{"Race active 1 timed 1", "Race active 0 timed 1", "Final active 1 timed 1"}))
        << all;
    // The page shows the next run at once, though the stopped one still ran until the server answered.
    EXPECT_TRUE(Has(lines, "tpstop cancel shown Race")) << all;
    EXPECT_TRUE(Has(lines, "tpstop ok shown Final")) << all;

    auto reader = StartConsole("timing-stop-read", "runstate Race Final;lapflags Race 1;lapflags Final 1;shutdown");
    EXPECT_EQ(reader->WaitExit(kProgramWait), 0) << reader->Err();
    const std::vector<std::string> read = JournalLines("timing-stop-read");
    const std::string readAll = ReadWholeFile(Journal("timing-stop-read"));
    EXPECT_EQ(Starting(read, "runstate "),
              (std::vector<std::string>{"Race active 0 timed 1", "Final active 1 timed 1"}))
        << readAll;
    // The stop row (type 0, kind 3) and the next run's warm-up row (0, 0).
    EXPECT_TRUE(Has(read, "lapflags Race 0/3")) << readAll;
    EXPECT_TRUE(Has(read, "lapflags Final 0/0")) << readAll;
}

// The passing list's mark commands reach the server: on a selection of a flag and a passing,
// invalidate marks the passing only and delete marks both; a second client reads the rows back
// and the data manager's passing file holds them; unassign takes a manual passing off its
// competitor. Validate and undelete from another console undo the marks, and make-unrelated takes
// the transponder off the passing's competitor.
TEST_F(ConsolePagesProgramTest, PassingListMarksReachTheServerAndTheDataFolder)
{
    auto console = StartConsole(
        "timing-marks",
        "track Sim;timelines Sim;event Sim Sim;run Race Sim race;follow Race;competitors Race 2;"
        "running Race;tpwait Race;green Race;passing Race 1 61.0;passing Race 2 62.0;passing Race 1 70.0 manual;"
        "tplistwait 4;lapowners Race 1;tpcmd 34002 0 1;tpcmd 34000 0 2;tpcmd 34005 3;"
        "laprows Race 4 k4d1i0 k0d0i1 k0d1i0 k3d0i0;lapowners Race -;shutdown",
        {"127.0.0.1", "x"}, {{"RAVELO_TEST_TIMING_PAGE", "1"}});
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("timing-marks"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    // The manual passing came to competitor 1 before the unassign.
    EXPECT_TRUE(Has(JournalLines("timing-marks"), "lapowners Race - 1 2 1")) << all;

    auto reader = StartConsole("timing-marks-read", "laprows Race 4;follow Race;lapowners Race -;shutdown");
    EXPECT_EQ(reader->WaitExit(kProgramWait), 0) << reader->Err();
    const std::vector<std::string> read = JournalLines("timing-marks-read");
    const std::string readAll = ReadWholeFile(Journal("timing-marks-read"));
    // The flag (kind 4) deleted and not invalid; passing 1 invalid; passing 2 deleted; the manual
    // passing (kind 3) unmarked and without its competitor.
    EXPECT_TRUE(Has(read, "laprows Race k4d1i0 k0d0i1 k0d1i0 k3d0i0")) << readAll;
    EXPECT_TRUE(Has(read, "lapowners Race - 1 2 -")) << readAll;

    EXPECT_EQ(StoredDeletedMarks(), (std::vector<int>{1, 0, 1, 0}));

    // A second console undoes the marks on the same rows, and makes passing 2 unrelated: its
    // competitor loses the transponder.
    auto undo = StartConsole("timing-marks-undo",
                             "follow Race;tpwait Race;tplistwait 4;tpcmd 34003 1;tpcmd 34001 0 2;tpcmd 34011 2;"
                             "laprows Race 4 k4d0i0 k0d0i0 k0d0i0 k3d0i0;trtransponders Race 2 0;shutdown",
                             {"127.0.0.1", "x"}, {{"RAVELO_TEST_TIMING_PAGE", "1"}});
    EXPECT_EQ(undo->WaitExit(kProgramWait), 0) << undo->Err();
    const std::string undoAll = ReadWholeFile(Journal("timing-marks-undo"));
    EXPECT_EQ(undoAll.find("timeout"), std::string::npos) << undoAll;

    auto undone = StartConsole(
        "timing-marks-undone",
        "laprows Race 4;follow Race;trtransponders Race 1 1;trtransponders Race 2 0;lapowners Race -;shutdown");
    EXPECT_EQ(undone->WaitExit(kProgramWait), 0) << undone->Err();
    const std::string undoneAll = ReadWholeFile(Journal("timing-marks-undone"));
    EXPECT_EQ(undoneAll.find("timeout"), std::string::npos) << undoneAll;
    EXPECT_TRUE(Has(JournalLines("timing-marks-undone"), "laprows Race k4d0i0 k0d0i0 k0d0i0 k3d0i0")) << undoneAll;
    // The unrelated passing has no competitor any more.
    EXPECT_TRUE(Has(JournalLines("timing-marks-undone"), "lapowners Race - 1 - -")) << undoneAll;

    EXPECT_EQ(StoredDeletedMarks(), (std::vector<int>{0, 0, 0, 0}));
}

// Manual passings without a competitor queue in the assign window: one goes to a run competitor,
// one to a competitor of the event without transponder, who joins the run with the first free
// number from 10000. A third, closed unassigned, comes back through the passing list's assign
// command. A second client reads the passings' competitors and that number back.
TEST_F(ConsolePagesProgramTest, AssignedManualPassingsReachTheServer)
{
    auto console = StartConsole(
        "timing-assign",
        "track Sim;timelines Sim;event Sim Sim;run Race Sim race;follow Race;competitors Race 2;groupcompetitor Sim 9;"
        "running Race;tpwait Race;green Race;passing Race 1 61.0;manual Race - 70.0;tpassign 2;lapowners Race 2;"
        "manual Race - 75.0;tpassign 9;lapowners Race 9;manual Race - 80.0;tpassignclose;tplistwait 5;tpcmd 34004 4;"
        "tpassign 1;lapowners Race 1;trtransponder Race 9 10000;shutdown",
        {"127.0.0.1", "x"}, {{"RAVELO_TEST_TIMING_PAGE", "1"}});
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("timing-assign"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    EXPECT_TRUE(Has(JournalLines("timing-assign"), "tpassign shown Assign a Passing / In buffer: 0")) << all;
    EXPECT_TRUE(Has(JournalLines("timing-assign"), "tpassignclose hidden")) << all;

    auto reader =
        StartConsole("timing-assign-read", "follow Race;lapowners Race 1;trtransponder Race 9 10000;shutdown");
    EXPECT_EQ(reader->WaitExit(kProgramWait), 0) << reader->Err();
    const std::string readAll = ReadWholeFile(Journal("timing-assign-read"));
    EXPECT_EQ(readAll.find("timeout"), std::string::npos) << readAll;
    EXPECT_TRUE(Has(JournalLines("timing-assign-read"), "lapowners Race - 1 2 9 1")) << readAll;
    EXPECT_TRUE(Has(JournalLines("timing-assign-read"), "trtransponder Race 9 10000")) << readAll;
}

// Passings of unknown transponders in the console: two get a placeholder each on the results in one
// OK, a third a new competitor with its number; a second client reads the run's competitors back.
TEST_F(ConsolePagesProgramTest, UnrelatedTransponderDecisionsReachTheServer)
{
    auto console = StartConsole(
        "timing-unrelated",
        "track Sim;timelines Sim;event Sim Sim;run Race Sim race;follow Race;competitors Race 2;"
        "running Race;tpwait Race;green Race;passing Race 7 61.0;passing Race 8 62.0;"
        "tpunrelated 2 2 all;passing Race 9 63.0;tpunrelated 1 0 one 42;"
        "trtransponders Race 42 1;until cleared Race = cleared -?\?- = cleared -?\?- = cleared 42;shutdown",
        {"127.0.0.1", "x"}, {{"RAVELO_TEST_TIMING_PAGE", "1"}});
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("timing-unrelated"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    EXPECT_TRUE(Has(JournalLines("timing-unrelated"), "tpunrelated shown 1007 / In buffer: 1")) << all;
    EXPECT_TRUE(Has(JournalLines("timing-unrelated"), "tpunrelated shown 1009 / -")) << all;

    auto reader = StartConsole("timing-unrelated-read", "follow Race;trtransponders Race 42 1;cleared Race;shutdown");
    EXPECT_EQ(reader->WaitExit(kProgramWait), 0) << reader->Err();
    const std::vector<std::string> read = JournalLines("timing-unrelated-read");
    const std::string readAll = ReadWholeFile(Journal("timing-unrelated-read"));
    EXPECT_EQ(readAll.find("timeout"), std::string::npos) << readAll;
    EXPECT_EQ(Starting(read, "cleared -?\?- ").size(), 2u) << readAll;
    EXPECT_EQ(Starting(read, "cleared 42 ").size(), 1u) << readAll;
}

// On an oval the timing page's "Create a line-up" task opens the line-up window on the running
// race; Make Lineup lines up the last completed lead lap from the track order. Without "Enable
// Oval" there is no line-up window.
TEST_F(ConsolePagesProgramTest, TheLineupWindowLinesUpTheTrackOrderOnAnOval)
{
    auto console = StartConsole(
        "timing-lineup",
        "track Sim;timelines Sim;event Sim Sim;run Race Sim race;follow Race;competitors Race 3;tplineup 0;tpoval 1;"
        "until tpstate = pending 0;running Race;tpwait Race;green Race;passing Race 2 61.0;passing Race 1 62.0;passing "
        "Race 3 63.0;"
        "passing Race 1 121.0;passing Race 3 122.0;passing Race 2 123.0;passing Race 1 181.0;tplistwait 8;"
        "tplineup 3;shutdown",
        {"127.0.0.1", "x"}, {{"RAVELO_TEST_TIMING_PAGE", "1"}});
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::vector<std::string> lines = JournalLines("timing-lineup");
    const std::string all = ReadWholeFile(Journal("timing-lineup"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    // The first crossings open lap 0 and the leader is in lead lap 2: lap 1 is lined up in the
    // order the field crossed the line in it (1, 3, 2), not in the order of lap 0 (2, 1, 3).
    EXPECT_EQ(Starting(lines, "tplineup "), (std::vector<std::string>{"none", "lap 1 1 3 2"})) << all;
}

// A red flag on an oval opens the line-up window by itself with the last completed lead lap;
// going back to it deletes the laps driven after it at the server, rows and stored passings,
// and lines up the field in the order it crossed the line in that lap; Undo Lineup restores them.
TEST_F(ConsolePagesProgramTest, BackToTheLastCompletedLapUnderRedDeletesTheLaterLapsAtTheServer)
{
    const std::string gate = m_env.root + "/undo";
    auto console = StartConsole(
        "timing-lineup-red",
        "track Sim;timelines Sim;event Sim Sim;run Race Sim race;follow Race;competitors Race 3;tpoval 1;"
        "until tpstate = pending 0;running Race;tpwait Race;green Race;passing Race 2 61.0;passing Race 1 62.0;passing "
        "Race 3 63.0;"
        "passing Race 1 121.0;passing Race 3 122.0;passing Race 2 123.0;passing Race 1 181.0;passing Race 3 182.0;"
        "tplistwait 9;flag Race 4 185.0;tplineupflag 3;lapdeleted Race 2;waitfile " +
            gate + ";tplineupundo;lapdeleted Race 0;shutdown",
        {"127.0.0.1", "x"}, {{"RAVELO_TEST_TIMING_PAGE", "1"}});
    ASSERT_TRUE(WaitJournal("timing-lineup-red", "lapdeleted Race 2")) << ReadWholeFile(Journal("timing-lineup-red"));

    // A second console beside the first: named objects of its own.
    auto reader = StartConsole("timing-lineup-red-read", "laprows Race 10;shutdown", {"127.0.0.1", "x"},
                               {{"RAVELO_OBJECT_PREFIX", "other-"}});
    EXPECT_EQ(reader->WaitExit(kProgramWait), 0) << reader->Err();
    const std::string readAll = ReadWholeFile(Journal("timing-lineup-red-read"));
    const std::vector<std::string> rows = Starting(JournalLines("timing-lineup-red-read"), "laprows Race ");
    ASSERT_EQ(rows.size(), 1u) << readAll;
    // Green, the six crossings of laps 0 and 1 kept; the two of lead lap 2 deleted; the red flag kept.
    EXPECT_EQ(rows[0], "k4d0i0 k0d0i0 k0d0i0 k0d0i0 k0d0i0 k0d0i0 k0d0i0 k0d1i0 k0d1i0 k4d0i0") << readAll;
    EXPECT_EQ(StoredDeletedMarks(), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1, 1, 0}));

    // Undo Lineup brings the rows and their passings back.
    std::ofstream(gate) << "go";
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::vector<std::string> lines = JournalLines("timing-lineup-red");
    const std::string all = ReadWholeFile(Journal("timing-lineup-red"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    // The red flag comes in lead lap 2: lap 1 is proposed and lined up.
    EXPECT_EQ(Starting(lines, "tplineupflag "), (std::vector<std::string>{"proposed 1", "lap 1 1 3 2"})) << all;
    EXPECT_TRUE(Has(lines, "tplineupundo done")) << all;
    EXPECT_TRUE(Has(lines, "lapdeleted Race 0")) << all;
    // The data manager writes the undone marks after it told the console.
    WaitUntil([&] { return StoredDeletedMarks() == std::vector<int>(10, 0); }, kProgramWait);
    EXPECT_EQ(StoredDeletedMarks(), std::vector<int>(10, 0));
}

// The scheduled print-out every five lead laps goes through the console's print preview to the
// printer: here a PDF printer, whose file pdftotext reads, with the "HourlyResults.pmt" a new data
// folder gets.
TEST_F(ConsolePagesProgramTest, ScheduledPrintOutsReachThePrinterThroughThePrintPreview)
{
    std::string output;
    if (RunCommand("command -v pdftotext", output) != 0)
        GTEST_SKIP() << "poppler-utils missing";
    const std::string folder = m_env.DataFolder() + "Print/A4/";
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(folder + "HourlyResults.pmt"); }, kProgramWait));
    const std::string pdf = m_env.root + "/hourly.pdf";
    auto console = StartConsole(
        "timing-print",
        "track Sim;timelines Sim;event Sim Sim;run Race Sim race;follow Race;competitors Race 2;running Race;"
        "tpwait Race;tpprintlaps 5 HourlyPdf;green Race;passing Race 1 61.0;passing Race 2 62.0;"
        "passing Race 1 121.0;tpprinted 1;passing Race 2 122.0;passing Race 1 181.0;passing Race 1 241.0;"
        "passing Race 1 301.0;passing Race 2 302.0;passing Race 1 361.0;passing Race 1 421.0;tpprinted 2;shutdown",
        {"127.0.0.1", "x"}, {{"RAVELO_TEST_TIMING_PAGE", "1"}, {"RAVELO_PDF_PRINTER", "HourlyPdf=" + pdf}});
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::vector<std::string> lines = JournalLines("timing-print");
    const std::string all = ReadWholeFile(Journal("timing-print"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    EXPECT_TRUE(Has(lines, "tpprintlaps set")) << all;
    // The leader's first crossing opens lead lap 0: lead lap 1 prints lap 0, lead lap 6 lap 5.
    EXPECT_EQ(Starting(lines, "tpprinted"), (std::vector<std::string>{" 0", " 0 5"})) << all;
    ASSERT_TRUE(std::filesystem::exists(pdf)) << all << console->Err();
    ASSERT_EQ(RunCommand("pdftotext -layout '" + pdf + "' - 2>&1", output), 0) << output;
    EXPECT_NE(output.find("Results by lead lap"), std::string::npos) << output;
    std::string shot;
    RunCommand(
        "pdftoppm -png -r 60 -singlefile '" + pdf + "' '" + ScreenshotFolder() + "/TimingScheduledPrintOut' 2>&1",
        shot);
    // Both competitors' lines, position, number (no names) and laps, the leader first: the
    // standing when the leader completed lap 5, not the one at the end.
    const std::regex row("^\\s*([0-9]+)\\s+([0-9]+)\\s+([0-9]+)\\b");
    std::vector<std::string> numbers;
    std::istringstream text(output);
    for (std::string line; std::getline(text, line);) {
        std::smatch match;
        if (std::regex_search(line, match, row))
            numbers.push_back(match[2].str() + ":" + match[3].str());
    }
    EXPECT_EQ(numbers, (std::vector<std::string>{"1:5", "2:2"})) << output;
}

// A race lap under its class's track record is asked in the console; Yes stores the record and
// its announcement at the server, which a second client reads back.
TEST_F(ConsolePagesProgramTest, ARecordLapIsAskedAndYesStoresItAtTheServer)
{
    auto console = StartConsole(
        "timing-record",
        "track Sim;timelines Sim;record Sim F1 70.0;event Sim Sim;run Race Sim race;follow Race;competitors Race 2;"
        "classes Race 1=F1 2=F2;running Race;tpwait Race;green Race;passing Race 1 31.0;passing Race 2 32.0;"
        "passing Race 1 91.0;"
        "tprecord yes;until records Sim = record F1 60000000;until cleared Race = announcements 1;shutdown",
        {"127.0.0.1", "x"}, {{"RAVELO_TEST_TIMING_PAGE", "1"}});
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::vector<std::string> lines = JournalLines("timing-record");
    const std::string all = ReadWholeFile(Journal("timing-record"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    EXPECT_EQ(Starting(lines, "tprecord asked "),
              std::vector<std::string>{"New Track Record for F1 by [1]  / Detected track record is 1:00.0."})
        << all;

    auto reader = StartConsole("timing-record-read", "records Sim;follow Race;cleared Race;shutdown");
    EXPECT_EQ(reader->WaitExit(kProgramWait), 0) << reader->Err();
    const std::vector<std::string> read = JournalLines("timing-record-read");
    const std::string readAll = ReadWholeFile(Journal("timing-record-read"));
    EXPECT_EQ(Starting(read, "record "), std::vector<std::string>{"F1 60000000 by [1]  "}) << readAll;
    EXPECT_NE(readAll.find("announcements 1"), std::string::npos) << readAll;
}

// Two laps under the run's minimum are asked in turn in the console; Yes deletes the first at the
// server, No keeps the second, as a second client and the data folder show.
TEST_F(ConsolePagesProgramTest, AShortLapIsAskedAndYesDeletesItAtTheServer)
{
    auto console =
        StartConsole("timing-short",
                     "track Sim;timelines Sim;event Sim Sim;run Race Sim race;minlap Race 30;follow Race;"
                     "competitors Race 2;running Race;tpwait Race;green Race;passing Race 1 31.0;"
                     "passing Race 2 32.0;passing Race 1 91.0;passing Race 1 95.5;passing Race 2 40.0;"
                     "tpshort yes;tpshort no;laprows Race 6 k4d0i0 k0d0i0 k0d0i0 k0d0i1 k0d0i0 k0d1i1;shutdown",
                     {"127.0.0.1", "x"}, {{"RAVELO_TEST_TIMING_PAGE", "1"}});
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("timing-short"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    EXPECT_EQ(Starting(JournalLines("timing-short"), "tpshort asked "),
              (std::vector<std::string>{"Passing of [1]  is below the minimum lap time. / Detected lap time 4.5 is "
                                        "25.5 faster then the minimum lap time. Delete this passing?",
                                        "Passing of [2]  is below the minimum lap time. / Detected lap time 8.0 is "
                                        "22.0 faster then the minimum lap time. Delete this passing?"}))
        << all;

    auto reader = StartConsole("timing-short-read", "laprows Race 6;shutdown");
    EXPECT_EQ(reader->WaitExit(kProgramWait), 0) << reader->Err();
    const std::string readAll = ReadWholeFile(Journal("timing-short-read"));
    // The flag, then the passings in time order: only the asked one of competitor 1 is deleted.
    EXPECT_TRUE(Has(JournalLines("timing-short-read"), "laprows Race k4d0i0 k0d0i0 k0d0i0 k0d0i1 k0d0i0 k0d1i1"))
        << readAll;

    EXPECT_EQ(StoredDeletedMarks(), (std::vector<int>{0, 0, 0, 0, 1, 0}));
}

// Two laps before a finish on laps the console shows the laps to go; "+" moves the finish a lap
// later at the server, which a second client reads back.
TEST_F(ConsolePagesProgramTest, TheAutoFinishWindowAddsALapAtTheServer)
{
    auto console =
        StartConsole("timing-autofinish",
                     "track Sim;timelines Sim;event Sim Sim;run Race Sim race;finish Race 3;follow Race;"
                     "competitors Race 2;running Race;tpwait Race;green Race;passing Race 1 31.0;"
                     "passing Race 1 61.0;tpautofinish plus;until runfinish Race = method 2 distance 4;shutdown",
                     {"127.0.0.1", "x"}, {{"RAVELO_TEST_TIMING_PAGE", "1"}});
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("timing-autofinish"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    EXPECT_EQ(Starting(JournalLines("timing-autofinish"), "tpautofinish "),
              std::vector<std::string>{"Prepare for finish on laps /  2"})
        << all;

    auto reader = StartConsole("timing-autofinish-read", "runfinish Race;shutdown");
    EXPECT_EQ(reader->WaitExit(kProgramWait), 0) << reader->Err();
    const std::string readAll = ReadWholeFile(Journal("timing-autofinish-read"));
    EXPECT_TRUE(Has(JournalLines("timing-autofinish-read"), "runfinish Race method 2 distance 4")) << readAll;
}

// A single-car qualifying run in the console: the panel's boxes write the two insert settings at
// the server and follow another client's change, choosing the other car after the warm-up flag
// deletes and undeletes the rows at the server, and its finish button adds the flag there.
TEST_F(ConsolePagesProgramTest, TheSingleCarPanelWorksTheQualifyingAtTheServer)
{
    auto console = StartConsole(
        "timing-singlecar",
        "track Sim;timelines Sim;event Sim Sim;run Q Sim qualify;singlecar Q;finish Q 5;"
        "follow Q;competitors Q 2;running Q;tpwait Q;scqshown;scqbox finish;warmup Q 10.0;"
        "green Q 20.0;passing Q 1 31.0;passing Q 2 40.0;passing Q 1 91.5;scqontrack 1;scqselect 2 2;"
        "scqboxes F0 W0;scqflag finish;laprows Q 6;scqshot TimingSingleCar;tpshot TimingSingleCarPage;shutdown",
        {"127.0.0.1", "x"}, {{"RAVELO_TEST_TIMING_PAGE", "1"}});
    ASSERT_TRUE(WaitJournal("timing-singlecar", "scqbox F0 W1")) << ReadWholeFile(Journal("timing-singlecar"));
    // A second console beside the first: named objects of its own.
    auto other = StartConsole("timing-singlecar-other",
                              "setparam insert_warmup_flag_allowed 0;paramwait insert_warmup_flag_allowed 0;shutdown",
                              {"127.0.0.1", "x"}, {{"RAVELO_OBJECT_PREFIX", "other-"}});
    EXPECT_EQ(other->WaitExit(kProgramWait), 0) << other->Err();
    EXPECT_EQ(ReadWholeFile(Journal("timing-singlecar-other")).find("timeout"), std::string::npos)
        << ReadWholeFile(Journal("timing-singlecar-other"));
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::vector<std::string> lines = JournalLines("timing-singlecar");
    const std::string all = ReadWholeFile(Journal("timing-singlecar"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    EXPECT_TRUE(Has(lines, "scq shown F1 W1")) << all;
    EXPECT_TRUE(Has(lines, "scqontrack On Track: 1  / 0:01:00.5 / 4")) << all;
    EXPECT_TRUE(Has(lines, "scqmenu [Cars After Warmup Flag] [] [2 - ] [1 - *]")) << all;
    EXPECT_TRUE(Has(lines, "scqboxes F0 W0")) << all;
    EXPECT_TRUE(Has(lines, "scqflag finish enabled")) << all;

    auto reader =
        StartConsole("timing-singlecar-read",
                     "param insert_finish_flag_allowed;param insert_warmup_flag_allowed;laprows Q 6;shutdown");
    EXPECT_EQ(reader->WaitExit(kProgramWait), 0) << reader->Err();
    const std::vector<std::string> read = JournalLines("timing-singlecar-read");
    const std::string readAll = ReadWholeFile(Journal("timing-singlecar-read"));
    EXPECT_TRUE(Has(read, "param insert_finish_flag_allowed 0")) << readAll;
    EXPECT_TRUE(Has(read, "param insert_warmup_flag_allowed 0")) << readAll;
    // The warm-up and green flags, car 1 deleted twice, car 2 kept (the server had deleted it as
    // the second car on track), and the panel's finish flag last.
    EXPECT_TRUE(Has(read, "laprows Q k4d0i0 k4d0i0 k0d1i0 k0d0i0 k0d1i0 k4d0i0")) << readAll;
}

// "Passing info" on a passing of the list opens the details window with that passing's values as
// the server classified it.
TEST_F(ConsolePagesProgramTest, ThePassingDetailsShowTheChosenPassing)
{
    auto console =
        StartConsole("timing-details",
                     "track Sim;timelines Sim;event Sim Sim;run Race Sim race;follow Race;competitors Race 2;"
                     "running Race;tpwait Race;green Race;passing Race 1 31.0;passing Race 1 92.5;"
                     "tplistwait 3;tpcmd 34016 2;tpdetails;shutdown",
                     {"127.0.0.1", "x"}, {{"RAVELO_TEST_TIMING_PAGE", "1"}});
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("timing-details"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    EXPECT_EQ(Starting(JournalLines("timing-details"), "tpdetails "),
              std::vector<std::string>{"[1] [] [1] [1] [1:01.5] [] [1:31.5] [1:32.5] [0] [0] [0] [] [1001] [] [0]"})
        << all;
}

// The page's tasks show the passing monitor and the incompatible transponders window and hide them
// again; without a sound device the monitor's beep box is disabled.
TEST_F(ConsolePagesProgramTest, TheMonitorWindowsComeWithTheirTasks)
{
    auto console =
        StartConsole("timing-monitor",
                     "track Sim;timelines Sim;event Sim Sim;run Race Sim race;follow Race;running Race;tpwait Race;"
                     "tpmonitor task;tpmonitor f12;tpmonitor task;tpincompatible;tpincompatible;shutdown",
                     {"127.0.0.1", "x"}, {{"RAVELO_TEST_TIMING_PAGE", "1"}, {"RAVELO_SOUND_OUTPUT", "none"}});
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("timing-monitor"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    EXPECT_EQ(Starting(JournalLines("timing-monitor"), "tpmonitor "),
              (std::vector<std::string>{"shown [ 0] beep off Passings Monitor", "shown [ 0] beep off Passings Monitor",
                                        "hidden [ 0] beep off Passings Monitor"}))
        << all;
    EXPECT_EQ(
        Starting(JournalLines("timing-monitor"), "tpincompatible "),
        (std::vector<std::string>{"shown Incompatible Transponders rows 0", "hidden Incompatible Transponders rows 0"}))
        << all;
}

// The passing monitor on raw passings from the server's own module 3, its N6 link streaming from
// the stand-in N6 server with line 1 on the start/finish timeline and line 2 on an intermediate:
// nothing counts before a run is active, then only line 1 counts, 99 wraps to 0 and F12 resets.
TEST_F(ConsolePagesProgramTest, ThePassingMonitorCountsStartFinishPassingsFromTheN6Link)
{
    const std::string host = N6Address(11);
    N6TestServer n6(host, {"--user", "timer", "--password", "pw"});
    ASSERT_TRUE(n6.Ready());
    std::unique_ptr<ScriptPeer> client = StartDecoderClient(m_env);
    ASSERT_NE(client, nullptr);
    ASSERT_FALSE(client->WaitLine("MODULE3 UP", kProgramWait).empty());
    ConnectN6Link(*client, host, "timer", "pw");
    ASSERT_FALSE(n6.WaitLine("SUBSCRIBED", kProgramWait).empty());
    ASSERT_FALSE(client->WaitLine("got " + std::to_string(DM_DECODER_ADD) + " ", kProgramWait).empty());
    ASSERT_FALSE(client->WaitLine("got " + std::to_string(DM_DECODER_ADD) + " ", kProgramWait).empty());
    for (const auto& [line, timeline] : {std::pair{1u, kTimelineStartFinish}, std::pair{2u, 0x0201u}}) {
        CDMDecoder settings(line);
        settings.m_timelineId = timeline;
        CTTBuffer modify(128);
        settings.WriteSettings(modify);
        SendToModule3(*client, DM_DECODER_MODIFY, modify);
        ASSERT_FALSE(client->WaitLine("got " + std::to_string(DM_DECODER_MODIFY) + " ", kProgramWait).empty());
    }

    const std::string name = "timing-monitor-n6";
    auto console =
        StartConsole(name,
                     "track Sim;timelines Sim;event Sim Sim;run Race Sim race;tpmonitor task;"
                     "dmtimeline 1 0x0101;dmtimeline 2 0x0201;dmpassings 1;running Race;tpwait Race;"
                     "tpmonitor f12;dmpassings 3;dmpassings 102;tpmonitor f12;shutdown",
                     {"127.0.0.1", "x"}, {{"RAVELO_TEST_TIMING_PAGE", "1"}, {"RAVELO_SOUND_OUTPUT", "none"}});
    auto journaled = [&](const std::string& prefix, size_t count) {
        return WaitUntil([&] { return Starting(JournalLines(name), prefix).size() >= count; }, kProgramWait);
    };
    // No run is active yet.
    ASSERT_TRUE(journaled("dmtimeline 2 ", 1)) << ReadWholeFile(Journal(name)) << console->Err();
    ASSERT_TRUE(n6.Command("geotriggers 1 1 7000"));
    // The race is active: one on each line, then 99 more on the start/finish line.
    ASSERT_TRUE(journaled("tpmonitor ", 2)) << ReadWholeFile(Journal(name));
    ASSERT_TRUE(n6.Command("geotriggers 1 1 7001"));
    ASSERT_TRUE(n6.Command("geotriggers 1 2 7002"));
    ASSERT_TRUE(journaled("dmpassings 3 ", 1)) << ReadWholeFile(Journal(name));
    ASSERT_TRUE(n6.Command("geotriggers 99 1 7100"));
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal(name));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    EXPECT_EQ(Starting(JournalLines(name), "dmpassings "),
              (std::vector<std::string>{"1 count 0 [ 0]", "3 count 1 [ 1]", "102 count 0 [ 0]"}))
        << all;
    EXPECT_EQ(Starting(JournalLines(name), "tpmonitor "),
              (std::vector<std::string>{"shown [ 0] beep off Passings Monitor", "shown [ 0] beep off Passings Monitor",
                                        "shown [ 0] beep off Passings Monitor"}))
        << all;
}

// Enter on the green flag opens the flag time dialog; a new time goes to the server, which a
// second client reads back.
TEST_F(ConsolePagesProgramTest, AFlagMovedInTheFlagTimeDialogMovesAtTheServer)
{
    auto console = StartConsole("timing-flagtime",
                                "track Sim;timelines Sim;event Sim Sim;run Race Sim race;running Race;tpwait Race;"
                                "green Race;tplistwait 1;tpflagtime 0;flagtimes Race 3601000000;shutdown",
                                {"127.0.0.1", "x"}, {{"RAVELO_TEST_TIMING_PAGE", "1"}});
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("timing-flagtime"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    // The green flag at 0:00:01 moved an hour.
    EXPECT_TRUE(Has(JournalLines("timing-flagtime"), "tpflagtime  01:00:01.0")) << all;

    auto reader = StartConsole("timing-flagtime-read", "flagtimes Race 3601000000;shutdown");
    EXPECT_EQ(reader->WaitExit(kProgramWait), 0) << reader->Err();
    const std::string readAll = ReadWholeFile(Journal("timing-flagtime-read"));
    EXPECT_TRUE(Has(JournalLines("timing-flagtime-read"), "flagtimes Race 3601000000")) << readAll;
}

// "Enable Oval" rebuilds the header once per change and keeps the run, also when it changes while
// the Clear results question is open (then only after it); Clear results reaches the server in
// one commit that a second client reads back.
TEST_F(ConsolePagesProgramTest, TheTimingPageRebuildsOnOvalAndClearsTheStoppedRunsResults)
{
    // The second "Enable Oval" 1 changes nothing: its 700 ms are for a rebuild that must not come.
    auto console = StartConsole(
        "timing-clear",
        "track Sim;timelines Sim;event Sim Sim;run Race Sim race;follow Race;competitors Race 2;running Race;"
        "tpwait Race;announce Race Hello;announce Race Again;dirty Race 1;finishtime Race 10;stop Race;marker Race "
        "2;until tpstate = pending 0;tpoval 1;until tpstate = lineup 1 builds 2 pending 0;tpoval 1;wait 700;tpstate;"
        "tpshot TimingPage;cleared Race;answer no;tpclear;answer yes;tpoval 0 question;tpstate;"
        "until tpstate = builds 3 pending 0;shutdown",
        {"127.0.0.1", "x"}, {{"RAVELO_TEST_TIMING_PAGE", "1"}});
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::vector<std::string> lines = JournalLines("timing-clear");
    const std::string all = ReadWholeFile(Journal("timing-clear"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    // Right after the question the rebuild is still pending or, on a slow machine, the page's
    // timer has done it already; inside the question it waits (below).
    std::vector<std::string> states = Starting(lines, "timing lineup ");
    if (states.size() == 5 && states[3] == "0 builds 3 pending 0 shown Race")
        states[3] = "0 builds 2 pending 1 shown Race";
    EXPECT_EQ(states, (std::vector<std::string>{"0 builds 1 pending 0 shown Race", "1 builds 2 pending 0 shown Race",
                                                "1 builds 2 pending 0 shown Race", "0 builds 2 pending 1 shown Race",
                                                "0 builds 3 pending 0 shown Race"}))
        << all;
    EXPECT_TRUE(Has(lines, "during question pending 1 same header 1 rebuilt 0")) << all;
    EXPECT_EQ(Starting(lines, "box Confirm Clear Results: ").size(), 2u) << all;
    EXPECT_TRUE(Has(lines, "box Confirm Clear Results: Clear the results of Race?")) << all;
    // The stopped run's start marker before the clearing: the result manager's mark of a stop.
    EXPECT_EQ(Starting(lines, "cleared flags "), std::vector<std::string>{"4 distance 10 marker 2 announcements 2"});

    auto reader = StartConsole("timing-read", "follow Race;cleared Race;shutdown");
    EXPECT_EQ(reader->WaitExit(kProgramWait), 0) << reader->Err();
    const std::vector<std::string> read = JournalLines("timing-read");
    const std::string readAll = ReadWholeFile(Journal("timing-read"));
    EXPECT_TRUE(Has(read, "cleared flags 0 distance 65535 marker 0 announcements 0")) << readAll;
    EXPECT_TRUE(Has(read, "cleared 1 points 0 status 0 corrections 0,0,0,0 start 3 position 1")) << readAll;
}

// The timing window's result view on a real server: each tab's view with its parameters, the
// search box, the operator's menu by selection and its commands carried out at the server.
TEST_F(ConsolePagesProgramTest, TheTimingResultsShowEachTabsViewAndTheOperatorsCommandsReachTheServer)
{
    auto console = StartConsole(
        "timing-results",
        "track Sim;timelines Sim;event Sim Sim;run Race Sim race;run Prac Sim;follow Race;follow Prac;"
        "competitors Race 4;classes Race 1=A 2=B 3=A 4=B;competitors Prac 2;running Race;tpwait Race;green Race;"
        "passing Race 1 20;passing Race 2 21;passing Race 3 22;passing Race 4 23;passing Race 1 40;"
        "passing Race 2 41;passing Race 3 42;passing Race 4 43;trrows 4;until tpflags = flags 1 0 1 h 1 1 1 1;"
        "correct Race 2 position;trtab 1;trlines;trimages;trtab 2;trrows 4;trlines;trimages;trshot "
        "TimingResultsByClass;trtab 4;trtab 3;trtab 6;trtab 5;trtab 1;"
        "trrows 4;trsearch 41;trsearch -;trselect;trmenu;trselect 1;trmenu;trselect 1 2;trmenu;"
        "trkey unrelated ctrla;trkey unrelated enter;trselect;trkey results ctrla;"
        "trselect 1;trcommand 34033;waitstatus Race 1 1;trcommand 34001;trhidden Race 1 1;trmenu;"
        "trcommand 34000;trhidden Race 1 0;answer no;trselect 2;trcommand 34013;journal 1 box Confirm Make Unrelated:;"
        "trtransponders Race 2 1;answer yes;trcommand 34013;trtransponders Race 2 0;answer no;trselect 3;"
        "trcommand 34004;journal 1 box Confirm competitor delete:;"
        "trsearch x;trsearch -;answer yes;trselect 3;trcommand 34004;trgone Race 3;trshot TimingResults;"
        "stop Race;until tpflags = flags 1 1 1 h 0 0 0 0;tppick Prac;tpwait Prac;trtab 1;trtab 2;running Race;"
        "singlecar Prac;until tpflags = flags 0 0 0 h 0 0 0 0;"
        "tpshown;trtab 1;trrows 2;"
        "trselect 2;trcommand 34017;waitstatus Prac 2 8;trselect 1;trmenu;trselect 1 2;trmenu;shutdown",
        {"127.0.0.1", "x"}, {{"RAVELO_TEST_TIMING_PAGE", "1"}});
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::vector<std::string> lines = JournalLines("timing-results");
    const std::string all = ReadWholeFile(Journal("timing-results"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;

    // Tabs: results of a race sort 0, by class 2, hidden with "ShowHidden"; the unrelated
    // transponders, the run information (report kind 10) and the sequencer made on entering.
    const std::vector<std::string> tabs = Starting(lines, "trtab ");
    ASSERT_EQ(tabs.size(), 10u) << all;
    EXPECT_EQ(tabs[0].rfind("1 shown 1 lgView_Results UniqueID=", 0), 0u) << all;
    const auto tail = [](const std::string& line) {
        return line.find(" SortType") != std::string::npos ? line.substr(line.find(" SortType")) : line;
    };
    EXPECT_EQ(tail(tabs[0]), " SortType=0 ShowHidden- DiffGapDecimals=1 run sequencer 0 report -") << all;
    EXPECT_EQ(tail(tabs[1]), " SortType=2 ShowHidden- DiffGapDecimals=1 run sequencer 0 report -") << all;
    EXPECT_EQ(tail(tabs[2]), " SortType- ShowHidden=1 DiffGapDecimals- run sequencer 0 report -") << all;
    EXPECT_EQ(tabs[3].substr(0, 31), "3 shown 3 lgView_UnrelatedTx Un") << all;
    // The run information keeps its layout under its host's class: the timing frame's splitter.
    EXPECT_EQ(tabs[4], "6 shown 6 sequencer 0 report 10 runinfo_columns_CZTLSplitterWnd") << all;
    EXPECT_EQ(tabs[5], "5 shown 5 sequencer 1 report -") << all;
    EXPECT_EQ(tabs[6].substr(0, 9), "1 shown 1") << all;
    // The practice run: by class sorts 3, plain 1.
    EXPECT_EQ(tail(tabs[7]), " SortType=1 ShowHidden- DiffGapDecimals=1 run sequencer 0 report -") << all;
    EXPECT_EQ(tail(tabs[8]), " SortType=3 ShowHidden- DiffGapDecimals=1 run sequencer 0 report -") << all;

    // The flag buttons (the not-counting yellow hidden without oval): green while timing in the
    // green period, none but the start flags once stopped, none at all for a run that is not
    // timing while another one is.
    EXPECT_EQ(Starting(lines, "flags "),
              (std::vector<std::string>{"1 0 1 h 1 1 1 1", "1 1 1 h 0 0 0 0", "0 0 0 h 0 0 0 0"}))
        << all;
    EXPECT_TRUE(Has(lines, "timing shown Prac")) << all;

    // Class lines only by class in a race: above the second class's leader, never the top row.
    const std::vector<std::string> probes = Starting(lines, "trlines");
    ASSERT_EQ(probes.size(), 2u) << all;
    EXPECT_EQ(probes[0], " 0 0 0 0") << all;
    EXPECT_EQ(probes[1], " 0 0 1 0") << all;

    // Number 2's position correction shows the pencil (14) in place of its marker; the class
    // pictures (15 on) only by class, the two classes apart.
    const std::vector<std::string> images = Starting(lines, "trimage ");
    ASSERT_EQ(images.size(), 8u) << all;
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(images[k].find(" class -1"), images[k].size() - 9) << images[k];
        EXPECT_EQ(images[k].rfind("2 first 14 ", 0) == 0, images[k].rfind("2 ", 0) == 0) << images[k];
    }
    std::map<std::string, int> classPicture;
    for (size_t k = 4; k < 8; ++k) {
        const int picture = std::stoi(images[k].substr(images[k].find(" class ") + 7));
        EXPECT_GE(picture, 15) << images[k];
        classPicture[images[k].substr(0, images[k].find(' '))] = picture;
    }
    EXPECT_EQ(classPicture["1"], classPicture["3"]) << all;
    EXPECT_EQ(classPicture["2"], classPicture["4"]) << all;
    EXPECT_NE(classPicture["1"], classPicture["2"]) << all;

    // Search: "41" keeps the one row with 41 in a shown column (number 2's total); clearing
    // shows all again.
    EXPECT_TRUE(Has(lines, "trsearch 41 rows 1 showall 1 selected 0")) << all;
    EXPECT_TRUE(Has(lines, "trsearch x rows 0 showall 1 selected 0")) << all;
    EXPECT_TRUE(Has(lines, "trsearch - rows 4 showall 0 selected 0")) << all;

    // The menu by selection: none, one (status 0 checked, race: laps), two (no check marks).
    const std::vector<std::string> menus = Starting(lines, "trmenu");
    ASSERT_GE(menus.size(), 6u) << all;
    EXPECT_EQ(menus[0], " 34002 34016") << all;
    EXPECT_EQ(menus[1],
              " 34001 34002 34003 34004 34013 34005* 34006 [ 34007~ 34008 34009 34032 ] [ 34010~ 34011 "
              "34012 ] 34033 34014 [ 34015 34031 34029 34030 ] 34016")
        << all;
    EXPECT_EQ(menus[2],
              " 34001 34002 34003 34004 34013 34005 34006 [ 34007~ 34008 34009 34032 ] [ 34010~ 34011 "
              "34012 ] 34033 34014 [ 34015 34031 34029 34030 ] 34016")
        << all;
    // Hidden: "show result" offered and the penalties greyed.
    EXPECT_EQ(menus[3],
              " 34000 34002 34003 34004 34013 34005 34006 [ 34007~ 34008 34009 34032 ] [ 34010~ 34011 "
              "34012 ] 34033* 34014 [ 34015~ 34031~ 34029~ 34030~ ] 34016")
        << all;
    // Single car, a practice: the eleven slots, no laps; slot 1 held by number 2.
    EXPECT_EQ(menus[4],
              " 34001 34002 34003 34004 34013 34005* 34006 [ 34007~ 34008 34009 34032 ] [ 34010~ 34011 "
              "34012 ] 34033 [ 34017~ 34018 34019 34020 34021 34022 34023 34024 34025 34026 34027 ] 34014 "
              "[ 34015 34031 ] 34016")
        << all;
    EXPECT_EQ(menus[5],
              " 34001 34002 34003 34004 34013 34005 34006 [ 34007~ 34008 34009 34032 ] [ 34010~ 34011 "
              "34012 ] 34033 [ 34017~ 34018~ 34019~ 34020~ 34021~ 34022~ 34023~ 34024~ 34025~ 34026~ "
              "34027~ ] 34014 [ 34015 34031 ] 34016")
        << all;
    const std::vector<std::string> slots = Starting(lines, "trslot ");
    ASSERT_GE(slots.size(), 11u) << all;
    EXPECT_EQ(slots[0].substr(0, 12), "Provisional ") << all;
    EXPECT_NE(slots[0].find(" 1: 2 "), std::string::npos) << all;
    EXPECT_EQ(slots[1], "Provisional 2") << all;
    EXPECT_EQ(slots[10], "Past Champion 11") << all;

    // The unrelated list takes the accelerators and does nothing; the results select all.
    EXPECT_TRUE(Has(lines, "trkey unrelated ctrla selected 0 requests 0")) << all;
    EXPECT_TRUE(Has(lines, "trkey unrelated enter selected 0 requests 0")) << all;
    EXPECT_TRUE(Has(lines, "trkey results ctrla selected 4 requests 0")) << all;
    EXPECT_EQ(Starting(lines, "box Confirm Make Unrelated: ").size(), 2u) << all;
    EXPECT_EQ(Starting(lines, "box Confirm competitor delete: ").size(), 2u) << all;

    // A second client reads the changes back from the server.
    auto reader = StartConsole("timing-results-read", "follow Race;statuses Race;shutdown");
    EXPECT_EQ(reader->WaitExit(kProgramWait), 0) << reader->Err();
    const std::string read = ReadWholeFile(Journal("timing-results-read"));
    EXPECT_NE(read.find("statuses 1=1 2=0 4=0"), std::string::npos) << read;
}

// RaveloTrackSim races 20 competitors into the run the timing page shows; the results list paints
// each update of its view within its bound: the list's refresh spacing when no paint came within
// it before, else by the refresh timer's next tick.
TEST_F(ConsolePagesProgramTest, ARaceFromTheTrackSimulatorIsPaintedInTheResultsWithinTheListsBound)
{
    const std::string done = m_env.root + "/race-done";
    auto console = StartConsole("timing-race",
                                "track Sim;timelines Sim;event Sim Sim;run Race Sim race;follow Race;"
                                "competitors Race 20;running Race;tpwait Race;tpshown;trshow;green Race;trhook;"
                                "tplistwait 20;trshot TimingRaceMid;trwaitfile " +
                                    done + ";tplistwait 40;trbound;tplist;trshot TimingRace;shutdown",
                                {"127.0.0.1", "x"}, {{"RAVELO_TEST_TIMING_PAGE", "1"}});
    ASSERT_TRUE(WaitJournal("timing-race", "timing shown Race")) << ReadWholeFile(Journal("timing-race"));
    ChildProgram host(m_env, TRACK_SIM_HOST, "host",
                      {"--server", "127.0.0.1:" + std::to_string(m_env.kernelPort), "--seed", "7", "--competitors",
                       "20", "--laps", "2", "--factor", "8"});
    ASSERT_EQ(host.WaitExit(120s), 0) << host.Out() << host.Err();
    std::ofstream(done) << "done\n";
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::vector<std::string> lines = JournalLines("timing-race");
    const std::string all = ReadWholeFile(Journal("timing-race"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> bound = Starting(lines, "trbound updates ");
    ASSERT_EQ(bound.size(), 1u) << all;
    EXPECT_NE(bound[0].find(" late 0 "), std::string::npos) << all;
    EXPECT_NE(bound[0].find(" rows 20"), std::string::npos) << all;
    // Passings arrived as many updates.
    EXPECT_GT(std::stoi(bound[0]), 20) << all;
    // The passing list holds every passing and flag in passing order and follows the newest.
    const std::vector<std::string> list = Starting(lines, "tplist rows ");
    ASSERT_EQ(list.size(), 1u) << all;
    EXPECT_GE(std::stoi(list[0]), 40) << all;
    EXPECT_NE(list[0].find(" ordered bottom"), std::string::npos) << all;
    std::printf("[ figures ] result row painted after its view update: %s\n", bound[0].c_str());
}

// The timing page at rest draws only its clocks that run: the strip's elapsed time and the rows
// of the two competitors on track, each within its own rectangle, and no window behind them; one
// passing draws the rows it changed, not the whole page of the results list or of the passing list.
TEST_F(ConsolePagesProgramTest, TheTimingPageAtRestDrawsOnlyItsRunningClocksAndAPassingOnlyItsRows)
{
    // The page at rest is counted over 1500 ms: paints that must not come.
    auto console = StartConsole("timing-paints",
                                "track Sim;timelines Sim;event Sim Sim;run Race Sim race;follow Race;"
                                "competitors Race 20;running Race;tpwait Race;tpshown;trshow;green Race;"
                                "passing Race 1 20;passing Race 2 21;trrows 20;tplistwait 3;trsettled 1 2;tpcount;"
                                "wait 1500;tppaints idle;trshot TimingPaintsIdle;tpcount;passing Race 3 22;"
                                "tplistwait 4;trsettled 1 2 3;tppaints passing;trshot TimingPaintsPassing;shutdown",
                                {"127.0.0.1", "x"}, {{"RAVELO_TEST_TIMING_PAGE", "1"}});
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::vector<std::string> lines = JournalLines("timing-paints");
    const std::string all = ReadWholeFile(Journal("timing-paints"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    // after "tppaints <when> ": "strip N px results N px passings N px other N px rowheight H width W"
    struct SPart {
        int paints = 0;
        int64_t pixels = 0;
    };
    int rowHeight = 0;
    int width = 0;
    int passingRow = 0;
    int passingWidth = 0;
    const auto counts = [&](const std::string& when) {
        std::map<std::string, SPart> parts;
        const std::vector<std::string> found = Starting(lines, "tppaints " + when + " ");
        if (found.size() != 1)
            return parts;
        std::istringstream in(found[0]);
        std::string part;
        for (int i = 0; i < 4 && in >> part; ++i)
            in >> parts[part].paints >> parts[part].pixels;
        in >> part >> rowHeight >> part >> width >> part >> passingRow >> part >> passingWidth;
        return parts;
    };
    const auto idle = counts("idle");
    ASSERT_EQ(idle.size(), 4u) << all;
    ASSERT_GT(rowHeight, 0) << all;
    // The elapsed time ticks once a second: at most two strips in 1.5 s, each the strip alone.
    EXPECT_LE(idle.at("strip").paints, 2) << all;
    EXPECT_LE(idle.at("strip").pixels, idle.at("strip").paints * 600 * 50) << all;
    // Only the rows whose clock runs.
    EXPECT_LE(idle.at("results").pixels, idle.at("results").paints * 2 * rowHeight * width) << all;
    EXPECT_EQ(idle.at("passings").paints, 0) << all;
    // Nothing behind a redrawn row or strip; one small list of the page has a timer of its own.
    EXPECT_LE(idle.at("other").paints, 4) << all;
    const auto passing = counts("passing");
    ASSERT_EQ(passing.size(), 4u) << all;
    EXPECT_GE(passing.at("results").paints, 1) << all;
    // Three competitors have laps: a paint holds about their three rows, far from the page of 20.
    EXPECT_LE(passing.at("results").pixels, passing.at("results").paints * 4 * rowHeight * width) << all;
    EXPECT_GE(passing.at("passings").paints, 1) << all;
    // The new passing's row and the rows of the competitor whose place or best lap changed, below
    // the three passings before it: not the list's whole page.
    ASSERT_GT(passingRow, 0) << all;
    EXPECT_LE(passing.at("passings").pixels, passing.at("passings").paints * 2 * passingRow * passingWidth) << all;
    std::printf("[ figures ] paints at rest and for one passing: %s | %s\n",
                Starting(lines, "tppaints idle ")[0].c_str(), Starting(lines, "tppaints passing ")[0].c_str());
    // Which other windows of the page were drawn, and how often.
    for (const std::string& other : Starting(lines, "tppainted "))
        std::printf("[ figures ] %s\n", other.c_str());
}

// The seven pages in their order, each by its condition: the server on this computer or another
// (another computer id for the console), "enable_remote_timing_console", "Replayer" 2001 or 7364, and
// "upload_setting" from the profile.
TEST_F(ConsolePagesProgramTest, TheMainConsoleCreatesItsPagesInOrderByTheirConditions)
{
    struct Case {
        const char* name;
        const char* profile;
        bool remote;
        const char* script;
        std::vector<std::string> pages;
        const char* upload;
    };
    const std::vector<std::string> all = {"Setup",        "Registration", "Timing",
                                          "Distribution", "Results",      "Championships"};
    const std::vector<std::string> remote = {"Registration", "Distribution", "Results", "Championships"};
    std::vector<std::string> replay = all;
    replay.push_back("Replay");
    const std::vector<Case> cases = {
        {"local", "", false, "", all, "1"},
        {"replayer", "[General]\nReplayer=2001\n[Upload]\nUploadSetting=3\n", false, "", replay, "3"},
        {"replayer-7364", "[General]\nReplayer=7364\n[Upload]\nUploadSetting=3\n", false, "", replay, "3"},
        {"replayer-other", "[General]\nReplayer=1\n[Upload]\nUploadSetting=3\n", false, "", all, "3"},
        {"remote", "", true, "", remote, "3"},
        {"remote-timing", "", true, "", {"Registration", "Timing", "Distribution", "Results", "Championships"}, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteProfile(c.profile);
        std::map<std::string, std::string> extra;
        if (c.remote)
            extra["RAVELO_COMPUTER_ID"] = "0x0000BEEF00C0FFEE";
        const std::string name = std::string("pages-") + c.name;
        std::string script = "param upload_setting;shot main-" + name + ";";
        // The remote-timing case's parameter comes from the case before, through the result manager.
        if (std::string(c.name) == "remote")
            script += "setparam enable_remote_timing_console 1;paramwait enable_remote_timing_console 1;";
        script += "shutdown";
        auto console = StartConsole(name, script, {"127.0.0.1", "x"}, extra);
        EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
        const std::vector<std::string> lines = JournalLines(name);
        EXPECT_EQ(Starting(lines, "page "), c.pages) << ReadWholeFile(Journal(name));
        EXPECT_EQ(Starting(lines, "param upload_setting "), std::vector<std::string>{c.upload});
        // The first page is the current one and selected nothing: the store holds no event.
        EXPECT_TRUE(Has(lines, "start " + c.pages.front()));
    }
}

// The event the pages start with, on data another console made through the real data manager, in
// turn: the newest root (a newer group left out); "lastevent" (the viewer's own choice, kept)
// over a newer root; a "lastevent" of 0x80000000 counts as none; the active event over all.
TEST_F(ConsolePagesProgramTest, PagesStartWithTheEventTheRulesPickOnRealData)
{
    const struct {
        const char* data;
        const char* profile;  // nullptr: the profile the last viewer left
        const char* selected;
    } cases[] = {
        {"track Oval;event Old Oval;eventdate Old 100;event New Oval;eventdate New 200;event Group Oval New;"
         "eventdate Group 300",
         "", "New"},
        {"event Newest Oval;eventdate Newest 500", nullptr, "New"},
        {"", "[framepage]\nlastevent=-2147483648\n", "Newest"},
        {"eventactive Old", nullptr, "Old"},
    };
    int step = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        const std::string maker = "maker" + std::to_string(step);
        const std::string viewer = "viewer" + std::to_string(step++);
        // The maker keeps its own choice out of the viewer's profile.
        const std::string kept = ReadWholeFile(m_env.DataFolder() + "Config/Ravelo.ini");
        auto making = StartConsole(maker, std::string(c.data) + ";shutdown");
        EXPECT_EQ(making->WaitExit(kProgramWait), 0) << making->Err();
        EXPECT_EQ(Starting(JournalLines(maker), "timeout "), std::vector<std::string>{})
            << ReadWholeFile(Journal(maker));
        WriteProfile(c.profile != nullptr ? c.profile : kept);
        auto viewing = StartConsole(viewer, "journal 1 select Setup;shutdown");
        EXPECT_EQ(viewing->WaitExit(kProgramWait), 0) << viewing->Err();
        const std::vector<std::string> selected = Starting(JournalLines(viewer), "select Setup ");
        ASSERT_FALSE(selected.empty()) << ReadWholeFile(Journal(viewer));
        EXPECT_EQ(selected.front(), c.selected) << ReadWholeFile(Journal(viewer));
    }
}

// A report list of the server's events: its columns come from the console's profile, a hidden
// column stays hidden in the next console, and its CSV export holds the real data.
TEST_F(ConsolePagesProgramTest, AListKeepsItsColumnsInTheProfileAndExportsTheServersEvents)
{
    const std::string csv = m_env.root + "/events.csv";
    auto first =
        StartConsole("list-first", "track Oval;event Heats Oval;event Finals Oval;list;listhide 2;listexport " + csv +
                                       ";listsave;listshot ListCtrlProgram;shutdown");
    EXPECT_EQ(first->WaitExit(kProgramWait), 0) << first->Err();
    const std::vector<std::string> lines = JournalLines("list-first");
    EXPECT_EQ(Starting(lines, "list columns "), std::vector<std::string>{"1 2 3"})
        << ReadWholeFile(Journal("list-first"));
    const std::vector<std::string> rows = Starting(lines, "list rows ");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_GE(std::stoi(rows[0]), 2);
    EXPECT_TRUE(Has(lines, "listexport true"));
    const std::string exported = ReadWholeFile(csv);
    EXPECT_EQ(exported.rfind("\xEF\xBB\xBF\"Event\",\"Id\"\r\n", 0), 0u) << exported;
    EXPECT_NE(exported.find("\"Heats\",\""), std::string::npos) << exported;
    EXPECT_NE(exported.find("\"Finals\",\""), std::string::npos) << exported;
    const std::string profile = ReadWholeFile(m_env.DataFolder() + "Config/Ravelo.ini");
    EXPECT_NE(profile.find("TestEvents_internal_names=lgHeader_Event|lgHeader_ID|\n"), std::string::npos) << profile;

    auto second = StartConsole("list-second", "list;shutdown");
    EXPECT_EQ(second->WaitExit(kProgramWait), 0) << second->Err();
    EXPECT_EQ(Starting(JournalLines("list-second"), "list columns "), std::vector<std::string>{"1 3"})
        << ReadWholeFile(Journal("list-second"));
}

// The view-bound list on the live race's results: passings committed by the console re-sort the
// server's view, and the two competitors selected before stay selected where they move.
TEST_F(ConsolePagesProgramTest, TheResultListKeepsItsSelectionWhilePassingsResortTheLiveRun)
{
    auto console = StartConsole(
        "rmlist",
        "track Sim;timelines Sim;event Sim Sim;run Race Sim race;follow Race;competitors Race 4;activate Race;"
        "green Race;rmlist Race;passing Race 1 2;passing Race 2 3;passing Race 3 4;passing Race 4 5;"
        "rmwait 1 2 3 4;rmselect 2 4;rmdump;passing Race 4 10;passing Race 2 11;rmwait 4 2 1 3;rmdump;"
        "rmshot RMListCtrlProgram;shutdown");
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::vector<std::string> lines = JournalLines("rmlist");
    const std::string all = ReadWholeFile(Journal("rmlist"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    EXPECT_EQ(Starting(lines, "rmlist order "), (std::vector<std::string>{"1 2 3 4", "4 2 1 3"})) << all;
    EXPECT_EQ(Starting(lines, "rmlist selected "), (std::vector<std::string>{"2 4", "4 2"})) << all;
}

// The lap chart of the live race at the server: the cells follow the committed passings into
// one column per lead lap, in crossing order, a competitor a lap down marked; a manual passing
// dragged onto the upper half of a cell comes back from the server 1 ms before that passing, onto
// the lower half 1 ms after it, onto itself not at all; a timed passing does not drag; the same
// block dropped from a second chart of the run moves nothing.
TEST_F(ConsolePagesProgramTest, TheLapChartFollowsTheLiveRaceAndMovesManualPassingsAtTheServer)
{
    // The drops onto itself, from the other chart and of a timed passing wait for a move that must
    // not come.
    auto console = StartConsole(
        "lapchart",
        "track Sim;timelines Sim;event Sim Sim;run Race Sim race;follow Race;competitors Race 4;activate Race;"
        "green Race;lapchart Race;passing Race 1 60;passing Race 2 61;passing Race 3 62;passing Race 4 63;"
        "passing Race 1 120;passing Race 2 121;passing Race 3 122;passing Race 1 180;passing Race 2 181;"
        "manual Race 4 130;lapwait 11;until lapdump = lapcol 0 count 4 = lapcol 1 count 3 = lapcol 2 count 3;"
        "lapshot RMLapchartProgram;"
        "lapdrag 4 2 upper;lapmoved 4 180.999;lapdrag 4 1 lower;lapmoved 4 180.001;"
        "lapdrag 4 4 self;wait 500;laptime 4;lapdrag 4 2 other;wait 500;laptime 4;"
        "lapdrag 3 3 timed;wait 300;lapdump;lapshot RMLapchartProgramMoved;shutdown");
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::vector<std::string> lines = JournalLines("lapchart");
    const std::string all = ReadWholeFile(Journal("lapchart"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> columns = Starting(lines, "lapcol ");
    ASSERT_FALSE(columns.empty()) << all;
    // The first crossing after the green is lead lap 0; the manual passing of 4 (in lap 2 of the
    // leader, 4 a lap down) carries the lapped mark.
    EXPECT_EQ(columns.front(), "0 count 4 flag 1 2 3 4") << all;
    EXPECT_TRUE(Has(columns, "1 count 3 1 2 3")) << all;
    EXPECT_TRUE(Has(columns, "2 count 3 ??mL 1 2")) << all;
    EXPECT_TRUE(Has(Starting(lines, "lapdrag dropped "), "yes")) << all;
    EXPECT_EQ(Starting(lines, "laptime 4 "), (std::vector<std::string>{"180001000", "180001000"})) << all;
    EXPECT_EQ(Starting(lines, "lapdrag dropped "), (std::vector<std::string>{"yes", "yes", "no", "no"})) << all;
}

// The competitor chart and the run info boxes on the live race: boxes in the result order of the
// server's view, and the run info view's time to go and flag.
TEST_F(ConsolePagesProgramTest, TheCompetitorChartAndRunInfoFollowTheLiveRace)
{
    auto console = StartConsole(
        "compchart",
        "profile Rezoze SortMethod 3;track Sim;timelines Sim;event Sim Sim;run Race Sim race;finish Race 10;follow "
        "Race;"
        "competitors Race 4;activate Race;green Race;compchart Race;infobox Race;passing Race 3 60;"
        "passing Race 1 61;passing Race 4 62;passing Race 2 63;passing Race 3 120;compwait 4;"
        "until compdump = order 3@1 1@2 4@3 2@4;"
        "compshot RMCompetitorChartProgram;infowait;infodump;infoshot RMResultInfoBoxProgram;shutdown");
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::vector<std::string> lines = JournalLines("compchart");
    const std::string all = ReadWholeFile(Journal("compchart"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    EXPECT_EQ(Starting(lines, "comp method "), (std::vector<std::string>{"3 order 3@1 1@2 4@3 2@4"})) << all;
    const std::vector<std::string> info = Starting(lines, "info togo ");
    ASSERT_EQ(info.size(), 1u) << all;
    EXPECT_NE(info[0].find("laps to go|bar 27B154|picture 1"), std::string::npos) << info[0];
}

// Each competitor box on the live race shows the picture of its own last passing: after
// transponder passings none (not the photocell picture 2). Every box has a last lap (its mark
// word is not -1), so "none" is the transponder passing's, not a missing lap's.
TEST_F(ConsolePagesProgramTest, EachCompetitorBoxShowsItsOwnLastPassingOnTheLiveRace)
{
    auto console = StartConsole(
        "compicons",
        "profile Rezoze SortMethod 3;track Sim;timelines Sim;event Sim Sim;run Race Sim race;follow Race;"
        "competitors Race 4;activate Race;green Race;compchart Race;passing Race 1 60;passing Race 2 61;"
        "passing Race 3 62;passing Race 4 63;passing Race 1 120;passing Race 2 121;passing Race 3 122;"
        "passing Race 4 123;compwait 4;until compicons = comp icons != /-1;compshot RMCompetitorChartIcons;shutdown");
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::vector<std::string> lines = JournalLines("compicons");
    const std::string all = ReadWholeFile(Journal("compicons"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> icons = Starting(lines, "comp icons ");
    ASSERT_EQ(icons.size(), 1u) << all;
    std::istringstream boxes(icons[0]);
    std::map<std::string, std::string> iconOf;
    for (std::string box; boxes >> box;) {
        const size_t colon = box.find(':');
        const size_t slash = box.find('/');
        ASSERT_NE(slash, std::string::npos) << box;
        EXPECT_NE(box.substr(slash + 1), "-1") << "a box without a last lap: " << box;
        iconOf[box.substr(0, colon)] = box.substr(colon + 1, slash - colon - 1);
    }
    EXPECT_EQ(iconOf, (std::map<std::string, std::string>{{"1", "-1"}, {"2", "-1"}, {"3", "-1"}, {"4", "-1"}}))
        << icons[0];
}

// The sequencer on a track of three track and two pit timelines: five squares, the first pit
// square 15 pixels further, "Pit" over it; a timeline without short name headed by its id; the
// run's ignored timeline drops out when the run changes at the server; odd positions grey with
// darker squares.
TEST_F(ConsolePagesProgramTest, TheSequencerShowsTheTracksTimelinesAndFollowsTheRunsIgnoredOnes)
{
    auto console = StartConsole(
        "sequencer",
        "track Sim;timelines Sim;sectors Sim;event Sim Sim;run Race Sim race;follow Race;competitors Race 3;"
        "activate Race;green Race;seq Race;passing Race 1 60;passing Race 2 61;passing Race 3 62;seqwait 3 5;"
        "until seqdump = 1 bg EBEBEB squares 00E100 = 2 bg FFFFFF squares 00E100;seqshot RMSequencerProgram;ignore "
        "Race 0x0A01;seqdump;seqshot RMSequencerProgramIgnored;"
        "shutdown");
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::vector<std::string> lines = JournalLines("sequencer");
    const std::string all = ReadWholeFile(Journal("sequencer"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> layouts = Starting(lines, "seq start ");
    ASSERT_EQ(layouts.size(), 2u) << all;
    EXPECT_NE(layouts[0].find(" xs 0 15 30 60 75 pit 60"), std::string::npos) << layouts[0];
    EXPECT_NE(layouts[1].find(" xs 0 15 45 60 pit 45"), std::string::npos) << layouts[1];
    // The start/finish line has no short name either.
    EXPECT_EQ(Starting(lines, "seq heads "), (std::vector<std::string>{"257 I1 2562 PIN POUT", "257 2562 PIN POUT"}))
        << all;
    // Passed start/finish green; the other lines not passed: darker grey at odd positions, blue in
    // the pit.
    const std::vector<std::string> rows = Starting(lines, "seq row ");
    EXPECT_TRUE(Has(rows, "1 bg EBEBEB squares 00E100 808080 808080 963C32 963C32")) << all;
    EXPECT_TRUE(Has(rows, "2 bg FFFFFF squares 00E100 8C8C8C 8C8C8C B43C32 B43C32")) << all;
}

// The run result list on the server: a status command writes the status of every selected
// competitor, as a second console reads back; a delete answered No changes nothing; print sends
// the selected competitors (none: an empty filter) and export the run.
TEST_F(ConsolePagesProgramTest, TheRunResultListSetsStatusesPrintsAndExportsOnTheServer)
{
    auto console = StartConsole(
        "results",
        "track Sim;timelines Sim;event Sim Sim;run Race Sim race;follow Race;competitors Race 4;"
        "rrlist Race;rrrows 4;rrparams;rrselect 2 3;rrcommand 34006;waitstatus Race 2 6;"
        "waitstatus Race 3 6;rrselect 4;rrcommand 34022;waitstatus Race 4 1;rrcommand 34017;rrselect;"
        "rrcommand 34017;answer no;rrselect 1;rrcommand 34004;journal 1 box Confirm competitor delete:;rrrows 4;"
        "rrcommand 34018;"
        "rrshot RMRunResultListCtrlProgram;shutdown");
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::vector<std::string> lines = JournalLines("results");
    const std::string all = ReadWholeFile(Journal("results"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    EXPECT_TRUE(Has(lines, "rrparams SortType=0 ClassFilter=")) << all;
    const std::vector<std::string> prints = Starting(lines, "dialog print ");
    ASSERT_EQ(prints.size(), 2u) << all;
    EXPECT_NE(prints[0].find(" FilterCompetitors="), std::string::npos) << prints[0];
    EXPECT_EQ(prints[0].find(" FilterCompetitors= "), std::string::npos) << "one competitor selected";
    EXPECT_NE(prints[1].find(" FilterCompetitors= ClassFilter absent"), std::string::npos) << prints[1];
    EXPECT_TRUE(Has(lines, "box Confirm competitor delete: Delete the selected competitor(s)")) << all;
    EXPECT_EQ(Starting(lines, "dialog export ").size(), 1u) << all;

    auto reader = StartConsole("results-read", "follow Race;statuses Race;shutdown");
    EXPECT_EQ(reader->WaitExit(kProgramWait), 0) << reader->Err();
    EXPECT_EQ(Starting(JournalLines("results-read"), "statuses "), std::vector<std::string>{"1=0 2=6 3=6 4=1"})
        << ReadWholeFile(Journal("results-read"));

    // The data files hold the same statuses, read by the independent checker.
    ASSERT_TRUE(m_server->Signal(SIGTERM));
    EXPECT_EQ(m_server->WaitExit(kProgramWait), 0);
    std::string output;
    RunCommand(std::string("python3 ") + CHECKER_PATH + " '" + m_env.DataFolder() + "' --dump 2>&1", output);
    const std::vector<std::string> checked = LinesOf(output);
    EXPECT_TRUE(Starting(checked, "FAIL").empty()) << output;
    std::map<std::string, std::string> statuses;
    for (const std::string& line : checked) {
        const size_t number = line.find(" number=");
        const size_t status = line.find(" status=");
        if (number != std::string::npos && status != std::string::npos)
            statuses[line.substr(number + 8, line.find(' ', number + 8) - number - 8)] =
                line.substr(status + 8, line.find(' ', status + 8) - status - 8);
    }
    EXPECT_EQ(statuses, (std::map<std::string, std::string>{{"1", "0"}, {"2", "6"}, {"3", "6"}, {"4", "1"}})) << output;
}

// Export asks for the run's event: a run of no loaded event exports nothing until it is moved
// into one.
TEST_F(ConsolePagesProgramTest, TheRunResultListExportsARunOnlyOnceItsEventIsLoaded)
{
    // The 200 ms after the first export are for an export that must not come.
    auto console = StartConsole("export-event",
                                "track Sim;event Sim Sim;run Orphan -;follow Orphan;rrlist Orphan;"
                                "rrcommand 34018;wait 200;runevent Orphan Sim;"
                                "rrcommand 34018;shutdown");
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::vector<std::string> lines = JournalLines("export-event");
    const std::string all = ReadWholeFile(Journal("export-event"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const size_t mark = all.find("step runevent");
    ASSERT_NE(mark, std::string::npos) << all;
    EXPECT_EQ(all.find("dialog export "), all.find("dialog export ", mark)) << "no export before the event: " << all;
    EXPECT_EQ(Starting(lines, "dialog export ").size(), 1u) << all;
}

// Corrected values carry image 14, drawn by the list: a corrected position in the first column, a
// corrected best lap in the best-time column only. The context menu of two competitors offers the
// status commands without check marks and no "Create group"; of one, its status checked, the DNF
// submenu with its picture while the competitor is out with DNF; the entries' icons ("^"); the
// status column shows the status labels the server made ("DNF", not its key).
TEST_F(ConsolePagesProgramTest, TheRunResultListMarksCorrectionsAndOffersItsCommands)
{
    auto console =
        StartConsole("corrections",
                     "track Sim;event Sim Sim;run Practice Sim;follow Practice;competitors Practice 3;"
                     "correct Practice 1 position;correct Practice 2 bestlap;rrlist Practice;rrrows 3;rrimages;"
                     "rrselect 1 2;rrmenu;rrselect 3;rrcommand 34006;waitstatus Practice 3 6;rrmenu;rrcommand 34008;"
                     "waitstatus Practice 3 2;rrmenu;rrselect;rrmenu;rrctrla;rrtexts lgHeader_Status 3=DNF;"
                     "rrshot RMRunResultListCtrlCorrections;"
                     "shutdown");
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::vector<std::string> lines = JournalLines("corrections");
    const std::string all = ReadWholeFile(Journal("corrections"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    std::vector<std::string> images = Starting(lines, "rrimage ");
    std::sort(images.begin(), images.end());
    ASSERT_EQ(images.size(), 3u) << all;
    EXPECT_NE(images[0].find("1 first=14/drawn best="), std::string::npos) << images[0];
    EXPECT_EQ(images[0].find("best=14"), std::string::npos) << images[0];
    EXPECT_EQ(images[1].find("first=14"), std::string::npos) << images[1];
    EXPECT_NE(images[1].find("best=14/drawn"), std::string::npos) << images[1];
    EXPECT_EQ(all.find("/missing"), std::string::npos) << all;
    EXPECT_EQ(images[2].find("=14"), std::string::npos) << images[2];
    const std::string status = " 34005 34006 [ 34007 34008 34009 34021 ] [ 34010 34011 34012 ] 34022 34015^ ";
    const std::string always = "34017^ 34018^ 34016^";
    EXPECT_EQ(
        Starting(lines, "rrmenu"),
        (std::vector<std::string>{
            " 34003^ 34004^" + status + always,
            " 34003^ 34004^ 34005 34006* [ 34007 34008 34009 34021 ] [ 34010 34011 34012 ] 34022 34015^ " + always,
            " 34003^ 34004^ 34005 34006 [^ 34007 34008* 34009 34021 ] [ 34010 34011 34012 ] 34022 34015^ " + always,
            " " + always}))
        << all;
    // Ctrl+A, translated before the list's own keys, selects every row here.
    EXPECT_TRUE(Has(lines, "rrctrla selected 3")) << all;
    // The server makes the status labels' texts; the list shows them as they come.
    EXPECT_TRUE(Has(lines, "rrtexts 1=Active 2=Active 3=DNF")) << all;
}

// Every report kind opened on the server with its view, parameters and default columns; each
// opening with a "Random" of its own; kind 6 only with a lap above 0; a green flag's row in the
// flag report drawn in the green pair; Ctrl+A clears the selection.
TEST_F(ConsolePagesProgramTest, TheReportListsOpenEachKindWithItsViewAndParameters)
{
    auto console = StartConsole(
        "reports",
        "track Sim;timelines Sim;sectors Sim;sections Sim;event Sim Sim;run Race Sim race;follow Race;"
        "competitors Race 2;activate Race;green Race;passing Race 1 2;report Race 6 0;report Race 6 3;reportparams;"
        "reportkeys;report Race 3;reportparams;reportkeys;report Race 3;reportparams;report Race 4;"
        "reportparams;reportkeys;reportshot RMReportListCtrlPitStops;report Race 5;reportparams;reportkeys;"
        "reportrows 1;reportcolours;reportshot RMReportListCtrlFlags;report Race 7;reportparams;"
        "reportkeys;reportcaptions;reportrows 2;reportshot RMReportListCtrlSections;"
        "reportselectall;reportctrla;report Race 8;reportparams;reportkeys;report Race 9;reportparams;"
        "reportkeys;report Race 10;reportparams;reportkeys;shutdown");
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::vector<std::string> lines = JournalLines("reports");
    const std::string all = ReadWholeFile(Journal("reports"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    EXPECT_EQ(Starting(lines, "report "),
              (std::vector<std::string>{"6 closed", "6 view lgView_ResultsOfLap", "3 view lgView_LeaderInfo",
                                        "3 view lgView_LeaderInfo", "4 view lgView_PitInfo", "5 view lgView_FlagInfo",
                                        "7 view lgView_Results", "8 view lgView_DriverResults",
                                        "9 view lgView_TrackResult", "10 view lgView_RunInfo"}))
        << all;
    // The parameters without "Random", which each opening has, every one its own.
    std::vector<std::string> parameters;
    std::set<std::string> randoms;
    for (std::string line : Starting(lines, "reportparams ")) {
        const size_t at = line.find(" Random=");
        ASSERT_NE(at, std::string::npos) << line;
        const size_t end = line.find(' ', at + 1);
        randoms.insert(line.substr(at, end - at));
        parameters.push_back(line.erase(at, end - at));
    }
    EXPECT_EQ(randoms.size(), parameters.size()) << all;
    const std::string id = "UniqueID=1073741825";
    EXPECT_EQ(parameters,
              (std::vector<std::string>{
                  id + " LeadLap=3 settings=result_of_lap_columns template=HourlyResults.pmt",
                  id + " Report=Leaders report settings=leader_columns template=Leaders.pmt",
                  id + " Report=Leaders report settings=leader_columns template=Leaders.pmt",
                  id + " Report=Pit stops report settings=pit_columns template=PitStops.pmt",
                  id + " Report=Flags report settings=flag_columns template=Flags.pmt",
                  id + " settings=section_result template=SectionResults.pmt",
                  id + " Report=Driver report settings=driver_results_columns template=QualifyReducedEx.pmt",
                  id + " Report=Stint times report settings=stint_results_columns template=StintTimes.pmt",
                  id + " settings=runinfo_columns_ template=",
              }))
        << all;
    // The default columns the server's views carry, in order.
    const std::string h = "lgHeader_";
    EXPECT_EQ(
        Starting(lines, "reportkeys "),
        (std::vector<std::string>{
            h + "Pos " + h + "No " + h + "Name " + h + "Class " + h + "Laps " + h + "TotalTm " + h + "Diff " + h +
                "Gap " + h + "LastTm",
            h + "No " + h + "Name " + h + "Class " + h + "FromLap " + h + "From_Elapsed_Tm " + h + "ToLap " + h +
                "To_Elapsed_Tm " + h + "End_TOD " + h + "TotalLaps " + h + "TotalTm",
            h + "No " + h + "Name " + h + "Class " + h + "TimeOfDay " + h + "LeadLap " + h + "Lap " + h + "Pit_Sec_3",
            h + "Flag " + h + "Begin " + h + "End " + h + "TotalTm " + h + "LeadLap " + h + "TotalLaps",
            h + "Pos " + h + "No " + h + "Name " + h + "Class " + h + "SecBest_0 " + h + "SecBest_1 " + h +
                "SecBest_2 " + h + "SecBest_3",
            h + "Pos " + h + "No " + h + "Name " + h + "Class " + h + "BestTm " + h + "Laps " + h + "TotalTm",
            h + "No " + h + "Name " + h + "Class " + h + "StartLap " + h + "StartTime " + h + "EndLap " + h +
                "EndTime " + h + "StintTime",
            h + "GreenTime " + h + "YellowTime " + h + "RedTime " + h + "GreenLaps " + h + "YellowLaps " + h +
                "YellowCount " + h + "AvgSpeed " + h + "Leader " + h + "LeadChangeCount " + h + "Laps",
        }))
        << all;
    // The console's captions of the view's keys; the numbered ones the server makes from the
    // sections' names.
    const std::vector<std::string> captions = Starting(lines, "reportcaptions ");
    ASSERT_EQ(captions.size(), 1u) << all;
    EXPECT_EQ(captions[0].substr(0, 18), "|Pos|No|Name|Class") << captions[0];
    for (const char* section : {"|S1 Best", "|S2 Best", "|S3 Best", "|PIT Best"})
        EXPECT_NE(captions[0].find(section), std::string::npos) << captions[0];
    EXPECT_EQ(captions[0].find("lgLabel_"), std::string::npos) << captions[0];
    // The green flag's row: every cell in the green pair's background.
    const std::vector<std::string> colours = Starting(lines, "reportcolours ");
    ASSERT_EQ(colours.size(), 1u) << all;
    const std::string green = colours[0].substr(colours[0].rfind(' ') + 1);
    EXPECT_EQ(colours[0],
              green + " " + green + " " + green + " " + green + " " + green + " " + green + " green " + green);
    EXPECT_TRUE(Has(lines, "reportselectall selected 2")) << all;
    EXPECT_TRUE(Has(lines, "reportctrla selected 0")) << all;
}

// "SortType" by the kind of run and whether by class; "ClassFilter" always sent.
TEST_F(ConsolePagesProgramTest, TheRunResultListAsksTheViewByRunKindAndClass)
{
    auto console = StartConsole("sorttypes",
                                "track Sim;event Sim Sim;run Race Sim race;run Practice Sim;"
                                "rrlist Race;rrparams;rrlist Race byclass A;rrparams;"
                                "rrlist Practice;rrparams;rrlist Practice byclass B;rrparams;shutdown");
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    EXPECT_EQ(Starting(JournalLines("sorttypes"), "rrparams "),
              (std::vector<std::string>{"SortType=0 ClassFilter=", "SortType=2 ClassFilter=A",
                                        "SortType=1 ClassFilter=", "SortType=3 ClassFilter=B"}))
        << ReadWholeFile(Journal("sorttypes"));
}

// The pickers on the server's events and runs: top-level events newest first under their years;
// the runs of an event and of the event below it grouped by their own event or as a schedule,
// their times on the clock of the user's locale; the drop-down widened by a long name; no event,
// an empty and disabled picker.
TEST_F(ConsolePagesProgramTest, ThePickersListTheServersEventsAndRunsByTheirRules)
{
    TempFolder locales("locales");
    const std::string path = GenerateLocale(locales.Path(), "en_US");
    if (path.empty() || GenerateLocale(locales.Path(), "de_DE").empty())
        GTEST_SKIP() << "no locale sources: install the package locales";
    const std::string longName(50, 'L');
    const std::string setup =
        "track Oval;event A23 Oval;eventdate A23 1677672000;event B23 Oval;eventdate B23 1688212800;"
        "event C24 Oval;eventdate C24 1714564800;event Top Oval;eventdate Top 1641816000;event Sub Oval Top;"
        "run Heat Top;rundate Heat 1714591800;run Final Sub;rundate Final 1714593600;run Warmup Sub;"
        "run " +
        longName + " C24;";
    struct Case {
        const char* locale;
        const char* script;
        std::vector<std::string> items;
    };
    const std::vector<Case> cases = {
        {"en_US.UTF-8",
         "eventpicker",
         {"item 0 -1 -1 2024", "item 3 1 E C24 [05/01/2024]", "item 0 -1 -1 2023", "item 3 1 E B23 [07/01/2023]",
          "item 3 1 E A23 [03/01/2023]", "item 0 -1 -1 2022", "item 3 1 E Top [01/10/2022]", "width 400 enabled 1"}},
        {"en_US.UTF-8",
         "runpicker Top",
         {"item 0 2 0 Sub", "item 3 4 R Warmup", "item 3 4 R 08:00 PM    Final", "item 0 2 0 Top",
          "item 3 4 R 07:30 PM    Heat", "width 400 enabled 1"}},
        {"de_DE.UTF-8",
         "runpicker Top",
         {"item 0 2 0 Sub", "item 3 4 R Warmup", "item 3 4 R 20:00    Final", "item 0 2 0 Top",
          "item 3 4 R 19:30    Heat", "width 400 enabled 1"}},
        {"en_US.UTF-8",
         "runpicker Top schedule",
         {"item 4 4 R Sub - Warmup", "item 0 -1 0 Wednesday, May 01, 2024", "item 4 4 R 07:30 PM    Top - Heat",
          "item 4 4 R 08:00 PM    Sub - Final", "width 400 enabled 1"}},
        {"en_US.UTF-8", "runpicker C24", {"item 0 2 0 C24", "item 3 4 R " + longName, "width 500 enabled 1"}},
        {"en_US.UTF-8", "runpicker none", {"width 400 enabled 0"}},
        // Followed: a new event and a new run of the listed event refill the pickers.
        {"en_US.UTF-8",
         "eventpicker;event D25 Oval;eventdate D25 1746100800;pickerdump eventpicker",
         {"item 0 -1 -1 2024", "item 3 1 E C24 [05/01/2024]", "item 0 -1 -1 2023", "item 3 1 E B23 [07/01/2023]",
          "item 3 1 E A23 [03/01/2023]", "item 0 -1 -1 2022", "item 3 1 E Top [01/10/2022]", "width 400 enabled 1",
          "item 0 -1 -1 2025", "item 3 1 E D25 [05/01/2025]", "item 0 -1 -1 2024", "item 3 1 E C24 [05/01/2024]",
          "item 0 -1 -1 2023", "item 3 1 E B23 [07/01/2023]", "item 3 1 E A23 [03/01/2023]", "item 0 -1 -1 2022",
          "item 3 1 E Top [01/10/2022]", "width 400 enabled 1"}},
        {"en_US.UTF-8",
         "runpicker Sub;run Extra Sub;pickerdump runpicker",
         {"item 0 2 0 Sub", "item 3 4 R Warmup", "item 3 4 R 08:00 PM    Final", "width 400 enabled 1",
          "item 0 2 0 Sub", "item 3 4 R Extra", "item 3 4 R Warmup", "item 3 4 R 08:00 PM    Final",
          "width 400 enabled 1"}},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.script);
        const std::string name = "pickers-" + std::to_string(number++);
        const std::string kind = std::string(c.script).substr(0, std::string(c.script).find_first_of(" ;"));
        auto console = StartConsole(name,
                                    (number == 1 ? setup : std::string()) + c.script + ";pickershot RMPicker" +
                                        std::to_string(number) + ";shutdown",
                                    {"127.0.0.1", "x"}, {{"LOCPATH", path}, {"LC_ALL", c.locale}, {"TZ", "UTC0"}});
        EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
        std::vector<std::string> items = Starting(JournalLines(name), kind + " ");
        for (std::string& item : items) {
            // The server's ids by their owner bit: E an event, R a run.
            std::istringstream fields(item);
            std::string word, indent, image, data;
            if (fields >> word >> indent >> image >> data && word == "item") {
                const long long id = std::stoll(data);
                const std::string kind = id >= 0x80000000ll ? "E" : id > 0 && (id & 0x40000000ll) != 0 ? "R" : data;
                item =
                    word + " " + indent + " " + image + " " + kind + item.substr(static_cast<size_t>(fields.tellg()));
            }
        }
        EXPECT_EQ(items, c.items) << ReadWholeFile(Journal(name));
    }
}

// Whoever refuses keeps the console on a normal shutdown; the pages after it are not asked. A
// signal then ends it by its shutdown path without asking anyone (nobody is there to answer).
TEST_F(ConsolePagesProgramTest, APageThatRefusesToCloseKeepsTheConsoleUntilASignal)
{
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* refuse;
        std::vector<std::string> asked;
    } cases[] = {
        {"main", {"127.0.0.1", "x"}, "Timing", {"Setup yes", "Registration yes", "Timing no"}},
        {"announcer", {"127.0.0.1", "announcer"}, "Announcer", {"Announcer no"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string("refuse-") + c.name;
        auto console = StartConsole(name, "journal 1 start;shutdown", c.arguments,
                                    {{"RAVELO_TEST_REFUSE_CLOSE", c.refuse}, {"RAVELO_TEST_SCRIPT_PAGE", c.refuse}});
        ASSERT_TRUE(WaitJournal(name, std::string("start ") + (std::string(c.name) == "main" ? "Setup" : "Announcer")))
            << console->Err();
        ASSERT_TRUE(WaitUntil([&] { return Starting(JournalLines(name), "canclose ").size() >= c.asked.size(); },
                              kProgramWait));
        // Still running a while later, and nobody else was asked.
        EXPECT_FALSE(console->WaitExit(1500ms) >= 0 && !console->Running());
        EXPECT_TRUE(console->Running());
        EXPECT_EQ(Starting(JournalLines(name), "canclose "), c.asked);
        ASSERT_TRUE(console->Signal(SIGTERM));
        EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
        EXPECT_EQ(Starting(JournalLines(name), "canclose "), c.asked);
    }
}

// A restore through the data manager makes its clients start over: the open modal dialogs close
// newest first, full screen ends, the pages go; the data that follows adds them again.
TEST_F(ConsolePagesProgramTest, ARestoreRemovesThePagesAndTheNextDataAddsThemAgain)
{
    const std::string folder = m_env.DataFolder() + "Staging/season";
    std::filesystem::create_directories(folder);
    auto console = StartConsole("restore", "backup " + folder +
                                               ";journal 1 backup created;command 1151;until state = fullscreen on;"
                                               "modals;journal 1 modal second open;restore " +
                                               folder +
                                               ";journal 2 page Championships;until state = fullscreen off;"
                                               "shot main-after-restore;shutdown");
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::vector<std::string> lines = JournalLines("restore");
    const std::string all = ReadWholeFile(Journal("restore"));
    EXPECT_EQ(Starting(lines, "fullscreen "), (std::vector<std::string>{"on", "off"})) << all;
    EXPECT_EQ(Starting(lines, "modal "),
              (std::vector<std::string>{"first open", "second open", "second closed", "first closed"}))
        << all;
    const auto gone = std::find(lines.begin(), lines.end(), "gone Setup");
    ASSERT_NE(gone, lines.end()) << all;
    // After the pages went: all six again, in order.
    std::vector<std::string> again;
    for (auto it = gone; it != lines.end(); ++it)
        if (it->rfind("page ", 0) == 0)
            again.push_back(it->substr(5));
    EXPECT_EQ(again, (std::vector<std::string>{"Setup", "Registration", "Timing", "Distribution", "Results",
                                               "Championships"}));
}

// The delete rules of the command library on the real data manager, read back from the data
// folder by the independent checker.
TEST_F(ConsolePagesProgramTest, TheCommandLibraryDeletesByItsRulesOnTheRealDataManager)
{
    const std::string script =
        "track Oval;track Ring;event Cup Oval;event Heats Oval Cup;event Finals Oval Cup;run Heat1 Heats;"
        "activate Heat1;delete Cup;delete Heats;delete Finals;event Solo Ring;delete Solo;"
        "event Lone Oval;groupmenu Lone;merge Sum Cup;merge Total Cup results;deletemerge Sum;deletemerge Total;"
        "until dump = event Finals deleted = event Solo deleted = track Ring deleted = merge Sum deleted = merge Total "
        "deleted;shutdown";
    auto console = StartConsole("delete", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::vector<std::string> lines = JournalLines("delete");
    const std::string all = ReadWholeFile(Journal("delete"));
    EXPECT_EQ(Starting(lines, "timeout "), std::vector<std::string>{}) << all;
    EXPECT_EQ(
        Starting(lines, "box "),
        (std::vector<std::string>{"Unable to delete: The event of the active run cannot be deleted.",
                                  "Unable to delete: The group of the active run cannot be deleted.",
                                  "Delete group: Delete the group \"Finals\"?",
                                  "Delete event: Delete the event \"Solo\"?", "Delete merge: Delete the merge \"Sum\"?",
                                  "Delete merge: Delete the merge \"Total\"?||This also deletes its results."}))
        << all;
    EXPECT_TRUE(Has(lines, "menu 31999=Select group 0="));
    EXPECT_TRUE(Has(lines, "groupmenu false"));
    for (const char* line :
         {"event Cup kept", "event Heats kept", "event Finals deleted", "event Solo deleted", "event Lone kept",
          "track Oval kept", "track Ring deleted", "merge Sum deleted", "merge Total deleted"})
        EXPECT_TRUE(Has(lines, line)) << line << "\n" << all;

    ASSERT_TRUE(m_server->Signal(SIGTERM));
    EXPECT_EQ(m_server->WaitExit(kProgramWait), 0);
    std::string output;
    RunCommand(std::string("python3 ") + CHECKER_PATH + " '" + m_env.DataFolder() + "' --dump 2>&1", output);
    const std::vector<std::string> checked = LinesOf(output);
    EXPECT_TRUE(Starting(checked, "FAIL").empty()) << output;
    // What is deleted is not stored again; what is kept is stored as it was.
    auto stored = [&](const std::string& file, const std::string& name) {
        for (const std::string& line : checked)
            if (line.rfind(file, 0) == 0 && line.find(" name=" + name + " ") != std::string::npos)
                return line.find(" flags=0 ") != std::string::npos ? 1 : 2;
        return 0;
    };
    const struct {
        const char* file;
        const char* name;
        int expected;  // 0 gone, 1 stored and not deleted
    } records[] = {{"Events.data", "Cup", 1},  {"Events.data", "Heats", 1}, {"Events.data", "Finals", 0},
                   {"Events.data", "Solo", 0}, {"Events.data", "Lone", 1},  {"Tracks.data", "Oval", 1},
                   {"Tracks.data", "Ring", 0}};
    for (const auto& r : records)
        EXPECT_EQ(stored(r.file, r.name), r.expected) << r.name << "\n" << output;
}

// The automatic upload and the once-only what's-new dialog follow the profile and the shared
// settings of the real result manager; a car/driver request made while the dialog is open is
// dropped; the notification button opens the notifications dialog.
TEST_F(ConsolePagesProgramTest, UploadWhatIsNewAndTheCarDriverQueueFollowTheirSettings)
{
    struct Upload {
        const char* automatic;  // the profile's "General"/"AutomaticUpload", or null for none
        int setting;
        bool uploads;
    };
    const Upload uploads[] = {{nullptr, 2, true}, {"1", 0, false}, {"1", 1, false}, {"1", 4, false},
                              {"1", 3, true},     {"0", 2, false}, {"0", 3, false}};
    std::string script;
    for (const Upload& u : uploads) {
        script += "setparam upload_setting " + std::to_string(u.setting) + ";paramwait upload_setting " +
                  std::to_string(u.setting) + ";";
        if (u.automatic != nullptr)
            script += std::string("profile General AutomaticUpload ") + u.automatic + ";";
        script += "autoupload;";
    }
    struct WhatIsNew {
        int presented;
        int show;
        const char* answer;
        bool shown;
        int showAfter;
    };
    const WhatIsNew whatIsNew[] = {
        {1, 1, "", false, 1}, {0, 0, "", false, 0}, {0, 1, "", true, 1}, {0, 1, "tick", true, 0}};
    // The settings as the result manager answers them: before the dialog and after it.
    const auto settings = [](int presented, int show) {
        return "paramwait presented_what_is_new_message " + std::to_string(presented) +
               ";paramwait show_what_is_new_message_in_513 " + std::to_string(show) + ";";
    };
    for (const WhatIsNew& w : whatIsNew)
        script += "setparam presented_what_is_new_message " + std::to_string(w.presented) +
                  ";setparam show_what_is_new_message_in_513 " + std::to_string(w.show) + ";" +
                  settings(w.presented, w.show) + "whatisnew " + w.answer + ";" +
                  settings(w.shown ? 1 : w.presented, w.showAfter) +
                  "param presented_what_is_new_message;param show_what_is_new_message_in_513;";
    script += "cardriver;notifications;journal 1 dialog notifications;shutdown";
    auto console = StartConsole("settings", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::vector<std::string> lines = JournalLines("settings");
    const std::string all = ReadWholeFile(Journal("settings"));
    // Whether the step was followed by the dialog, per step of the kind.
    auto followed = [&](const std::string& step, const std::string& dialog) {
        std::vector<bool> result;
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(step, 0) == 0)
                result.push_back(i + 1 < lines.size() && lines[i + 1].rfind(dialog, 0) == 0);
        return result;
    };
    std::vector<bool> expectedUploads;
    for (const Upload& u : uploads)
        expectedUploads.push_back(u.uploads);
    EXPECT_EQ(followed("step autoupload", "dialog autoupload run 22 event 11"), expectedUploads) << all;
    std::vector<bool> expectedShown;
    std::vector<std::string> expectedParams;
    for (const WhatIsNew& w : whatIsNew) {
        expectedShown.push_back(w.shown);
        expectedParams.push_back(std::to_string(w.shown ? 1 : w.presented));
        expectedParams.push_back(std::to_string(w.showAfter));
    }
    EXPECT_EQ(followed("step whatisnew", "dialog whatisnew"), expectedShown) << all;
    std::vector<std::string> params;
    for (const std::string& line : lines)
        if (line.rfind("param presented_what_is_new_message ", 0) == 0 ||
            line.rfind("param show_what_is_new_message_in_513 ", 0) == 0)
            params.push_back(line.substr(line.rfind(' ') + 1));
    EXPECT_EQ(params, expectedParams) << all;
    EXPECT_TRUE(Has(lines, "dialog cardriver 2:7:70: 4:2147483648:0:12")) << all;
    EXPECT_TRUE(Has(lines, "queue while open 0")) << all;
    EXPECT_TRUE(Has(lines, "queue after 0")) << all;
    // The notification button's message 1 reaches the main module, which opens the dialog.
    EXPECT_TRUE(Has(lines, "dialog notifications")) << all;

    // Asked to close, the console resets "presented_what_is_new_message" for the next one.
    auto next = StartConsole("settings-next", "param presented_what_is_new_message;shutdown");
    EXPECT_EQ(next->WaitExit(kProgramWait), 0) << next->Err();
    EXPECT_TRUE(Has(JournalLines("settings-next"), "param presented_what_is_new_message 0"))
        << ReadWholeFile(Journal("settings-next"));
}

// Against a server whose result manager never answers, the console drops the link about twelve
// seconds after it came up (the start-up watch), and a console whose host came from its command
// line then ends.
TEST_F(ConsolePagesProgramTest, TheStartUpWatchDropsTheLinkToAServerThatNeverAnswers)
{
    m_server->Signal(SIGTERM);
    ASSERT_EQ(m_server->WaitExit(kProgramWait), 0);
    m_server.reset();
    auto peer = std::make_unique<ChildProgram>(
        m_env, "/usr/bin/python3", "silent-server",
        std::vector<std::string>{std::string(RAVELO_SOURCE_DIR) + "/tests/console/kernel_peer.py", "silent",
                                 std::to_string(m_env.kernelPort)});
    ASSERT_TRUE(peer->WaitOut("listening")) << peer->Err();
    for (const char* preset : {"announcer", "x"}) {
        SCOPED_TRACE(preset);
        const size_t before = LinesOf(peer->Out()).size();
        auto console = StartConsole(std::string("watch-") + preset, "", {"127.0.0.1", preset});
        ASSERT_TRUE(WaitUntil([&] { return LinesOf(peer->Out()).size() >= before + 2; }, 30s)) << peer->Out();
        const std::string closed = LinesOf(peer->Out()).back();
        ASSERT_EQ(closed.rfind("closed ", 0), 0u) << peer->Out();
        const double seconds = std::stod(closed.substr(7));
        EXPECT_GT(seconds, 11.0);
        EXPECT_LT(seconds, 16.0);
        EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    }
}

// The competitor editor's console: an event with a group of three runs, the first finished, and
// every owner's competitors held as the lists hold them.
constexpr const char* kEditorSetup =
    "regdialogs;track T;event Ev T;event G T Ev;run R1 G;run R2 G;run R3 G;stop R1;"
    "hold db;hold G;hold R1;hold R2;hold R3;";
constexpr const char* kEditorReadBack = "hold db;hold G;hold R1;hold R2;hold R3;";

// Saving through the editor reaches the server: a run competitor edited with "update in database"
// and "update in group" changes the database, the group and the group's other unfinished run, but
// not the finished run; a group competitor edited with "update in the empty runs" reaches the
// third run although the second lacks it. A second console and the database file read it back.
TEST_F(ConsolePagesProgramTest, TheCompetitorEditorSavesAndPropagatesThroughTheServer)
{
    const std::string owners[] = {"db", "G", "R1", "R2", "R3"};
    std::string script = kEditorSetup;
    for (const std::string& owner : owners)
        script += "comp " + owner + " 7 REG7 1007;";
    script +=
        "comp G 8 REG8 1008;comp R3 8 REG8 1008;"
        "cdrun R2 7;cdshow;cdstate;cdboxes;cdcheck 11055 1;cdcheck 11056 1;cdset 11036 Anna;"
        "cdshot competitor_editor_run;cdok;"
        "cdevent G 8;cdshow;cdboxes;cdcheck 11055 0;cdcheck 11057 1;cdset 11036 Bert;cdok;"
        "until cddump R2 7 = first=Anna;until cddump R3 8 = first=Bert;shutdown";
    auto console = StartConsole("editor-save", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("editor-save"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> lines = JournalLines("editor-save");
    EXPECT_TRUE(Has(lines, "cd todo - next 0 default ok enabled 1 tx12 11 number 7 class  header Modify competitor"))
        << all;
    EXPECT_TRUE(Has(lines, "cdboxes 11055=Update in competitor database 11056=Update in group G")) << all;
    EXPECT_TRUE(Has(lines, "cdboxes 11055=Update in competitor database 11057=Update in the empty runs of G")) << all;
    EXPECT_EQ(Starting(lines, "cd closed "), (std::vector<std::string>{"ok", "ok"})) << all;

    std::string read = kEditorReadBack;
    for (const std::string& owner : owners)
        read += "cddump " + owner + " 7;";
    read += "cddump G 8;cddump R3 8;shutdown";
    auto second = StartConsole("editor-read", read);
    EXPECT_EQ(second->WaitExit(kProgramWait), 0) << second->Err();
    const std::vector<std::string> got = JournalLines("editor-read");
    const std::string gotAll = ReadWholeFile(Journal("editor-read"));
    const struct {
        const char* owner;
        const char* number;
        const char* first;
    } expected[] = {
        {"db", "7", "Anna"}, {"G", "7", "Anna"}, {"R1", "7", "Driver"}, {"R2", "7", "Anna"},
        {"R3", "7", "Anna"}, {"G", "8", "Bert"}, {"R3", "8", "Bert"},
    };
    for (const auto& e : expected) {
        const std::string prefix = std::string("comp ") + e.owner + " " + e.number + " reg=REG" + e.number;
        const std::vector<std::string> found = Starting(got, prefix);
        ASSERT_EQ(found.size(), 1u) << prefix << "\n" << gotAll;
        EXPECT_NE(found[0].find(std::string(" first=") + e.first + " "), std::string::npos) << prefix << found[0];
    }

    // The data manager's database file holds the change once the server has ended.
    m_server->Signal(SIGTERM);
    EXPECT_EQ(m_server->WaitExit(kProgramWait), 0);
    std::string output;
    RunCommand(std::string("python3 ") + CHECKER_PATH + " '" + m_env.DataFolder() + "' --dump 2>&1", output);
    EXPECT_TRUE(Starting(LinesOf(output), "FAIL").empty()) << output;
    bool stored = false;
    for (const std::string& line : Starting(LinesOf(output), "event80000000 competitor "))
        stored = stored || line.find("Anna") != std::string::npos;
    EXPECT_TRUE(stored) << output;
}

// The editor's queue: three run competitors count down "To do" 2, 1, then OK alone is the default;
// OK on the first of three saves it only; an empty number disables the buttons; a run competitor
// without registration opens as a new one with rows 1 and 2 closed; a competitor deleted by
// another console is reported, when shown and when saved. A new run competitor saved with Next
// leaves the form open with its class preset, and with "add to group" reaches the group.
TEST_F(ConsolePagesProgramTest, TheCompetitorEditorWorksThroughItsQueue)
{
    const std::string script =
        std::string(kEditorSetup) +
        "comp R2 1 REG1 1001;comp R2 2 REG2 1002;comp R2 3 REG3 1003;comp R2 4 - 1004;comp R2 5 REG5 1005;"
        "cdrun R2 1;cdrun R2 2;cdrun R2 3;cdshow;cdstate;cdnext;cdstate;cdnext;cdstate;cdcancel;"
        "cdrun R2 1;cdrun R2 2;cdrun R2 3;cdshow;cdset 11036 Only;cdok;"
        "cdrun R2 3;cdshow;cdset 11031 -;cdstate;cdcancel;"
        "cdrun R2 4;cdshow;cdstate;cdboxes;cdshot competitor_editor_no_registration;cdcancel;"
        "cdrun R2 5;compdel R2 5;cdshow;journal 1 box Competitor deleted:;"
        "cdrun R2 2;cdshow;compdel R2 2;cdok;"
        "cdnewrun R3 MX2;cdboxes;cdcheck 11028 0;cdcheck 11029 1;cdcheck 11039 1;cdcheck 11040 1;cdset 11031 21;"
        "cdset 11036 New;cdshot competitor_editor_new;cdnext;cdstate;cdcancel;"
        "cddump R3 21;cddump G 21;cdcount db - ;until cddump R2 1 = first=Only;shutdown";
    auto console = StartConsole("editor-queue", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("editor-queue"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> lines = JournalLines("editor-queue");
    const std::vector<std::string> states = Starting(lines, "cd todo ");
    const std::vector<std::string> expected = {
        "To do: 2 next 1 default next enabled 1 tx12 11 number 1 class  header Modify competitor",
        "To do: 1 next 1 default next enabled 1 tx12 11 number 2 class  header Modify competitor",
        "- next 0 default ok enabled 1 tx12 11 number 3 class  header Modify competitor",
        "- next 0 default ok enabled 0 tx12 11 number  class  header Modify competitor",
        "- next 0 default ok enabled 1 tx12 00 number 4 class  header Create a new competitor in R2",
        "- next 1 default next enabled 0 tx12 11 number  class MX2 header Create a new competitor in R3",
    };
    EXPECT_EQ(states, expected) << all;
    EXPECT_TRUE(Has(lines, "cdboxes 11028=Add to competitor database 11029=Add to group G")) << all;
    const std::vector<std::string> boxes = Starting(lines, "box ");
    EXPECT_EQ(boxes,
              (std::vector<std::string>{
                  "Competitor deleted: This competitor cannot be edited, because it was deleted in another console",
                  "Competitor deleted: The changes to this competitor cannot be saved, because it was deleted "
                  "in another console",
              }))
        << all;

    auto second = StartConsole("editor-queue-read", std::string(kEditorReadBack) +
                                                        "cddump R2 1;cddump R2 3;cddump R3 21;cddump G 21;shutdown");
    EXPECT_EQ(second->WaitExit(kProgramWait), 0) << second->Err();
    const std::vector<std::string> got = JournalLines("editor-queue-read");
    const std::string gotAll = ReadWholeFile(Journal("editor-queue-read"));
    EXPECT_EQ(Starting(got, "comp R2 1 reg=REG1 class= first=Only ").size(), 1u) << gotAll;
    EXPECT_EQ(Starting(got, "comp R2 3 reg=REG3 class= first=Driver ").size(), 1u) << gotAll;
    // The new competitor's generated registration is the same in the run and the group.
    const std::vector<std::string> run = Starting(got, "comp R3 21 reg=");
    const std::vector<std::string> group = Starting(got, "comp G 21 reg=");
    ASSERT_EQ(run.size(), 1u) << gotAll;
    ASSERT_EQ(group, run) << gotAll;
    EXPECT_NE(run[0].find(" class=MX2 first=New "), std::string::npos) << run[0];
    EXPECT_NE(run[0].substr(0, run[0].find(' ')), "") << run[0];
}

// A new group competitor saved with "add to competitor database" and "add to the empty runs" while
// no list holds the database or the runs (the registration page of a fresh event shows only the
// group): the editor saves without failing and the competitor reaches the database and both
// unfinished runs, the same registration in each, as a second console reads back.
TEST_F(ConsolePagesProgramTest, ANewGroupCompetitorReachesOwnersNoListHolds)
{
    const std::string script =
        "regdialogs;track T;event Ev T;event G T Ev;run R1 G;run R2 G;run R3 G;stop R1;hold G;"
        "cdnew G -;cdcheck 11028 1;cdcheck 11030 1;cdset 11031 5;cdset 11036 Cleo;cdnext;cdcancel;"
        "cddump G 5;hold db;hold R2;hold R3;cddump db 5;cddump R2 5;cddump R3 5;shutdown";
    auto console = StartConsole("editor-unheld", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("editor-unheld"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;

    auto second = StartConsole(
        "editor-unheld-read", std::string(kEditorReadBack) + "cddump db 5;cddump G 5;cddump R2 5;cddump R3 5;shutdown");
    EXPECT_EQ(second->WaitExit(kProgramWait), 0) << second->Err();
    const std::vector<std::string> got = JournalLines("editor-unheld-read");
    const std::string gotAll = ReadWholeFile(Journal("editor-unheld-read"));
    EXPECT_EQ(gotAll.find("timeout"), std::string::npos) << gotAll;
    const std::vector<std::string> group = Starting(got, "comp G 5 reg=");
    ASSERT_EQ(group.size(), 1u) << gotAll;
    EXPECT_NE(group[0].find(" first=Cleo "), std::string::npos) << group[0];
    for (const char* owner : {"db", "R2", "R3"})
        EXPECT_TRUE(Has(got, std::string("comp ") + owner + " 5 reg=" + group[0])) << owner << "\n" << gotAll;
}

// Transponders as the editor takes them: the three rows reduce to the stored list; 123 warns and
// No keeps the form open; a translation's short text shows bold with its number, and its number
// turns into the text; row 3 comes and goes with row 2. The in-use question names a registered
// holder of the run, never one without registration nor a database entry; a car registration
// the database holds is refused, also from a run.
TEST_F(ConsolePagesProgramTest, TheCompetitorEditorChecksTransponderRowsAndRegistrations)
{
    const struct {
        const char* number;
        const char* rows[3];
        const char* stored;
    } cases[] = {
        {"31", {"2101", "2101", "2102"}, "2101,2102"},
        {"32", {"2201", "-", "2202"}, "2201,2202"},
        // The editor sends 0, 2301; the data manager keeps no empty place.
        {"33", {"-", "2301", "-"}, "2301"},
        {"34", {"2401", "2402", "2401"}, "2401,2402"},
        // A translation's short text in lower case, shown translated, is saved as its transponder.
        {"36", {"a1", "-", "-"}, "5002"},
    };
    std::string script = std::string(kEditorSetup) +
                         "comp R2 1 REG1 1001;comp R2 4 - 1004;comp db 7 REG7 1007;translation 5001 CLUB1;"
                         "translation 5002 a1;";
    const auto newIn = [](const std::string& owner, const std::string& number) {
        return (owner == "db" ? "cdnew " : "cdnewrun ") + owner +
               " -;cdcheck 11039 0;cdcheck 11040 1;cdcheck 11028 0;cdcheck 11029 0;cdset 11031 " + number +
               ";cdset 11047 C" + number + ";cdset 11037 Rider;";
    };
    for (const auto& c : cases)
        script += newIn("R3", c.number) + "cdset 11053 " + c.rows[0] + ";cdset 11008 " + c.rows[1] + ";cdset 11010 " +
                  c.rows[2] + ";cdok;";
    script += newIn("R3", "35") + "cdset 11053 123;answer no;cdok;cdstate;answer yes;cdcancel;";
    script +=
        "cdrun R2 1;cdshow;cdset 11008 CLUB1;cdset 11010 5001;cdrows;cdshot competitor_editor_translation;"
        "cdset 11010 -;cdset 11008 -;cdrows;cdcancel;";
    script += newIn("R2", "41") + "cdset 11053 1001;cdok;";
    script += newIn("R2", "42") + "cdset 11053 1004;cdok;";
    script += newIn("db", "43") + "cdset 11053 1007;cdok;";
    script += newIn("R3", "44") + "cdset 11047 REG7;cdok;cdcancel;cddump db 43;shutdown";
    auto console = StartConsole("editor-transponders", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("editor-transponders"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> lines = JournalLines("editor-transponders");
    EXPECT_EQ(
        Starting(lines, "box "),
        (std::vector<std::string>{
            "Invalid transponder: Transponder 123 is an invalid Transponder Number. Do you want to use it anyway?",
            "Transponder warning: Transponder is already in use by 1 - Driver 1.|Are you sure you want to use "
            "this transponder?",
            "Please check the registration: Car with this registration already in database.",
        }))
        << all;
    EXPECT_EQ(Starting(Starting(lines, "cd todo "), "- next 1 default next enabled 1 tx12 11 number 35 ").size(), 1u)
        << all;
    EXPECT_EQ(Starting(lines, "cdrows "),
              (std::vector<std::string>{"1001//normal CLUB1/5001/bold CLUB1/5001/bold row3=1",
                                        "1001//normal //normal //normal row3=0"}))
        << all;

    std::string read = kEditorReadBack;
    for (const auto& c : cases)
        read += std::string("cddump R3 ") + c.number + ";";
    read += "cddump R2 41;cddump R2 42;cddump db 43;cdcount R3 C35;cdcount R3 REG7;shutdown";
    auto second = StartConsole("editor-transponders-read", read);
    EXPECT_EQ(second->WaitExit(kProgramWait), 0) << second->Err();
    const std::vector<std::string> got = JournalLines("editor-transponders-read");
    const std::string gotAll = ReadWholeFile(Journal("editor-transponders-read"));
    for (const auto& c : cases) {
        const std::vector<std::string> found =
            Starting(got, std::string("comp R3 ") + c.number + " reg=C" + c.number + " ");
        ASSERT_EQ(found.size(), 1u) << c.number << "\n" << gotAll;
        EXPECT_NE(found[0].find(std::string(" tx=") + c.stored + " "), std::string::npos) << found[0];
    }
    for (const char* number : {"41", "42"})
        EXPECT_EQ(Starting(got, std::string("comp R2 ") + number + " reg=C" + number).size(), 1u) << gotAll;
    EXPECT_EQ(Starting(got, "comp db 43 reg=C43").size(), 1u) << gotAll;
    EXPECT_TRUE(Has(got, "cdcount R3 C35 0")) << gotAll;
    EXPECT_TRUE(Has(got, "cdcount R3 REG7 0")) << gotAll;
}

// A new run competitor without a name, then with the number another competitor of the run has, is
// refused with its message each time and nothing reaches the server; with a number of its own it
// is saved once. A second console reads the run back.
TEST_F(ConsolePagesProgramTest, TheCompetitorEditorRefusesANamelessCompetitorAndATakenNumber)
{
    const std::string script = std::string(kEditorSetup) +
                               "comp R3 5 REG5 1005;"
                               "cdnewrun R3 -;cdcheck 11039 0;cdcheck 11040 1;cdcheck 11028 0;cdcheck 11029 0;"
                               "cdset 11031 5;cdset 11047 C55;cdok;cdstate;cdset 11037 Second;cdok;cdstate;"
                               "cdset 11031 6;cdok;cddump R3 6;shutdown";
    auto console = StartConsole("editor-refused", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("editor-refused"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> lines = JournalLines("editor-refused");
    EXPECT_EQ(Starting(lines, "box "),
              (std::vector<std::string>{
                  "Please check the competitor: Please fill in the competitor's first or last name.",
                  "Please check the competitor: This number is already given to 5 - Driver 5. Please choose "
                  "another number.",
              }))
        << all;
    // Both refusals leave the entry on screen.
    EXPECT_EQ(Starting(Starting(lines, "cd todo "), "- next 1 ").size(), 2u) << all;

    auto second = StartConsole("editor-refused-read",
                               std::string(kEditorReadBack) + "cddump R3 6;cdcount R3 C55;cdcount R3 REG5;shutdown");
    EXPECT_EQ(second->WaitExit(kProgramWait), 0) << second->Err();
    const std::vector<std::string> got = JournalLines("editor-refused-read");
    const std::string gotAll = ReadWholeFile(Journal("editor-refused-read"));
    EXPECT_EQ(Starting(got, "comp R3 6 reg=C55 ").size(), 1u) << gotAll;
    EXPECT_TRUE(Has(got, "cdcount R3 C55 1")) << gotAll;
    EXPECT_TRUE(Has(got, "cdcount R3 REG5 1")) << gotAll;
}

// Saving into the other targets: a new group competitor with "add to the empty runs" reaches the
// database and each unfinished run once (a run holding its registration gets no second copy, the
// finished run none); a new run competitor reaches the database and the group; points shown
// 12.000 with a correction of 2 and typed 20 save 18; a class typed in lower case while the list
// holds it in capitals goes to the top of the list.
TEST_F(ConsolePagesProgramTest, TheCompetitorEditorAddsToTheOtherTargets)
{
    const std::string script =
        std::string(kEditorSetup) +
        "comp db 9 REG9 1009 Dave MX2;comp R3 51 REG51 1051;comp R2 61 REG61 1061;comppoints R2 61 10 2;"
        "cdnew G -;cdcheck 11039 0;cdcheck 11040 0;cdset 11031 51;cdset 11047 REG51;cdset 11049 D51;cdset 11037 Rider;"
        "cdcheck 11028 1;cdcheck 11030 1;cdboxes;cdok;"
        "cdnewrun R3 -;cdset 11031 71;cdcheck 11039 0;cdset 11047 REG71;cdset 11037 Rider;cdcheck 11040 1;"
        "cdcheck 11028 1;"
        "cdcheck 11029 1;cdok;"
        "cdrun R2 61;cdrun R2 61;cdshow;cdtext 11061;cdcheck 11055 0;cdcheck 11056 0;cdset 11061 20;cdset 11032 mx2;"
        "cdnext;cdclasses;cdcancel;cddump db 51;cddump R2 51;cddump db 71;until cddump R2 61 = points=18;shutdown";
    auto console = StartConsole("editor-targets", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("editor-targets"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> lines = JournalLines("editor-targets");
    EXPECT_TRUE(Has(lines, "cdboxes 11028=Add to competitor database 11030=Add to the empty runs of G")) << all;
    EXPECT_TRUE(Has(lines, "cdtext 11061 12.000")) << all;
    EXPECT_TRUE(Has(lines, "cdclasses mx2|MX2")) << all;

    auto second = StartConsole(
        "editor-targets-read",
        std::string(kEditorReadBack) +
            "cddump db 51;cddump G 51;cddump R2 51;cddump R3 51;cddump db 71;cddump G 71;"
            "cddump R2 61;cdcount R1 REG51;until cdcount R3 REG51 = REG51 1;until cdcount R2 REG51 = REG51 1;"
            "shutdown");
    EXPECT_EQ(second->WaitExit(kProgramWait), 0) << second->Err();
    const std::vector<std::string> got = JournalLines("editor-targets-read");
    const std::string gotAll = ReadWholeFile(Journal("editor-targets-read"));
    for (const char* owner : {"db", "G", "R2", "R3"})
        EXPECT_EQ(Starting(got, std::string("comp ") + owner + " 51 reg=REG51 ").size(), 1u) << owner << gotAll;
    for (const char* owner : {"db", "G"})
        EXPECT_EQ(Starting(got, std::string("comp ") + owner + " 71 reg=REG71 ").size(), 1u) << owner << gotAll;
    EXPECT_EQ(Starting(got, "comp R2 61 reg=REG61 class=mx2 first=Driver tx=1061 points=18 ").size(), 1u) << gotAll;
    EXPECT_TRUE(Has(got, "cdcount R1 REG51 0")) << gotAll;
    EXPECT_TRUE(Has(got, "cdcount R2 REG51 1")) << gotAll;
    EXPECT_TRUE(Has(got, "cdcount R3 REG51 1")) << gotAll;
}

// In manual mode the main-transponder radios follow the rows: one per filled row, the stored main
// checked at opening; emptying row 3 while its radio is chosen moves the choice to row 2, and the
// chosen row is stored as the main transponder. A second console reads it back.
TEST_F(ConsolePagesProgramTest, TheCompetitorEditorChoosesTheMainTransponderInManualMode)
{
    const std::string script =
        "setparam TransponderUsageModeKey 1;reloaded;" + std::string(kEditorSetup) +
        "comp R2 7 REG7 1001,1002,1003;comp R2 8 REG8 1011;"
        "cdrun R2 7;cdshow;cdradios;cdradio 3;cdradios;cdset 11010 -;cdradios;cdok;"
        "cdrun R2 8;cdshow;cdradios;cdset 11008 1012;cdradios;cdradio 2;cdok;"
        "until cddump R2 7 = tx=1001,1002 points=;until cddump R2 8 = tx=1011,1012 points=;shutdown";
    auto console = StartConsole("editor-manual", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("editor-manual"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> expected = {"1,1,1 checked=1", "1,1,1 checked=3", "1,1,0 checked=2",
                                               "1,0,0 checked=1", "1,1,0 checked=1"};
    EXPECT_EQ(Starting(JournalLines("editor-manual"), "cdradios "), expected) << all;

    auto second = StartConsole("editor-manual-read", std::string(kEditorReadBack) +
                                                         "cddump R2 7;cdmain R2 7;cddump R2 8;cdmain R2 8;shutdown");
    EXPECT_EQ(second->WaitExit(kProgramWait), 0) << second->Err();
    const std::vector<std::string> got = JournalLines("editor-manual-read");
    const std::string gotAll = ReadWholeFile(Journal("editor-manual-read"));
    EXPECT_EQ(Starting(got, "comp R2 7 reg=REG7 class= first=Driver tx=1001,1002 ").size(), 1u) << gotAll;
    EXPECT_TRUE(Has(got, "cdmain R2 7 1")) << gotAll;
    EXPECT_EQ(Starting(got, "comp R2 8 reg=REG8 class= first=Driver tx=1011,1012 ").size(), 1u) << gotAll;
    EXPECT_TRUE(Has(got, "cdmain R2 8 1")) << gotAll;
}

// Driver-ID mode: the labels read "Team:" and nothing, "Edit drivers" shows; the driver ID dialog
// opens with rows 4-6 empty for three transponders, stores a translation's short text as its
// number and an empty row as 0, keeps what Escape leaves, and clearing its row 2 leaves the
// editor's row 2 as it was. The saved competitor carries the drivers and the fourth transponder.
TEST_F(ConsolePagesProgramTest, TheCompetitorEditorKeepsDriverIDs)
{
    const std::string script =
        // The mode is set first: a changed mode has every console load its data again.
        "setparam TransponderUsageModeKey 2;reloaded;" + std::string(kEditorSetup) +
        "translation 5001 CLUB1;comp R2 81 REG81 1081,1082,1083;"
        "cdrun R2 81;cdshow;cdlabels;cddrivers;ddrows;ddset 11083 Ann;ddset 11078 Ben;ddset 11088 CLUB1;"
        "ddset 11084;ddshot driver_id_dialog;ddclose;cdrows;cdshot competitor_editor_driver_id;"
        "cdcheck 11055 0;cdcheck 11056 0;cdok;until cddump R2 81 = drivers=Ann,Ben;shutdown";
    auto console = StartConsole("editor-drivers", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("editor-drivers"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> lines = JournalLines("editor-drivers");
    const std::vector<std::string> labels = Starting(lines, "cdlabels ");
    ASSERT_EQ(labels.size(), 1u) << all;
    EXPECT_EQ(labels[0].rfind("first=Team: last= drivers=1 ", 0), 0u) << labels[0];
    EXPECT_TRUE(Has(lines, "ddrows 1081/ 1082/ 1083/ / / /")) << all;
    EXPECT_TRUE(Has(lines, "cdrows 1081//normal 1082//normal 1083//normal row3=1")) << all;

    auto second = StartConsole("editor-drivers-read", std::string(kEditorReadBack) + "cddump R2 81;shutdown");
    EXPECT_EQ(second->WaitExit(kProgramWait), 0) << second->Err();
    const std::string gotAll = ReadWholeFile(Journal("editor-drivers-read"));
    EXPECT_EQ(Starting(JournalLines("editor-drivers-read"),
                       "comp R2 81 reg=REG81 class= first=Driver tx=1081,1082,1083,5001 points=0 hidden=0 "
                       "drivers=Ann,Ben")
                  .size(),
              1u)
        << gotAll;
}

// Two competitor field definitions made at the server label the editor's first two additional
// fields; the other six keep their own labels and stay enabled, and what is typed in the first is
// saved. A second console reads it back.
TEST_F(ConsolePagesProgramTest, TheCompetitorEditorLabelsItsAdditionalFieldsFromTwoDefinitions)
{
    const std::string script = "fields 3 Team Sponsor;reloaded;" + std::string(kEditorSetup) +
                               "comp R2 7 REG7 1007;cdrun R2 7;cdshow;cdlabels;cdshot competitor_editor_fields;"
                               "cdset 11012 Alpha;cdcheck 11055 0;cdcheck 11056 0;cdok;"
                               "until cdadd R2 7 = Alpha|;shutdown";
    auto console = StartConsole("editor-fields", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("editor-fields"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> labels = Starting(JournalLines("editor-fields"), "cdlabels ");
    ASSERT_EQ(labels.size(), 1u) << all;
    std::string expected = " add1=Team:,1 add2=Sponsor:,1";
    for (int i = 3; i <= 8; ++i)
        expected += " add" + std::to_string(i) + "=Additional_" + std::to_string(i) + ":,1";
    EXPECT_NE(labels[0].find(expected), std::string::npos) << labels[0];

    auto second = StartConsole("editor-fields-read", std::string(kEditorReadBack) + "cdadd R2 7;shutdown");
    EXPECT_EQ(second->WaitExit(kProgramWait), 0) << second->Err();
    EXPECT_EQ(Starting(JournalLines("editor-fields-read"), "cdadd R2 7 Alpha|").size(), 1u)
        << ReadWholeFile(Journal("editor-fields-read"));
}

// Penalties through the server: the list shows each correction in its form and leaves out a
// competitor with a comment only; its add menu is in number order; deleting two selected rows
// clears their corrections. The editor shows a competitor's result against its corrections and
// saves the differences of its two columns, clearing the position with the box unchecked, and
// putting a finished run's competitor at the position typed; the total-time dialog adds one
// penalty to three competitors.
TEST_F(ConsolePagesProgramTest, PenaltiesAreListedCorrectedAndDeletedThroughTheServer)
{
    std::string script = kEditorSetup;
    for (const char* number : {"1", "2", "3", "4", "5", "10"})
        script += std::string("comp R2 ") + number + " REG" + number + " 10" + number + ";";
    script +=
        "comp R1 7 REG7 1007;comp R1 8 REG8 1008;"
        "pcorr R2 1 laps=-2;pcorr R2 2 pos=-2;pcorr R2 3 pos=3;pcorr R2 4 points=1.5;pcorr R2 5 points=2;"
        "pcorr R2 10 comment=only;"
        "pshow R2;plist;pmenu;pshot penalties_dialog;pselect 1 2;pcmd 34001;until plist = rows 3;pclose;"
        "peditor R2 3;pstate;pedshot penalty_editor;pset 11251 5;pok;pstate;"
        "peditor R1 7;pstate;pcheck 11265 1;pset 11253 2;pok;"
        "ptotal R2 5000000 1 2 3;until pdump R2 1 = total=5000000;"
        "comp R2 20 REG20 1020;pcorr R2 20 hidden=1;peditor R2 20;pset 11251 9;pstate;pok;pstate;pcancel;"
        "pdump R2 20;"
        "comp R2 6 REG6 1006;pcorr R2 6 points=-1.5;peditor R2 6;pstate;pset 11240 kept;pok;"
        "comp R2 7 REG7 1007;pcorr R2 7 total=9223372036854775807;ptotal R2 5000000 7;until pdump R2 7 = total=5000000;"
        "pdump R2 1;pdump R2 2;pdump R2 3;pdump R2 4;pdump R1 7;pdump R2 6;pdump R2 7;shutdown";
    auto console = StartConsole("penalties", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("penalties"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> lines = JournalLines("penalties");
    const std::string none = "No Correction";
    const std::vector<std::string> listed = {
        "1|Driver 1|" + none + "|-2|" + none + "|" + none + "|" + none + "|",
        "2|Driver 2|" + none + "|" + none + "|" + none + "|2|" + none + "|",
        "3|Driver 3|" + none + "|" + none + "|" + none + "|+3|" + none + "|",
        "4|Driver 4|" + none + "|" + none + "|" + none + "|" + none + "|+1.5|",
        "5|Driver 5|" + none + "|" + none + "|" + none + "|" + none + "|+2|",
        "rows 5",
        "3|Driver 3|" + none + "|" + none + "|" + none + "|+3|" + none + "|",
        "4|Driver 4|" + none + "|" + none + "|" + none + "|" + none + "|+1.5|",
        "5|Driver 5|" + none + "|" + none + "|" + none + "|" + none + "|+2|",
        "rows 3",
    };
    EXPECT_EQ(Starting(lines, "plist "), listed) << all;
    const std::vector<std::string> menu = Starting(lines, "pmenu ");
    ASSERT_EQ(menu.size(), 1u) << all;
    EXPECT_NE(menu[0].find("[34003=1   Driver 1] [34004=2   Driver 2] [34005=3   Driver 3] [34006=4   Driver 4] "
                           "[34007=5   Driver 5] [34008=10   Driver 10] 34000="),
              std::string::npos)
        << menu[0];
    EXPECT_TRUE(Has(lines, "pdump R2 1 laps=0 pos=0 points=0 total=5000000 best=0 comment=")) << all;
    EXPECT_TRUE(Has(lines, "pdump R2 2 laps=0 pos=0 points=0 total=5000000 best=0 comment=")) << all;
    EXPECT_TRUE(Has(lines, "pdump R2 4 laps=0 pos=0 points=1.5 total=0 best=0 comment=")) << all;
    EXPECT_TRUE(Has(lines, "pdump R1 7 laps=0 pos=2 points=0 total=0 best=0 comment=")) << all;
    const std::vector<std::string> states = Starting(lines, "pstate ");
    ASSERT_EQ(states.size(), 6u) << all;
    EXPECT_EQ(states[0].rfind("loaded=1 title=Correct the Result for 3 - Driver 3 ", 0), 0u) << states[0];
    // A points correction of -1.5 shows as it is, and a save that changed only the comment keeps
    // it; a total-time penalty on a competitor whose correction has no value is the penalty.
    EXPECT_NE(states[5].find(" points=0>-1.5 "), std::string::npos) << states[5];
    EXPECT_TRUE(Has(lines, "pdump R2 6 laps=0 pos=0 points=-1.5 total=0 best=0 comment=kept")) << all;
    EXPECT_TRUE(Has(lines, "pdump R2 7 laps=0 pos=0 points=0 total=5000000 best=0 comment=")) << all;
    EXPECT_EQ(states[1], "none") << all;
    // A competitor whose results row never arrives (hidden) shows nothing of the one before, and
    // OK saves nothing and leaves the editor open.
    EXPECT_EQ(states[3].rfind("loaded=0 title=Correct the Result for total=0>0 laps=>9 points=> pos=off, ", 0), 0u)
        << states[3];
    EXPECT_EQ(states[4], states[3]) << all;
    EXPECT_TRUE(Has(lines, "pdump R2 20 laps=0 pos=0 points=0 total=0 best=0 comment=")) << all;
    // Laps typed 5 over the result's count: the correction is the difference; the position box of
    // a run without results is off, and saving clears the position.
    const std::vector<std::string> dumped = Starting(lines, "pdump R2 3 ");
    ASSERT_EQ(dumped.size(), 1u) << all;
    EXPECT_EQ(dumped[0].find("pos=0 "), 0u + dumped[0].find("pos=")) << dumped[0];
    EXPECT_NE(dumped[0].find(" total=5000000 "), std::string::npos) << dumped[0];
}

// The editor of competitors with laps shows their results' laps and positions (integer cells of
// the view), so that one lap more typed over the count saves a correction of one lap.
TEST_F(ConsolePagesProgramTest, TheCorrectionEditorStartsFromTheResultsLapsAndPosition)
{
    std::string script = std::string(kEditorSetup) + "timelines T;";
    // Transponders 1001 and 1002: the passings' of competitors 1 and 2.
    for (const char* number : {"1", "2"})
        script += std::string("comp R2 ") + number + " REG" + number + " 100" + number + ";";
    // Competitor 2 crosses four times, competitor 1 twice: 2 leads by two laps.
    script +=
        "running R2;green R2 61;passing R2 2 62;passing R2 1 63;passing R2 2 72;passing R2 1 74;passing R2 2 82;"
        "passing R2 2 92;rrlist R2;rrtexts lgHeader_Laps 1=1;rrtexts lgHeader_Laps 2=3;"
        "peditor R2 2;pstate;pcancel;peditor R2 1;pstate;pset 11251 2;pok;until pdump R2 1 = laps=1;shutdown";
    auto console = StartConsole("correction-laps", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("correction-laps"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> lines = JournalLines("correction-laps");
    const std::vector<std::string> states = Starting(lines, "pstate ");
    ASSERT_EQ(states.size(), 2u) << all;
    const auto field = [](const std::string& state, const std::string& name) {
        const size_t at = state.find(" " + name + "=");
        return at == std::string::npos
                   ? std::string()
                   : state.substr(at + name.size() + 2, state.find(' ', at + 1) - at - name.size() - 2);
    };
    // Laps before and after the arrow, and the position box with the position.
    EXPECT_EQ(field(states[0], "laps"), "3>3") << states[0];
    EXPECT_EQ(field(states[0], "pos"), "off,1") << states[0];
    EXPECT_EQ(field(states[1], "laps"), "1>1") << states[1];
    EXPECT_EQ(field(states[1], "pos"), "off,2") << states[1];
    EXPECT_TRUE(Has(lines, "pdump R2 1 laps=1 pos=0 points=0 total=0 best=0 comment=")) << all;
}

// The total-time dialog penalises three competitors in one commit, also with a penalty of 0, and
// deleting three selected rows clears them in one commit: a console watching the run sees one
// change set for each.
TEST_F(ConsolePagesProgramTest, PenaltiesForSeveralCompetitorsReachAnotherConsoleAsOneCommit)
{
    std::string setup = kEditorSetup;
    for (const char* number : {"1", "2", "3"})
        setup += std::string("comp R2 ") + number + " REG" + number + " 10" + number + ";";
    auto first = StartConsole("penalty-commits-setup", setup + "cddump R2 3;shutdown");
    EXPECT_EQ(first->WaitExit(kProgramWait), 0) << first->Err();

    // A console of its own runtime folder: two consoles of one user keep each other out. Its 700 ms
    // after the third change set are for a fourth that must not come.
    auto watcher = StartConsole("penalty-commits-watch",
                                std::string(kEditorReadBack) +
                                    "changesets R2;changesets R2 3;wait 700;changesets R2;"
                                    "pdump R2 1;pdump R2 3;shutdown",
                                {"127.0.0.1", "x"}, {{"RAVELO_RUNTIME_DIR", m_env.root + "/watcher-run"}});
    ASSERT_TRUE(WaitJournal("penalty-commits-watch", "changesets R2 0"))
        << ReadWholeFile(Journal("penalty-commits-watch"));
    auto console = StartConsole("penalty-commits", std::string(kEditorReadBack) +
                                                       "regdialogs;ptotal R2 5000000 1 2 3;changesets R2 1;"
                                                       "ptotal R2 0 1 2 3;changesets R2 2;pshow R2;pselect 1 2 3;"
                                                       "pcmd 34001;pclose;changesets R2 3;shutdown");
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    EXPECT_EQ(watcher->WaitExit(kProgramWait), 0) << watcher->Err();
    const std::string all = ReadWholeFile(Journal("penalty-commits-watch"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    EXPECT_EQ(Starting(JournalLines("penalty-commits-watch"), "changesets R2 "),
              (std::vector<std::string>{"0", "3", "3"}))
        << all;
    EXPECT_TRUE(Has(JournalLines("penalty-commits-watch"), "pdump R2 3 laps=0 pos=0 points=0 total=0 best=0 comment="))
        << all;
}

// "Modify" on the penalties list opens the editor once per selected competitor, in list order, each
// saving its own corrections through the server.
TEST_F(ConsolePagesProgramTest, ThePenaltiesListModifiesEachSelectedCompetitorInTurn)
{
    std::string script = kEditorSetup;
    for (const char* number : {"3", "4", "5"})
        script += std::string("comp R2 ") + number + " REG" + number + " 10" + number + ";";
    script +=
        "pcorr R2 3 pos=3;pcorr R2 4 points=1.5;pcorr R2 5 laps=-1;"
        "pshow R2;pselect 3 4;pcmd 34000;until pstate = loaded=1;pset 11251 2;pok;pstate;pset 11251 3;pok;pstate;"
        "pclose;until pdump R2 3 = laps=2;until pdump R2 4 = laps=3;pdump R2 5;shutdown";
    auto console = StartConsole("penalties-modify", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("penalties-modify"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> lines = JournalLines("penalties-modify");
    const std::vector<std::string> states = Starting(lines, "pstate ");
    ASSERT_EQ(states.size(), 3u) << all;
    EXPECT_EQ(states[0].rfind("loaded=1 title=Correct the Result for 3 - Driver 3 ", 0), 0u) << states[0];
    EXPECT_EQ(states[1].rfind("loaded=1 title=Correct the Result for 4 - Driver 4 ", 0), 0u) << states[1];
    EXPECT_EQ(states[2], "none") << all;
    const struct {
        const char* number;
        const char* laps;
    } cases[] = {{"3", "laps=2 "}, {"4", "laps=3 "}, {"5", "laps=-1 "}};
    for (const auto& c : cases) {
        const std::vector<std::string> dumped = Starting(lines, std::string("pdump R2 ") + c.number + " ");
        ASSERT_EQ(dumped.size(), 1u) << c.number;
        EXPECT_EQ(dumped[0].rfind(c.laps, 0), 0u) << dumped[0];
    }
}

// The penalty editor keeps its values in the spin ranges: keystrokes that leave a range are
// refused as they are typed (laps 0-9999, points -9999-9999, the position 1 to the two rows of
// the results), and a value out of range or empty set otherwise keeps the editor open, saving
// nothing, until it is mended.
TEST_F(ConsolePagesProgramTest, ThePenaltyEditorKeepsItsValuesInTheirRanges)
{
    const std::string script = std::string(kEditorSetup) +
                               "comp R1 7 REG7 1007;comp R1 8 REG8 1008;"
                               "peditor R1 7;pcheck 11265 1;"
                               "ptype 11251 -3;ptype 11252 10001;ptype 11253 30;pstate;"
                               "ptype 11251 12345;ptype 11252 -12.5;ptype 11253 2;pstate;"
                               "pset 11251;pok;pstate;pdump R1 7;"
                               "pset 11251 1;pset 11253 7;pok;pstate;pnext;pstate;pdump R1 7;"
                               "pset 11253 2;pok;pstate;until pdump R1 7 = laps=1 pos=2;shutdown";
    auto console = StartConsole("penalty-ranges", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("penalty-ranges"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> lines = JournalLines("penalty-ranges");
    const std::vector<std::string> states = Starting(lines, "pstate ");
    ASSERT_EQ(states.size(), 6u) << all;
    const struct {
        size_t state;
        const char* shown;
    } cases[] = {
        {0, " laps=0>3 points=0>1000 pos=on,3 "},  {1, " laps=0>1234 points=0>-12.5 pos=on,2 "},
        {2, " laps=0> points=0>-12.5 pos=on,2 "},  {3, " laps=0>1 points=0>-12.5 pos=on,7 "},
        {4, " laps=0>1 points=0>-12.5 pos=on,7 "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(states[c.state].rfind("loaded=1 title=Correct the Result for 7 - Driver 7 ", 0), 0u)
            << states[c.state];
        EXPECT_NE(states[c.state].find(c.shown), std::string::npos) << c.state << ": " << states[c.state];
    }
    EXPECT_EQ(states[5], "none") << all;
    const std::vector<std::string> dumps = Starting(lines, "pdump R1 7 ");
    ASSERT_EQ(dumps.size(), 3u) << all;
    EXPECT_EQ(dumps[0], "laps=0 pos=0 points=0 total=0 best=0 comment=") << all;
    EXPECT_EQ(dumps[1], dumps[0]) << all;
    EXPECT_EQ(dumps[2], "laps=1 pos=2 points=-12.5 total=0 best=0 comment=") << all;
}

// The group dialog changes a group's name and description through the server: a second console
// reads the change back; the name edit takes 100 characters and refuses the 101st, the
// description 200; a cleared description is stored empty; OK after another console deleted the
// group keeps the dialog open and changes nothing.
TEST_F(ConsolePagesProgramTest, TheGroupDialogChangesNameAndDescriptionThroughTheServer)
{
    const std::string script =
        "regdialogs;track T;event Ev T;event G1 T Ev;event G2 T Ev;event G3 T Ev;"
        "grshow G1;grstate;grset 11353 Heats;grset 12098 Evening;grshot group_dialog;grok;grstate;"
        "grshow G2;grset 11353 x101;grset 12098 x201;grok;"
        "grshow Heats;grset 12098 -;grok;"
        "grshow G3;grdel G3;grset 11353 Gone;grok;grstate;grcancel;grstate;"
        "until grdump Heats = group Heats description= != Evening;shutdown";
    auto console = StartConsole("group-dialog", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("group-dialog"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> lines = JournalLines("group-dialog");
    EXPECT_TRUE(Has(lines, "gr open 1 header Modify G1 name G1 description ")) << all;
    EXPECT_TRUE(Has(lines, "gr open 1 header Modify G3 name Gone description ")) << all;
    // Three dialogs closed by OK and the deleted group's by Cancel, each once.
    EXPECT_EQ(Starting(lines, "gr closed").size(), 4u) << all;
    EXPECT_EQ(Starting(lines, "gr open 0").size(), 2u) << all;

    const std::string hundred(100, 'x');
    auto second = StartConsole("group-read", "grdump Heats;grdump " + hundred + ";grdump Gone;shutdown");
    EXPECT_EQ(second->WaitExit(kProgramWait), 0) << second->Err();
    const std::vector<std::string> got = JournalLines("group-read");
    const std::string gotAll = ReadWholeFile(Journal("group-read"));
    EXPECT_TRUE(Has(got, "group Heats description=")) << gotAll;
    EXPECT_TRUE(Has(got, "group " + hundred + " description=" + std::string(200, 'x'))) << gotAll;
    EXPECT_TRUE(Has(got, "group none")) << gotAll;
}

// The event tree on the server's data under a 12-hour locale: a run added under a closed group
// opens it only with "expand new items"; a run whose group changes moves there; a renamed run's
// editor starts from its plain name, the label keeps its old text until the data answers and a
// second console reads the new name; class groups show only for two classes or more, pictured by
// the class's colour (the CRC-32 of its name & 7); a group with a sub-event removed and added
// again comes back with it; one event's subtree without events lists its runs with their groups'
// names. The template track is no track of the tree.
TEST_F(ConsolePagesProgramTest, TheEventTreeFollowsTheServersDataAndRenamesInPlace)
{
    TempFolder locales("locales");
    const std::string path = GenerateLocale(locales.Path(), "en_US");
    if (path.empty())
        GTEST_SKIP() << "no locale sources: install the package locales";
    const std::string script =
        "track T;event Ev T;event G1 T Ev;event G2 T Ev;event Sub T G2;run Heat G1;rundate Heat 1714591800;"
        "run Plain G1;merge Final Ev;follow Plain;competitors Plain 2;classes Plain 1=A 2=A;run Cls G2;follow Cls;"
        "competitors Cls 3;"
        "classes Cls 1=Red 2=Blue 3=Green;"
        "tree edit merges;treedump start;run Late G2;treedump plain;"
        "tree edit merges expand;run Later G1;treedump expand;runevent Later G2;treedump moved;"
        "treerename Heat Heat 1;treewait 07:30 PM - Heat 1;treedump renamed;"
        "treeclasses Plain 0;treeclasses Cls 3;treedump classes;treeselect class Cls 1;treeselect Heat_1;"
        "treeselect Final;treeshot RMTreeCtrl;treeroot Ev 0;treedump hidden;tree edit merges;"
        "eventdeleted Sub 1;eventdeleted G2 1;treedump removed;eventdeleted G2 0;eventdeleted Sub 0;"
        "treedump readded;shutdown";
    const std::map<std::string, std::string> locale = {{"LOCPATH", path}, {"LC_ALL", "en_US.UTF-8"}, {"TZ", "UTC0"}};
    auto console = StartConsole("event-tree", script, {"127.0.0.1", "x"}, locale);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("event-tree"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> lines = JournalLines("event-tree");
    // Depth, picture, bold, state and text of every item; groups are bold, runs by start time
    // after the sub-events, merges last.
    EXPECT_EQ(Starting(lines, "tree start "),
              (std::vector<std::string>{"0 0 0 closed T", "1 2 0 closed Ev", "2 2 1 closed G1", "3 4 0 leaf Plain",
                                        "3 4 0 leaf 07:30 PM - Heat", "2 2 1 closed G2", "3 2 1 leaf Sub",
                                        "3 4 0 leaf Cls", "2 14 0 leaf Final"}))
        << all;
    const auto state = [&](const std::string& label, const std::string& text) {
        for (const std::string& line : Starting(lines, "tree " + label + " "))
            if (line.size() > text.size() && line.substr(line.size() - text.size() - 1) == " " + text)
                return line.substr(0, line.size() - text.size() - 1);
        return std::string("missing");
    };
    EXPECT_EQ(state("plain", "G2"), "2 2 1 closed") << all;
    EXPECT_EQ(state("plain", "Late"), "3 4 0 leaf") << all;
    EXPECT_EQ(state("expand", "G1"), "2 2 1 open") << all;
    EXPECT_EQ(state("expand", "G2"), "2 2 1 closed") << all;
    EXPECT_EQ(state("moved", "G2"), "2 2 1 open") << all;
    const std::vector<std::string> moved = Starting(lines, "tree moved ");
    const auto later = std::find(moved.begin(), moved.end(), "3 4 0 leaf Later");
    ASSERT_NE(later, moved.end()) << all;
    EXPECT_EQ(std::count(moved.begin(), moved.end(), "3 4 0 leaf Later"), 1) << all;
    EXPECT_GT(later - std::find(moved.begin(), moved.end(), "2 2 1 open G2"), 0) << all;

    EXPECT_TRUE(Has(lines, "treeedit Heat shown 07:30 PM - Heat")) << all;
    EXPECT_EQ(state("renamed", "07:30 PM - Heat 1"), "3 4 0 leaf") << all;

    std::string colours;
    RunCommand("python3 -c \"import zlib;print(*[19 + (zlib.crc32(c.encode()) & 7) for c in ('Blue','Green','Red')])\"",
               colours);
    std::istringstream picture(colours);
    std::vector<std::string> groups;
    for (const std::string name : {"Blue", "Green", "Red"}) {
        std::string image;
        picture >> image;
        groups.push_back("4 " + image + " 0 leaf " + name);
    }
    std::vector<std::string> classes = Starting(lines, "tree classes ");
    const auto cls = std::find(classes.begin(), classes.end(), "3 4 0 closed Cls");
    ASSERT_NE(cls, classes.end()) << all;
    EXPECT_EQ(std::vector<std::string>(cls + 1, cls + 4), groups) << all;
    EXPECT_EQ(state("classes", "Plain"), "3 4 0 leaf") << all;
    EXPECT_EQ(Starting(lines, "treeselected "),
              (std::vector<std::string>{"run Cls merge - owner G2 class Green", "run Heat 1 merge - owner G1 class ",
                                        "run - merge Final owner Ev class "}))
        << all;

    // Ev's subtree without events: its runs at the top (by start time) with their groups' names,
    // the class groups kept through the rebuild, the merge last.
    const auto oneDeep = [](std::string line) { return line.replace(0, 1, "1"); };
    EXPECT_EQ(
        Starting(lines, "tree hidden "),
        (std::vector<std::string>{"0 0 0 leaf T", "0 4 0 leaf Plain - G1", "0 4 0 closed Cls - G2", oneDeep(groups[0]),
                                  oneDeep(groups[1]), oneDeep(groups[2]), "0 4 0 leaf Late - G2",
                                  "0 4 0 leaf Later - G2", "0 4 0 leaf 07:30 PM - Heat 1 - G1", "0 14 0 leaf Final"}))
        << all;
    EXPECT_EQ(state("removed", "G2"), "missing") << all;
    EXPECT_EQ(state("removed", "Cls"), "missing") << all;
    EXPECT_EQ(state("readded", "G2"), "2 2 1 closed") << all;
    EXPECT_EQ(state("readded", "Sub"), "3 2 1 leaf") << all;

    auto reader = StartConsole("event-tree-read", "tree;treedump read;shutdown", {"127.0.0.1", "x"}, locale);
    EXPECT_EQ(reader->WaitExit(kProgramWait), 0) << reader->Err();
    const std::vector<std::string> read = JournalLines("event-tree-read");
    EXPECT_TRUE(Has(read, "tree read 3 4 0 leaf 07:30 PM - Heat 1")) << ReadWholeFile(Journal("event-tree-read"));
}

// The event pane's tree through the server: a run dragged onto its own group and copied is "Copy
// of" and its name, onto another group it keeps its name; a merge's drop offers Move only and
// moves it; three competitors dropped where they are already registered ask once for "No to all"
// (nothing changes) and once for "Yes to all" (all three updated); Cancel at a later one keeps and
// commits the one added before; a run with results greys Move of its competitors; a locked run is
// deleted neither from the menu nor by key, another one is after the question; without a top-level
// event there is no menu. A second console reads the changes back.
TEST_F(ConsolePagesProgramTest, TheEventTreeMovesCopiesAndDropsThroughTheServer)
{
    const std::string script =
        "regdialogs;track T;event Ev T;event G1 T Ev;event G2 T Ev;run R1 G1;run R2 G2;merge M Ev;run Src G1;"
        "follow Src;competitors Src 3;classes Src 1=X 2=X 3=X;run Dst G2;follow Dst;competitors Dst 3;run Dst2 G2;"
        "follow Dst2;competitors Dst2 3;"
        "etdelcomp Dst2 1;"
        "etree Ev;etanswer 10000;etdrag R1 G1;treewait Copy of R1;etanswer 10000;etdrag R1 G2;etanswer 10001;"
        "etdrag M G2;treedump moved;"
        "etlist Src;treeselect Src;etrows 1 2 3;etanswer 10000;etquestion notoall;etdrop Dst;etcomp Dst;"
        "etanswer 10000;etquestion yestoall;etdrop Dst;until etcomp Dst = 1 1 X 1001 = 2 2 X 1002 = 3 3 X 1003;"
        "etanswer 10000;etquestion cancel;etdrop Dst2;until etcomp Dst2 = 1 1 X 1001;"
        "runflags Src 4;etanswer 0;etdrop Dst;"
        "runflags R2 2;etright R2;etkey R2 delete;answer yes;etkey Copy_of_R1 delete;"
        "until treedump gone = R1 != Copy of R1;treeshot EventTreeCtrl;etree none;etright none;etree G1;etright none;"
        "shutdown";
    auto console = StartConsole("event-pane-tree", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("event-pane-tree"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> lines = JournalLines("event-pane-tree");
    EXPECT_EQ(Starting(lines, "etdrag "), (std::vector<std::string>{"1 R1 -- G1", "1 R1 -- G1", "1 M"})) << all;
    const std::string copyMove = "10000:&Copy Here:1 10001:&Move Here:1 10002:C&ancel:1";
    const std::string runMenu = "33404:&New run:1 33401:&New group:1 33405:&Modify R2:1 33409:&Delete R2:0";
    EXPECT_EQ(Starting(lines, "etpopup "),
              (std::vector<std::string>{copyMove, copyMove, "10001:&Move Here:1 10002:C&ancel:1", copyMove, copyMove,
                                        copyMove, "10000:&Copy Here:1 10001:&Move Here:0 10002:C&ancel:1", runMenu}))
        << all;
    // The group's sub-tree after the drops: the copy beside the run, the other copy and the merge
    // in the other group.
    const std::vector<std::string> moved = Starting(lines, "tree moved ");
    for (const char* item :
         {"0 2 1 open G1", "1 4 0 leaf Copy of R1", "1 4 0 leaf R1", "0 2 1 open G2", "1 14 0 leaf M"})
        EXPECT_TRUE(Has(moved, item)) << item << "\n" << all;
    EXPECT_EQ(std::count(moved.begin(), moved.end(), "1 4 0 leaf R1"), 2) << all;

    const std::string question =
        "Cannot add competitor to this run.|Car/Bike [1 ] is already in this run.||Update the information?";
    EXPECT_EQ(Starting(lines, "etq "),
              (std::vector<std::string>{
                  question, question,
                  "Cannot add competitor to this run.|Car/Bike [2 ] is already in this run.||Update the information?"}))
        << all;
    EXPECT_EQ(Starting(lines, "etcomp Dst "), (std::vector<std::string>{"1 1  1001", "2 2  1002", "3 3  1003",
                                                                        "1 1 X 1001", "2 2 X 1002", "3 3 X 1003"}))
        << all;
    EXPECT_EQ(Starting(lines, "etcomp Dst2 "), (std::vector<std::string>{"2 2  1002", "3 3  1003", "1 1 X 1001"}))
        << all;
    EXPECT_TRUE(Has(lines, "box Import Aborted.: Import Aborted.")) << all;
    // Only the unlocked copy was asked about.
    EXPECT_EQ(Starting(lines, "box Confirm Run Delete: "),
              (std::vector<std::string>{"Are you sure you want to delete Copy of R1?"}))
        << all;

    auto reader = StartConsole("event-pane-read",
                               "etree Ev;treedump read;follow Dst;follow Dst2;etcomp Dst;etcomp Dst2;shutdown");
    EXPECT_EQ(reader->WaitExit(kProgramWait), 0) << reader->Err();
    const std::vector<std::string> read = JournalLines("event-pane-read");
    const std::string readAll = ReadWholeFile(Journal("event-pane-read"));
    const std::vector<std::string> tree = Starting(read, "tree read ");
    EXPECT_FALSE(Has(tree, "1 4 0 leaf Copy of R1")) << readAll;
    EXPECT_TRUE(Has(tree, "1 14 0 leaf M")) << readAll;
    EXPECT_EQ(std::count(tree.begin(), tree.end(), "1 4 0 leaf R1"), 2) << readAll;
    EXPECT_EQ(Starting(read, "etcomp Dst "), (std::vector<std::string>{"1 1 X 1001", "2 2 X 1002", "3 3 X 1003"}))
        << readAll;
    EXPECT_EQ(Starting(read, "etcomp Dst2 ").size(), 3u) << readAll;
}

// The registration view's competitor list through the server: a run's competitors without start
// positions get them; two database competitors dropped on a run of three get 4 and 5 and join its
// group; a duplicate asks once each, and "No to all" still adds a later new one; a first
// transponder held by another registered competitor is refused, held by one without registration
// it is taken (the server then drops that one); resetting transponders leaves an unregistered one; deleting renumbers the run
// 1..n and leaves a group's positions; the drag texts; print passes the selected ids. A second
// console reads the run and the group back.
TEST_F(ConsolePagesProgramTest, TheRunCompetitorListAddsRenumbersAndResetsThroughTheServer)
{
    const std::string script =
        "regdialogs;track T;event Ev T;event G T Ev;run R G;follow R;competitors R 3;etcomp G;rlist R;"
        "until rlcomp R = 1 1 1001 1 = 2 2 1002 2 = 3 3 1003 3;dbcomp 11 D11 2011;dbcomp 12 D12 2012;dbcomp 1 1 "
        "2001;dbcomp 2 2 2002;dbcomp 13 D13 2013;"
        "dbcomp 14 D14 1003;dbcomp 15 D15 1003;dblist;"
        "dbrows 11 12;rldrop;until rlcomp R = 11 D11 2011 4 = 12 D12 2012 5;until etcomp G = 11 D11 = 12 D12;"
        "dbrows 1 2 13;etquestion notoall;rldrop;"
        "dbrows 1 2;etquestion yes no;rldrop;"
        "dbrows 14;rldrop;rlnoreg R 3;dbrows 15;rldrop;rlnoreg R 2;rlcomp R;"
        "rlrows 1 2;answer yes;rlcommand 33403;until rlcomp R = 1 1 - 1;rldrag;rlrows 12;rldrag;rlcommand 33408;rlrows;"
        "rlcommand 33408;rlrows 12 13;rlshot RunCompetitorList;rlmode icon;rlshot RunCompetitorListIcons;rlmode report;"
        "rlrows 11;rlcommand 33402;until rlcomp R = 12 D12 2012 3 != 11 D11;"
        "rlist G;rlrows 13;rlcommand 33402;until rlcomp G != 13 D13;shutdown";
    auto console = StartConsole("run-competitors", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("run-competitors"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> lines = JournalLines("run-competitors");
    // Number, registration, transponders and start position of each competitor, as the list's
    // changes leave them.
    const std::vector<std::string> expected = {
        // Opened: the run's competitors numbered.
        "1 1 1001 1", "2 2 1002 2", "3 3 1003 3",
        // Two new ones from the database.
        "1 1 1001 1", "2 2 1002 2", "3 3 1003 3", "11 D11 2011 4", "12 D12 2012 5",
        // After the duplicates (13 added behind "No to all", 1 updated), the refused 14, the 15
        // that takes 1003 from the unregistered 3 (which the server then drops) and 2 unregistered.
        "1 1 2001 1", "2  1002 2", "11 D11 2011 4", "12 D12 2012 5", "13 D13 2013 6", "15 D15 1003 7",
        // Transponders reset on 1 but not on the unregistered 2.
        "1 1 - 1", "2  1002 2", "11 D11 2011 4", "12 D12 2012 5", "13 D13 2013 6", "15 D15 1003 7",
        // 11 deleted: 1..n again.
        "1 1 - 1", "2  1002 2", "12 D12 2012 3", "13 D13 2013 4", "15 D15 1003 5"};
    EXPECT_EQ(Starting(lines, "rlcomp R "), expected) << all;
    EXPECT_EQ(Starting(lines, "etcomp G "), (std::vector<std::string>{"11 D11  2011", "12 D12  2012"})) << all;
    const std::string asked = "Cannot add competitor to this run.|Car/Bike [";
    const std::string update = "] is already in this run.||Update the information?";
    EXPECT_EQ(Starting(lines, "etq "),
              (std::vector<std::string>{asked + "1 First L1" + update, asked + "1 First L1" + update,
                                        asked + "2 First L2" + update}))
        << all;
    EXPECT_EQ(Starting(lines, "box Cannot add competitor to this group.: "),
              (std::vector<std::string>{"Transponder [3 ] is already in this group."}))
        << all;
    EXPECT_EQ(Starting(lines, "rldrag "), (std::vector<std::string>{"Multiple Competitors", "12  First L12"})) << all;
    // Icon mode: one column of "<number> <name>" in class order; report mode brings the columns back.
    EXPECT_EQ(Starting(lines, "rlmode "), (std::vector<std::string>{"icon 1 1 First L1", "report 5 1"})) << all;
    const std::vector<std::string> printed = Starting(lines, "dialog print UniqueID=");
    ASSERT_EQ(printed.size(), 2u) << all;
    EXPECT_TRUE(std::regex_match(printed[0], std::regex("[0-9]+ FilterCompetitors=[0-9]+ ClassFilter absent"))) << all;
    EXPECT_TRUE(std::regex_match(printed[1], std::regex("[0-9]+ FilterCompetitors= ClassFilter absent"))) << all;
    // The group's competitors: 13 deleted there too, no start position given.
    EXPECT_EQ(Starting(lines, "rlcomp G "),
              (std::vector<std::string>{"11 D11 2011 0", "12 D12 2012 0", "1 1 2001 0", "15 D15 1003 0"}))
        << all;

    auto reader = StartConsole("run-competitors-read", "follow R;rlcomp R;etcomp G;shutdown");
    EXPECT_EQ(reader->WaitExit(kProgramWait), 0) << reader->Err();
    const std::vector<std::string> read = JournalLines("run-competitors-read");
    EXPECT_EQ(Starting(read, "rlcomp R "), std::vector<std::string>(expected.end() - 5, expected.end()))
        << ReadWholeFile(Journal("run-competitors-read"));
}

// Start positions of a run through the server: a deletion keeps the grid's order (by start
// position, not by competitor) and closes the gap; a drop numbers past the highest position in use,
// also when a gap is left. A dropped database competitor whose copy the group holds already updates
// that copy though the console does not hold the group's competitors: the group keeps one.
TEST_F(ConsolePagesProgramTest, TheRunCompetitorListKeepsTheGridsOrderAndTheGroupsCopies)
{
    const std::string script =
        "regdialogs;track T;event Ev T;event G T Ev;run R G;follow R;competitors R 4;rlist R;"
        "rlposwait R 1:1 2:2 3:3 4:4;rlpos R 1:4 2:3 3:2 4:1;"
        // Deleting the first of the grid 4, 3, 2, 1.
        "rlrows 4;rlcommand 33402;rlposwait R 3:1 2:2 1:3;rlcomp R;"
        // A gap: positions 1, 2 and 5.
        "rlpos R 1:5;dbcomp 11 D11 2011;dblist;dbrows 11;rldrop;rlposwait R 11:6;rlcomp R;"
        // Out of the run again (the group keeps it), the gap closed, then dropped once more.
        "rlrows 11;rlcommand 33402;rlposwait R 3:1 2:2 1:3;dbrows 11;rldrop;rlposwait R 11:4;rlcomp R;etcomp G;"
        "shutdown";
    auto console = StartConsole("run-positions", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("run-positions"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> expected = {
        "1 1 1001 3", "2 2 1002 2", "3 3 1003 1",                    // 4 deleted
        "1 1 1001 5", "2 2 1002 2", "3 3 1003 1", "11 D11 2011 6",   // dropped past 5
        "1 1 1001 3", "2 2 1002 2", "3 3 1003 1", "11 D11 2011 4"};  // the gap closed, dropped again
    EXPECT_EQ(Starting(JournalLines("run-positions"), "rlcomp R "), expected) << all;

    auto reader = StartConsole("run-positions-read", "follow R;rlcomp R;etcomp G;shutdown");
    EXPECT_EQ(reader->WaitExit(kProgramWait), 0) << reader->Err();
    const std::vector<std::string> read = JournalLines("run-positions-read");
    const std::string readAll = ReadWholeFile(Journal("run-positions-read"));
    EXPECT_EQ(Starting(read, "rlcomp R "), std::vector<std::string>(expected.end() - 4, expected.end())) << readAll;
    EXPECT_EQ(Starting(read, "etcomp G "), (std::vector<std::string>{"11 D11  2011"})) << readAll;
}

// The registration view's class list through the server: a run's classes as "<class> (<count>)"
// with the picture of the class: the one the database's placeholder of that class keeps, else the
// CRC-32 of its name & 7 (from Python's zlib). Insert opens the new-class dialog, whose OK creates
// nothing in a run; renaming a class with a picture chosen makes no placeholder there. Deleting a
// class asks with the number of competitors that go with it. A second console reads the run and
// the database back.
TEST_F(ConsolePagesProgramTest, TheClassListCountsAndDeletesAClassWithItsCompetitors)
{
    const std::string script =
        "regdialogs;track T;event Ev T;event G T Ev;run R G;follow R;competitors R 5;"
        "classes R 1=Red 2=Red 3=Red 4=Blue 5=Teal;dbcomp 9 D9 3009;dbclass 9 Gold placeholder 3;dbhold;"
        "cllist R;cldump;clrows Red;clshot ClassList;answer no;clcommand 33406;"
        "cldialog Zed 2;clkey insert;cldump;"
        "clrows Blue;cldialog Gold 1;clkey enter;clwait Gold;clrows Teal;cldialog Teal2 6;clcommand 33405;"
        "clwait Teal2;cldump;clrows Red;answer yes;clcommand 33406;clwait Red absent;cldump;shutdown";
    auto console = StartConsole("class-list", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("class-list"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    std::string pictures;
    RunCommand("python3 -c \"import zlib;print(*[zlib.crc32(c.encode()) & 7 for c in ('Blue','Red','Teal','Teal2')])\"",
               pictures);
    std::istringstream picture(pictures);
    std::string blue, red, teal, teal2;
    picture >> blue >> red >> teal >> teal2;
    const std::vector<std::string> lines = JournalLines("class-list");
    const std::vector<std::string> expected = {
        "Blue (1) " + blue, "Red (3) " + red, "Teal (1) " + teal,
        // Insert's new class: nothing in a run.
        "Blue (1) " + blue, "Red (3) " + red, "Teal (1) " + teal,
        // Blue renamed Gold takes the database placeholder's picture 3 over the chosen 1, Teal2
        // its CRC over the chosen 6.
        "Gold (1) 3", "Red (3) " + red, "Teal2 (1) " + teal2,
        // Red deleted.
        "Gold (1) 3", "Teal2 (1) " + teal2};
    EXPECT_EQ(Starting(lines, "clrow "), expected) << all;
    // The dialogs as they opened: new with the empty name's picture 0, then each class's own.
    EXPECT_EQ(Starting(lines, "cldlg "),
              (std::vector<std::string>{"Create a new class||0|8 Image 1|0", "empty ok 0",
                                        "Modify Class|Blue|" + blue + "|8 Image 1|1", "empty ok 0",
                                        "Modify Class|Teal|" + teal + "|8 Image 1|1", "empty ok 0"}))
        << all;
    // Asked twice; No kept the class.
    const std::string question = "Delete the selected class(es)||This also deletes 3 competitor(s).";
    EXPECT_EQ(Starting(lines, "box Confirm Class Delete: "), (std::vector<std::string>{question, question})) << all;

    auto reader = StartConsole("class-list-read", "follow R;etcomp R;dbhold;dbdump;shutdown");
    EXPECT_EQ(reader->WaitExit(kProgramWait), 0) << reader->Err();
    const std::vector<std::string> read = JournalLines("class-list-read");
    EXPECT_EQ(Starting(read, "etcomp R "), (std::vector<std::string>{"4 4 Gold 1004", "5 5 Teal2 1005"}))
        << ReadWholeFile(Journal("class-list-read"));
    // No placeholder was made for the run's classes.
    EXPECT_EQ(Starting(read, "dbdump "), (std::vector<std::string>{"9 Gold placeholder 4 D9 "}))
        << ReadWholeFile(Journal("class-list-read"));
}

// The database window's class list through the server: a new class is a placeholder that the
// competitor list never shows, counted 0, and deleting the class removes it; renaming a class of
// real competitors with a picture chosen makes a placeholder for the new name that keeps it, and
// renaming another one onto that name gives its placeholder the new picture (no second one); three
// database competitors dropped on a class row take it; deleting a class asks with the number of
// its real competitors (none for a class that only its placeholder holds) and deletes them; fast
// keyboard selection filters once, 100 ms after the last key, and a second class joins the
// filter. A second console reads the database back.
TEST_F(ConsolePagesProgramTest, TheDatabaseClassListSetsAndDeletesClassesThroughTheServer)
{
    const std::string script =
        "regdialogs;track T;event Ev T;dbcomp 1 A1 3001;dbcomp 2 A2 3002;dbcomp 3 A3 3003;dbcomp 4 A4 3004;"
        "dbcomp 5 A5 3005;dbcomp 6 A6 3006;dbcomp 7 A7 3007;dbcomp 8 A8 3008;"
        "dbclass 1 P;dbclass 2 P;dbclass 5 P placeholder;dbclass 3 Q;dbclass 6 R;dbclass 7 R;dbclass 8 S;dblist;"
        "cldb;cldump;"
        "dbrows 1 2 3;cldrop Q;cldump;clshot DatabaseClassList;clrows P;answer no;clcommand 33406;clrows Q;"
        "answer yes;clcommand 33406;clwait Q absent;cldump;"
        "cldialog Gold 4 ClassDialogNew;clcommand 33404;clwait Gold;cldump;dbshown;"
        "clrows Gold;answer yes;clcommand 33406;clwait Gold absent;"
        "clrows R;cldialog R2 5 ClassDialogModify;clcommand 33405;clwait R2;cldump;"
        "clrows S;cldialog R2 2;clcommand 33405;clwait S absent;"
        "clkey home down down;clkey shiftup;shutdown";
    auto console = StartConsole("db-classes", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("db-classes"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> lines = JournalLines("db-classes");
    EXPECT_EQ(Starting(lines, "box Confirm Class Delete: "),
              (std::vector<std::string>{"Delete the selected class(es)",
                                        "Delete the selected class(es)||This also deletes 3 competitor(s).",
                                        "Delete the selected class(es)"}))
        << all;
    const std::vector<std::string> rows = Starting(lines, "clrow ");
    // The new class counted 0 with its chosen picture; R2 with the chosen 5 over its CRC (1).
    EXPECT_TRUE(Has(rows, "Gold 4 0")) << all;
    EXPECT_TRUE(Has(rows, "R2 5 2")) << all;
    EXPECT_EQ(Starting(lines, "dbshown "), (std::vector<std::string>{"L4 L6 L7 L8"})) << all;
    // S's picture is its CRC (3).
    EXPECT_EQ(Starting(lines, "cldlg "), (std::vector<std::string>{"Create a new class||0|8 Image 1|0", "empty ok 0",
                                                                   "Modify Class|R|5|8 Image 1|1", "empty ok 0",
                                                                   "Modify Class|S|3|8 Image 1|1", "empty ok 0"}))
        << all;
    // The classes by then: none (competitor 4), P (its placeholder), R2. Three keys at once give one
    // filter on the third row, Shift+Up a second one with the row above.
    const auto keys = std::find(lines.begin(), lines.end(), "step clkey home down down");
    ASSERT_NE(keys, lines.end()) << all;
    EXPECT_EQ(Starting(std::vector<std::string>(keys, lines.end()), "clfilter "),
              (std::vector<std::string>{"R2", "wait 1", "P R2", "wait 1"}))
        << all;

    auto reader = StartConsole("db-classes-read", "dbhold;dbdump;shutdown");
    EXPECT_EQ(reader->WaitExit(kProgramWait), 0) << reader->Err();
    EXPECT_EQ(Starting(JournalLines("db-classes-read"), "dbdump "),
              (std::vector<std::string>{"4 ", "5 P placeholder 0 A5 ", "6 R2", "7 R2", "8 R2",
                                        " R2 placeholder 3 R2ClassCompetitor R2ClassCompetitorD"}))
        << ReadWholeFile(Journal("db-classes-read"));
}

// The competitor database window on a database of 300 through the server: "Show All" counts the
// same number three times; the search finds a last name in another case; a class selection
// that arrives while a search is shown waits for the next change of the selection; two classes
// show both, a class in another case none; an empty search shows all and still holds the class
// filter back; new competitors take the first selected class; the five key columns of the event
// search's view are never searched.
TEST_F(ConsolePagesProgramTest, TheCompetitorDatabaseWindowSearchesAndFiltersTheServersDatabase)
{
    const std::string script =
        "track T;event Ev T;event G T Ev;run Zulu G;follow Zulu;competitors Zulu 3;dbmany 300;cdb;cdbdump;"
        "cdbsearch mcSEARCH;cdbdump;cdbfilter Blue;cdbdump;cdbclasses Blue Red;cdbdump;cdbshot CompetitorDatabase;"
        "cdbtask 34001;cdbclasses red;cdbdump;cdbclasses;cdbtask 34001;"
        "cdbclasses Green;cdbsearch -;cdbdump;cdbfilter Green;cdbdump;cdbclasses Green;cdbdump;"
        "cdbview Ev;cdbsearch zulu;cdbdump;cdbsearch -;cdbdump;shutdown";
    auto console = StartConsole("db-window", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("db-window"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> lines = JournalLines("db-window");
    const auto count = [](int shown, int of) {
        return "You currently have " + std::to_string(of) + " competitors in your database (" + std::to_string(shown) +
               " of " + std::to_string(of) + " shown)";
    };
    // The label counts the rows as soon as they arrive.
    EXPECT_EQ(Starting(lines, "cdbcount "),
              (std::vector<std::string>{count(300, 300), count(6, 300), count(6, 300), count(200, 300), count(0, 300),
                                        count(300, 300), count(300, 300), count(100, 300), count(0, 3), count(3, 3)}))
        << all;
    const std::vector<std::string> shown = Starting(lines, "cdbshown");
    ASSERT_GE(shown.size(), 8u) << all;
    EXPECT_EQ(shown[1], " 50 100 150 200 250 300") << all;
    EXPECT_EQ(shown[2], shown[1]) << all;
    int blueAndRed = 0;
    for (int k = 1; k <= 300; ++k)
        blueAndRed += k % 3 != 1 ? 1 : 0;
    EXPECT_EQ(std::count(shown[3].begin(), shown[3].end(), ' '), blueAndRed) << all;
    EXPECT_EQ(shown[3].find(" 1 "), std::string::npos) << all;  // 1 is Green
    EXPECT_EQ(shown[4], "") << all;
    EXPECT_EQ(std::count(shown[7].begin(), shown[7].end(), ' '), 100) << all;
    // The editor's queue: a new database competitor with the first selected class, then none.
    EXPECT_EQ(Starting(lines, "dialog cardriver "),
              (std::vector<std::string>{"4:2147483648:0:Blue", "4:2147483648:0:"}))
        << all;
}

// The search ignores the case of every letter, not only of a to z: "lö1" finds the registration
// "LÖ1" and "LÖ1" finds "lö2".
TEST_F(ConsolePagesProgramTest, TheCompetitorSearchIgnoresTheCaseOfEveryLetter)
{
    auto console = StartConsole("db-search",
                                "track T;event Ev T;dbcomp 1 LÖ1 2001;dbcomp 2 lö2 2002;dbcomp 3 LO3 2003;cdb;"
                                "cdbsearch lö1;cdbdump;cdbsearch LÖ;cdbdump;cdbsearch Ö2;cdbdump;cdbsearch -;cdbdump;"
                                "shutdown");
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("db-search"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    EXPECT_EQ(Starting(JournalLines("db-search"), "cdbshown"), (std::vector<std::string>{" 1", " 1 2", " 2", " 1 2 3"}))
        << all;
}

// The database list through the server: Delete without a selection asks and deletes nothing;
// print names no competitors without a selection, the selected ones, and every shown row once a
// class placeholder (counted by the database, never shown) is there; edit queues the selected
// competitors and reset clears their transponders; the menu adds to the run
// with the group's question for a registration the run holds, without start positions; the drag
// texts; icon mode first, then report mode with its columns and the window's place, read back
// by a second console after a restart.
TEST_F(ConsolePagesProgramTest, TheDatabaseListDeletesPrintsAndAddsThroughTheServer)
{
    const std::string script =
        "track T;event Ev T;event G T Ev;run R G;follow R;competitors R 3;dbcomp 1 1 2001;dbcomp 11 D11 2011;"
        "dbcomp 12 D12 2012;dbcomp 13 D13 2013;cdb;cdbmode;cdbrows;answer yes;cdbcommand 33402;cdbcommand 33407;"
        "cdbrows 11 12;cdbcommand 33407;cdbdrag;cdbrows 11;cdbdrag;dbclass 13 Q placeholder;cdbrows;"
        "cdbcommand 33407;cdbrows 11 12;cdbcommand 33401;cdbrows 12;answer yes;cdbcommand "
        "33403;cdbrows;cdbmenu;cdbtarget R;cdbrows 1 11;cdbanswer 33409;etquestion yes;cdbmenu;"
        "until rlcomp R = 1 1 2001 0 = 11 D11 2011 0;"
        "cdbanswer 10001;cdbtask 34011;cdbcolumns lgHeader_No lgHeader_Last_Name lgHeader_Class;cdbmode;"
        "cdbmove 140 150;cdbshot DatabaseCompetitorList;cdbdestroy;shutdown";
    auto console = StartConsole("db-list", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("db-list"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> lines = JournalLines("db-list");
    EXPECT_EQ(Starting(lines, "box Confirm competitor delete: "),
              (std::vector<std::string>{"Delete the selected competitor(s)"}))
        << all;
    const std::vector<std::string> printed = Starting(lines, "dialog print UniqueID=");
    ASSERT_EQ(printed.size(), 3u) << all;
    EXPECT_EQ(printed[0], "2147483648 FilterCompetitors absent ClassFilter absent") << all;
    EXPECT_TRUE(
        std::regex_match(printed[1], std::regex("2147483648 FilterCompetitors=[0-9]+,[0-9]+ ClassFilter absent")))
        << all;
    EXPECT_TRUE(std::regex_match(printed[2],
                                 std::regex("2147483648 FilterCompetitors=[0-9]+,[0-9]+,[0-9]+ ClassFilter absent")))
        << all;
    EXPECT_EQ(Starting(lines, "cdbdrag "), (std::vector<std::string>{"Multiple competitors", "11  First L11"})) << all;
    const std::vector<std::string> menus = Starting(lines, "cdbpopup ");
    ASSERT_EQ(menus.size(), 3u) << all;
    // No target: no addition; with one, the run's.
    EXPECT_EQ(menus[0].rfind("33400:", 0), 0u) << all;
    EXPECT_EQ(menus[1].rfind("33409:Add competitor(s) to selected run:1:0 33400:", 0), 0u) << all;
    EXPECT_EQ(menus[2], "10000:Icons:1:1 10001:Details:1:0") << all;
    EXPECT_EQ(Starting(lines, "etq "),
              (std::vector<std::string>{
                  "Cannot add competitor to this group.|Car/Bike [1 First L1] is already in this group.||Update the "
                  "information?"}))
        << all;
    // Nothing numbers the run here: its competitors keep start position 0.
    const std::vector<std::string> added = {"1 1 2001 0", "2 2 1002 0", "3 3 1003 0", "11 D11 2011 0"};
    EXPECT_EQ(Starting(lines, "rlcomp R "), added) << all;
    const std::vector<std::string> modes = Starting(lines, "cdbmode ");
    ASSERT_EQ(modes.size(), 2u) << all;
    EXPECT_EQ(modes[0].rfind("icon", 0), 0u) << all;
    EXPECT_EQ(modes[1], "report lgHeader_No lgHeader_Last_Name lgHeader_Class") << all;

    // Both selected competitors go to the editor, as database competitors.
    EXPECT_TRUE(std::regex_match(Starting(lines, "dialog cardriver ").at(0),
                                 std::regex("1:2147483648:[0-9]+: 1:2147483648:[0-9]+:")))
        << all;

    auto reader = StartConsole(
        "db-list-read", "follow R;rlcomp R;dbhold;dbdump;etcomp Competitor_Database;cdb;cdbmode;cdbplace;shutdown");
    EXPECT_EQ(reader->WaitExit(kProgramWait), 0) << reader->Err();
    const std::string read = ReadWholeFile(Journal("db-list-read"));
    const std::vector<std::string> readLines = JournalLines("db-list-read");
    EXPECT_EQ(Starting(readLines, "rlcomp R "), added) << read;
    EXPECT_EQ(Starting(readLines, "dbdump "), (std::vector<std::string>{"1 ", "11 ", "12 ", "13 Q placeholder 0 D13 "}))
        << read;
    // 12's transponder reset, the others kept.
    EXPECT_EQ(Starting(readLines, "etcomp Competitor_Database "),
              (std::vector<std::string>{"1 1  2001", "11 D11  2011", "12 D12  0", "13 D13 Q 2013"}))
        << read;
    EXPECT_EQ(Starting(readLines, "cdbmode "), std::vector<std::string>{modes[1]}) << read;
    EXPECT_EQ(Starting(readLines, "cdbplace "), std::vector<std::string>{"140 150"}) << read;
}

// The local calendar day of a time, as the run dialog shows it.
std::string LocalDay(std::time_t at)
{
    std::tm local{};
    localtime_r(&at, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// The run dialog through the server: a new run in a group whose meeting starts next week takes
// that day; its type, short name, start method, first passing (the third entry only while the
// start is on the flag), a minimum lap of 00:00 (no value), the inverted red-flag clock box and an
// unchecked timeline are saved; "Apply and create another" makes a second run named "New run"
// with the same settings; checking every timeline again clears the ignored list; the template
// shows no Timelines tab and no apply-another, keeps its name and is stamped with today; Cancel
// creates nothing; a meeting that began yesterday gives today. A second console reads it back.
// The timing page's "Create a new run" makes the run in the group of the run it shows, not in the
// meeting the page has chosen; a run without a name is refused with its message and nothing is
// made. A second console reads the group's runs back.
TEST_F(ConsolePagesProgramTest, TheTimingPagesNewRunGoesIntoTheGroupAndNeedsAName)
{
    const std::string script =
        "regdialogs;track T;event Ev T;event G T Ev;run R1 G;tpevent Ev;tppick R1;tpwait R1;tpnewrun;"
        "rdset 0 11284 -;rdok;rdset 0 11284 Heat2;rdok;until rdnames G = R1|Heat2;shutdown";
    auto console = StartConsole("timing-new-run", script, {"127.0.0.1", "x"}, {{"RAVELO_TEST_TIMING_PAGE", "1"}});
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("timing-new-run"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> lines = JournalLines("timing-new-run");
    EXPECT_EQ(Starting(lines, "box "),
              (std::vector<std::string>{"Please check the run: Please fill in the name of the run."}))
        << all;
    EXPECT_EQ(Starting(lines, "rd closed").size(), 1u) << all;

    auto second = StartConsole("timing-new-run-read", "rdnames G;rdnames Ev;shutdown");
    EXPECT_EQ(second->WaitExit(kProgramWait), 0) << second->Err();
    const std::vector<std::string> got = JournalLines("timing-new-run-read");
    const std::string gotAll = ReadWholeFile(Journal("timing-new-run-read"));
    EXPECT_TRUE(Has(got, "rdnames G R1|Heat2")) << gotAll;
    EXPECT_TRUE(Has(got, "rdnames Ev ") || Has(got, "rdnames Ev")) << gotAll;
}

TEST_F(ConsolePagesProgramTest, TheRunDialogCreatesAndChangesRunsThroughTheServer)
{
    const std::time_t now = std::time(nullptr);
    const std::time_t nextWeek = now + 7 * 86400;
    const std::string script =
        "regdialogs;track T;rdtimeline T 0x100 Start;rdtimeline T 0x200 Split;event Ev T;event G T Ev;"
        "eventdate Ev " +
        std::to_string(nextWeek) + ";event Ev2 T;event G2 T Ev2;eventdate Ev2 " + std::to_string(now - 86400) +
        ";rdnew G;rdstate;rdshot run_dialog_general;rdset 0 11284 Heat1;rdset 0 11290 H1;rdset 0 11293 2;"
        "rdtab 1;rdset 1 11294 1;rdset 1 11301 2;rdfirst;rdset 1 11294 2;rdfirst;rdset 1 11283 0;"
        "rdset 1 11277 1;rdshot run_dialog_timing;rdtab 4;rdline 1 0;rdshot run_dialog_timelines;"
        "rdanother;rdstate;rdok;"
        "rdedit Heat1;rdstate;rdtab 4;rdline 1 1;rdset 0 11284 Heat1b;rdok;"
        "rddefaults;rdstate;rdshot run_dialog_template;rdok;"
        "rdnew G;rdset 0 11284 Dropped;rdcancel;"
        "rdnew G2;rdstate;rdcancel;until rdnames G = Heat1b|New run;until rddump Def@ult_Run_Properties = date=" +
        LocalDay(now) + ";shutdown";
    auto console = StartConsole("run-dialog", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("run-dialog"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> lines = JournalLines("run-dialog");
    const std::string today = LocalDay(now);
    const std::vector<std::string> states = Starting(lines, "rd tabs ");
    const std::vector<std::string> expected = {
        "General|Rezoze|Auto finish|Qualification Requirements|Timelines page 0 another 1 header Create a new run in G "
        "name New run 1 date " +
            LocalDay(nextWeek) + " 1",
        "General|Rezoze|Auto finish|Qualification Requirements|Timelines page 0 another 1 header Create a new run in G "
        "name New run 1 date " +
            LocalDay(nextWeek) + " 1 focus 11284",
        "General|Rezoze|Auto finish|Qualification Requirements|Timelines page 0 another 0 header Enter the run "
        "settings name Heat1 1 date " +
            LocalDay(nextWeek) + " 1",
        "General|Rezoze|Auto finish|Qualification Requirements page 0 another 0 header Enter the run settings name  0 "
        "date " +
            today + " 0",
        "General|Rezoze|Auto finish|Qualification Requirements|Timelines page 0 another 1 header Create a new run in "
        "G2 name New run 1 date " +
            today + " 1",
    };
    ASSERT_EQ(states.size(), expected.size()) << all;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(states[i].rfind(expected[i], 0), 0u) << i << ": " << states[i];
    EXPECT_EQ(Starting(lines, "rdfirst "),
              (std::vector<std::string>{"3 Counts as completed lap, calculates lap time from green flag",
                                        "2 Counts as completed lap"}))
        << all;
    EXPECT_EQ(Starting(lines, "rd closed").size(), 5u) << all;

    auto second =
        StartConsole("run-read", "rdnames G;rddump Heat1b;rddump New_run;rddump Def@ult_Run_Properties;shutdown");
    EXPECT_EQ(second->WaitExit(kProgramWait), 0) << second->Err();
    const std::vector<std::string> got = JournalLines("run-read");
    const std::string gotAll = ReadWholeFile(Journal("run-read"));
    EXPECT_TRUE(Has(got, "rdnames G Heat1b|New run")) << gotAll;
    const std::string settings =
        " group=G type=2 short=H1 start=s first=2 minlap=none timered=0 copy=1 deletered=0 ignored=";
    const std::vector<std::string> heat = Starting(got, "run Heat1b" + settings + "- date=" + LocalDay(nextWeek));
    const std::vector<std::string> other = Starting(got, "run New_run" + settings + "512 date=" + LocalDay(nextWeek));
    EXPECT_EQ(heat.size(), 1u) << gotAll;
    EXPECT_EQ(other.size(), 1u) << gotAll;
    const std::vector<std::string> stamped = Starting(got, "run Def@ult_Run_Properties ");
    ASSERT_EQ(stamped.size(), 1u) << gotAll;
    EXPECT_NE(stamped[0].find(" date=" + today), std::string::npos) << stamped[0];
}

// The group wizard makes a group and its runs through the server: Next stays shut while the name is
// empty; the runs are dated on the event's first day; two "Add Run" copies of a race are races named
// "New run"; "Advanced" edits a wizard run in place (nothing is sent) and its finish method reaches
// the created run; a deleted run is not made. An event of the same name that another client adds
// just before gets none of the runs. "Create another" opens a fresh wizard, whose group has no runs
// left. A second console reads it all back.
TEST_F(ConsolePagesProgramTest, TheGroupWizardMakesTheGroupAndItsRunsThroughTheServer)
{
    const std::time_t now = std::time(nullptr);
    const std::string script =
        "regdialogs;track T;event Ev T;eventdate Ev " + std::to_string(now + 3 * 86400) +
        ";gwshow Ev;gwstate;gwset 11097 -;gwstate;gwnext -;gwstate;gwset 11097 Heats;gwset 11098 Evening;"
        "gwshot group_wizard_general;gwnext;gwstate;"
        "gwrun type 2;gwrun add;gwrun add;gwstate;gwshot group_wizard_runs;"
        "gwrun sel 2;gwadv;rdstate;rdset 2 11280 3;rdset 2 11275 1800000000;rdset 2 11273 20;rdshot run_dialog_outside;"
        "rdok;rdnames Ev;gwrun sel 0;gwrun del;gwstate;"
        "gwrace Heats Ev;gwanother;gwshot group_wizard_finish;gwnext;"
        "gwstate;gwset 11097 Empty;gwnext;gwrun sel 0;gwrun del;gwnext;gwnext;"
        "event Old T;eventdate Old " +
        std::to_string(now - 86400) +
        ";gwshow Old;gwset 11097 Late;gwnext;gwnext;gwnext;until gwstate = gw none;"
        "until gwdump Late = runs New run/;until gwdump Heats = |New run/2/4/;shutdown";
    auto console = StartConsole("group-wizard", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("group-wizard"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> lines = JournalLines("group-wizard");
    const std::vector<std::string> states = Starting(lines, "gw page ");
    ASSERT_EQ(states.size(), 7u) << all;
    EXPECT_EQ(states[0].rfind("0 next 1 title Create a new group ", 0), 0u) << states[0];
    EXPECT_EQ(states[6].rfind("0 next 1 title Create a new group ", 0), 0u) << states[6];
    EXPECT_EQ(states[1].rfind("0 next 0 ", 0), 0u) << states[1];
    EXPECT_EQ(states[2].rfind("0 next 0 ", 0), 0u) << states[2];
    EXPECT_EQ(states[3].rfind("1 next 1 title Run(s) subtitle Enter the runs of the group Heats runs New run/", 0), 0u)
        << states[3];
    EXPECT_NE(states[4].find(" runs New run/Race|New run/Race|New run/Race"), std::string::npos) << states[4];
    EXPECT_NE(states[5].find(" runs New run/Race|New run/Race"), std::string::npos) << states[5];
    // The run dialog over a wizard run: an outside entry, and OK sends no run to the event.
    EXPECT_TRUE(Has(lines, "rdnames Ev ")) << all;
    EXPECT_EQ(Starting(lines, "gw closed").size(), 2u) << all;
    EXPECT_TRUE(Has(lines, "gw none")) << all;

    auto second =
        StartConsole("group-wizard-read", "until gwdump Late = runs New run/;gwdump Heats;gwdump Empty;shutdown");
    EXPECT_EQ(second->WaitExit(kProgramWait), 0) << second->Err();
    const std::vector<std::string> got = JournalLines("group-wizard-read");
    const std::string gotAll = ReadWholeFile(Journal("group-wizard-read"));
    const std::string day = LocalDay(now + 3 * 86400);
    const std::vector<std::string> heats = Starting(got, "gwdump Heats ");
    ASSERT_EQ(heats.size(), 2u) << gotAll;
    EXPECT_EQ(heats[0], "- runs -") << gotAll;
    EXPECT_EQ(heats[1].rfind("Evening runs New run/2/", 0), 0u) << heats[1];
    EXPECT_NE(heats[1].find("/" + day + "|New run/2/4/" + day), std::string::npos) << heats[1];
    EXPECT_TRUE(Has(got, "gwdump Empty - runs -")) << gotAll;
    // An event that began yesterday has its wizard runs dated today.
    const std::vector<std::string> late = Starting(got, "gwdump Late - runs New run/");
    ASSERT_EQ(late.size(), 1u) << gotAll;
    EXPECT_NE(late[0].find("/" + LocalDay(now)), std::string::npos) << late[0];
}

// A timeline ignored through "Advanced" on a wizard run is logged for the run that Finish makes, under
// its own id; a wizard cancelled after the same edit logs nothing.
TEST_F(ConsolePagesProgramTest, TheGroupWizardLogsIgnoredTimelinesForTheRunItMakes)
{
    const std::string script =
        "regdialogs;track T;rdtimeline T 5 Split;event Ev T;"
        "gwshow Ev;gwset 11097 Dropped;gwnext;gwrun sel 0;gwadv;rdtab 4;rdline 0 0;rdok;gwcancel;"
        "gwshow Ev;gwset 11097 Heats;gwnext;gwrun sel 0;gwadv;rdtab 4;rdline 0 0;rdok;gwnext;gwnext;"
        "rddump New_run Heats;logwait ignored 1;shutdown";
    auto console = StartConsole("group-wizard-log", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("group-wizard-log"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> lines = JournalLines("group-wizard-log");
    EXPECT_EQ(Starting(lines, "gw closed").size(), 2u) << all;
    const std::vector<std::string> dumped = Starting(lines, "run New_run group=Heats ");
    ASSERT_EQ(dumped.size(), 1u) << all;
    EXPECT_NE(dumped[0].find(" ignored=5 "), std::string::npos) << dumped[0];
    const std::vector<std::string> logged = Starting(lines, "log ");
    ASSERT_EQ(logged.size(), 1u) << all;
    EXPECT_NE(logged[0].find("Timeline 'Split' with ID 5 is ignored in run 'New run' with ID [0x"), std::string::npos)
        << logged[0];
    EXPECT_EQ(logged[0].find("[0x40000000]"), std::string::npos) << logged[0];
}

// The run schedule lists an event's runs by day and sends its changes through the server: a run
// pushed past midnight by "Apply Time And Reschedule Runs" shows under the next day, and only the
// later runs of that day move; Cancel sends nothing; Print sends the changes before it prints, and a
// second console reads them back. The exports: CSV with BOM and quotes, text with ".txt" added to a
// name without extension, HTML that xmllint takes; the stand-in opener gets the file; the console's
// current folder stays.
TEST_F(ConsolePagesProgramTest, TheRunScheduleReschedulesExportsAndPrintsThroughTheServer)
{
    const std::string bin = m_env.root + "/bin";
    const std::string opened = m_env.root + "/opened";
    std::filesystem::create_directories(bin);
    {
        std::ofstream opener(bin + "/xdg-open");
        opener << "#!/bin/sh\necho \"$1\" >> '" << opened << "'\n";
    }
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    // May 2027 in UTC, the consoles' zone here.
    const auto At = [](int day, int hour, int minute) {
        std::tm t{};
        t.tm_year = 127;
        t.tm_mon = 4;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        return std::to_string(timegm(&t));
    };
    const std::string out = m_env.root + "/exports";
    std::filesystem::create_directories(out);
    const std::string script =
        "regdialogs;track T;event Ev T;event G1 T Ev;event G2 T Ev;event Other T;event G3 T Other;"
        "run A G1;run B G2;run C G1;run D G2;run X G3;"
        "rundate A " +
        At(1, 9, 0) + ";rundate B " + At(1, 10, 0) + ";rundate C " + At(1, 23, 30) + ";rundate D " + At(2, 8, 0) +
        ";rundate X " + At(1, 9, 30) +
        ";"
        "schshow Ev;schrows;schshot run_schedule;schclick 2;schtime 10:30 all;schrows;schcancel;"
        "schshow Ev;schrows;schclick 1;schtime 08:00;schcwd;schexport;schfile " +
        out + "/plain 2;schexport;schfile " + out + "/sched.csv 1;schexport;schfile " + out +
        "/sched.html 3;schcwd;schprint;schclose;until rddump A = date=2027-05-01 08:00;shutdown";
    const std::map<std::string, std::string> env = {
        {"PATH", bin + ":" + std::getenv("PATH")}, {"TZ", "UTC0"}, {"LC_ALL", "C"}};
    auto console = StartConsole("schedule", script, {"127.0.0.1", "x"}, env);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("schedule"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> lines = JournalLines("schedule");
    const std::string before = "=05/01/27|09:00 G1 A|10:00 G2 B|23:30 G1 C|=05/02/27|08:00 G2 D";
    const std::vector<std::string> rows = Starting(lines, "schrows ");
    ASSERT_EQ(rows.size(), 3u) << all;
    EXPECT_EQ(rows[0], before);
    EXPECT_EQ(rows[1], "=05/01/27|09:00 G1 A|10:30 G2 B|=05/02/27|00:00 G1 C|08:00 G2 D");
    EXPECT_EQ(rows[2], before) << "Cancel sent the changes";
    const std::vector<std::string> folders = Starting(lines, "schcwd ");
    ASSERT_EQ(folders.size(), 2u) << all;
    EXPECT_EQ(folders[0], folders[1]);
    // Print sends the changes first (read back below), then prints the event.
    EXPECT_EQ(Starting(lines, "dialog print UniqueID=").size(), 1u) << all;
    EXPECT_TRUE(Has(lines, "sch closed 1")) << all;
    EXPECT_TRUE(Has(lines, "sch closed 2")) << all;

    const std::string csv = ReadWholeFile(out + "/sched.csv");
    const struct {
        std::string file;
        std::string starts;
        std::string holds;
    } exports[] = {
        {out + "/sched.csv", "\xEF\xBB\xBF\"#\",\"Time\",\"Group\",\"Name\"\r\n",
         "\"\",\"05/01/27\",\"\",\"\"\r\n\"\",\"08:00\",\"G1\",\"A\"\r\n\"\",\"10:00\",\"G2\",\"B\"\r\n"},
        {out + "/plain.txt", "#\tTime\tGroup\tName\r\n", "\t08:00\tG1\tA\r\n"},
        {out + "/sched.html", "", "Ev"},
    };
    for (const auto& e : exports) {
        const std::string text = ReadWholeFile(e.file);
        EXPECT_EQ(text.rfind(e.starts, 0), 0u) << e.file << ":\n" << text;
        EXPECT_NE(text.find(e.holds), std::string::npos) << e.file << ":\n" << text;
    }
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 7) << csv;
    EXPECT_EQ(std::system(("xmllint --html --noout '" + out + "/sched.html'").c_str()), 0);
    const std::vector<std::string> openedFiles = LinesOf(ReadWholeFile(opened));
    const std::vector<std::string> expectedOpened = {"file://" + out + "/plain.txt", "file://" + out + "/sched.csv",
                                                     "file://" + out + "/sched.html"};
    EXPECT_EQ(openedFiles, expectedOpened);

    ExpectRunDatesRead(
        "schedule-read",
        {{"A", "2027-05-01 08:00"}, {"B", "2027-05-01 10:00"}, {"C", "2027-05-01 23:30"}, {"X", "2027-05-01 09:30"}});
}

// The schedule sends only the start times the operator changed: a run that another console moves
// while the schedule is open keeps the other console's time when Close sends the operator's own
// change of another run.
TEST_F(ConsolePagesProgramTest, TheRunScheduleSendsOnlyTheTimesTheOperatorChanged)
{
    const auto At = [](int hour, int minute) {
        std::tm t{};
        t.tm_year = 127;
        t.tm_mon = 4;
        t.tm_mday = 1;
        t.tm_hour = hour;
        t.tm_min = minute;
        return std::to_string(timegm(&t));
    };
    const std::map<std::string, std::string> env = {{"TZ", "UTC0"}, {"LC_ALL", "C"}};
    // "rundate" commits B's time as another client would, while the schedule is open; the schedule
    // learns it only from the server.
    const std::string script = "regdialogs;track T;event Ev T;event G1 T Ev;run A G1;run B G1;rundate A " + At(9, 0) +
                               ";rundate B " + At(10, 0) + ";schshow Ev;schrows;rundate B " + At(11, 0) +
                               ";schclick 1;schtime 08:00;schclose;until rddump A = date=2027-05-01 08:00;shutdown";
    auto console = StartConsole("schedule-elsewhere", script, {"127.0.0.1", "x"}, env);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("schedule-elsewhere"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> lines = JournalLines("schedule-elsewhere");
    EXPECT_TRUE(Has(lines, "schrows =05/01/27|09:00 G1 A|10:00 G1 B")) << all;
    EXPECT_TRUE(Has(lines, "sch closed 1")) << all;
    ExpectRunDatesRead("schedule-elsewhere-read", {{"A", "2027-05-01 08:00"}, {"B", "2027-05-01 11:00"}});
}

// The copy-group wizard copies groups of another event through the server: the runs move from the
// source event's first day to the target's at the same time of day and come without their started
// state; competitors come with "Copy competitors", without transponders and drivers when reset, and
// a hidden one is left out. Page 2's boxes open as they were left. A same-named group that another
// client adds to the target just before gets nothing; Finish comes once every run has arrived. With
// "Merges", a merge over runs of the copied groups (also of two of them) comes onto the copied runs
// with its filters; one over a run of a group left behind or over another merge is named in the
// "Copy Merge Error" box instead. A second console reads the copies back.
TEST_F(ConsolePagesProgramTest, TheCopyGroupWizardCopiesGroupsRunsAndCompetitorsThroughTheServer)
{
    const auto At = [](int day, int hour, int minute) {
        std::tm t{};
        t.tm_year = 127;
        t.tm_mon = 4;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        return std::to_string(timegm(&t));
    };
    const std::string script = "regdialogs;track T;event Src T;eventdate Src " + At(1, 10, 0) +
                               ";event Dst T;eventdate Dst " + At(8, 18, 0) +
                               ";event SG1 T Src;event SG2 T Src;event SG3 T Src;run R1 SG1;run R2 SG1;run R3 SG2;"
                               "run R4 SG3;rundate R1 " +
                               At(1, 14, 0) + ";rundate R2 " + At(2, 9, 30) + ";rundate R3 " + At(1, 16, 0) +
                               ";stop R1;hold SG1;comp SG1 1 REG1 1001;comp SG1 2 REG2 1002,1003;comp SG1 3 REG3 1004;"
                               "pcorr SG1 3 hidden=1;"
                               "cgmerge MA SG1 R1:A R2;cgmerge MB SG1 R1 R3;cgmerge MC SG2 R3 R4;cgmerge MD SG2 R3 MA;"
                               "cgshow Dst;cgevent Src;gwnext;cgstate;cgbox 11058 1;cgbox 11064 1;gwcancel;"
                               "cgshow Dst;cgevent Src;gwstate;gwnext;cgstate;cgcheck SG1 SG2;cgbox 11060 1;"
                               "gwshot copy_group_select;"
                               "gwrace SG1 Dst;gwstate;gwnext;until gwstate = gw none;shutdown";
    auto console = StartConsole("copy-group", script, {"127.0.0.1", "x"}, {{"TZ", "UTC0"}});
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("copy-group"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> lines = JournalLines("copy-group");
    const std::vector<std::string> boxes = Starting(lines, "cg boxes ");
    const std::vector<std::string> expectedBoxes = {"0,0-,0 rows SG1|SG2|SG3", "1,1,0 rows SG1|SG2|SG3"};
    EXPECT_EQ(boxes, expectedBoxes) << all;
    const std::vector<std::string> states = Starting(lines, "gw page ");
    ASSERT_EQ(states.size(), 2u) << all;
    EXPECT_EQ(states[0].rfind("0 next 1 title Select an event ", 0), 0u) << states[0];
    EXPECT_EQ(states[1].rfind("2 ", 0), 0u) << states[1];
    EXPECT_EQ(Starting(lines, "cg closed").size(), 2u) << all;
    EXPECT_TRUE(Has(lines, "gw none")) << all;

    // The merges over runs of the copied groups only are copied onto the copies; the others are named.
    EXPECT_TRUE(Has(lines,
                    "box Copy Merge Error: The following merges are not copied because they consists of one "
                    "ore more runs that are in a different group.||MC|MD|"))
        << all;

    auto second = StartConsole("copy-group-read", "cghold Dst;cgdump Dst;cgmerges Dst;cgmerges Src;shutdown",
                               {"127.0.0.1", "x"}, {{"TZ", "UTC0"}});
    EXPECT_EQ(second->WaitExit(kProgramWait), 0) << second->Err();
    const std::string gotAll = ReadWholeFile(Journal("copy-group-read"));
    const std::vector<std::string> expected = {
        "SG1 runs - competitors -",
        "SG1 runs R1/2027-05-08 14:00/0|R2/2027-05-09 09:30/0 competitors 1/0/0|2/0/0",
        "SG2 runs R3/2027-05-08 16:00/0 competitors -",
    };
    EXPECT_EQ(Starting(JournalLines("copy-group-read"), "cgdump "), expected) << gotAll;
    const std::vector<std::string> merges = {
        "SG1 MA R1.Dst/3,A|R2.Dst/0 sum 3", "SG1 MB R1.Dst/0|R3.Dst/0 sum 3", "SG1 MA R1.Src/3,A|R2.Src/0 sum 3",
        "SG1 MB R1.Src/0|R3.Src/0 sum 3",   "SG2 MC R3.Src/0|R4.Src/0 sum 3", "SG2 MD R3.Src/0|?.?/0 sum 3",
    };
    EXPECT_EQ(Starting(JournalLines("copy-group-read"), "cgmerge "), merges) << gotAll;
}

// The quick merge wizard through the server: a new merge starts as "New merge" with the first type;
// a click on a group ticks its runs and unticks its merges, a click on a run (or on its box) toggles
// it alone; OK stays disabled without a name or a ticked run; "Least points" over two runs is
// committed as a points merge summed by class and number with the calculate request, the server
// calculates it over its three sources into one row per competitor, and a second console reads the
// stored definition. The tree follows a run added while the page is open. Cancel creates nothing.
TEST_F(ConsolePagesProgramTest, TheQuickMergeWizardCreatesAMergeThatTheServerCalculates)
{
    const std::string script =
        "track T;timelines T;event E T;event G1 T E;event G2 T E;run R1 G1 race;run R2 G1 race;run R3 G2;"
        "merge Old G1;"
        "follow R1;competitors R1 3;follow R2;competitors R2 3;"
        "mwquick G1;mwstate;gwshot merge_quick_new;mwclick G1;mwstate;mwclick R2;mwclick Old;mwstate;"
        "mwname -;mwstate;mwname Total;mwtype 3;mwtick R2;mwstate;gwshot merge_quick;gwnext;"
        "mwcalc Total;mwrows Total 3;"
        "mwquick G2;mwname Dropped;mwclick R3;mwstate;run R4 G2;mwclick R4;mwstate;gwcancel;journal 2 mw closed;"
        "shutdown";
    auto console = StartConsole("merge-quick", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("merge-quick"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> lines = JournalLines("merge-quick");
    const std::vector<std::string> expected = {
        "0 name New merge type Best lap time tree G1[R1,R2,Old]|G2[R3]",
        "1 name New merge type Best lap time tree G1*[R1*,R2*,Old]|G2[R3]",
        "1 name New merge type Best lap time tree G1*[R1*,R2,Old*]|G2[R3]",
        "0 name  type Best lap time tree G1*[R1*,R2,Old*]|G2[R3]",
        "1 name Total type Least points tree G1*[R1*,R2*,Old*]|G2[R3]",
        "1 name Dropped type Best lap time tree G1[R1,R2,Old,Total]|G2[R3*]",
        // A run another step adds while the page is open comes into the tree, and ticks as the others.
        "1 name Dropped type Best lap time tree G1[R1,R2,Old,Total]|G2[R3*,R4*]",
    };
    EXPECT_EQ(Starting(lines, "mw next "), expected) << all;
    EXPECT_EQ(Starting(lines, "mw closed").size(), 2u) << all;
    // The merged result: one row per competitor of the two runs, combined by number.
    EXPECT_TRUE(Has(lines, "mwrows 3")) << all;

    auto second = StartConsole("merge-quick-read", "mwxml Total;mwxml Dropped;shutdown");
    EXPECT_EQ(second->WaitExit(kProgramWait), 0) << second->Err();
    const std::vector<std::string> read = JournalLines("merge-quick-read");
    // Calculated by the server over the three sources: the request (2) answered with the calculated
    // mark (4).
    EXPECT_TRUE(
        Has(read,
            "mwxml Total kind 3 flags 4 live 0 sources R1,R2,Old <MERGE><RESULTS id=\"R1\"/><RESULTS id=\"R2\"/>"
            "<RESULTS id=\"Old\"/><COLLECTOR descending=\"0\" sameforall=\"0\" tiesolvertype=\"0\" "
            "duplicate=\"noclass\" method=\"sum\"/></MERGE>"))
        << ReadWholeFile(Journal("merge-quick-read"));
    EXPECT_TRUE(Has(read, "mwxml Dropped none"));
}

// The full merge wizard through the server: the method page switches to the points lists, the
// selection page adds a group's runs under one filter for all and then gives one run a class
// filter, the requirement page offers a points merge only the position with its preset, and the
// finish page commits and opens the next wizard. The stored text is read back by a second console;
// editing the merge shows what was stored, and Cancel there changes nothing.
TEST_F(ConsolePagesProgramTest, TheFullMergeWizardStoresFiltersRequirementAndBestXThroughTheServer)
{
    const std::string script =
        "track T;timelines T;event E T;event G1 T E;event G2 T E;run R1 G1 race;run R2 G1 race;run R3 G2;"
        "follow R1;competitors R1 3 A,B;follow R2;competitors R2 3 B,C;"
        "mwfull G1;mwpage;gwshot merge_full_method;mwcombo 16188 3;mwpage;gwshot merge_full_points;"
        "gwset 16171 Cup;gwnext;"
        "mwpage;mwadd G1;mwadd R1;until mwpage = 16177=R1 - G1/None,R2 - G1/None;mwcombo 16167 1;gwset 16182 1;gwset "
        "16161 2;mwpage;"
        "gwshot merge_full_select;mwicons;mwbox 16178 0;mwlist 1;mwcombo 16167 2;mwclasses C;mwclassicons;mwpage;"
        "gwshot merge_full_classes;gwnext;"
        "mwpage;mwcombo 16172 1;mwpage;gwset 16154 1;gwshot merge_full_requirement;gwnext;"
        "mwpage;mwbox 16156 1;mwbox 16183 1;gwshot merge_full_finish;gwnext;until gwstate = gw page 0;"
        "mwpage;gwcancel;mwcalc Cup;"
        "mwedit Cup;mwpage;gwnext;mwpage;gwnext;mwpage;gwcancel;journal 2 mw closed;shutdown";
    auto console = StartConsole("merge-full", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("merge-full"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> lines = JournalLines("merge-full");
    // Method, points method, selection empty, after the group and a run already there, one position
    // filter for all, R2's own class filter; requirement before and after the position (preset 30);
    // finish; the next wizard; then the stored merge edited.
    const std::vector<std::string> expected = {
        "Merge type next 1 16157=Best/3|16160=0|16171=New merge|16188=Best lap time/4",
        "Merge type next 1 12110=Ties solved by:|16157=Sum/5|16158=Last result/3|16171=New merge|16188=Least points/4",
        "Runs and merges next 0 16164=   E/2|16165=G1,R1,R2,G2,R3|16167=Everyone/5|16177=|16178=1|16179=Runs and "
        "merges of the event|16181=Combined",
        "Runs and merges next 1 16164=   E/2|16165=G1,R1,R2,G2,R3|16167=Everyone/5|16177=R1 - G1/None,R2 - "
        "G1/None|16178=1|16179=Runs and merges of the event|16181=Combined",
        "Runs and merges next 1 16161=2|16163=to|16164=   E/2|16165=G1,R1,R2,G2,R3|16167=Positions/5|16177=R1 - "
        "G1/Position,R2 - G1/Position|16178=1|16179=Runs and merges of the event|16181=Combined|16182=1|16185=From "
        "position",
        "Runs and merges next 1 16158=B,C*|16164=   E/2|16165=G1,R1,R2,G2,R3|16167=Classes/5|16177=R1 - "
        "G1/Position,R2 - G1/Class|16178=0|16179=Runs and merges of the event|16180=Classes to include|16181=Combined",
        "Qualification next 1 12112=One competitor is|16154=2|16155=Results that count:|16169=Number and "
        "class/15|16170=0|16172=No Qualification Requirements/2|16174=out of 2",
        "Qualification next 1 12112=One competitor is|16154=2|16155=Results that count:|16166=Not qualified "
        "from:|16169=Number and class/15|16170=0|16172=Maximum number of competitors/2|16173=30|16174=out of 2",
        "Finish next 1 16156=0|16168=1|16183=0",
        "Merge type next 1 16157=Best/3|16160=0|16171=New merge|16188=Best lap time/4",
        "Merge type next 1 12110=Ties solved by:|16157=Sum/5|16158=Last result/3|16171=Cup|16188=Least points/4",
        "Runs and merges next 1 16164=   E/2|16165=G1,R1,R2,Cup,G2,R3|16167=Everyone/5(off)|16177=R1 - "
        "G1/Position,R2 - G1/Class|16178=0|16179=Runs and merges of the event|16181=Combined",
        "Qualification next 1 12112=One competitor is|16154=1|16155=Results that count:|16166=Not qualified "
        "from:|16169=Number and class/15|16170=0|16172=Maximum number of competitors/2|16173=30|16174=out of 2",
    };
    EXPECT_EQ(Starting(lines, "mwpage "), expected) << all;
    EXPECT_EQ(Starting(lines, "mw closed").size(), 2u) << all;
    // The combined runs carry their pictures from the tree; each class its class picture (by the
    // CRC-32 of its name: B 1 green, C 7 teal).
    EXPECT_TRUE(Has(lines, "mwicons 2/2")) << all;
    EXPECT_TRUE(Has(lines, "mwclassicons B:54b127|C:009696")) << all;

    auto second = StartConsole("merge-full-read", "mwxml Cup;shutdown");
    EXPECT_EQ(second->WaitExit(kProgramWait), 0) << second->Err();
    // Calculated on request although the runs had no results yet (the box was ticked by hand).
    EXPECT_EQ(Starting(JournalLines("merge-full-read"), "mwxml Cup "),
              std::vector<std::string>{
                  "kind 3 flags 4 live 0 sources R1,R2 <MERGE><RESULTS id=\"R1\"><FILTER name=\"pos\" min=\"1\" "
                  "max=\"2\"/></RESULTS><RESULTS id=\"R2\"><FILTER name=\"field\" field=\"class\" value0=\"C\"/>"
                  "</RESULTS><COLLECTOR descending=\"0\" sameforall=\"0\" tiesolvertype=\"0\" duplicate=\"noclass\" "
                  "method=\"sum\" bestx=\"1\"><FILTER name=\"pos\" min=\"1\" max=\"29\" "
                  "keep_not_qualified=\"1\"/></COLLECTOR></MERGE>"})
        << ReadWholeFile(Journal("merge-full-read"));
    // A console that holds no run's competitors: the class tree fetches R2's classes itself, and a
    // new merge over Cup lists the classes of Cup's rows.
    auto classes =
        StartConsole("merge-full-classes",
                     "mwedit Cup;gwnext;mwlist 1;mwclassicons 2;gwshot merge_edit_classes;gwcancel;journal 1 mw closed;"
                     "mwfull G1;gwnext;mwadd Cup;mwcombo 16167 2;mwclassicons 1;gwcancel;journal 2 mw closed;shutdown");
    EXPECT_EQ(classes->WaitExit(kProgramWait), 0) << classes->Err();
    EXPECT_EQ(Starting(JournalLines("merge-full-classes"), "mwclassicons "),
              (std::vector<std::string>{"B:54b127|C:009696", "A:e6a014|B:54b127|C:009696"}))
        << ReadWholeFile(Journal("merge-full-classes"));
}

// The starting-grid wizard through the server on a finished race of three: the general page
// opens on the run of the grid, the options page offers the methods with a source tree, the
// finish page makes the grid in the race's order and Finish closes with the run kept; a second
// console reads the grid. Preset on the race's result, the wizard shows only its finish page and
// closes itself once the grid is written. A source that is not there leaves the finish page waiting
// only 10 s: then it says the grid was not made and Cancel closes it with nothing written.
TEST_F(ConsolePagesProgramTest, TheStartingGridWizardMakesAGridFromARaceThroughTheServer)
{
    const std::string script =
        "track T;timelines T;event E T;event G T E;run R G race;run Grid G;run Auto G;follow R;competitors R 3;"
        "running R;green R;passing R 2 10;passing R 1 11;passing R 3 12;passing R 2 20;passing R 1 21;"
        "passing R 3 22;stop R;"
        "sgwizard Grid;sgstate;gwshot starting_grid_general;gwnext;sgstate;gwshot starting_grid_options;"
        "sgcombo 1;sgstate;gwshot starting_grid_options_even_odd;sgcombo 0;sgselect 11185 R;"
        "gwshot starting_grid_options_source;gwnext;sgstate;gwshot starting_grid_finish;gwnext;sggrid Grid;"
        "sgwizard Auto R;sggrid Auto;until gwstate = gw none;"
        "run Lonely G;sgwizard Lonely 0x20000777;sgfailed;sgstate;gwshot starting_grid_failed;gwcancel;"
        "until gwstate = gw none;sgmarked Lonely;shutdown";
    auto console = StartConsole("starting-grid", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("starting-grid"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> lines = JournalLines("starting-grid");
    const std::vector<std::string> pages = Starting(lines, "sg page ");
    ASSERT_EQ(pages.size(), 5u) << all;
    EXPECT_EQ(pages[0].rfind("Run next 1 cancel 1 ", 0), 0u) << pages[0];
    EXPECT_NE(pages[0].find("Only use the competitors already in Grid"), std::string::npos) << pages[0];
    EXPECT_NE(pages[1].find("11181=On a result/6"), std::string::npos) << pages[1];
    EXPECT_NE(pages[1].find("11184=Result to use"), std::string::npos) << pages[1];
    EXPECT_EQ(pages[1].find("11186="), std::string::npos) << pages[1];
    EXPECT_NE(pages[2].find("11184=Odd places from:"), std::string::npos) << pages[2];
    EXPECT_NE(pages[2].find("11186=Even places from:"), std::string::npos) << pages[2];
    EXPECT_NE(pages[2].find("Grid by class(off)"), std::string::npos) << pages[2];
    EXPECT_EQ(pages[3].rfind("Starting grid next 1 cancel 0 ", 0), 0u) << pages[3];
    EXPECT_TRUE(Has(lines, "sg closed 1")) << all;
    EXPECT_EQ(Starting(lines, "sg closed preset").size(), 2u) << all;
    EXPECT_EQ(pages[4],
              "Starting grid next 0 cancel 1 11190=Results:|11193=The grid was not made: its source did not answer. "
              "Cancel closes the wizard.")
        << all;
    EXPECT_TRUE(Has(lines, "sgmarked Lonely ")) << all;
    // The race's order: 2 led both laps, then 1 and 3; no comment from a race.
    EXPECT_TRUE(Has(lines, "sggrid Grid 0 2@1/|1@2/|3@3/")) << all;
    EXPECT_TRUE(Has(lines, "sggrid Auto 0 2@1/|1@2/|3@3/")) << all;

    auto second = StartConsole("starting-grid-read", "sggrid Grid;shutdown");
    EXPECT_EQ(second->WaitExit(kProgramWait), 0) << second->Err();
    EXPECT_TRUE(Has(JournalLines("starting-grid-read"), "sggrid Grid 0 2@1/|1@2/|3@3/"))
        << ReadWholeFile(Journal("starting-grid-read"));
}

// The starting-grid editor through the server: start positions 1, 2, 5 and 17 with two unnumbered
// competitors load as 1, 2, two empty places, 5, the 11-place gap closed and the unnumbered last,
// and save as 1, 2, 5, 6, 7, 8; removing the competitor of an empty place removes nothing; an
// empty place is deleted; Invert Top reverses 3 entries, and with more than the grid all; a
// dropped entry and a comment go with the next save, with the notes and the additional data; the
// layout dialog stores the odd rows; the four prints hand over their templates and the run; header
// and footer choices come from every
// run. The editor's wizard task runs the wizard and opens the editor again. A second console reads
// the grid.
TEST_F(ConsolePagesProgramTest, TheStartingGridEditorRearrangesAndSavesAGridThroughTheServer)
{
    const std::string out = m_env.root + "/exports";
    std::filesystem::create_directories(out);
    const std::string script =
        "track T;event E T;event G T E;run A G;run B G;follow A;competitors A 6 X,Y;gepos A 1=1,2=2,3=5,4=17;"
        "runparam B StartingGridHeader Zeta;runparam B StartingGridFooter Omega;"
        "geopen A;gestate;geshot starting_grid_editor;geok;gerun A;"
        "geopen A;gecmd 34013 2;gestate;gecmd 34011 2;gestate;gecmd 34011 0;gestate;"
        "geinvert 3 starting_grid_invert;gestate;geinvert 99;gestate;gelayout 3 starting_grid_layout;paramwait OddRows "
        "3;"
        "gemove 0 4;gecomment 0 Pole;gestate;"
        "geprintpdf 34004 " +
        out +
        "/grid.pdf;geset 11164 HeatGrid;gedata 9;geprint 34004;geprint 34005;geprint 34006;geprint 34007;geok;"
        "gerun A HeatGrid;"
        "geopen A;gestate;geshot starting_grid_editor_saved;geexport " +
        out + "/grid.csv 1;geexport " + out + "/grid 2;geexport " + out +
        "/grid.html 3;gecmd 34014;until gwstate = gw page 0;sgstate;gwcancel;until gestate = ge rows 1:5/Pole;"
        "gecancel;journal 3 ge closed;shutdown";
    auto console = StartConsole("grid-editor", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("grid-editor"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> lines = JournalLines("grid-editor");
    const std::vector<std::string> states = Starting(lines, "ge rows ");
    // The additional data: none, every one of the data's 8 custom texts (the last one too), the class.
    const std::string data = " data None,Nat/State,Sponsor,Make,Hometown,Club,Model/Engine,Tires,E-mail,Class/";
    const std::string notes = " header Zeta/ footer Omega/" + data + "None title Starting Grid - G - A";
    const std::vector<std::string> expected = {
        "1:1|2:2|3:-|4:-|5:3|6:4|7:5|8:6" + notes,
        "1:1|2:2|3:-|4:-|5:3|6:4|7:5|8:6" + notes,
        "1:1|2:2|3:-|4:3|5:4|6:5|7:6" + notes,
        "1:1|2:2|3:-|4:3|5:4|6:5|7:6" + notes,
        "1:-|2:2|3:1|4:3|5:4|6:5|7:6" + notes,
        "1:6|2:5|3:4|4:3|5:1|6:2|7:-" + notes,
        "1:5/Pole|2:4|3:3|4:1|5:6|6:2|7:-" + notes,
        "1:5/Pole|2:4|3:3|4:1|5:6|6:2 header HeatGrid,Zeta/HeatGrid footer Omega/" + data +
            "Class title Starting "
            "Grid - G - A",
        "1:5/Pole|2:4|3:3|4:1|5:6|6:2 header HeatGrid,Zeta/HeatGrid footer Omega/" + data +
            "Class title Starting "
            "Grid - G - A",
    };
    EXPECT_EQ(states, expected) << all;
    const std::vector<std::string> runs = Starting(lines, "gerun A ");
    ASSERT_EQ(runs.size(), 2u) << all;
    EXPECT_EQ(runs[0], "header= footer= data=-1 1@1|2@2|3@5|4@6|5@7|6@8") << all;
    EXPECT_EQ(runs[1], "header=HeatGrid footer= data=1000 5@1/Pole|4@2|3@3|1@4|6@5|2@6") << all;
    // The first print went through the print template dialog and the preview into a PDF of the grid.
    EXPECT_EQ(Starting(lines, "ge printed ").size(), 1u) << all;
    std::string printed;
    ASSERT_EQ(RunCommand("pdftotext -layout '" + out + "/grid.pdf' - 2>&1", printed), 0) << printed;
    EXPECT_NE(printed.find("POLE POSITION"), std::string::npos) << printed;
    const std::vector<std::string> prints = Starting(lines, "ge print ");
    const std::string run = prints.empty() ? std::string() : prints[0].substr(prints[0].find(' ') + 1);
    EXPECT_EQ(prints, (std::vector<std::string>{"StartingGrid.PMT " + run, "StartingGridLandscape.PMT " + run,
                                                "StartingGridList.PMT " + run, "StartingGridReduced.PMT " + run}))
        << all;
    EXPECT_EQ(std::to_string(std::stoul(run.empty() ? "0" : run) & 0x40000000u), "1073741824") << all;
    // The export writes the list in the editor's order (the competitors have no names): CSV and
    // text hold only the list, the HTML page the run's headings, in the list's colours on white.
    const struct {
        const char* position;
        const char* number;
        const char* kind;
        const char* comment;
    } exported[] = {{"1", "5", "X", "Pole"}, {"2", "4", "Y", ""}, {"3", "3", "X", ""},
                    {"4", "1", "X", ""},     {"5", "6", "Y", ""}, {"6", "2", "Y", ""}};
    std::string csv = "\xEF\xBB\xBF\"Start Pos\",\"No\",\"Name\",\"Class\",\"Comment\"\r\n";
    std::string text = "Start Pos\tNo\tName\tClass\tComment\r\n";
    for (const auto& e : exported) {
        csv += std::string("\"") + e.position + "\",\"" + e.number + "\",\"\",\"" + e.kind + "\",\"" + e.comment +
               "\"\r\n";
        text += std::string(e.position) + "\t" + e.number + "\t\t" + e.kind + "\t" + e.comment + "\r\n";
    }
    EXPECT_EQ(ReadWholeFile(out + "/grid.csv"), csv);
    EXPECT_EQ(ReadWholeFile(out + "/grid.txt"), text);
    const std::string html = ReadWholeFile(out + "/grid.html");
    for (const char* part : {"<title>Starting grid of G A</title>", "<div class=\"headerbig\">E on T</div>",
                             "<div class=\"headersmall\">Starting grid of G - A</div>",
                             "{text-align: left; color: rgb(0, 0, 0); background-color: rgb(255, 255, 255);",
                             "{text-align: left; color: rgb(23, 145, 217); background-color: rgb(255, 255, 255);",
                             "<td class=\"s1l\">1</td>\r\n<td class=\"s2l\">5</td>"})
        EXPECT_NE(html.find(part), std::string::npos) << part << "\n" << html;
    EXPECT_EQ(html.find("background-color: rgb(0, 0, 0)"), std::string::npos) << html;
    EXPECT_EQ(std::system(("xmllint --html --noout '" + out + "/grid.html'").c_str()), 0);
    // The wizard task: the wizard on the run, then the editor again.
    EXPECT_EQ(Starting(lines, "sg page Run ").size(), 1u) << all;
    EXPECT_EQ(Starting(lines, "ge closed").size(), 3u) << all;

    auto second = StartConsole("grid-editor-read", "gerun A HeatGrid;shutdown");
    EXPECT_EQ(second->WaitExit(kProgramWait), 0) << second->Err();
    EXPECT_TRUE(Has(JournalLines("grid-editor-read"),
                    "gerun A header=HeatGrid footer= data=1000 "
                    "5@1/Pole|4@2|3@3|1@4|6@5|2@6"))
        << ReadWholeFile(Journal("grid-editor-read"));
}

// What an operator types into the qualification value, its top count and the finish laps: a
// number is stored as typed (a decimal comma too), anything else is refused on its page with the
// focus on the field, and Cancel then stores nothing.
TEST_F(ConsolePagesProgramTest, TheRunDialogStoresTypedNumbersAsTypedAndRefusesTheRest)
{
    struct Case {
        const char* type;   // run type index
        const char* page;   // 2 auto finish, 3 qualification
        const char* edits;  // "control value" pairs on that page, after the method or criterion
        const char* focus;  // the refused field, or nullptr when stored
        const char* stored;
    } cases[] = {
        {"2", "3", "11287 3;11288 1O", "11288", nullptr},
        {"2", "3", "11287 3;11288 ten", "11288", nullptr},
        {"2", "3", "11287 3;11288 -5", "11288", nullptr},
        {"2", "3", "11287 3;11288 12", nullptr, " qtype=7 qvalue=12"},
        {"0", "3", "11287 1;11288 107,5", nullptr, " qtype=2 qvalue=107.5"},
        {"0", "3", "11287 1;11288 1e999", "11288", nullptr},
        {"0", "3", "11287 2;11288 105,5;11298 x", "11298", nullptr},
        {"2", "2", "11280 5;11273 -5", "11273", nullptr},
        {"2", "2", "11280 5;11273 12", nullptr, " finish=5 racetime=none laps=12"},
    };
    std::string script = "regdialogs;track T;event Ev T;event G T Ev;";
    std::string read = "";
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string name = "Typed" + std::to_string(i);
        script += "rdnew G;rdset 0 11284 " + name + ";rdset 0 11293 " + c.type + ";";
        std::string edits = c.edits;
        for (size_t at = 0; at != std::string::npos;) {
            const size_t end = edits.find(';', at);
            script += std::string("rdset ") + c.page + " " + edits.substr(at, end - at) + ";";
            at = end == std::string::npos ? end : end + 1;
        }
        script += c.focus != nullptr ? "rdok;rdstate;rdcancel;" : "rdok;";
        if (c.stored != nullptr)
            read += "rddump " + name + ";";
    }
    auto console = StartConsole("run-typed", script + "until rdnames G = Typed8;shutdown");
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("run-typed"));
    const std::vector<std::string> refused = Starting(JournalLines("run-typed"), "rd tabs ");
    auto reader = StartConsole("run-typed-read", read + "rdnames G;shutdown");
    EXPECT_EQ(reader->WaitExit(kProgramWait), 0) << reader->Err();
    const std::vector<std::string> got = JournalLines("run-typed-read");
    const std::string gotAll = ReadWholeFile(Journal("run-typed-read"));
    size_t nextRefusal = 0;
    std::string names;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string name = "Typed" + std::to_string(i);
        SCOPED_TRACE(name + " " + c.edits);
        if (c.focus != nullptr) {
            ASSERT_LT(nextRefusal, refused.size()) << all;
            EXPECT_NE(refused[nextRefusal].find(std::string(" page ") + c.page + " "), std::string::npos)
                << refused[nextRefusal];
            EXPECT_NE(refused[nextRefusal].find(std::string(" focus ") + c.focus), std::string::npos)
                << refused[nextRefusal];
            ++nextRefusal;
            continue;
        }
        names += (names.empty() ? "" : "|") + name;
        const std::vector<std::string> found = Starting(got, "run " + name + " ");
        ASSERT_EQ(found.size(), 1u) << gotAll;
        EXPECT_NE(found[0].find(c.stored), std::string::npos) << found[0];
    }
    EXPECT_EQ(nextRefusal, refused.size()) << all;
    EXPECT_TRUE(Has(got, "rdnames G " + names)) << gotAll;
}

// The run dialog's finish and qualification pages through the server: a race "time or laps" with
// 30:00 and 20 laps; a race time of 0 and individual laps of 0 are refused on the Auto finish tab
// with the focus there, and Cancel then creates nothing; single-competitor qualifying with 0 laps
// is saved with its flag and a staggered start, and disables the criteria; race to qualifying
// resets the finish and changes the criteria, practice to qualifying keeps them; 105.5 of the top
// 5 is stored as 5105.5 and shown back; a percentage of 1000 is refused; "Maximum number of
// competitors" fills in 10.
TEST_F(ConsolePagesProgramTest, TheRunDialogFinishAndQualificationPagesSaveThroughTheServer)
{
    const std::string script =
        "regdialogs;track T;event Ev T;event G T Ev;"
        "rdnew G;rdset 0 11284 Race1;rdset 0 11293 2;rdtab 2;rdset 2 11280 3;rdset 2 11275 1800000000;"
        "rdset 2 11273 20;rdfin;rdshot run_dialog_finish;rdok;"
        "rdnew G;rdset 0 11284 Zero;rdset 0 11293 2;rdset 2 11280 4;rdset 2 11275 0;rdtab 0;rdok;rdstate;"
        "rdset 2 11280 5;rdset 2 11273 0;rdtab 0;rdok;rdstate;rdcancel;"
        "rdnew G;rdset 0 11284 Single;rdset 0 11293 1;rdset 2 11280 4;rdset 2 11273 0;rdfin;rdok;"
        "rdnew G;rdset 0 11293 2;rdset 2 11280 3;rdset 3 11287 3;rdqual;rdset 0 11293 1;rdfin;rdqual;"
        "rdset 0 11293 0;rdset 3 11287 2;rdset 3 11288 105.5;rdset 3 11298 5;rdset 0 11293 1;rdqual;rdtab 3;"
        "rdshot run_dialog_qualification;rdset 0 11284 Quali;rdok;"
        "rdedit Quali;rdqual;rdset 3 11288 1000;rdok;rdstate;rdcancel;"
        "rdnew G;rdset 3 11287 4;rdqual;rdset 3 11287 3;rdqual;rdcancel;"
        "rdedit Single;rdqual;rdfin;rdcancel;until rdnames G = Race1|Single|Quali;until rddump Quali = qvalue=5105.5;"
        "shutdown";
    auto console = StartConsole("run-pages", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("run-pages"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> lines = JournalLines("run-pages");
    EXPECT_EQ(Starting(lines, "rdfin "),
              (std::vector<std::string>{"7 value 4 conj or countdown 1", "5 value 258 conj - countdown 0",
                                        "5 value 0 conj - countdown 0", "5 value 258 conj - countdown 0"}))
        << all;
    EXPECT_EQ(Starting(lines, "rdqual "), (std::vector<std::string>{
                                              "6 crit 7 enabled 1 value 30 1 top  0 picker 0",
                                              "5 crit 0 enabled 1 value  0 top  0 picker 0",
                                              "5 crit 3 enabled 1 value 105.5 1 top 5 1 picker 0",
                                              "5 crit 3 enabled 1 value 105.5 1 top 5 1 picker 0",
                                              "5 crit 1 enabled 1 value 10 1 top  0 picker 0",
                                              "5 crit 4 enabled 1 value  0 top  0 picker 1",
                                              "5 crit 0 enabled 0 value  0 top  0 picker 0",
                                          }))
        << all;
    // The refusals stay on their page with the focus on the offending control.
    const std::vector<std::string> refused = Starting(lines, "rd tabs ");
    ASSERT_EQ(refused.size(), 3u) << all;
    EXPECT_NE(refused[0].find(" page 2 "), std::string::npos) << refused[0];
    EXPECT_NE(refused[0].find(" focus 11275"), std::string::npos) << refused[0];
    EXPECT_NE(refused[1].find(" focus 11273"), std::string::npos) << refused[1];
    EXPECT_NE(refused[2].find(" page 3 "), std::string::npos) << refused[2];
    EXPECT_NE(refused[2].find(" focus 11288"), std::string::npos) << refused[2];

    auto second = StartConsole("run-pages-read", "rdnames G;rddump Race1;rddump Single;rddump Quali;shutdown");
    EXPECT_EQ(second->WaitExit(kProgramWait), 0) << second->Err();
    const std::vector<std::string> got = JournalLines("run-pages-read");
    const std::string gotAll = ReadWholeFile(Journal("run-pages-read"));
    EXPECT_TRUE(Has(got, "rdnames G Race1|Single|Quali")) << gotAll;
    const struct {
        const char* name;
        const char* start;
        const char* tail;
    } expected[] = {
        {"Race1", " start=g ", " finish=4 racetime=1800000000 laps=20 single=0 qtype=0 qvalue=0"},
        {"Single", " start=s ", " finish=0 racetime=none laps=none single=1 qtype=0 qvalue=0"},
        {"Quali", " start=g ", " finish=0 racetime=none laps=none single=0 qtype=3 qvalue=5105.5"},
    };
    for (const auto& e : expected) {
        const std::vector<std::string> found = Starting(got, std::string("run ") + e.name + " ");
        ASSERT_EQ(found.size(), 1u) << e.name << "\n" << gotAll;
        EXPECT_NE(found[0].find(e.start), std::string::npos) << found[0];
        EXPECT_NE(found[0].find(e.tail), std::string::npos) << found[0];
    }
}

}  // namespace
}  // namespace ravelo::test

namespace ravelo::test {
namespace {

// The finish camera through the console against the test camera server on 127.0.0.5, beside a
// live race at RaveloServer: the stored address links at start, the proxy binds to module 521,
// the hello's boxes and date data arrive, and frames with PNG, JPEG, GIF and BMP images, events
// and a start pulse come back for the console's requests. The hello names another address than
// the link's; the link's is what the console stores.
TEST_F(ConsolePagesProgramTest, TheConsoleFollowsTheCameraServerAndReceivesItsFrames)
{
    const std::string images = m_env.root + "/camera";
    std::filesystem::create_directories(images);
    for (const char* kind : {"png", "jpg", "gif", "bmp"}) {
        std::string output;
        ASSERT_EQ(
            RunCommand("convert -size 400x100 gradient:red-blue '" + images + "/frame." + kind + "' 2>&1", output), 0)
            << output;
    }
    const std::string port = std::to_string(m_env.kernelPort - 88 + 4 * 9);
    ScriptPeer camera({"/usr/bin/env", "python3", std::string(RAVELO_SOURCE_DIR) + "/tests/timingpage/camera_server.py",
                       "127.0.0.5", port, "--images", images, "--script", "claimed-address"});
    ASSERT_EQ(camera.ReadLine(), "listening");
    WriteProfile("[CameraServer]\nIPAddress=" + std::to_string(0x0500007F) + "\n");
    constexpr int64_t kBase = 1'700'000'000'000'000;
    auto console = StartConsole(
        "camera",
        "track Sim;timelines Sim;event Sim Sim;run Race Sim race;follow Race;competitors Race 2;running Race;"
        "green Race;passing Race 1 61.0;passing Race 2 62.0;camwait 2;camstored;camframes " +
            std::to_string(kBase + 250'000) + ";camevents " + std::to_string(kBase) + ";campulse " +
            std::to_string(kBase + 300'000) + ";shutdown");
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("camera"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const auto lines = JournalLines("camera");
    EXPECT_TRUE(Has(lines, "camera connected TestCamera value 1 boxes Finish,Backup dates 1")) << all;
    EXPECT_TRUE(Has(lines, "camera stored 127.0.0.5")) << all;
    EXPECT_EQ(Starting(lines, "camera frame "),
              (std::vector<std::string>{"1 type 4 image 400x100 lines 400", "2 type 1 image 400x100 lines 400",
                                        "3 type 3 image 400x100 lines 400", "4 type 0 image 400x100 lines 400"}))
        << all;
    EXPECT_TRUE(Has(lines, "camera events 3")) << all;
    EXPECT_TRUE(Has(lines, "camera pulse " + std::to_string(kBase + 200'000))) << all;
    // The console's hello named its own address and the protocol value.
    const std::string hello = camera.WaitLine("got 0 ", std::chrono::seconds(1));
    EXPECT_EQ(hello.substr(hello.size() - 8), "00000301") << hello;
}

// Without a stored address the console finds the test camera server through discovery on the
// loopback broadcast and links to the address and port it announced.
TEST_F(ConsolePagesProgramTest, TheConsoleFindsTheCameraServerThroughDiscovery)
{
    const std::string port = std::to_string(m_env.kernelPort - 88 + 4 * 9);
    ScriptPeer camera({"/usr/bin/env", "python3", std::string(RAVELO_SOURCE_DIR) + "/tests/timingpage/camera_server.py",
                       "127.0.0.6", port, "--discovery", std::to_string(m_env.discoveryPort)});
    ASSERT_EQ(camera.ReadLine(), "listening");
    auto console = StartConsole("camera-found", "camfind;camwait 2;camstored;shutdown");
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("camera-found"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const auto lines = JournalLines("camera-found");
    EXPECT_TRUE(Has(lines, "camera found CameraPC port " + port)) << all;
    EXPECT_TRUE(Has(lines, "camera connected TestCamera value 1 boxes Finish,Backup dates 1")) << all;
    EXPECT_TRUE(Has(lines, "camera stored 127.0.0.6")) << all;
}

// The passing photo of a live race at RaveloServer: the photo window shows the camera's frames
// for the run's first passing, and a time confirmed on it comes back from the server as the
// passing's correction.
TEST_F(ConsolePagesProgramTest, APassingPhotoCorrectionReachesTheServer)
{
    const std::string images = m_env.root + "/camera";
    std::filesystem::create_directories(images);
    for (const char* kind : {"png", "jpg", "gif", "bmp"}) {
        std::string output;
        ASSERT_EQ(
            RunCommand("convert -size 400x100 gradient:red-blue '" + images + "/frame." + kind + "' 2>&1", output), 0)
            << output;
    }
    const std::string port = std::to_string(m_env.kernelPort - 88 + 4 * 9);
    ScriptPeer camera({"/usr/bin/env", "python3", std::string(RAVELO_SOURCE_DIR) + "/tests/timingpage/camera_server.py",
                       "127.0.0.7", port, "--images", images, "--script", "any-time"});
    ASSERT_EQ(camera.ReadLine(), "listening");
    WriteProfile("[CameraServer]\nIPAddress=" + std::to_string(0x0700007F) + "\n");
    auto console =
        StartConsole("camera-photo",
                     "track Sim;timelines Sim;event Sim Sim;run Race Sim race;follow Race;competitors Race 2;"
                     "running Race;green Race;passing Race 1 61.0;camwait 2;camphoto Race;"
                     "camshot CameraPassingPhoto;camcorrect Race 25000;shutdown");
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("camera-photo"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const auto lines = JournalLines("camera-photo");
    EXPECT_TRUE(Has(lines, "camera photo of 1 frames 4")) << all;
    EXPECT_TRUE(Has(lines, "camera corrected 1 by 25000")) << all;

    // On the timing page the details window of that passing enables its picture button once the
    // camera has frames of it, and the button opens the passing photo.
    auto details =
        StartConsole("camera-details", "follow Race;tpwait Race;tplistwait 2;tpcmd 34016 1;camdetails;shutdown",
                     {"127.0.0.1", "x"}, {{"RAVELO_TEST_TIMING_PAGE", "1"}});
    EXPECT_EQ(details->WaitExit(kProgramWait), 0) << details->Err();
    const std::string detailed = ReadWholeFile(Journal("camera-details"));
    EXPECT_EQ(detailed.find("timeout"), std::string::npos) << detailed;
    EXPECT_TRUE(Has(JournalLines("camera-details"), "camera details of 1 button enabled")) << detailed;
    EXPECT_TRUE(Has(JournalLines("camera-details"), "camera details photo of 1 frames 4")) << detailed;

    // A race over one lap that competitor 1 finished alone: the finish window lists it and shows
    // its finish without a click.
    auto finish = StartConsole("camera-finish",
                               "follow Race;finish Race 1;passing Race 1 120.0;passing Race 1 180.0;"
                               "camfinish Race;camshot CameraFinishPhotos;shutdown");
    EXPECT_EQ(finish->WaitExit(kProgramWait), 0) << finish->Err();
    const std::string finished = ReadWholeFile(Journal("camera-finish"));
    EXPECT_TRUE(Has(JournalLines("camera-finish"), "camera finish of 1 listed 1")) << finished;
}

// While module 3's appliance link allows changes, the run control's manual passing goes to the
// appliance as a manual event and comes back to the server as the run's manual row; deleting it in
// the passing list changes the event on the appliance, and a second client reads the row deleted.
TEST_F(ConsolePagesProgramTest, ManualPassingsGoThroughTheApplianceWhileItsLinkAllowsChanges)
{
    TestCertificates certificates;
    TestAppliance appliance{certificates};
    ASSERT_TRUE(appliance.Started());
    ASSERT_TRUE(appliance.Command(
        R"({"cmd": "config", "accounts": {"operator": {"password": "pw", "level": 10}}, "time_offset_us": )" +
        std::to_string(TestAppliance::RealClockOffsetUs()) +
        R"(, "on_bound": [{"cmd": "am_greet"}, {"cmd": "hm_start"}]})"));
    ASSERT_TRUE(appliance.Command(R"({"cmd": "am_setups", "setups": [{"id": 5, "description": "Track",
        "timezoneid": "UTC"}], "active": 5})"));
    m_server->Signal(SIGTERM);
    ASSERT_EQ(m_server->WaitExit(kProgramWait), 0);
    std::filesystem::create_directories(m_env.DataFolder() + "Config");
    WriteWholeFile(m_env.DataFolder() + "Config/Server.xml",
                   "<?xml version=\"1.0\"?>\r\n<Kernel><KORConnection>enabled</KORConnection></Kernel>\r\n");
    ASSERT_EQ(StartServerListening(m_env, m_server, "server-appliance", {},
                                   {{"TZ", "UTC0"}, {"QUELTO_CA_FILE", certificates.CaFile()}}),
              ServerStart::kListening)
        << m_server->Out() << m_server->Err();

    std::unique_ptr<ScriptPeer> client = StartDecoderClient(m_env);
    ASSERT_NE(client, nullptr);
    ASSERT_FALSE(client->WaitLine("MODULE3 UP", kProgramWait).empty());
    ConnectAppliance(*client, appliance.Port(), "operator", "pw", 1);
    const std::string streaming = "got " + std::to_string(DM_CONNECTION_STATE) + " 05000000";
    ASSERT_FALSE(client->WaitLine(streaming, kProgramWait).empty());

    auto console =
        StartConsole("timing-appliance",
                     "track Sim;timelines Sim;event Sim Sim;run Race Sim race;follow Race;competitors Race 2;"
                     "running Race;tpwait Race;green Race;dmallow;tpinsert;tplistwait 2;tpcmd 34000 1;"
                     "laprows Race 2 k4d0i0 k3d1i0;"
                     "tpshot TimingApplianceManual;shutdown",
                     {"127.0.0.1", "x"}, {{"RAVELO_TEST_TIMING_PAGE", "1"}});
    // The appliance gets the new event, then its change with the deleted flag (the operator's
    // kind byte kept); each comes back to the clients as 340.
    const auto added = appliance.WaitFrame(0x3002F);
    ASSERT_TRUE(added.has_value()) << ReadWholeFile(Journal("timing-appliance")) << console->Err();
    const auto changed = appliance.WaitFrame(0x30030);
    ASSERT_TRUE(changed.has_value()) << ReadWholeFile(Journal("timing-appliance")) << console->Err();
    EXPECT_EQ((*changed)["body"].asString().substr(96, 8), "01000001") << (*changed)["body"].asString();
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("timing-appliance"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    EXPECT_TRUE(Has(JournalLines("timing-appliance"), "dmallow 1")) << all;
    ASSERT_FALSE(client->WaitLine("got " + std::to_string(DM_MANUAL_EVENT) + " ", kProgramWait).empty());
    ASSERT_FALSE(client->WaitLine("got " + std::to_string(DM_MANUAL_EVENT) + " ", kProgramWait).empty());

    // The green flag and the manual row (kind 3), deleted.
    auto reader = StartConsole("timing-appliance-read", "laprows Race 2;shutdown");
    EXPECT_EQ(reader->WaitExit(kProgramWait), 0) << reader->Err();
    const std::string readAll = ReadWholeFile(Journal("timing-appliance-read"));
    EXPECT_TRUE(Has(JournalLines("timing-appliance-read"), "laprows Race k4d0i0 k3d1i0")) << readAll;
}

// The club transponder dialogs through the server. The editor adds two with Next and OK; the text
// import takes the file's lines as a table of cases (each line's outcome below), also a CR LF file
// with a byte-order mark and a trailing blank line without a message; the binary import (written by Python from the
// record layout) skips what it may not take. An edit moves a translation to another transponder;
// a transponder or short number of another translation is refused with its warning. Five selected
// rows go as five deletions. The exports follow the extension rules, an empty store gives an empty
// file, and the process's folder never changes. A second console reads the store back.
TEST_F(ConsolePagesProgramTest, TheClubTransponderDialogsImportEditAndDeleteThroughTheServer)
{
    const std::string dir = m_env.root + "/tx";
    std::filesystem::create_directories(dir);
    WriteWholeFile(dir + "/crlf.txt", std::string("\xEF\xBB\xBF") + "C2\t21000\r\nC3\t21001\r\n\r\n");
    const struct {
        const char* line;
        const char* outcome;  // what the line leaves in the store, or why it is refused
    } lines[] = {
        {"A1\t20000\r\n", "A1=20000"},
        {"SIXSIX\t20001\n", "six characters"},
        {"L100\t100\n", "below 16384"},
        {"NOTAB\n", "no tab"},
        {"TAB\t\n", "no number"},
        {"0\t20002\n", "short number 0"},
        {"OLD\t20003\n", "the store's short number: skipped"},
        {"NEW\t30001\n", "the store's transponder: skipped"},
        {"A1\t20004\n", "the file's own short number again: reported"},
        {"B2\t20000\n", "the file's own transponder again: reported"},
        {"Q7\t20005", "Q7=20005 (no final line feed)"},
    };
    std::string text;
    for (const auto& l : lines)
        text += l.line;
    WriteWholeFile(dir + "/lines.txt", text);
    std::string output;
    // Two bytes, the count (6, one more than there are), then number and transponder per record.
    ASSERT_EQ(RunCommand("python3 -c \"import struct,sys;sys.stdout.buffer.write(b'\\x01\\x00'+struct.pack('<i',6)+"
                         "b''.join(struct.pack('<iI',n,t) for n,t in ((55,22000),(12345,22001),(0,22002),(66,100),"
                         "(55,22003))))\" > '" +
                             dir + "/records.bin'",
                         output),
              0)
        << output;
    const std::string script =
        "regdialogs;txshow;txshot TranslationsDialogEmpty;schcwd;"
        "txcommand 34007;txfile " +
        dir +
        "/empty 1;"
        "txcommand 34003;txeditor;txfill 30000 OLD;txeditshot TranslationDialog;txnext;"
        "txfill 30001 X9;txok;txwait 2;"
        "txcommand 34006;txfile " +
        dir + "/crlf.txt 1;txwait 4;txstore;txcommand 34006;txfile " + dir +
        "/lines.txt 1;txwait 6;txstore;"
        "txcommand 34006;txfile " +
        dir +
        "/records.bin 2;txwait 7;txrows;txshot TranslationsDialog;"
        "txselect;txmenu;txselect A1;txmenu;txselect A1 Q7;txmenu;"
        "txselect A1;txcommand 34004;txeditor;txfill 20010 A1;txok;"
        "txselect Q7;txcommand 34004;txeditor;txfill 30000 Q7;txok;txcancel;"
        "txcommand 34003;txeditor;txfill 23000 OLD;txok;txfill 0 Z;txok;txfill 23000 0;txok;"
        "txcancel;until txstore = A1=20010;txdeleted;"
        "txcommand 34007;txfile " +
        dir + "/plain 1;txcommand 34007;txfile " + dir + "/CAPS.TXT 1;txcommand 34007;txfile " + dir +
        "/keep.txt.bak 1;schcwd;"
        "txselect C2 C3 55 Q7 X9;txcommand 34005;txwait 2;txdeleted;txclose;shutdown";
    auto console = StartConsole("translations", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("translations"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> journal = JournalLines("translations");
    const std::vector<std::string> stores = Starting(journal, "txstore");
    ASSERT_EQ(stores.size(), 3u) << all;
    EXPECT_EQ(stores[0], " C2=21000 C3=21001 OLD=30000 X9=30001");
    EXPECT_EQ(stores[1], " A1=20000 Q7=20005 C2=21000 C3=21001 OLD=30000 X9=30001") << text;
    EXPECT_EQ(stores[2], " Q7=20005 A1=20010 C2=21000 C3=21001 55=22000 OLD=30000 X9=30001");
    // One import message, for lines.txt alone.
    const std::string importBox = "box Import competitor error: One or more competitors are not imported.";
    const auto box = std::find(journal.begin(), journal.end(), importBox);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), importBox), 1) << all;
    EXPECT_GT(box - std::find(journal.begin(), journal.end(), "txstore" + stores[0]), 0) << all;
    // Sorted on the short numbers' digits.
    EXPECT_EQ(Starting(journal, "txrows "),
              std::vector<std::string>{"OLD=30000|A1=20000|C2=21000|C3=21001|Q7=20005|X9=30001|55=22000"});
    EXPECT_EQ(Starting(journal, "txmenu "), (std::vector<std::string>{"100", "111", "101"}));
    // The taken transponder and short number are refused; "0" alone silently.
    EXPECT_TRUE(Has(journal, "box Club Transponder: Transponder [30000] is already used in a Translation.")) << all;
    EXPECT_TRUE(Has(journal, "box Club Transponder: Transponder [0] is already used in a Translation.")) << all;
    EXPECT_TRUE(Has(journal, "box Club Transponder: Short Number already used for Transponder [23000].")) << all;
    EXPECT_EQ(Starting(journal, "box ").size(), 4u) << all;
    // The edit's deletion of 20000, then the five rows one by one.
    EXPECT_EQ(Starting(journal, "txdeleted "), (std::vector<std::string>{"1", "6"}));
    const std::vector<std::string> folders = Starting(journal, "schcwd ");
    ASSERT_EQ(folders.size(), 2u) << all;
    EXPECT_EQ(folders[0], folders[1]);
    EXPECT_TRUE(std::filesystem::exists(dir + "/empty.txt"));
    EXPECT_EQ(ReadWholeFile(dir + "/empty.txt"), "");
    const std::string exported =
        "Q7\t20005\r\nA1\t20010\r\nC2\t21000\r\nC3\t21001\r\n55\t22000\r\nOLD\t30000\r\nX9\t30001\r\n";
    for (const char* name : {"plain.txt", "CAPS.TXT", "keep.txt.bak"})
        EXPECT_EQ(ReadWholeFile(dir + "/" + name), exported) << name;
    EXPECT_FALSE(std::filesystem::exists(dir + "/CAPS.TXT.txt"));

    auto second = StartConsole("translations-read", "txwait 2;txstore;shutdown");
    EXPECT_EQ(second->WaitExit(kProgramWait), 0) << second->Err();
    EXPECT_EQ(Starting(JournalLines("translations-read"), "txstore"), std::vector<std::string>{" A1=20010 OLD=30000"});
}

// The announcement dialogs on a run through the server: the menu without an owner, without and
// with a selected row; an announcement with both kind bits opens as the first kind and keeps bit 0
// alone, one with neither opens without a kind and gets bit 1, the other bits kept; a new one with
// an empty text is sent; a modify and a delete. A second console reads the announcements back.
TEST_F(ConsolePagesProgramTest, TheAnnouncementDialogsAddModifyAndDeleteThroughTheServer)
{
    const std::string script =
        "regdialogs;track T;event Ev T;event G T Ev;run R G;hold R;anadd R both 0x83;anadd R neither 0x84;"
        "anshow none;antitle;anmenu;anclose;"
        "anshow R;antitle;anselect none;anmenu;anselect both;anmenu;anshot Announcements;"
        "ancommand 34001;aneditor;anstate;aneditshot AnnouncementDialog;anok;"
        "anselect neither;ancommand dbl;aneditor;anstate;anok;"
        "ancommand 34000;aneditor;anstate;anok;anwait R 3;"
        "anselect both;ancommand 34001;aneditor;anfill 1 Changed_text;anok;"
        "anselect neither;ancommand 34002;anwait R 2;until anrows = Changed text != neither;anclose;andump R;shutdown";
    auto console = StartConsole("announcements", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("announcements"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> journal = JournalLines("announcements");
    EXPECT_EQ(Starting(journal, "antitle "), (std::vector<std::string>{"Select a Run", "Announcements of R"}));
    EXPECT_EQ(Starting(journal, "anmenu "), (std::vector<std::string>{"000", "100", "111"}));
    EXPECT_EQ(Starting(journal, "anstate "),
              (std::vector<std::string>{"0 Modify Announcement|both", "-1 Modify Announcement|neither",
                                        "0 Add Announcement|"}));
    EXPECT_EQ(Starting(journal, "andump "), std::vector<std::string>{"130:Changed text|1:"}) << all;
    EXPECT_EQ(Starting(journal, "anrows ").size(), 1u) << all;

    auto second = StartConsole("announcements-read", "hold R;anwait R 2;andump R;shutdown");
    EXPECT_EQ(second->WaitExit(kProgramWait), 0) << second->Err();
    EXPECT_EQ(Starting(JournalLines("announcements-read"), "andump "), std::vector<std::string>{"130:Changed text|1:"});
}

// The export to the N6 server through the server's decoder manager: the window is disabled from
// the export on until module 3's answer (played in the console) enables it with its message, or,
// as the server's decoder manager has no N6 server and stays silent, 10 s pass and a message says
// so. The translations go as each transponder with its short number's leading digits ("A1" gives 0).
TEST_F(ConsolePagesProgramTest, TheClubTransponderExportToTheN6ServerWaitsForItsAnswerAtMostTenSeconds)
{
    const std::string script =
        "regdialogs;txshow;txcommand 34003;txeditor;txfill 20000 12;txnext;txfill 30000 A1;txok;"
        "txwait 2;txn6;txdmbound;txcommand 34009;txenabled;txanswer 1;txenabled;txcommand 34009;txanswer 0;"
        "txenabled;txcommand 34009;txenabled;txwaitenabled;txenabled;"
        "txclose;shutdown";
    auto console = StartConsole("translations-n6", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("translations-n6"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> journal = JournalLines("translations-n6");
    EXPECT_EQ(Starting(journal, "txn6 "), std::vector<std::string>{"20000=12 30000=0"});
    EXPECT_EQ(Starting(journal, "txenabled "), (std::vector<std::string>{"0", "1", "1", "0", "1"})) << all;
    EXPECT_EQ(
        Starting(journal, "box "),
        (std::vector<std::string>{"Club Transponders: Exported club transponders successfully.",
                                  "Club Transponders: Failed to export club transponders.",
                                  "Club Transponders: The N6 server did not answer the export of club transponders."}))
        << all;
}

// The real registration page on the server's data: choosing an event selects its first group,
// the tasks follow the event and the item, the tree's selection reaches the page as a posted
// item, the search filters without regard to case, F3 toggles the database window only while the
// page is shown, a group deleted at the server clears the item, an event without groups opens the
// group wizard once when the page is shown, and the splitter keeps its place in the next console.
TEST_F(ConsolePagesProgramTest, TheRegistrationPageSelectsItemsAndFollowsTheServer)
{
    const std::map<std::string, std::string> page = {{"RAVELO_TEST_REGISTRATION_PAGE", "1"}};
    auto console = StartConsole(
        "registration-page",
        "track Sim;event Meet Sim;event G1 Sim Meet;event G2 Sim Meet;run R1 G1 race;event Empty Sim;"
        "groupcompetitor G1 7;groupcompetitor G1 12;rpwizards;rpshow;rpdump;rpevent Meet;rpdump;rpheader 2;rplist;"
        "groupcompetitor G1 30;rpheader 3;rplist;"
        "rpsearch 12;rplist;rpsearch gROUP;rplist;rpsearch -;rplist;rpsearch 7;rpshowall;rplist;"
        "rptree R1;rpdump;rpheader;rpshot RegistrationPage;rptree G2;rpevent Meet;rpdump;"
        "rptree G1;rplistkey ctrla search;rplistkey ctrla list;"
        "rpmenu 10000;rptask 34012;rpmenu 0;rptask 34012;"
        "rpkey f3;rpdump;rpkey f3;rpdump;rphide;rpkey f3;rpdump;rptask 34008;rpdump;rptask 34008;rpshow;"
        "rptree G2;delete G2;rpwaititem none;rpdump;"
        "rpevent Empty;rpdump;rphide;rpshow;rpwizardwait 1;rpdump;rpshot RegistrationPageNoGroups;"
        "rpsimulator /nonexistent/RaveloConsole;rpsplitter 260;rpsplitterdump;shutdown",
        {"127.0.0.1", "x"}, page);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::vector<std::string> lines = JournalLines("registration-page");
    const std::string all = ReadWholeFile(Journal("registration-page"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    EXPECT_EQ(
        Starting(lines, "rp event "),
        (std::vector<std::string>{
            // No event: only the database and the search tasks; the HVTB task is there, disabled.
            "none item none tasks 34008 34017 db 0",
            "Meet item G1 tasks" + std::string(" 34009 34011 34010 34005 34006 34002 34008 34017 34003 34013 34004 "
                                               "34007 34012 db 0"),
            "Meet item R1 tasks 34009 34011 34010 34005 34006 34002 34008 34017 34003 34013 34004 34007 34012 db 0",
            // Choosing the selected event again keeps the item.
            "Meet item G2 tasks 34009 34011 34010 34005 34006 34002 34008 34017 34003 34013 34004 34007 34012 db 0",
            "Meet item G1 tasks 34009 34011 34010 34005 34006 34002 34008 34017 34003 34013 34004 34007 34012 db 1",
            "Meet item G1 tasks 34009 34011 34010 34005 34006 34002 34008 34017 34003 34013 34004 34007 34012 db 0",
            // Hidden, F3 does nothing; the task toggles the window all the same.
            "Meet item G1 tasks 34009 34011 34010 34005 34006 34002 34008 34017 34003 34013 34004 34007 34012 db 0",
            "Meet item G1 tasks 34009 34011 34010 34005 34006 34002 34008 34017 34003 34013 34004 34007 34012 db 1",
            // The selected group deleted at the server.
            "Meet item none tasks 34009 34011 34005 34006 34002 34008 34017 34013 db 0",
            "Empty item none tasks 34009 34011 34005 34006 34002 34008 34017 34013 db 0",
            "Empty item none tasks 34009 34011 34005 34006 34002 34008 34017 34013 db 0",
        }))
        << all;
    EXPECT_EQ(Starting(lines, "rplist "),
              (std::vector<std::string>{"7 12 showall 0", "7 12 30 showall 0", "12 showall 1", "7 12 30 showall 1",
                                        "7 12 30 showall 0", "7 12 30 showall 0"}))
        << all;
    // The run's start time in the local zone: only its place is pinned.
    const std::vector<std::string> headers = Starting(lines, "rpheader ");
    ASSERT_EQ(headers.size(), 3u) << all;
    // The header's own view of the group follows a competitor added at the server.
    EXPECT_EQ(headers[0], "G1|Competitors: 2|Description: ") << all;
    EXPECT_EQ(headers[1], "G1|Competitors: 3|Description: ") << all;
    EXPECT_EQ(headers[2].rfind("G1 - R1|Time: ", 0), 0u) << all;
    const std::string runTail = "|Type: Race|Competitors: 0";
    EXPECT_TRUE(headers[2].size() > runTail.size() &&
                headers[2].compare(headers[2].size() - runTail.size(), runTail.size(), runTail) == 0)
        << all;
    EXPECT_EQ(Starting(lines, "rptree posted "), (std::vector<std::string>{"R1", "G2", "G1", "G2"})) << all;
    // Ctrl+A selects the rows only while the list has the key.
    EXPECT_TRUE(Has(lines, "rplistkey ctrla search selected 0 requests 0")) << all;
    EXPECT_TRUE(Has(lines, "rplistkey ctrla list selected 3 requests 0")) << all;
    // The switch-view menu checks the list's mode: details first, icons after the first choice.
    EXPECT_EQ(Starting(lines, "rpmenu "),
              (std::vector<std::string>{"10000:Icons:0 10001:Details:1", "10000:Icons:1 10001:Details:0"}))
        << all;
    EXPECT_EQ(Starting(lines, "dialog groupwizard "), (std::vector<std::string>{"Empty"})) << all;
    EXPECT_EQ(Starting(lines, "box "), (std::vector<std::string>{"Delete group: Delete the group \"G2\"?",
                                                                 "Ravelo: Could not launch the Track Simulator"}))
        << all;
    EXPECT_TRUE(Has(lines, "rpsplitter 260")) << all;

    auto again = StartConsole("registration-page-again", "rpsplitterdump;shutdown", {"127.0.0.1", "x"}, page);
    EXPECT_EQ(again->WaitExit(kProgramWait), 0) << again->Err();
    EXPECT_TRUE(Has(JournalLines("registration-page-again"), "rpsplitter 260"))
        << ReadWholeFile(Journal("registration-page-again"));
}

// The event search lists the competitors of every group and run of the selected event (a group's
// own competitor with run id 0), edits the first selected row's competitor where it belongs,
// ignores Insert and Delete, starts no drag, and prints exactly the rows and columns it shows.
TEST_F(ConsolePagesProgramTest, TheEventCompetitorSearchListsEditsAndPrintsTheEventsCompetitors)
{
    std::string output;
    if (RunCommand("command -v pdftotext", output) != 0)
        GTEST_SKIP() << "poppler-utils missing";
    const std::string pdf = m_env.root + "/event-search.pdf";
    const std::map<std::string, std::string> page = {{"RAVELO_TEST_REGISTRATION_PAGE", "1"}};
    auto console = StartConsole(
        "event-search",
        "track Sim;event Meet Sim;event G1 Sim Meet;event G2 Sim Meet;run R1 G1 race;run R2 G1;"
        "event Other Sim;event H1 Sim Other;groupcompetitor G1 1;follow R1;competitors R1 1;follow R2;competitors R2 1;"
        "groupcompetitor G2 5;groupcompetitor H1 9;ecjournal;rpshow;rptask 34017;rpevent Meet;ecshow;"
        "ecrows;eccount;eccolumns;ecshot EventCompetitorSearch;"
        "ecselect 1:G1:R2 5:G2:0;eckey enter;ecselect 1:G1:0 1:G1:R1;eckey enter;ecselect 5:G2:0;ecdouble;"
        "eckey insert;eckey delete;ecrows;ecdrag;eckey ctrla;ectask 34007;"
        "ecsearch gRoUp;ecrows;eccount;ecprint " +
            pdf + ";ecshowall;ecrows;ecclose;rpdump;shutdown",
        {"127.0.0.1", "x"}, page);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::vector<std::string> lines = JournalLines("event-search");
    const std::string all = ReadWholeFile(Journal("event-search"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    // Without an event the task opens nothing; the search ends with Close.
    EXPECT_EQ(Starting(lines, "ec closed"), (std::vector<std::string>{""})) << all;
    const std::string everyone = "1:G1:0,1:G1:R1,1:G1:R2,5:G2:0";
    EXPECT_EQ(Starting(lines, "ecrows "), (std::vector<std::string>{everyone, everyone, "1:G1:0,5:G2:0", everyone}))
        << all;
    EXPECT_EQ(Starting(lines, "eccount "),
              (std::vector<std::string>{"You currently have 4 competitors in your event (4 of 4 shown)",
                                        "You currently have 4 competitors in your event (2 of 4 shown)"}))
        << all;
    // Enter on several rows edits the first in the list; a run row opens the run's competitor
    // (kind 2), a group row the group's (kind 1).
    const std::vector<std::string> firsts = Starting(lines, "ecselect first ");
    ASSERT_EQ(firsts.size(), 3u) << all;
    EXPECT_EQ(firsts[2], "5:G2:0") << all;
    const auto edit = [](const std::string& key) {
        const size_t group = key.find(':');
        const size_t run = key.find(':', group + 1);
        const std::string runName = key.substr(run + 1);
        return runName == "0" ? "1 " + key.substr(group + 1, run - group - 1) + " " + key.substr(0, group)
                              : "2 " + runName + " " + key.substr(0, group);
    };
    EXPECT_EQ(Starting(lines, "dialog cardriver "),
              (std::vector<std::string>{edit(firsts[0]), edit(firsts[1]), "1 G2 5"}))
        << all;
    EXPECT_TRUE(Has(lines, "eckey insert selected 1")) << all;
    EXPECT_TRUE(Has(lines, "eckey delete selected 1")) << all;
    EXPECT_TRUE(Has(lines, "eckey ctrla selected 4")) << all;
    EXPECT_TRUE(Has(lines, "ecdrag 0")) << all;
    EXPECT_TRUE(Has(lines, "dialog export 0 list 1")) << all;
    // Delete asked nothing.
    EXPECT_TRUE(Starting(lines, "box ").empty()) << all;
    const std::vector<std::string> columns = Starting(lines, "eccolumns ");
    ASSERT_EQ(columns.size(), 1u) << all;
    EXPECT_NE(columns[0].find("Group"), std::string::npos) << all;
    EXPECT_NE(columns[0].find("Run"), std::string::npos) << all;

    ASSERT_TRUE(std::filesystem::exists(pdf)) << all << console->Err();
    RunCommand("pdftoppm -png -r 60 -singlefile '" + pdf + "' '" + ScreenshotFolder() + "/EventCompetitorPrint' 2>&1",
               output);
    ASSERT_EQ(RunCommand("pdftotext -layout '" + pdf + "' - 2>&1", output), 0) << output;
    // The shown columns' headers, the two group rows, none of the run rows.
    std::stringstream headers(columns[0]);
    for (std::string header; std::getline(headers, header, '|');) {
        if (!header.empty() && header != "#") {
            EXPECT_NE(output.find(header), std::string::npos) << header << "\n" << output;
        }
    }
    for (const char* text : {"G1", "G2", "Group"})
        EXPECT_NE(output.find(text), std::string::npos) << text << "\n" << output;
    for (const char* text : {"R1", "R2", "H1"})
        EXPECT_EQ(output.find(text), std::string::npos) << text << "\n" << output;
}

// The page's Tools menu sits at the third place of the menu bar while the page has it; its track
// simulator item starts the real console as "simulation", which links to the server with its
// track simulator module.
TEST_F(ConsolePagesProgramTest, TheRegistrationToolsMenuStartsARealTrackSimulatorConsole)
{
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    struct SEnd {
        ~SEnd() { EndAdopted("RaveloConsole"); }
    } end;
    const std::string simulation = m_env.root + "/simulation-debug.log";
    auto console = StartConsole(
        "registration-tools",
        "rpshow;rptools;rptools out;rptools out;rptools;rptools in;rptools in;rptools;rpshot RegistrationTools;"
        "rptoolsshot RegistrationToolsMenu;"
        "rpsimulatorlog " +
            simulation + ";rptoolsrun 34416;shutdown",
        {"127.0.0.1", "x"}, {{"RAVELO_TEST_REGISTRATION_PAGE", "1"}});
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::vector<std::string> lines = JournalLines("registration-tools");
    const std::string all = ReadWholeFile(Journal("registration-tools"));
    const std::string in =
        "&File|View|Tools|Help items 34414:Club Transponder Table...:icon 0::- 34416:Open Track "
        "Simulator:icon 0::- 34415:Options...:icon";
    // Removed twice, the bar has none; installed twice, one.
    EXPECT_EQ(Starting(lines, "rptools "),
              (std::vector<std::string>{in, "&File|View|Help items", "&File|View|Help items", "&File|View|Help items",
                                        in, in, in}))
        << all;
    EXPECT_TRUE(Starting(lines, "box ").empty()) << all;
    // The kernel traces module 0x205 as "TSim": started once the server's configuration came, then
    // initialised.
    std::string trace;
    const auto traced = [&trace](const char* route, const char* message) {
        for (const std::string& line : LinesOf(trace))
            if (line.find(route) != std::string::npos && line.find(message) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(WaitUntil(
        [&] {
            trace = ReadWholeFile(simulation);
            return traced("K -> TSim", "MODULE_START") && traced("TSim ->", "MODULE_INITIALIZED");
        },
        kProgramWait))
        << trace;
    EXPECT_LT(trace.find("MODULE_CONFIGURATION"), trace.find("MODULE_START")) << trace;
    EXPECT_EQ(AdoptedPrograms("RaveloConsole").size(), 1u);
}

// The registration page's "View time schedule" task opens the schedule of the event chosen in the
// page, with the page's task pictures; a time changed there reaches the server on Close and is read
// back by a second console. The page's class list shows each class with its class picture.
TEST_F(ConsolePagesProgramTest, TheRegistrationPageOpensTheScheduleOfItsEventAndShowsClassPictures)
{
    // May 2027 in UTC, the consoles' zone here.
    const auto At = [](int day, int hour) {
        std::tm t{};
        t.tm_year = 127;
        t.tm_mon = 4;
        t.tm_mday = day;
        t.tm_hour = hour;
        return std::to_string(timegm(&t));
    };
    const std::string script =
        "track Sim;event Meet Sim;event G1 Sim Meet;event G2 Sim Meet;run R1 G1;run R2 G2;event Other Sim;"
        "event G3 Sim Other;run X G3;follow R1;competitors R1 3 A,C;rundate R1 " +
        At(1, 10) + ";rundate R2 " + At(1, 9) + ";rundate X " + At(2, 11) +
        ";rpshow;rpevent Meet;rptask 34002 modal;schwait;schrows;schart;schshot run_schedule_page;schclick 2;"
        "schtime 11:15;schclose;rpevent Other;rptask 34002 modal;schwait;schrows;schcancel;rpevent Meet;rptree R1;"
        "rpclassicons;rpshot RegistrationPageClasses;shutdown";
    const std::map<std::string, std::string> env = {
        {"RAVELO_TEST_REGISTRATION_PAGE", "1"}, {"TZ", "UTC0"}, {"LC_ALL", "C"}};
    auto console = StartConsole("registration-schedule", script, {"127.0.0.1", "x"}, env);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::string all = ReadWholeFile(Journal("registration-schedule"));
    EXPECT_EQ(all.find("timeout"), std::string::npos) << all;
    const std::vector<std::string> lines = JournalLines("registration-schedule");
    EXPECT_EQ(Starting(lines, "schrows "),
              (std::vector<std::string>{"=05/01/27|09:00 G2 R2|10:00 G1 R1", "=05/02/27|11:00 G3 X"}))
        << all;
    EXPECT_TRUE(Has(lines, "schart 48x48")) << all;
    EXPECT_EQ(Starting(lines, "rptask 34002 done").size(), 2u) << all;
    // By the CRC-32 of the class's name: A 3 amber, C 7 teal.
    EXPECT_TRUE(Has(lines, "rpclassicons A (2):e6a014|C (1):009696")) << all;

    ExpectRunDatesRead("registration-schedule-read", {{"R1", "2027-05-01 11:15"}, {"R2", "2027-05-01 09:00"}});
}

}  // namespace
}  // namespace ravelo::test
