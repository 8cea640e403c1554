#include "sdk/core/ZTLSocketLayer.h"

namespace quelto {

CZTLSocketLayer::~CZTLSocketLayer() { StopServer(); }

void CZTLSocketLayer::StopServer() { m_server.reset(); }

void CZTLSocketLayer::Start(CZTLMessageQueue& owner, CZTLSocketServerDelegate* delegate, uint16_t destinationModule,
                            uint32_t baseId)
{
    if (m_server)
        return;
    m_server = std::make_unique<CZTLSocketServer>(owner, delegate, destinationModule, baseId);
    m_server->SetMaxLevel(LOG_DBG1);
    m_server->Start();
}

void CZTLSocketLayer::Post(CMessage* message)
{
    if (m_server)
        m_server->Push(message);
    else
        delete message;
}

}  // namespace quelto
