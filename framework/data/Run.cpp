/*
 * Keeps one run in step with the data module: incoming messages change its fields, ranges and
 * passings, and then hooks and observers hear of it. Local edits go the other way, as copies
 * collected in change sets that Commit turns into messages. Observers of competitors and of
 * announcements share one subscription, which creates and drops both containers. Passings load on
 * their own, in parts, and three flags (requested, parts pending, loaded) decide whether an
 * incoming passing message is read or dropped.
 */
#include "framework/data/Run.h"

#include "framework/data/AnnouncementContainer.h"
#include "framework/data/CompetitorContainer.h"
#include "framework/data/Data.h"
#include "framework/data/DataMessages.h"
#include "framework/data/PassingList.h"
#include "framework/kernel/Message.h"

namespace ravelo {

// The list gets the run as its CPassingsSubject, one of several subject bases; those bases are
// already constructed when this member is built.
CRun::CRun(CBaseModule* module, CData* data)
    : m_module(module),
      m_data(data),
      m_passingList(std::make_unique<CPassingList>(module, data, static_cast<CPassingsSubject*>(this)))
{
}

// Defined in this file because the header only forward-declares CPassingList, and destroying its
// unique_ptr needs the complete type.
CRun::~CRun()
{
    delete m_competitors;
    m_competitors = nullptr;
    delete m_announcements;
    m_announcements = nullptr;
    if (m_passingList != nullptr) {
        m_passingList->Clear();
        m_passingsLoaded = 0;
        // The store is told while the emptied list still exists, so a passing count asked for
        // during that call does not meet a null list.
        if (m_data != nullptr)
            m_data->NotifyRunPassingsCleared(this);
        m_passingList.reset();
    }
}

// Null when no container is held and also when the held one is of another type; callers treat both
// the same way.
CCompetitorContainer* CRun::GetCompetitors() const { return dynamic_cast<CCompetitorContainer*>(m_competitors); }

CAnnouncementContainer* CRun::GetAnnouncements() const
{
    return dynamic_cast<CAnnouncementContainer*>(m_announcements);
}

// --- The run itself ----------------------------------------------------------

void CRun::TakeRunFields()
{
    // Uses m_flags and m_eventId, so it has to run after Serialize has read them.
    SetUseUtc((m_flags & kFlagUtcPassings) != 0);
    ResolveOwners();
}

void CRun::ResolveOwners() { ResolveEventAndTrack(*m_data, m_eventId, m_event, m_track); }

bool CRun::ReadAdded(CMessage& message)
{
    Serialize(message, true);
    SetOwnerId(static_cast<int32_t>(m_id));
    TakeRunFields();
    // The full data set fills the fields as well, but neither hook nor observers are called for
    // it.
    if (message.GetType() == DATA_FULL_SET)
        return false;
    OnAdded(ContextLow(message), ContextHigh(message));
    m_data->CRunsSubject::Notify(1, this, ContextLow(message), ContextHigh(message));
    return true;
}

void CRun::ReadModified(CMessage& message)
{
    // Checked before anything is touched: a record that fails leaves the run unchanged and nobody
    // is told.
    if (!RecordIsWhole<CBaseRun>(message))
        return;
    OnBeforeModify();
    // Both values are taken before Serialize overwrites them; the comparisons further down need
    // the old state.
    const bool wasDeleted = IsDeleted();
    const uint32_t before = m_flags;
    Serialize(message, true);
    TakeRunFields();
    // A run that is no longer started begins again with an empty list that
    // takes the new passings as they come.
    if ((before & kFlagHasResults) != 0 && (m_flags & kFlagHasResults) == 0) {
        // ClearPassings sets m_passingsLoaded to 0, so the 1 has to come after it. With the 1,
        // PASSINGS_ADDED is read although no list was requested.
        ClearPassings();
        m_passingsLoaded = 1;
    }
    // Covers three cases: the active bit was just set, was just cleared, or the run is active and
    // something else changed.
    if (((before ^ m_flags) & kFlagActive) != 0 || IsActive())
        m_data->SetActiveRun(this);
    OnModified(ContextLow(message), ContextHigh(message));
    m_data->CRunsSubject::Notify(ModifiedAction(wasDeleted, IsDeleted()), this, ContextLow(message),
                                 ContextHigh(message));
}

void CRun::HandleMessage(CMessage& message)
{
    // UpdateSubscription gives containers up through m_release. An observer called by a
    // container's handler may be the last one and remove itself, and that container must outlive
    // its own handler.
    CDeferredDelete::Scope handling(m_release);
    switch (message.GetType()) {
    case RUN_MODIFY:
        ReadModified(message);
        break;
    case RANGE_ADD:
        ReadRangeAdded(message);
        break;
    case RANGE_MODIFY:
        ReadRangeModified(message);
        break;
    case RANGE_DELETE:
        ReadRangeDeleted(message);
        break;
    case ANNOUNCEMENT_ADD:
    case ANNOUNCEMENT_MODIFY:
    case ANNOUNCEMENT_DELETE:
        HandleAnnouncementMessage(message);
        break;
    // An answer that comes after the last observer has left finds no container and is dropped.
    case RUN_SUBSCRIBE:
        // The competitor list first, then the announcement list.
        if (GetCompetitors() == nullptr)
            break;
        // Both handlers read on from the same message position, so the order matters. The second
        // looks its container up again, because observers called by the first may have ended the
        // subscription.
        HandleCompetitorMessage(message);
        HandleAnnouncementMessage(message);
        break;
    case PASSINGS:
        OnPassingsAnswer(message);
        break;
    case PASSINGS_ADDED:
        // Changes count only for a list that is being followed; otherwise there is nothing to
        // apply them to.
        if (m_passingsLoaded != 0)
            m_passingList->ReadNew(message);
        break;
    case PASSINGS_CHANGED:
        if (m_passingsLoaded != 0)
            m_passingList->ReadChanged(message);
        break;
    default:
        HandleCompetitorMessage(message);
        break;
    }
}

// --- Ranges --------------------------------------------------------------------

void CRun::ReadRanges(CTTBuffer& buffer)
{
    // The old ranges go first, so a broken buffer leaves what was read up to the failure: with a
    // count of 5 and the third range cut off, two remain. The failure test also ends the loop
    // early when the count is far too large.
    DeleteRanges();
    uint32_t count = 0;
    buffer.Read(count);
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        auto range = std::make_unique<CBaseRange>();
        range->Serialize(buffer, true);
        if (buffer.IsReadFailed())
            break;
        AddRange(range.release());
    }
}

