#pragma once
// An RF transponder's speed ("rftransponderspeedinfo"), with a second time; no named form.

#include <cstddef>

#include "sdk/objects/HMEventObject.h"

namespace quelto {

class CHMRFTransponderSpeedInfo final : public CHMEventObject<ZEV::CRFTransponderSpeedInfo, CHMRFTransponderSpeedInfo> {
public:
    static constexpr size_t kZoneByte = 51;

    CHMRFTransponderSpeedInfo(uint32_t systemSetupId, uint32_t id);

    static std::span<const SRecordField> Fields() { return {}; }
    // The second time's local form, unset while the time is.
    void AfterRead() { m_block.timeofday2 = LocalTimeOrUnset(m_block.utctime2, ZoneByte()); }
};

}  // namespace quelto
