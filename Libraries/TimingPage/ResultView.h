#pragma once
// The result view of the timing frame: tabs over the run's results, results by class, sequencer,
// unrelated transponders, hidden competitors and run information, with a search box that filters
// the results through the view. Each tab opens its own view of the run when entered and closes it
// when left (keeping the list's columns). GUI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/controls/ImageList.h"
#include "console/controls/ZTLFormView.h"

namespace ravelo {

class CBaseRun;
class CRMComm;
class CRMReportListCtrl;
class CRMSequencerWnd;
class CTimingManager;
class CTimingResultListCtrl;
class CUTF8Button;
class CUTF8Edit;
class CUnrelatedListCtrl;
class CZTLTabCtrl;

class CResultView : public CZTLFormView {
public:
    static constexpr unsigned kTemplateId = 14544;
    static constexpr int kResultsId = 14632;
    static constexpr int kUnrelatedId = 14634;
    static constexpr int kReportId = 14733;
    static constexpr int kTabsId = 14700;
    static constexpr int kShowAllId = 14644;
    static constexpr int kSearchId = 14662;
    // The window message with which the results ask the host to show their competitors' passings.
    static constexpr int kShowPassingsMessage = 35000;
    enum ETab : int { kResults = 1, kByClass = 2, kUnrelated = 3, kHidden = 4, kSequencer = 5, kRunInfo = 6 };

    explicit CResultView(QWidget* parent = nullptr);
    ~CResultView() override;

    void Init(CRMComm* rmComm, CTimingManager* manager);
    void SetRun(CBaseRun* run);
    void ClearRun();
    // The row keys of the selected results, in selection order.
    std::vector<uint32_t> GetSelectedCompetitors() const;
    // Selects the tab with the code (1-6) and enters it.
    void SelectTab(int code);
    void OnSearchChanged(const QString& text);
    void OnShowAll();

    int GetTabCode() const { return m_tab; }
    CTimingResultListCtrl* GetResultList() const { return m_results; }
    CUnrelatedListCtrl* GetUnrelatedList() const { return m_unrelated; }
    CRMReportListCtrl* GetReportList() const { return m_report; }
    CRMSequencerWnd* GetSequencer() const { return m_sequencer; }
    CZTLTabCtrl* GetTabs() const { return m_tabs; }
    CUTF8Edit* GetSearch() const { return m_search; }
    CUTF8Button* GetShowAll() const { return m_showAll; }
    const CImageList& GetImages() const { return m_images; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void EnterTab();
    void LeaveTab();
    void Layout();
    CBaseRun* Run() const;

    CRMComm* m_pRMComm = nullptr;
    CTimingManager* m_pManager = nullptr;
    uint32_t m_runId = 0xFFFFFFFF;
    int m_tab = 0;
    bool m_bNotRace = false;
    CTimingResultListCtrl* m_results = nullptr;
    CUnrelatedListCtrl* m_unrelated = nullptr;
    CRMReportListCtrl* m_report = nullptr;
    CRMSequencerWnd* m_sequencer = nullptr;
    CZTLTabCtrl* m_tabs = nullptr;
    CUTF8Button* m_showAll = nullptr;
    CUTF8Edit* m_search = nullptr;
    CImageList m_images;
    bool m_bSearching = false;
};

}  // namespace ravelo
