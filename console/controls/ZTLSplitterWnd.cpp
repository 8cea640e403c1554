/*
 * Runs a splitter whose bar carries a button that collapses one pane and later restores it. The
 * handle passes painting, cursor choice and the left button's release to the splitter, in the
 * splitter's coordinates. OnDrawSplitter stores the button's rectangle, which SetSplitCursor and
 * OnLButtonUp then test, so a click depends on an earlier paint. m_nRestoreSize ties the rest
 * together: -1 means expanded, another value is the first pane's size to return to. LoadLayout and
 * SaveLayout carry that state through the profile.
 */
#include "console/controls/ZTLSplitterWnd.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include "console/controls/DC.h"
#include "console/controls/Profile.h"
#include "console/controls/UITheme.h"

namespace ravelo {

namespace {

constexpr COLORREF kArrowFill = RGB(80, 80, 80);
constexpr COLORREF kGripLight = RGB(230, 230, 230);
constexpr COLORREF kGripDark = RGB(128, 128, 128);

// The bar between the panes: its drawing, clicks and cursor are the splitter's.
class CZTLSplitterHandle : public QSplitterHandle {
public:
    CZTLSplitterHandle(Qt::Orientation orientation, CZTLSplitterWnd* splitter)
        : QSplitterHandle(orientation, splitter), m_splitter(splitter)
    {
        // Moves must arrive with no button held, or the cursor would not change while hovering.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The splitter's coordinates, in which the button is kept.
        painter.translate(-pos());
        CDC dc(&painter);
        m_splitter->OnDrawSplitter(&dc, ESplitType::splitBar, geometry());
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // Holding the press back keeps a disabled bar from starting a drag.
        if (m_splitter->m_bEnabled)
            QSplitterHandle::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        setCursor(m_splitter->SetSplitCursor(mapToParent(event->position().toPoint())));
        if (m_splitter->m_bEnabled)
            QSplitterHandle::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!m_splitter->m_bEnabled || event->button() != Qt::LeftButton)
            return;
        // The base class ends its press first, before OnLButtonUp may set new sizes.
        QSplitterHandle::mouseReleaseEvent(event);
        m_splitter->OnLButtonUp(mapToParent(event->position().toPoint()));
    }

private:
    CZTLSplitterWnd* m_splitter;
};

}  // namespace

CZTLSplitterWnd::CZTLSplitterWnd(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent), m_crBar(GetSysColor(COLOR_BTNFACE))
{
    setHandleWidth(kBarWidth);
    // Collapsing sets a pane to 0, which QSplitter would otherwise raise to the pane's minimum
    // size.
    setChildrenCollapsible(true);
    setFrameShape(QFrame::NoFrame);
    // As the platform splitter lays out: the first pane keeps its size, the second takes the rest.
    setOpaqueResize(true);
}

QSplitterHandle* CZTLSplitterWnd::createHandle() { return new CZTLSplitterHandle(orientation(), this); }

int CZTLSplitterWnd::GetFirstPaneSize() const
{
    const QList<int> panes = sizes();
    return panes.isEmpty() ? 0 : panes.front();
}

int CZTLSplitterWnd::GetPaneSum() const
{
    int sum = 0;
    for (int size : sizes())
        sum += size;
    // When the panes add up to 0, the widget's own extent less one bar stands in for their room.
    if (sum == 0)
        sum = (orientation() == Qt::Horizontal ? width() : height()) - (count() > 1 ? handleWidth() : 0);
    return sum;
}

// A size below minSize means collapsed and becomes 0; one above the sum is cut to it. With a sum
// of 500 and a minimum of 100, 60 gives panes of 0 and 500, and 700 gives 500 and 0. The minimum
// is stored even when there are not yet two panes.
void CZTLSplitterWnd::SetFirstPaneSize(int size, int minSize)
{
    m_nMinSize = minSize;
    if (count() < 2)
        return;
    if (size < minSize)
        size = 0;
    const int sum = GetPaneSum();
    if (size > sum)
        size = sum;
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
    setSizes({size, sum - size});
}

