/*
 * Arranges three views in two nested splitters and passes runs, selections and passing commands on
 * to them. The constructor reads the view type, places the views by it, restores the pane sizes
 * and only then initializes the views with their clients; the destructor stores sizes and view
 * type for the next frame. The passing view has a fixed place, while the result and lap chart
 * views trade theirs.
 */
#include "Libraries/TimingPage/TimingFrameWnd.h"

#include <QResizeEvent>

#include "Libraries/TimingPage/LapchartView.h"
#include "Libraries/TimingPage/PassingView.h"
#include "Libraries/TimingPage/ResultView.h"
#include "console/controls/Profile.h"
#include "console/controls/ZTLSplitterWnd.h"
#include "console/widgets/RMBaseChart.h"

namespace ravelo {

namespace {

constexpr const char* kSection = "Modules\\Operator";
constexpr int kStartWidth = 2000;
constexpr int kStartHeight = 1500;

CZTLSplitterWnd* MakeSplitter(Qt::Orientation orientation, int expandSize, QWidget* parent)
{
    auto* splitter = new CZTLSplitterWnd(orientation, parent);
    splitter->m_hButtonCursor = CRMBaseChart::CursorOf(CTimingFrameWnd::kGripCursor);
    // A click on the grip collapses the second pane.
    splitter->m_bCollapseFirst = 0;
    splitter->m_nExpandSize = expandSize;
    return splitter;
}

}  // namespace

CTimingFrameWnd::CTimingFrameWnd(CBaseModule* module, CRMComm* rmComm, CDMComm* dmComm, CTimingManager* manager,
                                 QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TimingFrameWnd"));
    // Every stored value but 0 counts as 1, and so does a missing one.
    m_viewType = AppProfile().GetProfileInt("TimingFrameWnd", "ViewType", 1) == 0 ? 0 : 1;
    m_general = MakeSplitter(Qt::Horizontal, 450, this);
    m_general->setObjectName(QStringLiteral("GeneralSplitter"));
    m_passing = MakeSplitter(Qt::Vertical, 400, m_general);
    m_passing->setObjectName(QStringLiteral("PassingSplitter"));
    // The passing splitter is added before the view beside it and so becomes the first pane, whose
    // size is read back below.
    m_general->addWidget(m_passing);
    m_passingView = new CPassingView(m_passing);
    m_passing->addWidget(m_passingView);
    // These two are made without a parent because their splitter depends on the view type; adding
    // them below gives them their owner.
    m_resultView = new CResultView();
    m_lapchartView = new CLapchartView();
    if (m_viewType == 1) {
        m_general->addWidget(m_lapchartView);
        m_passing->addWidget(m_resultView);
    } else {
        m_general->addWidget(m_resultView);
        m_passing->addWidget(m_lapchartView);
    }
    for (QWidget* view : {static_cast<QWidget*>(m_passingView), static_cast<QWidget*>(m_resultView),
                          static_cast<QWidget*>(m_lapchartView)})
        view->resize(400, 400);
    // The stored sizes need room to take: the frame starts large and the first panes keep their
    // sizes when it shrinks to the dialog.
    resize(kStartWidth, kStartHeight);
    m_general->setGeometry(0, 0, kStartWidth, kStartHeight);
    m_general->LoadLayout(kSection, "GeneralSplitter", 400, 100);
    // The outer layout must be loaded first: its first pane sets the width that the inner splitter
    // has when its own layout is loaded.
    m_passing->resize(m_general->GetFirstPaneSize(), kStartHeight);
    m_passing->LoadLayout(kSection, "PassingSplitter", 450, 100);
    m_resultView->Init(rmComm, manager);
    m_passingView->Init(module, rmComm, dmComm, manager);
    m_lapchartView->Init(rmComm, manager);
}

// Runs before Qt deletes the child widgets, so the splitters can still report their sizes. The
// sizes are stored by splitter and not by view type, so after a switch the swapped views take over
// each other's pane sizes.
CTimingFrameWnd::~CTimingFrameWnd()
{
    m_general->SaveLayout(kSection, "GeneralSplitter");
    if (m_lapchartView != nullptr)
        m_passing->SaveLayout(kSection, "PassingSplitter");
    AppProfile().WriteProfileInt("TimingFrameWnd", "ViewType", m_viewType);
}

void CTimingFrameWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_general->setGeometry(0, 0, width(), height());
}

void CTimingFrameWnd::SetRun(CBaseRun* run)
{
    m_resultView->SetRun(run);
    m_passingView->SetRun(run);
    m_lapchartView->SetRun(run);
}

void CTimingFrameWnd::ClearRun()
{
    m_resultView->ClearRun();
    m_passingView->ClearRun();
    m_lapchartView->ClearRun();
}

// Only the result view's selection counts here; rows selected in the passing view do not reach the
// print filter.
std::vector<uint32_t> CTimingFrameWnd::GetSelectedRows() const { return m_resultView->GetSelectedCompetitors(); }
void CTimingFrameWnd::SelectPassing(uint32_t passingId) { m_passingView->SelectPassing(passingId); }
void CTimingFrameWnd::ShowPassingsOf(const std::vector<uint32_t>& competitors)
{
    m_passingView->ShowPassingsOf(competitors);
}
void CTimingFrameWnd::ExportPassings() { m_passingView->ExportPassings(); }
void CTimingFrameWnd::PrintPassings() { m_passingView->PrintPassings(); }
void CTimingFrameWnd::ShowPassingMenu() { m_passingView->ShowPassingMenu(); }

}  // namespace ravelo
