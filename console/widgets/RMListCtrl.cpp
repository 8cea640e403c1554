/*
 * Binds an owner-data list to one CTTView: the list copies no cell text, and GetDispInfo reads it
 * from the view's rows on request. OnViewOpened defines the columns and applies the settings,
 * columns and sort that were asked for too early. For a change of rows, OnViewChanging notes the
 * selection by row key, then OnViewUpdate adjusts the item count, restores the selection and
 * refreshes now or after the spacing. Refresh and the periodic timer both reach RedrawChangedRows,
 * which compares the visible rows with those last drawn. Observer calls from a view other than
 * m_pView are ignored.
 */
#include "console/widgets/RMListCtrl.h"

#include <chrono>

#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/Profile.h"
#include "console/controls/UITheme.h"
#include "console/controls/UTF8Controls.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

// A clock cell that runs on between messages shows a new text at every look.
bool HasRunningClock(const CTTViewRow& row)
{
    for (int index = 0; index < row.GetCellCount(); ++index) {
        const CTTViewCell* cell = row.GetCell(index);
        if (cell == nullptr || cell->GetType() != kCellRunningTime)
            continue;
        // The type test above is what makes this static_cast valid.
        const auto* clock = static_cast<const CTTRunningTimeCell*>(cell);
        // A stopped clock, or one lacking its value or its reference, shows a constant text and
        // gives no reason to redraw.
        if (!clock->IsStopped() && clock->GetValue() != CTTViewCell::kNoTime &&
            clock->GetReference() != CTTViewCell::kNoTime)
            return true;
    }
    return false;
}

// The steady clock does not go back, so the unsigned subtraction in OnViewUpdate cannot wrap. Only
// differences between two readings mean anything.
uint64_t SteadyMilliseconds()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

}  // namespace

CRMListCtrl::CRMListCtrl(QWidget* parent) : CZTLListCtrl(parent), m_tick(&SteadyMilliseconds)
{
    // With owner data the list holds just an item count and asks GetDispInfo for the content, so
    // the count has to follow the view's rows.
    SetOwnerData(true);
    m_timer.setTimerType(Qt::CoarseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(kRefreshTimer); });
    m_pending.setSingleShot(true);
    QObject::connect(&m_pending, &QTimer::timeout, this, [this] {
        // Tested when the timer fires, so a shot does nothing once the refresh has been done or
        // the view has gone.
        if (m_bRefreshPending && m_pView != nullptr)
            Refresh();
    });
}

CRMListCtrl::~CRMListCtrl()
{
    m_timer.stop();
    m_pending.stop();
    // The view must not keep an observer that is being destroyed. After OnViewDeleted the pointer
    // is null and there is nothing to detach.
    if (m_pView != nullptr)
        DetachView(m_pView);
    m_pView = nullptr;
}

void CRMListCtrl::SetComm(CDMComm* dmComm, CRMComm* rmComm)
{
    m_pDMComm = dmComm;
    m_pRMComm = rmComm;
}

void CRMListCtrl::OpenViewWithParameters(const std::string& name, int isPrivate, const CParameters* parameters, int tag)
{
    // CloseView leaves the pending settings, columns and sort alone, so requests made just before
    // opening survive this and reach the new view.
    if (m_pView != nullptr)
        CloseView();
    if (m_pRMComm == nullptr)
        return;
    const CParameters empty;
    const CParameters& wanted = parameters != nullptr ? *parameters : empty;
    // Stored before AttachView, because OnViewOpened and the other observer calls drop any view
    // that is not m_pView.
    m_pView = m_pRMComm->GetView(name, isPrivate != 0, wanted, static_cast<uint32_t>(tag));
    if (m_pView == nullptr)
        return;
    int32_t decimals = 0;
    m_timer.start(wanted.GetInt("LiveSectionDecimals", decimals) && decimals == 1 ? 100 : 500);
    AttachView(m_pView);
}

