#include "sdk/core/EDSStreamLayer.h"

#include "sdk/core/Clocks.h"
#include "sdk/core/Message.h"
#include "sdk/core/SDKConnection.h"
#include "sdk/core/SdkLog.h"
#include "sdk/core/StreamProtocol.h"

namespace quelto {

CEDSStreamLayer::CEDSStreamLayer() : m_lastReconnectPass(MonotonicMicroseconds()) {}

CEDSStreamLayer::~CEDSStreamLayer() = default;

void CEDSStreamLayer::Init(const std::string& name, CZTLMessageQueue& owner)
{
    if (m_socketLayer != nullptr)
        return;
    m_socketLayer = std::make_unique<CEDSSocketLayer>();
    m_socketLayer->Start(name, owner, 0, kEventBase);
}

void CEDSStreamLayer::StopSocketLayer() { m_socketLayer.reset(); }

void CEDSStreamLayer::OnStreamEvent(CMessage& message)
{
    const uint32_t event = message.GetId() - kEventBase;
    if (event == STREAM_EVENT_TIMER)
        return;
    CSDKConnection* connection = FindConnection(message.GetConnectionId());
    if (connection == nullptr) {
        WriteSdkLog("[SDK] received message for unknown connection (%u)\n", message.GetConnectionId());
        return;
    }
    connection->HandleStreamEvent(event, message);
}

void CEDSStreamLayer::OnStreamData(CMessage* message)
{
    std::unique_ptr<CMessage> owned(message);
    CSDKConnection* connection = FindConnection(owned->GetConnectionId());
    if (connection == nullptr) {
        WriteSdkLog("[SDK] received message for unknown connection (%u)\n", owned->GetConnectionId());
        return;
    }
    const uint32_t event = owned->GetId() - kEventBase;
    connection->HandleStreamData(event, owned.release());
}

}  // namespace quelto
