/*
 * Keeps one process-wide helper that caches display units and signal warning levels from its
 * source's settings, and turns raw values into text or quality bits with them. The constructor
 * fills the cache and links the helper to the settings' subject; Update then rereads just what a
 * changed key touches. Formatting and classifying use the cache and never go back to the source.
 * The free functions at the end keep no state: they read and write the usage mode directly through
 * the client they are given.
 */
#include "framework/views/ConversionHelper.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/Data.h"
#include "framework/views/RMCommInterface.h"

namespace ravelo {

namespace {

constexpr const char* kTemperatureUnit = "TemperatureUnit";
constexpr const char* kStrengthUnit = "StrengthUnit";
constexpr const char* kUsageMode = "TransponderUsageModeKey";
constexpr const char* kDriverId = "DriverID";
constexpr uint8_t kLogPriority = 100;

std::mutex g_instanceLock;
CConversionHelper* g_instance = nullptr;  // guarded by g_instanceLock

// Keeps the low half, so a missing setting (0x7FFFFFFFFFFFFFFF) becomes 0xFFFFFFFF, which is -1
// and matches no valid mode or unit.
int32_t Low32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

// The format must hold exactly one %d. The source is not tested here, so callers rule out null
// first.
void LogUsage(CRMCommInterface* source, const char* format, int32_t mode)
{
    char text[96];
    std::snprintf(text, sizeof text, format, static_cast<int>(mode));
    source->WriteLog("transponderusage", text, kLogPriority, 0);
}

}  // namespace

CConversionHelper* CConversionHelper::GetInstance(CRMCommInterface* source)
{
    std::lock_guard<std::mutex> lock(g_instanceLock);
    // The source counts only in the call that makes the helper; later calls get the existing one
    // whatever they pass. The constructor runs under the lock, which is not recursive, so nothing
    // it calls may come back to these functions.
    if (g_instance == nullptr)
        g_instance = new CConversionHelper(source);
    return g_instance;
}

CConversionHelper* CConversionHelper::FindInstance()
{
    std::lock_guard<std::mutex> lock(g_instanceLock);
    return g_instance;
}

void CConversionHelper::DestroyInstance()
{
    CConversionHelper* helper = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_instanceLock);
        helper = g_instance;
        g_instance = nullptr;
    }
    // Deleted after the lock is released, so the destructor does not run under it; a GetInstance
    // in the meantime makes a new helper.
    delete helper;
}

void CConversionHelper::DestroyInstanceOf(const CRMCommInterface* source)
{
    CConversionHelper* helper = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_instanceLock);
        if (g_instance == nullptr || g_instance->m_source != source)
            return;
        helper = g_instance;
        g_instance = nullptr;
    }
    delete helper;
}

CConversionHelper::CConversionHelper(CRMCommInterface* source) : m_source(source)
{
    m_temperatureUnit = ReadUnit(kTemperatureUnit);
    m_strengthUnit = ReadUnit(kStrengthUnit);
    ReadLevels();
    if (m_source != nullptr)
        LinkObserver(this, static_cast<CSettingSubject*>(m_source->GetData()));
}

CConversionHelper::~CConversionHelper() = default;

int32_t CConversionHelper::ReadUnit(const char* key) const
{
    // Anything but 1, a missing setting included, gives 0.
    return m_source != nullptr && Low32(m_source->GetInt64Parameter(key)) == 1 ? 1 : 0;
}

void CConversionHelper::ReadLevels()
{
    if (m_source == nullptr)
        return;
    // Pairs each key with the member it fills. The key strings must stay exactly as stored,
    // because a name that is not found silently yields the default.
    const struct {
        const char* key;
        int64_t SSignalLevels::*level;
    } keys[] = {{"hit_normal", &SSignalLevels::hitNormal},     {"hit_low", &SSignalLevels::hitLow},
                {"hit_critical", &SSignalLevels::hitCritical}, {"strength_normal", &SSignalLevels::strengthNormal},
                {"strength_low", &SSignalLevels::strengthLow}, {"strenght_critical", &SSignalLevels::strengthCritical}};
    const SSignalLevels defaults;
    SSignalLevels levels;
    for (const auto& entry : keys) {
        const int64_t value = m_source->GetInt64Parameter(entry.key);
        levels.*entry.level = value == INT64_MAX ? defaults.*entry.level : value;
    }
    // Published in one step from a local copy, so a classifying thread sees the old set or the new
    // one, never a mixture.
    SetSignalLevels(levels);
}

CConversionHelper::SSignalLevels CConversionHelper::GetSignalLevels() const
{
    std::lock_guard<std::mutex> lock(m_levelsLock);
    return m_levels;
}

void CConversionHelper::SetSignalLevels(const SSignalLevels& levels)
{
    std::lock_guard<std::mutex> lock(m_levelsLock);
    m_levels = levels;
}

// Tests the gravest limit first, which relies on critical < low < normal. With 12, 8 and 4, a
// value of 6 gives 2, and exactly 4 also gives 2 because the limits are exclusive.
int CConversionHelper::SignalLevel(int64_t value, int64_t normal, int64_t low, int64_t critical)
{
    if (value < critical)
        return 3;
    if (value < low)
        return 2;
    return value < normal ? 1 : 0;
}

uint32_t CConversionHelper::ClassifyStrength(uint32_t quality, int32_t strength) const
{
    // Indexed by level; entry 0 is never used, as level 0 returns earlier. With the default levels
    // a strength of 45 is level 2 and sets 0x40000200.
    static constexpr uint32_t kBits[] = {0, 0x20000000u, 0x40000200u, 0x80000400u};
    const SSignalLevels levels = GetSignalLevels();
    const int level = SignalLevel(strength, levels.strengthNormal, levels.strengthLow, levels.strengthCritical);
    if (level == 0)
        return quality;
    // The mask covers bits 29 to 31 and 8 to 10, so bit 8 is cleared as well although no level
    // sets it.
    return (quality & ~0xE0000700u) | kBits[level];
}

