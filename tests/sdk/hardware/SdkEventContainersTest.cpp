// The table templates and the hardware manager's event containers, fed with batches that
// records.py packs and sending into a recording sink: batch sequences and their notifications, data
// requests, commits, the current states and the passing container.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "sdk/hardware/EventContainers.h"
#include "sdk/hardware/PassingContainer.h"
#include "sdk/objects/HMLoop.h"
#include "tests/sdk/support/ContainerBatches.h"
#include "tests/sdk/support/EventRecorder.h"
#include "tests/sdk/support/RecordingConnection.h"
#include "tests/sdk/support/WireScript.h"

namespace quelto {
namespace {

using ravelo::test::FromHex;
using ravelo::test::Hex;
using ravelo::test::Ids;
using ravelo::test::Line;
using ravelo::test::PackedBatch;
using ravelo::test::RecordingSink;
using ravelo::test::SdkLines;
using SRecorder = ravelo::test::EventRecorder;

constexpr uint32_t kVersion = 0x1000045;

// The configuration client's loop table as the template makes it.
class CLoopTable final : public CModifyContainer<uint32_t, CHMLoop, CHMModifyLoop> {
public:
    // The first argument is the base message ID. A full list arrives under it, and new, changed
    // and removed batches under base + 1, + 2 and + 3; commits go out under the same IDs.
    CLoopTable() : CModifyContainer(0x30026, "loop") {}
    // Turns each notification into one line, such as "loop 0 r5 [1,2,3]": name, kind, request ID,
    // listed IDs. Kinds 0 to 3 are the full list, new, changed and removed items, and 4 is a
    // clear. The text is made during the call, so later changes of the table cannot alter it.
    void NotifyChanges(uint32_t kind, uint32_t requestId) override
    {
        CCursorVector<CHMLoop> copy = ReportedList(kind);
        lines.push_back(Line("loop", kind, requestId, copy));
    }
    std::vector<std::string> lines;
};

// Items "id" or "id@setup" as records.py's JSON.
std::string Items(const std::vector<std::string>& items, const std::string& extra = "")
{
    // "2@6" becomes {"id":2,"systemsetupid":6}, and a plain "2" gets setup 5. The extra text is
    // pasted into each object behind the setup, so it must begin with its own comma. No items give
    // "[]".
    std::string out;
    for (const std::string& item : items) {
        const auto at = item.find('@');
        const std::string id = item.substr(0, at);
        const std::string setup = at == std::string::npos ? "5" : item.substr(at + 1);
        out += std::string(out.empty() ? "" : ",") + "{\"id\":" + id + ",\"systemsetupid\":" + setup + extra + "}";
    }
    return "[" + out + "]";
}

std::unique_ptr<CMessage> Loops(uint32_t offset, const std::vector<std::string>& items, uint32_t requestId = 0)
{
    return PackedBatch(0x30026 + offset, "loop", kVersion, Items(items), requestId);
}

// One scenario on a fresh table: the notifications it must produce, in order, and the number of
// objects the table holds afterwards.
struct STableCase {
    const char* name;
    std::function<void(CLoopTable&)> run;
    std::vector<std::string> expected;
    uint32_t count;
};

TEST(SdkContainerTemplate, BatchSequencesNotifyByChangeKind)
{
    // Built once and handed to the table again and again. The test does not rewind it in between,
    // so the handler has to find the start of the body itself.
    const auto fifty = [] {
        std::vector<std::string> ids;
        for (int i = 1; i <= 50; ++i)
            ids.push_back(std::to_string(i));
        return Loops(1, ids);
    }();
    const STableCase cases[] = {
        {"two full loads",
         [](CLoopTable& t) {
             // The second full list replaces the first: the table reports a clear with request 0
             // and an empty list before it reports the new items under request 6.
             t.OnFullLoad(*Loops(0, {"1", "2", "3"}, 5));
             t.OnFullLoad(*Loops(0, {"4", "5", "6"}, 6));
         },
         {"loop 0 r5 [1,2,3]", "loop 4 r0 []", "loop 0 r6 [4,5,6]"},
         3},
        {"new batch before the full list that names its ids again",
         [](CLoopTable& t) {
             // With no full list before it, this one does not clear the table. 2 and 7 stay in
             // front, 1 and 3 are appended and the second 3 is ignored, which gives [2,7,1,3].
             // Item 7 survives although the full list does not name it.
             t.OnItemsAdded(*Loops(1, {"2", "7"}));
             t.OnFullLoad(*Loops(0, {"1", "2", "3", "3"}, 4));
             EXPECT_EQ(t.Find(2), t.GetItems().At(0)) << "the held object took the list's state";
         },
         {"loop 1 r0 [2,7]", "loop 0 r4 [2,7,1,3]"},
         4},
        {"clear never loaded", [](CLoopTable& t) { t.Clear(false); }, {}, 0},
        {"clear loaded empty",
         [](CLoopTable& t) {
             // An empty full list still counts as loaded, so the first clear is reported. The
             // second finds nothing loaded and stays silent.
             t.OnFullLoad(*Loops(0, {}));
             t.Clear(false);
             t.Clear(false);
         },
         {"loop 0 r0 []", "loop 4 r0 []"},
         0},
        {"caching off passes batches through",
         [](CLoopTable& t) {
             // The second option is the one that keeps items. Without it full and changed batches
             // are still reported, but nothing is held, and the removed batch gives no
             // notification.
             t.SetOptions(true, false, 0xFFFFFFFF);
             t.OnFullLoad(*Loops(0, {"1", "2", "3", "4", "5"}, 2));
             t.OnItemsRemoved(*Loops(3, {"1"}));
             t.OnItemsChanged(*Loops(2, {"9"}, 4));
         },
         {"loop 0 r2 [1,2,3,4,5]", "loop 2 r4 [9]"},
         0},
        {"changed and removed need a held object",
         [](CLoopTable& t) {
             t.OnFullLoad(*Loops(0, {"1", "2"}));
             // 8 is not held, so only 2 is reported. The last batch of this case names nothing but
             // 8 and produces no notification at all, which is why no line has r5.
             t.OnItemsChanged(*Loops(2, {"2", "8"}, 3));
             t.OnItemsRemoved(*Loops(3, {"8", "1"}, 4));
             t.OnItemsRemoved(*Loops(3, {"8"}, 5));
         },
         {"loop 0 r0 [1,2]", "loop 2 r3 [2]", "loop 3 r4 [1]"},
         1},
        {"a new batch with a held id brings the held object to its state; its deletion leaves none",
         [](CLoopTable& t) {
             t.OnFullLoad(*Loops(0, {"1", "2"}));
             // Pointers handed out by Find must survive an added batch that names the same ID: the
             // object is updated in place and not replaced by a new one.
             CHMLoop* first = t.Find(1);
             t.OnItemsAdded(*Loops(1, {"1", "3", "3"}, 2));
             EXPECT_EQ(t.Find(1), first);
             // The batch before named 3 twice but the table took it once, so one removal is
             // enough. Item 2 is left and becomes the head.
             t.OnItemsRemoved(*Loops(3, {"1", "3"}, 3));
             EXPECT_EQ(t.Find(1), nullptr);
             EXPECT_EQ(t.GetHead(), t.Find(2));
         },
         {"loop 0 r0 [1,2]", "loop 1 r2 [1,3]", "loop 3 r3 [1,3]"},
         1},
        {"many new batches of the same ids hold each once",
         [&](CLoopTable& t) {
             for (int i = 0; i < 40; ++i)
                 t.OnItemsAdded(*fifty);
         },
         std::vector<std::string>(40, "loop 1 r0 " + Ids(*[] {
                                          // Both vectors are static because Ids reads the list
                                          // through the returned pointer after this lambda has
                                          // ended. The vector of unique pointers owns the objects
                                          // and the cursor vector only lists them; the IsEmpty
                                          // check keeps a second evaluation from filling them
                                          // twice.
                                          static CCursorVector<CHMLoop> v;
                                          static std::vector<std::unique_ptr<CHMLoop>> own;
                                          if (v.IsEmpty())
                                              for (uint32_t i = 1; i <= 50; ++i) {
                                                  own.push_back(std::make_unique<CHMLoop>(5, i));
                                                  v.Push(own.back().get());
                                              }
                                          return &v;
                                      }())),
         50},
        {"an item limit drops the oldest limit / 50 + 1",
         [&](CLoopTable& t) {
             // Reaching the limit is enough to trigger the drop. With 50 held and a limit of 50,
             // 50 / 50 + 1 = 2 objects go, the oldest ones 1 and 2, and 48 remain. The whole batch
             // is reported first, then the dropped objects as removed with request 0.
             t.SetItemLimit(50);
             t.OnItemsAdded(*fifty);
         },
         {"loop 1 r0 " + std::string("[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,"
                                     "30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50]"),
          "loop 3 r0 [1,2]"},
         48},
    };
    for (const STableCase& c : cases) {
        CLoopTable table;
        c.run(table);
        EXPECT_EQ(table.lines, c.expected) << c.name;
        EXPECT_EQ(table.GetCount(), c.count) << c.name;
    }
}

TEST(SdkContainerTemplate, ReplaysTheWholeTableOnlyAfterAFullList)
{
    CLoopTable table;
    std::vector<std::string> replayed;
    const auto replay = [&] { table.ReplayTo([&](CCursorVector<CHMLoop>& list) { replayed.push_back(Ids(list)); }); };
    // Nothing has been loaded yet, so the callback is not called and adds no empty entry to the
    // list.
    replay();
    table.OnFullLoad(*Loops(0, {"1", "2"}, 9));
    table.OnItemsAdded(*Loops(1, {"3"}, 10));
    replay();
    // One call delivers the table as a single list, with the later added item 3 behind the full
    // list's 1 and 2.
    EXPECT_EQ(replayed, (std::vector<std::string>{"[1,2,3]"}));
    // The element walk ends in null and stays there.
    EXPECT_EQ(table.GetHead()->m_block.id, 1u);
    table.GetNext();
    table.GetNext();
    EXPECT_EQ(table.GetNext(), nullptr);
    EXPECT_EQ(table.GetNext(), nullptr);
}

TEST(SdkContainerTemplate, BatchThatDoesNotHoldItsItemsIsDropped)
{
    CLoopTable table;
    table.OnFullLoad(*Loops(0, {"1"}));
    // The first word of the body is the item count, directly behind the header, so it can be
    // falsified in place.
    auto added = Loops(1, {"2", "3"});
    // The count says three, the body holds two.
    added->SetWord32(CTTBuffer::kHeaderLength, 3);
    // The batch is refused as a whole. Items 2 and 3 are readable, yet neither is kept or
    // reported, so a table never shows part of a batch.
    const std::string lines = SdkLines([&] { table.OnItemsAdded(*added); });
    EXPECT_NE(lines.find("[SDK] The loop batch 0x30027 does not hold its 3 items"), std::string::npos) << lines;
    // Cut inside the second item.
    auto cut = Loops(1, {"4", "5"});
    // The word at byte 8 of the header is the body length. Three bytes less cut into item 5; item
    // 4 is still complete but must not be taken either.
    cut->SetWord32(8, cut->GetBodyLength() - 3);
    SdkLines([&] { table.OnItemsAdded(*cut); });
    EXPECT_EQ(table.lines, (std::vector<std::string>{"loop 0 r0 [1]"}));
    EXPECT_EQ(table.GetCount(), 1u);
}

TEST(SdkContainerTemplate, CommitSendsOneMessagePerPendingList)
{
    RecordingSink sink;
    CLoopTable table;
    table.SetConnection(&sink, 0x44, 0, kVersion);
    table.SubscribeData(true, true, 5);
    table.OnFullLoad(*Loops(0, {"1", "2"}));
    // Subscribing has sent a data request. It is dropped here so that the sink holds nothing but
    // commits from now on.
    sink.sent.clear();
    // With no edits pending a commit succeeds and sends nothing.
    EXPECT_TRUE(table.Commit(3, true));
    EXPECT_TRUE(sink.sent.empty());

    table.Insert(5, 10, false)->GetObject().m_block.order = 1;
    table.Insert(5, 11, true);
    // 11 is taken by an insert that is still pending, not by a held loop. The ID check therefore
    // covers the edits as well as the table, and a refusal returns null and is logged.
    EXPECT_EQ(SdkLines([&] { EXPECT_EQ(table.Insert(5, 11, true), nullptr); }),
              "[SDK] The loop ID '11' is already in use.\n");
    ASSERT_TRUE(table.Delete(2));
    EXPECT_TRUE(table.Commit(7, true));
    // New and removed items have a message each, with 2 and 1 entries. The list of changes is
    // empty and gets none.
    ASSERT_EQ(sink.sent.size(), 2u);
    EXPECT_EQ(sink.sent[0]->GetId(), 0x30027u);
    EXPECT_EQ(sink.sent[1]->GetId(), 0x30029u);
    EXPECT_EQ(sink.sent[0]->Word32(CTTBuffer::kHeaderLength), 2u);
    EXPECT_EQ(sink.sent[1]->Word32(CTTBuffer::kHeaderLength), 1u);
    for (const auto& message : sink.sent) {
        EXPECT_EQ(message->GetRequestId(), 7u);
        // The final mark follows the second argument of Commit; the test below passes false and
        // expects it unset.
        EXPECT_TRUE(message->IsFinal());
        EXPECT_EQ(message->GetDestinationModule(), 3u);
        EXPECT_EQ(message->GetDestinationAddress(), 0x44u);
        EXPECT_EQ(message->GetVersion(), kVersion);
    }
    EXPECT_TRUE(table.GetModifyVector().IsEmpty());
}

// Mended: without a sender the edits stay for a later commit and the commit says it failed.
TEST(SdkContainerTemplate, CommitWithoutSenderKeepsTheEdits)
{
    // No SetConnection call, so the table has no sink to send into.
    CLoopTable table;
    table.Insert(5, 10, false);
    bool sent = true;
    const std::string lines = SdkLines([&] { sent = table.Commit(1, false); });
    EXPECT_FALSE(sent);
    EXPECT_EQ(lines.rfind("[SDK] ", 0), 0u) << lines;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1);
    EXPECT_EQ(table.GetModifyVector().m_new.GetCount(), 1u);
    // Clearing the table, setup and all, leaves the edits alone.
    table.Clear(true);
    EXPECT_EQ(table.GetModifyVector().m_new.GetCount(), 1u);
    RecordingSink sink;
    table.SetConnection(&sink, 0, 0, kVersion);
    // The edit made before the failed commit goes out now, under the request ID of this commit and
    // not of the first.
    EXPECT_TRUE(table.Commit(2, false));
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_FALSE(sink.sent[0]->IsFinal());
    EXPECT_EQ(sink.sent[0]->GetRequestId(), 2u);
    table.Insert(5, 12, false);
    table.ClearModify();
    EXPECT_TRUE(table.GetModifyVector().IsEmpty());
}

TEST(SdkDataRequest, LoopRequestForSetupFiveIsThirtyThreeBytes)
{
    RecordingSink sink;
    CLoopTable table;
    table.SetConnection(&sink, 0xFFFFFFFF, 0, 0x1000042);
    // The result says whether a message was sent. The repeated call finds the same subscription in
    // place, returns false and sends nothing.
    EXPECT_TRUE(table.SubscribeData(true, true, 5));
    EXPECT_FALSE(table.SubscribeData(true, true, 5));
    ASSERT_EQ(sink.sent.size(), 1u);
    CMessage& request = *sink.sent[0];
    // 4 bytes setup, 8 from, 8 to, 4 item limit, 1 on byte, then two 4-byte counts for named
    // values and blobs: 33 in all. Without a window both times are the largest 64-bit value, and
    // without a limit that field is 0xFFFFFFFF.
    EXPECT_EQ(Hex(ravelo::test::BodyBytes(request)),
              "05000000ffffffffffffff7fffffffffffffff7fffffffff010000000000000000");
    EXPECT_EQ(request.GetId(), 0x30026u);
    EXPECT_EQ(request.GetRequestId(), 0u);
    EXPECT_EQ(request.GetContextId(), 0u);
    EXPECT_EQ(request.GetDestinationModule(), 3u);
    EXPECT_EQ(request.GetVersion(), 0x1000042u);

    // A stop sends the same body with the on byte 0 and empties the table at once.
    table.OnFullLoad(*Loops(0, {"1"}));
    EXPECT_TRUE(table.SubscribeData(false, true, 5));
    ASSERT_EQ(sink.sent.size(), 2u);
    // The on byte follows setup, both times and limit: 4 + 8 + 8 + 4 = 24.
    EXPECT_EQ(sink.sent[1]->GetBody()[24], 0);
    EXPECT_EQ(sink.sent[1]->GetBodyLength(), 33u);
    EXPECT_EQ(table.GetCount(), 0u);
    EXPECT_EQ(table.lines.back(), "loop 4 r0 []");
    EXPECT_EQ(table.GetSetupId(), kNoSetup);
}

TEST(SdkDataRequest, WaitsForSetupSenderAndReadiness)
{
    RecordingSink sink;
    CLoopTable table;
    EXPECT_FALSE(table.SubscribeData(true, true, 5));  // no sender yet
    table.SetConnection(&sink, 0, 0, kVersion);
    // A sender is there now, but the setup is unknown, and in the next call the readiness flag is
    // off. Both calls return false, yet the wish is remembered for the call that can fulfil it.
    EXPECT_FALSE(table.SubscribeData(true, true, kNoSetup));
    EXPECT_FALSE(table.SubscribeData(true, false, 5));
    EXPECT_TRUE(sink.sent.empty());
    EXPECT_TRUE(table.IsWanted());
    // The setup answer sends it, once.
    EXPECT_TRUE(table.SubscribeData(true, true, 5));
    EXPECT_FALSE(table.SubscribeData(true, true, 5));
    EXPECT_EQ(sink.sent.size(), 1u);
    // A reconnection forgets the subscription but not the wish: the next pass asks again.
    table.Clear(true);
    EXPECT_TRUE(table.IsWanted());
    EXPECT_FALSE(table.IsSubscribed());
    EXPECT_TRUE(table.SubscribeData(table.IsWanted(), true, 6));
    ASSERT_EQ(sink.sent.size(), 2u);
    EXPECT_EQ(sink.sent[1]->Word32(CTTBuffer::kHeaderLength), 6u);
    // Stopping a pending request sends nothing and keeps it from being asked later.
    CLoopTable pending;
    pending.SetConnection(&sink, 0, 0, kVersion);
    pending.SubscribeData(true, true, kNoSetup);
    // False here means that nothing had to be sent: no request had gone out, so there is nothing
    // to stop. The wish is withdrawn all the same.
    EXPECT_FALSE(pending.SubscribeData(false, true, kNoSetup));
    EXPECT_FALSE(pending.IsWanted());
    EXPECT_EQ(sink.sent.size(), 2u);
}

TEST(SdkDataRequest, EventRequestCarriesWindowLimitAndParameters)
{
    RecordingSink sink;
    SRecorder owner;
    CPassingContainer passings(&owner);
    passings.SetConnection(&sink, 0x10, 0x77, kVersion);
    CParameters parameters;
    parameters.SetUInt("transponderid", 1234);
    passings.SetRequestWindow(1000, 2000, parameters);
    passings.SetOptions(true, true, 50);
    EXPECT_TRUE(passings.SubscribeData(true, true, 5));
    ASSERT_EQ(sink.sent.size(), 1u);
    const std::string body = ravelo::test::BodyBytes(*sink.sent[0]);
    // Setup 5, from 1000 (0x03E8), to 2000 (0x07D0), limit 50 (0x32) and the on byte,
    // little-endian. The limit is the third value given to SetOptions.
    EXPECT_EQ(Hex(body.substr(0, 25)),
              "05000000e803000000000000d00700000000000032000000"
              "01");
    // One named value, no blobs.
    EXPECT_EQ(Hex(body.substr(25)),
              "01000000"
              "0d000000" +
                  Hex(std::string("transponderid")) + "04000000" + Hex(std::string("1234")) + "00000000");
    EXPECT_EQ(sink.sent[0]->GetContextId(), 0x77u);
    EXPECT_EQ(sink.sent[0]->GetId(), 0x30032u);
}

// -- the event containers ----------------------------------------------------------------------

std::unique_ptr<CMessage> Events(uint32_t id, const char* kind, const std::string& items, uint32_t requestId = 0,
                                 uint32_t version = kVersion)
{
    // Takes the complete message ID, unlike Loops, because each container here has its own range.
    // The kind names the record layout that records.py packs, so it must fit the ID.
    return PackedBatch(id, kind, version, items, requestId);
}

TEST(SdkEventContainers, BatchesFollowTheirConfiguration)
{
    struct SCase {
        const char* name;
        std::function<void(SRecorder&)> run;
        std::vector<std::string> expected;
    };
    const SCase cases[] = {
        {"second full load",
         [](SRecorder& o) {
             CPassingContainer c(&o);
             c.HandleBatch(*Events(0x30032, "passing", Items({"1", "2"}), 4));
             // As in the table template, a second full list first reports the clear with request 0
             // and an empty list.
             c.HandleBatch(*Events(0x30032, "passing", Items({"3"}), 5));
         },
         {"passing 0 r4 [1,2]", "passing 4 r0 []", "passing 0 r5 [3]"}},
        {"clear reports once",
         [](SRecorder& o) {
             CManualEventContainer c(&o);
             c.HandleBatch(*Events(0x3002E, "manualevent", Items({"1"})));
             c.Clear(false);
             c.Clear(false);
         },
         {"manual 0 r0 [1]", "manual 4 r0 []"}},
        {"kept without index ignores changes",
         [](SRecorder& o) {
             CPassingTriggerContainer c(&o);
             // Index off, keeping on: without the index a changed or removed item cannot be
             // matched to a held one. Both batches pass without a notification and the two objects
             // stay.
             c.SetOptions(false, true, 0xFFFFFFFF);
             c.HandleBatch(*Events(0x30108, "passingtrigger", Items({"1", "2"})));
             c.HandleBatch(*Events(0x3010A, "passingtrigger", Items({"1"})));
             c.HandleBatch(*Events(0x3010B, "passingtrigger", Items({"2"})));
             EXPECT_EQ(c.GetCount(), 2u);
         },
         {"passingtrigger 0 r0 [1,2]"}},
        {"keeping nothing reports and deletes",
         [](SRecorder& o) {
             CManualEventContainer c(&o);
             // Index on, keeping off: the added batch is reported in full and then let go. The
             // removed batch finds no held object and reports nothing.
             c.SetOptions(true, false, 0xFFFFFFFF);
             c.HandleBatch(*Events(0x3002F, "manualevent", Items({"1", "2", "3"}), 8));
             c.HandleBatch(*Events(0x30031, "manualevent", Items({"1"})));
             EXPECT_EQ(c.GetCount(), 0u);
         },
         {"manual 1 r8 [1,2,3]"}},
        {"an added id already indexed replaces the held passing in place",
         [](SRecorder& o) {
             CPassingContainer c(&o);
             c.HandleBatch(*Events(0x30032, "passing", Items({"1"})));
             // The extra JSON gives the second record a loop ID, so the check on Find shows that
             // the new content arrived. The list still has one entry, and the batch is reported as
             // added.
             c.HandleBatch(*Events(0x30033, "passing", Items({"1"}, ",\"loopid\":9")));
             EXPECT_EQ(c.GetCount(), 1u);
             EXPECT_EQ(c.Find(1)->m_block.loopid, 9u);
             EXPECT_EQ(c.GetHead(), c.Find(1));
         },
         {"passing 0 r0 [1]", "passing 1 r0 [1]"}},
        {"late observer gets the table",
         [](SRecorder& o) {
             // The container reports to early, while o is the late observer. Its first replay
             // comes before any data and writes nothing; the second delivers the table as a full
             // list with request 0, not with the 3 of the original load.
             SRecorder early;
             CPassingContainer c(&early);
             c.ReplayTo(o);
             c.HandleBatch(*Events(0x30032, "passing", Items({"1", "2"}), 3));
             c.ReplayTo(o);
         },
         {"passing 0 r0 [1,2]"}},
        {"request results",
         [](SRecorder& o) {
             CDeviceStatusContainer c(&o);
             // Answers to a one-time request are handed to the owner and do not enter the table,
             // so the count stays 0.
             c.OnRequestItems(*Events(0x3006D, "devicestatus", Items({"4@9", "5@9"}), 12));
             auto end = std::make_unique<CMessage>(0x3006C, 3, 0, kVersion);
             end->SetRequestId(12);
             // These two words reach the owner behind the request ID: "device end r12 7 8".
             end->Write(uint32_t{7}).Write(uint32_t{8});
             c.OnRequestEnd(*end);
             EXPECT_EQ(c.GetCount(), 0u);
         },
         {"device items 0 r12 [4,5]", "device end r12 7 8"}},
    };
    for (const SCase& c : cases) {
        SRecorder owner;
        SdkLines([&] { c.run(owner); });
        EXPECT_EQ(owner.lines, c.expected) << c.name;
    }
}

TEST(SdkEventContainers, SetupFilterKeepsTheSubscribedSetup)
{
    SRecorder owner;
    CPassingContainer passings(&owner);
    EXPECT_FALSE(passings.SubscribeData(true, true, 5));  // no sender: the filter is set all the same
    const std::string lines = SdkLines([&] {
        // The filter works before the items are counted and listed: item 2 belongs to setup 6, so
        // the log speaks of 2 items and the notification lists 1 and 3.
        passings.HandleBatch(*Events(0x30032, "passing", Items({"1", "2@6", "3"})));
    });
    EXPECT_NE(lines.find("[SDK] All data (  2 items, 'passing') has been received.\n"), std::string::npos) << lines;
    EXPECT_EQ(owner.lines, (std::vector<std::string>{"passing 0 r0 [1,3]"}));
    EXPECT_EQ(passings.Find(2), nullptr);
}

TEST(SdkEventContainers, ManualEventCommitSendsOneMessage)
{
    RecordingSink sink;
    SRecorder owner;
    CManualEventContainer events(&owner);
    events.SetConnection(&sink, 0, 0x21, kVersion);
    // Both inserts pass kNoSetup as their second argument, and neither is refused as a repeat: the
    // commit below counts two entries.
    events.Insert(5, kNoSetup, false);
    events.Insert(5, kNoSetup, false);
    EXPECT_TRUE(events.Commit(9, true));
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(sink.sent[0]->GetId(), 0x3002Fu);
    EXPECT_EQ(sink.sent[0]->GetRequestId(), 9u);
    EXPECT_EQ(sink.sent[0]->GetContextId(), 0x21u);
    EXPECT_TRUE(sink.sent[0]->IsFinal());
    EXPECT_EQ(sink.sent[0]->Word32(CTTBuffer::kHeaderLength), 2u);
    EXPECT_TRUE(events.GetModifyVector().IsEmpty());
    // A change handle needs the kind requested, loaded and kept.
    const std::string lines = SdkLines([&] { EXPECT_EQ(events.Update(1), nullptr); });
    EXPECT_EQ(lines, "[SDK] The manual-event data is not requested.\n");
}

TEST(SdkEventContainers, CANBoxDiagnosticsIsOneRecord)
{
    SRecorder owner;
    CCANMessageContainer can(&owner);
    // The first message makes the record and is reported as kind 1, the second overwrites it and
    // is reported as kind 2.
    for (const uint8_t first : {7, 8}) {
        CMessage message(CCANMessageContainer::kBoxDiagnosticsId, 3, 0, kVersion);
        std::vector<uint8_t> block(CCANMessageBoxDiagnostics::kBlockSize, 0);
        block[0] = first;
        message.WriteBlock(block.data(), block.size());
        can.OnBoxDiagnostics(message);
    }
    // Four bytes are less than a block. The message is dropped without a notification, and the
    // record keeps the 8 from before.
    CMessage shortMessage(CCANMessageContainer::kBoxDiagnosticsId, 3, 0, kVersion);
    shortMessage.Write(uint32_t{1});
    SdkLines([&] { can.OnBoxDiagnostics(shortMessage); });
    EXPECT_EQ(owner.lines, (std::vector<std::string>{"box 1 7", "box 2 8"}));
    EXPECT_EQ(can.GetBoxDiagnostics()->m_block[0], 8);
}

// -- current states ---------------------------------------------------------------------------

TEST(SdkCurrentState, NewestReportPerKey)
{
    SRecorder owner;
    CDeviceStatusContainer devices(&owner);
    // The batch is walked from its end: 3 with time 20 makes the record, 2 with time 30 replaces
    // it, and 1 with time 10 is older and changes nothing. The list notification comes after those
    // of the records.
    devices.HandleBatch(*Events(0x30120, "devicestatus",
                                "[{\"id\":1,\"deviceid\":7,\"utctime\":10},{\"id\":2,\"deviceid\":7,\"utctime\":30},"
                                "{\"id\":3,\"deviceid\":7,\"utctime\":20}]"));
    EXPECT_EQ(owner.Take(), (std::vector<std::string>{"current 1 3", "current 2 2", "device 0 r0 [1,2,3]"}));
    EXPECT_EQ(devices.FindCurrent(7)->m_block.utctime, 30);
    EXPECT_EQ(devices.FindCurrent(8), nullptr);

    // Equal times: the record ends with the first of the batch, reported twice.
    CLoopStatusContainer loops(&owner);
    // Walked from the end, 2 makes the record. 1 is not older, so it overwrites it: a report
    // replaces the record when its time is equal or later.
    loops.HandleBatch(*Events(0x30017, "loopstatus",
                              "[{\"id\":1,\"loopid\":4,\"utctime\":5},{\"id\":2,\"loopid\":4,\"utctime\":5}]"));
    EXPECT_EQ(owner.Take(), (std::vector<std::string>{"current 1 2", "current 2 1", "loopstatus 1 r0 [1,2]"}));
    EXPECT_EQ(loops.FindCurrent(4)->m_block.id, 1u);

    // Transponder status: a record made by a full load is kind 0, by an added batch kind 1.
    CTransponderStatusContainer transponders(&owner);
    // The device status above reports a new record as kind 1 even from a full load; here the kind
    // follows the batch.
    transponders.HandleBatch(*Events(0x30046, "transponderstatus", "[{\"id\":1,\"transponderid\":70,\"utctime\":1}]"));
    transponders.HandleBatch(*Events(0x30047, "transponderstatus", "[{\"id\":2,\"transponderid\":71,\"utctime\":1}]"));
    EXPECT_EQ(owner.Take(),
              (std::vector<std::string>{"current 0 1", "transponder 0 r0 [1]", "current 1 2", "transponder 1 r0 [2]"}));
    // A clear reports the record notification first, then the list, and empties the state.
    transponders.Clear(false);
    EXPECT_EQ(owner.Take(), (std::vector<std::string>{"current 4 null", "transponder 4 r0 []"}));
    EXPECT_EQ(transponders.GetCurrentCount(), 0u);
}

TEST(SdkCurrentState, DriverInfoKeepsTheOpenAssignment)
{
    SRecorder owner;
    CDriverInfoContainer drivers(&owner);
    // kOpenTime as the end time marks an assignment that has not ended. The record is kept per
    // transponder, here 70.
    const std::string open = std::to_string(kOpenTime);
    drivers.HandleBatch(
        *Events(0x3001A, "driverinfo", "[{\"id\":1,\"transponderid\":70,\"utcendtime\":" + open + "}]"));
    // Another assignment's end leaves the record; its own end removes it.
    drivers.HandleBatch(*Events(0x3001B, "driverinfo", "[{\"id\":2,\"transponderid\":70,\"utcendtime\":100}]"));
    EXPECT_NE(drivers.FindCurrent(70), nullptr);
    // A removed batch carrying an open assignment updates the record.
    drivers.HandleBatch(
        *Events(0x3001D, "driverinfo", "[{\"id\":1,\"transponderid\":70,\"utcendtime\":" + open + "}]"));
    // Now the ID matches the record as well, so it is removed and reported as kind 3 before the
    // list itself.
    drivers.HandleBatch(*Events(0x3001B, "driverinfo", "[{\"id\":1,\"transponderid\":70,\"utcendtime\":100}]"));
    EXPECT_EQ(drivers.FindCurrent(70), nullptr);
    EXPECT_EQ(owner.Take(),
              (std::vector<std::string>{"current 1 1", "driver 0 r0 [1]", "driver 1 r0 [2]", "current 2 1",
                                        "driver 3 r0 [1]", "current 3 1", "driver 1 r0 [1]"}));
}

TEST(SdkCurrentState, SubscribeCurrentSendsOnChangeOnly)
{
    RecordingSink sink;
    SRecorder owner;
    CIOStatusContainer io(&owner);
    CDeviceStatusContainer devices(&owner);
    io.SetConnection(&sink, 0, 0, kVersion);
    devices.SetConnection(&sink, 0, 0, kVersion);
    // Without a setup nothing is sent, but the wish is noted, just as SubscribeData does it.
    EXPECT_FALSE(io.SubscribeCurrent(true, true, kNoSetup));
    EXPECT_TRUE(io.IsCurrentWanted());
    EXPECT_TRUE(io.SubscribeCurrent(true, true, 7));
    EXPECT_FALSE(io.SubscribeCurrent(true, true, 7));
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(sink.sent[0]->GetId(), 0x30063u);
    EXPECT_EQ(sink.sent[0]->Word32(CTTBuffer::kHeaderLength), 7u);
    EXPECT_EQ(io.GetSetupId(), kNoSetup);  // not kept
    // The reply is a full load under the same id.
    io.HandleBatch(*Events(0x30063, "iostatus", "[{\"id\":1,\"ioterminalid\":3,\"utctime\":1}]"));
    devices.SubscribeCurrent(true, true, 7);
    devices.HandleBatch(*Events(0x30124, "devicestatus", "[{\"id\":1,\"deviceid\":9,\"utctime\":1}]"));
    // Throws away the notifications of the two loads, so that the next Take shows only what
    // switching off causes.
    owner.Take();
    // Off: the I/O status empties, the device status keeps its records.
    EXPECT_TRUE(io.SubscribeCurrent(false, true, 7));
    EXPECT_TRUE(devices.SubscribeCurrent(false, true, 7));
    EXPECT_EQ(owner.Take(), (std::vector<std::string>{"current 4 null", "io 4 r0 []"}));
    EXPECT_EQ(io.FindCurrent(3), nullptr);
    EXPECT_NE(devices.FindCurrent(9), nullptr);
    // The last message is the device status stop. It was sent with the on byte 0 although its
    // container kept the records.
    EXPECT_EQ(sink.sent.back()->GetBody()[24], 0);
}

TEST(SdkCurrentState, LoopTriggersWalkLoopThenTrigger)
{
    SRecorder owner;
    CLoopTriggerContainer triggers(&owner);
    triggers.HandleBatch(*Events(
        0x3002A, "looptrigger",
        "[{\"id\":1,\"loopid\":2,\"triggerid\":5,\"utctime\":1},{\"id\":2,\"loopid\":1,\"triggerid\":5,\"utctime\":1},"
        "{\"id\":3,\"loopid\":1,\"triggerid\":3,\"utctime\":1},{\"id\":4,\"loopid\":2,\"triggerid\":3,\"utctime\":1}"
        "]"));
    // A later report for loop 1, trigger 3 takes over the existing record and adds none. The walk
    // therefore still has four steps, and the record now shows ID 5.
    triggers.HandleBatch(*Events(0x3002B, "looptrigger", "[{\"id\":5,\"loopid\":1,\"triggerid\":3,\"utctime\":9}]"));
    std::vector<uint32_t> walk;
    for (CHMLoopTrigger* t = triggers.GetCurrentHead(CLoopTriggerContainer::kAllLoops); t != nullptr;
         t = triggers.GetCurrentNext(CLoopTriggerContainer::kAllLoops))
        walk.push_back(t->m_block.loopid * 10 + t->m_block.triggerid);
    // Each number is loop * 10 + trigger, so 13 is loop 1, trigger 3. The walk is sorted by loop
    // and then by trigger, whatever the order of the batch.
    EXPECT_EQ(walk, (std::vector<uint32_t>{13, 15, 23, 25}));
    EXPECT_EQ(triggers.GetCurrentNext(CLoopTriggerContainer::kAllLoops), nullptr);
    EXPECT_EQ(triggers.GetCurrentNext(CLoopTriggerContainer::kAllLoops), nullptr);
    // Loop 1's list in the order its records were made (the batch is walked backwards), once each.
    CCursorVector<CHMLoopTrigger>* loop1 = triggers.FindByLoop(1);
    ASSERT_NE(loop1, nullptr);
    // From the back the batch gives 3 (trigger 3) and then 2 (trigger 5) for loop 1. The update by
    // 5 changed the first of them and did not enter it again.
    EXPECT_EQ(loop1->GetCount(), 2u);
    EXPECT_EQ(triggers.GetCurrentHead(1)->m_block.id, 5u);
    EXPECT_EQ(triggers.GetCurrentNext(1)->m_block.triggerid, 5u);
    EXPECT_EQ(triggers.GetCurrentNext(1), nullptr);
    // No trigger has been reported for loop 3, and asking for it gives null, not an empty list.
    EXPECT_EQ(triggers.FindByLoop(3), nullptr);
}

// n loop triggers of setup 5 as the appliance writes them at 0x1000045, trigger i on loop i % loops.
std::unique_ptr<CMessage> TriggerBatch(uint32_t n, uint32_t loops)
{
    auto message = std::make_unique<CMessage>(0x3002A, 3, 0, 0x1000045);
    message->Write(n);
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t block[40] = {};
        // With loops = 1 all triggers fall on loop 1; with loops = n each has a loop of its own.
        // The trigger number i differs in every item, so n items make n records.
        const uint32_t words[4] = {1 + i, 5, i, 1 + i % loops};  // id, setup, trigger, loop at byte 16
        std::memcpy(block + 16, words, sizeof words);
        // Setup and ID stand in front of the block and again inside it, and the two places must
        // agree.
        message->Write(uint32_t{5}).Write(1 + i).WriteBlock(block, sizeof block);
    }
    message->Rewind();
    return message;
}

