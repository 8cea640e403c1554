/*
 * Passes changes of a merge on to clients and loads or drops its rows and announcements on demand.
 * Hooks for the merge itself broadcast to both client lists, while row and announcement hooks send
 * only to m_subscribers. Subscribe, Unsubscribe and RemoveClient change that list and then let
 * UpdateSubscription decide whether the children are fetched or released. While a fetched reply is
 * being read, m_loading mutes the row and announcement relays.
 */
#include "server/results/RMMerge.h"

#include "framework/data/AnnouncementContainer.h"
#include "framework/data/BaseMergeRow.h"
#include "framework/data/Data.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/Message.h"

namespace ravelo {

CRMMerge::CRMMerge(CBaseModule* module, CData* data) : CMerge(module, data), m_subscribers(module) {}

void CRMMerge::OnAdded(int ctx1, int ctx2)
{
    // The broadcast comes before Rebuild, so clients hear of the merge before anything an override
    // of Rebuild sends.
    RelayToClients(m_module, MERGE_ADD, false, ctx1, ctx2, [this](CMessage& m) { Serialize(m, false); });
    if ((m_flags & kFlagRecalculate) != 0)
        Rebuild();
}

// Taken while m_flags still holds the old value; OnModified needs it to see the bit change.
void CRMMerge::OnBeforeModify() { m_recalculateBefore = (m_flags & kFlagRecalculate) != 0; }

void CRMMerge::OnModified(int ctx1, int ctx2)
{
    RelayToClients(m_module, MERGE_MODIFY, false, ctx1, ctx2, [this](CMessage& m) { Serialize(m, false); });
    // Only a bit that goes from clear to set rebuilds: flags 0x04 to 0x06 do, 0x02 to 0x06 do not,
    // as 0x02 was set before.
    if ((m_flags & kFlagRecalculate) != 0 && !m_recalculateBefore)
        Rebuild();
}

void CRMMerge::RelayRows(uint16_t type, int ctx1, int ctx2)
{
    if (!m_subscribers.Exists() || m_loading)
        return;
    // Deleted rows come from their own list and travel as bare ids: merge 4 losing rows 9 and 11
    // sends 4, 2, 9, 11.
    CObjectVector<CBaseMergeRow>& rows = type == MERGE_ROWS_DELETE ? GetDeletedRows() : GetChangedRows();
    m_subscribers.Send(*NewRelay(type, ctx1, ctx2, [&](CMessage& m) {
        m.Write(m_id).Write(static_cast<uint32_t>(rows.GetCount()));
        // The buffer form begins with the row id.
        for (CBaseMergeRow* row = rows.GetFirst(); row != nullptr; row = rows.GetNext()) {
            if (type == MERGE_ROWS_DELETE)
                m.Write(row->m_rowId);
            else
                row->Serialize(m, false);
        }
    }));
}

void CRMMerge::OnRowsAdded(int ctx1, int ctx2) { RelayRows(MERGE_ROWS_ADD, ctx1, ctx2); }

void CRMMerge::OnRowsModified(int ctx1, int ctx2) { RelayRows(MERGE_ROWS_MODIFY, ctx1, ctx2); }

void CRMMerge::OnRowsDeleted(int ctx1, int ctx2) { RelayRows(MERGE_ROWS_DELETE, ctx1, ctx2); }

// Every kind goes out under the subscribers' keys (0, 0, 0), changed announcements too.
void CRMMerge::RelayAnnouncements(uint16_t type, int ctx1, int ctx2)
{
    if (!m_loading)
        RelayAnnouncementChange(m_subscribers, type, m_id, m_announcements, ctx1, ctx2);
}

void CRMMerge::OnAnnouncementsAdded(int ctx1, int ctx2) { RelayAnnouncements(ANNOUNCEMENT_ADD, ctx1, ctx2); }

void CRMMerge::OnAnnouncementsModified(int ctx1, int ctx2) { RelayAnnouncements(ANNOUNCEMENT_MODIFY, ctx1, ctx2); }

void CRMMerge::OnAnnouncementsDeleted(int ctx1, int ctx2) { RelayAnnouncements(ANNOUNCEMENT_DELETE, ctx1, ctx2); }

void CRMMerge::UpdateSubscription()
{
    const bool observed = CMergeRowsSubject::GetObserverCount() > 0 || CAnnouncementsSubject::GetObserverCount() > 0;
    if (!observed && !m_subscribers.Exists()) {
        // Sends 87 and releases the rows and announcements, when they are held.
        CMerge::UpdateSubscription();
        return;
    }
    if (IsSubscribed())
        return;
    CreateAnnouncementContainer();
    std::unique_ptr<CMessage> reply = RequestChildren(m_module, *m_data, MERGE_SUBSCRIBE, m_id);
    if (reply == nullptr)
        return;
    // The handlers may call the row and announcement hooks; a new subscriber gets this content in
    // the reply of Subscribe, so a relay would deliver it twice.
    m_loading = true;
    HandleMessage(*reply);
    m_loading = false;
}

CMessage* CRMMerge::Subscribe(CMessage& request)
{
    // Added first, because UpdateSubscription loads only when an observer or a subscriber exists,
    // and the reply below is written from what it loaded.
    m_subscribers.Add(request);
    UpdateSubscription();
    auto* reply = new CMessage(MERGE_SUBSCRIBE, request);
    reply->Write(m_id);
    WriteRows(*reply);
    WriteAnnouncements(*reply);
    return reply;
}

void CRMMerge::Unsubscribe(CMessage& request)
{
    // While other subscribers remain nothing can be released, so the check runs only after the
    // last one left.
    if (m_subscribers.Remove(request) && !m_subscribers.Exists())
        UpdateSubscription();
}

void CRMMerge::RemoveClient(uint16_t moduleId, uint32_t kernelId, int64_t computerId)
{
    if (m_subscribers.RemoveByAddress(moduleId, kernelId, computerId) && !m_subscribers.Exists())
        UpdateSubscription();
}

}  // namespace ravelo
