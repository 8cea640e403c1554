#pragma once

#include <cstdint>

namespace ravelo::platform {

// The wall clock (CLOCK_REALTIME): UTC microseconds since 1970-01-01.
int64_t UtcMicroseconds();

// The local zone's bias in microseconds at this moment, daylight saving included, with the sign
// UTC = local time + bias (so a zone east of Greenwich has a negative bias); 0 when it cannot be read.
int64_t LocalZoneBiasMicroseconds();

}  // namespace ravelo::platform
