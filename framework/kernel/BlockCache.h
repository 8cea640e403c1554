#pragma once

#include <cstddef>
#include <cstdint>

namespace ravelo {

// Blocks of one size kept for reuse, for memory that is made on one thread and
// freed on another at a high rate (kernel messages and their bodies): the
// plain heap serialises such traffic on its arenas.
//
// Every block comes from std::malloc and may go back to std::free at any time,
// so a block from the cache and one from the heap are interchangeable. Each
// thread keeps its own blocks; full batches of them pass between threads
// through a depot shared by all threads of the process. Allocate and Free may
// be called on any thread, also while threads end and while the program
// exits. Instances live for the whole program.
//
// Off in the sanitizer builds: there every block goes straight to and from
// the heap, so that the sanitizers see each use after free.
class CBlockCache {
public:
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    static constexpr bool kEnabled = false;
#else
    static constexpr bool kEnabled = true;
#endif
    // Blocks a thread keeps in hand; a batch is half of them.
    static constexpr uint32_t kBatchSize = 64;

    // Sizes that can have a cache.
    static constexpr uint32_t kMaxSizes = 8;

    // The cache of blocks of that size, one per size, made on first use; null
    // when kMaxSizes other sizes have one, and the caller then uses the heap.
    // Once a size has its cache (or has none) it stays so.
    static CBlockCache* ForSize(size_t blockSize);

    CBlockCache(const CBlockCache&) = delete;
    CBlockCache& operator=(const CBlockCache&) = delete;

    // A block of GetBlockSize() bytes with undefined contents; throws
    // std::bad_alloc when the heap has none.
    void* Allocate();
    // block came from Allocate of this cache (or from std::malloc with this
    // size); null is ignored.
    void Free(void* block);
    size_t GetBlockSize() const { return m_blockSize; }

private:
    CBlockCache(size_t blockSize, uint32_t index);

    const size_t m_blockSize;
    const uint32_t m_index;  // the slot of this cache in the depots and every thread's lists
};

}  // namespace ravelo
