/*
 * Keeps a set of competitor lists connected for the active event and run, and sends their changes
 * to the linked apps. Event and run notifications add or drop entries; each entry pairs a list id
 * with its view and, once that view has opened, a builder. View updates then go through the
 * builder to the server, and SendAll gives a single client the full lists. The entries, the held
 * active event id and the restart flag are shared by all these paths. Start must come first, as it
 * supplies the server and links the observers.
 */
#include "Libraries/DistributionPage/AppFeed/CompetitorTracker.h"

#include <string>

#include "Libraries/DistributionPage/RISTCPServer.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/data/Data.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"

namespace ravelo {

namespace {

// The action codes both Update methods compare against. The reload code counts only together with
// a null run.
constexpr int kAdded = 1;
constexpr int kChanged = 2;
constexpr int kRemoved = 3;
constexpr int kReloaded = 0;

}  // namespace

// Deleted events and the template are passed over even when marked active. The walk uses the
// client's own event cursor, so do not call this inside another event walk.
CBaseEvent* GetActiveEvent(CRMComm* client)
{
    if (client == nullptr)
        return nullptr;
    for (CBaseEvent* event = client->GetFirstEvent(); event != nullptr; event = client->GetNextEvent()) {
        if (event->IsDeleted() || event->m_name == CBaseEvent::kTemplateName)
            continue;
        if (event->IsActive())
            return event;
    }
    return nullptr;
}

CompetitorTracker::CompetitorTracker(CRMComm* client) : m_client(client) {}

// Observers are unlinked first, so no notification can add entries while the lists are being taken
// down. The client must still exist here.
CompetitorTracker::~CompetitorTracker()
{
    if (CData* data = m_client->GetData()) {
        UnlinkObserver(static_cast<CRunsObserver*>(this), static_cast<CRunsSubject*>(data));
        UnlinkObserver(static_cast<CEventsObserver*>(this), static_cast<CEventsSubject*>(data));
    }
    DisconnectCompetitorViews(false, false);
}

void CompetitorTracker::Start(CRISTCPServer* server)
{
    // The server is stored and the lists connected before the observers are linked, so the first
    // notification already finds the held active event id to compare with.
    m_server = server;
    ConnectStartLists();
    if (CData* data = m_client->GetData()) {
        LinkObserver(static_cast<CEventsObserver*>(this), static_cast<CEventsSubject*>(data));
        LinkObserver(static_cast<CRunsObserver*>(this), static_cast<CRunsSubject*>(data));
    }
}

// Can be called repeatedly: ids that already have an entry are left as they are, which the restart
// and reload paths depend on.
void CompetitorTracker::ConnectStartLists()
{
    ConnectCompetitorView(kAllCompetitors);
    if (CBaseRun* run = m_client->GetActiveRun())
        ConnectCompetitorView(run->m_id);
    const CBaseEvent* active = GetActiveEvent(m_client);
    m_activeEventId = active != nullptr ? active->m_id : kNoActiveEvent;
    if (active != nullptr)
        ConnectActiveEventViews();
}

void CompetitorTracker::RestartIfNewData()
{
    // Only once a new data set comes: the clearing of the old one notifies too.
    const CData* data = m_client->GetData();
    if (!m_restartPending || data == nullptr || !data->IsFollowing() || !data->IsSubscribed())
        return;
    // The set comes object by object: until its active event is there, each notification looks again.
    ConnectStartLists();
    // Stays pending while no active event is found, so the next event or run notification tries
    // again.
    m_restartPending = m_activeEventId == kNoActiveEvent;
}

// Only the id is held between calls, so the event is looked up afresh and no pointer to a replaced
// event is kept.
CBaseEvent* CompetitorTracker::GetHeldActiveEvent() const
{
    return m_activeEventId != kNoActiveEvent ? m_client->GetEvent(m_activeEventId) : nullptr;
}

CompetitorTracker::SEntry* CompetitorTracker::FindEntry(uint32_t id)
{
    for (const auto& entry : m_entries)
        if (entry->id == id)
            return entry.get();
    return nullptr;
}

CompetitorTracker::SEntry* CompetitorTracker::FindEntryOf(const CTTView& view)
{
    for (const auto& entry : m_entries)
        if (entry->view == &view)
            return entry.get();
    return nullptr;
}

void CompetitorTracker::ConnectCompetitorView(uint32_t id)
{
    if (FindEntry(id) != nullptr) {
        DebugPrint("\t\tCompetitorTracker::ConnectCompetitorView() --> id: 0x%X already added\r\n", id);
        return;
    }
    CParameters parameters;
    // The id travels as decimal text: run id 0x40000005 becomes "1073741829", which the builder
    // reads back to tell a run's list from an event's.
    parameters.SetString("UniqueID", std::to_string(id));
    parameters.SetString("UseStandardizedLocale", "1");
    parameters.SetString("UseFullTransponderNumber", "1");
    CTTView* view = m_client->GetView(CompetitorPBView::kViewName, true, parameters, 0);
    if (view == nullptr)
        return;
    // The entry goes in before the view is attached, because OnViewOpened ignores a view that has
    // no entry. The builder stays null until then.
    m_entries.push_back(std::make_unique<SEntry>(SEntry{id, view, nullptr}));
    AttachView(view);
    DebugPrint("\t\tCompetitorTracker::ConnectCompetitorView() --> id: 0x%X added\r\n", id);
}

void CompetitorTracker::RemoveEntry(size_t index)
{
    // Taken out of the list before the view is detached, so a callback during the detach no longer
    // finds it; the builder lives until the end of this method.
    std::unique_ptr<SEntry> entry = std::move(m_entries[index]);
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(index));
    DetachView(entry->view);
}

