#include "sdk/appliance/KORService.h"

#include <cstring>

#include "sdk/appliance/AMListObject.h"
#include "sdk/objects/HMRecordExtras.h"
#include "sdk/objects/RecordFields.h"

namespace quelto {

namespace {

constexpr uint32_t kServiceUserDataBit = 0x2000;

constexpr SRecordField kServiceFields[] = {
    QUELTO_FIELD(SKORServiceBlock, id, UInt32, 0x1, true),
    QUELTO_FIELD(SKORServiceBlock, connectionip, UInt32, 0x2, true),
    QUELTO_FIELD(SKORServiceBlock, controllerid, UInt32, 0x4, true),
    QUELTO_FIELD(SKORServiceBlock, countryid, UInt32, 0x8, true),
    QUELTO_FIELD(SKORServiceBlock, latitude, Int32, 0x10, true),
    QUELTO_FIELD(SKORServiceBlock, longitude, Int32, 0x20, true),
    QUELTO_FIELD(SKORServiceBlock, dataplan, UInt32, 0x40, true),
    QUELTO_FIELD(SKORServiceBlock, connectionport, UInt16, 0x80, true),
    QUELTO_FIELD(SKORServiceBlock, flags, UInt32, 0x100, true),
    QUELTO_FIELD(SKORServiceBlock, name, Text, 0x200, true),
    QUELTO_FIELD(SKORServiceBlock, description, Text, 0x400, true),
    QUELTO_FIELD(SKORServiceBlock, customerid, Text, 0x800, true),
    QUELTO_FIELD(SKORServiceBlock, imagehash, Text, 0x1000, true),
};
constexpr STextMember kServiceTexts[] = {
    QUELTO_TEXT_MEMBER(SKORServiceBlock, name), QUELTO_TEXT_MEMBER(SKORServiceBlock, description),
    QUELTO_TEXT_MEMBER(SKORServiceBlock, customerid), QUELTO_TEXT_MEMBER(SKORServiceBlock, imagehash)};

constexpr SRecordField kDeviceFields[] = {
    QUELTO_FIELD(SKORServiceDeviceBlock, id, UInt32, 0x1, true),
    QUELTO_FIELD(SKORServiceDeviceBlock, utcbegintime, Int64, 0x2, true),
    QUELTO_FIELD(SKORServiceDeviceBlock, utcendtime, Int64, 0x4, true),
    QUELTO_FIELD(SKORServiceDeviceBlock, deviceid, Int64, 0x8, true),
    QUELTO_FIELD(SKORServiceDeviceBlock, korserviceid, UInt32, 0x10, true),
    QUELTO_FIELD(SKORServiceDeviceBlock, flags, UInt32, 0x20, true),
};

constexpr SRecordField kUserFields[] = {
    QUELTO_FIELD(SKORServiceUserBlock, id, UInt32, 0x1, true),
    QUELTO_FIELD(SKORServiceUserBlock, utcbegintime, Int64, 0x2, true),
    QUELTO_FIELD(SKORServiceUserBlock, utcendtime, Int64, 0x4, true),
    QUELTO_FIELD(SKORServiceUserBlock, userid, UInt32, 0x8, true),
    QUELTO_FIELD(SKORServiceUserBlock, korserviceid, UInt32, 0x10, true),
    QUELTO_FIELD(SKORServiceUserBlock, flags, UInt32, 0x40, true),
    QUELTO_FIELD(SKORServiceUserBlock, level, UInt16, 0x20, true),
    QUELTO_FIELD(SKORServiceUserBlock, description, Text, 0x80, true),
    QUELTO_FIELD(SKORServiceUserBlock, imagehash, Text, 0x100, true),
};
constexpr STextMember kUserTexts[] = {QUELTO_TEXT_MEMBER(SKORServiceUserBlock, description),
                                      QUELTO_TEXT_MEMBER(SKORServiceUserBlock, imagehash)};

template <class Block>
void WriteKeyedBlock(CTTBuffer& buffer, const Block& block)
{
    buffer.Write(kUnsetId).Write(block.id).WriteBlock(&block, sizeof block);
}

// The whole block, id included; false (block unchanged) when the body does not hold it.
template <class Block>
bool ReadWholeBlock(CTTBuffer& buffer, Block& into, std::span<const STextMember> texts)
{
    Block block;
    buffer.ReadBlock(&block, sizeof block);
    if (buffer.IsReadFailed())
        return false;
    TerminateTexts(&block, texts);
    into = block;
    return true;
}

}  // namespace

CKORService::CKORService(uint32_t id)
{
    m_block.id = id;
    ResetToDefaults();
}

void CKORService::ResetToDefaults()
{
    m_block.connectionport = 30709;
    m_block.connectionip = 0x0100007F;
    m_block.controllerid = kUnsetId;
    m_block.countryid = 528;
    m_block.dataplan = 5120;
    CopyRecordText(m_block.name, sizeof m_block.name, "localhost", 9);
    CopyRecordText(m_block.description, sizeof m_block.description, "This n6-server", 14);
}

void CKORService::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        WriteKeyedBlock(buffer, m_block);
        m_userData.Serialize(buffer, false);
        return;
    }
    SKORServiceBlock block = m_block;
    if (!ReadWholeBlock(buffer, block, kServiceTexts))
        return;
    CParameters userData;
    userData.Serialize(buffer, true);
    if (buffer.IsReadFailed())
        return;
    m_block = block;
    m_userData = std::move(userData);
}

