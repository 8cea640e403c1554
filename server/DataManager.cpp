/*
 * Runs the module that owns the data lists, the field lists, the object store and the list of
 * subscribed clients, all on one thread. A message enters at HandleMessage, and Route finds its
 * handler by type; the handler passes it to the list concerned, which changes its data, tells the
 * other clients and may return a reply. Loading and periodic saving each run inside a store
 * transaction, and stored objects count as saved only once it commits. Notices about the store
 * wait in a queue until the notification list is loaded. OnInitialize must run before the timer
 * and the group exchange work, and the destructor saves only what was loaded.
 */
#include "server/DataManager.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "framework/data/DataMessages.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMMessages.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/Overrides.h"
#include "platform/SteadyClock.h"
#include "platform/VolumeInfo.h"
#include "server/ClientList.h"
#include "server/DBLayer.h"
#include "server/DBTable.h"
#include "server/DMChampionshipList.h"
#include "server/DMEvent.h"
#include "server/DMEventList.h"
#include "server/DMGroupExchange.h"
#include "server/DMMerge.h"
#include "server/DMMergeList.h"
#include "server/DMNotification.h"
#include "server/DMNotificationList.h"
#include "server/DMPassing.h"
#include "server/DMPassingList.h"
#include "server/DMRun.h"
#include "server/DMRunList.h"
#include "server/DMSettingList.h"
#include "server/DMStoredObject.h"
#include "server/DMTextConversion.h"
#include "server/DMTrack.h"
#include "server/DMTrackList.h"
#include "server/DMTxTranslationList.h"
#include "server/DataManagerTexts.h"

namespace ravelo {

namespace {

constexpr SListFileNames kFieldFileNames = {"FieldInfo.data", "Fields.data", "FieldsInfo.data", "Fields"};
constexpr const char* kFieldErrorText = "Error loading field info data. ";
// Versions below it are not field files this build knows.
constexpr uint32_t kLowestFieldVersion = 0x02020000;
constexpr uint32_t kMinimumTimerMs = 100;
// Message 112 answers at most this many passings.
constexpr uint32_t kMaxPassingsPerAnswer = 10000;

// The general fields that every load starts from: key "lgHeader_CarAdditional<i>" and the
// translated caption.
constexpr const char* kGeneralFieldCaptions[] = {
    "lgHeader_NatState",        "lgHeader_Sponsor", "lgHeader_Make",
    "lgHeader_Hometown",        "lgHeader_Club",    "lgHeader_ModelEngine",
    "lgHeader_Tires",           "lgHeader_Email",   "lgHeader_Starting_Grid_Comment",
    "lgHeader_Caused_Accident",
};
constexpr const char* kEventFieldCaptions[] = {
    "lgHeader_Chief", "lgHeader_Race_Director", "lgHeader_Other", "lgHeader_Sport", "lgHeader_Sponsor",
};
constexpr const char* kWeatherChoices[] = {"None", "Sunny", "Cloudy", "Rainy", "Windy", "Foggy", "Snowy"};

// Without a package the current folder takes the place of the shared data folder.
std::string SharedFolder()
{
    return g_pPackage != nullptr ? g_pPackage->GetFolder(CPackage::kFolderSharedData) : std::string("./");
}

}  // namespace

// --- Registration -------------------------------------------------------------------

CBaseModule* CreateDataManagerModule() { return new CDataManager(); }

ModuleDescriptor GetDataManagerModule()
{
    // The name goes into a fixed array inside the descriptor; snprintf cuts a longer one and ends
    // it with a zero.
    ModuleDescriptor descriptor;
    descriptor.moduleId = CDataManager::kModuleId;
    std::snprintf(descriptor.name, sizeof descriptor.name, "%s", "Data Manager");
    descriptor.threadFlag = 0;
    descriptor.factory = &CreateDataManagerModule;
    return descriptor;
}

// --- Construction and shutdown ----------------------------------------------------------

CDataManager::CDataManager() : CDataManager(SharedFolder()) {}

// Makes the lists and settles folders and periods; the lists' Load is called later, from
// OnInitialize. The run list is handed the run fields and the general fields directly, while the
// track list asks GetFieldList when it needs its own.
CDataManager::CDataManager(const std::string& sharedFolder)
    : m_clients(std::make_unique<CClientList>(this)),
      m_fieldFile(*this, kFieldFileNames),
      m_tracks(std::make_unique<CDMTrackList>(*this)),
      m_events(std::make_unique<CDMEventList>(*this)),
      m_runs(std::make_unique<CDMRunList>(*this, m_kindFields[CDMFieldList::kRunFields], &m_generalFields)),
      m_merges(std::make_unique<CDMMergeList>(*this)),
      m_passings(std::make_unique<CDMPassingList>(*this)),
      m_txTranslations(std::make_unique<CDMTxTranslationList>(*this)),
      m_championships(std::make_unique<CDMChampionshipList>(*this)),
      m_settings(std::make_unique<CDMSettingList>(*this)),
      m_notifications(std::make_unique<CDMNotificationList>(*this))
{
    SetFolders(sharedFolder);
    m_timerPeriodMs = platform::PeriodOverride(platform::kEnvDataTimerMs, kTimerPeriodMs, kMinimumTimerMs);
    m_savePeriodMs = platform::PeriodOverride(platform::kEnvDataSaveMs, kSavePeriodMs, 0);
}

CDataManager::~CDataManager()
{
    // Lists that were not loaded must not be saved, or empty ones could replace the files. The
    // flag 0 asks SaveFields for a write even without a change, while true asks the lists to write
    // only changes. No transaction is begun here, so DeferToCommit answers false and each store
    // write stands on its own.
    if (m_loaded) {
        KeepNextIds();
        SaveFields(0);
        m_tracks->Save(true);
        m_events->Save(true);
        m_runs->Save(true);
        m_merges->Save(true);
        m_txTranslations->Save(true);
        m_championships->Save(true);
        m_settings->Save(true);
        m_notifications->Save(true);
        m_events->FinishConversions();
    }
    // The group exchange was made from the events and the runs and goes before them. The store
    // goes after the lists whose objects are kept in it, and the list of waiting objects, which
    // holds bare pointers, is emptied first.
    m_groupExchange.reset();
    m_notifications.reset();
    m_settings.reset();
    m_championships.reset();
    m_txTranslations.reset();
    m_passings.reset();
    m_merges.reset();
    m_runs.reset();
    m_events.reset();
    m_tracks.reset();
    m_pendingObjects.clear();
    m_store.reset();
    // Detached while it still exists, the counterpart of AttachComm in OnInitialize.
    if (m_decoderManager != nullptr)
        DetachComm(m_decoderManager.get());
    m_decoderManager.reset();
}

void CDataManager::SetFolders(const std::string& sharedFolder)
{
    // ConvertPointsSchemes appends "Points/" to this folder without a separator of its own, so the
    // path has to end with one. The other paths are built from the same root: data below it, then
    // the backup folder and the object store below the data.
    m_sharedFolder = platform::JoinPath(sharedFolder, "");
    m_dataFolder = platform::JoinPath(platform::JoinPath(sharedFolder, "Data"), "");
    m_backupFolder = platform::JoinPath(platform::JoinPath(m_dataFolder, "Backup"), "");
    m_objectStorePath = platform::JoinPath(m_dataFolder, kObjectStoreFile);
}

void CDataManager::CheckVolume()
{
    // A failing query counts as a volume that is not FAT.
    const Expected<std::string> system = platform::ReadFileSystemOf(m_dataFolder);
    if (!system || *system != "FAT")
        return;
    const std::string text = TranslateDataManagerText("lgMsgWarning_FAT_Not_Recommend");
    WriteLog("datamanager", text, 10, 0);
    platform::ShowMessageBox(nullptr, text, TranslateDataManagerText("lgTitle_Filesystem_Warning"),
                             MB_OK | MB_ICONWARNING);
}

void CDataManager::OnInitialize()
{
    RAVELO_CHECK_THREAD(m_thread);
    // The order matters from here on. The folders are made before the volume of the data folder is
    // queried and before the store is opened in it. The group exchange needs the loaded lists. The
    // save tick is taken after loading, so a slow load does not use up the first save period, and
    // the timer starts last.
    m_decoderManager = std::make_unique<CDMComm>(this);
    AttachComm(m_decoderManager.get());
    std::string error;
    if (!platform::CreateFolderLevels(m_backupFolder, error))
        WriteLog("datamanager", "The data folders cannot be made: " + error, 10, 0);
    CheckVolume();
    LoadAll();
    m_groupExchange = std::make_unique<CDMGroupExchange>(*this, *m_events, *m_runs);
    m_lastSaveTick = GetTick();
    RegisterTimer(m_timerPeriodMs);
}

// Milliseconds cut to 32 bits, which start again at 0 after about 49.7 days. Only differences of
// two ticks mean anything, as OnTimer uses them.
uint32_t CDataManager::GetTick() { return static_cast<uint32_t>(platform::SteadyMicroseconds() / 1000); }

void CDataManager::WriteLog(const std::string& label, const std::string& text, uint8_t priority, uint32_t code)
{
    CBaseModule::WriteLog(label, text, priority, code);
}

// --- Subscribers ---------------------------------------------------------------------

void CDataManager::Notify(const std::string& text)
{
    WriteLog("datamanager", text, 10, 0);
    // The notice is in the list before it is broadcast, so a client that asks for the full data
    // set afterwards finds it there too.
    CDMNotification notice = m_notifications->AddNotice(text, static_cast<uint32_t>(std::time(nullptr)));
    CMessage message(NOTIFICATION_ADD, 0, 0, 0);
    notice.Serialize(message, false);
    Broadcast(message);
}

void CDataManager::Broadcast(const CMessage& message) { m_clients->SendToClients(message, 0, 0, 0); }

void CDataManager::SendToClients(CMessage* msg, bool)
{
    // Takes the message over and frees it after sending; null is ignored.
    std::unique_ptr<CMessage> owned(msg);
    if (owned != nullptr)
        Broadcast(*owned);
}

void CDataManager::SendToOtherClients(const CMessage& message, const CMessage& request)
{
    // The sender is told apart by module, kernel and computer together. It is left out because the
    // handler returns the same message to it as the reply.
    m_clients->SendToOtherClients(message, request.GetSourceModule(), request.GetSourceKernel(),
                                  request.GetSourceComputer(), 0, 0, 0);
}

void CDataManager::OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active)
{
    RAVELO_CHECK_THREAD(m_thread);
    if (m_decoderManager != nullptr)
        m_decoderManager->OnModuleChanged(moduleId, kernelId, computerId, active);
    if (active != 0)
        return;
    // The objects it followed one by one let it go even when it never subscribed to the module.
    m_events->RemoveClient(moduleId, kernelId, computerId);
    // Runs and merges keep followers of their own just as events do, so the module is removed from
    // all three, before the test below that stops for a module without a subscription.
    m_runs->RemoveClient(moduleId, kernelId, computerId);
    m_merges->RemoveClient(moduleId, kernelId, computerId);
    if (m_clients->FindClientByAddress(moduleId, kernelId, computerId, 0, 0, 0) == nullptr)
        return;
    SendMessage(new CMessage(DATA_RELOAD, moduleId, kernelId, computerId));
    m_clients->RemoveClientByAddress(moduleId, kernelId, computerId, 0, 0, 0);
}

