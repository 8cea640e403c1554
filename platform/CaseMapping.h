#pragma once

#include <cstdint>

namespace ravelo::platform {

// The upper-case form of a Unicode code point by the C library's UTF-8
// character tables, whatever the process locale; a code point without one
// is returned as it is. Without those tables only a-z are mapped.
uint32_t ToUpperCase(uint32_t codePoint);

}  // namespace ravelo::platform
