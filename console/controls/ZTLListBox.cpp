/*
 * Lays out, selects and paints a vertical stack of entries that may differ in height. No positions
 * are stored: painting, hit testing and the scroll range walk the entries from the top and add up
 * their heights. m_curSel holds the selection, and an entry's m_bSelected is a copy refreshed
 * before these walks ask for its height, so an entry may measure differently while selected. A
 * left press goes through ItemFromPoint and SetCurSel to the OnSelChange hook.
 */
#include "console/controls/ZTLListBox.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "console/controls/Colors.h"
#include "console/controls/DC.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLMemoryDC.h"

namespace ravelo {

// Relies on m_bSelected being current, as it is while the box paints. Without a theme the text
// keeps the font already selected in the surface; the old text colour is put back either way.
void CZTLListBoxItem::DrawBoldText(CDC* dc, int x, int y, const std::string& text)
{
    if (g_pUITheme != nullptr)
        dc->SelectFont(g_pUITheme->m_pFontBold);
    const COLORREF old = dc->SetTextColor(GetSysColor(m_bSelected != 0 ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    dc->TextOut(x, y, QString::fromStdString(text));
    dc->SetTextColor(old);
    if (g_pUITheme != nullptr)
        dc->SelectFont(g_pUITheme->m_pFontNormal);
}

CZTLListBox::CZTLListBox(QWidget* parent) : QAbstractScrollArea(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // paintEvent fills the whole viewport when it draws, so Qt need not erase the background
    // first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

CZTLListBox::~CZTLListBox() = default;

void CZTLListBox::AddItem(CZTLListBoxItem* item)
{
    // The selection is an index and sorting may move the selected entry, so it is carried over by
    // id. With keys 10 and 30 and the second selected, adding key 20 moves the selection from
    // index 1 to 2.
    const int selectedId = GetSelectedItemId();
    m_items.emplace_back(item);
    SortItems();
    if (selectedId != -1)
        SelectItemById(selectedId);
    UpdateScrollRange();
    if (m_redraw)
        viewport()->update();
}

void CZTLListBox::RemoveItem(CZTLListBoxItem* item)
{
    auto at = std::find_if(m_items.begin(), m_items.end(), [&](const auto& p) { return p.get() == item; });
    if (at == m_items.end())
        return;
    const int index = static_cast<int>(at - m_items.begin());
    m_items.erase(at);
    // Entries behind the removed one move up by one: removing index 2 turns selection 4 into 3.
    // OnSelChange is not called, even when the selected entry goes.
    if (m_curSel == index)
        m_curSel = -1;
    else if (m_curSel > index)
        --m_curSel;
    UpdateScrollRange();
    if (m_redraw)
        viewport()->update();
}

void CZTLListBox::RemoveAllItems()
{
    m_items.clear();
    m_curSel = -1;
    UpdateScrollRange();
    viewport()->update();
}

CZTLListBoxItem* CZTLListBox::FindItemById(int id) const
{
    const int index = FindItemIndexById(id);
    return index < 0 ? nullptr : m_items[static_cast<size_t>(index)].get();
}

int CZTLListBox::FindItemIndexById(int id) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->GetId() == id)
            return static_cast<int>(i);
    return -1;
}

int CZTLListBox::GetSelectedItemId() const
{
    CZTLListBoxItem* item = GetItem(m_curSel);
    return item != nullptr ? item->GetId() : -1;
}

// An unknown id leaves the selection as it was.
void CZTLListBox::SelectItemById(int id)
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->GetId() == id)
            m_curSel = static_cast<int>(i);
    viewport()->update();
}

void CZTLListBox::SortItems()
{
    // std::sort gives no fixed order to entries with equal keys.
    std::sort(m_items.begin(), m_items.end(),
              [](const auto& a, const auto& b) { return a->GetSortKey() < b->GetSortKey(); });
}

CZTLListBoxItem* CZTLListBox::GetItem(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_items[static_cast<size_t>(index)].get();
}

