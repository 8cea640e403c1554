// The "resultmonitor" console as the real RaveloConsole program on a virtual X display of two
// screens (run under xvfb-run, QT_QPA_PLATFORM=xcb), against a real RaveloServer on a fresh data
// folder. The test writes the monitor configuration (screen saver after 1500 ms, only the second
// monitor enabled) and a race, a qualifying and a screen-saver sequence into the data folder, sets
// up and starts a race, and RaveloTrackSim races into it. "Play all screens", found on the first
// screen by its picture and clicked with xdotool, puts the race sequence full screen on the
// second; its table changes between pictures taken about 5, 15 and 30 s into the race while the
// console's message trace shows the view updates arriving. After the stop and 1.5 s the
// screen-saver sequence plays, a qualifying run gets its own, and SIGTERM ends the console by its
// shutdown path (exit 0) with the configuration written again.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <QColor>
#include <QImage>

#include "platform/SystemClock.h"
#include "tests/support/Files.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/XvfbDesktop.h"
#include "tests/views/ClientConsole.h"
#include "tests/views/RaceSetupModule.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

constexpr uint16_t kConsoleModule = 0x38;
const QColor kPlayGreen(30, 180, 70);
const QColor kRaceBackground(0, 0, 64);
const QColor kTableHeader(160, 0, 0);
const QColor kQualifyBackground(0, 64, 0);
const QColor kScreenSaverBackground(64, 0, 64);
// Where the race sequence's table lies on its screen.
const QRect kTable(100, 120, 1200, 800);

const char* const kRaceSequence =
    "<sequence name=\"Race board\" width=\"1920\" height=\"1080\" adjusttoscreen=\"0\">"
    "<theme name=\"Board\"><colors/></theme>"
    "<pane name=\"race\"><background><color begin_color=\"#000040\"/></background>"
    "<table xpos=\"100\" ypos=\"120\" width=\"1200\" height=\"800\" view=\"lgView_RaceResults\" "
    "sort_column=\"lgHeader_Pos\" sort_ascending=\"1\" bg_color=\"#000030\" even_bg_color=\"#1e1e1e\" "
    "odd_bg_color=\"#464646\" even_color=\"#e0e0e0\" odd_color=\"#e0e0e0\" header_bg_color=\"#a00000\" "
    "header_color=\"#ffffff\" fixed_rowheight=\"40\" has_fixed_rowheight=\"1\" fixed_header_rowheight=\"50\" "
    "has_fixed_header_rowheight=\"1\">"
    "<column name=\"Pos\" column=\"lgHeader_Pos\" alignment=\"right;vcenter\" width=\"100\"/>"
    "<column name=\"No\" column=\"lgHeader_No\" alignment=\"right;vcenter\" width=\"100\"/>"
    "<column name=\"Laps\" column=\"lgHeader_Laps\" alignment=\"right;vcenter\" width=\"120\"/>"
    "<column name=\"Last\" column=\"lgHeader_LastTm\" alignment=\"right;vcenter\" width=\"220\"/>"
    "<column name=\"Best\" column=\"lgHeader_BestTm\" alignment=\"right;vcenter\" width=\"220\"/>"
    "</table></pane></sequence>";

std::string Board(const char* name, const char* colour)
{
    return std::string("<sequence name=\"") + name +
           "\" width=\"1920\" height=\"1080\" adjusttoscreen=\"0\"><theme/><pane name=\"" + name +
           "\"><background><color begin_color=\"" + colour + "\"/></background></pane></sequence>";
}

// The race of RaceSetupModule, and a qualifying of the same event: "qualify" makes it,
// "start qualify" starts it once it is there. The green flag falls at the computer's local time,
// the clock RaveloTrackSim stamps its passings with (this process's kernel has no shared time
// base, so its package clock is not that time).
class MonitorConsole : public RaceSetupModule {
    void Run(const std::string& line) override
    {
        if (RunSetupCommand(line) || (line == "timelines" && AddSimulatorTimelines()) ||
            (line == "competitors" && AddNumberedCompetitors(10)) ||
            (line == "green" && GiveGreenFlag(platform::UtcMicroseconds() - platform::LocalZoneBiasMicroseconds())))
            return;
        if (line == "results" && Race() != nullptr) {
            CParameters parameters;
            parameters.SetInt("UniqueID", static_cast<int32_t>(Race()->GetId()));
            m_results.AttachView(m_comm->GetView("lgView_Results", false, parameters, 0));
        }
        if (line == "qualify" && Event() != nullptr) {
            CModifyRun* run = Data().NewRun(Data().GetDefaultRun());
            run->m_name = "Qualify";
            run->m_eventId = Event()->m_id;
            run->m_type = CBaseRun::kTypeQualifying;
            Data().Commit(9, 0);
        } else if (line == "start qualify") {
            if (RunNamed("Qualify") == nullptr) {
                Note("not yet " + line);
                return;
            }
            Data().ModifyRun(RunNamed("Qualify"))->m_flags |= CBaseRun::kFlagActive;
            Data().Commit(10, 0);
        }
        Note("done " + line);
    }

