/*
 * Turns the events of one appliance stream into calls on the contexts registered with it. Login,
 * clock, leap-second and link-loss events walk the table with ForEachContext, while messages,
 * module stops and service bindings carry a context id and go through FindContext. The cache
 * m_lastFound points into m_contexts, so code that inserts or erases there clears it as well.
 * Service-manager traffic bypasses the table: it goes to m_serviceComm, which sends through
 * CServiceQueue::Push.
 */
#include "sdk/api/KORConnection.h"

#include <cstring>

#include "sdk/core/BaseSDK.h"
#include "sdk/core/SdkLog.h"

namespace quelto {

CKORConnection::CKORConnection() = default;

CKORConnection::~CKORConnection()
{
    // Contexts are destroyed here, while m_serviceComm and m_serviceQueue still exist. Left to
    // member destruction they would go after both, because the map is declared before them.
    m_lastFound = nullptr;
    m_contexts.clear();
}

bool CKORConnection::IsOnline() const
{
    const int32_t state = GetState();
    return state == 3 || state == 5 || state == 6;
}

CKORContext* CKORConnection::AddContext(std::unique_ptr<CKORContext> context)
{
    const uint32_t id = context->GetContextId();
    if (id == 0) {
        WriteSdkLog("[SDK] warning, context with ID 0 is not allowed\n");
        return nullptr;
    }
    if (m_contexts.count(id) != 0) {
        WriteSdkLog("[SDK] warning, context already created: %u\n", id);
        return nullptr;
    }
    // The id was read before the move and checked as free, so emplace inserts and yields the new
    // entry.
    CKORContext* added = m_contexts.emplace(id, std::move(context)).first->second.get();
    m_lastFound = nullptr;
    // A context added while online has missed the earlier OnLeapSeconds and OnClockSync rounds, so
    // it gets the current values at once.
    if (IsOnline()) {
        added->NotifyLeapSeconds(GetLeapSwitchTime(), GetLeapSecondsBefore(), GetLeapSecondsAfter());
        added->NotifyTimeSync(CEDSStreamConnection::IsSynced(), GetClockOffset(), GetSyncSource());
    }
    return added;
}

// The pointer TakeContext returns is a temporary here, so the context is deleted as soon as the
// comparison is done.
bool CKORConnection::RemoveContext(CKORContext* context) { return TakeContext(context) != nullptr; }

std::unique_ptr<CKORContext> CKORConnection::TakeContext(CKORContext* context)
{
    const auto found = context == nullptr ? m_contexts.end() : m_contexts.find(context->GetContextId());
    // The pointer is compared too: another context registered under the same id must not be
    // removed in its place.
    if (found == m_contexts.end() || found->second.get() != context) {
        WriteSdkLog("[SDK] warning, context not found: %u\n", context == nullptr ? 0u : context->GetContextId());
        return nullptr;
    }
    if (IsOnline())
        BindService(false, *context);
    // Without this, FindContext could still return the taken context, which its new owner may
    // delete.
    m_lastFound = nullptr;
    std::unique_ptr<CKORContext> taken = std::move(found->second);
    m_contexts.erase(found);
    return taken;
}

CKORContext* CKORConnection::FindContext(uint32_t contextId)
{
    // Only hits are cached; a failed look-up leaves the previous entry in place.
    if (m_lastFound != nullptr && m_lastFound->GetContextId() == contextId)
        return m_lastFound;
    const auto found = m_contexts.find(contextId);
    if (found == m_contexts.end())
        return nullptr;
    m_lastFound = found->second.get();
    return m_lastFound;
}

void CKORConnection::CServiceQueue::Push(CMessage* message)
{
    const uint16_t module = message->GetDestinationModule();
    if (module == kSMModule) {
        m_connection.Send(message);
        return;
    }
    CBaseMessageQueue* sdkQueue = m_connection.GetSdkQueue();
    if (module != CBaseSDK::kRoutedToConnection || sdkQueue == nullptr) {
        // Push takes over the raw pointer, so a message with nowhere to go is freed here.
        delete message;
        return;
    }
    message->SetConnectionId(m_connection.GetConnectionId());
    sdkQueue->Push(message);
}

void CKORConnection::CommitChanges(uint32_t requestId)
{
    m_serviceComm.CommitChanges(requestId);
    ForEachContext([&](CKORContext& context) { context.CommitChanges(requestId); });
}

void CKORConnection::RollbackChanges()
{
    m_serviceComm.DiscardChanges();
    ForEachContext([](CKORContext& context) { context.RollbackChanges(); });
}

void CKORConnection::ResetLogin()
{
    CSDKConnection::ResetLogin();
    m_serviceComm.Reset();
    ForEachContext([](CKORContext& context) { context.Reset(); });
}

void CKORConnection::OnLoggedIn()
{
    // An error from an earlier stream stays readable until the next login succeeds.
    m_errorNumber = 0;
    m_errorText.clear();
    ForEachContext([&](CKORContext& context) {
        if (context.IsBound())
            BindService(true, context);
    });
}

void CKORConnection::OnOnlineChanged()
{
    // A request made before the modules greet on the next stream would go before its setup is
    // confirmed there, and again after.
    if (!IsStreaming())
        ForEachContext([](CKORContext& context) { context.OnLinkLost(); });
    OnConnectedChanged(IsOnline());
}

void CKORConnection::OnStateChanged()
{
    // Read once before the callback, so the test below judges the state that was reported. The
    // reset for states 8 and 9 follows the notification.
    const int32_t state = GetState();
    OnConnectionStateChanged(state);
    if (state == 8 || state == 9)
        ResetLogin();
}

void CKORConnection::OnClockSync(int64_t)
{
    ForEachContext([&](CKORContext& context) {
        context.NotifyTimeSync(CEDSStreamConnection::IsSynced(), GetClockOffset(), GetSyncSource());
    });
}

void CKORConnection::OnLeapSeconds()
{
    ForEachContext([&](CKORContext& context) {
        context.NotifyLeapSeconds(GetLeapSwitchTime(), GetLeapSecondsBefore(), GetLeapSecondsAfter());
    });
}

void CKORConnection::OnServerClose(uint32_t reason, uint32_t, const std::string& text)
{
    m_errorNumber = reason;
    m_errorText = text;
}

void CKORConnection::OnFailure(uint32_t error, const std::string& text)
{
    m_errorNumber = error;
    m_errorText = text;
}

void CKORConnection::OnModuleStopped(uint32_t contextId, uint16_t module)
{
    // Tested before the look-up, because the service manager belongs to the connection and has no
    // context in the table.
    if (module == kSMModule) {
        m_serviceComm.OnModuleStopped();
        return;
    }
    CKORContext* context = FindContext(contextId);
    if (context == nullptr) {
        WriteSdkLog("[SDK] Module stopped received for unknown context: %u\n", contextId);
        return;
    }
    WriteSdkLog("[SDK] Module stopped received : %u\n", module);
    context->OnModuleStopped(module);
}

// The client checks the module and its version itself.
void CKORConnection::OnConnectionMessage(CMessage* message) { m_serviceComm.OnConnectionMessage(message); }

void CKORConnection::OnContextMessage(uint32_t contextId, CMessage* message)
{
    CKORContext* context = FindContext(contextId);
    if (context == nullptr) {
        WriteSdkLog("[SDK] Message received for unknown context: %u\n", contextId);
        // This method owns the message until a context takes it over.
        delete message;
        return;
    }
    context->OnMessage(message);
}

void CKORConnection::OnServiceBound(uint32_t contextId, uint32_t service, uint16_t level, int64_t receiveTime)
{
    CKORContext* context = FindContext(contextId);
    if (context == nullptr)
        return;
    // The reset comes first, since after OnServiceBound it would wipe what the new binding had
    // just set.
    context->Reset();
    context->OnServiceBound(UserName(), level, static_cast<int32_t>(service), GetApplianceVersion(), receiveTime);
}

std::string CKORConnection::UserName() const
{
    const char* text = reinterpret_cast<const char*>(GetAccount()) + kUserNameOffset;
    // The name starts at byte 6 of the account data and strnlen stops after 255 bytes, so a name
    // that fills the field needs no terminating zero.
    return std::string(text, strnlen(text, kUserNameSize));
}

}  // namespace quelto
