#pragma once
// The user's display units (temperature in degrees Celsius or Fahrenheit, a
// signal-strength unit), followed through the settings of the result-manager
// client's data copy; the transponder usage mode with its start-up check;
// and the upload status code of a competitor.
//
// Settings: "TemperatureUnit" (1 Fahrenheit, else Celsius), "StrengthUnit"
// (1, else 0), "TransponderUsageModeKey" (0 automatic, 1 manual, 2 driver id),
// "DriverID" (the older setting: 1 meant driver-id mode). A missing setting
// reads as 0x7FFFFFFFFFFFFFFF, of which the low 32 bits are compared: a
// missing mode reads as -1.
//
// Thread: the one helper of a process is made and destroyed under a lock;
// it is used, and its settings followed, on the thread of the module that
// owns its client.

#include <cstdint>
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

    // Action 0 (all reloaded) or the key of a unit reads that unit again.
    void Update(int action, const std::string& key, int value1, int value2) override;

private:
    explicit CConversionHelper(CRMCommInterface* source);
    int32_t ReadUnit(const char* key) const;

    CRMCommInterface* m_source;  // not owned; null when made without one
    int32_t m_temperatureUnit = 0;
    int32_t m_strengthUnit = 0;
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