void CRMListCtrl::OpenView(const std::string& name, int isPrivate, int tag)
{
    OpenViewWithParameters(name, isPrivate, nullptr, tag);
}

void CRMListCtrl::CloseView()
{
    CTTView* view = m_pView;
    // Cleared before the detach, so an observer call arriving meanwhile no longer matches m_pView
    // and changes nothing.
    m_pView = nullptr;
    if (view != nullptr)
        DetachView(view);
    m_timer.stop();
    m_pending.stop();
    // Left set, the flag would keep OnViewUpdate from starting m_pending for the next view.
    m_bRefreshPending = false;
    m_nMarkerColumn = -1;
    SetItemCount(0);
    RemoveAllColumns();
    viewport()->update();
}

// A negative hit, as with no item at that point, becomes item 0.
int CRMListCtrl::FirstVisibleItem() const { return std::max(HitTest(QPoint(1, 1)), 0); }

int CRMListCtrl::LastVisibleItem(int top) const
{
    // The extra row covers rows cut off at the edges: with height 205, row height 20 and top 3
    // this is 11, so the last item is 14 or the end of the list. The lower bound of 1 prevents a
    // division by zero.
    const int perPage = viewport()->height() / std::max(GetRowHeight(), 1) + 1;
    return std::min(top + perPage, GetItemCount() - 1);
}

void CRMListCtrl::RedrawVisibleRows()
{
    if (GetItemCount() == 0)
        return;
    const int top = FirstVisibleItem();
    const int last = LastVisibleItem(top);
    // Draws without comparing, then records the result so that the next RedrawChangedRows starts
    // from what is on screen.
    RedrawItems(top, last);
    RememberDrawnRows(top, last);
}

void CRMListCtrl::RememberDrawnRows(int top, int last)
{
    // Entry n of m_drawnRows belongs to item top + n. A last below top leaves the record empty.
    m_drawnTop = top;
    m_drawnRows.clear();
    for (int item = top; item <= last; ++item)
        m_drawnRows.push_back(RowAt(item));
    // Changes to rows outside the window are forgotten too; such a row counts as moved when it
    // scrolls into view, because the record does not hold it there.
    m_changedRows.clear();
    m_bAllRowsChanged = false;
}

void CRMListCtrl::RedrawChangedRows()
{
    if (GetItemCount() == 0) {
        RememberDrawnRows(0, -1);
        return;
    }
    const int top = FirstVisibleItem();
    const int last = LastVisibleItem(top);
    for (int item = top; item <= last; ++item) {
        const CTTViewRow* row = RowAt(item);
        // With m_drawnTop 10, item 12 is compared with entry 2. For item 8 the difference wraps to
        // a huge number, but the test for items above m_drawnTop comes first, so it is never used
        // as an index.
        const size_t drawn = static_cast<size_t>(item - m_drawnTop);
        const bool moved = item < m_drawnTop || drawn >= m_drawnRows.size() || m_drawnRows[drawn] != row;
        if (m_bAllRowsChanged || moved ||
            (row != nullptr && (m_changedRows.count(row) != 0 || HasRunningClock(*row)))) {
            RedrawItems(item, item);
            ++m_rowRedraws;
        }
    }
    RememberDrawnRows(top, last);
}

int CRMListCtrl::ShownRowCount() const
{
    return m_pView != nullptr ? static_cast<int>(m_pView->GetOrderedRows().size()) : 0;
}

// Also false while a view is attached whose layout has not arrived; in that state requests for
// columns are stored.
bool CRMListCtrl::HasViewColumns() const { return m_pView != nullptr && m_pView->GetColumnCount() > 0; }

int CRMListCtrl::ViewColumnIndex(const std::string& key) const
{
    return m_pView != nullptr ? m_pView->FindColumnIndex(key) : -1;
}

CTTViewRow* CRMListCtrl::RowAt(int item) const
{
    if (m_pView == nullptr || item < 0)
        return nullptr;
    // Checked against the view's current rows and not the item count, which may lag behind them.
    const std::vector<CTTViewRow*>& rows = m_pView->GetOrderedRows();
    return item < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(item)] : nullptr;
}

