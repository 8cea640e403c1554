/*
 * Feeds connected app clients with protobuf messages about events, the active event's track and
 * one followed run. Changes arrive through observer callbacks, are turned into bytes by a builder
 * and leave through Send; the change callbacks build nothing unless Building() holds. A new client
 * first waits in a queue until ProcessNewClient sends it the complete state. The run and the track
 * are held as plain pointers, which SetRun, FollowTrack and the SubjectGone callbacks keep up to
 * date.
 */
#include "Libraries/DistributionPage/AppFeed/ProtoBufFeed.h"

#include <algorithm>

#include "Libraries/DistributionPage/AppFeed/AnnouncementPBView.h"
#include "Libraries/DistributionPage/AppFeed/AppFeedLanguageTexts.h"
#include "Libraries/DistributionPage/AppFeed/EventPBView.h"
#include "Libraries/DistributionPage/AppFeed/FlagInfoPBView.h"
#include "Libraries/DistributionPage/AppFeed/LaptimesPBView.h"
#include "Libraries/DistributionPage/AppFeed/PassingPBView.h"
#include "Libraries/DistributionPage/AppFeed/ResultPBView.h"
#include "Libraries/DistributionPage/AppFeed/RunInfoPBView.h"
#include "Libraries/DistributionPage/AppFeed/RunPBView.h"
#include "Libraries/DistributionPage/AppFeed/SectionPBView.h"
#include "Libraries/DistributionPage/AppFeed/SectionTimePBView.h"
#include "Libraries/DistributionPage/AppFeed/TimelinePBView.h"
#include "Libraries/DistributionPage/AppFeed/TrackPBView.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/Data.h"
#include "framework/data/Run.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMDecoder.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "platform/Overrides.h"