// Triggers of one loop cost what as many spread over loops cost: a loop's list takes a record
// when it is made, without a look through the list.
TEST(SdkCurrentState, TriggersOfOneLoopCostWhatTheyCostOverManyLoops)
{
    constexpr uint32_t kCount = 100000;
    auto load = [&](uint32_t loops) {
        // Built outside the measured function, so packing the batch is not part of the time. The
        // same message serves all runs.
        const std::unique_ptr<CMessage> batch = TriggerBatch(kCount, loops);
        return ravelo::test::BestSeconds([&] {
            ravelo::test::EventRecorder owner;
            CLoopTriggerContainer triggers(&owner);
            // Neither index nor list is kept, which leaves the current states as the work that is
            // measured.
            triggers.SetOptions(false, false, 0);
            triggers.HandleBatch(*batch);
            ASSERT_EQ(triggers.GetCurrentCount(), kCount);
            // Loop 1 exists in both set-ups: it has 100000 records in the first and exactly one in
            // the second.
            ASSERT_EQ(triggers.FindByLoop(1)->GetCount(), kCount / loops);
        });
    };
    const double oneLoop = load(1);
    const double manyLoops = load(kCount);
    std::printf("%u triggers: one loop %.3f s, one loop each %.3f s, ratio %.2f\n", kCount, oneLoop, manyLoops,
                oneLoop / manyLoops);
    // A look through the list for each record would cost some 50000 steps on average with one
    // loop, far beyond a factor of 3. The margin is there for noise.
    EXPECT_LT(oneLoop, 3 * manyLoops);
}

