/*
 * Keeps a result-side copy of the data manager's store up to date and serves it to subscribed
 * clients. Messages enter through HandleMessage, which sorts them by source module: the data
 * manager's feed the store, whose callbacks and observers relay changes out through Broadcast,
 * while client messages go through a table of type ranges to a handler or on to the data manager.
 * OnInitialize has to come first, because HandleMessage drops what arrives before the store
 * exists. Until the loaded flag is set, client messages that are neither subscriptions nor
 * requests are queued and then replayed in order.
 */
#include "server/results/ResultManager.h"

#include <cstdio>
#include <vector>

#include "framework/data/BaseChampionship.h"
#include "framework/data/BaseRange.h"
#include "framework/data/BaseTxTranslation.h"
#include "framework/data/Data.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Package.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMRecords.h"
#include "platform/Overrides.h"
#include "server/ClientList.h"
#include "server/views/ViewGenerator.h"

namespace ravelo {

namespace {

// The lap view types are routed by two entries, 0x8000 to 0x8002 and 0x8004 alone; 0x8003 falls
// outside both.
constexpr uint16_t kLapViewFirst = 0x8000;
constexpr uint16_t kLapViewLast = 0x8002;
constexpr uint16_t kLapViewClose = 0x8004;
constexpr uint16_t kSectionResults = 0x8007;
constexpr uint16_t kViewFirst = 0x8020;
constexpr uint16_t kViewLast = 0x8022;
constexpr uint16_t kRecalculateAll = 0x8028;
constexpr uint16_t kDeleteAllViews = 0x8029;
constexpr uint32_t kStartFinishKind = 1;

// A change of this setting is not only relayed: Update also deletes the views and makes the
// clients load again.
constexpr const char* kTransponderUsageMode = "TransponderUsageModeKey";
// Spelled as the settings are stored.
constexpr const char* kSignalThresholds[] = {"hit_normal",      "hit_low",      "hit_critical",
                                             "strength_normal", "strength_low", "strenght_critical"};

// Without a package the current directory takes the place of the shared folder, so the default
// constructor works in both cases.
std::string SharedFolder()
{
    return g_pPackage != nullptr ? g_pPackage->GetFolder(CPackage::kFolderSharedData) : std::string("./");
}

std::string HostName() { return g_pPackage != nullptr ? g_pPackage->GetHostName() : std::string(); }

// Both ends are inclusive, and a single type has first equal to last. Dispatch takes the first
// entry that matches, so an overlapping range would hide a later one.
struct SRoute {
    uint16_t first;
    uint16_t last;
    CMessage* (CResultManager::*handler)(CMessage&);
};

// clang-format off
constexpr SRoute kRoutes[] = {
    {DATA_SUBSCRIBE, DATA_SUBSCRIBE, &CResultManager::OnSubscribe},
    {DATA_FULL_SET, DATA_FULL_SET, &CResultManager::OnFullDataRequest},
    {EVENT_SUBSCRIBE, EVENT_UNSUBSCRIBE, &CResultManager::OnEventSubscription},
    {RUN_SUBSCRIBE, RUN_UNSUBSCRIBE, &CResultManager::OnRunSubscription},
    {MERGE_SUBSCRIBE, MERGE_UNSUBSCRIBE, &CResultManager::OnMergeSubscription},
    {PASSINGS, PASSINGS_ADDED, &CResultManager::OnPassingMessage},
    {PASSINGS_RELEASE, PASSINGS_RELEASE, &CResultManager::OnPassingMessage},
    {kLapViewFirst, kLapViewLast, &CResultManager::OnLapViewMessage},
    {kLapViewClose, kLapViewClose, &CResultManager::OnLapViewMessage},
    {kSectionResults, kSectionResults, &CResultManager::OnSectionResultsRequest},
    {kViewFirst, kViewLast, &CResultManager::OnViewMessage},
    {kRecalculateAll, kRecalculateAll, &CResultManager::OnRecalculateAll},
    {kDeleteAllViews, kDeleteAllViews, &CResultManager::OnDeleteAllViews},
};
// clang-format on

template <class TObject, class TFirst, class TNext>
uint32_t CountOf(TFirst first, TNext next)
{
    // The count comes from a full walk that moves the store's cursor to the end. Call it before a
    // walk over the same kind of object, not inside one.
    uint32_t count = 0;
    for (TObject* o = first(); o != nullptr; o = next())
        ++count;
    return count;
}

}  // namespace

// --- Registration -------------------------------------------------------------------

CBaseModule* CreateResultManagerModule() { return new CResultManager(); }

ModuleDescriptor GetResultManagerModule()
{
    ModuleDescriptor descriptor;
    descriptor.moduleId = CResultManager::kModuleId;
    // The size limit cuts a longer name and keeps the terminating zero within the field.
    std::snprintf(descriptor.name, sizeof descriptor.name, "%s", "Result Manager");
    // Its own thread: the requests for children wait on it.
    descriptor.threadFlag = 0;
    descriptor.factory = &CreateResultManagerModule;
    return descriptor;
}

// --- Construction and start -----------------------------------------------------------

CResultManager::CResultManager() : CResultManager(SharedFolder()) {}

// The client lists exist from here on and are used without a null check. The store, the views and
// the other parts stay null until OnInitialize, which is why the methods test those pointers.
CResultManager::CResultManager(const std::string& sharedFolder)
    : m_sharedFolder(sharedFolder),
      m_mainClients(std::make_unique<CClientList>(this)),
      m_dataOnlyClients(std::make_unique<CClientList>(this))
{
}

// The order is written out because the members' own order would delete the action table before the
// store, whose result tables were given a plain pointer to it in OnRunAdded. The view generator
// goes before the practice table, and that before the decoder client and the store, since each was
// built with pointers to the later ones.
CResultManager::~CResultManager()
{
    m_runningHold.reset();
    m_views.reset();
    m_practice.reset();
    if (m_decoderManager != nullptr)
        DetachComm(m_decoderManager.get());
    m_decoderManager.reset();
    m_dataComm.reset();
    m_matrix.reset();
}

CData* CResultManager::GetData() const { return m_dataComm != nullptr ? m_dataComm->GetData() : nullptr; }

void CResultManager::OnInitialize()
{
    RAVELO_CHECK_THREAD(m_thread);
    m_dataComm = std::make_unique<CRMDataComm>(this, this);
    CData* data = m_dataComm->GetData();
    data->Open(kDataModule, CData::kDataManagerValue, 1);
    // The tables read passings from their runs' lists; a second copy of each in the store's
    // list would double what a followed run costs.
    data->LeaveOwnPassingsToRuns();
    data->CTxTranslationsSubject::AddObserver(this);
    data->CChampionshipsSubject::AddObserver(this);
    data->CSettingSubject::AddObserver(this);
    // Created before this method returns to the message loop, because OnRunAdded hands each new
    // result table whatever pointer is held at that moment.
    m_matrix = std::make_unique<CTheMatrix>();
    // The table in memory serves even when it cannot be written back.
    if (Expected<void> loaded = m_matrix->Load(m_sharedFolder); !loaded)
        WriteLog("resultmanager", "The action table is not saved: " + loaded.error().text, 10, 0);
    m_decoderManager = std::make_unique<CDMComm>(this);
    AttachComm(m_decoderManager.get());
    // Takes plain pointers to the decoder client and the store, so both must exist by now. The
    // view generator in turn takes the practice table, which fixes the order of these lines.
    m_practice = std::make_unique<CPracticeTable>(this, m_decoderManager.get(), data, m_sharedFolder);
    m_views = std::make_unique<CViewGenerator>(*this, *data, m_practice.get());
    m_runningHold = std::make_unique<CRunningTableHold>();
    // The timer service's shortest period.
    constexpr uint32_t kMinimumTimerMs = 100;
    RegisterTimer(platform::PeriodOverride(platform::kEnvResultTimerMs, kTimerPeriodMs, kMinimumTimerMs));
}

// --- Clients ---------------------------------------------------------------------------

void CResultManager::Broadcast(const CMessage& message, bool mainOnly)
{
    m_mainClients->SendToClients(message, 0, 0, 0);
    if (!mainOnly)
        m_dataOnlyClients->SendToClients(message, 0, 0, 0);
}

void CResultManager::SendToClients(CMessage* msg, bool mainOnly)
{
    // Ownership is taken before anything else, so the message is deleted on every way out. A null
    // message is ignored.
    std::unique_ptr<CMessage> owned(msg);
    if (owned != nullptr)
        Broadcast(*owned, mainOnly);
}

void CResultManager::ResetClients()
{
    // The notice has to go out before the lists are emptied, since afterwards nobody would be left
    // to address. Clients get no further relays until they subscribe again.
    const CMessage reset(DATA_RELOAD, 0, 0, 0);
    m_mainClients->SendToClients(reset, 0, 0, 0);
    m_mainClients->RemoveAll();
    m_dataOnlyClients->SendToClients(reset, 0, 0, 0);
    m_dataOnlyClients->RemoveAll();
    DeleteAllViews();
}

void CResultManager::DeleteAllViews()
{
    if (m_views != nullptr)
        m_views->DeleteAllViews();
}

void CResultManager::OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active)
{
    RAVELO_CHECK_THREAD(m_thread);
    // The store and the decoder client hear of arrivals and departures alike; everything after the
    // check of active concerns departures only.
    if (CData* data = GetData())
        data->OnModuleChanged(moduleId, kernelId, computerId, static_cast<int>(active));
    if (m_decoderManager != nullptr)
        m_decoderManager->OnModuleChanged(moduleId, kernelId, computerId, active);
    if (active != 0)
        return;
    // The reload notice is sent only to an address that was really in a list, so the departure of
    // a module that never subscribed causes no message.
    for (CClientList* list : {m_mainClients.get(), m_dataOnlyClients.get()}) {
        if (list->RemoveClientByAddress(moduleId, kernelId, computerId, 0, 0, 0) != 0)
            SendMessage(new CMessage(DATA_RELOAD, moduleId, kernelId, computerId));
    }
    if (m_views != nullptr)
        m_views->RemoveClient(moduleId, kernelId, computerId, -1);
    CData* data = GetData();
    if (data == nullptr)
        return;
    // Collected first: a departure may end a subscription, which must not move the store's
    // cursors under the walk.
    std::vector<CRMEvent*> events;
    for (CBaseEvent* event = data->GetFirstEvent(); event != nullptr; event = data->GetNextEvent())
        if (auto* held = dynamic_cast<CRMEvent*>(event))
            events.push_back(held);
    for (CRMEvent* event : events)
        event->RemoveClient(moduleId, kernelId, computerId);
    std::vector<CRMMerge*> merges;
    for (CBaseMerge* merge = data->GetFirstMerge(); merge != nullptr; merge = data->GetNextMerge())
        if (auto* held = dynamic_cast<CRMMerge*>(merge))
            merges.push_back(held);
    for (CRMMerge* merge : merges)
        merge->RemoveClient(moduleId, kernelId, computerId);
    // Lap view clients and the run's subscribers are removed by separate calls, and a departed
    // client may have been both.
    ForEachResultTable([&](CResultTable& table) {
        table.RemoveLapViewClient(moduleId, kernelId, computerId);
        table.RemoveClient(moduleId, kernelId, computerId);
    });
}