void CRun::ReadRangeAdded(CMessage& message)
{
    auto range = std::make_unique<CBaseRange>();
    range->Serialize(message, true);
    if (message.IsReadFailed())
        return;
    // Ownership passes to the run here; on the early return above, the unique_ptr frees the
    // incomplete range.
    CBaseRange* added = range.release();
    AddRange(added);
    OnRangeAdded(added, ContextLow(message), ContextHigh(message));
    CRangesSubject::Notify(1, added, ContextLow(message), ContextHigh(message));
}

void CRun::ReadRangeModified(CMessage& message)
{
    uint32_t index = 0;
    message.Read(index);
    // Read into a local, so a broken message leaves the stored range as it was. With 3 ranges,
    // indexes 0 to 2 are accepted and 3 is dropped.
    CBaseRange read;
    read.Serialize(message, true);
    if (message.IsReadFailed() || index >= static_cast<uint32_t>(GetRangeCount()))
        return;
    CBaseRange* range = GetRange(static_cast<int>(index));
    *range = read;
    OnRangeModified(range, ContextLow(message), ContextHigh(message));
    // Several subject bases have a Notify, so the one meant has to be named.
    CRangesSubject::Notify(2, range, ContextLow(message), ContextHigh(message));
}

void CRun::ReadRangeDeleted(CMessage& message)
{
    uint32_t index = 0;
    message.Read(index);
    if (message.IsReadFailed() || index >= static_cast<uint32_t>(GetRangeCount()))
        return;
    // Takes the range over from the list. Hook and observers still get a valid pointer; the range
    // then leaves the list and is freed at the end of the scope, in that order, so the list holds
    // no dangling pointer.
    std::unique_ptr<CBaseRange> range(GetRange(static_cast<int>(index)));
    OnRangeDeleted(range.get(), ContextLow(message), ContextHigh(message));
    CRangesSubject::Notify(3, range.get(), ContextLow(message), ContextHigh(message));
    m_ranges.Remove(range.get());
}

CModifyRange* CRun::ModifyRange(CBaseRange* range)
{
    // The search goes by pointer, so an equal range of another run gives -1, as null does.
    const int index = range != nullptr ? m_ranges.Find(range) : -1;
    if (index < 0)
        return nullptr;
    auto copy = std::make_unique<CModifyRange>();
    *copy = *range;
    // The position is what identifies the range to the data module: a copy of the third range
    // carries 2. The run's own range stays unchanged until RANGE_MODIFY comes back.
    copy->m_index = index;
    return m_rangeChanges.AddModified(std::move(copy));
}