// Mended: a gone device takes every one of its terminals' states with it.
TEST(SdkCurrentState, RemoveCurrentTakesEveryRecordOfTheDevice)
{
    SRecorder owner;
    CIOStatusContainer io(&owner);
    // The state is kept per terminal, so device 9 has two records here, for terminals 4 and 2, and
    // device 8 has one.
    io.HandleBatch(*Events(0x3000E, "iostatus",
                           "[{\"id\":1,\"deviceid\":9,\"ioterminalid\":4,\"utctime\":1},{\"id\":2,\"deviceid\":9,"
                           "\"ioterminalid\":2,\"utctime\":1},"
                           "{\"id\":3,\"deviceid\":8,\"ioterminalid\":3,\"utctime\":1}]"));
    owner.Take();
    io.RemoveCurrent(9);
    EXPECT_EQ(owner.Take(), (std::vector<std::string>{"current 3 2", "current 3 1"}));
    EXPECT_EQ(io.GetCurrentCount(), 1u);
    EXPECT_NE(io.FindCurrent(3), nullptr);
    // Nothing of device 9 is left, so a repeated removal is silent.
    io.RemoveCurrent(9);
    EXPECT_TRUE(owner.lines.empty());

    CDeviceStatusContainer devices(&owner);
    // Device IDs may be negative, and a record with such an ID must be found for removal like
    // others.
    devices.HandleBatch(*Events(0x30121, "devicestatus", "[{\"id\":1,\"deviceid\":-5,\"utctime\":1}]"));
    owner.Take();
    devices.RemoveCurrent(-5);
    EXPECT_EQ(owner.Take(), (std::vector<std::string>{"current 3 1"}));
}

