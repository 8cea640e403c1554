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

// Null for a handle that names no live event-data handle.
CKOREventDataObserver* EventData(kor_eventdata_handle* handle) { return CKOREventDataObserver::FromHandle(handle); }
CKORClientObserver* Owner(kor_handle* handle) { return CKORClientObserver::FromHandle(handle); }

kor_eventdata_handle* Alloc(const char* name, kor_handle* handle, int64_t begin, int64_t end, const CParameters& keys,
                            void* context)
{
    CKORClientObserver* owner = Owner(handle);
    if (owner == nullptr)
        return nullptr;
    return Guarded(name, static_cast<kor_eventdata_handle*>(nullptr), [&] {
        // keys: empty name, every field, the variant's integer keys.
        return owner->AddEventDataHandle(std::make_unique<CKOREventDataObserver>(owner, begin, end, keys, context))
            ->GetHandle();
    });
}

template <typename Result, typename Body>
Result WithEventData(kor_eventdata_handle* handle, const char* name, Result neutral, Body&& body)
{
    const quelto::CHandleCall call(handle);
    CKOREventDataObserver* eventData = EventData(handle);
    if (eventData == nullptr)
        return neutral;
    return Guarded(name, neutral, [&] { return body(*eventData); });
}

}  // namespace

extern "C" {

ZEV_API kor_eventdata_handle* kor_eventdata_handle_alloc_live(kor_handle* handle, void* context)
{
    const quelto::CHandleCall call(handle);
    return Alloc("kor_eventdata_handle_alloc_live", handle, kNotSet, kNotSet, CParameters(), context);
}

ZEV_API kor_eventdata_handle* kor_eventdata_handle_alloc_live_with_resend(kor_handle* handle, int64_t begin,
                                                                          void* context)
{
    const quelto::CHandleCall call(handle);
    return Alloc("kor_eventdata_handle_alloc_live_with_resend", handle, begin, kNotSet, CParameters(), context);
}

ZEV_API kor_eventdata_handle* kor_eventdata_handle_alloc_resend(kor_handle* handle, int64_t begin, int64_t end,
                                                                void* context)
{
    const quelto::CHandleCall call(handle);
    return Alloc("kor_eventdata_handle_alloc_resend", handle, begin, end, CParameters(), context);
}

ZEV_API kor_eventdata_handle* kor_eventdata_handle_alloc_resend_transponder(kor_handle* handle, int64_t begin,
                                                                            int64_t end, uint32_t transponderid,
                                                                            void* context)
{
    const quelto::CHandleCall call(handle);
    CParameters keys;
    keys.SetUInt("transponderid", transponderid);
    return Alloc("kor_eventdata_handle_alloc_resend_transponder", handle, begin, end, keys, context);
}

ZEV_API kor_eventdata_handle* kor_eventdata_handle_alloc_live_with_resend_handle(kor_handle* handle,
                                                                                 kor_resend_handle* resend,
                                                                                 void* context)
{
    const quelto::CHandleCall call(handle);
    // Any appliance handle's resend handle will do.
    const auto* held = quelto::CHandleTable::Find<CKORResendDataContainer>(resend, quelto::EHandleKind::RESEND);
    if (held == nullptr)
        return nullptr;
    return Alloc("kor_eventdata_handle_alloc_live_with_resend_handle", handle, CKORResendDataContainer::kResumeBegin,
                 kNotSet, held->GetResumeParameters(), context);
}

ZEV_API bool kor_eventdata_handle_dealloc(kor_handle* handle, kor_eventdata_handle* eventdata)
{
    const quelto::CHandleCall call(handle);
    CKORClientObserver* owner = Owner(handle);
    CKOREventDataObserver* released = EventData(eventdata);
    if (owner == nullptr || released == nullptr)
        return false;
    // From inside one of its own callbacks: the process ends, before any look-up in the owner.
    if (released->IsNotifying())
        released->ReleaseEventData();
    return Guarded("kor_eventdata_handle_dealloc", false, [&] { return owner->RemoveEventDataHandle(released); });
}

ZEV_API bool kor_eventdata_subscribe(kor_eventdata_handle* eventdata, uint32_t kind, uint32_t request, bool caching)
{
    const quelto::CHandleCall call(eventdata);
    return WithEventData(eventdata, "kor_eventdata_subscribe", false,
                         [&](CKOREventDataObserver& e) { return e.Subscribe(kind, true, request, caching); });
}

ZEV_API bool kor_eventdata_unsubscribe(kor_eventdata_handle* eventdata, uint32_t kind)
{
    const quelto::CHandleCall call(eventdata);
    return WithEventData(eventdata, "kor_eventdata_unsubscribe", false,
                         [&](CKOREventDataObserver& e) { return e.Subscribe(kind, false, 0, false); });
}

ZEV_API bool kor_eventdata_is_allowed(kor_eventdata_handle* eventdata, uint32_t kind, uint32_t access)
{
    const quelto::CHandleCall call(eventdata);
    return WithEventData(eventdata, "kor_eventdata_is_allowed", false,
                         [&](CKOREventDataObserver& e) { return e.IsAllowed(kind, access); });
}

ZEV_API bool kor_eventdata_is_data_available(kor_eventdata_handle* eventdata, uint32_t kind)
{
    const quelto::CHandleCall call(eventdata);
    return WithEventData(eventdata, "kor_eventdata_is_data_available", false,
                         [&](CKOREventDataObserver& e) { return e.IsDataAvailable(kind); });
}

ZEV_API int64_t kor_eventdata_get_begintime(kor_eventdata_handle* eventdata)
{
    const quelto::CHandleCall call(eventdata);
    const CKOREventDataObserver* e = EventData(eventdata);
    return e == nullptr ? kNotSet : e->GetBeginTime();
}

ZEV_API int64_t kor_eventdata_get_endtime(kor_eventdata_handle* eventdata)
{
    const quelto::CHandleCall call(eventdata);
    const CKOREventDataObserver* e = EventData(eventdata);
    return e == nullptr ? kNotSet : e->GetEndTime();
}

ZEV_API kor_handle* kor_eventdata_get_appliance_handle(kor_eventdata_handle* eventdata)
{
    const quelto::CHandleCall call(eventdata);
    const CKOREventDataObserver* e = EventData(eventdata);
    return e == nullptr ? nullptr : e->GetOwner()->GetHandle();
}

ZEV_API void kor_eventdata_changes_commit(kor_eventdata_handle* eventdata)
{
    const quelto::CHandleCall call(eventdata);
    if (CKOREventDataObserver* e = EventData(eventdata))
        Guarded("kor_eventdata_changes_commit", [&] { e->Commit(0); });
}

ZEV_API void kor_eventdata_changes_rollback(kor_eventdata_handle* eventdata)
{
    const quelto::CHandleCall call(eventdata);
    if (CKOREventDataObserver* e = EventData(eventdata))
        Guarded("kor_eventdata_changes_rollback", [&] { e->Rollback(); });
}

ZEV_API kor_resend_handle* kor_resend_handle_alloc(kor_handle* handle, uint32_t lastpassingid, uint32_t lastioeventid,
                                                   uint32_t lastmanualeventid)
{
    const quelto::CHandleCall call(handle);
    CKORClientObserver* owner = Owner(handle);
    if (owner == nullptr)
        return nullptr;
    return Guarded("kor_resend_handle_alloc", static_cast<kor_resend_handle*>(nullptr), [&] {
        return owner->AddResendHandle(
            std::make_unique<CKORResendDataContainer>(owner, lastpassingid, lastioeventid, lastmanualeventid));
    });
}

ZEV_API bool kor_resend_handle_dealloc(kor_handle* handle, kor_resend_handle* resend)
{
    const quelto::CHandleCall call(handle);
    CKORClientObserver* owner = Owner(handle);
    if (owner == nullptr || resend == nullptr)
        return false;
    return Guarded("kor_resend_handle_dealloc", false, [&] { return owner->RemoveResendHandle(resend); });
}

}  // extern "C"

