#pragma once
// RaveloConsole's main window: a frame whose central area holds the console modules' child
// windows, with the File, View and Help menus, its placement in the profile, the product name and
// version as title, the window end of kernel notifications (event 0x4C8), the version checks five
// seconds after start-up (timer 1111, notices 34987) and the feedback form of test builds. Closing
// offers that form, then asks the kernel for a shutdown; the frame goes when the kernel reports it.
// Window thread only.

#include <array>
#include <memory>

#include <QMainWindow>
#include <QMdiArea>

#include "console/controls/ZTLMenu.h"
#include "console/shell/ConsoleWindow.h"

namespace ravelo {

class CConsoleApp;
class CVersionCheck;

class CMainFrame : public QMainWindow, public IConsoleWindow {
public:
    static constexpr int kStartTimer = 1111;

    explicit CMainFrame(CConsoleApp* app);
    ~CMainFrame() override;

    void SaveBeepState();
    void RestoreBeepState();
    // The profile's "Frame" placement for the first showing.
    void PreCreateWindow();
    void CreateMenuHandle();
    void BuildMenu();
    void SetPreset() { BuildMenu(); }
    void RestorePlacement();
    // The shown frame's placement into the profile's "Frame" section (when the console has a
    // profile): on closing, and on the stop a signal asks for, which closes no window first.
    void SavePlacement();
    void OpenManual();
    void SetFrameIcon(unsigned iconId);
    void StartTimer();
    // Test builds (a version text with "beta") only: the feedback form, unless it was sent for
    // this version already ("Beta"/"Feedback") and forced is clear.
    void OfferFeedback(bool forced);
    // The two background checks: 0 this program, 1 the beta line; null when none runs.
    CVersionCheck* GetVersionCheck(int index) const;
    // The kernel has stopped: the frame closes for real.
    void CloseForShutdown();

    // IConsoleWindow
    QMdiArea* GetMdiArea() override { return m_mdiArea; }
    CZTLMenu* GetMenu() override;
    void DrawMenuBar() override;
    void PostCommand(unsigned command) override;
    QWidget* GetWindow() override { return this; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void OnVersionCheckResult(int state, int index);

    CConsoleApp* m_app;
    QMdiArea* m_mdiArea;
    // The menu bar: a menu of pop-ups (File, View, Help, and what pages insert).
    std::unique_ptr<CZTLMenu> m_menu;
    bool m_savedBeep = false;
    bool m_closing = false;
    int m_startTimerId = 0;
    std::array<std::unique_ptr<CVersionCheck>, 2> m_versionChecks;
};

// Whether the package's version text marks a test build ("beta").
bool IsBetaBuild();

}  // namespace ravelo