// --- The message table -------------------------------------------------------------

namespace {

// One row of the message table: a range of types, both ends included, and its handler. Route takes
// the first row that fits, so a new row must not overlap one above it.
struct SRoute {
    uint16_t first;
    uint16_t last;
    CMessage* (CDataManager::*handler)(CMessage&);
};

// clang-format off
constexpr SRoute kRoutes[] = {
    {DATA_SUBSCRIBE, DATA_SUBSCRIBE, &CDataManager::OnSubscribe},
    {DATA_RELOAD, DATA_RELOAD, &CDataManager::OnUnsubscribe},
    {DATA_FULL_SET, DATA_FULL_SET, &CDataManager::OnFullDataSet},
    {FIELD_ADD, FIELD_MODIFY, &CDataManager::OnFieldMessage},
    {TRACK_ADD, TRACK_LAST_CHILD_MESSAGE, &CDataManager::OnTrackMessage},
    {EVENT_ADD, EVENT_UNSUBSCRIBE, &CDataManager::OnEventMessage},
    {RUN_ADD, RANGE_DELETE, &CDataManager::OnRunMessage},
    {RUN_SUBSCRIBE, RUN_UNSUBSCRIBE, &CDataManager::OnRunMessage},
    {PASSINGS_RELEASE, PASSINGS_RELEASE, &CDataManager::OnRunMessage},
    {MERGE_ADD, MERGE_UNSUBSCRIBE, &CDataManager::OnMergeMessage},
    {ANNOUNCEMENT_ADD, ANNOUNCEMENT_DELETE, &CDataManager::RouteAnnouncementMessage},
    {COMPETITOR_ADD, COMPETITOR_DELETE, &CDataManager::RouteCompetitorMessage},
    {PASSINGS, PASSINGS, &CDataManager::OnPassingsRequest},
    {PASSINGS_ADDED, PASSINGS_CHANGED, &CDataManager::OnPassingMessage},
    {116, 117, &CDataManager::OnPassingMessage},
    {TXTRANSLATION_ADD, TXTRANSLATION_DELETE, &CDataManager::OnTxTranslationMessage},
    {CHAMPIONSHIP_ADD, CHAMPIONSHIP_DELETE, &CDataManager::OnChampionshipMessage},
    {SETTING_ADD, SETTING_DELETE, &CDataManager::OnSettingMessage},
    {NOTIFICATION_ADD, NOTIFICATION_MODIFY, &CDataManager::OnNotificationMessage},
    {DATA_BACKUP, DATA_VALIDATE_BACKUP, &CDataManager::OnBackupMessage},
    {RUN_FILE_IMPORT, RUN_FILE_EXPORT, &CDataManager::OnGroupExchangeMessage},
};
// clang-format on

}  // namespace

