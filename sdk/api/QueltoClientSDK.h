#pragma once

#include <atomic>

#include "QueltoSDK.h"
#include "sdk/api/HandleTable.h"
#include "sdk/core/BaseSDK.h"

namespace quelto {

// The SDK object behind zev_sdk: the base with the application's three callbacks, each called
// with the handle and the user context when set.
// Threads: as CBaseSDK; the message-queue callback is read by the pushing threads.
class CQueltoClientSDK : public CBaseSDK {
public:
    CQueltoClientSDK(const char* name, void* userContext);
    ~CQueltoClientSDK() override;

    // Null for a handle that names no live SDK object.
    static CQueltoClientSDK* FromHandle(zev_sdk* sdk)
    {
        return CHandleTable::Find<CQueltoClientSDK>(sdk, EHandleKind::SDK);
    }
    zev_sdk* GetHandle() const { return reinterpret_cast<zev_sdk*>(m_handle); }
    // What the application sees of a list entry: its 288-byte record (null for null).
    static const zev_available_appliance* PublicRecord(const CSDKAvailableAppliance* appliance);

    void SetMessageQueueCallback(zev_messagequeue_callback callback) { m_messageQueueCallback = callback; }
    void SetApplianceCallback(zev_appliance_callback callback) { m_applianceCallback = callback; }
    void SetVerifyApplianceCallback(zev_verify_appliance_callback callback) { m_verifyCallback = callback; }

    int OnMessageQueued() override;
    void OnApplianceEvent(uint32_t event, CSDKAvailableAppliance* appliance) override;
    void OnApplianceVerified(const char* host, bool success, CSDKAvailableAppliance* appliance) override;

private:
    const uintptr_t m_handle = CHandleTable::Add(EHandleKind::SDK, this);
    std::atomic<zev_messagequeue_callback> m_messageQueueCallback{nullptr};
    zev_appliance_callback m_applianceCallback = nullptr;
    zev_verify_appliance_callback m_verifyCallback = nullptr;
};

}  // namespace quelto
