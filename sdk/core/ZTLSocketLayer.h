#pragma once

#include <cstdint>
#include <memory>

#include "sdk/core/ZTLSocketServer.h"

namespace quelto {

// The handle by which the SDK starts the socket-server thread, posts requests to it and draws
// connection ids. Owns the server: destroying the layer stops the thread.
// Threads: the SDK's own thread.
class CZTLSocketLayer {
public:
    CZTLSocketLayer() = default;
    virtual ~CZTLSocketLayer();
    CZTLSocketLayer(const CZTLSocketLayer&) = delete;
    CZTLSocketLayer& operator=(const CZTLSocketLayer&) = delete;

    // Creates and starts the server once; a second call does nothing.
    void Start(CZTLMessageQueue& owner, CZTLSocketServerDelegate* delegate, uint16_t destinationModule,
               uint32_t baseId);
    // Takes the message.
    void Post(CMessage* message);
    // From 1 on; 0 and 0xFFFFFFFF (none) are never given, also after the counter wraps.
    uint32_t NextConnectionId()
    {
        if (m_nextId == 0 || m_nextId == 0xFFFFFFFF)
            m_nextId = 1;
        return m_nextId++;
    }
    CZTLSocketServer* GetServer() { return m_server.get(); }
    // Stops and deletes the server (joining its thread); later posts are dropped. A derived layer
    // calls it before its delegate goes, an owner before it stops taking the server's messages.
    void StopServer();

private:
    std::unique_ptr<CZTLSocketServer> m_server;
    uint32_t m_nextId = 1;
};

}  // namespace quelto
