#pragma once

#include <cstdint>

#include "sdk/core/EDSStreamConnection.h"

namespace quelto {

class CBaseMessageQueue;
class CBaseSDK;
class CDataBlockDiskCache;

// A stream connection registered with an SDK object, which attaches it to its socket layer (the
// connection id) and gives it the shared block cache. The contexts of the connection chain hang on
// the classes derived from it; until one binds, context data and notices are dropped here.
// Threads: the thread that pumps the owning SDK object.
class CSDKConnection : public CEDSStreamConnection {
public:
    static constexpr uint32_t kNoConnectionId = 0xFFFFFFFF;

    CDataBlockDiskCache* GetBlockCache() const { return m_blockCache; }
    virtual void SetBlockCache(CDataBlockDiskCache* cache) { m_blockCache = cache; }
    // The owning SDK object's queue, which routes a message with destination module 0xFFFF back
    // to the connection its header names; null until registered.
    CBaseMessageQueue* GetSdkQueue() const { return m_sdkQueue; }
    void SetSdkQueue(CBaseMessageQueue* queue) { m_sdkQueue = queue; }
    // The SDK object that registered it; null until then.
    CBaseSDK* GetSdk() const { return m_sdk; }
    void SetSdk(CBaseSDK* sdk) { m_sdk = sdk; }

    // Application data without a context, and messages the SDK's queue routes back to this
    // connection (destination module 0xFFFF): takes it.
    void OnConnectionMessage(CMessage* message) override = 0;

protected:
    void OnModuleStopped(uint32_t, uint16_t) override {}
    void OnContextMessage(uint32_t, CMessage* message) override { delete message; }
    void OnServiceBound(uint32_t, uint32_t, uint16_t, int64_t) override {}

private:
    CDataBlockDiskCache* m_blockCache = nullptr;  // the SDK object's, not owned
    CBaseMessageQueue* m_sdkQueue = nullptr;      // not owned
    CBaseSDK* m_sdk = nullptr;                    // not owned
};

}  // namespace quelto
