/*
 * Turns the hardware manager's device messages into records kept per device id and reports them to
 * the owner. HandleMessage picks a handler by message id; the handler lets the map of its kind
 * read the message, and the map's callback calls the matching observer method. Requests take the
 * other direction: Subscribe and Resubscribe switch the subscriptions, which share the one route
 * that SetSink addresses. Loop-receiver readings bypass the maps and last for a single call.
 */
#include "sdk/hardware/DeviceInfoContainer.h"

#include <memory>
#include <utility>
#include <vector>

namespace quelto {

void CDeviceInfoContainer::SetSink(CMessageSink* sink, uint32_t connectionId, uint32_t contextId,
                                   uint32_t moduleVersion)
{
    m_route.Address(sink, connectionId, contextId);
    for (CRecordSubscription& subscription : m_subscriptions)
        subscription.SetVersion(moduleVersion);
}

// The range test comes first and guards the array: SUBSCRIPTION_COUNT itself, 7, gives false
// without touching an element.
bool CDeviceInfoContainer::Subscribe(ESubscription kind, bool on, bool ready, uint32_t setupId)
{
    return kind < SUBSCRIPTION_COUNT && m_subscriptions[kind].Switch(m_route, on, ready, setupId, true);
}

// Kinds that are not wanted are skipped, so this pass does not start a request nobody asked for.
// The results of the single switches are not passed on.
void CDeviceInfoContainer::Resubscribe(bool on, bool ready, uint32_t setupId)
{
    for (CRecordSubscription& subscription : m_subscriptions)
        if (subscription.IsWanted())
            subscription.Switch(m_route, on, ready, setupId, true);
}

namespace {

// Each record kind with the owner's notification of its kind.
template <class Map, class Slot>
void ReadOne(CHMEventDataObserver* owner, Map& map, CMessage& message, const char* what, Slot slot)
{
    // The slot is a pointer to the owner's method for this record kind. The generic lambda keeps
    // the record's type, so one helper fits all the maps, and a slot of the wrong kind does not
    // compile.
    map.ReadOne(message, what, [&](uint32_t kind, auto* record) { (owner->*slot)(kind, record); });
}

template <class Map, class Slot>
void ReadList(CHMEventDataObserver* owner, Map& map, CMessage& message, const char* what, Slot slot)
{
    map.ReadList(message, what, [&](uint32_t kind, auto* record) { (owner->*slot)(kind, record); });
}

}  // namespace

// True means that the id belongs here, not that the message could be read, since the handlers
// return nothing. Ids in the gaps, such as 0x3005E, give false. Log, loop-receiver and latency
// messages are handled although m_subscriptions has no entry for them.
bool CDeviceInfoContainer::HandleMessage(CMessage& message)
{
    switch (message.GetId()) {
    case 0x30055:
        OnFirmwareUpdateInfo(message);
        break;
    case 0x30056:
        OnLoopReceiverInfo(message);
        break;
    case 0x30057:
        OnGPSInfo(message);
        break;
    case 0x30058:
        OnLogInfo(message);
        break;
    case 0x30059:
        OnNTPInfo(message);
        break;
    case 0x3005C:
        OnResendDataInfo(message);
        break;
    case 0x3005D:
        OnSystemInfo(message);
        break;
    case 0x3005F:
        OnVersionInfo(message);
        break;
    case 0x30115:
        OnConnectionInfo(message);
        break;
    case 0x30116:
        OnLatencyHistogram(message);
        break;
    default:
        return false;
    }
    return true;
}

void CDeviceInfoContainer::OnFirmwareUpdateInfo(CMessage& message)
{
    ReadOne(m_owner, m_firmware, message, "firmware-update information",
            &CHMEventDataObserver::OnDeviceFirmwareUpdateInfo);
}

void CDeviceInfoContainer::OnGPSInfo(CMessage& message)
{
    ReadList(m_owner, m_gps, message, "GPS information", &CHMEventDataObserver::OnDeviceGPSInfo);
}

void CDeviceInfoContainer::OnLogInfo(CMessage& message)
{
    ReadOne(m_owner, m_log, message, "log information", &CHMEventDataObserver::OnDeviceLogInfo);
}

void CDeviceInfoContainer::OnNTPInfo(CMessage& message)
{
    ReadList(m_owner, m_ntp, message, "NTP information", &CHMEventDataObserver::OnDeviceNTPInfo);
}

void CDeviceInfoContainer::OnResendDataInfo(CMessage& message)
{
    ReadOne(m_owner, m_resend, message, "resend-data information", &CHMEventDataObserver::OnDeviceResendDataInfo);
}

void CDeviceInfoContainer::OnSystemInfo(CMessage& message)
{
    ReadList(m_owner, m_system, message, "system information", &CHMEventDataObserver::OnDeviceSystemInfo);
}

void CDeviceInfoContainer::OnVersionInfo(CMessage& message)
{
    ReadList(m_owner, m_version, message, "version information", &CHMEventDataObserver::OnDeviceVersionInfo);
}

void CDeviceInfoContainer::OnConnectionInfo(CMessage& message)
{
    ReadList(m_owner, m_connection, message, "connection information", &CHMEventDataObserver::OnDeviceConnectionInfo);
}

void CDeviceInfoContainer::OnLatencyHistogram(CMessage& message)
{
    ReadOne(m_owner, m_latency, message, "latency histogram", &CHMEventDataObserver::OnLatencyHistogram);
}

// Reported once as new, all of them (none is an empty list), then let go.
void CDeviceInfoContainer::OnLoopReceiverInfo(CMessage& message)
{
    // Owns the readings until the method returns; the list below holds plain pointers into it. An
    // observer that needs a reading later has to copy it.
    std::vector<std::pair<uint64_t, std::unique_ptr<CLoopReceiverInfo>>> read;
    // A failed read reports nothing, which keeps it apart from a message without readings,
    // reported as an empty list.
    if (!ReadKeyedRecords<CLoopReceiverInfo>(message, "loop-receiver information", read))
        return;
    CCursorVector<CLoopReceiverInfo> records;
    for (auto& entry : read)
        records.Push(entry.second.get());
    m_owner->OnLoopReceiverInfos(1, records);
}

void CDeviceInfoContainer::RemoveDevice(uint64_t deviceId)
{
    // Pairs each map with its notification, as the handlers above do. A new record kind needs a
    // line here as well, or its record would outlast the device. Subscriptions are not touched.
    auto remove = [&](auto& map, auto slot) {
        map.Remove(deviceId, [&](uint32_t kind, auto* record) { (m_owner->*slot)(kind, record); });
    };
    remove(m_firmware, &CHMEventDataObserver::OnDeviceFirmwareUpdateInfo);
    remove(m_gps, &CHMEventDataObserver::OnDeviceGPSInfo);
    remove(m_log, &CHMEventDataObserver::OnDeviceLogInfo);
    remove(m_ntp, &CHMEventDataObserver::OnDeviceNTPInfo);
    remove(m_resend, &CHMEventDataObserver::OnDeviceResendDataInfo);
    remove(m_system, &CHMEventDataObserver::OnDeviceSystemInfo);
    remove(m_version, &CHMEventDataObserver::OnDeviceVersionInfo);
    remove(m_connection, &CHMEventDataObserver::OnDeviceConnectionInfo);
    remove(m_latency, &CHMEventDataObserver::OnLatencyHistogram);
}

void CDeviceInfoContainer::Clear(bool forgetSetup)
{
    // Asked before the maps are emptied, as afterwards nothing would tell whether a kind had held
    // records. With two GPS records and no NTP record the owner gets one GPS call with 4 and null,
    // and no NTP call. The observer can still find the old records during these calls.
    if (!m_gps.IsEmpty())
        m_owner->OnDeviceGPSInfo(4, nullptr);
    if (!m_ntp.IsEmpty())
        m_owner->OnDeviceNTPInfo(4, nullptr);
    if (!m_system.IsEmpty())
        m_owner->OnDeviceSystemInfo(4, nullptr);
    // The other six kinds are dropped without a notification, so an observer must not wait for one
    // before letting go of pointers to them.
    m_firmware.Clear();
    m_gps.Clear();
    m_log.Clear();
    m_ntp.Clear();
    m_resend.Clear();
    m_system.Clear();
    m_version.Clear();
    m_connection.Clear();
    m_latency.Clear();
    // Without this flag the subscriptions stay as they were, and a later Resubscribe still finds
    // the wanted ones.
    if (forgetSetup)
        for (CRecordSubscription& subscription : m_subscriptions)
            subscription.Forget();
}

}  // namespace quelto
