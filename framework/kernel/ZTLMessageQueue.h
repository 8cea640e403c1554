#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Semaphore.h"

namespace ravelo {

class CMessage;

// First-in-first-out queue of messages: any thread pushes, one consumer pops.
// The queue owns what it holds. Pushers link messages onto a list with one
// atomic step and no lock; the consumer takes the whole list at once and hands
// it out in order from its own side. What a push and a pop share (the list,
// its count and the wake-up count) sits on one cache line, so that a hand-off
// between two processors moves as little as it can.
class CZTLMessageQueue {
public:
    static constexpr uint32_t kMaximumCount = 100000;

    CZTLMessageQueue();
    virtual ~CZTLMessageQueue();

    CZTLMessageQueue(const CZTLMessageQueue&) = delete;
    CZTLMessageQueue& operator=(const CZTLMessageQueue&) = delete;

    // Takes ownership; a null message is ignored.
    virtual void Push(CMessage* msg);
    // Takes ownership of every message, in order, and leaves messages empty: one lock, one
    // signal and one notification for all of them. Nulls are ignored.
    void PushAll(std::vector<CMessage*>& messages);
    // The oldest message, rewound, or null. With wait, blocks until a push has
    // been signalled; the result may still be null when a pop without wait
    // took the message first. Only the queue's single consumer calls it.
    CMessage* Pop(bool wait);
    // As Pop(true) when a push has been signalled, otherwise null at once.
    // Only the queue's single consumer calls it.
    CMessage* TryPop();
    // The oldest message, rewound, when there is one and wanted accepts it; otherwise null and
    // the queue as it was. Never waits. Only the queue's single consumer calls it.
    CMessage* PopIf(const std::function<bool(const CMessage&)>& wanted);
    // Deletes every pending message. The consumer calls it, or the owner
    // while no consumer runs.
    void Clear();
    // Any thread.
    size_t GetCount() const;

    // Called after every push, outside the lock; the GUI binds its window
    // here to learn of new messages through its own loop. Null unbinds.
    void SetNotifier(std::function<void()> notifier);

protected:
    // Takes one pending message out of the queue without deleting it;
    // false when it is not queued. As Clear, for the consumer or while no
    // consumer runs.
    bool Remove(CMessage* msg);
    // Wakes the consumer once without queuing anything: the Pop with wait
    // that takes this signal returns null unless a message is pending.
    void WakeConsumer();
    // Appends without a signal: Signal(n) later gives the signals of n such
    // messages, with one wake. A consumer that pops meanwhile takes them as
    // well; the later signals then give a Pop with wait nothing (null).
    void PushQuiet(CMessage* msg);
    void Signal(uint32_t n);
    // Whether a message waits; only the consumer calls it.
    bool HasQueued() { return HasPending(); }

private:
    using Notifier = std::function<void()>;

    // After a signal was taken (into m_signalsHeld): the oldest message, with
    // the wake-up of a missed signal passed on.
    CMessage* TakeSignalled();
    // The oldest message or null; refills the consumer's batch when empty.
    CMessage* TakeFront();
    bool HasPending();
    // Links first..last (last the newest, each linked to the one before it) onto the pushed list.
    void Link(CMessage* first, CMessage* last, size_t n);
    // Moves the pushed list behind the consumer's batch, oldest first.
    void TakePushed();
    // The notifier to call after a push; null when none is bound.
    std::shared_ptr<const Notifier> BoundNotifier() const;
    static void Notify(const std::shared_ptr<const Notifier>& notifier);

    // What every push and pop touches, on one cache line: the wake-up count, the pushed
    // messages (newest first, linked through their m_queueNext) and their number.
    alignas(64) platform::CSemaphore m_count;
    std::atomic<CMessage*> m_pushed{nullptr};
    std::atomic<uint32_t> m_pushedCount{0};
    // Pushes whose signal the full semaphore refused; the consumer re-signals
    // them as it drains, so that no message is left without a wake-up.
    std::atomic<uint32_t> m_missedSignals{0};
    std::atomic<bool> m_hasNotifier{false};

    // The consumer's batch, m_batch[m_batchNext] onwards still to hand out;
    // only the consumer touches it. m_batchLeft mirrors its size for GetCount.
    alignas(64) std::vector<CMessage*> m_batch;
    size_t m_batchNext = 0;
    std::atomic<size_t> m_batchLeft{0};
    // Signals the consumer has taken from m_count ahead of the pops they
    // belong to: a refilled batch takes the counts of its messages in one
    // step, not one semaphore operation per message. Only the consumer
    // touches it.
    uint32_t m_signalsHeld = 0;

    mutable std::mutex m_notifierLock;  // guards m_notifier
    std::shared_ptr<const Notifier> m_notifier;
};

}  // namespace ravelo
