/*
 * Checks a map from keys to object pointers: its key order, its cursors and above all who deletes
 * the objects. Records write their name to a shared log when they are deleted, so an empty log
 * proves that nothing was destroyed, and a filled one shows the order. RemoveAll deletes the
 * objects, while Clear, RemoveKey, SetAt and the map's destructor only let go of pointers. Tests
 * therefore take objects from Make when the fixture is to keep them and from Owned when RemoveAll
 * is to delete them; mixing the two would cause a double delete or a leak.
 */
#include "framework/kernel/ObjectMap.h"

#include <gtest/gtest.h>

#include "tests/kernel/RecordingObjects.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ravelo::test {
namespace {

// Looks back into its map from its own destructor, to show what state the map is in while
// RemoveAll is deleting.
struct Watcher {
    Watcher(CObjectMap<int64_t, Watcher>* owner, int64_t key, std::vector<bool>* seen)
        : owner(owner), key(key), seen(seen)
    {
    }
    // Records true only if the map still counts three entries and still finds this object under
    // its key. The 3 is tied to the number of watchers the test inserts, so both have to change
    // together.
    ~Watcher() { seen->push_back(owner->GetCount() == 3 && owner->Lookup(key) == this); }
    CObjectMap<int64_t, Watcher>* owner;
    int64_t key;
    std::vector<bool>* seen;
};

class ObjectMapTest : public ::testing::Test {
protected:
    // The fixture keeps ownership, so a map holding this pointer must not be emptied with
    // RemoveAll.
    Record* Make(const std::string& name)
    {
        owned.push_back(std::make_unique<Record>(name, &log));
        return owned.back().get();
    }
    // Nothing here frees this object; it has to end up in a map whose RemoveAll deletes it.
    Record* Owned(const std::string& name) { return new Record(name, &log); }

