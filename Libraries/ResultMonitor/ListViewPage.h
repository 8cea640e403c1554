#pragma once
// The "View" tab of a result table: the view it shows, the column it is sorted by and the
// direction, grouping, the first row shown (counted from 1 on the page), paging and the decimals
// of section times and speeds. The page opens the chosen view itself to offer its columns; when
// they are known it applies itself and has every page refreshed, so the columns tab follows.
//
// Thread: the GUI thread.

#include <string>
#include <vector>

#include "Libraries/ResultMonitor/BaseSettingsPage.h"
#include "framework/views/TTViewObserver.h"

namespace ravelo {

class CResultListCtrl;

class CListViewPage : public CBaseSettingsPage, public CTTViewObserver {
public:
    static constexpr unsigned kTemplateId = 19508;
    static constexpr int kView = 19505;
    static constexpr int kSortColumn = 19506;
    static constexpr int kSortAscending = 19546;
    static constexpr int kShowGroups = 19552;
    static constexpr int kStartRow = 19563;
    static constexpr int kStartAtBottom = 19573;
    static constexpr int kPaging = 19565;
    static constexpr int kSectionDecimals = 19567;
    static constexpr int kSpeedDecimals = 19569;

    explicit CListViewPage(QWidget* parent = nullptr);
    ~CListViewPage() override;

    bool OnInitDialog() override;
    void Apply() override;
    void SetControl(CResultControl* control) override;
    std::string GetCaption() override;

    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int, CTTView&) override {}
    void OnViewDeleted(CTTView& view) override;

    void OnViewSelected();
    CTTView* GetOpenedView() const { return m_pView; }

private:
    void OpenSelectedView();

    CResultListCtrl* m_pList = nullptr;
    CTTView* m_pView = nullptr;
    std::vector<std::string> m_sortKeys;
};

}  // namespace ravelo
