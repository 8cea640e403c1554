#include "framework/kernel/IdOrderedList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace ravelo::test {
namespace {

struct SItem {
    explicit SItem(uint32_t id, int* deleted = nullptr) : m_id(id), deleted(deleted) {}
    ~SItem()
    {
        if (deleted != nullptr)
            ++*deleted;
    }
    uint32_t m_id;
    int* deleted;
};

std::vector<uint32_t> Ids(CIdOrderedList<SItem>& list)
{
    std::vector<uint32_t> ids;
    for (SItem* item = list.GetFirst(); item != nullptr; item = list.GetNext())
        ids.push_back(item->m_id);
    return ids;
}

void Add(CIdOrderedList<SItem>& list, std::vector<std::unique_ptr<SItem>>& owned, uint32_t id)
{
    owned.push_back(std::make_unique<SItem>(id));
    list.SetAt(id, owned.back().get());
}

TEST(IdOrderedListTest, IdsInAnyOrderAreHeldInIdOrderAndAnIdTakenAgainHandsBackItsObject)
{
    std::vector<std::unique_ptr<SItem>> owned;
    CIdOrderedList<SItem> list;
    for (uint32_t id : {5u, 9u, 2u, 7u, 12u, 1u}) {
        owned.push_back(std::make_unique<SItem>(id));
        EXPECT_EQ(list.SetAt(id, owned.back().get()), nullptr);
    }
    EXPECT_EQ(Ids(list), (std::vector<uint32_t>{1, 2, 5, 7, 9, 12}));
    EXPECT_EQ(list.GetCount(), 6);
    SItem again(7);
    EXPECT_EQ(list.SetAt(7, &again), owned[3].get());
    EXPECT_EQ(list.Lookup(7), &again);
    EXPECT_EQ(list.Lookup(8), nullptr);
    EXPECT_EQ(list.Lookup(13), nullptr);
    list.RemoveKey(2);
    list.RemoveKey(3);
    EXPECT_EQ(Ids(list), (std::vector<uint32_t>{1, 5, 7, 9, 12}));
    CIdOrderedList<SItem>::Position at;
    std::vector<uint32_t> from;
    for (SItem* item = list.GetFirstFrom(6, at); item != nullptr; item = list.GetNext(at))
        from.push_back(item->m_id);
    EXPECT_EQ(from, (std::vector<uint32_t>{7, 9, 12}));
    EXPECT_EQ(list.GetFirstFrom(13, at), nullptr);
    EXPECT_EQ(list.GetNext(at), nullptr);
    list.Clear();
}

// A walk goes on from the id it stands on whatever was added or removed meanwhile: the entry
// under it removed, ids entered before and after it.
TEST(IdOrderedListTest, AWalkGoesOnFromItsIdThroughAddsAndRemovesUnderIt)
{
    struct SCase {
        const char* name;
        void (*change)(CIdOrderedList<SItem>&, std::vector<std::unique_ptr<SItem>>&);
        std::vector<uint32_t> rest;
    };
    const SCase cases[] = {
        {"nothing", [](CIdOrderedList<SItem>&, std::vector<std::unique_ptr<SItem>>&) {}, {30, 40}},
        {"its entry removed",
         [](CIdOrderedList<SItem>& l, std::vector<std::unique_ptr<SItem>>&) { l.RemoveKey(20); },
         {30, 40}},
        {"the next removed",
         [](CIdOrderedList<SItem>& l, std::vector<std::unique_ptr<SItem>>&) { l.RemoveKey(30); },
         {40}},
        {"one before",
         [](CIdOrderedList<SItem>& l, std::vector<std::unique_ptr<SItem>>& o) { Add(l, o, 15); },
         {30, 40}},
        {"one after",
         [](CIdOrderedList<SItem>& l, std::vector<std::unique_ptr<SItem>>& o) { Add(l, o, 25); },
         {25, 30, 40}},
        {"one at the end",
         [](CIdOrderedList<SItem>& l, std::vector<std::unique_ptr<SItem>>& o) { Add(l, o, 50); },
         {30, 40, 50}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<SItem>> owned;
        CIdOrderedList<SItem> list;
        for (uint32_t id : {10u, 20u, 30u, 40u}) {
            owned.push_back(std::make_unique<SItem>(id));
            list.SetAt(id, owned.back().get());
        }
        CIdOrderedList<SItem>::Position at;
        ASSERT_EQ(list.GetFirst(at)->m_id, 10u);
        ASSERT_EQ(list.GetNext(at)->m_id, 20u);
        c.change(list, owned);
        std::vector<uint32_t> rest;
        for (SItem* item = list.GetNext(at); item != nullptr; item = list.GetNext(at))
            rest.push_back(item->m_id);
        EXPECT_EQ(rest, c.rest);
        list.Clear();
    }
}

TEST(IdOrderedListTest, RemoveAllDeletesEveryObjectOnce)
{
    int deleted = 0;
    CIdOrderedList<SItem> list;
    for (uint32_t id = 1; id <= 1000; ++id)
        list.SetAt(id, new SItem(id, &deleted));
    list.SetAt(0, new SItem(0, &deleted));
    list.RemoveAll();
    EXPECT_EQ(deleted, 1001);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetFirst(), nullptr);
    EXPECT_EQ(list.GetNext(), nullptr);
}

}  // namespace
}  // namespace ravelo::test
