/*
 * Serves as the subscription desk of a decoder-manager module. OnRegister enters a client in
 * m_clients, Broadcast sends to that same list, and OnUnregister or OnModuleChanged takes the
 * client out again. Handlers return the reply message, or null when nothing is to be answered.
 */
#include "server/connectors/DecoderManagerModule.h"

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Package.h"
#include "framework/views/DMMessages.h"
#include "server/ClientList.h"

namespace ravelo {

CDecoderManagerModule::CDecoderManagerModule() : m_clients(std::make_unique<CClientList>(this)) {}

// Defaulted here and not in the header, because unique_ptr needs the full CClientList to delete it
// and the header only declares that class.
CDecoderManagerModule::~CDecoderManagerModule() = default;

void CDecoderManagerModule::Broadcast(const CMessage& message) { m_clients->SendToClients(message, 0, 0, 0); }

void CDecoderManagerModule::SendToClients(CMessage* msg, bool)
{
    std::unique_ptr<CMessage> owned(msg);
    if (owned != nullptr)
        Broadcast(*owned);
}

void CDecoderManagerModule::OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active)
{
    RAVELO_CHECK_THREAD(m_thread);
    if (active == 0)
        m_clients->RemoveClientByAddress(moduleId, kernelId, computerId, 0, 0, 0);
}

int CDecoderManagerModule::GetClientCount() const { return m_clients->GetCount(); }

CMessage* CDecoderManagerModule::OnRegister(CMessage& request)
{
    uint32_t version = 0;
    request.Read(version);
    // A request too short for the version word is refused like a wrong version, and both are
    // turned away before AddClient.
    if (request.IsReadFailed() || version != DM_CLIENT_PROTOCOL)
        return new CMessage(DM_REGISTRATION_REFUSED, request);
    m_clients->AddClient(request, 0, 0, 0);
    auto* reply = new CMessage(DM_REGISTER, request);
    // Without a package the host name goes out as an empty text, so the reply keeps both its
    // fields.
    reply->Write(static_cast<uint32_t>(0)).WriteText(g_pPackage != nullptr ? g_pPackage->GetHostName() : "");
    return reply;
}

CMessage* CDecoderManagerModule::OnUnregister(CMessage& request)
{
    m_clients->RemoveClient(request, 0, 0, 0);
    return nullptr;
}

CMessage* CDecoderManagerModule::OnUnknown(CMessage& request)
{
    DebugPrint("Message 0x%08X not implemented (0x%04X -> 0x%04X)!\r\n", static_cast<unsigned>(request.GetType()),
               static_cast<unsigned>(request.GetSourceModule()), static_cast<unsigned>(request.GetDestModule()));
    return nullptr;
}

}  // namespace ravelo
