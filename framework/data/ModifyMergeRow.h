#pragma once

#include "framework/data/BaseMergeRow.h"
#include "framework/data/ModifyMergeCell.h"
#include "framework/kernel/ObjectVector.h"

namespace ravelo {

class CTTBuffer;

// Change copy of a merge row. It keeps its own total cell and cells, which
// travel in place of the base row's (WriteChange); the base total and cells
// of the copy stay unused.
class CModifyMergeRow : public CBaseMergeRow {
public:
    CModifyMergeRow();
    // Deletes the own total cell and cells.
    ~CModifyMergeRow() override;
    CModifyMergeRow(const CModifyMergeRow&) = delete;
    CModifyMergeRow& operator=(const CModifyMergeRow&) = delete;

    // The row's data and deep copies of its total and cells; the copy's own
    // cells are replaced.
    CModifyMergeRow& operator=(const CBaseMergeRow& source);

    // Appends the merge-row buffer form with the copy's own total and cells.
    virtual CTTBuffer& WriteChange(CTTBuffer& buffer);

    CModifyMergeCell* GetModifyTotal() const { return m_modifyTotal; }
    int GetModifyCellCount() const { return m_modifyCells.GetCount(); }
    CModifyMergeCell* GetFirstModifyCell() { return m_modifyCells.GetFirst(); }
    CModifyMergeCell* GetNextModifyCell() { return m_modifyCells.GetNext(); }
    // Appends a new empty cell of the copy and returns it.
    CModifyMergeCell* AddModifyCell();

private:
    CModifyMergeCell* m_modifyTotal;                // owned
    CObjectVector<CModifyMergeCell> m_modifyCells;  // owning
};

}  // namespace ravelo
