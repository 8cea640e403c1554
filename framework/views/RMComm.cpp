/*
 * Joins three things behind one client: the data copy in m_data, the result-table views of the
 * base list and the lap views filed by run id. OnMessage splits incoming traffic among them, and
 * the data functions pass on to CData after sorting out null, unknown ids and owner kinds. Edits
 * are handed out as modify objects and go out with Commit, while passings made by NewPassing wait
 * in their own queue for CommitPassings. Views and lap views are built on *m_data, so they have to
 * go before it does.
 */
#include "framework/views/RMComm.h"

#include "framework/data/AnnouncementContainer.h"
#include "framework/data/BaseAnnouncementContainer.h"
#include "framework/data/BaseChampionship.h"
#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/Event.h"
#include "framework/data/Merge.h"
#include "framework/data/Run.h"
#include "framework/data/Track.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/Message.h"
#include "framework/views/ConversionHelper.h"
#include "framework/views/RMMessages.h"
#include "framework/views/RMView.h"

namespace ravelo {

namespace {

// The event bit outranks the other two: owner 0xC0000005 is an event, not a run. Run and merge do
// not exclude each other, so for 0x60000001 both later tests hold and the order in which a caller
// asks them decides.
bool IsEventOwner(uint32_t owner) { return (owner & CRMComm::kEventBit) != 0; }
bool IsRunOwner(uint32_t owner) { return !IsEventOwner(owner) && (owner & CRMComm::kRunBit) != 0; }
bool IsMergeOwner(uint32_t owner) { return !IsEventOwner(owner) && (owner & CRMComm::kMergeBit) != 0; }

}  // namespace

// m_data is built while this object is still under construction, and before m_lapViews and
// m_pendingPassings, which are declared after it. CRMData's constructor may keep the reference it
// gets but must not use those members through it.
CRMComm::CRMComm(CBaseModule* module, uint32_t flags)
    : m_module(module), m_flags(flags), m_data(std::make_unique<CRMData>(module, *this, flags))
{
    // Stands in the body, where all members exist, because the helper reads through this client.
    CConversionHelper::GetInstance(this);
}

CRMComm::~CRMComm()
{
    // Only the helper that reads through this client goes with it.
    CConversionHelper::DestroyInstanceOf(this);
    m_viewNames.clear();
    // The lap views were made with *m_data, so they too are deleted while it still exists.
    m_lapViews.clear();
    // Views before the data copy they send through; their observers may ask
    // this client while they hear of it.
    DeleteAllViews();
    m_data.reset();
    m_pendingPassings.clear();
}

// --- Messages ----------------------------------------------------------------------

std::unique_ptr<CTTView> CRMComm::CreateView(const std::string& name, uint32_t id, bool isPrivate,
                                             const CParameters& parameters, uint32_t grouping, bool rawRows)
{
    // The view keeps to the data copy of this client, which is why no view may outlive m_data.
    return std::make_unique<CRMView>(name, id, isPrivate, parameters, grouping, rawRows, *m_data);
}

void CRMComm::OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t present)
{
    RAVELO_CHECK_THREAD(m_ownerThread);
    Data().OnModuleChanged(moduleId, kernelId, computerId, static_cast<int>(present));
}

