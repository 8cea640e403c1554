#pragma once
// The check of a track's timeline roles (one lap counter on the track, the pit lane's counter,
// PitIn and PitOut with their track markers) and the lap-sequence positions that follow from
// them. The checker copies the timelines and holds no pointers; its owner writes the orders and
// positions back.

#include <cstdint>
#include <string>
#include <vector>

namespace ravelo {

class CBaseTimeline;
class CData;
class CTrack;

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

// The status text of a code; empty for 0 and for codes without a text.
std::string GetReorderStatusText(ReorderStatus status);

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

class CTimelineOrderChecker {
public:
    // Empties the checker for a null track. The track's walk cursor moves.
    void Build(CTrack* track);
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

    // Each timeline of the sequence that the track still holds takes its order and lap position;
    // the timeline changes are sent and the track's order mark becomes `ordered`.
    void WriteBack(CData& data, CTrack& track, bool ordered) const;

    std::vector<TimelineOrderEntry> trackEntries;
    std::vector<TimelineOrderEntry> pitEntries;
    std::vector<TimelineOrderEntry> sequence;
};

}  // namespace ravelo
