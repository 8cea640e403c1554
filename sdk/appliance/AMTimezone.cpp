/*
 * Holds a time zone as a map from switch time to UTC offset, both in seconds, and answers the
 * offset for a UTC time in microseconds. GetOffset remembers the span of the last switch it used,
 * so it changes the object; a successful read in Serialize replaces name and map together and
 * drops that span.
 */
#include "sdk/appliance/AMTimezone.h"

#include <climits>
#include <cstring>

#include "sdk/objects/HMRecordExtras.h"
#include "sdk/objects/RecordFields.h"

namespace quelto {

CAMTimezone::CAMTimezone() { m_typeName = "timezone"; }

void CAMTimezone::SetName(const char* name)
{
    CopyRecordText(m_block.name, sizeof m_block.name, name, std::strlen(name));
}

void CAMTimezone::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        buffer.WriteBlock(m_block.name, sizeof m_block.name);
        buffer.Write(static_cast<uint32_t>(m_switches.size()));
        for (const auto& [at, offset] : m_switches)
            buffer.Write(at).Write(offset);
        return;
    }
    kor_timezone name;
    uint32_t count = 0;
    buffer.ReadBlock(name.name, sizeof name.name).Read(count);
    if (buffer.IsReadFailed())
        return;
    // Each switch takes 8 bytes, so with 20 bytes left a count of 3 is refused before the loop;
    // dividing avoids the overflow that count times 8 could have.
    if (count > buffer.GetRemaining() / 8) {
        buffer.Skip(buffer.GetRemaining() + 1);  // sets the read-failure flag
        return;
    }
    std::map<int32_t, int32_t> switches;
    for (uint32_t i = 0; i < count; ++i) {
        int32_t at = 0, offset = 0;
        buffer.Read(at).Read(offset);
        switches[at] = offset;
    }
    if (buffer.IsReadFailed())
        return;
    name.name[sizeof name.name - 1] = '\0';
    m_block = name;
    m_switches = std::move(switches);
    // An empty span holds no time, so the next GetOffset has to look in the new map.
    m_cacheOffset = m_cacheBegin = m_cacheEnd = 0;
}

int64_t CAMTimezone::GetOffset(int64_t utcTime)
{
    if (m_switches.empty())
        return 0;
    if (m_cacheBegin <= utcTime && utcTime < m_cacheEnd)
        return m_cacheOffset;
    // The switch in force: the last at or before the time (whole seconds, rounded down), or the
    // first when the time is before every switch (a cache that does not hold the time).
    int64_t seconds = utcTime / kMicroseconds;
    // Division rounds toward zero: -1 microsecond gives 0 seconds and has to become -1.
    if (utcTime % kMicroseconds < 0)
        --seconds;
    auto at = seconds < INT32_MIN   ? m_switches.begin()
              : seconds > INT32_MAX ? m_switches.end()
                                    : m_switches.upper_bound(static_cast<int32_t>(seconds));
    // With switches at 100 s and 200 s, a time of 150 s finds the one at 200 and steps back to the
    // one at 100.
    if (at != m_switches.begin())
        --at;
    m_cacheBegin = int64_t{at->first} * kMicroseconds;
    m_cacheOffset = int64_t{at->second} * kMicroseconds;
    ++at;
    m_cacheEnd = at == m_switches.end() ? kUnsetTime : int64_t{at->first} * kMicroseconds;
    return m_cacheOffset;
}

}  // namespace quelto
