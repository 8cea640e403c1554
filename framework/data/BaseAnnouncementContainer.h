#pragma once

#include <cstdint>

#include "framework/data/BaseAnnouncement.h"
#include "framework/kernel/ObjectMap.h"
#include "framework/kernel/ObjectVector.h"

namespace ravelo {

// The announcements of one run or merge by id, with the working lists of the
// message being handled. The map owns the announcements; the lists only point
// into it (the deleted ones have left the map and are deleted after the
// owner was told).
class CBaseAnnouncementContainer {
public:
    CBaseAnnouncementContainer() = default;
    // Deletes every announcement.
    virtual ~CBaseAnnouncementContainer();
    CBaseAnnouncementContainer(const CBaseAnnouncementContainer&) = delete;
    CBaseAnnouncementContainer& operator=(const CBaseAnnouncementContainer&) = delete;

    int GetCount() const { return m_announcements.GetCount(); }
    CBaseAnnouncement* GetAnnouncement(uint32_t id) const { return m_announcements.Lookup(id); }
    // Walk in id order with the map's own cursor.
    CBaseAnnouncement* GetFirst() { return m_announcements.GetFirst(); }
    CBaseAnnouncement* GetNext() { return m_announcements.GetNext(); }
    // Deletes every announcement.
    void RemoveAll() { m_announcements.RemoveAll(); }

    CObjectMap<uint32_t, CBaseAnnouncement>& GetAnnouncements() { return m_announcements; }
    const CObjectMap<uint32_t, CBaseAnnouncement>& GetAnnouncements() const { return m_announcements; }
    CObjectVector<CBaseAnnouncement>& GetChanged() { return m_changed; }
    CObjectVector<CBaseAnnouncement>& GetDeleted() { return m_deleted; }

protected:
    CObjectMap<uint32_t, CBaseAnnouncement> m_announcements;  // owning
    CObjectVector<CBaseAnnouncement> m_changed;               // not owning
    CObjectVector<CBaseAnnouncement> m_deleted;               // not owning
};

}  // namespace ravelo
