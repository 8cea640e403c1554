#include "sdk/core/SdkLog.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "platform/DebugOutput.h"

namespace quelto {

namespace {
std::atomic<bool> g_toStderr{false};
}

size_t FormatBounded(char* buffer, size_t size, const char* format, va_list args)
{
    if (buffer == nullptr || size == 0)
        return 0;
    const int n = std::vsnprintf(buffer, size, format, args);
    if (n < 0 || static_cast<size_t>(n) >= size) {
        buffer[0] = '\0';
        return 0;
    }
    return static_cast<size_t>(n);
}

size_t FormatBoundedArgs(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const size_t n = FormatBounded(buffer, size, format, args);
    va_end(args);
    return n;
}

void WriteSdkLog(const char* format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    const size_t n = FormatBounded(text, sizeof text, format, args);
    va_end(args);
    if (g_toStderr.load()) {
        std::fputs(text, stderr);
        std::fflush(stderr);
    } else {
        ravelo::platform::WriteDebugOutput(std::string(text, n));
    }
}

void SetSdkLogToStderr(bool on) { g_toStderr.store(on); }
bool IsSdkLogToStderr() { return g_toStderr.load(); }

}  // namespace quelto