void CRMListCtrl::SetThemeBackground(uint32_t themeColor)
{
    if (g_pUITheme != nullptr)
        SetBkColor(g_pUITheme->GetColor(themeColor));
}

void CRMListCtrl::LoadColumnSettings(std::string listName)
{
    if (!HasViewColumns()) {
        // There is one slot, so a later name replaces an earlier one until OnViewOpened takes it.
        m_pendingSettings = std::move(listName);
        return;
    }
    CZTLListCtrl::LoadColumnSettings(std::move(listName));
}

void CRMListCtrl::ShowViewColumn(const std::string& key)
{
    if (!HasViewColumns()) {
        m_pendingColumns.push_back(key);
        return;
    }
    ShowViewColumnNow(key);
}

void CRMListCtrl::ShowViewColumnNow(const std::string& key)
{
    const int index = ViewColumnIndex(key);
    // The list knows a column by the view column's id, so a key is turned into an index and then
    // into that id.
    if (index >= 0)
        ShowColumn(static_cast<unsigned long>(m_pView->GetColumn(index)->GetId()));
}

bool CRMListCtrl::IsViewColumnShown(const std::string& key) const
{
    const int index = ViewColumnIndex(key);
    return index >= 0 && IsColumnShown(static_cast<unsigned long>(m_pView->GetColumn(index)->GetId()));
}

void CRMListCtrl::HideViewColumnsContaining(const std::string& text)
{
    if (m_pView == nullptr)
        return;
    // Runs backwards because a deletion moves the later columns down by one: after deleting column
    // 2, the old column 3 has already been visited.
    for (int index = GetColumnCount() - 1; index >= 0; --index) {
        const CTTColumn* column = m_pView->GetColumn(static_cast<int>(GetColumnParam(index)));
        if (GetColumnParam(index) != static_cast<unsigned long>(-1) && column != nullptr &&
            column->GetKey().find(text) != std::string::npos)
            DeleteColumn(index);
    }
}

void CRMListCtrl::SortByViewColumn(const std::string& key)
{
    const int index = ViewColumnIndex(key);
    if (index < 0) {
        m_pendingSort = key;
        return;
    }
    SetSortColumn(static_cast<int>(m_pView->GetColumn(index)->GetId()), true);
}

void CRMListCtrl::ApplySort()
{
    // The view does the sorting. A sort column outside its columns leaves the row order as it is.
    if (m_pView == nullptr || m_nSortColumn < 0 || m_nSortColumn >= m_pView->GetColumnCount())
        return;
    m_pView->SetSortColumn(m_pView->GetColumn(m_nSortColumn)->GetKey(), m_bSortAscending != 0);
    viewport()->update();
}

void CRMListCtrl::RequeryView(std::vector<std::string> keys, std::vector<std::string> values, int mode, int partial)
{
    if (m_pView == nullptr)
        return;
    m_pView->SetFilter(std::move(keys), std::move(values), mode, partial != 0);
    ResetItemCount();
}

void CRMListCtrl::RequeryViewColumn(const std::string& key, const std::string& value, int mode, int partial)
{
    RequeryView({key}, {value}, mode, partial);
}

void CRMListCtrl::Reload()
{
    if (m_pView != nullptr)
        m_pView->ShowAllRows();
    ResetItemCount();
}

void CRMListCtrl::ResetItemCount()
{
    // Drawing is held back while the count changes, then the visible rows are drawn once with the
    // new filter result.
    SetRedraw(false);
    SetItemCount(ShownRowCount());
    SetRedraw(true);
    RedrawVisibleRows();
}

void CRMListCtrl::DeleteAllColumns()
{
    while (GetColumnCount() > 0)
        DeleteColumn(0);
    RedrawVisibleRows();
}

CTTViewRow* CRMListCtrl::GetSelectedRow() const { return RowAt(GetNextSelectedItem(-1)); }

