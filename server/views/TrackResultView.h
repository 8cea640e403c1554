#pragma once

#include <cstdint>

#include "server/views/BaseResultView.h"
#include "server/views/CompetitorFilter.h"

namespace ravelo {

class CResultRow;
class CTrackResult;

// One stint of a competitor: its number (1 for the first), the competitor (with the driver of
// the stint's start), start lap and time, end lap and time of day, stint time. Row id = a
// counter over one rebuild. The stint is the table's and a full recalculation frees it before
// the view hears of it: the row reads it only in the fill that follows its making.
class CTrackResultViewRow : public CBaseResultViewRow {
public:
    CTrackResultViewRow(uint32_t id, CBaseResultView& view, int stint, const CTrackResult& result, CResultRow& row);
    void FillCells(CBaseDataCommInterface& data) override;

private:
    int m_stint;
    const CTrackResult* m_result;  // the table's
};

// "lgView_TrackResult": every stint of one run, competitor by competitor in classification
// order, of the competitors that pass "FilterCompetitors" and "ClassFilter". Rebuilt on the
// table's action 0 (all rows as 0x8024); the laps between are followed at the module's timer step, sending
// only the rows that changed (CBaseView::FollowStep).
//
// Thread: the result manager's module thread only.
class CTrackResultView : public CBaseResultView {
public:
    using CBaseResultView::CBaseResultView;

    bool Build() override;
    void OnResultsChanged(int action, CResultsSubject* subject, int value1, int value2) override;

private:
    SCompetitorFilter m_filter;
};

}  // namespace ravelo
