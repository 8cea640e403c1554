#pragma once

#include <cstdint>

#include "framework/data/BaseAnnouncementContainer.h"
#include "framework/data/ModifyAnnouncement.h"
#include "framework/data/ModifyVector.h"

namespace ravelo {

class CAnnouncementContainerCallback;
class CBaseModule;
class CData;
class CMessage;
class CTTBuffer;

// The announcements of one run or merge while somebody observes them: filled
// by the answer to the owner's subscription, kept equal to the data module's
// copy by its announcement messages, and told to the owner once per message
// through the callback.
//
// Used only on the thread of the module that owns the data store.
class CAnnouncementContainer : public CBaseAnnouncementContainer {
public:
    // The callback may be null.
    CAnnouncementContainer(CBaseModule* module, CData* data, CAnnouncementContainerCallback* callback);
    // Deletes the announcements and the pending change copies.
    ~CAnnouncementContainer() override;

    // The message after its owner id: 70 one added, 71 one modified, 72 one
    // deleted, and 73 or 86 the full list (the part of the message that
    // follows what the owner read before). An id already held takes the data
    // of 70 and of the full list; 71 and 72 pass over an id not held. Other
    // types change nothing.
    void HandleMessage(CMessage& message);
    // One message per change copy: 70 for each new one, 71 for each changed
    // one, 72 (owner id, announcement id) for each one to delete, with the
    // two values as context; then the change set is cleared.
    void Commit(unsigned ownerId, int ctx1, int ctx2);

    // Change copies on the change set, which owns them until the commit. The
    // modify and delete copies are null, and nothing is added, for an id
    // that is not held.
    CModifyAnnouncement* AddNewCopy();
    CModifyAnnouncement* AddModifyCopy(uint32_t id);
    CModifyAnnouncement* AddDeleteCopy(uint32_t id);
    CModifyVector<CBaseAnnouncement, CModifyAnnouncement>& GetChangeSet() { return m_changes; }

    // u32 count, then every announcement in its buffer form, in id order.
    void WriteAll(CTTBuffer& buffer) const;

private:
    // One announcement (id first) into the held one of its id or a new one;
    // the announcement, or null when the read failed.
    CBaseAnnouncement* ReadInto(CMessage& message);
    void ReadAdded(CMessage& message);
    void ReadModified(CMessage& message);
    void ReadDeleted(CMessage& message);
    void ReadList(CMessage& message);

    CBaseModule* m_module;                       // not owned
    CData* m_data;                               // not owned
    CAnnouncementContainerCallback* m_callback;  // not owned: the owning run or merge
    CModifyVector<CBaseAnnouncement, CModifyAnnouncement> m_changes;
};

}  // namespace ravelo
