#pragma once
// What the hardware manager reports about its RF base stations: diagnostics, receiver diagnostics
// and per-transponder diagnostics groups, one of each per base station (by its signed 64-bit
// device id), each kind asked for with a request of its own; receiver information is passed on
// and not kept.
//
// Threads: the thread that pumps the SDK object.

#include <cstdint>

#include "sdk/core/Message.h"
#include "sdk/hardware/HMEventDataObserver.h"
#include "sdk/hardware/KeyedRecordMap.h"
#include "sdk/hardware/RecordSubscription.h"

namespace quelto {

class CRFBaseStationInfoContainer {
public:
    static constexpr uint32_t kReceiverInfoId = 0x30211;
    static constexpr uint32_t kReceiverDiagnosticsId = 0x30212;
    static constexpr uint32_t kTransponderDiagnosticsId = 0x30213;
    static constexpr uint32_t kDiagnosticsId = 0x30214;

    explicit CRFBaseStationInfoContainer(CHMEventDataObserver* owner) : m_owner(owner) {}
    virtual ~CRFBaseStationInfoContainer() = default;
    CRFBaseStationInfoContainer(const CRFBaseStationInfoContainer&) = delete;
    CRFBaseStationInfoContainer& operator=(const CRFBaseStationInfoContainer&) = delete;

    void Configure(CMessageSink* sink, uint32_t connectionId, uint32_t contextId, uint32_t moduleVersion);
    void SetRequestWindow(int64_t begin, int64_t end, const CParameters& parameters)
    {
        m_route.SetWindow(begin, end, parameters);
    }
    bool SubscribeDiagnostics(bool on, bool ready, uint32_t setupId)
    {
        return m_diagnosticsRequest.Switch(m_route, on, ready, setupId, true);
    }
    bool SubscribeReceiverDiagnostics(bool on, bool ready, uint32_t setupId)
    {
        return m_receiverRequest.Switch(m_route, on, ready, setupId, true);
    }
    bool SubscribeTransponderDiagnostics(bool on, bool ready, uint32_t setupId)
    {
        return m_transponderRequest.Switch(m_route, on, ready, setupId, true);
    }
    // The re-subscription pass: every wanted kind again with (on, ready, setup).
    void Resubscribe(bool on, bool ready, uint32_t setupId);
    const CRecordSubscription& GetDiagnosticsRequest() const { return m_diagnosticsRequest; }

    // 0x30211 to 0x30214; false for another id. The caller keeps the message.
    bool HandleMessage(CMessage& message);
    void ReadReceiverInfo(CMessage& message);
    void ReadReceiverDiagnostics(CMessage& message);
    void ReadTransponderDiagnosticsGroup(CMessage& message);
    void ReadDiagnostics(CMessage& message);

    // Each kept record of the device reported deleted, in kind order, then dropped.
    void RemoveDevice(int64_t deviceId);
    // Without notifications; the wishes stay.
    void Clear(bool forgetSetup);

    CRFBaseStationDiagnostics* FindDiagnostics(int64_t id) const { return m_diagnostics.Find(id); }
    CRFBaseStationReceiverDiagnostics* FindReceiverDiagnostics(int64_t id) const { return m_receiver.Find(id); }
    CRFBaseStationTransponderDiagnosticsGroup* FindTransponderDiagnostics(int64_t id) const
    {
        return m_transponder.Find(id);
    }

private:
    CHMEventDataObserver* m_owner;
    SRequestRoute m_route;
    CRecordSubscription m_diagnosticsRequest{kDiagnosticsId, 0x1000043};
    CRecordSubscription m_receiverRequest{kReceiverDiagnosticsId, 0x1000043};
    CRecordSubscription m_transponderRequest{kTransponderDiagnosticsId, 0x1000043};
    CKeyedRecordMap<int64_t, CRFBaseStationDiagnostics> m_diagnostics;
    CKeyedRecordMap<int64_t, CRFBaseStationReceiverDiagnostics> m_receiver;
    CKeyedRecordMap<int64_t, CRFBaseStationTransponderDiagnosticsGroup> m_transponder;
};

}  // namespace quelto
