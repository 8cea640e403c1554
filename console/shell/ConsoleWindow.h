#pragma once
// What the console's windows ask of the main window: the area that holds the modules' child
// windows, the menu bar (a menu of pop-ups, absent in full screen) and the window messages posted
// to it. The main frame is it in the program; window tests put a stand-in in its place.
// GUI thread only.

#include <QMdiArea>

#include "console/controls/ZTLMenu.h"

namespace ravelo {

class IConsoleWindow {
public:
    // Window messages of the main window.
    static constexpr unsigned kCheckForUpdates = 1149;
    static constexpr unsigned kFeedback = 1150;
    static constexpr unsigned kToggleFullScreen = 1151;

    virtual ~IConsoleWindow() = default;
    virtual QMdiArea* GetMdiArea() = 0;
    // Null while the window shows no menu (full screen).
    virtual CZTLMenu* GetMenu() = 0;
    // The menu bar shows the menu's current pop-ups.
    virtual void DrawMenuBar() = 0;
    // Queued: handled after the caller returns.
    virtual void PostCommand(unsigned command) = 0;
    virtual QWidget* GetWindow() = 0;
};

// The process's main window; null before the frame exists and after it is gone.
IConsoleWindow*& ConsoleMainWindow();

}  // namespace ravelo
