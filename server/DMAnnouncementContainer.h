#pragma once

#include <cstdint>
#include <functional>

#include "framework/data/BaseAnnouncementContainer.h"

namespace ravelo {

class CDMAnnouncement;
class CDMOwner;
class CMessage;
class CTTBuffer;

// The announcements of a run or merge while it is loaded: changed by the messages 70 (add),
// 71 (change) and 72 (delete), each broadcast to all module-level subscribers with the owner
// id first, and stored with the owner's value (u32 count, the records in id order).
//
// Used only on the data manager's thread.
class CDMAnnouncementContainer : public CBaseAnnouncementContainer {
public:
    // owner: not owned; null sends nothing.
    explicit CDMAnnouncementContainer(CDMOwner* owner);
    ~CDMAnnouncementContainer() override = default;

    // Messages 70 to 72 with the read position after the owner id; true when an announcement
    // changed. Unknown ids and other types change nothing and send nothing.
    bool OnMessage(uint32_t ownerId, CMessage& message);
    // Puts the announcement under its id (replacing and deleting one held there) and raises the
    // next id past it.
    void Insert(CDMAnnouncement* announcement);
    // Replaces the content by the records of a stored value; false when they run past its end
    // (the records read until then stay).
    bool Load(CTTBuffer& buffer, uint32_t version);
    void Write(CTTBuffer& buffer) const;
    // u32 count and each announcement's buffer form, for subscription replies.
    void WriteToBuffer(CTTBuffer& buffer) const { Write(buffer); }

    uint32_t GetNextId() const { return m_nextId; }

    // Local time in µs (the program clock); replaceable for tests.
    std::function<int64_t()> programClock;
    // Local time minus UTC in minutes at a moment (µs, local); replaceable for tests.
    std::function<int64_t(int64_t localMicroseconds)> zoneOffsetMinutes;

private:
    int64_t StampNow() const;

    CDMOwner* m_owner;
    uint32_t m_nextId = 0;
};

}  // namespace ravelo
