/*
 * Connects the SDK base to the application's C callbacks. The base calls the On... overrides,
 * which pass on the handle, the user context and a public view of any appliance entry. Teardown
 * order matters: the handle and the callbacks go before Shutdown, so nothing that still runs
 * during it reaches the application.
 */
#include "sdk/api/QueltoClientSDK.h"

namespace quelto {

CQueltoClientSDK::CQueltoClientSDK(const char* name, void* userContext) : CBaseSDK(name, userContext)
{
    StartThreads();
}

CQueltoClientSDK::~CQueltoClientSDK()
{
    CHandleTable::Remove(m_handle);
    m_messageQueueCallback = nullptr;
    m_applianceCallback = nullptr;
    m_verifyCallback = nullptr;
    Shutdown();
}

int CQueltoClientSDK::OnMessageQueued()
{
    // Loaded once into a local, since another thread may clear the callback between the test and
    // the call.
    const zev_messagequeue_callback callback = m_messageQueueCallback.load();
    return callback != nullptr ? callback(GetHandle(), GetUserContext()) : 0;
}

// The 288-byte record is what the application sees of an available appliance.
const zev_available_appliance* CQueltoClientSDK::PublicRecord(const CSDKAvailableAppliance* appliance)
{
    return appliance == nullptr ? nullptr : reinterpret_cast<const zev_available_appliance*>(appliance->Record());
}

void CQueltoClientSDK::OnApplianceEvent(uint32_t event, CSDKAvailableAppliance* appliance)
{
    if (m_applianceCallback != nullptr && !IsShuttingDown())
        m_applianceCallback(GetHandle(), event, PublicRecord(appliance), GetUserContext());
}

void CQueltoClientSDK::OnApplianceVerified(const char* host, bool success, CSDKAvailableAppliance* appliance)
{
    if (m_verifyCallback != nullptr && !IsShuttingDown())
        m_verifyCallback(GetHandle(), host, success, PublicRecord(appliance), GetUserContext());
}

}  // namespace quelto
