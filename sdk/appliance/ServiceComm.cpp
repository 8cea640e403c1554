#include "sdk/appliance/ServiceComm.h"

#include <algorithm>
#include <memory>

#include "sdk/core/SdkLog.h"

namespace quelto {

CServiceCommObserver::~CServiceCommObserver()
{
    if (m_comm != nullptr)
        m_comm->RemoveObserver(this);
}

void CServiceCommObserver::AttachTo(CServiceComm& comm)
{
    if (m_comm == nullptr)
        comm.AddObserver(this);
}

void CServiceCommObserver::ForgetComm(const CServiceComm* comm)
{
    if (m_comm == comm)
        m_comm = nullptr;
}

CServiceComm::CServiceComm(CBaseMessageQueue* queue) : m_queue(queue) { Reset(); }

CServiceComm::~CServiceComm()
{
    Reset();
    for (CServiceCommObserver*& observer : m_observers) {
        if (observer != nullptr)
            observer->ForgetComm(this);
        observer = nullptr;
    }
}

template <class F>
void CServiceComm::ForEachTable(F&& call)
{
    call(m_countries);
    call(m_services);
    call(m_serviceDevices);
    call(m_serviceUsers);
    call(m_subscriptions);
    call(m_users);
}

template <class F>
void CServiceComm::Broadcast(F&& call)
{
    for (CServiceCommObserver* observer : m_observers)
        if (observer != nullptr)
            call(*observer);
}

void CServiceComm::SendMessage(CMessage* message)
{
    if (m_queue != nullptr)
        m_queue->Push(message);
    else
        delete message;
}

int CServiceComm::OnMessage(CMessage* raw)
{
    std::unique_ptr<CMessage> message(raw);
    if (message == nullptr)
        return 0;
    const uint32_t id = message->GetId();
    bool handled = true;
    switch (id) {
    case kGreeting:
        OnGreeting(*message);
        break;
    case kModuleReset:
        OnModuleStopped();
        break;
    case kRestart:
        Broadcast([](CServiceCommObserver& o) { o.OnRestart(); });
        Broadcast([](CServiceCommObserver& o) { o.OnReset(); });
        Reset();
        break;
    case kCountries:
        m_countries.OnFullLoad(*message);
        break;
    case kUserServices:
        OnUserWithServices(*message);
        break;
    case SERVICE_DATA_BLOCKS:
        m_dataBlocksHeld = true;
        m_dataBlocks.OnServiceBlocks(*message);
        break;
    default:
        handled = m_users.HandleListMessage(*message) || m_services.HandleListMessage(*message) ||
                  m_serviceUsers.HandleListMessage(*message) || m_serviceDevices.HandleListMessage(*message) ||
                  m_subscriptions.HandleListMessage(*message);
    }
    if (!handled)
        WriteSdkLog("Message 0x%08X not implemented (0x%04X -> 0x%04X)!\r\n", id, message->GetSourceModule(),
                    message->GetDestinationModule());
    return 0;
}

void CServiceComm::OnConnectionMessage(CMessage* raw)
{
    std::unique_ptr<CMessage> message(raw);
    if (message == nullptr)
        return;
    if (message->GetSourceModule() != kSMModule)
        WriteSdkLog("[SDK] Received message %08X for unknown module\n", message->GetId());
    else if (message->GetVersion() != kSMVersion)
        WriteSdkLog("[SDK] Received message %08X with wrong version [%08X != %08X]\n", message->GetId(),
                    message->GetVersion(), kSMVersion);
    else
        OnMessage(message.release());
}

void CServiceComm::OnModuleStopped()
{
    Broadcast([](CServiceCommObserver& o) { o.OnReset(); });
    Reset();
}

void CServiceComm::OnGreeting(const CMessage& message)
{
    Reset();
    m_connectionId = static_cast<int32_t>(message.GetSourceAddress());
    Bind();
    ForEachTable([](auto& table) { table.RequestIfWanted(); });
    Broadcast([](CServiceCommObserver& o) { o.OnReady(); });
}

void CServiceComm::Bind()
{
    const auto connectionId = static_cast<uint32_t>(m_connectionId);
    ForEachTable([&](auto& table) { table.SetConnection(this, connectionId, 0, kSMVersion, kSMModule); });
    m_dataBlocks.SetSender(m_queue, connectionId);
}

void CServiceComm::Reset()
{
    m_connectionId = -1;
    m_countries.Clear(true);
    m_services.Clear(true);
    m_serviceDevices.Clear(true);
    m_serviceUsers.Clear(true);
    if (m_dataBlocksHeld) {
        m_dataBlocksHeld = false;
        OnDataBlocksChanged(4, 0, {});
        m_dataBlocks.GetBlockCache().ClearBlocks();
    }
    m_subscriptions.Clear(true);
    m_users.Clear(true);
}

void CServiceComm::OnUserWithServices(CMessage& message)
{
    message.Rewind();
    uint32_t ignored = 0;
    uint32_t userId = 0;
    message.Read(ignored).Read(userId);
    CApplianceUser user(userId);
    user.Serialize(message, true);
    uint32_t count = 0;
    message.Read(count);
    // Each service user takes at least its two words and its block.
    constexpr uint32_t kItemBytes = 8 + sizeof(SKORServiceUserBlock);
    if (message.IsReadFailed() || count > message.GetRemaining() / kItemBytes) {
        WriteSdkLog("[SDK] The user-with-services message does not hold its records; it is dropped.\n");
        return;
    }
    std::vector<std::unique_ptr<CKORServiceUser>> owned;
    std::vector<CKORServiceUser*> list;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t serviceUserId = 0;
        message.Read(ignored).Read(serviceUserId);
        owned.push_back(std::make_unique<CKORServiceUser>(serviceUserId));
        owned.back()->Serialize(message, true);
        list.push_back(owned.back().get());
    }
    const uint32_t requestId = message.GetRequestId();
    Broadcast([&](CServiceCommObserver& o) { o.OnUserServicesReceived(requestId, user, list); });
}

