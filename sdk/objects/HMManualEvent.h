#pragma once
// An event an operator enters ("manualevent"), and the edit handle through which a caller creates one.

#include <cstddef>

#include "sdk/objects/HMEventObject.h"

namespace quelto {

class CHMManualEvent final : public CHMEventObject<ZEV::CManualEvent, CHMManualEvent> {
public:
    static constexpr size_t kZoneByte = 34;

    CHMManualEvent(uint32_t systemSetupId, uint32_t id);

    static std::span<const SRecordField> Fields();
};

using CHMModifyManualEvent = CHMModifyEventObject<CHMManualEvent>;

}  // namespace quelto
