// The "simulation" and "diagnostics" consoles as the real RaveloConsole program on a virtual X
// display (run under xvfb-run, QT_QPA_PLATFORM=xcb), against a real RaveloServer on a fresh data
// folder with an active race set up by a console of this process. The simulation console's Start
// button, found on the screen by its picture and clicked with xdotool, races ten competitors into
// the server ("Passings.data" grows inside the run's open range); the diagnostics console shows
// the race that RaveloTrackSim fed. Whole-screen pictures (`import -window root`) go to the
// screenshots; each console ends by its own shutdown path (SIGTERM, exit code 0).

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Command.h"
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
// The Start button's picture is the one toolbar picture in this green.
const QColor kStartGreen(30, 180, 70);
// The simulator's track surface and its start/finish loop.
const QColor kTrackGrey(60, 60, 60);
const QColor kLoopGreen(0, 255, 0);
// The diagnostics page's export task icon: its arrow's green; the passing list's cells of
// timelines with flag 0x02.
const QColor kExportGreen(40, 150, 60);
const QColor kTimelineGreen(84, 177, 39);

CBaseModule* MakeConsole() { return new SimulatorRaceModule(); }

size_t PassingCount(const ServerEnvironment& environment)
{
    std::error_code ignored;
    const auto size = std::filesystem::file_size(environment.DataFolder() + "Data/Passings.data", ignored);
    return ignored || size < 4 ? 0 : static_cast<size_t>((size - 4) / 60);
}

// The transponders of the stored passings after the first (the green flag): a record is 60 bytes
// after the 4-byte header, its transponder at byte 17, little-endian.
std::set<uint32_t> StoredTransponders(const ServerEnvironment& environment)
{
    const std::string data = ReadWholeFile(environment.DataFolder() + "Data/Passings.data");
    std::set<uint32_t> found;
    for (size_t at = 4 + 60; at + 60 <= data.size(); at += 60) {
        uint32_t transponder = 0;
        for (int k = 3; k >= 0; --k)
            transponder = transponder << 8 | static_cast<uint8_t>(data[at + 17 + static_cast<size_t>(k)]);
        found.insert(transponder);
    }
    return found;
}

class DecoderConsolesXvfbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
        m_server = std::make_unique<ChildProgram>(m_environment, ServerProgram(), "server");
        ASSERT_EQ(WaitServerListening(m_environment, m_server, "server"), ServerStart::kListening)
            << m_server->Out() << m_server->Err();
        m_race = std::make_unique<SClientConsole>(kConsoleModule, &MakeConsole);
        ASSERT_TRUE(SetUpRace(*m_race, m_environment.kernelPort));
        m_race->Command("green");
        ASSERT_TRUE(m_race->kernel.WaitFor("done green"));
        // The green flag is the race's first passing.
        ASSERT_TRUE(WaitUntil([&] { return PassingCount(m_environment) == 1; }, kProgramWait));
    }
    void TearDown() override
    {
        m_race.reset();
        if (m_server && m_server->Running()) {
            m_server->Signal(SIGTERM);
            EXPECT_EQ(m_server->WaitExit(kProgramWait), 0) << m_server->Err();
        }
    }
    std::unique_ptr<ChildProgram> StartConsole(const std::string& preset)
    {
        auto console = std::make_unique<ChildProgram>(
            m_environment, ConsoleProgram(), preset, std::vector<std::string>{"127.0.0.1", preset},
            std::map<std::string, std::string>{{"QT_QPA_PLATFORM", "xcb"},
                                               {"RAVELO_MESSAGE_BOX", "stderr"},
                                               {"RAVELO_DEBUG_LOG", m_environment.root + "/" + preset + "-debug.log"}});
        EXPECT_TRUE(console->WaitOut("Started the preset " + preset)) << console->Out() << console->Err();
        EXPECT_TRUE(WaitUntil([&] { return !VisibleWindows(console->Pid()).empty(); }, kProgramWait));
        const QImage screen = Screen("xvfb_" + preset + "_console_started");
        EXPECT_TRUE(FillScreen(console->Pid(), screen.size()));
        return console;
    }
    // The checker's verdict on the data folder: no failure, and its line on the passing file.
    std::string CheckedPassingFile() const
    {
        std::string output;
        RunCommand(std::string("python3 ") + CHECKER_PATH + " '" + m_environment.DataFolder() + "' 2>&1", output);
        EXPECT_EQ(output.find("FAIL"), std::string::npos) << output;
        const size_t at = output.find("Passings.data");
        return at == std::string::npos ? output : output.substr(at, output.find('\n', at) - at);
    }

    ServerEnvironment m_environment;
    std::unique_ptr<ChildProgram> m_server;
    std::unique_ptr<SClientConsole> m_race;
};

