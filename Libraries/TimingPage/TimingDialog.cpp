/*
 * Puts the timing window together and steers it: the constructor builds the manager, its
 * components and the frame, OnInitDialog shows the frame and the optional chart, and Layout shares
 * out the width. Runs arrive through SetRun and are handed down to manager, frame and chart, while
 * page commands are sorted in OnCommand to whichever of them does the work. The run is remembered
 * by id alone, with 0xFFFFFFFF for none, so that a chart opened later can still be given it.
 */
#include "Libraries/TimingPage/TimingDialog.h"

#include <QResizeEvent>

#include "Libraries/TimingPage/AcceptPassingDialog.h"
#include "Libraries/TimingPage/AcceptTrackRecordDialog.h"
#include "Libraries/TimingPage/AssignPassingDialog.h"
#include "Libraries/TimingPage/AutoFinishDialog.h"
#include "Libraries/TimingPage/FinishPhotosDialog.h"
#include "Libraries/TimingPage/PassingDialog.h"
#include "Libraries/TimingPage/RunControlDialog.h"
#include "Libraries/TimingPage/TimingFrameWnd.h"
#include "Libraries/TimingPage/TimingManager.h"
#include "Libraries/TimingPage/TimingPage.h"
#include "Libraries/TimingPage/UnrelatedDialog.h"
#include "console/controls/Profile.h"
#include "console/widgets/RMBaseChart.h"
#include "console/widgets/RMCompetitorChart.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/Parameters.h"

