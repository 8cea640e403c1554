#pragma once
// Unpredictable bytes from the kernel's generator (getrandom), for ids a stranger must not guess.

#include <cstddef>

#include "platform/Expected.h"

namespace ravelo::platform {

// Fills all size bytes; fails with the system's error when the generator cannot give them.
[[nodiscard]] Expected<void> FillRandomBytes(void* buffer, size_t size);

}  // namespace ravelo::platform
