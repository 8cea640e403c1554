#pragma once

namespace ravelo {

// How an announcement container tells its owning run or merge that
// announcements were loaded, added, modified or deleted by a message; the
// values are the two halves of the message's context.
class CAnnouncementContainerCallback {
public:
    virtual ~CAnnouncementContainerCallback() = default;
    virtual void AnnouncementsLoaded(int ctx1, int ctx2) {}
    virtual void AnnouncementsAdded(int ctx1, int ctx2) {}
    virtual void AnnouncementsModified(int ctx1, int ctx2) {}
    virtual void AnnouncementsDeleted(int ctx1, int ctx2) {}
};

}  // namespace ravelo
