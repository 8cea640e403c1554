/*
 * Turns the timelines of a track into one serialized TimelineView envelope. BuildTimelines takes
 * either the one timeline it is given or the track's own list and passes each to FillTimelineRow,
 * which copies the fields and splits the flag byte into separate booleans. No decoder is asked:
 * the loop id of a row is the constant kNoN6Loop.
 */
#include "Libraries/DistributionPage/AppFeed/TimelinePBView.h"

#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"

namespace ravelo {

namespace {

// Bit 6 of the flag byte: flags of 0x41 contain it, flags of 0x3F do not.
constexpr uint8_t kFlagBlendLine = 0x40;

}  // namespace

TimelinePBView::TimelinePBView(CDMComm* decoders) : BasePBView(nullptr, ""), m_decoders(decoders) {}

std::vector<uint8_t> TimelinePBView::BuildTimelines(CBaseTrack& track, CBaseTimeline* timeline)
{
    RaveloViews::View envelope;
    RaveloViewTimeline::TimelineView* view = envelope.mutable_timeline_view();
    if (timeline != nullptr) {
        FillTimelineRow(track, *timeline, view->add_timeline_view_row());
    } else {
        // GetNextTimeline takes no position, so the track itself keeps it; another walk of the
        // same track must not start inside this loop. A track without timelines gives a view with
        // no rows.
        for (CBaseTimeline* t = track.GetFirstTimeline(); t != nullptr; t = track.GetNextTimeline())
            FillTimelineRow(track, *t, view->add_timeline_view_row());
    }
    return Serialize(envelope);
}

void TimelinePBView::FillTimelineRow(CBaseTrack& track, const CBaseTimeline& timeline,
                                     RaveloViewTimeline::TimelineViewRow* out)
{
    const uint8_t flags = timeline.m_flags;
    out->set_timeline_id(timeline.m_id);
    out->set_track_id(track.m_id);
    out->set_name(ValidText(timeline.m_name, "a timeline's name"));
    out->set_short_name(ValidText(timeline.m_shortName, "a timeline's short name"));
    out->set_track_order(timeline.m_order);
    out->set_distance_from_start_finish(timeline.m_distanceFromSf);
    // The unit is only a label for the row; the distance above goes out as stored, without
    // conversion.
    out->set_length_unit(track.IsMiles() ? RaveloBaseEnums::LU_MILE : RaveloBaseEnums::LU_KILOMETER);
    out->set_in_pit((flags & CBaseTimeline::kFlagInPit) != 0);
    out->set_is_lap_counter((flags & CBaseTimeline::kFlagLapCounter) != 0);
    out->set_is_pit_counter((flags & CBaseTimeline::kFlagPitCounter) != 0);
    out->set_is_pit_in((flags & CBaseTimeline::kFlagPitIn) != 0);
    out->set_is_pit_out((flags & CBaseTimeline::kFlagPitOut) != 0);
    out->set_is_first_after_pit_out((flags & CBaseTimeline::kFlagFirstAfterPitOut) != 0);
    out->set_is_blend_line((flags & kFlagBlendLine) != 0);
    out->set_n6_loop_id(N6LoopOf(timeline.m_id));
}

uint32_t TimelinePBView::N6LoopOf(uint32_t /*timelineId*/)
{
    // The decoder manager's records carry no N6 loop: no decoder serves a timeline as one.
    return kNoN6Loop;
}

}  // namespace ravelo