    ViewJournal m_results{"results"};
};

CBaseModule* MakeConsole() { return new MonitorConsole(); }

bool JournalHas(const std::string& text)
{
    for (const std::string& entry : TheJournal().Entries())
        if (entry.find(text) != std::string::npos)
            return true;
    return false;
}

// The updates of the console's results view so far.
int ResultsViewUpdates()
{
    int updates = 0;
    for (const std::string& entry : TheJournal().Entries())
        updates += entry.rfind("view results update", 0) == 0;
    return updates;
}

// The yellow text of the announcer's rows, below the upper information box and above the lower.
int RowText(const QImage& screen)
{
    const QRect rows(0, 360, 1920, 600);
    return CountNear(screen.copy(rows), QColor(255, 231, 15));
}

// The width of the widest text of that colour in the region: runs of its pixels closer than a
// character's gap count as one text.
int WidestText(const QImage& screen, const QRect& region, const QColor& colour)
{
    int widest = 0, begin = -1, last = -100;
    for (int x = region.left(); x <= region.right(); ++x) {
        bool inked = false;
        for (int y = region.top(); y <= region.bottom() && !inked; ++y)
            inked = Near(screen.pixel(x, y), colour);
        if (!inked)
            continue;
        if (x - last > 14)
            begin = x;
        last = x;
        widest = std::max(widest, last - begin + 1);
    }
    return widest;
}

// The number of view messages (whole views and their updates) in the console's message trace.
int ViewMessages(const std::string& trace)
{
    static const std::regex update(R"(\| 802[1-7]: )");
    const std::string text = ReadWholeFile(trace);
    return static_cast<int>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), update), std::sregex_iterator()));
}

// The pixels of the table's region that differ between two pictures of the second screen.
int TableChanges(const QImage& a, const QImage& b)
{
    int changed = 0;
    for (int y = kTable.top(); y <= kTable.bottom() && y < a.height(); ++y)
        for (int x = kTable.left(); x <= kTable.right() && x < a.width(); ++x)
            changed += a.pixel(x, y) != b.pixel(x, y);
    return changed;
}

bool Shows(const QImage& screen, const QColor& colour) { return Near(screen.pixel(1800, 1000), colour); }

// The two X screens of $DISPLAY.
std::pair<std::string, std::string> Screens()
{
    const char* display = std::getenv("DISPLAY");
    std::string name = display != nullptr ? display : "";
    name = name.substr(0, name.rfind('.') > name.rfind(':') ? name.rfind('.') : name.size());
    return {name + ".0", name + ".1"};
}

// The console program of the preset on the first screen, its window as large as the screen.
std::unique_ptr<ChildProgram> StartConsole(const ServerEnvironment& environment, const std::string& preset)
{
    auto console = std::make_unique<ChildProgram>(
        environment, ConsoleProgram(), preset, std::vector<std::string>{"127.0.0.1", preset},
        std::map<std::string, std::string>{{"QT_QPA_PLATFORM", "xcb"},
                                           {"RAVELO_MESSAGE_BOX", "stderr"},
                                           {"RAVELO_DEBUG_LOG", environment.root + "/" + preset + "-debug.log"}});
    EXPECT_TRUE(console->WaitOut("Started the preset " + preset)) << console->Out() << console->Err();
    EXPECT_TRUE(WaitUntil([&] { return !VisibleWindows(console->Pid()).empty(); }, kProgramWait));
    EXPECT_TRUE(FillScreen(console->Pid(), QSize(1920, 1080)));
    return console;
}

