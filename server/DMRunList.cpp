/*
 * Keeps the server's runs in a map by id, with one of them as the template for new runs and at
 * most one as the current run that takes passings. Client messages enter through OnMessage, which
 * adds or modifies runs itself and passes other types on to the run they name. Starting and
 * stopping go through Start and Stop, which keep the active flag, the current run and the passing
 * ranges in step. Load fills the map from the runs file and settles the template and the next free
 * id. Save writes the runs' stored objects and then the list.
 */
#include "server/DMRunList.h"

#include <cstdio>
#include <ctime>
#include <memory>

#include "framework/data/DataMessages.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Package.h"
#include "server/DMCompetitorContainer.h"
#include "server/DMEvent.h"
#include "server/DMEventList.h"
#include "server/DMFieldList.h"
#include "server/DMRun.h"
#include "server/DMTextConversion.h"
#include "server/DataManager.h"

namespace ravelo {

namespace {

constexpr SListFileNames kRunFileNames = {"Runs.data", "RunSetup.dat", "Runs.data", "Runs"};
constexpr const char* kRunErrorText = "Error loading run data. ";
// The event id of a run that belongs to no event. The template carries it, and the orphan checks
// pass over runs that have it.
constexpr uint32_t kNoEvent = 0xFFFFFFFF;

}  // namespace

CDMRunList::CDMRunList(CDataManager& manager, CDMFieldList& runFields, const CDMFieldList* competitorFields)
    : m_manager(manager), m_runFields(runFields), m_competitorFields(competitorFields), m_file(manager, kRunFileNames)
{
}

CDMRunList::~CDMRunList() { m_runs.RemoveAll(); }

void CDMRunList::Clear()
{
    // Both pointers refer to runs in the map, so they go first. They are set directly, not through
    // SetCurrent, so clearing sends no event setting.
    m_template = nullptr;
    m_current = nullptr;
    m_runs.RemoveAll();
    m_nextId = kFirstId;
}

void CDMRunList::AddRun(CDMRun* run)
{
    // SetAt hands back the run that held the id before. When it is null, the comparisons below
    // only reset a pointer that is already null, and the delete does nothing.
    CDMRun* replaced = m_runs.SetAt(run->m_id, run);
    if (replaced != run) {
        if (m_template == replaced)
            m_template = nullptr;
        if (m_current == replaced)
            m_current = nullptr;
        delete replaced;
    }
    // Keeps the next id above that of each run added: with m_nextId at 5, adding run 7 makes it 8,
    // while adding run 3 leaves it at 5.
    if (run->m_id >= m_nextId)
        m_nextId = run->m_id + 1;
}

CDMRun* CDMRunList::NewRun()
{
    // The run is not in the map yet and its id is not used up. Until AddRun takes it, the caller
    // owns it, and a second call would give the same id.
    auto* run = new CDMRun(m_manager, m_competitorFields);
    run->SetId(m_nextId);
    return run;
}

CDMRun* CDMRunList::NewRun(uint32_t eventId, const std::string& name)
{
    CDMRun* run = NewRun();
    if (m_template != nullptr)
        run->CopyFrom(*m_template);
    // The template's state flags are not a new run's.
    run->m_flags &= ~(CBaseRun::kFlagDeleted | CBaseRun::kFlagActive | CBaseRun::kFlagHasResults);
    run->m_name = name;
    run->m_eventId = eventId;
    run->SetDateTime(static_cast<uint32_t>(std::time(nullptr)));
    m_runFields.FitValues(run->m_fieldValues);
    run->ResolveEventAndTrack();
    // From here the map owns the run and the next id has moved past it.
    AddRun(run);
    (void)run->RemoveObject();
    // No client request stands behind this run, so there is no reply, and the new run is broadcast
    // instead.
    CMessage broadcast(RUN_ADD, 0, 0, 0);
    run->Serialize(broadcast, false);
    m_manager.Broadcast(broadcast);
    m_modified = true;
    return run;
}

// Deleted runs stay in the map but do not count here, so their names can be used again within the
// event. The first match in map order wins, and null means there is none.
CDMRun* CDMRunList::FindRunByName(uint32_t eventId, const std::string& name) const
{
    CObjectMap<uint32_t, CDMRun>::Position at;
    for (CDMRun* run = m_runs.GetFirst(at); run != nullptr; run = m_runs.GetNext(at)) {
        if (!run->IsDeleted() && run->m_eventId == eventId && run->m_name == name)
            return run;
    }
    return nullptr;
}

void CDMRunList::CreateDefaultRun()
{
    CDMRun* run = NewRun();
    run->m_name = CBaseRun::kTemplateName;
    run->m_eventId = kNoEvent;
    m_runFields.FitValues(run->m_fieldValues);
    AddRun(run);
    m_template = run;
}

// Appends to the caller's vector without emptying it. Ranges of several runs may cover one
// passing, and runs flagged as deleted are not filtered out.
void CDMRunList::FindRunsWithPassing(uint32_t passingId, std::vector<CDMRun*>& runs) const
{
    CObjectMap<uint32_t, CDMRun>::Position at;
    for (CDMRun* run = m_runs.GetFirst(at); run != nullptr; run = m_runs.GetNext(at)) {
        if (run->IsInRanges(passingId))
            runs.push_back(run);
    }
}

// --- Messages -------------------------------------------------------------------------

CMessage* CDMRunList::OnMessage(CMessage& request)
{
    const uint16_t type = request.GetType();
    // Set before the message is looked at, so a message that changes nothing also marks the list
    // for saving.
    m_modified = true;
    if (type == RUN_ADD)
        return OnAddRun(request);
    if (type == RUN_MODIFY)
        return OnModifyRun(request);
    // The run gets the message with the read position just after the id, as its OnMessage expects.
    // An id that cannot be read or is not in the list gives no reply.
    uint32_t id = 0;
    request.Read(id);
    CDMRun* run = request.IsReadFailed() ? nullptr : Find(id);
    return run != nullptr ? run->OnMessage(request) : nullptr;
}

CMessage* CDMRunList::OnAddRun(CMessage& request)
{
    // The id the client sent is skipped, because the server gives out the ids.
    uint32_t unused = 0;
    request.Read(unused);
    // Held by the unique_ptr until it is accepted, so both early returns below delete it, and
    // m_nextId has not moved.
    std::unique_ptr<CDMRun> run(NewRun());
    run->Serialize(request, true);
    if (request.IsReadFailed())
        return nullptr;
    // The template is known by its name: a second one would hold the settings of new runs too.
    if (run->IsTemplate())
        return nullptr;
    // Set again after reading the body, so that the run has the next free id whatever the body
    // held.
    run->SetId(m_nextId);
    m_runFields.FitValues(run->m_fieldValues);
    run->ResolveEventAndTrack();
    // A run of an event that does not exist would vanish at the next start: deleted now, so that
    // every client holds what the file will.
    if (IsOrphan(*run)) {
        LogRun("runorphan", "The run '%s' [0x%08X] has no event and is deleted - Event '%s'", *run, nullptr, 50);
        // Without the active flag the run takes the early return below and neither opens a range
        // nor becomes the current run.
        run->m_flags |= CBaseRun::kFlagDeleted;
        run->m_flags &= ~CBaseRun::kFlagActive;
    }
    CDMRun* added = run.release();
    AddRun(added);
    (void)added->RemoveObject();
    auto* reply = new CMessage(RUN_ADD, request);
    added->Serialize(*reply, false);
    m_manager.SendToOtherClients(*reply, request);
    if (!added->IsActive()) {
        SendRunState();
        return reply;
    }
    // A run added started opens its range now; every client, the sender too, must hold the run
    // before the range's 67 arrives, or it drops the range.
    m_manager.GetModule()->SendMessage(reply);
    // The old run stops before the new one opens its range. With 120 passings stored, the old
    // range ends at record 119 and the new one begins at 120, so no record falls into both.
    if (m_current != nullptr && m_current != added)
        Stop(*m_current);
    added->OpenRange(m_manager.GetPassingCount());
    SetCurrent(added);
    SendRunState();
    // The reply has already been sent above, so the caller gets none.
    return nullptr;
}

void CDMRunList::Stop(CDMRun& run)
{
    run.m_flags &= ~CBaseRun::kFlagActive;
    run.m_flags |= CBaseRun::kFlagHasResults;
    // A run can be stopped without being the current one; then the current run stays as it is and
    // just this run's range is closed.
    if (m_current == &run)
        SetCurrent(nullptr);
    const uint32_t count = m_manager.GetPassingCount();
    run.CloseRange(count - 1);
}

// Does not set the active flag: the caller must have it set, as OnModifyRun does by reading the
// client's body.
void CDMRunList::Start(CDMRun& run)
{
    run.m_flags |= kFlagStartedOnce | CBaseRun::kFlagHasResults;
    // One started run at a time: one that still runs stops here, so that no passing is offered
    // to two runs.
    if (m_current != nullptr && m_current != &run) {
        CDMRun& previous = *m_current;
        Stop(previous);
        previous.SendRunModified();
    }
    run.OpenRange(m_manager.GetPassingCount());
    SetCurrent(&run);
}

// Sends the event setting just when the current run really changes. When Start replaces run A with
// run B, it goes out twice: once when Stop sets null and once for B.
void CDMRunList::SetCurrent(CDMRun* run)
{
    if (m_current == run)
        return;
    m_current = run;
    m_manager.SendEventSetting();
}

std::string CDMRunList::EventName(const CDMRun& run) const
{
    const CDMEvent* event = m_manager.FindEvent(run.m_eventId);
    return event != nullptr ? event->m_name : std::string();
}

// The format must take the name, the id, the state if one is given, and the event name, in that
// order. A null state passes one argument less, so the format then has one %s less. Text beyond
// the buffer is cut off.
void CDMRunList::LogRun(const char* category, const char* format, const CDMRun& run, const char* state,
                        uint8_t priority)
{
    char text[1024];
    const std::string event = EventName(run);
    if (state != nullptr)
        std::snprintf(text, sizeof text, format, run.m_name.c_str(), static_cast<unsigned>(run.m_id), state,
                      event.c_str());
    else
        std::snprintf(text, sizeof text, format, run.m_name.c_str(), static_cast<unsigned>(run.m_id), event.c_str());
    m_manager.WriteLog(category, text, priority, 0);
}

CMessage* CDMRunList::OnModifyRun(CMessage& request)
{
    uint32_t id = 0;
    request.Read(id);
    CDMRun* run = request.IsReadFailed() ? nullptr : Find(id);
    if (run == nullptr)
        return nullptr;
    // A body that breaks off changes nothing.
    const uint32_t body = request.GetPosition();
    {
        // A trial read into a throwaway run: the real run is untouched if the body turns out too
        // short.
        CBaseRun read;
        read.Serialize(request, true);
        if (request.IsReadFailed())
            return nullptr;
    }
    // Goes back to the start of the body, so that the same bytes can now be read into the real
    // run.
    request.SetPosition(body);
    // The state before the change, noted here because Serialize overwrites it. The steps below
    // compare against it to find what the client asked for.
    const bool wasStarted = run->IsActive();
    const bool hadResults = (run->m_flags & CBaseRun::kFlagHasResults) != 0;
    const bool wasTemplate = run->IsTemplate();
    const std::string name = run->m_name;
    run->Serialize(request, true);
    // The template is known by its name: renamed, it would be a plain run, and the next start
    // would make a second template; a run given its name would be a second one.
    if (wasTemplate) {
        run->m_name = CBaseRun::kTemplateName;
        KeepTemplate(*run);
    } else if (run->IsTemplate()) {
        run->m_name = name;
    }
    m_runFields.FitValues(run->m_fieldValues);
    run->SetModified();
    run->ResolveEventAndTrack();
    // The template cannot be deleted, since new runs take their settings from it.
    if (run->IsTemplate())
        run->m_flags &= ~CBaseRun::kFlagDeleted;
    if (!run->IsDeleted() && IsOrphan(*run)) {
        LogRun("runorphan", "The run '%s' [0x%08X] has no event and is deleted - Event '%s'", *run, nullptr, 50);
        run->m_flags |= CBaseRun::kFlagDeleted;
        // A run that was not started must not be started by this message. One that was started
        // keeps its flag, so that the deletion step below still stops it properly and closes its
        // range.
        if (!wasStarted)
            run->m_flags &= ~CBaseRun::kFlagActive;
    }
    const bool started = run->IsActive();
    if (wasStarted && !started) {
        // Stop() clears the flag again; the run stops as the client asked.
        run->m_flags |= CBaseRun::kFlagActive;
        Stop(*run);
    } else if (!wasStarted && started) {
        Start(*run);
    }
    if (wasStarted != started)
        LogRun("runstatechange", "Run '%s' [0x%08X] is %s - Event '%s'", *run, started ? "started" : "stopped", 100);
    // A client clears the results by dropping this flag, and that works just for a run already
    // stopped. If one message both stops the run and drops the flag, Stop has set it again by now
    // and the results stay; a second message then clears them.
    if (hadResults && (run->m_flags & CBaseRun::kFlagHasResults) == 0) {
        if (run->IsActive()) {
            run->m_flags |= CBaseRun::kFlagHasResults;
        } else {
            run->ClearRanges(true);
            run->ClearPassings();
            run->m_flags &= ~kFlagResultsKept;
            LogRun("runclearresults", "Clear results of '%s' [0x%08X] - Event '%s'", *run, nullptr, 100);
        }
    }
    // The run stays in the map with its flag, so its id is not given out again while the list is
    // in memory.
    if (run->IsDeleted()) {
        LogRun("rundelete", "The run '%s' [0x%08X] is deleted - Event '%s'", *run, nullptr, 100);
        if (run->IsActive()) {
            Stop(*run);
            m_manager.WriteLog("currentrundelete", "The current run is deleted", 50, 0);
        }
        (void)run->RemoveObject();
    }
    // Written after all the corrections above, so the sender and the other clients get the run as
    // it now stands, not as it was requested.
    auto* reply = new CMessage(RUN_MODIFY, request);
    run->Serialize(*reply, false);
    m_manager.SendToOtherClients(*reply, request);
    SendRunState();
    return reply;
}

void CDMRunList::KeepTemplate(CDMRun& run)
{
    // The template holds the settings of new runs: it belongs to no event and never takes
    // passings, whatever a client asks of it.
    const bool moved = run.m_eventId != kNoEvent;
    const bool started = run.IsActive();
    run.m_eventId = kNoEvent;
    run.m_flags &= ~CBaseRun::kFlagActive;
    run.ResolveEventAndTrack();
    // Logged just when the request was partly undone, that is, when it named an event or asked for
    // a start.
    if (moved || started)
        LogRun("runtemplate", "The run template '%s' [0x%08X] is not started or given an event - Event '%s'", run,
               nullptr, 50);
}

void CDMRunList::SendRunState()
{
    // 0 just when the current run lacks kFlagStartedOnce. Start sets that flag but OnAddRun does
    // not, so a run added as already started can give 0, while no current run gives 1.
    const uint32_t free = m_current == nullptr || (m_current->m_flags & kFlagStartedOnce) != 0 ? 1 : 0;
    auto* message = new CMessage(kRunStateMessage, CDataManager::kDecoderManagerModule, OwnKernelId(), OwnComputerId());
    message->Write(free);
    m_manager.SendMessage(message);
}

// --- Lists and fields -----------------------------------------------------------------

void CDMRunList::WriteAll(CTTBuffer& buffer) const
{
    // The count covers the whole map, the template and deleted runs included, because the loop
    // below filters nothing. A reader must take each run's form and then its ranges.
    buffer.Write(static_cast<uint32_t>(m_runs.GetCount()));
    CObjectMap<uint32_t, CDMRun>::Position at;
    for (CDMRun* run = m_runs.GetFirst(at); run != nullptr; run = m_runs.GetNext(at)) {
        run->Serialize(buffer, false);
        run->WriteRanges(buffer);
    }
}

void CDMRunList::DeleteEventRuns(uint32_t eventId)
{
    CObjectMap<uint32_t, CDMRun>::Position at;
    for (CDMRun* run = m_runs.GetFirst(at); run != nullptr; run = m_runs.GetNext(at)) {
        // The runs are flagged and not taken out of the map, so the iteration stays valid.
        if (run->m_eventId != eventId || run->IsTemplate())
            continue;
        run->m_flags |= CBaseRun::kFlagDeleted;
        // A deleted run takes no more passings.
        if (run->IsActive())
            Stop(*run);
        run->SetModified();
        m_modified = true;
        (void)run->RemoveObject();
        run->SendRunModified();
    }
}

bool CDMRunList::IsOrphan(const CDMRun& run) const
{
    // IsChainSound is asked just for a run that names an event; the template and runs without an
    // event are never orphans.
    return !run.IsTemplate() && run.m_eventId != kNoEvent && !m_manager.GetEvents().IsChainSound(run.m_eventId);
}

void CDMRunList::MarkOrphans(const std::function<bool(uint32_t)>& sound)
{
    CObjectMap<uint32_t, CDMRun>::Position at;
    for (CDMRun* run = m_runs.GetFirst(at); run != nullptr; run = m_runs.GetNext(at)) {
        // Uses the caller's test in place of IsChainSound and sets nothing but the flag: clients
        // are not told here, and a run's stored object is not removed.
        if (run->m_eventId != kNoEvent && !sound(run->m_eventId))
            run->m_flags |= CBaseRun::kFlagDeleted;
    }
}

void CDMRunList::RemoveClient(uint16_t moduleId, uint32_t kernelId, int64_t computerId)
{
    CObjectMap<uint32_t, CDMRun>::Position at;
    // Each run is asked, since one client may follow several.
    for (CDMRun* run = m_runs.GetFirst(at); run != nullptr; run = m_runs.GetNext(at))
        run->ForgetClient(moduleId, kernelId, computerId);
}

void CDMRunList::OnRunFieldChanged(int deletedIndex)
{
    CObjectMap<uint32_t, CDMRun>::Position at;
    for (CDMRun* run = m_runs.GetFirst(at); run != nullptr; run = m_runs.GetNext(at)) {
        std::vector<std::string>& values = run->m_fieldValues;
        // A negative index means a field was added: the values a, b, c gain an empty fourth. Index
        // 1 means the second field was deleted and leaves a, c. An index past the end changes
        // nothing, so a run with fewer values is left as it is.
        if (deletedIndex < 0)
            values.emplace_back();
        else if (static_cast<size_t>(deletedIndex) < values.size())
            values.erase(values.begin() + deletedIndex);
        run->SetModified();
    }
}

void CDMRunList::AddFieldValue(const std::string& text)
{
    CObjectMap<uint32_t, CDMRun>::Position at;
    for (CDMRun* run = m_runs.GetFirst(at); run != nullptr; run = m_runs.GetNext(at)) {
        // Runs whose competitors are not in memory give null and are passed over;
        // LoadForFieldChange brings them in beforehand.
        if (CDMCompetitorContainer* competitors = run->GetCompetitors()) {
            competitors->AppendFieldValue(text);
            run->SetModified();
        }
    }
}

// Must run before AddFieldValue or RemoveFieldValue, which reach just the competitors in memory.
// Otherwise the stored competitors of other runs would keep values that no longer match the field
// list.
void CDMRunList::LoadForFieldChange()
{
    CObjectMap<uint32_t, CDMRun>::Position at;
    for (CDMRun* each = m_runs.GetFirst(at); each != nullptr; each = m_runs.GetNext(at))
        if (!each->IsDeleted())
            (void)each->LoadForChange();
}

void CDMRunList::RemoveFieldValue(int index)
{
    CObjectMap<uint32_t, CDMRun>::Position at;
    for (CDMRun* run = m_runs.GetFirst(at); run != nullptr; run = m_runs.GetNext(at)) {
        if (CDMCompetitorContainer* competitors = run->GetCompetitors()) {
            competitors->RemoveFieldValue(index);
            run->SetModified();
        }
    }
}

void CDMRunList::ResolveAll()
{
    CObjectMap<uint32_t, CDMRun>::Position at;
    for (CDMRun* run = m_runs.GetFirst(at); run != nullptr; run = m_runs.GetNext(at))
        run->ResolveEventAndTrack();
}

// --- Loading and saving ---------------------------------------------------------------

void CDMRunList::Load()
{
    const CConversionLogOnce conversionLog;
    CDMListFile::SReadOptions options;
    options.reportMissing = true;
    Expected<CDMListFile::SContent> content = m_file.Read(options);
    std::string reason;
    bool pointsConverted = false;
    if (content) {
        // Older files count their runs from 0: the template takes the first id before them.
        const CDMRun* made = nullptr;
        // Kept apart from the pointer, because AddRun deletes the made template when the file
        // holds a run with the same id, and its id could then no longer be read.
        uint32_t madeId = 0;
        if (content->fromOlder) {
            CreateDefaultRun();
            made = m_template;
            madeId = made->m_id;
        }
        CTTBuffer& block = *content->block;
        uint32_t count = 0;
        block.Read(count);
        const bool whole = CDMListFile::ReadCounted(block, count, [&](uint32_t) {
            auto run = std::make_unique<CDMRun>(m_manager, m_competitorFields);
            // A record that cannot be read ends the loop and leaves the list marked as not whole.
            // The unique_ptr deletes the unfinished run, while those read before it stay in the
            // map.
            if (!run->Read(block, content->version, &m_runFields))
                return false;
            CDMRun* added = run.release();
            AddRun(added);
            if (added->IsTemplate()) {
                // A template stored started (by an older server) takes no passings.
                added->m_eventId = kNoEvent;
                added->m_flags &= ~CBaseRun::kFlagActive;
                m_template = added;
            }
            // Set directly, since SetCurrent would send the event setting in the middle of the
            // load.
            if (added->IsActive())
                m_current = added;
            return true;
        });
        // One template: the file's own replaces the one made before it (unless a run of its id
        // already did).
        if (made != nullptr && m_template != nullptr && m_template->m_id != madeId && m_runs.Lookup(madeId) == made) {
            // m_template already points to the file's own template here, so nothing in the list
            // refers to the made one any more.
            m_runs.RemoveKey(madeId);
            delete made;
        }
        if (whole) {
            if (content->fromOlder)
                m_file.ConvertOnNextWrite(
                    content->path, "datamanager",
                    "Old run data has been converted (version: " + FormatVersion(content->version) + ")");
            if (content->version < kUtf8DataVersion) {
                m_manager.ConvertPointsSchemes(true);
                pointsConverted = true;
            }
            m_manager.WriteLog("datamanager", std::to_string(count) + " runs loaded", 100, 0);
        } else {
            reason = m_file.RefuseDamaged(*content);
        }
    } else {
        reason = content.error().text;
    }
    if (!reason.empty())
        m_manager.WriteLog("datamanager", kRunErrorText + reason, 100, 0);
    // The runs of the failed attempt are dropped so that they do not mix with those of the second
    // file. The inner call also does the remaining steps below, which is why this one returns at
    // once.
    if (!reason.empty() && m_file.ReadCurrentInstead()) {
        Clear();
        Load();
        return;
    }
    // AddRun has already raised the id past the loaded runs. If they end at 4 and this leaves it
    // at 5, a highest stored id of 9 moves it on to 10 below.
    m_nextId = m_file.KeptNextId(m_nextId);
    if (m_template == nullptr)
        CreateDefaultRun();
    // Runs the file no longer holds (those past a damaged record) keep their competitors in the
    // store: a new run never takes such an id, or its start would delete what they left.
    if (const uint32_t stored = m_manager.HighestStoredId("run"); stored >= m_nextId)
        m_nextId = stored + 1;
    SendRunState();
    // After a load the list counts as changed, so the next save writes it, unless the file object
    // reports that it is keeping unread content.
    m_modified = !m_file.IsKeepingUnread();
    // The points schemes are converted once: the runs are written in the current version now,
    // so that a start before the next save does not convert them again.
    if (pointsConverted)
        Save(false);
}

// The counterpart of KeptNextId, through which Load takes the id back.
void CDMRunList::KeepNextId() { m_file.KeepNextId(m_nextId); }

// With false, unchanged data is written too; Load relies on this after converting the points
// schemes. The runs' own objects are saved before the list.
void CDMRunList::Save(bool onlyIfModified)
{
    CObjectMap<uint32_t, CDMRun>::Position at;
    // A deleted run is left out of the file, and so is its stored value.
    for (CDMRun* run = m_runs.GetFirst(at); run != nullptr; run = m_runs.GetNext(at))
        if (!run->IsDeleted())
            (void)run->SaveObject(onlyIfModified);
    (void)m_file.SaveList(m_runs, onlyIfModified, m_modified, "runs");
}

}  // namespace ravelo
