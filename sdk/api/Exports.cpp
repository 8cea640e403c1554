#include "QueltoSDK.h"

#include "sdk/core/SdkLog.h"

extern "C" ZEV_API void zev_sdk_redirect_to_stderr(zev_sdk*, bool on) { quelto::SetSdkLogToStderr(on); }
