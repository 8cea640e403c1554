/*
 * Builds, owns and serializes one row's cells. The first FillFromTemplate places blanks in
 * m_block, while later fills and AddCell put heap cells in the same m_cells list, so the
 * destructor asks InBlock how each one must go.
 */
#include "framework/views/TTViewRow.h"

#include "framework/kernel/TTBuffer.h"

namespace ravelo {

CTTViewRow::CTTViewRow(uint32_t id, bool raw) : m_id(id), m_raw(raw)
{
    if (m_raw)
        m_rawBytes.reserve(kInitialRawCapacity);
}

CTTViewRow::~CTTViewRow()
{
    // Runs before the members are destroyed, so m_block still holds the cells that end in place.
    for (CTTViewCell* cell : m_cells) {
        if (InBlock(cell))
            cell->~CTTViewCell();
        else
            delete cell;
    }
}

bool CTTViewRow::InBlock(const CTTViewCell* cell) const
{
    // The end is exclusive: a heap cell that starts right behind the block is not in it.
    const auto* at = reinterpret_cast<const std::byte*>(cell);
    return m_block != nullptr && at >= m_block.get() && at < m_block.get() + m_blockSize;
}

static_assert(kViewCellAlignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "a row block holds any cell");

void CTTViewRow::FillFromTemplate(const CTTViewRow& templateRow)
{
    if (m_raw)
        return;
    // Room is made up front so that no push_back below allocates; a throw there would leak the
    // blank just released.
    m_cells.reserve(m_cells.size() + templateRow.m_cells.size());
    // One block per row; a second fill takes its cells from the heap.
    if (m_block == nullptr) {
        size_t size = 0;
        for (const CTTViewCell* cell : templateRow.m_cells)
            size += ViewCellSize(cell->GetType());
        // A template without cells still gives a non-null block of 0 bytes, so the next fill uses
        // the heap.
        m_block = std::make_unique_for_overwrite<std::byte[]>(size);
        m_blockSize = size;
        std::byte* place = m_block.get();
        for (const CTTViewCell* cell : templateRow.m_cells) {
            m_cells.push_back(CreateViewCellAt(cell->GetType(), place));
            // Sizes are multiples of kViewCellAlignment, so each place stays aligned: cells of 96
            // and 48 bytes start at offsets 0 and 96, the next at 144.
            place += ViewCellSize(cell->GetType());
        }
        return;
    }
    for (const CTTViewCell* cell : templateRow.m_cells)
        m_cells.push_back(cell->CreateBlank().release());
}

void CTTViewRow::AddCell(std::unique_ptr<CTTViewCell> cell)
{
    if (cell == nullptr)
        return;
    // Released only after push_back, so the cell is still owned if the list cannot grow.
    m_cells.push_back(cell.get());
    cell.release();
}

CTTViewCell* CTTViewRow::GetCell(int index) const
{
    if (index < 0 || index >= GetCellCount())
        return nullptr;
    return m_cells[static_cast<size_t>(index)];
}

void CTTViewRow::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        buffer.Write(m_id).Write(m_group).Write(m_flags).Write(m_rawLength);
        if (m_raw) {
            buffer.WriteRaw(m_rawBytes.data(), static_cast<uint32_t>(m_rawBytes.size()));
        } else {
            for (const auto& cell : m_cells)
                cell->Serialize(buffer, false);
        }
        return;
    }
    buffer.Read(m_group).Read(m_flags).Read(m_rawLength);
    if (m_raw) {
        // The bytes are taken only when the message holds them all.
        if (buffer.GetRemaining() < m_rawLength) {
            buffer.ReadRaw(nullptr, m_rawLength);  // marks the read as failed
            return;
        }
        // The copy does not move the read position; the ReadRaw after it does.
        m_rawBytes.assign(buffer.GetData() + buffer.GetPosition(),
                          buffer.GetData() + buffer.GetPosition() + m_rawLength);
        buffer.ReadRaw(nullptr, m_rawLength);
        return;
    }
    for (const auto& cell : m_cells)
        cell->Serialize(buffer, true);
}

}  // namespace ravelo
