#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/data/BasePassing.h"
#include "framework/data/ModifyPassing.h"
#include "framework/data/ModifyVector.h"
#include "framework/kernel/IdOrderedList.h"

namespace ravelo {

class CBaseModule;
class CData;
class CMessage;
class CPassingsSubject;

// The passings of one run, or in the data store those of the data module's
// passing file that the store asked for and every new or changed passing of
// any run. It reads the messages its owner hands on (the owner's id already
// read), notifies the owner's passing subject once per message, and commits
// its change set as messages that carry the subject's owner id.
//
// Used only on the thread of the module that owns the data store.
class CPassingList {
public:
    // A null subject makes the list inert: it reads and commits nothing.
    CPassingList(CBaseModule* module, CData* data, CPassingsSubject* subject);
    // Destroys every passing and every pending change copy.
    virtual ~CPassingList();
    CPassingList(const CPassingList&) = delete;
    CPassingList& operator=(const CPassingList&) = delete;

    // 112 (a full load: subject action 0) and 113 (new passings: action 1
    // with the list of those added, possibly empty). A passing of kind 5 is
    // not kept; one under an id already held updates the held passing. A 113
    // that takes a held passing out tells action 0 instead, before freeing it.
    void ReadNew(CMessage& message);
    // One part of a 112 that others follow: its passings are held, nobody is told yet; one it
    // drops is freed once the whole list has been told.
    void ReadPart(CMessage& message);
    // The whole list is there (subject action 0).
    void NotifyLoaded(int ctx1, int ctx2);
    // 114: changed passings (action 2); an unknown id is added (action 1,
    // announced first).
    void ReadChanged(CMessage& message);
    // Destroys every passing; nobody is told.
    void Clear()
    {
        m_passings.RemoveAll();
        m_droppedInLoad.clear();
    }
    // 113 for the new copies, 114 for the changed ones, each with context 0;
    // then the change set is cleared, its delete list unsent.
    void Commit(int ctx1, int ctx2);

    // Walk in id order with the list's cursor.
    CBasePassing* GetFirst() { return m_passings.GetFirst(); }
    CBasePassing* GetNext() { return m_passings.GetNext(); }
    CBasePassing* GetPassing(uint32_t id) const { return m_passings.Lookup(id); }
    int GetCount() const { return m_passings.GetCount(); }
    // Appends the passings of the competitor, or every passing for
    // 0xFFFFFFFF, in id order; the list's cursor stays where it is.
    void Collect(uint32_t competitorId, std::vector<CBasePassing*>& out) const;
    CModifyVector<CBasePassing, CModifyPassing>& GetChangeSet() { return m_changes; }

private:
    // Reads one passing (id first) and enters it; the passing held under its
    // id, or null when the read failed or the passing was dropped.
    // A passing of kind 5 goes into `dropped` (when given) instead of the list.
    CBasePassing* ReadOne(CMessage& message, std::vector<std::unique_ptr<CBasePassing>>* dropped, bool& known);
    void SendChanges(uint16_t type, CObjectVector<CModifyPassing>& list);

    CBaseModule* m_module;                    // not owned
    CData* m_data;                            // not owned
    CPassingsSubject* m_subject;              // not owned
    CIdOrderedList<CBasePassing> m_passings;  // owning
    // Held passings the parts of a full list dropped, freed after its action 0.
    std::vector<std::unique_ptr<CBasePassing>> m_droppedInLoad;
    CModifyVector<CBasePassing, CModifyPassing> m_changes;
};

}  // namespace ravelo
