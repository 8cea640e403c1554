/*
 * Fills an editable row from a shared one and writes it out in the row's buffer form. Assignment
 * copies the plain fields and clones the total and the cells, so edits never reach the source;
 * WriteChange then sends these clones.
 */
#include "framework/data/ModifyMergeRow.h"

#include "framework/kernel/TTBuffer.h"

namespace ravelo {

// The total exists from the start, so assignment and WriteChange use it without a null test.
CModifyMergeRow::CModifyMergeRow() : m_modifyTotal(new CModifyMergeCell) {}

CModifyMergeRow::~CModifyMergeRow()
{
    delete m_modifyTotal;
    m_modifyTotal = nullptr;
    m_modifyCells.RemoveAll();
}

CModifyMergeRow& CModifyMergeRow::operator=(const CBaseMergeRow& source)
{
    // Self-assignment would replace the edited total and cells by the unused base ones.
    if (this == &source)
        return *this;
    m_rowId = source.m_rowId;
    m_position = source.m_position;
    m_rowByte = source.m_rowByte;
    m_gapToLeader = source.m_gapToLeader;
    m_gapToPrevious = source.m_gapToPrevious;
    m_number = source.m_number;
    m_class = source.m_class;
    m_firstName = source.m_firstName;
    m_lastName = source.m_lastName;
    m_registration = source.m_registration;
    m_driverRegistration = source.m_driverRegistration;
    m_status = source.m_status;
    m_points = source.m_points;
    m_comment = source.m_comment;
    m_additional = source.m_additional;
    m_transponders = source.m_transponders;
    m_drivers = source.m_drivers;
    UpdateName();

    *m_modifyTotal = *source.GetTotal();
    m_modifyCells.RemoveAll();
    // A list of its own to walk; the cells in it still belong to the source.
    CObjectVector<CBaseMergeCell> cells = source.GetCells();
    for (CBaseMergeCell* cell = cells.GetFirst(); cell != nullptr; cell = cells.GetNext()) {
        auto* copy = new CModifyMergeCell;
        *copy = *cell;
        m_modifyCells.Add(copy);
    }
    return *this;
}

CModifyMergeCell* CModifyMergeRow::AddModifyCell()
{
    auto* cell = new CModifyMergeCell;
    m_modifyCells.Add(cell);
    return cell;
}

CTTBuffer& CModifyMergeRow::WriteChange(CTTBuffer& buffer)
{
    buffer.Write(m_rowId).Write(m_position).Write(m_rowByte).Write(m_gapToLeader).Write(m_gapToPrevious);
    m_modifyTotal->Serialize(buffer, false);
    // Walking a copy leaves the position of GetFirstModifyCell and GetNextModifyCell alone. Two
    // cells go out as total, count 2, both cells, then the competitor part.
    CObjectVector<CModifyMergeCell> cells = m_modifyCells;
    buffer.Write(static_cast<uint32_t>(cells.GetCount()));
    for (CModifyMergeCell* cell = cells.GetFirst(); cell != nullptr; cell = cells.GetNext())
        cell->Serialize(buffer, false);
    WriteCompetitorPart(buffer);
    return buffer;
}

}  // namespace ravelo