void CompetitorTracker::DisconnectCompetitorView(uint32_t id)
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i]->id == id) {
            RemoveEntry(i);
            return;
        }
}

// With both flags false every entry goes. An active run is kept because it is followed whether or
// not it belongs to the active event.
void CompetitorTracker::DisconnectCompetitorViews(bool keepAllCompetitors, bool keepActiveRuns)
{
    for (size_t i = 0; i < m_entries.size();) {
        const uint32_t id = m_entries[i]->id;
        bool keep = keepAllCompetitors && id == kAllCompetitors;
        if (!keep && keepActiveRuns && (id & CRMComm::kRunBit) != 0) {
            const CBaseRun* run = m_client->GetRun(id);
            keep = run != nullptr && run->IsActive();
        }
        // The index moves on only for a kept entry, since a removal shifts the next one into the
        // same place.
        if (keep)
            ++i;
        else
            RemoveEntry(i);
    }
}

void CompetitorTracker::ConnectActiveEventViews()
{
    // Collected first: connecting may reach the data, whose run walk shares one cursor.
    std::vector<CBaseRun*> runs;
    for (CBaseRun* run = m_client->GetFirstRun(); run != nullptr; run = m_client->GetNextRun())
        runs.push_back(run);
    for (CBaseRun* run : runs) {
        if (run->IsDeleted() || run->GetEvent() == nullptr || m_activeEventId == kNoActiveEvent)
            continue;
        const CBaseEvent* root = m_client->GetRootEvent(run->GetEvent());
        if (root == nullptr || root->m_id != m_activeEventId)
            continue;
        // Several runs can share one event; the repeated connect then finds the entry and does
        // nothing. An active run is left out here because ConnectStartLists and the run updates
        // connect it.
        ConnectCompetitorView(run->GetEvent()->m_id);
        if (!run->IsActive())
            ConnectCompetitorView(run->m_id);
    }
}

// Compares root events, so a run's event nested below the active event counts as part of it.
bool CompetitorTracker::IsInActiveEvent(CBaseEvent* event)
{
    if (m_activeEventId == kNoActiveEvent || event == nullptr)
        return false;
    const CBaseEvent* root = m_client->GetRootEvent(event);
    return root != nullptr && root->m_id == m_activeEventId;
}

// Must run before the list is disconnected: the builder that writes the notice goes with the
// entry.
void CompetitorTracker::SendDeleteCompetitors(uint32_t id)
{
    SEntry* entry = FindEntry(id);
    if (entry == nullptr || entry->builder == nullptr || !m_enabled)
        return;
    entry->builder->SetDeleteAll();
    std::vector<uint8_t> bytes = entry->builder->BuildDelete();
    if (m_server != nullptr && !bytes.empty())
        m_server->SendToAll(bytes);
}

