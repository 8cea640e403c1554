/*
 * Shows the results of one run on a row of tabs, with lists that share the same area and a
 * sequencer window that exists only while its tab is open. A change of tab or run goes through
 * LeaveTab, which saves the columns and closes the views of the old tab, and then EnterTab, which
 * opens those of the new one. LeaveTab must therefore run while m_tab still names the old tab. The
 * flag m_bSearching mutes the handlers of the search field and the tabs while the code changes
 * these controls itself. Init has to come before SetRun, since a run is looked up through the
 * connection.
 */
#include "Libraries/TimingPage/ResultView.h"

#include <QPainter>
#include <QResizeEvent>

#include "Libraries/TimingPage/TimingManager.h"
#include "Libraries/TimingPage/TimingResultListCtrl.h"
#include "console/controls/Profile.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLTabCtrl.h"
#include "console/resources/Resources.h"
#include "console/widgets/RMReportListCtrl.h"
#include "console/widgets/RMSequencerWnd.h"
#include "framework/data/BaseRun.h"
#include "framework/data/Run.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTColumn.h"
#include "framework/views/TTView.h"

namespace ravelo {

namespace {

// Marks that no run is set; Run() then returns null without asking the connection.
constexpr uint32_t kNoRun = 0xFFFFFFFF;

std::string Text(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

// The code is stored as data of the tab, so the code that switches tabs does not depend on their
// positions.
struct STab {
    const char* caption;
    int code;
};
// Results must stay first: SetRun selects index 0 and sets the code of this tab by itself.
constexpr STab kTabs[] = {
    {"lgLabel_Results", CResultView::kResults},       {"lgLabel_Results_by_Class", CResultView::kByClass},
    {"lgLabel_Sequencer", CResultView::kSequencer},   {"lgLabel_Unrelated_Transponders", CResultView::kUnrelated},
    {"lgLabel_Hidden_Results", CResultView::kHidden}, {"lgobsLabel_RunInfo", CResultView::kRunInfo},
};

// The marker pictures (0-13), the correction pencil (14) and the class pictures after them.
QImage ResultPictures()
{
    const QImage markers = LoadResourceImage(EResourceKind::kBitmap, 14522);
    const QImage more = LoadResourceImage(EResourceKind::kBitmap, 10088);
    if (more.isNull())
        return markers;
    if (markers.isNull())
        return more;
    // The pictures of the second strip follow those of the first, so their numbers start at the
    // width of the first divided by 16: a strip 240 pixels wide would put them at 15 and up.
    QImage both(markers.width() + more.width(), 16, QImage::Format_ARGB32);
    both.fill(Qt::transparent);
    QPainter painter(&both);
    painter.drawImage(0, 0, markers);
    painter.drawImage(markers.width(), 0, more);
    return both;
}

}  // namespace

// Creates the controls hidden and without data; EnterTab shows the one it needs.
CResultView::CResultView(QWidget* parent) : CZTLFormView(kTemplateId, parent)
{
    setWindowFlags(Qt::Widget);
    setObjectName(QString::number(kTemplateId));
    m_tabs = new CZTLTabCtrl(this);
    m_tabs->setObjectName(QString::number(kTabsId));
    for (const STab& tab : kTabs) {
        const int index = m_tabs->addTab(QString::fromStdString(Text(tab.caption)));
        m_tabs->setTabData(index, tab.code);
    }
    m_results = new CTimingResultListCtrl(this);
    m_results->setObjectName(QString::number(kResultsId));
    m_results->hide();
    m_unrelated = new CUnrelatedListCtrl(this);
    m_unrelated->setObjectName(QString::number(kUnrelatedId));
    m_unrelated->hide();
    m_report = new CRMReportListCtrl(this);
    m_report->setObjectName(QString::number(kReportId));
    m_report->hide();
    m_showAll = new CUTF8Button(QString::fromStdString(Text("lgButton_ShowAll")), this);
    m_showAll->setObjectName(QString::number(kShowAllId));
    m_showAll->setEnabled(false);
    m_search = new CUTF8Edit(this);
    m_search->setObjectName(QString::number(kSearchId));
    m_search->setPlaceholderText(QString::fromStdString(Text("lgLabel_Search_Text")));
    m_images.Create(ResultPictures(), 16, RGB(255, 0, 255));
    m_results->SetImageList(&m_images, LVSIL_SMALL);
    // Connected after the tabs are added, because QTabBar already reports a current tab when the
    // first one is inserted, before its code is stored.
    QObject::connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (m_bSearching || index < 0)
            return;
        // The old code is still in m_tab here, so the columns are saved under the name of the tab
        // being left.
        LeaveTab();
        m_tab = m_tabs->tabData(index).toInt();
        EnterTab();
    });
    QObject::connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { OnSearchChanged(text); });
    QObject::connect(m_showAll, &QPushButton::clicked, this, [this] { OnShowAll(); });
}

