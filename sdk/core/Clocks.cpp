#include "sdk/core/Clocks.h"

#include "platform/SteadyClock.h"
#include "platform/SystemClock.h"

namespace quelto {

int MonotonicClockGetTime(int clockId, STimeSpec& out)
{
    if (clockId != 1)
        return -1;
    const int64_t us = MonotonicMicroseconds();
    out.seconds = us / 1000000;
    out.nanoseconds = (us - out.seconds * 1000000) * 1000;
    return 0;
}

// CLOCK_MONOTONIC is always there on Linux: it is the high-resolution source, and the tick
// extension below is kept for the tick counters that lack one.
int64_t MonotonicMicroseconds() { return ravelo::platform::SteadyMicroseconds(); }

int64_t GetSystemUTC() { return ravelo::platform::UtcMicroseconds(); }

void InitClocks() { MonotonicMicroseconds(); }

SExtendedTick ExtendTickCount(uint32_t word, uint32_t tick)
{
    const uint32_t top = tick >> 28;
    uint32_t next = word;
    if (word == 0xFFFFFFFFu) {
        next = top;
    } else if (top == (word & 0xF)) {
        return {uint64_t{word} << 28 | (tick & 0x0FFFFFFFu), word};
    } else if (top == ((word + 1) & 0xF)) {
        next = word + 1;
    } else {
        return {0xFFFFFFFFu, word};
    }
    return {uint64_t{next} << 28 | (tick & 0x0FFFFFFFu), next};
}

}  // namespace quelto
