#pragma once
// One decoder as the decoder manager (module 3) reports it: its full form
// (the manager's messages), its settings form (the client's change), the
// time-synchronisation block and the history of its status reports.
//
// Thread: the thread of the module that owns the decoder-manager client; no
// locks.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace ravelo {

class CTTBuffer;

inline constexpr int64_t kDMNoTime = 0x7FFFFFFFFFFFFFFF;
inline constexpr uint32_t kDMNone = 0xFFFFFFFF;

// One status report of a decoder; its buffer form is 22 bytes.
struct CDMStatus {
    // Bit 1 of the flags.
    static constexpr uint32_t kFlagGpsOk = 0x02;
    // Bits of the power flags.
    static constexpr uint8_t kPowerAc = 0x01;
    static constexpr uint8_t kPowerCharging = 0x02;

    // False when the buffer ran out; the record is then unchanged.
    bool Read(CTTBuffer& buffer);
    void Write(CTTBuffer& buffer) const;

    uint32_t m_decoderId = 0;
    uint16_t m_noise = 0;
    uint8_t m_syncState1 = 0;
    uint8_t m_syncState2 = 0;
    uint8_t m_value5 = 2;
    uint8_t m_temperature = 200;
    uint8_t m_powerFlags = 0;
    uint8_t m_voltage = 0;  // tenths of a volt
    uint8_t m_satellites = 0;
    uint8_t m_value10 = 0;
    uint32_t m_value11 = 0;
    uint32_t m_flags = 0;
};

// The time-synchronisation block; the client passes it on uninterpreted.
struct SDMSyncBlock {
    int64_t m_sync[4] = {0, 0, kDMNoTime, 0};  // the third is the network lag
    uint8_t m_method = 1;                      // 1 or 2, 0 for none
    int64_t m_rtcSyncTime = 0;
    int64_t m_utcSyncTime = 0;
};

// The fields of a decoder, in the order of its full form. Fields named by
// their place ("value 4") are passed through without meaning to the client.
struct SDMDecoderFields {
    // Bits of the features.
    static constexpr uint32_t kFeatureGps = 0x0001;
    static constexpr uint32_t kFeatureGprs = 0x0002;
    static constexpr uint32_t kFeatureFlash = 0x0004;
    static constexpr uint32_t kFeatureModem = 0x0008;
    static constexpr uint32_t kFeatureDevelopment = 0x8000;

    uint32_t m_id = 0;  // the key; the full form starts after it
    uint32_t m_displayId = 0;
    uint32_t m_portId = 0;  // kDMNone: attached to no port
    uint32_t m_secondDeviceId = kDMNone;
    uint32_t m_value4 = kDMNone;
    std::string m_description;  // the name of the decoder's timeline
    uint32_t m_value6 = 0;
    uint32_t m_timelineId = 0;              // loops 1 and 2
    uint32_t m_secondTimelineId = kDMNone;  // loop 3
    uint32_t m_connected = 0;
    uint32_t m_enabled = 0;
    uint32_t m_value11 = 0;
    uint8_t m_value12 = 0;
    uint32_t m_decoderType = 0;
    std::string m_name = "Unknown";
    uint8_t m_notConfigured = 0;  // 2: no loop set up yet
    std::string m_version;
    std::string m_firmwareDate;
    std::string m_firmwareTime;
    uint32_t m_value19 = 0;
    int64_t m_value20 = 0;
    uint16_t m_value21 = 0;
    uint32_t m_features = 0;
    uint32_t m_gateTime = 240;  // milliseconds
    uint16_t m_squelch = 0;
    uint32_t m_input1HoldOff = 40;
    uint32_t m_input2HoldOff = 40;
    uint32_t m_input3HoldOff = 5000;
    uint32_t m_value28 = 0;
    uint8_t m_value29 = 0;
    uint8_t m_value30 = 1;
    uint8_t m_value31 = 0;
    uint32_t m_ipAddress = 0;  // network byte order, as are the three below
    uint32_t m_subnetMask = 0;
    uint32_t m_gateway = 0;
    uint32_t m_dnsServer = 0;
    uint8_t m_loopTriggerChoice = 0;
    uint8_t m_value37 = 0;
    uint8_t m_value38 = 0;
    uint32_t m_photocell1Function = 1;
    uint32_t m_photocell2Function = 0;
    uint32_t m_externalStartFunction = 2;
    uint32_t m_value42 = 3;
    uint32_t m_deviceId = kDMNone;  // the serial number
};

class CDMDecoder : public SDMDecoderFields {
public:
    // A decoder keeps at most this many status reports.
    static constexpr size_t kMaxStatusHistory = 200;

    explicit CDMDecoder(uint32_t id = 0);
    virtual ~CDMDecoder();
    CDMDecoder(const CDMDecoder&) = default;
    CDMDecoder& operator=(const CDMDecoder&) = default;

    // The 22 values of the settings form, the id first.
    virtual void WriteSettings(CTTBuffer& buffer) const;
    // The full form (after the id). A form with connected 0 empties the status
    // history. False when the buffer ran out; the decoder is then unchanged.
    virtual bool ReadFullForm(CTTBuffer& buffer);
    // False when the buffer ran out; the block is then unchanged.
    bool ReadSyncBlock(CTTBuffer& buffer);

    // Appends a copy; the oldest report goes beyond kMaxStatusHistory.
    void AddStatus(const CDMStatus& status);
    void ClearStatus() { m_history.clear(); }
    const std::deque<CDMStatus>& GetStatusHistory() const { return m_history; }
    // The report added last, or null.
    const CDMStatus* GetLatestStatus() const { return m_history.empty() ? nullptr : &m_history.back(); }
    // A decoder without a status counts as GPS OK.
    bool IsGpsOk() const;

    // "02-7A-3C-XX-XX-XX" of the low 24 bits of the device id, and of the
    // second device id.
    std::string GetMacAddressText() const;
    std::string GetSecondMacAddressText() const;
    // Dotted decimal, first stored byte first.
    std::string GetIpAddressText() const;
    std::string GetSubnetMaskText() const;
    std::string GetGatewayText() const;
    std::string GetDnsServerText() const;
    // "gps", "gprs", "modem", "flash", "dev" of the set bits, joined by ", ".
    std::string GetFeatureText() const;

    SDMSyncBlock m_sync;

private:
    std::deque<CDMStatus> m_history;  // oldest first
};

// The change copy of a mirrored decoder: every field of the settings form and
// the identity and state around it; the bookkeeping the manager keeps for
// itself (value 12, the not-configured byte, value 38, the device id, the sync
// method, the first sync value, the sync times and the history) stays as new.
class CModifyDecoder : public CDMDecoder {
public:
    explicit CModifyDecoder(uint32_t id = 0) : CDMDecoder(id) {}
    explicit CModifyDecoder(const CDMDecoder& from);
};

// "02-7A-3C-XX-XX-XX" of the low 24 bits.
std::string DecoderMacText(uint32_t id);

}  // namespace ravelo
