#include "sdk/core/TTTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "sdk/core/Clocks.h"
#include "sdk/core/SdkLog.h"

namespace quelto {

namespace {

constexpr std::chrono::milliseconds kLockWait{100};

void PutLittle(unsigned char* at, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint64_t GetLittle(const unsigned char* at, int bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<uint64_t>(at[i]) << (8 * i);
    return value;
}

}  // namespace

SSharedTime SSharedTime::Load(const unsigned char* view)
{
    SSharedTime t;
    for (int i = 0; i < 3; ++i)
        t.offsets[i] = static_cast<int64_t>(GetLittle(view + 8 * i, 8));
    t.extraOffset = static_cast<int64_t>(GetLittle(view + 24, 8));
    t.leapSwitch = static_cast<int64_t>(GetLittle(view + 32, 8));
    t.leapBefore = view[40];
    t.leapAfter = view[41];
    t.synced = static_cast<uint32_t>(GetLittle(view + 44, 4));
    t.source = static_cast<uint32_t>(GetLittle(view + 48, 4));
    return t;
}

void SSharedTime::Store(unsigned char* view) const
{
    for (int i = 0; i < 3; ++i)
        PutLittle(view + 8 * i, static_cast<uint64_t>(offsets[i]), 8);
    PutLittle(view + 24, static_cast<uint64_t>(extraOffset), 8);
    PutLittle(view + 32, static_cast<uint64_t>(leapSwitch), 8);
    view[40] = leapBefore;
    view[41] = leapAfter;
    PutLittle(view + 44, synced, 4);
    PutLittle(view + 48, source, 4);
}

std::string SharedTimeMemoryName(uint32_t instance)
{
    char name[32];
    std::snprintf(name, sizeof name, "timememory_%08x", instance);
    return name;
}

std::string SharedTimeMutexName(uint32_t instance)
{
    char name[32];
    std::snprintf(name, sizeof name, "timemutex_%08x", instance);
    return name;
}

CTTTime::CTTTime()
{
    m_initialOffset = UtcToGps(GetSystemUTC()) - MonotonicMicroseconds();
    m_offset = m_initialOffset;
}

void CTTTime::Refresh()
{
    if (!m_block.IsOpen())
        return;
    const int64_t now = MonotonicMicroseconds();
    const int64_t since = now - m_lastRefresh;
    if (since <= kRefreshInterval && since >= -kRefreshInterval)
        return;
    m_block.Access(kLockWait, [&](unsigned char* view, size_t) {
        const SSharedTime t = SSharedTime::Load(view);
        m_synced = t.synced == 1;
        m_source = t.source;
        if (t.source <= 2)
            m_offset = t.offsets[t.source];
        m_extraOffset = t.extraOffset;
        m_leapSwitch = t.leapSwitch;
        m_leapBefore = t.leapBefore;
        m_leapAfter = t.leapAfter;
    });
    m_lastRefresh = now;
}

int64_t CTTTime::Convert(int64_t applianceTime) const
{
    const int64_t leap = applianceTime < m_leapSwitch ? m_leapBefore : m_leapAfter;
    return applianceTime + kApplianceEpoch - leap * 1000000;
}

bool CTTTime::IsSynced()
{
    Refresh();
    return m_synced;
}

int64_t CTTTime::GetUTC() { return MonotonicToUTC(MonotonicMicroseconds()); }

int64_t CTTTime::MonotonicToUTC(int64_t monotonic)
{
    Refresh();
    return GpsToUtc(monotonic + m_offset);
}

int64_t CTTTime::GetGPS()
{
    Refresh();
    return MonotonicMicroseconds() + m_offset;
}

uint32_t CTTTime::GetUTCSyncSource()
{
    Refresh();
    return m_source;
}

int64_t CTTTime::GpsToUtc(int64_t applianceTime)
{
    Refresh();
    return Convert(applianceTime);
}

int64_t CTTTime::UtcToGps(int64_t utc)
{
    Refresh();
    const int64_t before = utc - kApplianceEpoch + int64_t{m_leapBefore} * 1000000;
    const int64_t leap = before < m_leapSwitch ? m_leapBefore : m_leapAfter;
    return utc - kApplianceEpoch + leap * 1000000;
}

int64_t CTTTime::GetCorrectedUTC()
{
    Refresh();
    return GpsToUtc(MonotonicMicroseconds() + m_offset + m_extraOffset);
}

bool CTTTime::Update(void (*change)(SSharedTime&, const void*), const void* argument)
{
    return m_block.Access(kLockWait, [&](unsigned char* view, size_t) {
        SSharedTime t = SSharedTime::Load(view);
        change(t, argument);
        t.Store(view);
    });
}

void CTTTime::SetSourceOffset(uint32_t source, int64_t offset)
{
    if (source > 2)
        return;
    const std::pair<uint32_t, int64_t> argument{source, offset};
    Update(
        [](SSharedTime& t, const void* a) {
            const auto& [s, o] = *static_cast<const std::pair<uint32_t, int64_t>*>(a);
            t.offsets[s] = o;
            t.synced = 0;
        },
        &argument);
}

void CTTTime::SetLeapSeconds(int64_t switchTime, uint8_t before, uint8_t after)
{
    const SSharedTime leap{{}, 0, switchTime, before, after, 0, 0};
    if (Update(
            [](SSharedTime& t, const void* a) {
                const auto& l = *static_cast<const SSharedTime*>(a);
                t.leapSwitch = l.leapSwitch;
                t.leapBefore = l.leapBefore;
                t.leapAfter = l.leapAfter;
            },
            &leap)) {
        m_leapSwitch = switchTime;
        m_leapBefore = before;
        m_leapAfter = after;
    }
}

void CTTTime::ResetSyncSource()
{
    if (Update([](SSharedTime& t, const void*) { t.source = 0; }, nullptr) && m_source != 0)
        m_lastRefresh = 0;
}

bool CTTTime::OpenSharedTime(bool initialise, uint32_t instance)
{
    std::string error;
    if (!m_block.Open(SharedTimeMemoryName(instance), SharedTimeMutexName(instance), SSharedTime::kSize, nullptr,
                      error))
        return false;
    if (!initialise)
        return true;
    for (uint32_t source = 1; source <= 2; ++source) {
        Update(
            [](SSharedTime& t, const void* a) {
                t.offsets[*static_cast<const uint32_t*>(a)] = 0;
                t.synced = 0;
            },
            &source);
    }
    SetSourceOffset(0, m_initialOffset);
    ResetSyncSource();
    SetLeapSeconds(m_leapSwitch, m_leapBefore, m_leapAfter);
    const int64_t utc = GetUTC();
    const std::time_t seconds = static_cast<std::time_t>(utc / 1000000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    WriteSdkLog("Local system-time is now: %02d:%02d:%02d.%03d (UTC)\n", parts.tm_hour, parts.tm_min, parts.tm_sec,
                static_cast<int>((utc / 1000) % 1000));
    return true;
}

}  // namespace quelto
