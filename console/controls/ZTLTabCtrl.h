#pragma once
// A tab bar that draws its tabs itself: an icon and a single-line text per tab on the
// background colour, the tabs on top or at the bottom. GUI thread only.

#include <QTabBar>

#include "console/controls/Colors.h"

namespace ravelo {

class CZTLTabCtrl : public QTabBar {
public:
    // The longest tab text drawn.
    static constexpr int MAX_TEXT = 199;

    explicit CZTLTabCtrl(QWidget* parent = nullptr);

    // Takes the tab position from the bar's shape: call after setting a south shape.
    void PreSubclassWindow();
    bool IsBottom() const { return m_bBottom; }
    void SetColours(COLORREF background, COLORREF text);
    // The text a tab is drawn with: its first MAX_TEXT characters.
    QString GetDrawnText(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Room for the icon and the drawn text.
    QSize tabSizeHint(int index) const override;
    virtual void DrawItem(QPainter& painter, int index);

private:
    COLORREF m_background;
    COLORREF m_text;
    bool m_bBottom = false;
};

}  // namespace ravelo
