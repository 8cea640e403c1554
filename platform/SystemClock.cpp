#include "platform/SystemClock.h"

#include <ctime>

namespace ravelo::platform {

int64_t UtcMicroseconds()
{
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

int64_t LocalZoneBiasMicroseconds()
{
    ::tzset();
    const time_t now = ::time(nullptr);
    tm local{};
    if (::localtime_r(&now, &local) == nullptr)
        return 0;
    // tm_gmtoff is local - UTC in seconds.
    return -static_cast<int64_t>(local.tm_gmtoff) * 1000000;
}

}  // namespace ravelo::platform
