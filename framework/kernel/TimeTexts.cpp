/*
 * Turns microsecond times into texts and back, and supplies the current local clock they are often
 * used with. Formatters build their text in a local array or string, and CopyText then cuts it to
 * the caller's buffer; FormatTime alone does its own cutting. Parsers run ScanPattern over
 * ScanInt, or read digit by digit, and work in 64 bits. Calendar texts pass through DateTimeText
 * and StrftimeText. Clock readings come from GetCurrentTimeMicros, which tries a test source, then
 * g_pPackage, then the system. Apart from that source and the globals g_pPackage and g_pLanguages,
 * the code keeps no state between calls.
 */
#include "framework/kernel/TimeTexts.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <climits>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/Utf.h"
#include "platform/SystemClock.h"
#include "platform/UserLocale.h"

namespace ravelo {

namespace {

constexpr int64_t kNoTime = 0x7FFFFFFFFFFFFFFF;
constexpr int64_t kDay = 86400000000;
constexpr int64_t kFiftyOneDays = 51 * kDay;

// Appends value in decimal, zero-padded to width digits.
char* AppendNumber(char* p, char* end, uint64_t value, int width)
{
    // The largest uint64_t has 20 digits, so to_chars cannot run out of room and its end pointer
    // is valid.
    char digits[24];
    char* last = std::to_chars(digits, digits + sizeof digits, value).ptr;
    // Width is a minimum: 7 with width 2 gives "07", while 123 with width 2 makes pad negative and
    // is written in full.
    for (int pad = width - static_cast<int>(last - digits); pad > 0 && p < end; --pad)
        *p++ = '0';
    for (char* d = digits; d < last && p < end; ++d)
        *p++ = *d;
    return p;
}

}  // namespace

char* FormatTime(char* buffer, size_t size, int64_t time, bool compact, uint32_t decimals, bool totalSeconds)
{
    // Comes before the buffer is touched, and also keeps decimals a valid index into kDivisors
    // below.
    if (decimals > 4)
        return nullptr;
    if (buffer == nullptr || size == 0)
        return buffer;
    // Also provides the terminator: the copy at the end writes at most size - 1 bytes and no zero.
    // The whole of size must therefore be writable, not just the length of the text.
    std::memset(buffer, 0, size);
    if (time == kNoTime)
        return buffer;
    // 51 days and one hour becomes "1:00:00". The comparison is signed, so negative times are not
    // cut, however large their magnitude.
    if (time >= kFiftyOneDays)
        time %= kDay;

    bool negative = time < 0;
    // Unsigned magnitude: the most negative time has no positive counterpart.
    uint64_t m = negative ? 0 - static_cast<uint64_t>(time) : static_cast<uint64_t>(time);
    // 3723450000 µs gives 3 seconds, 2 minutes and 1 hour. Hours are not wrapped at 24, so 30
    // hours shows as "30:00:00".
    uint64_t seconds = (m / 1000000) % 60;
    uint64_t minutes = (m / 60000000) % 60;
    uint64_t hours = m / 3600000000ULL;

    // The longest result is 22 characters: a sign, ten digits of hours, ":mm:ss" and a point with
    // four digits. The separators are written without a bounds check and rely on this.
    char text[64];
    char* p = text;
    char* end = text + sizeof text;
    if (totalSeconds) {
        p = AppendNumber(p, end, seconds + 60 * minutes + 3600 * hours, 1);
    } else {
        if (negative)
            *p++ = '-';
        // Only the first part shown goes unpadded; those after it take two digits. In compact form
        // 3605 s is "1:00:05", 65 s is "1:05" and 5 s is "5".
        if (!compact || hours != 0) {
            p = AppendNumber(p, end, hours, 1);
            *p++ = ':';
            p = AppendNumber(p, end, minutes, 2);
            *p++ = ':';
            p = AppendNumber(p, end, seconds, 2);
        } else if (minutes != 0) {
            p = AppendNumber(p, end, minutes, 1);
            *p++ = ':';
            p = AppendNumber(p, end, seconds, 2);
        } else {
            p = AppendNumber(p, end, seconds, 1);
        }
    }
    if (decimals > 0) {
        // Indexed by decimals; entry 0 only fills the place. A fraction of 56789 µs with 2
        // decimals is 56789 / 10000 = 5, which the padding turns into ".05"; without it the text
        // would read ".5".
        static const uint64_t kDivisors[] = {1, 100000, 10000, 1000, 100};
        uint64_t fraction = m % 1000000;
        *p++ = '.';
        p = AppendNumber(p, end, fraction / kDivisors[decimals], static_cast<int>(decimals));
    }
    size_t length = static_cast<size_t>(p - text);
    if (length > size - 1)
        length = size - 1;
    std::memcpy(buffer, text, length);
    return buffer;
}

namespace {

constexpr int64_t kSecondMicros = 1000000;
// Lies directly below kLapGap, so it has to be tested for before the "less than kLapGap" branch,
// which would otherwise format it as a time.
constexpr int64_t kNoGapLow = 0x0000FFFFFFFFFFFF;
// 2^48 µs is about 3257 days; a time difference has to stay below that to be told from a lap
// count.
constexpr int64_t kLapGap = int64_t{1} << 48;

// Writes text into buffer, cut to size - 1 bytes at a character boundary.
char* CopyText(char* buffer, size_t size, std::string_view text)
{
    if (buffer == nullptr || size == 0)
        return buffer;
    const size_t n = Utf8PrefixLength(text, size - 1);
    // An empty view may hold a null pointer, which memcpy must not get even for a length of 0.
    if (n > 0)
        std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return buffer;
}

// The same for UTF-16, never splitting a surrogate pair.
char16_t* CopyText(char16_t* buffer, size_t size, std::u16string_view text)
{
    if (buffer == nullptr || size == 0)
        return buffer;
    size_t n = std::min(text.size(), size - 1);
    // Matters only when text is cut. With size 3 and "A" followed by a surrogate pair, n starts at
    // 2, text[1] is the first half of the pair, and n drops to 1.
    if (n < text.size() && n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF)
        --n;
    if (n > 0)
        std::copy_n(text.data(), n, buffer);
    buffer[n] = u'\0';
    return buffer;
}

char16_t* CopyUtf8AsWide(char16_t* buffer, size_t size, const std::string& text)
{
    // Converts first and cuts afterwards, so size counts UTF-16 units, not UTF-8 bytes.
    return CopyText(buffer, size, Utf8StringToWide(text));
}

std::string LanguageText(const std::string& key)
{
    // Falls back from the loaded languages to the built-in table and then to the key itself, so a
    // label without a text stays visible as its key.
    if (g_pLanguages != nullptr)
        return g_pLanguages->Translate(key);
    const char* text = FindBuiltInLanguageText(key);
    return text != nullptr ? text : key;
}

std::string TimeDiffText(int64_t gap, bool plus, bool compact, uint32_t decimals)
{
    // The test of decimals has to come first: FormatTime returns nullptr above 4, and a
    // std::string must not be built from that.
    if (gap == 0 || gap == kNoTime || gap == kNoGapLow || decimals > 4)
        return {};
    char time[64];
    if (gap < 0) {
        // The most negative value has no magnitude; FormatTime signs it itself.
        if (gap == INT64_MIN)
            return FormatTime(time, sizeof time, gap, compact, decimals, false);
        return std::string("-") + FormatTime(time, sizeof time, -gap, compact, decimals, false);
    }
    if (gap < kLapGap)
        return std::string(plus ? "+" : "") + FormatTime(time, sizeof time, gap, compact, decimals, false);
    // The gap is positive here, so the shift gives at most 32767. The low 48 bits do not count: 2
    // * 2^48 + 5 is still "2 Laps".
    const int laps = static_cast<int>(gap >> 48);
    return std::to_string(laps) + " " + LanguageText(laps == 1 ? "lgLabel_Lap" : "lgLabel_Laps");
}

// One scanf number: white space, an optional sign and digits, at most width
// characters counting the sign (0: no limit). False when there is no digit
// or the value is beyond int.
bool ScanInt(const char*& p, int width, int& value)
{
    // White space does not count towards width.
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    const char* q = p;
    int left = width > 0 ? width : INT_MAX;
    bool negative = false;
    if ((*q == '-' || *q == '+') && left > 0) {
        negative = *q == '-';
        ++q;
        --left;
    }
    int64_t number = 0;
    int digits = 0;
    while (left > 0 && *q >= '0' && *q <= '9') {
        number = number * 10 + (*q - '0');
        // Tested after each digit, so the 64-bit sum cannot overflow. The limit is one above
        // INT_MAX because INT_MIN has that magnitude; a positive 2147483648 is refused further
        // down.
        if (number > int64_t{INT_MAX} + 1)
            return false;
        ++q;
        --left;
        ++digits;
    }
    if (digits == 0)
        return false;
    number = negative ? -number : number;
    if (number > INT_MAX || number < INT_MIN)
        return false;
    // The value and the new position are handed over only on success.
    value = static_cast<int>(number);
    p = q;
    return true;
}

// Reads text as a scanf pattern of numbers ('D' "%d", '2' "%02d", '4' "%04d")
// and literal characters; returns how many numbers were read.
int ScanPattern(const char* text, const char* pattern, int* fields)
{
    // Fields needs room for each number in the pattern; entries past the returned count keep what
    // the caller put there.
    const char* p = text;
    int read = 0;
    for (const char* f = pattern; *f != '\0'; ++f) {
        if (*f == 'D' || *f == '2' || *f == '4') {
            const int width = *f == 'D' ? 0 : *f - '0';
            if (!ScanInt(p, width, fields[read]))
                return read;
            ++read;
        } else if (*p == *f) {
            ++p;
        } else {
            // The end of text lands here too, since its zero matches no literal of the pattern.
            return read;
        }
    }
    return read;
}

// Days since 1970-01-01 to year, month and day of the proleptic Gregorian
// calendar.
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day)
{
    // Counts from 0000-03-01 instead, so that the leap day is the last day of a year. Day 0
    // becomes 719468: era 4, day 135080 of the era, year 369 of the era, day 306 of that year, mp
    // 10, hence 1 January 1970.
    days += 719468;
    // An era is 400 years or 146097 days. Taking 146096 off a negative count first makes the
    // division round down, which keeps doe within 0 to 146096.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month 0 is March. From there month lengths repeat in runs of five that add up to 153 days.
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year but belong to the next calendar year.
    year = static_cast<int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Month must be 1 to 12, as it indexes the table unchecked; FormatDateNumber tests it before
    // calling.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// strftime without a length limit of its own, in the given locale or, without one, the process
// locale; "" for a moment it cannot show.
std::string StrftimeText(const char* format, const std::tm& moment, locale_t locale = static_cast<locale_t>(0))
{
    if (format == nullptr || *format == '\0')
        return {};
    // The sentinel tells an empty result from a buffer too small.
    const std::string withSentinel = std::string(format) + "|";
    std::vector<char> text(256);
    for (;;) {
        const size_t n = locale != static_cast<locale_t>(0)
                             ? strftime_l(text.data(), text.size(), withSentinel.c_str(), &moment, locale)
                             : std::strftime(text.data(), text.size(), withSentinel.c_str(), &moment);
        if (n > 0) {
            std::string result(text.data(), n);
            if (result.back() == '|')
                result.pop_back();
            return result;
        }
        // The buffer grows from 256 by factors of four; a text that does not fit 65536 bytes gives
        // "".
        if (text.size() >= 65536)
            return {};
        text.resize(text.size() * 4);
    }
}

// Names the broken-down clock reading with the local zone in force at it: the package clock
// runs in local time, so the reading minus the zone's offset is the moment itself.
void NameLocalZone(std::time_t reading, std::tm& moment)
{
    std::tm zone{};
    if (localtime_r(&reading, &zone) == nullptr)
        return;
    // The first lookup takes the reading as if it were UTC, merely to get an offset. With a zone
    // two hours ahead, a reading of 12:00 becomes 10:00 UTC, and the second lookup asks for the
    // zone at that moment.
    const std::time_t real = reading - static_cast<std::time_t>(zone.tm_gmtoff);
    if (localtime_r(&real, &zone) == nullptr)
        return;
    // Only the zone fields change; the date and clock digits stay as read. If a lookup fails, the
    // UTC names remain.
    moment.tm_isdst = zone.tm_isdst;
    moment.tm_gmtoff = zone.tm_gmtoff;
    moment.tm_zone = zone.tm_zone;
}

std::string DateTimeText(const char* format, int64_t seconds, bool utc, locale_t locale = static_cast<locale_t>(0))
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm moment{};
    if ((utc ? gmtime_r(&t, &moment) : localtime_r(&t, &moment)) == nullptr)
        return {};
    if (utc)
        NameLocalZone(t, moment);
    return StrftimeText(format, moment, locale);
}

}  // namespace

