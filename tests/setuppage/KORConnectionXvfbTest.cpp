// The appliance pane's mode change in the real RaveloConsole on a virtual X display (run under
// xvfb-run, QT_QPA_PLATFORM=xcb) against a real RaveloServer on a fresh data folder: the operator
// picks the other decoder source in the pane's mode list and confirms (boxes answer on stderr with
// their default, Yes); the console and the server then end by their own shutdown paths with exit
// code 0, the server's "Config/Server.xml" names the other source, and the server's next start
// hosts the decoder manager of that source (its day log says which). Whole-screen pictures go to
// the screenshots.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/Files.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/XvfbDesktop.h"

namespace ravelo::test {
namespace {

// The pane's state band while not connected.
const QColor kStateRed(222, 50, 50);
// Dialog units of the pane: the state band's top and height, the middle of the mode list.
constexpr double kBandTop = 149;
constexpr double kBandHeight = 14;
constexpr double kModeMiddle = 17 + 7;

// The state band: the rows with a run of at least 100 red pixels, the first group of them.
std::optional<QRect> StateBand(const QImage& screen)
{
    int top = -1, bottom = -1, left = INT_MAX, right = -1;
    for (int y = 0; y < screen.height(); ++y) {
        int count = 0, first = -1, last = -1;
        for (int x = 0; x < screen.width(); ++x)
            if (Near(screen.pixel(x, y), kStateRed)) {
                ++count;
                first = first < 0 ? x : first;
                last = x;
            }
        if (count < 100) {
            if (top >= 0)
                break;
            continue;
        }
        top = top < 0 ? y : top;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top < 0 || bottom - top < 8)
        return std::nullopt;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The middle of the mode list, worked out from the band below it.
QPoint ModeList(const QRect& band)
{
    const double unit = band.height() / kBandHeight;
    return {band.center().x(), band.top() - static_cast<int>((kBandTop - kModeMiddle) * unit)};
}

class KORConnectionXvfbTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run"; }
    void TearDown() override
    {
        for (auto* program : {&m_console, &m_server})
            if (*program && (*program)->Running())
                EndProgram(*program);
    }
    // The server, once it has started its module 3 of that name.
    void StartServer(const std::string& manager)
    {
        const std::string started = "The '" + manager + "' module [3] is started";
        const size_t before = m_environment.DayLogCount(started);
        m_server = std::make_unique<ChildProgram>(m_environment, ServerProgram(), "server");
        ASSERT_EQ(WaitServerListening(m_environment, m_server, "server"), ServerStart::kListening)
            << m_server->Out() << m_server->Err();
        ASSERT_TRUE(WaitUntil([&] { return m_environment.DayLogCount(started) > before; }, kProgramWait))
            << m_environment.DayLog();
    }
    // The administration console on this computer's server, over the whole screen, the event
    // wizard that a fresh data folder opens by itself closed.
    void StartConsole()
    {
        m_console = std::make_unique<ChildProgram>(
            m_environment, ConsoleProgram(), "console", std::vector<std::string>{"127.0.0.1"},
            std::map<std::string, std::string>{{"QT_QPA_PLATFORM", "xcb"},
                                               {"RAVELO_MESSAGE_BOX", "stderr"},
                                               {"QTWEBENGINE_DISABLE_SANDBOX", "1"},
                                               {"QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu"},
                                               {"RAVELO_DEBUG_LOG", m_environment.root + "/console-debug.log"}});
        ASSERT_TRUE(m_console->WaitOut("Started the preset (first)")) << m_console->Out() << m_console->Err();
        const pid_t pid = m_console->Pid();
        ASSERT_TRUE(WaitUntil([&] { return !VisibleWindows(pid).empty(); }, kProgramWait));
        const std::set<std::string> frame = VisibleWindows(pid);
        ASSERT_TRUE(WaitUntil([&] { return VisibleWindows(pid).size() > frame.size(); }, kProgramWait))
            << "no event wizard";
        Screen("xvfb_kor_mode_wizard");
        Keys("Escape");
        ASSERT_TRUE(WaitUntil([&] { return VisibleWindows(pid).size() == frame.size(); }, kProgramWait));
        const QImage screen = Screen("xvfb_kor_mode_started");
        ASSERT_TRUE(FillScreen(pid, screen.size()));
    }

    ServerEnvironment m_environment;
    std::unique_ptr<ChildProgram> m_server;
    std::unique_ptr<ChildProgram> m_console;
};

TEST_F(KORConnectionXvfbTest, AModeChangeEndsConsoleAndServerAndTheServerStartsWithTheOtherSource)
{
    const struct {
        const char* keys;     // in the opened mode list
        const char* manager;  // the server's module 3 before the change, as its day log names it
        const char* setting;  // "KORConnection" after it
    } rounds[] = {
        // A fresh server reads the N6 link: "N6 Link" is chosen; "N6 Rezoze" lies above it.
        {"Up Return", "N6 Link Manager", "enabled"},
        // Now the server drives the appliance and the list shows "N6 Rezoze": "N6 Link" below it
        // switches back.
        {"Down Return", "Virtual Decoder Manager", "disabled"},
    };
    int round = 0;
    for (const auto& r : rounds) {
        SCOPED_TRACE(r.setting);
        StartServer(r.manager);
        ASSERT_FALSE(HasFatalFailure());
        StartConsole();
        ASSERT_FALSE(HasFatalFailure());
        const std::string prefix = "xvfb_kor_mode_" + std::to_string(++round);
        const QImage shown = WaitScreen(prefix + "_pane", [](const QImage& screen) {
            const std::optional<QRect> band = StateBand(screen);
            return band && band->bottom() < screen.height() - 2;
        });
        const std::optional<QRect> band = StateBand(shown);
        ASSERT_TRUE(band) << m_console->Err();
        const pid_t pid = m_console->Pid();
        const std::set<std::string> before = VisibleWindows(pid);
        Click(ModeList(*band));
        ASSERT_TRUE(WaitUntil([&] { return VisibleWindows(pid).size() > before.size(); }, kProgramWait))
            << "the mode list did not open";
        Screen(prefix + "_list");
        Keys(r.keys);

        EXPECT_EQ(m_console->WaitExit(kProgramWait), 0) << m_console->Err();
        EXPECT_NE(m_console->Err().find("Confirm Server Settings: Are you sure you want to change these settings?"),
                  std::string::npos)
            << m_console->Err();
        EXPECT_EQ(m_server->WaitExit(kProgramWait), 0) << m_server->Err();
        m_console.reset();
        m_server.reset();
        const std::string settings = ReadWholeFile(m_environment.DataFolder() + "Config/Server.xml");
        ASSERT_NE(settings.find(std::string("<KORConnection>") + r.setting + "</KORConnection>"), std::string::npos)
            << settings;
    }
    // The last change holds at the next start: the N6 link's decoder manager.
    StartServer("N6 Link Manager");
    ASSERT_FALSE(HasFatalFailure());
    EndProgram(m_server);
}

}  // namespace
}  // namespace ravelo::test
