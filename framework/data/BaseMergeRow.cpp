/*
 * Owns the cells of one merge result line and moves the line through a buffer: row id when
 * writing, then the result part, then the competitor part. The result part can also be written or
 * read by itself. Walks inside this code run over a copy of the cell vector, so a caller's
 * GetFirstCell and GetNextCell loop is not disturbed.
 */
#include "framework/data/BaseMergeRow.h"

#include "framework/data/FieldIo.h"
#include "framework/data/ListIo.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo {

// The total cell exists for the row's whole life, which is why the read and write paths use it
// without a null test.
CBaseMergeRow::CBaseMergeRow() : m_total(new CBaseMergeCell) {}

CBaseMergeRow::~CBaseMergeRow()
{
    delete m_total;
    m_total = nullptr;
    m_cells.RemoveAll();
}

CBaseMergeCell* CBaseMergeRow::FindCell(uint32_t runId) const
{
    // A copy of the vector walks without moving the row's own cursor.
    CObjectVector<CBaseMergeCell> cells = m_cells;
    for (CBaseMergeCell* cell = cells.GetFirst(); cell != nullptr; cell = cells.GetNext()) {
        if (cell->m_runId == runId)
            return cell;
    }
    return nullptr;
}

// Null is ignored. A second cell for the same run is accepted, but FindCell keeps returning the
// earlier one.
void CBaseMergeRow::AddCell(CBaseMergeCell* cell)
{
    if (cell != nullptr)
        m_cells.Add(cell);
}

void CBaseMergeRow::DeleteCells() { m_cells.RemoveAll(); }

// The matching reads stand inline in Serialize, not in a helper; a change to this order has to be
// made there too.
void CBaseMergeRow::WriteCompetitorPart(CTTBuffer& buffer) const
{
    buffer.WriteText(m_registration)
        .WriteText(m_driverRegistration)
        .WriteText(m_number)
        .WriteText(m_firstName)
        .WriteText(m_lastName)
        .WriteText(m_class)
        .Write(m_status);
    fieldio::WriteDouble(buffer, m_points);
    buffer.WriteText(m_comment);
    listio::WriteValues(buffer, m_transponders);
    listio::WriteTexts(buffer, m_drivers);
    listio::WriteTexts(buffer, m_additional);
}

void CBaseMergeRow::WriteResultPart(CTTBuffer& buffer) const
{
    buffer.Write(m_position).Write(m_rowByte).Write(m_gapToLeader).Write(m_gapToPrevious);
    m_total->Serialize(buffer, false);
    CObjectVector<CBaseMergeCell> cells = m_cells;
    buffer.Write(static_cast<uint32_t>(cells.GetCount()));
    for (CBaseMergeCell* cell = cells.GetFirst(); cell != nullptr; cell = cells.GetNext())
        cell->Serialize(buffer, false);
}

void CBaseMergeRow::ReadResultPart(CTTBuffer& buffer)
{
    buffer.Read(m_position).Read(m_rowByte).Read(m_gapToLeader).Read(m_gapToPrevious);
    m_total->Serialize(buffer, true);
    // The old cells go before the count is read, so a buffer that ends here leaves the row without
    // cells.
    m_cells.RemoveAll();
    uint32_t count = 0;
    buffer.Read(count);
    // A cell takes at least 76 bytes: stop at the first one that is not
    // there instead of trusting a damaged count.
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        auto* cell = new CBaseMergeCell;
        cell->Serialize(buffer, true);
        // A cell cut off midway is dropped while the complete ones stay: a count of 5 with data
        // for two whole cells leaves two.
        if (buffer.IsReadFailed()) {
            delete cell;
            break;
        }
        m_cells.Add(cell);
    }
}

void CBaseMergeRow::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        buffer.Write(m_rowId);
        WriteResultPart(buffer);
        WriteCompetitorPart(buffer);
        return;
    }
    ReadResultPart(buffer);
    buffer.ReadText(m_registration)
        .ReadText(m_driverRegistration)
        .ReadText(m_number)
        .ReadText(m_firstName)
        .ReadText(m_lastName)
        .ReadText(m_class)
        .Read(m_status);
    fieldio::ReadDouble(buffer, m_points);
    buffer.ReadText(m_comment);
    listio::ReadValues(buffer, m_transponders);
    listio::ReadTexts(buffer, m_drivers);
    listio::ReadTexts(buffer, m_additional);
    UpdateName();
}

}  // namespace ravelo
