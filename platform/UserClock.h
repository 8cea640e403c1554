#pragma once

namespace ravelo::platform {

// Whether the user's locale (platform::UserLocale) writes times of day on a 12-hour clock: its
// time format ("%r", "%I" or "%l" in nl_langinfo's T_FMT) says so. The process locale plays no
// part.
//
// Threads: any.
bool UserUsesTwelveHourClock();

}  // namespace ravelo::platform
