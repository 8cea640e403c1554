#pragma once
// An RF transponder of a system setup ("rftransponder"), and its edit handle.

#include "sdk/objects/HMConfigObject.h"

namespace quelto {

class CHMRFTransponder final : public CHMConfigObject<ZEV::CRFTransponder, CHMRFTransponder> {
public:
    static constexpr uint64_t kExtrasBit = 0x40;
    // The C interface's JSON.
    static constexpr uint64_t kJsonMask = 0xFFFFFFFFFFFFFF9B;

    CHMRFTransponder(uint32_t systemSetupId, uint32_t id);

    static std::span<const SRecordField> Fields();
    uint64_t GetJsonMask() const { return kJsonMask; }
};

using CHMModifyRFTransponder = CHMModifyObject<CHMRFTransponder>;

}  // namespace quelto
