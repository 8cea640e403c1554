#pragma once

#include <cstdint>

#include "framework/data/BaseNotification.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo {

// A notification of the data manager's list.
//
// Record: the buffer form, u32 id, u8 flags (seen), u32 date and time (seconds), text.
class CDMNotification : public CBaseNotification {
public:
    CDMNotification() = default;
    ~CDMNotification() override = default;

    // Check the buffer's read flag after.
    void ReadRecord(CTTBuffer& buffer, uint32_t)
    {
        buffer.Read(m_id);
        Serialize(buffer, true);
    }
    void WriteRecord(CTTBuffer& buffer) { Serialize(buffer, false); }
    // What the list file's block writes.
    void Write(CTTBuffer& buffer) { WriteRecord(buffer); }
};

}  // namespace ravelo