void CZTLListBox::SetCurSel(int index)
{
    // An index out of range clears the selection. OnSelChange is left to the mouse handler, so
    // selecting from code does not trigger the hook.
    m_curSel = index >= 0 && index < GetCount() ? index : -1;
    for (int i = 0; i < GetCount(); ++i)
        m_items[static_cast<size_t>(i)]->m_bSelected = i == m_curSel;
    UpdateScrollRange();
    viewport()->update();
}

QRect CZTLListBox::GetItemRect(int index) const
{
    // Starts above the viewport by the scrolled distance. With heights 20 and 30 and a scroll
    // value of 10, entry 1 gets top -10 + 20 = 10 and height 30.
    int top = -verticalScrollBar()->value();
    for (int i = 0; i < index && i < GetCount(); ++i) {
        m_items[static_cast<size_t>(i)]->m_bSelected = i == m_curSel;
        top += m_items[static_cast<size_t>(i)]->GetHeight();
    }
    CZTLListBoxItem* item = GetItem(index);
    if (item == nullptr)
        return {};
    item->m_bSelected = index == m_curSel;
    return QRect(0, top, viewport()->width(), item->GetHeight());
}

int CZTLListBox::ItemFromPoint(const QPoint& point) const
{
    if (m_items.empty())
        return -1;
    int top = -verticalScrollBar()->value();
    for (int i = 0; i < GetCount(); ++i) {
        m_items[static_cast<size_t>(i)]->m_bSelected = i == m_curSel;
        top += m_items[static_cast<size_t>(i)]->GetHeight();
        // The first entry whose bottom edge lies below the point wins, so a point above the first
        // entry gives 0. A point below the last entry falls out of the loop and gives the last
        // one.
        if (point.y() < top)
            return i;
    }
    return GetCount() - 1;
}

void CZTLListBox::SetRedraw(bool redraw)
{
    m_redraw = redraw;
    if (redraw)
        viewport()->update();
}

void CZTLListBox::UpdateScrollRange()
{
    int total = 0;
    for (int i = 0; i < GetCount(); ++i) {
        m_items[static_cast<size_t>(i)]->m_bSelected = i == m_curSel;
        total += m_items[static_cast<size_t>(i)]->GetHeight();
    }
    // Entries 300 high in a viewport of 200 give a range of 0 to 100; when they all fit, the range
    // is 0 to 0.
    verticalScrollBar()->setRange(0, std::max(0, total - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
}

void CZTLListBox::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
}

void CZTLListBox::paintEvent(QPaintEvent*)
{
    if (!m_redraw)
        return;
    QPainter painter(viewport());
    CUTF8DC target(&painter);
    CZTLMemoryDC dc(&target, viewport()->rect());
    dc.FillSolidRect(viewport()->rect(), GetSysColor(COLOR_WINDOW));
    int top = -verticalScrollBar()->value();
    const int width = viewport()->width();
    for (int i = 0; i < GetCount(); ++i) {
        CZTLListBoxItem& item = *m_items[static_cast<size_t>(i)];
        item.m_bSelected = i == m_curSel;
        const int height = item.GetHeight();
        // Entries wholly above or below the viewport are not drawn, but their heights still count
        // towards the next top.
        if (top + height > 0 && top < viewport()->height()) {
            dc.GetPainter()->save();
            // Keeps an entry from drawing over its neighbours; the save and restore around it undo
            // the clip for the next one.
            dc.GetPainter()->setClipRect(QRect(0, top, width, height));
            dc.SetBkMode(TRANSPARENT);
            item.Draw(&dc, 0, top, width, top + height, item.m_bSelected != 0, 0, i == GetCount() - 1);
            dc.GetPainter()->restore();
        }
        top += height;
    }
}

void CZTLListBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const int index = ItemFromPoint(event->position().toPoint());
        // Pressing the selected entry again does nothing, nor does pressing in an empty box, where
        // both values are -1. The hook runs last and so sees the new selection.
        if (index != m_curSel) {
            SetCurSel(index);
            UpdateScrollRange();
            OnSelChange();
        }
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void CZTLListBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        OnRButtonUp(event->position().toPoint());
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void CZTLListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const int index = ItemFromPoint(event->position().toPoint());
        if (index >= 0)
            OnDblClk(index);
    }
}

}  // namespace ravelo
