#include "sdk/objects/RFBaseStationTransponderDiagnosticsGroup.h"

#include <cstring>

#include "sdk/objects/HMEventObject.h"

namespace quelto {

void CRFBaseStationTransponderDiagnostics::Serialize(CTTBuffer& buffer, bool read)
{
    if (read)
        buffer.ReadBlock(m_block, sizeof m_block);
    else
        buffer.WriteBlock(m_block, sizeof m_block);
}

uint32_t CRFBaseStationTransponderDiagnostics::GetKey() const
{
    uint32_t key;
    std::memcpy(&key, m_block, sizeof key);
    return key;
}

CRFBaseStationTransponderDiagnosticsGroup::CRFBaseStationTransponderDiagnosticsGroup(uint64_t key)
{
    m_typeName = "rfbasestationtransponderdiagnosticsgroup";
    m_block.key = key;
}

void CRFBaseStationTransponderDiagnosticsGroup::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        buffer.Write(m_block.key).WriteBlock(&m_block, sizeof m_block).Write(static_cast<uint32_t>(m_items.size()));
        for (const auto& item : m_items)
            item->Serialize(buffer, false);
        return;
    }
    SRFDiagnosticsGroupBlock block;
    uint32_t count = 0;
    buffer.ReadBlock(&block, sizeof block).Read(count);
    if (buffer.IsReadFailed())
        return;
    if (uint64_t{count} * CRFBaseStationTransponderDiagnostics::kBlockSize > buffer.GetRemaining()) {
        buffer.Skip(buffer.GetRemaining() + 1);
        return;
    }
    std::vector<std::unique_ptr<CRFBaseStationTransponderDiagnostics>> items;
    std::map<uint32_t, CRFBaseStationTransponderDiagnostics*> index;
    items.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        auto item = std::make_unique<CRFBaseStationTransponderDiagnostics>();
        item->Serialize(buffer, true);
        index[item->GetKey()] = item.get();
        items.push_back(std::move(item));
    }
    block.key = m_block.key;
    block.localtime = LocalTime(block.utctime, block.zone);
    m_block = block;
    m_items = std::move(items);
    m_index = std::move(index);
    m_cursor = 0;
}

CRFBaseStationTransponderDiagnostics* CRFBaseStationTransponderDiagnosticsGroup::First()
{
    m_cursor = 0;
    return m_items.empty() ? nullptr : m_items[0].get();
}

CRFBaseStationTransponderDiagnostics* CRFBaseStationTransponderDiagnosticsGroup::Next()
{
    if (m_cursor + 1 >= m_items.size()) {
        m_cursor = m_items.size();
        return nullptr;
    }
    return m_items[++m_cursor].get();
}

CRFBaseStationTransponderDiagnostics* CRFBaseStationTransponderDiagnosticsGroup::Find(uint32_t key) const
{
    const auto found = m_index.find(key);
    return found == m_index.end() ? nullptr : found->second;
}

}  // namespace quelto
