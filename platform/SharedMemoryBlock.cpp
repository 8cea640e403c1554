/*
 * Maps one shared memory object into the process and runs callers' functions on it under two
 * locks. Open creates or finds the object, fills a new one and keeps the mapping; Access then
 * takes the mutex and the file lock within one timeout and passes the view to the callback. Close
 * unmaps and resets the members, so a later Access returns false.
 */
#include "platform/SharedMemoryBlock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/NamedObjects.h"

namespace ravelo::platform {

CSharedMemoryBlock::~CSharedMemoryBlock() { Close(); }

bool CSharedMemoryBlock::Open(const std::string& memoryName, const std::string& lockName, size_t size,
                              const Filler& fill, std::string& error)
{
    Close();
    if (!m_lock.Open(lockName, error))
        return false;
    // Creation runs under the lock, so no one reads a block that is not filled in yet.
    if (!m_lock.Lock(CLockFile::Mode::Exclusive, std::chrono::seconds(1))) {
        error = "lock of " + memoryName + " not obtained";
        m_lock.Close();
        return false;
    }
    const std::string shmName = SharedMemoryName(memoryName);
    int fd = ::shm_open(shmName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        error = "cannot open shared memory " + shmName + ": " + std::strerror(errno);
    } else if (st.st_uid != ::geteuid()) {
        error = "shared memory " + shmName + " belongs to another user";
    } else if (st.st_size < static_cast<off_t>(size) && ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        error = "cannot size shared memory " + shmName + ": " + std::strerror(errno);
    } else {
        void* view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (view == MAP_FAILED) {
            error = "cannot map shared memory " + shmName + ": " + std::strerror(errno);
        } else {
            std::lock_guard<std::mutex> guard(m_threads);
            m_fd = fd;
            m_size = size;
            m_view = static_cast<unsigned char*>(view);
            // st still holds the size from before ftruncate: with size 16, a new object shows 0
            // and is filled, while one of 16 bytes keeps its contents.
            if (st.st_size < static_cast<off_t>(size) && fill)
                fill(m_view, size);
            m_lock.Unlock();
            return true;
        }
    }
    // Reached only on failure: m_fd has not been set, so Close would not free this descriptor.
    if (fd >= 0)
        ::close(fd);
    m_lock.Close();
    return false;
}

void CSharedMemoryBlock::Close()
{
    std::lock_guard<std::mutex> guard(m_threads);
    if (m_view != nullptr) {
        ::munmap(m_view, m_size);
        m_view = nullptr;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_lock.Close();
}

bool CSharedMemoryBlock::LockBoth(std::unique_lock<std::mutex>& local, std::chrono::microseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    local = std::unique_lock<std::mutex>(m_threads, std::try_to_lock);
    // std::mutex has no timed lock, so the wait polls about every 200 microseconds.
    while (!local.owns_lock()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        local.try_lock();
    }
    if (m_view == nullptr)
        return false;
    // What the mutex wait used is taken off: of 1000 microseconds with 400 spent, 600 remain for
    // the file lock. The maximum below keeps a passed deadline from giving a negative timeout.
    const auto left =
        std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
    return m_lock.Lock(CLockFile::Mode::Exclusive, std::max(left, std::chrono::microseconds(0)));
}

bool CSharedMemoryBlock::Access(std::chrono::microseconds timeout, const Filler& access)
{
    std::unique_lock<std::mutex> local;
    if (!LockBoth(local, timeout))
        return false;
    // Other processes write the block under the same lock; the fences order our accesses with theirs.
    std::atomic_thread_fence(std::memory_order_acquire);
    // The callback must not call Access or Close on the same block: this thread already holds
    // m_threads, which is not recursive.
    access(m_view, m_size);
    std::atomic_thread_fence(std::memory_order_release);
    m_lock.Unlock();
    return true;
}

// Processes that have the object mapped keep using it; the next Open of the name creates a new,
// separate one.
void CSharedMemoryBlock::Remove(const std::string& memoryName) { ::shm_unlink(SharedMemoryName(memoryName).c_str()); }

}  // namespace ravelo::platform
