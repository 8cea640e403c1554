#pragma once

#include <cstdint>
#include <string>

#include "server/views/BaseResultView.h"

namespace ravelo {

class CLapRow;
class CResultRow;

// The standing of one competitor when the leader completed the view's lap: row id = competitor
// id, position = its place, row mark 1. The lap row it stands on is read while the view sorts and
// fills; the row does not use it after its fill, as the table frees lap rows on a full
// recalculation that this view does not follow.
class CResultOfLapViewRow : public CBaseResultViewRow {
public:
    static constexpr uint32_t kRowMark = 1;

    CResultOfLapViewRow(CBaseResultView& view, CResultRow& row, const CLapRow* lap);

    // Position, the full competitor cells, lap time, speed, laps, race time, difference and gap.
    void FillCells(CBaseDataCommInterface& data) override;

    CResultRow& GetRow() const { return m_row; }
    const CLapRow* GetLapRow() const { return m_lap; }
    uint8_t GetStatus() const;
    uint16_t GetStartPosition() const;
    int64_t GetDifference() const { return m_difference; }
    int64_t GetGap() const { return m_gap; }
    void SetDifferenceAndGap(int64_t difference, int64_t gap)
    {
        m_difference = difference;
        m_gap = gap;
    }

private:
    CResultRow& m_row;
    const CLapRow* m_lap;  // null after the fill
    int64_t m_difference = 0;
    int64_t m_gap = 0;
};

// Row a stands before row b: competitors of status 4 to 7 after all others and among themselves
// by status code (every other status ranks alike); then more laps, the smaller race time, the
// smaller start position, the smaller competitor id. A strict weak order for any statuses.
bool CompareLapStandings(const CResultOfLapViewRow* a, const CResultOfLapViewRow* b);

// "lgView_ResultsOfLap": every competitor's lap row at the moment the leader completed "LeadLap",
// in the order of those laps, with positions, the difference to the first and the gap to the
// row ahead (times in µs, whole laps as laps × 2^48). "ClassFilter" keeps one class, placed
// among itself. Rows are remade when the table reports all its rows rebuilt (action 0); the laps
// between are followed at the module's timer step, sending only the rows that changed
// (CBaseView::FollowStep).
//
// Thread: the result manager's module thread only.
class CResultOfLapView : public CBaseResultView {
public:
    using CBaseResultView::CBaseResultView;
    bool Build() override;
    void OnResultsChanged(int action, CResultsSubject* subject, int value1, int value2) override;
    void RebuildRows();

    uint16_t GetLeadLap() const { return m_leadLap; }

private:
    uint16_t m_leadLap = 0;
    std::string m_lapClassFilter;
};

}  // namespace ravelo