// -- passings ---------------------------------------------------------------------------------

std::unique_ptr<CMessage> PassingInfo(uint32_t recordId)
{
    auto message = std::make_unique<CMessage>(0x3005B, 3, 0, kVersion);
    // These two words are the key, low word first: 0x11 and 0x22 read back as 0x0000002200000011.
    // The record ID that follows is what FindPassingInfo searches by.
    message->Write(uint32_t{0x11}).Write(uint32_t{0x22});
    message->Write(recordId).Write(uint32_t{1}).Write(uint8_t{2}).Write(int64_t{3});
    const std::vector<uint8_t> area(CPassingInfo::kAreaSize, 0x5A);
    message->WriteBlock(area.data(), area.size());
    message->Rewind();
    return message;
}

TEST(SdkPassingContainer, PassingInfoAndRequestResults)
{
    RecordingSink sink;
    SRecorder owner;
    CPassingContainer passings(&owner);
    passings.SetConnection(&sink, 0, 0, kVersion);
    passings.ReadPassingInfo(*PassingInfo(4));
    // The same record a second time replaces the first: the count stays 1, but the owner is told
    // both times.
    passings.ReadPassingInfo(*PassingInfo(4));
    EXPECT_EQ(passings.GetPassingInfoCount(), 1u);
    EXPECT_EQ(passings.FindPassingInfo(4)->GetKey(), 0x0000002200000011u);
    EXPECT_TRUE(passings.SubscribePassingInfo(true, true, 5));
    EXPECT_FALSE(passings.SubscribePassingInfo(true, true, 5));
    EXPECT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(sink.sent[0]->GetId(), 0x3005Bu);

    // An answer without items is still reported, so the one who asked learns that there are none.
    passings.OnRequestItems(*Events(0x3006F, "passing", "[]", 6));
    // The extended clear: kind 4, the information gone, its request to be sent again.
    passings.HandleBatch(*Events(0x30032, "passing", Items({"1"})));
    // The second full list is what causes the clear. The subscription mark has to go together with
    // the information, otherwise the next call would send nothing and the information would not
    // come back.
    passings.HandleBatch(*Events(0x30032, "passing", Items({"2"})));
    EXPECT_EQ(passings.GetPassingInfoCount(), 0u);
    EXPECT_FALSE(passings.IsPassingInfoSubscribed());
    EXPECT_TRUE(passings.SubscribePassingInfo(true, true, 5));
    EXPECT_EQ(owner.lines, (std::vector<std::string>{"info 1 4", "info 1 4", "passing items 0 r6 []",
                                                     "passing 0 r0 [1]", "passing 4 r0 []", "passing 0 r0 [2]"}));
    // Caching off: information is dropped.
    passings.SetOptions(true, false, 0xFFFFFFFF);
    passings.ReadPassingInfo(*PassingInfo(5));
    EXPECT_EQ(passings.FindPassingInfo(5), nullptr);
}