CModifyRange* CRun::NewRange() { return m_rangeChanges.AddNew(std::make_unique<CModifyRange>()); }

void CRun::DeleteRange(CBaseRange* range)
{
    const int index = range != nullptr ? m_ranges.Find(range) : -1;
    if (index < 0)
        return;
    // Bypasses the change set, so it goes out ahead of range edits that still wait for Commit.
    std::unique_ptr<CMessage> message = NewOwnerMessage(*m_data, RANGE_DELETE, m_id);
    message->Write(static_cast<uint32_t>(index));
    SendThroughModule(m_module, std::move(message));
}

void CRun::CommitRanges(int ctx1, int ctx2)
{
    CObjectVector<CModifyRange>& added = m_rangeChanges.GetAddList();
    for (CModifyRange* copy = added.GetFirst(); copy != nullptr; copy = added.GetNext()) {
        std::unique_ptr<CMessage> message = NewOwnerMessage(*m_data, RANGE_ADD, m_id, ctx1, ctx2);
        copy->Serialize(*message, false);
        SendThroughModule(m_module, std::move(message));
    }
    CObjectVector<CModifyRange>& modified = m_rangeChanges.GetModifyList();
    for (CModifyRange* copy = modified.GetFirst(); copy != nullptr; copy = modified.GetNext()) {
        std::unique_ptr<CMessage> message = NewOwnerMessage(*m_data, RANGE_MODIFY, m_id, ctx1, ctx2);
        // ReadRangeModified expects the same order: index, then record.
        message->Write(copy->m_index);
        copy->Serialize(*message, false);
        SendThroughModule(m_module, std::move(message));
    }
    // Without this the next commit would send the same changes again. Pointers from NewRange and
    // ModifyRange must not be used after it.
    m_rangeChanges.Clear();
}

// --- Passings ------------------------------------------------------------------

void CRun::ClearPassings()
{
    // The list is emptied before anybody is told, so the store and the observers find no passings
    // when they look.
    m_passingList->Clear();
    m_passingsLoaded = 0;
    m_data->NotifyRunPassingsCleared(this);
    // Windows that list the passings let go of them now, not at the next list.
    CPassingsSubject::Notify(3, nullptr, 0, 0);
}

void CRun::RequestPassings()
{
    if (m_passingsRequested != 0)
        return;
    // Set before sending, because OnPassingsAnswer ignores an answer while this is 0.
    m_passingsRequested = 1;
    SendOwnerId(m_module, *m_data, PASSINGS, m_id);
}

void CRun::ReleasePassings()
{
    if (m_passingsRequested == 0 && m_passingsLoaded == 0)
        return;
    // With the flags reset, a late answer is ignored, and the first part after a new request
    // counts as a first part again.
    m_passingsRequested = 0;
    m_passingPartsPending = false;
    ClearPassings();
    SendOwnerId(m_module, *m_data, PASSINGS_RELEASE, m_id);
}

void CRun::OnPassingsAnswer(CMessage& message)
{
    if (m_passingsRequested == 0)
        return;
    // Only the first part replaces the old list; later parts add to it. This must come before
    // m_passingsLoaded is set, since ClearPassings resets that flag.
    if (!m_passingPartsPending && m_passingList->GetCount() > 0)
        ClearPassings();
    // 113 and 114 apply from the first part on: the later parts hold what they change too.
    m_passingsLoaded = 1;
    m_passingList->ReadPart(message);
    uint32_t next = 0;
    // Four or more bytes left after a part hold the point to go on from, which is sent back in the
    // next request. For a list in two parts, the first ends with such a value and returns here;
    // the second has none and falls through to the end of the load.
    if (!message.IsReadFailed() && message.GetRemaining() >= sizeof next) {
        message.Read(next);
        std::unique_ptr<CMessage> more =
            NewOwnerMessage(*m_data, PASSINGS, m_id, ContextLow(message), ContextHigh(message));
        more->Write(next);
        m_passingPartsPending = true;
        SendThroughModule(m_module, std::move(more));
        return;
    }
    // A failed read also ends up here, so a new request can be made afterwards.
    m_passingPartsPending = false;
    m_passingsRequested = 0;
    m_passingList->NotifyLoaded(ContextLow(message), ContextHigh(message));
}

