#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "server/views/BaseResultView.h"
#include "server/views/CompetitorFilter.h"

namespace ravelo {

class CLapRow;
class CResultRow;

// The result rows a lap list shows, in the view's list order, that pass the filter: list 0 or 1
// for the list kinds 0 and 1, and for the class kinds 2 and 3 the same list kept to the view's
// class filter. None (nullopt) when the table has no rows in that list or the kind is another.
std::optional<std::vector<CResultRow*>> LapListRows(CBaseResultView& view, const SCompetitorFilter& filter);

// A lap row that the lap lists show: not deleted, ended by a passing, counting a lap.
bool IsCountedLap(const CLapRow& lap);

// One lap of the lap times view, row id = its passing id. The cells are written once, from the
// table, by FillLapCells; the lap row is not kept after that, as a full recalculation of the table
// frees it without the view rebuilding.
class CLaptimesViewRow : public CBaseResultViewRow {
public:
    CLaptimesViewRow(CBaseResultView& view, CLapRow& lap);

    // The cells are those FillLapCells wrote.
    void FillCells(CBaseDataCommInterface& data) override;
    // previousLapTime: that of the competitor's lap shown before this one, if any; best: the competitor's best
    // lap time. Competitor id, time of day, photocell time, leader lap, lap (attribute 11 on a
    // pit lap), lap time (4 for the run's best lap, 3 for the competitor's), speed, gap to the
    // previous lap, difference to the best, status word, hits, strength, noise, the section cells.
    void FillLapCells(std::optional<int64_t> previousLapTime, int64_t best);

private:
    CLapRow* m_lap;  // until FillLapCells
};

// "lgView_LapTimes": every counted lap with a lap time of the competitors that pass
// "FilterCompetitors", competitor by competitor in the list order of the view; with
// "AddCompetitorInfo" the short competitor cells close each row. Rows are remade when the table
// reports all its rows rebuilt (action 0), in slices (CBaseView::StartFill); the laps between are
// followed at the module's timer step, sending only the rows that changed (CBaseView::FollowStep).
//
// Thread: the result manager's module thread only.
class CLaptimesView : public CBaseResultView {
public:
    using CBaseResultView::CBaseResultView;
    bool Build() override;
    void OnResultsChanged(int action, CResultsSubject* subject, int value1, int value2) override;

    const SCompetitorFilter& GetFilter() const { return m_filter; }

protected:
    bool FillSlice(CSlice& slice) override;
    size_t GetFillRowBound() const override { return m_fillBound; }

private:
    // Where a fill in slices goes on.
    struct SFillPlace {
        size_t competitor = 0;  // into m_fillCompetitors
        int lap = 0;
        std::optional<int64_t> previousLapTime;
    };

    void RebuildRows();

    SCompetitorFilter m_filter;
    int m_addCompetitorInfo = 0;
    std::vector<uint32_t> m_fillCompetitors;  // the list's competitors, in its order, while filling
    SFillPlace m_fillAt;
    size_t m_fillBound = 0;  // their lap rows when the fill began
};

}  // namespace ravelo
