#pragma once

#include <cstdint>

#include "framework/data/BaseAnnouncement.h"

namespace ravelo {

class CTTBuffer;

// An announcement of a run or merge as the data manager stores it.
//
// Record: u32 id, i64 timestamp (µs), u8 flags, text: the buffer form. Versions up to 3.2.652
// stored u32 id, u32 seconds, u8 (unused), text; such an announcement gets the seconds as µs and
// flag bit 0. Texts below 5.0.0 are in the ANSI code page.
class CDMAnnouncement : public CBaseAnnouncement {
public:
    static constexpr uint8_t kFlagConverted = 0x01;

    CDMAnnouncement() = default;
    ~CDMAnnouncement() override = default;

    // Check the buffer's read flag after.
    void ReadRecord(CTTBuffer& buffer, uint32_t version);
    void WriteRecord(CTTBuffer& buffer) { Serialize(buffer, false); }
};

}  // namespace ravelo
