/*
 * Converts a device status to and from its single binary layout and writes its named form; the
 * buffer's version plays no part. Reading fills locals, replaces the block and the synchronisation
 * figures together once the record is complete, then works out the local time from the UTC time
 * and the zone byte.
 */
#include "sdk/objects/HMDeviceStatus.h"

#include "sdk/objects/HMEventObject.h"
#include "sdk/objects/RecordFields.h"

namespace quelto {

namespace {

constexpr SRecordField kFields[] = {
    QUELTO_FIELD(kor_devicestatus, id, UInt32, 0x1, false),
    QUELTO_FIELD(kor_devicestatus, systemsetupid, UInt32, 0x2, false),
    QUELTO_FIELD(kor_devicestatus, deviceid, Int64, 0x4, false),
    QUELTO_FIELD(kor_devicestatus, utctime, Int64, 0x20, false),
    QUELTO_FIELD(kor_devicestatus, flags, UInt16, 0x40, false),
    QUELTO_FIELD(kor_devicestatus, temperature, UInt8, 0x80, false),
    QUELTO_FIELD(kor_devicestatus, voltage, UInt8, 0x200, false),
    QUELTO_FIELD(kor_devicestatus, gps, UInt8, 0x100, false),
};

// One bit governs the whole table below, so the synchronisation figures are written by name
// together or not at all.
constexpr uint64_t kSyncBit = 0x1000;
constexpr SRecordField kSyncFields[] = {
    QUELTO_FIELD(SHMDeviceSync, syncrecordid, UInt32, kSyncBit, false),
    QUELTO_FIELD(SHMDeviceSync, sync_fpga_time, Int64, kSyncBit, false),
    QUELTO_FIELD(SHMDeviceSync, sync_gps_offset, Int64, kSyncBit, false),
    QUELTO_FIELD(SHMDeviceSync, sync_gps_accuracy, UInt32, kSyncBit, false),
    QUELTO_FIELD(SHMDeviceSync, sync_gps_drift, Int64, kSyncBit, false),
    QUELTO_FIELD(SHMDeviceSync, sync_ntp_offset, Int64, kSyncBit, false),
    QUELTO_FIELD(SHMDeviceSync, sync_ntp_accuracy, UInt32, kSyncBit, false),
    QUELTO_FIELD(SHMDeviceSync, sync_ntp_drift, Int64, kSyncBit, false),
};

}  // namespace

CHMDeviceStatus::CHMDeviceStatus(uint32_t systemSetupId, uint32_t id)
{
    m_typeName = "devicestatus";
    m_block.id = id;
    m_block.systemsetupid = systemSetupId;
    // The device id is a signed 64-bit member, so kUnsetTime marks it as unset here, not the
    // 32-bit kUnsetId.
    m_block.deviceid = kUnsetTime;
    m_block.temperature = 127;
}

void CHMDeviceStatus::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        buffer.Write(m_block.systemsetupid).Write(m_block.id).WriteBlock(&m_block, sizeof m_block);
        // The figures take 52 bytes; with 8 for the keys, that leaves 40 of the 100 in kWireSize
        // for the block. Drift goes before accuracy, the reverse of kSyncFields, and the reader
        // depends on this order.
        buffer.Write(m_sync.syncrecordid).Write(m_sync.sync_fpga_time).Write(m_sync.sync_gps_offset);
        buffer.Write(m_sync.sync_gps_drift).Write(m_sync.sync_gps_accuracy).Write(m_sync.sync_ntp_offset);
        buffer.Write(m_sync.sync_ntp_drift).Write(m_sync.sync_ntp_accuracy);
        return;
    }
    kor_devicestatus block;
    SHMDeviceSync sync;
    buffer.ReadBlock(&block, sizeof block);
    buffer.Read(sync.syncrecordid).Read(sync.sync_fpga_time).Read(sync.sync_gps_offset);
    buffer.Read(sync.sync_gps_drift).Read(sync.sync_gps_accuracy).Read(sync.sync_ntp_offset);
    buffer.Read(sync.sync_ntp_drift).Read(sync.sync_ntp_accuracy);
    if (buffer.IsReadFailed())
        return;
    block.id = m_block.id;
    block.systemsetupid = m_block.systemsetupid;
    m_block = block;
    m_sync = sync;
    // The zone byte is signed: 0xFC means -4, not 252. It is taken from m_block, so the new block
    // must already be in place. The time of day received in the block is overwritten.
    const auto zone = static_cast<int8_t>(reinterpret_cast<const uint8_t*>(&m_block)[kZoneByte]);
    m_block.timeofday = LocalTime(m_block.utctime, zone);
}

void CHMDeviceStatus::SerializeParameters(CParameters& parameters, bool read)
{
    if (read)
        return;
    WriteRecordFields(parameters, &m_block, kFields);
    WriteRecordFields(parameters, &m_sync, kSyncFields);
}

}  // namespace quelto
