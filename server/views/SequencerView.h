#pragma once

#include <cstdint>

#include "server/views/BaseResultView.h"
#include "server/views/RowChanges.h"

namespace ravelo {

// One competitor on the track: position and marker in the view's list kind, the name columns and
// one cell per timeline: first the track progress, then the pit progress (2 passed earlier in
// the lap, 1 passed last, 0 not passed), 0 beyond both. Row id = the competitor id.
class CSequencerViewRow : public CBaseResultViewRow {
public:
    CSequencerViewRow(CBaseResultView& view, CResultRow& row, int listKind, int timelineCount);
    void FillCells(CBaseDataCommInterface& data) override;

private:
    int m_listKind;
    int m_timelineCount;
};

// "lgView_Sequencer": where each visible competitor of a run is on the track, for the consoles'
// timeline sequencer. It follows every action of the table's rows: action 0 sends every row as
// 0x8024; otherwise the rows made, refilled and taken out go as 0x8025, 0x8026 and 0x8027. A
// competitor reported hidden (action 2) loses his row; reported visible again he gets a new one.
// The timeline columns are those of the track at Build.
//
// Thread: the result manager's module thread only.
class CSequencerView : public CBaseResultView {
public:
    using CBaseResultView::CBaseResultView;

    bool Build() override;
    void OnResultsChanged(int action, CResultsSubject* subject, int value1, int value2) override;
    void UpdateRows(int action);

private:
    void UpdateRow(int action, CResultRow& row);

    int m_timelineCount = 0;
    SRowChanges m_changes;
};

}  // namespace ravelo