void CResultManager::OnTimer()
{
    RAVELO_CHECK_THREAD(m_thread);
    // The hold follows nothing before the data is loaded. Later it is called on every tick, also
    // with null when there is no active run, so it sees each change of the active run.
    if (m_runningHold != nullptr && m_dataLoaded != 0)
        m_runningHold->Follow(ActiveResultTable());
    ForEachResultTable([](CResultTable& table) { table.OnTimerStep(); });
    if (m_practice != nullptr)
        m_practice->OnTimer();
    if (CData* data = GetData())
        data->CTimerSubject::Notify();
    // The views come last, after the tables' step, the practice table and the timer observers of
    // the same tick.
    if (m_views != nullptr) {
        m_views->FollowViews();
        m_views->SendDeferredRows();
    }
}

template <class F>
void CResultManager::ForEachResultTable(F each)
{
    // The tables are collected before the first call because the action may itself walk the runs
    // and move the store's cursor. The action must not remove runs: the list holds plain pointers,
    // and a later entry could point to a deleted table.
    CData* data = GetData();
    if (data == nullptr)
        return;
    std::vector<CResultTable*> tables;
    for (CBaseRun* run = data->GetFirstRun(); run != nullptr; run = data->GetNextRun())
        if (auto* table = dynamic_cast<CResultTable*>(run))
            tables.push_back(table);
    for (CResultTable* table : tables)
        each(*table);
}

