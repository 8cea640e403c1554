/*
 * Takes a run through to a filled list: ShowRun clears the pane, observes the run and its event,
 * adds the tabs and hands one code to SelectTab, which closes the old tab and opens the run result
 * list or the report list. Clicks and the pane's own tab changes raise the same signal, so
 * m_filling marks the latter. Clear and SubjectGone both end in LetGo, but only Clear may still
 * read the run. OnInitDialog has to come first, as it fetches the controls the rest works on.
 */
#include "Libraries/ResultPage/panes/RunResultDialog.h"

#include <algorithm>

#include <QPushButton>
#include <QResizeEvent>

#include "Libraries/ResultPage/panes/ResultHeaderCtrl.h"
#include "Libraries/ResultPage/panes/ResultSearch.h"
#include "Libraries/ResultPage/panes/ResultsOfLapDialog.h"
#include "console/controls/ZTLTabCtrl.h"
#include "console/widgets/RMCompetitorChart.h"
#include "console/widgets/RMReportListCtrl.h"
#include "console/widgets/RMRunResultListCtrl.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/kernel/Languages.h"
#include "framework/views/ConversionHelper.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTColumn.h"
#include "framework/views/TTView.h"

namespace ravelo {

namespace {

constexpr int kDriverIdUsage = 2;
// The rows stack downwards from the band: with a band of height H the search row starts at H + 4
// and the tabs at H + 4 + 24 + 4 = H + 32.
constexpr int kSearchTop = CResultHeaderCtrl::kHeight + 4;
constexpr int kSearchHeight = 24;
constexpr int kTabsTop = kSearchTop + kSearchHeight + 4;

// Both lists start hidden; SelectTab shows the one its tab needs.
void BuildTemplate(CZTLDialog& d)
{
    DialogControl<CResultHeaderCtrl>(d, CResultHeaderCtrl::kControlId);
    DialogControl<CUTF8Edit>(d, CRunResultDialog::kSearchId);
    DialogControl<QPushButton>(d, CRunResultDialog::kShowAllId, "lgButton_ShowAll");
    DialogControl<CZTLTabCtrl>(d, CRunResultDialog::kTabsId);
    DialogControl<CRMRunResultListCtrl>(d, CRunResultDialog::kResultListId)->hide();
    DialogControl<CRMReportListCtrl>(d, CRunResultDialog::kReportListId)->hide();
}

// The comma expression runs the registration during static initialisation, before a pane is
// constructed with this template id.
const bool kRegistered = (RegisterDialogTemplate(CRunResultDialog::kTemplateId, BuildTemplate), true);

bool HasPitTimeline(CBaseTrack& track)
{
    // Without a pit counter, a timeline counts only when both bits are set; a lap counter outside
    // the pit does not bring the Pit Stops tab.
    constexpr uint8_t kLapInPit = CBaseTimeline::kFlagLapCounter | CBaseTimeline::kFlagInPit;
    for (CBaseTimeline* t = track.GetFirstTimeline(); t != nullptr; t = track.GetNextTimeline())
        if ((t->m_flags & CBaseTimeline::kFlagPitCounter) != 0 || (t->m_flags & kLapInPit) == kLapInPit)
            return true;
    return false;
}

}  // namespace

CRunResultDialog::CRunResultDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent) {}

CRunResultDialog::~CRunResultDialog()
{
    // The observer base lets go of the subjects still held; the run may be freed already.
    if (m_chart != nullptr)
        m_chart->ClearRun();
}