CMessage* CDataManager::HandleMessage(CMessage* msg)
{
    RAVELO_CHECK_THREAD(m_thread);
    if (msg == nullptr)
        return nullptr;
    // Messages that append passings are handled as a batch together with others waiting in the
    // queue, and have no reply; any other message is handled alone. The message itself is not
    // deleted here.
    if (AppendsPassings(*msg)) {
        HandleAppends(*msg);
        return nullptr;
    }
    return Route(*msg);
}

CMessage* CDataManager::Route(CMessage& msg)
{
    // Messages of the decoder manager are judged by their own types and do not reach the table
    // below.
    if (msg.GetSourceModule() == kDecoderManagerModule)
        return OnDecoderManagerMessage(msg);
    // Tested ahead of the table, so a refused change reaches no list and no client hears of it.
    if (RefusesStoredChange(msg))
        return nullptr;
    for (const SRoute& route : kRoutes) {
        if (msg.GetType() >= route.first && msg.GetType() <= route.last)
            return (this->*route.handler)(msg);
    }
    DebugPrint("Message 0x%08X not implemented (0x%04X -> 0x%04X)!\r\n", static_cast<unsigned>(msg.GetType()),
               static_cast<unsigned>(msg.GetSourceModule()), static_cast<unsigned>(msg.GetDestModule()));
    return nullptr;
}

bool CDataManager::AppendsPassings(const CMessage& msg)
{
    // Passings arrive in two ways, and the type is judged together with the sender: DM_PASSINGS
    // counts only from the decoder manager, PASSINGS_ADDED only from other modules.
    return msg.GetSourceModule() == kDecoderManagerModule ? msg.GetType() == DM_PASSINGS
                                                          : msg.GetType() == PASSINGS_ADDED;
}

void CDataManager::HandleAppends(CMessage& first)
{
    // Everything the appends send (their 113s, competitors a run added) is held by the passing
    // list until their records are synced: nobody hears of a passing the disk may still lose.
    struct SHold {
        CDataManager& manager;
        std::function<bool(CMessage*)> direct;
        // Swaps the module's send function for one that gives each message to the passing list.
        // The real function is kept in direct; the replacement answers true, so senders go on as
        // if the message had left.
        explicit SHold(CDataManager& owner) : manager(owner), direct(std::move(owner.KernelSendMessage))
        {
            manager.m_passings->BeginBatch();
            manager.KernelSendMessage = [list = manager.m_passings.get()](CMessage* msg) {
                list->Hold(msg);
                return true;
            };
        }
        ~SHold()
        {
            // The real send function must be back before the batch ends. The other way round, what
            // EndBatch sends would land in Hold again.
            manager.KernelSendMessage = std::move(direct);
            manager.m_passings->EndBatch();
        }
    } hold(*this);
    (void)Route(first);
    // Takes further appends from the queue while the batch has room, so that many of them share
    // one sync. Without ThreadTakeMessage the batch is just the first message. A message taken
    // here belongs to this loop and is freed after its turn.
    while (m_passings->BatchHasRoom()) {
        std::unique_ptr<CMessage> next(ThreadTakeMessage ? TakeQueuedMessage(&CDataManager::AppendsPassings) : nullptr);
        if (!next)
            break;
        (void)Route(*next);
    }
}

CMessage* CDataManager::OnDecoderManagerMessage(CMessage& request)
{
    // The decoder manager may add and change translations. Its other messages, a deletion
    // included, go to the connection object.
    if (request.GetType() == TXTRANSLATION_ADD || request.GetType() == TXTRANSLATION_MODIFY)
        return m_txTranslations->OnMessage(request);
    if (m_decoderManager != nullptr)
        m_decoderManager->OnMessage(request);
    return nullptr;
}

void CDataManager::OnPassings(CObjectVector<CBasePassing>* passings)
{
    // Collects bare pointers; the passings stay in the vector they came in. A null vector gives an
    // empty batch.
    std::vector<const CBasePassing*> batch;
    for (int i = 0; passings != nullptr && i < passings->GetCount(); ++i)
        batch.push_back(passings->GetAt(static_cast<unsigned>(i)));
    (void)m_passings->AppendPassings(batch);
}

void CDataManager::OnManagerValue(uint32_t value)
{
    if (value == 1)
        SendEventSetting();
}

namespace {

// The root of the current run's event chain; null without a current run, with an event of the
// chain missing, or with a chain that loops.
const CDMEvent* CurrentRootEvent(const CDMRunList& runs, const CDataManager& manager, int eventCount)
{
    const CDMRun* run = runs.GetCurrentRun();
    const CDMEvent* event = run != nullptr ? manager.FindEvent(run->m_eventId) : nullptr;
    // A sound chain visits each event at most once, so with 3 events the root is found within 3
    // visits. The count only stops a chain whose parents lead back into it, which would otherwise
    // be followed for good.
    for (int steps = 0; event != nullptr && steps <= eventCount; ++steps) {
        if (event->m_parentId == CBaseEvent::kNone)
            return event;
        event = manager.FindEvent(event->m_parentId);
    }
    return nullptr;
}

}  // namespace

void CDataManager::SendEventSetting()
{
    const CDMEvent* root = CurrentRootEvent(*m_runs, *this, m_events->GetCount());
    // Without a root event or a bound decoder manager nothing is sent. The sport that goes out is
    // the root's, not that of the event the run belongs to directly.
    if (root == nullptr || m_decoderManager == nullptr || !m_decoderManager->IsBound())
        return;
    std::unique_ptr<CMessage> message = m_decoderManager->NewRequest(DM_EVENT_SETTING);
    message->Write(static_cast<uint32_t>(root->GetSport()));
    (void)m_decoderManager->Send(std::move(message));
}

void CDataManager::OnEventSettingChanged(const CBaseEvent& event)
{
    const CDMEvent* root = CurrentRootEvent(*m_runs, *this, m_events->GetCount());
    // A change to an event further down the chain, or in another chain, does not alter the sport
    // that was sent.
    if (root != nullptr && root->m_id == event.m_id)
        SendEventSetting();
}

uint32_t CDataManager::GetPassingCount() const { return m_passings->GetCount(); }

CMessage* CDataManager::OnPassingMessage(CMessage& request)
{
    m_passings->OnMessage(request);
    return nullptr;
}

CMessage* CDataManager::OnSubscribe(CMessage& request)
{
    uint32_t clientKind = 0;
    uint32_t protocol = 0;
    request.Read(clientKind).Read(protocol);
    // A client that speaks another protocol could not read what the subscribers get.
    if (request.IsReadFailed() || protocol != kProtocol)
        return new CMessage(DATA_REFUSED, request);
    // Only a client with the right protocol gets this far, so a refused one is not in the list and
    // gets no broadcasts.
    m_clients->AddClient(request, 0, 0, 0);
    auto* reply = new CMessage(DATA_SUBSCRIBE, request);
    reply->WriteText(g_pPackage != nullptr ? g_pPackage->GetHostName() : std::string());
    return reply;
}