bool CServiceComm::CommitChanges(uint32_t requestId)
{
    m_services.Commit(requestId, true);
    m_serviceDevices.Commit(requestId, true);
    m_serviceUsers.Commit(requestId, true);
    m_subscriptions.Commit(requestId, true);
    m_users.Commit(requestId, true);
    return true;
}

void CServiceComm::DiscardChanges()
{
    m_services.ClearModify();
    m_serviceDevices.ClearModify();
    m_serviceUsers.ClearModify();
    m_subscriptions.ClearModify();
    m_users.ClearModify();
}

bool CServiceComm::AddObserver(CServiceCommObserver* observer)
{
    if (observer == nullptr || std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end())
        return false;
    const auto free = std::find(m_observers.begin(), m_observers.end(), nullptr);
    if (free == m_observers.end()) {
        WriteSdkLog("[SDK] The service manager has no room for another observer.\n");
        return false;
    }
    *free = observer;
    observer->m_comm = this;
    ReplayTo(*observer);
    return true;
}

bool CServiceComm::RemoveObserver(CServiceCommObserver* observer)
{
    const auto at = std::find(m_observers.begin(), m_observers.end(), observer);
    if (observer == nullptr || at == m_observers.end())
        return false;
    *at = nullptr;
    observer->ForgetComm(this);
    return true;
}

void CServiceComm::ReplayTo(CServiceCommObserver& observer)
{
    ForEachTable([&](auto& table) { table.ReplayTo(observer); });
}

void CServiceComm::OnCountriesChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CCountry>& list)
{
    Broadcast([&](CServiceCommObserver& o) { o.OnCountriesChanged(kind, requestId, list); });
}

void CServiceComm::OnServicesChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CKORService>& list)
{
    Broadcast([&](CServiceCommObserver& o) { o.OnServicesChanged(kind, requestId, list); });
}

void CServiceComm::OnServiceDevicesChanged(uint32_t kind, uint32_t requestId,
                                           const CCursorVector<CKORServiceDevice>& list)
{
    Broadcast([&](CServiceCommObserver& o) { o.OnServiceDevicesChanged(kind, requestId, list); });
}

void CServiceComm::OnServiceUsersChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CKORServiceUser>& list)
{
    Broadcast([&](CServiceCommObserver& o) { o.OnServiceUsersChanged(kind, requestId, list); });
}

void CServiceComm::OnDataBlocksChanged(uint32_t kind, uint32_t requestId, const std::vector<CDataBlock*>& blocks)
{
    Broadcast([&](CServiceCommObserver& o) { o.OnDataBlocksChanged(kind, requestId, blocks); });
}

void CServiceComm::OnSubscriptionsChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CSubscription>& list)
{
    Broadcast([&](CServiceCommObserver& o) { o.OnSubscriptionsChanged(kind, requestId, list); });
}

void CServiceComm::OnUsersChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CApplianceUser>& list)
{
    Broadcast([&](CServiceCommObserver& o) { o.OnUsersChanged(kind, requestId, list); });
}

}  // namespace quelto
