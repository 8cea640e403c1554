/*
 * Applies changes to the competitors of one owner and tells the clients the outcome. A change
 * starts with BeginChange, passes through Add, Modify or ListRemoved, which edit the map and note
 * the competitor in a list, and ends with Flush, which announces the three lists and empties them.
 * Where transponders are unique, Add and Modify first take the numbers from other holders, so one
 * request can also change or remove competitors it did not name. Load and Write move the whole
 * content in the stored form, without announcing anything.
 */
#include "server/DMCompetitorContainer.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "framework/data/DataMessages.h"
#include "framework/kernel/Message.h"
#include "server/DMCompetitor.h"
#include "server/DMOwner.h"

namespace ravelo {

namespace {

bool Holds(const std::vector<CBaseCompetitor*>& list, const CBaseCompetitor* competitor)
{
    return std::find(list.begin(), list.end(), competitor) != list.end();
}

}  // namespace

CDMCompetitorContainer::CDMCompetitorContainer(uint32_t ownerId, CDMOwner& owner, const CDMFieldList* fields,
                                               bool uniqueTransponders)
    : m_ownerId(ownerId), m_owner(owner), m_fields(fields), m_unique(uniqueTransponders)
{
}

CDMCompetitorContainer::~CDMCompetitorContainer()
{
    // Removed competitors are out of the map, so this list is their last owner until a flush
    // deletes them.
    for (CBaseCompetitor* competitor : m_removed)
        delete competitor;
}

void CDMCompetitorContainer::Insert(CDMCompetitor* competitor)
{
    // A competitor whose first transponder has no number is not indexed here, even if a later one
    // has.
    if (m_unique && GetTransponderNumber(competitor->GetTransponder(0)) != 0) {
        for (uint32_t value : competitor->m_transponders) {
            if (const uint32_t number = GetTransponderNumber(value); number != 0)
                m_transponderIndex[number] = competitor;
        }
    }
    // The map hands back what it held under the id. The same pointer means the competitor was put
    // in again and must not be deleted; another one is deleted when this method returns.
    std::unique_ptr<CBaseCompetitor> replaced(m_competitors.SetAt(competitor->m_id, competitor));
    if (replaced.get() == competitor)
        replaced.release();
    else if (replaced != nullptr)
        std::erase_if(m_transponderIndex, [&](const auto& entry) { return entry.second == replaced.get(); });
    // With a next id of 3, inserting id 7 makes it 8, while inserting id 2 leaves it at 3.
    if (competitor->m_id >= m_nextId)
        m_nextId = competitor->m_id + 1;
}

// The previous change must have been flushed: m_removed owns its competitors, and clearing it
// deletes none of them.
void CDMCompetitorContainer::BeginChange()
{
    m_added.clear();
    m_changed.clear();
    m_removed.clear();
}

void CDMCompetitorContainer::ListRemoved(CBaseCompetitor* competitor)
{
    if (Holds(m_removed, competitor))
        return;
    m_removed.push_back(competitor);
    // Out of the map but not deleted: Flush still needs the id for its announcement.
    m_competitors.RemoveKey(competitor->m_id);
    // One that came or changed earlier in the same change is gone by its end: the removal is what
    // the clients hear of it.
    std::erase(m_added, competitor);
    std::erase(m_changed, competitor);
}

void CDMCompetitorContainer::TakeTransponders(CDMCompetitor* q, ETakeover takeover)
{
    if (!m_unique)
        return;
    for (uint32_t value : std::vector<uint32_t>(q->m_transponders)) {
        const uint32_t number = GetTransponderNumber(value);
        // A value without a number takes nothing from anyone, so several competitors may hold one.
        if (number == 0 || value == kTransponderNotGiven)
            continue;
        // Every other holder of the number gives it up, whatever kind bits either value carries:
        // the index names only one of them when the stored values differ.
        std::vector<CBaseCompetitor*> holders;
        CObjectMap<uint32_t, CBaseCompetitor>::Position at;
        for (CBaseCompetitor* c = m_competitors.GetFirst(at); c != nullptr; c = m_competitors.GetNext(at)) {
            if (c != q && std::any_of(c->m_transponders.begin(), c->m_transponders.end(),
                                      [&](uint32_t held) { return GetTransponderNumber(held) == number; }))
                holders.push_back(c);
        }
        for (CBaseCompetitor* holder : holders) {
            // If the number is held by a registered competitor and by a walk-in, the first stays
            // without it and the second goes as a whole, with its other transponders. Under
            // kHoldersStay both stay and only lose the number.
            if (!holder->m_registration.empty() || takeover == ETakeover::kHoldersStay) {
                // Walks a copy, since RemoveTransponder alters the list. A holder with the number
                // under two different kind bits loses both values.
                for (uint32_t held : std::vector<uint32_t>(holder->m_transponders))
                    if (GetTransponderNumber(held) == number)
                        holder->RemoveTransponder(held);
                // A holder that gives up several numbers in one change is listed once.
                if (!Holds(m_changed, holder))
                    m_changed.push_back(holder);
            } else {
                ListRemoved(holder);
            }
        }
    }
}

void CDMCompetitorContainer::Add(CDMCompetitor* competitor, ETakeover takeover)
{
    // The id is used up only by Insert below, which raises the next id past it.
    competitor->m_id = m_nextId;
    // 0xFFFF asks for the next place: with 12 competitors held it becomes 13. The count is taken
    // before the takeover, so walk-ins about to go still count.
    if (competitor->m_startPosition == 0xFFFF)
        competitor->m_startPosition = static_cast<uint16_t>(m_competitors.GetCount() + 1);
    TakeTransponders(competitor, takeover);
    Insert(competitor);
    m_added.push_back(competitor);
    Log("Competitor added [0x%X]:", *competitor);
}

void CDMCompetitorContainer::Modify(CDMCompetitor* competitor, ETakeover takeover)
{
    // Listed before the takeover; if a later entry of the same message removes this competitor,
    // ListRemoved takes it off the list again.
    m_changed.push_back(competitor);
    TakeTransponders(competitor, takeover);
    Log("Competitor modified [0x%X]:", *competitor);
}

bool CDMCompetitorContainer::ApplyChange(CMessage& message)
{
    BeginChange();
    bool allKnown = true;
    uint32_t count = 0;
    message.Read(count);
    switch (message.GetType()) {
    case COMPETITOR_ADD:
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t ignored = 0;
            // The id sent with a new competitor is read to reach its body and then dropped; Add
            // gives the real one.
            message.Read(ignored);
            auto competitor = std::make_unique<CDMCompetitor>(m_nextId);
            competitor->Serialize(message, true);
            // Leaves the loop, not the method: the entries applied before the cut are still
            // flushed.
            if (message.IsReadFailed())
                break;
            Add(competitor.release());
        }
        break;
    case COMPETITOR_MODIFY:
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t id = 0;
            message.Read(id);
            // Read into a separate competitor, so a body cut short leaves the held one untouched.
            CDMCompetitor read(id);
            read.Serialize(message, true);
            if (message.IsReadFailed())
                break;
            auto* held = static_cast<CDMCompetitor*>(m_competitors.Lookup(id));
            // The body has been read by now, so the next entry starts at the right place. An id
            // also counts as unknown when an earlier entry of this message removed its walk-in by
            // takeover.
            if (held == nullptr) {
                allKnown = false;
                continue;
            }
            *static_cast<CBaseCompetitor*>(held) = read;
            Modify(held);
        }
        break;
    case COMPETITOR_DELETE:
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t id = 0;
            message.Read(id);
            if (message.IsReadFailed())
                break;
            // An unknown id is passed over without affecting the result, as the competitor is gone
            // either way.
            if (CBaseCompetitor* held = m_competitors.Lookup(id)) {
                Log("Competitor removed [0x%X]:", *held);
                ListRemoved(held);
            }
        }
        break;
    default:
        return true;
    }
    Flush(message.GetContext());
    return allKnown;
}