namespace ravelo {

namespace {

constexpr int kLapViewKind = 1;
constexpr int kLapViewSortColumn = 8;
constexpr const char* kRunsView = "lgView_Runs";
constexpr const char* kResultsView = "lgView_Results";

CParameters EventViewParameters()
{
    CParameters parameters;
    parameters.SetString("OnlyEventRoot", "0");
    parameters.SetString("UseStandardizedLocale", "1");
    parameters.SetString("UseFullTransponderNumber", "1");
    return parameters;
}

// The run id is part of the parameters, so a run view serves one run; AttachRun asks for new views
// whenever the run changes.
CParameters RunViewParameters(uint32_t runId)
{
    CParameters parameters;
    parameters.SetString("UniqueID", std::to_string(runId));
    parameters.SetString("UseStandardizedLocale", "1");
    parameters.SetString("UseFullTransponderNumber", "1");
    parameters.SetString("DoNotShowDoublePositions", "1");
    return parameters;
}

}  // namespace

CProtoBufFeed::CProtoBufFeed(CRMComm* client, CDMComm* decoders) : m_client(client), m_decoders(decoders)
{
    m_tracker = std::make_unique<CompetitorTracker>(client);
    LinkObserver(static_cast<CEventsObserver*>(this), static_cast<CEventsSubject*>(client->GetData()));
    AttachComm(decoders);
    m_server = std::make_unique<CRISTCPServer>(client->GetModule(), kServerName, kMaxClients);
    m_server->AddObserver(this);
    m_eventViewNames = {TrackPBView::kViewName, EventPBView::kViewName, RunPBView::kViewName};
    m_runViewNames = {kResultsView, "lgView_EventSchedule", AnnouncementPBView::kViewName, RunInfoPBView::kViewName,
                      FlagInfoPBView::kViewName};
    // The builders must exist before SubscribeEventViews attaches the first view, because
    // OnViewOpened looks them up by view name and ignores a view that has none.
    m_builders.push_back(std::make_unique<TrackPBView>(client));
    m_builders.push_back(std::make_unique<EventPBView>(client));
    m_builders.push_back(std::make_unique<RunPBView>(client));
    m_builders.push_back(std::make_unique<RunInfoPBView>(client));
    m_builders.push_back(std::make_unique<FlagInfoPBView>(client));
    m_builders.push_back(std::make_unique<ResultPBView>(client));
    m_builders.push_back(std::make_unique<AnnouncementPBView>(client));
    SubscribeEventViews();
    FollowTrack(FindCurrentTrack());
    // The tracker sends through the server, so it starts only once the server exists.
    m_tracker->Start(m_server.get());
    m_clientCursor = m_clientEntries.end();
}

void CProtoBufFeed::SubjectGone(CPassingsSubject* subject)
{
    // The current run is being destroyed: nothing of it may be touched any more.
    if (m_run == nullptr || subject != static_cast<CPassingsSubject*>(m_run))
        return;
    // Cleared before the call so that ReleaseRun skips its unlinking from the run and lets go only
    // of the run's views and the lap view.
    m_run = nullptr;
    ReleaseRun();
}

void CProtoBufFeed::SubjectGone(CTimelinesSubject* subject)
{
    // Each of the track's subjects lets go of its observers as it goes, in either order: the
    // other one may be gone already and is not touched.
    if (m_track != nullptr && subject == static_cast<CTimelinesSubject*>(m_track))
        m_track = nullptr;
}

CProtoBufFeed::~CProtoBufFeed()
{
    // The tracker goes first because it holds a plain pointer to the server, which is destroyed
    // last. The builders stay until ReleaseRun is done, as it still disconnects them from the
    // run's views. The client must outlive the feed, since its data is used here.
    m_tracker.reset();
    UnlinkObserver(static_cast<CEventsObserver*>(this), static_cast<CEventsSubject*>(m_client->GetData()));
    for (CTTView* view : m_eventViews)
        DetachView(view);
    m_eventViews.clear();
    FollowTrack(nullptr);
    ReleaseRun();
    m_server->RemoveObserver(this);
    m_builders.clear();
    m_clientEntries.clear();
    m_server.reset();
}

void CProtoBufFeed::SubscribeEventViews()
{
    for (const std::string& name : m_eventViewNames) {
        CTTView* view = m_client->GetView(name, false, EventViewParameters(), 0);
        m_eventViews.push_back(view);
        AttachView(view);
    }
}

CBaseTrack* CProtoBufFeed::FindCurrentTrack()
{
    const CBaseEvent* event = GetActiveEvent(m_client);
    return event != nullptr ? m_client->GetTrack(event->m_trackId) : nullptr;
}

// Moves both track observers together, so timelines and sections always come from the same track.
// Null just stops following. The old track must still exist here; SubjectGone clears m_track when
// it does not.
void CProtoBufFeed::FollowTrack(CBaseTrack* track)
{
    if (m_track != nullptr) {
        UnlinkObserver(static_cast<CTimelinesObserver*>(this), static_cast<CTimelinesSubject*>(m_track));
        UnlinkObserver(static_cast<CSectionsObserver*>(this), static_cast<CSectionsSubject*>(m_track));
    }
    m_track = track;
    if (m_track != nullptr) {
        LinkObserver(static_cast<CTimelinesObserver*>(this), static_cast<CTimelinesSubject*>(m_track));
        LinkObserver(static_cast<CSectionsObserver*>(this), static_cast<CSectionsSubject*>(m_track));
    }
}

uint16_t CProtoBufFeed::ConfiguredPort() const { return platform::PortOverride(platform::kEnvAppFeedPort, kPort, 0); }

void CProtoBufFeed::Enable(bool enabled)
{
    m_enabled = enabled;
    if (enabled)
        m_server->Start(ConfiguredPort());
    else
        m_server->Stop();
    m_client->WriteLog(BasePBView::kLogCategory,
                       FormatText("%s %s", "ProtoBufFeed is", enabled ? "enabled" : "disabled"),
                       BasePBView::kLogPriorityError, 0);
    // Runs after m_enabled is set, as SetRun would otherwise refuse the run. A run kept from
    // before switching off is not attached a second time, and with no active run SetRun does
    // nothing.
    if (enabled && m_run == nullptr)
        SetRun(dynamic_cast<CRun*>(m_client->GetActiveRun()));
    m_tracker->SetEnabled(enabled);
}

// Null is ignored, so it does not stop the current run from being followed. Any other new run
// first releases the old one. While the feed is off the old run is released, but the new one is
// not attached.
void CProtoBufFeed::SetRun(CRun* run)
{
    if (run == nullptr || run == m_run)
        return;
    ReleaseRun();
    if (!m_enabled) {
        // Forgotten, so that enabling follows the data's active run instead of none.
        m_run = nullptr;
        return;
    }
    m_run = run;
    AttachRun();
    if (Building())
        SendRunSnapshot(nullptr);
}

// Undoes AttachRun but leaves m_run as it is; the callers set it before or after. Builders are
// disconnected before their view is detached, so none keeps pointing at a view the feed has let
// go. OnViewDeleted has already taken deleted views off the list, which is why the entries can be
// followed here.
void CProtoBufFeed::ReleaseRun()
{
    for (CTTView* view : m_runViews) {
        if (BasePBView* builder = FindBuilder(*view))
            builder->Connect(nullptr, nullptr);
        DetachView(view);
    }
    m_runViews.clear();
    if (m_run != nullptr) {
        CAnnouncementsObserver::DetachSubject(m_run);
        UnlinkObserver(static_cast<CPassingsObserver*>(this), static_cast<CPassingsSubject*>(m_run));
    }
    if (CRMLapView* held = HeldLapView())
        DetachLapView(held);
    m_lapView = nullptr;
}

// Searches by the stored run id because m_run may already be null when ReleaseRun asks. The held
// pointer is only compared, never followed, until the client confirms it.
CRMLapView* CProtoBufFeed::HeldLapView() const
{
    // The client drops its lap views when its data goes (the server went away) and tells
    // nobody: the view is used only while the client still files it.
    return m_lapView != nullptr && m_client->FindLapView(m_lapViewRunId) == m_lapView ? m_lapView : nullptr;
}

void CProtoBufFeed::OnViewDeleted(CTTView& view)
{
    // The client's views go with its data: a view held here is forgotten with its builder's
    // binding.
    if (BasePBView* builder = FindBuilder(view); builder != nullptr && builder->GetView() == &view)
        builder->Connect(nullptr, nullptr);
    std::erase(m_runViews, &view);
    std::erase(m_eventViews, &view);
}

// Links the observers before asking for passings, so that whatever the request brings in is
// reported to this feed. The run id is stored beside the lap view for HeldLapView.
void CProtoBufFeed::AttachRun()
{
    if (m_run == nullptr)
        return;
    CAnnouncementsObserver::AttachSubject(m_run);
    LinkObserver(static_cast<CPassingsObserver*>(this), static_cast<CPassingsSubject*>(m_run));
    m_lapView = m_client->GetLapView(m_run->m_id, kLapViewKind);
    m_lapViewRunId = m_run->m_id;
    if (m_lapView != nullptr) {
        AttachLapView(m_lapView);
        m_lapView->Sort(kLapViewSortColumn, true);
    }
    // An empty list counts as not loaded here: even a run marked as loaded is requested again when
    // it has no passings.
    if (m_run->ArePassingsLoaded() && m_run->GetPassingCount() > 0)
        Send(PassingPBView(m_decoders).BuildPassings(m_run), nullptr);
    else
        m_client->RequestRunPassings(m_run->m_id);
    for (const std::string& name : m_runViewNames) {
        CTTView* view = m_client->GetView(name, false, RunViewParameters(m_run->m_id), 0);
        // Results are sorted by position before the feed starts observing the view.
        if (name == kResultsView)
            view->SetSortColumn("lgHeader_Pos", 1);
        AttachView(view);
        m_runViews.push_back(view);
    }
}

// Guards the change callbacks: with no client connected, nothing is serialised for nobody. A
// client that joins later misses nothing, as ProcessNewClient sends the whole state.
bool CProtoBufFeed::Building() { return m_enabled && m_server->GetClientCount() > 0; }

// Empty bytes mean the builder had nothing to say, as LaptimesPBView does without a run. A null
// client means every client.
void CProtoBufFeed::Send(const std::vector<uint8_t>& bytes, CRISSocket* client)
{
    if (bytes.empty())
        return;
    if (client != nullptr)
        m_server->SendTo(bytes, client);
    else
        m_server->SendToAll(bytes);
}

// Uses HeldLapView and not m_lapView, as the client may have dropped the lap view unannounced; the
// lap message then has no rows.
void CProtoBufFeed::SendRunSnapshot(CRISSocket* client)
{
    Send(PassingPBView(m_decoders).BuildPassings(m_run), client);
    Send(LaptimesPBView().BuildLapTimes(m_run, HeldLapView()), client);
    Send(SectionTimePBView().BuildSectionTimes(m_run, HeldLapView()), client);
}

void CProtoBufFeed::SendTrackSnapshot(CBaseTrack* track, CRISSocket* client)
{
    if (track == nullptr)
        return;
    Send(TimelinePBView(m_decoders).BuildTimelines(*track, nullptr), client);
    Send(SectionPBView(m_decoders).BuildSections(*track, nullptr), client);
}

// Only queues the client; its snapshot is built when ProcessNewClient runs. The lock guards
// m_waiting, which all four queue methods share.
void CProtoBufFeed::OnNewClient(CRISSocket* client)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_waiting.push_back(client);
}

