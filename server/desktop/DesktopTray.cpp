/*
 * Puts the server's icon, menu, balloons and boxes on an X11 desktop through Qt and lends the main
 * loop Qt's event wait. Open decides whether there is a desktop to use and builds the object
 * around the QApplication; Attach then ties it to the tray logic and the kernel, and Detach unties
 * it. Menu clicks and double clicks go to the attached tray, which also supplies the menu's texts
 * and state. Qt events are handled only while WaitForWork or a box's own modal loop runs, so the
 * main loop has to keep calling WaitForWork for the icon and the open question to respond.
 */
#include "server/desktop/DesktopTray.h"

#include <cstdio>
#include <cstdlib>

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTimer>

#include "console/controls/QtMessageBox.h"
#include "console/resources/Resources.h"
#include "framework/kernel/KernelThread.h"
#include "server/desktop/SleepInhibitor.h"

namespace ravelo {

namespace {

constexpr unsigned kIconId = 101;
constexpr int kIconSize = 16;

// Counts UTF-16 units after the conversion, not UTF-8 bytes: an "é" takes two bytes in the
// std::string but one of the permitted characters, and isn't cut in half.
QString Cut(const std::string& text, int chars) { return QString::fromStdString(text).left(chars); }

// A box of the type, topmost.
QMessageBox* MakeBox(const std::string& text, const std::string& caption, uint32_t type)
{
    // The caller has to see to the box's deletion, by a unique_ptr or by WA_DeleteOnClose.
    QMessageBox* box = MakeMessageBox(text, caption, type);
    box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return box;
}

QIcon ServerIcon()
{
    const QImage image = LoadResourceImage(EResourceKind::kIcon, kIconId);
    if (image.isNull())
        return QIcon();
    return QIcon(
        QPixmap::fromImage(image.scaled(kIconSize, kIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

}  // namespace

CDesktopTray::CDesktopTray(std::unique_ptr<QApplication> application) : m_application(std::move(application))
{
    // Message boxes are the only windows here; without this, closing the last one would make Qt
    // ask the application to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    m_icon = std::make_unique<QSystemTrayIcon>(ServerIcon());
    m_menu = std::make_unique<QMenu>();
    // Both actions start without text; UpdateMenu fills them in from the tray, on attaching and
    // again each time the menu is about to show.
    m_startConsole = m_menu->addAction(QString());
    m_menu->addSeparator();
    m_exit = m_menu->addAction(QString());
    QObject::connect(m_menu.get(), &QMenu::aboutToShow, [this] { UpdateMenu(); });
    QObject::connect(m_startConsole, &QAction::triggered, [this] {
        // The connections outlive Detach, after which m_tray is null and a click does nothing.
        if (m_tray != nullptr)
            m_tray->OnMenuCommand(CTrayIcon::kCommandStartConsole);
    });
    QObject::connect(m_exit, &QAction::triggered, [this] {
        if (m_tray != nullptr)
            m_tray->OnMenuCommand(CTrayIcon::kCommandExit);
    });
    m_icon->setContextMenu(m_menu.get());
    QObject::connect(m_icon.get(), &QSystemTrayIcon::activated,
                     [this](QSystemTrayIcon::ActivationReason reason) { OnActivated(static_cast<int>(reason)); });
    // Nothing is connected to its timeout: the timer event alone is enough to end the wait in
    // WaitForWork.
    m_idle = std::make_unique<QTimer>();
    m_idle->setSingleShot(true);
}

// Qt's objects have to go while the QApplication still exists, so it is reset last. The icon goes
// before the menu, which it refers to but doesn't own.
CDesktopTray::~CDesktopTray()
{
    Detach();
    m_signalWatch.reset();
    m_wakeWatch.reset();
    m_idle.reset();
    m_icon.reset();
    m_menu.reset();
    m_inhibitor.reset();
    m_application.reset();
}

std::unique_ptr<IServerDesktop> CDesktopTray::Open(int& argc, char** argv)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        return nullptr;
    // xcb alone aborts the program when the display does not open; offscreen then takes it and
    // tells that there is none.
    const bool chosen = std::getenv("QT_QPA_PLATFORM") == nullptr;
    // Set before the QApplication is made, because Qt reads the variable while constructing it. A
    // platform the user has chosen is left as it is.
    if (chosen)
        ::setenv("QT_QPA_PLATFORM", "xcb;offscreen", 1);
    // QApplication keeps a reference to argc and uses argv, so both must outlive the returned
    // desktop.
    auto application = std::make_unique<QApplication>(argc, argv);
    // The consoles the tray starts choose their own.
    if (chosen)
        ::unsetenv("QT_QPA_PLATFORM");
    // "offscreen" here means that the display did not open. Another platform chosen through the
    // environment, such as wayland, also ends without a desktop.
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        return nullptr;
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return nullptr;
    return std::make_unique<CDesktopTray>(std::move(application));
}

void CDesktopTray::AttachTray(CTrayIcon& tray, CKernelThread* kernel)
{
    // Set first, since UpdateMenu returns without doing anything while there is no tray.
    m_tray = &tray;
    m_kernel = kernel;
    m_icon->setToolTip(Cut(tray.GetTooltip(), kTooltipChars));
    UpdateMenu();
    m_icon->show();
}

void CDesktopTray::Attach(CTrayIcon& tray, CKernelThread& kernel)
{
    AttachTray(tray, &kernel);
    // Detach doesn't touch the inhibitor: a lock once taken is kept until this object is destroyed
    // or another Attach replaces it.
    m_inhibitor = std::make_unique<CSleepInhibitor>();
    const Expected<bool> held = m_inhibitor->Take(tray.GetDisplayName(), tray.GetStandbyText());
    if (!held) {
        // Once, at the start: the server runs on, and standby is the system's to allow.
        const std::string text = "Standby is not refused: " + held.error().text;
        kernel.WriteKernelLog("standbyblock", text.c_str(), 50);
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

void CDesktopTray::Detach()
{
    // Closed before the pointers are cleared, and without calling the question's callback.
    CloseQuestion();
    if (m_icon != nullptr)
        m_icon->hide();
    m_tray = nullptr;
    m_kernel = nullptr;
}

QMenu* CDesktopTray::GetMenu()
{
    UpdateMenu();
    return m_menu.get();
}

void CDesktopTray::UpdateMenu()
{
    if (m_tray == nullptr)
        return;
    const CTrayIcon::SMenu state = m_tray->GetMenu();
    m_startConsole->setText(QString::fromStdString(m_tray->GetMenuText(CTrayIcon::kCommandStartConsole)));
    m_exit->setText(QString::fromStdString(m_tray->GetMenuText(CTrayIcon::kCommandExit)));
    m_startConsole->setEnabled(state.startConsoleEnabled);
    QFont font = m_startConsole->font();
    font.setBold(state.startConsoleDefault);
    m_startConsole->setFont(font);
}

void CDesktopTray::OnActivated(int reason)
{
    if (m_tray != nullptr && reason == QSystemTrayIcon::DoubleClick)
        m_tray->StartConsole(std::string());
}

void CDesktopTray::ShowBalloon(const std::string& title, const std::string& text)
{
    // The balloon shows the cut texts, while the kernel log below gets the whole text. With no
    // kernel attached the balloon is shown but not logged.
    m_icon->showMessage(Cut(title, kTitleChars), Cut(text, kTextChars), QSystemTrayIcon::Information, kBalloonMs);
    if (m_kernel != nullptr)
        m_kernel->WriteKernelLog("servernotice", text.c_str(), 100);
}

int CDesktopTray::ShowBox(const std::string& text, const std::string& caption, uint32_t type)
{
    QMessageBox* box = MakeBox(text, caption, type);
    if (box->buttons().size() == 1) {
        // A notice that asks nothing is not waited for: a modal loop here would hold the main
        // loop, and with it a SIGTERM.
        box->setAttribute(Qt::WA_DeleteOnClose, true);
        box->open();
        // Nobody has pressed anything yet; the caller gets the answer that the only button would
        // give, as if it were OK.
        return MessageBoxAnswer(type, QMessageBox::Ok);
    }
    // With a real choice to make, exec blocks in a nested event loop until the user answers; the
    // box is freed on return.
    std::unique_ptr<QMessageBox> owned(box);
    return MessageBoxAnswer(type, box->exec());
}

void CDesktopTray::AskQuestion(const std::string& text, const std::string& caption, uint32_t type,
                               std::function<void(int)> answered)
{
    // One question is open at a time: a new one replaces the old, whose callback is never called.
    CloseQuestion();
    m_question = MakeBox(text, caption, type);
    m_question->setAttribute(Qt::WA_DeleteOnClose, true);
    QMessageBox* box = m_question;
    // The finished signal comes for a pressed button and for CloseQuestion alike; m_question tells
    // them apart. If B replaces A, CloseQuestion has already set m_question to null when A
    // finishes, so A's handler returns without an answer.
    QObject::connect(box, &QMessageBox::finished, [this, box, type, answered](int pressed) {
        // Closed by CloseQuestion: no answer.
        if (m_question != box)
            return;
        // Cleared before the callback, so that the callback may ask a new question without this
        // box being closed as the old one.
        m_question = nullptr;
        answered(MessageBoxAnswer(type, pressed));
    });
    box->open();
    box->raise();
    box->activateWindow();
}

void CDesktopTray::CloseQuestion()
{
    QMessageBox* box = m_question;
    if (box == nullptr)
        return;
    // Cleared before close(), which can run the finished handler before it returns; the handler
    // would otherwise take this for the user's answer.
    m_question = nullptr;
    box->close();
}

void CDesktopTray::WaitForWork(int signalDescriptor, int wakeDescriptor, int timeoutMs)
{
    // A notifier is rebuilt only when its descriptor changes; a negative descriptor removes the
    // watch. The notifiers only end the wait: neither descriptor is read here, so one that stays
    // readable ends the next wait at once too.
    if (signalDescriptor != m_watchedSignal) {
        m_watchedSignal = signalDescriptor;
        m_signalWatch = signalDescriptor >= 0
                            ? std::make_unique<QSocketNotifier>(signalDescriptor, QSocketNotifier::Read)
                            : nullptr;
    }
    if (wakeDescriptor != m_watchedWake) {
        m_watchedWake = wakeDescriptor;
        m_wakeWatch =
            wakeDescriptor >= 0 ? std::make_unique<QSocketNotifier>(wakeDescriptor, QSocketNotifier::Read) : nullptr;
    }
    // Bounds the wait below: with both descriptors negative and no desktop events, this timer is
    // what returns control to the main loop.
    m_idle->start(timeoutMs);
    // One wait for the first event (a descriptor, the idle time or the desktop's), then whatever
    // else is ready.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    m_idle->stop();
}

}  // namespace ravelo
