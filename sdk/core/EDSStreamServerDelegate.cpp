#include "sdk/core/EDSStreamServerDelegate.h"

#include "sdk/core/StreamProtocol.h"

namespace quelto {

CEDSStreamServerDelegate::CEDSStreamServerDelegate(std::string clientName, CZTLMessageQueue& owner)
    : m_clientName(std::move(clientName)), m_owner(owner)
{
    // The name's field holds 63 characters.
    if (m_clientName.size() > 63)
        m_clientName.resize(63);
}

CEDSStreamServerDelegate::~CEDSStreamServerDelegate() = default;

CEDSStreamClient* CEDSStreamServerDelegate::FindClient(uint32_t socketId)
{
    if (m_lastFound != nullptr && m_lastFoundId == socketId)
        return m_lastFound;
    const auto found = m_clients.find(socketId);
    if (found == m_clients.end())
        return nullptr;
    m_lastFound = found->second.get();
    m_lastFoundId = socketId;
    return m_lastFound;
}

void CEDSStreamServerDelegate::OnSocketCreated(CZTLSocketServer&, CZTLSocketInterface& socket)
{
    CEDSStreamClient* client = FindClient(socket.GetSocketId());
    if (client == nullptr) {
        auto created = std::make_unique<CEDSStreamClient>(socket, kClientKind, m_clientName);
        client = created.get();
        m_clients[socket.GetSocketId()] = std::move(created);
        m_lastFound = nullptr;
    }
    socket.SetDelegate(client);
}

void CEDSStreamServerDelegate::OnSocketRemoved(CZTLSocketServer&, CZTLSocketInterface& socket)
{
    const auto found = m_clients.find(socket.GetSocketId());
    if (found == m_clients.end())
        return;
    socket.SetDelegate(nullptr);
    m_lastFound = nullptr;
    m_clients.erase(found);
}

void CEDSStreamServerDelegate::OnTimer(CZTLSocketServer& server, int64_t now, uint64_t ownerQueuedBytes)
{
    auto* tick = new CMessage(STREAM_EVENT_TIMER);
    tick->Write(now);
    server.PostToOwner(tick);
    for (auto& [id, client] : m_clients)
        client->Tick(now, ownerQueuedBytes);
}

void CEDSStreamServerDelegate::HandleRequest(CZTLSocketServer& server, CMessage* message)
{
    std::unique_ptr<CMessage> request(message);
    switch (request->GetId()) {
    case STREAM_REQUEST_CONNECT:
        Connect(server, *request);
        return;
    case STREAM_REQUEST_DISCONNECT:
        Disconnect(server, request->GetConnectionId());
        return;
    case STREAM_REQUEST_CLOSE:
        server.CloseConnection(request->GetConnectionId());
        return;
    case STREAM_REQUEST_BIND:
        if (CEDSStreamClient* client = FindClient(request->GetConnectionId()))
            client->SendBind(*request);
        return;
    case STREAM_REQUEST_SEND:
        if (CEDSStreamClient* client = FindClient(request->GetConnectionId()))
            client->SendApplication(request.release());
        return;
    default:
        return;
    }
}

void CEDSStreamServerDelegate::Connect(CZTLSocketServer& server, CMessage& request)
{
    uint32_t id = 0;
    std::string host;
    uint16_t port = 0;
    std::string user;
    std::string password;
    request.Read(id).Read(host).Read(port).Read(user).Read(password);
    if (request.IsReadFailed())
        return;
    CZTLSocketInterface* socket = server.OpenConnection(id, true, host, port);
    if (socket == nullptr)
        return;
    CEDSStreamClient* client = FindClient(id);
    if (client == nullptr)
        return;
    if (!client->Setup(server.GetClockOffset(), host, user, password))
        server.CloseConnection(id);
}

void CEDSStreamServerDelegate::Disconnect(CZTLSocketServer& server, uint32_t connectionId)
{
    CEDSStreamClient* client = FindClient(connectionId);
    if (client == nullptr || client->GetState() < STREAM_STATE_AUTHENTICATING)
        return;
    client->SetState(STREAM_STATE_DISCONNECT_FORCED, true);
    server.CloseConnection(connectionId);
}

}  // namespace quelto
