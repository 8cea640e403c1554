#pragma once
// A time zone of the appliance ("timezone"): its name and its table of UTC-offset switches, with
// the offset at a time cached for the interval it holds in.
//
// Threads: none; objects live in their tables on the thread that pumps the SDK object.

#include <cstdint>
#include <map>

#include "sdk/appliance/AMRecords.h"
#include "sdk/core/TTObject.h"

namespace quelto {

class CAMTimezone final : public ZEV::CTimezone, public CTTObject {
public:
    CAMTimezone();

    // 64-byte name, u32 count, count pairs of i32 switch time and i32 offset (seconds). Reading
    // replaces the table (a repeated switch time keeps the last offset) and empties the cache; a
    // record that does not fit changes nothing and leaves the read-failure flag set.
    void Serialize(CTTBuffer& buffer, bool read) override;
    // The offset of the switch at or before the time (the first switch's before it); 0 without
    // switches.
    int64_t GetOffset(int64_t utcTime) override;

    const char* GetName() const { return m_block.name; }
    void SetName(const char* name);
    std::map<int32_t, int32_t>& Switches() { return m_switches; }

private:
    std::map<int32_t, int32_t> m_switches;
    int64_t m_cacheOffset = 0;
    int64_t m_cacheBegin = 0;
    int64_t m_cacheEnd = 0;
};

}  // namespace quelto
