#pragma once
// What every export shares: no C++ exception leaves the library. A call that throws writes one
// diagnostic line and gives the neutral result.

#include <exception>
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

}  // namespace quelto
