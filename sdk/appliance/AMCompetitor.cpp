/*
 * Maps a competitor record to and from its two message forms and sets its defaults. kFields drives
 * the named parameters and kLegacyFields the fixed 200-byte layout, each table serving reading and
 * writing alike. A new record field therefore travels only in the forms whose table lists it.
 */
#include "sdk/appliance/AMCompetitor.h"

#include <cstring>

namespace quelto {

namespace {

using B = kor_competitor;
constexpr uint64_t kExtras = CAMCompetitor::kExtrasBit;

// Each field has its own mask bit, 0x1 to 0x400, and the extras take the next one, 0x800.
constexpr SRecordField kFields[] = {
    QUELTO_FIELD(B, id, UInt32, 0x1, true),
    QUELTO_FIELD(B, maintransponder, UInt32, 0x2, true),
    QUELTO_FIELD(B, backuptransponder, UInt32, 0x4, true),
    QUELTO_FIELD(B, rftransponder, UInt32, 0x8, true),
    QUELTO_FIELD(B, flags, UInt32, 0x10, true),
    QUELTO_FIELD(B, number, Text, 0x20, true),
    QUELTO_FIELD(B, firstname, Text, 0x40, true),
    QUELTO_FIELD(B, lastname, Text, 0x80, true),
    QUELTO_FIELD(B, competitorclass, Text, 0x100, true),
    QUELTO_FIELD(B, guid, Text, 0x200, true),
    QUELTO_FIELD(B, imagehash, Text, 0x400, true),
};

constexpr STextMember kTexts[] = {
    QUELTO_TEXT_MEMBER(B, number),          QUELTO_TEXT_MEMBER(B, firstname), QUELTO_TEXT_MEMBER(B, lastname),
    QUELTO_TEXT_MEMBER(B, competitorclass), QUELTO_TEXT_MEMBER(B, imagehash), QUELTO_TEXT_MEMBER(B, guid),
};

// The offsets leave each text the room up to the next entry: number has 8 bytes (16 to 24), guid
// the last 40 (160 to 200).
constexpr SLegacyField kLegacyFields[] = {
    QUELTO_LEGACY_WORD(0, B, id),
    QUELTO_LEGACY_WORD(4, B, maintransponder),
    QUELTO_LEGACY_WORD(8, B, backuptransponder),
    QUELTO_LEGACY_WORD(12, B, flags),
    QUELTO_LEGACY_TEXT(16, B, number),
    QUELTO_LEGACY_TEXT(24, B, firstname),
    QUELTO_LEGACY_TEXT(56, B, lastname),
    QUELTO_LEGACY_TEXT(88, B, competitorclass),
    QUELTO_LEGACY_TEXT(120, B, imagehash),
    QUELTO_LEGACY_TEXT(160, B, guid),
};

}  // namespace

void ZEV::CModifyCompetitor::SetGUID(const char* text)
{
    if (m_block == nullptr)
        return;
    // Zeroing the whole field first leaves no tail of a longer GUID behind a shorter one, and
    // turns a null text into an empty GUID.
    std::memset(m_block->guid, 0, sizeof m_block->guid);
    if (text != nullptr)
        CopyRecordText(m_block->guid, sizeof m_block->guid, text, std::strlen(text));
}

CAMCompetitor::CAMCompetitor(uint32_t, uint32_t id) : CAMListObject("competitor", id)
{
    m_block.maintransponder = kUnsetId;
    m_block.backuptransponder = kUnsetId;
    m_block.rftransponder = kUnsetId;
}

std::span<const STextMember> CAMCompetitor::Texts() { return kTexts; }

void CAMCompetitor::SerializeLegacy(CTTBuffer& buffer, bool read)
{
    SerializeLegacyForm<kLegacyBlockSize>(buffer, read, kLegacyFields);
}

void CAMCompetitor::SerializeParameters(CParameters& parameters, bool read)
{
    if (read) {
        ReadRecordFields(parameters, &m_block, kFields);
        // Reading takes both times whatever the mask says; writing sends the extras only when bit
        // 0x800 is set.
        parameters.GetInt64("utcbegintime", m_extras.m_utcbegintime);
        parameters.GetInt64("utcendtime", m_extras.m_utcendtime);
        return;
    }
    WriteRecordFields(parameters, &m_block, kFields);
    if ((parameters.GetFieldMask() & kExtras) != 0)
        m_extras.WriteNamed(parameters);
}

}  // namespace quelto
