#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "framework/kernel/Parameters.h"
#include "server/DMListFile.h"

namespace ravelo {

class CDMOwner;
class CMessage;
class CTTBuffer;

// The named settings of the data folder: one parameter set in "Settings.data" (u32 data version,
// then the set's buffer form; up to 3.2.x the older layout of counted key and value pairs).
// Messages 273 and 274 set a value, 275 removes one.
//
// Used only on the data manager's thread.
class CDMSettingList {
public:
    struct SStartValue {
        std::string_view key;
        int32_t value;
    };
    // The signal-quality thresholds every start makes sure of ("strenght_critical" spelled so).
    static const std::span<const SStartValue> kStartValues;
    // Files up to this version hold the older layout.
    static constexpr uint32_t kLastPairsVersion = 0x0302FFFF;

    explicit CDMSettingList(CDMOwner& owner);
    CDMSettingList(const CDMSettingList&) = delete;
    CDMSettingList& operator=(const CDMSettingList&) = delete;

    // The reply or null; the reply also goes to every other module-level subscriber.
    CMessage* OnMessage(CMessage& request);
    // Each value stored under its key, unless onlyWhenAbsent and the key is held.
    void ApplyStartValues(std::span<const SStartValue> values, bool onlyWhenAbsent);
    // The set's buffer form.
    void WriteAll(CTTBuffer& buffer) const { m_settings.Write(buffer); }
    void Load();
    void Save(bool onlyIfModified);
    void Clear() { m_settings.Reset(); }

    const CParameters& GetSettings() const { return m_settings; }
    bool IsModified() const { return m_modified; }

private:
    CDMOwner& m_owner;
    bool m_modified = false;
    CParameters m_settings;
    CDMListFile m_file;
};

}  // namespace ravelo
