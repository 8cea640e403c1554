#pragma once
// A splitter of two panes (side by side or one above the other) whose bar carries a collapse
// button: a click on the button collapses one pane, a second click restores it. The bar is drawn
// in the button-face colour with a shaded band, two arrows and a grip; the pane size and the
// collapsed state live in the profile.
//
// GUI thread only.

#include <optional>
#include <string>

#include <QCursor>
#include <QRect>
#include <QSplitter>

#include "console/controls/Colors.h"

namespace ravelo {

class CDC;

enum class ESplitType { splitBox, splitBar, splitIntersection, splitBorder };

class CZTLSplitterWnd : public QSplitter {
public:
    static constexpr int kBarWidth = 8;
    // Below this the first pane opens at m_nExpandSize instead of collapsing.
    static constexpr int kSmallPane = 11;

    // Qt::Horizontal: two columns side by side; Qt::Vertical: two rows.
    explicit CZTLSplitterWnd(Qt::Orientation orientation, QWidget* parent = nullptr);

    // The first pane's size from the profile (key + "Collapsed", key), with minSize as its
    // minimum; a stored collapsed second pane is restored collapsed.
    void LoadLayout(const std::string& section, const std::string& key, int defaultSize, int minSize);
    // key + "Collapsed" and key into the profile.
    void SaveLayout(const std::string& section, const std::string& key);

    // dc null: the rectangle is repainted later.
    virtual void OnDrawSplitter(CDC* dc, ESplitType type, const QRect& rect);
    // A left-button release at the point (this widget's coordinates): a drag ends, a click on
    // the button collapses or restores.
    void OnLButtonUp(const QPoint& point);
    // The cursor at the point: the button's over the button, the split cursor elsewhere.
    QCursor SetSplitCursor(const QPoint& point) const;

    int GetFirstPaneSize() const;
    // As the platform splitter's column (row) info: below the minimum the pane is hidden.
    void SetFirstPaneSize(int size, int minSize);
    int GetPaneSum() const;

    int m_nRestoreSize = -1;                 // the first pane's size before the collapse; -1: expanded
    int m_nExpandSize = 200;                 // after a restore of a pane that was under 11 pixels
    int m_nCollapsedSize = 0;                // the first pane's size while collapsed (0, or the sum of both)
    QRect m_rcButton;                        // set by each drawing of the bar
    int m_bCollapseFirst = 1;                // 1: the first pane (left or top) collapses; 0: the second
    COLORREF m_crBar;                        // the button-face colour
    int m_bEnabled = 1;                      // 0: a plain band, clicks ignored, no drag
    std::optional<QCursor> m_hButtonCursor;  // none: the arrow

protected:
    QSplitterHandle* createHandle() override;

private:
    void DrawArrow(CDC* dc, int x, int y, Qt::ArrowType direction) const;
    static void DrawGrip(CDC* dc, const QRect& rect);

    int m_nMinSize = 0;
};

}  // namespace ravelo
