#pragma once
// The buffer forms of tracks, timelines, sections, events and competitors as the hex payloads
// of the client program's steps.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseTrack.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/TTBuffer.h"
#include "tests/support/BufferBytes.h"

namespace ravelo::test::records {

template <class T>
std::string FormHex(T& object)
{
    CTTBuffer buffer(64);
    object.Serialize(buffer, false);
    return Hex(BytesOf(buffer));
}

inline std::string U32Hex(uint32_t value)
{
    CTTBuffer buffer(4);
    buffer.Write(value);
    return Hex(BytesOf(buffer));
}

inline std::string TrackHex(const std::string& name, uint8_t flags = 0, uint32_t separation = 20, uint32_t timeout = 0)
{
    CBaseTrack track;
    track.m_name = name;
    track.m_flags = flags;
    track.m_photocellSeparation = separation;
    track.m_photocellTimeout = timeout;
    return FormHex(track);
}

// A lap counter.
inline std::string TimelineHex(uint32_t id, uint8_t order)
{
    CBaseTimeline timeline;
    timeline.m_id = id;
    timeline.m_order = order;
    timeline.m_flags = CBaseTimeline::kFlagLapCounter;
    timeline.m_name = "T" + std::to_string(id);
    return FormHex(timeline);
}

inline std::string SectionHex(uint8_t id, uint32_t entry, uint32_t exit, uint8_t order)
{
    CBaseSection section;
    section.m_uniqueId = id;
    section.m_entryTimelineId = entry;
    section.m_exitTimelineId = exit;
    section.m_order = order;
    return FormHex(section);
}

inline std::string EventHex(uint32_t id, const std::string& name, uint8_t flags, uint32_t parent, uint32_t track)
{
    CBaseEvent event;
    event.m_id = id;
    event.m_name = name;
    event.m_flags = flags;
    event.m_parentId = parent;
    event.m_trackId = track;
    event.m_textLines.assign(5, "");
    return FormHex(event);
}

// A competitor with one transponder, its additional fields empty.
inline CBaseCompetitor Competitor(const std::string& number, const std::string& registration, uint32_t transponder)
{
    CBaseCompetitor c;
    c.m_number = number;
    c.m_registration = registration;
    c.m_transponders = {transponder};
    c.m_additional.assign(10, "");
    return c;
}

// The owner's competitor list: owner, count, the competitors.
inline std::string CompetitorsHex(uint32_t owner, std::vector<CBaseCompetitor> competitors)
{
    CTTBuffer buffer(64);
    buffer.Write(owner).Write(static_cast<uint32_t>(competitors.size()));
    for (CBaseCompetitor& c : competitors)
        c.Serialize(buffer, false);
    return Hex(BytesOf(buffer));
}

inline std::string CompetitorsHex(uint32_t owner, const std::string& number, const std::string& registration,
                                  uint32_t transponder)
{
    return CompetitorsHex(owner, {Competitor(number, registration, transponder)});
}

// Module 3's raw passings (80): the word clients pass over, the count, each passing on the
// start/finish line (0x0101) at its time of day, ids counting on from idsAfter + 1.
inline std::string DecoderPassingsHex(const std::vector<std::pair<uint32_t, int64_t>>& passings, uint32_t idsAfter = 0)
{
    CTTBuffer buffer(64);
    buffer.Write(uint32_t{0}).Write(static_cast<uint32_t>(passings.size()));
    uint32_t id = idsAfter;
    for (const auto& [transponder, timeOfDay] : passings) {
        CBasePassing passing(++id);
        passing.m_transponder = transponder;
        passing.m_timelineId = 0x0101;
        passing.SetTime(timeOfDay);
        passing.Serialize(buffer, false);
    }
    return Hex(BytesOf(buffer));
}

// A transponder number as the views and feeds print it.
inline std::string TransponderText(uint32_t transponder)
{
    char text[32] = {};
    FormatTransponderNumber(text, sizeof text, transponder);
    return text;
}

}  // namespace ravelo::test::records