char16_t* FormatTimeW(char16_t* buffer, size_t size, int64_t time, bool compact, uint32_t decimals, bool totalSeconds)
{
    char text[64];
    if (FormatTime(text, sizeof text, time, compact, decimals, totalSeconds) == nullptr) {
        // FormatTime leaves text unset when it returns nullptr, so it must not be read here.
        CopyText(buffer, size, std::u16string_view());
        return nullptr;
    }
    return CopyUtf8AsWide(buffer, size, text);
}

char* FormatTimeDiff(char* buffer, size_t size, int64_t gap, bool plus, bool compact, uint32_t decimals)
{
    // The time forms, which every results row writes several of, are put together here without a
    // string between; the laps form and the edge values take TimeDiffText's own way.
    const bool empty = gap == 0 || gap == kNoTime || gap == kNoGapLow || decimals > 4;
    // FormatTimeDiffW goes through TimeDiffText for all gaps, so a change to the forms built below
    // has to be made there as well, or the two widths would differ.
    if (empty || gap == INT64_MIN || gap >= kLapGap)
        return CopyText(buffer, size, TimeDiffText(gap, plus, compact, decimals));
    // One place for the sign and 64 for FormatTime. Without a sign FormatTime starts at text[0]
    // and overwrites the '+'.
    char text[65];
    const size_t sign = gap < 0 || plus ? 1 : 0;
    text[0] = gap < 0 ? '-' : '+';
    FormatTime(text + sign, 64, gap < 0 ? -gap : gap, compact, decimals, false);
    return CopyText(buffer, size, std::string_view(text));
}

