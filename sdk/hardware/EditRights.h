#pragma once
// The rights check in front of every edit of the hardware manager's clients: a subscribed setup
// first, then the user level (lower means more rights). Logs why not.

#include <cstdint>

#include "sdk/core/SdkLog.h"
#include "sdk/objects/ZTLContainer.h"

namespace quelto {

// refusal completes "The user is not allowed to %s.".
inline bool MayChange(uint32_t setupId, uint32_t userLevel, uint32_t threshold, const char* refusal)
{
    if (setupId == kNoSetup) {
        WriteSdkLog("[SDK] Not subscribed to a system-setup.\n");
        return false;
    }
    if (userLevel >= threshold) {
        WriteSdkLog("[SDK] The user is not allowed to %s.\n", refusal);
        return false;
    }
    return true;
}

}  // namespace quelto
