#include "platform/ProcessTimes.h"

#include <ctime>

namespace ravelo::platform {

uint64_t ProcessTimes100ns()
{
    timespec t{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0)
        return 0;
    return static_cast<uint64_t>(t.tv_sec) * 10'000'000u + static_cast<uint64_t>(t.tv_nsec) / 100u;
}

}  // namespace ravelo::platform
