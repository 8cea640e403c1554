#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sdk/core/EDSSocketLayer.h"
#include "sdk/core/EDSStreamConnection.h"

namespace quelto {

// The stream part of the SDK object: owns the socket layer, hands the stream events and data the
// socket thread posts to the connection whose id they carry, and re-connects the connections that
// wait in state 7 every 15 s (StreamTimeouts.h), on the socket thread's once-a-second tick, until
// Disconnect or Close.
//
// Threads: the thread that pumps the SDK; the socket thread only posts to the owner queue.
class CEDSStreamLayer {
public:
    static constexpr uint32_t kEventBase = kStreamEventBase;

    CEDSStreamLayer();
    virtual ~CEDSStreamLayer();
    CEDSStreamLayer(const CEDSStreamLayer&) = delete;
    CEDSStreamLayer& operator=(const CEDSStreamLayer&) = delete;

    // The SDK object's connections: a walk (null at the end) and a look-up by id (null when none).
    virtual CEDSStreamConnection* FirstConnection() = 0;
    virtual CEDSStreamConnection* NextConnection() = 0;
    virtual CEDSStreamConnection* FindConnection(uint32_t connectionId) = 0;

    // Creates and starts the socket layer once: name is the client name the appliances see, the
    // owner queue gets the stream events from id 0x100 on, for module 0.
    void Start(const std::string& name, CZTLMessageQueue& owner);
    // Whether the owner's dispatcher hands a message id here.
    static bool IsStreamEvent(uint32_t id);
    static bool IsStreamData(uint32_t id) { return id == kStreamEventBase + STREAM_EVENT_DATA; }
    // The caller keeps the message.
    void OnStreamEvent(CMessage& message);
    // Takes the message.
    void OnStreamData(CMessage* message);

    // Null before Start.
    CEDSSocketLayer* GetSocketLayer() { return m_socketLayer.get(); }
    int64_t GetLastReconnectPass() const { return m_lastReconnectPass; }

protected:
    // Deletes the socket layer, which stops its thread.
    void StopSocketLayer() { m_socketLayer.reset(); }

private:
    std::unique_ptr<CEDSSocketLayer> m_socketLayer;
    uint32_t m_base = kEventBase;
    int64_t m_lastReconnectPass;
};

}  // namespace quelto
