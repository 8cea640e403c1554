#pragma once
// Times and dates in local time and the user's locale, as the pickers show them.
#include <cstdint>
#include <functional>
#include <string>

namespace ravelo {

// strftime's format over the local time of the seconds since 1970.
std::string FormatLocalTime(const char* format, uint32_t seconds);
int LocalYear(uint32_t seconds);
// Whether times of day are written on a 12-hour clock: the user's locale unless a test sets
// another reader (null: the locale again).
void SetTwelveHourClockReader(std::function<bool()> reader);
bool UsesTwelveHourClock();

}  // namespace ravelo
