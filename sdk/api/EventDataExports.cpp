// The event-data handle's exports (its allocation on an appliance handle with a window, its
// subscriptions, rights, availability, commit and release) and the resend handle's.
#include <memory>

#include "QueltoSDK.h"
#include "sdk/api/ExportFrame.h"
#include "sdk/api/KORClient.h"
#include "sdk/api/KOREventDataObserver.h"
#include "sdk/hardware/KORResendDataContainer.h"

using quelto::CKORClientObserver;
using quelto::CKOREventDataObserver;
using quelto::CKORResendDataContainer;
using quelto::CParameters;
using quelto::Guarded;

namespace {

constexpr int64_t kNotSet = CKOREventDataObserver::kNotSet;

CKOREventDataObserver* EventData(kor_eventdata_handle* handle) { return CKOREventDataObserver::FromHandle(handle); }
CKORResendDataContainer* Resend(kor_resend_handle* handle)
{
    return reinterpret_cast<CKORResendDataContainer*>(handle);
}

kor_eventdata_handle* Alloc(const char* name, kor_handle* handle, int64_t begin, int64_t end, const CParameters& keys,
                            void* context)
{
    if (handle == nullptr)
        return nullptr;
    return Guarded(name, static_cast<kor_eventdata_handle*>(nullptr), [&] {
        CKORClientObserver* owner = CKORClientObserver::FromHandle(handle);
        // keys: empty name, every field, the variant's integer keys.
        return owner->AddEventDataHandle(std::make_unique<CKOREventDataObserver>(owner, begin, end, keys, context))
            ->GetHandle();
    });
}

template <typename Result, typename Body>
Result WithEventData(kor_eventdata_handle* handle, const char* name, Result neutral, Body&& body)
{
    if (handle == nullptr)
        return neutral;
    return Guarded(name, neutral, [&] { return body(*EventData(handle)); });
}

}  // namespace

extern "C" {

ZEV_API kor_eventdata_handle* kor_eventdata_handle_alloc_live(kor_handle* handle, void* context)
{
    return Alloc("kor_eventdata_handle_alloc_live", handle, kNotSet, kNotSet, CParameters(), context);
}

ZEV_API kor_eventdata_handle* kor_eventdata_handle_alloc_live_with_resend(kor_handle* handle, int64_t begin,
                                                                          void* context)
{
    return Alloc("kor_eventdata_handle_alloc_live_with_resend", handle, begin, kNotSet, CParameters(), context);
}

ZEV_API kor_eventdata_handle* kor_eventdata_handle_alloc_resend(kor_handle* handle, int64_t begin, int64_t end,
                                                                void* context)
{
    return Alloc("kor_eventdata_handle_alloc_resend", handle, begin, end, CParameters(), context);
}

ZEV_API kor_eventdata_handle* kor_eventdata_handle_alloc_resend_transponder(kor_handle* handle, int64_t begin,
                                                                            int64_t end, uint32_t transponderid,
                                                                            void* context)
{
    CParameters keys;
    keys.SetUInt("transponderid", transponderid);
    return Alloc("kor_eventdata_handle_alloc_resend_transponder", handle, begin, end, keys, context);
}

ZEV_API kor_eventdata_handle* kor_eventdata_handle_alloc_live_with_resend_handle(kor_handle* handle,
                                                                                 kor_resend_handle* resend,
                                                                                 void* context)
{
    if (resend == nullptr)
        return nullptr;
    return Alloc("kor_eventdata_handle_alloc_live_with_resend_handle", handle, CKORResendDataContainer::kResumeBegin,
                 kNotSet, Resend(resend)->GetResumeParameters(), context);
}

ZEV_API bool kor_eventdata_handle_dealloc(kor_handle* handle, kor_eventdata_handle* eventdata)
{
    if (handle == nullptr || eventdata == nullptr)
        return false;
    return Guarded("kor_eventdata_handle_dealloc", false,
                   [&] { return CKORClientObserver::FromHandle(handle)->RemoveEventDataHandle(EventData(eventdata)); });
}

ZEV_API bool kor_eventdata_subscribe(kor_eventdata_handle* eventdata, uint32_t kind, uint32_t request, bool caching)
{
    return WithEventData(eventdata, "kor_eventdata_subscribe", false,
                         [&](CKOREventDataObserver& e) { return e.Subscribe(kind, true, request, caching); });
}

ZEV_API bool kor_eventdata_unsubscribe(kor_eventdata_handle* eventdata, uint32_t kind)
{
    return WithEventData(eventdata, "kor_eventdata_unsubscribe", false,
                         [&](CKOREventDataObserver& e) { return e.Subscribe(kind, false, 0, false); });
}

ZEV_API bool kor_eventdata_is_allowed(kor_eventdata_handle* eventdata, uint32_t kind, uint32_t access)
{
    return WithEventData(eventdata, "kor_eventdata_is_allowed", false,
                         [&](CKOREventDataObserver& e) { return e.IsAllowed(kind, access); });
}

ZEV_API bool kor_eventdata_is_data_available(kor_eventdata_handle* eventdata, uint32_t kind)
{
    return WithEventData(eventdata, "kor_eventdata_is_data_available", false,
                         [&](CKOREventDataObserver& e) { return e.IsDataAvailable(kind); });
}

ZEV_API int64_t kor_eventdata_get_begintime(kor_eventdata_handle* eventdata)
{
    return eventdata == nullptr ? kNotSet : EventData(eventdata)->GetBeginTime();
}

ZEV_API int64_t kor_eventdata_get_endtime(kor_eventdata_handle* eventdata)
{
    return eventdata == nullptr ? kNotSet : EventData(eventdata)->GetEndTime();
}

ZEV_API kor_handle* kor_eventdata_get_appliance_handle(kor_eventdata_handle* eventdata)
{
    return eventdata == nullptr ? nullptr : EventData(eventdata)->GetOwner()->GetHandle();
}

ZEV_API void kor_eventdata_changes_commit(kor_eventdata_handle* eventdata)
{
    if (eventdata != nullptr)
        Guarded("kor_eventdata_changes_commit", [&] { EventData(eventdata)->Commit(0); });
}

ZEV_API void kor_eventdata_changes_rollback(kor_eventdata_handle* eventdata)
{
    if (eventdata != nullptr)
        Guarded("kor_eventdata_changes_rollback", [&] { EventData(eventdata)->Rollback(); });
}

ZEV_API kor_resend_handle* kor_resend_handle_alloc(kor_handle* handle, uint32_t lastpassingid, uint32_t lastioeventid,
                                                   uint32_t lastmanualeventid)
{
    if (handle == nullptr)
        return nullptr;
    return Guarded("kor_resend_handle_alloc", static_cast<kor_resend_handle*>(nullptr), [&] {
        CKORClientObserver* owner = CKORClientObserver::FromHandle(handle);
        return reinterpret_cast<kor_resend_handle*>(owner->AddResendHandle(
            std::make_unique<CKORResendDataContainer>(owner, lastpassingid, lastioeventid, lastmanualeventid)));
    });
}

ZEV_API bool kor_resend_handle_dealloc(kor_handle* handle, kor_resend_handle* resend)
{
    if (handle == nullptr || resend == nullptr)
        return false;
    return Guarded("kor_resend_handle_dealloc", false,
                   [&] { return CKORClientObserver::FromHandle(handle)->RemoveResendHandle(Resend(resend)); });
}

}  // extern "C"
