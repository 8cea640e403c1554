/*
 * Keeps the client's side of one application-manager module: it takes each incoming message, hands
 * it to the container it concerns and passes the resulting changes to registered observers. A
 * greeting starts a session by clearing the old state, configuring the containers with the peer's
 * address and version, requesting data again and then reporting ready. Edits are gathered in the
 * containers after a user-level test and go out with `CommitChanges` or are dropped with
 * `DiscardChanges`. The subscribed setup (confirmed by reply) and the active setup (read from the
 * setup list) are tracked separately. A reset or stop ends the session but keeps observers, user
 * level and event-data objects.
 */
#include "sdk/appliance/AMComm.h"

#include <algorithm>

namespace quelto {

namespace {

// Lower numbers carry more rights and the limits are exclusive: level 49 may insert, update and
// delete, level 50 may only insert and update, and level 90 may do none of them.
constexpr int32_t kInsertLevel = 90;  // insert and update below it
constexpr int32_t kDeleteLevel = 50;
constexpr int32_t kAdminLevel = 30;

// Picks the version to talk with: the peer's own, but no higher than the given one. For a peer
// that passed `Accepts`, clamping to `kLowestVersion` therefore yields exactly that version.
uint32_t Clamp(uint32_t version, uint32_t highest) { return std::min(version, highest); }

}  // namespace

CAMCommObserver::~CAMCommObserver()
{
    // The pointer is cleared when the client goes first, so observer and client may be destroyed
    // in either order.
    if (m_registeredAt != nullptr)
        m_registeredAt->RemoveObserver(this);
}

void CAMComm::CSinkQueue::Push(CMessage* message)
{
    // Push owns the message, so without a sink it has to be deleted here or it would leak.
    if (m_comm.m_sink == nullptr)
        delete message;
    else
        m_comm.m_sink->SendMessage(message);
}

CAMComm::CAMComm(CMessageSink* sink) : m_sink(sink) { Reset(false); }

CAMComm::~CAMComm()
{
    // Runs while the observers are still registered, so they can hear that held data blocks are
    // gone. Only then are they detached.
    Reset(false);
    m_eventData.clear();
    for (CAMCommObserver*& observer : m_observers) {
        // Without this an observer that outlives the client would call `RemoveObserver` on a
        // destroyed object from its own destructor.
        if (observer != nullptr)
            observer->m_registeredAt = nullptr;
        observer = nullptr;
    }
}

// Both ends of the version range are accepted. `OnMessage` does not repeat this test, so it
// belongs before the call.
bool CAMComm::Accepts(const CMessage& message)
{
    return message.GetSourceModule() == kModule && message.GetVersion() >= kLowestVersion &&
           message.GetVersion() <= kHighestVersion;
}

template <class F>
void CAMComm::Broadcast(F&& call)
{
    // Walks by index and reads each slot afresh, because a callback may add or remove observers.
    // Removal only empties a slot, so nothing shifts; an observer added to a slot further on still
    // gets the running call.
    for (size_t i = 0; i < m_observers.size(); ++i)
        if (CAMCommObserver* observer = m_observers[i])
            call(*observer);
}

void CAMComm::LogNotImplemented(const CMessage& message) const
{
    WriteSdkLog("Message 0x%08X not implemented (0x%04X -> 0x%04X)!\r\n", message.GetId(), message.GetSourceModule(),
                message.GetDestinationModule());
}

void CAMComm::OnMessage(CMessage* received)
{
    // Ownership is taken at once, so the message is freed on every return path. Containers get a
    // reference and must be done with it when they return; only event data is handed the message
    // itself.
    std::unique_ptr<CMessage> message(received);
    message->Rewind();
    const uint32_t id = message->GetId();
    switch (id) {
    case kGreeting:
        Greet(*message);
        return;
    case kModuleReset:
        // Observers are told before the state is cleared, so during the callback they can still
        // read what is about to go.
        Broadcast([](CAMCommObserver& o) { o.OnReset(); });
        Reset(true);
        return;
    case kRestart:
        Broadcast([](CAMCommObserver& o) { o.OnRestart(); });
        Broadcast([](CAMCommObserver& o) { o.OnReset(); });
        Reset(true);
        return;
    case CTimezoneContainer::kListMessage:
        m_timezones.OnListMessage(*message);
        return;
    case kSubscribeSetup: {
        uint32_t setupId = kUnsetId;
        message->Read(setupId);
        // The request has ended either way; a reply without its id subscribes nothing, and the
        // next subscription goes out.
        m_subscriptionPending = false;
        // The queued wish is dropped along with the reply, so nothing is sent from here and the
        // next call to `SubscribeSystemSetup` starts afresh.
        if (message->IsReadFailed()) {
            m_wantedSetupId = -1;
            WriteSdkLog("[SDK] The system-setup subscription reply 0x%x has no setup id; it is dropped.\n", id);
            return;
        }
        // Stored before the broadcast, so an observer that asks for the setup in use during the
        // callback already gets the new one.
        m_subscribedSetupId = static_cast<int32_t>(setupId);
        Broadcast([&](CAMCommObserver& o) { o.OnSystemSetupSubscribed(m_subscribedSetupId); });
        // The setup asked for while this reply was awaited.
        const int32_t wanted = m_wantedSetupId;
        m_wantedSetupId = -1;
        // An observer may have subscribed during the broadcast. Its request is then pending and
        // wins over the older queued one, which is dropped. A queued id equal to the confirmed one
        // needs no request.
        if (wanted != -1 && wanted != m_subscribedSetupId && !m_subscriptionPending)
            SubscribeSystemSetup(wanted);
        return;
    }
    case 0x100009:
        m_setups.OnFullLoad(*message);
        return;
    case 0x10000A:
        m_setups.OnItemsAdded(*message);
        return;
    case 0x10000B:
        m_setups.OnItemsChanged(*message);
        return;
    case 0x10000C:
        m_setups.OnItemsRemoved(*message);
        return;
    case CSystemSetupContainer::kListMessage:
        m_setups.OnSetupList(*message);
        return;
    case DATA_BLOCKS_PUSHED:
    case DATA_BLOCKS_REQUEST:
    case DATA_BLOCKS_COMMIT:
    case DATA_BLOCK_LEGACY:
        m_blocks.HandleMessage(*message);
        return;
    // These ids belong to event-data containers, of which there can be several, so the message's
    // context id chooses the receiver.
    case 0x100020:
    case 0x100021:
    case 0x100022:
    case 0x100023:
    case 0x100025:
    case 0x100026:
    case 0x100027:
    case 0x100028:
        RouteEventData(std::move(message));
        return;
    case 0x100031:
        m_competitors.OnFullLoad(*message);
        return;
    case 0x100032:
        m_competitors.OnItemsAdded(*message);
        return;
    case 0x100033:
        m_competitors.OnItemsChanged(*message);
        return;
    case 0x100034:
        m_competitors.OnItemsRemoved(*message);
        return;
    case CDatabaseContainer::kInfoMessage:
        m_database.OnInfoMessage(*message);
        return;
    case CDatabaseContainer::kIndexStatusMessage:
        m_database.OnIndexStatusMessage(*message);
        return;
    default:
        LogNotImplemented(*message);
        return;
    }
}

void CAMComm::RouteEventData(std::unique_ptr<CMessage> message)
{
    // The context id is the number `CreateEventData` gave out. Messages still arriving after
    // `DeleteEventData` find no container and are logged and dropped.
    const uint32_t context = message->GetContextId();
    CAMEventData* eventData = FindEventData(context);
    if (eventData == nullptr) {
        WriteSdkLog("[SDK] Received message 0x%08X for unknown container (%u)\n", message->GetId(), context);
        return;
    }
    // The busy flag brackets the dispatch and is cleared through the same pointer, so the
    // container must still exist when `Dispatch` returns.
    eventData->SetBusy(true);
    eventData->Dispatch(*message);
    eventData->SetBusy(false);
}

// Called from `Greet` for containers that already exist and from `CreateEventData` when the
// session is already up, so a container gets connected whichever comes first.
void CAMComm::ConnectEventData(CAMEventData& eventData)
{
    eventData.Connect(m_sink, static_cast<uint32_t>(m_connectionId), m_peerVersion);
}

void CAMComm::Greet(const CMessage& message)
{
    // Must come first: it wipes the connection id and version that the next lines set, and makes a
    // repeated greeting start from the same state as a first one.
    Reset(true);
    m_connectionId = static_cast<int32_t>(message.GetSourceAddress());
    m_peerVersion = message.GetVersion();
    const uint32_t connection = static_cast<uint32_t>(m_connectionId);
    const uint32_t listVersion = Clamp(m_peerVersion, kHighestVersion);
    const uint32_t otherVersion = Clamp(m_peerVersion, kLowestVersion);
    // All containers get sink, connection and version before the first request below, since
    // requests are sent with these values. Competitors and setups use the peer's version up to the
    // highest known; database, blocks and timezones stay at the lowest.
    m_competitors.Configure(m_sink, connection, 0, listVersion);
    m_database.Configure(m_sink, connection, otherVersion);
    m_blocks.SetSender(m_sink == nullptr ? nullptr : &m_queue, connection, otherVersion);
    m_setups.Configure(m_sink, connection, 0, listVersion);
    m_timezones.Configure(m_sink, connection, otherVersion);
    for (auto& [id, eventData] : m_eventData)
        ConnectEventData(*eventData);
    m_timezones.RequestList();
    // The setup list is requested on every greeting because the active setup and the timezone name
    // depend on it. The database is requested only if it was wanted before.
    m_setups.Subscribe(true, true);
    m_competitors.Resubscribe();
    if (m_database.IsWanted())
        m_database.Subscribe(true, true);
    for (auto& [id, eventData] : m_eventData)
        eventData->Resubscribe();
    // Comes last, so an observer reacting to it finds the containers configured and can subscribe
    // a setup straight away.
    Broadcast([](CAMCommObserver& o) { o.OnReady(); });
}

// Same effect as a module reset message, for a stop noticed by the caller instead of announced by
// the module.
void CAMComm::OnModuleStopped()
{
    Broadcast([](CAMCommObserver& o) { o.OnReset(); });
    Reset(true);
}

// Drops everything tied to the session. Event-data objects are cleared but not deleted, so
// pointers from `CreateEventData` stay valid across reconnects.
void CAMComm::Reset(bool forgetSetup)
{
    m_activeSetupId = -1;
    m_connectionId = -1;
    m_peerVersion = kUnsetId;
    m_subscribedSetupId = -1;
    m_subscriptionPending = false;
    m_wantedSetupId = -1;
    m_competitors.Clear(forgetSetup);
    m_database.Clear(forgetSetup);
    m_blocks.DiscardPendingBlocks();
    // Observers get the empty kind 4 notice only if blocks were announced to them earlier, so
    // repeated resets do not repeat it.
    if (m_blocksHeld) {
        m_blocksHeld = false;
        OnDataBlocksChanged(4, 0, {});
    }
    m_setups.Clear(forgetSetup);
    m_timezones.Clear(forgetSetup);
    for (auto& [id, eventData] : m_eventData)
        eventData->Clear(true);
}

void CAMComm::SetUserLevel(int32_t level)
{
    // Kept as well as passed on, because the permission tests here read it and containers created
    // later start with it.
    m_userLevel = level;
    for (auto& [id, eventData] : m_eventData)
        eventData->SetUserLevel(level);
}

void CAMComm::CommitChanges(uint32_t requestId)
{
    // One request id covers all three sets of edits. `DiscardChanges` must cover the same three,
    // or dropped edits would go out with a later commit.
    m_competitors.Commit(requestId, true);
    // Like the tables, nothing goes out for an empty list.
    if (m_blocks.GetPendingCount() > 0)
        m_blocks.CommitBlocks(requestId);
    m_setups.Commit(requestId, true);
}

void CAMComm::DiscardChanges()
{
    m_competitors.ClearModify();
    m_blocks.DiscardPendingBlocks();
    m_setups.ClearModify();
}

void CAMComm::SendSetupSubscription(int32_t setupId)
{
    auto message =
        std::make_unique<CMessage>(kSubscribeSetup, kModule, static_cast<uint32_t>(m_connectionId), kLowestVersion);
    message->SetRequestId(0);
    message->SetContextId(0);
    message->Write(static_cast<uint32_t>(setupId)).Write(kOpenTime).Write(kOpenTime);
    // The sink takes ownership through `release`. With no sink the smart pointer frees the
    // message.
    if (m_sink != nullptr)
        m_sink->SendMessage(message.release());
}

void CAMComm::SubscribeSystemSetup(int32_t setupId)
{
    // One request is in flight at a time and only the newest wish is kept. Asking for 3, 5 and 7
    // in a row sends 3, overwrites 5 with 7, and sends 7 when the reply for 3 arrives.
    if (m_subscriptionPending) {
        m_wantedSetupId = setupId;
        return;
    }
    if (setupId == m_subscribedSetupId)
        return;
    // From here until the reply no setup counts as in use, so `GetSystemSetupInUse` gives null and
    // the timezone name falls back to UTC.
    m_subscribedSetupId = -1;
    m_subscriptionPending = true;
    SendSetupSubscription(setupId);
}

// Only competitors and the database can be switched here; another type changes nothing and gives
// false. Before the greeting the call is still passed on, with the flag telling the container so.
bool CAMComm::SubscribeKind(bool on, uint32_t type)
{
    if (type == AM_COMPETITORS)
        return m_competitors.Subscribe(on, Greeted());
    if (type == AM_DATABASE)
        return m_database.Subscribe(on, Greeted());
    return false;
}

bool CAMComm::IsAllowed(uint32_t type, uint32_t access) const
{
    // Before the greeting even reading is refused, whatever the user level.
    if (!Greeted())
        return false;
    switch (type) {
    case AM_COMPETITORS:
    case AM_SYSTEM_SETUPS:
        if (access == AM_READ)
            return true;
        if (access == AM_INSERT || access == AM_UPDATE)
            return m_userLevel < kInsertLevel;
        return access == AM_DELETE && m_userLevel < kDeleteLevel;
    case AM_DATABASE:
        // Read only, and just for levels below 30: level 29 may read, level 30 may not.
        return access == AM_READ && m_userLevel < kAdminLevel;
    case AM_KIND_3:
        // Reading is open to every level; the other access values up to `AM_DELETE` need a level
        // below 30.
        return access == AM_READ || (access <= AM_DELETE && m_userLevel < kAdminLevel);
    default:
        return false;
    }
}

bool CAMComm::AddObserver(CAMCommObserver* observer)
{
    if (observer == nullptr || std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end())
        return false;
    const auto free = std::find(m_observers.begin(), m_observers.end(), nullptr);
    // A full table refuses the observer.
    if (free == m_observers.end())
        return false;
    *free = observer;
    observer->m_registeredAt = this;
    // Lets a late observer catch up with setups and competitors already held. Blocks, timezones
    // and database state are not replayed. Registration is complete by now, so the observer may
    // remove itself from within the replay.
    m_setups.ReplayTo(*observer);
    m_competitors.ReplayTo(*observer);
    return true;
}

bool CAMComm::RemoveObserver(CAMCommObserver* observer)
{
    const auto found = std::find(m_observers.begin(), m_observers.end(), observer);
    // The null test matters because searching for null finds a free slot, which would otherwise
    // count as a registered observer.
    if (observer == nullptr || found == m_observers.end())
        return false;
    *found = nullptr;
    observer->m_registeredAt = nullptr;
    return true;
}

CAMEventData* CAMComm::CreateEventData()
{
    // Ids count up and are not reused after a deletion, so a late message for a deleted container
    // cannot reach a newer one. The map owns the object; the returned pointer is valid until
    // `DeleteEventData` or the end of this client.
    const uint32_t id = m_nextEventDataId++;
    auto& eventData = m_eventData[id];
    eventData = std::make_unique<CAMEventData>(id, m_sink);
    eventData->SetUserLevel(m_userLevel);
    if (Greeted())
        ConnectEventData(*eventData);
    return eventData.get();
}

bool CAMComm::DeleteEventData(uint32_t eventDataId)
{
    const auto found = m_eventData.find(eventDataId);
    if (found == m_eventData.end())
        return false;
    // The unsubscription has to go out before the erase, while the container still exists, and
    // only when there is a session to send it on.
    if (Greeted())
        found->second->Unsubscribe(true);
    m_eventData.erase(found);
    return true;
}

CAMEventData* CAMComm::FindEventData(uint32_t eventDataId) const
{
    const auto found = m_eventData.find(eventDataId);
    return found == m_eventData.end() ? nullptr : found->second.get();
}

// True means refused, so callers leave at once when it returns true. The reason is logged only in
// that case.
bool CAMComm::Refuse(bool allowed, const char* text) const
{
    if (allowed)
        return false;
    WriteSdkLog("%s", text);
    return true;
}

// -- competitors ---------------------------------------------------------------------------------

CAMModifyCompetitor* CAMComm::InsertCompetitor(const char* guid)
{
    if (Refuse(Greeted() && m_userLevel < kInsertLevel, "[SDK] The user is not allowed to insert a competitor.\n"))
        return nullptr;
    if (guid == nullptr || guid[0] == '\0') {
        WriteSdkLog("[SDK] The competitor should have a valid GUID.\n");
        return nullptr;
    }
    if (m_competitors.FindByGuid(guid) != nullptr) {
        WriteSdkLog("[SDK] The competitor GUID (%s) is already in use.\n", guid);
        return nullptr;
    }
    // No id is given, as competitors are told apart by GUID here; the duplicate test above keeps
    // that key unique among the held ones.
    CAMModifyCompetitor* handle = m_competitors.Insert(kUnsetId, kUnsetId, false);
    handle->SetGUID(guid);
    return handle;
}

CAMModifyCompetitor* CAMComm::UpdateCompetitor(const char* guid)
{
    if (Refuse(Greeted() && m_userLevel < kInsertLevel, "[SDK] The user is not allowed to update a competitor.\n"))
        return nullptr;
    CAMCompetitor* held = m_competitors.FindByGuid(guid);
    if (held == nullptr) {
        // A null GUID is logged as empty text, since `%s` must not be given a null pointer.
        WriteSdkLog("[SDK] The competitor GUID (%s) is not found.\n", guid == nullptr ? "" : guid);
        return nullptr;
    }
    // Callers know the GUID but the container works by id, so the held record serves to translate
    // one into the other.
    return m_competitors.Update(held->GetId());
}

bool CAMComm::DeleteCompetitor(const char* guid)
{
    // Deleting has the stricter limit: a user at level 60 passes the insert and update tests but
    // is refused here.
    if (Refuse(Greeted() && m_userLevel < kDeleteLevel, "[SDK] The user is not allowed to delete a competitor.\n"))
        return false;
    CAMCompetitor* held = m_competitors.FindByGuid(guid);
    if (held == nullptr) {
        WriteSdkLog("[SDK] The competitor GUID (%s) is not found.\n", guid == nullptr ? "" : guid);
        return false;
    }
    return m_competitors.Delete(held->GetId());
}

CAMModifyCompetitor* CAMComm::FindCompetitorModify(const ZEV::CModifyCompetitor* record)
{
    // Held to the same limit as an update, because the handle it returns lets the caller edit the
    // record.
    if (Refuse(Greeted() && m_userLevel < kInsertLevel, "[SDK] The user is not allowed to update a competitor.\n"))
        return nullptr;
    return m_competitors.GetModifyHandle(record);
}

CAMCompetitor* CAMComm::FindTransponderOwner(uint32_t transponder) const
{
    return m_competitors.FindTransponderOwner(transponder);
}

// -- system setups -------------------------------------------------------------------------------

CAMModifySystemSetup* CAMComm::InsertSystemSetup(uint32_t setupId)
{
    if (Refuse(Greeted() && m_userLevel < kInsertLevel, "[SDK] The user is not allowed to insert a system-setup.\n"))
        return nullptr;
    // The last argument tells whether the caller chose the id; with `kUnsetId` it is false.
    return m_setups.Insert(kUnsetId, setupId, setupId != kUnsetId);
}

CAMModifySystemSetup* CAMComm::UpdateSystemSetup(uint32_t setupId)
{
    if (Refuse(Greeted() && m_userLevel < kInsertLevel, "[SDK] The user is not allowed to update a system-setup.\n"))
        return nullptr;
    return m_setups.Update(setupId);
}

bool CAMComm::DeleteSystemSetup(uint32_t setupId)
{
    if (Refuse(Greeted() && m_userLevel < kDeleteLevel, "[SDK] The user is not allowed to delete a system-setup.\n"))
        return false;
    return m_setups.Delete(setupId);
}

CAMModifySystemSetup* CAMComm::FindSystemSetupModify(const ZEV::CModifySystemSetup* record)
{
    if (Refuse(Greeted() && m_userLevel < kInsertLevel, "[SDK] The user is not allowed to update a system-setup.\n"))
        return nullptr;
    return m_setups.GetModifyHandle(record);
}

CAMSystemSetup* CAMComm::GetSystemSetupInUse() const
{
    // The list and the subscription reply arrive independently, so both are required. The result
    // can still be null when the list does not hold the subscribed id.
    if (!m_setups.IsAllDataReceived() || m_subscribedSetupId == -1)
        return nullptr;
    return m_setups.Find(static_cast<uint32_t>(m_subscribedSetupId));
}

const char* CAMComm::GetTimezoneName() const
{
    const CAMSystemSetup* setup = GetSystemSetupInUse();
    // The name is not copied but comes straight from the setup's record, so it should not be kept
    // beyond a change of the setup list.
    return setup == nullptr ? "UTC" : setup->m_block.timezoneid;
}

int64_t CAMComm::GetTimezoneCorrection(int64_t utcTime)
{
    return m_timezones.GetCorrection(GetTimezoneName(), utcTime);
}

// -- notifications -------------------------------------------------------------------------------

void CAMComm::OnCompetitorsChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CAMCompetitor>& list)
{
    Broadcast([&](CAMCommObserver& o) { o.OnCompetitorsChanged(kind, requestId, list); });
}

