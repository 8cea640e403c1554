/*
 * Turns check results into texts and connects the order check to a live track. Build collects the
 * track's timelines and hands them to the base class, which fills the sequence; WriteBack then
 * copies the orders and positions from that sequence into the track and commits them. Build has to
 * run before WriteBack, as an empty sequence changes no timeline.
 */
#include "Libraries/SetupPage/TimelineOrderChecker.h"

#include <iterator>

#include "Libraries/SetupPage/SetupPageTexts.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/Data.h"
#include "framework/data/Track.h"

namespace ravelo {

std::string GetReorderStatusText(ReorderStatus status)
{
    // The numeric status code is the index here, so the entries have to stay in the order of the
    // enum. Code 0 has no text, and codes from 14 upwards fall to the range check below.
    static constexpr const char* kKeys[] = {
        nullptr,
        "lgobsLabel_ReorderStatus_Unknown",
        "lgobsLabel_ReorderStatus_TrackLapCountersCount",
        "lgobsLabel_ReorderStatus_NoFirstAfterPitOut",
        "lgobsLabel_ReorderStatus_FirstAfterPitOutCount",
        "lgobsLabel_ReorderStatus_NoLastBeforePitIn",
        "lgobsLabel_ReorderStatus_LastBeforePitInCount",
        "lgobsLabel_ReorderStatus_DoubleAllocation",
        "lgobsLabel_ReorderStatus_PitsLapCountersCount",
        "lgobsLabel_ReorderStatus_PitsPitInCount",
        "lgobsLabel_ReorderStatus_PitsFirst",
        "lgobsLabel_ReorderStatus_PitsPitOutCount",
        "lgobsLabel_ReorderStatus_PitsLast",
        "lgobsLabel_ReorderStatus_PitsOrder",
    };
    const auto code = static_cast<size_t>(status);
    if (code >= std::size(kKeys) || kKeys[code] == nullptr)
        return {};
    return SetupPageText(kKeys[code]);
}

void CTimelineOrderChecker::Build(CTrack* track)
{
    if (track == nullptr) {
        trackEntries.clear();
        pitEntries.clear();
        sequence.clear();
        return;
    }
    std::vector<const CBaseTimeline*> timelines;
    for (const CBaseTimeline* t = track->GetFirstTimeline(); t != nullptr; t = track->GetNextTimeline())
        timelines.push_back(t);
    BuildFromTimelines(timelines);
}

void CTimelineOrderChecker::WriteBack(CData& data, CTrack& track, bool ordered) const
{
    for (const TimelineOrderEntry& e : sequence) {
        // The sequence holds ids and not pointers, so a timeline deleted since Build is skipped.
        const CBaseTimeline* timeline = track.FindTimeline(e.id);
        if (timeline == nullptr)
            continue;
        CModifyTimeline* copy = track.ModifyTimeline(timeline);
        copy->m_order = e.order;
        copy->m_overallOrder = e.sequencePosition;
    }
    // The timeline changes are committed before the track's mark, which has its own modify copy
    // and commit; the mark is left alone when no copy is given.
    track.CommitTimelines(0, 0);
    if (CModifyTrack* copy = data.ModifyTrack(&track)) {
        copy->m_intermediatePositions = ordered ? 1 : 0;
        data.Commit(0, 0);
    }
}

}  // namespace ravelo