// Sorts a message by type into data, view names, view close, lap view or result view. What is
// neither a view nor a lap view type goes to the data connection, and the stale check below
// applies to the view types only.
int CRMComm::OnMessage(CMessage& message)
{
    RAVELO_CHECK_THREAD(m_ownerThread);
    const uint16_t type = message.GetType();
    // The close type lies inside the numeric range of the lap view types but is taken out, so it
    // is not handed to a lap view.
    const bool lapView = type >= RM_LAPVIEW_ALL_ROWS && type <= RM_LAPVIEW_SECTION_RESULTS && type != RM_LAPVIEW_CLOSE;
    const bool view = type == RM_VIEW_NAMES || type == RM_VIEW_SUBSCRIBE || type == RM_VIEW_CLOSE ||
                      (type >= RM_VIEW_WHOLE && type <= RM_VIEW_ROWS_REMOVED);
    if (!lapView && !view) {
        m_data->GetDataComm().OnMessage(message);
        return 0;
    }
    // The view messages of an instance no longer followed are as stale as
    // its data messages.
    if (!Data().IsFromFollowed(message))
        return 0;
    if (type == RM_VIEW_NAMES) {
        uint32_t count = 0;
        message.Read(count);
        // The count is only an upper limit: with a count of 5 and three readable names, the fourth
        // read fails and three names are kept.
        for (uint32_t i = 0; i < count; ++i) {
            std::string name;
            message.ReadText(name);
            if (message.IsReadFailed())
                break;
            // Names are appended, so a list split over several messages grows in the order of
            // arrival.
            m_viewNames.push_back(std::move(name));
        }
        // Told after the names are stored, so an observer can read GetViewNames from within
        // OnReady.
        m_data->Notify([](CRMCommObserver* o) { o->OnReady(); });
        // The active run is looked up after OnReady has been delivered, and is announced
        // separately because it may already be known by the time the names arrive.
        if (CBaseRun* run = Data().GetActiveRun())
            m_data->Notify([run](CRMCommObserver* o) { o->OnActiveRunChanged(run); });
        return 0;
    }
    if (type == RM_VIEW_CLOSE) {
        std::string name;
        uint32_t id = 0;
        // The close message carries a name before the id; the name is read only to reach the id
        // behind it.
        message.ReadText(name).Read(id);
        if (!message.IsReadFailed())
            DeleteView(id);
        return 0;
    }
    // The remaining types start with the id, a run id for lap views and a view id otherwise.
    // Reading it here leaves the message at the content, which the target reads on from.
    uint32_t id = 0;
    message.Read(id);
    if (message.IsReadFailed())
        return 0;
    if (lapView) {
        if (CRMLapView* lap = FindLapView(id))
            lap->OnMessage(type, message);
        return 0;
    }
    CTTView* target = FindView(id);
    // Rows for a view that was deleted here meanwhile are dropped.
    if (target == nullptr)
        return 0;
    switch (type) {
    // The flag true reads from the message; CommitPassings passes false to write into one.
    case RM_VIEW_SUBSCRIBE:
        target->SerializeLayout(message, true);
        break;
    case RM_VIEW_WHOLE:
        target->Serialize(message, true);
        break;
    case RM_VIEW_ROWS_ADDED:
        target->ApplyAddedRows(message);
        break;
    case RM_VIEW_ROWS_CHANGED:
        target->ApplyChangedRows(message);
        break;
    // RM_VIEW_ROWS_REMOVED ends here, as would any type added inside the range tested above
    // without a case of its own.
    default:
        target->ApplyRemovedRows(message);
        break;
    }
    return 0;
}

// --- Lap views -------------------------------------------------------------------

CRMLapView* CRMComm::FindLapView(uint32_t runId) const
{
    const auto it = m_lapViews.find(runId);
    return it == m_lapViews.end() ? nullptr : it->second.get();
}

// A filed view is returned before the run is looked up, so the kind argument counts only when the
// view is made.
CRMLapView* CRMComm::GetLapView(uint32_t runId, uint32_t kind)
{
    RAVELO_CHECK_THREAD(m_ownerThread);
    if (CRMLapView* filed = FindLapView(runId))
        return filed;
    if (Data().GetRun(runId) == nullptr)
        return nullptr;
    // The search above found no entry, so emplace is sure to insert, and the iterator it returns
    // points at the new view.
    return m_lapViews.emplace(runId, std::make_unique<CRMLapView>(runId, kind, *m_data)).first->second.get();
}

CRMLapViewRow* CRMComm::NewLapViewRow(uint32_t runId)
{
    CRMLapView* view = FindLapView(runId);
    return view != nullptr ? view->NewRow() : nullptr;
}

CRMModifyLapViewRow* CRMComm::ModifyLapViewRow(uint32_t runId, const CRMLapViewRow& row)
{
    CRMLapView* view = FindLapView(runId);
    return view != nullptr ? view->ModifyRow(row) : nullptr;
}

