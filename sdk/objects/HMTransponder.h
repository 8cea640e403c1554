#pragma once
// A transponder of a system setup ("transponder"), and its edit handle.

#include "sdk/objects/HMConfigObject.h"

namespace quelto {

class CHMTransponder final : public CHMConfigObject<ZEV::CTransponder, CHMTransponder> {
public:
    static constexpr uint64_t kExtrasBit = 0x80;
    // The C interface's JSON.
    static constexpr uint64_t kJsonMask = 0xFFFFFFFFFFFFFF37;

    CHMTransponder(uint32_t systemSetupId, uint32_t id);

    static std::span<const SRecordField> Fields();
    uint64_t GetJsonMask() const { return kJsonMask; }
};

using CHMModifyTransponder = CHMModifyObject<CHMTransponder>;

}  // namespace quelto
