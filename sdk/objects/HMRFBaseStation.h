#pragma once
// An RF base station of a system setup ("rfbasestation"), and its edit handle.

#include "sdk/objects/HMConfigObject.h"

namespace quelto {

class CHMRFBaseStation final : public CHMConfigObject<ZEV::CRFBaseStation, CHMRFBaseStation> {
public:
    static constexpr uint64_t kExtrasBit = 0x10000;
    // The C interface's JSON: no "statusflags", no extras, and no "twowayid" when the two low bits
    // of flags are 01.
    static constexpr uint64_t kJsonMask = 0xFFFFFFFFFFFEFFBF;
    static constexpr uint64_t kJsonMaskOneWay = 0xFFFFFFFFFFFEFFB7;
    // A larger mode arriving in the binary form is taken as 0.
    static constexpr uint8_t kModeMax = 2;

    CHMRFBaseStation(uint32_t systemSetupId, uint32_t id);

    static std::span<const SRecordField> Fields();
    // After a binary read of the current layout: a mode above 2 becomes 0.
    void CorrectRead();
    uint64_t GetJsonMask() const { return (m_block.flags & 3) == 1 ? kJsonMaskOneWay : kJsonMask; }
};

using CHMModifyRFBaseStation = CHMModifyObject<CHMRFBaseStation>;

}  // namespace quelto
