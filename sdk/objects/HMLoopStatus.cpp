#include "sdk/objects/HMLoopStatus.h"

namespace quelto {

namespace {

constexpr SRecordField kFields[] = {
    QUELTO_FIELD(kor_loopstatus, id, UInt32, 0x4, false),
    QUELTO_FIELD(kor_loopstatus, systemsetupid, UInt32, 0x8, false),
    QUELTO_FIELD(kor_loopstatus, loopid, UInt32, 0x10, false),
    QUELTO_FIELD(kor_loopstatus, utctime, Int64, 0x1, false),
    QUELTO_FIELD(kor_loopstatus, flags, UInt32, 0x20, false),
    QUELTO_ELEMENT("noise_receiver0", kor_loopstatus, noise, 0, UInt8, 0x40, false),
    QUELTO_ELEMENT("noise_receiver1", kor_loopstatus, noise, 1, UInt8, 0x40, false),
    QUELTO_ELEMENT("noise_receiver2", kor_loopstatus, noise, 2, UInt8, 0x40, false),
    QUELTO_ELEMENT("noise_receiver3", kor_loopstatus, noise, 3, UInt8, 0x40, false),
};

// The trailer of the legacy layout: u32, three i64, u32, two i64, u32, all unset.
void WriteLegacyTrailer(CTTBuffer& buffer)
{
    buffer.Write(kUnsetId).Write(kUnsetTime).Write(kUnsetTime).Write(kUnsetTime).Write(kUnsetId);
    buffer.Write(kUnsetTime).Write(kUnsetTime).Write(kUnsetId);
}
constexpr size_t kLegacyTrailerSize = 52;

uint8_t ByteOf(double value) { return static_cast<uint8_t>(static_cast<int>(value)); }

}  // namespace

CHMLoopStatus::CHMLoopStatus(uint32_t systemSetupId, uint32_t id) : CHMEventObject("loopstatus", systemSetupId, id)
{
    m_block.flags = 0x3FFC;
    for (uint8_t& noise : m_block.noise)
        noise = 0xFF;
}

uint32_t CHMLoopStatus::GetWireSize(uint32_t version) const
{
    return version <= kLegacyProtocolLast ? kLegacySize : 8 + sizeof m_block;
}

void CHMLoopStatus::Serialize(CTTBuffer& buffer, bool read)
{
    if (buffer.GetVersion() <= kLegacyProtocolLast)
        SerializeLegacy(buffer, read);
    else
        CHMEventObject::Serialize(buffer, read);
}

void CHMLoopStatus::SerializeParameters(CParameters& parameters, bool read)
{
    if (!read)
        WriteRecordFields(parameters, &m_block, kFields);
}

std::span<const SRecordField> CHMLoopStatus::Fields() { return kFields; }

void CHMLoopStatus::WriteLegacy(CTTBuffer& buffer, uint32_t word0, uint32_t word4, double byte44, double byte42,
                                bool flag, uint8_t number)
{
    uint8_t block[kLegacyBlockSize] = {};
    StoreLittle(block, 0, word0);
    StoreLittle(block, 4, word4);
    StoreLittle(block, 8, m_block.utctime);
    StoreLittle(block, 24, m_block.id);
    StoreLittle(block, 28, m_block.systemsetupid);
    StoreLittle(block, 32, m_block.loopid);
    StoreLittle(block, 36, kUnsetId);
    block[40] = static_cast<uint8_t>(m_block.flags);
    block[41] = static_cast<uint8_t>(m_block.flags >> 16);
    block[42] = ByteOf(byte42);
    block[43] = static_cast<uint8_t>((flag ? 2 : 0) + number * 4);
    block[44] = ByteOf(byte44);
    block[45] = m_block.noise[0];
    block[46] = m_block.noise[1];
    buffer.Write(m_block.systemsetupid).Write(m_block.id).WriteBlock(block, sizeof block);
    WriteLegacyTrailer(buffer);
}

void CHMLoopStatus::SerializeLegacy(CTTBuffer& buffer, bool read)
{
    if (!read) {
        WriteLegacy(buffer, 0, 0, 0.0, 127.0, false, 0);
        return;
    }
    uint8_t block[kLegacyBlockSize];
    buffer.ReadBlock(block, sizeof block).Skip(kLegacyTrailerSize);
    if (buffer.IsReadFailed())
        return;
    m_block.utctime = LoadLittle<int64_t>(block, 8);
    m_block.loopid = LoadLittle<uint32_t>(block, 32);
    m_block.flags = uint32_t{block[40]} | uint32_t{block[41]} << 16;
    m_block.noise[0] = block[45];
    m_block.noise[1] = block[46];
    DeriveTime();
}

}  // namespace quelto
