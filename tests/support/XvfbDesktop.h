#pragma once
// What the tests of the real programs on a virtual X display share (run under xvfb-run): whole-
// screen pictures kept among the screenshots, colours found on them, clicks with xdotool and the
// windows a program shows. Their waits end on the event they need, by deadlines scaled by the
// build's time factor; a failure prints the last screen picture taken.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>

#include "tests/support/Command.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {

inline bool Near(QRgb pixel, const QColor& colour)
{
    return std::abs(qRed(pixel) - colour.red()) + std::abs(qGreen(pixel) - colour.green()) +
               std::abs(qBlue(pixel) - colour.blue()) <=
           3;
}

// The path of the last screen picture taken, "none yet" before the first.
inline std::string& LastScreenshot()
{
    static std::string path = "none yet";
    return path;
}

// Every failure of a test of the real programs says what the screen showed last.
class LastScreenshotOnFailure : public ::testing::EmptyTestEventListener {
    void OnTestPartResult(const ::testing::TestPartResult& result) override
    {
        if (result.failed())
            std::fprintf(stderr, "last screenshot: %s\n", LastScreenshot().c_str());
    }
};
inline const bool kLastScreenshotOnFailure =
    (::testing::UnitTest::GetInstance()->listeners().Append(new LastScreenshotOnFailure), true);

// The whole X screen (of the display given, else $DISPLAY's), kept among the screenshots.
inline QImage Screen(const std::string& name, const std::string& display = {})
{
    const std::string folder = std::string(RAVELO_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + name + ".png";
    LastScreenshot() = path;
    const std::string which = display.empty() ? std::string() : "-display '" + display + "' ";
    if (std::system(("import " + which + "-window root '" + path + "'").c_str()) != 0)
        return {};
    return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
}

inline int CountNear(const QImage& image, const QColor& colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += Near(image.pixel(x, y), colour);
    return n;
}

// The centre of the topmost patch of the colour (the pixels within 24 of its first pixel).
inline std::optional<QPoint> TopmostPatch(const QImage& image, const QColor& colour)
{
    std::optional<QPoint> first;
    long sx = 0, sy = 0, n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (!Near(image.pixel(x, y), colour))
                continue;
            if (!first)
                first = QPoint(x, y);
            if (std::abs(x - first->x()) <= 24 && y - first->y() <= 24) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    if (!first)
        return std::nullopt;
    return QPoint(static_cast<int>(sx / n), static_cast<int>(sy / n));
}

// Waits for a screen picture that shows what `shows` looks for; the last picture taken. One that
// never does says so, with the picture.
inline QImage WaitScreen(const std::string& name, const std::function<bool(const QImage&)>& shows,
                         const std::string& display = {})
{
    QImage picture;
    const bool shown = WaitUntil(
        [&] {
            picture = Screen(name, display);
            return !picture.isNull() && shows(picture);
        },
        kProgramWait);
    if (!shown)
        std::fprintf(stderr, "timed out after %lld s waiting for the screen %s; last screenshot: %s\n",
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kProgramWait).count()),
                     name.c_str(), LastScreenshot().c_str());
    return picture;
}

// A click of the button (1 left, 3 right) at the point of $DISPLAY's screen; false when xdotool
// failed.
inline bool ClickAt(QPoint at, int button = 1)
{
    const std::string move = "xdotool mousemove --sync " + std::to_string(at.x()) + " " + std::to_string(at.y());
    return std::system((move + " click " + std::to_string(button)).c_str()) == 0;
}
inline void Click(QPoint at, int button = 1) { ASSERT_TRUE(ClickAt(at, button)); }

// The keys, as xdotool names them ("Down Return"), to the window that has the focus.
inline void Keys(const std::string& keys) { ASSERT_EQ(std::system(("xdotool key " + keys).c_str()), 0); }

// The process's windows that X shows (xdotool's ids).
inline std::set<std::string> VisibleWindows(pid_t pid)
{
    std::string output;
    RunCommand("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null", output);
    std::set<std::string> ids;
    std::istringstream in(output);
    for (std::string id; in >> id;)
        ids.insert(id);
    return ids;
}

// The process's largest shown window made as large as the screen, as an operator would; false
// when it shows none.
inline bool FillScreen(pid_t pid, QSize screen)
{
    std::string best;
    long bestArea = 0;
    for (const std::string& id : VisibleWindows(pid)) {
        std::string shape;
        RunCommand("xdotool getwindowgeometry --shell " + id, shape);
        const auto value = [&](const std::string& key) {
            const size_t at = shape.find(key + "=");
            return at == std::string::npos ? 0L : std::atol(shape.c_str() + at + key.size() + 1);
        };
        if (value("WIDTH") * value("HEIGHT") > bestArea) {
            bestArea = value("WIDTH") * value("HEIGHT");
            best = id;
        }
    }
    if (best.empty())
        return false;
    const std::string size = std::to_string(screen.width()) + " " + std::to_string(screen.height());
    return std::system(("xdotool windowmove " + best + " 0 0 windowsize " + best + " " + size).c_str()) == 0;
}

}  // namespace ravelo::test