CResultView::~CResultView()
{
    // The list is a child widget and is deleted by the QObject base after the members of this
    // class, so it must let go of m_images first.
    m_results->SetImageList(nullptr, LVSIL_SMALL);
    LeaveTab();
}

void CResultView::Init(CRMComm* rmComm, CTimingManager* manager)
{
    m_pRMComm = rmComm;
    m_pManager = manager;
    m_results->Init(rmComm, manager);
    m_unrelated->Init(rmComm, manager);
    m_report->SetComm(nullptr, rmComm);
}

// Only the id is kept and the run is looked up at each call. Null without a connection or a run.
CBaseRun* CResultView::Run() const
{
    return m_pRMComm != nullptr && m_runId != kNoRun ? m_pRMComm->GetRun(m_runId) : nullptr;
}

// Returns to the first tab for each run, also when the same run is set again. With null the old
// tab is closed and nothing new is opened.
void CResultView::SetRun(CBaseRun* run)
{
    LeaveTab();
    m_runId = run != nullptr ? run->m_id : kNoRun;
    // Muted, since the tab handler would otherwise leave and enter a tab itself, and EnterTab
    // below would open the same view a second time.
    m_bSearching = true;
    m_tabs->setCurrentIndex(0);
    m_bSearching = false;
    m_tab = kResults;
    EnterTab();
}

void CResultView::ClearRun()
{
    LeaveTab();
    m_runId = kNoRun;
    m_tab = 0;
}

void CResultView::SelectTab(int code)
{
    for (int index = 0; index < m_tabs->count(); ++index)
        if (m_tabs->tabData(index).toInt() == code) {
            // Selecting the index that is already current emits no signal, so a tab whose code
            // differs from m_tab is entered directly. In the other case the tab handler does the
            // work.
            if (index == m_tabs->currentIndex() && m_tab != code) {
                m_tab = code;
                EnterTab();
            } else {
                m_tabs->setCurrentIndex(index);
            }
        }
}

