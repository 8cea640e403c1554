#pragma once
// Texts of microsecond times.

#include <cstddef>
#include <cstdint>

namespace ravelo {

// Writes time (µs) as "h:mm:ss", or in compact form without leading zero
// parts ("m:ss", "s"), or with totalSeconds as the whole number of seconds
// (no sign), each followed by decimals (0 to 4) truncated fraction digits.
// Times of 51 days and more are cut to their time of day; the no-value
// marker 0x7FFFFFFFFFFFFFFF gives "". At most size - 1 characters and a zero
// are written. Returns buffer, or nullptr (buffer untouched) for decimals
// above 4.
char* FormatTime(char* buffer, size_t size, int64_t time, bool compact, uint32_t decimals, bool totalSeconds);

// Every buffer form below writes at most size - 1 units and a zero (nothing
// for a size of 0) without splitting a character, and returns buffer. The
// UTF-16 forms give the same text as their 8-bit forms.

// FormatTime as UTF-16; for decimals above 4 an empty text and nullptr.
char16_t* FormatTimeW(char16_t* buffer, size_t size, int64_t time, bool compact, uint32_t decimals, bool totalSeconds);

// Gap values: 0, 0x7FFFFFFFFFFFFFFF and 0x0000FFFFFFFFFFFF are no gap (""); from
// 2^48 up the top 16 bits count laps ("2 Laps", with the language texts of
// "lgLabel_Lap" and "lgLabel_Laps"); anything else is a time difference in µs,
// "-" and FormatTime of the magnitude when negative, else FormatTime with "+"
// in front when plus is set. Decimals above 4 give "".
char* FormatTimeDiff(char* buffer, size_t size, int64_t gap, bool plus, bool compact, uint32_t decimals);
char16_t* FormatTimeDiffW(char16_t* buffer, size_t size, int64_t gap, bool plus, bool compact, uint32_t decimals);

// µs of "h:mm:ss.fff", else "m:ss.fff", else "ss.fff". The fraction field is
// read as milliseconds (up to four digits: "1:23.4" is 83.004 s), so texts
// carry three fraction digits. A text without a fraction yields only its first
// number (up to two digits) as seconds: append ".000" to such texts first.
int64_t ParseTime(const char* text);

// µs of whole seconds optionally followed by '.' and up to six fraction
// digits ("2.5" 2500000, "0.05" 50000); further digits are ignored, a leading
// '-' makes the whole value negative, a text without digits gives 0, one out
// of the µs range the no-value marker.
int64_t ParseSecondsText(const char* text);

// "year-mm-dd" of the UTC date of a time in µs since 1970.
char* FormatDate(char* buffer, size_t size, int64_t time);
// µs since 1970 of local midnight (the zone decides daylight saving time) of
// the date "year-month-day" (out-of-range months and days carry over as the C
// library's mktime does); 0 when the text does not hold three numbers or the
// date cannot be represented.
int64_t ParseDate(const char* text);
// The local date of DDMMYYYY (day x 1000000 + month x 10000 + year) in the
// locale's date form ("%x"); 1, or 0 (and "") when it is no calendar date.
int FormatDateNumber(char* buffer, size_t size, uint32_t dateNumber);

// strftime of seconds since 1970, in UTC when utc is set, else in local time.
// The package clock already runs in local time: its seconds are formatted
// with utc set to show the local date and time, and so "%Z" and "%z" (and
// the "%c" forms that hold them) name the local zone, not UTC.
char* FormatDateTime(char* buffer, size_t size, const char* format, int64_t seconds, bool utc);
char16_t* FormatDateTimeW(char16_t* buffer, size_t size, const char16_t* format, int64_t seconds, bool utc);
// FormatDateTime in the user's locale (platform::UserLocale): month and day names and the "%x"
// and "%c" forms follow the user, while the process locale, and with it every number text,
// stays "C".
char* FormatUserDateTime(char* buffer, size_t size, const char* format, int64_t seconds, bool utc);
// FormatDateTime of GetCurrentTimeSeconds.
char* FormatCurrentTime(char* buffer, size_t size, const char* format, bool utc);
char16_t* FormatCurrentTimeW(char16_t* buffer, size_t size, const char16_t* format, bool utc);

// The package clock (CPackage::GetCurrentTime of g_pPackage): local time since
// 1970 in µs, seconds and whole days. Without a package the system clock.
int64_t GetCurrentTimeMicros();
// Test hook: while a source is set, GetCurrentTimeMicros (and the seconds and
// days from it) reads it instead of the package clock; null restores the clock.
using CurrentTimeSource = int64_t (*)();
void SetCurrentTimeSourceForTests(CurrentTimeSource source);
int64_t GetCurrentTimeSeconds();
int64_t GetCurrentDayNumber();
// The package's zone bias (UTC = local + bias), in µs and seconds.
int64_t GetTimeZoneBiasMicros();
int64_t GetTimeZoneBiasSeconds();

}  // namespace ravelo