// The order of the pushes is the order of the tabs. A race with sections, no pit timeline, no
// class filter and no driver ID gives 1, 2, 5, 7, 3, 6, 10; a run without a track gives 1, 2, 5,
// 10.
std::vector<int> CRunResultDialog::TabCodes(const CBaseRun& run, const std::string& classFilter, bool driverId)
{
    CBaseTrack* track = run.GetTrack();
    const bool race = run.GetType() == CBaseRun::kTypeRace;
    std::vector<int> codes = {kTabResults};
    // With a class filter SelectTab already opens the plain results by class, so a second tab
    // would show the same.
    if (classFilter.empty())
        codes.push_back(kTabResultsByClass);
    codes.push_back(kTabFlags);
    if (driverId) {
        codes.push_back(kTabDriverReport);
        codes.push_back(kTabStintTimes);
    }
    if (track != nullptr && HasPitTimeline(*track))
        codes.push_back(kTabPitStops);
    if (track != nullptr && race && track->GetSectionCount() > 0)
        codes.push_back(kTabBestSections);
    if (track != nullptr && race) {
        codes.push_back(kTabLeaders);
        codes.push_back(kTabResultOfLap);
    }
    codes.push_back(kTabRunInfo);
    return codes;
}

// A code added to TabCodes needs its case here, because ShowRun passes the result straight to
// Translate.
const char* CRunResultDialog::TabCaption(int code)
{
    switch (code) {
    case kTabResults:
        return "lgLabel_Results";
    case kTabResultsByClass:
        return "lgLabel_Results_by_Class";
    case kTabLeaders:
        return "lgLabel_Leaders";
    case kTabPitStops:
        return "lgLabel_Pit_Stops";
    case kTabFlags:
        return "lgLabel_Flags";
    case kTabResultOfLap:
        return "lgLabel_Result_Of_Lap";
    case kTabBestSections:
        return "lgLabel_Best_Sections";
    case kTabDriverReport:
        return "lgLabel_Driver_Report";
    case kTabStintTimes:
        return "lgLabel_Stint_Times";
    case kTabRunInfo:
        return "lgobsLabel_RunInfo";
    default:
        return nullptr;
    }
}

bool CRunResultDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    m_header = GetDlgItem<CResultHeaderCtrl>(CResultHeaderCtrl::kControlId);
    m_search = GetDlgItem<CUTF8Edit>(kSearchId);
    m_showAll = GetDlgItem<QPushButton>(kShowAllId);
    m_tabs = GetDlgItem<CZTLTabCtrl>(kTabsId);
    m_resultList = GetDlgItem<CRMRunResultListCtrl>(kResultListId);
    m_reportList = GetDlgItem<CRMReportListCtrl>(kReportListId);
    m_showAll->setEnabled(false);
    // Tabs beyond the width scroll rather than being cut off.
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setExpanding(false);
    connect(m_search, &QLineEdit::textChanged, this, [this] { OnSearchChanged(); });
    // The button is held as a plain QWidget; the cast back is valid because it was fetched as a
    // QPushButton above.
    connect(static_cast<QPushButton*>(m_showAll), &QPushButton::clicked, this, [this] { ShowAll(); });
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { OnTabChanged(index); });
    Layout();
    return true;
}

void CRunResultDialog::SetComm(CBaseModule* mainModule, CRMComm* comm, CDMComm* dmComm)
{
    m_main = mainModule;
    m_comm = comm;
    m_resultList->SetComm(dmComm, comm);
    m_reportList->SetComm(dmComm, comm);
    m_search->SetCueBannerUTF8(g_pLanguages->Translate("lgLabel_Search_Text").c_str(), false);
    m_header->SetComm(comm);
}

// Reads the run to find its event, so m_run must still be alive, for detaching as well as
// attaching.
void CRunResultDialog::Observe(bool on)
{
    if (m_run == nullptr)
        return;
    auto* run = dynamic_cast<CCompetitorsSubject*>(m_run);
    auto* event = m_run->GetEvent() != nullptr ? dynamic_cast<CCompetitorsSubject*>(m_run->GetEvent()) : nullptr;
    for (CCompetitorsSubject* subject : {run, event}) {
        if (subject == nullptr)
            continue;
        if (on)
            AttachSubject(subject);
        else
            DetachSubject(subject);
    }
}

void CRunResultDialog::Clear()
{
    // Counted even when the pane is empty, so that every Clear and ShowRun changes the number a
    // waiting lap prompt compares.
    ++m_shows;
    if (m_run == nullptr)
        return;
    Observe(false);
    LetGo();
}

