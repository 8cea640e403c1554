#pragma once
// One result table as a client holds it: a named view (a language key such as
// "lgView_Results") with a parameter set, a layout of column groups and
// columns, numbered information texts, and rows of typed cells. The server's
// result views send it in pieces (layout, whole view, then added, changed and
// removed rows); the view applies each piece, keeps its rows in display order
// (sorted, and filtered when private), optionally places group separator
// rows, and tells its observers before and after each change.
//
// Buffer forms (u32 counts; text = u32 length and bytes):
//   layout        group count, groups; column count, columns (TTColumn.h)
//   info texts    count; per entry in ascending key order: key i32, text, the
//                 same text again (a reader keeps the first)
//   row set       count; per row in ascending id order its form (TTViewRow.h)
//   whole view    info texts, row set
//   row messages  info texts, count, per row its form
//   view key      name, id u32, parameters
// Readers stop at the first failed read: a count from a message bounds a
// loop, it never sizes memory.
//
// Thread: a view, its rows and its observers are used by one thread, the one
// on which the owning client handles messages and its displays run. There are
// no locks.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTObject.h"
#include "framework/views/TTColumn.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

class CTTViewObserver;

class CTTView : public CTTObject {
public:
    // Codes of the change notifications.
    enum ENotifyCode : int {
        kNotifyWholeRowSet = 0,
        kNotifyRowsAdded = 1,
        kNotifyRowsChanged = 2,
        kNotifyRowsRemoved = 3,
    };

    // Filter modes; "matches" is equality, or with partial set a containment
    // without regard to ASCII case. Modes 0 and 3 always compare exactly.
    enum EFilterMode : int {
        kFilterAllEqual = 0,    // shown only when every column equals its value
        kFilterAnyMatches = 1,  // shown when any column matches
        kFilterAnyDiffers = 2,  // hidden only when every column matches
        kFilterNoneEqual = 3,   // hidden when any column equals its value
    };

    // A new view waits for its first whole row set, has no observers, no
    // layout and no rows, and sorts ascending by no column.
    CTTView(std::string name, uint32_t id, bool isPrivate, uint32_t grouping, bool rawRows,
            const CParameters& parameters);
    // Tells every observer that the view is gone (CTTViewObserver::ForgetView).
    ~CTTView() override;
    CTTView(const CTTView&) = delete;
    CTTView& operator=(const CTTView&) = delete;

    void SerializeRow(CParameters& row, bool read, uint32_t flags) override {}
    // The whole view: SerializeInfo, then SerializeRows.
    void Serialize(CTTBuffer& buffer, bool read) override;
    // Reading starts the table over from the received layout; a layout with a
    // column type outside 0 to 9 or cut short is refused (traced) and leaves
    // the view without a layout.
    virtual void SerializeLayout(CTTBuffer& buffer, bool read);
    virtual void SerializeInfo(CTTBuffer& buffer, bool read);
    // Reading needs an observer and a layout; without them nothing is read.
    virtual void SerializeRows(CTTBuffer& buffer, bool read);
    // A new or repeated observer of a view with columns is told at once
    // (OnViewOpened, then OnViewUpdate with the whole row set).
    virtual void AddObserver(CTTViewObserver* observer);
    // When the last observer leaves, the view empties itself: no layout, no
    // rows, an empty name and an empty parameter set.
    virtual void RemoveObserver(CTTViewObserver* observer);

    void WriteKey(CTTBuffer& buffer) const;

    // Row messages. Added and changed rows are ignored while the view waits
    // for its first whole row set; all three are ignored without an observer
    // or a layout. Changed and removed rows the view does not hold are read
    // and dropped. An added row the view holds already is read over that row
    // and reported as changed (a second notification, code 2).
    void ApplyAddedRows(CTTBuffer& buffer);
    void ApplyChangedRows(CTTBuffer& buffer);
    void ApplyRemovedRows(CTTBuffer& buffer);

    // Deletes layout, rows, separator rows and information texts.
    void Clear();

    // --- Sorting and filtering (TTViewSort.cpp) ---
    // Stores the sort column and direction and sorts; observers are not told.
    void SetSortColumn(const std::string& key, bool ascending);
    void Sort();
    // Private views only. Every row is examined; rows that become visible go
    // to the end of the ordered list until the next sort. Observers are not told.
    void SetFilter(std::vector<std::string> keys, std::vector<std::string> values, int mode, bool partial);
    // Filters the changed rows.
    void ApplyFilter();
    void ResolveFilterColumns();
    // Drops the filter and rebuilds the ordered list from every row, sorted,
    // without separator rows.
    void ShowAllRows();

    // --- Texts (TTViewText.cpp) ---
    // The JSON fragment "columns":[...],"rows":[...] of the ordered rows, without
    // "lgHeader", "lgobsHeader" and "lgLabel" anywhere. Reuses one text buffer.
    std::string ToJson();
    // <table><columns key="caption" .../><row key="text" .../>...</table>
    std::string ToXml() const;

