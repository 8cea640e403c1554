#include "sdk/appliance/ApplianceUser.h"

#include <algorithm>
#include <iterator>

#include "sdk/appliance/AMListObject.h"
#include "sdk/objects/HMRecordExtras.h"
#include "sdk/objects/RecordFields.h"

namespace quelto {

namespace {

constexpr uint32_t kUserSecretsBit = 0x2000;

// The user's fields beside the block, at their offsets in the object.
struct SUserTail {
    int64_t lastlogintime;
    uint16_t maxconnections;
    uint32_t allowedip;
    uint32_t flags;
};

constexpr SRecordField kUserBlockFields[] = {
    QUELTO_FIELD(SUserBlock, id, UInt32, kAlwaysWritten, true), QUELTO_FIELD(SUserBlock, username, Text, 0x2, true),
    QUELTO_FIELD(SUserBlock, firstname, Text, 0x4, true),       QUELTO_FIELD(SUserBlock, lastname, Text, 0x8, true),
    QUELTO_FIELD(SUserBlock, company, Text, 0x10, true),        QUELTO_FIELD(SUserBlock, imagehash, Text, 0x20, false),
    QUELTO_FIELD(SUserBlock, nickname, Text, 0x40, true),
};
// Never written by the table: it is written only when not empty.
constexpr SRecordField kPasswordField[] = {QUELTO_FIELD(SUserBlock, password, Text, 0, true)};
constexpr SRecordField kUserTailFields[] = {
    QUELTO_FIELD(SUserTail, lastlogintime, Int64, 0x200, false),
    QUELTO_FIELD(SUserTail, maxconnections, UInt16, 0x400, true),
    QUELTO_FIELD(SUserTail, allowedip, UInt32, 0x800, true),
    QUELTO_FIELD(SUserTail, flags, UInt32, 0x1000, true),
};
constexpr STextMember kUserTexts[] = {
    QUELTO_TEXT_MEMBER(SUserBlock, username),  QUELTO_TEXT_MEMBER(SUserBlock, password),
    QUELTO_TEXT_MEMBER(SUserBlock, firstname), QUELTO_TEXT_MEMBER(SUserBlock, lastname),
    QUELTO_TEXT_MEMBER(SUserBlock, company),   QUELTO_TEXT_MEMBER(SUserBlock, imagehash),
    QUELTO_TEXT_MEMBER(SUserBlock, nickname)};

constexpr SRecordField kSubscriptionFields[] = {
    QUELTO_FIELD(SSubscriptionBlock, id, UInt32, 0x1, true),
    QUELTO_FIELD(SSubscriptionBlock, userid, UInt32, 0x4, false),
    QUELTO_FIELD(SSubscriptionBlock, korserviceid, UInt32, 0x4, true),
    QUELTO_FIELD(SSubscriptionBlock, flags, UInt32, 0x8, true),
    QUELTO_FIELD(SSubscriptionBlock, appid, Text, 0x10, true),
};
constexpr STextMember kSubscriptionTexts[] = {QUELTO_TEXT_MEMBER(SSubscriptionBlock, appid)};

void SetTextIfAny(CParameters& parameters, const char* key, const char* member, size_t width)
{
    const size_t length = RecordTextLength(member, width);
    if (length > 0)
        parameters.SetString(key, std::string(member, length));
}

}  // namespace

CApplianceUser::CApplianceUser(uint32_t id) { m_block.id = id; }

void CApplianceUser::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        buffer.Write(kUnsetId).Write(m_block.id).WriteBlock(&m_block, sizeof m_block);
        buffer.Write(m_utcmodifytime).Write(m_lastlogintime).Write(m_maxconnections).Write(m_allowedip).Write(m_flags);
        m_userData.Serialize(buffer, false);
        return;
    }
    SUserBlock block;
    int64_t modified = 0;
    int64_t lastLogin = 0;
    uint16_t connections = 0;
    uint32_t allowed = 0;
    uint32_t flags = 0;
    CParameters userData;
    buffer.ReadBlock(&block, sizeof block);
    buffer.Read(modified).Read(lastLogin).Read(connections).Read(allowed).Read(flags);
    if (!buffer.IsReadFailed())
        userData.Serialize(buffer, true);
    if (buffer.IsReadFailed())
        return;
    TerminateTexts(&block, kUserTexts);
    m_block = block;
    m_utcmodifytime = modified;
    m_lastlogintime = lastLogin;
    m_maxconnections = connections;
    m_allowedip = allowed;
    m_flags = flags;
    m_userData = std::move(userData);
}

