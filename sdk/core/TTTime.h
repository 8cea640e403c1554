#pragma once

#include <cstdint>
#include <string>

#include "platform/SharedMemoryBlock.h"
#include "sdk/core/TTLogWriter.h"

namespace quelto {

// The block every SDK of the machine shares (56 bytes, little-endian).
struct SSharedTime {
    static constexpr size_t kSize = 56;
    int64_t offsets[3] = {};  // appliance time minus monotonic time, per sync source
    int64_t extraOffset = 0;
    int64_t leapSwitch = 0;  // appliance time
    uint8_t leapBefore = 0;
    uint8_t leapAfter = 0;
    uint32_t synced = 0;
    uint32_t source = 0;

    static SSharedTime Load(const unsigned char* view);
    void Store(unsigned char* view) const;
};

// The leap data built in, until a shared block supplies others.
inline constexpr int64_t kBuiltInLeapSwitch = 1167264036000000;
inline constexpr uint8_t kBuiltInLeapBefore = 17;
inline constexpr uint8_t kBuiltInLeapAfter = 18;
// The GPS epoch less 19 seconds, in UTC microseconds.
inline constexpr int64_t kApplianceEpoch = 315964781000000;

// A clock shared by the SDK objects of the machine through the named block "timememory_%08x"
// (guarded by "timemutex_%08x", both named through platform/NamedObjects.h), converting between UTC
// and the appliance's GPS-based time with leap seconds. Every clock call re-reads the block at most
// every 10 s. Base of every message thread, so also their log writer; OutputLogItem is left to them.
//
// Threads: one owner thread per object; the block is shared under its lock (100 ms at most).
class CTTTime : public CTTLogWriter {
public:
    static constexpr int64_t kRefreshInterval = 10000000;

    CTTTime();
    ~CTTTime() override = default;

    bool IsSynced() override;
    int64_t GetUTC() override;
    int64_t MonotonicToUTC(int64_t monotonic) override;
    int64_t GetGPS() override;
    uint32_t GetUTCSyncSource() override;
    int64_t GpsToUtc(int64_t applianceTime) override;
    int64_t UtcToGps(int64_t utc) override;
    virtual int64_t GetCorrectedUTC();

    bool OpenSharedTime(bool initialise, uint32_t instance);
    void SetSourceOffset(uint32_t source, int64_t offset);
    void SetLeapSeconds(int64_t switchTime, uint8_t before, uint8_t after);
    void ResetSyncSource();

    int64_t GetInitialOffset() const { return m_initialOffset; }

private:
    void Refresh();
    bool Update(void (*change)(SSharedTime&, const void*), const void* argument);
    int64_t Convert(int64_t applianceTime) const;

    ravelo::platform::CSharedMemoryBlock m_block;
    int64_t m_lastRefresh = 0;
    int64_t m_offset = 0;
    int64_t m_initialOffset = 0;
    int64_t m_extraOffset = 0;
    bool m_synced = false;
    uint32_t m_source = 0;
    int64_t m_leapSwitch = kBuiltInLeapSwitch;
    uint8_t m_leapBefore = kBuiltInLeapBefore;
    uint8_t m_leapAfter = kBuiltInLeapAfter;
};

// The block's names for an instance number.
std::string SharedTimeMemoryName(uint32_t instance);
std::string SharedTimeMutexName(uint32_t instance);

}  // namespace quelto