    std::vector<std::string> log;
    // Declared after log so that it is destroyed first: the records still write to log as they go.
    std::vector<std::unique_ptr<Record>> owned;
};

// Uses the map's built-in cursor, so it disturbs a walk in progress and leaves the cursor at the
// end. A null entry stops it early, and the result can then be shorter than GetCount.
template <class K>
std::vector<std::string> Walk(CObjectMap<K, Record>& map)
{
    std::vector<std::string> names;
    for (Record* r = map.GetFirst(); r != nullptr; r = map.GetNext())
        names.push_back(r->name);
    return names;
}

// Fills a map in the given insertion order (each record named by its label)
// and walks it.
template <class K>
std::vector<std::string> OrderOf(const std::vector<std::pair<K, std::string>>& entries, std::vector<std::string>* log)
{
    CObjectMap<K, Record> map;
    for (const auto& [key, name] : entries)
        map.SetAt(key, new Record(name, log));
    std::vector<std::string> walked = Walk(map);
    // The map's destructor would leave the records alive, so they are deleted here. The walked
    // names are copies and outlive them.
    map.RemoveAll();
    return walked;
}

TEST_F(ObjectMapTest, EmptyMapYieldsNothing)
{
    CObjectMap<uint32_t, Record> map;
    // A default-constructed Position stands for a walk that has not started.
    CObjectMap<uint32_t, Record>::Position pos;
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(map.GetFirst(), nullptr);
    EXPECT_EQ(map.GetNext(), nullptr);
    EXPECT_EQ(map.GetFirst(pos), nullptr);
    EXPECT_EQ(map.GetNext(pos), nullptr);
    EXPECT_EQ(map.Lookup(0), nullptr);
    // Removing from an empty map is allowed and has no effect.
    map.RemoveKey(0);
    map.RemoveAll();
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_TRUE(log.empty());
}

// The values are chosen so that a comparison with the wrong sign fails. As a signed number
// 0x80000001 would be negative and come before 7; the same holds for 200 and 255 in 8 bits. In
// text, the byte 0xC3 counts as 195 and so follows "z", which is 122. K is spelled out in each
// call because it cannot be deduced from a braced list. The log fills up with the deleted records
// and is not checked.
TEST_F(ObjectMapTest, WalksInAscendingKeyOrderOfEachKeyType)
{
    // Unsigned 32-bit: a run id (bit 30) comes before an event id (bit 31).
    EXPECT_EQ(OrderOf<uint32_t>({{0x80000001u, "event"}, {0x40000001u, "run"}, {7u, "small"}}, &log),
              (std::vector<std::string>{"small", "run", "event"}));
    // Unsigned 8- and 16-bit keys by value.
    EXPECT_EQ(OrderOf<uint8_t>({{200, "200"}, {0, "0"}, {100, "100"}, {255, "255"}}, &log),
              (std::vector<std::string>{"0", "100", "200", "255"}));
    EXPECT_EQ(OrderOf<uint16_t>({{0x8000, "big"}, {1, "one"}}, &log), (std::vector<std::string>{"one", "big"}));
    // Signed 64-bit: negatives first.
    EXPECT_EQ(OrderOf<int64_t>({{0, "0"}, {-1, "-1"}, {INT64_MAX, "max"}, {INT64_MIN, "min"}, {1, "1"}}, &log),
              (std::vector<std::string>{"min", "-1", "0", "1", "max"}));
    // Text: unsigned bytes, a prefix first, upper case before lower case.
    EXPECT_EQ(
        OrderOf<std::string>(
            {{"b", "b"}, {"\xC3\xA9", "e-acute"}, {"ab", "ab"}, {"a", "a"}, {"", "empty"}, {"Z", "Z"}, {"z", "z"}},
            &log),
        (std::vector<std::string>{"empty", "Z", "a", "ab", "b", "z", "e-acute"}));
}

TEST_F(ObjectMapTest, SetAtOnHeldKeyReplacesInPlaceAndHandsBackTheOldPointer)
{
    CObjectMap<uint32_t, Record> map;
    Record* one = Make("one");
    Record* two = Make("two");
    Record* other = Make("other");
    EXPECT_EQ(map.SetAt(1, one), nullptr);
    EXPECT_EQ(map.SetAt(2, other), nullptr);
    // The caller gets the replaced pointer back and stays responsible for it, since the map does
    // not delete it.
    EXPECT_EQ(map.SetAt(1, two), one);
    EXPECT_EQ(map.GetCount(), 2);
    EXPECT_EQ(map.Lookup(1), two);
    EXPECT_EQ(Walk(map), (std::vector<std::string>{"two", "other"}));
    EXPECT_TRUE(log.empty());  // the old object lives on
    EXPECT_EQ(one->name, "one");

    // Storing null does not remove the entry: the key stays and the count remains 2.
    EXPECT_EQ(map.SetAt(1, nullptr), two);
    // A null result therefore does not prove that the key was new.
    EXPECT_EQ(map.SetAt(1, one), nullptr);  // null held before
    EXPECT_EQ(map.GetCount(), 2);
}

TEST_F(ObjectMapTest, NullEntryLooksMissingAndEndsTheWalk)
{
    CObjectMap<uint32_t, Record> map;
    map.SetAt(1, Owned("1"));
    map.SetAt(5, nullptr);
    map.SetAt(9, Owned("9"));
    EXPECT_EQ(map.GetCount(), 3);
    EXPECT_EQ(map.Lookup(5), nullptr);
    // Key 6 is absent and key 5 holds null, yet Lookup answers the same for both; only GetCount
    // shows the difference.
    EXPECT_EQ(map.Lookup(6), nullptr);
    // The walk stops at key 5 and never reaches 9, because callers take null as the end.
    EXPECT_EQ(Walk(map), std::vector<std::string>{"1"});

    CObjectMap<uint32_t, Record>::Position pos;
    EXPECT_EQ(map.GetFirst(pos)->name, "1");
    EXPECT_EQ(map.GetNext(pos), nullptr);

    map.RemoveAll();
    // RemoveAll steps over the null entry and goes on to 9, so an object that a walk cannot reach
    // is still deleted.
    EXPECT_EQ(log, (std::vector<std::string>{"1", "9"}));
    EXPECT_EQ(map.GetCount(), 0);
}

TEST_F(ObjectMapTest, RemoveKeyAndTheCursor)
{
    CObjectMap<int64_t, Record> map;
    for (int64_t k = 1; k <= 4; ++k)
        map.SetAt(k, Make(std::to_string(k)));

    // A key without an entry changes nothing, not even the walk.
    EXPECT_EQ(map.GetFirst()->name, "1");
    map.RemoveKey(42);
    EXPECT_EQ(map.GetCount(), 4);
    EXPECT_EQ(map.GetNext()->name, "2");

    // Removing another entry keeps the cursor where it is.
    map.RemoveKey(3);
    // The cursor is on 2, and its successor is looked up at the time of the call, so the removed 3
    // is skipped.
    EXPECT_EQ(map.GetNext()->name, "4");

    // Removing the entry under the cursor ends the walk.
    EXPECT_EQ(map.GetFirst()->name, "1");
    EXPECT_EQ(map.GetNext()->name, "2");
    map.RemoveKey(2);
    // With its entry gone the cursor does not slide on to 4; a loop that removes the current key
    // has to start again with GetFirst.
    EXPECT_EQ(map.GetNext(), nullptr);
    EXPECT_EQ(map.GetNext(), nullptr);
    EXPECT_EQ(Walk(map), (std::vector<std::string>{"1", "4"}));
    EXPECT_TRUE(log.empty());  // nothing deleted
}

TEST_F(ObjectMapTest, CursorStaysAtTheEndAndIsDroppedByEmptying)
{
    CObjectMap<uint16_t, Record> map;
    map.SetAt(1, Make("1"));
    EXPECT_EQ(map.GetNext(), nullptr);  // no walk started
    EXPECT_EQ(map.GetFirst()->name, "1");
    EXPECT_EQ(map.GetNext(), nullptr);
    map.SetAt(2, Make("2"));
    // Key 2 sorts after 1, but the walk had already run off the end, and a later insertion does
    // not revive it.
    EXPECT_EQ(map.GetNext(), nullptr);  // at the end it stays at the end

    EXPECT_EQ(map.GetFirst()->name, "1");
    map.Clear();
    EXPECT_EQ(map.GetCount(), 0);
    map.SetAt(3, Make("3"));
    // Clear dropped the cursor that stood on 1, so the new entry is reached only after another
    // GetFirst.
    EXPECT_EQ(map.GetNext(), nullptr);
    EXPECT_EQ(map.GetFirst()->name, "3");
    EXPECT_TRUE(log.empty());
}

TEST_F(ObjectMapTest, CallerHeldPositionsWalkIndependently)
{
    CObjectMap<uint32_t, Record> map;
    for (uint32_t k : {30u, 10u, 20u})
        map.SetAt(k, Make(std::to_string(k)));

    // A walk with the built-in cursor, with two nested position walks inside.
    std::vector<std::string> pairs;
    // Puts the built-in cursor on 10 before the nested walks, so that the checks after them can
    // show it did not move.
    Record* outer = map.GetFirst();
    EXPECT_EQ(outer->name, "10");
    CObjectMap<uint32_t, Record>::Position p1;
    for (Record* a = map.GetFirst(p1); a != nullptr; a = map.GetNext(p1)) {
        CObjectMap<uint32_t, Record>::Position p2;
        for (Record* b = map.GetFirst(p2); b != nullptr; b = map.GetNext(p2))
            pairs.push_back(a->name + "/" + b->name);
    }
    EXPECT_EQ(pairs, (std::vector<std::string>{"10/10", "10/20", "10/30", "20/10", "20/20", "20/30", "30/10", "30/20",
                                               "30/30"}));
    EXPECT_EQ(map.GetNext()->name, "20");  // built-in cursor untouched
    EXPECT_EQ(map.GetNext()->name, "30");
    EXPECT_EQ(map.GetNext(), nullptr);

    CObjectMap<uint32_t, Record>::Position fresh;
    EXPECT_EQ(map.GetNext(fresh), nullptr);  // never started
    EXPECT_EQ(map.GetFirst(fresh)->name, "10");
}

TEST_F(ObjectMapTest, RemoveAllDeletesInKeyOrderWithEveryEntryInPlace)
{
    CObjectMap<std::string, Record> map;
    map.SetAt("c", Owned("c"));
    map.SetAt("a", Owned("a"));
    Record* shared = Owned("b");
    map.SetAt("b", shared);
    map.SetAt("b2", shared);  // one object under two keys is deleted once
    map.RemoveAll();
    // The log has one "b" although two keys led to that object; deleting once per key would free
    // it twice.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(map.GetNext(), nullptr);

    CObjectMap<int64_t, Watcher> watched;
    std::vector<bool> seen;
    for (int64_t k : {-5, 0, 5})
        watched.SetAt(k, new Watcher(&watched, k, &seen));
    // The objects are deleted first and the entries dropped afterwards, so a destructor may still
    // look up itself or its neighbours.
    watched.RemoveAll();
    EXPECT_EQ(seen, (std::vector<bool>{true, true, true}));
}

TEST_F(ObjectMapTest, RemoveAllOfMapsDeletesOnlyTheInnerMaps)
{
    Record* a = Make("a");
    Record* b = Make("b");
    CObjectMap<int64_t, CObjectMap<int64_t, Record>> outer;
    auto* inner1 = new CObjectMap<int64_t, Record>;
    inner1->SetAt(1, a);
    auto* inner2 = new CObjectMap<int64_t, Record>;
    inner2->SetAt(1, a);
    inner2->SetAt(2, b);
    outer.SetAt(-1, inner1);
    outer.SetAt(7, inner2);
    // Deleting an inner map runs its destructor, which leaves its records alone. That matters for
    // a, which sits in both inner maps and belongs to the fixture.
    outer.RemoveAll();
    EXPECT_EQ(outer.GetCount(), 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(ObjectMapTest, DestructionLeavesObjectsAliveAndElementsUseTheirOwnDestructor)
{
    Record* a = Make("a");
    {
        CObjectMap<std::string, Record> map;
        map.SetAt("x", a);
        map.SetAt("y", a);
    }
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(a->name, "a");

    CObjectMap<uint32_t, Base> polymorphic;
    polymorphic.SetAt(3, new Derived(&log));
    // The object is deleted through a Base pointer, and the log shows that the destructor of
    // Derived ran.
    polymorphic.RemoveAll();
    EXPECT_EQ(log, (std::vector<std::string>{"derived"}));

    struct Plain {
        uint32_t id;
        std::string text;
    };
    CObjectMap<uint8_t, Plain> plain;
    // The text is long enough to need heap memory in common string implementations, so a skipped
    // destructor would show up as a leak.
    plain.SetAt(1, new Plain{1, std::string(64, 'p')});  // leak-checked under ASan
    plain.RemoveAll();
    EXPECT_EQ(plain.GetCount(), 0);
}

TEST_F(ObjectMapTest, CopyIsShallowAndStartsWithoutCursor)
{
    CObjectMap<uint32_t, Record> map;
    map.SetAt(1, Make("1"));
    map.SetAt(2, Make("2"));
    EXPECT_EQ(map.GetFirst()->name, "1");
    CObjectMap<uint32_t, Record> copy(map);
    // The copy has the same pointers but no cursor, although the source was in the middle of a
    // walk.
    EXPECT_EQ(copy.GetNext(), nullptr);
    EXPECT_EQ(Walk(copy), (std::vector<std::string>{"1", "2"}));
    // Walking the copy did not move the source's cursor, which was still on 1.
    EXPECT_EQ(map.GetNext()->name, "2");

    // The move takes the entries over and leaves the source empty and without a cursor; no record
    // is deleted.
    CObjectMap<uint32_t, Record> moved(std::move(map));
    EXPECT_EQ(moved.GetCount(), 2);
    EXPECT_EQ(map.GetCount(), 0);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(map.GetNext(), nullptr);
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace ravelo::test
