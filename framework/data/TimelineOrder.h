#pragma once
// The check of a track's timeline roles (one lap counter on the track, the pit lane's counter,
// PitIn and PitOut with their track markers) and the lap-sequence positions that follow from
// them. The check copies the timelines and holds no pointers; its owner writes the orders and
// positions back: the consoles' setup page and timelines dialog, and the data manager when it
// loads a track, since the stored timelines hold no positions.

#include <cstdint>
#include <vector>

namespace ravelo {

class CBaseTimeline;

enum class ReorderStatus : uint8_t {
    Ok = 0,
    Unknown = 1,
    TrackLapCountersCount = 2,
    NoFirstAfterPitOut = 3,
    FirstAfterPitOutCount = 4,
    NoLastBeforePitIn = 5,
    LastBeforePitInCount = 6,
    DoubleAllocation = 7,
    PitsLapCountersCount = 8,
    PitsPitInCount = 9,
    PitsFirst = 10,
    PitsPitOutCount = 11,
    PitsLast = 12,
    PitsOrder = 13,
};

struct TimelineOrderEntry {
    static constexpr uint8_t kNoPosition = 255;

    uint32_t id = 0;
    uint8_t lapCounter = 0;
    uint8_t inPits = 0;
    uint8_t pitIn = 0;
    uint8_t pitOut = 0;
    uint8_t firstAfterPitOut = 0;
    uint8_t lastBeforePitIn = 0;
    uint8_t order = 0;
    uint8_t sequencePosition = kNoPosition;

    static TimelineOrderEntry FromTimeline(const CBaseTimeline& timeline);
};

class CTimelineOrder {
public:
    // A track's timelines in any order: the track list and the pit list, each by its orders.
    void BuildFromTimelines(const std::vector<const CBaseTimeline*>& timelines);
    // The two lists in the wanted order; a null entry ends a list. Orders are renumbered: the
    // track list from 0, the pit list behind it.
    void BuildFromLists(const std::vector<const CBaseTimeline*>& trackTimelines,
                        const std::vector<const CBaseTimeline*>& pitTimelines);
    // The first broken rule, or Ok; changes nothing.
    ReorderStatus Check() const;
    // The lap sequence and its positions; only after Check gave Ok.
    void Reorder();
    // Whether the roles of the timeline differ from those in the sequence (the in-pits flag is
    // not a role); false for a timeline not in it.
    bool RoleChanged(const CBaseTimeline& timeline) const;

    std::vector<TimelineOrderEntry> trackEntries;
    std::vector<TimelineOrderEntry> pitEntries;
    std::vector<TimelineOrderEntry> sequence;
};

}  // namespace ravelo