TEST(SdkPassingContainer, UpdatesCommitAsOneChangedBatch)
{
    for (const uint32_t applianceVersion : {0x1000043u, 0x1000045u}) {
        // The passing layout has versions of its own: appliance 0x1000043 uses 0x1000042, and
        // 0x1000045 uses 0x1000044. Batches and commits carry the layout version, while
        // SetConnection gets the appliance's.
        const uint32_t version = CPassingContainer::PassingVersion(applianceVersion);
        EXPECT_EQ(version, applianceVersion == 0x1000043u ? 0x1000042u : 0x1000044u);
        RecordingSink sink;
        SRecorder owner;
        CPassingContainer passings(&owner);
        passings.SetConnection(&sink, 0, 0, applianceVersion);
        // Update refuses to hand out a handle unless the data was requested and loaded, so the
        // subscription and the full list have to come first.
        passings.SubscribeData(true, true, 5);
        const std::string items = Items({"1", "2", "3"}, ",\"loopid\":4,\"utctime\":99,\"timeofday\":99");
        passings.HandleBatch(*Events(0x30032, "passing", items, 0, version));
        EXPECT_EQ(SdkLines([&] { EXPECT_EQ(passings.Update(8), nullptr); }),
                  "[SDK] The passing ID '8' is not found.\n");
        CHMModifyPassing* first = passings.Update(1);
        ASSERT_NE(first, nullptr);
        // Asking again for the same ID gives the handle already pending. A second one would put
        // the passing into the commit twice.
        EXPECT_EQ(passings.Update(1), first);
        const ZEV::CModifyEventRecord<kor_passing>* record = first;
        // GetModifyHandle leads from the base record pointer back to the handle it belongs to.
        EXPECT_EQ(passings.GetModifyHandle(record), first);
        ASSERT_NE(passings.Update(3), nullptr);
        EXPECT_TRUE(passings.Commit(0, true));
        ASSERT_EQ(sink.sent.size(), 2u);  // the request, then the commit
        CMessage& commit = *sink.sent[1];
        EXPECT_EQ(commit.GetId(), 0x30034u);
        EXPECT_EQ(commit.GetVersion(), version);
        EXPECT_TRUE(commit.IsFinal());
        // The two handles in the layout of that version, as records.py packs them.
        const auto golden =
            Events(0x30034, "passing", Items({"1", "3"}, ",\"loopid\":4,\"utctime\":99,\"timeofday\":99"), 0, version);
        EXPECT_EQ(Hex(ravelo::test::BodyBytes(commit)), Hex(ravelo::test::BodyBytes(*golden)))
            << std::hex << applianceVersion;
    }
}

