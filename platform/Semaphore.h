#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace ravelo::platform {

// Unnamed counting semaphore with a maximum count. A release that would pass
// the maximum is refused as a whole and leaves the count unchanged, so callers
// can tell (std::counting_semaphore makes that undefined behaviour).
//
// Any thread may call every function. The count is one futex word: a waiter
// that finds it zero spins for a while before it sleeps, and a release enters
// the kernel only when a thread sleeps. The spin adapts to how soon counts
// arrive (AdaptSpin), so a semaphore that is released at a slow pace costs
// next to no spinning, one that is released within microseconds is handed
// over without a sleep. While the machine has more runnable threads than
// processors (CpuLoad) waiters do not spin at all.
class CSemaphore {
public:
    // The longest spin of a waiter.
    static constexpr std::chrono::nanoseconds kMaximumSpin{20000};

    CSemaphore(uint32_t initialCount, uint32_t maximumCount);

    CSemaphore(const CSemaphore&) = delete;
    CSemaphore& operator=(const CSemaphore&) = delete;

    // False when count + n would exceed the maximum (or n is 0).
    bool Release(uint32_t n = 1);
    // Blocks until the count is nonzero, then takes one.
    void Wait();
    // False when the time ran out before a count could be taken.
    bool WaitFor(std::chrono::milliseconds timeout);
    bool TryWait();
    // Takes up to n counts in one step without waiting; returns how many.
    uint32_t TryWaitUpTo(uint32_t n);
    uint32_t GetCount() const;

private:
    using Clock = std::chrono::steady_clock;

    bool TryTake();
    // Spins until a count is taken (true) or the spin budget or the deadline
    // is used up (false).
    bool Spin(Clock::time_point start, const Clock::time_point* deadline);
    // Sleeps until a count is taken (true) or the deadline passes (false);
    // no deadline sleeps as long as it takes. adapt: the wait tells the spin
    // budget how long a spin would have needed.
    bool Sleep(Clock::time_point start, const Clock::time_point* deadline, bool adapt);
    bool WaitUntil(const Clock::time_point* deadline);
    // Notes the end of a wait that took needed nanoseconds (ownLate of them
    // the waiter's own wake-up) for the releases that follow; returns the
    // part of needed that the releaser's own lateness explains.
    int64_t EndWait(int64_t nowNs, int64_t needed, int64_t ownLate);
    // ownPart: the part of needed that is not the lateness of the release.
    void AdaptSpin(bool spinTook, std::chrono::nanoseconds needed, std::chrono::nanoseconds ownPart);

    std::atomic<uint32_t> m_count;  // the futex word
    // Threads that are in, or about to enter, the futex wait.
    std::atomic<uint32_t> m_sleepers{0};
    // The current spin budget in nanoseconds, shared by every waiter.
    std::atomic<uint32_t> m_spinNs;
    // When the last release that had to wake a sleeper came, in steady
    // nanoseconds: tells a woken waiter how long a spin would have needed.
    std::atomic<int64_t> m_wokenAt{0};
    // How late the last release came because the releasing thread, or the
    // chain of hand-offs before it, had been asleep (see EndWait).
    std::atomic<int64_t> m_releaseLate{0};
    const uint32_t m_maximum;
};

}  // namespace ravelo::platform