int CRMListCtrl::GetRowKey(int row) const
{
    const CTTViewRow* viewRow = RowAt(row);
    return viewRow != nullptr ? static_cast<int>(viewRow->GetId()) : -1;
}

int CRMListCtrl::GetDispInfo(LVITEMW* item) const
{
    if ((item->mask & LVIF_TEXT) == 0)
        return 1;
    const CTTViewRow* row = RowAt(item->iItem);
    // The image goes on the first column only, taken from the marker cell's number; without a
    // marker column it stays as the caller set it.
    if (item->iSubItem == 0 && row != nullptr && m_nMarkerColumn >= 0)
        if (const CTTViewCell* marker = row->GetCell(m_nMarkerColumn))
            item->iImage = marker->GetInt();
    // The param is the view column's id and doubles as the cell index. All ones stands for the
    // row-number column, which has no cell: item 0 shows 1.
    const unsigned long key = GetColumnParam(item->iSubItem);
    if (key == static_cast<unsigned long>(-1)) {
        item->pszText = QString::number(item->iItem + 1);
        return 1;
    }
    // The whole text, with the language keys the server writes into cells translated: the list
    // elides it only when it paints the cell.
    if (row != nullptr)
        if (const CTTViewCell* cell = row->GetCell(static_cast<int>(key)))
            item->pszText = Utf8ToQString(TranslateKeysInText(cell->GetText()));
    return 1;
}

void CRMListCtrl::RememberSelection()
{
    // Keys are kept and not item numbers, since an update can move a row to another item.
    m_selectedKeys.clear();
    for (int item = GetNextSelectedItem(-1); item >= 0; item = GetNextSelectedItem(item))
        if (const CTTViewRow* row = RowAt(item))
            m_selectedKeys.insert(row->GetId());
}

void CRMListCtrl::RestoreSelection()
{
    // Nothing was selected before the update, so whatever is selected now belongs to other rows
    // and is cleared.
    if (m_selectedKeys.empty()) {
        if (GetSelectedCount() > 0)
            SelectAll(false);
        return;
    }
    const int count = std::min(GetItemCount(), ShownRowCount());
    for (int item = 0; item < count; ++item) {
        const bool select = m_selectedKeys.count(m_pView->GetOrderedRows()[static_cast<size_t>(item)]->GetId()) != 0;
        // Only items whose state differs are touched. If key 7 moved from item 2 to item 5, item 2
        // is deselected, item 5 selected and the rest left alone.
        if (select != (GetItemState(item, LVIS_SELECTED) != 0))
            SetItemState(item, select ? LVIS_SELECTED : 0u, LVIS_SELECTED);
    }
}

void CRMListCtrl::OnTimer(int id)
{
    if (id != kRefreshTimer)
        return;
    // Unchanged rows are not drawn again; only clocks that run tick on.
    if (m_bRefreshPending && m_pView != nullptr)
        Refresh();
    else if (m_pView != nullptr)
        RedrawChangedRows();
}

