#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/ModifyVector.h"

namespace ravelo {

class CBaseModule;
class CCompetitorContainerCallback;
class CData;
class CMessage;
class CTTBuffer;

// The competitors of one event or run while somebody observes them: filled by
// the answer to the owner's subscription, kept equal to the data module's copy
// by its competitor messages, and told to the owner once per message through
// the callback. Every competitor that arrives without a TLA gets one of the
// container's own.
//
// Used only on the thread of the module that owns the data store.
class CCompetitorContainer : public CBaseCompetitorContainer {
public:
    // The callback may be null.
    CCompetitorContainer(CBaseModule* module, CData* data, CCompetitorContainerCallback* callback);
    // Deletes the competitors and the pending change copies.
    ~CCompetitorContainer() override;

    // The message after its owner id: 51 and 73 (the full list; for 73 its
    // first part), 98 added, 99 modified, 100 deleted; other types change
    // nothing. A 98 for an id already held keeps the held competitor; a 99
    // passes over an id it does not hold. Each calls the callback once.
    void HandleMessage(CMessage& message);
    // 98, 99 and 100 for the non-empty lists of the change set, each with
    // the owner id first and the two values as context; then the change set
    // is cleared.
    void Commit(unsigned ownerId, int ctx1, int ctx2);

    // Change copies on the change set, which owns them until the commit. The
    // modify and delete copies are null, and nothing is added, for an id
    // that is not held.
    CModifyCompetitor* AddNewCopy();
    CModifyCompetitor* AddModifyCopy(uint32_t id);
    CModifyCompetitor* AddDeleteCopy(uint32_t id);
    CModifyVector<CBaseCompetitor, CModifyCompetitor>& GetChangeSet() { return m_changes; }

    // u32 count, then every competitor in its buffer form, in id order.
    void WriteAll(CTTBuffer& buffer) const;

    // Gives a competitor with an empty TLA one made from its names (counted
    // in UTF-16 units): the last name's last word, or the first name when
    // the last name is shorter than 3, cut to 3 and in upper case; a TLA
    // already given becomes the first name's first character and the last
    // name's first two. "-" leaves the TLA empty. A TLA that is not empty
    // stays as it is.
    void AssignTla(CBaseCompetitor& competitor);

private:
    void ReadAdded(CMessage& message);
    void ReadModified(CMessage& message);
    void ReadDeleted(CMessage& message);
    void SendCopies(uint16_t type, CObjectVector<CModifyCompetitor>& list, unsigned ownerId, int ctx1, int ctx2);

    CBaseModule* m_module;                     // not owned
    CData* m_data;                             // not owned
    CCompetitorContainerCallback* m_callback;  // not owned: the owning event or run
    CModifyVector<CBaseCompetitor, CModifyCompetitor> m_changes;
    std::map<std::u16string, uint32_t> m_tlasInUse;  // the TLAs given here; value 1
};

}  // namespace ravelo
