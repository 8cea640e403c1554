/* QueltoSDK: the C interface of the library that talks to the timing appliances.

   Conventions: the handle comes first; a null handle makes a call do nothing and return 0, false
   or null. Texts come back in caller buffers (buffer, length in bytes with the terminator); a text
   that does not fit leaves the empty text. Callbacks other than the message-queue callback run
   only inside zev_sdk_messagequeue_process, on the thread that pumps; make every call on one SDK
   object from that thread. */
#ifndef QUELTO_SDK_H
#define QUELTO_SDK_H

#include <stdbool.h>
#include <stdint.h>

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
/* An appliance found on the network: opaque here. */
typedef struct zev_available_appliance zev_available_appliance;

/* The library's version (104 bytes). */
typedef struct zev_version {
    uint32_t build;
    uint8_t major;
    uint8_t minor;
    char version[64];
    char buildkind[32];
    uint8_t reserved[2];
} zev_version;

/* Runs on the library thread that queued a message, with no library lock held: wake the pumping
   thread and return; do not call into the SDK from here. The result is handed back to the
   library and otherwise ignored. */
typedef int (*zev_messagequeue_callback)(zev_sdk* sdk, void* context);
/* event 1 added, 2 changed, 3 removed. */
typedef void (*zev_appliance_callback)(zev_sdk* sdk, uint32_t event, const zev_available_appliance* appliance,
                                       void* context);
/* appliance is null when the verification failed. */
typedef void (*zev_verify_appliance_callback)(zev_sdk* sdk, const char* host, bool success,
                                              const zev_available_appliance* appliance, void* context);

/* A new SDK object; name at most 63 characters (a longer one is kept empty), context handed back
   to every callback. */
ZEV_API zev_sdk* zev_sdk_alloc(const char* name, void* context);
/* Frees the object. Called from inside a callback it ends the process (a programming error). */
ZEV_API void zev_sdk_dealloc(zev_sdk* sdk);
/* Dispatches every queued message; with wait, first waits up to timeout microseconds for one. */
ZEV_API void zev_sdk_messagequeue_process(zev_sdk* sdk, bool wait, int64_t timeout);
/* Register a callback (again: replaces it; null: switches it off). */
ZEV_API void zev_sdk_notify_messagequeue(zev_sdk* sdk, zev_messagequeue_callback callback);
ZEV_API void zev_sdk_notify_appliance(zev_sdk* sdk, zev_appliance_callback callback);
ZEV_API void zev_sdk_notify_verify_appliance(zev_sdk* sdk, zev_verify_appliance_callback callback);
/* The version record inside the SDK object. */
ZEV_API const zev_version* zev_sdk_get_version(zev_sdk* sdk);

/* Process-wide: the library's diagnostic lines ("[SDK] ...") go to the standard error stream
   instead of the debugger output while on is true. The SDK handle is not used (may be null).
   Loading the library turns it off. */
ZEV_API void zev_sdk_redirect_to_stderr(zev_sdk* sdk, bool on);

#ifdef __cplusplus
}
#endif

#endif
