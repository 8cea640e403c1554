#pragma once
// The lap chart view of the timing frame: the run's lap chart (or the competitor chart), with the
// host of the single-car qualifying panel above it for single-car runs. A click on a cell shows that
// passing, a right click selects it in the passing list and opens the list's menu. GUI thread only.

#include <cstdint>

#include "console/controls/ZTLFormView.h"
#include "console/widgets/RMLapchart.h"

namespace ravelo {

class CBaseRun;
class CRMBaseChart;
class CRMComm;
class CSingleCarQualifyingDialog;
class CTimingManager;
class CZTLStatic;

class CLapchartView : public CZTLFormView, public CRMLapchartCallback {
public:
    static constexpr unsigned kTemplateId = 14540;
    static constexpr int kChartId = 12000;
    static constexpr int kPanelHostId = 14645;
    static constexpr int kPanelHeight = 120;

    explicit CLapchartView(QWidget* parent = nullptr);
    // Writes "Chart"/"ShowCompetitorChart".
    ~CLapchartView() override;

    void Init(CRMComm* rmComm, CTimingManager* manager);
    void SetRun(CBaseRun* run);
    void ClearRun();
    // Stops and replaces the chart: the lap chart, or the competitor chart with the switch on.
    void BuildChart();

    void OnCellClicked(CRMLapViewRow* row) override;
    void OnCellRightClicked(CRMLapViewRow* row) override;

    CRMBaseChart* GetChart() const { return m_chart; }
    bool IsPanelShown() const { return m_bPanelShown; }
    CSingleCarQualifyingDialog* GetPanel() const { return m_panel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();

    CRMComm* m_pRMComm = nullptr;
    CTimingManager* m_pManager = nullptr;
    uint32_t m_runId = 0xFFFFFFFF;
    CRMBaseChart* m_chart = nullptr;  // a child window
    CZTLStatic* m_panelHost = nullptr;
    CSingleCarQualifyingDialog* m_panel = nullptr;  // a child of the host
    bool m_bCompetitorChart = false;
    bool m_bPanelShown = false;
};

}  // namespace ravelo
