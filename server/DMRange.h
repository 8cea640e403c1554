#pragma once

#include <cstdint>

#include "framework/data/BaseRange.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo {

// A passing range of a run: first passing id, last passing id (0xFFFFFFFF while open) and the
// opening time in whole seconds.
//
// Record: the buffer form (first, last, opening time) and two u32 zeros; versions up to 1.255.x
// stored the three values only.
class CDMRange : public CBaseRange {
public:
    static constexpr uint32_t kOpen = 0xFFFFFFFF;

    CDMRange() = default;
    CDMRange(uint32_t first, uint32_t last)
    {
        m_begin = static_cast<int32_t>(first);
        m_end = static_cast<int32_t>(last);
    }
    ~CDMRange() override = default;

    // Check the buffer's read flag after.
    void ReadRecord(CTTBuffer& buffer, uint32_t version)
    {
        Serialize(buffer, true);
        if (version >= kFirstVersionWithReserve) {
            uint32_t reserved = 0;
            buffer.Read(reserved).Read(reserved);
        }
    }
    void WriteRecord(CTTBuffer& buffer)
    {
        Serialize(buffer, false);
        buffer.Write(static_cast<uint32_t>(0)).Write(static_cast<uint32_t>(0));
    }

private:
    static constexpr uint32_t kFirstVersionWithReserve = 0x02000000;
};

}  // namespace ravelo
