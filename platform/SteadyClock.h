#pragma once

#include <cstdint>

namespace ravelo::platform {

// The monotonic counter (CLOCK_MONOTONIC) in microseconds; it never jumps with the wall clock.
int64_t SteadyMicroseconds();

// Test hook: moves this process's steady clock forward, so tests need not wait for intervals.
void AdvanceSteadyClockForTests(int64_t microseconds);

}  // namespace ravelo::platform