CResultTable* CResultManager::ActiveResultTable() const
{
    // Null in three cases: before the start, without an active run, and when the active run is not
    // a result table. Callers have to test for it.
    CData* data = GetData();
    return data != nullptr ? dynamic_cast<CResultTable*>(data->GetActiveRun()) : nullptr;
}

// --- The message table -------------------------------------------------------------

CMessage* CResultManager::HandleMessage(CMessage* msg)
{
    RAVELO_CHECK_THREAD(m_thread);
    if (msg == nullptr || m_dataComm == nullptr)
        return nullptr;
    // The source module decides the path, not the type alone, so a type number from the data
    // manager is never looked up in the client routes.
    switch (msg->GetSourceModule()) {
    case kDecoderManagerModule:
        if (m_decoderManager != nullptr)
            m_decoderManager->OnMessage(*msg);
        return nullptr;
    case kDataModule:
        // Stored before the store handles the message, because the callbacks that run meanwhile
        // send their replies through RelayReply, which reads this context.
        m_dataContext = msg->GetContext();
        m_dataComm->OnMessage(*msg);
        // Called after the store has finished with the message, so that queued requests do not run
        // in the middle of its callbacks. It does nothing until OnDataLoaded has set the flag.
        HandleDeferred();
        return nullptr;
    // Messages the module sends to itself to continue work later. They skip the queue and the
    // routes, and other types from this source are ignored.
    case kModuleId:
        if (msg->GetType() == kViewFillResumed && m_views != nullptr)
            m_views->ResumeFill(*msg);
        if (msg->GetType() == kViewLinkDrained && m_views != nullptr)
            m_views->SendDeferredRows();
        // The merge is looked up by its id when the message arrives, so a merge deleted in the
        // meantime simply ends the collection instead of being reached through an old pointer.
        if (msg->GetType() == kResumeMergeCollection) {
            uint32_t mergeId = 0;
            msg->Read(mergeId);
            auto* merge = msg->IsReadFailed() ? nullptr : dynamic_cast<CMergeTable*>(GetData()->GetMerge(mergeId));
            if (merge != nullptr)
                merge->OnResumeCollection(*msg);
        }
        return nullptr;
    default:
        break;
    }
    if (DeferUntilLoaded(*msg))
        return nullptr;
    return Dispatch(*msg);
}

