#pragma once
// The user's display units (temperature in degrees Celsius or Fahrenheit, a
// signal-strength unit), followed through the settings of the result-manager
// client's data copy; the transponder usage mode with its start-up check;
// and the upload status code of a competitor.
//
// Settings: "TemperatureUnit" (1 Fahrenheit, else Celsius), "StrengthUnit"
// (1, else 0), "TransponderUsageModeKey" (0 automatic, 1 manual, 2 driver id),
// "DriverID" (the older setting: 1 meant driver-id mode), the six signal warning levels
// "hit_normal", "hit_low", "hit_critical", "strength_normal", "strength_low" and
// "strenght_critical" (12, 8, 4, 90, 60, 30 when missing). A missing setting
// reads as 0x7FFFFFFFFFFFFFFF, of which the low 32 bits are compared: a
// missing mode reads as -1.
//
// Thread: the one helper of a process is made and destroyed under a lock;
// it is used, and its settings followed, on the thread of the module that
// owns its client.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "framework/data/Subjects.h"

namespace ravelo {

class CBaseCompetitor;
class CRMCommInterface;

class CConversionHelper : public CSettingObserver {
public:
    static constexpr double kNoTemperature = 255.0;

    // The process's helper; the first call makes it with the source (which
    // may be null) and reads both units, and with a source follows the
    // settings of its data copy.
    static CConversionHelper* GetInstance(CRMCommInterface* source = nullptr);
    // The helper when there is one; makes none.
    static CConversionHelper* FindInstance();
    static void DestroyInstance();
    // Destroys the helper only when it reads through source: the check and the removal under
    // one lock, as clients of other module threads of the process may go at the same time.
    static void DestroyInstanceOf(const CRMCommInterface* source);

    ~CConversionHelper() override;
    CConversionHelper(const CConversionHelper&) = delete;
    CConversionHelper& operator=(const CConversionHelper&) = delete;

    CRMCommInterface* GetSource() const { return m_source; }
    int32_t GetTemperatureUnit() const { return m_temperatureUnit; }
    int32_t GetStrengthUnit() const { return m_strengthUnit; }
    // Stores the unit and writes "TemperatureUnit" (with a source); 0.
    int SetTemperatureUnit(int32_t unit);
    // "-" for 255; else one decimal ("0" near zero) in the current unit,
    // with " °C" or " °F" when withUnit. Returns buffer.
    char* FormatTemperature(char* buffer, int size, double celsius, bool withUnit) const;

    // The warning levels of hits and of strength, each normal > low > critical.
    struct SSignalLevels {
        int64_t hitNormal = 12;
        int64_t hitLow = 8;
        int64_t hitCritical = 4;
        int64_t strengthNormal = 90;
        int64_t strengthLow = 60;
        int64_t strengthCritical = 30;
    };
    SSignalLevels GetSignalLevels() const;
    void SetSignalLevels(const SSignalLevels& levels);
    // 0 at or above normal, 1 below normal, 2 below low, 3 below critical.
    static int SignalLevel(int64_t value, int64_t normal, int64_t low, int64_t critical);
    // The quality word with the strength (strength minus noise) classified: level 1 sets bit 29,
    // 2 bits 30 and 9, 3 bits 31 and 10, each clearing the others of those; level 0 leaves it.
    uint32_t ClassifyStrength(uint32_t quality, int32_t strength) const;
    // Hit levels 1 to 3 set bit 23, 24 or 25, clearing the other two; level 0 leaves it.
    uint32_t ClassifyHits(uint32_t quality, int32_t hits) const;
    // Bits 26 to 28 hold the hit level when it is 1 to 3, else the strength level; 0 clears them.
    uint32_t ClassifySignal(uint32_t quality, int32_t strength, int32_t hits) const;

    // Action 0 (all reloaded) or the key of a unit or level reads it again.
    void Update(int action, const std::string& key, int value1, int value2) override;

private:
    explicit CConversionHelper(CRMCommInterface* source);
    int32_t ReadUnit(const char* key) const;
    void ReadLevels();

    CRMCommInterface* m_source;  // not owned; null when made without one
    // The process shares one helper: the module thread of its source updates these while views
    // of other module threads format and classify with them.
    std::atomic<int32_t> m_temperatureUnit{0};
    std::atomic<int32_t> m_strengthUnit{0};
    mutable std::mutex m_levelsLock;
    SSignalLevels m_levels;
};

// The mode as stored; -1 when absent or without a source.
int32_t GetTransponderUsageMode(CRMCommInterface* source);
bool IsDriverIdMode(CRMCommInterface* source);
bool IsManualMode(CRMCommInterface* source);
// Writes the mode and logs "transponderusage".
void SetTransponderUsageMode(CRMCommInterface* source, int32_t mode);
// Logs the mode; "DriverID" 1 becomes 0 and the mode driver id; a missing
// mode becomes automatic.
void InitTransponderUsageMode(CRMCommInterface* source);

// From the competitor's status: 0, 1 give 1; 6 gives 2; 2, 4, 5 give 3; 3, 7
// give 4; 8 and above 5.
int32_t GetUploadStatusCode(const CBaseCompetitor& competitor);

}  // namespace ravelo
