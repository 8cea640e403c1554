#pragma once
// The QApplication of an in-process window test (offscreen, Fusion style, made once per test
// program), the screenshots every page and dialog test writes, and modal dialogs answered once
// they are open.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QStyleFactory>
#include <QTimer>
#include <QWidget>

namespace ravelo::test {

inline QApplication& QtTestApp()
{
    static int argc = 1;
    static char name[] = "ravelo-test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's statics made after it (input devices, thread storage) go first at
    // exit, and an application destroyed after them crashes.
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

// Answers the next modal dialog of type T once it is open (the opener blocks in its own loop).
template <typename T>
inline void WhenOpen(std::function<void(T*)> answer)
{
    auto* timer = new QTimer();
    timer->setInterval(10);
    auto polls = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, polls] {
        auto* open = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (open != nullptr || ++*polls > 1000) {
            timer->stop();
            timer->deleteLater();
        }
        if (open != nullptr)
            answer(open);
    });
    timer->start();
}

// Chooses a file in an open file dialog by typing its path, as an operator does: a selection
// alone can give way to the folder's listing when that arrives later.
inline void ChooseFile(QFileDialog* dialog, const std::string& path)
{
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(path));
    static_cast<QDialog*>(dialog)->accept();
}

}  // namespace ravelo::test