namespace ravelo {

// The manager must exist first, as AddComponent gives each component its clients and a way back to
// the manager. The order of the AddComponent calls is also the order in which runs and keys reach
// the components.
CTimingDialog::CTimingDialog(CBaseModule* module, CRMComm* rmComm, CCMComm* cmComm, CDMComm* dmComm, CTimingPage* page,
                             QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_pRMComm(rmComm)
{
    // Qt::Widget drops the window type of a dialog, so this one lies inside its parent instead of
    // opening as a window of its own.
    setWindowFlags(Qt::Widget);
    setObjectName(QString::number(kTemplateId));
    m_manager = std::make_unique<CTimingManager>(module, rmComm, cmComm, dmComm, page);
    m_manager->AddComponent(std::make_unique<CRunControlDialog>(this));
    m_manager->AddComponent(std::make_unique<CAutoFinishDialog>(this));
    m_manager->AddComponent(std::make_unique<CAcceptPassingDialog>(this));
    m_manager->AddComponent(std::make_unique<CAcceptTrackRecordDialog>(this));
    m_manager->AddComponent(std::make_unique<CAssignPassingDialog>(this));
    m_manager->AddComponent(std::make_unique<CUnrelatedDialog>(this));
    m_manager->AddComponent(std::make_unique<CPassingDialog>(this));
    m_manager->AddComponent(std::make_unique<CFinishPhotosDialog>(this));
    m_manager->AddComponent(std::make_unique<CPassingPhotosDialog>(this));
    m_frame = new CTimingFrameWnd(module, rmComm, dmComm, m_manager.get(), this);
    // A child hidden explicitly stays hidden when its parent is shown, so the frame appears only
    // through the show() in OnInitDialog.
    m_frame->hide();
    m_manager->SetFrame(m_frame);
}

CTimingDialog::~CTimingDialog()
{
    // Runs while manager, frame and chart are all still alive, since each of them is told that the
    // run goes.
    ClearRun();
    // The views reach the manager until they go.
    m_manager->SetFrame(nullptr);
    // Left to Qt, the child windows would go in the base class destructor, after the m_manager
    // member is already destroyed. Deleting them here keeps the manager alive for them, and also
    // takes them off the parent's child list, so they are not deleted twice.
    delete m_frame;
    delete m_chart;
}

bool CTimingDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    m_frame->show();
    // With no stored value the chart stays off. It has to be made before Layout, which moves the
    // frame right by the chart's width.
    ShowTrackChart(AppProfile().GetProfileInt("Rezoze", "CompetitorChart", 0) != 0);
    Layout(width(), height());
    return true;
}

void CTimingDialog::SetRun(CBaseRun* run)
{
    if (run == nullptr)
        return ClearRun();
    m_runId = run->m_id;
    m_manager->SetRun(run);
    m_frame->SetRun(run);
    if (m_chart != nullptr)
        m_chart->SetRun(run->m_id);
}

void CTimingDialog::ClearRun()
{
    // Makes a repeated call harmless, such as the destructor's after the run was already cleared.
    if (m_runId == 0xFFFFFFFF)
        return;
    m_runId = 0xFFFFFFFF;
    m_frame->ClearRun();
    m_manager->ClearRun();
    if (m_chart != nullptr)
        m_chart->ClearRun();
}

void CTimingDialog::OnInput(int key, int64_t time) { m_manager->OnInput(key, time); }

void CTimingDialog::FillPrintParameters(CParameters& parameters) const
{
    // Without a run the id is 0xFFFFFFFF, which prints as 4294967295 where long has 64 bits and as
    // -1 where it has 32.
    parameters.SetString("UniqueID", std::to_string(static_cast<long>(m_runId)));
    // Selected keys 7 and 12 give "7,12"; with nothing selected the filter is an empty string.
    std::string keys;
    for (const uint32_t key : m_frame->GetSelectedRows())
        keys += (keys.empty() ? "" : ",") + std::to_string(static_cast<long>(key));
    parameters.SetString("FilterCompetitors", keys);
}

void CTimingDialog::ShowTrackChart(bool on)
{
    AppProfile().WriteProfileInt("Rezoze", "CompetitorChart", on ? 1 : 0);
    // Asking for the state that already holds creates or deletes nothing; only the profile value
    // is written again. Callers lay the window out themselves afterwards.
    if (on && m_chart == nullptr) {
        m_chart = new CRMCompetitorChart(this);
        m_chart->setObjectName(QString::number(kTrackChartId));
        m_chart->setWindowTitle(QStringLiteral("Competitor Chart"));
        m_chart->setGeometry(5, 0, kTrackChartWidth, std::max(height(), 1));
        m_chart->LoadResources(14596, 14597, 14594, 14595, 14522, 14527);
        m_chart->SetComm(m_pRMComm);
        // SetRun reaches only a chart that exists, so one opened while a run is shown must be
        // given the run here.
        if (m_runId != 0xFFFFFFFF)
            m_chart->SetRun(m_runId);
        m_chart->show();
    } else if (!on && m_chart != nullptr) {
        m_chart->ClearRun();
        delete m_chart;
        // Layout, SetRun and ClearRun all take a null m_chart as "no chart", so the pointer may
        // not outlive the widget.
        m_chart = nullptr;
    }
}

void CTimingDialog::OnCommand(int command)
{
    CParameters parameters;
    switch (command) {
    case CTimingPage::kEditRun:
        m_manager->EditRun();
        break;
    case CTimingPage::kShowAnnouncements:
        m_manager->ShowAnnouncements();
        break;
    case CTimingPage::kTrackChart:
        ShowTrackChart(m_chart == nullptr);
        Layout(width(), height());
        break;
    case CTimingPage::kExportPassings:
        m_frame->ExportPassings();
        break;
    case CTimingPage::kPrintPassings:
        m_frame->PrintPassings();
        break;
    case CTimingPage::kPrintResults:
        FillPrintParameters(parameters);
        m_manager->PrintResults(parameters);
        break;
    case CTimingPage::kAdvancedPrintResults:
        FillPrintParameters(parameters);
        m_manager->PrintAdvanced(parameters);
        break;
    case CTimingPage::kPrintScheduler:
        m_manager->ShowPrintScheduler();
        break;
    case CTimingPage::kFinishPhotos:
        m_manager->ShowFinishPhotos();
        break;
    case CTimingPage::kPassingPhotos:
        m_manager->ShowPassingPhotos();
        break;
    case CTimingPage::kCreateLineup:
        m_manager->ShowLineup();
        break;
    case CTimingPage::kSwitchView:
        m_frame->SetViewType(m_frame->GetViewType() == 1 ? 0 : 1);
        break;
    default:
        break;
    }
}

void CTimingDialog::ShowPassingsOf(uint32_t competitorId) { m_manager->ShowPassingsOf({competitorId}); }

bool CTimingDialog::event(QEvent* event)
{
    // The cast below holds only because the event type was matched first. The competitor's id
    // travels in m_wparam.
    if (event->type() == CChartMessageEvent::TypeOf(CChartMessageEvent::kShowCompetitorPassings)) {
        ShowPassingsOf(static_cast<uint32_t>(static_cast<CChartMessageEvent*>(event)->m_wparam));
        return true;
    }
    return CZTLDialog::event(event);
}

void CTimingDialog::resizeEvent(QResizeEvent* event)
{
    CZTLDialog::resizeEvent(event);
    Layout(event->size().width(), event->size().height());
}

// The chart keeps its width and the frame gets the rest after a gap of 5: at cx 1000 a chart 85
// wide puts the frame at x 90 with width 910, and without a chart it gets x 0 and all 1000. Both
// keep their y, and sizes are held at 1 or more when the window is smaller than the chart.
void CTimingDialog::Layout(int cx, int cy)
{
    int x = 0;
    if (m_chart != nullptr) {
        m_chart->setGeometry(0, m_chart->y(), m_chart->width(), std::max(cy - m_chart->y(), 1));
        x = m_chart->width() + 5;
    }
    m_frame->setGeometry(x, m_frame->y(), std::max(cx - x, 1), std::max(cy - m_frame->y(), 1));
}

}  // namespace ravelo
