#pragma once
// The SDK's client of an appliance's graphics manager (module 0x2A, version 0x1000004): follows the
// module's greeting, stop and restart and hands each chart image (0x2A0004, 0x2A0006) to up to 16
// observers. It sends nothing and keeps nothing between messages.
//
// Threads: the thread that pumps the SDK object; observers are called synchronously.

#include <cstdint>

#include "sdk/objects/ObserverTable.h"
#include "sdk/trackmodel/GMChartImage.h"

namespace quelto {

class CMessage;
class CGMComm;

// Empty defaults; an observer leaves its client's table when destroyed.
class CGMCommObserver {
public:
    CGMCommObserver() = default;
    CGMCommObserver(const CGMCommObserver&) = delete;
    CGMCommObserver& operator=(const CGMCommObserver&) = delete;
    virtual ~CGMCommObserver();

    virtual void OnReady() {}
    virtual void OnReset() {}
    // Always followed by OnReset.
    virtual void OnRestart() {}
    // The image and its bytes live for the call only.
    virtual void OnChartImage(uint32_t requestId, const CGMChartImage& image) {}

    CGMComm* GetComm() const { return m_comm; }

private:
    friend class CGMComm;
    CGMComm* m_comm = nullptr;
};

class CGMComm {
public:
    static constexpr uint16_t kModule = 0x2A;
    static constexpr uint32_t kVersion = 0x1000004;
    static constexpr uint32_t kGreeting = 0x2A0001;
    static constexpr uint32_t kStopped = 0x2A0002;
    static constexpr uint32_t kRestarted = 0x2A0003;
    static constexpr uint32_t kChartImage = 0x2A0004;
    static constexpr uint32_t kChartImageAgain = 0x2A0006;
    static constexpr uint32_t kNone = 0xFFFFFFFF;
    static constexpr size_t kObserverSlots = 16;

    CGMComm() = default;
    CGMComm(const CGMComm&) = delete;
    CGMComm& operator=(const CGMComm&) = delete;
    virtual ~CGMComm();

    // Takes the message; other ids are logged as not implemented.
    void OnMessage(CMessage* message);
    // OnReset to every observer, then not greeted.
    void Reset();
    // Not greeted, nobody told.
    void Disconnect() { m_connectionId = kNone; }

    // False for an observer already held and when all 16 entries are taken.
    virtual bool AddObserver(CGMCommObserver* observer);
    virtual bool RemoveObserver(CGMCommObserver* observer);

    uint32_t GetConnectionId() const { return m_connectionId; }

private:
    void HandleChartImage(CMessage& message);

    uint32_t m_connectionId = kNone;
    CObserverTable<CGMCommObserver, kObserverSlots> m_observers;
};

}  // namespace quelto
