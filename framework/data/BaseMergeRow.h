#pragma once

#include <cstdint>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseMergeCell.h"
#include "framework/kernel/ObjectVector.h"

namespace ravelo {

class CParameters;
class CTTBuffer;

// One competitor's line of a merge result: the competitor's identity, the
// merged position and gaps, a total cell and one cell per run in which the
// competitor has a result. The row owns its cells.
class CBaseMergeRow : public CBaseCompetitor {
public:
    static constexpr uint16_t kNoPosition = 0xFFFF;
    static constexpr int64_t kNoGap = 0x7FFFFFFFFFFFFFFF;

    CBaseMergeRow();
    // Deletes the total cell and every cell.
    ~CBaseMergeRow() override;
    // The cells are owned: a row is copied only through its change copy.
    CBaseMergeRow(const CBaseMergeRow&) = delete;
    CBaseMergeRow& operator=(const CBaseMergeRow&) = delete;

    CBaseMergeCell* GetTotal() const { return m_total; }
    int GetCellCount() const { return m_cells.GetCount(); }
    CBaseMergeCell* GetFirstCell() { return m_cells.GetFirst(); }
    CBaseMergeCell* GetNextCell() { return m_cells.GetNext(); }
    const CObjectVector<CBaseMergeCell>& GetCells() const { return m_cells; }
    // The first cell of the run, or null. Leaves the cell cursor alone.
    CBaseMergeCell* FindCell(uint32_t runId) const;
    // Appends an owned cell.
    void AddCell(CBaseMergeCell* cell);
    // Deletes every cell (not the total).
    void DeleteCells();

    // A merge row has no row form.
    void SerializeRow(CParameters& row, bool read, uint32_t mask) override {}
    // The row with its cells and a part of the competitor; reading starts
    // after the row id, which the caller has read, and replaces the cells.
    void Serialize(CTTBuffer& buffer, bool read) override;

    uint32_t m_rowId = kNoId;
    uint16_t m_position = kNoPosition;
    uint8_t m_rowByte = 1;  // shown beside the position; carried unchanged
    // Practice merge: best-lap difference in µs; race merge: laps in the top
    // 16 bits or a time difference; points merge: the points difference.
    int64_t m_gapToLeader = kNoGap;
    int64_t m_gapToPrevious = kNoGap;

    // The result part after the row id: position, row byte, both gaps, the total cell and the
    // counted cells. Reading replaces the cells and stops at the first cell that is not there.
    void WriteResultPart(CTTBuffer& buffer) const;
    void ReadResultPart(CTTBuffer& buffer);

protected:
    // Writes the competitor part that a merge row carries.
    void WriteCompetitorPart(CTTBuffer& buffer) const;

    CBaseMergeCell* m_total;                // owned
    CObjectVector<CBaseMergeCell> m_cells;  // owning
};

}  // namespace ravelo