void CAMComm::OnDataBlocksChanged(uint32_t kind, uint32_t requestId, const std::vector<CDataBlock*>& blocks)
{
    // Stays true once a non-empty list was announced, even if a later one is empty, and only kind
    // 4 clears it. `Reset` relies on this to know whether observers need the closing notice.
    m_blocksHeld = kind != 4 && (m_blocksHeld || !blocks.empty());
    Broadcast([&](CAMCommObserver& o) { o.OnDataBlocksChanged(kind, requestId, blocks); });
}

void CAMComm::OnSystemSetupsChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CAMSystemSetup>& list)
{
    // Goes out before the switch below, so observers know the changed setups when they hear which
    // one is active.
    Broadcast([&](CAMCommObserver& o) { o.OnSystemSetupsChanged(kind, requestId, list); });
    if (kind == 4) {
        m_activeSetupId = -1;
        return;
    }
    // Looks for the first active setup that is not the known one. With 3 known, a list holding 3
    // inactive and 5 active announces 5; a list where 3 is still active announces nothing. If none
    // is active, the known id stays.
    for (CAMSystemSetup* setup : list) {
        if (!setup->IsActive() || static_cast<int32_t>(setup->GetId()) == m_activeSetupId)
            continue;
        m_activeSetupId = static_cast<int32_t>(setup->GetId());
        // A callback may reset this client and change the member, so the local copy makes sure
        // every observer hears the same id.
        const int32_t active = m_activeSetupId;
        Broadcast([&](CAMCommObserver& o) { o.OnSystemSetupSwitched(active); });
        return;
    }
}

void CAMComm::OnSystemSetupsReceived(uint32_t requestId, const std::vector<CAMSystemSetup*>& list)
{
    // Only passed on: unlike `OnSystemSetupsChanged`, this does not touch the active setup.
    Broadcast([&](CAMCommObserver& o) { o.OnSystemSetupsReceived(requestId, list); });
}

void CAMComm::OnTimezonesChanged(uint32_t kind, uint32_t requestId, const std::vector<CAMTimezone*>& list)
{
    Broadcast([&](CAMCommObserver& o) { o.OnTimezonesChanged(kind, requestId, list); });
}

void CAMComm::OnDatabaseIndexStatusChanged(uint32_t kind, uint32_t requestId, const CAMDatabaseIndexStatus* status)
{
    Broadcast([&](CAMCommObserver& o) { o.OnDatabaseIndexStatusChanged(kind, requestId, status); });
}

void CAMComm::OnDatabaseInfoReceived(uint32_t requestId)
{
    Broadcast([&](CAMCommObserver& o) { o.OnDatabaseInfoReceived(requestId); });
}

}  // namespace quelto