CMessage* CResultManager::Dispatch(CMessage& msg)
{
    // A type without an entry goes on to the data manager and gets no direct answer from here. A
    // new message type therefore needs an entry, or it leaves the module.
    for (const SRoute& route : kRoutes) {
        if (msg.GetType() >= route.first && msg.GetType() <= route.last)
            return (this->*route.handler)(msg);
    }
    Forward(msg);
    return nullptr;
}

bool CResultManager::DeferUntilLoaded(const CMessage& msg)
{
    // Subscriptions are entered at once; a waiting request gets its answer (or its empty reply) now.
    if (m_dataLoaded != 0 || msg.GetType() == DATA_SUBSCRIBE || msg.IsRequest())
        return false;
    // True means the message is dealt with, whether queued or dropped. At the limit of 10000 the
    // newest is dropped and the earlier ones keep their place, so what is replayed has no gaps
    // before the point of the overflow.
    if (m_deferred.size() >= kMaxDeferred) {
        WriteLog("resultmanager", "Message " + std::to_string(msg.GetType()) + " dropped: the data are not loaded yet",
                 10, 0);
        return true;
    }
    // The copy carries the original source, because the handlers find the client by it and address
    // the reply to it when the message is replayed.
    auto copy =
        std::make_unique<CMessage>(msg.GetType(), msg.GetDestModule(), msg.GetDestKernel(), msg.GetDestComputer());
    copy->SetSource(msg.GetSourceModule(), msg.GetSourceKernel(), msg.GetSourceComputer());
    copy->CopyBody(msg);
    copy->SetFlags(false, false, 0, msg.GetVersion());
    m_deferred.push_back(std::move(copy));
    return true;
}

void CResultManager::HandleDeferred()
{
    if (m_dataLoaded == 0 || m_deferred.empty())
        return;
    // Swapping empties the queue before the first replay. A message deferred meanwhile lands in
    // the fresh list and does not disturb this walk, and no message is replayed twice.
    std::vector<std::unique_ptr<CMessage>> waiting;
    waiting.swap(m_deferred);
    for (const std::unique_ptr<CMessage>& msg : waiting) {
        // The call that brought the message has long returned null, so a reply can no longer be
        // handed back and is sent from here.
        if (CMessage* reply = Dispatch(*msg))
            SendMessage(reply);
    }
}