// -- the kinds' callbacks, walks, finds, counts and edits ----------------------------------------

namespace {

// The kept records of one kind: its public record and its store in one of the handle's clients.
#define EVENT_ROW(RowName, RecordType, Client, Store)                                \
    struct RowName {                                                                 \
        using Record = RecordType;                                                   \
        static auto& Table(CKOREventDataObserver& e) { return e.Client()->Store(); } \
    };
EVENT_ROW(SPassingRow, kor_passing, HMEventData, Passings)
EVENT_ROW(SPassingTriggerRow, kor_passingtrigger, HMEventData, PassingTriggers)
EVENT_ROW(SManualEventRow, kor_manualevent, HMEventData, ManualEvents)
EVENT_ROW(SIOEventRow, kor_ioevent, HMEventData, IOEvents)
EVENT_ROW(SDriverInfoRow, kor_driverinfo, HMEventData, DriverInfos)
EVENT_ROW(STransponderActivityRow, kor_transponderactivity, HMEventData, TransponderActivities)
EVENT_ROW(SDeviceStatusRow, kor_devicestatus, HMEventData, DeviceStatuses)
EVENT_ROW(SIOStatusRow, kor_iostatus, HMEventData, IOStatuses)
EVENT_ROW(SLoopStatusRow, kor_loopstatus, HMEventData, LoopStatuses)
EVENT_ROW(SLoopTriggerRow, kor_looptrigger, HMEventData, LoopTriggers)
EVENT_ROW(STransponderStatusRow, kor_transponderstatus, HMEventData, TransponderStatuses)
EVENT_ROW(SBeaconStatusRow, kor_beacondownloadstatus, BMEventData, Statuses)
EVENT_ROW(SBeaconTriggerRow, kor_beacondownloadtrigger, BMEventData, Triggers)
#undef EVENT_ROW

template <class Row>
struct CEventFamily {
    using Record = typename Row::Record;