CMessage* CDataManager::OnUnsubscribe(CMessage& request)
{
    m_clients->RemoveClient(request, 0, 0, 0);
    return nullptr;
}

CMessage* CDataManager::OnFullDataSet(CMessage& request)
{
    // The data set goes only to a client that has subscribed; without a subscription there is no
    // reply, not even an empty one.
    if (m_clients->FindClient(request, 0, 0, 0) == nullptr)
        return nullptr;
    auto* reply = new CMessage(DATA_FULL_SET, request);
    WriteFullDataSet(*reply);
    return reply;
}

void CDataManager::WriteFullDataSet(CTTBuffer& buffer) const
{
    // The order of the parts belongs to the format: nothing written between them here says which
    // one follows. A reader has to take the three kinds of fields, the general fields and then the
    // lists in just this order.
    for (const CDMFieldList& list : m_kindFields)
        list.Write(buffer);
    m_generalFields.Write(buffer);
    for (uint16_t type : {TRACK_LIST, EVENT_LIST, RUN_LIST, MERGE_LIST})
        WriteList(type, buffer);
    m_txTranslations->WriteAll(buffer);
    m_championships->WriteAll(buffer);
    m_notifications->WriteAll(buffer);
    m_settings->WriteAll(buffer);
}

void CDataManager::WriteList(uint16_t type, CTTBuffer& buffer) const
{
    switch (type) {
    case TRACK_LIST:
        m_tracks->WriteAll(buffer);
        break;
    case EVENT_LIST:
        m_events->WriteAll(buffer);
        break;
    case RUN_LIST:
        m_runs->WriteAll(buffer);
        break;
    case MERGE_LIST:
        m_merges->WriteAll(buffer);
        break;
    default:
        // An unknown type gives a count of 0, which reads as an empty list.
        buffer.Write(static_cast<uint32_t>(0));
        break;
    }
}

CMessage* CDataManager::OnTrackMessage(CMessage& request) { return m_tracks->OnMessage(request); }

CMessage* CDataManager::OnEventMessage(CMessage& request) { return m_events->OnMessage(request); }

CMessage* CDataManager::OnMergeMessage(CMessage& request) { return m_merges->OnMessage(request); }

CMessage* CDataManager::OnTxTranslationMessage(CMessage& request) { return m_txTranslations->OnMessage(request); }

CMessage* CDataManager::OnChampionshipMessage(CMessage& request) { return m_championships->OnMessage(request); }

CMessage* CDataManager::OnSettingMessage(CMessage& request) { return m_settings->OnMessage(request); }

CMessage* CDataManager::OnNotificationMessage(CMessage& request) { return m_notifications->OnMessage(request); }

CMessage* CDataManager::OnGroupExchangeMessage(CMessage& request)
{
    // The exchange is made in OnInitialize after loading; before that such a message gets no
    // reply.
    return m_groupExchange != nullptr ? m_groupExchange->OnMessage(request) : nullptr;
}

const CParameters& CDataManager::GetSettings() const { return m_settings->GetSettings(); }

CMessage* CDataManager::OnRunMessage(CMessage& request) { return m_runs->OnMessage(request); }

void CDataManager::CollectRunsWithPassing(uint32_t passingId, std::vector<CDMRun*>& runs) const
{
    m_runs->FindRunsWithPassing(passingId, runs);
}

int32_t CDataManager::GetTransponderUsageMode() const
{
    // The 0 stands when GetInt finds nothing to put in its place.
    int32_t mode = 0;
    GetSettings().GetInt("TransponderUsageModeKey", mode);
    return mode;
}

CDMTrack* CDataManager::FindTrack(uint32_t id) const { return m_tracks->Find(id); }

CDMEvent* CDataManager::FindEvent(uint32_t id) const { return m_events->Find(id); }

void CDataManager::DeleteTrackEvents(uint32_t trackId) { m_events->DeleteTrackEvents(trackId); }

void CDataManager::DeleteEventRuns(uint32_t eventId) { m_runs->DeleteEventRuns(eventId); }

void CDataManager::DeleteEventMerges(uint32_t eventId) { m_merges->DeleteEventMerges(eventId); }

void CDataManager::MarkOrphans()
{
    // Runs and merges are judged by the chain of their events, so this needs all three lists
    // loaded. LoadAll calls it once they are.
    m_runs->MarkOrphans([this](uint32_t eventId) { return m_events->IsChainSound(eventId); });
    m_merges->MarkOrphans([this](uint32_t eventId) { return m_events->IsChainSound(eventId); });
    m_events->MarkOrphans();
}

void CDataManager::BroadcastList(uint16_t type)
{
    // Sends the whole list anew. It is used when a field comes or goes, since that changes the
    // values of every object in the list.
    CMessage message(type, 0, 0, 0);
    WriteList(type, message);
    Broadcast(message);
}

CDMFieldList& CDataManager::GetFieldList(uint32_t kind)
{
    // Any kind beyond the array gives the general fields. OnFieldMessage therefore refuses kinds
    // that are too high before it asks, or they would change the general list.
    return kind < m_kindFields.size() ? m_kindFields[kind] : m_generalFields;
}

CMessage* CDataManager::OnFieldMessage(CMessage& request)
{
    uint32_t kind = 0;
    request.Read(kind);
    m_generalFieldsModified = true;
    if (request.IsReadFailed() || kind > CDMFieldList::kGeneralFields)
        return nullptr;
    CDMFieldList& list = GetFieldList(kind);
    bool changedCount = false;
    switch (request.GetType()) {
    case FIELD_ADD: {
        // Only the general list is stored, and a load keeps ten of its fields: any other field
        // would be gone with its values at the next start.
        if (kind != CDMFieldList::kGeneralFields || list.GetCount() >= kMaxGeneralFields)
            return nullptr;
        // Whether OnAdd added a field is seen from the count before and after; a request that adds
        // nothing must not give the objects another value. The -1 tells OnFieldCountChanged that a
        // field was added.
        const int before = list.GetCount();
        list.OnAdd(request);
        changedCount = list.GetCount() != before;
        if (changedCount)
            OnFieldCountChanged(kind, -1);
        break;
    }
    case FIELD_DELETE: {
        // The stored competitors and rows read their values fitted to the field list: loaded
        // before the field goes, each loses the value at its index, not its last one.
        uint32_t index = 0;
        // The index is only looked at here. The position is put back, so OnDelete reads the same
        // index again.
        const uint32_t at = request.GetPosition();
        request.Read(index);
        request.SetPosition(at);
        if (kind == CDMFieldList::kGeneralFields && !request.IsReadFailed() &&
            index < static_cast<uint32_t>(list.GetCount())) {
            m_events->LoadForFieldChange();
            m_runs->LoadForFieldChange();
            m_merges->LoadForFieldChange();
        }
        // A negative result means that nothing was deleted. Otherwise it is the index at which
        // every object has to drop its value, so that the remaining values still match their
        // fields.
        const int deleted = list.OnDelete(request);
        changedCount = deleted >= 0;
        if (changedCount)
            OnFieldCountChanged(kind, deleted);
        break;
    }
    default:
        // A modified field keeps its place and the number of values stays the same, so no list is
        // broadcast from here.
        list.OnModify(request);
        break;
    }
    if (!changedCount)
        return nullptr;
    // Indexed by the kind, so the order must match the kinds below the general one. Only a
    // deletion gets here with such a kind, since adding to them is refused above.
    static constexpr uint16_t kListOfKind[] = {TRACK_LIST, EVENT_LIST, RUN_LIST};
    if (kind < CDMFieldList::kGeneralFields) {
        BroadcastList(kListOfKind[kind]);
        return nullptr;
    }
    // Every event, run and merge holds one competitor value per general field.
    for (uint16_t type : {EVENT_LIST, RUN_LIST, MERGE_LIST})
        BroadcastList(type);
    return nullptr;
}

