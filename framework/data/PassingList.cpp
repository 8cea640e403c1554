/*
 * Holds one object per passing id and keeps it in step with the followed module's messages.
 * ReadNew, ReadPart and ReadChanged all go through ReadOne, which decodes a record and enters,
 * updates or drops its passing; the callers differ in whom they tell and when. Parts of a long
 * list come in through ReadPart without notice, and NotifyLoaded then announces the whole and
 * frees what was dropped on the way. Local edits gather in the change set until Commit sends them.
 */
#include "framework/data/PassingList.h"

#include <memory>

#include "framework/data/Data.h"
#include "framework/data/DataMessages.h"
#include "framework/data/ObjectMessages.h"
#include "framework/data/Subjects.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/Message.h"

namespace ravelo {

CPassingList::CPassingList(CBaseModule* module, CData* data, CPassingsSubject* subject)
    : m_module(module), m_data(data), m_subject(subject)
{
}

CPassingList::~CPassingList() { m_passings.RemoveAll(); }

CBasePassing* CPassingList::ReadOne(CMessage& message, std::vector<std::unique_ptr<CBasePassing>>* dropped, bool& known)
{
    uint32_t id = 0;
    message.Read(id);
    // Decoded into a local object first, so a cut record changes nothing in the list.
    CBasePassing scratch(id);
    scratch.Serialize(message, true);
    if (message.IsReadFailed())
        return nullptr;
    // Must come before the record is stored, since both the update and the new object are copied
    // from scratch.
    scratch.UpdateTimeOfDay(m_subject->GetUseUtc());
    CBasePassing* held = m_passings.Lookup(id);
    known = held != nullptr;
    // Only a caller that passes a dropped list has passings taken out; with null, as from
    // ReadChanged, a passing of this kind is stored like the others.
    if (dropped != nullptr && scratch.GetKind() == CBasePassing::kKindDropped) {
        if (held != nullptr) {
            m_passings.RemoveKey(id);
            dropped->emplace_back(held);
        }
        return nullptr;
    }
    // Assigned in place, so pointers to the held passing stay valid across an update.
    if (held != nullptr) {
        *held = scratch;
        return held;
    }
    auto passing = std::make_unique<CBasePassing>(scratch);
    m_passings.SetAt(id, passing.get());
    return passing.release();
}

void CPassingList::ReadNew(CMessage& message)
{
    if (m_subject == nullptr)
        return;
    uint32_t count = 0;
    message.Read(count);
    // May hold a passing that a later record of the same message drops. It is not handed out then,
    // because a drop leads to action 0 without a list.
    CObjectVector<CBasePassing> added;
    std::vector<std::unique_ptr<CBasePassing>> dropped;
    for (uint32_t i = 0; i < count && !message.IsReadFailed(); ++i) {
        bool known = false;
        if (CBasePassing* passing = ReadOne(message, &dropped, known))
            added.Add(passing);
    }
    const int low = ContextLow(message);
    const int high = ContextHigh(message);
    // A held passing left the list: those who hold it read the list anew, and it is freed only
    // once they have heard.
    if (message.GetType() == PASSINGS || !dropped.empty())
        m_subject->Notify(0, nullptr, low, high);
    else
        m_subject->Notify(1, &added, low, high);
}

void CPassingList::ReadPart(CMessage& message)
{
    if (m_subject == nullptr)
        return;
    uint32_t count = 0;
    message.Read(count);
    for (uint32_t i = 0; i < count && !message.IsReadFailed(); ++i) {
        bool known = false;
        (void)ReadOne(message, &m_droppedInLoad, known);
    }
}

void CPassingList::NotifyLoaded(int ctx1, int ctx2)
{
    if (m_subject != nullptr)
        m_subject->Notify(0, nullptr, ctx1, ctx2);
    m_droppedInLoad.clear();
}

void CPassingList::ReadChanged(CMessage& message)
{
    if (m_subject == nullptr)
        return;
    uint32_t count = 0;
    message.Read(count);
    CObjectVector<CBasePassing> added;
    CObjectVector<CBasePassing> changed;
    for (uint32_t i = 0; i < count && !message.IsReadFailed(); ++i) {
        bool known = false;
        CBasePassing* passing = ReadOne(message, nullptr, known);
        // With 7 held and 9 unknown, a message of 7 and 9 tells action 1 with 9, then action 2
        // with 7. A new id that comes twice lands in both lists, as its second record finds it
        // known.
        if (passing != nullptr)
            (known ? changed : added).Add(passing);
    }
    const int low = ContextLow(message);
    const int high = ContextHigh(message);
    if (added.GetCount() > 0)
        m_subject->Notify(1, &added, low, high);
    if (changed.GetCount() > 0)
        m_subject->Notify(2, &changed, low, high);
}

void CPassingList::SendChanges(uint16_t type, CObjectVector<CModifyPassing>& list)
{
    if (list.GetCount() == 0 || m_data == nullptr)
        return;
    // The subject is used without a check here: Commit has already returned for a null one.
    std::unique_ptr<CMessage> message = NewOwnerMessage(*m_data, type, static_cast<uint32_t>(m_subject->GetOwnerId()));
    message->Write(static_cast<uint32_t>(list.GetCount()));
    for (CModifyPassing* copy = list.GetFirst(); copy != nullptr; copy = list.GetNext())
        copy->Serialize(*message, false);
    SendThroughModule(m_module, std::move(message));
}

void CPassingList::Collect(uint32_t competitorId, std::vector<CBasePassing*>& out) const
{
    // Room is reserved only when the whole list is taken; one competitor's share is not known
    // before the walk.
    if (competitorId == CBasePassing::kNoCompetitor)
        out.reserve(out.size() + static_cast<size_t>(m_passings.GetCount()));
    CIdOrderedList<CBasePassing>::Position position;
    for (CBasePassing* p = m_passings.GetFirst(position); p != nullptr; p = m_passings.GetNext(position)) {
        if (competitorId == CBasePassing::kNoCompetitor || p->m_competitorId == competitorId)
            out.push_back(p);
    }
}

void CPassingList::Commit(int ctx1, int ctx2)
{
    if (m_subject == nullptr)
        return;
    SendChanges(PASSINGS_ADDED, m_changes.GetAddList());
    SendChanges(PASSINGS_CHANGED, m_changes.GetModifyList());
    m_changes.Clear();
}

}  // namespace ravelo
