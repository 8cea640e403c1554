#pragma once
// A timing device (decoder) of a system setup ("device"), keyed by a 64-bit id. It has no edit
// handle; the device container sends its commands.

#include <cstdint>

#include "sdk/core/Settings.h"
#include "sdk/core/TTObject.h"
#include "sdk/objects/HMConfigObject.h"
#include "sdk/objects/HMRecordExtras.h"
#include "sdk/objects/ZEVRecords.h"

namespace quelto {

// What the device carries after its extras, in the order of its binary form.
struct SHMDeviceData {
    uint32_t gateway = 0;
    uint32_t dnsserver = 0;
    uint32_t words[4] = {};  // without key, carried only in the binary forms
    int64_t leapsecondswhen = 0x00000000FFFFFFFF;
    uint8_t leapsecondsbefore = 0xFF;
    uint8_t leapsecondsafter = 0xFF;
    int64_t rtcoffset = kUnsetTime;
    uint16_t tcxoadjustment = 0;
};

class CHMDevice final : public ZEV::CDevice, public CTTObject {
public:
    // Named form: only the low 22 bits of a field mask count; this bit carries the database
    // fields, the DNS server, the leap seconds, the RTC offset and the TCXO adjustment.
    static constexpr uint64_t kExtrasBit = 0x200000;

    CHMDevice(uint32_t systemSetupId, uint64_t id);

    static constexpr uint32_t kLegacyBlockSize = 128;

    // u32 system-setup id, u64 id, the block, the extras, the device data, the sync-method lock
    // byte, the settings; protocol 0x1000042 and older take the legacy layout. Reading starts
    // after the two keys and keeps them; a record that does not fit leaves the device as it was.
    void Serialize(CTTBuffer& buffer, bool read) override;
    void SerializeParameters(CParameters& parameters, bool read) override;
    // The layout of protocol 0x1000042 and older (236 bytes with the keys): a 128-byte block with
    // five settings in it, then the extras, the device data with two more settings, and the leap
    // counts in microseconds. Reading derives the support flags from the type and leaves the RF
    // base station, the flags, the lock and the settings as they were.
    virtual void SerializeLegacy(CTTBuffer& buffer, bool read);

    CHMRecordExtras& Extras() { return m_extras; }
    const CHMRecordExtras& Extras() const { return m_extras; }
    SHMDeviceData& Data() { return m_data; }
    const SHMDeviceData& Data() const { return m_data; }
    CSettings& Settings() { return m_settings; }
    const CSettings& Settings() const { return m_settings; }
    // While set, the device container refuses to request sync method 0 for the device.
    bool IsSyncMethodLocked() const { return m_syncMethodLock; }
    void SetSyncMethodLock(bool locked) { m_syncMethodLock = locked; }

private:
    CHMRecordExtras m_extras;
    SHMDeviceData m_data;
    CSettings m_settings;
    bool m_syncMethodLock = false;
};

}  // namespace quelto
