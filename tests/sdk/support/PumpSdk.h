#pragma once
// The test thread pumping an SDK object until a condition holds.

#include <chrono>

#include "sdk/core/BaseSDK.h"

namespace ravelo::test {

// False when the condition did not hold within the time.
template <typename Condition>
bool PumpSdkUntil(quelto::CBaseSDK& sdk, Condition done, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        sdk.Process(true, 50000);
    }
    return true;
}

}  // namespace ravelo::test
