#pragma once
// The decisions of the timeline and section editors without a window: the small display unit,
// the ids of new timelines and sections, a section's length from its timelines, and the stop
// time-out in seconds.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ravelo {

class CBaseTimeline;
class CBaseTrack;

// Inches per mile for a track in miles, else centimetres per kilometre (also without a track).
double GetLengthFactor(const CBaseTrack* track);
// "lgLabel_Inches" or "lgLabel_Centimeters".
const char* GetLengthUnitKey(const CBaseTrack* track);
// A length in the track's unit as the editors show it: whole small units.
std::string FormatSmallLength(double length, double factor);
// Typed small units back to the track's unit; text that is no number reads as 0.
double ParseSmallLength(const std::string& text, double factor);

// The kind of a new timeline from the editor's type index (1 lap counter, 2 PitIn, 3 PitOut, else
// normal).
uint32_t GetNewTimelineKind(int typeIndex, bool inPits);
// kind x 256 + the lowest number 1 to 254 the track does not use, else 255.
uint32_t GetNewTimelineId(const CBaseTrack& track, uint32_t kind);

// The unique id of a new section: one above the highest while that fits, else the lowest free
// from 1; none when all 255 are used.
std::optional<uint8_t> GetNewSectionUniqueId(const std::vector<uint8_t>& usedIds);

// The length between two timelines on the same side, over the finish line when the exit comes
// first; none when the sides differ or the length is (nearly) 0.
std::optional<double> GetSectionLength(const CBaseTimeline& entry, const CBaseTimeline& exit, double trackLength);

// Stop time-out: typed whole seconds to microseconds (0 is no time-out) and back ("0" for none).
// The longest time-out a section takes, in seconds: what a signed 32-bit count holds.
constexpr int64_t kMaximumTimeoutSeconds = 2147483647;
// Whether the typed time-out is one a section can hold.
bool IsTimeoutInRange(const std::string& text);
int64_t ParseTimeoutSeconds(const std::string& text);
std::string FormatTimeoutSeconds(int64_t microseconds);

// Whether a change of an existing section's flags makes the result views be built again.
bool SectionChangeRebuildsViews(uint8_t oldFlags, uint8_t newFlags, bool workingCopy);

}  // namespace ravelo
