/*
 * Applies the data module's messages to a live merge and sends edits back as separate change
 * copies. Messages enter through HandleMessage, which updates the merge, its rows or its
 * announcement container and, except for the answer to a subscription, leads to the hooks and
 * observers. The container pointer doubles as the subscription state: UpdateSubscription sets it
 * for the first observer and clears it after the last, and row messages are dropped while it is
 * null. Edits gather in three row lists and in the container until Commit sends them; Commit
 * leaves the held rows alone.
 */
#include "framework/data/Merge.h"

#include <memory>

#include "framework/data/AnnouncementContainer.h"
#include "framework/data/Data.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/Message.h"

namespace ravelo {

CMerge::CMerge(CBaseModule* module, CData* data) : m_module(module), m_data(data) {}

CMerge::~CMerge()
{
    // The container goes at once, not through m_release. ClearRows can still use m_release here,
    // because members outlive the destructor body.
    delete m_announcements;
    m_announcements = nullptr;
    ClearRows();
    m_rowsToAdd.RemoveAll();
    m_rowsToModify.RemoveAll();
    m_rowsToDelete.RemoveAll();
}

CAnnouncementContainer* CMerge::GetAnnouncements() const
{
    return dynamic_cast<CAnnouncementContainer*>(m_announcements);
}

// --- The merge itself ------------------------------------------------------------

void CMerge::ResolveOwners() { ResolveEventAndTrack(*m_data, m_eventId, m_event, m_track); }

bool CMerge::ReadAdded(CMessage& message)
{
    Serialize(message, true);
    ResolveOwners();
    // A full data set only fills the merge: neither the hook nor the observers hear of it.
    if (message.GetType() == DATA_FULL_SET)
        return false;
    OnAdded(ContextLow(message), ContextHigh(message));
    m_data->CMergesSubject::Notify(1, this, ContextLow(message), ContextHigh(message));
    return true;
}

void CMerge::ReadModified(CMessage& message)
{
    // Serialize writes straight into the live merge, so a record that was cut short is refused
    // before anything changes.
    if (!RecordIsWhole<CBaseMerge>(message))
        return;
    OnBeforeModify();
    // Taken before Serialize overwrites the flags; the notification's action depends on the
    // deleted state both before and after.
    const bool wasDeleted = IsDeleted();
    Serialize(message, true);
    ResolveOwners();
    OnModified(ContextLow(message), ContextHigh(message));
    m_data->CMergesSubject::Notify(ModifiedAction(wasDeleted, IsDeleted()), this, ContextLow(message),
                                   ContextHigh(message));
}

void CMerge::HandleMessage(CMessage& message)
{
    // An observer may remove itself while it is being notified, which can drop the container and
    // the rows in use further up the call stack. The scope keeps them alive until this call
    // returns.
    CDeferredDelete::Scope handling(m_release);
    switch (message.GetType()) {
    case ANNOUNCEMENT_ADD:
    case ANNOUNCEMENT_MODIFY:
    case ANNOUNCEMENT_DELETE:
        HandleAnnouncementMessage(message);
        break;
    case MERGE_MODIFY:
        ReadModified(message);
        break;
    case MERGE_ROWS_ADD:
        ReadRowsAdded(message);
        break;
    case MERGE_ROWS_MODIFY:
        ReadRowsModified(message);
        break;
    case MERGE_ROWS_DELETE:
        ReadRowsDeleted(message);
        break;
    case MERGE_SUBSCRIBE:
        // An answer that arrives after the subscription ended would leave
        // rows that nothing keeps up to date.
        if (IsSubscribed() && ReadRows(message, false))
            HandleAnnouncementMessage(message);
        break;
    default:
        break;
    }
}

// --- Rows -------------------------------------------------------------------------

bool CMerge::ReadRows(CMessage& message, bool listChanged)
{
    uint32_t count = 0;
    message.Read(count);
    for (uint32_t i = 0; i < count && !message.IsReadFailed(); ++i) {
        uint32_t id = 0;
        message.Read(id);
        // A row already held is updated in place, so pointers to it stay valid. That also covers
        // an id that comes twice in one message.
        CBaseMergeRow* row = m_rowsById.Lookup(id);
        if (row != nullptr) {
            if (!RecordIsWhole<CBaseMergeRow>(message))
                break;
            row->Serialize(message, true);
        } else {
            auto read = std::make_unique<CBaseMergeRow>();
            read->Serialize(message, true);
            if (message.IsReadFailed())
                break;
            // Only a row read whole gets its id and joins the map and the list. If a message
            // announces five rows and breaks off in the third, two are kept and the result is
            // false.
            read->m_rowId = id;
            row = read.release();
            m_rowsById.SetAt(id, row);
            m_rows.Add(row);
        }
        if (listChanged)
            m_changedRows.Add(row, true);
    }
    return !message.IsReadFailed();
}

void CMerge::ReadRowsAdded(CMessage& message)
{
    // Without a subscription the rows would go stale, since nothing would update them.
    if (!IsSubscribed())
        return;
    // A message cut before its first whole row has nothing to tell.
    if (!ReadRows(message, true) && m_changedRows.GetCount() == 0)
        return;
    OnRowsAdded(ContextLow(message), ContextHigh(message));
    CMergeRowsSubject::Notify(1, ContextLow(message), ContextHigh(message));
    // This empties only the list; the rows themselves stay in m_rows and m_rowsById.
    m_changedRows.Clear();
}

void CMerge::ReadRowsModified(CMessage& message)
{
    if (!IsSubscribed())
        return;
    uint32_t count = 0;
    message.Read(count);
    // An entry for a row that is not held is read and passed over, so that
    // the entries behind it still arrive.
    for (uint32_t i = 0; i < count && !message.IsReadFailed(); ++i) {
        uint32_t id = 0;
        message.Read(id);
        CBaseMergeRow* row = m_rowsById.Lookup(id);
        if (row == nullptr) {
            // The scratch row moves the read position past this entry. Unlike ReadRows, a
            // modification never creates a row.
            CBaseMergeRow scratch;
            scratch.Serialize(message, true);
            continue;
        }
        // A cut entry leaves its row as it was, but the rows changed before it are still told to
        // the observers.
        if (!RecordIsWhole<CBaseMergeRow>(message))
            break;
        row->Serialize(message, true);
        m_changedRows.Add(row, true);
    }
    if (m_changedRows.GetCount() == 0)
        return;
    OnRowsModified(ContextLow(message), ContextHigh(message));
    CMergeRowsSubject::Notify(2, ContextLow(message), ContextHigh(message));
    m_changedRows.Clear();
}

void CMerge::ReadRowsDeleted(CMessage& message)
{
    if (!IsSubscribed())
        return;
    // An id that is not held is skipped. So is an id repeated in the message, because its first
    // use took it out of the map; the row therefore lands on the deleted list once.
    ReadIdList(message, [this](uint32_t id) {
        if (CBaseMergeRow* row = m_rowsById.Lookup(id)) {
            m_rows.Remove(row);
            m_rowsById.RemoveKey(id);
            m_deletedRows.Add(row);
        }
    });
    // The observers may still read the deleted rows during the notification.
    OnRowsDeleted(ContextLow(message), ContextHigh(message));
    CMergeRowsSubject::Notify(3, ContextLow(message), ContextHigh(message));
    m_deletedRows.RemoveAll();
}

void CMerge::ClearRows()
{
    // Inside a handling the rows stay alive until it returns.
    CObjectMap<uint32_t, CBaseMergeRow>::Position position;
    // The map, m_rows and m_changedRows point at the same objects, so the rows are handed over
    // once, by way of the map, and then all three are emptied together.
    for (CBaseMergeRow* row = m_rowsById.GetFirst(position); row != nullptr; row = m_rowsById.GetNext(position))
        m_release.Delete(row);
    m_rowsById.Clear();
    m_rows.Clear();
    m_changedRows.Clear();
}

CModifyMergeRow* CMerge::CopyRow(unsigned rowId, CObjectVector<CModifyMergeRow>& list)
{
    const CBaseMergeRow* row = m_rowsById.Lookup(rowId);
    if (row == nullptr)
        return nullptr;
    auto copy = std::make_unique<CModifyMergeRow>();
    *copy = *row;
    // Adding before the release means that the copy is still freed if the add throws. The list is
    // not searched first: ModifyRow(7) called twice queues two copies of row 7, and both are sent.
    list.Add(copy.get());
    return copy.release();
}

CModifyMergeRow* CMerge::ModifyRow(unsigned rowId) { return CopyRow(rowId, m_rowsToModify); }

// The held row stays until a MERGE_ROWS_DELETE message comes in; of the copy, only the id is sent.
void CMerge::DeleteRow(unsigned rowId) { CopyRow(rowId, m_rowsToDelete); }

void CMerge::WriteRows(CTTBuffer& buffer) const
{
    // Count and walk both use m_rowsById, so the number written matches the rows that follow.
    buffer.Write(static_cast<uint32_t>(m_rowsById.GetCount()));
    CObjectMap<uint32_t, CBaseMergeRow>::Position position;
    for (CBaseMergeRow* row = m_rowsById.GetFirst(position); row != nullptr; row = m_rowsById.GetNext(position))
        row->Serialize(buffer, false);
}

// --- Observers and the subscription ---------------------------------------------

void CMerge::AddObserver(CMergeRowsObserver* observer)
{
    // The subject's list changes first, because UpdateSubscription decides by the number of
    // observers.
    CMergeRowsSubject::AddObserver(observer);
    UpdateSubscription();
}

void CMerge::RemoveObserver(CMergeRowsObserver* observer)
{
    CMergeRowsSubject::RemoveObserver(observer);
    UpdateSubscription();
}

void CMerge::AddObserver(CAnnouncementsObserver* observer)
{
    CAnnouncementsSubject::AddObserver(observer);
    UpdateSubscription();
}

void CMerge::RemoveObserver(CAnnouncementsObserver* observer)
{
    CAnnouncementsSubject::RemoveObserver(observer);
    UpdateSubscription();
}

void CMerge::UpdateSubscription()
{
    // Both subjects share one subscription. With one observer on each, removing either leaves a
    // sum of 1 and nothing is sent; removing the second unsubscribes.
    const bool observed = CMergeRowsSubject::GetObserverCount() > 0 || CAnnouncementsSubject::GetObserverCount() > 0;
    if (observed) {
        if (m_announcements == nullptr) {
            // The container must exist before the request goes out, since HandleMessage ignores an
            // answer while IsSubscribed is false.
            CreateAnnouncementContainer();
            SendOwnerId(m_module, *m_data, MERGE_SUBSCRIBE, m_id);
        }
        return;
    }
    if (m_announcements == nullptr)
        return;
    SendOwnerId(m_module, *m_data, MERGE_UNSUBSCRIBE, m_id);
    CBaseAnnouncementContainer* announcements = m_announcements;
    // The merge counts as unsubscribed before the container is given up. The deletion may have to
    // wait: the container can be the caller, when its message led to AnnouncementsAdded and an
    // observer removed itself there.
    m_announcements = nullptr;
    m_release.Delete(announcements);
    ClearRows();
}

CAnnouncementContainer* CMerge::CreateAnnouncementContainer()
{
    // A container made by a direct call also makes IsSubscribed true, but no MERGE_SUBSCRIBE is
    // sent for it.
    if (m_announcements == nullptr)
        m_announcements = new CAnnouncementContainer(m_module, m_data, this);
    return GetAnnouncements();
}

void CMerge::HandleAnnouncementMessage(CMessage& message)
{
    // This method is also called directly, without HandleMessage, so it opens a scope of its own.
    CDeferredDelete::Scope handling(m_release);
    if (CAnnouncementContainer* announcements = GetAnnouncements())
        announcements->HandleMessage(message);
}

void CMerge::WriteAnnouncements(CTTBuffer& buffer) const
{
    // Without a container a zero count is written, so that a reader still finds a list here.
    if (const CAnnouncementContainer* announcements = GetAnnouncements())
        announcements->WriteAll(buffer);
    else
        buffer.Write(static_cast<uint32_t>(0));
}

// --- Change copies and the commit ------------------------------------------------

CModifyAnnouncement* CMerge::NewAnnouncement()
{
    CAnnouncementContainer* announcements = GetAnnouncements();
    return announcements != nullptr ? announcements->AddNewCopy() : nullptr;
}

CModifyAnnouncement* CMerge::ModifyAnnouncement(unsigned id)
{
    CAnnouncementContainer* announcements = GetAnnouncements();
    return announcements != nullptr ? announcements->AddModifyCopy(id) : nullptr;
}

void CMerge::DeleteAnnouncement(unsigned id)
{
    if (CAnnouncementContainer* announcements = GetAnnouncements())
        announcements->AddDeleteCopy(id);
}

void CMerge::SendRows(uint16_t type, CObjectVector<CModifyMergeRow>& rows, int ctx1, int ctx2)
{
    if (rows.GetCount() == 0)
        return;
    // The form is the owner part, a count, then the entries: bare ids for a deletion, whole
    // records otherwise. Three deletions give the count 3 and three ids.
    std::unique_ptr<CMessage> message = NewOwnerMessage(*m_data, type, m_id, ctx1, ctx2);
    message->Write(static_cast<uint32_t>(rows.GetCount()));
    for (CModifyMergeRow* copy = rows.GetFirst(); copy != nullptr; copy = rows.GetNext()) {
        if (type == MERGE_ROWS_DELETE)
            message->Write(copy->m_rowId);
        else
            copy->WriteChange(*message);
    }
    SendThroughModule(m_module, std::move(message));
    // The sent copies are dropped, so a second Commit does not send them again.
    rows.RemoveAll();
}

void CMerge::Commit(int ctx1, int ctx2)
{
    // Without a container there are no announcement changes to send, but the row lists still go
    // out.
    if (CAnnouncementContainer* announcements = GetAnnouncements())
        announcements->Commit(m_id, ctx1, ctx2);
    SendRows(MERGE_ROWS_ADD, m_rowsToAdd, ctx1, ctx2);
    SendRows(MERGE_ROWS_MODIFY, m_rowsToModify, ctx1, ctx2);
    SendRows(MERGE_ROWS_DELETE, m_rowsToDelete, ctx1, ctx2);
}

// --- The container's calls ---------------------------------------------------------

void CMerge::AnnouncementsAdded(int ctx1, int ctx2)
{
    // The hook runs first, so a derived class has caught up before observers look at it. The
    // actions 1, 2 and 3 mean added, modified and deleted, as for rows.
    OnAnnouncementsAdded(ctx1, ctx2);
    CAnnouncementsSubject::Notify(1, ctx1, ctx2);
}

void CMerge::AnnouncementsModified(int ctx1, int ctx2)
{
    OnAnnouncementsModified(ctx1, ctx2);
    CAnnouncementsSubject::Notify(2, ctx1, ctx2);
}

void CMerge::AnnouncementsDeleted(int ctx1, int ctx2)
{
    OnAnnouncementsDeleted(ctx1, ctx2);
    CAnnouncementsSubject::Notify(3, ctx1, ctx2);
}

}  // namespace ravelo