TEST(ResultMonitorConsoleXvfbTest, TheSecondMonitorFollowsTheRaceThenTheScreenSaverAndAQualifying)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    const auto [first, second] = Screens();

    ServerEnvironment environment;
    const std::string data = environment.DataFolder();
    std::filesystem::create_directories(data + "Sequences");
    std::filesystem::create_directories(data + "Config");
    WriteWholeFile(data + "Sequences/race.xseq", kRaceSequence);
    WriteWholeFile(data + "Sequences/qualify.xseq", Board("Qualify board", "#004000"));
    WriteWholeFile(data + "Sequences/screensaver.xseq", Board("Screen saver", "#400040"));
    const std::string configuration =
        "<configuration screensavertimeout=\"1500\"><monitor enabled=\"0\"/>"
        "<monitor enabled=\"1\"><race filename=\"" +
        data + "Sequences/race.xseq\"/><qualify filename=\"" + data +
        "Sequences/qualify.xseq\"/><screensaver filename=\"" + data +
        "Sequences/screensaver.xseq\"/></monitor></configuration>";
    const std::string configurationPath = data + "Config/ResultMonitor.xconf";
    WriteWholeFile(configurationPath, configuration);

    auto serverProgram = std::make_unique<ChildProgram>(environment, ServerProgram(), "server");
    ASSERT_EQ(WaitServerListening(environment, serverProgram, "server"), ServerStart::kListening)
        << serverProgram->Out() << serverProgram->Err();
    ChildProgram& server = *serverProgram;
    auto owner = std::make_unique<SClientConsole>(kConsoleModule, &MakeConsole);
    SClientConsole& race = *owner;
    ASSERT_TRUE(SetUpRace(race, environment.kernelPort));
    race.Command("green");
    ASSERT_TRUE(race.kernel.WaitFor("done green"));

    const std::string trace = environment.root + "/resultmonitor-debug.log";
    std::unique_ptr<ChildProgram> program = StartConsole(environment, "resultmonitor");
    ChildProgram& console = *program;
    const QImage page = WaitScreen(
        "xvfb_resultmonitor_page", [](const QImage& screen) { return TopmostPatch(screen, kPlayGreen).has_value(); },
        first);
    const std::optional<QPoint> play = TopmostPatch(page, kPlayGreen);
    ASSERT_TRUE(play) << console.Err();
    EXPECT_FALSE(Shows(Screen("xvfb_resultmonitor_second_idle", second), kRaceBackground)) << "not before Play";

    ASSERT_TRUE(ClickAt(*play));
    // The race full screen on the second monitor, its table's header drawn.
    const QImage playing = WaitScreen(
        "xvfb_resultmonitor_second_race",
        [](const QImage& screen) {
            return Shows(screen, kRaceBackground) &&
                   Near(screen.pixel(kTable.left() + 10, kTable.top() + 10), kTableHeader);
        },
        second);
    ASSERT_TRUE(Shows(playing, kRaceBackground)) << console.Err();
    EXPECT_FALSE(Shows(Screen("xvfb_resultmonitor_first_playing", first), kRaceBackground));

    ChildProgram host(environment, TRACK_SIM_HOST, "host",
                      {"--server", "127.0.0.1:" + std::to_string(environment.kernelPort), "--seed", "7",
                       "--competitors", "10", "--laps", "200", "--factor", "6", "--seconds", "600"});
    // Pictures as the race goes on, each once the views were updated and the table drawn anew
    // since the one before.
    std::vector<QImage> shots{Screen("xvfb_resultmonitor_race_0", second)};
    std::vector<int> updates{ViewMessages(trace)};
    for (int shot = 1; shot <= 2; ++shot) {
        shots.push_back(WaitScreen(
            "xvfb_resultmonitor_race_" + std::to_string(shot),
            [&](const QImage& screen) {
                return ViewMessages(trace) > updates.back() && TableChanges(shots.back(), screen) > 100;
            },
            second));
        updates.push_back(ViewMessages(trace));
    }
    for (size_t i = 1; i < shots.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(TableChanges(shots[i - 1], shots[i]), 100);
        EXPECT_GT(updates[i], updates[i - 1]) << "view updates between the pictures";
    }
    EXPECT_TRUE(Shows(shots.back(), kRaceBackground));

    // The race stopped: the screen saver after its 1500 ms.
    race.Command("stop");
    const auto stopped = std::chrono::steady_clock::now();
    const QImage saver = WaitScreen(
        "xvfb_resultmonitor_screensaver", [](const QImage& screen) { return Shows(screen, kScreenSaverBackground); },
        second);
    EXPECT_TRUE(Shows(saver, kScreenSaverBackground)) << console.Err();
    EXPECT_GE(std::chrono::steady_clock::now() - stopped, 1400ms);
    host.Signal(SIGTERM);

    // A qualifying run in progress gets the qualifying sequence.
    race.Command("qualify");
    ASSERT_TRUE(race.kernel.WaitFor("done qualify"));
    ASSERT_TRUE(WaitUntil(
        [&] {
            race.Command("start qualify");
            return race.kernel.WaitFor("done start qualify", 1s);
        },
        kProgramWait));
    const QImage qualify = WaitScreen(
        "xvfb_resultmonitor_qualify", [](const QImage& screen) { return Shows(screen, kQualifyBackground); }, second);
    EXPECT_TRUE(Shows(qualify, kQualifyBackground)) << console.Err();

    EXPECT_TRUE(console.Signal(SIGTERM));
    EXPECT_EQ(console.WaitExit(kProgramWait), 0) << console.Err();
    // Written again by the console: its own layout, the same choices.
    const std::string written = ReadWholeFile(configurationPath);
    EXPECT_NE(written, configuration);
    EXPECT_NE(written.find("<configuration screensavertimeout=\"1500\">"), std::string::npos) << written;
    EXPECT_NE(written.find("<monitor enabled=\"0\">"), std::string::npos) << written;
    EXPECT_NE(written.find("<monitor enabled=\"1\">"), std::string::npos) << written;
    EXPECT_NE(written.find("<race filename=\"" + data + "Sequences/race.xseq\"/>"), std::string::npos) << written;

    owner.reset();
    EXPECT_TRUE(server.Signal(SIGTERM));
    EXPECT_EQ(server.WaitExit(kProgramWait), 0) << server.Err();
}

