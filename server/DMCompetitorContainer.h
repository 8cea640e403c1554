#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/data/BaseCompetitorContainer.h"

namespace ravelo {

class CDMCompetitor;
class CDMFieldList;
class CDMOwner;
class CMessage;
class CTTBuffer;

// The competitors of one event or run while it is loaded. It applies the clients' change sets
// (98 add, 99 modify, 100 remove) and announces each as removed (100), changed (99) and added
// (98) competitors, in that order, to every module-level subscriber with the request's context,
// so that the sender matches the answer to its change set.
//
// With unique transponders a competitor that takes a transponder number takes it from its
// holder: a holder with a registration loses that exact value (a value with other top bits
// stays), a holder without one is removed.
//
// Used only on the data manager's thread.
class CDMCompetitorContainer : public CBaseCompetitorContainer {
public:
    // fields: the competitor field list (not owned; may be null).
    CDMCompetitorContainer(uint32_t ownerId, CDMOwner& owner, const CDMFieldList* fields, bool uniqueTransponders);
    ~CDMCompetitorContainer() override;

    // A change message with the read position after the owner id. False when a 99 named a
    // competitor the container does not hold: that entry is skipped (its body read and dropped)
    // and what was applied is announced all the same. Other types change nothing.
    bool ApplyChange(CMessage& message);
    // What a holder of a transponder that another competitor takes does: a walk-in (no
    // registration) goes, unless every holder is kept (an import deletes nothing).
    enum class ETakeover { kWalkInsGo, kHoldersStay };
    // One competitor as a change of its own (context 0); the container takes the competitor.
    void AddAndFlush(CDMCompetitor* competitor, ETakeover takeover = ETakeover::kWalkInsGo);
    // The competitor is one of the container's, already changed.
    void ModifyAndFlush(CDMCompetitor* competitor, ETakeover takeover = ETakeover::kWalkInsGo);

    // Puts the competitor under its id (deleting one held there) and raises the next id past it;
    // with unique transponders its numbers enter the transponder index.
    void Insert(CDMCompetitor* competitor);

    // The stored form: u32 count, the records in id order. Load replaces the content; false when
    // the records cannot be read whole (those read until then stay).
    bool Load(CTTBuffer& buffer, uint32_t version);
    void Write(CTTBuffer& buffer) const;
    // u32 count, each competitor's buffer form in id order (the subscription replies).
    void WriteToBuffer(CTTBuffer& buffer) const;

    // Every competitor appends the text to its additional texts, or drops the one at the index.
    void AppendFieldValue(const std::string& text);
    void RemoveFieldValue(int index);

    uint32_t GetOwnerId() const { return m_ownerId; }
    uint32_t GetNextId() const { return m_nextId; }
    bool HasUniqueTransponders() const { return m_unique; }

private:
    void BeginChange();
    void Add(CDMCompetitor* competitor, ETakeover takeover = ETakeover::kWalkInsGo);
    void Modify(CDMCompetitor* competitor, ETakeover takeover = ETakeover::kWalkInsGo);
    // The takeover of every transponder number of q from its holders other than q.
    void TakeTransponders(CDMCompetitor* q, ETakeover takeover);
    void ListRemoved(CBaseCompetitor* competitor);
    void Flush(int64_t context);
    void Announce(uint16_t type, const std::vector<CBaseCompetitor*>& list, int64_t context) const;
    void Log(const char* what, const CBaseCompetitor& competitor) const;

    uint32_t m_ownerId;
    CDMOwner& m_owner;
    const CDMFieldList* m_fields;
    bool m_unique;
    uint32_t m_nextId = 0;
    // The competitors of the change being applied; not owned, but the removed ones, which are
    // out of the map and deleted at the end of the flush.
    std::vector<CBaseCompetitor*> m_added;
    std::vector<CBaseCompetitor*> m_changed;
    std::vector<CBaseCompetitor*> m_removed;
};

}  // namespace ravelo
