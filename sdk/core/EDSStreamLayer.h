#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sdk/core/EDSSocketLayer.h"

namespace quelto {

class CMessage;
class CSDKConnection;
class CZTLMessageQueue;

// The SDK object's stream part: owns the socket layer of its appliance connections and hands the
// socket thread's stream events and data to the connection they name (header word 24).
// Threads: the thread that pumps the SDK object; the socket thread only pushes into its queue.
class CEDSStreamLayer {
public:
    static constexpr uint32_t kEventBase = 0x100;

    CEDSStreamLayer();
    virtual ~CEDSStreamLayer();
    CEDSStreamLayer(const CEDSStreamLayer&) = delete;
    CEDSStreamLayer& operator=(const CEDSStreamLayer&) = delete;

    // Walks the registered connections (null at the end); the SDK object supplies them.
    virtual CSDKConnection* FirstConnection() = 0;
    virtual CSDKConnection* NextConnection() = 0;
    virtual CSDKConnection* FindConnection(uint32_t connectionId) = 0;

    // Creates the socket layer and starts its thread, the owner's queue receiving its events.
    void Init(const std::string& name, CZTLMessageQueue& owner);
    CEDSSocketLayer* GetSocketLayer() { return m_socketLayer.get(); }
    int64_t GetLastReconnectPass() const { return m_lastReconnectPass; }

    // Messages 0x112 to 0x11A, 0x11D, 0x11E; the caller deletes the message afterwards.
    void OnStreamEvent(CMessage& message);
    // Message 0x11B: taken.
    void OnStreamData(CMessage* message);

protected:
    // Deletes the socket layer, which stops its thread.
    void StopSocketLayer();

private:
    std::unique_ptr<CEDSSocketLayer> m_socketLayer;
    int64_t m_lastReconnectPass;
};

}  // namespace quelto
