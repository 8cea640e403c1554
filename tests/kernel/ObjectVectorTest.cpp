/*
 * Checks a vector of object pointers whose built-in cursor is shared by GetFirst, GetNext and
 * GetAt. Records log their name when deleted, which lets the tests tell calls that merely drop
 * pointers, such as Remove and Clear, from RemoveAll, which destroys the objects. Objects start
 * out owned by the fixture through Make and pass through Release before a RemoveAll that would
 * otherwise delete them a second time. The remaining tests cover null slots, duplicates, removal
 * during a walk, and copying and moving.
 */
#include "framework/kernel/ObjectVector.h"

#include <gtest/gtest.h>

#include "tests/kernel/RecordingObjects.h"

#include <memory>
#include <string>
#include <vector>

namespace ravelo::test {
namespace {

// Looks at its container while being deleted.
struct Watcher {
    Watcher(CObjectVector<Watcher>* owner, std::vector<int>* seen) : owner(owner), seen(seen) {}
    ~Watcher()
    {
        // Each deletion adds two numbers, first the slot count and then the object's own index;
        // the test reads them in that order.
        seen->push_back(owner->GetCount());
        seen->push_back(owner->Find(this));
    }
    CObjectVector<Watcher>* owner;
    std::vector<int>* seen;
};

class ObjectVectorTest : public ::testing::Test {
protected:
    // The returned pointer is only borrowed: the fixture deletes the record unless Release is
    // called for it.
    Record* Make(const std::string& name)
    {
        owned.push_back(std::make_unique<Record>(name, &log));
        return owned.back().get();
    }
    // Hands the object over to a container that will delete it.
    Record* Release(Record* r)
    {
        // Only the ownership is given up; an empty unique_ptr stays behind in owned. A pointer
        // that is not found comes back unchanged.
        for (auto& p : owned)
            if (p.get() == r)
                p.release();
        return r;
    }

