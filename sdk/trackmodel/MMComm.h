#pragma once
// The SDK's client of an appliance's mirror manager (module 0x2B, version 0x1000008): follows the
// module's greeting, stop and restart, subscribes it to one system setup (0x2B0004) and keeps the
// mirror settings and status the module sends, telling up to 16 observers of each.
//
// A setup asked for while a request is outstanding is remembered (the last one wins) and asked for
// once the reply has come, unless the reply names it; nothing else is sent.
//
// Threads: the thread that pumps the SDK object; observers are called synchronously.

#include <cstdint>
#include <memory>

#include "sdk/objects/MessageSink.h"
#include "sdk/objects/ObserverTable.h"
#include "sdk/trackmodel/MirrorSettings.h"

namespace quelto {

class CMessage;
class CMMComm;

// Empty defaults; an observer leaves its client's table when destroyed.
class CMMCommObserver {
public:
    CMMCommObserver() = default;
    CMMCommObserver(const CMMCommObserver&) = delete;
    CMMCommObserver& operator=(const CMMCommObserver&) = delete;
    virtual ~CMMCommObserver();

    virtual void OnReady() {}
    virtual void OnReset() {}
    // Always followed by OnReset.
    virtual void OnRestart() {}
    virtual void OnSystemSetupSubscribed(uint32_t setupId) {}
    // kind 0 for 0x2B0005, 2 for 0x2B0007; the record is the client's own.
    virtual void OnMirrorSettingsChanged(uint32_t kind, uint32_t requestId, const CMirrorSettings& settings) {}
    // kind 0 for 0x2B0009, 2 for 0x2B000B.
    virtual void OnMirrorStatusChanged(uint32_t kind, uint32_t requestId, const CMirrorStatus& status) {}

    CMMComm* GetComm() const { return m_comm; }

private:
    friend class CMMComm;
    CMMComm* m_comm = nullptr;
};

class CMMComm final : public CMMCommObserver {
public:
    static constexpr uint16_t kModule = 0x2B;
    static constexpr uint32_t kVersion = 0x1000008;
    static constexpr uint32_t kGreeting = 0x2B0001;
    static constexpr uint32_t kStopped = 0x2B0002;
    static constexpr uint32_t kRestarted = 0x2B0003;
    static constexpr uint32_t kSubscribeSetup = 0x2B0004;
    static constexpr uint32_t kSettings = 0x2B0005;
    static constexpr uint32_t kSettingsChanged = 0x2B0007;
    static constexpr uint32_t kStatus = 0x2B0009;
    static constexpr uint32_t kStatusChanged = 0x2B000B;
    static constexpr uint32_t kNone = 0xFFFFFFFF;
    static constexpr size_t kObserverSlots = 16;

    // sink is not owned; without one requests are dropped.
    explicit CMMComm(CMessageSink* sink);
    ~CMMComm() override;

    // Takes the message; ids without a handler are released without a line.
    void OnMessage(CMessage* message);
    void SubscribeSystemSetup(uint32_t setupId);
    // Forgets the module: connection, subscription and records; with notify OnReset first.
    void Reset(bool notify);

    // False for an observer already held and when all 16 entries are taken.
    bool AddObserver(CMMCommObserver* observer);
    bool RemoveObserver(CMMCommObserver* observer);

    uint32_t GetConnectionId() const { return m_connectionId; }
    uint32_t GetSubscribedSetupId() const { return m_subscribedSetupId; }
    bool IsSubscriptionPending() const { return m_subscriptionPending; }
    const CMirrorSettings* GetSettings() const { return m_settings.get(); }
    const CMirrorStatus* GetStatus() const { return m_status.get(); }

private:
    void HandleSubscribed(CMessage& message);
    void HandleSettings(CMessage& message, uint32_t kind);
    void HandleStatus(CMessage& message, uint32_t kind);

    CMessageSink* m_sink;
    uint32_t m_subscribedSetupId = kNone;
    bool m_subscriptionPending = false;
    // Asked for while a request was out.
    uint32_t m_wantedSetupId = kNone;
    uint32_t m_connectionId = kNone;
    CObserverTable<CMMCommObserver, kObserverSlots> m_observers;
    std::unique_ptr<CMirrorSettings> m_settings;
    std::unique_ptr<CMirrorStatus> m_status;
};

}  // namespace quelto
