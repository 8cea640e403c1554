#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "framework/kernel/BlockCache.h"
#include "framework/kernel/Message.h"

namespace ravelo::test {
namespace {

constexpr size_t kSize = 200;

// Blocks handed out and not yet freed; a block handed out twice is a fault.
class CLiveBlocks {
public:
    bool Add(void* block)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_live.insert(block).second;
    }
    void Remove(void* block)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_live.erase(block);
    }

private:
    std::mutex m_lock;  // guards m_live
    std::set<void*> m_live;
};

void Stamp(void* block, uint32_t owner, uint32_t sequence)
{
    auto* bytes = static_cast<uint8_t*>(block);
    std::memset(bytes, static_cast<int>(owner & 0xFF), kSize);
    std::memcpy(bytes, &sequence, sizeof sequence);
}

bool HasStamp(const void* block, uint32_t owner, uint32_t sequence)
{
    const auto* bytes = static_cast<const uint8_t*>(block);
    uint32_t seen = 0;
    std::memcpy(&seen, bytes, sizeof seen);
    for (size_t i = sizeof seen; i < kSize; ++i) {
        if (bytes[i] != static_cast<uint8_t>(owner & 0xFF))
            return false;
    }
    return seen == sequence;
}

TEST(BlockCache, OneCachePerSize)
{
    CBlockCache* a = CBlockCache::ForSize(kSize);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(CBlockCache::ForSize(kSize), a);
    EXPECT_EQ(a->GetBlockSize(), kSize);
    EXPECT_NE(CBlockCache::ForSize(kSize + 8), a);
}

// Pairs of threads: one allocates and stamps, the other checks and frees, so
// every block crosses threads, batches pile up on the freeing side and go
// back through the depot. No block may be handed out while it is in use,
// and none may change while it is.
TEST(BlockCache, BlocksMadeOnOneThreadAndFreedOnAnother)
{
    CBlockCache& cache = *CBlockCache::ForSize(kSize);
    constexpr int kPairs = 3;
    constexpr uint32_t kPerPair = 20000;
    CLiveBlocks live;
    std::atomic<int> twice{0};
    std::atomic<int> damaged{0};
    struct SChannel {
        std::mutex lock;  // guards blocks
        std::deque<std::pair<void*, uint32_t>> blocks;
    };
    std::vector<SChannel> channels(kPairs);
    std::vector<std::thread> threads;
    for (int p = 0; p < kPairs; ++p) {
        threads.emplace_back([&, p] {
            for (uint32_t i = 0; i < kPerPair; ++i) {
                void* block = cache.Allocate();
                if (!live.Add(block))
                    ++twice;
                Stamp(block, static_cast<uint32_t>(p + 1), i);
                std::lock_guard<std::mutex> lock(channels[p].lock);
                channels[p].blocks.emplace_back(block, i);
            }
        });
        threads.emplace_back([&, p] {
            uint32_t freed = 0;
            while (freed < kPerPair) {
                std::pair<void*, uint32_t> item{nullptr, 0};
                {
                    std::lock_guard<std::mutex> lock(channels[p].lock);
                    if (!channels[p].blocks.empty()) {
                        item = channels[p].blocks.front();
                        channels[p].blocks.pop_front();
                    }
                }
                if (item.first == nullptr) {
                    std::this_thread::yield();
                    continue;
                }
                if (!HasStamp(item.first, static_cast<uint32_t>(p + 1), item.second))
                    ++damaged;
                live.Remove(item.first);
                cache.Free(item.first);
                ++freed;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(twice.load(), 0);
    EXPECT_EQ(damaged.load(), 0);
}

// A thread that ends keeps nothing: its blocks go on serving others, blocks
// it made are freed after it ended, and a thread-local object that frees and
// allocates after the cache's own end of thread still works.
TEST(BlockCache, ThreadsThatEndHandOverTheirBlocks)
{
    CBlockCache& cache = *CBlockCache::ForSize(kSize);
    CLiveBlocks live;
    std::vector<void*> leftOver;
    for (int round = 0; round < 20; ++round) {
        std::thread([&] {
            // Made before the cache's thread state, so destroyed after it.
            struct SLate {
                CBlockCache* cache = nullptr;
                void* block = nullptr;
                ~SLate()
                {
                    if (cache == nullptr)
                        return;
                    cache->Free(block);
                    cache->Free(cache->Allocate());
                }
            };
            thread_local SLate late;
            late.cache = &cache;
            std::vector<void*> mine;
            for (uint32_t i = 0; i < 3 * CBlockCache::kBatchSize + 5; ++i)
                mine.push_back(cache.Allocate());
            late.block = mine.back();
            mine.pop_back();
            leftOver.push_back(mine.back());
            mine.pop_back();
            for (void* block : mine)
                cache.Free(block);
        }).join();
    }
    for (void* block : leftOver) {
        EXPECT_TRUE(live.Add(block));
        cache.Free(block);
    }
}

TEST(BlockCache, MessagesAndTheirBodiesStartClean)
{
    // A used message and its body go back to the caches; the next message
    // made from them must not show the old bytes.
    for (int round = 0; round < 2 * static_cast<int>(CBlockCache::kBatchSize); ++round) {
        auto* used = new CMessage(7, 1, 2, 3);
        for (uint32_t i = 0; i < CMessage::kInitialPayloadSize / 4; ++i)
            used->Write(uint32_t{0xA5A5A5A5u});
        used->SetContext(99);
        delete used;
        auto* fresh = new CMessage(8, 0, 0, 0);
        EXPECT_EQ(fresh->GetLength(), 0u);
        EXPECT_EQ(fresh->GetContext(), 0);
        EXPECT_EQ(fresh->GetCapacity(), CMessage::kInitialPayloadSize);
        fresh->SetPosition(CMessage::kInitialPayloadSize - 4);
        fresh->Write(uint32_t{1});
        fresh->Rewind();
        uint32_t value = 1;
        fresh->Read(value);
        EXPECT_EQ(value, 0u) << "round " << round;
        delete fresh;
    }
}

}  // namespace
}  // namespace ravelo::test
