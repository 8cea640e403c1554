#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

#include "sdk/core/Message.h"

namespace quelto {

// What accepts messages: Push takes ownership.
class CBaseMessageQueue {
public:
    virtual ~CBaseMessageQueue() = default;
    virtual void Push(CMessage* message) = 0;
    virtual uint64_t GetQueuedBytes() = 0;
};

// Thread-safe FIFO of owned messages with a count of their body bytes; unbounded, Push never
// blocks. Threads: Push and GetQueuedBytes from any thread, Pop from the one consumer. m_lock
// guards the FIFO and the byte count.
class CZTLMessageQueue : public CBaseMessageQueue {
public:
    CZTLMessageQueue() = default;
    ~CZTLMessageQueue() override;
    CZTLMessageQueue(const CZTLMessageQueue&) = delete;
    CZTLMessageQueue& operator=(const CZTLMessageQueue&) = delete;

    void Push(CMessage* message) override;
    uint64_t GetQueuedBytes() override;
    // The std primitives need no separate creation; kept for the owners that call it.
    virtual void Init() {}

    // The oldest message or null; with wait, waits once until a push or the deadline (monotonic
    // microseconds, INT64_MAX without limit). The caller owns what it gets.
    CMessage* Pop(bool wait, int64_t deadline);
    void Clear();
    // Waits until the queue holds a message or the deadline (monotonic microseconds) has passed,
    // taking nothing: for a worker's OnIdle that must not spin.
    void WaitNotEmpty(int64_t deadline);

protected:
    // Appends without the checks a derived Push adds.
    void Append(CMessage* message);

private:
    std::mutex m_lock;
    std::condition_variable m_signal;
    std::deque<CMessage*> m_fifo;
    uint64_t m_bytes = 0;
};

}  // namespace quelto
