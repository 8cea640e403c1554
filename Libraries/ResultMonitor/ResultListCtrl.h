#pragma once
// The "table" control: a live result view of the result manager (chosen by name, opened for the
// control's merge, else its run) drawn as a header and rows through the theme, with columns that
// pick view columns by key and style them, information rows across the table, status pictures
// in the marker column, and paging on the package clock: a page turns after "paging" seconds
// without a row update.
//
// The view is borrowed from the result-manager client; a view that goes away is forgotten at
// once. Thread: the GUI thread, as the client's views.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/ResultMonitor/ResultColumn.h"
#include "Libraries/ResultMonitor/ResultControl.h"
#include "framework/views/TTViewObserver.h"

namespace ravelo {

class CTTView;
class CTTViewCell;
class CTTViewRow;

class CResultListCtrl : public CResultControl, public CTTViewObserver, public SCellStyle {
public:
    static constexpr int kAvailableViewCount = 10;

    CResultListCtrl(QObject* parent, CResultTheme* theme, CRMComm* comm);
    ~CResultListCtrl() override;

    void Serialize(CXmlDocument& document, bool load) override;
    void AddPropertyPages(std::vector<EResultPage>& pages) override;
    void AddSimplePropertyPages(std::vector<EResultPage>& pages) override;
    void OnTick() override;
    std::string GetElementName() const override { return "table"; }
    void OnRunIdChanged(int32_t) override { OpenView(); }
    void OnMergeIdChanged(int32_t) override { OpenView(); }
    void OnThemeChanged(CResultTheme*) override { UpdateRowHeights(); }
    void Draw(CDC* dc, const QRect& rect) override;
    bool HasContent() const override { return !m_columns.empty(); }

    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override;
    void OnViewDeleted(CTTView& view) override;

    void OpenView();
    void SetViewSettings(const std::string& view, const std::string& sortColumn, int sortAscending, int showGroups);
    // The control takes the columns; its own list given back changes nothing.
    void SetColumns(std::vector<std::unique_ptr<CResultColumn>> columns);
    const std::vector<std::unique_ptr<CResultColumn>>& GetColumns() const { return m_columns; }
    // The columns handed out, for a new list made of them; the table has none until SetColumns.
    std::vector<std::unique_ptr<CResultColumn>> TakeColumns();
    static std::string GetAvailableViewName(int index);
    void UpdateRowHeights();

    void DrawHeader(CDC* dc, QRect& rect);
    void DrawRows(CDC* dc, const QRect& rect);
    int GetPageOffset();
    CTTViewCell* GetCell(int row, int column);
    std::string GetCellText(int row, int column);
    void GetCellColors(int row, int column, std::string& textColor, std::string& bgColor);
    std::string GetHeaderText(const CResultColumn& column) const;
    std::string GetColumnHeaderText(int column) const;
    void GetHeaderColors(int column, std::string& textColor, std::string& bgColor) const;

    CTTView* GetOpenView() const { return m_pView; }
    int GetPageIndex() const { return m_nPageIndex; }
    int GetRowHeight() const { return m_nRowHeight; }
    int GetHeaderHeight() const { return m_nHeaderHeight; }

    std::string m_view;
    std::string m_sortColumn;
    int m_nSortAscending = 0;
    int m_nShowGroups = 0;
    int m_nStartAtBottom = 0;
    int m_nStartRow = 0;
    int m_nFixedRowHeight = 10;
    int m_nHasFixedRowHeight = 0;
    int m_nFixedHeaderHeight = 10;
    int m_nHasFixedHeaderHeight = 0;
    int m_nPaging = 0;
    int m_nHideHeader = 0;
    int m_nSectionDecimals = 3;
    int m_nSpeedDecimals = 1;

private:
    // The view row shown in the visible row; null without one.
    CTTViewRow* RowAt(int row);

    std::vector<std::unique_ptr<CResultColumn>> m_columns;
    std::map<int32_t, CResultColumn*> m_columnsById;
    int32_t m_nColumnCounter = 0;
    CTTView* m_pView = nullptr;
    int m_nHeaderHeight = 10;
    int m_nRowHeight = 10;
    int m_nPageIndex = 0;
    int64_t m_nNextPageTime = 0;
};

}  // namespace ravelo
