#pragma once
// The SDK's client of an appliance's mirror manager (module 0x2B, protocol 0x1000008): it follows
// the module's greeting, stop and restart, subscribes one system setup, keeps the settings and
// the status the module sends and reports all of it to up to 16 observers.
//
// Threads: the thread that pumps the SDK object; observers are called from inside OnMessage.

#include <array>
#include <cstdint>
#include <memory>

#include "sdk/core/Message.h"
#include "sdk/objects/MessageSink.h"
#include "sdk/trackmodel/MirrorSettings.h"

namespace quelto {

class CMMComm;

class CMMCommObserver {
public:
    CMMCommObserver() = default;
    CMMCommObserver(const CMMCommObserver&) = delete;
    CMMCommObserver& operator=(const CMMCommObserver&) = delete;
    // Unregisters from its client.
    virtual ~CMMCommObserver();

    virtual void OnReady() {}
    virtual void OnReset() {}
    virtual void OnRestart() {}
    virtual void OnSystemSetupSubscribed(uint32_t) {}
    // Kind 0 for the module's full record, 2 for a change.
    virtual void OnMirrorSettingsChanged(uint32_t, uint32_t, CMirrorSettings&) {}
    virtual void OnMirrorStatusChanged(uint32_t, uint32_t, CMirrorStatus&) {}

private:
    friend class CMMComm;
    CMMComm* m_comm = nullptr;
};

class CMMComm final : public CMMCommObserver {
public:
    static constexpr uint16_t kModule = 0x2B;
    static constexpr uint32_t kVersion = 0x1000008;
    static constexpr uint32_t kNone = 0xFFFFFFFF;
    static constexpr size_t kObserverCount = 16;

    // sink takes what the client sends; null drops it.
    explicit CMMComm(CMessageSink* sink) : m_sink(sink) {}
    ~CMMComm() override;
    CMMComm(const CMMComm&) = delete;
    CMMComm& operator=(const CMMComm&) = delete;

    // Takes the message; ids without a handler are dropped silently.
    void OnMessage(CMessage* message);
    // Nothing for the subscribed id or while a request is out (also for another id).
    void SubscribeSystemSetup(uint32_t setupId);
    // The observers hear OnReset first when notify; then module, setup and records are forgotten.
    void Reset(bool notify);

    // False when registered already or the table is full; nothing is replayed.
    bool AddObserver(CMMCommObserver* observer);
    bool RemoveObserver(CMMCommObserver* observer);

    uint32_t GetConnectionId() const { return m_connectionId; }
    uint32_t GetSubscribedSetupId() const { return m_subscribedSetupId; }
    bool IsSubscriptionPending() const { return m_pending; }
    const CMirrorSettings* GetSettings() const { return m_settings.get(); }
    const CMirrorStatus* GetStatus() const { return m_status.get(); }

private:
    template <class Call>
    void Tell(Call call)
    {
        for (CMMCommObserver* observer : m_observers)
            if (observer != nullptr)
                call(*observer);
    }

    CMessageSink* m_sink;  // not owned
    uint32_t m_connectionId = kNone;
    uint32_t m_subscribedSetupId = kNone;
    bool m_pending = false;
    std::array<CMMCommObserver*, kObserverCount> m_observers{};
    std::unique_ptr<CMirrorSettings> m_settings;
    std::unique_ptr<CMirrorStatus> m_status;
};

}  // namespace quelto
