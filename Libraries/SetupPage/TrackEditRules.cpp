/*
 * Turns the text and choices of the timeline and section editors into stored values and back,
 * without keeping anything between calls. Lengths pass through a factor that depends on the
 * track's unit, time-outs are typed in seconds and held in microseconds, and both are read by
 * ReadWholeNumber. New ids are worked out from those in use, so one must be stored before the next
 * is asked for.
 */
#include "Libraries/SetupPage/TrackEditRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "framework/data/BaseSection.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"

namespace ravelo {

namespace {

constexpr double kInchesPerMile = 63360.0;
constexpr double kCentimetresPerKilometre = 100000.0;
constexpr double kLeastLength = 0.000001;
constexpr int64_t kMicrosecondsPerSecond = 1000000;

// The leading digits of a text as a whole number; 0 without digits.
int64_t ReadWholeNumber(const std::string& text)
{
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        // Stops before a further digit could overflow; the large value reached so far is returned,
        // which IsTimeoutInRange still refuses.
        if (value > (INT64_MAX - 9) / 10)
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

double GetLengthFactor(const CBaseTrack* track)
{
    return track != nullptr && track->IsMiles() ? kInchesPerMile : kCentimetresPerKilometre;
}

const char* GetLengthUnitKey(const CBaseTrack* track)
{
    return track != nullptr && track->IsMiles() ? "lgLabel_Inches" : "lgLabel_Centimeters";
}

std::string FormatSmallLength(double length, double factor)
{
    char text[64];
    std::snprintf(text, sizeof text, "%0.0lf", length * factor);
    return text;
}

double ParseSmallLength(const std::string& text, double factor)
{
    // Only leading digits count, so "2500.9" reads as 2500, which is 0.025 km at 100000
    // centimetres per kilometre.
    return static_cast<double>(ReadWholeNumber(text)) / factor;
}

uint32_t GetNewTimelineKind(int typeIndex, bool inPits)
{
    switch (typeIndex) {
    case 1:
        return inPits ? 4 : 1;
    case 2:
        return 5;
    case 3:
        return 6;
    default:
        return 10;
    }
}

uint32_t GetNewTimelineId(const CBaseTrack& track, uint32_t kind)
{
    for (uint32_t n = 1; n <= 254; ++n)
        if (track.GetTimeline(MakeTimelineId(kind, n)) == nullptr)
            return MakeTimelineId(kind, n);
    return MakeTimelineId(kind, 255);
}

std::optional<uint8_t> GetNewSectionUniqueId(const std::vector<uint8_t>& usedIds)
{
    // Gaps are left alone until 255 is taken: 1, 2 and 7 give 8, while 1 and 255 give 2.
    const int highest = usedIds.empty() ? 0 : *std::max_element(usedIds.begin(), usedIds.end());
    if (highest < 255)
        return static_cast<uint8_t>(highest + 1);
    for (int id = 1; id <= 255; ++id)
        if (std::find(usedIds.begin(), usedIds.end(), static_cast<uint8_t>(id)) == usedIds.end())
            return static_cast<uint8_t>(id);
    return std::nullopt;
}

std::optional<double> GetSectionLength(const CBaseTimeline& entry, const CBaseTimeline& exit, double trackLength)
{
    const bool entryInPits = (entry.m_flags & CBaseTimeline::kFlagInPit) != 0;
    const bool exitInPits = (exit.m_flags & CBaseTimeline::kFlagInPit) != 0;
    if (entryInPits != exitInPits)
        return std::nullopt;
    double d = std::fabs(entry.m_distanceFromSf - exit.m_distanceFromSf);
    // An exit earlier in the order lies beyond the finish line. On a track of 5.0, from 4.2 to
    // 0.3, the difference of 3.9 becomes 1.1.
    if (exit.m_order < entry.m_order)
        d = trackLength - d;
    if (d < kLeastLength)
        return std::nullopt;
    return d;
}

bool IsTimeoutInRange(const std::string& text) { return ReadWholeNumber(text) <= kMaximumTimeoutSeconds; }

int64_t ParseTimeoutSeconds(const std::string& text)
{
    // The limit keeps the multiplication below within 64 bits; "90" gives 90000000.
    const int64_t seconds = std::min<int64_t>(ReadWholeNumber(text), INT64_MAX / kMicrosecondsPerSecond);
    return seconds == 0 ? CBaseSection::kNoTime : seconds * kMicrosecondsPerSecond;
}

std::string FormatTimeoutSeconds(int64_t microseconds)
{
    if (microseconds == CBaseSection::kNoTime)
        return "0";
    return std::to_string(microseconds / kMicrosecondsPerSecond);
}

bool SectionChangeRebuildsViews(uint8_t oldFlags, uint8_t newFlags, bool workingCopy)
{
    // The exclusive or leaves only the flags that differ, so a flag set both before and after does
    // not count.
    return !workingCopy && ((oldFlags ^ newFlags) & CBaseSection::kFlagWithTrack) != 0;
}

}  // namespace ravelo
