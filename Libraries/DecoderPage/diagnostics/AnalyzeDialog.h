#pragma once
// The modeless transponder analysis of the diagnostics page: a row per transponder of the current
// run and a column per timeline of the run's track, each cell coloured from red to green by the
// chosen measure against the thresholds of the sliders, optionally only the transponders with a
// bad reading. Passings go into the rows at once; the shown rows are rebuilt at most once per
// 500 ms. The thresholds and check boxes live in the profile section "TimelineManager". OK, Cancel
// and the close box only hide it. GUI thread.

#include <cstdint>
#include <vector>

#include <QTimer>

#include "Libraries/DecoderPage/diagnostics/DMTransponderRow.h"
#include "Libraries/DecoderPage/diagnostics/DiagnosticCells.h"
#include "console/controls/ZTLDialog.h"
#include "framework/kernel/ObjectVector.h"

namespace ravelo {

class CBaseTrack;
class CCallbackListCtrl;
class CRMComm;
class CRun;

class CAnalyzeDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 10620;
    static constexpr int kList = 10617;
    static constexpr int kMeasure = 10616;
    static constexpr int kMinimum = 10613;
    static constexpr int kMinimumLabel = 10614;
    static constexpr int kMaximum = 10611;
    static constexpr int kMaximumLabel = 10612;
    static constexpr int kShowValues = 10615;
    static constexpr int kBadOnly = 10607;
    static constexpr int kClear = 10609;
    static constexpr int kRebuildTimer = 0x1CAFE;
    static constexpr int kRebuildMs = 500;

    explicit CAnalyzeDialog(QWidget* parent = nullptr);
    ~CAnalyzeDialog() override;

    void SetComm(CRMComm* comm) { m_comm = comm; }
    // Clears the rows, hides the window and makes the run's track's timelines the columns.
    void SetRun(CRun* run);
    void AddPassings(CObjectVector<CBasePassing>* added);
    void ReloadPassings();
    // Ignored without a run and while the run runs.
    void SetStartTime(int64_t timeOfDay);
    void ClearAndHide();
    // The timer's work: the shown rows rebuilt.
    void RebuildVisibleRows();

    bool OnInitDialog() override;
    void OnOK() override { hide(); }
    void OnCancel() override { hide(); }

    const CTransponderAnalysis& GetAnalysis() const { return m_analysis; }
    bool IsRebuildPending() const { return m_rebuild.isActive(); }
    CCallbackListCtrl* GetList() const;
    std::string GetCellText(int row, int key) const;
    SCellColors GetCellColors(int row, int key) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void AddPassing(const CBasePassing& passing);
    void ClearRows();
    void DefineColumns();
    void UpdateThresholds();
    void OnMeasureChanged(int measure);
    void Layout(int cx, int cy);

    CRMComm* m_comm = nullptr;
    CRun* m_run = nullptr;          // not owned: the data store's
    CBaseTrack* m_track = nullptr;  // the run's
    QTimer m_rebuild;               // one shot, kRebuildTimer
    bool m_showValues = false;
    std::vector<uint32_t> m_timelines;  // column 3 + i
    CTransponderAnalysis m_analysis;
};

}  // namespace ravelo