void CDMCompetitorContainer::AddAndFlush(CDMCompetitor* competitor, ETakeover takeover)
{
    BeginChange();
    Add(competitor, takeover);
    Flush(0);
}

void CDMCompetitorContainer::ModifyAndFlush(CDMCompetitor* competitor, ETakeover takeover)
{
    BeginChange();
    Modify(competitor, takeover);
    Flush(0);
}

void CDMCompetitorContainer::Announce(uint16_t type, const std::vector<CBaseCompetitor*>& list, int64_t context) const
{
    CMessage message(type, 0, 0, 0);
    message.SetContext(context);
    message.Write(m_ownerId).Write(static_cast<uint32_t>(list.size()));
    for (CBaseCompetitor* competitor : list) {
        // Clients need no more than the id to drop a competitor; the other types carry its full
        // buffer form.
        if (type == COMPETITOR_DELETE)
            message.Write(competitor->m_id);
        else
            competitor->Serialize(message, false);
    }
    m_owner.Broadcast(message);
}

void CDMCompetitorContainer::Flush(int64_t context)
{
    // Removals go first, so a client drops a walk-in before it reads of the competitor that took
    // its transponder. The competitors are deleted only after their ids are in the message.
    if (!m_removed.empty()) {
        Announce(COMPETITOR_DELETE, m_removed, context);
        for (CBaseCompetitor* competitor : m_removed)
            delete competitor;
        m_removed.clear();
    }
    if (!m_changed.empty())
        Announce(COMPETITOR_MODIFY, m_changed, context);
    if (!m_added.empty())
        Announce(COMPETITOR_ADD, m_added, context);
    m_changed.clear();
    m_added.clear();
    // The takeovers and removals leave entries in the index for numbers given up and competitors
    // deleted, so it is built anew.
    if (m_unique)
        RebuildTransponderIndex();
}

