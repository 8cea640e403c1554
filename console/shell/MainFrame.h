#pragma once
// RaveloConsole's main window: a frame whose central area holds the console modules' child
// windows, with the File, View and Help menus, its placement in the profile, the product name and
// version as title, and the window end of kernel notifications (event 0x4C8). Closing asks the
// kernel for a shutdown; the frame goes when the kernel reports it. Window thread only.

#include <memory>

#include <QMainWindow>
#include <QMdiArea>

#include "console/controls/ZTLMenu.h"
#include "console/shell/ConsoleWindow.h"

namespace ravelo {

class CConsoleApp;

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
    void OpenManual();
    void SetFrameIcon(unsigned iconId);
    void StartTimer();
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
    CConsoleApp* m_app;
    QMdiArea* m_mdiArea;
    // The menu bar: a menu of pop-ups (File, View, Help, and what pages insert).
    std::unique_ptr<CZTLMenu> m_menu;
    bool m_savedBeep = false;
    bool m_closing = false;
    int m_startTimerId = 0;
};

}  // namespace ravelo
