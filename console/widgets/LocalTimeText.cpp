/*
 * Writes times and dates as text in the user's locale and time zone, and makes date pickers show
 * the same form. Text goes through strftime, while pickers need a Qt format, so QtDateFormat
 * translates one notation into the other. The choice of a 12-hour clock comes from a replaceable
 * reader, with the platform's setting as fallback.
 */
#include "console/widgets/LocalTimeText.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include <langinfo.h>

#include <QDateTimeEdit>

#include "platform/UserClock.h"
#include "platform/UserLocale.h"

namespace ravelo {

namespace {

std::function<bool()>& TwelveHourReader()
{
    static std::function<bool()> reader;
    return reader;
}

struct tm LocalTime(int64_t seconds)
{
    const time_t time = static_cast<time_t>(seconds);
    struct tm local {};
    // The reentrant form fills our own struct instead of a shared static one.
    localtime_r(&time, &local);
    return local;
}

// strftime's date conversions and the Qt fields that write the same.
struct SDateField {
    char conversion;
    const char* qt;
};
// A conversion not listed here, such as %H, writes nothing. %D and %F stand for whole dates and so
// map to several fields at once.
constexpr SDateField kDateFields[] = {
    {'d', "dd"},  {'e', "d"},    {'m', "MM"},  {'y', "yy"},   {'Y', "yyyy"},     {'b', "MMM"},
    {'h', "MMM"}, {'B', "MMMM"}, {'a', "ddd"}, {'A', "dddd"}, {'D', "MM/dd/yy"}, {'F', "yyyy-MM-dd"},
};

}  // namespace

std::string FormatLocalTime(const char* format, int64_t seconds)
{
    const struct tm local = LocalTime(seconds);
    char text[128];
    // strftime returns 0 when the text does not fit the buffer, which gives an empty string.
    const size_t length = strftime_l(text, sizeof text, format, &local, platform::UserLocale());
    return std::string(text, length);
}

// tm_year counts from 1900, so 124 means 2024.
int LocalYear(int64_t seconds) { return LocalTime(seconds).tm_year + 1900; }

std::string LocalShortDate(int64_t seconds) { return FormatLocalTime("%x", seconds); }

void ShowShortDates(QDateTimeEdit& picker)
{
    // D_FMT is the format behind "%x", so the picker agrees with LocalShortDate.
    picker.setDisplayFormat(QString::fromStdString(QtDateFormat(nl_langinfo_l(D_FMT, platform::UserLocale()))));
}

// Gathers plain text in literal and writes it out when a field or the end comes. "%d.%m.%Y"
// becomes "dd.MM.yyyy", and "%d de %B" becomes "dd' de 'MMMM".
std::string QtDateFormat(std::string_view format)
{
    std::string out;
    std::string literal;
    // Text on both sides of a dropped conversion stays one run. Two quoted runs side by side would
    // meet as '', which Qt reads as a quote character.
    auto flush = [&] {
        if (literal.empty())
            return;
        // Qt reads letters as fields: text with letters goes quoted, a quote doubled.
        const bool quoted = std::any_of(literal.begin(), literal.end(), [](char c) {
            return std::isalpha(static_cast<unsigned char>(c)) || c == '\'';
        });
        if (!quoted) {
            out += literal;
        } else {
            out += '\'';
            for (const char c : literal)
                out += c == '\'' ? std::string("''") : std::string(1, c);
            out += '\'';
        }
        literal.clear();
    };
    auto field = [&](const char* qt) {
        flush();
        out += qt;
    };
    for (size_t i = 0; i < format.size(); ++i) {
        // A lone % at the very end has no conversion letter and is kept as text.
        if (format[i] != '%' || i + 1 == format.size()) {
            literal += format[i];
            continue;
        }
        char conversion = format[++i];
        // Modifiers of the alternative forms write the plain one in the C locale.
        if ((conversion == 'E' || conversion == 'O') && i + 1 < format.size())
            conversion = format[++i];
        if (conversion == '%') {
            literal += '%';
            continue;
        }
        const auto found = std::find_if(std::begin(kDateFields), std::end(kDateFields),
                                        [conversion](const SDateField& f) { return f.conversion == conversion; });
        if (found != std::end(kDateFields))
            field(found->qt);
    }
    // Text after the last field is still waiting here.
    flush();
    return out;
}

void SetTwelveHourClockReader(std::function<bool()> reader) { TwelveHourReader() = std::move(reader); }

// An empty reader, as at the start or after null was set, means the platform is asked.
bool UsesTwelveHourClock() { return TwelveHourReader() ? TwelveHourReader()() : platform::UserUsesTwelveHourClock(); }

}  // namespace ravelo
