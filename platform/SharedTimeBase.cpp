#include "platform/SharedTimeBase.h"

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

std::atomic<uint64_t> CSharedTimeBase::s_readCount{0};

namespace {

void PutI64(unsigned char* at, int64_t value)
{
    const auto bits = static_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<unsigned char>(bits >> (8 * i));
}

int64_t GetI64(const unsigned char* at)
{
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<uint64_t>(at[i]) << (8 * i);
    return static_cast<int64_t>(bits);
}

}  // namespace

CSharedTimeBase::~CSharedTimeBase() { Close(); }

bool CSharedTimeBase::Open(const std::string& memoryName, const std::string& lockName, int64_t initialOffset,
                           int64_t initialBias, std::string& error)
{
    Close();
    if (!m_lock.Open(lockName, error))
        return false;
    // Creation runs under the lock, so no one reads a block that is not filled in yet.
    if (!m_lock.Lock(CLockFile::Mode::Exclusive, std::chrono::seconds(1))) {
        error = "time base lock not obtained";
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
    } else if (st.st_size < static_cast<off_t>(kSize) && ::ftruncate(fd, kSize) != 0) {
        error = "cannot size shared memory " + shmName + ": " + std::strerror(errno);
    } else {
        void* view = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (view == MAP_FAILED) {
            error = "cannot map shared memory " + shmName + ": " + std::strerror(errno);
        } else {
            m_fd = fd;
            m_view = static_cast<unsigned char*>(view);
            if (st.st_size < static_cast<off_t>(kSize)) {
                PutI64(m_view, initialOffset);
                PutI64(m_view + 8, initialBias);
            }
            m_lock.Unlock();
            return true;
        }
    }
    if (fd >= 0)
        ::close(fd);
    m_lock.Close();
    return false;
}

void CSharedTimeBase::Close()
{
    std::lock_guard<std::mutex> guard(m_threads);
    if (m_view != nullptr) {
        ::munmap(m_view, kSize);
        m_view = nullptr;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_lock.Close();
}

bool CSharedTimeBase::LockBoth(std::unique_lock<std::mutex>& local, std::chrono::microseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    local = std::unique_lock<std::mutex>(m_threads, std::try_to_lock);
    while (!local.owns_lock()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        local.try_lock();
    }
    if (m_view == nullptr)
        return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
    return m_lock.Lock(CLockFile::Mode::Exclusive, std::max(left, std::chrono::microseconds(0)));
}

bool CSharedTimeBase::Read(int64_t& offset, int64_t& bias, std::chrono::microseconds timeout)
{
    std::unique_lock<std::mutex> local;
    if (!LockBoth(local, timeout))
        return false;
    std::atomic_thread_fence(std::memory_order_acquire);
    offset = GetI64(m_view);
    bias = GetI64(m_view + 8);
    m_lock.Unlock();
    s_readCount.fetch_add(1);
    return true;
}

bool CSharedTimeBase::Write(int64_t offset, int64_t bias, std::chrono::microseconds timeout)
{
    std::unique_lock<std::mutex> local;
    if (!LockBoth(local, timeout))
        return false;
    PutI64(m_view, offset);
    PutI64(m_view + 8, bias);
    std::atomic_thread_fence(std::memory_order_release);
    m_lock.Unlock();
    return true;
}

void CSharedTimeBase::Remove(const std::string& memoryName) { ::shm_unlink(SharedMemoryName(memoryName).c_str()); }

}  // namespace ravelo::platform