char16_t* FormatTimeDiffW(char16_t* buffer, size_t size, int64_t gap, bool plus, bool compact, uint32_t decimals)
{
    return CopyUtf8AsWide(buffer, size, TimeDiffText(gap, plus, compact, decimals));
}

int64_t ParseTime(const char* text)
{
    if (text == nullptr)
        return 0;
    int f[4] = {0, 0, 0, 0};
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int fraction = 0;
    // Patterns are tried from longest to shortest, each with a fresh array so that numbers from a
    // failed attempt do not leak. "1:23.456" stops here after two numbers, at '.' instead of ':',
    // and is then read in full by "D:2.4".
    if (ScanPattern(text, "D:2:2.4", f) >= 4) {
        hours = f[0], minutes = f[1], seconds = f[2], fraction = f[3];
    } else {
        int g[3] = {0, 0, 0};
        if (ScanPattern(text, "D:2.4", g) >= 3) {
            minutes = g[0], seconds = g[1], fraction = g[2];
        } else {
            int h[2] = {0, 0};
            ScanPattern(text, "2.4", h);
            seconds = h[0], fraction = h[1];
        }
    }
    // In 64 bits: a 32-bit millisecond sum would turn 597 hours negative.
    const int64_t millis = ((int64_t{hours} * 60 + minutes) * 60 + seconds) * 1000 + fraction;
    // "1:02:03.450" is 3723450 ms and so 3723450000 µs. Even INT_MAX hours, about 7.7e18 µs, still
    // fit.
    return millis * 1000;
}