// The null means that there is no held passing to copy from, so this works with an empty list too.
CModifyPassing* CRun::NewPassing() { return m_passingList->GetChangeSet().AddNewCopy(nullptr); }

CModifyPassing* CRun::ModifyPassing(unsigned id)
{
    const CBasePassing* held = m_passingList->GetPassing(id);
    return held != nullptr ? m_passingList->GetChangeSet().AddModifiedCopy(held) : nullptr;
}

CBasePassing* CRun::GetFirstPassing() { return m_passingList->GetFirst(); }

CBasePassing* CRun::GetNextPassing() { return m_passingList->GetNext(); }

CBasePassing* CRun::GetPassing(unsigned id) { return m_passingList->GetPassing(id); }

int CRun::GetPassingCount() { return m_passingList->GetCount(); }

void CRun::CollectPassings(uint32_t competitorId, std::vector<CBasePassing*>& out) const
{
    m_passingList->Collect(competitorId, out);
}

// --- Observers and the subscription ---------------------------------------------

void CRun::AddObserver(CCompetitorsObserver* observer)
{
    // Noted before UpdateSubscription, which may create the container. The first observer
    // therefore waits for the answer, while one that joins later is told at once. As both
    // containers are made together, an announcements observer that came earlier is enough for
    // that.
    const bool held = m_competitors != nullptr;
    CCompetitorsSubject::AddObserver(observer);
    UpdateSubscription();
    if (held && observer != nullptr)
        observer->Update(0, static_cast<CCompetitorsSubject*>(this), -1, 0x7FFFFFFF);
}

void CRun::RemoveObserver(CCompetitorsObserver* observer)
{
    // Removed first, because UpdateSubscription decides by the number of observers that remain.
    CCompetitorsSubject::RemoveObserver(observer);
    UpdateSubscription();
}

void CRun::AddObserver(CAnnouncementsObserver* observer)
{
    const bool held = m_announcements != nullptr;
    CAnnouncementsSubject::AddObserver(observer);
    UpdateSubscription();
    if (held && observer != nullptr)
        observer->Update(0, static_cast<CAnnouncementsSubject*>(this), -1, 0x7FFFFFFF);
}

void CRun::RemoveObserver(CAnnouncementsObserver* observer)
{
    CAnnouncementsSubject::RemoveObserver(observer);
    UpdateSubscription();
}

void CRun::UpdateSubscription()
{
    const bool observed = CCompetitorsSubject::GetObserverCount() > 0 || CAnnouncementsSubject::GetObserverCount() > 0;
    if (observed) {
        // m_competitors alone stands for being subscribed. A container made earlier by
        // CreateCompetitorContainer therefore keeps the message from going out.
        if (m_competitors == nullptr) {
            // Made before the subscription goes out, so that the answer finds them.
            CreateCompetitorContainer();
            CreateAnnouncementContainer();
            SendOwnerId(m_module, *m_data, RUN_SUBSCRIBE, m_id);
        }
        return;
    }
    if (m_competitors == nullptr)
        return;
    SendOwnerId(m_module, *m_data, RUN_UNSUBSCRIBE, m_id);
    CBaseAnnouncementContainer* announcements = m_announcements;
    CBaseCompetitorContainer* competitors = m_competitors;
    // Nulled before the release, so a call that comes back into the run meanwhile finds no
    // container and does not unsubscribe twice.
    m_announcements = nullptr;
    m_competitors = nullptr;
    m_release.Delete(announcements);
    m_release.Delete(competitors);
}

CCompetitorContainer* CRun::CreateCompetitorContainer()
{
    if (m_competitors == nullptr)
        m_competitors = new CCompetitorContainer(m_module, m_data, this);
    return GetCompetitors();
}

CAnnouncementContainer* CRun::CreateAnnouncementContainer()
{
    if (m_announcements == nullptr)
        m_announcements = new CAnnouncementContainer(m_module, m_data, this);
    return GetAnnouncements();
}

void CRun::HandleCompetitorMessage(CMessage& message)
{
    // Opened here as well because this method can be called directly, without going through
    // HandleMessage.
    CDeferredDelete::Scope handling(m_release);
    if (CCompetitorContainer* competitors = GetCompetitors())
        competitors->HandleMessage(message);
}

void CRun::HandleAnnouncementMessage(CMessage& message)
{
    CDeferredDelete::Scope handling(m_release);
    if (CAnnouncementContainer* announcements = GetAnnouncements())
        announcements->HandleMessage(message);
}

