#pragma once
// A console-side track with timelines read in as the data module sends them.

#include <cstdint>

#include "framework/data/BaseTimeline.h"
#include "framework/data/DataMessages.h"
#include "framework/data/Track.h"
#include "framework/kernel/Message.h"

namespace ravelo::test {

inline void AddTimeline(CTrack& track, uint32_t id, uint8_t flags, uint8_t order, double distance = 0.0)
{
    CBaseTimeline t;
    t.m_id = id;
    t.m_flags = flags;
    t.m_order = order;
    t.m_distanceFromSf = distance;
    CMessage message(DATA_FULL_SET, 0, 0, 0);
    t.Serialize(message, false);
    message.Rewind();
    track.ReadTimeline(message);
}

}  // namespace ravelo::test
