/*
 * Draws a report list by hand in a scroll area and turns mouse input into selection, drags, clicks
 * and tips. A derived list supplies the cells through GetDispInfo and OnCustomDrawSubItem, which
 * paintEvent calls for the visible rows on each paint, so nothing about the contents is stored
 * here but the row count. Selection is kept as row indexes, not as items. The vertical scroll bar
 * counts whole rows while the horizontal one counts pixels, and the hit test, the cell rectangles
 * and the painting all rely on that.
 */
#include "Libraries/DecoderPage/widgets/DecoderReportList.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include "console/controls/Colors.h"
#include "console/controls/DC.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLMemoryDC.h"

namespace ravelo {

CDecoderReportList::CDecoderReportList(QWidget* parent) : QAbstractScrollArea(parent)
{
    // Qt does not erase the background of an opaque viewport, so paintEvent has to fill all of it,
    // which its first white fill does.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events arrive only while a button is held, which is all the drag
    // start needs.
    viewport()->setMouseTracking(false);
}

void CDecoderReportList::SetColumns(std::vector<SColumn> columns)
{
    m_columns = std::move(columns);
    int width = 0;
    for (const SColumn& c : m_columns)
        width += c.width;
    // The range is what does not fit: widths of 50, 130 and 125 in a viewport of 200 pixels give 0
    // to 105.
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    viewport()->update();
}

// Cuts the strip into squares from the left and drops an incomplete last one: 40 pixels at size 16
// give two pictures. The size must be positive because the loop advances by it. A null strip
// leaves the list without pictures.
void CDecoderReportList::SetImageStrip(const QImage& strip, int size)
{
    m_images.clear();
    m_imageSize = size;
    if (strip.isNull())
        return;
    for (int x = 0; x + size <= strip.width(); x += size) {
        QImage image = strip.copy(x, 0, size, size).convertToFormat(QImage::Format_ARGB32);
        // Magenta becomes fully transparent; the mask leaves alpha out of the comparison.
        for (int py = 0; py < size; ++py)
            for (int px = 0; px < size; ++px)
                if ((image.pixel(px, py) & 0xFFFFFF) == 0xFF00FF)
                    image.setPixel(px, py, 0);
        m_images.push_back(image);
    }
}

// Selected indexes at or beyond the new count are dropped. The rest keep their numbers, so after a
// reorder they may mean other items and the caller has to select anew.
void CDecoderReportList::SetItemCount(int count)
{
    m_count = count;
    for (auto it = m_selected.begin(); it != m_selected.end();)
        it = *it >= count ? m_selected.erase(it) : std::next(it);
    UpdateScrollRange();
    viewport()->update();
}

// Rows outside the current count are ignored and duplicates merge in the set, so SetItemCount has
// to come first when the rows are new.
void CDecoderReportList::SetSelectedRows(const std::vector<int>& rows)
{
    m_selected.clear();
    for (int row : rows)
        if (row >= 0 && row < m_count)
            m_selected.insert(row);
    viewport()->update();
}

// At y 65 with two rows scrolled away the result is (65 - 22 + 40) / 20 = row 4. The x coordinate
// is not tested, so the space right of the last column still belongs to the row.
int CDecoderReportList::GetRowAt(const QPoint& point) const
{
    if (point.y() < kHeaderHeight)
        return -1;
    const int row = (point.y() - kHeaderHeight + verticalScrollBar()->value() * kRowHeight) / kRowHeight;
    return row < m_count ? row : -1;
}

// The rectangle follows the scroll position and is not clipped, so a row scrolled away gets one
// outside the row area. An unknown key gives an empty rectangle.
QRect CDecoderReportList::GetCellRect(int row, int key) const
{
    int x = -horizontalScrollBar()->value();
    const int y = kHeaderHeight + (row - verticalScrollBar()->value()) * kRowHeight;
    for (const SColumn& c : m_columns) {
        if (c.key == key)
            return QRect(x, y, c.width, kRowHeight);
        x += c.width;
    }
    return {};
}

void CDecoderReportList::UpdateScrollRange()
{
    // Only rows that fit completely count, so the last row can be scrolled fully into view: a
    // height of 130 holds 5 rows, and 12 items give a range of 0 to 7. The minimum of 1 keeps the
    // page step positive in a tiny viewport.
    const int visible = std::max(1, (viewport()->height() - kHeaderHeight) / kRowHeight);
    verticalScrollBar()->setRange(0, std::max(0, m_count - visible));
    verticalScrollBar()->setPageStep(visible);
}

void CDecoderReportList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
    // The horizontal range depends on the viewport width and is computed in SetColumns; the
    // argument is passed by value, so handing in the member itself is fine.
    SetColumns(m_columns);
}

