#pragma once

#include <cstdint>

#include "framework/kernel/ObjectVector.h"
#include "framework/kernel/ZTLMessageThread.h"
#include "platform/Semaphore.h"

namespace ravelo {

class CMessage;

// One timer registration: the client's address, its key and its period.
//
// Threads: the timer service thread's.
class CTimerClient {
public:
    CTimerClient(uint16_t moduleId, uint32_t kernelId, int64_t computerId, int64_t key)
        : m_moduleId(moduleId), m_kernelId(kernelId), m_computerId(computerId), m_key(key)
    {
    }

    bool Matches(uint16_t moduleId, uint32_t kernelId, int64_t computerId, int64_t key) const
    {
        return m_moduleId == moduleId && m_kernelId == kernelId && m_computerId == computerId && m_key == key;
    }

    uint16_t m_moduleId;
    uint32_t m_kernelId;
    int64_t m_computerId;
    int64_t m_key;
    int64_t m_lastTick = 0;
    int32_t m_period = 0;  // milliseconds, at least kMinimumPeriod once stored
};

// The timer service of a kernel. A TIMER_MESSAGES (i64 key, i32 period in
// ms; 0 or less removes) registers its source; every 5 ms the thread takes at
// most one queued message and sends a TIMER_EVENT (i64 key) to each
// registration whose period boundary of the steady clock has passed since its
// last event. Registrations arrive only through the queue, so the list
// belongs to the service thread alone.
class CTimerThread : public CZTLMessageThread {
public:
    static constexpr int32_t kMinimumPeriod = 100;  // ms
    static constexpr int kPassMilliseconds = 5;

    // kernel receives the events and routes them; not owned.
    explicit CTimerThread(CZTLMessageQueue* kernel);
    ~CTimerThread() override;

    // Returns once the service thread has announced itself, so that its
    // start line always comes before whatever the kernel prints next.
    bool Start();

    // Any thread: queues the removal of every registration of that program
    // (kernel id and computer id), behind the registrations queued before.
    void RemoveClientsOf(uint32_t kernelId, int64_t computerId);

    // Service thread only (tests look at it while the thread is stopped).
    int GetClientCount() const { return m_clients.GetCount(); }

protected:
    void OnStart() override;
    void OnStop() override;
    void Run() override;
    // Takes a TIMER_MESSAGES; any message is deleted afterwards.
    void HandleMessage(CMessage* msg) override;

private:
    // The removal of RemoveClientsOf; a type of this queue only, never of a
    // frame: the kernel hands the service nothing but TIMER_MESSAGES.
    static constexpr uint16_t kRemoveClients = 0xFFFF;

    void RemoveClients(CMessage& msg);
    CTimerClient* FindClient(uint16_t moduleId, uint32_t kernelId, int64_t computerId, int64_t key);
    void SendDueEvents();

    CZTLMessageQueue* m_kernel;
    CObjectVector<CTimerClient> m_clients;  // owns its registrations
    platform::CSemaphore m_started{0, 1};
};

}  // namespace ravelo
