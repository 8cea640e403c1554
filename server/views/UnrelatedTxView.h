#pragma once

#include "server/views/BaseResultView.h"
#include "server/views/ObjectViewRow.h"
#include "server/views/RowChanges.h"

namespace ravelo {

class CResultTable;
struct CUnrelatedTx;

// One transponder seen on the run's timelines without a competitor of the run: its number (or
// translation text), the time of its last passing, its passing count and the timeline it was last
// seen on. Row id = the transponder number.
class CUnrelatedTxRow : public CObjectViewRow<const CUnrelatedTx> {
public:
    CUnrelatedTxRow(const CUnrelatedTx& transponder, const CResultTable& table);
    void FillCells(CBaseDataCommInterface& data) override;

private:
    const CResultTable& m_table;  // not owned
};

// "lgView_UnrelatedTx": the transponders seen in a run that belong to no competitor of it, by
// ascending number. It follows the table's unrelated-transponders notification and sends only the
// rows added, changed or removed, apart from the complete row set of the first rebuild, which
// carries every row of the view.
//
// Thread: the result manager's module thread only; no locks.
class CUnrelatedTxView : public CBaseResultView {
public:
    using CBaseResultView::CBaseResultView;

    bool Build() override;
    // 0 makes every row anew (rows that keep their transponder are changed, the others removed);
    // 1 and 2 refill or add a row for every listed transponder; others do nothing.
    void UpdateRows(int action);
    void OnUnrelatedChanged(int action, CResultsSubject* subject, int value1, int value2) override;

private:
    void AddTransponderRow(const CUnrelatedTx& transponder);

    SRowChanges m_changes;
    bool m_sentOnce = false;  // the complete row set went out
};

}  // namespace ravelo
