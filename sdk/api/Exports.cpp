// The SDK object's exports, with its list of available appliances and their verification.
#include <cstdlib>

#include "QueltoSDK.h"
#include "sdk/api/ApplianceVerifyConnection.h"
#include "sdk/api/ExportFrame.h"
#include "sdk/api/QueltoClientSDK.h"
#include "sdk/core/SdkLog.h"

using quelto::CQueltoClientSDK;
using quelto::Guarded;

namespace {

bool Verify(CQueltoClientSDK& sdk, const char* text)
{
    const quelto::SHostPort to = quelto::SplitHostPort(text);
    if (sdk.GetSocketLayer() == nullptr || sdk.IsVerifying(to.host, to.port))
        return false;
    auto* connection = static_cast<quelto::CApplianceVerifyConnection*>(
        sdk.AddConnection(std::make_unique<quelto::CApplianceVerifyConnection>(sdk, text, to.host, to.port)));
    if (connection == nullptr)
        return false;
    sdk.AddVerification(connection->GetConnectionId(), text, to.host, to.port);
    return connection->Start();
}

}  // namespace

extern "C" {

ZEV_API zev_sdk* zev_sdk_alloc(const char* name, void* context)
{
    return Guarded("zev_sdk_alloc", static_cast<zev_sdk*>(nullptr),
                   [&] { return (new CQueltoClientSDK(name, context))->GetHandle(); });
}

ZEV_API void zev_sdk_dealloc(zev_sdk* sdk)
{
    CQueltoClientSDK* object = CQueltoClientSDK::FromHandle(sdk);
    if (object == nullptr)
        return;
    if (object->IsBusy()) {
        quelto::WriteSdkLog(
            "[SDK] Attempt to deallocate SDK while handling notifications in message queue. This is a "
            "client programming error. Aborting..\n");
        std::abort();
    }
    Guarded("zev_sdk_dealloc", [&] { delete object; });
}

ZEV_API void zev_sdk_messagequeue_process(zev_sdk* sdk, bool wait, int64_t timeout)
{
    if (CQueltoClientSDK* object = CQueltoClientSDK::FromHandle(sdk))
        Guarded("zev_sdk_messagequeue_process", [&] { object->Process(wait, timeout); });
}

ZEV_API void zev_sdk_notify_messagequeue(zev_sdk* sdk, zev_messagequeue_callback callback)
{
    if (CQueltoClientSDK* object = CQueltoClientSDK::FromHandle(sdk))
        object->SetMessageQueueCallback(callback);
}

ZEV_API void zev_sdk_notify_appliance(zev_sdk* sdk, zev_appliance_callback callback)
{
    if (CQueltoClientSDK* object = CQueltoClientSDK::FromHandle(sdk))
        object->SetApplianceCallback(callback);
}

ZEV_API void zev_sdk_notify_verify_appliance(zev_sdk* sdk, zev_verify_appliance_callback callback)
{
    if (CQueltoClientSDK* object = CQueltoClientSDK::FromHandle(sdk))
        object->SetVerifyApplianceCallback(callback);
}

ZEV_API const zev_version* zev_sdk_get_version(zev_sdk* sdk)
{
    CQueltoClientSDK* object = CQueltoClientSDK::FromHandle(sdk);
    return object == nullptr ? nullptr : reinterpret_cast<const zev_version*>(&object->GetVersionRecord());
}

ZEV_API const zev_available_appliance* zev_sdk_appliance_get_head(zev_sdk* sdk)
{
    CQueltoClientSDK* object = CQueltoClientSDK::FromHandle(sdk);
    return object == nullptr ? nullptr : CQueltoClientSDK::PublicRecord(object->GetApplianceHead());
}

ZEV_API const zev_available_appliance* zev_sdk_appliance_get_next(zev_sdk* sdk)
{
    CQueltoClientSDK* object = CQueltoClientSDK::FromHandle(sdk);
    return object == nullptr ? nullptr : CQueltoClientSDK::PublicRecord(object->GetApplianceNext());
}

ZEV_API const zev_available_appliance* zev_sdk_appliance_find(zev_sdk* sdk, uint64_t key)
{
    CQueltoClientSDK* object = CQueltoClientSDK::FromHandle(sdk);
    return object == nullptr ? nullptr : CQueltoClientSDK::PublicRecord(object->FindAppliance(key));
}

ZEV_API uint32_t zev_sdk_appliance_get_count(zev_sdk* sdk)
{
    CQueltoClientSDK* object = CQueltoClientSDK::FromHandle(sdk);
    return object == nullptr ? 0 : object->GetApplianceCount();
}

ZEV_API bool zev_sdk_appliance_verify(zev_sdk* sdk, const char* host)
{
    CQueltoClientSDK* object = CQueltoClientSDK::FromHandle(sdk);
    if (object == nullptr || host == nullptr)
        return false;
    return Guarded("zev_sdk_appliance_verify", false, [&] { return Verify(*object, host); });
}

ZEV_API void zev_sdk_redirect_to_stderr(zev_sdk*, bool on) { quelto::SetSdkLogToStderr(on); }

}  // extern "C"