    // The kind's store; the neutral result for a null handle.
    template <class Body>
    static auto With(kor_eventdata_handle* handle, Body&& body)
        -> decltype(body(Row::Table(*static_cast<CKOREventDataObserver*>(nullptr))))
    {
        const quelto::CHandleCall call(handle);
        CKOREventDataObserver* eventData = EventData(handle);
        if (eventData == nullptr)
            return {};
        return body(Row::Table(*eventData));
    }
    template <class Object>
    static const Record* Public(const Object* object)
    {
        return object == nullptr ? nullptr : &object->m_block;
    }
    static const Record* Head(kor_eventdata_handle* h)
    {
        return With(h, [](auto& t) { return Public(t.GetHead()); });
    }
    static const Record* Tail(kor_eventdata_handle* h)
    {
        return With(h, [](auto& t) { return Public(t.GetTail()); });
    }
    static const Record* Next(kor_eventdata_handle* h)
    {
        return With(h, [](auto& t) { return Public(t.GetNext()); });
    }
    static const Record* Previous(kor_eventdata_handle* h)
    {
        return With(h, [](auto& t) { return Public(t.GetPrevious()); });
    }
    static const Record* Find(kor_eventdata_handle* h, uint32_t id)
    {
        return With(h, [&](auto& t) { return Public(t.Find(id)); });
    }
    static const Record* At(kor_eventdata_handle* h, uint32_t index)
    {
        return With(h, [&](auto& t) { return index < t.GetCount() ? Public(t.GetAt(index)) : nullptr; });
    }
    static uint32_t Count(kor_eventdata_handle* h)
    {
        return With(h, [](auto& t) { return t.GetCount(); });
    }
    // The latest record per key of the status kinds.
    template <class Key>
    static const Record* Current(kor_eventdata_handle* h, Key key)
    {
        return With(h, [&](auto& t) { return Public(t.FindCurrent(key)); });
    }
    // The walks of the current records, with the container's own arguments (a loop id).
    template <class... Key>
    static const Record* CurrentHead(kor_eventdata_handle* h, Key... key)
    {
        return With(h, [&](auto& t) { return Public(t.GetCurrentHead(key...)); });
    }
    template <class... Key>
    static const Record* CurrentNext(kor_eventdata_handle* h, Key... key)
    {
        return With(h, [&](auto& t) { return Public(t.GetCurrentNext(key...)); });
    }
};

template <class Object>
auto PublicOf(Object* object) -> const decltype(object->m_block)*
{
    return object == nullptr ? nullptr : &object->m_block;
}

void Register(kor_eventdata_handle* handle, uint32_t kind, void* callback)
{
    const quelto::CHandleCall call(handle);
    if (CKOREventDataObserver* eventData = EventData(handle))
        eventData->SetCallback(kind, callback);
}

// An edit of the handle's HM client, as its public record.
template <class Open>
auto Edit(kor_eventdata_handle* handle, const char* name, Open&& open)
    -> decltype(open(*static_cast<quelto::CHMEventData*>(nullptr)))
{
    const quelto::CHandleCall call(handle);
    CKOREventDataObserver* eventData = EventData(handle);
    quelto::CHMEventData* hm = eventData == nullptr ? nullptr : eventData->HMEventData();
    if (hm == nullptr)
        return nullptr;
    return Guarded(name, static_cast<decltype(open(*hm))>(nullptr), [&] { return open(*hm); });
}

template <class Modify>
auto Block(Modify* modify)
{
    return modify == nullptr ? nullptr : modify->m_block;
}

}  // namespace

