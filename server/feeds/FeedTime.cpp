/*
 * Turns microsecond values into the feeds' time texts. FormatFeedTime settles the marker and the
 * sign first, then cuts absolute times to the time of day, and adds the fraction last.
 */
#include "server/feeds/FeedTime.h"

#include <cstdio>

namespace ravelo {

namespace {

constexpr int64_t kNoTime = 0x7FFFFFFFFFFFFFFF;
constexpr int64_t kAbsoluteFrom = 4406400000000;  // 51 days
constexpr int64_t kDay = 86400000000;
constexpr int64_t kSecond = 1000000;

// Expects 0 to 999999. Division truncates and the padding keeps leading zeros: 5999 with three
// decimals gives ".005".
std::string Fraction(int64_t micros, int decimals)
{
    char text[16];
    switch (decimals) {
    case 1:
        std::snprintf(text, sizeof text, ".%d", static_cast<int>(micros / 100000));
        break;
    case 2:
        std::snprintf(text, sizeof text, ".%02d", static_cast<int>(micros / 10000));
        break;
    case 3:
        std::snprintf(text, sizeof text, ".%03d", static_cast<int>(micros / 1000));
        break;
    case 4:
        std::snprintf(text, sizeof text, ".%04d", static_cast<int>(micros / 100));
        break;
    default:
        return {};
    }
    return text;
}

}  // namespace

int64_t FeedTimeOfDay(int64_t value) { return value >= kAbsoluteFrom ? value % kDay : value; }

std::string FormatFeedTime(int64_t value, bool compact, int decimals)
{
    if (value == kNoTime)
        value = 0;
    // The lowest 64-bit value has no positive counterpart, and the next one would negate to the
    // no-value marker and print as zero; both are held one below the marker.
    if (value < 0)
        return "-" + FormatFeedTime(value <= -kNoTime ? kNoTime - 1 : -value, compact, decimals);
    value = FeedTimeOfDay(value);
    const int64_t wholeSeconds = value / kSecond;
    const int64_t seconds = wholeSeconds % 60;
    const int64_t minutes = (value / 60000000) % 60;
    const int64_t hours = value / 3600000000;
    char whole[40];
    // 65250000 with two decimals gives "00:01:05.25", or "1:05.25" when compact.
    if (!compact || hours != 0)
        std::snprintf(whole, sizeof whole, "%02lld:%02lld:%02lld", static_cast<long long>(hours),
                      static_cast<long long>(minutes), static_cast<long long>(seconds));
    else if (minutes != 0)
        std::snprintf(whole, sizeof whole, "%lld:%02lld", static_cast<long long>(minutes),
                      static_cast<long long>(seconds));
    else
        std::snprintf(whole, sizeof whole, "%lld", static_cast<long long>(seconds));
    return whole + Fraction(value - wholeSeconds * kSecond, decimals);
}

}  // namespace ravelo
