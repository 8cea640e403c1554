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

class CHMModifyManualEvent final : public CHMModifyEventObject<CHMManualEvent> {
public:
    using CHMModifyEventObject<CHMManualEvent>::operator=;
    void SetUtcTime(int64_t utc) { m_block->utctime = utc; }
};

}  // namespace quelto
