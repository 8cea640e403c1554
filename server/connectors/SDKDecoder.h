#pragma once
// The appliance's devices and loops as decoders of module 3 (CSDKDecoder), the network ports made
// for them (CSDKPort), and the status record of a decoder folded from the appliance's device and
// loop records and their current status (message 81).
//
// Thread: the virtual decoder manager's module thread.

#include <cstdint>
#include <optional>
#include <string>

#include "QueltoSDK.h"
#include "framework/views/DMDecoder.h"
#include "framework/views/DMPort.h"

namespace ravelo {

class CTTBuffer;

// What a decoder needs of the module that owns it: its log and its settings.
class IDecoderOwner {
public:
    virtual ~IDecoderOwner() = default;
    virtual void LogItem(const std::string& key, const std::string& text, uint8_t priority, uint32_t reference) = 0;
    virtual int GetIntSetting(const std::string& key, int defaultValue) = 0;
    virtual void SetIntSetting(const std::string& key, int value) = 0;
    // The language text of key (the key itself without languages).
    virtual std::string Translate(const std::string& key) = 0;
};

// Device types that are decoders; the others (controllers, I/O) make none.
bool IsDecoderDeviceType(uint32_t type);
// The device's synchronisation state: the low three bits of its status word.
inline uint32_t DeviceSyncState(const kor_device& device) { return device.statusflags & 0x7; }
// Bit 0 of a loop's status word: a device serves it.
inline bool LoopHasDevice(const kor_loop& loop) { return (loop.statusflags & 0x1) != 0; }
// The loop's lap-counter channel (bit 1 of the same word).
inline constexpr uint32_t kLoopLapCounterChannel = 0x2;
// "a.b.c.d" of an address in network byte order.
std::string DottedAddress(uint32_t address);

// The status record of a decoder; any of the four may be missing.
CDMStatus BuildDecoderStatus(const kor_device* device, const kor_loop* loop, const kor_devicestatus* deviceStatus,
                             const kor_loopstatus* loopStatus);
// The level of a loop status in the record's unit: kind 1, else kind 2, else 0.
uint16_t LoopLevel(const kor_loopstatus& status);

class CSDKDecoder : public CDMDecoder {
public:
    static constexpr uint8_t kFromLoop = 0;
    static constexpr uint8_t kFromDevice = 2;

    explicit CSDKDecoder(IDecoderOwner* owner);

    void InitFromAppliance(const kor_device& device, const kor_loop* loop);
    void UpdateFromDevice(const kor_device& device);
    void UpdateFromLoop(const kor_loop* loop);
    void RefreshDescription();
    void SetConnected(uint32_t state);
    void SetSyncMethod(uint8_t method);

    // The decoder record of 64, 65 and 66.
    void Write(CTTBuffer& buffer) const;
    // The settings record of request 66 with its clamps. False when the buffer ran out; the
    // decoder is then unchanged.
    bool ReadSettings(CTTBuffer& buffer);

    // The configured decoder under "KOR/Decoders/Decoder<i>"; false when it names no decoder.
    bool LoadFromSettings(const std::string& path);
    void SaveToSettings(const std::string& path) const;

    // Logs what changed since the last record (everything for the first), then keeps it.
    void UpdateStatus(const CDMStatus& status);
    const std::optional<CDMStatus>& GetLastStatus() const { return m_lastStatus; }

    uint32_t m_extraValue = 0;
    std::string m_deviceText;
    std::string m_deviceName;

private:
    void ReportStatusChanges(const CDMStatus& status) const;
    std::string Continuation() const;

    IDecoderOwner* m_owner;
    std::optional<CDMStatus> m_lastStatus;
};

class CSDKPort : public CDMPort {
public:
    explicit CSDKPort(uint32_t id) : CDMPort(id) {}
    // A network port for the decoder's address.
    static CSDKPort ForDecoder(uint32_t id, const CDMDecoder& decoder);
};

}  // namespace ravelo
