#include "sdk/core/EDSClient.h"

namespace quelto {

void CEDSClient::Serialize(CTTBuffer& buffer, bool read)
{
    if (read) {
        uint32_t contextInBlock = 0;
        uint32_t reserved = 0;
        buffer.Read(contextInBlock).Read(m_connectionId).Read(m_further).Read(m_boundServiceId).Read(m_userLevel);
        buffer.Read(reserved);
        return;
    }
    buffer.Write(m_contextId).Write(m_contextId).Write(m_connectionId).Write(m_further).Write(m_boundServiceId);
    buffer.Write(m_userLevel).Write(uint32_t{0});
}

}  // namespace quelto
