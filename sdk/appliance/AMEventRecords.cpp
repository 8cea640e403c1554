/*
 * Sets the starting values of log items and client sessions and ties each to the tables that name
 * its fields and its text members. The field tables drive the named form through
 * SerializeParameters; the text tables are handed out by Texts, which CAMBlockObject::Serialize
 * calls after a binary read to terminate the strings.
 */
#include "sdk/appliance/AMEventRecords.h"

namespace quelto {

namespace {

// Only moduleid hangs on a mask bit, 0x1; the other log fields are marked as always written.
constexpr SRecordField kLogFields[] = {
    QUELTO_FIELD(SLogBlock, id, UInt32, kAlwaysWritten, true),
    QUELTO_FIELD(SLogBlock, moduleid, UInt16, 0x1, true),
    QUELTO_FIELD(SLogBlock, utctime, Int64, kAlwaysWritten, true),
    QUELTO_FIELD(SLogBlock, label, Text, kAlwaysWritten, true),
    QUELTO_FIELD(SLogBlock, message, Text, kAlwaysWritten, true),
    QUELTO_FIELD(SLogBlock, level, UInt8, kAlwaysWritten, true),
    QUELTO_FIELD(SLogBlock, userfield, Int64, kAlwaysWritten, true),
};
// For label, at offset 23 and 50 wide, the terminator goes to byte 72; for message, at 73 and 255
// wide, to byte 327, the last of the block.
constexpr STextMember kLogTexts[] = {QUELTO_TEXT_MEMBER(SLogBlock, label), QUELTO_TEXT_MEMBER(SLogBlock, message)};

using S = SClientSessionBlock;
constexpr SRecordField kSessionFields[] = {
    QUELTO_FIELD(S, id, UInt32, kAlwaysWritten, false),
    QUELTO_FIELD(S, connectionid, UInt32, kAlwaysWritten, false),
    QUELTO_FIELD(S, userid, UInt32, kAlwaysWritten, false),
    QUELTO_FIELD(S, korserviceid, UInt32, kAlwaysWritten, false),
    QUELTO_FIELD(S, utcbegintime, Int64, kAlwaysWritten, false),
    QUELTO_FIELD(S, utcendtime, Int64, kAlwaysWritten, false),
    QUELTO_FIELD(S, level, UInt32, kAlwaysWritten, false),
    QUELTO_FIELD(S, remoteip, UInt32, kAlwaysWritten, false),
    QUELTO_FIELD(S, networkrecvtotal, UInt32, kAlwaysWritten, false),
    QUELTO_FIELD(S, networksenttotal, UInt32, kAlwaysWritten, false),
    QUELTO_FIELD(S, networkavgrtt, UInt32, kAlwaysWritten, false),
    QUELTO_FIELD(S, flags, UInt32, kAlwaysWritten, false),
    QUELTO_FIELD(S, appname, Text, kAlwaysWritten, false),
    QUELTO_FIELD(S, hostname, Text, kAlwaysWritten, false),
    QUELTO_FIELD(S, osversion, Text, kAlwaysWritten, false),
};
constexpr STextMember kSessionTexts[] = {QUELTO_TEXT_MEMBER(S, appname), QUELTO_TEXT_MEMBER(S, hostname),
                                         QUELTO_TEXT_MEMBER(S, osversion)};

}  // namespace

// The setup id is accepted but ignored. Fields not set here stay zero from the block's
// initialiser.
CLog::CLog(uint32_t, uint32_t id)
{
    m_typeName = "logitem";
    m_block.utctime = kUnsetTime;
    m_block.id = id;
    m_block.level = 5;
}

void CLog::SerializeParameters(CParameters& parameters, bool read)
{
    if (read)
        ReadRecordFields(parameters, &m_block, kLogFields);
    else
        WriteRecordFields(parameters, &m_block, kLogFields);
}

std::span<const STextMember> CLog::Texts() const { return kLogTexts; }

CAMClientSession::CAMClientSession(uint32_t, uint32_t id)
{
    m_block.id = id;
    // Without this the zeroed block would name connection 0.
    m_block.connectionid = kUnsetId;
    m_block.level = 100;
}

void CAMClientSession::SerializeParameters(CParameters& parameters, bool read)
{
    if (!read)
        WriteRecordFields(parameters, &m_block, kSessionFields);
}

std::span<const STextMember> CAMClientSession::Texts() const { return kSessionTexts; }

}  // namespace quelto
