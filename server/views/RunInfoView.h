#pragma once

#include <cstdint>
#include <string>

#include "framework/data/Subjects.h"
#include "server/views/BaseResultView.h"
#include "server/views/BaseViewRow.h"

namespace ravelo {

class CResultRow;
class CResultTable;

// The one row of the run info view: track, event and run, the clocks, the leader, race
// progress, flag statistics, competitor counts and the best time of every track section.
class CRunInfoViewRow : public CBaseViewRow {
public:
    CRunInfoViewRow(const CParameters& viewParameters, CResultTable& table, int sectionCount,
                    const std::string& classFilter);

    void FillCells(CBaseDataCommInterface& data) override;

private:
    void FillRunCells(CBaseDataCommInterface& data);
    void FillLeaderCells(const CResultRow* leader, const CResultRow* second, int listKind);
    void FillProgressCells(const CResultRow* leader, const CResultRow* bestLap);
    void FillFlagCells();
    void FillCompetitorCells();
    void FillSectionCells();

    CResultTable& m_table;  // not owned; outlives the view that holds the row
    // One reading of the clock per fill: the time of day, elapsed time, time to go and flag
    // times of a row share it.
    int64_t m_now = 0;
    int64_t m_elapsed = 0;
    int64_t m_elapsedReference = 0;
    int m_sectionCount;
    std::string m_classFilter;
};

// "lgView_RunInfo": a one-row summary of one run for status panels and scoreboards. Besides the
// run's result table it follows the store's tracks, events and runs, whose properties the row
// echoes, and the timer, because the row shows running clocks: a results change that moves
// neither the leader nor the best-lap holder waits for the next second of the clock.
//
// Thread: the result manager's module thread only; no locks.
class CRunInfoView : public CBaseResultView,
                     public CTracksObserver,
                     public CEventsObserver,
                     public CRunsObserver,
                     public CTimerObserver {
public:
    using CBaseResultView::CBaseResultView;

    bool Build() override;
    // Brings the row up to date and sends it; see the source for when nothing is sent.
    void Refresh(int action);

    void OnResultsChanged(int action, CResultsSubject* subject, int value1, int value2) override;
    void Update(int action, CBaseTrack* track, int value1, int value2) override;
    void Update(int action, CBaseEvent* event, int value1, int value2) override;
    void Update(int action, CBaseRun* run, int value1, int value2) override;
    void Update(CTimerSubject* subject) override;

    int GetSectionCount() const { return m_sectionCount; }

private:
    void AddRunInfoColumns();
    // Refills the row and sends it as changed; nothing before the row exists.
    void SendChanged();

    int m_sectionCount = 0;
    int64_t m_lastSecond = INT64_MAX;
};

}  // namespace ravelo