// Sends the data edits first, then those of the lap views. Passings queued by NewPassing are not
// part of this; they need CommitPassings. No lap view may be taken out of m_lapViews while the
// loop runs, as that would invalidate the iterator it stands on.
void CRMComm::Commit(int ctx1, int ctx2)
{
    RAVELO_CHECK_THREAD(m_ownerThread);
    Data().Commit(ctx1, ctx2);
    for (auto& entry : m_lapViews)
        entry.second->Commit(ctx1, ctx2);
}

void CRMComm::ResetAfterDataLoss()
{
    DeleteAllViews();
    for (auto& entry : m_lapViews)
        entry.second->Reset();
    // Taken out first: an observer told of the reset may ask again.
    std::map<uint32_t, std::unique_ptr<CRMLapView>> views = std::move(m_lapViews);
    // A moved-from map is valid but its content is unspecified; clear makes it certainly empty.
    m_lapViews.clear();
    // The old views die while m_lapViews is already empty, so a lap view asked for at this moment
    // is a new one and survives the reset.
    views.clear();
}

void CRMComm::ResetLapView(uint32_t runId)
{
    if (CRMLapView* view = FindLapView(runId))
        view->Reset();
}

// --- Passings ----------------------------------------------------------------------

CModifyPassing* CRMComm::NewPassing()
{
    RAVELO_CHECK_THREAD(m_ownerThread);
    // The queue owns the passing and the caller only fills it in. Growth of the vector moves the
    // pointers, not the passings, so pointers handed out earlier stay valid until CommitPassings
    // clears the queue.
    m_pendingPassings.push_back(std::make_unique<CModifyPassing>());
    return m_pendingPassings.back().get();
}

// Writes the run id, the number of passings and then the passings in the order they were made.
// Both early returns come before anything is changed, so without an active run the queue stays as
// it was.
void CRMComm::CommitPassings(int ctx1, int ctx2)
{
    RAVELO_CHECK_THREAD(m_ownerThread);
    if (m_pendingPassings.empty())
        return;
    const CBaseRun* run = Data().GetActiveRun();
    if (run == nullptr)
        return;
    std::unique_ptr<CMessage> message = m_data->CreateMessage(PASSINGS_ADDED);
    message->SetContext(MakeContext(ctx1, ctx2));
    message->Write(run->m_id).Write(static_cast<uint32_t>(m_pendingPassings.size()));
    for (const std::unique_ptr<CModifyPassing>& passing : m_pendingPassings) {
        // A passing of the blank transponder goes as transponder 0 with bit 2.
        if (passing->GetTransponder() == kBlankTransponder) {
            // Only bit 2 is added and the other bits stay: bits 1 with transponder 9991 go out as
            // bits 5 with transponder 0. The passing itself is altered, which does no harm to the
            // queue because it is emptied below.
            passing->m_bits |= 4;
            passing->m_transponder = 0;
        }
        passing->Serialize(*message, false);
    }
    m_data->Send(std::move(message));
    // Ends the life of every passing NewPassing returned so far; a caller must not keep those
    // pointers beyond this call.
    m_pendingPassings.clear();
}

// --- CRMCommInterface ----------------------------------------------------------------

void CRMComm::WriteLog(const std::string& key, const std::string& text, uint32_t value1, uint32_t value2)
{
    // The first value is cut to its low byte: 0x0102 is logged as 2. Without an owner module the
    // entry is dropped.
    if (m_module != nullptr)
        m_module->WriteLog(key, text, static_cast<uint8_t>(value1), value2);
}

int64_t CRMComm::GetInt64Parameter(const std::string& name) { return Data().GetParameterInt64(name); }

void CRMComm::SetParameter(const std::string& name, const std::string& text) { Data().SetParameter(name, text); }

// The int, unsigned and short setters of the header end here too, so their values are widened to
// 64 bits before they are stored.
void CRMComm::SetInt64Parameter(const std::string& name, int64_t value) { Data().SetParameter(name, value); }

// --- The data ------------------------------------------------------------------------

