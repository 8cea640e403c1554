#pragma once
// The result pane of one run: the band, a search over the shown list's visible columns with
// "lgButton_ShowAll", and a tab per list or report the run has (which tabs exist follows the
// run's type, track, class filter and the transponder usage). The plain results tabs show the
// run result list, every other tab the report list. While the run runs (and the chart is
// allowed) a competitor chart stands right of the tabs, which are then 100 pixels narrower; the
// chart follows only ShowRun, Clear and EnableChart. The tab last closed is opened again when the
// same run is shown again.
//
// Thread: the GUI thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/controls/ZTLDialog.h"
#include "framework/data/Subjects.h"

namespace ravelo {

class CBaseModule;
class CBaseRun;
class CDMComm;
class CRMComm;
class CRMCompetitorChart;
class CRMListCtrl;
class CRMReportListCtrl;
class CRMRunResultListCtrl;
class CResultHeaderCtrl;
class CUTF8Edit;
class CZTLTabCtrl;

class CRunResultDialog : public CZTLDialog, public CCompetitorsObserver {
public:
    static constexpr unsigned kTemplateId = 10113;
    static constexpr int kSearchId = 10030;
    static constexpr int kShowAllId = 10034;
    static constexpr int kTabsId = 11192;
    static constexpr int kResultListId = 10024;
    static constexpr int kReportListId = 10025;
    static constexpr int kChartId = 31313;
    static constexpr int kChartWidth = 100;

    // Tab codes.
    enum ETab {
        kTabResults = 1,
        kTabResultsByClass = 2,
        kTabLeaders = 3,
        kTabPitStops = 4,
        kTabFlags = 5,
        kTabResultOfLap = 6,
        kTabBestSections = 7,
        kTabDriverReport = 8,
        kTabStintTimes = 9,
        kTabRunInfo = 10,
    };

    explicit CRunResultDialog(QWidget* parent = nullptr);
    ~CRunResultDialog() override;

    // The tabs a run has, in their order; driverId: the transponder usage is driver ID.
    static std::vector<int> TabCodes(const CBaseRun& run, const std::string& classFilter, bool driverId);
    // The language key of a tab's caption; null for an unknown code.
    static const char* TabCaption(int code);

    bool OnInitDialog() override;
    void SetComm(CBaseModule* mainModule, CRMComm* comm, CDMComm* dmComm = nullptr);
    void ShowRun(CBaseRun* run, const std::string& classFilter);
    void Clear();
    void EnableChart(bool enable);
    void SelectTab(int code);

    int GetOpenTab() const { return m_openTab; }
    CBaseRun* GetRun() const { return m_run; }
    // The list of the open tab; null when none shows.
    CRMListCtrl* GetCurrentList() const { return m_current; }
    CRMRunResultListCtrl* GetResultList() const { return m_resultList; }
    CRMReportListCtrl* GetReportList() const { return m_reportList; }
    CResultHeaderCtrl* GetHeader() const { return m_header; }
    CZTLTabCtrl* GetTabs() const { return m_tabs; }
    CRMCompetitorChart* GetChart() const { return m_chart.get(); }
    CUTF8Edit* GetSearch() const { return m_search; }

    void ApplySearch();
    void ShowAll();

    // The shown run or its event is being freed (a reset of the store, a deletion).
    void SubjectGone(CCompetitorsSubject* subject) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CloseTab();
    void UpdateChart();
    void OnSearchChanged();
    void OnTabChanged(int index);
    void Observe(bool on);
    // What shows the run goes; reads nothing of the run.
    void LetGo();
    void Layout();

    CBaseModule* m_main = nullptr;
    CRMComm* m_comm = nullptr;
    CBaseRun* m_run = nullptr;
    uint32_t m_runId = 0xFFFFFFFF;
    uint32_t m_previousId = 0xFFFFFFFF;  // the run shown before the last Clear
    std::string m_classFilter;
    int m_openTab = 0;
    int m_rememberedTab = 0;
    int m_shows = 0;  // counts the pane's clearings, so that a prompt tells it was shown anew
    bool m_chartEnabled = true;
    bool m_filling = false;  // tabs being inserted or selected by the pane itself
    CRMListCtrl* m_current = nullptr;
    CResultHeaderCtrl* m_header = nullptr;
    CUTF8Edit* m_search = nullptr;
    QWidget* m_showAll = nullptr;
    CZTLTabCtrl* m_tabs = nullptr;
    CRMRunResultListCtrl* m_resultList = nullptr;
    CRMReportListCtrl* m_reportList = nullptr;
    std::unique_ptr<CRMCompetitorChart> m_chart;
};

}  // namespace ravelo
