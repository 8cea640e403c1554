#pragma once
// What the hardware manager reports per device: firmware update, GPS, log, NTP, resend, system,
// version, connection and latency records, one of each kind per device id, kept from their first
// report until the device goes or the client clears; loop-receiver readings are passed on and not
// kept. Seven of the kinds are asked for, each with a request of its own.
//
// Threads: the thread that pumps the SDK object.

#include <cstdint>

#include "sdk/core/Message.h"
#include "sdk/hardware/HMEventDataObserver.h"
#include "sdk/hardware/KeyedRecordMap.h"
#include "sdk/hardware/RecordSubscription.h"

namespace quelto {

class CDeviceInfoContainer {
public:
    // The requested kinds, in request order.
    enum ESubscription : uint32_t {
        FIRMWARE_UPDATE,
        GPS,
        NTP,
        RESEND_DATA,
        SYSTEM,
        VERSION,
        CONNECTION,
        SUBSCRIPTION_COUNT
    };

    explicit CDeviceInfoContainer(CHMEventDataObserver* owner) : m_owner(owner) {}
    virtual ~CDeviceInfoContainer() = default;
    CDeviceInfoContainer(const CDeviceInfoContainer&) = delete;
    CDeviceInfoContainer& operator=(const CDeviceInfoContainer&) = delete;

    // Each kind asks with the module's version up to its cap.
    void SetSink(CMessageSink* sink, uint32_t connectionId, uint32_t contextId, uint32_t moduleVersion);
    void SetWindow(int64_t begin, int64_t end, const CParameters& parameters)
    {
        m_route.SetWindow(begin, end, parameters);
    }
    // The switch of one requested kind.
    bool Subscribe(ESubscription kind, bool on, bool ready, uint32_t setupId);
    bool SubscribeFirmwareUpdateInfo(bool on, bool ready, uint32_t setupId)
    {
        return Subscribe(FIRMWARE_UPDATE, on, ready, setupId);
    }
    bool SubscribeGPSInfo(bool on, bool ready, uint32_t setupId) { return Subscribe(GPS, on, ready, setupId); }
    bool SubscribeNTPInfo(bool on, bool ready, uint32_t setupId) { return Subscribe(NTP, on, ready, setupId); }
    bool SubscribeResendDataInfo(bool on, bool ready, uint32_t setupId)
    {
        return Subscribe(RESEND_DATA, on, ready, setupId);
    }
    bool SubscribeSystemInfo(bool on, bool ready, uint32_t setupId) { return Subscribe(SYSTEM, on, ready, setupId); }
    bool SubscribeVersionInfo(bool on, bool ready, uint32_t setupId) { return Subscribe(VERSION, on, ready, setupId); }
    bool SubscribeConnectionInfo(bool on, bool ready, uint32_t setupId)
    {
        return Subscribe(CONNECTION, on, ready, setupId);
    }
    // The re-subscription pass: every wanted kind again with (on, ready, setup).
    void Resubscribe(bool on, bool ready, uint32_t setupId);
    const CRecordSubscription& GetSubscription(ESubscription kind) const { return m_subscriptions[kind]; }

    // The incoming messages 0x30055 to 0x30116; false for another id. The caller keeps the message.
    bool HandleMessage(CMessage& message);
    void OnFirmwareUpdateInfo(CMessage& message);
    void OnLoopReceiverInfo(CMessage& message);
    void OnGPSInfo(CMessage& message);
    void OnLogInfo(CMessage& message);
    void OnNTPInfo(CMessage& message);
    void OnResendDataInfo(CMessage& message);
    void OnSystemInfo(CMessage& message);
    void OnVersionInfo(CMessage& message);
    void OnConnectionInfo(CMessage& message);
    void OnLatencyHistogram(CMessage& message);

    // Every kept record of the device, each reported deleted first.
    void RemoveDevice(uint64_t deviceId);
    // Drops every record; the GPS, NTP and system kinds report the clear when they held any.
    void Clear(bool forgetSetup);

    CDeviceFirmwareUpdateInfo* FindFirmwareUpdateInfo(uint64_t id) const { return m_firmware.Find(id); }
    CDeviceGPSInfo* FindGPSInfo(uint64_t id) const { return m_gps.Find(id); }
    CDeviceLogInfo* FindLogInfo(uint64_t id) const { return m_log.Find(id); }
    CDeviceNTPInfo* FindNTPInfo(uint64_t id) const { return m_ntp.Find(id); }
    CDeviceResendDataInfo* FindResendDataInfo(uint64_t id) const { return m_resend.Find(id); }
    CDeviceSystemInfo* FindSystemInfo(uint64_t id) const { return m_system.Find(id); }
    CDeviceVersionInfo* FindVersionInfo(uint64_t id) const { return m_version.Find(id); }
    CDeviceConnectionInfo* FindConnectionInfo(uint64_t id) const { return m_connection.Find(id); }
    CLatencyHistogram* FindLatencyHistogram(uint64_t id) const { return m_latency.Find(id); }

private:
    CHMEventDataObserver* m_owner;
    SRequestRoute m_route;
    CRecordSubscription m_subscriptions[SUBSCRIPTION_COUNT] = {
        {0x30055, 0x1000042}, {0x30057, 0x1000043}, {0x30059, 0x1000042}, {0x3005C, 0x1000042},
        {0x3005D, 0x1000042}, {0x3005F, 0x1000042}, {0x30115, 0x1000042},
    };
    CKeyedRecordMap<uint64_t, CDeviceFirmwareUpdateInfo> m_firmware;
    CKeyedRecordMap<uint64_t, CDeviceGPSInfo> m_gps;
    CKeyedRecordMap<uint64_t, CDeviceLogInfo> m_log;
    CKeyedRecordMap<uint64_t, CDeviceNTPInfo> m_ntp;
    CKeyedRecordMap<uint64_t, CDeviceResendDataInfo> m_resend;
    CKeyedRecordMap<uint64_t, CDeviceSystemInfo> m_system;
    CKeyedRecordMap<uint64_t, CDeviceVersionInfo> m_version;
    CKeyedRecordMap<uint64_t, CDeviceConnectionInfo> m_connection;
    CKeyedRecordMap<uint64_t, CLatencyHistogram> m_latency;
};

}  // namespace quelto
