#include "sdk/appliance/BMComm.h"

#include <cstdlib>

namespace quelto {

namespace {

constexpr uint32_t kInsertLevel = 90;  // insert and update below it
constexpr uint32_t kDeleteLevel = 50;

}  // namespace

CBMCommObserver::~CBMCommObserver()
{
    if (m_subject != nullptr)
        m_subject->RemoveObserver(this);
    m_subject = nullptr;
}

void CBMCommObserver::Attach(CBMComm* comm)
{
    if (m_subject == nullptr && comm != nullptr)
        comm->AddObserver(this);
}

void CBMCommObserver::OnSubjectGone(CBMComm* comm)
{
    if (comm == m_subject)
        m_subject = nullptr;
}

CBMComm::CBMComm(CMessageSink* sink) : m_sink(sink) { m_configs.Clear(false); }

CBMComm::~CBMComm()
{
    m_connectionId = kUnsetId;
    m_subscribedSetupId = kUnsetId;
    m_setupPending = false;
    m_configs.Clear(false);
    m_eventData.clear();
    m_observers.Clear([this](CBMCommObserver& observer) {
        if (observer.m_subject == this)
            observer.m_subject = nullptr;
    });
}

bool CBMComm::Accepts(const CMessage& message)
{
    return message.GetSourceModule() == kBMModule && message.GetVersion() == kBMVersion;
}

template <class F>
void CBMComm::Broadcast(F&& call)
{
    m_observers.ForEach(call);
}

int CBMComm::OnMessage(CMessage* received)
{
    std::unique_ptr<CMessage> message(received);
    message->Rewind();
    const uint32_t id = message->GetId();
    switch (id) {
    case kStarted:
        HandleModuleStarted(*message);
        break;
    case kReset:
        HandleModuleReset();
        break;
    case kStopping:
        HandleModuleStopping();
        break;
    case kSubscribeSetup:
        HandleSetupSubscribed(*message);
        break;
    case CBDConfigContainer::kBaseId:
    case CBDConfigContainer::kBaseId + 1:
    case CBDConfigContainer::kBaseId + 2:
    case CBDConfigContainer::kBaseId + 3:
        m_configs.HandleBatch(*message);
        break;
    case 0x29000A:
    case 0x29000B:
    case 0x29000C:
    case 0x29000D:
    case 0x29000E:
    case 0x29000F:
    case 0x290011:
    case 0x290012:
    case 0x290013:
        RouteEventData(std::move(message));
        break;
    default:
        // 0x290010 among them: no trigger change is handled.
        WriteSdkLog("Message 0x%08X not implemented (0x%04X -> 0x%04X)!\r\n", id, message->GetSourceModule(),
                    message->GetDestinationModule());
        break;
    }
    return 0;
}

void CBMComm::Disconnect(bool forgetSetup)
{
    m_connectionId = kUnsetId;
    m_subscribedSetupId = kUnsetId;
    m_setupPending = false;
    m_wantedSetupId = kUnsetId;
    m_configs.Clear(forgetSetup);
}

void CBMComm::HandleModuleReset()
{
    Broadcast([](CBMCommObserver& o) { o.OnModuleStopped(); });
    Disconnect(false);
}

void CBMComm::HandleModuleStopping()
{
    Broadcast([](CBMCommObserver& o) { o.OnModuleStopping(); });
    Broadcast([](CBMCommObserver& o) { o.OnModuleStopped(); });
    Disconnect(false);
}

void CBMComm::OnConnectionLost() { Disconnect(true); }

void CBMComm::HandleModuleStarted(const CMessage& message)
{
    Disconnect(true);
    m_connectionId = message.GetSourceAddress();
    m_configs.SetRequestTarget(m_sink, m_connectionId, 0);
    ForEachEventData([&](CBMEventData& eventData) {
        // A start inside a handle's notification aborts here, as a clear would.
        eventData.Clear(true);
        eventData.SetConnection(m_connectionId);
    });
    Broadcast([](CBMCommObserver& o) { o.OnModuleStarted(); });
}

void CBMComm::HandleSetupSubscribed(CMessage& message)
{
    uint32_t setupId = kUnsetId;
    message.Read(setupId);
    m_setupPending = false;
    if (message.IsReadFailed()) {
        WriteSdkLog("[SDK] The system-setup reply holds no id; it is dropped.\n");
        return;
    }
    m_subscribedSetupId = setupId;
    Broadcast([&](CBMCommObserver& o) { o.OnSystemSetupSubscribed(setupId); });
    if (m_configs.IsWanted())
        m_configs.SubscribeData(true, true, setupId);
    ForEachEventData([&](CBMEventData& eventData) { eventData.SwitchSystemSetup(setupId, true); });
    // The setup asked for while this reply was awaited.
    const uint32_t wanted = m_wantedSetupId;
    m_wantedSetupId = kUnsetId;
    if (wanted != kUnsetId && wanted != m_subscribedSetupId)
        SubscribeSystemSetup(wanted);
}

std::unique_ptr<CMessage> CBMComm::NewRequest(uint32_t messageId) const
{
    auto message = std::make_unique<CMessage>(messageId, kBMModule, m_connectionId, kBMVersion);
    message->SetRequestId(0);
    message->SetContextId(0);
    return message;
}

void CBMComm::Send(std::unique_ptr<CMessage> message)
{
    if (m_sink != nullptr)
        m_sink->SendMessage(message.release());
}

void CBMComm::SubscribeSystemSetup(uint32_t setupId)
{
    if (m_setupPending) {
        m_wantedSetupId = setupId;
        return;
    }
    if (setupId == m_subscribedSetupId)
        return;
    if (m_subscribedSetupId != kUnsetId) {
        m_configs.Clear(true);
        m_subscribedSetupId = kUnsetId;
        // As the hardware manager's client does: the event data forget the old setup's
        // subscriptions, and the new setup's reply subscribes what they want again.
        ForEachEventData([](CBMEventData& eventData) { eventData.Clear(true); });
    }
    m_setupPending = true;
    auto message = NewRequest(kSubscribeSetup);
    message->Write(setupId);
    Send(std::move(message));
}

bool CBMComm::SubscribeObjectData(bool subscribe, int32_t subKind)
{
    if (subKind != BM_CONFIGS)
        return false;
    m_configs.SubscribeData(subscribe, true, m_subscribedSetupId);
    return true;
}

bool CBMComm::IsAllowed(int32_t subKind, uint32_t access) const
{
    if (subKind != BM_CONFIGS || m_subscribedSetupId == kUnsetId)
        return false;
    switch (access) {
    case BM_READ:
        return true;
    case BM_INSERT:
    case BM_UPDATE:
        return m_userLevel < kInsertLevel;
    case BM_DELETE:
        return m_userLevel < kDeleteLevel;
    default:
        return false;
    }
}

bool CBMComm::RequireSetup() const
{
    if (m_subscribedSetupId != kUnsetId)
        return true;
    WriteSdkLog("[SDK] Not subscribed to a system-setup.\n");
    return false;
}

CBMModifyBeaconDownloadConfig* CBMComm::InsertBeaconDownloadConfig(uint32_t id)
{
    if (!RequireSetup())
        return nullptr;
    if (m_userLevel >= kInsertLevel) {
        WriteSdkLog("[SDK] The user is not allowed to insert a beacon-download configuration.\n");
        return nullptr;
    }
    return m_configs.Insert(m_subscribedSetupId, id, id != kUnsetId);
}

CBMModifyBeaconDownloadConfig* CBMComm::UpdateBeaconDownloadConfig(uint32_t id)
{
    if (!RequireSetup())
        return nullptr;
    if (m_userLevel >= kInsertLevel) {
        WriteSdkLog("[SDK] The user is not allowed to update the beacon-download configuration.\n");
        return nullptr;
    }
    return m_configs.Update(id);
}

bool CBMComm::DeleteBeaconDownloadConfig(uint32_t id)
{
    if (!RequireSetup())
        return false;
    if (m_userLevel >= kDeleteLevel) {
        WriteSdkLog("[SDK] The user is not allowed to delete a beacon-download configuration.\n");
        return false;
    }
    return m_configs.Delete(id);
}

bool CBMComm::CancelBeaconDownload()
{
    if (!RequireSetup())
        return false;
    Send(NewRequest(kCancelDownload));
    return true;
}

bool CBMComm::StartManualBeaconDownload(uint32_t value, int64_t value2)
{
    if (!RequireSetup())
        return false;
    auto message = NewRequest(kManualDownload);
    message->Write(value).Write(value2);
    Send(std::move(message));
    return true;
}

void CBMComm::RouteEventData(std::unique_ptr<CMessage> message)
{
    const uint32_t context = message->GetContextId();
    CBMEventData* eventData = FindEventData(context);
    if (eventData == nullptr) {
        WriteSdkLog("[SDK] Received message 0x%08X for unknown container (%u)\n", message->GetId(), context);
        return;
    }
    eventData->OnMessage(message.release());
}

CBMEventData* CBMComm::CreateEventData()
{
    const uint32_t id = m_nextEventDataId++;
    auto& eventData = m_eventData[id];
    eventData = std::make_unique<CBMEventData>(id, m_sink);
    eventData->SetUserLevel(m_userLevel);
    if (m_connectionId != kUnsetId)
        eventData->SetConnection(m_connectionId);
    if (m_subscribedSetupId != kUnsetId)
        eventData->SwitchSystemSetup(m_subscribedSetupId, true);
    return eventData.get();
}

bool CBMComm::DeleteEventData(uint32_t eventDataId)
{
    auto at = m_eventData.find(eventDataId);
    if (at == m_eventData.end())
        return false;
    if (m_connectionId != kUnsetId && m_subscribedSetupId != kUnsetId)
        at->second->SwitchSystemSetup(m_subscribedSetupId, false);
    m_eventData.erase(at);
    return true;
}

CBMEventData* CBMComm::FindEventData(uint32_t eventDataId) const
{
    auto at = m_eventData.find(eventDataId);
    return at == m_eventData.end() ? nullptr : at->second.get();
}

void CBMComm::SetUserLevel(uint32_t level)
{
    m_userLevel = level;
    for (auto& [id, eventData] : m_eventData)
        eventData->SetUserLevel(level);
}

bool CBMComm::AddObserver(CBMCommObserver* observer)
{
    // A seventeenth observer is refused.
    if (!m_observers.Add(observer))
        return false;
    observer->m_subject = this;
    m_configs.NotifyNewObserver(*observer);
    return true;
}

bool CBMComm::RemoveObserver(CBMCommObserver* observer)
{
    if (!m_observers.Remove(observer))
        return false;
    if (observer->m_subject == this)
        observer->m_subject = nullptr;
    return true;
}

void CBMComm::OnBeaconDownloadConfigs(uint32_t kind, uint32_t requestId,
                                      const CCursorVector<CBMBeaconDownloadConfig>& list)
{
    Broadcast([&](CBMCommObserver& o) { o.OnBeaconDownloadConfigs(kind, requestId, list); });
}

}  // namespace quelto
