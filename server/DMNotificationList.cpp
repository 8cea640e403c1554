/*
 * Holds the data manager's notifications in memory, answers requests that add or change them, and
 * loads and saves them through the list file. New ids come from the map's counter, both for client
 * requests and for notices the server makes itself. Such a change sets m_modified, which Save
 * passes on to the list file. At load the id counter is raised only after the records are in.
 */
#include "server/DMNotificationList.h"

#include <cstdio>
#include <memory>
#include <string>

#include "framework/data/DataMessages.h"
#include "framework/kernel/Datablock.h"
#include "framework/kernel/Message.h"
#include "server/DMNotification.h"
#include "server/DMOwner.h"

namespace ravelo {

namespace {

constexpr SListFileNames kNotificationFileNames = {"Notifications.data", nullptr, "Notifications.data",
                                                   "Notifications"};
constexpr const char* kNotificationErrorText = "Notifications data not or partially loaded. ";

}  // namespace

CDMNotificationList::CDMNotificationList(CDMOwner& owner) : m_owner(owner), m_file(owner, kNotificationFileNames) {}

CMessage* CDMNotificationList::OnMessage(CMessage& request)
{
    const uint16_t type = request.GetType();
    if (type != NOTIFICATION_ADD && type != NOTIFICATION_MODIFY)
        return nullptr;
    m_modified = true;
    uint32_t id = 0;
    // Serialize writes the id but does not read it, so the id is taken first; an add ignores it
    // and uses the list's next id.
    request.Read(id);
    CDMNotification read;
    read.Serialize(request, true);
    if (request.IsReadFailed())
        return nullptr;
    CDMNotification* held = nullptr;
    if (type == NOTIFICATION_ADD) {
        held = new CDMNotification(read);
        held->m_id = m_notifications.GetNextId();
        AddNotification(held);
    } else {
        held = Find(id);
        if (held == nullptr)
            return nullptr;
        // Only the step from present to deleted is logged; changing an already deleted
        // notification logs nothing.
        const bool wasDeleted = held->IsDeleted();
        held->m_flags = read.m_flags;
        held->m_dateTime = read.m_dateTime;
        held->m_text = read.m_text;
        if (!wasDeleted && held->IsDeleted()) {
            char text[64];
            std::snprintf(text, sizeof text, "Notification [0x%08X] is deleted", static_cast<unsigned>(id));
            m_owner.WriteLog("datamanager", text, 100, 0);
        }
    }
    auto* reply = new CMessage(type, request);
    held->Serialize(*reply, false);
    m_owner.SendToOtherClients(*reply, request);
    return reply;
}

const CDMNotification& CDMNotificationList::AddNotice(const std::string& text, uint32_t dateTime)
{
    auto* notice = new CDMNotification();
    notice->m_id = m_notifications.GetNextId();
    notice->m_dateTime = dateTime;
    notice->m_text = text;
    AddNotification(notice);
    m_modified = true;
    return *notice;
}

void CDMNotificationList::Load()
{
    // The unique_ptr frees a record whose read failed; release() hands a whole one to the map,
    // which owns it from then on.
    Expected<CDMListFile::SRecords> records = m_file.ReadRecords({}, [this](CTTBuffer& block, uint32_t version) {
        auto notification = std::make_unique<CDMNotification>();
        notification->ReadRecord(block, version);
        if (block.IsReadFailed())
            return false;
        AddNotification(notification.release());
        return true;
    });
    if (records)
        m_owner.WriteLog("datamanager", std::to_string(records->count) + " notifications loaded", 100, 0);
    else
        m_owner.WriteLog("datamanager", kNotificationErrorText + records.error().text, 100, 0);
    // Deleted notifications are not in the file, so the ids read can end below ids already handed
    // out; the kept counter prevents their reuse.
    m_notifications.RaiseNextId(m_file.KeptNextId(m_notifications.GetNextId()));
    // The data folder's copy is older than what was read: it is written again.
    m_modified = records && records->fromBackup;
}

void CDMNotificationList::KeepNextId() { m_file.KeepNextId(m_notifications.GetNextId()); }

void CDMNotificationList::Save(bool onlyIfModified)
{
    (void)m_file.SaveList(m_notifications.GetRecords(), onlyIfModified, m_modified, "notifications");
}

}  // namespace ravelo
