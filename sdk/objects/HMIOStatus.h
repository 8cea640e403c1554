#pragma once
// The inputs and outputs of an I/O terminal ("iostatus").

#include <cstddef>

#include "sdk/objects/HMEventObject.h"

namespace quelto {

class CHMIOStatus final : public CHMEventObject<ZEV::CIOStatus, CHMIOStatus> {
public:
    static constexpr size_t kZoneByte = 38;

    CHMIOStatus(uint32_t systemSetupId, uint32_t id);

    static std::span<const SRecordField> Fields();
};

}  // namespace quelto
