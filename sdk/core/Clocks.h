#pragma once
// The SDK's clocks: signed 64-bit microseconds. INT64_MAX means no time.

#include <cstdint>

namespace quelto {

inline constexpr int64_t kNoTime = INT64_MAX;

// Appliance times come from outside: the arithmetic on them wraps instead of overflowing.
inline int64_t WrappingAdd(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

struct STimeSpec {
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
};

// Clock id 1 fills seconds and nanoseconds of the monotonic clock and returns 0; any other id −1.
int MonotonicClockGetTime(int clockId, STimeSpec& out);
// The monotonic clock in microseconds: queue deadlines, message time stamps, timed waits.
int64_t MonotonicMicroseconds();
// The system clock as UTC microseconds since 1970.
int64_t GetSystemUTC();
// Chooses the monotonic source; the library calls it once when it is loaded.
void InitClocks();

// The 64-bit millisecond count of a 32-bit millisecond tick that wraps, from the word that keeps
// tick / 2^28 (0xFFFFFFFF before the first call). Returns the count and the word to store, or
// 0xFFFFFFFF (word unchanged) when more than one 2^28-ms period has passed since the word was kept.
struct SExtendedTick {
    uint64_t milliseconds = 0;
    uint32_t word = 0;
};
SExtendedTick ExtendTickCount(uint32_t word, uint32_t tick);

}  // namespace quelto
