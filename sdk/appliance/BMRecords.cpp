#include "sdk/appliance/BMRecords.h"

#include <cstring>

#include "sdk/objects/RecordFields.h"

namespace quelto {

namespace {

constexpr uint64_t kWriteIdMask = 0x1;

using C = kor_beacondownloadconfig;
// "id" is written apart (only when set).
constexpr SRecordField kConfigFields[] = {
    QUELTO_FIELD(C, id, UInt32, 0, true),
    QUELTO_FIELD(C, transponderid, UInt32, 0x2, true),
    QUELTO_FIELD(C, transpondershortid, UInt32, 0x4, true),
    QUELTO_FIELD(C, resolution, UInt32, 0x10, true),
    QUELTO_FIELD(C, offset, UInt32, 0x20, true),
    QUELTO_FIELD(C, duration, UInt32, 0x40, true),
    QUELTO_FIELD(C, timeout, UInt32, 0x80, true),
    QUELTO_FIELD(C, type, UInt32, 0x8, true),
    QUELTO_FIELD(C, loopid, UInt32, 0x200, true),
    QUELTO_FIELD(C, ioterminalid, UInt32, 0x400, true),
    QUELTO_FIELD(C, input, UInt8, 0x800, true),
    QUELTO_FIELD(C, systemsetupid, UInt32, 0x100, false),
};

using T = kor_beacondownloadtrigger;
constexpr SRecordField kTriggerFields[] = {
    QUELTO_FIELD(T, id, UInt32, kAlwaysWritten, true),
    QUELTO_FIELD(T, systemsetupid, UInt32, kAlwaysWritten, false),
    QUELTO_FIELD(T, type, UInt32, kAlwaysWritten, true),
    QUELTO_FIELD(T, sourceid, UInt32, kAlwaysWritten, true),
    QUELTO_FIELD(T, utctime, Int64, kAlwaysWritten, true),
    QUELTO_FIELD(T, timeofday, Int64, kAlwaysWritten, true),
    QUELTO_FIELD(T, input, UInt8, kAlwaysWritten, true),
    QUELTO_FIELD(T, loopid, UInt32, kAlwaysWritten, true),
    QUELTO_FIELD(T, ioterminalid, UInt32, kAlwaysWritten, true),
    QUELTO_FIELD(T, transponderid, UInt32, kAlwaysWritten, true),
    QUELTO_FIELD(T, transpondershortid, UInt32, kAlwaysWritten, true),
};

using S = kor_beacondownloadstatus;
constexpr SRecordField kStatusFields[] = {
    QUELTO_FIELD(S, id, UInt32, kAlwaysWritten, true),
    QUELTO_FIELD(S, transponderid, UInt32, kAlwaysWritten, true),
    QUELTO_FIELD(S, transpondershortid, UInt32, kAlwaysWritten, true),
    QUELTO_FIELD(S, status, UInt8, kAlwaysWritten, true),
    QUELTO_FIELD(S, requestnr, UInt8, kAlwaysWritten, true),
    QUELTO_FIELD(S, beaconcount, UInt8, kAlwaysWritten, true),
    QUELTO_FIELD(S, beaconindex, UInt8, kAlwaysWritten, true),
    QUELTO_FIELD(S, packetcount, UInt8, kAlwaysWritten, true),
    QUELTO_FIELD(S, packetindex, UInt8, kAlwaysWritten, true),
    QUELTO_FIELD(S, createdtime, Int64, kAlwaysWritten, true),
    QUELTO_FIELD(S, queuedtime, Int64, kAlwaysWritten, true),
    QUELTO_FIELD(S, senttime, Int64, kAlwaysWritten, true),
    QUELTO_FIELD(S, acknowledgedtime, Int64, kAlwaysWritten, true),
    QUELTO_FIELD(S, systemsetupid, UInt32, kAlwaysWritten, false),
    QUELTO_FIELD(S, loopid, UInt32, kAlwaysWritten, true),
    QUELTO_FIELD(S, triggerid, UInt32, kAlwaysWritten, true),
};

using L = kor_beaconlog;
constexpr SRecordField kLogFields[] = {
    QUELTO_FIELD(L, id, UInt32, kAlwaysWritten, true),
    QUELTO_FIELD(L, systemsetupid, UInt32, kAlwaysWritten, false),
    QUELTO_FIELD(L, triggerid, UInt32, kAlwaysWritten, true),
    QUELTO_FIELD(L, transponderid, UInt32, kAlwaysWritten, true),
    QUELTO_FIELD(L, transpondershortid, UInt32, kAlwaysWritten, true),
    QUELTO_FIELD(L, utcbegintime, Int64, kAlwaysWritten, true),
    QUELTO_FIELD(L, utcendtime, Int64, kAlwaysWritten, true),
    QUELTO_FIELD(L, begintimeofday, Int64, kAlwaysWritten, true),
    QUELTO_FIELD(L, endtimeofday, Int64, kAlwaysWritten, true),
    QUELTO_FIELD(L, beaconid, UInt32, kAlwaysWritten, true),
    QUELTO_FIELD(L, resolution, UInt32, kAlwaysWritten, true),
};

using D = kor_beacondata;
constexpr SRecordField kDataFields[] = {
    QUELTO_FIELD(D, utcoffset, UInt32, kAlwaysWritten, true),
    QUELTO_FIELD(D, rssi, UInt8, kAlwaysWritten, true),
};

void SerializeFields(CParameters& parameters, bool read, void* block, std::span<const SRecordField> fields)
{
    if (read)
        ReadRecordFields(parameters, block, fields);
    else
        WriteRecordFields(parameters, block, fields);
}

}  // namespace

CBMBeaconDownloadConfig::CBMBeaconDownloadConfig(uint32_t systemSetupId, uint32_t id)
    : CBMBlockObject("beacondownloadconfig", systemSetupId, id)
{
    m_block.loopid = m_block.ioterminalid = kUnsetId;
    m_block.type = 255;
    m_block.transponderid = m_block.transpondershortid = kUnsetId;
    m_block.resolution = m_block.timeout = m_block.offset = m_block.duration = kUnsetId;
    m_block.input = 255;
}

void CBMBeaconDownloadConfig::SerializeParameters(CParameters& parameters, bool read)
{
    if (read) {
        ReadRecordFields(parameters, &m_block, kConfigFields);
        return;
    }
    if ((parameters.GetFieldMask() & kWriteIdMask) != 0 && m_block.id != kUnsetId)
        parameters.SetUInt("id", m_block.id);
    WriteRecordFields(parameters, &m_block, kConfigFields);
}

CBMBeaconDownloadTrigger::CBMBeaconDownloadTrigger(uint32_t systemSetupId, uint32_t id)
    : CBMBlockObject("beacondownloadtrigger", systemSetupId, id)
{
    m_block.utctime = m_block.timeofday = kUnsetTime;
    m_block.sourceid = m_block.loopid = m_block.ioterminalid = kUnsetId;
    m_block.transponderid = m_block.transpondershortid = kUnsetId;
    m_block.type = 255;
    m_block.input = 255;
}

void CBMBeaconDownloadTrigger::SerializeParameters(CParameters& parameters, bool read)
{
    SerializeFields(parameters, read, &m_block, kTriggerFields);
}

CBMBeaconDownloadStatus::CBMBeaconDownloadStatus(uint32_t systemSetupId, uint32_t id)
    : CBMBlockObject("beacondownloadstatus", systemSetupId, id)
{
    m_block.createdtime = m_block.queuedtime = m_block.senttime = m_block.acknowledgedtime = kUnsetTime;
    m_block.transponderid = m_block.transpondershortid = m_block.loopid = m_block.triggerid = kUnsetId;
    m_block.requestnr = m_block.beaconcount = m_block.beaconindex = 255;
    m_block.packetcount = m_block.packetindex = 255;
}

void CBMBeaconDownloadStatus::SerializeParameters(CParameters& parameters, bool read)
{
    SerializeFields(parameters, read, &m_block, kStatusFields);
}

CBMBeaconData::CBMBeaconData()
{
    m_typeName = "beacondata";
    m_block.utcoffset = kUnsetId;
}

void CBMBeaconData::Serialize(CTTBuffer& buffer, bool read)
{
    if (read)
        buffer.ReadBlock(&m_block, sizeof m_block);
    else
        buffer.WriteBlock(&m_block, sizeof m_block);
}

void CBMBeaconData::SerializeParameters(CParameters& parameters, bool read)
{
    SerializeFields(parameters, read, &m_block, kDataFields);
}

CBMBeaconLog::CBMBeaconLog(uint32_t systemSetupId, uint32_t id) : CBMBlockObject("beaconlog", systemSetupId, id)
{
    m_block.utcbegintime = m_block.utcendtime = m_block.begintimeofday = m_block.endtimeofday = kUnsetTime;
    m_block.triggerid = m_block.transponderid = m_block.transpondershortid = kUnsetId;
}

void CBMBeaconLog::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        buffer.Write(m_block.systemsetupid).Write(m_block.triggerid).Write(m_block.id);
        buffer.WriteBlock(&m_block, sizeof m_block);
        // The count goes back by its offset in the body, which may move as it grows.
        const uint32_t countAt = buffer.GetBodyLength();
        buffer.Write(uint32_t{0});
        uint32_t written = 0;
        for (const auto& data : m_data) {
            if (data->m_block.rssi == 0)
                continue;
            data->Serialize(buffer, false);
            ++written;
        }
        if (!buffer.IsWriteFailed())
            std::memcpy(buffer.GetBody() + countAt, &written, sizeof written);
        return;
    }
    // The block, the count and every reading must fit before anything changes.
    kor_beaconlog block;
    uint32_t count = 0;
    buffer.ReadBlock(&block, sizeof block).Read(count);
    if (buffer.IsReadFailed())
        return;
    if (count > buffer.GetRemaining() / sizeof(kor_beacondata)) {
        buffer.Skip(buffer.GetRemaining() + 1);
        return;
    }
    std::vector<std::unique_ptr<CBMBeaconData>> readings;
    readings.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        auto data = std::make_unique<CBMBeaconData>();
        data->Serialize(buffer, true);
        readings.push_back(std::move(data));
    }
    block.id = m_block.id;
    block.systemsetupid = m_block.systemsetupid;
    m_block = block;
    m_data = std::move(readings);
    m_cursor = 0;
}

void CBMBeaconLog::SerializeParameters(CParameters& parameters, bool read)
{
    SerializeFields(parameters, read, &m_block, kLogFields);
}

void CBMBeaconLog::TakeContentOf(CBMBeaconLog& read)
{
    const uint32_t id = m_block.id;
    const uint32_t setupId = m_block.systemsetupid;
    m_block = read.m_block;
    m_block.id = id;
    m_block.systemsetupid = setupId;
    m_data = std::move(read.m_data);
    m_cursor = 0;
}

CBMBeaconData* CBMBeaconLog::GetHeadData()
{
    m_cursor = 0;
    return GetNextData();
}

CBMBeaconData* CBMBeaconLog::GetNextData()
{
    if (m_cursor >= m_data.size())
        return nullptr;
    return m_data[m_cursor++].get();
}

}  // namespace quelto
