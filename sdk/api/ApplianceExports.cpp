// The appliance handle's exports: its life cycle, the connection, its getters, the clock, the
// current system setup's picture and the handle-level callbacks.
#include <cstdio>
#include <cstring>

#include "QueltoSDK.h"
#include "sdk/api/ExportFrame.h"
#include "sdk/api/KORClient.h"
#include "sdk/api/QueltoClientSDK.h"
#include "sdk/core/Clocks.h"

using quelto::CKORClientConnection;
using quelto::CKORClientObserver;
using quelto::CQueltoClientSDK;
using quelto::Guarded;

namespace {

// Null for a handle that names no live appliance handle.
CKORClientObserver* Handle(kor_handle* handle) { return CKORClientObserver::FromHandle(handle); }

// The handle's connection, or null.
CKORClientConnection* Connection(kor_handle* handle)
{
    CKORClientObserver* object = Handle(handle);
    return object == nullptr ? nullptr : object->GetClientConnection();
}

// Common path of the connection exports: looks up the connection, then runs body on it under
// Guarded. neutral is the answer when there is no connection, and it alone fixes the return type,
// as Result is deduced from it. That is why callers write 0u or a cast null pointer: a bare
// nullptr would deduce nullptr_t, to which the body's pointer does not convert.
template <typename Result, typename Body>
Result WithConnection(kor_handle* handle, const char* name, Result neutral, Body&& body)
{
    CKORClientConnection* connection = Connection(handle);
    if (connection == nullptr)
        return neutral;
    return Guarded(name, neutral, [&] { return body(*connection); });
}

}  // namespace