void CDataManager::OnFieldCountChanged(uint32_t kind, int deletedIndex)
{
    // A negative index stands for an added field, any other for a deleted one. The run list gets
    // the index as it is and makes the same distinction itself.
    const bool added = deletedIndex < 0;
    switch (kind) {
    case CDMFieldList::kTrackFields:
        added ? m_tracks->OnFieldAdded() : m_tracks->OnFieldDeleted(deletedIndex);
        break;
    case CDMFieldList::kEventFields:
        added ? m_events->OnFieldAdded() : m_events->OnFieldDeleted(deletedIndex);
        break;
    case CDMFieldList::kGeneralFields:
        if (added) {
            m_events->AddFieldValue(std::string());
            m_runs->AddFieldValue(std::string());
            m_merges->AddFieldValue(std::string());
        } else {
            m_events->RemoveFieldValue(deletedIndex);
            m_runs->RemoveFieldValue(deletedIndex);
            m_merges->RemoveFieldValue(deletedIndex);
        }
        break;
    case CDMFieldList::kRunFields:
        m_runs->OnRunFieldChanged(deletedIndex);
        break;
    default:
        break;
    }
}

CDataManager::EOwnerList CDataManager::AnnouncementOwner(uint32_t ownerId)
{
    // The high bits of an owner id name its list: 0x40000005 is a run and 0x20000005 a merge. With
    // both bits set the run wins. An id with neither has no owner, and the message is dropped.
    if ((ownerId & 0x40000000u) != 0)
        return EOwnerList::kRuns;
    if ((ownerId & 0x20000000u) != 0)
        return EOwnerList::kMerges;
    return EOwnerList::kNone;
}

CDataManager::EOwnerList CDataManager::CompetitorOwner(uint32_t ownerId)
{
    // Competitors can also belong to events, and that bit is tested first: 0x80000003 goes to the
    // events and 0x40000003 to the runs. Every other id goes to the merges, so unlike an
    // announcement a competitor message does not end without a list.
    if ((ownerId & 0x80000000u) != 0)
        return EOwnerList::kEvents;
    if ((ownerId & 0x40000000u) != 0)
        return EOwnerList::kRuns;
    return EOwnerList::kMerges;
}

CMessage* CDataManager::RouteAnnouncementMessage(CMessage& request)
{
    uint32_t ownerId = 0;
    request.Read(ownerId);
    // The list that owns the object reads the owner id again.
    request.SetPosition(0);
    return DeliverToOwnerList(AnnouncementOwner(ownerId), request);
}

CMessage* CDataManager::RouteCompetitorMessage(CMessage& request)
{
    uint32_t ownerId = 0;
    request.Read(ownerId);
    request.SetPosition(0);
    return DeliverToOwnerList(CompetitorOwner(ownerId), request);
}

CMessage* CDataManager::DeliverToOwnerList(EOwnerList list, CMessage& request)
{
    switch (list) {
    case EOwnerList::kEvents:
        return m_events->OnMessage(request);
    case EOwnerList::kRuns:
        return m_runs->OnMessage(request);
    case EOwnerList::kMerges:
        return m_merges->OnMessage(request);
    default:
        return nullptr;
    }
}

CMessage* CDataManager::OnPassingsRequest(CMessage& request)
{
    int32_t runId = 0;
    request.Read(runId);
    // A request for one run is rewound and left to the run list, which reads the run id again.
    // With -1 the range is taken from all passings.
    if (runId != -1) {
        request.SetPosition(0);
        return DeliverToOwnerList(EOwnerList::kRuns, request);
    }
    uint32_t first = 0;
    uint32_t last = 0;
    request.Read(first).Read(last);
    const uint32_t count = GetPassingCount();
    CTTBuffer records(0);
    uint32_t read = 0;
    if (count > 0 && !request.IsReadFailed()) {
        // The count is above 0 here, so count - 1 cannot wrap. With 25000 passings, a request from
        // 0 to 0xFFFFFFFF gets 24999 as its last; that is 25000 passings, more than one answer
        // holds, so first becomes 24999 - 9999 = 15000 and the newest 10000 are sent. A request
        // that starts behind the end gets the last passing alone.
        if (last == 0xFFFFFFFF || last > count - 1)
            last = count - 1;
        if (first > last)
            first = last;
        if (last - first + 1 > kMaxPassingsPerAnswer)
            first = last - (kMaxPassingsPerAnswer - 1);
        read = m_passings->ReadRange(first, last, records);
    }
    auto* reply = new CMessage(PASSINGS, request);
    // The number sent is what ReadRange gave, not what was asked for, so the reader finds as many
    // passings as announced. It is 0 for an empty list or a request cut short.
    reply->Write(static_cast<int32_t>(-1)).Write(read);
    records.SetPosition(0);
    for (uint32_t i = 0; i < read; ++i) {
        CDMPassing passing;
        passing.ReadRecord(records);
        passing.ResetCalculatedBits();
        passing.Serialize(*reply, false);
    }
    return reply;
}

// --- Object store --------------------------------------------------------------------

void CDataManager::ReportStoreState(bool usable, const std::string& reason)
{
    // Only a change of state is told: the store is tried again at every save while it is closed,
    // and each failure would otherwise give another notice. The flag also decides in
    // RefusesStoredChange whether changes are turned away.
    if (usable) {
        if (m_storeReported)
            WriteLog("datamanager", "Object store [ " + m_objectStorePath + " ] is open again.", 10, 0);
        m_storeReported = false;
        return;
    }
    if (m_storeReported)
        return;
    m_storeReported = true;
    // Every console is told, as the log is: what it changes of stored objects is refused.
    m_pendingNotices.push_back("Object store [ " + m_objectStorePath + " ] cannot be used (" + reason +
                               "); stored objects load empty and changes to them are refused until it opens.");
}

bool CDataManager::RefusesStoredChange(const CMessage& msg)
{
    const uint16_t type = msg.GetType();
    // Competitors, announcements and merge rows are the types that depend on the store. Everything
    // else is still accepted while it is closed.
    const bool stored = (type >= COMPETITOR_ADD && type <= COMPETITOR_DELETE) ||
                        (type >= ANNOUNCEMENT_ADD && type <= ANNOUNCEMENT_DELETE) ||
                        (type >= MERGE_ROWS_ADD && type <= MERGE_ROWS_DELETE);
    // A store that failed to open keeps nothing: the change is neither applied nor told.
    if (!stored || !m_storeReported)
        return false;
    WriteLog("datamanager",
             "Change " + std::to_string(type) + " of module " + std::to_string(msg.GetSourceModule()) +
                 " refused: the object store [ " + m_objectStorePath + " ] cannot be used.",
             10, 0);
    return true;
}

