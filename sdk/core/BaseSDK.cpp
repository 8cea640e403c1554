#include "sdk/core/BaseSDK.h"

#include <cstring>

#include "sdk/core/Clocks.h"
#include "sdk/core/LogItem.h"
#include "sdk/core/Package.h"
#include "sdk/core/Parameters.h"
#include "sdk/core/SdkLog.h"
#include "sdk/core/StreamProtocol.h"
#include "sdk/core/StreamTimeouts.h"

namespace quelto {

CBaseSDK::SPackageHold::SPackageHold() { AcquireSdkPackage(); }

CBaseSDK::SPackageHold::~SPackageHold() { ReleaseSdkPackage(); }

CBaseSDK::CBaseSDK(const char* name, void* userContext) : m_userContext(userContext)
{
    FormatBoundedArgs(m_name, sizeof m_name, "%s", name != nullptr ? name : "");
    m_connectionCursor = m_connections.end();
    CZTLMessageQueue::Init();
    m_blockCache = std::make_unique<CDataBlockDiskCache>(GetSdkPackage()->GetInstance());
    m_version.build = kBuildNumber;
    m_version.major = 4;
    m_version.minor = 7;
    FormatBoundedArgs(m_version.version, sizeof m_version.version, "%s", "4.7.1");
    FormatBoundedArgs(m_version.buildKind, sizeof m_version.buildKind, "%s", "release");
}

void CBaseSDK::StartThreads()
{
    if (m_shuttingDown.load())
        return;
    CEDSStreamLayer::Start(m_name, *this);
    CMDNSLayer::Start(this, "", 0, CParameters());
    Browse(kApplianceServiceType, kDomain);
    Browse(kSdkServiceType, kDomain);
}

CBaseSDK::~CBaseSDK()
{
    Shutdown();
    // What was disposed of still refers to its connection.
    m_disposed.clear();
    m_lastFound = nullptr;
    m_connections.clear();
    m_blockCache.reset();
    StopSocketLayer();
}

void CBaseSDK::Shutdown()
{
    if (m_shuttingDown.exchange(true))
        return;
    Stop();
    if (GetSocketLayer() != nullptr)
        GetSocketLayer()->StopServer();
}

void CBaseSDK::Push(CMessage* message)
{
    if (message == nullptr)
        return;
    Append(message);
    if (!m_shuttingDown.load())
        OnMessageQueued();
}

void CBaseSDK::Process(bool wait, int64_t timeout)
{
    if (IsBusy()) {
        WriteSdkLog(
            "[SDK] warning: message-queue is not processed, since the application is busy with a "
            "notification\n");
        return;
    }
    {
        CCallScope scope(this);
        const int64_t now = MonotonicMicroseconds();
        const int64_t deadline = timeout >= kNoTime - now ? kNoTime : now + timeout;
        for (CMessage* message = Pop(wait, deadline); message != nullptr; message = Pop(false, 0)) {
            Dispatch(message);
            // Between two messages no callback is on the stack.
            DeleteDisposed();
        }
        ExpireVerifications();
    }
    CleanUpVerifications();
}

CBaseSDK::CCallScope::~CCallScope()
{
    if (m_sdk != nullptr && --m_sdk->m_callDepth == 0)
        m_sdk->DeleteDisposed();
}

void CBaseSDK::Dispose(std::unique_ptr<CTTObject> object)
{
    if (m_callDepth == 0)
        object.reset();
    else if (object != nullptr)
        m_disposed.push_back(std::move(object));
}

void CBaseSDK::DeleteDisposed()
{
    // Deleting one may dispose of more.
    while (!m_disposed.empty()) {
        std::vector<std::unique_ptr<CTTObject>> now;
        now.swap(m_disposed);
    }
}

void CBaseSDK::Dispatch(CMessage* message)
{
    std::unique_ptr<CMessage> owned(message);
    const uint32_t id = owned->GetId();
    if (id >= kEventBase + STREAM_EVENT_SERVER_CLOSE && id <= kEventBase + STREAM_EVENT_VALUE_LIST &&
        id != SDK_MESSAGE_STREAM_DATA && id != kEventBase + 28) {
        OnStreamEvent(*owned);
        return;
    }
    switch (id) {
    case SDK_MESSAGE_LOG_ITEM: {
        uint32_t itemId = 0;
        owned->Read(itemId);
        CLogItem item(itemId);
        item.Serialize(*owned, true);
        WriteSdkLog("[SDK] %s\n", item.GetMessage().c_str());
        return;
    }
    case SDK_MESSAGE_NO_OPERATION:
        return;
    case SDK_MESSAGE_STREAM_DATA:
        OnStreamData(owned.release());
        return;
    case SDK_MESSAGE_MDNS_STARTED:
        WriteSdkLog("[SDK] The mDNS-service has been started.\n");
        return;
    case SDK_MESSAGE_SERVICE_FOUND:
    case SDK_MESSAGE_SERVICE_REMOVED: {
        CAvailableService service;
        service.Serialize(*owned, true);
        if (id == SDK_MESSAGE_SERVICE_FOUND)
            OnServiceAdded(service);
        else
            OnServiceRemoved(service);
        return;
    }
    default:
        break;
    }
    if (owned->GetDestinationModule() != kRoutedToConnection) {
        WriteSdkLog("[SDK] Message 0x%08X not implemented (0x%04X -> 0x%04X)\n", id, owned->GetSourceModule(),
                    owned->GetDestinationModule());
        return;
    }
    if (CSDKConnection* connection = FindConnection(owned->GetConnectionId()))
        connection->OnConnectionMessage(owned.release());
}

CSDKConnection* CBaseSDK::AddConnection(std::unique_ptr<CSDKConnection> connection)
{
    // While the object goes its registry is being emptied.
    if (connection == nullptr || IsShuttingDown())
        return nullptr;
    const auto registered = m_connections.find(connection->GetConnectionId());
    if (registered != m_connections.end() && registered->second != nullptr)
        return nullptr;
    CEDSSocketLayer* layer = GetSocketLayer();
    if (layer == nullptr)
        return nullptr;
    // The layer's counter passes over 0 and 0xFFFFFFFF, which name no connection.
    const uint32_t id = connection->Attach(*layer);
    connection->SetBlockCache(m_blockCache.get());
    connection->SetSdkQueue(this);
    connection->SetSdk(this);
    CSDKConnection* added = connection.get();
    m_connections[id] = std::move(connection);
    return added;
}

bool CBaseSDK::RemoveConnection(uint32_t connectionId)
{
    const auto found = m_connections.find(connectionId);
    if (found == m_connections.end())
        return false;
    if (m_lastFound == found->second.get())
        m_lastFound = nullptr;
    if (m_connectionCursor == found)
        ++m_connectionCursor;
    m_connections.erase(found);
    return true;
}

CSDKConnection* CBaseSDK::FirstConnection()
{
    m_connectionCursor = m_connections.begin();
    return NextConnection();
}

CSDKConnection* CBaseSDK::NextConnection()
{
    if (m_connectionCursor == m_connections.end())
        return nullptr;
    return (m_connectionCursor++)->second.get();
}

CSDKConnection* CBaseSDK::FindConnection(uint32_t connectionId)
{
    if (m_lastFound != nullptr && m_lastFound->GetConnectionId() == connectionId)
        return m_lastFound;
    const auto found = m_connections.find(connectionId);
    m_lastFound = found == m_connections.end() ? nullptr : found->second.get();
    return m_lastFound;
}

// -- the appliance list --------------------------------------------------------------------------

void CBaseSDK::OnServiceAdded(CAvailableService& service)
{
    auto& entry = m_appliances[service.m_key];
    uint32_t event = 2;
    if (entry == nullptr) {
        entry = std::make_unique<CSDKAvailableAppliance>();
        event = 1;
    }
    const auto before = entry->m_record;
    entry->FillFromService(service, m_kind);
    if (event == 2 && entry->m_record == before)
        return;
    if (!IsShuttingDown())
        OnApplianceEvent(event, entry.get());
}

void CBaseSDK::OnServiceRemoved(CAvailableService& service)
{
    const auto found = m_appliances.find(service.m_key);
    if (found == m_appliances.end())
        return;
    if (!IsShuttingDown())
        OnApplianceEvent(3, found->second.get());
    if (m_applianceCursor == found)
        ++m_applianceCursor;
    m_appliances.erase(found);
}

void CBaseSDK::OnVerifyResult(CSDKConnection& connection, const std::string& host, bool success,
                              const std::string& versionText, const CSMAvailableAppliance* appliance)
{
    // Each verification ends once: after a time-out the stream's late reports say nothing more.
    bool open = false;
    for (SVerification& verification : m_verifications)
        if (verification.connectionId == connection.GetConnectionId()) {
            open = !verification.done;
            verification.done = true;
        }
    if (!open)
        return;
    if (!success || appliance == nullptr) {
        if (!IsShuttingDown())
            OnApplianceVerified(host.c_str(), false, nullptr);
        return;
    }
    auto& entry = m_appliances[appliance->GetKey()];
    const uint32_t event = entry == nullptr ? 1 : 2;
    if (entry == nullptr)
        entry = std::make_unique<CSDKAvailableAppliance>();
    entry->FillFromAppliance(*appliance, versionText, m_kind);
    if (IsShuttingDown())
        return;
    OnApplianceEvent(event, entry.get());
    OnApplianceVerified(host.c_str(), true, entry.get());
}

CSDKAvailableAppliance* CBaseSDK::GetApplianceHead()
{
    m_applianceCursor = m_appliances.begin();
    return m_applianceCursor == m_appliances.end() ? nullptr : m_applianceCursor->second.get();
}

CSDKAvailableAppliance* CBaseSDK::GetApplianceNext()
{
    if (m_applianceCursor == m_appliances.end() || ++m_applianceCursor == m_appliances.end())
        return nullptr;
    return m_applianceCursor->second.get();
}

CSDKAvailableAppliance* CBaseSDK::FindAppliance(uint64_t key) const
{
    const auto found = m_appliances.find(key);
    return found == m_appliances.end() ? nullptr : found->second.get();
}

// -- verifications -------------------------------------------------------------------------------

bool CBaseSDK::IsVerifying(const std::string& host, uint16_t port) const
{
    for (const SVerification& verification : m_verifications)
        if (verification.host == host && verification.port == port)
            return true;
    return false;
}

void CBaseSDK::AddVerification(uint32_t connectionId, const std::string& hostText, const std::string& host,
                               uint16_t port)
{
    m_verifications.push_back({connectionId, hostText, host, port, MonotonicMicroseconds(), false});
}

void CBaseSDK::ExpireVerifications()
{
    const int64_t now = MonotonicMicroseconds();
    const int64_t limit = GetStreamTimeouts().verify;
    // By index: the callback may start another verification.
    for (size_t i = 0; i < m_verifications.size(); ++i) {
        if (m_verifications[i].done || now - m_verifications[i].started < limit)
            continue;
        const uint32_t id = m_verifications[i].connectionId;
        const std::string hostText = m_verifications[i].hostText;
        CSDKConnection* connection = FindConnection(id);
        if (connection == nullptr) {
            m_verifications[i].done = true;
            continue;
        }
        WriteSdkLog("[SDK] Verify host timed out [%s].\n", hostText.c_str());
        connection->Close();
        OnVerifyResult(*connection, hostText, false, std::string(), nullptr);
    }
}

void CBaseSDK::CleanUpVerifications()
{
    const int64_t now = MonotonicMicroseconds();
    if (now - m_lastCleanUp < kCleanUpInterval)
        return;
    m_lastCleanUp = now;
    for (auto it = m_verifications.begin(); it != m_verifications.end();) {
        if (!it->done) {
            ++it;
            continue;
        }
        RemoveConnection(it->connectionId);
        it = m_verifications.erase(it);
    }
    m_lastFound = nullptr;
}

}  // namespace quelto
