#include "sdk/core/EDSStreamLayer.h"

#include "sdk/core/Clocks.h"
#include "sdk/core/SdkLog.h"
#include "sdk/core/StreamTimeouts.h"

namespace quelto {

// The tick's time comes from the socket thread's MonotonicMicroseconds: the reference does too.
CEDSStreamLayer::CEDSStreamLayer() : m_lastReconnectPass(MonotonicMicroseconds()) {}

CEDSStreamLayer::~CEDSStreamLayer() = default;

void CEDSStreamLayer::Start(const std::string& name, CZTLMessageQueue& owner)
{
    if (m_socketLayer)
        return;
    m_socketLayer = std::make_unique<CEDSSocketLayer>();
    m_socketLayer->Start(name, owner, 0, m_base);
}

bool CEDSStreamLayer::IsStreamEvent(uint32_t id)
{
    const uint32_t n = id - kStreamEventBase;
    return (n >= STREAM_EVENT_SERVER_CLOSE && n <= STREAM_EVENT_ESTABLISHED) || n == STREAM_EVENT_MODULE_STOPPED ||
           n == STREAM_EVENT_VALUE_LIST;
}

void CEDSStreamLayer::OnStreamEvent(CMessage& message)
{
    const uint32_t n = message.GetId() - m_base;
    if (n == STREAM_EVENT_TIMER) {
        int64_t now = 0;
        message.Read(now);
        // A tick from before the last pass (negative difference) does nothing either.
        if (now < m_lastReconnectPass || now - m_lastReconnectPass < GetStreamTimeouts().reconnect)
            return;
        m_lastReconnectPass = now;
        // A lost connection whose stream is gone reports no 8 after Disconnect: the cleared flag
        // alone ends its retries.
        for (CEDSStreamConnection* c = FirstConnection(); c != nullptr; c = NextConnection())
            if (c->GetState() == STREAM_STATE_LOST && c->IsAutoReconnect() && !c->IsClosed())
                c->Reconnect();
        return;
    }
    CEDSStreamConnection* connection = FindConnection(message.GetConnectionId());
    if (connection == nullptr) {
        WriteSdkLog("[SDK] received message for unknown connection (%u)\n", message.GetConnectionId());
        return;
    }
    connection->HandleStreamEvent(n, message);
}

void CEDSStreamLayer::OnStreamData(CMessage* message)
{
    std::unique_ptr<CMessage> owned(message);
    CEDSStreamConnection* connection = FindConnection(owned->GetConnectionId());
    if (connection == nullptr) {
        WriteSdkLog("[SDK] received message for unknown connection (%u)\n", owned->GetConnectionId());
        return;
    }
    const uint32_t n = owned->GetId() - m_base;
    connection->HandleStreamData(n, owned.release());
}

}  // namespace quelto