extern "C" {

ZEV_API void kor_notify_canmessage(kor_eventdata_handle* e, kor_eventdata_canmessage_callback c)
{
    Register(e, 0, reinterpret_cast<void*>(c));
}
ZEV_API void kor_notify_devicestatus(kor_eventdata_handle* e, kor_eventdata_devicestatus_callback c)
{
    Register(e, 1, reinterpret_cast<void*>(c));
}
ZEV_API void kor_notify_ioevent(kor_eventdata_handle* e, kor_eventdata_ioevent_callback c)
{
    Register(e, 2, reinterpret_cast<void*>(c));
}
ZEV_API void kor_notify_iostatus(kor_eventdata_handle* e, kor_eventdata_iostatus_callback c)
{
    Register(e, 3, reinterpret_cast<void*>(c));
}
ZEV_API void kor_notify_loopstatus(kor_eventdata_handle* e, kor_eventdata_loopstatus_callback c)
{
    Register(e, 4, reinterpret_cast<void*>(c));
}
ZEV_API void kor_notify_looptrigger(kor_eventdata_handle* e, kor_eventdata_looptrigger_callback c)
{
    Register(e, 5, reinterpret_cast<void*>(c));
}
ZEV_API void kor_notify_passing(kor_eventdata_handle* e, kor_eventdata_passing_callback c)
{
    Register(e, 6, reinterpret_cast<void*>(c));
}
ZEV_API void kor_notify_rftranspondergpsinfo(kor_eventdata_handle* e, kor_eventdata_rftranspondergpsinfo_callback c)
{
    Register(e, 7, reinterpret_cast<void*>(c));
}
ZEV_API void kor_notify_transponderstatus(kor_eventdata_handle* e, kor_eventdata_transponderstatus_callback c)
{
    Register(e, 8, reinterpret_cast<void*>(c));
}
ZEV_API void kor_notify_driverinfo(kor_eventdata_handle* e, kor_eventdata_driverinfo_callback c)
{
    Register(e, 13, reinterpret_cast<void*>(c));
}
ZEV_API void kor_notify_manualevent(kor_eventdata_handle* e, kor_eventdata_manualevent_callback c)
{
    Register(e, 14, reinterpret_cast<void*>(c));
}
ZEV_API void kor_notify_passingtrigger(kor_eventdata_handle* e, kor_eventdata_passingtrigger_callback c)
{
    Register(e, 15, reinterpret_cast<void*>(c));
}
ZEV_API void kor_notify_transponderactivity(kor_eventdata_handle* e, kor_eventdata_transponderactivity_callback c)
{
    Register(e, 16, reinterpret_cast<void*>(c));
}
ZEV_API void kor_notify_rftransponderspeedinfo(kor_eventdata_handle* e, kor_eventdata_rftransponderspeedinfo_callback c)
{
    Register(e, 17, reinterpret_cast<void*>(c));
}

using Passings = CEventFamily<SPassingRow>;
ZEV_API const kor_passing* kor_passing_get_head(kor_eventdata_handle* e) { return Passings::Head(e); }
ZEV_API const kor_passing* kor_passing_get_tail(kor_eventdata_handle* e) { return Passings::Tail(e); }
ZEV_API const kor_passing* kor_passing_get_next(kor_eventdata_handle* e) { return Passings::Next(e); }
ZEV_API const kor_passing* kor_passing_get_previous(kor_eventdata_handle* e) { return Passings::Previous(e); }
ZEV_API const kor_passing* kor_passing_find(kor_eventdata_handle* e, uint32_t id) { return Passings::Find(e, id); }
ZEV_API uint32_t kor_passing_get_count(kor_eventdata_handle* e) { return Passings::Count(e); }

using PassingTriggers = CEventFamily<SPassingTriggerRow>;
ZEV_API const kor_passingtrigger* kor_passingtrigger_get_head(kor_eventdata_handle* e)
{
    return PassingTriggers::Head(e);
}
ZEV_API const kor_passingtrigger* kor_passingtrigger_get_tail(kor_eventdata_handle* e)
{
    return PassingTriggers::Tail(e);
}
ZEV_API const kor_passingtrigger* kor_passingtrigger_get_next(kor_eventdata_handle* e)
{
    return PassingTriggers::Next(e);
}
ZEV_API const kor_passingtrigger* kor_passingtrigger_get_previous(kor_eventdata_handle* e)
{
    return PassingTriggers::Previous(e);
}
ZEV_API const kor_passingtrigger* kor_passingtrigger_find(kor_eventdata_handle* e, uint32_t id)
{
    return PassingTriggers::Find(e, id);
}
ZEV_API uint32_t kor_passingtrigger_get_count(kor_eventdata_handle* e) { return PassingTriggers::Count(e); }

using ManualEvents = CEventFamily<SManualEventRow>;
ZEV_API const kor_manualevent* kor_manualevent_get_head(kor_eventdata_handle* e) { return ManualEvents::Head(e); }
ZEV_API const kor_manualevent* kor_manualevent_get_tail(kor_eventdata_handle* e) { return ManualEvents::Tail(e); }
ZEV_API const kor_manualevent* kor_manualevent_get_next(kor_eventdata_handle* e) { return ManualEvents::Next(e); }
ZEV_API const kor_manualevent* kor_manualevent_get_previous(kor_eventdata_handle* e)
{
    return ManualEvents::Previous(e);
}
ZEV_API const kor_manualevent* kor_manualevent_find(kor_eventdata_handle* e, uint32_t id)
{
    return ManualEvents::Find(e, id);
}
ZEV_API uint32_t kor_manualevent_get_count(kor_eventdata_handle* e) { return ManualEvents::Count(e); }

using IOEvents = CEventFamily<SIOEventRow>;
ZEV_API const kor_ioevent* kor_ioevent_get_head(kor_eventdata_handle* e) { return IOEvents::Head(e); }
ZEV_API const kor_ioevent* kor_ioevent_get_next(kor_eventdata_handle* e) { return IOEvents::Next(e); }
ZEV_API const kor_ioevent* kor_ioevent_find(kor_eventdata_handle* e, uint32_t id) { return IOEvents::Find(e, id); }
ZEV_API uint32_t kor_ioevent_get_count(kor_eventdata_handle* e) { return IOEvents::Count(e); }

using DriverInfos = CEventFamily<SDriverInfoRow>;
ZEV_API const kor_driverinfo* kor_driverinfo_get_head(kor_eventdata_handle* e) { return DriverInfos::Head(e); }
ZEV_API const kor_driverinfo* kor_driverinfo_get_next(kor_eventdata_handle* e) { return DriverInfos::Next(e); }
ZEV_API const kor_driverinfo* kor_driverinfo_find(kor_eventdata_handle* e, uint32_t id)
{
    return DriverInfos::Find(e, id);
}
ZEV_API uint32_t kor_driverinfo_get_count(kor_eventdata_handle* e) { return DriverInfos::Count(e); }

using Activities = CEventFamily<STransponderActivityRow>;
ZEV_API const kor_transponderactivity* kor_transponderactivity_get_head(kor_eventdata_handle* e)
{
    return Activities::Head(e);
}
ZEV_API const kor_transponderactivity* kor_transponderactivity_get_next(kor_eventdata_handle* e)
{
    return Activities::Next(e);
}
ZEV_API const kor_transponderactivity* kor_transponderactivity_get_at(kor_eventdata_handle* e, uint32_t index)
{
    return Activities::At(e, index);
}
ZEV_API const kor_transponderactivity* kor_transponderactivity_find(kor_eventdata_handle* e, uint32_t id)
{
    return Activities::Find(e, id);
}
ZEV_API uint32_t kor_transponderactivity_count(kor_eventdata_handle* e) { return Activities::Count(e); }

ZEV_API void kor_notify_beacondownloadstatus(kor_eventdata_handle* e, kor_eventdata_beacondownloadstatus_callback c)
{
    Register(e, 10, reinterpret_cast<void*>(c));
}
ZEV_API void kor_notify_beacondownloadtrigger(kor_eventdata_handle* e, kor_eventdata_beacondownloadtrigger_callback c)
{
    Register(e, 11, reinterpret_cast<void*>(c));
}

using BeaconStatuses = CEventFamily<SBeaconStatusRow>;
ZEV_API const kor_beacondownloadstatus* kor_beacondownloadstatus_get_head(kor_eventdata_handle* e)
{
    return BeaconStatuses::Head(e);
}
ZEV_API const kor_beacondownloadstatus* kor_beacondownloadstatus_get_next(kor_eventdata_handle* e)
{
    return BeaconStatuses::Next(e);
}
ZEV_API const kor_beacondownloadstatus* kor_beacondownloadstatus_find(kor_eventdata_handle* e, uint32_t id)
{
    return BeaconStatuses::Find(e, id);
}
ZEV_API uint32_t kor_beacondownloadstatus_get_count(kor_eventdata_handle* e) { return BeaconStatuses::Count(e); }

using BeaconTriggers = CEventFamily<SBeaconTriggerRow>;
ZEV_API const kor_beacondownloadtrigger* kor_beacondownloadtrigger_get_head(kor_eventdata_handle* e)
{
    return BeaconTriggers::Head(e);
}
ZEV_API const kor_beacondownloadtrigger* kor_beacondownloadtrigger_get_next(kor_eventdata_handle* e)
{
    return BeaconTriggers::Next(e);
}
ZEV_API const kor_beacondownloadtrigger* kor_beacondownloadtrigger_find(kor_eventdata_handle* e, uint32_t id)
{
    return BeaconTriggers::Find(e, id);
}
ZEV_API uint32_t kor_beacondownloadtrigger_get_count(kor_eventdata_handle* e) { return BeaconTriggers::Count(e); }

ZEV_API const kor_devicestatus* kor_devicestatus_current_find(kor_eventdata_handle* e, int64_t deviceid)
{
    return CEventFamily<SDeviceStatusRow>::Current(e, deviceid);
}
ZEV_API const kor_iostatus* kor_iostatus_current_find(kor_eventdata_handle* e, uint32_t ioterminalid)
{
    return CEventFamily<SIOStatusRow>::Current(e, ioterminalid);
}
ZEV_API const kor_loopstatus* kor_loopstatus_current_find(kor_eventdata_handle* e, uint32_t loopid)
{
    return CEventFamily<SLoopStatusRow>::Current(e, loopid);
}
ZEV_API const kor_transponderstatus* kor_transponderstatus_current_find(kor_eventdata_handle* e, uint32_t transponderid)
{
    return CEventFamily<STransponderStatusRow>::Current(e, transponderid);
}
ZEV_API const kor_driverinfo* kor_driverinfo_current_get_head(kor_eventdata_handle* e)
{
    return DriverInfos::CurrentHead(e);
}
ZEV_API const kor_driverinfo* kor_driverinfo_current_get_next(kor_eventdata_handle* e)
{
    return DriverInfos::CurrentNext(e);
}
ZEV_API const kor_driverinfo* kor_driverinfo_current_find(kor_eventdata_handle* e, uint32_t transponderid)
{
    return DriverInfos::Current(e, transponderid);
}
ZEV_API const kor_looptrigger* kor_looptrigger_current_get_head(kor_eventdata_handle* e, uint32_t loopid)
{
    return CEventFamily<SLoopTriggerRow>::CurrentHead(e, loopid);
}
ZEV_API const kor_looptrigger* kor_looptrigger_current_find(kor_eventdata_handle* e, uint32_t loopid)
{
    return kor_looptrigger_current_get_head(e, loopid);
}
ZEV_API const kor_looptrigger* kor_looptrigger_current_get_next(kor_eventdata_handle* e, uint32_t loopid)
{
    return CEventFamily<SLoopTriggerRow>::CurrentNext(e, loopid);
}

ZEV_API void kor_notify_beaconlog(kor_eventdata_handle* e, kor_eventdata_beaconlog_callback c)
{
    Register(e, CKOREventDataObserver::kBeaconLogSlot, reinterpret_cast<void*>(c));
}

ZEV_API bool kor_beaconlog_request(kor_eventdata_handle* e, uint32_t triggerid)
{
    return WithEventData(e, "kor_beaconlog_request", false,
                         [&](CKOREventDataObserver& h) { return h.BMEventData()->RequestBeaconLogs(triggerid); });
}

ZEV_API const kor_beaconlog* kor_beaconlog_get_head(kor_eventdata_handle* e, uint32_t triggerid)
{
    return WithEventData(
        e, "kor_beaconlog_get_head", static_cast<const kor_beaconlog*>(nullptr),
        [&](CKOREventDataObserver& h) { return PublicOf(h.BMEventData()->Logs().GetFirstLog(triggerid)); });
}

ZEV_API const kor_beaconlog* kor_beaconlog_get_next(kor_eventdata_handle* e, uint32_t triggerid)
{
    return WithEventData(
        e, "kor_beaconlog_get_next", static_cast<const kor_beaconlog*>(nullptr),
        [&](CKOREventDataObserver& h) { return PublicOf(h.BMEventData()->Logs().GetNextLog(triggerid)); });
}

ZEV_API uint32_t kor_beaconlog_count(kor_eventdata_handle* e, uint32_t triggerid)
{
    return WithEventData(e, "kor_beaconlog_count", 0u,
                         [&](CKOREventDataObserver& h) { return h.BMEventData()->Logs().GetLogCount(triggerid); });
}

ZEV_API const kor_beaconlog* kor_beaconlog_find(kor_eventdata_handle* e, uint32_t triggerid, uint32_t logid)
{
    return WithEventData(
        e, "kor_beaconlog_find", static_cast<const kor_beaconlog*>(nullptr),
        [&](CKOREventDataObserver& h) { return PublicOf(h.BMEventData()->Logs().FindLog(triggerid, logid)); });
}

// The log is located afresh on every call, so a log the appliance removed is never used; its
// own cursor carries the walk.
ZEV_API const kor_beacondata* kor_beaconlog_data_get_head(kor_eventdata_handle* e, uint32_t triggerid, uint32_t logid)
{
    return WithEventData(e, "kor_beaconlog_data_get_head", static_cast<const kor_beacondata*>(nullptr),
                         [&](CKOREventDataObserver& h) {
                             quelto::CBMBeaconLog* log = h.BMEventData()->Logs().FindLog(triggerid, logid);
                             return log == nullptr ? nullptr : PublicOf(log->GetHeadData());
                         });
}

ZEV_API const kor_beacondata* kor_beaconlog_data_get_next(kor_eventdata_handle* e, uint32_t triggerid, uint32_t logid)
{
    return WithEventData(e, "kor_beaconlog_data_get_next", static_cast<const kor_beacondata*>(nullptr),
                         [&](CKOREventDataObserver& h) {
                             quelto::CBMBeaconLog* log = h.BMEventData()->Logs().FindLog(triggerid, logid);
                             return log == nullptr ? nullptr : PublicOf(log->GetNextData());
                         });
}

ZEV_API kor_canmessage* kor_canmessage_insert(kor_eventdata_handle* e)
{
    return Edit(e, "kor_canmessage_insert", [](quelto::CHMEventData& hm) { return Block(hm.InsertCANMessage()); });
}

ZEV_API kor_manualevent* kor_manualevent_insert(kor_eventdata_handle* e)
{
    return Edit(e, "kor_manualevent_insert", [&](quelto::CHMEventData& hm) {
        kor_manualevent* event = Block(hm.InsertManualEvent());
        if (event != nullptr) {
            // Stamped only from a synchronised appliance clock; unset otherwise.
            kor_handle* owner = EventData(e)->GetOwner()->GetHandle();
            event->utctime = kor_time_is_synced(owner) ? kor_time_get_utc(owner) : kNotSet;
        }
        return event;
    });
}

ZEV_API kor_manualevent* kor_manualevent_update(kor_eventdata_handle* e, uint32_t id)
{
    return Edit(e, "kor_manualevent_update", [&](quelto::CHMEventData& hm) { return Block(hm.UpdateManualEvent(id)); });
}

ZEV_API kor_passing* kor_passing_update(kor_eventdata_handle* e, uint32_t id)
{
    return Edit(e, "kor_passing_update", [&](quelto::CHMEventData& hm) { return Block(hm.UpdatePassing(id)); });
}

ZEV_API kor_transponderactivity* kor_transponderactivity_update(kor_eventdata_handle* e, uint32_t id)
{
    return Edit(e, "kor_transponderactivity_update", [&](quelto::CHMEventData& hm) -> kor_transponderactivity* {
        quelto::CModifyTransponderActivity* modify = hm.UpdateTransponderActivity(id);
        return modify == nullptr ? nullptr : modify->m_data;
    });
}

}  // extern "C"
