#pragma once
// The timing window under the run status header: the timing frame with its views, the optional
// track chart strip on its left ("Rezoze"/"CompetitorChart") and, unseen, the timing manager with
// the operator components. A run reaches the manager (and every component) before the frame, and
// leaves the frame first. GUI thread only.

#include <cstdint>
#include <memory>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CBaseModule;
class CBaseRun;
class CCMComm;
class CDMComm;
class CParameters;
class CRMComm;
class CRMCompetitorChart;
class CTimingFrameWnd;
class CTimingManager;
class CTimingPage;
class CZTLTasksControl;

class CTimingDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 14547;
    static constexpr int kTrackChartId = 12001;
    static constexpr int kTrackChartWidth = 85;

    CTimingDialog(CBaseModule* module, CRMComm* rmComm, CCMComm* cmComm, CDMComm* dmComm, CTimingPage* page,
                  QWidget* parent = nullptr);
    ~CTimingDialog() override;

    bool OnInitDialog() override;
    void SetRun(CBaseRun* run);
    // Nothing without a shown run.
    void ClearRun();
    void OnInput(int key, int64_t time);
    // "UniqueID" and the selected results' keys as "FilterCompetitors".
    void FillPrintParameters(CParameters& parameters) const;
    void ShowTrackChart(bool on);
    // The page's tasks that the timing window carries out.
    void OnCommand(int command);
    // The page's tasks that depend on the shown run, and the track chart task's caption.
    void UpdateTasks(CZTLTasksControl& tasks) const;
    // A competitor's passings asked for by the track chart (message 35000).
    void ShowPassingsOf(uint32_t competitorId);

    CTimingManager* GetManager() const { return m_manager.get(); }
    CTimingFrameWnd* GetFrame() const { return m_frame; }
    CRMCompetitorChart* GetTrackChart() const { return m_chart; }
    bool HasRun() const { return m_runId != 0xFFFFFFFF; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout(int cx, int cy);

    CRMComm* m_pRMComm;
    std::unique_ptr<CTimingManager> m_manager;
    CTimingFrameWnd* m_frame = nullptr;     // a child window, deleted before the manager
    CRMCompetitorChart* m_chart = nullptr;  // a child window, or none
    uint32_t m_runId = 0xFFFFFFFF;
};

}  // namespace ravelo
