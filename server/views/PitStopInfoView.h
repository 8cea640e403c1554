#pragma once

#include <cstdint>

#include "server/views/BaseResultView.h"
#include "server/views/CompetitorFilter.h"

namespace ravelo {

class CPitResult;

// One pit stop of a competitor: the competitor (with the driver of the pit lap), the time of day,
// lead lap and lap count of the pit lap and the pit section cells. Row id = a counter over one
// rebuild. The pit stop is the table's and a full recalculation frees it before the view hears
// of it: the row reads it only in the fill that follows its making.
class CPitStopInfoViewRow : public CBaseResultViewRow {
public:
    CPitStopInfoViewRow(uint32_t id, CBaseResultView& view, CPitResult& pitStop);
    void FillCells(CBaseDataCommInterface& data) override;

private:
    CPitResult* m_pitStop;  // the table's
};

// "lgView_PitInfo": every pit stop of one run, competitor by competitor in classification order,
// of the competitors that pass "FilterCompetitors" and "ClassFilter". Rebuilt on the table's
// action 0 (all rows as 0x8024); the laps between are followed at the module's timer step, sending
// only the rows that changed (CBaseView::FollowStep).
//
// Thread: the result manager's module thread only.
class CPitStopInfoView : public CBaseResultView {
public:
    using CBaseResultView::CBaseResultView;

    bool Build() override;
    void OnResultsChanged(int action, CResultsSubject* subject, int value1, int value2) override;

private:
    SCompetitorFilter m_filter;
};

}  // namespace ravelo
