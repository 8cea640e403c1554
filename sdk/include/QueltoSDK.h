/* QueltoSDK: the C interface of the library that talks to the timing appliances. */
#ifndef QUELTO_SDK_H
#define QUELTO_SDK_H

#include <stdbool.h>

#if defined(__GNUC__)
#define ZEV_API __attribute__((visibility("default")))
#else
#define ZEV_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The SDK object: opaque to the caller. */
typedef struct zev_sdk zev_sdk;

/* Process-wide: the library's diagnostic lines ("[SDK] ...") go to the standard error stream
   instead of the debugger output while on is true. The SDK handle is not used (may be null).
   Loading the library turns it off. */
ZEV_API void zev_sdk_redirect_to_stderr(zev_sdk* sdk, bool on);

#ifdef __cplusplus
}
#endif

#endif
