#include "platform/LocalZone.h"

#include <ctime>

namespace ravelo::platform {

int64_t LocalZoneOffsetAt(int64_t utcSeconds)
{
    // The same rules as mktime, which reads TZ again on every call.
    ::tzset();
    const time_t moment = static_cast<time_t>(utcSeconds);
    tm local{};
    if (::localtime_r(&moment, &local) == nullptr)
        return 0;
    return static_cast<int64_t>(local.tm_gmtoff);
}

std::string LocalZoneName()
{
    ::tzset();
    return ::tzname[0] != nullptr ? std::string(::tzname[0]) : std::string();
}

}  // namespace ravelo::platform
