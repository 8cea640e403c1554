#pragma once
// What a transponder reports of itself ("transponderstatus"); its named form writes every key whatever the mask.

#include <cstddef>

#include "sdk/objects/HMEventObject.h"

namespace quelto {

class CHMTransponderStatus final : public CHMEventObject<ZEV::CTransponderStatus, CHMTransponderStatus> {
public:
    static constexpr size_t kZoneByte = 39;

    CHMTransponderStatus(uint32_t systemSetupId, uint32_t id);

    static std::span<const SRecordField> Fields();
};

}  // namespace quelto
