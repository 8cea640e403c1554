#include "framework/views/TTViewRow.h"

#include "framework/kernel/TTBuffer.h"

namespace ravelo {

CTTViewRow::CTTViewRow(uint32_t id, bool raw) : m_id(id), m_raw(raw)
{
    if (m_raw)
        m_rawBytes.reserve(kInitialRawCapacity);
}

CTTViewRow::~CTTViewRow() = default;

void CTTViewRow::FillFromTemplate(const CTTViewRow& templateRow)
{
    if (m_raw)
        return;
    m_cells.reserve(m_cells.size() + templateRow.m_cells.size());
    for (const auto& cell : templateRow.m_cells)
        m_cells.push_back(cell->CreateBlank());
}

void CTTViewRow::AddCell(std::unique_ptr<CTTViewCell> cell)
{
    if (cell != nullptr)
        m_cells.push_back(std::move(cell));
}

CTTViewCell* CTTViewRow::GetCell(int index) const
{
    if (index < 0 || index >= GetCellCount())
        return nullptr;
    return m_cells[static_cast<size_t>(index)].get();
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
        m_rawBytes.assign(buffer.GetData() + buffer.GetPosition(),
                          buffer.GetData() + buffer.GetPosition() + m_rawLength);
        buffer.ReadRaw(nullptr, m_rawLength);
        return;
    }
    for (const auto& cell : m_cells)
        cell->Serialize(buffer, true);
}

}  // namespace ravelo
