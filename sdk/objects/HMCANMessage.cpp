/*
 * Converts a CAN message between its members and the binary and named forms. The buffer's version
 * picks the binary layout: the 64-byte block built here up to kLegacyProtocolLast, the base
 * class's form above it. Named reading gathers the parts of the frame and hands them to SetFrame,
 * which packs header and data together.
 */
#include "sdk/objects/HMCANMessage.h"

#include <iterator>
#include <string>

#include "sdk/core/TextHelpers.h"

namespace quelto {

namespace {

// By mask after the two keys written always.
constexpr SRecordField kFields[] = {
    QUELTO_FIELD(kor_canmessage, systemsetupid, UInt32, kAlwaysWritten, false),
    QUELTO_FIELD(kor_canmessage, transportid, UInt32, kAlwaysWritten, false),
    QUELTO_FIELD(kor_canmessage, id, UInt32, 0x1, false),
    QUELTO_FIELD(kor_canmessage, requestid, UInt32, 0x2, false),
    QUELTO_FIELD(kor_canmessage, transponderid, UInt32, 0x4, true),
    QUELTO_FIELD(kor_canmessage, transpondershortid, UInt32, 0x8, true),
    QUELTO_FIELD(kor_canmessage, timetoexpire, UInt16, 0x20, true),
};

// The legacy block; the transport id (40) is written apart, reading skips the id.
constexpr SLegacyField kLegacyFields[] = {
    QUELTO_LEGACY_WORD(16, kor_canmessage, id),
    QUELTO_LEGACY_WORD(0, kor_canmessage, utctime),
    QUELTO_LEGACY_WORD(20, kor_canmessage, systemsetupid),
    QUELTO_LEGACY_WORD(24, kor_canmessage, requestid),
    QUELTO_LEGACY_WORD(28, kor_canmessage, transponderid),
    QUELTO_LEGACY_WORD(32, kor_canmessage, transpondershortid),
    QUELTO_LEGACY_WORD(36, kor_canmessage, flags),
    QUELTO_LEGACY_WORD(40, kor_canmessage, transportid),
    QUELTO_LEGACY_WORD(44, kor_canmessage, words),
    QUELTO_LEGACY_WORD(48, kor_canmessage, timetoexpire),
    QUELTO_LEGACY_WORD(50, kor_canmessage, frameheader),
    QUELTO_LEGACY_WORD(52, kor_canmessage, candata),
};
// Leaves out the first entry, so the id must stay at the top of kLegacyFields; otherwise reading
// would overwrite the object's own id.
constexpr std::span<const SLegacyField> kLegacyRead(kLegacyFields + 1, std::size(kLegacyFields) - 1);
constexpr size_t kLegacyTransportId = 40;

}  // namespace

CHMCANMessage::CHMCANMessage(uint32_t systemSetupId, uint32_t id) : CHMEventObject("canmessage", systemSetupId, id)
{
    m_block.utctime2 = kUnsetTime;
    m_block.timeofday2 = kUnsetTime;
    m_block.flags = kDefaultFlags;
    m_block.transportid = kUnsetId;
    m_block.timetoexpire = 120;
}

uint32_t CHMCANMessage::GetWireSize(uint32_t version) const
{
    return version <= kLegacyProtocolLast ? kLegacySize : 8 + sizeof m_block;
}

void CHMCANMessage::Serialize(CTTBuffer& buffer, bool read)
{
    if (buffer.GetVersion() <= kLegacyProtocolLast)
        SerializeLegacy(buffer, read);
    else
        CHMEventObject::Serialize(buffer, read);
}

void CHMCANMessage::SerializeLegacy(CTTBuffer& buffer, bool read)
{
    uint8_t legacy[kLegacyBlockSize] = {};
    if (!read) {
        ToLegacyLayout(&m_block, legacy, kLegacyFields);
        // Must follow ToLegacyLayout, which has just put the stored transport id at offset 40.
        // From state 2 on, kUnsetId goes out in its place, matching GetTransportId.
        if (!IsStateBelowTwo())
            StoreLittle(legacy, kLegacyTransportId, kUnsetId);
        buffer.Write(m_block.systemsetupid).Write(m_block.id).WriteBlock(legacy, sizeof legacy);
        return;
    }
    buffer.ReadBlock(legacy, sizeof legacy);
    if (buffer.IsReadFailed())
        return;
    // Reached only after a complete read, so a message that ends early changes nothing. The state
    // is set last because the layout brings in new flags: 0x3700 from the wire ends as 0x1700.
    FromLegacyLayout(legacy, &m_block, kLegacyRead);
    DeriveTime();
    SetStateOne();
}

void CHMCANMessage::SerializeParameters(CParameters& parameters, bool read)
{
    CHMEventObject::SerializeParameters(parameters, read);
    if (!read)
        return;
    uint16_t identifier = 0;
    uint16_t remote = 0;
    uint16_t length = 0;
    parameters.GetUInt("canid", identifier);
    parameters.GetUInt("canrtr", remote);
    parameters.GetUInt("candatalength", length);
    uint8_t data[kMaxDataLength] = {};
    std::string text;
    bool overflow = false;
    if (parameters.GetString("candata", text))
        HexStringToBytes(text, data, sizeof data, overflow);
    // Runs on every read, so the frame is replaced as a whole. The length comes from
    // "candatalength", not from the hex text: length 2 with four bytes of text stores the first
    // two.
    SetFrame(identifier, remote, length, data);
}

std::span<const SRecordField> CHMCANMessage::Fields() { return kFields; }

void CHMCANMessage::SetFrame(uint16_t identifier, uint16_t remote, uint16_t length, const uint8_t* data)
{
    std::memset(m_block.frameheader, 0, sizeof m_block.frameheader);
    std::memset(m_block.candata, 0, sizeof m_block.candata);
    if (length > kMaxDataLength)
        length = kMaxDataLength;
    // The identifier starts at bit 5, the remote flag is bit 4 and the length fills bits 0 to 3:
    // 0x123, 0 and 8 give 0x2468, stored as 0x24, 0x68. The clamp to 8 keeps the length out of the
    // remote bit; identifier bits beyond the eleventh are lost in the cast.
    const auto header = static_cast<uint16_t>(identifier * 32 + (remote & 1) * 16 + length);
    m_block.frameheader[0] = static_cast<uint8_t>(header >> 8);
    m_block.frameheader[1] = static_cast<uint8_t>(header);
    // Null data leaves eight zero bytes under a header that still carries the length. Other data
    // must hold at least the clamped length and lie outside m_block.candata, which is already
    // cleared.
    if (data != nullptr)
        std::memcpy(m_block.candata, data, length);
}

}  // namespace quelto
