#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

#include "platform/LockFile.h"

namespace ravelo::platform {

// A named block of memory that the processes of one user on one computer share: a POSIX shared
// memory object (its name through platform/NamedObjects.h) guarded by a lock file held with flock
// (platform/LockFile.h), so a holder that is killed never leaves the block locked.
//
// Threads: any thread may call Access; a mutex keeps the threads of one process apart, which
// flock does not.
class CSharedMemoryBlock {
public:
    using Filler = std::function<void(unsigned char* view, size_t size)>;

    CSharedMemoryBlock() = default;
    ~CSharedMemoryBlock();
    CSharedMemoryBlock(const CSharedMemoryBlock&) = delete;
    CSharedMemoryBlock& operator=(const CSharedMemoryBlock&) = delete;

    // Creates or opens the block of size bytes and its lock. A block that did not exist yet is
    // filled by fill (zeros when none is given) before anyone else can read it. False with error set
    // on failure.
    bool Open(const std::string& memoryName, const std::string& lockName, size_t size, const Filler& fill,
              std::string& error);
    void Close();
    bool IsOpen() const { return m_view != nullptr; }

    // Runs access on the block under its lock, waiting for the lock at most the timeout; false
    // (access not run) when the lock is not obtained or the block is not open.
    bool Access(std::chrono::microseconds timeout, const Filler& access);

    // Removes the shared memory object of a name (tests clean up with it).
    static void Remove(const std::string& memoryName);

private:
    bool LockBoth(std::unique_lock<std::mutex>& local, std::chrono::microseconds timeout);

    std::mutex m_threads;  // guards m_view and m_fd against Close on another thread
    CLockFile m_lock;
    int m_fd = -1;
    size_t m_size = 0;
    unsigned char* m_view = nullptr;
};

}  // namespace ravelo::platform