void CApplianceUser::SerializeParameters(CParameters& parameters, bool read)
{
    SUserTail tail{m_lastlogintime, m_maxconnections, m_allowedip, m_flags};
    if (read) {
        ReadRecordFields(parameters, &m_block, kUserBlockFields);
        ReadRecordFields(parameters, &m_block, kPasswordField);
        ReadRecordFields(parameters, &tail, kUserTailFields);
        m_maxconnections = tail.maxconnections;
        m_allowedip = tail.allowedip;
        m_flags = tail.flags;
        return;
    }
    WriteRecordFields(parameters, &m_block, kUserBlockFields);
    WriteRecordFields(parameters, &tail, kUserTailFields);
    if ((parameters.GetFieldMask() & kUserSecretsBit) == 0)
        return;
    SetTextIfAny(parameters, "password", m_block.password, sizeof m_block.password);
    SetTextIfAny(parameters, "httphash", m_httphash, sizeof m_httphash);
    parameters.SetInt64("utcmodifytime", m_utcmodifytime);
    parameters.SetUserData(m_userData);
}

bool CApplianceUser::GetUserData(const char* key, char* buffer, uint32_t length) const
{
    return GetUserDataText(m_userData, key, buffer, length);
}

CModifyUser& CModifyUser::operator=(const CApplianceUser& source)
{
    if (&source != this) {
        m_block = source.m_block;
        m_utcmodifytime = source.m_utcmodifytime;
        m_lastlogintime = source.m_lastlogintime;
        m_flags = source.m_flags;
        m_maxconnections = source.m_maxconnections;
        m_allowedip = source.m_allowedip;
        std::copy(std::begin(source.m_httphash), std::end(source.m_httphash), m_httphash);
        m_userData = source.m_userData;
    }
    return *this;
}

void CModifyUser::AddUserData(const char* key, const char* value)
{
    if (key != nullptr)
        m_userData.SetString(key, value);
}

bool CModifyUser::RemoveUserData(const char* key) { return key != nullptr && m_userData.Remove(key); }

CSubscription::CSubscription(uint32_t id)
{
    m_block.id = id;
    m_block.userid = kUnsetId;
    m_block.korserviceid = kUnsetId;
}

void CSubscription::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        buffer.Write(kUnsetId).Write(m_block.id).WriteBlock(&m_block, sizeof m_block);
        buffer.Write(m_utcbegintime).Write(m_utcendtime).Write(m_devicename).Write(m_data);
        return;
    }
    SSubscriptionBlock block;
    int64_t begin = 0;
    int64_t end = 0;
    std::string device;
    std::vector<uint8_t> data;
    buffer.ReadBlock(&block, sizeof block);
    buffer.Read(begin).Read(end).Read(device).Read(data);
    if (buffer.IsReadFailed())
        return;
    TerminateTexts(&block, kSubscriptionTexts);
    m_block = block;
    m_utcbegintime = begin;
    m_utcendtime = end;
    m_devicename = std::move(device);
    m_data = std::move(data);
}

void CSubscription::SerializeParameters(CParameters& parameters, bool read)
{
    if (read) {
        ReadRecordFields(parameters, &m_block, kSubscriptionFields);
        return;
    }
    WriteRecordFields(parameters, &m_block, kSubscriptionFields);
    if ((parameters.GetFieldMask() & 0x20) != 0) {
        parameters.SetInt64("utcbegintime", m_utcbegintime);
        parameters.SetInt64("utcendtime", m_utcendtime);
        parameters.SetString("devicename", m_devicename);
    }
}

}  // namespace quelto