void CDecoderReportList::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    CUTF8DC target(&painter);
    CZTLMemoryDC dc(&target, viewport()->rect());
    dc.FillSolidRect(viewport()->rect(), RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    const QFont normal = g_pUITheme != nullptr ? g_pUITheme->m_pFontNormal : font();
    const QFont bold = g_pUITheme != nullptr ? g_pUITheme->m_pFontBold : font();
    const int first = verticalScrollBar()->value();
    for (int row = first; row < m_count; ++row) {
        const int y = kHeaderHeight + (row - first) * kRowHeight;
        if (y > viewport()->height())
            break;
        const bool selected = m_selected.count(row) != 0;
        int x = -horizontalScrollBar()->value();
        for (const SColumn& c : m_columns) {
            const SDecoderCell cell = GetDispInfo(row, c.key);
            SCellColors colors = OnCustomDrawSubItem(row, c.key);
            // Selection replaces whatever colours the derived list chose for the cell.
            if (selected)
                colors = {GetSysColor(COLOR_HIGHLIGHTTEXT), GetSysColor(COLOR_HIGHLIGHT)};
            const QRect rect(x, y, c.width, kRowHeight);
            dc.FillSolidRect(rect, colors.back);
            int textLeft = x + 4;
            // An index outside the strip means no picture, and the text then starts 4 pixels into
            // the cell. With a 16 pixel picture it starts at 22.
            if (cell.image >= 0 && cell.image < static_cast<int>(m_images.size())) {
                dc.GetPainter()->drawImage(x + 2, y + (kRowHeight - m_imageSize) / 2,
                                           m_images[static_cast<size_t>(cell.image)]);
                textLeft = x + m_imageSize + 6;
            }
            dc.SelectFont(IsBoldCell(row) ? bold : normal);
            dc.SetTextColor(colors.text);
            // In a narrow column with a picture the width can drop below zero, which is why the
            // elision below clamps it.
            QRect textRect(textLeft, y, x + c.width - 4 - textLeft, kRowHeight);
            const QString text =
                QFontMetrics(dc.GetFont())
                    .elidedText(QString::fromStdString(cell.text), Qt::ElideRight, std::max(0, textRect.width()));
            dc.DrawText(text, textRect, (c.align == 1 ? DT_RIGHT : DT_LEFT) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            x += c.width;
        }
    }
    // The header over the rows.
    int x = -horizontalScrollBar()->value();
    dc.SelectFont(normal);
    for (const SColumn& c : m_columns) {
        const QRect rect(x, 0, c.width, kHeaderHeight);
        dc.FillSolidRect(rect, GetSysColor(COLOR_BTNFACE));
        dc.Draw3dRect(rect, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
        QRect textRect = rect.adjusted(4, 0, -4, 0);
        dc.DrawText(QString::fromStdString(c.caption), textRect,
                    (c.align == 1 ? DT_RIGHT : DT_LEFT) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        x += c.width;
    }
}

bool CDecoderReportList::viewportEvent(QEvent* event)
{
    // The tip is handled here because help events for the viewport arrive through this method; an
    // empty tip hides one still showing from another row.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int row = GetRowAt(help->pos());
        const std::string tip = row >= 0 ? GetRowTip(row) : std::string();
        if (tip.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), QString::fromStdString(tip).replace("\r\n", "\n"), viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// A plain left press on an already selected row keeps the selection, so several rows can be
// dragged together. A press on an unselected row selects it alone, and one outside the rows clears
// the selection, even with Ctrl. A right press on an unselected row selects that row, so the menu
// applies to what was clicked.
void CDecoderReportList::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const int row = GetRowAt(at);
    m_pressAt = at;
    m_pressRow = event->button() == Qt::LeftButton ? row : -1;
    if (event->button() == Qt::LeftButton) {
        if ((event->modifiers() & Qt::ControlModifier) != 0 && row >= 0) {
            if (!m_selected.erase(row))
                m_selected.insert(row);
        } else if (row < 0 || m_selected.count(row) == 0) {
            m_selected.clear();
            if (row >= 0)
                m_selected.insert(row);
        }
    } else if (event->button() == Qt::RightButton && row >= 0 && m_selected.count(row) == 0) {
        m_selected = {row};
    }
    viewport()->update();
}

void CDecoderReportList::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressRow < 0 || (event->buttons() & Qt::LeftButton) == 0)
        return;
    if ((event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    const int row = m_pressRow;
    // Disarmed before the call, so one press starts at most one drag, even if OnBeginDrag handles
    // further mouse events itself.
    m_pressRow = -1;
    OnBeginDrag(row);
}

// The right click is reported on release, after the press has settled the selection, and also when
// no row lies under the pointer.
void CDecoderReportList::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressRow = -1;
    if (event->button() == Qt::RightButton)
        OnRClick(event->globalPosition().toPoint());
}

void CDecoderReportList::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int row = GetRowAt(event->position().toPoint());
    if (row >= 0 && event->button() == Qt::LeftButton)
        OnDblClk(row);
}

}  // namespace ravelo
