/*
 * Puts the event tree and the run/merge view side by side and keeps them in step. ShowRun and
 * ShowMerge fill the view first and then select the item's id in the tree; a selection made in the
 * tree leaves through onSelect to the page. Apart from the splitter layout, which is loaded in the
 * constructor and saved in the destructor, the class keeps no state of its own and forwards the
 * calls to the tree or the view.
 */
#include "Libraries/ResultPage/panes/ResultFrameWnd.h"

#include <QResizeEvent>

#include "Libraries/RegistrationPage/EventView.h"
#include "Libraries/ResultPage/panes/RunMergeView.h"
#include "Libraries/ResultPage/panes/RunResultDialog.h"
#include "console/controls/ZTLSplitterWnd.h"
#include "console/widgets/RMBaseChart.h"
#include "console/widgets/RMRunResultListCtrl.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"

namespace ravelo {

namespace {

constexpr int kStartSize = 2000;
constexpr int kResultsMode = 1;

}  // namespace

CResultFrameWnd::CResultFrameWnd(CBaseModule* mainModule, CRMComm* comm, QWidget* page,
                                 std::function<void(uint32_t)> onSelect)
    : QWidget(page)
{
    setObjectName(QStringLiteral("ResultFrameWnd"));
    m_splitter = new CZTLSplitterWnd(Qt::Horizontal, this);
    m_splitter->setObjectName(QString::number(kSplitterId));
    m_splitter->m_hButtonCursor = CRMBaseChart::CursorOf(kSplitterCursor);
    m_splitter->m_nExpandSize = kDefaultPaneSize;
    m_eventView = new CEventView(m_splitter);
    m_splitter->addWidget(m_eventView);
    m_view = new CRunMergeView(m_splitter);
    m_splitter->addWidget(m_view);
    m_eventView->resize(kDefaultPaneSize, kDefaultPaneSize);
    m_view->resize(kDefaultPaneSize, kDefaultPaneSize);
    // The stored size needs room to take: the frame starts large and the first pane keeps its
    // size when the frame shrinks to the page.
    resize(kStartSize, kStartSize);
    // Set by hand because Qt delivers no resize event to a widget that is still hidden, so
    // resizeEvent has not yet sized the splitter when LoadLayout needs the room.
    m_splitter->setGeometry(0, 0, kStartSize, kStartSize);
    m_splitter->LoadLayout(kSection, kSplitterKey, kDefaultPaneSize, 0);
    m_view->SetComms(mainModule, comm);
    // Comes after SetComms, which creates the run pane whose result list is handed to the tree
    // here.
    m_eventView->Init(comm, page, std::move(onSelect), kResultsMode, m_view->GetRunPane()->GetResultList());
}

// Qt deletes the child widgets only after this body has run, so the splitter can still be read.
CResultFrameWnd::~CResultFrameWnd() { m_splitter->SaveLayout(kSection, kSplitterKey); }

void CResultFrameWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_splitter->setGeometry(0, 0, width(), height());
}

void CResultFrameWnd::ClearPane() { m_view->Clear(); }

void CResultFrameWnd::ShowRun(CBaseRun* run, const std::string& classFilter)
{
    // Null returns before m_id is read, and the tree keeps its selection.
    if (run == nullptr) {
        m_view->Clear();
        return;
    }
    m_view->ShowRun(run, classFilter);
    m_eventView->SelectItem(run->m_id);
}

void CResultFrameWnd::ShowMerge(CBaseMerge* merge, const std::string& classFilter)
{
    if (merge == nullptr) {
        m_view->Clear();
        return;
    }
    m_view->ShowMerge(merge, classFilter);
    m_eventView->SelectItem(merge->m_id);
}

void CResultFrameWnd::SetEvent(CBaseEvent* event)
{
    if (event != nullptr)
        m_eventView->SelectEvent(event);
}

std::string CResultFrameWnd::GetClassFilter() const { return m_eventView->GetSelectedClassText(); }

CEventTreeCtrl* CResultFrameWnd::GetTree() const { return m_eventView->GetTree(); }

void CResultFrameWnd::CollectSelectedRowKeys(std::vector<uint32_t>& ids) const
{
    const CRMRunResultListCtrl* list = m_view->GetRunPane()->GetResultList();
    // Keys are appended: without an open view the caller's vector stays as it was, earlier entries
    // included.
    if (list == nullptr || list->GetOpenView() == nullptr)
        return;
    // Starting from -1 finds the first selected row; a negative result ends the walk.
    for (int item = list->GetNextSelectedItem(-1); item >= 0; item = list->GetNextSelectedItem(item))
        ids.push_back(static_cast<uint32_t>(list->GetRowKey(item)));
}

void CResultFrameWnd::SetTrackChart(bool shown) { m_view->SetTrackChart(shown); }
void CResultFrameWnd::Print() { m_view->Print(); }
void CResultFrameWnd::Export() { m_view->Export(); }
void CResultFrameWnd::ShowColumns() { m_view->ShowColumns(); }

}  // namespace ravelo
