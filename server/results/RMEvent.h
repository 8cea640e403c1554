#pragma once

#include <cstdint>

#include "framework/data/Event.h"
#include "server/results/RMRelay.h"

namespace ravelo {

class CBaseModule;
class CData;
class CMessage;

// The result manager's event: relays the data manager's changes of the event (49, 50 to both
// client lists) and of its competitors (98 to 100 to the event's own subscribers), and holds
// the competitors while a competitor observer or a subscriber needs them. The first need loads
// them with a synchronous 51 to the data manager; after the last one it sends 52.
//
// Used only on the result manager's thread.
class CRMEvent : public Cevent {
public:
    CRMEvent(CBaseModule* module, CData* data);

    // Message 51 of a client: the sender subscribes; the reply is 51 with the event id and the
    // competitors (count and each in id order).
    CMessage* Subscribe(CMessage& request);
    // Message 52, and a client module that went away.
    void Unsubscribe(CMessage& request);
    void RemoveClient(uint16_t moduleId, uint32_t kernelId, int64_t computerId);
    int GetSubscriberCount() const { return m_subscribers.GetCount(); }

protected:
    void OnAdded(int ctx1, int ctx2) override;
    void OnModified(int ctx1, int ctx2) override;
    void OnCompetitorsAdded(int ctx1, int ctx2) override;
    void OnCompetitorsModified(int ctx1, int ctx2) override;
    void OnCompetitorsDeleted(int ctx1, int ctx2) override;
    // After every change of the competitor observers and of the subscribers.
    void UpdateSubscription() override;

private:
    void RelayCompetitors(uint16_t type, int ctx1, int ctx2);

    CRMSubscribers m_subscribers;
    bool m_loading = false;  // the children's reply is read: no relay
};

}  // namespace ravelo
