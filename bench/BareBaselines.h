#pragma once
// The baselines of the kernel benchmarks: the same hand-offs and queues by the
// simplest direct means, without messages, routing or the framework's
// semaphore.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace ravelo::bench {

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Turns passed from one thread to another; turns given while the taker is
// busy are counted. With spin the taker spins a fixed 20 us before it sleeps
// on the count; without, it sleeps on a mutex and a condition variable at
// once. The giver wakes only a sleeping taker.
class CBareHandOff {
public:
    explicit CBareHandOff(bool spin) : m_spin(spin) {}

    void Give()
    {
        if (!m_spin) {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                ++m_turns;
            }
            m_changed.notify_one();
            return;
        }
        m_count.fetch_add(1, std::memory_order_seq_cst);
        if (m_sleeping.load(std::memory_order_seq_cst) != 0)
            m_count.notify_one();
    }

    void Take()
    {
        if (!m_spin) {
            std::unique_lock<std::mutex> lock(m_lock);
            m_changed.wait(lock, [&] { return m_turns > 0; });
            --m_turns;
            return;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
        do {
            for (int i = 0; i < 4; ++i) {
                CpuRelax();
                if (TryTake())
                    return;
            }
        } while (std::chrono::steady_clock::now() < end);
        m_sleeping.store(1, std::memory_order_seq_cst);
        while (!TryTake())
            m_count.wait(0);
        m_sleeping.store(0, std::memory_order_relaxed);
    }

private:
    bool TryTake()
    {
        uint32_t count = m_count.load(std::memory_order_seq_cst);
        while (count != 0) {
            if (m_count.compare_exchange_weak(count, count - 1))
                return true;
        }
        return false;
    }

    const bool m_spin;
    std::atomic<uint32_t> m_count{0};
    std::atomic<uint32_t> m_sleeping{0};
    std::mutex m_lock;  // guards m_turns
    std::condition_variable m_changed;
    uint32_t m_turns = 0;
};

// Many producers, one consumer: a locked vector that the consumer swaps out
// whole; a consumer that finds it empty spins a fixed 20 us on the number of
// items, then sleeps on a word.
class CBareQueue {
public:
    void Push(uint64_t item)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_items.push_back(item);
            m_queued.store(m_items.size(), std::memory_order_relaxed);
        }
        if (m_sleeping.load(std::memory_order_seq_cst) != 0) {
            m_sequence.fetch_add(1, std::memory_order_seq_cst);
            m_sequence.notify_one();
        }
    }

    // Everything queued, oldest first; waits while there is nothing.
    void TakeAll(std::vector<uint64_t>& into)
    {
        into.clear();
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                into.swap(m_items);
                m_queued.store(0, std::memory_order_relaxed);
            }
            if (!into.empty())
                return;
            if (Spin())
                continue;
            m_sleeping.store(1, std::memory_order_seq_cst);
            const uint32_t seen = m_sequence.load(std::memory_order_seq_cst);
            bool empty;
            {
                std::lock_guard<std::mutex> lock(m_lock);
                empty = m_items.empty();
            }
            if (empty)
                m_sequence.wait(seen);
            m_sleeping.store(0, std::memory_order_relaxed);
        }
    }

private:
    bool Spin() const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
        do {
            for (int i = 0; i < 4; ++i) {
                CpuRelax();
                if (m_queued.load(std::memory_order_relaxed) != 0)
                    return true;
            }
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    std::mutex m_lock;  // guards m_items
    std::vector<uint64_t> m_items;
    std::atomic<size_t> m_queued{0};  // m_items.size(), for the spin
    std::atomic<uint32_t> m_sleeping{0};
    std::atomic<uint32_t> m_sequence{0};
};

}  // namespace ravelo::bench