// Opens the page of m_tab for the current run. Without a run just the layout is renewed.
void CResultView::EnterTab()
{
    CBaseRun* run = Run();
    if (run != nullptr) {
        CParameters parameters;
        parameters.SetUInt("UniqueID", run->m_id);
        const bool race = run->GetType() == CBaseRun::kTypeRace;
        switch (m_tab) {
        case kResults:
        case kByClass:
        case kHidden: {
            // An old search text must not carry over to the new list. Muted, as clearing the field
            // would otherwise run OnShowAll and reload the list.
            m_bSearching = true;
            m_search->clear();
            m_bSearching = false;
            m_showAll->setEnabled(false);
            m_results->CloseView();
            m_results->show();
            // The hidden tab asks for hidden entries instead of a sort type. The others get 0 for
            // results and 2 by class in a race, and 1 and 3 in other runs.
            if (m_tab == kHidden)
                parameters.SetString("ShowHidden", "1");
            else
                parameters.SetString("SortType", std::to_string(m_tab == kResults ? (race ? 0 : 1) : (race ? 2 : 3)));
            if (m_tab != kHidden)
                parameters.SetString("DiffGapDecimals", std::to_string(TimeDecimals[0].load()));
            // Kept for LeaveTab, which needs the kind of run to save under the right name but does
            // not look the run up again.
            m_bNotRace = !race;
            m_results->OpenViewWithParameters("lgView_Results", 1, &parameters, 0);
            // The list takes a CRun; a run of another class arrives as null through the cast.
            m_results->SetRun(dynamic_cast<CRun*>(run));
            m_results->SortByViewColumn(m_tab == kHidden ? "lgHeader_No" : "lgHeader_Pos");
            m_results->m_bByClass = m_tab == kByClass;
            // The columns shown by default: a race is read by laps and total time, other runs by
            // best time.
            static const char* const kRace[] = {"lgHeader_Pos",  "lgHeader_No",      "lgHeader_Name",
                                                "lgHeader_Laps", "lgHeader_TotalTm", "lgHeader_Diff",
                                                "lgHeader_Gap",  "lgHeader_LastTm"};
            static const char* const kOther[] = {"lgHeader_Pos",    "lgHeader_No",   "lgHeader_Name",
                                                 "lgHeader_BestTm", "lgHeader_Diff", "lgHeader_Gap",
                                                 "lgHeader_LastTm", "lgHeader_Laps", "lgHeader_InLap"};
            static const char* const kHiddenColumns[] = {"lgHeader_No", "lgHeader_Name", "lgHeader_Class",
                                                         "lgHeader_Car_Transponders"};
            if (m_tab == kHidden)
                for (const char* key : kHiddenColumns)
                    m_results->ShowViewColumn(key);
            else
                for (const char* key : race ? std::vector<const char*>(std::begin(kRace), std::end(kRace))
                                            : std::vector<const char*>(std::begin(kOther), std::end(kOther)))
                    m_results->ShowViewColumn(key);
            // Loaded after the default columns are shown. Results and results by class use the
            // same name, so they share their settings within one kind of run, while the hidden
            // list has a name of its own.
            m_results->LoadColumnSettings(m_tab == kHidden ? "hidden_list"
                                                           : (m_bNotRace ? "result_list_qualify" : "result_list_race"));
            break;
        }
        case kUnrelated:
            m_unrelated->CloseView();
            m_unrelated->show();
            for (const char* key :
                 {"lgHeader_Car_Transponders", "lgHeader_TimeOfDay", "lgHeader_Passing_Count", "lgHeader_Timeline"})
                m_unrelated->ShowViewColumn(key);
            m_unrelated->OpenViewWithParameters("lgView_UnrelatedTx", 1, &parameters, 0);
            m_unrelated->SetRun(dynamic_cast<CRun*>(run));
            m_unrelated->LoadColumnSettings("unrelated_list");
            break;
        case kSequencer:
            // Created on entering and deleted by LeaveTab; the test keeps a repeated EnterTab from
            // making a second window.
            if (m_sequencer == nullptr) {
                m_sequencer = new CRMSequencerWnd(this);
                m_sequencer->setWindowTitle(QStringLiteral("Sequencer"));
                m_sequencer->SetIconBitmap(14522);
                m_sequencer->SetComm(m_pRMComm);
                m_sequencer->SetRun(run);
                m_sequencer->show();
            }
            break;
        case kRunInfo:
            m_report->CloseReport();
            m_report->show();
            m_report->OpenReport(run->m_id, 10, std::string(), 0);
            break;
        default:
            break;
        }
    }
    // Comes last, so that a sequencer window created above gets its place too.
    Layout();
}

// Closes the page of m_tab but leaves m_tab itself unchanged. It can run again for the same tab:
// without an open view no columns are saved, and deleting a null sequencer does nothing.
void CResultView::LeaveTab()
{
    switch (m_tab) {
    case kResults:
    case kByClass:
    case kHidden:
        // Saved before the view is closed, and under the same names that EnterTab loads from, so
        // the two choices must be changed together.
        if (m_results->GetOpenView() != nullptr)
            m_results->SaveColumnSettings(m_tab == kHidden ? "hidden_list"
                                                           : (m_bNotRace ? "result_list_qualify" : "result_list_race"));
        m_results->hide();
        m_results->CloseView();
        m_results->SetRun(nullptr);
        m_results->m_bByClass = false;
        break;
    case kUnrelated:
        if (m_unrelated->GetOpenView() != nullptr)
            m_unrelated->SaveColumnSettings("unrelated_list");
        m_unrelated->hide();
        m_unrelated->CloseView();
        m_unrelated->SetRun(nullptr);
        break;
    case kSequencer:
        delete m_sequencer;
        // Cleared because Layout, called below, places each window whose pointer is not null.
        m_sequencer = nullptr;
        break;
    case kRunInfo:
        m_report->hide();
        m_report->CloseReport();
        break;
    default:
        break;
    }
    Layout();
}

