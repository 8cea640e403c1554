#pragma once
// What every export shares: no C++ exception leaves the library. A call that throws writes one
// diagnostic line and gives the neutral result. And the address texts the connecting calls take.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <type_traits>

#include "sdk/core/SdkLog.h"

namespace quelto {

template <typename Result, typename Body>
Result Guarded(const char* exportName, Result neutral, Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::exception& error) {
        WriteSdkLog("[SDK] %s failed: %s\n", exportName, error.what());
    } catch (...) {
        WriteSdkLog("[SDK] %s failed\n", exportName);
    }
    return neutral;
}

template <typename Body>
void Guarded(const char* exportName, Body&& body) noexcept
{
    try {
        body();
    } catch (const std::exception& error) {
        WriteSdkLog("[SDK] %s failed: %s\n", exportName, error.what());
    } catch (...) {
        WriteSdkLog("[SDK] %s failed\n", exportName);
    }
}

struct SHostPort {
    std::string host;
    uint16_t port;
};

// "host" or "host:port" ("%127[^:]:%d"): the host at most 127 characters, port 443 when missing,
// unreadable or outside 0-65535.
inline SHostPort SplitHostPort(const char* text)
{
    char host[128] = {};
    int port = 443;
    if (text == nullptr)
        text = "";
    if (std::strchr(text, ':') != nullptr) {
        if (std::sscanf(text, "%127[^:]:%d", host, &port) < 2)
            port = 443;
    } else {
        std::snprintf(host, sizeof host, "%s", text);
    }
    if (port < 0 || port > 65535)
        port = 443;
    return {host, static_cast<uint16_t>(port)};
}

}  // namespace quelto
