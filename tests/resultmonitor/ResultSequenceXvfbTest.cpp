// A sequence played full screen on the second monitor of a real X display (run under xvfb-run,
// QT_QPA_PLATFORM=xcb): bound to a race on a real RaveloServer, its window covers exactly that
// monitor (xwininfo), the panes follow their timeouts over a disabled one (whole-screen pictures
// with `import -window root` at each pane), and the exit command closes it with the close notice
// to the parent.
//
// Two set-ups: one 3840 x 1080 screen, split into two monitors by the catalogue's device source
// (Xvfb accepts `xrandr --setmonitor` but lists no monitor it adds, so Qt sees a single screen);
// or two X screens of 1920 x 1080, which Qt lists as two screens of their own, each at 0,0: the
// catalogue then numbers the application's screens as the programs do.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/ResultMonitor/ResultLine.h"
#include "Libraries/ResultMonitor/ResultWebControl.h"
#include "tests/resultmonitor/MonitorServer.h"
#include "tests/resultmonitor/MonitorTestSupport.h"
#include "tests/views/ClientConsole.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

constexpr uint16_t kConsoleModule = 0x38;
const QRect kLeft(0, 0, 1920, 1080);
const QRect kRight(1920, 0, 1920, 1080);

// Timeouts 1, 1 and 0, the second pane disabled; the third shows the race's flag line and a web
// page of its own.
const char* const kThreePanes =
    "<sequence name=\"Wall\" width=\"1920\" height=\"1080\" adjusttoscreen=\"1\">"
    "<theme name=\"Wall\"><colors/><specialcolors><flag_green>#00e000</flag_green></specialcolors></theme>"
    "<pane name=\"one\" timeout=\"1\"><background><color begin_color=\"#a00000\"/></background></pane>"
    "<pane name=\"two\" timeout=\"1\" enabled=\"0\"><background><color begin_color=\"#00a000\"/></background></pane>"
    "<pane name=\"three\"><background><color begin_color=\"#0000a0\"/></background>"
    "<line xpos=\"0\" ypos=\"0\" width=\"screenwidth\" height=\"60\" line_width=\"60\" use_flag_color=\"1\"/>"
    "<web xpos=\"100\" ypos=\"200\" width=\"800\" height=\"300\" mode=\"code\" "
    "code=\"&lt;h1 style=&quot;color:#a00000&quot;&gt;Heat 3: start in 5 minutes&lt;/h1&gt;\"/>"
    "</pane></sequence>";

// "play": the sequence on the second monitor, bound to the race; notes "playing".
class WallConsole : public CBoardConsole<WallConsole> {
public:
    CResultSequence* sequence = nullptr;  // owned by the parent
    CResultSequence* designed = nullptr;  // the designer's, owned by the parent

private:
    void Run(const std::string& line) override
    {
        if (RunSetupCommand(line) || (line == "timelines" && AddSimulatorTimelines()) ||
            (line == "competitors" && AddNumberedCompetitors(3)) || (line == "green" && GiveGreenFlag()))
            return;
        if (line == "play" && Race() != nullptr) {
            if (QGuiApplication::screens().size() >= 2)
                UseScreens();
            else
                SetMonitors(
                    {{"LEFT", "Left wall", kLeft, false, nullptr}, {"RIGHT", "Right wall", kRight, false, nullptr}});
            sequence = Show(Write("wall.xseq", kThreePanes), 1, static_cast<int32_t>(Race()->m_id));
            Note("playing");
            return;
        }
        if (line == "design") {
            designed = Show(Write("wall.xseq", kThreePanes), 1, -1, true);
            Note("designing");
            return;
        }
        Note("done " + line);
    }
};

CBaseModule* MakeConsole() { return new WallConsole(); }

// The output of a command line.
std::string Output(const std::string& command)
{
    std::string text;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return text;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, n);
    ::pclose(pipe);
    return text;
}

// xwininfo's "Absolute upper-left X:" and the like, by their names.
std::map<std::string, int> WindowInfo(WId window)
{
    std::map<std::string, int> values;
    const std::string text = Output("xwininfo -id " + std::to_string(window));
    for (const char* key : {"Absolute upper-left X", "Absolute upper-left Y", "Width", "Height", "Map State"}) {
        const size_t at = text.find(std::string(key) + ":");
        if (at != std::string::npos)
            values[key] = std::atoi(text.c_str() + at + std::string(key).size() + 1);
    }
    values["viewable"] = text.find("IsViewable") != std::string::npos;
    return values;
}

