#pragma once
// A group of RF base stations ("rfbasestationgroup"), and its edit handle. It has no status flags.

#include "sdk/objects/HMConfigObject.h"

namespace quelto {

class CHMRFBaseStationGroup final : public CHMConfigObject<ZEV::CRFBaseStationGroup, CHMRFBaseStationGroup> {
public:
    static constexpr uint64_t kExtrasBit = 0x100;
    // The C interface's JSON.
    static constexpr uint64_t kJsonMask = 0xFFFFFFFFFFFFFEFF;

    CHMRFBaseStationGroup(uint32_t systemSetupId, uint32_t id);

    static std::span<const SRecordField> Fields();
    uint64_t GetJsonMask() const { return kJsonMask; }
};

using CHMModifyRFBaseStationGroup = CHMModifyObject<CHMRFBaseStationGroup>;

}  // namespace quelto