TEST_F(DecoderConsolesXvfbTest, TheSimulationConsoleRacesTenCompetitorsIntoTheServer)
{
    std::filesystem::create_directories(m_environment.DataFolder() + "Config");
    WriteWholeFile(m_environment.DataFolder() + "Config/Ravelo.ini", "[Modules\\TrackSim]\nCompetitorCount=10\n");
    auto console = StartConsole("simulation");
    // The page drawn: the toolbar's Start button over the track with its loops.
    const QImage before = WaitScreen("xvfb_simulation_console_ready", [](const QImage& screen) {
        // Fitted to the whole screen: the track reaches its right half.
        return TopmostPatch(screen, kStartGreen) && CountNear(screen, kTrackGrey) > 5000 &&
               CountNear(screen.copy(screen.width() / 2, 0, screen.width() / 2, screen.height()), kTrackGrey) > 2000;
    });
    const std::optional<QPoint> start = TopmostPatch(before, kStartGreen);
    ASSERT_TRUE(start) << console->Err();
    EXPECT_GT(CountNear(before, kLoopGreen), 20);
    Click(*start);

    // Every one of the ten competitors' passings reach the run.
    EXPECT_TRUE(WaitUntil([&] { return StoredTransponders(m_environment).size() == 10; }, Scaled(120s)))
        << PassingCount(m_environment) << " passings of " << StoredTransponders(m_environment).size()
        << " transponders\n"
        << console->Err();
    const QImage racing = Screen("xvfb_simulation_console_racing");
    ASSERT_FALSE(racing.isNull());
    EXPECT_GT(CountNear(racing, kTrackGrey), 5000);
    // The field moves between two pictures.
    const QImage later = WaitScreen("xvfb_simulation_console_racing", [&](const QImage& screen) {
        int changed = 0;
        for (int y = start->y() + 20; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                changed += screen.pixel(x, y) != racing.pixel(x, y);
        return changed > 200;
    });
    EXPECT_FALSE(later.isNull());

    EXPECT_TRUE(console->Signal(SIGTERM));
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    // What the run holds: the passings inside its open range, the file whole.
    const size_t stored = PassingCount(m_environment);
    EXPECT_EQ(CheckedPassingFile(), "Passings.data: " + std::to_string(stored) + " passings");
}

TEST_F(DecoderConsolesXvfbTest, TheDiagnosticsConsoleShowsItsPageOnTheRace)
{
    ChildProgram host(m_environment, TRACK_SIM_HOST, "host",
                      {"--server", "127.0.0.1:" + std::to_string(m_environment.kernelPort), "--fake-clock", "--seed",
                       "7", "--competitors", "10", "--laps", "2", "--factor", "8"});
    ASSERT_EQ(host.WaitExit(Scaled(120s)), 0) << host.Out() << host.Err();
    ASSERT_GT(PassingCount(m_environment), 1 + 20u);

    auto console = StartConsole("diagnostics");
    // The page over the whole screen: its lists reach the right edge.
    const QImage page = WaitScreen("xvfb_diagnostics_console", [](const QImage& screen) {
        return TopmostPatch(screen, kExportGreen).has_value() && qGray(screen.pixel(screen.width() - 40, 300)) > 100;
    });
    const std::optional<QPoint> task = TopmostPatch(page, kExportGreen);
    ASSERT_TRUE(task) << console->Err();
    // The run box lies just above the task bar, as wide as it.
    const std::set<std::string> shown = VisibleWindows(console->Pid());
    Click(*task + QPoint(100, -58));
    EXPECT_TRUE(WaitUntil([&] { return VisibleWindows(console->Pid()).size() > shown.size(); }, kProgramWait));
    Screen("xvfb_diagnostics_console_runs");
    Keys("Down Return");
    // The race's passings listed, their timeline cells in the lap counter's green.
    const QImage race = WaitScreen("xvfb_diagnostics_console_race",
                                   [](const QImage& screen) { return CountNear(screen, kTimelineGreen) > 200; });
    EXPECT_GT(CountNear(race, kTimelineGreen), 200);

    EXPECT_TRUE(console->Signal(SIGTERM));
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
}

}  // namespace
}  // namespace ravelo::test