// Takes the client out of the queue so that ProcessNewClient cannot pick up one that has gone.
// During a snapshot this waits for the lock.
void CProtoBufFeed::OnClientRemoved(CRISSocket* client)
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::erase(m_waiting, client);
}

size_t CProtoBufFeed::GetWaitingClientCount()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_waiting.size();
}

// Serves the longest-waiting client only, so three waiting clients need three calls. The lock is
// held for the whole snapshot, which keeps OnClientRemoved from finishing halfway through. The
// mutex is not recursive: nothing called from here may come back into a method that takes it.
void CProtoBufFeed::ProcessNewClient()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_waiting.empty())
        return;
    CRISSocket* client = m_waiting.front();
    client->SetAcceptData(true);
    client->BeginSnapshot();
    for (const auto& builder : m_builders) {
        if (!builder->IsConnected())
            continue;
        // The new client has no earlier rows to build on, so the builder is switched to whole
        // tables for this one message and back again for the updates that follow.
        builder->SetChangedRowsOnly(false);
        std::vector<uint8_t> bytes = builder->Build();
        builder->SetChangedRowsOnly(true);
        Send(bytes, client);
    }
    m_tracker->SendAll(client);
    SendTrackSnapshot(m_track, client);
    if (m_run != nullptr)
        SendRunSnapshot(client);
    client->EndSnapshot();
    m_waiting.erase(m_waiting.begin());
    // Comes last, once the snapshot is closed and the client has left the queue.
    client->SetReady(true);
}

