/*
 * Moves the extras of a configuration object to and from the binary form, writes their named form,
 * and looks up or edits the user-data texts. Write and Read must keep the same field order, as the
 * bytes carry no keys.
 */
#include "sdk/objects/HMRecordExtras.h"

#include <cstring>
#include <utility>

namespace quelto {

void CHMRecordExtras::Write(CTTBuffer& buffer)
{
    buffer.Write(m_databaseid).Write(m_utcbegintime).Write(m_utcendtime);
    m_userData.Serialize(buffer, false);
}

bool CHMRecordExtras::Read(CTTBuffer& buffer)
{
    uint32_t databaseid = 0;
    int64_t begin = 0;
    int64_t end = 0;
    buffer.Read(databaseid).Read(begin).Read(end);
    // Everything is read into locals first, so a failure in the user data cannot leave new times
    // beside old texts.
    CParameters userData;
    userData.Serialize(buffer, true);
    if (buffer.IsReadFailed())
        return false;
    m_databaseid = databaseid;
    m_utcbegintime = begin;
    m_utcendtime = end;
    m_userData = std::move(userData);
    return true;
}

void CHMRecordExtras::WriteNamed(CParameters& parameters) const
{
    parameters.SetUInt("databaseid", m_databaseid);
    parameters.SetInt64("utcbegintime", m_utcbegintime);
    parameters.SetInt64("utcendtime", m_utcendtime);
    parameters.SetUserData(m_userData);
}

bool GetUserDataText(const CParameters& userData, const char* key, char* buffer, uint32_t length)
{
    if (key == nullptr || buffer == nullptr)
        return false;
    const auto& texts = userData.Texts();
    const auto found = texts.find(key);
    if (found == texts.end())
        return false;
    // The terminator needs a place too: a text of 4 characters fits a length of 5 but not of 4.
    // With length 0 not even the empty text can be stored.
    if (found->second.size() >= length) {
        if (length > 0)
            buffer[0] = '\0';
        return false;
    }
    std::memcpy(buffer, found->second.c_str(), found->second.size() + 1);
    return true;
}

void CHMRecordExtras::AddUserData(const char* key, const char* value)
{
    if (key != nullptr)
        m_userData.SetString(key, value);
}

bool CHMRecordExtras::RemoveUserData(const char* key) { return key != nullptr && m_userData.Remove(key); }

}  // namespace quelto
