#include "sdk/core/EDSSocketLayer.h"

#include "sdk/core/StreamProtocol.h"

namespace quelto {

CEDSSocketLayer::~CEDSSocketLayer()
{
    // The thread calls the delegate: it stops first.
    StopServer();
}

void CEDSSocketLayer::Start(const std::string& clientName, CZTLMessageQueue& owner, uint16_t destinationModule,
                            uint32_t baseId)
{
    if (!m_delegate)
        m_delegate = std::make_unique<CEDSStreamServerDelegate>(clientName, owner);
    CZTLSocketLayer::Start(owner, m_delegate.get(), destinationModule, baseId);
}

void CEDSSocketLayer::PostConnect(uint32_t connectionId, const std::string& host, uint16_t port,
                                  const std::string& user, const std::string& password)
{
    auto* request = new CMessage(STREAM_REQUEST_CONNECT);
    request->Write(connectionId).Write(host).Write(port).Write(user).Write(password).Write(uint8_t{0});
    Post(request);
}

void CEDSSocketLayer::PostDisconnect(uint32_t connectionId)
{
    auto* request = new CMessage(STREAM_REQUEST_DISCONNECT);
    request->SetConnectionId(connectionId);
    Post(request);
}

void CEDSSocketLayer::PostClose(uint32_t connectionId)
{
    auto* request = new CMessage(STREAM_REQUEST_CLOSE);
    request->SetConnectionId(connectionId);
    Post(request);
}

void CEDSSocketLayer::PostBind(uint32_t connectionId, bool bind, CTTObject& client)
{
    auto* request = new CMessage(STREAM_REQUEST_BIND);
    request->SetConnectionId(connectionId);
    request->Write(static_cast<uint8_t>(bind ? 1 : 0));
    client.Serialize(*request, false);
    Post(request);
}

void CEDSSocketLayer::PostSend(CMessage* message, uint32_t connectionId, uint32_t contextId)
{
    message->PushHeader(STREAM_REQUEST_SEND);
    message->SetConnectionId(connectionId);
    message->SetClientId(contextId);
    Post(message);
}

}  // namespace quelto
