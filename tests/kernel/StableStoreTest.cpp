// The chunked store of a row's laps and section results: addresses that hold while it grows,
// every object destroyed once, newest first; room kept for a refill.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/kernel/StableStore.h"

namespace ravelo {
namespace {

struct Tracked {
    Tracked(std::vector<int>& gone, int id) : m_gone(gone), m_id(id), m_text(std::string(40, 'a' + id % 26)) {}
    ~Tracked() { m_gone.push_back(m_id); }
    std::vector<int>& m_gone;
    int m_id;
    std::string m_text;
};

TEST(StableStore, AddressesHoldAcrossChunksAndEveryObjectIsDestroyedOnceNewestFirst)
{
    // Sizes around the small first chunk and the later ones.
    for (const int count : {0, 1, 4, 5, 20, 21, 1000}) {
        SCOPED_TRACE(count);
        std::vector<int> gone;
        {
            CStableStore<Tracked, 16> store;
            std::vector<Tracked*> made;
            for (int i = 0; i < count; ++i)
                made.push_back(store.Emplace(gone, i));
            ASSERT_EQ(store.size(), static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) {
                ASSERT_EQ(&store[static_cast<size_t>(i)], made[static_cast<size_t>(i)]);
                ASSERT_EQ(made[static_cast<size_t>(i)]->m_id, i);
                ASSERT_EQ(made[static_cast<size_t>(i)]->m_text, std::string(40, 'a' + i % 26));
            }
            if (count > 0) {
                EXPECT_EQ(&store.front(), made.front());
                EXPECT_EQ(&store.back(), made.back());
            }
            store.Clear();
            EXPECT_TRUE(store.empty());
            std::vector<int> newestFirst;
            for (int i = count; i-- > 0;)
                newestFirst.push_back(i);
            EXPECT_EQ(gone, newestFirst);
            // Filled again after a clear; the destructor takes what is left.
            gone.clear();
            for (int i = 0; i < count; ++i)
                store.Emplace(gone, 100 + i);
            EXPECT_EQ(store.size(), static_cast<size_t>(count));
            EXPECT_TRUE(gone.empty());
        }
        EXPECT_EQ(gone.size(), static_cast<size_t>(count));
    }
}

TEST(StableStore, AClearKeepingRoomRefillsTheSameRoomAndGivesUpWhatTheLastFillLeftUnused)
{
    // Chunks of 16 after a first one of 4: room for 4, 20, 36 ...
    const struct {
        int first;
        int second;
        size_t roomAfterFirst;   // kept by the clear after the first fill
        size_t roomAfterSecond;  // kept by the clear after the second
    } cases[] = {
        {0, 4, 0, 4}, {4, 0, 4, 0}, {5, 5, 20, 20}, {20, 21, 20, 36}, {21, 20, 36, 20}, {40, 3, 52, 4}, {3, 40, 4, 52},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
        std::vector<int> gone;
        CStableStore<Tracked, 16> store;
        std::vector<Tracked*> made;
        for (int i = 0; i < c.first; ++i)
            made.push_back(store.Emplace(gone, i));
        store.ClearKeepingRoom();
        EXPECT_TRUE(store.empty());
        EXPECT_EQ(store.capacity(), c.roomAfterFirst);
        std::vector<int> newestFirst;
        for (int i = c.first; i-- > 0;)
            newestFirst.push_back(i);
        EXPECT_EQ(gone, newestFirst);
        gone.clear();
        // The refill lands where the first fill's objects lay, as far as the room goes.
        for (int i = 0; i < c.second; ++i) {
            Tracked* again = store.Emplace(gone, 100 + i);
            if (static_cast<size_t>(i) < made.size()) {
                EXPECT_EQ(again, made[static_cast<size_t>(i)]) << i;
            }
            EXPECT_EQ(again->m_text, std::string(40, 'a' + (100 + i) % 26));
        }
        for (int i = 0; i < c.second; ++i)
            ASSERT_EQ(store[static_cast<size_t>(i)].m_id, 100 + i);
        store.ClearKeepingRoom();
        EXPECT_EQ(store.capacity(), c.roomAfterSecond);
        EXPECT_EQ(gone.size(), static_cast<size_t>(c.second));
    }
}

}  // namespace
}  // namespace ravelo