CBaseTrack* CRMComm::GetTrack(uint32_t id) { return Data().GetTrack(id); }
int CRMComm::GetTrackCount() { return Data().GetTrackCount(); }
// The walk takes no position from the caller, so its place is kept behind Data(). A second walk
// over the tracks started inside the first would move that shared place; the same holds for the
// events, runs and merges below.
CBaseTrack* CRMComm::GetFirstTrack() { return Data().GetFirstTrack(); }
CBaseTrack* CRMComm::GetNextTrack() { return Data().GetNextTrack(); }
// A null track is answered here and does not reach the data copy, so the result of a failed
// GetTrack can be passed straight in. ModifyEvent, ModifyRun and ModifyMerge do the same.
CModifyTrack* CRMComm::ModifyTrack(const CBaseTrack* track) { return track ? Data().ModifyTrack(track) : nullptr; }

CModifyTrackRecord* CRMComm::ModifyTrackRecord(uint32_t trackId, uint32_t recordId)
{
    // The cast gives null both for an unknown id and for a track that is not a CTrack, so one test
    // covers the two cases.
    auto* track = dynamic_cast<CTrack*>(Data().GetTrack(trackId));
    // The record is looked up first because the edit is opened from the record, not from its id.
    const CBaseTrackRecord* record = track != nullptr ? track->GetTrackRecord(recordId) : nullptr;
    return record != nullptr ? track->ModifyTrackRecord(record) : nullptr;
}

CBaseEvent* CRMComm::GetEvent(uint32_t id) { return Data().GetEvent(id); }
int CRMComm::GetEventCount() { return Data().GetEventCount(); }
CBaseEvent* CRMComm::GetFirstEvent() { return Data().GetFirstEvent(); }
CBaseEvent* CRMComm::GetNextEvent() { return Data().GetNextEvent(); }
CBaseEvent* CRMComm::GetRootEvent(CBaseEvent* event) { return Data().GetRootEvent(event); }
CModifyEvent* CRMComm::ModifyEvent(const CBaseEvent* event) { return event ? Data().ModifyEvent(event) : nullptr; }
CModifyEvent* CRMComm::NewEvent() { return Data().NewEvent(nullptr); }

CBaseRun* CRMComm::GetRun(uint32_t id) { return Data().GetRun(id); }
int CRMComm::GetRunCount() { return Data().GetRunCount(); }
CBaseRun* CRMComm::GetFirstRun() { return Data().GetFirstRun(); }
CBaseRun* CRMComm::GetNextRun() { return Data().GetNextRun(); }
CBaseRun* CRMComm::GetActiveRun() { return Data().GetActiveRun(); }

// The store keeps the run named "Def@ult Run Properties" as its template.
CBaseRun* CRMComm::GetDefaultRunProperties() { return Data().GetDefaultRun(); }

CModifyRun* CRMComm::ModifyRun(const CBaseRun* run) { return run ? Data().ModifyRun(run) : nullptr; }
CModifyRun* CRMComm::NewRun() { return Data().NewRun(nullptr); }

void CRMComm::RequestRunPassings(uint32_t runId)
{
    // An unknown run asks for nothing, so callers need not check the id before.
    if (auto* run = dynamic_cast<CRun*>(Data().GetRun(runId)))
        run->RequestPassings();
}

void CRMComm::ReleaseRunPassings(uint32_t runId)
{
    if (auto* run = dynamic_cast<CRun*>(Data().GetRun(runId)))
        run->ReleasePassings();
}

// The run makes and keeps this passing. It does not enter m_pendingPassings, so CommitPassings
// does not send it, and unlike there the run need not be the active one.
CModifyPassing* CRMComm::NewRunPassing(uint32_t runId)
{
    auto* run = dynamic_cast<CRun*>(Data().GetRun(runId));
    return run != nullptr ? run->NewPassing() : nullptr;
}

CModifyPassing* CRMComm::ModifyRunPassing(uint32_t runId, const CBasePassing& passing)
{
    auto* run = dynamic_cast<CRun*>(Data().GetRun(runId));
    // Only the id of the given passing is used; changes made to its other fields do not reach the
    // edit.
    return run != nullptr ? run->ModifyPassing(passing.m_id) : nullptr;
}

