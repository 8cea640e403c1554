#pragma once
// An event of an I/O terminal ("ioevent").

#include <cstddef>

#include "sdk/objects/HMEventObject.h"

namespace quelto {

class CHMIOEvent final : public CHMEventObject<ZEV::CIOEvent, CHMIOEvent> {
public:
    static constexpr size_t kZoneByte = 38;

    CHMIOEvent(uint32_t systemSetupId, uint32_t id);

    static std::span<const SRecordField> Fields();
};

}  // namespace quelto