void CKORService::SerializeParameters(CParameters& parameters, bool read)
{
    if (read) {
        ReadRecordFields(parameters, &m_block, kServiceFields);
        return;
    }
    WriteRecordFields(parameters, &m_block, kServiceFields);
    if ((parameters.GetFieldMask() & kServiceUserDataBit) != 0)
        parameters.SetUserData(m_userData);
}

bool CKORService::GetUserData(const char* key, char* buffer, uint32_t length) const
{
    return GetUserDataText(m_userData, key, buffer, length);
}

CModifyKORService& CModifyKORService::operator=(const CKORService& source)
{
    if (&source != this) {
        m_block = source.m_block;
        m_userData = source.m_userData;
    }
    return *this;
}

void CModifyKORService::AddUserData(const char* key, const char* value)
{
    if (key != nullptr)
        m_userData.SetString(key, value);
}

bool CModifyKORService::RemoveUserData(const char* key) { return key != nullptr && m_userData.Remove(key); }

CKORServiceDevice::CKORServiceDevice(uint32_t id)
{
    m_block.utcendtime = kUnsetTime;
    m_block.id = id;
}

void CKORServiceDevice::Serialize(CTTBuffer& buffer, bool read)
{
    if (read)
        ReadWholeBlock(buffer, m_block, {});
    else
        WriteKeyedBlock(buffer, m_block);
}

void CKORServiceDevice::SerializeParameters(CParameters& parameters, bool read)
{
    if (read)
        ReadRecordFields(parameters, &m_block, kDeviceFields);
    else
        WriteRecordFields(parameters, &m_block, kDeviceFields);
}

CKORServiceUser::CKORServiceUser(uint32_t id)
{
    m_block.utcendtime = kUnsetTime;
    m_block.id = id;
}

void CKORServiceUser::Serialize(CTTBuffer& buffer, bool read)
{
    if (read)
        ReadWholeBlock(buffer, m_block, kUserTexts);
    else
        WriteKeyedBlock(buffer, m_block);
}

void CKORServiceUser::SerializeParameters(CParameters& parameters, bool read)
{
    if (read)
        ReadRecordFields(parameters, &m_block, kUserFields);
    else
        WriteRecordFields(parameters, &m_block, kUserFields);
}

}  // namespace quelto
