#pragma once
// The editor of one competitor's corrections in a run, shown against the competitor's current
// result in the run's results view: the uncorrected value beside the corrected one for total
// time, laps, best lap and points, the position to put the competitor at, and a comment. Next
// steps through a queue of competitors. The corrections saved are the differences of the two
// columns; a competitor whose results row never arrived is never saved. The dialog library keeps
// the one instance. GUI thread only.

#include <cstdint>
#include <vector>

#include <QString>

#include "console/controls/ZTLDialog.h"
#include "framework/views/TTViewObserver.h"

namespace ravelo {

class CRMComm;
class CTTView;

class CPenaltyDialog : public CZTLDialog, public CTTViewObserver {
public:
    static constexpr unsigned kTemplateId = 11143;
    enum EControl : int {
        kPicture = 11202,
        kTitle = 11257,
        kInfo = 11256,
        kTotalBefore = 11246,
        kTotalAfter = 11254,
        kTotalLabel = 11268,
        kLapsBefore = 11247,
        kLapsAfter = 11251,
        kLapsLabel = 11249,
        kBestBefore = 11245,
        kBestAfter = 11250,
        kBestLabel = 11239,
        kPointsBefore = 11263,
        kPointsAfter = 11252,
        kPointsLabel = 11243,
        kCorrectPosition = 11265,
        kPosition = 11253,
        kComment = 11240,
        kNext = 11255,
        // The arrows between the columns, one per row.
        kFirstArrow = 11258,
        kLastArrow = 11262,
    };

    explicit CPenaltyDialog(QWidget* parent = nullptr);
    ~CPenaltyDialog() override;

    void SetComm(CRMComm* comm) { m_pRMComm = comm; }
    // No id twice; the first is the competitor being edited.
    void QueueCompetitor(uint32_t competitorId);
    const std::vector<uint32_t>& GetQueue() const { return m_queue; }
    void SetRunId(uint32_t runId) { m_runId = runId; }
    // Whether the shown fields were loaded from the competitor's results row.
    bool IsLoaded() const { return m_loaded; }

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnNext();
    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override;
    void OnViewDeleted(CTTView& view) override;

    void LoadCompetitor();
    // False when nothing was saved (fields never loaded, competitor gone).
    bool Save();
    // The spin ranges: laps 0-9999, points -9999-9999, the position 0-9999 until a competitor is
    // loaded, then 1 to the results' row count.
    bool CheckRanges();
    void SetPositionRange(int low, int high);
    void UpdateCorrectionLabels();

protected:
    void done(int result) override;

private:
    void Wire();
    void LeaveView();

    CRMComm* m_pRMComm = nullptr;
    std::vector<uint32_t> m_queue;
    uint32_t m_runId = 0xFFFFFFFF;
    CTTView* m_view = nullptr;
    int m_totalColumn = -1;
    int m_lapsColumn = -1;
    int m_bestColumn = -1;
    int m_pointsColumn = -1;
    int m_positionColumn = -1;
    bool m_loaded = false;
    QString m_shownPointsAfter;  // the points field as loaded
    bool m_wired = false;
};

}  // namespace ravelo
