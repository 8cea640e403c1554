#include "framework/kernel/BlockCache.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace ravelo {

namespace {

constexpr uint32_t kMaxCaches = CBlockCache::kMaxSizes;
// Batches a depot holds; beyond them blocks go back to the heap.
constexpr size_t kDepotBatches = 64;

struct SBlock {
    SBlock* next;
};

struct SList {
    SBlock* head = nullptr;
    uint32_t count = 0;
};

void FreeList(SList list)
{
    while (list.head != nullptr) {
        SBlock* next = list.head->next;
        std::free(list.head);
        list.head = next;
    }
}

// Full batches of one cache between threads. Locked with try_lock only: a
// thread that finds it busy uses the heap instead of waiting, and a child
// forked while another thread held the lock still gets its memory.
struct SDepot {
    std::mutex lock;  // guards batches
    std::vector<SList> batches;

    SDepot() { batches.reserve(kDepotBatches); }

    bool Take(SList& into)
    {
        std::unique_lock<std::mutex> held(lock, std::try_to_lock);
        if (!held.owns_lock() || batches.empty())
            return false;
        into = batches.back();
        batches.pop_back();
        return true;
    }

    void Give(SList list)
    {
        {
            std::unique_lock<std::mutex> held(lock, std::try_to_lock);
            if (held.owns_lock() && batches.size() < kDepotBatches) {
                batches.push_back(list);
                return;
            }
        }
        FreeList(list);
    }
};

// Made once and never deleted: blocks are freed while the program exits.
std::atomic<SDepot*> g_depots[kMaxCaches];
// The caches, in the order they were made; read without a lock.
std::atomic<CBlockCache*> g_caches[kMaxCaches];

// Plain data, so that it stays usable after every thread-local destructor,
// until the thread's storage goes.
struct SThreadLists {
    SList active[kMaxCaches];
    SList spare[kMaxCaches];  // a full batch or nothing
    bool armed = false;
    bool gone = false;  // the thread is ending: only the heap from now on
};

constinit thread_local SThreadLists t_lists{};

// Hands a thread's full batches to the depots when the thread ends and
// frees the rest.
struct SThreadEnd {
    ~SThreadEnd()
    {
        SThreadLists& t = t_lists;
        t.gone = true;
        for (uint32_t i = 0; i < kMaxCaches; ++i) {
            SDepot* depot = g_depots[i].load(std::memory_order_acquire);
            for (SList* list : {&t.active[i], &t.spare[i]}) {
                if (depot != nullptr && list->count == CBlockCache::kBatchSize)
                    depot->Give(*list);
                else
                    FreeList(*list);
                *list = SList{};
            }
        }
    }
    void Arm() {}
};

thread_local SThreadEnd t_end;

// The calling thread's lists; the first call on a thread registers the
// thread-local destructor.
SThreadLists& ThreadLists()
{
    SThreadLists& t = t_lists;
    if (!t.armed) {
        t.armed = true;
        t_end.Arm();
    }
    return t;
}

}  // namespace

CBlockCache* CBlockCache::ForSize(size_t blockSize)
{
    const size_t size = std::max(blockSize, sizeof(SBlock));
    for (const std::atomic<CBlockCache*>& slot : g_caches) {
        CBlockCache* cache = slot.load(std::memory_order_acquire);
        if (cache == nullptr)
            break;
        if (cache->m_blockSize == size)
            return cache;
    }
    static std::mutex registry;  // serialises the making of caches
    std::lock_guard<std::mutex> lock(registry);
    uint32_t index = 0;
    for (; index < kMaxCaches; ++index) {
        CBlockCache* cache = g_caches[index].load(std::memory_order_relaxed);
        if (cache == nullptr)
            break;
        if (cache->m_blockSize == size)
            return cache;
    }
    if (index == kMaxCaches)
        return nullptr;
    g_depots[index].store(new SDepot, std::memory_order_release);
    auto* cache = new CBlockCache(size, index);
    g_caches[index].store(cache, std::memory_order_release);
    return cache;
}

CBlockCache::CBlockCache(size_t blockSize, uint32_t index) : m_blockSize(blockSize), m_index(index) {}

void* CBlockCache::Allocate()
{
    if constexpr (kEnabled) {
        SThreadLists& t = ThreadLists();
        if (!t.gone) {
            SList& active = t.active[m_index];
            if (active.count == 0) {
                SList& spare = t.spare[m_index];
                if (spare.count > 0) {
                    active = spare;
                    spare = SList{};
                } else {
                    g_depots[m_index].load(std::memory_order_relaxed)->Take(active);
                }
            }
            if (active.count > 0) {
                SBlock* block = active.head;
                active.head = block->next;
                --active.count;
                return block;
            }
        }
    }
    void* block = std::malloc(m_blockSize);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void CBlockCache::Free(void* block)
{
    if (block == nullptr)
        return;
    if constexpr (kEnabled) {
        SThreadLists& t = ThreadLists();
        if (!t.gone) {
            SList& active = t.active[m_index];
            auto* node = static_cast<SBlock*>(block);
            node->next = active.head;
            active.head = node;
            if (++active.count == kBatchSize) {
                SList& spare = t.spare[m_index];
                if (spare.count == 0)
                    spare = active;
                else
                    g_depots[m_index].load(std::memory_order_relaxed)->Give(active);
                active = SList{};
            }
            return;
        }
    }
    std::free(block);
}

}  // namespace ravelo
