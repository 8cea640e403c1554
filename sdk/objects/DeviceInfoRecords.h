#pragma once
// The device-information records with fields of their own: firmware update, resend data, version
// (with two texts), loop-receiver readings, device logs, latency histograms, passing information
// and the manual-connect parameters the SDK sends. Plain records without a named form; the device
// id (two words) goes first when written and is read by the record's reader, which constructs the
// record with it. A count that the bytes left cannot hold, or any cut, refuses the record whole: it
// stays as it was and the message's read-failure flag is set for the reader.
//
// Threads: none; records live in their containers on the thread that pumps the SDK object.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sdk/core/LogItem.h"
#include "sdk/core/TTObject.h"

namespace quelto {

// Keyed by a device id: writes it first.
class CDeviceKeyedRecord : public CTTObject {
public:
    uint64_t GetDeviceId() const { return m_deviceId; }

protected:
    CDeviceKeyedRecord(const char* typeName, uint32_t low, uint32_t high);
    void WriteKey(CTTBuffer& buffer) const { buffer.Write(m_deviceId); }

    uint64_t m_deviceId;
};

class CDeviceFirmwareUpdateInfo final : public CDeviceKeyedRecord {
public:
    CDeviceFirmwareUpdateInfo(uint32_t low, uint32_t high);
    void Serialize(CTTBuffer& buffer, bool read) override;

    uint32_t m_words[3] = {99, 0, 0};
};

class CDeviceResendDataInfo final : public CDeviceKeyedRecord {
public:
    CDeviceResendDataInfo(uint32_t low, uint32_t high);
    void Serialize(CTTBuffer& buffer, bool read) override;

    uint32_t m_words[2] = {};
};

class CDeviceVersionInfo final : public CDeviceKeyedRecord {
public:
    // After the device id, in order.
    struct SFields {
        uint32_t first = 0;
        uint8_t second = 0;
        std::string text1;
        std::string text2;
        uint32_t third = 0;
        uint16_t fourth = 0;
        uint16_t fifth = 0;
        uint32_t sixth = 0;
        uint8_t seventh = 0;
        uint8_t last = 49;
    };

    CDeviceVersionInfo(uint32_t low, uint32_t high);
    void Serialize(CTTBuffer& buffer, bool read) override;

    SFields m_fields;
};

class CLoopReceiverInfo final : public CDeviceKeyedRecord {
public:
    CLoopReceiverInfo(uint32_t low, uint32_t high);
    // u8, i64 time, u32 count, the u16 readings; reading replaces the readings.
    void Serialize(CTTBuffer& buffer, bool read) override;

    uint8_t m_byte = 0;
    int64_t m_time = INT64_MAX;
    std::vector<uint16_t> m_readings;
};

class CDeviceLogInfo final : public CDeviceKeyedRecord {
public:
    CDeviceLogInfo(uint32_t low, uint32_t high);
    // i64 begin, i64 end, u32 count, the log items (each its leading u32 and the rest); reading
    // replaces the items.
    void Serialize(CTTBuffer& buffer, bool read) override;

    size_t GetCount() const { return m_items.size(); }
    // The items' one cursor: null for none or past the end.
    CLogItem* First();
    CLogItem* Next();
    void Add(std::unique_ptr<CLogItem> item) { m_items.push_back(std::move(item)); }

    int64_t m_begin = INT64_MAX;
    int64_t m_end = INT64_MAX;

private:
    std::vector<std::unique_ptr<CLogItem>> m_items;
    size_t m_cursor = 0;
};

class CLatencyHistogram final : public CDeviceKeyedRecord {
public:
    static constexpr int kArrays = 6;

    CLatencyHistogram(uint32_t low, uint32_t high);
    // Three u32, the time, a u32, the bucket count n, then six arrays of n u32; reading replaces
    // the arrays.
    void Serialize(CTTBuffer& buffer, bool read) override;
    uint32_t GetBucketCount() const { return static_cast<uint32_t>(m_arrays[0].size()); }

    uint32_t m_words[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    int64_t m_time = INT64_MAX;
    uint32_t m_scale = 10;
    std::array<std::vector<uint32_t>, kArrays> m_arrays;
};

// Keyed by a 64-bit value of its own, which the passing container reads.
class CPassingInfo final : public CDeviceKeyedRecord {
public:
    static constexpr size_t kAreaSize = 208;

    CPassingInfo(uint32_t low, uint32_t high);
    // u32 record id, u32, u8, i64 time, the 208-byte area.
    void Serialize(CTTBuffer& buffer, bool read) override;
    uint64_t GetKey() const { return m_deviceId; }

    uint32_t m_recordId = 0;
    uint32_t m_word = 0;
    uint8_t m_byte = 0;
    int64_t m_time = INT64_MAX;
    std::array<uint8_t, kAreaSize> m_area{};
};

// The body of a manual connect: 23 bytes above protocol 0x1000044, 22 without the sync method up
// to it (which then reads as 255).
class HMDeviceConnectParams final : public CTTObject {
public:
    static constexpr uint8_t kNoSyncMethod = 255;
    static constexpr uint32_t kSyncMethodProtocolFirst = 0x1000045;

    HMDeviceConnectParams(uint32_t connectionip = 0, uint16_t connectionport = 0, uint32_t systemsetupid = 0,
                          uint32_t loopid = 0, uint32_t ioterminalid = 0, uint32_t rfbasestationid = 0,
                          uint8_t syncmethod = kNoSyncMethod);
    void Serialize(CTTBuffer& buffer, bool read) override;

    uint32_t m_connectionip;
    uint16_t m_connectionport;
    uint32_t m_systemsetupid;
    uint32_t m_loopid;
    uint32_t m_ioterminalid;
    uint32_t m_rfbasestationid;
    uint8_t m_syncmethod;
};

}  // namespace quelto
