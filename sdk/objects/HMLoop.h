#pragma once
// A timing loop of a system setup ("loop"), and its edit handle.

#include "sdk/objects/HMConfigObject.h"

namespace quelto {

class CHMLoop final : public CHMConfigObject<ZEV::CLoop, CHMLoop> {
public:
    static constexpr uint64_t kExtrasBit = 0x40000;
    // The C interface's JSON: no "statusflags", no extras.
    static constexpr uint64_t kJsonMask = 0xFFFFFFFFFFFBFF7F;
    // A larger two-way id arriving in the binary form is taken as 0.
    static constexpr uint32_t kTwoWayIdMax = 63;
    static constexpr uint32_t kLegacyBlockSize = 120;

    CHMLoop(uint32_t systemSetupId, uint32_t id);

    static std::span<const SRecordField> Fields();
    // After a binary read of the current layout: a two-way id above 63 becomes 0.
    void CorrectRead();
    // The layout of protocol 0x1000042 and older: the key words, a 120-byte block without the
    // preset, timing flags, triggers, squelch and gate time (reading keeps theirs), the extras.
    void SerializeLegacy(CTTBuffer& buffer, bool read) override;
    uint64_t GetJsonMask() const { return kJsonMask; }
};

using CHMModifyLoop = CHMModifyObject<CHMLoop>;

}  // namespace quelto
