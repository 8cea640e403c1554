#include "sdk/core/AvailableService.h"

#include <cstdio>

namespace quelto {

CAvailableService::CAvailableService(const std::string& name, const std::string& type, const std::string& domain)
    : m_key(KeyOfName(name)), m_name(name), m_type(type), m_domain(domain)
{
}

uint64_t CAvailableService::KeyOfName(const std::string& name)
{
    const size_t open = name.find('(');
    if (open == std::string::npos)
        return 0;
    const size_t close = name.find(')', open + 1);
    if (close == std::string::npos)
        return 0;
    const std::string inside = name.substr(open + 1, close - open - 1);
    unsigned long long key = 0;
    if (std::sscanf(inside.c_str(), "%llx", &key) != 1)
        return 0;
    return key;
}

void CAvailableService::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        buffer.Write(static_cast<uint32_t>(m_key)).Write(static_cast<uint32_t>(m_key >> 32));
        buffer.Write(m_name).Write(m_type).Write(m_domain).Write(m_host).Write(m_address).Write(m_port);
        buffer.Write(static_cast<uint32_t>(m_txt.size()));
        for (const auto& [key, value] : m_txt)
            buffer.Write(key).Write(value);
        return;
    }
    ReadComplete(buffer);
}

bool CAvailableService::ReadComplete(CTTBuffer& buffer)
{
    uint32_t low = 0;
    uint32_t high = 0;
    uint32_t count = 0;
    buffer.Read(low).Read(high).Read(m_name).Read(m_type).Read(m_domain).Read(m_host).Read(m_address).Read(m_port);
    buffer.Read(count);
    m_key = uint64_t{high} << 32 | low;
    m_txt.clear();
    // Each entry needs at least its two counts: a count from outside sizes nothing.
    uint32_t read = 0;
    for (; read < count && buffer.GetRemaining() >= 8; ++read) {
        std::string key;
        std::string value;
        buffer.Read(key).Read(value);
        if (buffer.IsReadFailed())
            break;
        m_txt[key] = value;
    }
    return !buffer.IsReadFailed() && read == count;
}

}  // namespace quelto
