// CData: change copies and the commit that sends them.

#include "framework/data/BaseChampionship.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseField.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseNotification.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/BaseTxTranslation.h"
#include "framework/data/Data.h"
#include "framework/data/DataMessages.h"
#include "framework/data/DataObjects.h"
#include "framework/data/PassingList.h"
#include "framework/kernel/Message.h"

namespace ravelo {

// The copy waits in m_trackChanges until Commit sends it and clears the change set, so the caller
// fills it in before the commit and does not use the pointer afterwards. The other New and Modify
// operations follow the same pattern.
CModifyTrack* CData::NewTrack(const CBaseTrack* templ) { return m_trackChanges.AddNewCopy(templ); }

CModifyTrack* CData::ModifyTrack(const CBaseTrack* track) { return m_trackChanges.AddModifiedCopy(track); }

CModifyEvent* CData::NewEvent(const CBaseEvent* templ) { return m_eventChanges.AddNewCopy(templ); }

CModifyEvent* CData::ModifyEvent(const CBaseEvent* event) { return m_eventChanges.AddModifiedCopy(event); }

CModifyRun* CData::NewRun(const CBaseRun* templ) { return m_runChanges.AddNewCopy(templ); }

CModifyRun* CData::ModifyRun(const CBaseRun* run) { return m_runChanges.AddModifiedCopy(run); }

CModifyMerge* CData::NewMerge(const CBaseMerge* templ) { return m_mergeChanges.AddNewCopy(templ); }

CModifyMerge* CData::ModifyMerge(const CBaseMerge* merge) { return m_mergeChanges.AddModifiedCopy(merge); }

CModifyNotification* CData::NewNotification(const CBaseNotification* templ)
{
    return m_notificationChanges.AddNewCopy(templ);
}

CModifyNotification* CData::ModifyNotification(const CBaseNotification* notification)
{
    return m_notificationChanges.AddModifiedCopy(notification);
}

CModifyTxTranslation* CData::NewTxTranslation()
{
    return m_translationChanges.AddNew(std::make_unique<CModifyTxTranslation>());
}

// A delete message carries just the id, so an otherwise empty object is enough to stand in the
// delete list until Commit. Whether the store holds a translation with that id is not checked.
void CData::RemoveTxTranslation(unsigned id)
{
    auto removed = std::make_unique<CModifyTxTranslation>();
    removed->m_id = id;
    m_translationChanges.AddDeleted(std::move(removed));
}

CModifyChampionship* CData::NewChampionship()
{
    return m_championshipChanges.AddNew(std::make_unique<CModifyChampionship>());
}

CModifyChampionship* CData::ModifyChampionship(unsigned id)
{
    // The championship is named by id, so it has to be found first; the result is null when the
    // store does not hold it, and callers must test for that.
    const CBaseChampionship* held = m_championships.Lookup(id);
    return held != nullptr ? m_championshipChanges.AddModifiedCopy(held) : nullptr;
}

CModifyField* CData::ModifyField(unsigned type, unsigned index)
{
    const CBaseField* field = GetField(type, index);
    if (field == nullptr)
        return nullptr;
    // The copy remembers the type and the place in the list, because SendFieldChanges needs both
    // to tell the receiver which field is meant. A field at type 1, index 3 goes out as 1, 3 and
    // then its data.
    CModifyField* copy = m_fieldChanges.AddModifiedCopy(field);
    copy->m_fieldType = type;
    copy->m_index = static_cast<int32_t>(index);
    return copy;
}

// Passing edits live in the change set of m_passings, not in one of the store's own, and are sent
// by m_passings->Commit at the end of CData::Commit.
CModifyPassing* CData::NewPassing() { return m_passings->GetChangeSet().AddNew(std::make_unique<CModifyPassing>()); }

CModifyPassing* CData::ModifyPassing(const CBasePassing* passing)
{
    return m_passings->GetChangeSet().AddModifiedCopy(passing);
}

template <class T, class TModify>
void CData::SendChangeSet(CModifyVector<T, TModify>& changes, uint16_t addType, uint16_t modifyType, int ctx1, int ctx2)
{
    // Sends one message for each copy, with the caller's context so that the answer can be told
    // apart. Serialize with false writes; the readers pass true. Two new objects and one changed
    // object give three messages, the adds first.
    const auto send = [&](CObjectVector<TModify>& list, uint16_t type) {
        for (TModify* copy = list.GetFirst(); copy != nullptr; copy = list.GetNext()) {
            std::unique_ptr<CMessage> message = CreateMessage(type);
            message->SetContext(MakeContext(ctx1, ctx2));
            copy->Serialize(*message, false);
            SendMessage(std::move(message));
        }
    };
    send(changes.GetAddList(), addType);
    send(changes.GetModifyList(), modifyType);
    // Without this the next Commit would send the same edits again.
    changes.Clear();
}

void CData::SendFieldChanges(int ctx1, int ctx2)
{
    // A field has no id: its type, and for a change its place, go in front.
    const auto send = [&](CObjectVector<CModifyField>& list, uint16_t type) {
        for (CModifyField* copy = list.GetFirst(); copy != nullptr; copy = list.GetNext()) {
            std::unique_ptr<CMessage> message = CreateMessage(type);
            message->SetContext(MakeContext(ctx1, ctx2));
            message->Write(copy->m_fieldType);
            // An add has no place yet and goes out as type, data; a change goes out as type,
            // index, data. OnFieldAdded and OnFieldModified read exactly these two forms.
            if (type == FIELD_MODIFY)
                message->Write(copy->m_index);
            copy->Serialize(*message, false);
            SendMessage(std::move(message));
        }
    };
    send(m_fieldChanges.GetAddList(), FIELD_ADD);
    send(m_fieldChanges.GetModifyList(), FIELD_MODIFY);
    m_fieldChanges.Clear();
}

// Sends the pending edits kind by kind and returns false, with the change sets untouched, when no
// module is followed. Tracks and events go before runs and merges, which find their event and
// track by id, so a receiver working in order meets the owners first.
bool CData::Commit(int ctx1, int ctx2)
{
    // Messages without a destination would be dropped by the kernel while the
    // caller takes the edits as sent: they wait for the next module instead.
    if (!IsFollowing())
        return false;
    // The children commit with walks of their own: a caller-held position
    // leaves the maps' cursors to the users of the store.
    SendChangeSet(m_trackChanges, TRACK_ADD, TRACK_MODIFY, ctx1, ctx2);
    CObjectMap<uint32_t, CBaseTrack>::Position tracks;
    // m_objects is tested in the loop condition: without a loader the children are skipped, while
    // the store's own change sets are still sent.
    for (CBaseTrack* t = m_tracks.GetFirst(tracks); t != nullptr && m_objects; t = m_tracks.GetNext(tracks))
        m_objects->Commit(*t, ctx1, ctx2);
    SendChangeSet(m_eventChanges, EVENT_ADD, EVENT_MODIFY, ctx1, ctx2);
    CObjectMap<uint32_t, CBaseEvent>::Position events;
    for (CBaseEvent* e = m_events.GetFirst(events); e != nullptr && m_objects; e = m_events.GetNext(events))
        m_objects->Commit(*e, ctx1, ctx2);
    SendChangeSet(m_runChanges, RUN_ADD, RUN_MODIFY, ctx1, ctx2);
    CObjectMap<uint32_t, CBaseRun>::Position runs;
    for (CBaseRun* r = m_runs.GetFirst(runs); r != nullptr && m_objects; r = m_runs.GetNext(runs))
        m_objects->Commit(*r, ctx1, ctx2);
    SendChangeSet(m_mergeChanges, MERGE_ADD, MERGE_MODIFY, ctx1, ctx2);
    CObjectMap<uint32_t, CBaseMerge>::Position merges;
    for (CBaseMerge* m = m_merges.GetFirst(merges); m != nullptr && m_objects; m = m_merges.GetNext(merges))
        m_objects->Commit(*m, ctx1, ctx2);
    // SendChangeSet handles the add and modify lists but no delete list, so removals are sent
    // here, before it clears the translation changes.
    CObjectVector<CModifyTxTranslation>& removed = m_translationChanges.GetDeleteList();
    for (CModifyTxTranslation* t = removed.GetFirst(); t != nullptr; t = removed.GetNext()) {
        std::unique_ptr<CMessage> message = CreateMessage(TXTRANSLATION_DELETE);
        message->SetContext(MakeContext(ctx1, ctx2));
        message->Write(t->m_id);
        SendMessage(std::move(message));
    }
    SendChangeSet(m_translationChanges, TXTRANSLATION_ADD, TXTRANSLATION_MODIFY, ctx1, ctx2);
    SendChangeSet(m_championshipChanges, CHAMPIONSHIP_ADD, CHAMPIONSHIP_MODIFY, ctx1, ctx2);
    SendChangeSet(m_notificationChanges, NOTIFICATION_ADD, NOTIFICATION_MODIFY, ctx1, ctx2);
    SendFieldChanges(ctx1, ctx2);
    m_passings->Commit(ctx1, ctx2);
    return true;
}

}  // namespace ravelo
