#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sdk/core/TTTime.h"
#include "sdk/core/ZTLMessageQueue.h"

namespace quelto {

// A queue with a worker thread of its own (named, as ps shows it): the worker hands each message
// to HandleMessage and passes results and log items (message 11) to the owner queue. Its log level
// is 3.
//
// Threads: Push, AddListener, RemoveListener and Broadcast from any thread; Start and Stop from the
// controlling thread, never from the worker; HandleMessage, OnStart, OnStop, OnIdle and Run on the
// worker. m_listenerLock guards the listener list; the lock order is listener lock, then the
// listener's own queue lock.
class CZTLMessageThread : public CZTLMessageQueue, public CTTTime {
public:
    CZTLMessageThread(CBaseMessageQueue* owner, std::string name);
    ~CZTLMessageThread() override;

    // 0 when the worker started, else the error number (the running flag is cleared again).
    int Start();
    // Clears the running flag, wakes the worker with an empty message and joins it.
    void Stop();
    bool IsRunning() const { return m_running.load(); }

    // A null message is ignored; one pushed while not running is deleted.
    void Push(CMessage* message) override;
    virtual void AddListener(CBaseMessageQueue* queue);
    virtual void RemoveListener(CBaseMessageQueue* queue);
    // A copy to every listener: id, source, flag bits 1 and 2, body, version and request id.
    virtual void Broadcast(const CMessage& message);
    virtual void Forward(CMessage* message, CBaseMessageQueue* queue);
    // Deleted without an owner.
    virtual void NotifyOwner(CMessage* message);
    virtual void OnStart() {}
    virtual void OnStop() {}
    virtual void OnIdle() {}
    // One pass: every queued message to HandleMessage, then OnIdle.
    virtual void Run();
    // Takes the message (which may be the empty one Stop queues); a result goes to the owner.
    virtual CMessage* HandleMessage(CMessage* message) = 0;

    // Log items become message 11 to the owner.
    void OutputLogItem(CLogItem& item) override;

    const std::string& GetName() const { return m_name; }

protected:
    void RunQueued();

private:
    void ThreadProc();

    CBaseMessageQueue* m_owner;
    std::string m_name;
    std::atomic<bool> m_running{false};
    std::thread m_thread;
    std::mutex m_listenerLock;
    std::vector<CBaseMessageQueue*> m_listeners;
};

}  // namespace quelto
