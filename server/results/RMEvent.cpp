/*
 * Passes changes of an event and its competitors on to client modules and keeps the competitors
 * loaded while someone needs them. Local observers and remote subscribers both count as a need:
 * UpdateSubscription loads the container for the first and lets the base class release it after
 * the last.
 */
#include "server/results/RMEvent.h"

#include "framework/data/CompetitorContainer.h"
#include "framework/data/Data.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/Message.h"

namespace ravelo {

CRMEvent::CRMEvent(CBaseModule* module, CData* data) : Cevent(module, data), m_subscribers(module) {}

void CRMEvent::OnAdded(int ctx1, int ctx2)
{
    RelayToClients(m_module, EVENT_ADD, false, ctx1, ctx2, [this](CMessage& m) { Serialize(m, false); });
}

void CRMEvent::OnModified(int ctx1, int ctx2)
{
    RelayToClients(m_module, EVENT_MODIFY, false, ctx1, ctx2, [this](CMessage& m) { Serialize(m, false); });
}

void CRMEvent::RelayCompetitors(uint16_t type, int ctx1, int ctx2)
{
    // Competitors that arrive with the initial load are no changes, so they are not relayed one by
    // one.
    if (!m_loading)
        RelayCompetitorChange(m_subscribers, type, m_id, m_competitors, ctx1, ctx2);
}

void CRMEvent::OnCompetitorsAdded(int ctx1, int ctx2) { RelayCompetitors(COMPETITOR_ADD, ctx1, ctx2); }

void CRMEvent::OnCompetitorsModified(int ctx1, int ctx2) { RelayCompetitors(COMPETITOR_MODIFY, ctx1, ctx2); }

void CRMEvent::OnCompetitorsDeleted(int ctx1, int ctx2) { RelayCompetitors(COMPETITOR_DELETE, ctx1, ctx2); }

void CRMEvent::UpdateSubscription()
{
    if (CCompetitorsSubject::GetObserverCount() == 0 && !m_subscribers.Exists()) {
        // Sends 52 and releases the container, when there is one.
        Cevent::UpdateSubscription();
        return;
    }
    // A container that exists already serves further subscribers without another request.
    if (m_competitors != nullptr)
        return;
    CreateCompetitorContainer();
    std::unique_ptr<CMessage> reply = RequestChildren(m_module, *m_data, EVENT_SUBSCRIBE, m_id);
    if (reply == nullptr)
        return;
    // Set around the handling of the reply alone, so that RelayCompetitors stays silent for its
    // contents.
    m_loading = true;
    HandleCompetitorMessage(*reply);
    m_loading = false;
}

CMessage* CRMEvent::Subscribe(CMessage& request)
{
    // The subscriber has to be added first: UpdateSubscription would otherwise find no need and
    // load nothing for the reply to carry.
    m_subscribers.Add(request);
    UpdateSubscription();
    auto* reply = new CMessage(EVENT_SUBSCRIBE, request);
    reply->Write(m_id);
    if (m_competitors != nullptr)
        WriteCompetitors(*reply);
    return reply;
}

void CRMEvent::Unsubscribe(CMessage& request)
{
    // The container is reconsidered when a removal leaves no subscriber; local observers can still
    // hold it.
    if (m_subscribers.Remove(request) && !m_subscribers.Exists())
        UpdateSubscription();
}

void CRMEvent::RemoveClient(uint16_t moduleId, uint32_t kernelId, int64_t computerId)
{
    if (m_subscribers.RemoveByAddress(moduleId, kernelId, computerId) && !m_subscribers.Exists())
        UpdateSubscription();
}

}  // namespace ravelo