namespace {

// What the engine says of a file that is no database or whose pages do not hold together, as
// against one it may not open now (locked, no rights).
bool IsDamage(const SError& error)
{
    constexpr int kCorrupt = 11;
    constexpr int kNotADatabase = 26;
    // The engine may add detail above the low byte of its result, and the mask brings it back to
    // the basic code: 267 is 0x10B and gives 11, a damaged file.
    return (error.code & 0xFF) == kCorrupt || (error.code & 0xFF) == kNotADatabase;
}

}  // namespace

bool CDataManager::OpenObjectStore()
{
    // Waiting objects and the transaction flag belong to the store being dropped. The store stays
    // null until the new one has passed every check, and the object calls below then fail with an
    // error.
    m_pendingObjects.clear();
    m_inTransaction = false;
    m_store.reset();
    std::unique_ptr<CDBLayer> layer = CreateDBLayer(this, "sqlite", m_objectStorePath, "", "", "", 0);
    if (layer == nullptr) {
        ReportStoreState(false, "it cannot be opened");
        return false;
    }
    const int created = layer->CreateTable(kObjectTable);
    // The engine's own words for a damaged file; 1 is what an existing table gives.
    Expected<void> sound = layer->CheckIntegrity();
    // The table's result counts only when the integrity check found nothing. It becomes the error
    // code, so a 26 from CreateTable leads to the salvage below just as one from the check does.
    if (sound && created != 0 && created != 1)
        sound = Unexpected(created, "its table cannot be made, result " + std::to_string(created));
    if (!sound && IsDamage(sound.error())) {
        // Closed first: the salvage renames this file and opens a new one under its name.
        layer.reset();
        layer = SalvageObjectStore(sound.error().text);
        if (layer == nullptr)
            return false;
    } else if (!sound) {
        ReportStoreState(false, sound.error().text);
        return false;
    }
    m_store = std::move(layer);
    ReportStoreState(true, {});
    return true;
}

std::unique_ptr<CDBLayer> CDataManager::SalvageObjectStore(const std::string& damage)
{
    // The damaged file goes aside whole (with a journal of its last write), and what of it can
    // be read goes into a fresh store under its name: nothing is saved where it would be lost.
    std::string aside;
    // Looks for the first free name: when .unread-1 can be opened it is taken, and .unread-2 is
    // tried. A file set aside earlier is thus not overwritten. When the move fails the loop ends
    // with an empty name, which is reported below.
    for (int n = 1; n < 1000 && aside.empty(); ++n) {
        const std::string name = m_objectStorePath + ".unread-" + std::to_string(n);
        int probe = kInvalidFile;
        if (OpenFileForRead(probe, name) == 0) {
            CloseFile(probe);
            continue;
        }
        if (MoveFileUtf8(m_objectStorePath, name) != 0)
            break;
        (void)MoveFileUtf8(m_objectStorePath + "-journal", name + "-journal");
        // The engine finds a journal by the name of its database, so the two must be renamed
        // alike. A missing journal is normal and its failed move is ignored.
        aside = name;
    }
    if (aside.empty()) {
        ReportStoreState(false, damage + "; it cannot be moved aside");
        return nullptr;
    }
    std::unique_ptr<CDBLayer> fresh = CreateDBLayer(this, "sqlite", m_objectStorePath, "", "", "", 0);
    // The -1 stands for a store that could not be opened and takes the same way out as a failed
    // table. The damaged file stays where it was moved.
    const int created = fresh != nullptr ? fresh->CreateTable(kObjectTable) : -1;
    if (created != 0 && created != 1) {
        ReportStoreState(false, damage + "; no fresh store can be made beside it");
        return nullptr;
    }
    std::unique_ptr<CDBLayer> damaged = CreateDBLayer(this, "sqlite", aside, "", "", "", 0);
    // The keys are gathered first and the values fetched one by one, so a value that cannot be
    // read costs only itself. If the damaged file does not open at all, the list stays empty and
    // the fresh store starts without values.
    std::vector<std::string> keys;
    if (damaged != nullptr) {
        // A cut file is refused whole unless the engine is told to read the pages it still has.
        CDBTable scratch;
        (void)damaged->Query(scratch, "PRAGMA writable_schema=ON;");
    }
    if (damaged != nullptr)
        (void)damaged->ForEachKey(kObjectTable, [&](const std::string& key) { keys.push_back(key); });
    size_t copied = 0;
    (void)fresh->BeginTransaction();
    for (const std::string& key : keys) {
        CTTBuffer value(0);
        if (!damaged->GetValue(kObjectTable, key, value)) {
            WriteLog("datamanager", "Stored value [ " + key + " ] of the damaged object store cannot be read.", 10, 0);
            continue;
        }
        // The padding comes again on the way in; the zeros it takes off read as they did.
        uint32_t length = value.GetLength();
        while (length > 0 && value.GetData()[length - 1] == 0)
            --length;
        // Holds the value without its trailing zeros: the bytes 05 00 07 00 00 become 05 00 07,
        // since a zero between other bytes stays. A value of nothing but zeros is stored with
        // length 0.
        CTTBuffer trimmed(length);
        trimmed.WriteRaw(value.GetData(), length);
        if (fresh->SetValue(kObjectTable, key, trimmed))
            ++copied;
    }
    // All copies share one transaction. If it fails, the store counts as unusable and is not
    // opened half filled; the file set aside still holds the data.
    if (!fresh->CommitTransaction()) {
        ReportStoreState(false, damage + "; the fresh store cannot be written");
        return nullptr;
    }
    damaged.reset();
    m_pendingNotices.push_back("Object store [ " + m_objectStorePath + " ] is damaged (" + damage +
                               "): " + std::to_string(copied) + " of the " + std::to_string(keys.size()) +
                               " values found were read into a fresh store; the damaged file is kept as [ " + aside +
                               " ].");
    return fresh;
}

void CDataManager::FlushNotices()
{
    std::vector<std::string> notices;
    // The queue is emptied before anything is sent, so a notice raised meanwhile waits for the
    // next flush and the loop runs over a list that does not change.
    notices.swap(m_pendingNotices);
    for (const std::string& text : notices)
        Notify(text);
}

uint32_t CDataManager::HighestStoredId(const std::string& prefix) const
{
    // Finds the highest id among keys made of the prefix and a hexadecimal number: with the prefix
    // "a-", the keys "a-9" and "a-1F" give 31. A key without digits there, or with a number too
    // large for 32 bits, is passed over. The result is 0 when nothing fits, the same as for an id
    // of 0.
    uint32_t highest = 0;
    if (m_store == nullptr)
        return highest;
    // A walk that a damaged store stops gives what it found.
    (void)m_store->ForEachKey(kObjectTable, [&](const std::string& key) {
        if (key.rfind(prefix, 0) != 0)
            return;
        uint32_t id = 0;
        const char* digits = key.data() + prefix.size();
        const auto [end, error] = std::from_chars(digits, key.data() + key.size(), id, 16);
        if (error == std::errc() && end != digits && id > highest)
            highest = id;
    });
    return highest;
}

