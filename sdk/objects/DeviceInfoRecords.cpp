#include "sdk/objects/DeviceInfoRecords.h"

#include <algorithm>
#include <iterator>

#include "sdk/objects/DeviceBlockRecord.h"

namespace quelto {

namespace {

// The fewest bytes a log item takes: its id, module, time, two empty texts, level and user field.
constexpr uint64_t kLogItemMinimum = 4 + 2 + 8 + 4 + 4 + 1 + 8;

// False, with the message failed, when count items of size bytes cannot be there.
bool CountFits(CTTBuffer& buffer, uint32_t count, uint64_t size)
{
    if (buffer.IsReadFailed())
        return false;
    if (uint64_t{count} * size <= buffer.GetRemaining())
        return true;
    buffer.Skip(buffer.GetRemaining() + 1);
    return false;
}

template <size_t N>
void WriteWords(CTTBuffer& buffer, const uint32_t (&words)[N])
{
    for (uint32_t word : words)
        buffer.Write(word);
}

// Reads all N words or none.
template <size_t N>
void ReadWords(CTTBuffer& buffer, uint32_t (&words)[N])
{
    uint32_t read[N];
    for (uint32_t& word : read)
        buffer.Read(word);
    if (!buffer.IsReadFailed())
        std::copy(std::begin(read), std::end(read), words);
}

}  // namespace

CDeviceKeyedRecord::CDeviceKeyedRecord(const char* typeName, uint32_t low, uint32_t high)
    : m_deviceId(DeviceKey(low, high))
{
    m_typeName = typeName;
}

CDeviceFirmwareUpdateInfo::CDeviceFirmwareUpdateInfo(uint32_t low, uint32_t high)
    : CDeviceKeyedRecord("devicefirmwareupdateinfo", low, high)
{
}

void CDeviceFirmwareUpdateInfo::Serialize(CTTBuffer& buffer, bool read)
{
    if (read) {
        ReadWords(buffer, m_words);
        return;
    }
    WriteKey(buffer);
    WriteWords(buffer, m_words);
}

CDeviceResendDataInfo::CDeviceResendDataInfo(uint32_t low, uint32_t high)
    : CDeviceKeyedRecord("deviceresenddatainfo", low, high)
{
}

void CDeviceResendDataInfo::Serialize(CTTBuffer& buffer, bool read)
{
    if (read) {
        ReadWords(buffer, m_words);
        return;
    }
    WriteKey(buffer);
    WriteWords(buffer, m_words);
}

CDeviceVersionInfo::CDeviceVersionInfo(uint32_t low, uint32_t high) : CDeviceKeyedRecord("deviceversioninfo", low, high)
{
}

void CDeviceVersionInfo::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        WriteKey(buffer);
        buffer.Write(m_fields.first).Write(m_fields.second).Write(m_fields.text1).Write(m_fields.text2);
        buffer.Write(m_fields.third).Write(m_fields.fourth).Write(m_fields.fifth).Write(m_fields.sixth);
        buffer.Write(m_fields.seventh).Write(m_fields.last);
        return;
    }
    // The texts' counts are checked by the buffer against the bytes left.
    SFields fields;
    buffer.Read(fields.first).Read(fields.second).Read(fields.text1).Read(fields.text2);
    buffer.Read(fields.third).Read(fields.fourth).Read(fields.fifth).Read(fields.sixth);
    buffer.Read(fields.seventh).Read(fields.last);
    if (!buffer.IsReadFailed())
        m_fields = std::move(fields);
}

CLoopReceiverInfo::CLoopReceiverInfo(uint32_t low, uint32_t high) : CDeviceKeyedRecord("loopreceiverinfo", low, high) {}

void CLoopReceiverInfo::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        WriteKey(buffer);
        buffer.Write(m_byte).Write(m_time).Write(static_cast<uint32_t>(m_readings.size()));
        for (uint16_t reading : m_readings)
            buffer.Write(reading);
        return;
    }
    uint8_t byte = 0;
    int64_t time = 0;
    uint32_t count = 0;
    buffer.Read(byte).Read(time).Read(count);
    if (!CountFits(buffer, count, sizeof(uint16_t)))
        return;
    std::vector<uint16_t> readings(count);
    for (uint16_t& reading : readings)
        buffer.Read(reading);
    m_byte = byte;
    m_time = time;
    m_readings = std::move(readings);
}

CDeviceLogInfo::CDeviceLogInfo(uint32_t low, uint32_t high) : CDeviceKeyedRecord("deviceloginfo", low, high) {}

