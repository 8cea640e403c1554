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
    // lapRows in crossing order, the first competitorCount of them kept; none for the header row.
    CLapchartViewRow(uint32_t id, int lapNumber, int competitorCount, const std::vector<const CLapRow*>& lapRows);

    // Empty text, the lap number, the competitor number per place, empty texts for the rest.
    void FillCells(CBaseDataCommInterface& data) override;
    // The lap number, then per place competitor id, status word and laps behind the leader;
    // 0xFFFFFFFF, 0xFFFFFFFF and 0 for the places nobody took.
    void FillSpecialCells();

    int GetLapNumber() const { return m_lapNumber; }

private:
    struct SPlace {
        uint32_t competitorId = 0xFFFFFFFF;
        std::string number;
        uint32_t status = 0;
        uint32_t lapsBehind = 0;
    };

    int m_lapNumber;
    int m_competitorCount;
    std::vector<SPlace> m_places;
};

// "lgView_Lapchart": per lap, the order in which the run's competitors crossed the line. Place
// columns are made at Build, one per competitor that is not hidden ("0", "1", ... in the normal
// form; "Res%d", "RM%d" and "LBL%d" from 1 with "SpecialLapchart"). The normal form starts with a
// header row (lap 0) naming the first lap's crossers, when there is more than one lap. Rows are
// remade only when the table reports all its rows rebuilt (action 0).
//
// Thread: the result manager's module thread only.
class CLapchartView : public CBaseResultView {
public:
    using CBaseResultView::CBaseResultView;
    bool Build() override;
    void OnResultsChanged(int action, CResultsSubject* subject, int value1, int value2) override;

    int GetCompetitorCount() const { return m_competitorCount; }
    bool IsSpecial() const { return m_special; }

private:
    std::vector<const CLapRow*> CollectLaps() const;
    void AddHeaderRow(uint32_t id, const std::vector<const CLapRow*>& group);
    void RebuildRows();

    int m_competitorCount = 0;
    bool m_special = false;
};

}  // namespace ravelo
