#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "framework/data/BaseCompetitor.h"
#include "framework/kernel/ObjectMap.h"
#include "framework/kernel/ObjectVector.h"

namespace ravelo {

// The competitors of one event or run by id, with the index from transponder
// number to competitor through which passings find their competitor.
class CBaseCompetitorContainer {
public:
    CBaseCompetitorContainer();
    // Deletes every competitor.
    virtual ~CBaseCompetitorContainer();
    CBaseCompetitorContainer(const CBaseCompetitorContainer&) = delete;
    CBaseCompetitorContainer& operator=(const CBaseCompetitorContainer&) = delete;

    int GetCount() const { return m_competitors.GetCount(); }
    // Whether the owner's whole list has arrived: before that, a registration not found here may
    // still be the owner's.
    bool IsLoaded() const { return m_loaded; }
    CBaseCompetitor* GetCompetitor(uint32_t id) const { return m_competitors.Lookup(id); }
    // Walk in id order with the map's own cursor.
    CBaseCompetitor* GetFirst() { return m_competitors.GetFirst(); }
    CBaseCompetitor* GetNext() { return m_competitors.GetNext(); }

    // The first competitor in id order whose registration is exactly the text.
    CBaseCompetitor* FindByRegistration(const std::string& registration) const;
    // The first competitor in id order other than except whose number is exactly the text.
    CBaseCompetitor* FindByNumber(const std::string& number, const CBaseCompetitor* except) const;
    // The competitor that the index holds for the number (kind bits are
    // ignored); null for 0 and 0xFFFFFFFF.
    CBaseCompetitor* FindByTransponder(uint32_t number) const;
    // Enters every stored transponder number of every competitor, in id
    // order; a number held twice goes to the competitor with the higher id.
    void RebuildTransponderIndex();

    CObjectMap<uint32_t, CBaseCompetitor>& GetCompetitors() { return m_competitors; }
    CObjectVector<CBaseCompetitor>& GetChanged() { return m_changed; }
    CObjectVector<CBaseCompetitor>& GetDeleted() { return m_deleted; }

protected:
    CObjectMap<uint32_t, CBaseCompetitor> m_competitors;      // owning
    CObjectVector<CBaseCompetitor> m_changed;                 // not owning
    CObjectVector<CBaseCompetitor> m_deleted;                 // the removed ones of the message being handled
    std::map<uint32_t, CBaseCompetitor*> m_transponderIndex;  // not owning
    bool m_loaded = false;
};

}  // namespace ravelo