// n passings of setup 5 as the appliance writes them at 0x1000045 under id, the ids 1 + i % distinct.
std::unique_ptr<CMessage> PassingBatch(uint32_t id, uint32_t n, uint32_t distinct)
{
    auto message = std::make_unique<CMessage>(id, 3, 0, 0x1000045);
    message->Write(n);
    // With setup and ID in front an item has 68 bytes. The zeros are enough, since only the IDs
    // matter for these tests.
    const uint8_t rest[60] = {};
    for (uint32_t i = 0; i < n; ++i)
        message->Write(uint32_t{5}).Write(1 + i % distinct).WriteBlock(rest, sizeof rest);
    message->Rewind();
    return message;
}

// A full list that names every id twice and a removed batch of the whole table each cost about
// what a full list of distinct passings costs: a mark per listed object, one pass to take the
// removed out.
TEST(SdkPassingContainer, RepeatsAndRemovalsCostWhatADistinctFullListCosts)
{
    constexpr uint32_t kCount = 100000;
    const std::unique_ptr<CMessage> distinct = PassingBatch(0x30032, kCount, kCount);
    // The IDs run from 1 to 50000 and then start over, so each repeat lies 50000 items behind its
    // first appearance.
    const std::unique_ptr<CMessage> repeated = PassingBatch(0x30032, kCount, kCount / 2);
    const std::unique_ptr<CMessage> removed = PassingBatch(0x30035, kCount, kCount);
    auto load = [&](CMessage& batch, uint32_t held) {
        return ravelo::test::BestSeconds([&] {
            SRecorder owner;
            CPassingContainer passings(&owner);
            passings.HandleBatch(batch);
            // Checked within the measured function so that a wrong result cannot pass as a fast
            // one: the repeated list must leave 50000 objects.
            ASSERT_EQ(passings.GetCount(), held);
        });
    };
    const double plain = load(*distinct, kCount);
    const double repeats = load(*repeated, kCount / 2);
    // Larger than any measured time, so the first run replaces it.
    double removal = 1e30;
    // A removal empties the table, so it can be measured once per filling. The best of three is
    // therefore taken by this loop, with a new container each time, and BestSeconds is told to run
    // once.
    for (int run = 0; run < 3; ++run) {
        SRecorder owner;
        CPassingContainer passings(&owner);
        passings.HandleBatch(*distinct);
        removal = std::min(removal, ravelo::test::BestSeconds([&] { passings.HandleBatch(*removed); }, 1));
        ASSERT_EQ(passings.GetCount(), 0u);
        // The removed objects are reported in the order of the batch. Only the start of the long
        // line is compared.
        ASSERT_EQ(owner.lines.back().rfind("passing 3 r0 [1,2,", 0), 0u);
    }
    std::printf("%u passings: distinct full list %.3f s, each id twice %.3f s (%.2fx), removed batch %.3f s (%.2fx)\n",
                kCount, plain, repeats, repeats / plain, removal, removal / plain);
    // The bounds compare with a run on the same machine, so they do not depend on its speed.
    // Searching or shifting the list for each item would grow with the square of the count and
    // exceed them.
    EXPECT_LT(repeats, 4 * plain);
    EXPECT_LT(removal, 4 * plain);
}

}  // namespace
}  // namespace quelto
