#pragma once
// A group of transponders ("transpondergroup"), and its edit handle.

#include "sdk/objects/HMConfigObject.h"

namespace quelto {

class CHMTransponderGroup final : public CHMConfigObject<ZEV::CTransponderGroup, CHMTransponderGroup> {
public:
    static constexpr uint64_t kExtrasBit = 0x20;
    // The C interface's JSON.
    static constexpr uint64_t kJsonMask = 0xFFFFFFFFFFFFFFDF;

    CHMTransponderGroup(uint32_t systemSetupId, uint32_t id);

    static std::span<const SRecordField> Fields();
    uint64_t GetJsonMask() const { return kJsonMask; }
};

using CHMModifyTransponderGroup = CHMModifyObject<CHMTransponderGroup>;

}  // namespace quelto
