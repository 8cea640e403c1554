#pragma once
// The device-information records that are one block: the 64-bit device id, then the block byte
// for byte (which begins with the device id again; reading keeps the record's own). Plain records
// without a named form; the diagnostics among them derive a local time from the time at block
// offset 8, into offset 16, with the signed quarter-hour byte at ZoneAt.
//
// Threads: none; records live in their containers on the thread that pumps the SDK object.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "sdk/core/TTObject.h"
#include "sdk/objects/HMEventObject.h"

namespace quelto {

// The device id from its two words.
inline uint64_t DeviceKey(uint32_t low, uint32_t high) { return uint64_t{high} << 32 | low; }

template <size_t Size, size_t ZoneAt = 0>
class CDeviceBlockRecord : public CTTObject {
public:
    static constexpr size_t kBlockSize = Size;

    void Serialize(CTTBuffer& buffer, bool read) override
    {
        if (!read) {
            buffer.Write(GetDeviceId()).WriteBlock(m_block, Size);
            return;
        }
        uint8_t block[Size];
        buffer.ReadBlock(block, Size);
        if (buffer.IsReadFailed())
            return;
        const uint64_t key = GetDeviceId();
        std::memcpy(m_block, block, Size);
        StoreLittle(m_block, 0, key);
        if constexpr (ZoneAt != 0)
            StoreLittle(m_block, 16, LocalTime(LoadLittle<int64_t>(m_block, 8), static_cast<int8_t>(m_block[ZoneAt])));
    }

    uint64_t GetDeviceId() const { return LoadLittle<uint64_t>(m_block, 0); }
    // In seconds.
    int32_t GetTimeZoneOffset() const
    {
        if constexpr (ZoneAt != 0)
            return static_cast<int8_t>(m_block[ZoneAt]) * 900;
        else
            return 0;
    }

    uint8_t m_block[Size] = {};

protected:
    CDeviceBlockRecord(const char* typeName, uint32_t low, uint32_t high)
    {
        m_typeName = typeName;
        StoreLittle(m_block, 0, DeviceKey(low, high));
    }
};

class DMKInterfaceDiagnostics final : public CDeviceBlockRecord<144> {
public:
    DMKInterfaceDiagnostics(uint32_t low, uint32_t high);
};

class CDeviceNTPInfo final : public CDeviceBlockRecord<48> {
public:
    CDeviceNTPInfo(uint32_t low, uint32_t high) : CDeviceBlockRecord("devicentpinfo", low, high) {}
};

class CDeviceConnectionInfo final : public CDeviceBlockRecord<80> {
public:
    CDeviceConnectionInfo(uint32_t low, uint32_t high) : CDeviceBlockRecord("deviceconnectioninfo", low, high) {}
};

class CRFBaseStationReceiverInfo final : public CDeviceBlockRecord<376> {
public:
    CRFBaseStationReceiverInfo(uint32_t low, uint32_t high) : CDeviceBlockRecord("rfbasestationreceiverinfo", low, high)
    {
    }
};

class CRFBaseStationDiagnostics final : public CDeviceBlockRecord<296, 290> {
public:
    CRFBaseStationDiagnostics(uint32_t low, uint32_t high) : CDeviceBlockRecord("rfbasestationdiagnostics", low, high)
    {
    }
};

class CRFBaseStationReceiverDiagnostics final : public CDeviceBlockRecord<568, 546> {
public:
    CRFBaseStationReceiverDiagnostics(uint32_t low, uint32_t high)
        : CDeviceBlockRecord("rfbasestationreceiverdiagnostics", low, high)
    {
    }
};

// The system information: after the device id a 24-byte part that repeats it, then u32, u32, four
// u8, u32, u8, u8 and five u32, all carried unchanged.
class CDeviceSystemInfo final : public CDeviceBlockRecord<62> {
public:
    CDeviceSystemInfo(uint32_t low, uint32_t high) : CDeviceBlockRecord("devicesysteminfo", low, high) {}
};

// The GPS information: the 72-byte block above protocol 0x1000042; up to it a 96-byte legacy block
// with the three second counts of offset 32 as microseconds, which reading takes whole, the device
// id included.
class CDeviceGPSInfo final : public CDeviceBlockRecord<72> {
public:
    static constexpr size_t kLegacyBlockSize = 96;

    CDeviceGPSInfo(uint32_t low, uint32_t high) : CDeviceBlockRecord("devicegpsinfo", low, high) {}

    void Serialize(CTTBuffer& buffer, bool read) override;
    virtual void SerializeLegacy(CTTBuffer& buffer, bool read);
};

// No device key: the 224-byte block alone in both directions; the local time at 8 derives from the
// time at 0 and the zone byte at 214.
class CCANMessageBoxDiagnostics final : public CTTObject {
public:
    static constexpr size_t kBlockSize = 224;
    static constexpr size_t kZoneByte = 214;

    CCANMessageBoxDiagnostics();

    void Serialize(CTTBuffer& buffer, bool read) override;
    int32_t GetTimeZoneOffset() const { return static_cast<int8_t>(m_block[kZoneByte]) * 900; }

    uint8_t m_block[kBlockSize] = {};
};

}  // namespace quelto