    std::vector<std::string> log;
    // Has to follow log, because members are destroyed in reverse order and the records write to
    // log when they die.
    std::vector<std::unique_ptr<Record>> owned;
};

// Moves the vector's own cursor and stops at the first null slot, so it cannot show what lies
// behind one.
std::vector<Record*> Walk(CObjectVector<Record>& v)
{
    std::vector<Record*> seen;
    for (Record* r = v.GetFirst(); r != nullptr; r = v.GetNext())
        seen.push_back(r);
    return seen;
}

TEST_F(ObjectVectorTest, EmptyVectorYieldsNothing)
{
    CObjectVector<Record> v;
    EXPECT_EQ(v.GetCount(), 0);
    EXPECT_EQ(v.GetFirst(), nullptr);
    EXPECT_EQ(v.GetNext(), nullptr);
    EXPECT_EQ(v.GetAt(0), nullptr);
    // Null is a value that can be stored, but an empty vector has no slot to match it.
    EXPECT_EQ(v.Find(nullptr), -1);
    EXPECT_FALSE(v.Remove(nullptr));
    v.RemoveAll();
    v.Clear();
    EXPECT_EQ(v.GetCount(), 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(ObjectVectorTest, NullSlotEndsWalkButStaysCountedAndIsSkippedByRemoveAll)
{
    CObjectVector<Record> v;
    Record* a = Release(Make("a"));
    Record* b = Release(Make("b"));
    v.Add(a);
    v.Add(nullptr);
    v.Add(b);
    EXPECT_EQ(v.GetCount(), 3);
    EXPECT_EQ(Walk(v), std::vector<Record*>{a});
    // Access by index still reaches b behind the null slot, where the walk stopped after a.
    EXPECT_EQ(v.GetAt(2), b);
    v.RemoveAll();
    // RemoveAll goes by slots and not by the walk, so b is deleted as well.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(v.GetCount(), 0);
    EXPECT_EQ(v.GetFirst(), nullptr);
}

TEST_F(ObjectVectorTest, AddUniqueAndRemoveFirstOccurrence)
{
    CObjectVector<Record> v;
    Record* a = Make("a");
    Record* b = Make("b");
    EXPECT_EQ(v.Add(a), 0);
    EXPECT_EQ(v.Add(b), 1);
    // With true, a pointer already held is not added again, and the index of its existing slot is
    // returned.
    EXPECT_EQ(v.Add(a, true), 0);
    EXPECT_EQ(v.Add(b, true), 1);
    EXPECT_EQ(v.GetCount(), 2);

    EXPECT_EQ(v.Add(a), 2);  // without unique the pointer is held twice
    EXPECT_EQ(v.GetCount(), 3);
    // The slots are a, b, a. Only the first a goes, which leaves b, a, so Find now returns 1 for
    // a.
    EXPECT_TRUE(v.Remove(a));
    EXPECT_EQ(v.GetCount(), 2);
    EXPECT_EQ(v.GetAt(0), b);
    EXPECT_EQ(v.GetAt(1), a);
    EXPECT_EQ(v.Find(a), 1);
    v.Clear();
    EXPECT_TRUE(log.empty());
}

TEST_F(ObjectVectorTest, RemoveKeepsOrderOfTheOthers)
{
    struct Case {
        int removed;
        std::vector<int> remaining;
    };
    // Each row gives the slot to remove and the original indexes left, in order. Removing 1 leaves
    // 0 and 2, so record 2 moves down to index 1.
    const Case cases[] = {{0, {1, 2}}, {1, {0, 2}}, {2, {0, 1}}};
    Record* r[3] = {Make("0"), Make("1"), Make("2")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        CObjectVector<Record> v;
        for (Record* p : r)
            v.Add(p);
        EXPECT_TRUE(v.Remove(r[c.removed]));
        // Each pointer is held once, so a second attempt finds nothing and reports false.
        EXPECT_FALSE(v.Remove(r[c.removed]));
        ASSERT_EQ(v.GetCount(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(v.GetAt(i), r[c.remaining[i]]);
            EXPECT_EQ(v.Find(r[c.remaining[i]]), i);
        }
        EXPECT_EQ(v.Find(r[c.removed]), -1);
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(ObjectVectorTest, GetAtPlacesTheCursor)
{
    Record* a = Make("a");
    Record* b = Make("b");
    Record* c = Make("c");
    CObjectVector<Record> v;
    v.Add(a);
    v.Add(b);
    v.Add(c);

    // GetAt is more than a read: it sets the cursor, and GetNext goes on from that index. Calling
    // it inside a walk redirects the walk.
    EXPECT_EQ(v.GetAt(0), a);
    EXPECT_EQ(v.GetNext(), b);
    EXPECT_EQ(v.GetNext(), c);
    EXPECT_EQ(v.GetNext(), nullptr);
    EXPECT_EQ(v.GetNext(), nullptr);  // stays at the end

    EXPECT_EQ(v.GetAt(2), c);
    EXPECT_EQ(v.GetNext(), nullptr);

    // An index past the end leaves the cursor where it was.
    EXPECT_EQ(v.GetFirst(), a);
    // A failed GetAt has no such effect: the cursor stays on a, and GetNext returns b.
    EXPECT_EQ(v.GetAt(3), nullptr);
    EXPECT_EQ(v.GetAt(1000000), nullptr);
    EXPECT_EQ(v.GetNext(), b);
}

TEST_F(ObjectVectorTest, CursorIsNoneUntilAWalkStartsAndAfterEmptying)
{
    Record* a = Make("a");
    Record* b = Make("b");
    CObjectVector<Record> v;
    v.Add(a);
    v.Add(b);
    EXPECT_EQ(v.GetNext(), nullptr);  // no walk started
    EXPECT_EQ(v.GetFirst(), a);

    v.Clear();
    v.Add(a);
    v.Add(b);
    // The same two pointers are back in the same slots, so a cursor kept from before Clear would
    // have returned b.
    EXPECT_EQ(v.GetNext(), nullptr);  // Clear dropped the cursor
    EXPECT_EQ(v.GetFirst(), a);
    EXPECT_EQ(v.GetNext(), b);

    // GetFirst on an empty vector leaves the old cursor in place.
    CObjectVector<Record> w;
    w.Add(a);
    w.Add(b);
    EXPECT_EQ(w.GetFirst(), a);
    CObjectVector<Record> empty;
    EXPECT_EQ(empty.GetFirst(), nullptr);
    // The call on the other, empty vector did not touch this one's cursor, which still stands on
    // a.
    EXPECT_EQ(w.GetNext(), b);
}

TEST_F(ObjectVectorTest, RemovingDuringWalkNeverReadsPastTheEnd)
{
    Record* a = Make("a");
    Record* b = Make("b");
    CObjectVector<Record> v;
    v.Add(a);
    v.Add(b);
    EXPECT_EQ(v.GetAt(1), b);
    // The cursor was on the last slot, index 1, and now lies beyond the single remaining one.
    // GetNext has to compare it with the current size and not with the size at the start of the
    // walk.
    v.Remove(b);
    EXPECT_EQ(v.GetNext(), nullptr);
    v.Remove(a);
    EXPECT_EQ(v.GetNext(), nullptr);
}

TEST_F(ObjectVectorTest, RemoveAllDeletesInSlotOrderOncePerObject)
{
    CObjectVector<Record> v;
    Record* a = Release(Make("a"));
    Record* b = Release(Make("b"));
    Record* c = Release(Make("c"));
    v.Add(c);
    v.Add(a);
    v.Add(c);  // the same object in two slots is deleted once
    v.Add(b);
    v.RemoveAll();
    // The slots are c, a, c, b; c is deleted at its first slot and skipped at the third.
    EXPECT_EQ(log, (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(v.GetCount(), 0);
    EXPECT_EQ(v.GetNext(), nullptr);
}

TEST_F(ObjectVectorTest, RemoveAllDeletesWhileEverySlotIsStillInPlace)
{
    CObjectVector<Watcher> v;
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i)
        v.Add(new Watcher(&v, &seen));
    // Slots are neither cleared nor removed between deletions, so a destructor can still call
    // GetCount and Find on the vector.
    v.RemoveAll();
    // Each destructor saw all three slots and found itself at its own index.
    EXPECT_EQ(seen, (std::vector<int>{3, 0, 3, 1, 3, 2}));
    EXPECT_EQ(v.GetCount(), 0);
}

TEST_F(ObjectVectorTest, DestructionAndClearLeaveObjectsAlive)
{
    Record* a = Make("a");
    {
        CObjectVector<Record> v;
        v.Add(a);
        // Held twice on purpose: a destructor that deleted its elements would free a two times,
        // and the fixture once more.
        v.Add(a);
    }
    CObjectVector<Record> w;
    w.Add(a);
    w.Clear();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(a->name, "a");
}

TEST_F(ObjectVectorTest, ElementsDeletedThroughTheirOwnDestructor)
{
    CObjectVector<Base> polymorphic;
    polymorphic.Add(new Derived(&log));
    // The vector knows the object only as Base, and the log entry proves that the destructor of
    // Derived was reached.
    polymorphic.RemoveAll();
    EXPECT_EQ(log, (std::vector<std::string>{"derived"}));

    struct Plain {
        int value;
        std::string text;
    };
    CObjectVector<Plain> plain;
    // A text of 100 characters does not fit the inline buffer of common string implementations, so
    // its heap memory is freed only if the destructor of Plain runs.
    plain.Add(new Plain{1, std::string(100, 'x')});  // ASan reports a leak if not freed
    plain.Add(new Plain{2, "y"});
    plain.RemoveAll();
    EXPECT_EQ(plain.GetCount(), 0);
}

TEST_F(ObjectVectorTest, RemoveAllOfVectorsDeletesOnlyTheInnerContainers)
{
    Record* a = Make("a");
    Record* b = Make("b");
    CObjectVector<CObjectVector<Record>> outer;
    auto* first = new CObjectVector<Record>;
    first->Add(a);
    auto* second = new CObjectVector<Record>;
    second->Add(a);
    second->Add(b);
    outer.Add(first);
    outer.Add(second);
    // RemoveAll goes one level deep. The inner vectors are deleted, but their destructors leave
    // the records alone, so a may sit in both.
    outer.RemoveAll();
    EXPECT_EQ(outer.GetCount(), 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(ObjectVectorTest, MoveLeavesTheSourceEmptyAndCopyIsShallow)
{
    Record* a = Make("a");
    Record* b = Make("b");
    CObjectVector<Record> v;
    v.Add(a);
    v.Add(b);
    CObjectVector<Record> copy(v);
    EXPECT_EQ(Walk(copy), (std::vector<Record*>{a, b}));
    // The pointers pass to moved in their order, and the source ends up empty with no cursor. The
    // earlier copy has slots of its own but points to the same records, so only one owner may
    // delete them.
    CObjectVector<Record> moved(std::move(v));
    EXPECT_EQ(Walk(moved), (std::vector<Record*>{a, b}));
    EXPECT_EQ(v.GetCount(), 0);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(v.GetNext(), nullptr);
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace ravelo::test