// The announcer preset on the running race: "Full screen" puts a screen on each monitor, Escape
// on one of them leaves full screen on both.
TEST(ResultMonitorConsoleXvfbTest, TheAnnouncerGoesFullScreenOnBothMonitorsAndEscapeLeavesBoth)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    const auto [first, second] = Screens();
    const QColor kFullScreenOrange(230, 120, 20);
    // The information box's run name and clock.
    const QColor kInfoYellow(255, 231, 15);
    ServerEnvironment environment;
    auto serverProgram = std::make_unique<ChildProgram>(environment, ServerProgram(), "server");
    ASSERT_EQ(WaitServerListening(environment, serverProgram, "server"), ServerStart::kListening)
        << serverProgram->Out() << serverProgram->Err();
    ChildProgram& server = *serverProgram;
    auto owner = std::make_unique<SClientConsole>(kConsoleModule, &MakeConsole);
    ASSERT_TRUE(SetUpRace(*owner, environment.kernelPort));

    std::unique_ptr<ChildProgram> console = StartConsole(environment, "announcer");
    const QImage page = WaitScreen(
        "xvfb_announcer_page",
        [&](const QImage& screen) { return TopmostPatch(screen, kFullScreenOrange).has_value(); }, first);
    const std::optional<QPoint> button = TopmostPatch(page, kFullScreenOrange);
    ASSERT_TRUE(button) << console->Err();
    EXPECT_EQ(CountNear(Screen("xvfb_announcer_second_idle", second), kInfoYellow), 0);
    ASSERT_TRUE(ClickAt(*button));
    const auto both = [&](const std::string& suffix) {
        const QImage left = Screen("xvfb_announcer_full_screen_first" + suffix, first);
        const QImage right = Screen("xvfb_announcer_full_screen_second" + suffix, second);
        return std::pair{CountNear(left, kInfoYellow), CountNear(right, kInfoYellow)};
    };
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto [left, right] = both("");
            return left > 100 && right > 100;
        },
        kProgramWait))
        << console->Err();
    EXPECT_LT(CountNear(Screen("xvfb_announcer_full_screen_first", first), QColor(255, 255, 255)), 1920 * 100)
        << "the page is covered";

    // Escape on the screen that has the focus: both leave.
    ASSERT_EQ(std::system("xdotool key Escape"), 0);
    EXPECT_TRUE(WaitUntil([&] { return both("_left").second == 0; }, kProgramWait)) << console->Err();
    const QImage again = WaitScreen(
        "xvfb_announcer_page_again",
        [&](const QImage& screen) { return TopmostPatch(screen, kFullScreenOrange).has_value(); }, first);
    EXPECT_TRUE(TopmostPatch(again, kFullScreenOrange).has_value()) << "the page shows again";

    EXPECT_TRUE(console->Signal(SIGTERM));
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    owner.reset();
    EXPECT_TRUE(server.Signal(SIGTERM));
    EXPECT_EQ(server.WaitExit(kProgramWait), 0) << server.Err();
}

