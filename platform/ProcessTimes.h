#pragma once

#include <cstdint>

namespace ravelo::platform {

// Kernel plus user time the whole process has used, in 100 ns units. Any thread.
uint64_t ProcessTimes100ns();

}  // namespace ravelo::platform