// Observe(false) would read the event from a run that may be half destroyed, so all subjects are
// detached without looking at it. LetGo then empties m_run, and a further notice returns at once.
void CRunResultDialog::SubjectGone(CCompetitorsSubject*)
{
    if (m_run == nullptr)
        return;
    DetachAllSubjects(this);
    ++m_shows;
    LetGo();
}

void CRunResultDialog::LetGo()
{
    m_header->SetObject(CResultHeaderCtrl::kNone, "");
    // Removing a tab makes Qt select a neighbour and emit currentChanged; without the flag
    // OnTabChanged would open that tab for a run that is going.
    m_filling = true;
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    m_filling = false;
    // Uses the id copied by ShowRun, since the run itself may no longer be readable.
    m_previousId = m_runId;
    m_run = nullptr;
    if (m_openTab != 0)
        CloseTab();
    UpdateChart();
}

void CRunResultDialog::ShowRun(CBaseRun* run, const std::string& classFilter)
{
    Clear();
    if (run == nullptr)
        return;
    m_run = run;
    m_runId = run->m_id;
    m_classFilter = classFilter;
    Observe(true);
    m_header->SetObject(run->m_id, classFilter);
    const bool driverId = m_comm != nullptr && GetTransponderUsageMode(m_comm) == kDriverIdUsage;
    // The first tab added becomes current and emits currentChanged; the flag leaves the opening to
    // the single SelectTab call below.
    m_filling = true;
    for (int code : TabCodes(*run, classFilter, driverId)) {
        const int index = m_tabs->addTab(QString::fromStdString(g_pLanguages->Translate(TabCaption(code))));
        m_tabs->setTabData(index, code);
    }
    m_filling = false;
    // If run 7 was left on Leaders (3), showing run 7 again opens 3, while showing run 8 opens the
    // plain results (1).
    SelectTab(run->m_id == m_previousId && m_rememberedTab != 0 ? m_rememberedTab : kTabResults);
    UpdateChart();
}

void CRunResultDialog::SelectTab(int code)
{
    if (m_openTab != 0)
        CloseTab();
    // Set before the prompt below, so that a Clear arriving while it is open finds a tab to close.
    m_openTab = code;
    if (m_run != nullptr && (code == kTabResults || code == kTabResultsByClass)) {
        // The second argument asks for results by class: true for tab 2, and for tab 1 once a
        // class filter is set.
        m_resultList->OpenRunResults(m_run->m_id, code == kTabResultsByClass || !m_classFilter.empty(), m_classFilter);
        m_resultList->show();
        m_current = m_resultList;
    } else if (m_run != nullptr && code > kTabResultsByClass) {
        int lap = 0;
        bool open = true;
        if (code == kTabResultOfLap) {
            // DoModal runs its own event loop, in which the pane can be cleared or refilled. If
            // m_shows was 4 here and is 5 afterwards, the rest of this call no longer applies.
            const int shows = m_shows;
            CResultsOfLapDialog prompt(this);
            open = prompt.DoModal() == IDOK;
            lap = prompt.GetLap();
            // The prompt let the run go (deleted, a lost link) or the pane be shown anew (the run
            // started or stopped): what the pane shows now was opened without this tab.
            if (shows != m_shows || m_run == nullptr)
                return;
        }
        // A cancelled prompt leaves the tab selected with no list; m_current stays null, so
        // searching does nothing.
        if (open) {
            m_reportList->show();
            m_reportList->OpenReport(m_run->m_id, code, m_classFilter, lap);
            m_current = m_reportList;
        }
    }
    // Selecting the tab emits currentChanged, which would otherwise enter SelectTab again and
    // repeat the lap prompt.
    m_filling = true;
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (m_tabs->tabData(i).toInt() == code) {
            m_tabs->setCurrentIndex(i);
            break;
        }
    }
    m_filling = false;
    ClearSearchQuietly(*m_search);
    m_showAll->setEnabled(false);
    Layout();
}