void CResultManager::Forward(const CMessage& request)
{
    CData* data = GetData();
    // While the store is not following the data manager the request is dropped, and its sender is
    // not told.
    if (data == nullptr || !data->IsFollowing())
        return;
    std::unique_ptr<CMessage> copy = data->CreateMessage(request.GetType());
    copy->CopyBody(request);
    SendMessage(copy.release());
}

CMessage* CResultManager::OnSubscribe(CMessage& request)
{
    // The payload is the list flag followed by the protocol number. A short message or any
    // protocol other than 0x01010000 is refused before the client enters a list.
    uint32_t flag = 0;
    uint32_t protocol = 0;
    request.Read(flag).Read(protocol);
    if (request.IsReadFailed() || protocol != kProtocol)
        return new CMessage(DATA_REFUSED, request);
    const bool known = m_mainClients->FindClient(request, 0, 0, 0) != nullptr ||
                       m_dataOnlyClients->FindClient(request, 0, 0, 0) != nullptr;
    if (!known)
        (flag != 0 ? m_mainClients : m_dataOnlyClients)->AddClient(request, 0, 0, 0);
    // Before the data is in, the answer to every client that data-loaded broadcasts is this one's
    // too: answered here as well, a client would load the data twice.
    if (m_dataLoaded == 0)
        return nullptr;
    auto* reply = new CMessage(DATA_SUBSCRIBE, request);
    reply->WriteText(HostName());
    return reply;
}

CMessage* CResultManager::OnFullDataRequest(CMessage& request)
{
    // Only a client found in the data-only list and not in the main one gets the reduced set. A
    // sender that is in neither list gets the full set.
    const bool reduced = m_mainClients->FindClient(request, 0, 0, 0) == nullptr &&
                         m_dataOnlyClients->FindClient(request, 0, 0, 0) != nullptr;
    auto* reply = new CMessage(DATA_FULL_SET, request);
    WriteFullDataSet(*reply, reduced);
    return reply;
}

void CResultManager::WriteFullDataSet(CTTBuffer& buffer, bool reduced)
{
    // The order of the parts is the format the reader depends on: fields, tracks, events, runs,
    // merges, translations, championships, notifications, parameters. Each group of objects is
    // preceded by its count, so a part can be empty but not left out.
    CData& data = *GetData();
    data.WriteFields(buffer);
    buffer.Write(CountOf<CBaseTrack>([&] { return data.GetFirstTrack(); }, [&] { return data.GetNextTrack(); }));
    for (CBaseTrack* track = data.GetFirstTrack(); track != nullptr; track = data.GetNextTrack()) {
        track->Serialize(buffer, false);
        // The cast is unchecked and relies on the store creating its tracks as the result-side
        // type. The three lists belong directly behind their own track.
        auto& held = static_cast<CTrack&>(*track);
        held.WriteTimelines(buffer);
        held.WriteSections(buffer);
        held.WriteTrackRecords(buffer);
    }
    buffer.Write(CountOf<CBaseEvent>([&] { return data.GetFirstEvent(); }, [&] { return data.GetNextEvent(); }));
    for (CBaseEvent* event = data.GetFirstEvent(); event != nullptr; event = data.GetNextEvent())
        event->Serialize(buffer, false);
    buffer.Write(static_cast<uint32_t>(data.GetRunCount()));
    for (CBaseRun* run = data.GetFirstRun(); run != nullptr; run = data.GetNextRun()) {
        run->Serialize(buffer, false);
        // A reduced set still writes the range count. A run with 3 ranges gives 3 and three ranges
        // in the full set, but 0 and nothing more in the reduced one, so the next run starts where
        // the reader expects it.
        const int ranges = reduced ? 0 : run->GetRangeCount();
        buffer.Write(static_cast<uint32_t>(ranges));
        for (int i = 0; i < ranges; ++i)
            run->GetRange(i)->Serialize(buffer, false);
    }
    buffer.Write(CountOf<CBaseMerge>([&] { return data.GetFirstMerge(); }, [&] { return data.GetNextMerge(); }));
    for (CBaseMerge* merge = data.GetFirstMerge(); merge != nullptr; merge = data.GetNextMerge())
        merge->Serialize(buffer, false);
    if (reduced) {
        // These are the counts of translations and championships. Without the two zeros the reader
        // would take the notification count for the number of translations.
        buffer.Write(static_cast<uint32_t>(0)).Write(static_cast<uint32_t>(0));
    } else {
        buffer.Write(CountOf<CBaseTxTranslation>([&] { return data.GetFirstTxTranslation(); },
                                                 [&] { return data.GetNextTxTranslation(); }));
        for (CBaseTxTranslation* t = data.GetFirstTxTranslation(); t != nullptr; t = data.GetNextTxTranslation())
            t->Serialize(buffer, false);
        const auto& championships = data.GetChampionships();
        buffer.Write(static_cast<uint32_t>(championships.GetCount()));
        // This walk keeps its position in a local variable, unlike the others, which use the
        // store's cursors.
        CObjectMap<uint32_t, CBaseChampionship>::Position position;
        for (CBaseChampionship* c = championships.GetFirst(position); c != nullptr; c = championships.GetNext(position))
            c->Serialize(buffer, false);
    }
    buffer.Write(CountOf<CBaseNotification>([&] { return data.GetFirstNotification(); },
                                            [&] { return data.GetNextNotification(); }));
    for (CBaseNotification* n = data.GetFirstNotification(); n != nullptr; n = data.GetNextNotification())
        n->Serialize(buffer, false);
    data.GetParameterSet().Write(buffer);
}

