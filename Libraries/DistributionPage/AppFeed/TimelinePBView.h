#pragma once
// The timelines of a track as one TimelineView; n6_loop_id is 0xFFFFFFFF, as no decoder record
// of the decoder manager serves a timeline as an N6 loop.
//
// Thread: that of its base (BasePBView.h) and of the decoder-manager client.

#include <cstdint>
#include <vector>

#include "Libraries/DistributionPage/AppFeed/BasePBView.h"
#include "RaveloViewTimeline.pb.h"

namespace ravelo {

class CBaseTimeline;
class CBaseTrack;
class CDMComm;

class TimelinePBView : public BasePBView {
public:
    static constexpr uint32_t kNoN6Loop = 0xFFFFFFFF;

    explicit TimelinePBView(CDMComm* decoders);

    // The timeline of the track, or every timeline of it in track order for null.
    std::vector<uint8_t> BuildTimelines(CBaseTrack& track, CBaseTimeline* timeline);
    void FillTimelineRow(CBaseTrack& track, const CBaseTimeline& timeline, RaveloViewTimeline::TimelineViewRow* out);

private:
    uint32_t N6LoopOf(uint32_t timelineId);

    [[maybe_unused]] CDMComm* m_decoders;  // not owned; may be null
};

}  // namespace ravelo
