#pragma once

#include <cstdint>

#include "server/views/BaseResultView.h"
#include "server/views/BaseViewRow.h"

namespace ravelo {

struct CNewLeader;

// One period of leadership: a new-leader entry of the table and the entry after it (none for the
// current leader, whose period ends at his own laps, total time and last line crossing). Row id
// = the entry's index. The entries are the table's and a full recalculation frees them before
// the view hears of it: the row reads them only in the fill that follows its making.
class CLeaderViewRow : public CBaseViewRow {
public:
    CLeaderViewRow(uint32_t index, const CNewLeader& entry, const CNewLeader* next);
    void FillCells(CBaseDataCommInterface& data) override;

private:
    const CNewLeader* m_entry;  // the table's
    const CNewLeader* m_next;   // the table's, or null
};

// "lgView_LeaderInfo": the periods of leadership of one run, rebuilt on the table's action 0 (all
// rows as 0x8024); the laps between are followed at the module's timer step, sending only the rows
// that changed (CBaseView::FollowStep). Without any new-leader entry the view keeps its rows and
// sends nothing. The class filter is not applied.
//
// Thread: the result manager's module thread only.
class CLeaderView : public CBaseResultView {
public:
    using CBaseResultView::CBaseResultView;

    bool Build() override;
    void OnResultsChanged(int action, CResultsSubject* subject, int value1, int value2) override;
};

}  // namespace ravelo
