#pragma once

// Which sanitizer this test build runs under: tests that bound memory or time allow for it.

#include <string>

namespace ravelo::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

#if defined(__SANITIZE_THREAD__)
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif

// Whether a program's standard error holds a sanitizer's report or the C library's word on a
// failed free.
inline bool HasMemoryReport(const std::string& err)
{
    for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "munmap_chunk",
                             "free(): invalid", "double free"})
        if (err.find(mark) != std::string::npos)
            return true;
    return false;
}

}  // namespace ravelo::test
