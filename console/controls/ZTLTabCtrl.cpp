/*
 * Paints a tab bar in which the style supplies each tab's frame and this class the inside.
 * paintEvent walks the tabs, and DrawItem fills the inside and adds icon and text at offsets that
 * depend on selection and on m_bBottom. tabSizeHint and DrawItem both take the text from
 * GetDrawnText, so the reserved width matches what is drawn.
 */
#include "console/controls/ZTLTabCtrl.h"

#include <algorithm>

#include <QFontMetrics>
#include <QIcon>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionTab>

namespace ravelo {

namespace {

constexpr int ICON_SIZE = 16;

}  // namespace

CZTLTabCtrl::CZTLTabCtrl(QWidget* parent)
    : QTabBar(parent), m_background(GetSysColor(COLOR_MENU)), m_text(GetSysColor(COLOR_WINDOWTEXT))
{
    setDrawBase(false);
    setElideMode(Qt::ElideNone);
    setUsesScrollButtons(false);
    PreSubclassWindow();
}

void CZTLTabCtrl::PreSubclassWindow()
{
    // Any shape other than these two is laid out as tabs on top.
    m_bBottom = shape() == QTabBar::RoundedSouth || shape() == QTabBar::TriangularSouth;
    update();
}

void CZTLTabCtrl::SetColours(COLORREF background, COLORREF text)
{
    m_background = background;
    m_text = text;
    update();
}

QSize CZTLTabCtrl::tabSizeHint(int index) const
{
    const QFontMetrics metrics(font());
    // 24 pixels lead up to the text and 10 follow it: a text 50 wide in a font 15 high gives a tab
    // of 84 x 24.
    return QSize(24 + metrics.horizontalAdvance(GetDrawnText(index)) + 10, std::max(ICON_SIZE, metrics.height()) + 8);
}

QString CZTLTabCtrl::GetDrawnText(int index) const { return tabText(index).left(MAX_TEXT); }

void CZTLTabCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(m_background));
    for (int i = 0; i < count(); ++i) {
        // The frame of the tab is the platform's; its inside is ours.
        QStyleOptionTab option;
        initStyleOption(&option, i);
        option.text.clear();
        option.icon = QIcon();
        style()->drawControl(QStyle::CE_TabBarTabShape, &option, &painter, this);
        DrawItem(painter, i);
    }
}

void CZTLTabCtrl::DrawItem(QPainter& painter, int index)
{
    // Two pixels on each side stay untouched, or the fill below would wipe out the frame just
    // drawn.
    const QRect tab = tabRect(index).adjusted(2, 2, -2, -2);
    const bool selected = index == currentIndex();
    painter.fillRect(tab, ToQColor(m_background));
    // Where the selected tab stands out and where the others sit back.
    QPoint textOffset(24, 3);
    // For a tab starting at x 100 the inside starts at 102, so the icon stands at 106 when
    // selected and at 104 otherwise.
    QPoint iconAt(tab.left() + (selected ? 4 : 2), tab.top() + 2);
    if (m_bBottom) {
        textOffset = QPoint(24, selected ? 4 : 0);
        iconAt = QPoint(tab.left() + (selected ? 4 : 2), tab.top() + (selected ? 3 : -1));
    }
    const QIcon icon = tabIcon(index);
    if (!icon.isNull())
        painter.drawPixmap(iconAt, icon.pixmap(ICON_SIZE, ICON_SIZE));
    painter.setPen(ToQColor(m_text));
    painter.drawText(tab.translated(textOffset), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     GetDrawnText(index));
}

}  // namespace ravelo