CBaseMerge* CRMComm::GetMerge(uint32_t id) { return Data().GetMerge(id); }
int CRMComm::GetMergeCount() { return Data().GetMergeCount(); }
CBaseMerge* CRMComm::GetFirstMerge() { return Data().GetFirstMerge(); }
CBaseMerge* CRMComm::GetNextMerge() { return Data().GetNextMerge(); }
CModifyMerge* CRMComm::ModifyMerge(const CBaseMerge* merge) { return merge ? Data().ModifyMerge(merge) : nullptr; }
CModifyMerge* CRMComm::NewMerge() { return Data().NewMerge(nullptr); }

// Works on any merge the data holds, and needs the CMerge type because the row functions are
// called on it.
CModifyMergeRow* CRMComm::ModifyMergeRow(uint32_t mergeId, uint32_t rowId)
{
    auto* merge = dynamic_cast<CMerge*>(Data().GetMerge(mergeId));
    return merge != nullptr ? merge->ModifyRow(rowId) : nullptr;
}

void CRMComm::DeleteMergeRow(uint32_t mergeId, uint32_t rowId)
{
    if (auto* merge = dynamic_cast<CMerge*>(Data().GetMerge(mergeId)))
        merge->DeleteRow(rowId);
}

// --- Competitors and announcements by owner ---------------------------------------------

CBaseCompetitorContainer* CRMComm::CompetitorsOf(uint32_t owner)
{
    // The owner is passed on whole: the marker bit is part of the id under which the data is
    // looked up. A merge owner has no competitors here and falls through to null.
    if (IsEventOwner(owner)) {
        CBaseEvent* event = Data().GetEvent(owner);
        return event != nullptr ? event->GetCompetitorContainer() : nullptr;
    }
    if (IsRunOwner(owner)) {
        CBaseRun* run = Data().GetRun(owner);
        return run != nullptr ? run->GetCompetitorContainer() : nullptr;
    }
    return nullptr;
}

CBaseAnnouncementContainer* CRMComm::AnnouncementsOf(uint32_t owner)
{
    // Merge is asked before run, so an owner with both bits, such as 0x60000001, means the merge
    // here, while CompetitorsOf takes it for a run. The functions that add, change and delete
    // announcements keep the same order, so they reach the object the reading ones use.
    if (IsMergeOwner(owner)) {
        auto* merge = dynamic_cast<CMerge*>(Data().GetMerge(owner));
        return merge != nullptr ? merge->GetAnnouncements() : nullptr;
    }
    if (IsRunOwner(owner)) {
        CBaseRun* run = Data().GetRun(owner);
        return run != nullptr ? run->GetAnnouncementContainer() : nullptr;
    }
    return nullptr;
}

CBaseCompetitor* CRMComm::GetCompetitor(uint32_t owner, uint32_t id)
{
    CBaseCompetitorContainer* c = CompetitorsOf(owner);
    return c != nullptr ? c->GetCompetitor(id) : nullptr;
}

int CRMComm::GetCompetitorCount(uint32_t owner)
{
    CBaseCompetitorContainer* c = CompetitorsOf(owner);
    return c != nullptr ? c->GetCount() : 0;
}

// The place of the walk lies in the owner's container, so walks over two different owners do not
// disturb each other, but two over the same owner do.
CBaseCompetitor* CRMComm::GetFirstCompetitor(uint32_t owner)
{
    CBaseCompetitorContainer* c = CompetitorsOf(owner);
    return c != nullptr ? c->GetFirst() : nullptr;
}

CBaseCompetitor* CRMComm::GetNextCompetitor(uint32_t owner)
{
    CBaseCompetitorContainer* c = CompetitorsOf(owner);
    return c != nullptr ? c->GetNext() : nullptr;
}

CBaseCompetitor* CRMComm::FindCompetitorByRegistration(uint32_t owner, const std::string& registration)
{
    CBaseCompetitorContainer* c = CompetitorsOf(owner);
    return c != nullptr ? c->FindByRegistration(registration) : nullptr;
}

CBaseCompetitor* CRMComm::FindCompetitorByNumber(uint32_t owner, const std::string& number,
                                                 const CBaseCompetitor* except)
{
    CBaseCompetitorContainer* c = CompetitorsOf(owner);
    return c != nullptr ? c->FindByNumber(number, except) : nullptr;
}

CBaseCompetitor* CRMComm::FindCompetitorByTransponder(uint32_t owner, uint32_t transponder)
{
    CBaseCompetitorContainer* c = CompetitorsOf(owner);
    return c != nullptr ? c->FindByTransponder(transponder) : nullptr;
}

