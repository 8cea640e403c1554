#include "console/widgets/LocalTimeText.h"

#include <ctime>

#include "platform/UserClock.h"
#include "platform/UserLocale.h"

namespace ravelo {

namespace {

std::function<bool()>& TwelveHourReader()
{
    static std::function<bool()> reader;
    return reader;
}

struct tm LocalTime(uint32_t seconds)
{
    const time_t time = static_cast<time_t>(seconds);
    struct tm local {};
    localtime_r(&time, &local);
    return local;
}

}  // namespace

std::string FormatLocalTime(const char* format, uint32_t seconds)
{
    const struct tm local = LocalTime(seconds);
    char text[128];
    const size_t length = strftime_l(text, sizeof text, format, &local, platform::UserLocale());
    return std::string(text, length);
}

int LocalYear(uint32_t seconds) { return LocalTime(seconds).tm_year + 1900; }

void SetTwelveHourClockReader(std::function<bool()> reader) { TwelveHourReader() = std::move(reader); }

bool UsesTwelveHourClock() { return TwelveHourReader() ? TwelveHourReader()() : platform::UserUsesTwelveHourClock(); }

}  // namespace ravelo
