#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "server/views/BaseResultView.h"
#include "server/views/BaseViewRow.h"

namespace ravelo {

class CLapRow;

// One lap row as the table holds it: passing id, number, lap count, leader lap, time of day, race
// and photocell times, lap time (attribute 3 when it is the competitor's best), the competitor id
// in hexadecimal, the passing time at every timeline and the time and speed of every section.
// Row id = the passing id. The lap row is the table's and a full recalculation frees it before
// the view hears of it: the row reads it only in the fill that follows its making.
class CDebugLapViewRow : public CBaseViewRow {
public:
    static constexpr uint8_t kBestLap = 3;

    CDebugLapViewRow(const CLapRow& lap, int timelineCount, int sectionCount, int64_t bestLapTime);
    void FillCells(CBaseDataCommInterface& data) override;

private:
    const CLapRow* m_lap;  // the table's
    int m_timelineCount;
    int m_sectionCount;
    int64_t m_bestLapTime;
};

// "lgView_DebugLap": every ended lap row of every competitor of a run, for checking the timing,
// in the result order of the view's list kind. Plain English column keys without groups. Rebuilt on the
// table's action 0 (all rows as 0x8024), and the laps between followed at the module's timer step
// with only the rows that changed (CBaseView::FollowStep); without rows for the list kind or without a track
// the view keeps its rows and sends nothing. The columns are those of the track at Build. Filled in
// slices (CBaseView::StartFill).
//
// Thread: the result manager's module thread only.
class CDebugLapView : public CBaseResultView {
public:
    // Captions are made in a buffer of this size; a longer translation leaves the caption empty.
    static constexpr size_t kCaptionSize = 128;

    using CBaseResultView::CBaseResultView;

    bool Build() override;
    void OnResultsChanged(int action, CResultsSubject* subject, int value1, int value2) override;

protected:
    bool FillSlice(CSlice& slice) override;
    size_t GetFillRowBound() const override { return m_fillBound; }

private:
    // Where a fill in slices goes on, and the track's counts when it began.
    std::vector<uint32_t> m_fillCompetitors;
    size_t m_fillCompetitor = 0;
    int m_fillLap = 0;
    size_t m_fillBound = 0;
    int m_fillTimelines = 0;
    int m_fillSections = 0;
};

}  // namespace ravelo