void CRun::WriteCompetitors(CTTBuffer& buffer) const
{
    // The zero keeps the layout intact: a reader finds a count whether or not a container is held.
    if (const CCompetitorContainer* competitors = GetCompetitors())
        competitors->WriteAll(buffer);
    else
        buffer.Write(static_cast<uint32_t>(0));
}

void CRun::WriteAnnouncements(CTTBuffer& buffer) const
{
    if (const CAnnouncementContainer* announcements = GetAnnouncements())
        announcements->WriteAll(buffer);
    else
        buffer.Write(static_cast<uint32_t>(0));
}

// --- Change copies and the commit ------------------------------------------------

CModifyCompetitor* CRun::NewCompetitor()
{
    CCompetitorContainer* competitors = GetCompetitors();
    return competitors != nullptr ? competitors->AddNewCopy() : nullptr;
}

CModifyCompetitor* CRun::ModifyCompetitor(unsigned id)
{
    CCompetitorContainer* competitors = GetCompetitors();
    return competitors != nullptr ? competitors->AddModifyCopy(id) : nullptr;
}

void CRun::DeleteCompetitor(unsigned id)
{
    // Goes into the container's change set and is sent at the commit, unlike DeleteRange, which
    // sends at once.
    if (CCompetitorContainer* competitors = GetCompetitors())
        competitors->AddDeleteCopy(id);
}

CModifyAnnouncement* CRun::NewAnnouncement()
{
    CAnnouncementContainer* announcements = GetAnnouncements();
    return announcements != nullptr ? announcements->AddNewCopy() : nullptr;
}

CModifyAnnouncement* CRun::ModifyAnnouncement(unsigned id)
{
    CAnnouncementContainer* announcements = GetAnnouncements();
    return announcements != nullptr ? announcements->AddModifyCopy(id) : nullptr;
}

void CRun::DeleteAnnouncement(unsigned id)
{
    if (CAnnouncementContainer* announcements = GetAnnouncements())
        announcements->AddDeleteCopy(id);
}

void CRun::CommitCompetitors(int ctx1, int ctx2)
{
    if (CCompetitorContainer* competitors = GetCompetitors())
        competitors->Commit(m_id, ctx1, ctx2);
}

void CRun::Commit(int ctx1, int ctx2)
{
    // Passings and ranges go out even when nobody observes the run; announcements and competitors
    // need their containers.
    m_passingList->Commit(ctx1, ctx2);
    CommitRanges(ctx1, ctx2);
    if (CAnnouncementContainer* announcements = GetAnnouncements())
        announcements->Commit(m_id, ctx1, ctx2);
    CommitCompetitors(ctx1, ctx2);
}

// --- The containers' calls ---------------------------------------------------------

void CRun::CompetitorsAdded(int ctx1, int ctx2)
{
    // The hook comes first in all these calls, so a derived class has updated its own state before
    // observers ask for it. The actions are 0 loaded, 1 added, 2 modified and 3 deleted.
    OnCompetitorsAdded(ctx1, ctx2);
    CCompetitorsSubject::Notify(1, ctx1, ctx2);
}

void CRun::CompetitorsModified(int ctx1, int ctx2)
{
    OnCompetitorsModified(ctx1, ctx2);
    CCompetitorsSubject::Notify(2, ctx1, ctx2);
}

void CRun::CompetitorsDeleted(int ctx1, int ctx2)
{
    OnCompetitorsDeleted(ctx1, ctx2);
    CCompetitorsSubject::Notify(3, ctx1, ctx2);
}

void CRun::AnnouncementsLoaded(int ctx1, int ctx2)
{
    // Action 0 is also what AddObserver gives to an observer that joins late.
    OnAnnouncementsLoaded(ctx1, ctx2);
    CAnnouncementsSubject::Notify(0, ctx1, ctx2);
}

void CRun::AnnouncementsAdded(int ctx1, int ctx2)
{
    OnAnnouncementsAdded(ctx1, ctx2);
    CAnnouncementsSubject::Notify(1, ctx1, ctx2);
}

void CRun::AnnouncementsModified(int ctx1, int ctx2)
{
    OnAnnouncementsModified(ctx1, ctx2);
    CAnnouncementsSubject::Notify(2, ctx1, ctx2);
}

void CRun::AnnouncementsDeleted(int ctx1, int ctx2)
{
    OnAnnouncementsDeleted(ctx1, ctx2);
    CAnnouncementsSubject::Notify(3, ctx1, ctx2);
}

}  // namespace ravelo
