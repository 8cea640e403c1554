#pragma once
// The time text of the feeds, used by every Strevon time field and by the
// RIS feed, and the time-of-day rule that the multiloop times share.
//
// Thread: any; no state.

#include <cstdint>
#include <string>

namespace ravelo {

// value in µs. A value of 51 days or more is an absolute time and gives its
// time of day; a smaller one is a duration and stays as it is.
int64_t FeedTimeOfDay(int64_t value);

// value in µs. The no-value marker counts as 0; values of 51 days and more
// are cut to their time of day; hours are not cut below that. Not compact:
// "hh:mm:ss"; compact drops zero hours ("m:ss") and zero minutes ("s").
// decimals 1 to 4 append that many truncated fraction digits, any other
// number none. A negative value gives "-" and the text of its magnitude.
std::string FormatFeedTime(int64_t value, bool compact, int decimals);

}  // namespace ravelo