// Where the monitors lie for the X set-up the test runs under.
struct SWall {
    bool twoScreens = false;
    std::string leftDisplay, rightDisplay;  // the X screens to picture
    int rightX = 0;                         // the right monitor's left edge in its screen's picture
    QSize picture;                          // the size of a whole-screen picture
    std::string suffix;                     // of the pictures' names
};

SWall WallOfThisDisplay()
{
    SWall wall;
    const char* display = std::getenv("DISPLAY");
    std::string name = display != nullptr ? display : "";
    wall.twoScreens = QGuiApplication::screens().size() >= 2;
    if (wall.twoScreens) {
        name = name.substr(0, name.rfind('.') > name.rfind(':') ? name.rfind('.') : name.size());
        wall.leftDisplay = name + ".0";
        wall.rightDisplay = name + ".1";
        wall.picture = kLeft.size();
        wall.suffix = "_two_screens";
    } else {
        wall.leftDisplay = wall.rightDisplay = name;
        wall.rightX = kRight.x();
        wall.picture = kLeft.united(kRight).size();
    }
    return wall;
}

// The whole X screen as a picture, kept among the screenshots.
QImage ScreenPicture(const std::string& display, const std::string& name)
{
    const std::string path = ScreenshotFolder() + "/" + name + ".png";
    if (std::system(("import -display '" + display + "' -window root '" + path + "'").c_str()) != 0)
        return {};
    return QImage(QString::fromStdString(path));
}

// What the X platform plugin warns of (X server errors among them).
std::vector<std::string>& XcbMessages()
{
    static std::vector<std::string> messages;
    return messages;
}

void KeepXcbMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && context.category != nullptr &&
        std::string(context.category).rfind("qt.qpa.xcb", 0) == 0)
        XcbMessages().push_back(message.toStdString());
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

