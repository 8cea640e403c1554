/*
 * Applies add, change and delete messages to the announcements it holds, and loads and writes them
 * as a counted run of records. A message is read completely before anything is changed, and the
 * change is then broadcast with the owner id in front. Added and loaded announcements both pass
 * through Insert, which keeps m_nextId above each id it has seen.
 */
#include "server/DMAnnouncementContainer.h"

#include <memory>

#include "framework/data/DataMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Package.h"
#include "platform/LocalZone.h"
#include "platform/SystemClock.h"
#include "server/DMAnnouncement.h"
#include "server/DMOwner.h"

namespace ravelo {

namespace {

constexpr int64_t kMicrosecondsPerMinute = 60000000;

int64_t ProgramClock()
{
    if (g_pPackage != nullptr)
        return g_pPackage->GetCurrentTime();
    // Gives local time, like the package clock: one hour east of UTC the bias is -60 minutes, so
    // subtracting it adds the hour.
    return platform::UtcMicroseconds() - platform::LocalZoneBiasMicroseconds();
}

int64_t ZoneOffsetMinutes(int64_t localMicroseconds)
{
    // Microseconds go in as seconds and the offset comes back in minutes: 3600 seconds give 60.
    return platform::LocalZoneOffsetAt(localMicroseconds / 1000000) / 60;
}

}  // namespace

CDMAnnouncementContainer::CDMAnnouncementContainer(CDMOwner* owner)
    : programClock(&ProgramClock), zoneOffsetMinutes(&ZoneOffsetMinutes), m_owner(owner)
{
}

int64_t CDMAnnouncementContainer::StampNow() const
{
    // The announcements carry UTC: the program clock plus the zone's bias (UTC minus local).
    const int64_t local = programClock();
    // With an offset of 60 minutes, 13:00 local is stamped as 12:00 UTC.
    return local - zoneOffsetMinutes(local) * kMicrosecondsPerMinute;
}

void CDMAnnouncementContainer::Insert(CDMAnnouncement* announcement)
{
    // The displaced announcement, if there was one, is deleted when this function returns.
    std::unique_ptr<CBaseAnnouncement> replaced(m_announcements.SetAt(announcement->m_id, announcement));
    if (announcement->m_id >= m_nextId)
        m_nextId = announcement->m_id + 1;
}

bool CDMAnnouncementContainer::OnMessage(uint32_t ownerId, CMessage& message)
{
    switch (message.GetType()) {
    case ANNOUNCEMENT_ADD: {
        uint32_t ignored = 0;
        // The sender's id is read only to reach the fields behind it; the container assigns its
        // own below.
        message.Read(ignored);
        auto announcement = std::make_unique<CDMAnnouncement>();
        announcement->Serialize(message, true);
        if (message.IsReadFailed())
            return false;
        announcement->m_id = m_nextId;
        // A zero timestamp asks for the current time; another value is kept as sent.
        if (announcement->m_timestamp == 0)
            announcement->m_timestamp = StampNow();
        CMessage broadcast(ANNOUNCEMENT_ADD, 0, 0, 0);
        broadcast.Write(ownerId);
        // Must come before Insert, because release() leaves this pointer null.
        announcement->WriteRecord(broadcast);
        Insert(announcement.release());
        if (m_owner != nullptr)
            m_owner->Broadcast(broadcast);
        return true;
    }
    case ANNOUNCEMENT_MODIFY: {
        uint32_t id = 0;
        message.Read(id);
        CBaseAnnouncement* announcement = message.IsReadFailed() ? nullptr : m_announcements.Lookup(id);
        if (announcement == nullptr)
            return false;
        // Read into a temporary, so a truncated message leaves the held announcement untouched.
        CDMAnnouncement read;
        read.Serialize(message, true);
        if (message.IsReadFailed())
            return false;
        // The fields were read without the id. Unless it is set here, the assignment would
        // overwrite the held announcement's id and it would no longer match its map key.
        read.m_id = id;
        *announcement = read;
        CMessage broadcast(ANNOUNCEMENT_MODIFY, 0, 0, 0);
        broadcast.Write(ownerId);
        announcement->Serialize(broadcast, false);
        if (m_owner != nullptr)
            m_owner->Broadcast(broadcast);
        return true;
    }
    case ANNOUNCEMENT_DELETE: {
        uint32_t id = 0;
        message.Read(id);
        if (message.IsReadFailed())
            return false;
        // Takes over the held object, which stays alive through the broadcast and is deleted on
        // return.
        std::unique_ptr<CBaseAnnouncement> announcement(m_announcements.Lookup(id));
        if (announcement == nullptr)
            return false;
        m_announcements.RemoveKey(id);
        CMessage broadcast(ANNOUNCEMENT_DELETE, 0, 0, 0);
        broadcast.Write(ownerId).Write(id);
        if (m_owner != nullptr)
            m_owner->Broadcast(broadcast);
        return true;
    }
    default:
        return false;
    }
}

bool CDMAnnouncementContainer::Load(CTTBuffer& buffer, uint32_t version)
{
    m_announcements.RemoveAll();
    uint32_t count = 0;
    buffer.Read(count);
    // A read failure ends the loop, so a count larger than the data cannot keep it running.
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        auto announcement = std::make_unique<CDMAnnouncement>();
        announcement->ReadRecord(buffer, version);
        // The partly read record is discarded here; earlier ones stay.
        if (buffer.IsReadFailed())
            break;
        Insert(announcement.release());
    }
    return !buffer.IsReadFailed();
}

void CDMAnnouncementContainer::Write(CTTBuffer& buffer) const
{
    buffer.Write(static_cast<uint32_t>(m_announcements.GetCount()));
    CObjectMap<uint32_t, CBaseAnnouncement>::Position at;
    for (CBaseAnnouncement* a = m_announcements.GetFirst(at); a != nullptr; a = m_announcements.GetNext(at))
        a->Serialize(buffer, false);
}

}  // namespace ravelo
