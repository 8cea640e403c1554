/*
 * Gives a system setup its defaults and its three outer forms: the current binary layout, the
 * legacy binary layout and named parameters. The binary forms run in CAMListObject, which calls
 * back here for the text members, the trailing field and, for old versions, SerializeLegacy. The
 * named form is driven by the field tables, with the password and the extras written only when the
 * mask asks for them.
 */
#include "sdk/appliance/AMSystemSetup.h"

#include <cstring>
#include <iterator>

namespace quelto {

namespace {

using B = kor_systemsetup;
constexpr uint64_t kExtras = CAMSystemSetup::kExtrasBit;

// In the named writer's order; the password, which comes with the extras, is apart.
constexpr SRecordField kFields[] = {
    QUELTO_FIELD(B, id, UInt32, 0x2, true),
    QUELTO_FIELD(B, description, Text, 0x4, true),
    QUELTO_FIELD(B, imagehash, Text, 0x8, true),
    QUELTO_FIELD(B, gpsimagehash, Text, 0x10, true),
    QUELTO_FIELD(B, timezoneid, Text, 0x20, true),
    QUELTO_FIELD(B, syncpulseinput, UInt8, 0x1, true),
    QUELTO_FIELD(B, flags, UInt32, 0x40, true),
    QUELTO_FIELD(B, statusflags, UInt32, 0x80, false),
    QUELTO_FIELD(B, mode, UInt8, 0x100, true),
    QUELTO_FIELD(B, replayerutcstarttime, Int64, 0x200, false),
    QUELTO_FIELD(B, replayerutcbegintime, UInt32, 0x400, true),
    QUELTO_FIELD(B, replayerutcendtime, UInt32, 0x800, true),
    QUELTO_FIELD(B, masterhostname, Text, 0x1000, true),
    QUELTO_FIELD(B, masterusername, Text, 0x2000, true),
    QUELTO_FIELD(B, masterconnectionstate, UInt8, 0x4000, true),
};
// Kept in its own table so that SerializeParameters can leave an empty password out and still
// write the rest of the extras.
constexpr SRecordField kPassword[] = {QUELTO_FIELD(B, masterpassword, Text, kExtras, true)};

// CAMListObject::Serialize zeroes the last byte of each of these after a read in the current
// layout, so a text member added to the block belongs here too.
constexpr STextMember kTexts[] = {
    QUELTO_TEXT_MEMBER(B, description),    QUELTO_TEXT_MEMBER(B, imagehash),      QUELTO_TEXT_MEMBER(B, gpsimagehash),
    QUELTO_TEXT_MEMBER(B, spareText),      QUELTO_TEXT_MEMBER(B, timezoneid),     QUELTO_TEXT_MEMBER(B, masterhostname),
    QUELTO_TEXT_MEMBER(B, masterusername), QUELTO_TEXT_MEMBER(B, masterpassword),
};

// Offsets 0 to 30 as in the block, then the texts without the GPS image hash.
constexpr SLegacyField kLegacyFields[] = {
    QUELTO_LEGACY_WORD(0, B, replayerutcstarttime),
    QUELTO_LEGACY_WORD(8, B, replayerutcbegintime),
    QUELTO_LEGACY_WORD(12, B, replayerutcendtime),
    QUELTO_LEGACY_WORD(16, B, id),
    QUELTO_LEGACY_WORD(20, B, flags),
    QUELTO_LEGACY_WORD(24, B, statusflags),
    QUELTO_LEGACY_WORD(28, B, syncpulseinput),
    QUELTO_LEGACY_WORD(29, B, mode),
    QUELTO_LEGACY_WORD(30, B, masterconnectionstate),
    QUELTO_LEGACY_TEXT(31, B, description),
    QUELTO_LEGACY_TEXT(95, B, imagehash),
    QUELTO_LEGACY_TEXT(135, B, spareText),
    QUELTO_LEGACY_TEXT(159, B, timezoneid),
    QUELTO_LEGACY_TEXT(223, B, masterhostname),
    QUELTO_LEGACY_TEXT(287, B, masterusername),
    QUELTO_LEGACY_TEXT(319, B, masterpassword),
};

}  // namespace

CAMSystemSetup::CAMSystemSetup(uint32_t, uint32_t id) : CAMListObject("systemsetup", id)
{
    m_extras.m_utcbegintime = 0;
    ResetToDefaults();
}

void CAMSystemSetup::ResetToDefaults()
{
    // The last argument counts the characters without the terminator, so it has to change with the
    // text.
    CopyRecordText(m_block.description, sizeof m_block.description, "Default", 7);
    CopyRecordText(m_block.timezoneid, sizeof m_block.timezoneid, "Europe/Amsterdam", 16);
    std::memset(m_block.masterhostname, 0, sizeof m_block.masterhostname);
    std::memset(m_block.masterusername, 0, sizeof m_block.masterusername);
    std::memset(m_block.masterpassword, 0, sizeof m_block.masterpassword);
    m_block.syncpulseinput = 255;
    m_block.mode = 0;
    m_block.masterconnectionstate = 0;
    m_block.replayerutcstarttime = kUnsetTime;
    m_block.replayerutcbegintime = -1;
    m_block.replayerutcendtime = -1;
    m_extras.m_userData = CParameters();
}

std::span<const STextMember> CAMSystemSetup::Texts() { return kTexts; }

// A zero length and no bytes: the empty form of the field that ReadTail passes over.
void CAMSystemSetup::WriteTail(CTTBuffer& buffer) { buffer.Write(uint32_t{0}); }

bool CAMSystemSetup::ReadTail(CTTBuffer& buffer)
{
    // With a length of 5 and 3 bytes left the skip fails, and CAMListObject then returns before it
    // changes the block or the extras.
    uint32_t length = 0;
    buffer.Read(length).Skip(length);
    return !buffer.IsReadFailed();
}

void CAMSystemSetup::SerializeLegacy(CTTBuffer& buffer, bool read)
{
    // A read goes through a local 352-byte array, copied into the block only once the extras and
    // the tail have fitted too.
    SerializeLegacyForm<kLegacyBlockSize>(buffer, read, kLegacyFields);
}

void CAMSystemSetup::SerializeParameters(CParameters& parameters, bool read)
{
    if (read) {
        ReadRecordFields(parameters, &m_block, kFields);
        ReadRecordFields(parameters, &m_block, kPassword);
        return;
    }
    WriteRecordFields(parameters, &m_block, kFields);
    // The JSON mask 0xFFFFFFFFFFFF317F has bit 0x8000 clear, so it stops here, before the extras
    // and the password.
    if ((parameters.GetFieldMask() & kExtras) == 0)
        return;
    parameters.SetUInt("databaseid", m_extras.m_databaseid);
    parameters.SetInt64("utcbegintime", m_extras.m_utcbegintime);
    parameters.SetInt64("utcendtime", m_extras.m_utcendtime);
    if (m_block.masterpassword[0] != '\0')
        WriteRecordFields(parameters, &m_block, kPassword);
    parameters.SetUserData(m_extras.m_userData);
}

}  // namespace quelto
