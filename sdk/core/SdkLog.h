#pragma once
// The library's plain diagnostic lines, and the one bounded formatter behind every fixed-size text.

#include <cstdarg>
#include <cstddef>

namespace quelto {

// printf-style into buffer (size bytes, the terminator included). A result that does not fit, or a
// formatting error, leaves the empty text. Returns the length of the text written.
size_t FormatBounded(char* buffer, size_t size, const char* format, va_list args) __attribute__((format(printf, 3, 0)));
size_t FormatBoundedArgs(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Formats into 2048 bytes (a longer result gives the empty text) and writes the text unchanged: to
// the standard error stream when redirected, otherwise to the debugger output
// (platform/DebugOutput.h). Any thread; never fails.
void WriteSdkLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The process-wide switch; off when the library is loaded.
void SetSdkLogToStderr(bool on);
bool IsSdkLogToStderr();

}  // namespace quelto
