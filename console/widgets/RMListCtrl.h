#pragma once
// The list of a result-manager view: one report list bound to one open view (CTTView), in
// virtual mode, so it copies no row. It defines the view's columns when their layout arrives
// (with the column settings, shown columns and sort asked for before), follows every change of
// the view (the item count and the selection by row key at once, visible rows at most once per
// 40 ms, the rest by the refresh timer) and sorts and filters through the view.
// The base of every view-bound list of the console.
//
// Thread: the GUI thread only; the view's client runs there too, so observer calls, timer ticks
// and display requests never overlap.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <QTimer>

#include "console/controls/ZTLListCtrl.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/TTViewObserver.h"

namespace ravelo {

class CDMComm;
class CRMComm;
class CTTView;
class CTTViewRow;

class CRMListCtrl : public CZTLListCtrl, public CTTViewObserver {
public:
    static constexpr int kRefreshTimer = 0x12345678;
    // Updates closer than this to the last refresh only move the item count.
    static constexpr uint64_t kRefreshSpacingMs = 40;
    // Milliseconds of a monotonic clock.
    using TickClock = std::function<uint64_t()>;

    explicit CRMListCtrl(QWidget* parent = nullptr);
    ~CRMListCtrl() override;

    // Both clients; the base uses only the result-manager client's view list.
    void SetComm(CDMComm* dmComm, CRMComm* rmComm);
    CRMComm* GetRMComm() const { return m_pRMComm; }
    CDMComm* GetDMComm() const { return m_pDMComm; }

    // Closes any open view, then binds the list to the view the client's list hands out (shared
    // when isPrivate is 0); no client: the list stays closed. The refresh timer runs every 100 ms
    // when the parameters hold 1 under "LiveSectionDecimals", else every 500 ms.
    virtual void OpenViewWithParameters(const std::string& name, int isPrivate, const CParameters* parameters, int tag);
    virtual void OpenView(const std::string& name, int isPrivate, int tag);
    // Leaves the view: no timer, no items, no columns.
    virtual void CloseView();
    virtual void RedrawVisibleRows();
    // Only the visible rows that changed since they were last drawn: another row at the item, a
    // row the view changed, or a row whose clock runs.
    void RedrawChangedRows();

    // With the view's columns known these act at once; before, they wait for the columns. Keys
    // the view lacks are ignored.
    void LoadColumnSettings(std::string listName) override;
    void ShowViewColumn(const std::string& key);
    void ShowViewColumnNow(const std::string& key);
    bool IsViewColumnShown(const std::string& key) const;
    // Removes the shown columns whose key contains the text; their definitions stay.
    void HideViewColumnsContaining(const std::string& text);
    // Ascending.
    void SortByViewColumn(const std::string& key);
    void ApplySort() override;

    // A row filter through the view (CTTView::SetFilter), then the item count again.
    void RequeryView(std::vector<std::string> keys, std::vector<std::string> values, int mode, int partial);
    void RequeryViewColumn(const std::string& key, const std::string& value, int mode, int partial);
    // Drops the view's filter; the item count follows.
    void Reload();
    // Removes the control's columns; the definitions stay.
    void DeleteAllColumns();

    // The view row of the first selected item; null when none.
    CTTViewRow* GetSelectedRow() const;
    // The row's key; -1 (all bits) beyond the rows.
    int GetRowKey(int row) const override;
    int GetDispInfo(LVITEMW* item) const override;
    // Applies the remembered row keys to the items.
    void RestoreSelection();
    virtual void OnTimer(int id);

    void OnViewOpened(CTTView& view) override;
    void OnViewChanging(int code, CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override;
    void OnViewDeleted(CTTView& view) override;

    CTTView* GetOpenView() const { return m_pView; }
    // The refresh timer's period in ms; 0 while it does not run.
    int GetRefreshInterval() const { return m_timer.isActive() ? m_timer.interval() : 0; }
    void SetTickClock(TickClock clock) { m_tick = std::move(clock); }
    bool IsRefreshPending() const { return m_bRefreshPending; }
    // Full refreshes (visible rows and selection) and whole repaints so far.
    int GetRefreshCount() const { return m_refreshes; }
    int GetFullRepaintCount() const { return m_fullRepaints; }
    // Single rows redrawn by RedrawChangedRows so far.
    int GetRowRedrawCount() const { return m_rowRedraws; }
    const std::unordered_set<uint32_t>& GetSelectedRowKeys() const { return m_selectedKeys; }

protected:
    // A leading "#" column with 1-based row numbers, defined whenever a view opens.
    bool m_bRowNumberColumn = false;
    int m_nMarkerColumn = -1;

    // The view's column with the key; -1 without a view or such a column.
    int ViewColumnIndex(const std::string& key) const;
    // The view row shown at the item; null beyond the rows.
    CTTViewRow* RowAt(int item) const;
    // The list's background in a theme colour.
    void SetThemeBackground(uint32_t themeColor);

private:
    bool HasViewColumns() const;
    // The rows the view shows (filtered, with separator rows).
    int ShownRowCount() const;
    void ResetItemCount();
    void RememberSelection();
    // Visible rows and selection now.
    void Refresh();
    // The visible items and the rows they showed when last drawn.
    void RememberDrawnRows(int top, int last);
    int FirstVisibleItem() const;
    int LastVisibleItem(int top) const;

    CDMComm* m_pDMComm = nullptr;  // not owned
    CRMComm* m_pRMComm = nullptr;  // not owned
    CTTView* m_pView = nullptr;    // not owned; null when closed
    uint64_t m_lastRefresh = 0;
    std::unordered_set<uint32_t> m_selectedKeys;
    std::string m_pendingSettings;
    std::vector<std::string> m_pendingColumns;
    std::string m_pendingSort;
    QTimer m_timer;
    QTimer m_pending;  // the refresh an update closer than the spacing put off
    bool m_bRefreshPending = false;
    TickClock m_tick;
    int m_refreshes = 0;
    int m_fullRepaints = 0;
    int m_rowRedraws = 0;
    // Compared by address only, never followed: a row that went may leave its address here.
    std::unordered_set<const CTTViewRow*> m_changedRows;
    bool m_bAllRowsChanged = true;
    int m_drawnTop = 0;
    std::vector<const CTTViewRow*> m_drawnRows;
};

}  // namespace ravelo