int64_t ParseSecondsText(const char* text)
{
    if (text == nullptr)
        return 0;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    // The sign is kept apart from the digits, because a whole part of 0 could not carry it: "-0.5"
    // is -500000.
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    // One second less than the range allows, which leaves room for the fraction.
    constexpr int64_t kMaxSeconds = INT64_MAX / kSecondMicros - 1;
    int64_t whole = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        whole = whole * 10 + (*p - '0');
        if (whole > kMaxSeconds)
            return kNoTime;
    }
    int64_t fraction = 0;
    if (*p == '.') {
        ++p;
        // Value in µs of the next digit: in "0.05" the 5 counts 10000 each, giving 50000. After
        // the sixth digit scale reaches 0 and ends the loop.
        int64_t scale = 100000;
        for (; *p >= '0' && *p <= '9' && scale > 0; ++p, scale /= 10)
            fraction += (*p - '0') * scale;
    }
    const int64_t micros = whole * kSecondMicros + fraction;
    return negative ? -micros : micros;
}

char* FormatDate(char* buffer, size_t size, int64_t time)
{
    // Whole days, rounded down also before 1970.
    int64_t days = time / kDay;
    // Division truncates towards zero: -1 µs gives day 0 with remainder -1, and the step down
    // makes it 1969-12-31.
    if (time % kDay < 0)
        --days;
    int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    CivilFromDays(days, year, month, day);
    char text[48];
    char* end = text + sizeof text;
    char* p = std::to_chars(text, end, year).ptr;
    *p++ = '-';
    p = AppendNumber(p, end, month, 2);
    *p++ = '-';
    p = AppendNumber(p, end, day, 2);
    return CopyText(buffer, size, std::string_view(text, static_cast<size_t>(p - text)));
}

