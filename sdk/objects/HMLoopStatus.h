#pragma once
// The noise a loop's receivers hear ("loopstatus"); the named form is write-only.

#include <cstddef>

#include "sdk/objects/HMEventObject.h"

namespace quelto {

class CHMLoopStatus final : public CHMEventObject<ZEV::CLoopStatus, CHMLoopStatus> {
public:
    static constexpr size_t kZoneByte = 30;
    static constexpr uint32_t kLegacySize = 108;
    static constexpr uint32_t kLegacyBlockSize = 48;

    CHMLoopStatus(uint32_t systemSetupId, uint32_t id);

    // 48 bytes above protocol 0x1000042, the legacy 108 up to it.
    uint32_t GetWireSize(uint32_t version) const override;
    void Serialize(CTTBuffer& buffer, bool read) override;
    void SerializeParameters(CParameters& parameters, bool read) override;
    static std::span<const SRecordField> Fields();

    // The layout of protocol 0x1000042 and older: the key words, a 48-byte block (the two words at
    // 0 and 4, the bytes at 44 and 42 from the two numbers, bit 1 of byte 43 from the flag and its
    // bits 2 to 7 from the small number) and a 52-byte trailer of unset values. Reading takes the
    // loop, the time, the low flags byte and the zone byte and the noise of receivers 0 and 1.
    void WriteLegacy(CTTBuffer& buffer, uint32_t word0, uint32_t word4, double byte44, double byte42, bool flag,
                     uint8_t number);
    void SerializeLegacy(CTTBuffer& buffer, bool read);
};

}  // namespace quelto