CMessage* CResultManager::OnEventSubscription(CMessage& request)
{
    uint32_t id = 0;
    // Reading the id also moves the read position, so the event gets the message with the id
    // already consumed. An id that names no result-side event ends without a reply.
    request.Read(id);
    auto* event = request.IsReadFailed() ? nullptr : dynamic_cast<CRMEvent*>(GetData()->GetEvent(id));
    if (event == nullptr)
        return nullptr;
    if (request.GetType() == EVENT_SUBSCRIBE)
        return event->Subscribe(request);
    // The route admits the whole range up to EVENT_UNSUBSCRIBE, and whatever is not a subscription
    // is taken as the end of one. The run and merge handlers work the same way.
    event->Unsubscribe(request);
    return nullptr;
}

CMessage* CResultManager::OnRunSubscription(CMessage& request)
{
    uint32_t id = 0;
    request.Read(id);
    auto* run = request.IsReadFailed() ? nullptr : dynamic_cast<CResultTable*>(GetData()->GetRun(id));
    if (run == nullptr)
        return nullptr;
    if (request.GetType() == RUN_SUBSCRIBE)
        return run->Subscribe(request);
    run->Unsubscribe(request);
    return nullptr;
}

CMessage* CResultManager::OnMergeSubscription(CMessage& request)
{
    uint32_t id = 0;
    request.Read(id);
    auto* merge = request.IsReadFailed() ? nullptr : dynamic_cast<CRMMerge*>(GetData()->GetMerge(id));
    if (merge == nullptr)
        return nullptr;
    if (request.GetType() == MERGE_SUBSCRIBE)
        return merge->Subscribe(request);
    merge->Unsubscribe(request);
    return nullptr;
}

namespace {

// The result table named by the u32 run id at the start of the request; null for a request
// too short or a run the store does not hold.
CResultTable* TableOf(CData& data, CMessage& request)
{
    // The read position is left behind the id, so the table's handler goes on with the rest of the
    // payload and must not read the id again.
    uint32_t id = 0;
    request.Read(id);
    return request.IsReadFailed() ? nullptr : dynamic_cast<CResultTable*>(data.GetRun(id));
}

}  // namespace

CMessage* CResultManager::OnPassingMessage(CMessage& request)
{
    CResultTable* table = TableOf(*GetData(), request);
    return table != nullptr ? table->OnPassingMessage(request) : nullptr;
}

CMessage* CResultManager::OnLapViewMessage(CMessage& request)
{
    CResultTable* table = TableOf(*GetData(), request);
    return table != nullptr ? table->OnLapViewMessage(request) : nullptr;
}

CMessage* CResultManager::OnSectionResultsRequest(CMessage& request)
{
    CResultTable* table = TableOf(*GetData(), request);
    return table != nullptr ? table->OnSectionResultsRequest(request) : nullptr;
}

CMessage* CResultManager::OnViewMessage(CMessage& request)
{
    // The view generator returns an owning pointer; release passes that ownership to the caller,
    // as the other handlers do with the plain pointers they return.
    return m_views != nullptr ? m_views->OnMessage(request).release() : nullptr;
}

CMessage* CResultManager::OnRecalculateAll(CMessage&)
{
    // The tables are only marked here, so the message returns without waiting for the
    // recalculation.
    ForEachResultTable([](CResultTable& table) { table.ScheduleRecalculation(); });
    return nullptr;
}

