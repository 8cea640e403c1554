/*
 * Reads a stored announcement in either of two record layouts, chosen by version, and brings it to
 * the current form.
 */
#include "server/DMAnnouncement.h"

#include "framework/kernel/TTBuffer.h"
#include "server/DMTextConversion.h"

namespace ravelo {

namespace {

// Packed as 3.2.652: 0x03, 0x02, then 0x028C, which is 652.
constexpr uint32_t kLastVersionWithSeconds = 0x0302028C;
constexpr int64_t kMicrosecondsPerSecond = 1000000;

}  // namespace

void CDMAnnouncement::ReadRecord(CTTBuffer& buffer, uint32_t version)
{
    buffer.Read(m_id);
    if (version > kLastVersionWithSeconds) {
        Serialize(buffer, true);
    } else {
        uint32_t seconds = 0;
        uint8_t unused = 0;
        buffer.Read(seconds).Read(unused).ReadText(m_text);
        // 10 seconds become 10000000 µs.
        m_timestamp = static_cast<int64_t>(seconds) * kMicrosecondsPerSecond;
        m_flags |= kFlagConverted;
    }
    if (version < kUtf8DataVersion)
        ConvertTextToUtf8(m_text);
}

}  // namespace ravelo