// The announcer preset open before the race starts, then RaveloTrackSim racing into it: the
// announcer follows the race and its rows take the first passings within about a second of a
// results view of the same race at the server; its columns share the list's whole width.
TEST(ResultMonitorConsoleXvfbTest, TheAnnouncerShowsTheRaceRowsAsTheResultsViewHasThem)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    const auto [first, second] = Screens();
    const QColor kFullScreenOrange(230, 120, 20);
    ServerEnvironment environment;
    auto serverProgram = std::make_unique<ChildProgram>(environment, ServerProgram(), "server");
    ASSERT_EQ(WaitServerListening(environment, serverProgram, "server"), ServerStart::kListening)
        << serverProgram->Out() << serverProgram->Err();
    ChildProgram& server = *serverProgram;
    auto owner = std::make_unique<SClientConsole>(kConsoleModule, &MakeConsole);
    ASSERT_TRUE(SetUpRace(*owner, environment.kernelPort));
    owner->Command("stop");
    ASSERT_TRUE(owner->kernel.Host().RunUntil([] { return JournalHas("Race active 0 ctx 6"); }, kProgramWait));
    std::unique_ptr<ChildProgram> console = StartConsole(environment, "announcer");
    const QImage idle = WaitScreen(
        "xvfb_announcer_race_idle",
        [&](const QImage& screen) { return TopmostPatch(screen, kFullScreenOrange).has_value(); }, first);
    // The race starts while the announcer is open.
    owner->Command("start");
    ASSERT_TRUE(owner->kernel.Host().RunUntil([] { return JournalHas("Race active 1 ctx 5"); }, kProgramWait));
    owner->Command("green");
    ASSERT_TRUE(owner->kernel.WaitFor("done green"));
    owner->Command("results");
    ASSERT_TRUE(owner->kernel.WaitFor("done results"));
    ASSERT_TRUE(owner->kernel.Host().RunUntil([] { return ResultsViewUpdates() > 0; }, kProgramWait));
    // The competitors' rows without passings.
    ASSERT_TRUE(WaitUntil([&] { return RowText(Screen("xvfb_announcer_race_idle", first)) > 500; }, kProgramWait));
    const int before = RowText(Screen("xvfb_announcer_race_idle", first));
    const int updates = ResultsViewUpdates();

    ChildProgram host(environment, TRACK_SIM_HOST, "host",
                      {"--server", "127.0.0.1:" + std::to_string(environment.kernelPort), "--seed", "7",
                       "--competitors", "10", "--laps", "200", "--factor", "6", "--seconds", "600"});
    ASSERT_TRUE(owner->kernel.Host().RunUntil([&] { return ResultsViewUpdates() > updates; }, kProgramWait));
    const auto viewed = std::chrono::steady_clock::now();
    const QImage rows = WaitScreen(
        "xvfb_announcer_race_rows", [&](const QImage& screen) { return RowText(screen) > before + 200; }, first);
    const auto shown = std::chrono::steady_clock::now();
    EXPECT_GT(RowText(rows), before + 200) << console->Err();
    // A page time (10 s) would be the fault; a loaded machine may take a few seconds.
    EXPECT_LT(shown - viewed, 5000ms) << "rows "
                                      << std::chrono::duration_cast<std::chrono::milliseconds>(shown - viewed).count()
                                      << " ms after the results view's";
    // The columns fill the list's width: the odd rows' grey reaches its right side.
    EXPECT_GT(CountNear(rows.copy(QRect(1800, 360, 1, 600)), QColor(70, 70, 70)), 20);
    // Seconds into the race, the leader's total time right of the names and the lower box's
    // elapsed time are a few characters wide: a time of day ("19:56:11.9") takes about 90 pixels.
    const QColor kRowYellow(255, 231, 15);
    EXPECT_GT(WidestText(rows, QRect(900, 372, 1020, 22), kRowYellow), 0) << "the leader's times";
    EXPECT_LT(WidestText(rows, QRect(900, 372, 1020, 22), kRowYellow), 60) << "a race time, not the time of day";
    EXPECT_GT(WidestText(rows, QRect(180, 1000, 600, 40), kRowYellow), 0) << "the elapsed time";
    EXPECT_LT(WidestText(rows, QRect(180, 1000, 600, 40), kRowYellow), 60) << "a race time, not the time of day";

    host.Signal(SIGTERM);
    EXPECT_TRUE(console->Signal(SIGTERM));
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    owner.reset();
    EXPECT_TRUE(server.Signal(SIGTERM));
    EXPECT_EQ(server.WaitExit(kProgramWait), 0) << server.Err();
}

}  // namespace
}  // namespace ravelo::test
