#include "sdk/core/ZTLMessageQueue.h"

#include <chrono>

#include "sdk/core/Clocks.h"

namespace quelto {

CZTLMessageQueue::~CZTLMessageQueue() { Clear(); }

void CZTLMessageQueue::Append(CMessage* message)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_fifo.push_back(message);
        m_bytes += message->GetBodyLength();
    }
    m_signal.notify_one();
}

void CZTLMessageQueue::Push(CMessage* message)
{
    if (message != nullptr)
        Append(message);
}

uint64_t CZTLMessageQueue::GetQueuedBytes()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_bytes;
}

CMessage* CZTLMessageQueue::Pop(bool wait, int64_t deadline)
{
    std::unique_lock<std::mutex> guard(m_lock);
    if (wait && m_fifo.empty()) {
        if (deadline == kNoTime) {
            m_signal.wait(guard, [&] { return !m_fifo.empty(); });
        } else {
            // One wait on the monotonic clock (steady_clock is CLOCK_MONOTONIC): a wake-up that
            // finds the queue still empty ends it.
            const int64_t left = deadline - MonotonicMicroseconds();
            if (left > 0)
                m_signal.wait_for(guard, std::chrono::microseconds(left));
        }
    }
    if (m_fifo.empty())
        return nullptr;
    CMessage* message = m_fifo.front();
    m_fifo.pop_front();
    m_bytes -= message->GetBodyLength();
    guard.unlock();
    message->Rewind();
    return message;
}

void CZTLMessageQueue::WaitNotEmpty(int64_t deadline)
{
    std::unique_lock<std::mutex> guard(m_lock);
    const int64_t left = deadline - MonotonicMicroseconds();
    if (m_fifo.empty() && left > 0)
        m_signal.wait_for(guard, std::chrono::microseconds(left), [&] { return !m_fifo.empty(); });
}

void CZTLMessageQueue::Clear()
{
    std::deque<CMessage*> dropped;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        dropped.swap(m_fifo);
        m_bytes = 0;
    }
    for (CMessage* message : dropped)
        delete message;
}

}  // namespace quelto