extern "C" {

// Builds a handle from the outside in: the SDK object takes a new connection, the connection takes
// a new observer, and the observer's handle goes to the caller. Each handle thus starts with a
// connection made for it. Null comes back when sdk names no SDK object or one of the two additions
// yields nothing.
ZEV_API kor_handle* kor_handle_alloc(zev_sdk* sdk, void* context)
{
    CQueltoClientSDK* object = CQueltoClientSDK::FromHandle(sdk);
    if (object == nullptr)
        return nullptr;
    // The return type is spelled out because the body returns both nullptr and a pointer, from
    // which none could be deduced.
    return Guarded("kor_handle_alloc", static_cast<kor_handle*>(nullptr), [&]() -> kor_handle* {
        auto* connection =
            static_cast<CKORClientConnection*>(object->AddConnection(std::make_unique<CKORClientConnection>(context)));
        if (connection == nullptr)
            return nullptr;
        auto* added = connection->AddContext(
            std::make_unique<CKORClientObserver>(connection->TakeContextId(), connection, object, context));
        if (added == nullptr)
            return nullptr;
        // Runs on the added observer before the caller can see the handle.
        added->SelectService(true, -1);
        return static_cast<CKORClientObserver*>(added)->GetHandle();
    });
}

ZEV_API void kor_handle_dealloc(zev_sdk*, kor_handle* handle)
{
    // Released inside a callback of another call, it is deleted once that call has returned.
    const quelto::CHandleCall call(handle);
    CKORClientObserver* object = call.Get();
    // The release goes through the connection that took the observer in; a handle without object
    // or connection ends here, and the sdk argument plays no part.
    CKORClientConnection* connection = object == nullptr ? nullptr : object->GetClientConnection();
    if (connection != nullptr)
        Guarded("kor_handle_dealloc", [&] { connection->ReleaseHandle(*object); });
}

ZEV_API bool kor_connect(kor_handle* handle, const char* address, const char* user, const char* password, uint32_t)
{
    // Marks a call in progress, which holds back the deletion if a callback run from here releases
    // the handle; the exports below that look the handle up open one too.
    const quelto::CHandleCall call(handle);
    // This must outlive the call, since Connect gets a bare pointer into the host text. The
    // export's last parameter is ignored.
    const quelto::SHostPort to = quelto::SplitHostPort(address);
    return WithConnection(handle, "kor_connect", false, [&](CKORClientConnection& connection) {
        return connection.Connect(to.host.c_str(), to.port, user, password);
    });
}

ZEV_API void kor_disconnect(kor_handle* handle)
{
    const quelto::CHandleCall call(handle);
    // The result is dropped; false only gives WithConnection its type.
    WithConnection(handle, "kor_disconnect", false,
                   [](CKORClientConnection& connection) { return connection.Disconnect(); });
}

ZEV_API bool kor_is_connected(kor_handle* handle)
{
    const quelto::CHandleCall call(handle);
    // false stands both for offline and for a handle without a connection.
    return WithConnection(handle, "kor_is_connected", false, [](CKORClientConnection& c) { return c.IsOnline(); });
}

ZEV_API bool kor_is_authenticated(kor_handle* handle)
{
    const quelto::CHandleCall call(handle);
    // State numbers 5 and 6 count as authenticated; 4, for example, gives false. IsOnline is not
    // asked, so the answer rests on the state alone.
    return WithConnection(handle, "kor_is_authenticated", false,
                          [](CKORClientConnection& c) { return c.GetState() == 5 || c.GetState() == 6; });
}

ZEV_API uint32_t kor_get_connectionstate(kor_handle* handle)
{
    const quelto::CHandleCall call(handle);
    return WithConnection(handle, "kor_get_connectionstate", 0u,
                          [](CKORClientConnection& c) { return static_cast<uint32_t>(c.GetState()); });
}

ZEV_API uint32_t kor_get_connection_error_number(kor_handle* handle)
{
    const quelto::CHandleCall call(handle);
    // 0 also comes back without a connection, so it does not prove that one exists and is free of
    // errors.
    return WithConnection(handle, "kor_get_connection_error_number", 0u,
                          [](CKORClientConnection& c) { return c.GetErrorNumber(); });
}

ZEV_API const char* kor_get_connection_error_string(kor_handle* handle)
{
    const quelto::CHandleCall call(handle);
    // The pointer leads into the string that GetErrorText returns, not to a copy; it holds only
    // until that string changes or goes, so a caller who keeps the text must copy it.
    return WithConnection(handle, "kor_get_connection_error_string", static_cast<const char*>(nullptr),
                          [](CKORClientConnection& c) { return c.GetErrorText().c_str(); });
}

ZEV_API const char* kor_get_hostname(kor_handle* handle)
{
    const quelto::CHandleCall call(handle);
    return WithConnection(handle, "kor_get_hostname", static_cast<const char*>(nullptr),
                          [](CKORClientConnection& c) { return c.GetHost().c_str(); });
}

ZEV_API const uint8_t* kor_get_user(kor_handle* handle)
{
    const quelto::CHandleCall call(handle);
    // The bytes come without a length and, like the texts above, without a copy.
    return WithConnection(handle, "kor_get_user", static_cast<const uint8_t*>(nullptr),
                          [](CKORClientConnection& c) { return c.GetAccount(); });
}

ZEV_API uint32_t kor_get_ipaddress(kor_handle* handle)
{
    const quelto::CHandleCall call(handle);
    // All bits set, not 0, stands for a missing connection here and in kor_get_version.
    return WithConnection(handle, "kor_get_ipaddress", 0xFFFFFFFFu,
                          [](CKORClientConnection& c) { return c.GetApplianceAddress(); });
}

ZEV_API int64_t kor_get_macaddress(kor_handle* handle)
{
    const quelto::CHandleCall call(handle);
    // The largest int64_t stands for no connection; a 48-bit MAC address ends at 0xFFFFFFFFFFFF
    // and cannot equal it.
    return WithConnection(handle, "kor_get_macaddress", int64_t{0x7FFFFFFFFFFFFFFF},
                          [](CKORClientConnection& c) { return static_cast<int64_t>(c.GetMac()); });
}

ZEV_API uint32_t kor_get_version(kor_handle* handle)
{
    const quelto::CHandleCall call(handle);
    return WithConnection(handle, "kor_get_version", 0xFFFFFFFFu,
                          [](CKORClientConnection& c) { return c.GetApplianceVersion(); });
}

ZEV_API bool kor_time_is_synced(kor_handle* handle)
{
    const quelto::CHandleCall call(handle);
    CKORClientObserver* object = Handle(handle);
    // The clock is asked through the observer, so the time exports need no connection lookup; the
    // fallback is for a handle that names no object.
    return object != nullptr && object->IsSynced();
}

ZEV_API int64_t kor_time_get_utc(kor_handle* handle)
{
    const quelto::CHandleCall call(handle);
    CKORClientObserver* object = Handle(handle);
    return object == nullptr ? 0 : object->GetUTC();
}

ZEV_API uint32_t kor_time_get_utcsyncsource(kor_handle* handle)
{
    const quelto::CHandleCall call(handle);
    CKORClientObserver* object = Handle(handle);
    return object == nullptr ? 0 : object->GetUTCSyncSource();
}

ZEV_API bool kor_time_set_utcsyncsource(kor_handle* handle, uint32_t source, uint32_t argument)
{
    const quelto::CHandleCall call(handle);
    CKORClientObserver* object = Handle(handle);
    if (object == nullptr)
        return false;
    // Only the low eight bits of source are passed on: 0x102 arrives as 2.
    return Guarded("kor_time_set_utcsyncsource", false,
                   [&] { return object->OS().SetUTCSyncSource(static_cast<uint8_t>(source), argument); });
}

ZEV_API int64_t kor_time_get_timezone_correction(kor_handle* handle, int64_t utc)
{
    const quelto::CHandleCall call(handle);
    CKORClientObserver* object = Handle(handle);
    if (object == nullptr)
        return 0;
    // The correction is looked up for the utc passed in, not for the current time.
    return Guarded("kor_time_get_timezone_correction", int64_t{0},
                   [&] { return object->AM().GetTimezoneCorrection(utc); });
}

// "No time" stays no time; another time wraps at the range's end.
ZEV_API int64_t kor_time_get_local(kor_handle* handle, int64_t utc)
{
    const quelto::CHandleCall call(handle);
    // Tested before adding, as a correction would turn the marker into an ordinary time.
    if (utc == quelto::kNoTime)
        return utc;
    // The nested export opens a second CHandleCall on the same handle while the first is still
    // alive, so that class must allow nesting. Without an object the correction is 0 and utc comes
    // back unchanged; utc 1000 with a correction of 3600 gives 4600.
    return quelto::WrappingAdd(utc, kor_time_get_timezone_correction(handle, utc));
}

ZEV_API const kor_systemsetuppicture* kor_systemsetuppicture_get(kor_handle* handle)
{
    const quelto::CHandleCall call(handle);
    CKORClientObserver* object = Handle(handle);
    return object == nullptr ? nullptr : object->GetPicture();
}

ZEV_API const uint8_t* kor_systemsetuppicture_get_data(kor_handle* handle)
{
    const quelto::CHandleCall call(handle);
    CKORClientObserver* object = Handle(handle);
    if (object == nullptr)
        return nullptr;
    // Null has two sources here, no object or no picture block; the length export gives 0 in the
    // same two cases. Pointer and length fit together only while the block stays the same between
    // the two calls.
    const quelto::CDataBlock* block = object->GetPictureBlock();
    return block == nullptr ? nullptr : block->GetData();
}

ZEV_API uint32_t kor_systemsetuppicture_get_data_length(kor_handle* handle)
{
    const quelto::CHandleCall call(handle);
    CKORClientObserver* object = Handle(handle);
    if (object == nullptr)
        return 0;
    const quelto::CDataBlock* block = object->GetPictureBlock();
    return block == nullptr ? 0 : block->GetLength();
}

ZEV_API void kor_systemsetuppicture_set_data(kor_handle* handle, uint32_t, const void* data, uint32_t length)
{
    const quelto::CHandleCall call(handle);
    // Without an object the data is dropped and the caller is not told, as there is no return
    // value; the unnamed number is ignored.
    if (CKORClientObserver* object = Handle(handle))
        Guarded("kor_systemsetuppicture_set_data", [&] { object->SetPictureData(data, length); });
}

ZEV_API void* kor_systemsetuppicture_update(kor_handle*) { return nullptr; }

ZEV_API bool kor_systemsetuppicture_to_json(kor_handle*, uint32_t, uint32_t, uint32_t) { return false; }

ZEV_API bool kor_systemsetuppicture_from_json(kor_handle*, uint32_t, uint32_t, uint32_t, uint32_t) { return false; }

// Like the other notify exports, this stores into one slot of the observer: a second registration
// replaces the first, and a null callback overwrites it as well. Nothing is called at
// registration.
ZEV_API void kor_notify_connect(kor_handle* handle, kor_connect_callback callback)
{
    const quelto::CHandleCall call(handle);
    if (CKORClientObserver* object = Handle(handle))
        object->connectCallback = callback;
}

ZEV_API void kor_notify_connectionstate(kor_handle* handle, kor_connectionstate_callback callback)
{
    const quelto::CHandleCall call(handle);
    if (CKORClientObserver* object = Handle(handle))
        object->stateCallback = callback;
}

ZEV_API void kor_notify_timesync(kor_handle* handle, kor_timesync_callback callback)
{
    const quelto::CHandleCall call(handle);
    if (CKORClientObserver* object = Handle(handle))
        object->timeSyncCallback = callback;
}

ZEV_API void kor_notify_systemsetup_switched(kor_handle* handle, kor_systemsetup_switched_callback callback)
{
    const quelto::CHandleCall call(handle);
    if (CKORClientObserver* object = Handle(handle))
        object->switchedCallback = callback;
}

ZEV_API void kor_notify_systemsetuppicture(kor_handle* handle, kor_systemsetuppicture_callback callback)
{
    const quelto::CHandleCall call(handle);
    if (CKORClientObserver* object = Handle(handle))
        object->pictureCallback = callback;
}

}  // extern "C"