// Collects the row keys of the selected results, in the order the list yields them. Rows with key
// -1 are left out, as the cast would turn it into 4294967295. Empty when nothing is selected.
std::vector<uint32_t> CResultView::GetSelectedCompetitors() const
{
    std::vector<uint32_t> keys;
    for (int item = m_results->GetNextSelectedItem(-1); item >= 0; item = m_results->GetNextSelectedItem(item))
        if (const int key = m_results->GetRowKey(item); key != -1)
            keys.push_back(static_cast<uint32_t>(key));
    return keys;
}

// Filters the results anew at each change of the text. An emptied field brings back the full list,
// and without an open view there is nothing to filter.
void CResultView::OnSearchChanged(const QString& text)
{
    if (m_bSearching)
        return;
    if (text.isEmpty())
        return OnShowAll();
    const CTTView* view = m_results->GetOpenView();
    if (view == nullptr)
        return;
    std::vector<std::string> keys;
    std::vector<std::string> values;
    const std::string value = text.toStdString();
    // Only columns on display are searched, so that a match is visible to the operator. The two
    // lists run in parallel: with three columns shown, the text "12" is entered three times, and
    // one match is enough for a row.
    for (int column = 0; column < view->GetColumnCount(); ++column) {
        const std::string& key = view->GetColumn(column)->GetKey();
        if (m_results->IsViewColumnShown(key)) {
            keys.push_back(key);
            values.push_back(value);
        }
    }
    m_results->RequeryView(keys, values, CTTView::kFilterAnyMatches, 1);
    // The selection belonged to the rows before filtering; dropping it keeps
    // GetSelectedCompetitors from acting on it.
    m_results->SelectAll(false);
    m_showAll->setEnabled(true);
}

void CResultView::OnShowAll()
{
    m_results->Reload();
    m_results->SelectAll(false);
    m_results->viewport()->repaint();
    // Muted, because clearing the field reports an empty text, which would call this method again.
    m_bSearching = true;
    m_search->clear();
    m_bSearching = false;
    m_showAll->setEnabled(false);
}

void CResultView::resizeEvent(QResizeEvent* event)
{
    CZTLFormView::resizeEvent(event);
    Layout();
}

// Places everything by hand from the current size; the lower bounds keep sizes positive in a very
// small window. The view type is read from the profile each time, so a change takes effect at the
// next layout.
void CResultView::Layout()
{
    const bool typeOne = AppProfile().GetProfileInt("TimingFrameWnd", "ViewType", 0) == 1;
    const int tabWidth = typeOne ? std::max(width() - 6, 1) : std::max(width() - 1, 1);
    // Example with view type 1, a window of 806 by 628 and a tab strip 24 high: the tab width is
    // 800 and the tab height 600, so the lists start at (2, 52) and measure 795 by 574.
    const int tabHeight = std::max(height() - 28, 30);
    const int barHeight = m_tabs->sizeHint().height();
    m_tabs->setGeometry(0, 26, tabWidth, barHeight);
    // The lists take the area under the tab strip.
    const QRect area(2, 26 + barHeight + 2, std::max(tabWidth - 5, 1), std::max(tabHeight - barHeight - 2, 1));
    // The sequencer pointer is null unless its tab is open.
    for (QWidget* list : {static_cast<QWidget*>(m_results), static_cast<QWidget*>(m_unrelated),
                          static_cast<QWidget*>(m_report), static_cast<QWidget*>(m_sequencer)})
        if (list != nullptr)
            list->setGeometry(area);
    const int right = tabWidth - (typeOne ? 4 : 0);
    m_showAll->adjustSize();
    m_showAll->move(right - m_showAll->width(), 1);
    // The search field fills the row up to 7 pixels before the button, so the button has to be
    // sized and moved first.
    m_search->setGeometry(0, 1, std::max(m_showAll->x() - 7, 10), m_showAll->height());
}

}  // namespace ravelo