// The key holds the expanded size, the key with "Collapsed" the first pane's size while collapsed.
// Stored values of 300 and 800 open the first pane at 800, and the next click on the button
// returns it to 300.
void CZTLSplitterWnd::LoadLayout(const std::string& section, const std::string& key, int defaultSize, int minSize)
{
    if (QApplication::instance() == nullptr)
        return;
    CProfile& profile = AppProfile();
    const int collapsed = profile.GetProfileInt(section, key + "Collapsed", 0);
    const int size = profile.GetProfileInt(section, key, defaultSize);
    // A first pane stored collapsed (0) opens expanded at its size before the collapse.
    int first = size;
    if (collapsed != 0) {
        m_nRestoreSize = size;
        first = collapsed;
    } else {
        m_nRestoreSize = -1;
    }
    m_nCollapsedSize = collapsed;
    SetFirstPaneSize(first, minSize);
    setFrameShape(QFrame::NoFrame);
}

void CZTLSplitterWnd::SaveLayout(const std::string& section, const std::string& key)
{
    if (QApplication::instance() == nullptr)
        return;
    // A collapsed splitter saves the size to return to, not the present one.
    int size = m_nRestoreSize;
    if (m_nRestoreSize == -1) {
        m_nCollapsedSize = 0;
        size = GetFirstPaneSize();
    }
    CProfile& profile = AppProfile();
    profile.WriteProfileInt(section, key + "Collapsed", m_nCollapsedSize);
    profile.WriteProfileInt(section, key, size);
}

// With panes of 200 and 600, m_bCollapseFirst false and 200 not below kSmallPane, a click on the
// button stores 200 and sets the first pane to 800; the next click sets 200 again.
void CZTLSplitterWnd::OnLButtonUp(const QPoint& point)
{
    if (!m_bEnabled)
        return;
    if (!m_rcButton.contains(point)) {
        // A drag of the bar: whatever size it left is the expanded one.
        m_nRestoreSize = -1;
        return;
    }
    if (m_nRestoreSize == -1) {
        const int first = GetFirstPaneSize();
        // A first pane already this small is opened by the click, rather than remembered as a size
        // to restore.
        if (first < kSmallPane) {
            SetFirstPaneSize(m_nExpandSize, m_nMinSize);
        } else {
            m_nRestoreSize = first;
            m_nCollapsedSize = m_bCollapseFirst ? 0 : GetPaneSum();
            SetFirstPaneSize(m_nCollapsedSize, m_nMinSize);
        }
    } else {
        SetFirstPaneSize(m_nRestoreSize, m_nMinSize);
        m_nRestoreSize = -1;
    }
    // Handle 0 is the hidden one QSplitter keeps before the first pane, so the bars start at 1.
    for (int i = 1; i < count(); ++i)
        handle(i)->update();
}

