/*
 * Routes event data between a connection and one observer through a set of stores, one per kind of
 * data. Incoming messages are matched by id or offered to the stores in turn, and what the stores
 * report comes back through the On... slots to the registered observer. Connection, time window,
 * setup and subscription wishes are pushed down to the stores, and a setup or window change starts
 * a pass that asks again for what is wanted. While m_dispatching is set, a window change is parked
 * and a clear ends the process. The observer half at the end keeps the back pointers on both sides
 * in step.
 */
#include "sdk/hardware/HMEventData.h"

#include <algorithm>
#include <cstdlib>

#include "sdk/core/SdkLog.h"
#include "sdk/hardware/EditRights.h"

namespace quelto {

namespace {

// Thresholds of the user level (an edit needs a level below them).
constexpr uint32_t kInsertBelow = 90;
// The comparison is strict, so a level of 49 passes this threshold and a level of 50 does not.
constexpr uint32_t kPassingInsertBelow = 50;
constexpr uint32_t kActivityInsertBelow = 30;
constexpr uint32_t kActivityUpdateBelow = 50;

}  // namespace

// The stores are built by their in-class initialisers before this body runs. The interface
// diagnostics store takes the address of m_sink and the value of m_key there, so both must stay
// declared ahead of it in the class.
CHMEventData::CHMEventData(uint32_t key, CBaseMessageQueue& sender) : m_key(key), m_sink(sender) { Clear(false); }

// Clears first and lets go of the observer second, so whatever the stores report during the clear
// still finds the observer registered. Since Clear aborts while a message is being dispatched, a
// handle must not be destroyed from inside one of its own callbacks.
CHMEventData::~CHMEventData()
{
    Clear(false);
    for (CHMEventDataObserver*& observer : m_observers)
        if (observer != nullptr) {
            // Resets the observer's back pointer, so that its own destructor does not call
            // RemoveObserver on a client that is gone.
            observer->ForgetEventData(this);
            observer = nullptr;
        }
}

// -- forwarding ----------------------------------------------------------------------------------

#define QUELTO_FORWARD_RECORD(Slot, Record) \
    void CHMEventData::Slot(uint32_t kind, Record* record) { Forward<uint32_t, Record*>(&Obs::Slot, kind, record); }
// The argument types are spelled out because the list travels by reference: deduced from the
// argument alone the type would be a plain CCursorVector, which conflicts with the reference in
// the slot's signature. The observer therefore sees the store's own list, not a copy.
#define QUELTO_FORWARD_LIST(Slot, Item)                                                       \
    void CHMEventData::Slot(uint32_t kind, uint32_t requestId, CCursorVector<Item>& list)     \
    {                                                                                         \
        Forward<uint32_t, uint32_t, CCursorVector<Item>&>(&Obs::Slot, kind, requestId, list); \
    }
#define QUELTO_FORWARD_END(Slot)                                                                     \
    void CHMEventData::Slot(uint32_t kind, uint32_t requestId, uint32_t first, uint32_t second)      \
    {                                                                                                \
        Forward<uint32_t, uint32_t, uint32_t, uint32_t>(&Obs::Slot, kind, requestId, first, second); \
    }

// Each line defines one override that calls the same slot on the registered observer. With no
// observer registered the report is dropped here. A new slot needs its declaration in the class
// and a line in this table, with the macro that matches its signature.
QUELTO_FORWARD_RECORD(OnCANMessageBoxDiagnostics, CCANMessageBoxDiagnostics)
QUELTO_FORWARD_RECORD(OnDeviceFirmwareUpdateInfo, CDeviceFirmwareUpdateInfo)
QUELTO_FORWARD_RECORD(OnDeviceGPSInfo, CDeviceGPSInfo)
QUELTO_FORWARD_RECORD(OnDeviceLogInfo, CDeviceLogInfo)
QUELTO_FORWARD_RECORD(OnDeviceNTPInfo, CDeviceNTPInfo)
QUELTO_FORWARD_RECORD(OnDeviceResendDataInfo, CDeviceResendDataInfo)
QUELTO_FORWARD_RECORD(OnDeviceSystemInfo, CDeviceSystemInfo)
QUELTO_FORWARD_RECORD(OnDeviceVersionInfo, CDeviceVersionInfo)
QUELTO_FORWARD_RECORD(OnDeviceConnectionInfo, CDeviceConnectionInfo)
QUELTO_FORWARD_RECORD(OnLatencyHistogram, CLatencyHistogram)
QUELTO_FORWARD_RECORD(OnPassingInfo, CPassingInfo)
QUELTO_FORWARD_RECORD(OnRFBaseStationDiagnostics, CRFBaseStationDiagnostics)
QUELTO_FORWARD_RECORD(OnRFBaseStationReceiverInfo, CRFBaseStationReceiverInfo)
QUELTO_FORWARD_RECORD(OnRFBaseStationReceiverDiagnostics, CRFBaseStationReceiverDiagnostics)
QUELTO_FORWARD_RECORD(OnRFBaseStationTransponderDiagnostics, CRFBaseStationTransponderDiagnosticsGroup)
QUELTO_FORWARD_RECORD(OnDMKInterfaceDiagnostics, DMKInterfaceDiagnostics)
QUELTO_FORWARD_RECORD(OnCurrentDeviceStatus, CHMDeviceStatus)
QUELTO_FORWARD_RECORD(OnCurrentDriverInfo, CHMDriverInfo)
QUELTO_FORWARD_RECORD(OnCurrentIOStatus, CHMIOStatus)
QUELTO_FORWARD_RECORD(OnCurrentLoopStatus, CHMLoopStatus)
QUELTO_FORWARD_RECORD(OnCurrentLoopTrigger, CHMLoopTrigger)
QUELTO_FORWARD_RECORD(OnCurrentTransponderStatus, CHMTransponderStatus)
QUELTO_FORWARD_LIST(OnCANMessages, CHMCANMessage)
QUELTO_FORWARD_LIST(OnDateActivities, CDateActivity)
QUELTO_FORWARD_LIST(OnDeviceStatuses, CHMDeviceStatus)
QUELTO_FORWARD_LIST(OnDriverInfos, CHMDriverInfo)
QUELTO_FORWARD_LIST(OnIOEvents, CHMIOEvent)
QUELTO_FORWARD_LIST(OnIOStatuses, CHMIOStatus)
QUELTO_FORWARD_LIST(OnLoopTriggers, CHMLoopTrigger)
QUELTO_FORWARD_LIST(OnLoopStatuses, CHMLoopStatus)
QUELTO_FORWARD_LIST(OnManualEvents, CHMManualEvent)
QUELTO_FORWARD_LIST(OnPassings, CHMPassing)
QUELTO_FORWARD_LIST(OnPassingTriggers, CHMPassingTrigger)
QUELTO_FORWARD_LIST(OnRFTransponderGPSInfos, CHMRFTransponderGPSInfo)
QUELTO_FORWARD_LIST(OnRFTransponderSpeedInfos, CHMRFTransponderSpeedInfo)
QUELTO_FORWARD_LIST(OnTransponderActivities, CTransponderActivity)
QUELTO_FORWARD_LIST(OnTransponderStatuses, CHMTransponderStatus)
QUELTO_FORWARD_LIST(OnDeviceStatusRequestItems, CHMDeviceStatus)
QUELTO_FORWARD_LIST(OnIOEventRequestItems, CHMIOEvent)
QUELTO_FORWARD_LIST(OnPassingRequestItems, CHMPassing)
QUELTO_FORWARD_LIST(OnHitGroups, CHitGroup)
QUELTO_FORWARD_END(OnDeviceStatusRequestEnd)
QUELTO_FORWARD_END(OnIOEventRequestEnd)
QUELTO_FORWARD_END(OnPassingRequestEnd)

void CHMEventData::OnLoopReceiverInfos(uint32_t kind, CCursorVector<CLoopReceiverInfo>& list)
{
    // Written out by hand because this slot carries a list without a request id, a shape none of
    // the macros covers.
    Forward<uint32_t, CCursorVector<CLoopReceiverInfo>&>(&Obs::OnLoopReceiverInfos, kind, list);
}

#undef QUELTO_FORWARD_RECORD
#undef QUELTO_FORWARD_LIST
#undef QUELTO_FORWARD_END

// One pass over the entries looks for a duplicate and remembers the first free entry. Nothing is
// stored until the pass is over, so a refused call leaves the registration as it was. With a
// single entry, a second, different observer is refused until the first is removed.
bool CHMEventData::AddObserver(CHMEventDataObserver* observer)
{
    if (observer == nullptr)
        return false;
    // Points at the array entry itself, not at an observer, so that the assignment after the loop
    // fills the entry.
    CHMEventDataObserver** free = nullptr;
    for (CHMEventDataObserver*& entry : m_observers) {
        if (entry == observer)
            return false;
        if (entry == nullptr && free == nullptr)
            free = &entry;
    }
    if (free == nullptr)
        return false;
    *free = observer;
    // The replay addresses the new observer directly instead of going through Forward. Its
    // callbacks run before AddObserver returns, so the observer must be ready to receive data when
    // it registers.
    m_canMessages.ReplayTo(*observer);
    m_dateActivities.ReplayTo(*observer);
    m_deviceStatuses.ReplayTo(*observer);
    m_driverInfos.ReplayTo(*observer);
    m_ioEvents.ReplayTo(*observer);
    m_ioStatuses.ReplayTo(*observer);
    m_loopTriggers.ReplayTo(*observer);
    m_loopStatuses.ReplayTo(*observer);
    m_manualEvents.ReplayTo(*observer);
    m_passings.ReplayTo(*observer);
    m_passingTriggers.ReplayTo(*observer);
    m_gpsInfos.ReplayTo(*observer);
    m_speedInfos.ReplayTo(*observer);
    m_transponderActivities.ReplayTo(*observer);
    m_transponderStatuses.ReplayTo(*observer);
    return true;
}

// Empties the entry but leaves the observer's own back pointer alone; DetachEventData resets that
// one itself. The null check matters because a null argument would otherwise match an empty entry
// and report success.
bool CHMEventData::RemoveObserver(CHMEventDataObserver* observer)
{
    for (CHMEventDataObserver*& entry : m_observers)
        if (observer != nullptr && entry == observer) {
            entry = nullptr;
            return true;
        }
    return false;
}

// -- dispatch ------------------------------------------------------------------------------------

void CHMEventData::OnMessage(CMessage* message)
{
    // Takes ownership at once, so the message is destroyed on every way out, including the early
    // returns below. The stores get only a reference, which is no longer valid once this method
    // returns. The pointer must not be null, as it is dereferenced right away.
    std::unique_ptr<CMessage> owned(message);
    CMessage& m = *owned;
    // Ids that belong to one particular handler of one store are settled here; everything else
    // falls through to the stores' own tests below.
    switch (m.GetId()) {
    case CCANMessageContainer::kBoxDiagnosticsId:
        m_canMessages.OnBoxDiagnostics(m);
        return;
    case CPassingContainer::kPassingInfoId:
        m_passings.ReadPassingInfo(m);
        return;
    case 0x3006A:
        m_ioEvents.OnRequestEnd(m);
        return;
    case 0x3006B:
        m_ioEvents.OnRequestItems(m);
        return;
    case 0x3006C:
        m_deviceStatuses.OnRequestEnd(m);
        return;
    case 0x3006D:
        m_deviceStatuses.OnRequestItems(m);
        return;
    case CPassingContainer::kRequestEndId:
        m_passings.OnRequestEnd(m);
        return;
    case CPassingContainer::kRequestItemsId:
        m_passings.OnRequestItems(m);
        return;
    case CHitGroupContainer::kListId:
        m_hitGroups.OnHitGroupList(m);
        return;
    case CHitGroupContainer::kGroupId:
        m_hitGroups.OnHitGroup(m);
        return;
    case CInterfaceDiagnosticsContainer::kMessageId:
        m_interfaceDiagnostics.OnDiagnostics(m);
        return;
    default:
        break;
    }
    // The chain stops at the first store that returns true, so a message is handled by one store
    // at most and the order decides if two would accept the same id. A new store has to be added
    // here, or its batches end up in the log line below.
    const bool handled = m_deviceInfo.HandleMessage(m) || m_rfBaseStationInfo.HandleMessage(m) ||
                         m_canMessages.HandleBatch(m) || m_dateActivities.HandleBatch(m) ||
                         m_deviceStatuses.HandleBatch(m) || m_driverInfos.HandleBatch(m) || m_ioEvents.HandleBatch(m) ||
                         m_ioStatuses.HandleBatch(m) || m_loopTriggers.HandleBatch(m) ||
                         m_loopStatuses.HandleBatch(m) || m_manualEvents.HandleBatch(m) || m_passings.HandleBatch(m) ||
                         m_passingTriggers.HandleBatch(m) || m_gpsInfos.HandleBatch(m) || m_speedInfos.HandleBatch(m) ||
                         m_transponderActivities.HandleBatch(m) || m_transponderStatuses.HandleBatch(m);
    // An unknown id is logged and otherwise ignored; the message is still destroyed on return.
    if (!handled)
        WriteSdkLog("Message 0x%08X not implemented (0x%04X -> 0x%04X)!\r\n", m.GetId(), m.GetSourceModule(),
                    m.GetDestinationModule());
}

// -- life cycle ----------------------------------------------------------------------------------

void CHMEventData::Clear(bool forgetSetup)
{
    // A caller's callback that frees its handle would leave the stores half torn down under the
    // notification in progress.
    if (m_dispatching) {
        WriteSdkLog(
            "[SDK] Attempt to clear event-data handle while handling notifications in message-queue. This "
            "is a client programming error. Aborting...\n");
        std::abort();
    }
    // From here on IsAllowed refuses everything, reads included, until SetSystemSetup supplies an
    // id again.
    m_setupId = kNoSetup;
    m_canMessages.Clear(forgetSetup);
    m_dateActivities.Clear(forgetSetup);
    m_deviceInfo.Clear(forgetSetup);
    m_deviceStatuses.Clear(forgetSetup);
    m_driverInfos.Clear(forgetSetup);
    // Hit groups take no flag: they are deleted whichever kind of clear was asked for.
    m_hitGroups.DeleteAll();
    m_ioEvents.Clear(forgetSetup);
    m_ioStatuses.Clear(forgetSetup);
    m_loopTriggers.Clear(forgetSetup);
    m_loopStatuses.Clear(forgetSetup);
    m_manualEvents.Clear(forgetSetup);
    m_passings.Clear(forgetSetup);
    m_passingTriggers.Clear(forgetSetup);
    m_rfBaseStationInfo.Clear(forgetSetup);
    m_interfaceDiagnostics.Clear(forgetSetup);
    m_gpsInfos.Clear(forgetSetup);
    m_speedInfos.Clear(forgetSetup);
    m_transponderActivities.Clear(forgetSetup);
    m_transponderStatuses.Clear(forgetSetup);
}

void CHMEventData::SetConnection(uint32_t connectionId, uint32_t moduleVersion)
{
    // Each store is addressed with the lower of the module's version and the highest version named
    // for that store. With a cap of 0x1000043, a module at 0x1000045 gives 0x1000043, while a
    // module at 0x1000041 gives 0x1000041.
    auto connect = [&](auto& store, uint32_t cap) {
        store.SetConnection(&m_sink, connectionId, m_key, std::min(moduleVersion, cap));
    };
    connect(m_canMessages, 0x1000043);
    connect(m_dateActivities, 0x1000042);
    // The device info, passing, base station and interface diagnostics stores receive the module's
    // version uncapped.
    m_deviceInfo.SetSink(&m_sink, connectionId, m_key, moduleVersion);
    // Device statuses are served from 0x1000043 on; an older module leaves the store unaddressed.
    if (moduleVersion >= 0x1000043)
        m_deviceStatuses.SetConnection(&m_sink, connectionId, m_key, 0x1000043);
    connect(m_driverInfos, 0x1000042);
    connect(m_ioEvents, 0x1000042);
    connect(m_ioStatuses, 0x1000042);
    connect(m_loopTriggers, 0x1000042);
    connect(m_loopStatuses, 0x1000043);
    connect(m_manualEvents, 0x1000042);
    m_passings.SetConnection(&m_sink, connectionId, m_key, moduleVersion);
    connect(m_passingTriggers, 0x1000042);
    m_rfBaseStationInfo.Configure(&m_sink, connectionId, m_key, moduleVersion);
    // Only the connection and version are passed, because this store was given the sink and the
    // key when it was constructed.
    m_interfaceDiagnostics.SetSink(connectionId, moduleVersion);
    connect(m_gpsInfos, 0x1000043);
    connect(m_speedInfos, 0x1000043);
    connect(m_transponderActivities, 0x1000042);
    connect(m_transponderStatuses, 0x1000042);
}

// Runs the same pass for both directions: on is handed through to each store, and only
// subscriptions marked as wanted are touched. The id is remembered first, so that later calls to
// Subscribe and the rights check use it.
void CHMEventData::SetSystemSetup(uint32_t setupId, bool on)
{
    m_setupId = setupId;
    // The list subscription of a store. A store nobody asked for is skipped, so a new setup does
    // not start requests on its own.
    auto regular = [&](auto& store) {
        if (store.IsWanted())
            store.SubscribeData(on, m_ready, setupId);
    };
    regular(m_canMessages);
    regular(m_dateActivities);
    regular(m_deviceStatuses);
    regular(m_driverInfos);
    regular(m_ioEvents);
    regular(m_ioStatuses);
    regular(m_loopStatuses);
    regular(m_loopTriggers);
    regular(m_manualEvents);
    regular(m_passings);
    regular(m_passingTriggers);
    regular(m_gpsInfos);
    regular(m_speedInfos);
    regular(m_transponderActivities);
    regular(m_transponderStatuses);
    // The current-state subscription is a wish of its own, separate from the list. A store can be
    // wanted for one, for both or for neither, hence the second round over some of the same
    // stores.
    auto current = [&](auto& store) {
        if (store.IsCurrentWanted())
            store.SubscribeCurrent(on, m_ready, setupId);
    };
    if (m_canMessages.IsBoxDiagnosticsWanted())
        m_canMessages.SubscribeBoxDiagnostics(on, m_ready, setupId);
    // Called without a test here because this store holds several subscriptions, one per kind of
    // device info, and there is no single wish to ask for.
    m_deviceInfo.Resubscribe(on, m_ready, setupId);
    current(m_deviceStatuses);
    current(m_ioStatuses);
    current(m_loopStatuses);
    if (m_passings.IsPassingInfoWanted())
        m_passings.SubscribePassingInfo(on, m_ready, setupId);
    current(m_gpsInfos);
    current(m_speedInfos);
    m_rfBaseStationInfo.Resubscribe(on, m_ready, setupId);
    current(m_transponderStatuses);
    if (m_interfaceDiagnostics.GetSubscription().IsWanted())
        m_interfaceDiagnostics.Subscribe(on, m_ready, setupId);
}

// Replaces the window by clearing all stores, handing them the new range and then repeating the
// subscription pass for the setup that was active.
void CHMEventData::SetTimeWindow(int64_t begin, int64_t end, const CParameters& parameters)
{
    // Clearing now would abort the process, so the request is parked for ApplyDeferredWindow.
    // There is room for one: if a callback asks for two windows during the same message, only the
    // last is applied.
    if (m_dispatching) {
        m_deferredBegin = begin;
        m_deferredEnd = end;
        m_deferredParameters = parameters;
        m_deferredChange = true;
        return;
    }
    // Saved before the clear, which resets m_setupId; without the copy the subscriptions would not
    // be renewed below.
    const uint32_t setupId = m_setupId;
    Clear(true);
    m_begin = begin;
    m_end = end;
    m_parameters = parameters;
    // Set by the first window and not reset by Clear. Until then the stores are told with each
    // subscription that the client is not ready.
    m_ready = true;
    // The stores must have the new range before the pass at the end, since that pass is what
    // subscribes them again.
    auto window = [&](auto& store) { store.SetRequestWindow(m_begin, m_end, m_parameters); };
    window(m_canMessages);
    window(m_dateActivities);
    m_deviceInfo.SetWindow(m_begin, m_end, m_parameters);
    window(m_deviceStatuses);
    window(m_driverInfos);
    window(m_ioEvents);
    window(m_ioStatuses);
    window(m_loopStatuses);
    window(m_loopTriggers);
    window(m_manualEvents);
    window(m_passings);
    window(m_passingTriggers);
    window(m_rfBaseStationInfo);
    m_interfaceDiagnostics.SetWindow(m_begin, m_end, m_parameters);
    window(m_gpsInfos);
    window(m_speedInfos);
    window(m_transponderActivities);
    window(m_transponderStatuses);
    // Without an earlier setup only the window is stored, and the subscriptions wait for the next
    // SetSystemSetup.
    if (setupId != kNoSetup)
        SetSystemSetup(setupId, true);
}

// Has to be called after m_dispatching has been reset; while it is still set, the parked window
// simply stays parked.
void CHMEventData::ApplyDeferredWindow()
{
    if (!m_deferredChange || m_dispatching)
        return;
    // Works on copies and empties the parked state first, so the request is spent before
    // SetTimeWindow runs and a newer one parked meanwhile is not wiped out afterwards.
    const int64_t begin = m_deferredBegin, end = m_deferredEnd;
    const CParameters parameters = m_deferredParameters;
    m_deferredChange = false;
    m_deferredBegin = kOpenTime;
    m_deferredEnd = kOpenTime;
    m_deferredParameters = CParameters();
    SetTimeWindow(begin, end, parameters);
}

void CHMEventData::RemoveDevices(const std::vector<const CHMDevice*>& devices)
{
    for (const CHMDevice* device : devices) {
        // Stops instead of skipping: for the entries A, null, B only A is removed.
        if (device == nullptr)
            break;
        // The stores differ in the signedness of their keys, so the id is kept signed here and
        // cast back where an unsigned key is expected.
        const auto id = static_cast<int64_t>(device->m_block.id);
        m_deviceStatuses.RemoveCurrent(id);
        m_deviceInfo.RemoveDevice(static_cast<uint64_t>(id));
        // Loop statuses are keyed by the loop id of the device, not by the device id used for the
        // other stores.
        m_loopStatuses.RemoveCurrent(device->m_block.loopid);
        m_ioStatuses.RemoveCurrent(id);
        m_rfBaseStationInfo.RemoveDevice(id);
        m_interfaceDiagnostics.Remove(static_cast<uint64_t>(id));
    }
}

// -- subscriptions and rights --------------------------------------------------------------------

void CHMEventData::SetSubscriptionOptions(uint32_t requestNumber, bool indexFlag, bool keepItems,
                                          uint32_t requestedLimit)
{
    // The request numbers are those of Subscribe. Where two numbers share a store, such as 8 and
    // 9, the options are set on the store as a whole, so the later call counts for both.
    auto set = [&](auto& store) { store.SetOptions(indexFlag, keepItems, requestedLimit); };
    switch (requestNumber) {
    case 1:
        set(m_canMessages);
        break;
    case 3:
        set(m_dateActivities);
        break;
    case 8:
    case 9:
        set(m_deviceStatuses);
        break;
    case 13:
        set(m_driverInfos);
        break;
    case 15:
        set(m_ioEvents);
        break;
    case 16:
    case 17:
        set(m_ioStatuses);
        break;
    case 18:
    case 19:
        set(m_loopStatuses);
        break;
    case 20:
        set(m_loopTriggers);
        break;
    case 21:
        set(m_manualEvents);
        break;
    case 22:
        set(m_passings);
        break;
    case 24:
        set(m_passingTriggers);
        break;
    case 28:
    case 29:
        set(m_gpsInfos);
        break;
    case 30:
    case 31:
        set(m_transponderStatuses);
        break;
    case 32:
        set(m_transponderActivities);
        break;
    case 33:
    case 34:
        set(m_speedInfos);
        break;
    // Numbers without options, for instance 2, 23 or 35, are ignored without a report although
    // Subscribe accepts them.
    default:
        break;
    }
}

// Maps a request number to a store and one of its subscriptions. The result tells only whether the
// number is known, not whether anything was requested: true also comes back before a window or a
// setup exists. Numbers such as 0, 14 and 36 give false.
bool CHMEventData::Subscribe(bool on, uint32_t requestNumber)
{
    // The window is handed over before each subscription, so the store has the client's present
    // range when it subscribes.
    auto data = [&](auto& store) {
        store.SetRequestWindow(m_begin, m_end, m_parameters);
        store.SubscribeData(on, m_ready, m_setupId);
        return true;
    };
    auto current = [&](auto& store) {
        store.SetRequestWindow(m_begin, m_end, m_parameters);
        store.SubscribeCurrent(on, m_ready, m_setupId);
        return true;
    };
    // The explicit reference return type is needed: a plain auto would return a copy, and the
    // subscription would then be made on a temporary instead of the member.
    auto windowed = [&](auto& store) -> auto&
    {
        store.SetRequestWindow(m_begin, m_end, m_parameters);
        return store;
    };
    auto info = [&](CDeviceInfoContainer::ESubscription kind) {
        m_deviceInfo.SetWindow(m_begin, m_end, m_parameters);
        m_deviceInfo.Subscribe(kind, on, m_ready, m_setupId);
        return true;
    };
    switch (requestNumber) {
    case 1:
        return data(m_canMessages);
    case 2:
        windowed(m_canMessages).SubscribeBoxDiagnostics(on, m_ready, m_setupId);
        return true;
    case 3:
        return data(m_dateActivities);
    case 4:
        return info(CDeviceInfoContainer::FIRMWARE_UPDATE);
    case 5:
        return info(CDeviceInfoContainer::GPS);
    case 6:
        return info(CDeviceInfoContainer::NTP);
    case 7:
        return info(CDeviceInfoContainer::RESEND_DATA);
    case 10:
        return info(CDeviceInfoContainer::SYSTEM);
    case 11:
        return info(CDeviceInfoContainer::VERSION);
    case 12:
        return info(CDeviceInfoContainer::CONNECTION);
    case 8:
        return data(m_deviceStatuses);
    case 9:
        return current(m_deviceStatuses);
    case 13:
        return data(m_driverInfos);
    case 15:
        return data(m_ioEvents);
    case 16:
        return data(m_ioStatuses);
    case 17:
        return current(m_ioStatuses);
    case 18:
        return data(m_loopStatuses);
    case 19:
        return current(m_loopStatuses);
    case 20:
        return data(m_loopTriggers);
    case 21:
        return data(m_manualEvents);
    case 22:
        return data(m_passings);
    case 23:
        m_passings.SetRequestWindow(m_begin, m_end, m_parameters);
        m_passings.SubscribePassingInfo(on, m_ready, m_setupId);
        return true;
    case 24:
        return data(m_passingTriggers);
    case 25:
        windowed(m_rfBaseStationInfo).SubscribeDiagnostics(on, m_ready, m_setupId);
        return true;
    case 26:
        windowed(m_rfBaseStationInfo).SubscribeReceiverDiagnostics(on, m_ready, m_setupId);
        return true;
    case 27:
        windowed(m_rfBaseStationInfo).SubscribeTransponderDiagnostics(on, m_ready, m_setupId);
        return true;
    case 28:
        return data(m_gpsInfos);
    case 29:
        return current(m_gpsInfos);
    case 30:
        return data(m_transponderStatuses);
    case 31:
        return current(m_transponderStatuses);
    case 32:
        return data(m_transponderActivities);
    case 33:
        return data(m_speedInfos);
    case 34:
        return current(m_speedInfos);
    case 35:
        m_interfaceDiagnostics.SetWindow(m_begin, m_end, m_parameters);
        m_interfaceDiagnostics.Subscribe(on, m_ready, m_setupId);
        return true;
    default:
        return false;
    }
}

// Answers whether an access would be permitted, without changing anything. A read needs only a
// setup and is granted for every number, even an unknown one. Deleting is refused throughout,
// because no case below accepts it.
bool CHMEventData::IsAllowed(uint32_t requestNumber, uint32_t access) const
{
    if (m_setupId == kNoSetup || access > ACCESS_DELETE)
        return false;
    if (access == ACCESS_READ)
        return true;
    // A lower level means more rights. The initial level of 100 is below none of the thresholds,
    // so a fresh client may read but not edit.
    auto below = [&](uint32_t threshold) { return m_userLevel < threshold; };
    switch (requestNumber) {
    case 1:
        return access == ACCESS_INSERT && below(kInsertBelow);
    case 21:
        return (access == ACCESS_INSERT || access == ACCESS_UPDATE) && below(kInsertBelow);
    case 22:
        // At level 60 a passing may be updated, as 60 is below 90, but not inserted, as 60 is not
        // below 50.
        return (access == ACCESS_INSERT && below(kPassingInsertBelow)) ||
               (access == ACCESS_UPDATE && below(kInsertBelow));
    case 32:
        // At level 40 an activity may be updated (below 50) but not inserted (not below 30).
        return (access == ACCESS_INSERT && below(kActivityInsertBelow)) ||
               (access == ACCESS_UPDATE && below(kActivityUpdateBelow));
    default:
        return false;
    }
}

// -- edits ---------------------------------------------------------------------------------------

CHMModifyCANMessage* CHMEventData::InsertCANMessage()
{
    // The rights check comes before the store is touched, so a refused edit leaves no pending
    // change behind. The caller gets null and has to test for it.
    if (!MayChange(m_setupId, m_userLevel, kInsertBelow, "insert a CAN message"))
        return nullptr;
    return m_canMessages.Insert(m_setupId, 0xFFFFFFFF, false);
}

CHMModifyManualEvent* CHMEventData::InsertManualEvent()
{
    if (!MayChange(m_setupId, m_userLevel, kInsertBelow, "insert a manual-event"))
        return nullptr;
    return m_manualEvents.Insert(m_setupId, 0xFFFFFFFF, false);
}

CHMModifyManualEvent* CHMEventData::UpdateManualEvent(uint32_t id)
{
    return MayChange(m_setupId, m_userLevel, kInsertBelow, "update a manual-event") ? m_manualEvents.Update(id)
                                                                                    : nullptr;
}

CHMModifyPassing* CHMEventData::UpdatePassing(uint32_t id)
{
    // Uses the same threshold as the update branch for request number 22 in IsAllowed; the two
    // have to be changed together, or the answer given there no longer matches what happens here.
    return MayChange(m_setupId, m_userLevel, kInsertBelow, "update a passing") ? m_passings.Update(id) : nullptr;
}

CModifyTransponderActivity* CHMEventData::UpdateTransponderActivity(uint32_t id)
{
    // Activities have a stricter limit than the other updates: level 60 may still change a passing
    // but not an activity.
    return MayChange(m_setupId, m_userLevel, kActivityUpdateBelow, "update a transponder-activity")
               ? m_transponderActivities.Update(id)
               : nullptr;
}

// Commits all four editable stores under the same request id, so edits made in different stores go
// out with one call.
void CHMEventData::CommitChanges(uint32_t requestId)
{
    m_canMessages.Commit(requestId, true);
    m_manualEvents.Commit(requestId, true);
    m_passings.Commit(requestId, true);
    m_transponderActivities.Commit(requestId, true);
}

// The counterpart of CommitChanges. It has to name the same stores, or edits dropped by the caller
// would remain pending in the one left out.
void CHMEventData::DiscardChanges()
{
    m_canMessages.ClearModify();
    m_manualEvents.ClearModify();
    m_passings.ClearModify();
    m_transponderActivities.ClearModify();
}

// -- the observer's side -------------------------------------------------------------------------

CHMEventDataObserver::~CHMEventDataObserver()
{
    // The pointer is null if the client was destroyed first, because its destructor calls
    // ForgetEventData; otherwise the entry is emptied so that no report reaches a destroyed
    // observer.
    if (m_eventData != nullptr)
        m_eventData->RemoveObserver(this);
}

void CHMEventDataObserver::AttachEventData(CHMEventData* client)
{
    // An observer follows one client at a time. A second attach is ignored, even for the same
    // client, until DetachEventData has been called.
    if (m_eventData != nullptr || client == nullptr)
        return;
    // Set before registering, because AddObserver replays held data at once and the callbacks then
    // already run with the back pointer in place.
    m_eventData = client;
    client->AddObserver(this);
}

void CHMEventDataObserver::DetachEventData(CHMEventData* client)
{
    // A client other than the attached one is ignored, so a late detach for an old client cannot
    // break the present link.
    if (client == nullptr || client != m_eventData)
        return;
    m_eventData = nullptr;
    client->RemoveObserver(this);
}

// Called by the client from its destructor. It only drops the back pointer and does not call
// RemoveObserver, since the client empties the entry itself right after this call.
void CHMEventDataObserver::ForgetEventData(CHMEventData* client)
{
    if (client == m_eventData)
        m_eventData = nullptr;
}

}  // namespace quelto