int64_t ParseDate(const char* text)
{
    int f[3] = {0, 0, 0};
    // In "2024-3-5" the hyphens are consumed as literals before ScanInt could take them for signs.
    if (text == nullptr || ScanPattern(text, "D-D-D", f) < 3)
        return 0;
    // Keeps the two subtractions below within int.
    if (f[0] < INT_MIN + 1900 || f[1] == INT_MIN)
        return 0;
    std::tm date{};
    date.tm_year = f[0] - 1900;
    date.tm_mon = f[1] - 1;
    date.tm_mday = f[2];
    date.tm_isdst = -1;
    date.tm_wday = -1;  // stays so only when mktime fails
    // The result alone cannot show failure, as -1 is also the second before 1970; mktime sets
    // tm_wday to 0 to 6 when it succeeds.
    const std::time_t t = std::mktime(&date);
    if (date.tm_wday == -1)
        return 0;
    const int64_t seconds = static_cast<int64_t>(t);
    if (seconds > INT64_MAX / kSecondMicros || seconds < INT64_MIN / kSecondMicros)
        return 0;
    return seconds * kSecondMicros;
}

int FormatDateNumber(char* buffer, size_t size, uint32_t dateNumber)
{
    // Emptied first, so each return of 0 below leaves "" behind.
    CopyText(buffer, size, std::string_view());
    // 24122023 splits into day 24, month 2412 % 100 = 12 and year 2023.
    const int day = static_cast<int>(dateNumber / 1000000);
    const int month = static_cast<int>(dateNumber / 10000 % 100);
    const int year = static_cast<int>(dateNumber % 10000);
    // The date is checked here because mktime would not refuse it: 31 February would silently
    // become a day in March.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return 0;
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    date.tm_hour = 12;  // noon: no daylight-saving change moves it to another day
    date.tm_isdst = -1;
    date.tm_wday = -1;
    std::mktime(&date);
    if (date.tm_wday == -1)
        return 0;
    const std::string text = StrftimeText("%x", date);
    if (text.empty())
        return 0;
    CopyText(buffer, size, text);
    return 1;
}

char* FormatDateTime(char* buffer, size_t size, const char* format, int64_t seconds, bool utc)
{
    return CopyText(buffer, size, DateTimeText(format, seconds, utc));
}

char* FormatUserDateTime(char* buffer, size_t size, const char* format, int64_t seconds, bool utc)
{
    return CopyText(buffer, size, DateTimeText(format, seconds, utc, platform::UserLocale()));
}

char16_t* FormatDateTimeW(char16_t* buffer, size_t size, const char16_t* format, int64_t seconds, bool utc)
{
    // A null format becomes an empty one, for which StrftimeText gives "".
    const std::string utf8 = format != nullptr ? WideToUtf8(format) : std::string();
    return CopyUtf8AsWide(buffer, size, DateTimeText(utf8.c_str(), seconds, utc));
}

char* FormatCurrentTime(char* buffer, size_t size, const char* format, bool utc)
{
    return FormatDateTime(buffer, size, format, GetCurrentTimeSeconds(), utc);
}

char16_t* FormatCurrentTimeW(char16_t* buffer, size_t size, const char16_t* format, bool utc)
{
    return FormatDateTimeW(buffer, size, format, GetCurrentTimeSeconds(), utc);
}

namespace {
std::atomic<CurrentTimeSource> g_currentTimeSource{nullptr};
}  // namespace

void SetCurrentTimeSourceForTests(CurrentTimeSource source) { g_currentTimeSource.store(source); }

int64_t GetCurrentTimeMicros()
{
    // Loaded once into a local, so a source reset to null on another thread cannot come between
    // the test and the call.
    if (CurrentTimeSource source = g_currentTimeSource.load())
        return source();
    if (g_pPackage != nullptr)
        return g_pPackage->GetCurrentTime();
    // UTC = local + bias, so the bias is subtracted: two hours ahead of UTC is a bias of -2 hours,
    // and the clock moves forward.
    return platform::UtcMicroseconds() - platform::LocalZoneBiasMicroseconds();
}

int64_t GetCurrentTimeSeconds() { return GetCurrentTimeMicros() / kSecondMicros; }

// The clock is local, so from 1970 on the number changes at local midnight, not at midnight UTC.
int64_t GetCurrentDayNumber() { return GetCurrentTimeMicros() / kDay; }

int64_t GetTimeZoneBiasMicros()
{
    // A test source replaces the clock only; the bias still comes from the package or the system.
    if (g_pPackage != nullptr)
        return g_pPackage->GetTimeZoneBias();
    return platform::LocalZoneBiasMicroseconds();
}

int64_t GetTimeZoneBiasSeconds() { return GetTimeZoneBiasMicros() / kSecondMicros; }

}  // namespace ravelo
