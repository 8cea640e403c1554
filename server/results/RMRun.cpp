/*
 * Relays changes of a run and decides when its results need a new calculation. OnBeforeModify
 * takes a snapshot of the inputs of the calculation, and OnModified compares it with the new state
 * and calls ScheduleRecalculation on a difference. Run changes go to both client lists and ranges
 * to the main one, while competitors and announcements go to m_subscribers. Those children are
 * fetched by UpdateSubscription when an observer or subscriber first needs them and released when
 * neither is left.
 */
#include "server/results/RMRun.h"

#include "framework/data/BaseRange.h"
#include "framework/data/Data.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/Message.h"

namespace ravelo {

// A field added here must also be compared in SameCalculation, or its change goes unnoticed.
SRunCalculationSnapshot SRunCalculationSnapshot::Of(const CBaseRun& run)
{
    SRunCalculationSnapshot snapshot;
    snapshot.flags = run.m_flags;
    snapshot.minimumLapTime = run.m_minimumLapTime;
    snapshot.raceTime = run.m_raceTime;
    snapshot.raceDistance = run.m_raceDistance;
    snapshot.type = run.m_type;
    snapshot.qualificationType = run.m_qualificationType;
    snapshot.qualificationValue = run.m_qualificationValue;
    snapshot.parameters = run.GetParameters();
    snapshot.ignoredTimelines = run.GetIgnoredTimelines();
    return snapshot;
}

bool SRunCalculationSnapshot::SameCalculation(const SRunCalculationSnapshot& other) const
{
    // Flags count only under the mask: 0x02 to 0x03 is equal, since bit 0 lies outside it, while
    // 0x02 to 0x06 differs. Ignored timelines compare by position, so {1, 2} and {2, 1} differ.
    return (flags & kFlagMask) == (other.flags & kFlagMask) && minimumLapTime == other.minimumLapTime &&
           raceTime == other.raceTime && raceDistance == other.raceDistance && type == other.type &&
           qualificationType == other.qualificationType && qualificationValue == other.qualificationValue &&
           parameters == other.parameters && ignoredTimelines == other.ignoredTimelines;
}

CRMRun::CRMRun(CBaseModule* module, CData* data) : CRun(module, data), m_subscribers(module) {}

void CRMRun::OnAdded(int ctx1, int ctx2)
{
    RelayToClients(m_module, RUN_ADD, false, ctx1, ctx2, [this](CMessage& m) { Serialize(m, false); });
}

// Must precede the modification: taken later, the snapshot would equal the new state and no
// recalculation would follow.
void CRMRun::OnBeforeModify() { m_snapshot = SRunCalculationSnapshot::Of(*this); }

void CRMRun::OnModified(int ctx1, int ctx2)
{
    RelayToClients(m_module, RUN_MODIFY, false, ctx1, ctx2, [this](CMessage& m) { Serialize(m, false); });
    if (!m_snapshot.SameCalculation(SRunCalculationSnapshot::Of(*this)))
        ScheduleRecalculation();
}

void CRMRun::RelayRange(uint16_t type, CBaseRange* range, int ctx1, int ctx2)
{
    // Clients identify a range by its position, so a range that is not in m_ranges is not relayed.
    // A deletion therefore has to be reported while the range is still in the list.
    const int index = m_ranges.Find(range);
    if (index < 0)
        return;
    RelayToClients(m_module, type, true, ctx1, ctx2, [&](CMessage& m) {
        m.Write(m_id);
        // Run 12 with a range at index 2: adding sends 12 and the range, modifying 12, 2 and the
        // range, deleting 12 and 2.
        if (type != RANGE_ADD)
            m.Write(static_cast<uint32_t>(index));
        if (type != RANGE_DELETE)
            range->Serialize(m, false);
    });
}

void CRMRun::OnRangeAdded(CBaseRange* range, int ctx1, int ctx2) { RelayRange(RANGE_ADD, range, ctx1, ctx2); }

void CRMRun::OnRangeModified(CBaseRange* range, int ctx1, int ctx2) { RelayRange(RANGE_MODIFY, range, ctx1, ctx2); }

void CRMRun::OnRangeDeleted(CBaseRange* range, int ctx1, int ctx2) { RelayRange(RANGE_DELETE, range, ctx1, ctx2); }

void CRMRun::RelayAnnouncements(uint16_t type, int ctx1, int ctx2)
{
    if (!m_loading)
        RelayAnnouncementChange(m_subscribers, type, m_id, m_announcements, ctx1, ctx2);
}

void CRMRun::OnAnnouncementsAdded(int ctx1, int ctx2) { RelayAnnouncements(ANNOUNCEMENT_ADD, ctx1, ctx2); }

void CRMRun::OnAnnouncementsModified(int ctx1, int ctx2) { RelayAnnouncements(ANNOUNCEMENT_MODIFY, ctx1, ctx2); }

void CRMRun::OnAnnouncementsDeleted(int ctx1, int ctx2) { RelayAnnouncements(ANNOUNCEMENT_DELETE, ctx1, ctx2); }

void CRMRun::RelayCompetitors(uint16_t type, int ctx1, int ctx2)
{
    if (!m_loading)
        RelayCompetitorChange(m_subscribers, type, m_id, m_competitors, ctx1, ctx2);
}

void CRMRun::OnCompetitorsAdded(int ctx1, int ctx2) { RelayCompetitors(COMPETITOR_ADD, ctx1, ctx2); }

void CRMRun::OnCompetitorsModified(int ctx1, int ctx2) { RelayCompetitors(COMPETITOR_MODIFY, ctx1, ctx2); }

void CRMRun::OnCompetitorsDeleted(int ctx1, int ctx2) { RelayCompetitors(COMPETITOR_DELETE, ctx1, ctx2); }

void CRMRun::UpdateSubscription()
{
    // One kind of observer is enough to hold both containers, as they are loaded by one request
    // and released together.
    const bool observed = CCompetitorsSubject::GetObserverCount() > 0 || CAnnouncementsSubject::GetObserverCount() > 0;
    if (!observed && !m_subscribers.Exists()) {
        // Sends 74 and releases the containers, when there are any.
        CRun::UpdateSubscription();
        return;
    }
    // An existing competitor container means the children were already requested, so further
    // subscribers and observers cause no second request.
    if (m_competitors != nullptr)
        return;
    CreateCompetitorContainer();
    CreateAnnouncementContainer();
    std::unique_ptr<CMessage> reply = RequestChildren(m_module, *m_data, RUN_SUBSCRIBE, m_id);
    if (reply == nullptr)
        return;
    m_loading = true;
    // Both handlers read on in the same message, competitors first; swapping them would make each
    // read the other's data.
    HandleCompetitorMessage(*reply);
    HandleAnnouncementMessage(*reply);
    m_loading = false;
}

CMessage* CRMRun::Subscribe(CMessage& request)
{
    // The subscriber must be in the list before UpdateSubscription looks at it, and the children
    // must be loaded before they are written to the reply.
    m_subscribers.Add(request);
    UpdateSubscription();
    auto* reply = new CMessage(RUN_SUBSCRIBE, request);
    reply->Write(m_id);
    WriteCompetitors(*reply);
    WriteAnnouncements(*reply);
    return reply;
}

void CRMRun::Unsubscribe(CMessage& request)
{
    if (m_subscribers.Remove(request) && !m_subscribers.Exists())
        UpdateSubscription();
}

void CRMRun::RemoveClient(uint16_t moduleId, uint32_t kernelId, int64_t computerId)
{
    // An address that was not subscribed returns false, so the departure of an unrelated client
    // leaves the containers alone.
    if (m_subscribers.RemoveByAddress(moduleId, kernelId, computerId) && !m_subscribers.Exists())
        UpdateSubscription();
}

}  // namespace ravelo
