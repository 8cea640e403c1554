// Loading and unloading of libQueltoSDK.so.

#include "sdk/core/Clocks.h"
#include "sdk/core/SdkLog.h"

namespace {

__attribute__((constructor)) void LoadLibrary()
{
    quelto::SetSdkLogToStderr(false);
    quelto::InitClocks();
}

}  // namespace
