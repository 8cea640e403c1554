// Loading and unloading of libQueltoSDK.so.

#include "sdk/core/Clocks.h"
#include "sdk/core/Package.h"
#include "sdk/core/SdkLog.h"

namespace {

// Runs as the loader's hooks on load and unload; logging to stderr is switched off before the
// first log line is written.
__attribute__((constructor)) void LoadLibrary()
{
    quelto::SetSdkLogToStderr(false);
    quelto::WriteSdkLog("[SDK] QueltoSDK.dll Initializing...\n");
    quelto::InitClocks();
}

__attribute__((destructor)) void UnloadLibrary()
{
    quelto::WriteSdkLog("[SDK] QueltoSDK.dll Terminating...\n");
    quelto::DeleteSdkPackage();
}

}  // namespace