BasePBView* CProtoBufFeed::FindBuilder(const CTTView& view)
{
    for (const auto& builder : m_builders)
        if (builder->GetName() == view.GetName())
            return builder.get();
    return nullptr;
}

void CProtoBufFeed::OnViewOpened(CTTView& view)
{
    if (BasePBView* builder = FindBuilder(view))
        builder->Connect(&view, m_run);
}

void CProtoBufFeed::OnViewUpdate(int code, CTTView& view)
{
    // Stands before the Building() check on purpose: that is false while no client is connected,
    // so behind it the server would never be told to accept the first one. The flag makes this
    // happen once only.
    if (!m_runsViewSeen && view.GetName() == kRunsView) {
        m_server->SetAccepting(true);
        m_runsViewSeen = true;
    }
    if (!Building())
        return;
    BasePBView* builder = FindBuilder(view);
    if (builder == nullptr)
        return;
    Send(code == CTTView::kNotifyRowsRemoved ? builder->BuildDelete() : builder->Build(), nullptr);
}

// Whatever the action, a changed track is followed, but only actions 1 and 2 also send it. If the
// active event is gone the track is null and nothing is sent.
void CProtoBufFeed::Update(int action, CBaseEvent*, int, int)
{
    CBaseTrack* track = FindCurrentTrack();
    if (track == m_track)
        return;
    FollowTrack(track);
    if (Building() && (action == 1 || action == 2))
        SendTrackSnapshot(track, nullptr);
}

void CProtoBufFeed::Update(int, CBaseTimeline* timeline, int, int, CTimelinesSubject* subject)
{
    if (!Building() || subject == nullptr)
        return;
    // The cast relies on FollowTrack, which links this observer only to the timeline subject of a
    // track; the section update below relies on the same.
    Send(TimelinePBView(m_decoders).BuildTimelines(*static_cast<CBaseTrack*>(subject), timeline), nullptr);
}

void CProtoBufFeed::Update(int, CBaseSection* section, int, int, CSectionsSubject* subject)
{
    if (!Building() || subject == nullptr)
        return;
    Send(SectionPBView(m_decoders).BuildSections(*static_cast<CBaseTrack*>(subject), section), nullptr);
}

void CProtoBufFeed::OnDecoderChanged(CDMDecoder* decoder)
{
    if (!Building() || m_track == nullptr || decoder == nullptr)
        return;
    // A decoder change goes out as an update of the timeline it belongs to; a decoder whose
    // timeline is not on the followed track is ignored.
    if (CBaseTimeline* timeline = m_track->GetTimeline(decoder->m_timelineId))
        Send(TimelinePBView(m_decoders).BuildTimelines(*m_track, timeline), nullptr);
}

