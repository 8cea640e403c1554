#pragma once

#include <cstdint>

#include "framework/data/BaseChampionship.h"
#include "framework/kernel/TTBuffer.h"
#include "server/DMTextConversion.h"

namespace ravelo {

// A championship of the data manager's list.
//
// Record: u32 id, u8 0 (reserved, skipped when read), then the three texts of the buffer form;
// texts below 5.0.0 are in the ANSI code page.
class CDMChampionship : public CBaseChampionship {
public:
    CDMChampionship() = default;
    ~CDMChampionship() override = default;

    // Check the buffer's read flag after.
    void ReadRecord(CTTBuffer& buffer, uint32_t version)
    {
        uint8_t reserved = 0;
        buffer.Read(m_id).Read(reserved);
        Serialize(buffer, true);
        if (version < kUtf8DataVersion) {
            ConvertTextToUtf8(m_definition);
            ConvertTextToUtf8(m_secondText);
            ConvertTextToUtf8(m_thirdText);
        }
    }
    void WriteRecord(CTTBuffer& buffer)
    {
        buffer.Write(m_id).Write(static_cast<uint8_t>(0));
        buffer.WriteText(m_definition).WriteText(m_secondText).WriteText(m_thirdText);
    }
};

}  // namespace ravelo
