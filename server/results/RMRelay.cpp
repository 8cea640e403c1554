/*
 * Builds and sends the messages with which the result side's objects report changes, and fetches
 * the children of such an object. NewRelay makes a message that either RelayToClients broadcasts
 * through the result manager or CRMSubscribers sends to the subscribers of one object. The two
 * change functions read a container's changed or deleted list and write it for those subscribers.
 * RequestChildren goes the other way: it blocks on a request and hands back the reply, positioned
 * behind the owner id.
 */
#include "server/results/RMRelay.h"

#include <cstdio>

#include "framework/data/BaseAnnouncementContainer.h"
#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/Data.h"
#include "framework/data/DataMessages.h"
#include "framework/data/ObjectMessages.h"
#include "framework/kernel/Message.h"
#include "server/ClientList.h"
#include "server/results/ResultManager.h"

namespace ravelo {

CResultManager* ResultManagerOf(CBaseModule* module) { return dynamic_cast<CResultManager*>(module); }

std::unique_ptr<CMessage> NewRelay(uint16_t type, int ctx1, int ctx2, const std::function<void(CMessage&)>& fill)
{
    auto message = std::make_unique<CMessage>(type, 0, 0, 0);
    message->SetContext(MakeContext(ctx1, ctx2));
    // Calling an empty std::function throws, so a relay without payload skips it.
    if (fill)
        fill(*message);
    return message;
}

void RelayToClients(CBaseModule* module, uint16_t type, bool mainOnly, int ctx1, int ctx2,
                    const std::function<void(CMessage&)>& fill)
{
    // Without a result manager fill is not run either, so it must not have side effects the caller
    // counts on.
    CResultManager* manager = ResultManagerOf(module);
    if (manager == nullptr)
        return;
    manager->Broadcast(*NewRelay(type, ctx1, ctx2, fill), mainOnly);
}

void ResetAllClients(CBaseModule* module)
{
    if (CResultManager* manager = ResultManagerOf(module))
        manager->ResetClients();
}

CRMSubscribers::CRMSubscribers(CBaseModule* module) : m_module(module) {}

// Defined here because the header only declares CClientList, and unique_ptr needs the complete
// type to delete it.
CRMSubscribers::~CRMSubscribers() = default;

void CRMSubscribers::Add(const CMessage& request)
{
    if (m_clients == nullptr)
        m_clients = std::make_unique<CClientList>(m_module);
    // The three zeros are the keys of the entry; removal and Send pass the same ones, and the
    // three places must agree for an entry to be found.
    m_clients->AddClient(request, 0, 0, 0);
}

bool CRMSubscribers::Remove(const CMessage& request)
{
    return RemoveByAddress(request.GetSourceModule(), request.GetSourceKernel(), request.GetSourceComputer());
}

bool CRMSubscribers::RemoveByAddress(uint16_t moduleId, uint32_t kernelId, int64_t computerId)
{
    if (m_clients == nullptr || m_clients->RemoveClientByAddress(moduleId, kernelId, computerId, 0, 0, 0) == 0)
        return false;
    // Dropping the empty list makes Exists() false, which the owners test to release their
    // children.
    if (m_clients->GetCount() == 0)
        m_clients.reset();
    return true;
}

int CRMSubscribers::GetCount() const { return m_clients != nullptr ? m_clients->GetCount() : 0; }

void CRMSubscribers::Send(const CMessage& templateMessage)
{
    if (m_clients != nullptr)
        m_clients->SendToClients(templateMessage, 0, 0, 0);
}

void RelayCompetitorChange(CRMSubscribers& subscribers, uint16_t type, uint32_t ownerId,
                           CBaseCompetitorContainer* container, int ctx1, int ctx2)
{
    if (!subscribers.Exists() || container == nullptr)
        return;
    CObjectVector<CBaseCompetitor>& list =
        type == COMPETITOR_DELETE ? container->GetDeleted() : container->GetChanged();
    // A single message carries the whole list, so the count must match the entries: owner 7 losing
    // competitors 3 and 5 gives 7, 2, 3, 5. An empty list still sends a count of 0.
    subscribers.Send(*NewRelay(type, ctx1, ctx2, [&](CMessage& m) {
        m.Write(ownerId).Write(static_cast<uint32_t>(list.GetCount()));
        for (int i = 0; i < list.GetCount(); ++i) {
            if (type == COMPETITOR_DELETE)
                m.Write(list.GetAt(static_cast<unsigned>(i))->m_id);
            else
                list.GetAt(static_cast<unsigned>(i))->Serialize(m, false);
        }
    }));
}

void RelayAnnouncementChange(CRMSubscribers& subscribers, uint16_t type, uint32_t ownerId,
                             CBaseAnnouncementContainer* container, int ctx1, int ctx2)
{
    if (!subscribers.Exists() || container == nullptr)
        return;
    CObjectVector<CBaseAnnouncement>& list =
        type == ANNOUNCEMENT_DELETE ? container->GetDeleted() : container->GetChanged();
    // One message for each announcement and no count field: three changed ones make three
    // messages, an empty list makes none.
    for (int i = 0; i < list.GetCount(); ++i) {
        CBaseAnnouncement* announcement = list.GetAt(static_cast<unsigned>(i));
        subscribers.Send(*NewRelay(type, ctx1, ctx2, [&](CMessage& m) {
            m.Write(ownerId);
            if (type == ANNOUNCEMENT_DELETE)
                m.Write(announcement->m_id);
            else
                announcement->Serialize(m, false);
        }));
    }
}

std::unique_ptr<CMessage> RequestChildren(CBaseModule* module, const CData& data, uint16_t type, uint32_t ownerId)
{
    if (module == nullptr)
        return nullptr;
    std::unique_ptr<CMessage> request = NewOwnerMessage(data, type, ownerId);
    // release() gives the request away to SendRequest; the unique_ptr takes over the reply, so it
    // is freed on the failure path too.
    std::unique_ptr<CMessage> reply(module->SendRequest(request.release()));
    if (reply != nullptr) {
        // Reading starts at the front and leaves the position behind the owner id, where the
        // callers' handlers go on.
        reply->Rewind();
        uint32_t echoed = 0;
        reply->Read(echoed);  // the owner id, not compared
        // A reply too short for the owner id counts as no answer: it is logged and null is
        // returned, like a missing one.
        if (!reply->IsReadFailed())
            return reply;
    }
    {
        char text[160];
        std::snprintf(text, sizeof text,
                      "The data manager did not answer request %u for 0x%08X; its children stay empty.",
                      static_cast<unsigned>(type), static_cast<unsigned>(ownerId));
        module->WriteLog("resultmanager", text, 10, ownerId);
    }
    return nullptr;
}

}  // namespace ravelo
