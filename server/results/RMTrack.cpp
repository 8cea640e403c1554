/*
 * Relays changes of a track and its children and brings the results of the runs on it up to date.
 * Values saved in the two before-hooks are compared in the modified-hooks to choose the reaction.
 * Changed measures only mark runs through ScheduleRunsOnTrack, while a changed layout recalculates
 * them at once through RecalculateRunsOnTrack. Where clients must be reset, ResetIfTrackInUse runs
 * after the relay and before the recalculation.
 */
#include "server/results/RMTrack.h"

#include <vector>

#include "framework/data/Data.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/Message.h"
#include "server/results/RMRelay.h"
#include "server/results/RMRun.h"

namespace ravelo {

CRMTrack::CRMTrack(CBaseModule* module, CData* data) : CTrack(module, data) {}

void CRMTrack::OnAdded(int ctx1, int ctx2)
{
    RelayToClients(m_module, TRACK_ADD, false, ctx1, ctx2, [this](CMessage& m) { Serialize(m, false); });
}

void CRMTrack::OnBeforeModify()
{
    // Only these three values are kept, since a modification that leaves them equal is relayed but
    // touches no run.
    m_lengthBefore = GetLength();
    m_separationBefore = GetPhotocellSeparation();
    m_timeoutBefore = GetPhotocellTimeout();
}

void CRMTrack::OnModified(int ctx1, int ctx2)
{
    RelayToClients(m_module, TRACK_MODIFY, false, ctx1, ctx2, [this](CMessage& m) { Serialize(m, false); });
    if (GetLength() != m_lengthBefore || GetPhotocellSeparation() != m_separationBefore ||
        GetPhotocellTimeout() != m_timeoutBefore)
        ScheduleRunsOnTrack();
}

void CRMTrack::ScheduleRunsOnTrack()
{
    CData& data = *m_data;
    for (CBaseRun* run = data.GetFirstRun(); run != nullptr; run = data.GetNextRun()) {
        // Compared by address: the run must refer to this very track object.
        if (run->GetTrack() != this)
            continue;
        // The data holds CBaseRun pointers; only a CRMRun can be scheduled, and other kinds are
        // passed over.
        if (auto* held = dynamic_cast<CRMRun*>(run))
            held->ScheduleRecalculation();
    }
}

void CRMTrack::RecalculateRunsOnTrack()
{
    // Ids first: a recalculation tells observers, which may walk the runs themselves.
    CData& data = *m_data;
    std::vector<uint32_t> ids;
    for (CBaseRun* run = data.GetFirstRun(); run != nullptr; run = data.GetNextRun())
        if (run->GetTrack() == this)
            ids.push_back(run->m_id);
    // Each run is looked up again, since an earlier recalculation may have changed the set; a null
    // result stays null through the cast and is skipped.
    for (uint32_t id : ids)
        if (auto* held = dynamic_cast<CRMRun*>(data.GetRun(id)))
            held->RecalculateForTrackChange();
}

void CRMTrack::ResetIfTrackInUse()
{
    CData& data = *m_data;
    bool watched = false;
    // Stops at the first watched run, because one is enough to reset the clients.
    for (CBaseRun* run = data.GetFirstRun(); run != nullptr && !watched; run = data.GetNextRun())
        watched = run->GetTrack() == this && run->CResultsSubject::GetObserverCount() > 0;
    if (watched)
        ResetAllClients(m_module);
}

void CRMTrack::RelayChild(uint16_t type, CTTObject& child, int ctx1, int ctx2)
{
    // The child is written whole for deletions too, unlike ranges and competitors, which are
    // deleted by index or id.
    RelayToClients(m_module, type, true, ctx1, ctx2, [&](CMessage& m) {
        m.Write(m_id);
        child.Serialize(m, false);
    });
}

void CRMTrack::OnTimelineAdded(CTimeline* timeline, int ctx1, int ctx2)
{
    RelayChild(TIMELINE_ADD, *timeline, ctx1, ctx2);
    ResetIfTrackInUse();
    RecalculateRunsOnTrack();
}

void CRMTrack::OnTimelineModified(CTimeline* timeline, int ctx1, int ctx2)
{
    // No reset here, unlike for an added or deleted timeline.
    RelayChild(TIMELINE_MODIFY, *timeline, ctx1, ctx2);
    // Its flags place the sections in the course or the pit list.
    RecalculateRunsOnTrack();
}

void CRMTrack::OnTimelineDeleted(CTimeline* timeline, int ctx1, int ctx2)
{
    // Still alive here, but no longer the track's: the tables let go of it now, after the clients
    // that are reset have gone, so that they hear nothing more of the old layout.
    RelayChild(TIMELINE_DELETE, *timeline, ctx1, ctx2);
    ResetIfTrackInUse();
    RecalculateRunsOnTrack();
}

void CRMTrack::OnSectionAdded(CSection* section, int ctx1, int ctx2)
{
    RelayChild(SECTION_ADD, *section, ctx1, ctx2);
    ResetIfTrackInUse();
    RecalculateRunsOnTrack();
}

void CRMTrack::OnBeforeSectionModify(CSection* section, int, int)
{
    // One set of fields serves whichever section is being changed, so this hook and
    // OnSectionModified must run as a pair for the same section, with no other section in between.
    m_entryBefore = section->m_entryTimelineId;
    m_exitBefore = section->m_exitTimelineId;
    m_sectionLengthBefore = section->m_length;
}

void CRMTrack::OnSectionModified(CSection* section, int ctx1, int ctx2)
{
    RelayChild(SECTION_MODIFY, *section, ctx1, ctx2);
    // Ends and length are judged separately. An entry moved from timeline 5 to 6 resets and
    // recalculates at once; a length changed from 120 to 125 only marks the runs; a change of both
    // does both, in that order.
    if (section->m_entryTimelineId != m_entryBefore || section->m_exitTimelineId != m_exitBefore) {
        ResetIfTrackInUse();
        RecalculateRunsOnTrack();
    }
    // Section speeds follow the length: the results of the runs are calculated and sent anew.
    if (section->m_length != m_sectionLengthBefore)
        ScheduleRunsOnTrack();
}

void CRMTrack::OnSectionDeleted(CSection* section, int ctx1, int ctx2)
{
    RelayChild(SECTION_DELETE, *section, ctx1, ctx2);
    ResetIfTrackInUse();
    RecalculateRunsOnTrack();
}

void CRMTrack::OnTrackRecordAdded(CTrackRecord* record, int ctx1, int ctx2)
{
    // Track records are only relayed: no run is recalculated and no client reset.
    RelayChild(TRACK_RECORD_ADD, *record, ctx1, ctx2);
}

void CRMTrack::OnTrackRecordModified(CTrackRecord* record, int ctx1, int ctx2)
{
    RelayChild(TRACK_RECORD_MODIFY, *record, ctx1, ctx2);
}

void CRMTrack::OnTrackRecordDeleted(CTrackRecord* record, int ctx1, int ctx2)
{
    RelayChild(TRACK_RECORD_DELETE, *record, ctx1, ctx2);
}

}  // namespace ravelo
