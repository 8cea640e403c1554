#pragma once
// Messages of the link tests and the link benchmark, beside those of
// KernelTestHost.h (kPing 100 is answered with value + 1).

#include <cstdint>

namespace ravelo::test {

constexpr uint16_t kEcho = 104;   // any payload: answered with the same bytes
constexpr uint16_t kBench = 105;  // to the probe: u32 rounds, u32 payload size, u16 module, u32 kernel, i64 computer
constexpr uint16_t kSink = 106;   // any payload: answered with its u32 length

}  // namespace ravelo::test