    // --- Lookups ---
    const CTTColumn* FindColumn(std::string_view key) const;
    // The id of the column with the key; -1 when there is none.
    int FindColumnIndex(std::string_view key) const;
    const CTTColumn* GetColumn(int index) const;
    const CTTColumnGroup* GetColumnGroup(int index) const;
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    int GetColumnGroupCount() const { return static_cast<int>(m_groups.size()); }
    // The row's cell in the column with the key; null when no column has it.
    CTTViewCell* GetCell(const CTTViewRow& row, std::string_view key) const;
    // Empty when there is no text under the key.
    const std::string& GetInfoText(int32_t key) const;
    const std::map<int32_t, std::string>& GetInfoTexts() const { return m_infoTexts; }
    bool HasSameParameters(const CParameters& parameters) const { return m_parameters == parameters; }
    CTTViewRow* FindRow(uint32_t id) const;
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }

    // --- Read access for observers and exporters ---
    // The rows to show, in display order, separator rows included.
    const std::vector<CTTViewRow*>& GetOrderedRows() const { return m_ordered; }
    // The rows the message being applied added or changed; valid during OnViewUpdate.
    const std::vector<CTTViewRow*>& GetChangedRows() const { return m_changed; }
    // The rows the message being applied removed; valid during OnViewUpdate.
    const std::vector<std::unique_ptr<CTTViewRow>>& GetRemovedRows() const { return m_removed; }
    const std::vector<std::unique_ptr<CTTViewRow>>& GetSeparatorRows() const { return m_separators; }
    const CTTViewRow* GetTemplateRow() const { return m_templateRow.get(); }
    const std::vector<CTTViewObserver*>& GetObservers() const { return m_observers; }
    const std::string& GetName() const { return m_name; }
    uint32_t GetId() const { return m_id; }
    const CParameters& GetParameters() const { return m_parameters; }
    // A parameter as a 64-bit number; INT64_MAX when absent or not a number.
    int64_t GetParameterInt64(std::string_view name) const { return m_parameters.GetInt64OrMax(name); }
    bool IsPrivate() const { return m_private; }
    uint32_t GetGrouping() const { return m_grouping; }
    bool HasRawRows() const { return m_rawRows; }
    bool IsWaiting() const { return m_waiting; }
    const std::string& GetSortKey() const { return m_sortKey; }
    bool IsSortAscending() const { return m_ascending; }
    int GetSortColumnIndex() const { return m_sortIndex; }
    bool IsFilterActive() const { return m_filterActive; }

private:
    struct SFilterColumn {
        int index;
        std::string value;
        std::string upperValue;  // for the partial match
    };

    template <class F>
    void ForEachObserver(F&& call);
    void NotifyChanging(int code);
    void NotifyChanged(int code);
    // Tells the observers of the separator rows that InsertSeparatorRows gave
    // up (code 3), then deletes them.
    void ReportRemovedRows();
    void RemoveSeparatorRows();
    void InsertSeparatorRows();
    std::unique_ptr<CTTViewRow> NewRow(uint32_t id) const;
    void TakeOutOfOrdered(const CTTViewRow* row);
    // Reads the info texts and count of a row message after NotifyChanging;
    // false when the view lost its layout during the notification.
    bool BeginRowMessage(CTTBuffer& buffer, int code, uint32_t& count);
    // Reads a row the view does not hold into a scratch row, so that the
    // message stays in step.
    void SkipRow(CTTBuffer& buffer) const;
    void FilterRows(const std::vector<CTTViewRow*>& rows);
    bool IsHidden(const CTTViewRow& row) const;
    bool IsOrdered(const CTTViewRow* row) const;
    void SortRows(std::vector<CTTViewRow*>& rows) const;
    void RefuseLayout(const char* reason, uint32_t value);

    std::string m_name;
    uint32_t m_id;
    CParameters m_parameters;
    const bool m_private;
    const uint32_t m_grouping;
    const bool m_rawRows;
    bool m_waiting = true;

    std::vector<CTTViewObserver*> m_observers;  // not owned, in the order added
    // Walk positions of the notifications under way; RemoveObserver moves them back.
    std::vector<size_t*> m_walks;

    std::vector<std::unique_ptr<CTTColumnGroup>> m_groups;
    std::vector<std::unique_ptr<CTTColumn>> m_columns;
    std::unique_ptr<CTTViewRow> m_templateRow;  // one blank cell per column
    std::map<uint32_t, std::unique_ptr<CTTViewRow>> m_rows;
    std::vector<CTTViewRow*> m_ordered;  // not owned: rows and separator rows
    std::vector<CTTViewRow*> m_changed;  // not owned
    std::vector<std::unique_ptr<CTTViewRow>> m_removed;
    std::vector<std::unique_ptr<CTTViewRow>> m_separators;
    std::map<int32_t, std::string> m_infoTexts;

    std::string m_sortKey;
    bool m_ascending = true;
    int m_sortIndex = -1;

    bool m_filterActive = false;
    int m_filterMode = kFilterAllEqual;
    bool m_filterPartial = false;
    std::vector<std::string> m_filterKeys;
    std::vector<std::string> m_filterValues;
    std::vector<SFilterColumn> m_filterColumns;  // the keys that name a column

    std::string m_json;  // reused by ToJson
};

}  // namespace ravelo
