#pragma once
// An RF transponder's position ("rftranspondergpsinfo"), with a second time; no named form.

#include <cstddef>

#include "sdk/objects/HMEventObject.h"

namespace quelto {

class CHMRFTransponderGPSInfo final : public CHMEventObject<ZEV::CRFTransponderGPSInfo, CHMRFTransponderGPSInfo> {
public:
    static constexpr size_t kZoneByte = 51;

    CHMRFTransponderGPSInfo(uint32_t systemSetupId, uint32_t id);

    static std::span<const SRecordField> Fields() { return {}; }
    // The second time's local form, unset while the time is.
    void AfterRead() { m_block.timeofday2 = LocalTimeOrUnset(m_block.utctime2, ZoneByte()); }
};

}  // namespace quelto
