#pragma once
// Times and dates in local time and the user's locale, as the pickers show them.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QDateTimeEdit;

namespace ravelo {

// strftime's format over the local time of the seconds since 1970.
std::string FormatLocalTime(const char* format, int64_t seconds);
int LocalYear(int64_t seconds);
// The date in the user's locale's short form ("%x"): the one form dates take on the console's
// screens, in lists and headers and in the short date pickers alike.
std::string LocalShortDate(int64_t seconds);
// A date picker showing its date in that same form.
void ShowShortDates(QDateTimeEdit& picker);
// A strftime date format as a Qt display format that writes the same text (numbers, month and
// day names of the C locale); what it cannot say (a time) is dropped.
std::string QtDateFormat(std::string_view strftimeFormat);
// Whether times of day are written on a 12-hour clock: the user's locale unless a test sets
// another reader (null: the locale again).
void SetTwelveHourClockReader(std::function<bool()> reader);
bool UsesTwelveHourClock();

}  // namespace ravelo
