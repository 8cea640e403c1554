/*
 * Moves one range through a buffer and tests whether an id falls inside it.
 */
#include "framework/data/BaseRange.h"

#include "framework/kernel/TTBuffer.h"

namespace ravelo {

CBaseRange::~CBaseRange() = default;

void CBaseRange::Serialize(CTTBuffer& buffer, bool read)
{
    if (read)
        buffer.Read(m_begin).Read(m_end).Read(m_value);
    else
        buffer.Write(m_begin).Write(m_end).Write(m_value);
}

bool CBaseRange::Contains(uint32_t id) const
{
    // A default range, -1 to -1, contains only 4294967295.
    return static_cast<uint32_t>(m_begin) <= id && id <= static_cast<uint32_t>(m_end);
}

}  // namespace ravelo