void CDMCompetitorContainer::Log(const char* what, const CBaseCompetitor& competitor) const
{
    char head[128];
    // The format must take one unsigned number, the owner's id, not the competitor's: for owner
    // 0x1F the line starts "Competitor added [0x1F]:".
    std::snprintf(head, sizeof head, what, static_cast<unsigned>(m_ownerId));
    m_owner.WriteLog("datamanager", head + competitor.ToTextLine(), 100, 0);
}

bool CDMCompetitorContainer::Load(CTTBuffer& buffer, uint32_t version)
{
    m_transponderIndex.clear();
    m_competitors.RemoveAll();
    // Starts again from 0 and is raised by Insert: ids 3 and 9 lead to 10, an empty record to 0.
    m_nextId = 0;
    uint32_t count = 0;
    buffer.Read(count);
    // The read flag ends the loop early when the count promises more than the buffer holds.
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        auto competitor = std::make_unique<CDMCompetitor>();
        if (!competitor->Read(buffer, version, m_fields))
            return false;
        Insert(competitor.release());
    }
    return !buffer.IsReadFailed();
}

void CDMCompetitorContainer::Write(CTTBuffer& buffer) const
{
    buffer.Write(static_cast<uint32_t>(m_competitors.GetCount()));
    CObjectMap<uint32_t, CBaseCompetitor>::Position at;
    // The cast holds because Insert, which fills the map, takes nothing but CDMCompetitor.
    for (CBaseCompetitor* c = m_competitors.GetFirst(at); c != nullptr; c = m_competitors.GetNext(at))
        static_cast<CDMCompetitor*>(c)->Write(buffer);
}

void CDMCompetitorContainer::WriteToBuffer(CTTBuffer& buffer) const
{
    buffer.Write(static_cast<uint32_t>(m_competitors.GetCount()));
    CObjectMap<uint32_t, CBaseCompetitor>::Position at;
    for (CBaseCompetitor* c = m_competitors.GetFirst(at); c != nullptr; c = m_competitors.GetNext(at))
        c->Serialize(buffer, false);
}

void CDMCompetitorContainer::AppendFieldValue(const std::string& text)
{
    CObjectMap<uint32_t, CBaseCompetitor>::Position at;
    for (CBaseCompetitor* c = m_competitors.GetFirst(at); c != nullptr; c = m_competitors.GetNext(at))
        c->m_additional.push_back(text);
}

void CDMCompetitorContainer::RemoveFieldValue(int index)
{
    CObjectMap<uint32_t, CBaseCompetitor>::Position at;
    for (CBaseCompetitor* c = m_competitors.GetFirst(at); c != nullptr; c = m_competitors.GetNext(at)) {
        // The sign is tested before the cast, which would turn -1 into a huge index. A competitor
        // with too few texts is left as it is.
        if (index >= 0 && static_cast<size_t>(index) < c->m_additional.size())
            c->m_additional.erase(c->m_additional.begin() + index);
    }
}

}  // namespace ravelo
