#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/Semaphore.h"

namespace ravelo {

class CMessage;

// First-in-first-out queue of messages: any thread pushes, one consumer pops.
// The queue owns what it holds.
class CZTLMessageQueue {
public:
    static constexpr uint32_t kMaximumCount = 100000;

    CZTLMessageQueue();
    virtual ~CZTLMessageQueue();

    CZTLMessageQueue(const CZTLMessageQueue&) = delete;
    CZTLMessageQueue& operator=(const CZTLMessageQueue&) = delete;

    // Takes ownership; a null message is ignored.
    virtual void Push(CMessage* msg);
    // The oldest message, rewound, or null. With wait, blocks until a push has
    // been signalled; the result may still be null when a pop without wait
    // took the message first. Only the queue's single consumer calls it.
    CMessage* Pop(bool wait);
    // Deletes every pending message.
    void Clear();
    size_t GetCount() const;

    // Called after every push, outside the lock; the GUI binds its window
    // here to learn of new messages through its own loop. Null unbinds.
    void SetNotifier(std::function<void()> notifier);

protected:
    // Takes one pending message out of the queue without deleting it;
    // false when it is not queued.
    bool Remove(CMessage* msg);
    // Wakes the consumer once without queuing anything: the Pop with wait
    // that takes this signal returns null unless a message is pending.
    void WakeConsumer();

private:
    using Notifier = std::function<void()>;

    std::shared_ptr<const Notifier> m_notifier;
    mutable std::mutex m_lock;
    platform::CSemaphore m_count;
    std::deque<CMessage*> m_messages;
    // Pushes whose signal the full semaphore refused; the consumer re-signals
    // them as it drains, so that no message is left without a wake-up.
    std::atomic<uint32_t> m_missedSignals{0};
};

}  // namespace ravelo
