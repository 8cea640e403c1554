#pragma once
// Texts of microsecond times.

#include <cstddef>
#include <cstdint>

namespace ravelo {

// Writes time (µs) as "h:mm:ss", or in compact form without leading zero
// parts ("m:ss", "s"), or with totalSeconds as the whole number of seconds
// (no sign), each followed by decimals (0 to 4) truncated fraction digits.
// Times of 51 days and more are cut to their time of day; the no-value
// marker 0x7FFFFFFFFFFFFFFF gives "". At most size - 1 characters and a zero
// are written. Returns buffer, or nullptr (buffer untouched) for decimals
// above 4.
char* FormatTime(char* buffer, size_t size, int64_t time, bool compact, uint32_t decimals, bool totalSeconds);

}  // namespace ravelo
