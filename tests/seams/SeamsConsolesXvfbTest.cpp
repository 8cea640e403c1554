// The real RaveloConsole on a virtual X display (run under xvfb-run, QT_QPA_PLATFORM=xcb) against
// a real RaveloServer with an active race that RaveloTrackSim fed: the diagnostics console's
// passing list offers the decoder-log import on its pop-up menu, and choosing it asks for the log
// file. Whole-screen pictures go to the screenshots.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/ServerProcess.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/XvfbDesktop.h"
#include "tests/views/ClientConsole.h"
#include "tests/views/RaceSetupModule.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

constexpr uint16_t kConsoleModule = 0x38;
// The diagnostics page's export task icon; the passing list's cells of lap-counter timelines.
const QColor kExportGreen(40, 150, 60);
const QColor kTimelineGreen(84, 177, 39);

CBaseModule* MakeConsole() { return new SimulatorRaceModule(); }

TEST(SeamsConsolesXvfbTest, TheDiagnosticsPassingListOffersTheDecoderLogImport)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    ServerEnvironment environment;
    auto serverProgram = std::make_unique<ChildProgram>(environment, ServerProgram(), "server");
    ASSERT_EQ(WaitServerListening(environment, serverProgram, "server"), ServerStart::kListening)
        << serverProgram->Err();
    ChildProgram& server = *serverProgram;
    SClientConsole race(kConsoleModule, &MakeConsole);
    ASSERT_TRUE(SetUpRace(race, environment.kernelPort));
    race.Command("green");
    ASSERT_TRUE(race.kernel.WaitFor("done green"));
    ChildProgram host(environment, TRACK_SIM_HOST, "host",
                      {"--server", "127.0.0.1:" + std::to_string(environment.kernelPort), "--fake-clock", "--seed", "7",
                       "--competitors", "10", "--laps", "2", "--factor", "8"});
    ASSERT_EQ(host.WaitExit(Scaled(120s)), 0) << host.Out() << host.Err();

    ChildProgram console(environment, ConsoleProgram(), "diagnostics", {"127.0.0.1", "diagnostics"},
                         {{"QT_QPA_PLATFORM", "xcb"},
                          {"RAVELO_MESSAGE_BOX", "stderr"},
                          {"RAVELO_DEBUG_LOG", environment.root + "/diagnostics-debug.log"}});
    ASSERT_TRUE(console.WaitOut("Started the preset diagnostics")) << console.Err();
    ASSERT_TRUE(WaitUntil([&] { return !VisibleWindows(console.Pid()).empty(); }, kProgramWait));
    EXPECT_TRUE(FillScreen(console.Pid(), Screen("xvfb_seams_diagnostics_started").size()));
    const QImage page = WaitScreen("xvfb_seams_diagnostics_page", [](const QImage& screen) {
        return TopmostPatch(screen, kExportGreen).has_value() && qGray(screen.pixel(screen.width() - 40, 300)) > 100;
    });
    const std::optional<QPoint> task = TopmostPatch(page, kExportGreen);
    ASSERT_TRUE(task) << console.Err();
    // The run box above the task bar: the race.
    std::set<std::string> shown = VisibleWindows(console.Pid());
    Click(*task + QPoint(100, -58));
    ASSERT_TRUE(WaitUntil([&] { return VisibleWindows(console.Pid()).size() > shown.size(); }, kProgramWait));
    Keys("Down Return");
    const QImage listed = WaitScreen("xvfb_seams_diagnostics_race",
                                     [](const QImage& screen) { return CountNear(screen, kTimelineGreen) > 200; });
    // A passing row: a green timeline cell right of the task pane.
    const QRect lists(listed.width() / 3, 0, listed.width() - listed.width() / 3, listed.height());
    std::optional<QPoint> row = TopmostPatch(listed.copy(lists), kTimelineGreen);
    ASSERT_TRUE(row);
    *row += lists.topLeft();

    // The pop-up menu of a passing, the import last; chosen from the keyboard.
    shown = VisibleWindows(console.Pid());
    Click(*row + QPoint(30, 6), 3);
    const bool menu = WaitUntil([&] { return VisibleWindows(console.Pid()).size() > shown.size(); }, Scaled(10s));
    Screen("xvfb_seams_diagnostics_import_menu");
    ASSERT_TRUE(menu);
    const std::set<std::string> withMenu = VisibleWindows(console.Pid());
    Keys("Up Return");
    // The menu gone, the log's open-file dialog shown.
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::set<std::string> now = VisibleWindows(console.Pid());
            return now != withMenu && now.size() > shown.size();
        },
        kProgramWait));
    // The dialog covers some of the list's green cells.
    const int green = CountNear(listed, kTimelineGreen);
    const QImage dialog = WaitScreen("xvfb_seams_diagnostics_import_log_dialog",
                                     [&](const QImage& screen) { return CountNear(screen, kTimelineGreen) < green; });
    EXPECT_LT(CountNear(dialog, kTimelineGreen), green);
    Keys("Escape");
    EXPECT_TRUE(WaitUntil([&] { return VisibleWindows(console.Pid()).size() == shown.size(); }, kProgramWait));

    EXPECT_TRUE(console.Signal(SIGTERM));
    EXPECT_EQ(console.WaitExit(kProgramWait), 0) << console.Err();
    EXPECT_TRUE(server.Signal(SIGTERM));
    EXPECT_EQ(server.WaitExit(kProgramWait), 0) << server.Err();
}

}  // namespace
}  // namespace ravelo::test
