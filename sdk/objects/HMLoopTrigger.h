#pragma once
// A loop's trigger ("looptrigger"); the high byte of its 16-bit flags is the time-zone byte.

#include <cstddef>

#include "sdk/objects/HMEventObject.h"

namespace quelto {

class CHMLoopTrigger final : public CHMEventObject<ZEV::CLoopTrigger, CHMLoopTrigger> {
public:
    static constexpr size_t kZoneByte = 37;

    CHMLoopTrigger(uint32_t systemSetupId, uint32_t id);

    static std::span<const SRecordField> Fields();
};

}  // namespace quelto
