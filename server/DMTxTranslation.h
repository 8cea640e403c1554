#pragma once

#include <cstdint>

#include "framework/data/BaseTxTranslation.h"
#include "framework/kernel/TTBuffer.h"
#include "server/DMTextConversion.h"

namespace ravelo {

// A transponder translation of the data manager's list.
//
// Record: the buffer form, u32 key (the whole transponder value under which the list holds
// it) and the text; texts below 5.0.0 are in the ANSI code page.
class CDMTxTranslation : public CBaseTxTranslation {
public:
    CDMTxTranslation() = default;
    ~CDMTxTranslation() override = default;

    // Check the buffer's read flag after.
    void ReadRecord(CTTBuffer& buffer, uint32_t version)
    {
        buffer.Read(m_id);
        Serialize(buffer, true);
        if (version < kUtf8DataVersion)
            ConvertTextToUtf8(m_text);
    }
    void WriteRecord(CTTBuffer& buffer) { Serialize(buffer, false); }
};

}  // namespace ravelo
