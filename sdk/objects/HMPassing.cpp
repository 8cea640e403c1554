/*
 * Carries a passing between its object and two outside forms, the bytes of a CTTBuffer and the
 * keys of CParameters. The binary form picks its layout from the buffer's protocol version and
 * goes through an offset table for the older one. The named form follows the field table, with the
 * algorithm and the transponder id handled by code beside it. A binary read works on local copies
 * and derives the time once the new block is in place.
 */
#include "sdk/objects/HMPassing.h"

#include <iterator>

namespace quelto {

namespace {

// In the named writer's order; "transponderid" is read by AfterNamedRead, "algorithm" written
// after the table.
constexpr SRecordField kFields[] = {
    QUELTO_FIELD(kor_passing, id, UInt32, 0x4, true),
    QUELTO_FIELD(kor_passing, systemsetupid, UInt32, 0x8, true),
    QUELTO_FIELD(kor_passing, loopid, UInt32, 0x10, true),
    QUELTO_FIELD(kor_passing, rfbasestationid, UInt32, 0x1000, true),
    QUELTO_FIELD(kor_passing, flags, UInt32, 0x80, true),
    QUELTO_FIELD(kor_passing, userflags, UInt32, 0x100, true),
    QUELTO_FIELD(kor_passing, transponderid, UInt32, 0x20, false),
    QUELTO_FIELD(kor_passing, transpondershortid, UInt32, 0x40, true),
    QUELTO_FIELD(kor_passing, utctime, Int64, 0x1, true),
    QUELTO_FIELD(kor_passing, timeofday, Int64, 0x2, true),
    QUELTO_FIELD(kor_passing, hits, UInt16, 0x400, true),
    QUELTO_FIELD(kor_passing, strength, UInt16, 0x200, true),
};

// The legacy block; reading takes all but the time of day and the two ids.
constexpr SLegacyField kLegacyFields[] = {
    QUELTO_LEGACY_WORD(8, kor_passing, timeofday),
    QUELTO_LEGACY_WORD(16, kor_passing, id),
    QUELTO_LEGACY_WORD(20, kor_passing, systemsetupid),
    QUELTO_LEGACY_WORD(0, kor_passing, utctime),
    QUELTO_LEGACY_WORD(24, kor_passing, loopid),
    QUELTO_LEGACY_WORD(28, kor_passing, transponderid),
    QUELTO_LEGACY_WORD(32, kor_passing, transpondershortid),
    QUELTO_LEGACY_WORD(36, kor_passing, flags),
    QUELTO_LEGACY_WORD(40, kor_passing, userflags),
    QUELTO_LEGACY_WORD(44, kor_passing, strength),
    QUELTO_LEGACY_WORD(46, kor_passing, hits),
};
// Rows are skipped by position, so the time of day and the two ids must stay the first three; a
// row put ahead of them would make a legacy read overwrite the setup id.
constexpr std::span<const SLegacyField> kLegacyRead(kLegacyFields + 3, std::size(kLegacyFields) - 3);

// The bytes an edit handle copies: all but the spare ones at the end.
constexpr size_t kCopiedBytes = offsetof(kor_passing, reserved);

}  // namespace

CHMPassing::CHMPassing(uint32_t systemSetupId, uint32_t id) : CHMEventObject("passing", systemSetupId, id)
{
    m_block.rfbasestationid = kUnsetId;
}

uint32_t CHMPassing::GetWireSize(uint32_t version) const
{
    // Must change together with Serialize: 8 bytes for the two key words and 4 for the algorithm,
    // so version 0x1000043 gives 8 + 48 + 4 = 60.
    return 8 + (version < kCurrentProtocolFirst ? kLegacyBlockSize : sizeof m_block) + 4;
}

void CHMPassing::Serialize(CTTBuffer& buffer, bool read)
{
    const bool legacy = buffer.GetVersion() < kCurrentProtocolFirst;
    if (!read) {
        buffer.Write(m_block.systemsetupid).Write(m_block.id);
        if (legacy) {
            uint8_t bytes[kLegacyBlockSize];
            ToLegacyLayout(&m_block, bytes, kLegacyFields);
            buffer.WriteBlock(bytes, sizeof bytes);
        } else {
            buffer.WriteBlock(&m_block, sizeof m_block);
        }
        buffer.Write(m_algorithm);
        return;
    }
    // Reading starts at the block and does not consume the key words. Starting from a copy keeps
    // the ids and time of day that the legacy layout does not fill, and leaves the object
    // untouched when the buffer runs out.
    kor_passing block = m_block;
    if (legacy) {
        uint8_t bytes[kLegacyBlockSize];
        buffer.ReadBlock(bytes, sizeof bytes);
        FromLegacyLayout(bytes, &block, kLegacyRead);
        block.rfbasestationid = kUnsetId;
    } else {
        buffer.ReadBlock(&block, sizeof block);
    }
    uint32_t algorithm = 0;
    buffer.Read(algorithm);
    if (buffer.IsReadFailed())
        return;
    TakeBlock(block);
    m_algorithm = algorithm;
    DeriveTime();
}

void CHMPassing::SerializeParameters(CParameters& parameters, bool read)
{
    CHMEventObject::SerializeParameters(parameters, read);
    // Bit 0x800 is the gap the field table leaves between 0x400 and 0x1000, so a new field must
    // not take it.
    if (!read && (parameters.GetFieldMask() & kAlgorithmBit) != 0)
        parameters.SetUInt("algorithm", m_algorithm);
}

std::span<const SRecordField> CHMPassing::Fields() { return kFields; }

void CHMPassing::AfterNamedRead(const CParameters& parameters)
{
    // The transponder type is the top byte of flags here: 0x03000010 gives type 3.
    ReadTransponderId(parameters, "transponderid", m_block.flags >> 24, m_block.transponderid);
}

void CHMPassing::CopyFrom(const CHMPassing& source)
{
    // The target's own spare bytes stay as they were, since the copy stops where reserved begins.
    std::memcpy(&m_block, &source.m_block, kCopiedBytes);
    m_algorithm = source.m_algorithm;
}

}  // namespace quelto
