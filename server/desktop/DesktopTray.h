#pragma once
// RaveloServer on a desktop: the notification-area icon (icon 101 at 16×16) with its tooltip,
// balloons and two-item menu, message boxes on the screen, the close question without blocking the
// main loop, and standby refused while the server runs. There is no window of its own: the Qt
// event loop takes the hidden window's part.
//
// Threads: the program's first thread (the main loop's).

#include <memory>
#include <string>

#include "server/Server.h"
#include "server/TrayIcon.h"

class QAction;
class QApplication;
class QMenu;
class QMessageBox;
class QSocketNotifier;
class QSystemTrayIcon;
class QTimer;

namespace ravelo {

class CSleepInhibitor;

class CDesktopTray : public IServerDesktop, public INoticeSink {
public:
    // Texts are cut to these lengths, as the notification area takes them.
    static constexpr int kTooltipChars = 127;
    static constexpr int kTitleChars = 63;
    static constexpr int kTextChars = 255;
    static constexpr int kBalloonMs = 5000;

    // Takes the application (made by Open or by a test).
    explicit CDesktopTray(std::unique_ptr<QApplication> application);
    ~CDesktopTray() override;

    // A desktop when a display opens and a tray host runs there; null otherwise (never an abort).
    static std::unique_ptr<IServerDesktop> Open(int& argc, char** argv);

    INoticeSink& GetNotices() override { return *this; }
    void Attach(CTrayIcon& tray, CKernelThread& kernel) override;
    void Detach() override;
    void WaitForWork(int signalDescriptor, int wakeDescriptor, int timeoutMs) override;

    void ShowBalloon(const std::string& title, const std::string& text) override;
    int ShowBox(const std::string& text, const std::string& caption, uint32_t type) override;
    void AskQuestion(const std::string& text, const std::string& caption, uint32_t type,
                     std::function<void(int)> answered) override;
    void CloseQuestion() override;

    // For the tests: the icon, the menu as it would show now, the open question.
    QSystemTrayIcon* GetIcon() const { return m_icon.get(); }
    QMenu* GetMenu();
    QMessageBox* GetQuestion() const { return m_question; }
    // Ties the tray to a kernel's counts without the standby block (a test's kernel).
    void AttachTray(CTrayIcon& tray, CKernelThread* kernel);

private:
    void UpdateMenu();
    void OnActivated(int reason);

    std::unique_ptr<QApplication> m_application;
    CTrayIcon* m_tray = nullptr;
    CKernelThread* m_kernel = nullptr;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::unique_ptr<QMenu> m_menu;
    QAction* m_startConsole = nullptr;
    QAction* m_exit = nullptr;
    QMessageBox* m_question = nullptr;  // owned while open; deleted when it closes
    std::unique_ptr<CSleepInhibitor> m_inhibitor;
    // The main loop's descriptors, watched while it waits.
    std::unique_ptr<QSocketNotifier> m_signalWatch;
    std::unique_ptr<QSocketNotifier> m_wakeWatch;
    std::unique_ptr<QTimer> m_idle;
    int m_watchedSignal = -1;
    int m_watchedWake = -1;
};

}  // namespace ravelo
