#include "platform/Semaphore.h"

#include <algorithm>

namespace ravelo::platform {

CSemaphore::CSemaphore(uint32_t initialCount, uint32_t maximumCount)
    : m_count(std::min(initialCount, maximumCount)), m_maximum(maximumCount)
{
}

bool CSemaphore::Release(uint32_t n)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (n == 0 || n > m_maximum - m_count) {
            return false;
        }
        m_count += n;
        // Waking is a system call; skip it when nobody waits.
        if (m_waiters == 0) {
            return true;
        }
    }
    if (n == 1) {
        m_available.notify_one();
    } else {
        m_available.notify_all();
    }
    return true;
}

void CSemaphore::Wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_count == 0) {
        ++m_waiters;
        m_available.wait(lock, [this] { return m_count > 0; });
        --m_waiters;
    }
    --m_count;
}

bool CSemaphore::WaitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_count == 0) {
        ++m_waiters;
        bool available = m_available.wait_for(lock, timeout, [this] { return m_count > 0; });
        --m_waiters;
        if (!available) {
            return false;
        }
    }
    --m_count;
    return true;
}

bool CSemaphore::TryWait()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_count == 0) {
        return false;
    }
    --m_count;
    return true;
}

uint32_t CSemaphore::GetCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
}

}  // namespace ravelo::platform