void CProtoBufFeed::Update(int action, CObjectVector<CBasePassing>* passings, int, int)
{
    // Switched off, the run stays followed for when the feed is switched on again, but nothing
    // is built: the server is stopped and nobody reads.
    if (!Building())
        return;
    // Action 0 resends every passing of the run and ignores the list; any other action sends just
    // the passings it was given, or nothing for a null list.
    if (action == 0)
        Send(PassingPBView(m_decoders).BuildPassings(m_run), nullptr);
    else if (passings != nullptr)
        Send(PassingPBView(m_decoders).BuildPassing(*passings, m_run), nullptr);
}

void CProtoBufFeed::OnLapViewLoaded(CRMLapView& view)
{
    if (Building())
        Send(LaptimesPBView().BuildLapTimes(m_run, &view), nullptr);
}

void CProtoBufFeed::OnRowsAdded(CRMLapView&, const std::vector<CRMLapViewRow*>& rows)
{
    if (Building())
        Send(LaptimesPBView().BuildLapTime(m_run, rows), nullptr);
}

// Sends the same kind of message as for added rows, holding only the changed ones.
void CProtoBufFeed::OnRowsChanged(CRMLapView&, const std::vector<CRMLapViewRow*>& rows)
{
    if (Building())
        Send(LaptimesPBView().BuildLapTime(m_run, rows), nullptr);
}

void CProtoBufFeed::OnSectionResultAdded(CRMLapView&, const CRMSectionResult& result)
{
    if (Building())
        Send(SectionTimePBView().BuildSectionTime(m_run, result), nullptr);
}

void CProtoBufFeed::OnSectionResultsLoaded(CRMLapView& view)
{
    if (Building())
        Send(SectionTimePBView().BuildSectionTimes(m_run, &view), nullptr);
}

// The number of connections takes precedence: three clients give the connections label followed by
// 3, and only without clients does the text show enabled or disabled.
std::string CProtoBufFeed::GetStatusText()
{
    const size_t clients = m_server->GetClientCount();
    if (clients > 0) {
        m_statusText =
            FormatText("%s %d", TranslateAppFeedText("lgLabel_Connections").c_str(), static_cast<int>(clients));
    } else {
        m_statusText = TranslateAppFeedText("lgLabel_Status") + ": " +
                       TranslateAppFeedText(m_enabled ? "lgLabel_Enabled" : "lgLabel_Disabled");
    }
    return m_statusText;
}

uint16_t CProtoBufFeed::GetPort() const
{
    return m_server->IsListening() ? m_server->GetListeningPort() : m_server->GetPort();
}

// Rebuilds the list that GetFirstClient, GetNextClient and FindClient read. Entries handed out
// earlier are destroyed, so callers must not keep them across a refresh.
void CProtoBufFeed::RefreshClientList()
{
    m_clientEntries.clear();
    for (SocketHandle handle : m_server->GetSocketHandles()) {
        const auto key = static_cast<uint32_t>(handle);
        const std::optional<uint32_t> address = m_server->FindSocketAddress(handle);
        // A socket whose address can no longer be found is left out. Keys are the low 32 bits of
        // the handle; if two handles share them, the first is kept.
        if (!address || m_clientEntries.count(key) != 0)
            continue;
        auto entry = std::make_unique<QueueInfo_t>();
        entry->handle = key;
        entry->key = key;
        entry->address = *address;
        m_clientEntries.emplace(key, std::move(entry));
    }
    // Clearing the map made the old cursor invalid. At the end position GetNextClient returns null
    // until GetFirstClient starts a new walk.
    m_clientCursor = m_clientEntries.end();
}

CProtoBufFeed::QueueInfo_t* CProtoBufFeed::GetFirstClient()
{
    m_clientCursor = m_clientEntries.begin();
    return GetNextClient();
}

CProtoBufFeed::QueueInfo_t* CProtoBufFeed::GetNextClient()
{
    if (m_clientCursor == m_clientEntries.end())
        return nullptr;
    // The cursor moves on before the entry is returned, so the next call continues behind it. The
    // map keeps ownership.
    return (m_clientCursor++)->second.get();
}

CProtoBufFeed::QueueInfo_t* CProtoBufFeed::FindClient(uint32_t handle)
{
    const auto it = m_clientEntries.find(handle);
    return it != m_clientEntries.end() ? it->second.get() : nullptr;
}

}  // namespace ravelo
