#pragma once

#include <cstdint>

#include "framework/data/Merge.h"
#include "server/results/RMRelay.h"

namespace ravelo {

class CBaseModule;
class CData;
class CMessage;

// The result manager's merge: it relays the data manager's changes of the merge (81, 82) to
// every client, and of its rows (83 to 85) and announcements (70 to 72) to its subscribers, and
// holds the stored rows and announcements only while it has observers or subscribers (86 to
// the data manager, waited for; 87 after the last). Used only on the result manager's thread.
class CRMMerge : public CMerge {
public:
    static constexpr uint8_t kFlagRecalculate = 0x02;
    static constexpr uint8_t kFlagCalculated = 0x04;

    CRMMerge(CBaseModule* module, CData* data);

    // 86 from a client: the reply (merge id, stored rows, announcements). 87: no reply.
    CMessage* Subscribe(CMessage& request);
    void Unsubscribe(CMessage& request);
    // A client module that went away.
    void RemoveClient(uint16_t moduleId, uint32_t kernelId, int64_t computerId);
    int GetSubscriberCount() const { return m_subscribers.GetCount(); }

    // The recalculation; nothing for a plain merge.
    virtual void Rebuild() {}

protected:
    void OnAdded(int ctx1, int ctx2) override;
    void OnBeforeModify() override;
    void OnModified(int ctx1, int ctx2) override;
    void OnRowsAdded(int ctx1, int ctx2) override;
    void OnRowsModified(int ctx1, int ctx2) override;
    void OnRowsDeleted(int ctx1, int ctx2) override;
    void OnAnnouncementsAdded(int ctx1, int ctx2) override;
    void OnAnnouncementsModified(int ctx1, int ctx2) override;
    void OnAnnouncementsDeleted(int ctx1, int ctx2) override;
    // Loads or releases the stored rows and announcements.
    void UpdateSubscription() override;

private:
    void RelayRows(uint16_t type, int ctx1, int ctx2);
    void RelayAnnouncements(uint16_t type, int ctx1, int ctx2);

    CRMSubscribers m_subscribers;
    bool m_recalculateBefore = false;
    bool m_loading = false;
};

}  // namespace ravelo