TEST(ResultSequenceXvfbTest, PlaysOnTheSecondMonitorPaneByPaneAndClosesToItsParent)
{
    qInstallMessageHandler(&KeepXcbMessages);
    MonitorTestApp();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
    const SWall wall = WallOfThisDisplay();
    std::vector<QRect> screens;
    for (QScreen* screen : QGuiApplication::screens())
        screens.push_back(screen->geometry());
    std::printf("Qt sees %d screen(s)\n", static_cast<int>(screens.size()));
    if (wall.twoScreens) {
        ASSERT_EQ(screens, (std::vector<QRect>{kLeft, kLeft})) << "two X screens of 1920 x 1080";
    } else {
        ASSERT_EQ(screens, std::vector<QRect>{kLeft.united(kRight)}) << "xvfb-run -s \"-screen 0 3840x1080x24\"";
    }

    CMonitorServer rig;
    ASSERT_TRUE(rig.Start()) << rig.server->Err();
    SClientConsole console(kConsoleModule, &MakeConsole, 1);
    ASSERT_TRUE(SetUpRace(console, rig.environment.kernelPort));
    console.Command("green");
    ASSERT_TRUE(console.kernel.WaitFor("done green"));
    console.Command("play");
    ASSERT_TRUE(console.kernel.WaitFor("playing"));
    CResultSequence& sequence = *WallConsole::Current()->sequence;
    const auto run = [&](const std::function<bool()>& done) {
        return console.kernel.Host().RunUntil(
            [&] {
                QCoreApplication::processEvents();
                return done();
            },
            30s);
    };
    const auto current = [&] {
        return sequence.GetCurrentPane() != nullptr ? sequence.GetCurrentPane()->m_name : std::string("(none)");
    };

    // The window over exactly the right-hand monitor, once X has mapped it.
    ASSERT_TRUE(run([&] { return WindowInfo(sequence.winId())["viewable"] == 1; }));
    const std::map<std::string, int> info = WindowInfo(sequence.winId());
    EXPECT_EQ(info.at("Absolute upper-left X"), wall.rightX);
    if (wall.twoScreens) {
        EXPECT_EQ(sequence.screen(), QGuiApplication::screens().at(1));
    }
    EXPECT_EQ(info.at("Absolute upper-left Y"), 0);
    EXPECT_EQ(info.at("Width"), 1920);
    EXPECT_EQ(info.at("Height"), 1080);

    // Pane one for its second, then (two being disabled) three, which stays.
    std::vector<std::string> order{current()};
    const auto pixelsOn = [&](const std::string& name, COLORREF right, QPoint at) {
        QImage picture;
        const bool drawn = run([&] {
            sequence.viewport()->repaint();
            picture = ScreenPicture(wall.rightDisplay, name + wall.suffix);
            return !picture.isNull() && PixelAt(picture, wall.rightX + at.x(), at.y()) == right;
        });
        EXPECT_TRUE(drawn) << name;
        EXPECT_EQ(picture.size(), wall.picture);
        const QImage left =
            wall.twoScreens ? ScreenPicture(wall.leftDisplay, "ResultSequenceXvfb_left" + wall.suffix) : picture;
        ASSERT_FALSE(left.isNull());
        EXPECT_NE(PixelAt(left, 960, 540), right) << "the left monitor is not covered";
    };
    ASSERT_EQ(order.back(), "one");
    pixelsOn("ResultSequenceXvfb_pane_one", RGB(0xa0, 0, 0), QPoint(960, 540));
    ASSERT_TRUE(run([&] { return current() != "one"; }));
    order.push_back(current());
    ASSERT_EQ(order.back(), "three");
    auto& line = static_cast<CResultLine&>(*sequence.GetCurrentPane()->GetControls().at(0));
    ASSERT_TRUE(run([&] { return line.GetLineColor() == "flag_green"; })) << line.GetLineColor();
    pixelsOn("ResultSequenceXvfb_pane_three", RGB(0, 0, 0xa0), QPoint(960, 540));
    pixelsOn("ResultSequenceXvfb_pane_three_flag", RGB(0, 0xe0, 0), QPoint(960, 20));
    // The web page's window over its control: white page under the heading, which the engine
    // draws in its red once the page is complete.
    pixelsOn("ResultSequenceXvfb_pane_three_web", RGB(255, 255, 255), QPoint(500, 480));
    auto& web = static_cast<CResultWebControl&>(*sequence.GetCurrentPane()->GetControls().at(1));
    ASSERT_NE(web.GetBrowser(), nullptr);
    ASSERT_TRUE(run([&] { return web.GetBrowser()->GetLoadCount() == 1; }));
    EXPECT_EQ(web.GetBrowser()->GetPlainText(), "Heat 3: start in 5 minutes");
    int heading = 0;
    EXPECT_TRUE(run([&] {
        const QImage picture = ScreenPicture(wall.rightDisplay, "ResultSequenceXvfb_pane_three_web" + wall.suffix);
        heading = 0;
        for (int y = 200; y < 500 && !picture.isNull(); ++y)
            for (int x = 100; x < 900; ++x)
                heading += PixelAt(picture, wall.rightX + x, y) == RGB(0xa0, 0, 0);
        return heading > 200;
    })) << heading
        << " heading pixels";
    console.kernel.Host().RunUntil(
        [] {
            QCoreApplication::processEvents();
            return false;
        },
        1500ms);
    EXPECT_EQ(current(), "three") << "timeout 0 stays";
    EXPECT_EQ(order, (std::vector<std::string>{"one", "three"}));

    // The exit command: hidden, and the parent told.
    sequence.OnCommand(CResultSequence::kExitFullScreen);
    EXPECT_FALSE(sequence.isVisible());
    ASSERT_TRUE(run([&] { return WallConsole::Current()->parent->closed == 1; }));
    ASSERT_TRUE(run([&] { return WindowInfo(sequence.winId())["viewable"] == 0; }));

    // The designer's full screen on the same monitor closes back into its parent's window, in
    // design mode, without an error from the X server on the way.
    XcbMessages().clear();
    console.Command("design");
    ASSERT_TRUE(console.kernel.WaitFor("designing"));
    CResultSequence& designed = *WallConsole::Current()->designed;
    ASSERT_TRUE(run([&] { return designed.isVisible() && designed.windowHandle() != nullptr; }));
    EXPECT_EQ(designed.geometry(), QRect(QPoint(wall.rightX, 0), kRight.size()));
    if (wall.twoScreens) {
        EXPECT_EQ(designed.screen(), QGuiApplication::screens().at(1));
    }
    designed.OnCommand(CResultSequence::kExitFullScreen);
    ASSERT_TRUE(run([&] { return WallConsole::Current()->parent->closed == 2; }));
    EXPECT_FALSE(designed.isWindow());
    EXPECT_EQ(designed.parentWidget(), WallConsole::Current()->parent.get());
    EXPECT_EQ(designed.GetMode(), CResultControl::kModeDesign);
    EXPECT_EQ(designed.screen(), WallConsole::Current()->parent->screen());
    WallConsole::Current()->parent->show();
    ASSERT_TRUE(run([&] { return WallConsole::Current()->parent->isVisible() && designed.isVisible(); }));
    designed.viewport()->repaint();
    console.kernel.Host().RunUntil(
        [] {
            QCoreApplication::processEvents();
            return false;
        },
        300ms);
    EXPECT_TRUE(XcbMessages().empty()) << XcbMessages().front();

    rig.decoder.reset();
    EXPECT_TRUE(rig.server->Running());
}

}  // namespace
}  // namespace ravelo::test