uint32_t CConversionHelper::ClassifyHits(uint32_t quality, int32_t hits) const
{
    const SSignalLevels levels = GetSignalLevels();
    const int level = SignalLevel(hits, levels.hitNormal, levels.hitLow, levels.hitCritical);
    if (level == 0)
        return quality;
    // Level 3 shifts by 2: 0x00800000 becomes 0x02000000, bit 25.
    return (quality & ~0x03800000u) | (0x00800000u << (level - 1));
}

uint32_t CConversionHelper::ClassifySignal(uint32_t quality, int32_t strength, int32_t hits) const
{
    const SSignalLevels levels = GetSignalLevels();
    // Any hit warning wins, even over a worse strength: with the defaults, 10 hits and strength 20
    // give level 1, not 3.
    int level = SignalLevel(hits, levels.hitNormal, levels.hitLow, levels.hitCritical);
    if (level == 0)
        level = SignalLevel(strength, levels.strengthNormal, levels.strengthLow, levels.strengthCritical);
    // Cleared before the level is looked at, so unlike the two methods above a normal signal
    // removes an earlier warning.
    quality &= ~0x1C000000u;
    return level == 0 ? quality : quality | (0x04000000u << (level - 1));
}

void CConversionHelper::Update(int action, const std::string& key, int, int)
{
    // Prefix tests: "stren" catches both spellings among the strength keys, but not
    // "StrengthUnit", as case counts. One changed level rereads all six.
    if (action == 0 || key.rfind("hit_", 0) == 0 || key.rfind("stren", 0) == 0)
        ReadLevels();
    if (action == 0 || key == kTemperatureUnit)
        m_temperatureUnit = ReadUnit(kTemperatureUnit);
    if (action == 0 || key == kStrengthUnit)
        m_strengthUnit = ReadUnit(kStrengthUnit);
}

int CConversionHelper::SetTemperatureUnit(int32_t unit)
{
    // An unchanged unit causes no write to the settings.
    if (unit == m_temperatureUnit)
        return 0;
    m_temperatureUnit = unit;
    if (m_source != nullptr)
        m_source->SetIntParameter(kTemperatureUnit, unit);
    return 0;
}

char* CConversionHelper::FormatTemperature(char* buffer, int size, double celsius, bool withUnit) const
{
    // Also keeps a negative size from turning into a huge size_t in the snprintf below.
    if (buffer == nullptr || size <= 0)
        return buffer;
    const bool fahrenheit = m_temperatureUnit == 1;
    std::string text;
    // Compared before conversion, since the marker is a Celsius value; 255 never shows as a
    // Fahrenheit figure.
    if (celsius == kNoTemperature) {
        text = "-";
    } else {
        // 20 degrees Celsius becomes 68 and prints as "68.0"; the near-zero test below applies to
        // the converted value.
        const double value = fahrenheit ? celsius * 1.8 + 32 : celsius;
        if (value > 0.0001 || value < -0.0001) {
            // One decimal whatever the process locale.
            char number[64];
            const auto result =
                std::to_chars(number, number + sizeof number, std::fabs(value), std::chars_format::fixed, 1);
            // A value too long for the digits (a damaged message's) has no text but the no-value one.
            text = result.ec == std::errc() ? (value < 0 ? "-" : "") + std::string(number, result.ptr) : "-";
        } else {
            text = "0";
        }
        if (withUnit && text != "-")
            text += fahrenheit ? " \u00b0F" : " \u00b0C";
    }
    // Text that does not fit is cut, and the buffer is always terminated.
    std::snprintf(buffer, static_cast<size_t>(size), "%s", text.c_str());
    return buffer;
}

int32_t GetTransponderUsageMode(CRMCommInterface* source)
{
    return source == nullptr ? -1 : Low32(source->GetInt64Parameter(kUsageMode));
}

bool IsDriverIdMode(CRMCommInterface* source) { return GetTransponderUsageMode(source) == 2; }

bool IsManualMode(CRMCommInterface* source) { return GetTransponderUsageMode(source) == 1; }

void SetTransponderUsageMode(CRMCommInterface* source, int32_t mode)
{
    if (source == nullptr)
        return;
    source->SetIntParameter(kUsageMode, mode);
    LogUsage(source, "Transponder usage mode setting is changed to %d", mode);
}

void InitTransponderUsageMode(CRMCommInterface* source)
{
    if (source == nullptr)
        return;
    const int32_t mode = GetTransponderUsageMode(source);
    LogUsage(source, "Transponder usage mode setting is %d", mode);
    // Compared in full 64 bits, so a missing "DriverID" is not 1. Setting it to 0 makes the
    // takeover happen once; otherwise each start would override a mode chosen later.
    if (source->GetInt64Parameter(kDriverId) == 1) {
        source->SetInt64Parameter(kDriverId, 0);
        SetTransponderUsageMode(source, 2);
    } else if (mode == -1) {
        SetTransponderUsageMode(source, 0);
    }
}

int32_t GetUploadStatusCode(const CBaseCompetitor& competitor)
{
    switch (competitor.m_status) {
    case 0:
    case 1:
        return 1;
    case 6:
        return 2;
    case 2:
    case 4:
    case 5:
        return 3;
    case 3:
    case 7:
        return 4;
    default:
        return 5;
    }
}

}  // namespace ravelo
