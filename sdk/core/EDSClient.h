#pragma once

#include <cstdint>

#include "sdk/core/TTObject.h"

namespace quelto {

// One client context on an appliance stream. Written form: u32 context id, then the 24-byte client
// block (context id, connection id, a further word, bound service id, user level, 4 zero bytes);
// the read form reads only the block and keeps the object's own context id.
// Threads: the thread that pumps the SDK.
class CEDSClient : public CTTObject {
public:
    explicit CEDSClient(uint32_t contextId) : m_contextId(contextId) {}

    void Serialize(CTTBuffer& buffer, bool read) override;

    uint32_t GetContextId() const { return m_contextId; }
    uint32_t GetConnectionId() const { return m_connectionId; }
    void SetConnectionId(uint32_t id) { m_connectionId = id; }
    int32_t GetBoundServiceId() const { return m_boundServiceId; }
    void SetBoundServiceId(int32_t id) { m_boundServiceId = id; }
    uint32_t GetUserLevel() const { return m_userLevel; }
    void SetUserLevel(uint32_t level) { m_userLevel = level; }

private:
    uint32_t m_contextId;
    uint32_t m_connectionId = 0xFFFFFFFF;
    int32_t m_further = -1;
    int32_t m_boundServiceId = -1;
    uint32_t m_userLevel = 100;
};

}  // namespace quelto
