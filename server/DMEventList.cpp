/*
 * Loads the events and the competitor database, keeps them in a map by id and answers the clients'
 * requests on them. A deleted event stays in the map with a flag set, so searches and walks have
 * to test for it. A client's change goes back to it as the reply and to the others through the
 * manager, while changes that follow from it are broadcast. After a load, Save has to store the
 * competitors before FinishConversions may delete the file they came from.
 */
#include "server/DMEventList.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "framework/data/DataMessages.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/Message.h"
#include "server/DMCompetitorContainer.h"
#include "server/DMEvent.h"
#include "server/DMTextConversion.h"
#include "server/DataManager.h"

namespace ravelo {

namespace {

constexpr SListFileNames kEventFileNames = {"Events.data", "EventSetup.dat", "Events.data", "Events"};
constexpr SListFileNames kDatabaseFileNames = {"Competitors.data", "CompetitorSetup.dat", "Competitors.data",
                                               "Competitors"};
constexpr const char* kEventErrorText = "Error loading event data. ";
// Competitor files below it hold the older competitor records.
constexpr uint32_t kFirstDatabaseEventVersion = 0x03000000;
// Event files below it hold the competitor database after the events.
constexpr uint32_t kFirstSeparateDatabaseVersion = 0x02020000;

// The format has to take a text and then an unsigned number, in that order. Text beyond 511
// characters is cut off.
std::string Formatted(const char* format, const std::string& name, uint32_t id)
{
    char text[512];
    std::snprintf(text, sizeof text, format, name.c_str(), static_cast<unsigned>(id));
    return text;
}

}  // namespace

// Clear runs here so that the list holds its database event even before Load.
CDMEventList::CDMEventList(CDataManager& manager)
    : m_manager(manager), m_file(manager, kEventFileNames), m_databaseFile(manager, kDatabaseFileNames)
{
    Clear();
}

CDMEventList::~CDMEventList() { m_events.RemoveAll(); }

CDMFieldList& CDMEventList::EventFields() { return m_manager.GetFieldList(CDMFieldList::kEventFields); }

// The caller owns the new event until AddEvent takes it. The event keeps a pointer to the
// manager's general fields, which therefore have to outlive it.
CDMEvent* CDMEventList::MakeEvent(bool uniqueTransponders)
{
    return new CDMEvent(m_manager, &m_manager.GetGeneralFields(), uniqueTransponders);
}

CDMEvent* CDMEventList::MakeDatabase()
{
    CDMEvent* database = MakeEvent(false);
    database->SetId(kDatabaseId);
    database->m_name = kDatabaseName;
    // Made anew at every load: without dates of its own it reads back the same each time.
    database->m_startDate = 0;
    database->m_endDate = 0;
    return database;
}

void CDMEventList::Clear()
{
    m_events.RemoveAll();
    m_nextId = kFirstId;
    AddEvent(MakeDatabase());
    // The database keeps the next id where it is.
    m_nextId = kFirstId;
}

// Takes ownership. An event already held under the same id is deleted, so pointers to it end here,
// while adding the same object again leaves it alive. The next id stays above the ids added: with
// 5 as the next id, adding 9 makes it 10 and adding 3 leaves it at 5.
void CDMEventList::AddEvent(CDMEvent* event)
{
    CDMEvent* replaced = m_events.SetAt(event->m_id, event);
    if (replaced != event)
        delete replaced;
    if (event->m_id >= m_nextId)
        m_nextId = event->m_id + 1;
}

// The parent is taken as given, without the chain check that OnAddEvent makes, so the caller has
// to pass kNone or an existing event.
CDMEvent* CDMEventList::NewEvent(uint32_t parentId, const std::string& name)
{
    CDMEvent* event = MakeEvent(true);
    event->SetId(m_nextId);
    event->m_parentId = parentId;
    event->m_name = name;
    EventFields().FitValues(event->m_textLines);
    // This also moves m_nextId past the id just used, so the next new event gets another one.
    AddEvent(event);
    (void)event->RemoveObject();
    CMessage broadcast(EVENT_ADD, 0, 0, 0);
    event->Serialize(broadcast, false);
    m_manager.Broadcast(broadcast);
    m_modified = true;
    return event;
}

// The name has to match exactly and directly under the given parent; kNone as the parent searches
// the roots. Among equal names the first in map order wins, and the list keeps ownership of the
// result.
CDMEvent* CDMEventList::FindEventByName(uint32_t parentId, const std::string& name) const
{
    CObjectMap<uint32_t, CDMEvent>::Position at;
    for (CDMEvent* event = m_events.GetFirst(at); event != nullptr; event = m_events.GetNext(at)) {
        if (!event->IsDeleted() && event->m_parentId == parentId && event->m_name == name)
            return event;
    }
    return nullptr;
}

// --- Messages -------------------------------------------------------------------------

CMessage* CDMEventList::OnMessage(CMessage& request)
{
    const uint16_t type = request.GetType();
    // Two ranges pass: the event messages up to 52 and the competitor messages 98 to 100. Type 60
    // lies between them and gets null.
    if (type < EVENT_ADD || (type > EVENT_UNSUBSCRIBE && (type < COMPETITOR_ADD || type > COMPETITOR_DELETE)))
        return nullptr;
    // Set here for all accepted types, because the add and modify handlers do not set it
    // themselves.
    m_modified = true;
    if (type == EVENT_ADD)
        return OnAddEvent(request);
    if (type == EVENT_MODIFY)
        return OnModifyEvent(request);
    // Reading the id here leaves the position just after it, which is where CDMEvent::OnMessage
    // goes on reading.
    uint32_t id = 0;
    request.Read(id);
    CDMEvent* event = request.IsReadFailed() ? nullptr : Find(id);
    return event != nullptr ? event->OnMessage(request) : nullptr;
}

CMessage* CDMEventList::OnAddEvent(CMessage& request)
{
    // The leading id of the request is skipped, as the list gives out the id itself.
    uint32_t unused = 0;
    request.Read(unused);
    // The smart pointer deletes the event when the request turns out too short; release below
    // hands it to the list.
    std::unique_ptr<CDMEvent> event(MakeEvent(true));
    event->Serialize(request, true);
    if (request.IsReadFailed())
        return nullptr;
    // Set after Serialize, so that no id from the request can remain.
    event->SetId(m_nextId);
    EventFields().FitValues(event->m_textLines);
    CDMEvent* added = event.release();
    AddEvent(added);
    // An event under a parent that does not exist would vanish at the next start: it is
    // deleted now, so that every client holds what the file will.
    if (added->m_parentId != CBaseEvent::kNone && !IsChainSound(added->m_parentId))
        MarkOrphan(*added);
    // Tested after the orphan check, which clears the active flag: an event without a sound parent
    // cannot switch off the one that is active.
    if (added->IsActive())
        SetActive(*added);
    (void)added->RemoveObject();
    auto* reply = new CMessage(EVENT_ADD, request);
    added->Serialize(*reply, false);
    m_manager.SendToOtherClients(*reply, request);
    return reply;
}

CMessage* CDMEventList::OnModifyEvent(CMessage& request)
{
    uint32_t id = 0;
    request.Read(id);
    CDMEvent* event = request.IsReadFailed() ? nullptr : Find(id);
    if (event == nullptr)
        return nullptr;
    // The state before the change is kept, because the steps below act on the difference and the
    // assignment overwrites it.
    const bool wasDeleted = event->IsDeleted();
    const bool wasActive = event->IsActive();
    const int setting = event->GetSport();
    // The request is read into a copy, so one that fails halfway leaves the event as it was.
    CBaseEvent read(*event);
    read.Serialize(request, true);
    if (request.IsReadFailed())
        return nullptr;
    // The competitor database is known by its id and holds the competitors kept between events:
    // it keeps its name, stays a root and is never deleted, whatever a client asks of it.
    if (id == kDatabaseId) {
        read.m_name = kDatabaseName;
        read.m_parentId = CBaseEvent::kNone;
        read.m_trackId = event->m_trackId;
        read.m_flags &= ~CBaseEvent::kFlagDeleted;
    }
    // Assigns just the CBaseEvent part; what CDMStoredObject holds for the event stays in place.
    static_cast<CBaseEvent&>(*event) = read;
    EventFields().FitValues(event->m_textLines);
    // A parent that does not exist, or a chain of parents that comes back to the event.
    if (!event->IsDeleted() && !IsChainSound(id))
        MarkOrphan(*event);
    // Covers a deletion asked for by the client as well as one by MarkOrphan. DeleteEvent takes
    // the sub-events along, and notify is false because the reply below already carries this
    // event's new state.
    if (!wasDeleted && event->IsDeleted()) {
        DeleteEvent(id, false);
        m_manager.WriteLog("eventdelete", Formatted("The event '%s' [0x%08X] is deleted", event->m_name, id), 100, id);
        (void)event->RemoveObject();
    }
    // Saving an event that was already active leaves the others alone.
    if (!wasActive && event->IsActive())
        SetActive(*event);
    // Built after the checks, so that all clients see the final flags and not those the client
    // asked for.
    auto* reply = new CMessage(EVENT_MODIFY, request);
    event->Serialize(*reply, false);
    m_manager.SendToOtherClients(*reply, request);
    // An event this change deletes takes its runs with it: it is no root of a current run.
    if ((wasDeleted || !event->IsDeleted()) && event->GetSport() != setting)
        m_manager.OnEventSettingChanged(*event);
    return reply;
}

void CDMEventList::DeleteEvent(uint32_t id, bool notify)
{
    // The database is refused here too, whichever caller asks.
    CDMEvent* event = Find(id);
    if (event == nullptr || id == kDatabaseId)
        return;
    // The flag has to be set before the recursion. If 3 and 4 name each other as parent, deleting
    // 3 reaches 4, which then finds 3 already deleted and stops.
    event->m_flags |= CBaseEvent::kFlagDeleted;
    m_modified = true;
    // A deleted event is left out of the file: its stored competitors would stay for good.
    (void)event->RemoveObject();
    if (notify)
        event->SendEventModified();
    // Sub-events already deleted are passed over: they went with their own deletion, and a
    // parent chain that loops ends here.
    std::vector<uint32_t> children;
    // The ids are collected first, so this walk is over before the recursion starts walks of its
    // own.
    CObjectMap<uint32_t, CDMEvent>::Position at;
    for (CDMEvent* child = m_events.GetFirst(at); child != nullptr; child = m_events.GetNext(at)) {
        // Roots carry kNone as their parent, so without the first test an id of kNone would match
        // them all.
        if (id != CBaseEvent::kNone && child->m_parentId == id && !child->IsDeleted())
            children.push_back(child->m_id);
    }
    // Sub-events are announced one by one, since no reply speaks for them.
    for (uint32_t child : children)
        DeleteEvent(child, true);
    // Runs and merges go after the recursion, so those of the sub-events are deleted before those
    // of their parent.
    m_manager.DeleteEventRuns(id);
    m_manager.DeleteEventMerges(id);
}

void CDMEventList::DeleteTrackEvents(uint32_t trackId)
{
    std::vector<uint32_t> ids;
    CObjectMap<uint32_t, CDMEvent>::Position at;
    for (CDMEvent* event = m_events.GetFirst(at); event != nullptr; event = m_events.GetNext(at)) {
        if (event->m_trackId == trackId && !event->IsDeleted())
            ids.push_back(event->m_id);
    }
    for (uint32_t id : ids) {
        // The state is tested again because an earlier turn may have deleted this event as a
        // sub-event. With 3 and 4 on the track and 4 under 3, deleting 3 takes 4 along, and 4 is
        // not announced twice.
        if (CDMEvent* event = Find(id); event != nullptr && !event->IsDeleted())
            DeleteEvent(id, true);
    }
}

// Expects the event's own flag to be set already and clears it on the others, so that one active
// event remains. The ones switched off are broadcast.
void CDMEventList::SetActive(CDMEvent& event)
{
    m_manager.WriteLog("eventactive", Formatted("The event '%s' [0x%08X] is set active", event.m_name, event.m_id), 100,
                       event.m_id);
    CObjectMap<uint32_t, CDMEvent>::Position at;
    for (CDMEvent* other = m_events.GetFirst(at); other != nullptr; other = m_events.GetNext(at)) {
        if (other == &event || !other->IsActive())
            continue;
        other->m_flags &= static_cast<uint8_t>(~CBaseEvent::kFlagActive);
        other->SendEventModified();
    }
}

// Walks from the event up to its root; the event itself has to exist and be undeleted too. With 3
// under 2 and 2 under the root 1, the third step returns true. In a list of three events a loop
// ends after four steps with false.
bool CDMEventList::IsChainSound(uint32_t id) const
{
    // A chain longer than the list loops.
    for (int steps = 0; steps <= m_events.GetCount(); ++steps) {
        const CDMEvent* event = Find(id);
        if (event == nullptr || event->IsDeleted())
            return false;
        if (event->m_parentId == CBaseEvent::kNone)
            return true;
        id = event->m_parentId;
    }
    return false;
}

// Sets the flags and logs, but sends nothing and leaves sub-events alone: both callers send the
// event afterwards, and OnModifyEvent follows up with DeleteEvent.
void CDMEventList::MarkOrphan(CDMEvent& event)
{
    char text[600];
    std::snprintf(text, sizeof text, "The event '%s' [0x%08X] has no parent event [0x%08X] and is deleted",
                  event.m_name.c_str(), static_cast<unsigned>(event.m_id), static_cast<unsigned>(event.m_parentId));
    m_manager.WriteLog("eventorphan", text, 50, event.m_id);
    event.m_flags |= CBaseEvent::kFlagDeleted;
    event.m_flags &= static_cast<uint8_t>(~CBaseEvent::kFlagActive);
}

void CDMEventList::MarkOrphans()
{
    // Another pass follows only when one has flagged an event, and flagged events are skipped, so
    // the loop ends. If 8 lies under a missing 7 and 9 under 8, both are flagged.
    for (bool changed = true; changed;) {
        changed = false;
        CObjectMap<uint32_t, CDMEvent>::Position at;
        for (CDMEvent* event = m_events.GetFirst(at); event != nullptr; event = m_events.GetNext(at)) {
            if (event->IsDeleted() || event->m_parentId == CBaseEvent::kNone || IsChainSound(event->m_parentId))
                continue;
            event->m_flags |= CBaseEvent::kFlagDeleted;
            changed = true;
        }
    }
}

// Deleted events are included, as their subscriptions may still stand.
void CDMEventList::RemoveClient(uint16_t moduleId, uint32_t kernelId, int64_t computerId)
{
    CObjectMap<uint32_t, CDMEvent>::Position at;
    for (CDMEvent* event = m_events.GetFirst(at); event != nullptr; event = m_events.GetNext(at))
        event->RemoveClient(moduleId, kernelId, computerId);
}

// --- Fields ---------------------------------------------------------------------------

void CDMEventList::OnFieldAdded()
{
    CObjectMap<uint32_t, CDMEvent>::Position at;
    // Deleted events get the value too, so that positions in all value lists keep matching the
    // field list.
    for (CDMEvent* event = m_events.GetFirst(at); event != nullptr; event = m_events.GetNext(at))
        event->AppendEventValue(std::string());
    m_modified = true;
}

void CDMEventList::OnFieldDeleted(int index)
{
    CObjectMap<uint32_t, CDMEvent>::Position at;
    for (CDMEvent* event = m_events.GetFirst(at); event != nullptr; event = m_events.GetNext(at))
        event->RemoveEventValue(index);
    m_modified = true;
}

// Concerns the competitors' texts, not the events' own values. The list's modified flag stays as
// it is, because an event with loaded competitors marks itself.
void CDMEventList::AddFieldValue(const std::string& text)
{
    CObjectMap<uint32_t, CDMEvent>::Position at;
    for (CDMEvent* event = m_events.GetFirst(at); event != nullptr; event = m_events.GetNext(at))
        event->AppendFieldValue(text);
}

// AddFieldValue and RemoveFieldValue reach only competitors in memory, so this has to run before
// them if stored competitors are to change as well. A failed load does not stop the others.
void CDMEventList::LoadForFieldChange()
{
    CObjectMap<uint32_t, CDMEvent>::Position at;
    for (CDMEvent* each = m_events.GetFirst(at); each != nullptr; each = m_events.GetNext(at))
        if (!each->IsDeleted())
            (void)each->LoadForChange();
}

void CDMEventList::RemoveFieldValue(int index)
{
    CObjectMap<uint32_t, CDMEvent>::Position at;
    for (CDMEvent* event = m_events.GetFirst(at); event != nullptr; event = m_events.GetNext(at))
        event->RemoveFieldValue(index);
}

void CDMEventList::WriteAll(CTTBuffer& buffer) const
{
    // The count includes deleted events and the database, and the loop writes exactly these, so a
    // reader can rely on it.
    buffer.Write(static_cast<uint32_t>(m_events.GetCount()));
    CObjectMap<uint32_t, CDMEvent>::Position at;
    for (CDMEvent* event = m_events.GetFirst(at); event != nullptr; event = m_events.GetNext(at))
        event->Serialize(buffer, false);
}

// --- Loading and saving ---------------------------------------------------------------

void CDMEventList::Load()
{
    const CConversionLogOnce conversionLog;
    CDMListFile::SReadOptions options;
    options.removeReadOnly = false;
    options.reportMissing = true;
    Expected<CDMListFile::SContent> content = m_file.Read(options);
    // Stays empty on success; any text in it leads to the log entry and the attempt at another
    // file below.
    std::string reason;
    if (content) {
        CTTBuffer& block = *content->block;
        uint32_t count = 0;
        block.Read(count);
        bool whole = CDMListFile::ReadCounted(block, count, [&](uint32_t) {
            std::unique_ptr<CDMEvent> event(MakeEvent(true));
            if (!event->Read(block, content->version, &EventFields()))
                return false;
            // The competitor database never comes from this file.
            if (event->m_id != kDatabaseId)
                AddEvent(event.release());
            return true;
        });
        // Only old files carry the database behind the events: version 0x02010000 is below the
        // limit and is read on, 0x02020000 is not.
        if (whole && content->version < kFirstSeparateDatabaseVersion && block.GetRemaining() > 0) {
            whole = ReadOldCompetitorDatabase(block, content->version);
            // Nothing of a database cut short is stored.
            if (!whole)
                AddEvent(MakeDatabase());
        }
        if (whole) {
            // Registered only after a complete read, so a damaged old file is never taken for
            // converted.
            if (content->fromOlder)
                m_file.ConvertOnNextWrite(
                    content->path, "datamanager",
                    "Old event data has been converted (version: " + FormatVersion(content->version) + ")");
            m_manager.WriteLog("datamanager", std::to_string(static_cast<int>(count)) + " events loaded", 100, 0);
        } else {
            reason = m_file.RefuseDamaged(*content);
        }
    } else {
        reason = content.error().text;
    }
    if (!reason.empty())
        m_manager.WriteLog("datamanager", kEventErrorText + reason, 100, 0);
    // Clear drops the events already read from the refused file. The inner Load also does the
    // remaining steps, hence the return.
    if (!reason.empty() && m_file.ReadCurrentInstead()) {
        Clear();
        Load();
        return;
    }
    // Comes after the events, because AddEvent has raised the next id while they were read.
    m_nextId = m_file.KeptNextId(m_nextId);
    // Comes after the list, so that a database from its own file replaces the one already there.
    LoadCompetitorDatabase();
    if (GetDatabase() == nullptr)
        AddEvent(MakeDatabase());
    m_modified = !m_file.IsKeepingUnread();
}

void CDMEventList::LoadCompetitorDatabase()
{
    CDMListFile::SReadOptions options;
    options.reportMissing = true;
    options.lowestVersion = kFirstDatabaseEventVersion;
    Expected<CDMListFile::SContent> content = m_databaseFile.Read(options);
    // A file that is not found is no error and is not logged; the database already in the list
    // stays.
    if (!content) {
        if (content.error().text != kLoadNotFound)
            m_manager.WriteLog("datamanager", kEventErrorText + content.error().text, 100, 0);
        return;
    }
    // Read into a new event, so a damaged file leaves the list's database untouched.
    std::unique_ptr<CDMEvent> database(MakeDatabase());
    CTTBuffer& block = *content->block;
    bool whole = database->Read(block, content->version, &EventFields());
    // Older records hold their competitors themselves.
    if (whole && content->version >= CDMEvent::kFirstRecordVersion) {
        // Read has put the file's id in place. The database id has to be back before the children
        // are taken over, as their container is made with it.
        database->SetId(kDatabaseId);
        database->TakeOverChildren();
        whole = database->GetCompetitors()->Load(block, content->version);
    }
    // Needed again for the older records, which skip the branch above.
    database->SetId(kDatabaseId);
    if (!whole) {
        m_manager.WriteLog("datamanager", kEventErrorText + m_databaseFile.RefuseDamaged(*content), 100, 0);
        return;
    }
    AddEvent(database.release());
    // The file is only remembered here. It is deleted by FinishConversions, whatever its version,
    // once its competitors are stored elsewhere; the empty text of a current file means no log
    // entry.
    m_takenOverPath = content->path;
    m_takenOverCategory = content->fromOlder ? "competitorsconvert" : "";
    m_takenOverText =
        content->fromOlder ? "CompetitorSetup.dat file converted from version: " + FormatVersion(content->version) : "";
    m_writtenSinceTakeOver = false;
}

// Load gets the value back through KeptNextId.
void CDMEventList::KeepNextId() { m_file.KeepNextId(m_nextId); }

void CDMEventList::Save(bool onlyIfModified)
{
    CObjectMap<uint32_t, CDMEvent>::Position at;
    // Deleted events are skipped, or their removed competitors could be stored again.
    for (CDMEvent* event = m_events.GetFirst(at); event != nullptr; event = m_events.GetNext(at))
        if (!event->IsDeleted())
            (void)event->SaveObject(onlyIfModified);
    // The flag changes only when SaveList reports success, and becomes true only while a
    // taken-over file is waiting.
    if (m_file.SaveList(m_events, onlyIfModified, m_modified, "events"))
        m_writtenSinceTakeOver = !m_takenOverPath.empty();
}

void CDMEventList::FinishConversions()
{
    const CDMEvent* database = GetDatabase();
    // The old file may hold the sole copy of the competitors. It stays until the list has been
    // written and the database no longer counts as modified, so a failed save can be tried again.
    if (m_takenOverPath.empty() || !m_writtenSinceTakeOver || database == nullptr || database->IsModified())
        return;
    DeleteFileUtf8(m_takenOverPath);
    if (!m_takenOverText.empty())
        m_manager.WriteLog(m_takenOverCategory, m_takenOverText, 100, 0);
    // With the path empty, further calls return at once.
    m_takenOverPath.clear();
}

}  // namespace ravelo
