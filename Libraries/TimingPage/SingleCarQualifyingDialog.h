#pragma once
// The operator's panel of a single-car qualifying run in the lap chart view: the car on track with
// its best and last lap and the laps to go, the lap progress from its average lap, the four flag
// buttons, the choice of which car after the last warm-up flag is the qualifier, and the two server
// settings that let the result manager insert the finish and warm-up flags itself. GUI thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QBasicTimer>

#include "console/controls/ZTLDialog.h"
#include "framework/data/Subjects.h"
#include "framework/views/RMLapView.h"
#include "framework/views/TTViewObserver.h"

class QCheckBox;

namespace ravelo {

class CBaseRun;
class CRMComm;
class CRMLapProgressBar;
class CTTView;
class CZTLMenu;
class CTimingManager;

class CSingleCarQualifyingDialog : public CZTLDialog,
                                   public CRMLapViewObserver,
                                   public CTTViewObserver,
                                   public CSettingObserver {
public:
    static constexpr unsigned kTemplateId = 14546;
    static constexpr int kWarmupId = 14656;
    static constexpr int kGreenId = 14590;
    static constexpr int kFinishId = 14587;
    static constexpr int kExtraId = 14648;
    static constexpr int kOnTrackId = 14618;
    static constexpr int kLastCaptionId = 14609;
    static constexpr int kLastId = 14610;
    static constexpr int kBestCaptionId = 14574;
    static constexpr int kBestId = 14575;
    static constexpr int kToGoCaptionId = 14606;
    static constexpr int kToGoId = 14608;
    static constexpr int kExpectedId = 14646;
    static constexpr int kInsertFinishId = 14601;
    static constexpr int kInsertWarmupId = 14602;
    static constexpr int kSelectOtherId = 14639;
    static constexpr int kProgressBarId = 11363;
    static constexpr unsigned kProgressTimer = 0xBAD0CAFE;
    static constexpr int kProgressPeriodMs = 25;
    static constexpr int kFirstCarCommand = 30001;
    static constexpr const char* kInsertFinishSetting = "insert_finish_flag_allowed";
    static constexpr const char* kInsertWarmupSetting = "insert_warmup_flag_allowed";

    // A car after the last warm-up flag: competitor id, number, display name.
    struct SCandidate {
        uint32_t id;
        std::string number;
        std::string name;
    };

    explicit CSingleCarQualifyingDialog(QWidget* parent = nullptr);
    // Writes both check states back to the profile.
    ~CSingleCarQualifyingDialog() override;

    bool OnInitDialog() override;
    void Init(CRMComm* comm, CTimingManager* manager);
    // Only a single-car qualifying run is taken; any other leaves the panel as it is.
    void SetRun(CBaseRun* run);
    void ClearRun();

    void OnFlagButton(int id);
    void OnInsertFinish();
    void OnInsertWarmup();
    // The car menu through the console's pop-up menu handler; a chosen car becomes the qualifier.
    void OnSelectOtherQualifier();
    // The title, a separator and one entry per candidate (the qualifier's checked), or the greyed
    // "no competitors" entry; the candidates it lists.
    std::vector<SCandidate> BuildCarMenu(CZTLMenu& menu) const;
    // The menu's entries in order: the cars after the last warm-up flag, the car whose latest row is
    // oldest first.
    std::vector<SCandidate> Candidates() const;
    // Marks every row after the last warm-up flag deleted but those of the chosen car, in one commit.
    void SelectQualifier(uint32_t competitorId);
    // The clock of the progress in microseconds; the package clock unless a test sets one.
    std::function<int64_t()> m_clock;
    // Recomputes the progress from the clock.
    void UpdateProgress();

    uint32_t GetRunId() const { return m_runId; }
    int32_t GetQualifier() const { return m_qualifier; }
    int64_t GetAverageLap() const { return m_averageLap; }
    int64_t GetExpectedPassing() const { return m_expectedPassing; }
    double GetProgress() const { return m_progress; }
    bool IsProgressTimerActive() const { return m_progressTimer.isActive(); }
    CRMLapProgressBar* GetProgressBar() const { return m_progressBar; }
    CTTView* GetResultsView() const { return m_pResults; }
    CTTView* GetRunInfoView() const { return m_pRunInfo; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void OnLapViewLoaded(CRMLapView& view) override;
    void OnRowsAdded(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) override;
    void OnRowsChanged(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) override;
    void OnRowsRemoved(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    void OnLapViewCleared(CRMLapView& view) override;
    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override;
    void OnViewDeleted(CTTView& view) override;
    void Update(int action, const std::string& key, int value1, int value2) override;

    CBaseRun* Run() const;
    bool IsRunning() const;
    void RefreshOnTrack();
    void UpdateButtons();
    void SetInsertSetting(const char* name, int checkId);
    void ResetProgress();
    // The rows from the newest back to the newest warm-up flag (not included).
    std::vector<const CRMLapViewRow*> RowsSinceWarmup() const;
    void Layout();

    CRMComm* m_pComm = nullptr;
    CTimingManager* m_pManager = nullptr;
    CRMLapProgressBar* m_progressBar = nullptr;  // a child window
    uint32_t m_runId = 0xFFFFFFFF;
    CTTView* m_pResults = nullptr;  // observed, not owned
    CTTView* m_pRunInfo = nullptr;  // observed, not owned
    CRMLapView* m_pLapView = nullptr;
    int32_t m_qualifier = -1;
    int64_t m_expectedPassing = INT64_MAX;
    int64_t m_averageLap = INT64_MAX;
    double m_progress = 0.0;
    int m_bestColumn = -1;
    int m_lastColumn = -1;
    int m_lapsColumn = -1;
    int m_numberColumn = -1;
    int m_nameColumn = -1;
    int m_qualifierColumn = -1;
    int m_raceDistance = -1;
    QBasicTimer m_progressTimer;
};

}  // namespace ravelo