void CRMListCtrl::OnViewOpened(CTTView& view)
{
    if (&view != m_pView)
        return;
    if (m_bRowNumberColumn)
        DefineColumn(static_cast<unsigned long>(-1), "#", "#", "", LVCFMT_LEFT, 100, false);
    for (int index = 0; index < view.GetColumnCount(); ++index) {
        const CTTColumn* column = view.GetColumn(index);
        const CTTColumnGroup* group =
            column->GetGroup() != CTTColumn::kNoGroup ? view.GetColumnGroup(column->GetGroup()) : nullptr;
        CZTLHeaderColumn* defined =
            DefineColumn(column->GetId(), column->GetCaption(), column->GetKey(),
                         group != nullptr ? group->GetCaption() : TranslateKey("lgLabel_General"),
                         column->GetAlignment(), static_cast<int>(column->GetWidth()), false);
        // Bit 0 of the options decides: options 5 gives 1, options 4 gives 0.
        if (defined != nullptr)
            defined->m_bDefaultVisible = (column->GetOptions() & 1) != 0 ? 1 : 0;
    }
    std::string sort;
    // Swapping empties the member, so the request applies to this view only.
    sort.swap(m_pendingSort);
    // Looked up first, because SortByViewColumn would store an unknown key again.
    if (!sort.empty() && view.FindColumnIndex(sort) >= 0)
        SortByViewColumn(sort);
    std::string settings;
    settings.swap(m_pendingSettings);
    // Stored settings win over the columns a derived list asks for by default; without stored
    // settings those columns win over the view's own default ones.
    const bool stored =
        !settings.empty() && !AppProfile().GetProfileString("listctrl", settings + "_internal_names", "").empty();
    if (!settings.empty() && (stored || m_pendingColumns.empty())) {
        CZTLListCtrl::LoadColumnSettings(settings);
        // If the settings produced no column at all, the requested columns stay and are shown
        // below.
        if (GetColumnCount() > 0)
            m_pendingColumns.clear();
    }
    std::vector<std::string> shown;
    shown.swap(m_pendingColumns);
    for (const std::string& key : shown)
        ShowViewColumnNow(key);
    // Here the requested columns decided what is shown, while the saved order and widths still
    // apply. This comes after the loop because the columns must exist first.
    if (!settings.empty() && !stored && !shown.empty())
        LoadColumnOrderAndWidth(settings);
    m_nMarkerColumn = view.FindColumnIndex("lgHeader_Marker");
}

void CRMListCtrl::OnViewChanging(int, CTTView& view)
{
    // Every update leaves the items' selection on the rows by key, a put-off one too.
    if (&view == m_pView)
        RememberSelection();
}

void CRMListCtrl::OnViewUpdate(int code, CTTView& view)
{
    if (&view != m_pView)
        return;
    if (code == CTTView::kNotifyWholeRowSet)
        m_bAllRowsChanged = true;
    // Adds to the rows of earlier put-off updates; the set is emptied once the rows are drawn.
    for (const CTTViewRow* row : view.GetChangedRows())
        m_changedRows.insert(row);
    const int before = GetItemCount();
    const int rows = ShownRowCount();
    if (before != rows)
        SetItemCount(rows, false);
    // Going from 5 rows to 0, RedrawChangedRows would return early and leave the old rows on
    // screen, so the whole viewport is repainted.
    if ((before == 0) != (rows == 0)) {
        ++m_fullRepaints;
        m_bAllRowsChanged = true;
        viewport()->update();
    }
    // The selection at once, or a command would act on whichever row took the selected place.
    RestoreSelection();
    const uint64_t now = m_tick();
    if (now - m_lastRefresh < kRefreshSpacingMs) {
        // The rows follow once the spacing has passed, even when no further update comes.
        if (!m_bRefreshPending)
            m_pending.start(static_cast<int>(kRefreshSpacingMs - (now - m_lastRefresh)));
        m_bRefreshPending = true;
        return;
    }
    Refresh();
}

// The selection is not touched: every update put it on its rows when it came, and a put-off
// refresh keeps what the operator selected since.
void CRMListCtrl::Refresh()
{
    m_pending.stop();
    m_bRefreshPending = false;
    RedrawChangedRows();
    ++m_refreshes;
    // Read after drawing, so the spacing counts from the end of the work.
    m_lastRefresh = m_tick();
}

void CRMListCtrl::OnViewDeleted(CTTView& view)
{
    if (&view != m_pView)
        return;
    // The view is gone: nothing may reach it again, the timer included.
    m_pView = nullptr;
    // The same reset as in CloseView but with no detach, as the view itself is going away.
    m_timer.stop();
    m_pending.stop();
    m_bRefreshPending = false;
    m_nMarkerColumn = -1;
    SetItemCount(0);
    RemoveAllColumns();
    viewport()->update();
}

}  // namespace ravelo
