#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/views/BaseResultView.h"
#include "server/views/BaseViewRow.h"

namespace ravelo {

class CLapRow;

// One lap of the chart: the lap number and, per place, who crossed there. The row keeps what its
// cells need of each lap row, not the lap row itself: the table frees its lap rows on a full
// recalculation, which the chart does not follow.
class CLapchartViewRow : public CBaseViewRow {
public:
    // Who crossed at a place, as the lap row said.
    struct SPlace {
        uint32_t competitorId = 0xFFFFFFFF;
        std::string number;
        uint32_t status = 0;
        uint32_t lapsBehind = 0;
    };
    static SPlace PlaceOf(const CLapRow& lap);

    // Cell attributes of the normal form, for printed charts: the first cell of a lap crossed
    // under a yellow flag; a place's cell for a pit lap, and for a manual passing or a lap that
    // does not count normally.
    static constexpr uint8_t kMarkYellow = 2;
    static constexpr uint8_t kMarkPit = 11;
    static constexpr uint8_t kMarkNotNormal = 14;
    static uint8_t PlaceMark(uint32_t status);

    // The places in crossing order, the first competitorCount of them kept; none for the header row.
    CLapchartViewRow(uint32_t id, int lapNumber, int competitorCount, std::vector<SPlace> places);

    // Empty text (marked when a crossing of the lap fell in a yellow period), the lap number, the
    // competitor number per place with its mark, empty texts for the rest.
    void FillCells(CBaseDataCommInterface& data) override;
    // The lap number, then per place competitor id, status word and laps behind the leader;
    // 0xFFFFFFFF, 0xFFFFFFFF and 0 for the places nobody took.
    void FillSpecialCells();

    int GetLapNumber() const { return m_lapNumber; }

private:
    int m_lapNumber;
    int m_competitorCount;
    std::vector<SPlace> m_places;
};

// "lgView_Lapchart": per lap, the order in which the run's competitors crossed the line. Place
// columns are made at Build, one per competitor that is not hidden ("0", "1", ... in the normal
// form; "Res%d", "RM%d" and "LBL%d" from 1 with "SpecialLapchart"). The normal form starts with a
// header row (lap 0) naming the first lap's crossers, when there is more than one lap. Rows are
// remade when the table reports all its rows rebuilt (action 0); the laps between are followed at
// the module's timer step, sending only the rows that changed (CBaseView::FollowStep).
//
// The rows are made in slices: first the laps are read competitor by competitor, each kept as
// what its place needs, by lap count (a recalculation meanwhile, which frees the lap rows, starts
// the reading over); then a row per lap count, its places sorted by race time.
//
// Thread: the result manager's module thread only.
class CLapchartView : public CBaseResultView {
public:
    using CBaseResultView::CBaseResultView;
    bool Build() override;
    void OnResultsChanged(int action, CResultsSubject* subject, int value1, int value2) override;

    int GetCompetitorCount() const { return m_competitorCount; }
    bool IsSpecial() const { return m_special; }

protected:
    bool FillSlice(CSlice& slice) override;

private:
    // A lap on the chart: its order and its place.
    struct SLap {
        int64_t raceTime;
        uint32_t passingId;
        CLapchartViewRow::SPlace place;
    };
    void RebuildRows();
    // Reads laps until the slice ends; true when every competitor is read.
    bool ReadLaps(CSlice& slice);
    void StartReading();
    void AddHeaderRow(const std::vector<SLap>& group);
    void AddLapRow(int lapCount, std::vector<SLap>& group);

    int m_competitorCount = 0;
    bool m_special = false;
    // The fill: the competitors to read (ids, the table's order), the place reached (competitor,
    // lap index, the lap count kept last), the table's recalculations when the reading began;
    // the laps read, by lap count; the next lap count to make a row of, and the next row id.
    std::vector<uint32_t> m_fillCompetitors;
    size_t m_readCompetitor = 0;
    int m_readLap = 0;
    int m_lastLapCount = -1;
    uint64_t m_readRecalculations = 0;
    bool m_reading = false;
    std::vector<std::vector<SLap>> m_lapsByCount;
    size_t m_nextLapCount = 0;
    uint32_t m_nextId = 0;
    bool m_headerMade = false;
};

}  // namespace ravelo
