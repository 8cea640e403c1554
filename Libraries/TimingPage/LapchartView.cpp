/*
 * Shows one run as a chart, either a lapchart or a competitor chart, with a single-car panel above
 * it when the run's flags ask for one. Init must come before SetRun or ClearRun, because it builds
 * the chart that both use unchecked. The run id is kept so that a rebuilt chart can load the same
 * run again. Clicks on cells are handed to the timing manager.
 */
#include "Libraries/TimingPage/LapchartView.h"

#include <algorithm>

#include <QResizeEvent>

#include "Libraries/TimingPage/SingleCarQualifyingDialog.h"
#include "Libraries/TimingPage/TimingManager.h"
#include "console/controls/Profile.h"
#include "console/controls/ZTLStatic.h"
#include "console/widgets/RMCompetitorChart.h"
#include "framework/data/BaseRun.h"
#include "framework/views/RMLapViewRow.h"

namespace ravelo {

CLapchartView::CLapchartView(QWidget* parent) : CZTLFormView(kTemplateId, parent)
{
    setWindowFlags(Qt::Widget);
    setObjectName(QString::number(kTemplateId));
    // The panel is a child of this host, so hiding the host hides the panel too.
    m_panelHost = new CZTLStatic(this);
    m_panelHost->setObjectName(QString::number(kPanelHostId));
    m_panelHost->hide();
    m_panel = new CSingleCarQualifyingDialog(m_panelHost);
}

CLapchartView::~CLapchartView()
{
    AppProfile().WriteProfileInt("Chart", "ShowCompetitorChart", m_bCompetitorChart ? 1 : 0);
}

void CLapchartView::Init(CRMComm* rmComm, CTimingManager* manager)
{
    m_pRMComm = rmComm;
    m_pManager = manager;
    // Set before BuildChart, which picks the chart type from it.
    m_bCompetitorChart = false;
    m_panel->Init(rmComm, manager);
    BuildChart();
}

void CLapchartView::BuildChart()
{
    if (m_chart != nullptr) {
        m_chart->ClearRun();
        delete m_chart;
        m_chart = nullptr;
    }
    if (!m_bCompetitorChart) {
        auto* chart = new CRMLapchart(this);
        chart->setWindowTitle(QStringLiteral("Lapchart"));
        chart->SetComm(m_pRMComm);
        chart->Init(14527, 14520, this);
        chart->SetCursors(14596, 14592, 14597, 14593, 14594, 14595);
        m_chart = chart;
    } else {
        auto* chart = new CRMCompetitorChart(this);
        chart->setWindowTitle(QStringLiteral("Competitor Chart"));
        chart->LoadResources(14596, 14597, 14594, 14595, 14522, 14527);
        chart->SetComm(m_pRMComm);
        m_chart = chart;
    }
    m_chart->setObjectName(QString::number(kChartId));
    // Qt leaves a child hidden when it is created under a visible parent, so a rebuilt chart needs
    // this call.
    m_chart->show();
    if (m_runId != 0xFFFFFFFF)
        m_chart->SetRun(m_runId);
    Layout();
}

void CLapchartView::SetRun(CBaseRun* run)
{
    if (run == nullptr)
        return ClearRun();
    m_runId = run->m_id;
    m_chart->SetRun(run->m_id);
    // The single-car panel joins its host for single-car qualifying runs.
    m_bPanelShown = (run->m_flags & CBaseRun::kFlagSingleCar) != 0;
    m_panelHost->setVisible(m_bPanelShown);
    if (m_bPanelShown)
        m_panel->SetRun(run);
    else
        m_panel->ClearRun();
    Layout();
}

void CLapchartView::ClearRun()
{
    // Reset so that a later BuildChart does not load the old run.
    m_runId = 0xFFFFFFFF;
    m_chart->ClearRun();
    m_bPanelShown = false;
    m_panel->ClearRun();
    m_panelHost->hide();
    Layout();
}

void CLapchartView::OnCellClicked(CRMLapViewRow* row)
{
    if (m_pManager != nullptr)
        m_pManager->ShowPassing(row);
}

void CLapchartView::OnCellRightClicked(CRMLapViewRow* row)
{
    if (m_pManager == nullptr || row == nullptr)
        return;
    // Selected first, so the passing is already current when the menu opens.
    m_pManager->SelectPassing(row->m_key);
    m_pManager->ShowPassingMenu();
}

void CLapchartView::resizeEvent(QResizeEvent* event)
{
    CZTLFormView::resizeEvent(event);
    Layout();
}

void CLapchartView::Layout()
{
    // A resize can arrive before Init has built the chart.
    if (m_chart == nullptr)
        return;
    const bool typeZero = AppProfile().GetProfileInt("TimingFrameWnd", "ViewType", 0) == 0;
    int top = 2;
    if (m_bPanelShown) {
        const int height = std::max(m_panel->height(), kPanelHeight);
        m_panelHost->setGeometry(1, 2, width() - 2, height);
        m_panel->setGeometry(0, 0, m_panelHost->width(), height);
        top = 2 + height + 2;
    }
    // With view type 0 and no panel, an 800 by 600 view gives a chart at (0, 2) of 796 by 596;
    // other types get 799 by 598.
    m_chart->setGeometry(0, top, width() - 1 - (typeZero ? 3 : 0), height() - top - (typeZero ? 2 : 0));
}

}  // namespace ravelo