// Needs an open tab: with m_openTab at 0 it would close the report list and remember 0. Both
// callers test for that.
void CRunResultDialog::CloseTab()
{
    if (m_openTab == kTabResults || m_openTab == kTabResultsByClass) {
        m_resultList->CloseRunResults();
        m_resultList->hide();
    } else {
        m_reportList->CloseReport();
        m_reportList->hide();
    }
    m_current = nullptr;
    m_rememberedTab = m_openTab;
    m_openTab = 0;
}

void CRunResultDialog::OnTabChanged(int index)
{
    // Qt reports index -1 when the last tab is gone.
    if (m_filling || index < 0)
        return;
    SelectTab(m_tabs->tabData(index).toInt());
}

void CRunResultDialog::OnSearchChanged()
{
    if (m_search->text().isEmpty())
        ShowAll();
    else
        ApplySearch();
}

void CRunResultDialog::ApplySearch()
{
    if (m_current == nullptr || m_current->GetOpenView() == nullptr)
        return;
    FilterRowsByText(*m_current, m_search->GetWindowTextUTF8(), false);
    m_showAll->setEnabled(true);
}

void CRunResultDialog::ShowAll()
{
    if (m_current != nullptr) {
        // The reload brings back the rows that the search filtered out.
        m_current->Reload();
        m_current->SelectAll(false);
        m_current->viewport()->repaint();
    }
    // True for the button; when the user empties the box, the text is already gone.
    if (!m_search->text().isEmpty())
        ClearSearchQuietly(*m_search);
    m_showAll->setEnabled(false);
}

void CRunResultDialog::EnableChart(bool enable)
{
    m_chartEnabled = enable;
    UpdateChart();
}

// Creates or drops the chart to match the run's state and the switch. An existing chart is kept as
// it is; a new run still gets a new one, because LetGo drops the old chart once m_run is null.
void CRunResultDialog::UpdateChart()
{
    if (m_run != nullptr && m_run->IsActive() && m_chartEnabled) {
        if (m_chart == nullptr) {
            m_chart = std::make_unique<CRMCompetitorChart>(this);
            m_chart->setObjectName(QString::number(kChartId));
            m_chart->setWindowTitle(QStringLiteral("Competitor Chart"));
            m_chart->LoadResources(14596, 14597, 14594, 14595, 14522, 14527);
            m_chart->SetComm(m_comm);
            m_chart->SetRun(m_run->m_id);
            m_chart->show();
            Layout();
        }
    } else if (m_chart != nullptr) {
        m_chart->ClearRun();
        m_chart.reset();
        Layout();
    }
}

void CRunResultDialog::resizeEvent(QResizeEvent* event)
{
    CZTLDialog::resizeEvent(event);
    Layout();
}

void CRunResultDialog::Layout()
{
    // A resize can arrive before OnInitDialog has fetched the controls.
    if (m_tabs == nullptr)
        return;
    const int w = width();
    const int h = height();
    // At a width of 800 with a chart, the tabs take 700, the lists run from 2 to 697 and the chart
    // from 705 to 795.
    const int tabsWidth = m_chart != nullptr ? w - kChartWidth : w;
    const int tabsHeight = m_tabs->sizeHint().height();
    m_tabs->setGeometry(0, kTabsTop, tabsWidth, tabsHeight);
    if (m_chart != nullptr)
        m_chart->setGeometry(w - 95, kTabsTop, 90, h - kTabsTop - 6);
    const int listTop = kTabsTop + tabsHeight + 2;
    // The hidden list is placed too, so switching tabs finds it at the right size.
    for (QWidget* list : {static_cast<QWidget*>(m_resultList), static_cast<QWidget*>(m_reportList)})
        list->setGeometry(2, listTop, tabsWidth - 5, h - listTop - 2);
    m_header->setGeometry(0, 0, w, CResultHeaderCtrl::kHeight);
    const int buttonWidth = std::max(60, m_showAll->sizeHint().width());
    m_showAll->setGeometry(w - buttonWidth, kSearchTop, buttonWidth, kSearchHeight);
    m_search->setGeometry(0, kSearchTop, std::max(0, w - (buttonWidth + 7)), kSearchHeight);
    m_header->repaint();
}

}  // namespace ravelo
