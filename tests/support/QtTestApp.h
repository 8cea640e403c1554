#pragma once
// The QApplication of an in-process window test (offscreen, Fusion style, made once per test
// program) and the screenshots every page and dialog test writes.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <QApplication>
#include <QStyleFactory>
#include <QWidget>

namespace ravelo::test {

inline QApplication& QtTestApp()
{
    static int argc = 1;
    static char name[] = "ravelo-test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own statics made after it (the input device of the first enter event
    // into a shown window) would go first at exit and leave it a dangling registry.
    static QApplication* app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        auto* made = new QApplication(argc, argv);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        return made;
    }();
    return *app;
}

// The build's folder of screenshots.
inline std::string ScreenshotFolder()
{
    const std::string folder = std::string(RAVELO_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(folder);
    return folder;
}

// Grabs the widget into <build>/screenshots/<name>.png; the path, or empty when it failed.
inline std::string SaveScreenshot(QWidget& widget, const std::string& name)
{
    const std::string path = ScreenshotFolder() + "/" + name + ".png";
    return widget.grab().save(QString::fromStdString(path)) ? path : std::string();
}

}  // namespace ravelo::test