QCursor CZTLSplitterWnd::SetSplitCursor(const QPoint& point) const
{
    if (m_bEnabled && m_rcButton.contains(point))
        return m_hButtonCursor.value_or(QCursor(Qt::ArrowCursor));
    if (!m_bEnabled)
        return QCursor(Qt::ArrowCursor);
    return QCursor(orientation() == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
}

void CZTLSplitterWnd::OnDrawSplitter(CDC* dc, ESplitType type, const QRect& rect)
{
    if (dc == nullptr) {
        update(rect);
        return;
    }
    if (!m_bEnabled) {
        dc->FillSolidRect(rect, m_crBar);
        // An empty rectangle contains no point, so no button area is left over from an earlier
        // paint.
        m_rcButton = QRect();
        return;
    }
    if (type == ESplitType::splitBorder)
        return;
    const bool vertical = rect.width() < rect.height();
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    if (type == ESplitType::splitBar) {
        dc->FillSolidRect(rect, m_crBar);
        const QRect band = rect.adjusted(3, 3, -3, -3);
        if (vertical) {
            // Two gradients meet in the middle, reaching the shadow colour there and the bar's
            // colour at both ends.
            const int middle = band.top() + band.height() / 2;
            DrawGradient(dc, band.left(), band.top(), band.right() + 1, middle, m_crBar, shadow, true);
            DrawGradient(dc, band.left(), middle, band.right() + 1, band.bottom() + 1, shadow, m_crBar, true);
        } else {
            const int middle = band.left() + band.width() / 2;
            DrawGradient(dc, band.left(), band.top(), middle, band.bottom() + 1, m_crBar, shadow, false);
            DrawGradient(dc, middle, band.top(), band.right() + 1, band.bottom() + 1, shadow, m_crBar, false);
        }
    }
    if (vertical) {
        // For a bar 400 high starting at 0, b is 175: the button spans 170 to 230, the arrows
        // start at 175 and 215, and the grip runs from 185 to 212. The fill comes after the
        // gradients because it has to cover them.
        const int b = (rect.height() - 50) / 2;
        m_rcButton = QRect(QPoint(rect.left() - 1, b - 5), QPoint(rect.right() + 1, b + 55));
        dc->FillSolidRect(m_rcButton, m_crBar);
        const Qt::ArrowType direction = m_bCollapseFirst ? Qt::LeftArrow : Qt::RightArrow;
        DrawArrow(dc, rect.left() + 1, b, direction);
        DrawGrip(dc, QRect(QPoint(rect.left(), rect.top() + b + 10), QPoint(rect.right(), rect.top() + b + 37)));
        DrawArrow(dc, rect.left() + 1, b + 40, direction);
    } else {
        const int b = (rect.width() - 50) / 2;
        m_rcButton = QRect(QPoint(b - 5, rect.top() - 1), QPoint(b + 55, rect.bottom() + 1));
        dc->FillSolidRect(m_rcButton, m_crBar);
        const Qt::ArrowType direction = m_bCollapseFirst ? Qt::UpArrow : Qt::DownArrow;
        DrawArrow(dc, b, rect.top() + 1, direction);
        DrawGrip(dc, QRect(QPoint(rect.left() + b + 10, rect.top()), QPoint(rect.left() + b + 37, rect.bottom())));
        DrawArrow(dc, b + 40, rect.top() + 1, direction);
    }
}

// The point x, y is the top left corner of the arrow's box, 4 pixels deep and 8 long. The
// highlight is drawn after the polygon so that it lies over the outline.
void CZTLSplitterWnd::DrawArrow(CDC* dc, int x, int y, Qt::ArrowType direction) const
{
    QPolygon triangle;
    QLine highlight;
    switch (direction) {
    case Qt::LeftArrow:
        triangle << QPoint(x, y + 4) << QPoint(x + 4, y) << QPoint(x + 4, y + 8);
        highlight = QLine(x, y + 4, x + 4, y);
        break;
    case Qt::RightArrow:
        triangle << QPoint(x, y) << QPoint(x + 4, y + 4) << QPoint(x, y + 8);
        highlight = QLine(x, y, x + 4, y + 4);
        break;
    case Qt::UpArrow:
        triangle << QPoint(x, y + 4) << QPoint(x + 4, y) << QPoint(x + 8, y + 4);
        highlight = QLine(x, y + 4, x + 4, y);
        break;
    default:
        triangle << QPoint(x, y) << QPoint(x + 8, y) << QPoint(x + 4, y + 4);
        highlight = QLine(x, y, x, y + 4);
        break;
    }
    QPainter* painter = dc->GetPainter();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(ToQColor(kArrowFill));
    painter->setPen(ToQColor(GetSysColor(COLOR_BTNSHADOW)));
    painter->drawPolygon(triangle);
    painter->setPen(ToQColor(GetSysColor(COLOR_BTNHIGHLIGHT)));
    painter->drawLine(highlight);
    painter->restore();
}

void CZTLSplitterWnd::DrawGrip(CDC* dc, const QRect& rect)
{
    // The width decides which row is indented: at width 6 the light dots fall on 0 and 3, then on
    // 1 and 4; at width 5 the first row starts at 1 and the second at 0.
    const bool evenWidth = rect.width() % 2 == 0;
    int row = 0;
    for (int y = rect.top(); y + 1 <= rect.bottom(); y += 3, ++row) {
        // Rows alternate their start so that the dots interlock.
        const int start = rect.left() + ((row % 2 == 0) == evenWidth ? 0 : 1);
        // The + 1 in both loop conditions keeps the dark dot, one pixel down and right, inside the
        // rectangle.
        for (int x = start; x + 1 <= rect.right(); x += 3) {
            dc->SetPixel(x, y, kGripLight);
            dc->SetPixel(x + 1, y + 1, kGripDark);
        }
    }
}

}  // namespace ravelo
