#include "sdk/objects/HMDevice.h"

#include <cstddef>

#include "sdk/objects/RecordFields.h"

namespace quelto {

namespace {

constexpr uint64_t kExtras = CHMDevice::kExtrasBit;

constexpr SRecordField kBlockFields[] = {
    QUELTO_FIELD(kor_device, id, UInt64, 0x1, true),
    QUELTO_FIELD(kor_device, systemsetupid, UInt32, 0x2, false),
    QUELTO_FIELD(kor_device, loopid, UInt32, 0x4, true),
    QUELTO_FIELD(kor_device, ioterminalid, UInt32, 0x8, true),
    QUELTO_FIELD(kor_device, rfbasestationid, UInt32, 0x10, true),
    QUELTO_FIELD(kor_device, flags, UInt32, 0x20, true),
    QUELTO_FIELD(kor_device, type, UInt32, 0x40, true),
    QUELTO_FIELD(kor_device, version, UInt32, 0x80, true),
    QUELTO_FIELD(kor_device, connectionip, UInt32, 0x100, true),
    QUELTO_FIELD(kor_device, connectionport, UInt16, 0x200, true),
    QUELTO_FIELD(kor_device, ipaddress, UInt32, 0x400, true),
    QUELTO_FIELD(kor_device, networkmask, UInt32, 0x800, true),
    QUELTO_FIELD(kor_device, ntpserver, UInt32, 0x1000, true),
    QUELTO_FIELD(kor_device, statusflags, UInt32, 0x2000, true),
    QUELTO_FIELD(kor_device, supportflags, UInt8, 0x4000, false),
    QUELTO_FIELD(kor_device, latitude, Int32, 0x8000, true),
    QUELTO_FIELD(kor_device, longitude, Int32, 0x10000, true),
    QUELTO_FIELD(kor_device, name, Text, 0x40000, true),
    QUELTO_FIELD(kor_device, syncmethod, UInt8, 0x80000, true),
    QUELTO_FIELD(kor_device, startofsecond, UInt8, 0x100000, true),
};

constexpr SRecordField kDataFields[] = {
    QUELTO_FIELD(SHMDeviceData, gateway, UInt32, 0x20000, true),
    QUELTO_FIELD(SHMDeviceData, dnsserver, UInt32, kExtras, false),
    QUELTO_FIELD(SHMDeviceData, leapsecondswhen, Int64, kExtras, false),
    QUELTO_FIELD(SHMDeviceData, leapsecondsbefore, UInt8, kExtras, false),
    QUELTO_FIELD(SHMDeviceData, leapsecondsafter, UInt8, kExtras, false),
    QUELTO_FIELD(SHMDeviceData, rtcoffset, Int64, kExtras, false),
    QUELTO_FIELD(SHMDeviceData, tcxoadjustment, UInt16, kExtras, false),
};

void WriteData(CTTBuffer& buffer, const SHMDeviceData& data)
{
    buffer.Write(data.gateway).Write(data.dnsserver);
    for (uint32_t word : data.words)
        buffer.Write(word);
    buffer.Write(data.leapsecondswhen).Write(data.leapsecondsbefore).Write(data.leapsecondsafter);
    buffer.Write(data.rtcoffset).Write(data.tcxoadjustment);
}

void ReadData(CTTBuffer& buffer, SHMDeviceData& data)
{
    buffer.Read(data.gateway).Read(data.dnsserver);
    for (uint32_t& word : data.words)
        buffer.Read(word);
    buffer.Read(data.leapsecondswhen).Read(data.leapsecondsbefore).Read(data.leapsecondsafter);
    buffer.Read(data.rtcoffset).Read(data.tcxoadjustment);
}

}  // namespace

CHMDevice::CHMDevice(uint32_t systemSetupId, uint64_t id)
{
    m_typeName = "device";
    m_block.id = id;
    m_block.systemsetupid = systemSetupId;
    m_block.loopid = kUnsetId;
    m_block.ioterminalid = kUnsetId;
    m_block.rfbasestationid = kUnsetId;
    m_block.latitude = kUnsetCoordinate;
    m_block.longitude = kUnsetCoordinate;
    m_block.syncmethod = 1;
}

void CHMDevice::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        buffer.Write(m_block.systemsetupid).Write(m_block.id).WriteBlock(&m_block, sizeof m_block);
        buffer.Write(m_extras.m_databaseid).Write(m_extras.m_utcbegintime).Write(m_extras.m_utcendtime);
        WriteData(buffer, m_data);
        buffer.Write(static_cast<uint8_t>(m_syncMethodLock ? 1 : 0));
        m_settings.Serialize(buffer, false);
        return;
    }
    kor_device block;
    buffer.ReadBlock(&block, sizeof block);
    CHMRecordExtras extras;
    buffer.Read(extras.m_databaseid).Read(extras.m_utcbegintime).Read(extras.m_utcendtime);
    SHMDeviceData data;
    ReadData(buffer, data);
    uint8_t lock = 0;
    buffer.Read(lock);
    CSettings settings;
    settings.Serialize(buffer, true);
    if (buffer.IsReadFailed())
        return;
    block.id = m_block.id;
    block.systemsetupid = m_block.systemsetupid;
    m_block = block;
    m_extras.m_databaseid = extras.m_databaseid;
    m_extras.m_utcbegintime = extras.m_utcbegintime;
    m_extras.m_utcendtime = extras.m_utcendtime;
    m_data = data;
    m_syncMethodLock = lock == 1;
    m_settings = settings;
}

void CHMDevice::SerializeParameters(CParameters& parameters, bool read)
{
    if (read) {
        ReadRecordFields(parameters, &m_block, kBlockFields);
        ReadRecordFields(parameters, &m_data, kDataFields);
        return;
    }
    WriteRecordFields(parameters, &m_block, kBlockFields);
    WriteRecordFields(parameters, &m_data, kDataFields);
    if ((parameters.GetFieldMask() & kExtras) != 0) {
        parameters.SetUInt("databaseid", m_extras.m_databaseid);
        parameters.SetInt64("utcbegintime", m_extras.m_utcbegintime);
        parameters.SetInt64("utcendtime", m_extras.m_utcendtime);
    }
}

}  // namespace quelto
