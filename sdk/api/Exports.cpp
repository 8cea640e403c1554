// The SDK object's exports.
#include <cstdlib>

#include "QueltoSDK.h"
#include "sdk/api/ExportFrame.h"
#include "sdk/api/QueltoClientSDK.h"
#include "sdk/core/SdkLog.h"

using quelto::CQueltoClientSDK;
using quelto::Guarded;

extern "C" {

ZEV_API zev_sdk* zev_sdk_alloc(const char* name, void* context)
{
    return Guarded("zev_sdk_alloc", static_cast<zev_sdk*>(nullptr),
                   [&] { return (new CQueltoClientSDK(name, context))->GetHandle(); });
}

ZEV_API void zev_sdk_dealloc(zev_sdk* sdk)
{
    if (sdk == nullptr)
        return;
    CQueltoClientSDK* object = CQueltoClientSDK::FromHandle(sdk);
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
    if (sdk != nullptr)
        Guarded("zev_sdk_messagequeue_process", [&] { CQueltoClientSDK::FromHandle(sdk)->Process(wait, timeout); });
}

ZEV_API void zev_sdk_notify_messagequeue(zev_sdk* sdk, zev_messagequeue_callback callback)
{
    if (sdk != nullptr)
        CQueltoClientSDK::FromHandle(sdk)->SetMessageQueueCallback(callback);
}

ZEV_API void zev_sdk_notify_appliance(zev_sdk* sdk, zev_appliance_callback callback)
{
    if (sdk != nullptr)
        CQueltoClientSDK::FromHandle(sdk)->SetApplianceCallback(callback);
}

ZEV_API void zev_sdk_notify_verify_appliance(zev_sdk* sdk, zev_verify_appliance_callback callback)
{
    if (sdk != nullptr)
        CQueltoClientSDK::FromHandle(sdk)->SetVerifyApplianceCallback(callback);
}

ZEV_API const zev_version* zev_sdk_get_version(zev_sdk* sdk)
{
    if (sdk == nullptr)
        return nullptr;
    return reinterpret_cast<const zev_version*>(&CQueltoClientSDK::FromHandle(sdk)->GetVersionRecord());
}

ZEV_API void zev_sdk_redirect_to_stderr(zev_sdk*, bool on) { quelto::SetSdkLogToStderr(on); }

}  // extern "C"
