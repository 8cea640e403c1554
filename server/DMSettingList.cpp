/*
 * Keeps a set of named settings in memory, changes it on client messages and moves it to and from
 * its list file. Load fills the set, ApplyStartValues can add defaults to it, and OnMessage alters
 * single keys and passes each change on to the other clients. Changes only raise a modified flag,
 * which Save uses to decide whether to write and lowers after a successful write.
 */
#include "server/DMSettingList.h"

#include <string>

#include "framework/data/DataMessages.h"
#include "framework/kernel/Datablock.h"
#include "framework/kernel/Message.h"
#include "server/DMOwner.h"

namespace ravelo {

namespace {

constexpr SListFileNames kSettingFileNames = {"Settings.data", nullptr, "Settings.data", "Settings"};
constexpr const char* kSettingErrorText = "Setting data not loaded. ";

// clang-format off
constexpr CDMSettingList::SStartValue kThresholds[] = {
    {"hit_normal", 12},      {"hit_low", 8},         {"hit_critical", 4},
    {"strength_normal", 90}, {"strength_low", 60},   {"strenght_critical", 30},
};
// clang-format on

}  // namespace

const std::span<const CDMSettingList::SStartValue> CDMSettingList::kStartValues{kThresholds};

CDMSettingList::CDMSettingList(CDMOwner& owner) : m_owner(owner), m_file(owner, kSettingFileNames) {}

void CDMSettingList::ApplyStartValues(std::span<const SStartValue> values, bool onlyWhenAbsent)
{
    for (const SStartValue& start : values) {
        // With onlyWhenAbsent a "hit_low" of 10 already held stays 10; without it the value goes
        // back to 8. The modified flag is raised only when a value is stored.
        if (onlyWhenAbsent && m_settings.HasValue(start.key))
            continue;
        m_settings.SetInt(start.key, start.value);
        m_modified = true;
    }
}

CMessage* CDMSettingList::OnMessage(CMessage& request)
{
    const uint16_t type = request.GetType();
    if (type < SETTING_ADD || type > SETTING_DELETE)
        return nullptr;
    m_modified = true;
    std::string key;
    std::string value;
    request.ReadText(key);
    if (type != SETTING_DELETE)
        request.ReadText(value);
    // Tested before the set is touched, so a request that is cut short changes no setting and gets
    // no reply.
    if (request.IsReadFailed())
        return nullptr;
    auto* reply = new CMessage(type, request);
    reply->WriteText(key);
    if (type == SETTING_DELETE) {
        m_settings.Remove(key);
    } else {
        m_settings.SetString(key, value);
        reply->WriteText(value);
    }
    m_owner.SendToOtherClients(*reply, request);
    return reply;
}

void CDMSettingList::Load()
{
    CDMListFile::SReadOptions options;
    Expected<CDMListFile::SContent> content = m_file.Read(options);
    std::string reason;
    m_modified = false;
    if (content) {
        CTTBuffer& block = *content->block;
        // Read into a separate set, so that a damaged file leaves the settings in memory as they
        // were.
        CParameters read;
        if (content->version > kLastPairsVersion)
            read.Serialize(block, true);
        else
            read.ReadPairs(block);
        if (block.IsReadFailed())
            reason = m_file.RefuseDamaged(*content);
        else
            m_settings = read;
        // The data folder's copy is older than what was read: it is written again.
        m_modified = !block.IsReadFailed() && content->fromBackup;
    } else {
        reason = content.error().text;
    }
    if (!reason.empty())
        m_owner.WriteLog("datamanager", kSettingErrorText + reason, 100, 0);
}

void CDMSettingList::Save(bool onlyIfModified)
{
    if (!m_file.ShouldWrite(onlyIfModified, m_modified))
        return;
    CDatablock block(0);
    block.Write(kDataVersion);
    m_settings.Write(block);
    // A failed write leaves the flag raised, so the change still counts as unsaved at the next
    // save.
    if (m_file.Write(block))
        m_modified = false;
}

}  // namespace ravelo