CBaseCompetitor* CRMComm::FindCompetitorSharingTransponder(uint32_t owner, const CBaseCompetitor& competitor)
{
    for (int i = 0; i < competitor.GetTransponderCount(); ++i) {
        const uint32_t number = competitor.GetTransponder(i);
        // Returns with the first non-zero number whether or not it has a holder. For the numbers
        // 0, 512 and 700 only 512 is searched, and a competitor sharing just 700 is not reported.
        if (number != 0)
            return FindCompetitorByTransponder(owner, number);
    }
    return nullptr;
}

// Editing needs the concrete Cevent or CRun, not just the container CompetitorsOf gives, so the
// owner is resolved anew here and in the two functions below.
CModifyCompetitor* CRMComm::NewCompetitor(uint32_t owner)
{
    if (IsEventOwner(owner)) {
        auto* event = dynamic_cast<Cevent*>(Data().GetEvent(owner));
        return event != nullptr ? event->NewCompetitor() : nullptr;
    }
    // The lookup is skipped unless the owner is a run, so a merge owner ends in null like an
    // unknown one.
    auto* run = IsRunOwner(owner) ? dynamic_cast<CRun*>(Data().GetRun(owner)) : nullptr;
    return run != nullptr ? run->NewCompetitor() : nullptr;
}

CModifyCompetitor* CRMComm::ModifyCompetitor(uint32_t owner, uint32_t id)
{
    if (IsEventOwner(owner)) {
        auto* event = dynamic_cast<Cevent*>(Data().GetEvent(owner));
        return event != nullptr ? event->ModifyCompetitor(id) : nullptr;
    }
    auto* run = IsRunOwner(owner) ? dynamic_cast<CRun*>(Data().GetRun(owner)) : nullptr;
    return run != nullptr ? run->ModifyCompetitor(id) : nullptr;
}

// An owner that is neither event nor run, or is unknown, leaves both branches without effect.
void CRMComm::DeleteCompetitor(uint32_t owner, uint32_t id)
{
    if (IsEventOwner(owner)) {
        if (auto* event = dynamic_cast<Cevent*>(Data().GetEvent(owner)))
            event->DeleteCompetitor(id);
    } else if (auto* run = IsRunOwner(owner) ? dynamic_cast<CRun*>(Data().GetRun(owner)) : nullptr) {
        run->DeleteCompetitor(id);
    }
}

CBaseAnnouncement* CRMComm::GetAnnouncement(uint32_t owner, uint32_t id)
{
    CBaseAnnouncementContainer* a = AnnouncementsOf(owner);
    return a != nullptr ? a->GetAnnouncement(id) : nullptr;
}

int CRMComm::GetAnnouncementCount(uint32_t owner)
{
    CBaseAnnouncementContainer* a = AnnouncementsOf(owner);
    return a != nullptr ? a->GetCount() : 0;
}

// Like the competitor walk, this one keeps its place in the container, so finish it before
// starting another over the same owner.
CBaseAnnouncement* CRMComm::GetFirstAnnouncement(uint32_t owner)
{
    CBaseAnnouncementContainer* a = AnnouncementsOf(owner);
    return a != nullptr ? a->GetFirst() : nullptr;
}

CBaseAnnouncement* CRMComm::GetNextAnnouncement(uint32_t owner)
{
    CBaseAnnouncementContainer* a = AnnouncementsOf(owner);
    return a != nullptr ? a->GetNext() : nullptr;
}

CModifyAnnouncement* CRMComm::NewAnnouncement(uint32_t owner)
{
    // The merge branch returns in any case: an unknown merge gives null and is not tried as a run,
    // even when the run bit is set too.
    if (IsMergeOwner(owner)) {
        auto* merge = dynamic_cast<CMerge*>(Data().GetMerge(owner));
        return merge != nullptr ? merge->NewAnnouncement() : nullptr;
    }
    auto* run = IsRunOwner(owner) ? dynamic_cast<CRun*>(Data().GetRun(owner)) : nullptr;
    return run != nullptr ? run->NewAnnouncement() : nullptr;
}

