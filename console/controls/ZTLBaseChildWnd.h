#pragma once
// The child window in which a console module shows its window: a QMdiSubWindow with a caption and
// a system menu, whose placement (the ten values "Flags", "ShowCmd", the minimised and maximised
// positions and the restored rectangle) lives in the profile under a section its owner names.
// GUI thread only.

#include <string>

#include <QMdiSubWindow>
#include <QRect>

namespace ravelo {

// Show commands of a placement.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;

struct SWindowPlacement {
    int flags = 0;
    int showCmd = SW_SHOWNORMAL;
    QPoint minPosition{-1, -1};
    QPoint maxPosition{-1, -1};
    QRect normalPosition;
};

class CZTLBaseChildWnd : public QMdiSubWindow {
public:
    CZTLBaseChildWnd();
    ~CZTLBaseChildWnd() override;

    // The window's own class: arrow cursor, grey background, icon 100; added to the area of the
    // parent frame (none: a window of its own, as in tests).
    bool Create(const std::string& title, const QRect& rect, QMdiArea* parentFrame);
    // The style every child starts with: caption and system menu, "Unknown module".
    virtual void PreCreateWindow();

    // -1 when the section holds no placement; the window is then unchanged.
    virtual int LoadPlacement();
    virtual void SavePlacement();
    // Loads the placement, and shows the window with the show command that placement leaves.
    virtual void ActivateFrame(int showCmd);

    SWindowPlacement GetWindowPlacement() const;
    void SetWindowPlacement(const SWindowPlacement& placement);
    void SetSection(const std::string& section) { m_strSection = section; }
    const std::string& GetSection() const { return m_strSection; }

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    std::string m_strSection = "Undefined";

private:
    void ApplyShowCmd(int showCmd);
    void KeepNormalRect();

    // Qt keeps the restored rectangle of a sub-window to itself.
    QRect m_normalRect;
};

}  // namespace ravelo
