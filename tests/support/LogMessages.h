#pragma once
// Reading the log item an ADD_LOG message carries.

#include <cstdint>

#include "framework/kernel/LogItem.h"
#include "framework/kernel/Message.h"

namespace ravelo::test {

// The item of an ADD_LOG message (a u32 lead, then the item), read from the start.
inline CLogItem ReadAddLog(CMessage& msg)
{
    msg.Rewind();
    uint32_t lead = 0;
    msg.Read(lead);
    CLogItem item;
    msg >> item;
    return item;
}

}  // namespace ravelo::test
