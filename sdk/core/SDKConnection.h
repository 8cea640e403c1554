#pragma once

#include <cstdint>

namespace quelto {

class CDataBlockDiskCache;
class CEDSSocketLayer;
class CMessage;

// A connection registered with an SDK object: what the SDK object and its stream layer call on it.
// The stream connection's protocol lives in the classes derived from it.
// Threads: the thread that pumps the owning SDK object.
class CSDKConnection {
public:
    static constexpr uint32_t kNoConnectionId = 0xFFFFFFFF;

    CSDKConnection() = default;
    virtual ~CSDKConnection() = default;
    CSDKConnection(const CSDKConnection&) = delete;
    CSDKConnection& operator=(const CSDKConnection&) = delete;

    uint32_t GetConnectionId() const { return m_connectionId; }
    void SetConnectionId(uint32_t id) { m_connectionId = id; }
    CEDSSocketLayer* GetSocketLayer() const { return m_socketLayer; }
    void SetSocketLayer(CEDSSocketLayer* layer) { m_socketLayer = layer; }
    CDataBlockDiskCache* GetBlockCache() const { return m_blockCache; }
    virtual void SetBlockCache(CDataBlockDiskCache* cache) { m_blockCache = cache; }

    // A stream event (n = message id less the base) for this connection; the caller keeps the message.
    virtual void HandleStreamEvent(uint32_t event, CMessage& message) = 0;
    // Stream data (event 27): takes the message.
    virtual void HandleStreamData(uint32_t event, CMessage* message) = 0;
    // A message the SDK's queue routed back to this connection (destination module 0xFFFF): takes it.
    virtual void OnConnectionMessage(CMessage* message) = 0;

private:
    uint32_t m_connectionId = kNoConnectionId;
    CEDSSocketLayer* m_socketLayer = nullptr;     // the SDK object's, not owned
    CDataBlockDiskCache* m_blockCache = nullptr;  // the SDK object's, not owned
};

}  // namespace quelto
