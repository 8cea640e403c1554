#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "sdk/core/EDSStreamClient.h"
#include "sdk/core/ZTLSocketServer.h"

namespace quelto {

// Turns the stream requests into socket operations and keeps one stream client per socket.
// Threads: the socket-server thread (its constructor and destructor excepted).
class CEDSStreamServerDelegate : public CZTLSocketServerDelegate {
public:
    static constexpr uint32_t kClientKind = 1;

    CEDSStreamServerDelegate(std::string clientName, CZTLMessageQueue& owner);
    ~CEDSStreamServerDelegate() override;

    void HandleRequest(CZTLSocketServer& server, CMessage* message) override;
    void OnSocketCreated(CZTLSocketServer& server, CZTLSocketInterface& socket) override;
    void OnSocketRemoved(CZTLSocketServer& server, CZTLSocketInterface& socket) override;
    void OnTimer(CZTLSocketServer& server, int64_t now, uint64_t ownerQueuedBytes) override;

    CEDSStreamClient* FindClient(uint32_t socketId);

private:
    void Connect(CZTLSocketServer& server, CMessage& request);
    void Disconnect(CZTLSocketServer& server, uint32_t connectionId);

    std::string m_clientName;
    CZTLMessageQueue& m_owner;
    std::map<uint32_t, std::unique_ptr<CEDSStreamClient>> m_clients;
    CEDSStreamClient* m_lastFound = nullptr;  // the one-entry look-up cache
    uint32_t m_lastFoundId = 0;
};

}  // namespace quelto