void CompetitorTracker::Update(int action, CBaseEvent* event, int, int)
{
    // Before the null check, so that a notification without an event can also trigger the restart.
    RestartIfNewData();
    if (event == nullptr)
        return;
    CBaseEvent* active = GetActiveEvent(m_client);
    if (active == nullptr) {
        DebugPrint("\t\tCompetitorTracker::OnNotify() --> No active event\r\n");
        DisconnectCompetitorViews(true, true);
        m_activeEventId = kNoActiveEvent;
        return;
    }
    if (active->m_id != m_activeEventId) {
        // Stored before the lists are connected, because ConnectActiveEventViews selects runs by
        // this id.
        m_activeEventId = active->m_id;
        DebugPrint("\t\tCompetitorTracker::OnNotify() --> Active event id: 0x%X, name %s\r\n", active->m_id,
                   active->m_name.c_str());
        DisconnectCompetitorViews(true, true);
        ConnectActiveEventViews();
        return;
    }
    const CBaseEvent* root = m_client->GetRootEvent(event);
    if (root == nullptr || root->m_id != m_activeEventId)
        return;
    if (action == kAdded) {
        ConnectCompetitorView(event->m_id);
    } else if (action == kRemoved) {
        SendDeleteCompetitors(event->m_id);
        DisconnectCompetitorView(event->m_id);
    }
}

void CompetitorTracker::Update(int action, CBaseRun* run, int, int)
{
    RestartIfNewData();
    // The runs of a new data set are in: the active run's and the active event's lists again.
    if (run == nullptr && action == kReloaded && m_server != nullptr)
        ConnectStartLists();
    if (run == nullptr)
        return;
    const uint32_t id = run->m_id;
    if (action == kAdded) {
        if (IsInActiveEvent(run->GetEvent()) || run->IsActive())
            ConnectCompetitorView(id);
    } else if (action == kRemoved) {
        SendDeleteCompetitors(id);
        DisconnectCompetitorView(id);
    } else if (action == kChanged) {
        // An active run is followed even outside the active event. Once it is no longer active,
        // its list is dropped unless its event belongs to the active one.
        if (run->IsActive()) {
            if (FindEntry(id) == nullptr)
                ConnectCompetitorView(id);
        } else if (FindEntry(id) != nullptr && !IsInActiveEvent(run->GetEvent())) {
            DisconnectCompetitorView(id);
        }
    }
}

void CompetitorTracker::OnViewDeleted(CTTView& view)
{
    // The client's views go with its data: the list is no longer followed, and the next data set
    // is followed again as at the start.
    std::erase_if(m_entries, [&](const auto& entry) { return entry->view == &view; });
    if (m_entries.empty() && m_server != nullptr) {
        m_restartPending = true;
        m_activeEventId = kNoActiveEvent;
    }
}

void CompetitorTracker::OnViewOpened(CTTView& view)
{
    SEntry* entry = FindEntryOf(view);
    if (entry == nullptr || entry->builder != nullptr)
        return;
    // An id that is neither a run nor an event gets no builder, so its entry stays but sends
    // nothing.
    if (m_client->GetRun(entry->id) == nullptr && m_client->GetEvent(entry->id) == nullptr)
        return;
    entry->builder = std::make_unique<CompetitorPBView>(m_client);
    // No run is needed, since the competitor messages do not use run or track data.
    entry->builder->Connect(&view, nullptr);
}

void CompetitorTracker::OnViewUpdate(int code, CTTView& view)
{
    SEntry* entry = FindEntryOf(view);
    // An app that links later gets the lists whole in its snapshot.
    if (entry == nullptr || entry->builder == nullptr || m_server == nullptr || !m_enabled ||
        m_server->GetClientCount() == 0)
        return;
    DebugPrint("\t\tCompetitorTracker::OnNotifyData() --> nType = %d, UniqueId: 0x%X\r\n", code, entry->id);
    // The builder is in changed-rows mode here, so an update carries only the rows of the latest
    // change, and a removal only their ids.
    std::vector<uint8_t> bytes =
        code == CTTView::kNotifyRowsRemoved ? entry->builder->BuildDelete() : entry->builder->Build();
    if (!bytes.empty())
        m_server->SendToAll(bytes);
}

void CompetitorTracker::SendAll(CRISSocket* client)
{
    if (m_server == nullptr)
        return;
    for (const auto& entry : m_entries) {
        if (entry->builder == nullptr || !entry->builder->IsConnected())
            continue;
        // A new client needs every row, so the builder is switched for this one build. It must be
        // switched back, or later updates would send whole lists to all clients.
        entry->builder->SetChangedRowsOnly(false);
        std::vector<uint8_t> bytes = entry->builder->Build();
        entry->builder->SetChangedRowsOnly(true);
        if (!bytes.empty())
            m_server->SendTo(bytes, client);
    }
}

}  // namespace ravelo
