#pragma once
// The diagnostics of the devices' DMK interfaces, one record per 64-bit key, kept from its first
// report until the device goes or the client clears; asked for with a request of its own.
//
// Threads: the thread that pumps the SDK object.

#include <cstdint>

#include "sdk/core/Message.h"
#include "sdk/hardware/HMEventDataObserver.h"
#include "sdk/hardware/KeyedRecordMap.h"
#include "sdk/hardware/RecordSubscription.h"

namespace quelto {

class CInterfaceDiagnosticsContainer {
public:
    static constexpr uint32_t kMessageId = 0x3021A;

    CInterfaceDiagnosticsContainer(CHMEventDataObserver* owner, CMessageSink* sink, uint32_t contextId) : m_owner(owner)
    {
        m_route.sink = sink;
        m_route.contextId = contextId;
    }

    void SetSink(uint32_t connectionId, uint32_t moduleVersion)
    {
        m_route.Address(m_route.sink, connectionId, m_route.contextId);
        m_subscription.SetVersion(moduleVersion);
    }
    void SetWindow(int64_t begin, int64_t end, const CParameters& parameters)
    {
        m_route.SetWindow(begin, end, parameters);
    }
    bool Subscribe(bool on, bool ready, uint32_t setupId)
    {
        return m_subscription.Switch(m_route, on, ready, setupId, false);
    }
    const CRecordSubscription& GetSubscription() const { return m_subscription; }

    void OnDiagnostics(CMessage& message)
    {
        m_records.ReadOne(message, "interface diagnostics", [&](uint32_t kind, DMKInterfaceDiagnostics* record) {
            m_owner->OnDMKInterfaceDiagnostics(kind, record);
        });
    }
    void Remove(uint64_t key)
    {
        m_records.Remove(key, [&](uint32_t kind, DMKInterfaceDiagnostics* record) {
            m_owner->OnDMKInterfaceDiagnostics(kind, record);
        });
    }
    // Without notifications.
    void Clear(bool forgetSetup)
    {
        m_records.Clear();
        if (forgetSetup)
            m_subscription.Forget();
    }
    DMKInterfaceDiagnostics* Find(uint64_t key) const { return m_records.Find(key); }

private:
    CHMEventDataObserver* m_owner;
    SRequestRoute m_route;
    CRecordSubscription m_subscription{kMessageId, 0x1000044};
    CKeyedRecordMap<uint64_t, DMKInterfaceDiagnostics> m_records;
};

}  // namespace quelto