void CDeviceLogInfo::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        WriteKey(buffer);
        buffer.Write(m_begin).Write(m_end).Write(static_cast<uint32_t>(m_items.size()));
        for (const auto& item : m_items)
            item->Serialize(buffer, false);
        return;
    }
    int64_t begin = 0;
    int64_t end = 0;
    uint32_t count = 0;
    buffer.Read(begin).Read(end).Read(count);
    if (!CountFits(buffer, count, kLogItemMinimum))
        return;
    std::vector<std::unique_ptr<CLogItem>> items;
    items.reserve(count);
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        uint32_t id = 0;
        buffer.Read(id);
        auto item = std::make_unique<CLogItem>(id);
        item->Serialize(buffer, true);
        items.push_back(std::move(item));
    }
    if (buffer.IsReadFailed())
        return;
    m_begin = begin;
    m_end = end;
    m_items = std::move(items);
    m_cursor = 0;
}

CLogItem* CDeviceLogInfo::First()
{
    m_cursor = 0;
    return m_items.empty() ? nullptr : m_items[0].get();
}

CLogItem* CDeviceLogInfo::Next()
{
    if (m_cursor + 1 >= m_items.size()) {
        m_cursor = m_items.size();
        return nullptr;
    }
    return m_items[++m_cursor].get();
}

CLatencyHistogram::CLatencyHistogram(uint32_t low, uint32_t high) : CDeviceKeyedRecord("ttobject", low, high) {}

void CLatencyHistogram::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        WriteKey(buffer);
        WriteWords(buffer, m_words);
        buffer.Write(m_time).Write(m_scale).Write(GetBucketCount());
        for (const auto& array : m_arrays)
            for (uint32_t value : array)
                buffer.Write(value);
        return;
    }
    uint32_t words[3] = {};
    int64_t time = 0;
    uint32_t scale = 0;
    uint32_t count = 0;
    ReadWords(buffer, words);
    buffer.Read(time).Read(scale).Read(count);
    if (!CountFits(buffer, count, kArrays * sizeof(uint32_t)))
        return;
    std::array<std::vector<uint32_t>, kArrays> arrays;
    for (auto& array : arrays) {
        array.resize(count);
        for (uint32_t& value : array)
            buffer.Read(value);
    }
    std::copy(std::begin(words), std::end(words), m_words);
    m_time = time;
    m_scale = scale;
    m_arrays = std::move(arrays);
}

CPassingInfo::CPassingInfo(uint32_t low, uint32_t high) : CDeviceKeyedRecord("passinginfo", low, high) {}

void CPassingInfo::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        WriteKey(buffer);
        buffer.Write(m_recordId).Write(m_word).Write(m_byte).Write(m_time).WriteBlock(m_area.data(), m_area.size());
        return;
    }
    uint32_t recordId = 0;
    uint32_t word = 0;
    uint8_t byte = 0;
    int64_t time = 0;
    std::array<uint8_t, kAreaSize> area;
    buffer.Read(recordId).Read(word).Read(byte).Read(time).ReadBlock(area.data(), area.size());
    if (buffer.IsReadFailed())
        return;
    m_recordId = recordId;
    m_word = word;
    m_byte = byte;
    m_time = time;
    m_area = area;
}

HMDeviceConnectParams::HMDeviceConnectParams(uint32_t connectionip, uint16_t connectionport, uint32_t systemsetupid,
                                             uint32_t loopid, uint32_t ioterminalid, uint32_t rfbasestationid,
                                             uint8_t syncmethod)
    : m_connectionip(connectionip),
      m_connectionport(connectionport),
      m_systemsetupid(systemsetupid),
      m_loopid(loopid),
      m_ioterminalid(ioterminalid),
      m_rfbasestationid(rfbasestationid),
      m_syncmethod(syncmethod)
{
}

void HMDeviceConnectParams::Serialize(CTTBuffer& buffer, bool read)
{
    const bool withSync = buffer.GetVersion() >= kSyncMethodProtocolFirst;
    if (!read) {
        buffer.Write(m_systemsetupid).Write(m_loopid).Write(m_ioterminalid).Write(m_rfbasestationid);
        buffer.Write(m_connectionip).Write(m_connectionport);
        if (withSync)
            buffer.Write(m_syncmethod);
        return;
    }
    HMDeviceConnectParams taken(0, 0, 0, 0, 0, 0, kNoSyncMethod);
    buffer.Read(taken.m_systemsetupid).Read(taken.m_loopid).Read(taken.m_ioterminalid).Read(taken.m_rfbasestationid);
    buffer.Read(taken.m_connectionip).Read(taken.m_connectionport);
    if (withSync)
        buffer.Read(taken.m_syncmethod);
    if (buffer.IsReadFailed())
        return;
    *this = taken;
}

}  // namespace quelto
