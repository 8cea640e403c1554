/*
 * Carries a device through its current binary form, the legacy one and the named one. Both binary
 * readers start after the two keys, fill locals and touch the members only once the whole record
 * has been read. Values are written bare, so each reader must follow the order and widths of its
 * writer. The named form is driven by two field tables, one for the block and one for the device
 * data.
 */
#include "sdk/objects/HMDevice.h"

#include <cstddef>
#include <iterator>

#include "sdk/objects/RecordFields.h"

namespace quelto {

namespace {

constexpr uint64_t kExtras = CHMDevice::kExtrasBit;

// The id can be set through the named form, unlike the system-setup id; the binary readers keep
// both. Bit 0x20000 is absent here because it belongs to the gateway in kDataFields.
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

// Writes 4 + 4 + 16 + 8 + 1 + 1 + 8 + 2 = 44 bytes. ReadData repeats the same order; a member
// added to only one of the two would shift the lock byte and the settings that follow.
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

// The legacy block: the members it carries, and the settings at their places.
constexpr SLegacyField kLegacyFields[] = {
    QUELTO_LEGACY_WORD(0, kor_device, id),
    QUELTO_LEGACY_WORD(8, kor_device, systemsetupid),
    QUELTO_LEGACY_WORD(12, kor_device, loopid),
    QUELTO_LEGACY_WORD(16, kor_device, ioterminalid),
    QUELTO_LEGACY_WORD(20, kor_device, type),
    QUELTO_LEGACY_WORD(24, kor_device, version),
    QUELTO_LEGACY_WORD(28, kor_device, connectionip),
    QUELTO_LEGACY_WORD(32, kor_device, ipaddress),
    QUELTO_LEGACY_WORD(36, kor_device, networkmask),
    QUELTO_LEGACY_WORD(40, kor_device, ntpserver),
    QUELTO_LEGACY_WORD(44, kor_device, statusflags),
    QUELTO_LEGACY_WORD(48, kor_device, latitude),
    QUELTO_LEGACY_WORD(52, kor_device, longitude),
    QUELTO_LEGACY_WORD(60, kor_device, connectionport),
    QUELTO_LEGACY_WORD(82, kor_device, startofsecond),
    QUELTO_LEGACY_WORD(83, kor_device, syncmethod),
    QUELTO_LEGACY_TEXT(93, kor_device, name),
};
// Leaves out the first two entries, the keys, so id and systemsetupid must stay at the top of the
// table.
constexpr std::span<const SLegacyField> kLegacyRead(kLegacyFields + 2, std::size(kLegacyFields) - 2);

struct SLegacySetting {
    uint16_t offset;
    uint32_t key;
};
// Pairs of block offset and settings key, used for writing only. Each value takes two bytes, so
// the pairs fill 56 to 59 and 62 to 65, around the connection port at 60.
constexpr SLegacySetting kLegacySettings[] = {{56, 101}, {58, 100}, {62, 172}, {64, 173}};
// Type 50 supports less than the others.
constexpr uint32_t kLimitedType = 50;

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
    if (buffer.GetVersion() <= kLegacyProtocolLast) {
        SerializeLegacy(buffer, read);
        return;
    }
    if (!read) {
        buffer.Write(m_block.systemsetupid).Write(m_block.id).WriteBlock(&m_block, sizeof m_block);
        buffer.Write(m_extras.m_databaseid).Write(m_extras.m_utcbegintime).Write(m_extras.m_utcendtime);
        WriteData(buffer, m_data);
        buffer.Write(static_cast<uint8_t>(m_syncMethodLock ? 1 : 0));
        m_settings.Serialize(buffer, false);
        return;
    }
    // The failure flag is tested just once, after the last value, so everything goes into locals
    // first. Assigning members along the way would leave a half-updated device when the message
    // ends early.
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
    // The bytes come straight from the message and need not hold a terminator, so the texts are
    // ended before the block is taken over.
    TerminateRecordTexts(&block, kBlockFields);
    // Puts the object's keys over the copies inside the received block, so a read cannot change
    // the id the device is kept under.
    block.id = m_block.id;
    block.systemsetupid = m_block.systemsetupid;
    m_block = block;
    // Copied member by member, because assigning the extras whole would also replace
    // m_extras.m_userData with that of the local, which was never read.
    m_extras.m_databaseid = extras.m_databaseid;
    m_extras.m_utcbegintime = extras.m_utcbegintime;
    m_extras.m_utcendtime = extras.m_utcendtime;
    m_data = data;
    // Only the value 1 locks; 0 and, say, 2 both clear the lock.
    m_syncMethodLock = lock == 1;
    m_settings = settings;
}

void CHMDevice::SerializeLegacy(CTTBuffer& buffer, bool read)
{
    uint8_t legacy[kLegacyBlockSize] = {};
    if (!read) {
        ToLegacyLayout(&m_block, legacy, kLegacyFields);
        // The cast keeps the low 16 bits of a setting: 70000 would go out as 4464.
        for (const SLegacySetting& setting : kLegacySettings)
            StoreLittle(legacy, setting.offset, static_cast<uint16_t>(m_settings.Get(setting.key)));
        buffer.Write(m_block.systemsetupid).Write(m_block.id).WriteBlock(legacy, sizeof legacy);
        buffer.Write(m_extras.m_databaseid).Write(m_extras.m_utcbegintime).Write(m_extras.m_utcendtime);
        buffer.Write(m_data.gateway).Write(m_data.dnsserver);
        for (uint32_t word : m_data.words)
            buffer.Write(word);
        // The 4 bytes after the RTC offset are passed over by the reader's Skip(4). Between the
        // TCXO adjustment and the leap-second time lie 2 + 4 + 4 + 1 + 1 + 2 = 14 bytes, passed
        // over by Skip(14), so settings 195, 198 and 199 are sent but not read back. A change of
        // width here must be matched in those skips.
        buffer.Write(m_data.rtcoffset).Write(kUnsetId).Write(m_data.tcxoadjustment).Write(uint16_t{0});
        buffer.Write(uint32_t{0}).Write(static_cast<uint32_t>(m_settings.Get(195)));
        buffer.Write(static_cast<uint8_t>(m_settings.Get(198))).Write(static_cast<uint8_t>(m_settings.Get(199)));
        buffer.Write(uint16_t{0}).Write(m_data.leapsecondswhen);
        // The reader divides by the same factor, so a count of 18 comes back as 18 and the default
        // 0xFF as 255.
        buffer.Write(int64_t{m_data.leapsecondsbefore} * kMicroseconds);
        buffer.Write(int64_t{m_data.leapsecondsafter} * kMicroseconds);
        return;
    }
    buffer.ReadBlock(legacy, sizeof legacy);
    CHMRecordExtras extras;
    buffer.Read(extras.m_databaseid).Read(extras.m_utcbegintime).Read(extras.m_utcendtime);
    SHMDeviceData data = m_data;
    buffer.Read(data.gateway).Read(data.dnsserver);
    for (uint32_t& word : data.words)
        buffer.Read(word);
    // The TCXO adjustment and the leap-second time are taken where the writer puts them.
    buffer.Read(data.rtcoffset).Skip(4).Read(data.tcxoadjustment).Skip(14).Read(data.leapsecondswhen);
    int64_t before = 0;
    int64_t after = 0;
    buffer.Read(before).Read(after);
    if (buffer.IsReadFailed())
        return;
    FromLegacyLayout(legacy, &m_block, kLegacyRead);
    // Must follow FromLegacyLayout, since it tests the type just received: type 50 gives 1, type
    // 51 gives 3. The legacy block has no place for the support flags themselves.
    m_block.supportflags = m_block.type == kLimitedType ? 1 : 3;
    m_extras.m_databaseid = extras.m_databaseid;
    m_extras.m_utcbegintime = extras.m_utcbegintime;
    m_extras.m_utcendtime = extras.m_utcendtime;
    // Integer division drops a partial unit, and the cast keeps the low 8 bits of the quotient.
    data.leapsecondsbefore = static_cast<uint8_t>(before / kMicroseconds);
    data.leapsecondsafter = static_cast<uint8_t>(after / kMicroseconds);
    m_data = data;
}

void CHMDevice::SerializeParameters(CParameters& parameters, bool read)
{
    if (read) {
        ReadRecordFields(parameters, &m_block, kBlockFields);
        // Only the gateway is marked readable in this table, so the rest of the device data cannot
        // be set by name.
        ReadRecordFields(parameters, &m_data, kDataFields);
        return;
    }
    WriteRecordFields(parameters, &m_block, kBlockFields);
    WriteRecordFields(parameters, &m_data, kDataFields);
    // Shares its bit with the kExtras entries of kDataFields, so one bit asks for both groups.
    // These three values are written by name, but the reading branch does not take them.
    if ((parameters.GetFieldMask() & kExtras) != 0) {
        parameters.SetUInt("databaseid", m_extras.m_databaseid);
        parameters.SetInt64("utcbegintime", m_extras.m_utcbegintime);
        parameters.SetInt64("utcendtime", m_extras.m_utcendtime);
    }
}

}  // namespace quelto