Expected<void> CDataManager::GetObject(const std::string& key, CTTBuffer& value)
{
    if (m_store == nullptr)
        return Unexpected(std::string("no object store"));
    return m_store->GetValue(kObjectTable, key, value);
}

Expected<void> CDataManager::SetObject(const std::string& key, CTTBuffer& value)
{
    if (m_store == nullptr)
        return Unexpected(std::string("no object store"));
    return m_store->SetValue(kObjectTable, key, value);
}

Expected<void> CDataManager::DeleteObject(const std::string& key)
{
    if (m_store == nullptr)
        return Unexpected(std::string("no object store"));
    return m_store->DeleteValue(kObjectTable, key);
}

bool CDataManager::DeferToCommit(CDMStoredObject& object)
{
    // True means that the object has to wait: it counts as stored only when CommitTransaction
    // calls its OnStored. False means that no transaction is open and the write stands on its own.
    if (!m_inTransaction)
        return false;
    // An object written twice in one transaction is entered once, so it is told once.
    if (std::find(m_pendingObjects.begin(), m_pendingObjects.end(), &object) == m_pendingObjects.end())
        m_pendingObjects.push_back(&object);
    return true;
}

// The waiting list holds bare pointers, so an object that is destroyed during a transaction must
// be taken out first, or the commit would call OnStored on it.
void CDataManager::ForgetObject(CDMStoredObject& object) { std::erase(m_pendingObjects, &object); }

void CDataManager::DeleteConvertedFile(const std::string& path, const std::string& category, const std::string& text)
{
    // An old file may go only when its content is stored elsewhere. During a transaction it
    // therefore waits for the commit; outside one it is deleted at once.
    m_convertedFiles.push_back({path, category, text});
    if (!m_inTransaction)
        DeleteConvertedFiles();
}

void CDataManager::DeleteConvertedFiles()
{
    std::vector<SConvertedFile> files;
    files.swap(m_convertedFiles);
    for (const SConvertedFile& file : files) {
        DeleteFileUtf8(file.path);
        WriteLog(file.category, file.text, 100, 0);
    }
}

Expected<void> CDataManager::BeginTransaction()
{
    if (m_store == nullptr)
        return Unexpected(std::string("no object store"));
    Expected<void> begun = m_store->BeginTransaction();
    // Set only when the store really began. After a failure nothing is deferred, and the
    // CommitTransaction that follows has nothing to do.
    m_inTransaction = static_cast<bool>(begun);
    return begun;
}

Expected<void> CDataManager::CommitTransaction()
{
    // Without a store or an open transaction there is nothing to commit, which counts as success.
    if (m_store == nullptr || !m_inTransaction)
        return {};
    // The flag is cleared and the waiting objects moved out before anything is told, so whatever
    // OnStored sets off is no longer deferred to this transaction.
    m_inTransaction = false;
    std::vector<CDMStoredObject*> pending;
    pending.swap(m_pendingObjects);
    Expected<void> committed = m_store->CommitTransaction();
    if (!committed) {
        // What the transaction wrote is not stored: those objects stay modified for the next save.
        (void)m_store->RollbackTransaction();
        WriteLog("datamanager",
                 "Object store changes were not committed (" + committed.error().text + "); " +
                     std::to_string(pending.size()) + " objects stay modified.",
                 10, 0);
        // Left before OnStored and DeleteConvertedFiles: the objects stay modified, and the old
        // files stay on the disk as the only stored copy of their content.
        return committed;
    }
    for (CDMStoredObject* object : pending)
        object->OnStored();
    // Comes last, since the files may go only once their converted content is committed.
    DeleteConvertedFiles();
    return {};
}

// --- Loading and saving ----------------------------------------------------------------

void CDataManager::LoadAll()
{
    m_tracks->Clear();
    m_events->Clear();
    m_runs->Clear();
    m_merges->Clear();
    m_txTranslations->Clear();
    m_championships->Clear();
    m_notifications->Clear();
    m_settings->Clear();
    // The store is opened after the lists are emptied and before they load, since they read
    // objects from it. The transaction around the loading lets what conversions write be committed
    // together.
    OpenObjectStore();
    (void)BeginTransaction();
    LoadFields();
    m_tracks->Load();
    m_events->Load();
    m_runs->Load();
    m_merges->Load();
    m_txTranslations->Load();
    m_championships->Load();
    m_notifications->Load();
    // Opening the store may have queued notices. They can be added only now, after the
    // notification list has read its file.
    FlushNotices();
    m_settings->Load();
    m_settings->ApplyStartValues(CDMSettingList::kStartValues, true);
    (void)CommitTransaction();
    MarkOrphans();
    m_passings->Load();
    // From here on the destructor may save. The orphans are marked and the passings loaded after
    // the commit, outside the transaction.
    m_loaded = true;
}

void CDataManager::CreateDefaultFields()
{
    m_kindFields[CDMFieldList::kTrackFields].Clear();

    CDMFieldList& events = m_kindFields[CDMFieldList::kEventFields];
    events.Clear();
    // The number in the key is the position in the table, so the first field gets
    // "lgHeader_EventAdditional0". Moving a caption in the table would put it under another key.
    for (int i = 0; i < static_cast<int>(std::size(kEventFieldCaptions)); ++i)
        events.AddField(TranslateDataManagerText(kEventFieldCaptions[i]),
                        "lgHeader_EventAdditional" + std::to_string(i), 80, 30, 0, 0);

    CDMFieldList& runs = m_kindFields[CDMFieldList::kRunFields];
    runs.Clear();
    CDMField* weather = runs.AddField("Weather", "lgHeader_Weather", 60, 20, 1, 0);
    for (const char* choice : kWeatherChoices)
        weather->AddChoice(choice);

    m_generalFields.Clear();
    // Keys are numbered by position, as for the events. ReadFile works on this list afterwards
    // when a field file is loaded.
    for (int i = 0; i < static_cast<int>(std::size(kGeneralFieldCaptions)); ++i)
        m_generalFields.AddField(TranslateDataManagerText(kGeneralFieldCaptions[i]),
                                 "lgHeader_CarAdditional" + std::to_string(i), 50, 100, 0, 0);
}

void CDataManager::TrimFields()
{
    // Removes from the end, so the fields that stay keep their index and the values of the
    // competitors still match them.
    while (m_generalFields.GetCount() > kMaxGeneralFields)
        m_generalFields.RemoveAt(m_generalFields.GetCount() - 1);
}