CMessage* CResultManager::OnDeleteAllViews(CMessage&)
{
    DeleteAllViews();
    ResetClients();
    return nullptr;
}

// --- The data container's callbacks ----------------------------------------------------

void CResultManager::OnDataReset()
{
    if (m_dataLoaded != 0) {
        // Cleared before the clients are reset, so that a subscription arriving from now on waits
        // for the next OnDataLoaded broadcast instead of being answered with data that is gone.
        // The notice to reload is sent only if there had been a load.
        m_dataLoaded = 0;
        ResetClients();
    }
    m_mainClients->RemoveAll();
    m_dataOnlyClients->RemoveAll();
    DeleteAllViews();
}

void CResultManager::OnDataLoaded()
{
    const std::string host = GetData()->GetServerHostName();
    // This is the answer that OnSubscribe held back from clients that came before the data, and it
    // goes to both lists.
    Broadcast(*NewRelay(DATA_SUBSCRIBE, 0, 0, [&](CMessage& m) { m.WriteText(host); }), false);
    m_dataLoaded = 1;
    // The settings can be read only now that the store holds its parameters. Values that differ
    // from the ones in use mark the tables for recalculation.
    ReadCalculationSettings();
}

void CResultManager::OnRunAdded(CBaseRun* run)
{
    // The table gets a plain pointer and the manager stays the owner, so the action table must
    // outlive the store.
    if (auto* table = dynamic_cast<CResultTable*>(run))
        table->SetMatrix(m_matrix.get());
}

void CResultManager::OnFieldAdded(unsigned, CBaseField*)
{
    // Field changes are not relayed one by one. The fields open the full data set, so clients are
    // made to drop what they loaded and fetch it again.
    DeleteAllViews();
    ResetClients();
}

void CResultManager::OnFieldModified(unsigned, CBaseField*)
{
    DeleteAllViews();
    ResetClients();
}

void CResultManager::OnFieldDeleted(unsigned, CBaseField*)
{
    DeleteAllViews();
    ResetClients();
}

void CResultManager::RelayReply(uint16_t type, const std::function<void(CMessage&)>& fill)
{
    auto relay = std::make_unique<CMessage>(type, 0, 0, 0);
    // The context of the data manager's message is put back on the relay, so that a client can
    // match the result to what it asked for. Without a fill function the body stays empty, as for
    // a created backup.
    relay->SetContext(m_dataContext);
    if (fill)
        fill(*relay);
    Broadcast(*relay, true);
}

void CResultManager::OnBackupCreated() { RelayReply(DATA_BACKUP, nullptr); }

void CResultManager::OnBackupValidated(unsigned result)
{
    RelayReply(DATA_BACKUP_VALIDATED, [&](CMessage& m) { m.Write(static_cast<uint32_t>(result)); });
}

void CResultManager::OnRunFileImported(unsigned eventId)
{
    RelayReply(RUN_FILE_IMPORT, [&](CMessage& m) { m.Write(static_cast<uint32_t>(eventId)); });
}

void CResultManager::OnRunFileExported(unsigned eventId, const std::string& xml)
{
    RelayReply(RUN_FILE_EXPORT, [&](CMessage& m) { m.Write(static_cast<uint32_t>(eventId)).WriteText(xml); });
}

// --- Settings, translations, championships ----------------------------------------------

void CResultManager::ReadCalculationSettings()
{
    CData* data = GetData();
    if (data == nullptr || m_matrix == nullptr)
        return;
    // Only the value 1 switches a setting on; 0 and 2 both read as off.
    const auto on = [&](const char* key) { return data->GetParameterInt64(key) == 1 ? 1 : 0; };
    const int bestInPit = on("set_best_in_pit");
    const int skipSecond = on("best_skip_second_time");
    const int intermediates = on("update_position_on_intermediates");
    // Compared before the new values are stored. Update calls this method for every setting, and
    // without the comparison each unrelated change would recalculate all runs.
    const bool changed = bestInPit != m_matrix->GetBestInPit() ||
                         (skipSecond != 0) != CResultTable::IsSkipSecondBestTime() ||
                         intermediates != m_updateOnIntermediates;
    m_matrix->SetBestInPit(bestInPit);
    // This option belongs to the class and not to a single table, so one call covers every run.
    CResultTable::SetSkipSecondBestTime(skipSecond != 0);
    m_updateOnIntermediates = intermediates;
    if (changed)
        ForEachResultTable([](CResultTable& table) { table.ScheduleRecalculation(); });
}

