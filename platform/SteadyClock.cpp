#include "platform/SteadyClock.h"

#include <atomic>
#include <ctime>

namespace ravelo::platform {

namespace {
std::atomic<int64_t> g_testAdvance{0};
}

int64_t SteadyMicroseconds()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000 +
           g_testAdvance.load(std::memory_order_relaxed);
}

void AdvanceSteadyClockForTests(int64_t microseconds) { g_testAdvance.fetch_add(microseconds); }

}  // namespace ravelo::platform