void CDataManager::LoadFields()
{
    CDMListFile::SReadOptions options;
    options.lowestVersion = kLowestFieldVersion;
    Expected<CDMListFile::SContent> content = m_fieldFile.Read(options);
    std::string reason;
    if (content) {
        m_generalFieldsModified = false;
        // The fields of tracks, events and runs are not in the file and come from here at every
        // load; only the general fields are then read.
        CreateDefaultFields();
        if (m_generalFields.ReadFile(*content->block, content->version)) {
            TrimFields();
            if (content->fromOlder)
                m_fieldFile.ConvertOnNextWrite(
                    content->path, "fieldsconvert",
                    "Fields.data file converted from version: " + FormatVersion(content->version));
            // The data folder's copy is older than what was read: it is written again.
            if (content->fromBackup)
                m_generalFieldsModified = true;
            return;
        }
        reason = m_fieldFile.RefuseDamaged(*content);
        // When the list file offers the current file in place of a damaged one, loading starts
        // over. Nothing needs clearing, because each way through makes the default fields anew.
        if (m_fieldFile.ReadCurrentInstead()) {
            WriteLog("datamanager", kFieldErrorText + reason, 100, 0);
            LoadFields();
            return;
        }
    } else {
        reason = content.error().text;
    }
    // Also drops what a damaged file may have put into the list before the reading failed.
    CreateDefaultFields();
    // A file that is kept unread is written only after a change.
    m_generalFieldsModified = !m_fieldFile.IsKeepingUnread();
    WriteLog("datamanager", kFieldErrorText + reason, 100, 0);
}

void CDataManager::SaveFields(int flag)
{
    // A flag other than 0 means that only a change is written. The mark is cleared only after a
    // successful write, so a failed one is tried again at the next save.
    if (!m_fieldFile.ShouldWrite(flag != 0, m_generalFieldsModified))
        return;
    CDatablock block(0);
    block.Write(kDataVersion);
    m_generalFields.WriteFile(block);
    if (m_fieldFile.Write(block))
        m_generalFieldsModified = false;
}

void CDataManager::KeepNextIds()
{
    // Each committed on its own before the lists: no list file that leaves a deleted record out
    // is written before its id stays taken.
    m_tracks->KeepNextId();
    m_events->KeepNextId();
    m_runs->KeepNextId();
    m_merges->KeepNextId();
    m_championships->KeepNextId();
    m_notifications->KeepNextId();
}

void CDataManager::SaveAllModified()
{
    RAVELO_CHECK_THREAD(m_thread);
    // A store that could not be opened is tried again at each save, and the notices this gives are
    // sent at once, since the notification list is loaded by now.
    if (m_store == nullptr) {
        OpenObjectStore();
        FlushNotices();
    }
    // Stands before BeginTransaction so that the next ids are not part of it: a commit that fails
    // later does not take them back.
    KeepNextIds();
    (void)BeginTransaction();
    SaveFields(1);
    m_tracks->Save(true);
    m_events->Save(true);
    m_runs->Save(true);
    m_merges->Save(true);
    m_txTranslations->Save(true);
    m_championships->Save(true);
    m_settings->Save(true);
    // Notifications too: a crash would otherwise lose every one since the start.
    m_notifications->Save(true);
    (void)CommitTransaction();
    // Called after the commit, so that conversions are finished when the objects they wrote have
    // had their chance to be stored.
    m_events->FinishConversions();
}

// --- Points schemes ---------------------------------------------------------------------

namespace {

// Texts are cut to 127 characters and the closing zero, so a long file name can lose the end of
// its message.
constexpr size_t kPointsLogLength = 128;
// Octal: the owner may read and write, everyone else may only read.
constexpr unsigned kPointsFileMode = 0644;

std::string PointsText(const char* format, const std::string& name, int value)
{
    char text[kPointsLogLength];
    std::snprintf(text, sizeof text, format, name.c_str(), value);
    return text;
}

// The whole file, or the errno of the failure with "open" or "read" as its text.
Expected<std::string> ReadPointsFile(const std::string& path)
{
    int handle = kInvalidFile;
    if (const int error = OpenFileForRead(handle, path); error != 0)
        return Unexpected(error, "open");
    std::string bytes;
    char piece[4096];
    for (;;) {
        // Reads piece by piece until a read gives 0: a file of 5000 bytes comes as 4096, 904 and
        // 0.
        const int64_t read = ReadFromFile(handle, piece, sizeof piece);
        if (read < 0) {
            // errno is taken before the file is closed, since closing may change it. EIO stands in
            // for a 0, so a failure carries an error number.
            const int error = errno != 0 ? errno : EIO;
            CloseFile(handle);
            return Unexpected(error, "read");
        }
        if (read == 0)
            break;
        bytes.append(piece, static_cast<size_t>(read));
    }
    CloseFile(handle);
    return bytes;
}

}  // namespace

int CDataManager::ConvertPointsSchemes(bool toUnicode)
{
    const std::string folder = m_sharedFolder + "Points/";
    int converted = 0;
    FindFileData found;
    // The names are collected before any file is rewritten, because replacing files in a folder
    // while it is being searched could make the search meet them again or miss some.
    std::vector<std::string> names;
    for (FindHandle search = FindFirstInFolder(found, folder, "*.xml"); search != kInvalidFind;
         FindNextInFolder(found, search)) {
        if (!found.isFolder)
            names.push_back(found.name);
    }
    for (const std::string& name : names) {
        const std::string path = folder + name;
        Expected<std::string> text = ReadPointsFile(path);
        if (!text) {
            WriteLog("datamanager",
                     PointsText(text.error().text == "open" ? "Pointsscheme %s could not be converted (open error %d)"
                                                            : "Pointsscheme %s could not be converted (read error %d)",
                                name, text.error().code),
                     100, 0);
            // A file that cannot be read or written is logged and passed over. The others are
            // still converted, and the result counts only those written.
            continue;
        }
        if (toUnicode)
            ConvertTextToUtf8(*text);
        // Whole or not at all: a failed write leaves the file as it was.
        if (const int error = WriteFileAtomically(path, *text, kPointsFileMode); error != 0) {
            WriteLog("datamanager",
                     PointsText("Pointsscheme %s could not be converted to Unicode (write error %d)", name, error), 100,
                     0);
            continue;
        }
        ++converted;
    }
    char text[kPointsLogLength];
    std::snprintf(text, sizeof text, "%d pointsschemes have been converted %s", converted,
                  toUnicode ? "to Unicode" : "from Unicode");
    WriteLog("datamanager", text, 100, 0);
    return converted;
}

void CDataManager::OnTimer()
{
    RAVELO_CHECK_THREAD(m_thread);
    // Taken once, before saving. With a last save at 0xFFFFFF00 and a tick of 0x00000100 the
    // difference is 0x200, so 512 ms have passed despite the wrap.
    const uint32_t now = GetTick();
    // u32 arithmetic: a wrap of the tick counter does no harm.
    if (now - m_lastSaveTick > m_savePeriodMs) {
        SaveAllModified();
        // Uses the tick from before the save, so the time the save took counts towards the next
        // period.
        m_lastSaveTick = now;
    }
    // The merges get every timer call, whether or not a save was due.
    m_merges->OnTimer();
}

}  // namespace ravelo