void CResultManager::Update(int action, const std::string& key, int ctx1, int ctx2)
{
    // Indexed by the action: 1 adds, 2 modifies, 3 deletes, so action 2 picks SETTING_MODIFY.
    // Entry 0 is a filler, and the check below keeps the index within the array.
    static constexpr uint16_t kRelayOf[] = {0, SETTING_ADD, SETTING_MODIFY, SETTING_DELETE};
    if (action < 1 || action > 3)
        return;
    const std::string value = GetData()->GetParameterSet().GetValue(key);
    Broadcast(*NewRelay(kRelayOf[action], ctx1, ctx2,
                        [&](CMessage& m) {
                            // A deletion carries the key alone, while the other two actions add
                            // the value, so the reader has to look at the type first.
                            m.WriteText(key);
                            if (action != 3)
                                m.WriteText(value);
                        }),
              false);
    ReadCalculationSettings();
    // The change has already been relayed at this point; the clients then get the notice to reload
    // and are removed from the lists.
    if (key == kTransponderUsageMode) {
        DeleteAllViews();
        ResetClients();
        return;
    }
    for (const char* threshold : kSignalThresholds) {
        if (key != threshold)
            continue;
        // Passings are classified when they arrive: the runs that hold them fetch them again.
        ForEachResultTable([](CResultTable& table) {
            // A table that has neither loaded nor requested its passings has nothing classified by
            // the old threshold and is left alone. One whose request is still under way has to ask
            // again too.
            if (!table.ArePassingsLoaded() && !table.ArePassingsRequested())
                return;
            table.FetchPassingsAgain();
        });
        return;
    }
}

void CResultManager::Update(int action, CBaseTxTranslation* translation, int ctx1, int ctx2)
{
    static constexpr uint16_t kRelayOf[] = {0, TXTRANSLATION_ADD, TXTRANSLATION_MODIFY, TXTRANSLATION_DELETE};
    if (action < 1 || action > 3 || translation == nullptr)
        return;
    // Goes to the main list only, in keeping with the reduced data set, which has no translations.
    // A deletion sends just the id, the other actions the whole object.
    Broadcast(*NewRelay(kRelayOf[action], ctx1, ctx2,
                        [&](CMessage& m) {
                            if (action == 3)
                                m.Write(translation->m_id);
                            else
                                translation->Serialize(m, false);
                        }),
              true);
}

void CResultManager::Update(int action, CBaseChampionship* championship, int ctx1, int ctx2)
{
    static constexpr uint16_t kRelayOf[] = {0, CHAMPIONSHIP_ADD, CHAMPIONSHIP_MODIFY, CHAMPIONSHIP_DELETE};
    if (action < 1 || action > 3 || championship == nullptr)
        return;
    // Follows the same pattern: action 3 sends CHAMPIONSHIP_DELETE with only the id, and data-only
    // clients, who never received championships, get nothing.
    Broadcast(*NewRelay(kRelayOf[action], ctx1, ctx2,
                        [&](CMessage& m) {
                            if (action == 3)
                                m.Write(championship->m_id);
                            else
                                championship->Serialize(m, false);
                        }),
              true);
}

// --- The decoder manager, on the active run ------------------------------------------

void CResultManager::OnRestoreDone()
{
    // Only the active run is marked; without one the call has no effect.
    if (CResultTable* table = ActiveResultTable())
        table->ScheduleRecalculation();
}

void CResultManager::OnLoopTrigger(CDMLoopTrigger* trigger)
{
    CResultTable* table = ActiveResultTable();
    // The kind of timeline sits in bits 8 to 15 of its id. For 0x0102 the shift and mask give 1,
    // so the trigger is used; for 0x0201 they give 2 and it is ignored.
    if (table == nullptr || trigger == nullptr || ((trigger->m_timelineId >> 8) & 0xFF) != kStartFinishKind)
        return;
    table->SetStartFinishTrigger(trigger->m_temperature);
}

void CResultManager::OnManualEvent(int64_t time, uint32_t id, uint32_t transponder, uint32_t action, bool flag1,
                                   bool flag2, bool flag3)
{
    // A manual passing always goes to the run active at this moment and is dropped if there is
    // none.
    if (CResultTable* table = ActiveResultTable())
        table->ApplyManualPassing(time, id, transponder, action, flag1, flag2, flag3);
}

}  // namespace ravelo
