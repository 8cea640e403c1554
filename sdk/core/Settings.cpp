#include "sdk/core/Settings.h"

namespace quelto {

int64_t CSettings::Get(uint32_t key) const
{
    const auto found = m_values.find(key);
    return found == m_values.end() ? kAbsent : found->second;
}

void CSettings::Clear()
{
    m_values.clear();
    m_name = "";
    m_fieldMask = ~uint64_t{0};
}

void CSettings::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        buffer.Write(static_cast<uint32_t>(m_values.size()));
        for (const auto& [key, value] : m_values)
            buffer.Write(key).Write(value);
        return;
    }
    Clear();
    int32_t count = 0;
    buffer.Read(count);
    // Each entry takes 12 bytes: a count beyond what is left ends at the first failed read.
    for (int32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        uint32_t key = 0;
        int64_t value = 0;
        buffer.Read(key).Read(value);
        if (!buffer.IsReadFailed())
            m_values[key] = value;
    }
}

CTTBuffer& ReadSettings(CTTBuffer& buffer, CSettings& settings)
{
    settings.Serialize(buffer, true);
    return buffer;
}

CTTBuffer& WriteSettings(CTTBuffer& buffer, CSettings& settings)
{
    settings.Serialize(buffer, false);
    return buffer;
}

}  // namespace quelto
