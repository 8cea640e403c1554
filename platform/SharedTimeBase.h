#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/SharedMemoryBlock.h"

namespace ravelo::platform {

// The time base that all programs of one product on one computer share: a shared memory block
// (platform/SharedMemoryBlock.h) of 16 bytes, the offset and then the zone bias as i64
// little-endian.
class CSharedTimeBase {
public:
    static constexpr size_t kSize = 16;

    // Creates or opens the block and its lock. A block that did not exist yet is filled with the
    // initial values before anyone else can read it. False with error set on failure.
    bool Open(const std::string& memoryName, const std::string& lockName, int64_t initialOffset, int64_t initialBias,
              std::string& error);
    void Close() { m_block.Close(); }
    bool IsOpen() const { return m_block.IsOpen(); }

    // Wait for the lock at most the timeout; false (nothing read or written) when it is not obtained.
    bool Read(int64_t& offset, int64_t& bias, std::chrono::microseconds timeout);
    bool Write(int64_t offset, int64_t bias, std::chrono::microseconds timeout);

    // Test hook: how many times this process has read any shared block.
    static uint64_t ReadCount() { return s_readCount.load(); }

    // Removes the shared memory object of a name (tests clean up with it).
    static void Remove(const std::string& memoryName) { CSharedMemoryBlock::Remove(memoryName); }

private:
    CSharedMemoryBlock m_block;
    static std::atomic<uint64_t> s_readCount;
};

}  // namespace ravelo::platform
