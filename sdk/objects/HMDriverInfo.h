#pragma once
// Which driver carries a transponder, and when ("driverinfo"). A binary read takes the system-setup id from the block and derives no time.

#include <cstddef>

#include "sdk/objects/HMEventObject.h"

namespace quelto {

class CHMDriverInfo final : public CHMEventObject<ZEV::CDriverInfo, CHMDriverInfo> {
public:
    static constexpr EEventKeys kKeys = EEventKeys::IdKept;

    CHMDriverInfo(uint32_t systemSetupId, uint32_t id);

    static std::span<const SRecordField> Fields();
};

}  // namespace quelto
