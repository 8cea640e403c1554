#pragma once

#include <cstdint>
#include <string>

#include "server/DMIdMap.h"
#include "server/DMListFile.h"
#include "server/DMNotification.h"

namespace ravelo {

class CDMOwner;
class CMessage;
class CTTBuffer;

// The notifications of the data folder ("Notifications.data"), keyed by the ids it hands out;
// messages 277 add and 278 change (which also deletes by flag). A deleted notification stays in
// the list and the full data set, and is left out of the file.
//
// Used only on the data manager's thread.
class CDMNotificationList {
public:
    explicit CDMNotificationList(CDMOwner& owner);
    CDMNotificationList(const CDMNotificationList&) = delete;
    CDMNotificationList& operator=(const CDMNotificationList&) = delete;

    // The reply or null; the reply also goes to every other module-level subscriber.
    CMessage* OnMessage(CMessage& request);
    // u32 count (deleted ones included), each buffer form in id order.
    void WriteAll(CTTBuffer& buffer) const { m_notifications.WriteAll(buffer); }
    void Load();
    void Save(bool onlyIfModified);
    // Keeps the next id in the object store (see CDMListFile::KeepNextId).
    void KeepNextId();
    void Clear() { m_notifications.Clear(); }

    // Takes the notification; one held under its id is deleted.
    void AddNotification(CDMNotification* notification) { m_notifications.Add(notification); }
    // A notification the server makes itself, under the next id; kept at the next save.
    const CDMNotification& AddNotice(const std::string& text, uint32_t dateTime);
    CDMNotification* Find(uint32_t id) const { return m_notifications.Find(id); }
    int GetCount() const { return m_notifications.GetCount(); }
    uint32_t GetNextId() const { return m_notifications.GetNextId(); }
    bool IsModified() const { return m_modified; }

private:
    CDMOwner& m_owner;
    bool m_modified = false;
    CDMIdMap<CDMNotification> m_notifications;
    CDMListFile m_file;
};

}  // namespace ravelo
