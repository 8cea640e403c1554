#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace ravelo::platform {

// Unnamed counting semaphore with a maximum count. A release that would pass
// the maximum is refused as a whole and leaves the count unchanged, so callers
// can tell (std::counting_semaphore makes that undefined behaviour).
class CSemaphore {
public:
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
    uint32_t GetCount() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_available;
    uint32_t m_count;
    uint32_t m_maximum;
    uint32_t m_waiters = 0;
};

}  // namespace ravelo::platform