// Opens the edit of an announcement that exists; the change goes out later, unlike the read
// functions above, which hand out the stored object.
CModifyAnnouncement* CRMComm::ModifyAnnouncement(uint32_t owner, uint32_t id)
{
    if (IsMergeOwner(owner)) {
        auto* merge = dynamic_cast<CMerge*>(Data().GetMerge(owner));
        return merge != nullptr ? merge->ModifyAnnouncement(id) : nullptr;
    }
    auto* run = IsRunOwner(owner) ? dynamic_cast<CRun*>(Data().GetRun(owner)) : nullptr;
    return run != nullptr ? run->ModifyAnnouncement(id) : nullptr;
}

// Nothing tells the caller whether an announcement was found; an unsuitable or unknown owner
// passes silently.
void CRMComm::DeleteAnnouncement(uint32_t owner, uint32_t id)
{
    if (IsMergeOwner(owner)) {
        if (auto* merge = dynamic_cast<CMerge*>(Data().GetMerge(owner)))
            merge->DeleteAnnouncement(id);
    } else if (auto* run = IsRunOwner(owner) ? dynamic_cast<CRun*>(Data().GetRun(owner)) : nullptr) {
        run->DeleteAnnouncement(id);
    }
}

// --- Fields, translations, championships, parameters, run files ------------------------

CBaseField* CRMComm::GetField(uint32_t type, uint32_t index) { return Data().GetField(type, index); }
int CRMComm::GetFieldCount(uint32_t type) { return Data().GetFieldCount(type); }
// Fields are addressed by type and index together, so the same index under another type is another
// field.
CModifyField* CRMComm::ModifyField(uint32_t type, uint32_t index) { return Data().ModifyField(type, index); }

CBaseTxTranslation* CRMComm::GetTxTranslation(uint32_t id) { return Data().GetTxTranslation(id); }
// Another walk without a position from the caller; do not nest it in itself. The championship walk
// below works the same way.
CBaseTxTranslation* CRMComm::GetFirstTxTranslation() { return Data().GetFirstTxTranslation(); }
CBaseTxTranslation* CRMComm::GetNextTxTranslation() { return Data().GetNextTxTranslation(); }
CBaseTxTranslation* CRMComm::FindTxTranslation(const std::string& text) { return Data().FindTxTranslation(text); }
CModifyTxTranslation* CRMComm::NewTxTranslation() { return Data().NewTxTranslation(); }
void CRMComm::DeleteTxTranslation(uint32_t id) { Data().DeleteTxTranslation(id); }
void CRMComm::RemoveTxTranslation(uint32_t id) { Data().RemoveTxTranslation(id); }

CBaseChampionship* CRMComm::GetFirstChampionship() { return Data().GetFirstChampionship(); }
CBaseChampionship* CRMComm::GetNextChampionship() { return Data().GetNextChampionship(); }
CModifyChampionship* CRMComm::NewChampionship() { return Data().NewChampionship(); }
CModifyChampionship* CRMComm::ModifyChampionship(uint32_t id) { return Data().ModifyChampionship(id); }
void CRMComm::DeleteChampionship(uint32_t id) { Data().DeleteChampionship(id); }

std::string CRMComm::GetParameter(const std::string& name)
{
    std::string value;
    // The local text is returned only when GetString reports success; otherwise the result is an
    // empty string, whatever the call left in value.
    return Data().GetParameterSet().GetString(name, value) ? value : std::string();
}

// Uses the same lookup as GetParameter, so a name denied here gives an empty text there. Ask this
// one where an empty text alone would not tell enough.
bool CRMComm::HasParameter(const std::string& name)
{
    std::string value;
    return Data().GetParameterSet().GetString(name, value);
}

// The text is passed on as it is; nothing here parses it, so a true or false result cannot be
// given to the caller.
void CRMComm::ImportRunXml(uint32_t eventId, const std::string& xml) { Data().ImportRunFile(eventId, xml); }

// Returns before the exported text exists, which is why a caller has to be registered as an
// observer to get it.
void CRMComm::ExportRunXml(uint32_t eventId) { Data().ExportRunFile(eventId); }

}  // namespace ravelo
