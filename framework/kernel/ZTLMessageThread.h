#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "framework/kernel/ThreadCheck.h"
#include "framework/kernel/ZTLMessageQueue.h"
#include "platform/Semaphore.h"

namespace ravelo {

// A message queue with its own worker thread that handles one message at a
// time. Derived classes whose HandleMessage, OnStart or OnStop use their own
// members must call Stop() in their own destructor: by the time this base
// destructor runs, those members are gone.
//
// Threads: Post from any thread; Start and Stop from the owner's thread
// (never the worker itself); OnStart, Run, HandleMessage and OnStop on the
// worker.
class CZTLMessageThread : public CZTLMessageQueue {
public:
    CZTLMessageThread();
    ~CZTLMessageThread() override;

    // The way to give the thread a message: null is ignored, a running thread
    // queues it, a thread that is not running deletes it at once.
    virtual void Post(CMessage* msg);
    // Post of every message in order with one wake; messages is left empty.
    void PostAll(std::vector<CMessage*>& messages);

    // Starts the worker; false when it is already running.
    bool Start();
    // Ends the worker and waits until it has finished its current message and
    // OnStop; returns the wait result, 0 also when not running. Never call it
    // on the worker thread itself.
    uint32_t Stop();
    bool IsRunning() const { return m_running.load(); }

protected:
    virtual void OnStart() {}
    virtual void OnStop() {}
    // Base loop: while running, pop with wait and hand the result to
    // HandleMessage; after running was cleared the result is deleted.
    virtual void Run();
    // Handles one message and owns it; msg may be null (nothing to do).
    virtual void HandleMessage(CMessage* msg) = 0;

    // The thread that handles the messages: bound to the worker when it
    // starts; a derived class that handles them elsewhere binds on first use.
    [[no_unique_address]] CThreadCheck m_handlingThread;

private:
    void ThreadMain();

    std::atomic<bool> m_running{false};

    platform::CSemaphore m_stopSemaphore;
    std::mutex m_controlLock;  // serialises Start and Stop
    std::thread m_thread;
};

}  // namespace ravelo
