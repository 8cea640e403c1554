#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/LockFile.h"

namespace ravelo::platform {

// The time base that all programs of one product on one computer share: a POSIX shared memory object
// of 16 bytes, the offset and then the zone bias as i64 little-endian, guarded by a lock file held
// with flock (platform/LockFile.h), so a holder that is killed never leaves the block locked.
class CSharedTimeBase {
public:
    static constexpr size_t kSize = 16;

    CSharedTimeBase() = default;
    ~CSharedTimeBase();
    CSharedTimeBase(const CSharedTimeBase&) = delete;
    CSharedTimeBase& operator=(const CSharedTimeBase&) = delete;

    // Creates or opens the block and its lock. A block that did not exist yet is filled with the
    // initial values before anyone else can read it. False with error set on failure.
    bool Open(const std::string& memoryName, const std::string& lockName, int64_t initialOffset, int64_t initialBias,
              std::string& error);
    void Close();
    bool IsOpen() const { return m_view != nullptr; }

    // Wait for the lock at most the timeout; false (nothing read or written) when it is not obtained.
    bool Read(int64_t& offset, int64_t& bias, std::chrono::microseconds timeout);
    bool Write(int64_t offset, int64_t bias, std::chrono::microseconds timeout);

    // Test hook: how many times this process has read any shared block.
    static uint64_t ReadCount() { return s_readCount.load(); }

    // Removes the shared memory object of a name (tests clean up with it).
    static void Remove(const std::string& memoryName);

private:
    bool LockBoth(std::unique_lock<std::mutex>& local, std::chrono::microseconds timeout);

    std::mutex m_threads;  // flock does not keep the threads of one process apart
    CLockFile m_lock;
    int m_fd = -1;
    unsigned char* m_view = nullptr;
    static std::atomic<uint64_t> s_readCount;
};

}  // namespace ravelo::platform
