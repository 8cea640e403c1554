// The hardware manager's event-data client over a recording queue: batches that records.py packs
// reach the stores and the observer, subscriptions go out with the versions and rights the client
// gives, a time window asked for inside a notification waits for the message, and clearing while
// notifying ends the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "sdk/hardware/HMEventData.h"
#include "tests/sdk/support/ContainerBatches.h"
#include "tests/sdk/support/EventRecorder.h"
#include "tests/sdk/support/RecordingConnection.h"

namespace quelto {
namespace {

using ravelo::test::EventRecorder;
using ravelo::test::PackedBatch;
using ravelo::test::RecordingQueue;
using ravelo::test::SdkLines;

// The context id that ties client and messages together: Feed stamps it on what comes in, and the
// tests expect to find it on the requests that go out.
constexpr uint32_t kKey = 7;
// Module version the tests connect with unless they probe a cap. It lies above the highest request
// version in the cap tables, 0x1000044, so a lower number on an outgoing request comes from the
// store's own limit.
constexpr uint32_t kVersion = 0x1000045;

// The recorder with a hook run after each passing notification, and one run once inside the
// first other report of a current-state kind that is not a clear.
struct SHookedRecorder : EventRecorder {
    // Runs inside the client's notification, once the line is already recorded. It stays armed
    // until a test empties it and also runs for a clear report (kind 4), so a hook that leads to
    // another passing report has to guard against its own second run.
    std::function<void()> during;
    // Used up by its first run, see Once. A test can therefore compare it with nullptr afterwards
    // to learn whether a report came at all.
    std::function<void()> first;
    void OnPassings(uint32_t k, uint32_t r, CCursorVector<CHMPassing>& l) override
    {
        // The base call comes first so that the report stands in the recorded lines before
        // whatever the hook sets off. With the order turned round, lines caused by the hook would
        // appear ahead of their cause.
        EventRecorder::OnPassings(k, r, l);
        if (during)
            during();
    }
    // Kind 4 is a clear and must leave the hook alone, because the tests want to act inside a
    // report that carries data. The exchange empties the member before the call, so reports raised
    // by the hook itself find nothing left to run.
    void Once(uint32_t kind)
    {
        if (kind != 4)
            if (auto f = std::exchange(first, nullptr))
                f();
    }
    // The comma operator keeps the order fixed: record first, then the hook. The current-state
    // overrides and the list overrides share one hook, so whichever report of the batch comes
    // first uses it up.
    void OnCurrentIOStatus(uint32_t k, CHMIOStatus* s) override { EventRecorder::OnCurrentIOStatus(k, s), Once(k); }
    void OnCurrentLoopStatus(uint32_t k, CHMLoopStatus* s) override
    {
        EventRecorder::OnCurrentLoopStatus(k, s), Once(k);
    }
    void OnCurrentLoopTrigger(uint32_t k, CHMLoopTrigger* s) override
    {
        EventRecorder::OnCurrentLoopTrigger(k, s), Once(k);
    }
    void OnCurrentTransponderStatus(uint32_t k, CHMTransponderStatus* s) override
    {
        EventRecorder::OnCurrentTransponderStatus(k, s), Once(k);
    }
    void OnCurrentDriverInfo(uint32_t k, CHMDriverInfo* s) override
    {
        EventRecorder::OnCurrentDriverInfo(k, s), Once(k);
    }
    void OnIOStatuses(uint32_t k, uint32_t r, CCursorVector<CHMIOStatus>& l) override
    {
        EventRecorder::OnIOStatuses(k, r, l), Once(k);
    }
    void OnLoopStatuses(uint32_t k, uint32_t r, CCursorVector<CHMLoopStatus>& l) override
    {
        EventRecorder::OnLoopStatuses(k, r, l), Once(k);
    }
    void OnLoopTriggers(uint32_t k, uint32_t r, CCursorVector<CHMLoopTrigger>& l) override
    {
        EventRecorder::OnLoopTriggers(k, r, l), Once(k);
    }
    void OnTransponderStatuses(uint32_t k, uint32_t r, CCursorVector<CHMTransponderStatus>& l) override
    {
        EventRecorder::OnTransponderStatuses(k, r, l), Once(k);
    }
    void OnDriverInfos(uint32_t k, uint32_t r, CCursorVector<CHMDriverInfo>& l) override
    {
        EventRecorder::OnDriverInfos(k, r, l), Once(k);
    }
};

// The recorder outlives the client, which lets go of it.
struct SClient {
    // Declared ahead of the client, which is constructed with it. Members are destroyed in reverse
    // order, so the client goes first while the queue and the recorder still exist; moving the
    // client up would break both directions.
    RecordingQueue queue;
    SHookedRecorder recorder;
    CHMEventData client{kKey, queue};

    SClient() { recorder.AttachEventData(&client); }
    // Connected at version, ready with the open window and setup 5 subscribed.
    void Ready(uint32_t version = kVersion, uint32_t level = 100)
    {
        client.SetUserLevel(level);
        client.SetConnection(42, version);
        client.SetTimeWindow(CHMEventData::kOpenTime, CHMEventData::kOpenTime, CParameters());
        client.SetSystemSetup(5, true);
    }
    // As CHMComm hands a message over: dispatching, then a deferred window.
    void Feed(std::unique_ptr<CMessage> message)
    {
        // The builders below leave the context id alone, so Feed sets it for them and a test can
        // pass their result straight in.
        message->SetContextId(kKey);
        // While this flag is set, SetTimeWindow only notes the new window. Applying it at once
        // would empty the stores while an observer is still looking at a list from them.
        client.m_dispatching = true;
        // release() gives up ownership, so Feed must not touch the message after this call.
        client.OnMessage(message.release());
        // The flag has to drop before the deferred window is applied, since that step clears the
        // stores, reports the clear and sends the requests again, now outside the message.
        client.m_dispatching = false;
        client.ApplyDeferredWindow();
    }
    // Each character is one id, so "12" means passings 1 and 2 and ids above 9 cannot be written.
    // The offset picks the batch: 0 full list, 1 added, 2 changed, 3 removed. Recorded lines use
    // the same numbers for the kind of report, with 4 for a clear.
    void Passings(uint32_t offset, const std::string& ids, uint32_t requestId = 0)
    {
        std::string items;
        for (char id : ids)
            items += std::string(items.empty() ? "" : ",") + "{\"id\":" + id + ",\"systemsetupid\":5}";
        Feed(PackedBatch(0x30032 + offset, "passing", kVersion, "[" + items + "]", requestId));
    }
    // Passings subscribed (indexed) with the caching choice.
    void SubscribePassings(bool keep)
    {
        // The options go in before the subscription so that the first list is already handled with
        // the wanted caching. Calling this again on a subscribed client is allowed and switches
        // the caching, which the callback test below relies on.
        client.SetSubscriptionOptions(22, true, keep, 0);
        EXPECT_TRUE(client.Subscribe(true, 22));
    }
};

// Writes the words as they are, with no check that they form a valid body. That makes it fit for
// end markers such as {7, 9} as well as for bodies that are deliberately too short.
std::unique_ptr<CMessage> Bare(uint32_t id, const std::vector<uint32_t>& words = {}, uint32_t requestId = 0)
{
    auto message = std::make_unique<CMessage>(id, 3, 0, kVersion);
    message->SetSource(3, 0);
    message->SetRequestId(requestId);
    for (uint32_t w : words)
        message->Write(w);
    // Writing leaves the position at the end of the body; the client reads from the current
    // position, so the message must be rewound before it is fed.
    message->Rewind();
    return message;
}

// A message of keyed records (each as the record writes itself: its device id, then its form),
// with a leading count when counted.
template <class T>
std::unique_ptr<CMessage> Keyed(uint32_t id, const std::vector<uint64_t>& keys, bool counted,
                                uint32_t version = kVersion)
{
    // Record lists start with a count and single records do not, so counted has to match what the
    // id expects. An empty counted list still writes its 0, which is a valid message with nothing
    // in it.
    auto message = std::make_unique<CMessage>(id, 3, 0, version);
    message->SetSource(3, 0);
    if (counted)
        message->Write(static_cast<uint32_t>(keys.size()));
    for (uint64_t key : keys) {
        // The 64-bit device id is handed over as two halves, low word first. Key 9 becomes 9 and
        // 0; uint64_t(-3) becomes 0xFFFFFFFD and 0xFFFFFFFF, which is how a negative id is tested.
        std::unique_ptr<T> record = MakeKeyedRecord<T>(static_cast<uint32_t>(key), static_cast<uint32_t>(key >> 32));
        record->Serialize(*message, false);
    }
    message->Rewind();
    return message;
}

// A device gone from the configuration, with its loop.
std::unique_ptr<CHMDevice> Device(uint64_t id)
{
    auto device = std::make_unique<CHMDevice>(5, id);
    // Loop statuses name a loop and not a device, so the client needs this id to find the ones
    // that go with the device. In the stop test below, item 7 of the loop statuses has loop 77 and
    // leaves with the device, while item 8 has loop 78.
    device->m_block.loopid = 77;
    return device;
}

// An observer added before the first full load hears nothing until data comes. One added later
// gets a single full-list report with request 0: after list 1, 2 and added 3 it reads [1,2,3] with
// caching on, and an empty list with caching off, because the load itself did happen.
TEST(SdkHMEventData, LateObserverHearsWhatIsHeldOnce)
{
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        SClient c;
        c.Ready();
        c.SubscribePassings(keep);
        SHookedRecorder early;
        c.recorder.DetachEventData(&c.client);
        EXPECT_TRUE(c.client.AddObserver(&early));
        EXPECT_TRUE(early.Take().empty()) << "nothing before the first full load";
        EXPECT_FALSE(c.client.AddObserver(&early)) << "the same observer twice";
        c.Passings(0, "12", 22);
        c.Passings(1, "3");
        EXPECT_EQ(early.Take(), (std::vector<std::string>{"passing 0 r22 [1,2]", "passing 1 r0 [3]"}));

        EXPECT_TRUE(c.client.RemoveObserver(&early));
        EXPECT_FALSE(c.client.RemoveObserver(&early));
        SHookedRecorder late;
        late.AttachEventData(&c.client);
        EXPECT_EQ(late.Take(), (std::vector<std::string>{keep ? "passing 0 r0 [1,2,3]" : "passing 0 r0 []"}));
    }
}

// Covers both orders of destruction. An observer that dies first takes its entry out of the
// client, and a client that dies first empties the observer's pointer, so neither side is left
// with a dangling one.
TEST(SdkHMEventData, AnObserverLeavesTheClientAndTheClientForgetsItsObserver)
{
    RecordingQueue queue;
    auto client = std::make_unique<CHMEventData>(kKey, queue);
    {
        EventRecorder recorder;
        recorder.AttachEventData(client.get());
        EXPECT_EQ(recorder.GetEventData(), client.get());
        EXPECT_FALSE(client->AddObserver(&recorder));
    }
    EventRecorder next;
    EXPECT_TRUE(client->AddObserver(&next)) << "the gone observer left its entry";
    EXPECT_TRUE(client->RemoveObserver(&next));
    // Attached through the observer and not through AddObserver, because the pointer that
    // GetEventData returns is what the reset below must empty.
    next.AttachEventData(client.get());
    client.reset();
    EXPECT_EQ(next.GetEventData(), nullptr);
}

TEST(SdkHMEventData, RightsFollowTheLevelAndTheSetup)
{
    // The rows come mostly in pairs around a threshold: number 32 with access 2 passes at 49 and
    // fails at 50, with access 1 it passes at 29 and fails at 30. Rows at level 0 show
    // combinations that the best level does not open, such as access 3 or 4 on number 22.
    struct Case {
        uint32_t level, number, access;
        bool allowed;
    };
    const Case cases[] = {
        {49, 22, 1, true},  {50, 22, 1, false}, {49, 32, 2, true},  {50, 32, 2, false}, {29, 32, 1, true},
        {30, 32, 1, false}, {89, 21, 2, true},  {90, 21, 2, false}, {89, 1, 1, true},   {90, 1, 1, false},
        {0, 1, 2, false},   {0, 21, 3, false},  {0, 22, 3, false},  {0, 5, 1, false},   {100, 5, 0, true},
        {0, 22, 4, false},  {0, 1, 4, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.level << " " << k.number << " " << k.access);
        SClient c;
        // Without a setup the answer is no whatever the level, even for access 0 on number 5,
        // which is granted at level 100 once the client is ready.
        EXPECT_FALSE(c.client.IsAllowed(k.number, k.access)) << "no setup";
        c.Ready(kVersion, k.level);
        EXPECT_EQ(c.client.IsAllowed(k.number, k.access), k.allowed);
    }

    SClient none;
    // Both edits are refused for the missing setup before level or store come into it, and each
    // refusal logs its own line, hence the same sentence twice.
    EXPECT_EQ(SdkLines([&] {
                  EXPECT_EQ(none.client.InsertManualEvent(), nullptr);
                  EXPECT_EQ(none.client.UpdatePassing(1), nullptr);
              }),
              "[SDK] Not subscribed to a system-setup.\n[SDK] Not subscribed to a system-setup.\n");
}

TEST(SdkHMEventData, EditsCheckTheLevelThenTheStoreAndCommitOnce)
{
    struct Case {
        uint32_t level;
        bool passing, activity;
    };
    // Level 89 lies between the two limits: enough to edit a passing (refused from 90), not enough
    // for a transponder activity (refused from 50). Level 49 opens both and 90 neither, so the
    // three rows cover the outcomes a level can give.
    for (const Case& k : {Case{89, true, false}, Case{90, false, false}, Case{49, true, true}}) {
        SCOPED_TRACE(k.level);
        SClient c;
        c.Ready(kVersion, k.level);
        c.SubscribePassings(true);
        c.client.SetSubscriptionOptions(32, true, true, 0);
        c.client.Subscribe(true, 32);
        c.Passings(0, "1");
        c.Feed(PackedBatch(0x30100, "transponderactivity", kVersion, R"([{"id":4,"systemsetupid":5}])"));
        // A refused update gives a null pointer and a log line naming the kind; the log is checked
        // for presence and for absence, so an accepted edit must not complain either. Both items
        // were fed beforehand, so a null here comes from the level and not from an unknown id.
        const std::string log = SdkLines([&] {
            EXPECT_EQ(c.client.UpdatePassing(1) != nullptr, k.passing);
            EXPECT_EQ(c.client.UpdateTransponderActivity(4) != nullptr, k.activity);
        });
        EXPECT_EQ(log.find("update a passing") != std::string::npos, !k.passing) << log;
        EXPECT_EQ(log.find("update a transponder-activity") != std::string::npos, !k.activity) << log;
        // Drops the subscription requests, leaving the queue to show just what the commit sends.
        c.queue.sent.clear();
        c.client.CommitChanges(9);
        std::vector<uint32_t> expected;
        // A changed batch goes out under the base id plus 2: 0x30032 gives 0x30034 for passings
        // and 0x30100 gives 0x30102 for activities. A kind without an accepted edit sends nothing,
        // so at level 90 the commit is silent.
        if (k.passing)
            expected.push_back(0x30034);
        if (k.activity)
            expected.push_back(0x30102);
        EXPECT_EQ(c.queue.TakeIds(), expected);
    }
}

TEST(SdkHMEventData, RequestNumbersChooseTheStoreAndTheRequest)
{
    // The current-state numbers configure their kind's store as the data numbers do.
    for (uint32_t number : {16u, 17u, 18u, 19u}) {
        SCOPED_TRACE(number);
        SClient c;
        c.client.SetSubscriptionOptions(number, false, false, 5);
        // 16 and 17 both lead to the I/O statuses, 18 and 19 both to the loop statuses. The other
        // store is checked as well and must still keep its items, which is the default, so an
        // option that lands in the wrong store is noticed.
        const bool io = number < 18;
        EXPECT_EQ(io ? c.client.IOStatuses().KeepsItems() : c.client.LoopStatuses().KeepsItems(), false);
        EXPECT_EQ(io ? c.client.IOStatuses().IsIndexed() : c.client.LoopStatuses().IsIndexed(), false);
        EXPECT_EQ(io ? c.client.LoopStatuses().KeepsItems() : c.client.IOStatuses().KeepsItems(), true)
            << "the other store is untouched";
    }

    // known is the answer of Subscribe and tells whether the number stands for a request at all.
    // Numbers 0, 14 and 36 are refused and send nothing. For the current-state kinds the id sent
    // is that of the current list, such as 0x30063 for number 17.
    struct Case {
        uint32_t number;
        bool known;
        std::vector<uint32_t> sent;
    };
    const Case cases[] = {
        {14, false, {}},       {36, false, {}},       {0, false, {}},        {2, true, {0x3012A}},
        {17, true, {0x30063}}, {19, true, {0x3005E}}, {22, true, {0x30032}}, {23, true, {0x3005B}},
        {9, true, {0x30124}},  {29, true, {0x30210}}, {34, true, {0x30219}}, {20, true, {0x3002A}},
        {4, true, {0x30055}},  {5, true, {0x30057}},  {6, true, {0x30059}},  {7, true, {0x3005C}},
        {10, true, {0x3005D}}, {11, true, {0x3005F}}, {12, true, {0x30115}}, {25, true, {0x30214}},
        {26, true, {0x30212}}, {27, true, {0x30213}}, {35, true, {0x3021A}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.number);
        SClient c;
        c.Ready();
        c.queue.sent.clear();
        EXPECT_EQ(c.client.Subscribe(true, k.number), k.known);
        EXPECT_EQ(c.queue.TakeIds(), k.sent);
    }

    // Wanted before the window: the first window sends it, under the client's key.
    SClient c;
    c.client.SetConnection(42, kVersion);
    c.client.SetSystemSetup(5, true);
    // The answer is true although nothing can go out yet: it says the number is known, and the
    // client remembers the wish until it is ready.
    EXPECT_TRUE(c.client.Subscribe(true, 22));
    EXPECT_TRUE(c.queue.sent.empty()) << "not ready";
    c.client.SetTimeWindow(CHMEventData::kOpenTime, CHMEventData::kOpenTime, CParameters());
    ASSERT_EQ(c.queue.sent.size(), 1u);
    EXPECT_EQ(c.queue.sent[0]->GetId(), 0x30032u);
    EXPECT_EQ(c.queue.sent[0]->GetContextId(), kKey);
}

TEST(SdkHMEventData, StoresAskWithTheirCappedVersions)
{
    // A store asks with the highest version it knows that the module also has. Passings know
    // 0x1000042 and 0x1000044, so a module at 0x1000043 is asked with 0x1000042 and one at
    // 0x1000045 with 0x1000044. Device statuses exist from 0x1000043 on and send nothing to an
    // older module.
    struct Case {
        uint32_t module, passings;
        bool deviceStatuses;
    };
    for (const Case& k : {Case{0x1000042, 0x1000042, false}, Case{0x1000043, 0x1000042, true},
                          Case{0x1000044, 0x1000044, true}, Case{0x1000045, 0x1000044, true}}) {
        SCOPED_TRACE(testing::Message() << std::hex << k.module);
        SClient c;
        c.Ready(k.module);
        c.queue.sent.clear();
        c.client.Subscribe(true, 22);
        c.client.Subscribe(true, 8);
        c.client.Subscribe(true, 18);
        ASSERT_EQ(c.queue.sent.size(), k.deviceStatuses ? 3u : 2u);
        EXPECT_EQ(c.queue.sent[0]->GetVersion(), k.passings);
        if (k.deviceStatuses) {
            EXPECT_EQ(c.queue.sent[1]->GetId(), 0x30120u);
            EXPECT_EQ(c.queue.sent[1]->GetVersion(), 0x1000043u);
        } else {
            // The wish survives even though this module cannot serve it, so Subscribe must not be
            // read as proof that a request went out.
            EXPECT_TRUE(c.client.DeviceStatuses().IsWanted()) << "stays wanted without a sender";
        }
        // Taken from the back because its position moves: loop statuses are the third request when
        // device statuses are sent and the second when they are not.
        EXPECT_EQ(c.queue.sent.back()->GetVersion(), std::min(k.module, 0x1000043u)) << "loop statuses";
    }
}

// Emptying a store while an observer walks its list would pull the items from under it, so a
// window set inside a callback is stored and takes effect once the message is done.
TEST(SdkHMEventData, AWindowAskedForInsideANotificationComesAfterTheMessage)
{
    SClient c;
    c.Ready();
    c.SubscribePassings(true);
    c.Passings(0, "12");
    c.recorder.Take();
    c.queue.sent.clear();
    CParameters parameters;
    bool asked = false;
    c.recorder.during = [&] {
        // Applying the window reports a clear through the same callback, which runs this hook
        // again. The flag turns that second run into nothing; without it the hook would ask for a
        // window once more and check counts that no longer hold.
        if (std::exchange(asked, true))
            return;
        c.client.SetTimeWindow(100, 200, parameters);
        // Passings 1 and 2 from the full list plus the 3 just added: the store still shows the old
        // window in full.
        EXPECT_EQ(c.client.Passings().GetCount(), 3u) << "nothing changes inside the call";
        EXPECT_TRUE(c.queue.sent.empty());
    };
    c.Passings(1, "3");
    c.recorder.during = nullptr;
    // The added batch is reported first, from inside the message, and the clear second, when Feed
    // applies the deferred window.
    EXPECT_EQ(c.recorder.Take(), (std::vector<std::string>{"passing 1 r0 [3]", "passing 4 r0 []"}));
    EXPECT_EQ(c.client.Passings().GetCount(), 0u);
    ASSERT_EQ(c.queue.sent.size(), 1u) << "asked again with the new window";
    EXPECT_EQ(c.queue.sent[0]->GetId(), 0x30032u);
    uint32_t setup = 0;
    int64_t begin = 0, end = 0;
    c.queue.sent[0]->Rewind();
    // The request body starts with the setup as 32 bits, followed by begin and end as 64 bits
    // each. The types of the variables decide how many bytes are read, so they must keep these
    // widths.
    c.queue.sent[0]->Read(setup).Read(begin).Read(end);
    EXPECT_EQ(setup, 5u);
    EXPECT_EQ(begin, 100);
    EXPECT_EQ(end, 200);
}

TEST(SdkHMEventData, OtherMessagesReachTheirSlotsOrAreNamed)
{
    SClient c;
    c.Ready();
    // End markers carry two words and the request number, which must all reach the observer
    // unchanged: 7, 9 and r5.
    for (uint32_t id : {0x3006Au, 0x3006Cu, 0x3006Eu})
        c.Feed(Bare(id, {7, 9}, 5));
    EXPECT_EQ(c.recorder.Take(),
              (std::vector<std::string>{"ioevent end r5 7 9", "device end r5 7 9", "passing end r5 7 9"}));

    for (uint32_t id : {0x3005Au, 0x30117u}) {
        char expected[80];
        // The id is printed with eight digits, so 0x3005A reads 0x0003005A. The whole line is 56
        // characters with its closing \r\n, which leaves room in the buffer of 80.
        std::snprintf(expected, sizeof expected, "Message 0x%08X not implemented (0x0003 -> 0x0003)!\r\n", id);
        EXPECT_EQ(SdkLines([&] { c.Feed(Bare(id)); }), expected);
    }
    EXPECT_TRUE(c.recorder.Take().empty());

    // An empty full load counts as all data.
    EXPECT_EQ(SdkLines([&] { c.Feed(Bare(0x3002E, {0})); }),
              "[SDK] All data (  0 items, 'manual-event') has been received.\n");
    EXPECT_TRUE(c.client.ManualEvents().IsAllDataReceived());

    // A batch that does not hold its count is dropped whole.
    c.SubscribePassings(true);
    c.Passings(0, "1");
    c.recorder.Take();
    // The batch announces 3 items and holds a single word after the count. It has to be refused
    // before anything is applied, so the observer hears nothing and passing 1, held from before,
    // stays.
    const std::string log = SdkLines([&] { c.Feed(Bare(0x30033, {3, 1})); });
    EXPECT_NE(log.find("does not hold its 3 items"), std::string::npos) << log;
    EXPECT_TRUE(c.recorder.Take().empty());
    EXPECT_EQ(c.client.Passings().GetCount(), 1u);
}

TEST(SdkHMEventData, HeldItemsStayWhenCachingIsSwitchedOff)
{
    SClient c;
    c.Ready();
    c.SubscribePassings(true);
    c.Passings(0, "12");
    // Changes the option alone, without a new list. The store must not empty itself here: passings
    // 1 and 2 stay until the next full load replaces them.
    c.client.SetSubscriptionOptions(22, true, false, 0);
    c.recorder.Take();
    c.Passings(2, "14");
    // Both changed items are reported, the held 1 and the unknown 4. With caching off, neither
    // adds to the table, which goes on holding 1 and 2.
    EXPECT_EQ(c.recorder.Take(), (std::vector<std::string>{"passing 2 r0 [1,4]"}));
    ASSERT_EQ(c.client.Passings().GetCount(), 2u) << "the held ones stay listed";
    EXPECT_EQ(c.client.Passings().GetHead()->m_block.id, 1u) << "and readable";
    EXPECT_EQ(c.client.Passings().GetNext()->m_block.id, 2u);
    c.Passings(0, "5");
    // The full load first reports the old content as cleared and then passes the new list through.
    // Passing 5 is seen by the observer and not kept, so the count drops to 0.
    EXPECT_EQ(c.recorder.Take(), (std::vector<std::string>{"passing 4 r0 []", "passing 0 r0 [5]"}));
    EXPECT_EQ(c.client.Passings().GetCount(), 0u) << "the next full load lets them go";
}

// The ids a walk of the passing table reads, "1,2".
std::string Walk(CPassingContainer& table)
{
    // Reads a field of each item on purpose instead of trusting the count, so that an item freed
    // but still listed would be touched. The walk moves the table's own cursor, so it must not be
    // mixed with another walk of the same table.
    std::string ids;
    for (CHMPassing* p = table.GetHead(); p != nullptr; p = table.GetNext())
        ids += (ids.empty() ? "" : ",") + std::to_string(p->m_block.id);
    return ids;
}

// The caller switches caching inside the callback of each batch kind (as a second subscribe from
// the callback does): the batch ends on the state it was applied in, so nothing the table holds
// is freed and nothing passed through is kept or leaked; the walk and the next full list after it
// read only live items.
TEST(SdkHMEventData, CachingSwitchedInsideTheCallbackEndsTheBatchAsApplied)
{
    struct Case {
        uint32_t offset;  // the batch: full list, added, changed, removed
        const char* ids;
        bool keep;  // before the switch
        const char* held;
        const char* afterFullList;
    };
    // Row 4 as an example: the list 1, 2 is held, removing 1 leaves "2", and the callback switches
    // caching off, so the next full list with 5 passes through and the table ends empty. In row 6
    // it is the reverse: added 3 is not kept, the callback switches caching on, and 5 stays.
    const Case cases[] = {
        {0, "12", true, "1,2", ""}, {1, "3", true, "1,2,3", ""}, {2, "1", true, "1,2", ""}, {3, "1", true, "2", ""},
        {0, "12", false, "", "5"},  {1, "3", false, "", "5"},    {2, "1", false, "", "5"},  {3, "1", false, "", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.offset) + (k.keep ? " kept" : " passed"));
        SClient c;
        c.Ready();
        c.SubscribePassings(k.keep);
        // Loads the first list before the hook is armed, so that the switch falls into the batch
        // under test. For offset 0 that batch is the first list itself.
        if (k.offset != 0)
            c.Passings(0, "12");
        c.recorder.during = [&] {
            c.recorder.during = nullptr;
            c.SubscribePassings(!k.keep);
        };
        c.Passings(k.offset, k.ids);
        // Disarmed here as well, for a batch that raises no report; otherwise the closing full
        // list would set off the switch and the row would test something else.
        c.recorder.during = nullptr;
        EXPECT_EQ(Walk(c.client.Passings()), k.held);
        c.Passings(0, "5");
        EXPECT_EQ(Walk(c.client.Passings()), k.afterFullList);
    }
}

// A current-state kind stopped inside the first report of a batch (a full list, an added or a
// removed batch, or a device going): the batch ends on what it was applied to, then the stop
// clears the kind once, reported last; no record or item is left, and nothing leaks.
TEST(SdkHMEventData, AKindStoppedInsideItsOwnReportStopsAfterTheBatch)
{
    struct Kind {
        const char* packed;
        const char* slot;
        uint32_t request;  // as the C interface subscribes the kind
        // full is the id of the current-state list and base the start of the kind's ordinary
        // batches, so added is base + 1 and removed base + 3. For I/O statuses that gives 0x30063,
        // 0x3000F and 0x30011. Loop triggers and driver infos have one id for both, so the two
        // fields are equal there.
        uint32_t full, base;
        std::string keys;  // the fields of an item, N standing for its number
        std::function<uint32_t(CHMEventData&)> records, items;
        bool byDevice;  // its records go with their device
    };
    const std::string open = std::to_string(CHMEventData::kOpenTime);
    const Kind kinds[] = {
        {"iostatus", "io", 17, 0x30063, 0x3000E, R"("ioterminalid":N,"deviceid":9)",
         [](CHMEventData& e) { return e.IOStatuses().GetCurrentCount(); },
         [](CHMEventData& e) { return e.IOStatuses().GetCount(); }, true},
        {"loopstatus", "loopstatus", 19, 0x3005E, 0x30016, R"("loopid":7N)",
         [](CHMEventData& e) { return e.LoopStatuses().GetCurrentCount(); },
         [](CHMEventData& e) { return e.LoopStatuses().GetCount(); }, true},
        {"transponderstatus", "transponder", 31, 0x30062, 0x30046, R"("transponderid":N)",
         [](CHMEventData& e) { return e.TransponderStatuses().GetCurrentCount(); },
         [](CHMEventData& e) { return e.TransponderStatuses().GetCount(); }, false},
        {"looptrigger", "trigger", 20, 0x3002A, 0x3002A, R"("loopid":1,"triggerid":N)",
         [](CHMEventData& e) { return e.LoopTriggers().GetCurrentCount(); },
         [](CHMEventData& e) { return e.LoopTriggers().GetCount(); }, false},
        {"driverinfo", "driver", 13, 0x3001A, 0x3001A, "\"transponderid\":N,\"utcendtime\":" + open,
         [](CHMEventData& e) { return e.DriverInfos().GetCurrentCount(); },
         [](CHMEventData& e) { return e.DriverInfos().GetCount(); }, false},
    };
    // Items 7 and 8, N in the fields standing for the item's number (loop 77 is the device's).
    auto items = [](const Kind& k) {
        std::string out;
        for (const char* n : {"7", "8"}) {
            std::string fields = k.keys;
            // Each pass replaces one N with a digit, so the search ends when none is left; this
            // relies on the field names having no capital N. For the loop statuses "loopid":7N
            // becomes 77 for item 7 and 78 for item 8.
            for (size_t at = fields.find('N'); at != std::string::npos; at = fields.find('N'))
                fields.replace(at, 1, n);
            out += std::string(out.empty() ? "" : ",") + "{\"id\":" + n + ",\"systemsetupid\":5,\"utctime\":1," +
                   fields + "}";
        }
        return "[" + out + "]";
    };
    enum EWay { FULL, ADDED, REMOVED, DEVICE_GONE };
    for (const Kind& k : kinds) {
        const std::unique_ptr<CMessage> packed = PackedBatch(k.full, k.packed, kVersion, items(k));
        // Feed gives its message away, so each batch is a fresh one with a copy of the packed
        // body. The same two items thus serve as full list, added and removed batch, with the id
        // as the one difference.
        auto batch = [&](uint32_t id) {
            auto message = std::make_unique<CMessage>(id, 3, 0, kVersion);
            message->WriteBlock(packed->GetBody(), packed->GetBodyLength());
            message->Rewind();
            return message;
        };
        for (EWay way : {FULL, ADDED, REMOVED, DEVICE_GONE}) {
            if (way == DEVICE_GONE && !k.byDevice)
                continue;
            SCOPED_TRACE(std::string(k.packed) + " way " + std::to_string(way));
            SClient c;
            c.Ready();
            c.client.SetSubscriptionOptions(k.request, true, true, 0);
            c.client.Subscribe(true, k.request);
            // The other ways need the two items in place first, as there would be nothing to
            // remove and no device to take its records along. A full list is its own start.
            if (way != FULL)
                c.Feed(batch(k.full));
            c.recorder.Take();
            // Stops the kind from inside its first report that is not a clear, while the batch is
            // still being worked through. The stop must wait: clearing now would free records that
            // the rest of the batch goes on to use.
            c.recorder.first = [&] { c.client.Subscribe(false, k.request); };
            if (way == DEVICE_GONE) {
                std::unique_ptr<CHMDevice> device = Device(9);
                c.client.RemoveDevices({device.get()});
            } else {
                const uint32_t id = way == FULL ? k.full : way == ADDED ? k.base + 1 : k.base + 3;
                c.Feed(batch(id));
            }
            EXPECT_EQ(c.recorder.first, nullptr) << "stopped inside a report";
            const std::vector<std::string> lines = c.recorder.Take();
            ASSERT_GE(lines.size(), 2u);
            // The last two lines belong to the stop: the current records go first, then the list.
            // The size check above is an ASSERT because this index would reach before the start of
            // a shorter vector.
            EXPECT_EQ(lines.end()[-2], "current 4 null");
            EXPECT_EQ(lines.back(), std::string(k.slot) + " 4 r0 []") << "the stop's report comes last";
            // The clear must come once. A second one would mean that the stop ran both inside the
            // report and after the batch.
            EXPECT_EQ(std::count(lines.begin(), lines.end(), lines.back()), 1);
            EXPECT_EQ(k.records(c.client), 0u);
            EXPECT_EQ(k.items(c.client), 0u);
        }
    }
}

TEST(SdkHMEventData, TransponderActivitiesByIndexEndAtTheCount)
{
    SClient c;
    c.Ready();
    c.client.SetSubscriptionOptions(32, true, true, 0);
    c.client.Subscribe(true, 32);
    c.Feed(PackedBatch(0x30100, "transponderactivity", kVersion,
                       R"([{"id":4,"systemsetupid":5},{"id":6,"systemsetupid":5}])"));
    auto& activities = c.client.TransponderActivities();
    ASSERT_NE(activities.GetAt(1), nullptr);
    EXPECT_EQ(activities.GetAt(1)->m_block.id, 6u);
    EXPECT_EQ(activities.GetAt(2), nullptr);
    // The largest 32-bit value, for which index + 1 wraps round to 0; a bounds check written that
    // way would let it through.
    EXPECT_EQ(activities.GetAt(0xFFFFFFFF), nullptr);
    // GetAt(1) put the cursor on id 6 and the two failed calls left it there, so one step back
    // gives id 4.
    EXPECT_EQ(activities.GetPrevious()->m_block.id, 4u) << "the cursor stays at the last valid index";
}

TEST(SdkHMEventData, RecordRequestsAskOnceWithTheirCappedVersions)
{
    // Same rule as for the stores: the lower of the module's version and the request's own limit.
    // Number 35 is limited to 0x1000044, so a module at 0x1000045 is asked with that and one at
    // 0x1000043 with its own version.
    struct Case {
        uint32_t number, id, module, version;
    };
    const Case cases[] = {
        {2, 0x3012A, 0x1000045, 0x1000043},  {4, 0x30055, 0x1000045, 0x1000042},  {5, 0x30057, 0x1000045, 0x1000043},
        {5, 0x30057, 0x1000042, 0x1000042},  {12, 0x30115, 0x1000045, 0x1000042}, {25, 0x30214, 0x1000045, 0x1000043},
        {27, 0x30213, 0x1000045, 0x1000043}, {35, 0x3021A, 0x1000045, 0x1000044}, {35, 0x3021A, 0x1000043, 0x1000043},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.number << " at " << std::hex << k.module);
        SClient c;
        c.client.SetConnection(42, k.module);
        c.client.SetTimeWindow(100, 200, CParameters());
        EXPECT_TRUE(c.client.Subscribe(true, k.number));
        EXPECT_TRUE(c.queue.sent.empty()) << "no setup yet";
        // Here the setup is the last piece to arrive, while the test of the request numbers ends
        // with the window. Either one completes the client and sends what was wanted before.
        c.client.SetSystemSetup(5, true);
        ASSERT_EQ(c.queue.sent.size(), 1u) << "the pass sends what was wanted";
        const CMessage& request = *c.queue.sent[0];
        EXPECT_EQ(request.GetId(), k.id);
        EXPECT_EQ(request.GetVersion(), k.module == kVersion ? k.version : std::min(k.module, k.version));
        EXPECT_EQ(request.GetContextId(), kKey);
        uint32_t setup = 0, limit = 0;
        int64_t begin = 0, end = 0;
        uint8_t on = 0;
        c.queue.sent[0]->Rewind();
        // These requests go on after the window with a 32-bit limit and one byte that is 1 for a
        // start.
        c.queue.sent[0]->Read(setup).Read(begin).Read(end).Read(limit).Read(on);
        EXPECT_EQ(setup, 5u);
        EXPECT_EQ(begin, 100);
        EXPECT_EQ(end, 200);
        // The box diagnostics ask with the CAN table's limit, the other records with none.
        EXPECT_EQ(limit, 0xFFFFFFFFu);
        EXPECT_EQ(on, 1);
        c.queue.sent.clear();
        c.client.Subscribe(true, k.number);
        EXPECT_TRUE(c.queue.sent.empty()) << "subscribed already";
        c.client.SetSystemSetup(5, false);
        // Leaving the setup sends one more message under the same id for the running request, so
        // start and stop cannot be told apart by id.
        ASSERT_EQ(c.queue.TakeIds(), std::vector<uint32_t>{k.id}) << "the stop";
    }
}

TEST(SdkHMEventData, DeviceRecordsAreKeptPerDeviceUntilItGoes)
{
    SClient c;
    c.Ready();
    c.Feed(Keyed<CDeviceGPSInfo>(0x30057, {9}, true));
    // Kept to compare addresses. The second message for device 9 must update the record it already
    // has (kind 2) and not replace it, or a pointer held by a caller would go stale; device 11 is
    // new and reports kind 1.
    const void* first = c.recorder.lastRecord;
    c.Feed(Keyed<CDeviceGPSInfo>(0x30057, {9, 11}, true));
    EXPECT_EQ(c.recorder.Take(), (std::vector<std::string>{"gps 1 9", "gps 2 9", "gps 1 11"}));
    EXPECT_EQ(c.client.DeviceInfo().FindGPSInfo(9), first) << "updated in place";
    c.Feed(Keyed<CDeviceVersionInfo>(0x3005F, {9}, true));
    c.Feed(Keyed<CDeviceFirmwareUpdateInfo>(0x30055, {9}, false));
    c.Feed(Keyed<DMKInterfaceDiagnostics>(0x3021A, {9}, false));
    c.Feed(Keyed<CRFBaseStationDiagnostics>(0x30214, {9}, false));
    c.Feed(Keyed<CRFBaseStationReceiverDiagnostics>(0x30212, {9}, false));
    c.Feed(Keyed<CRFBaseStationTransponderDiagnosticsGroup>(0x30213, {9}, false));
    c.Feed(Keyed<CRFBaseStationReceiverInfo>(0x30211, {9}, false));
    c.Feed(Keyed<CLoopReceiverInfo>(0x30056, {}, true));
    c.Feed(Keyed<CLoopReceiverInfo>(0x30056, {9, 10}, true));
    EXPECT_EQ(c.recorder.Take(),
              (std::vector<std::string>{"version 1 9", "firmware 1 9", "dmk 1 9", "rf 1 9", "rf receiver 1 9",
                                        "rf transponders 1 9", "rf receiver info 1 9", "loopreceiver 1 []",
                                        "loopreceiver 1 [9,10]"}));

    const std::unique_ptr<CHMDevice> gone = Device(9);
    // The null entry must be skipped. Device 9 takes its records along, reported one kind after
    // the other, while loop receiver and receiver info lines do not appear among the removals.
    c.client.RemoveDevices({gone.get(), nullptr});
    EXPECT_EQ(c.recorder.Take(), (std::vector<std::string>{"firmware 3 9", "gps 3 9", "version 3 9", "rf 3 9",
                                                           "rf receiver 3 9", "rf transponders 3 9", "dmk 3 9"}));
    EXPECT_EQ(c.client.DeviceInfo().FindGPSInfo(9), nullptr);
    EXPECT_NE(c.client.DeviceInfo().FindGPSInfo(11), nullptr) << "the other device stays";
    EXPECT_EQ(c.client.RFBaseStationInfo().FindDiagnostics(9), nullptr);

    // A clear reports only the GPS, NTP and system kinds; firmware records go silently.
    c.Feed(Keyed<CDeviceFirmwareUpdateInfo>(0x30055, {3}, false));
    c.recorder.Take();
    c.client.Clear(false);
    // Device 11 still had a GPS record, so that kind reports its clear. The second Clear finds
    // nothing held and stays silent.
    EXPECT_EQ(c.recorder.Take(), (std::vector<std::string>{"gps 4 null"}));
    c.client.Clear(false);
    EXPECT_TRUE(c.recorder.Take().empty());
    EXPECT_EQ(c.client.DeviceInfo().FindFirmwareUpdateInfo(3), nullptr);
}

TEST(SdkHMEventData, RecordMessagesThatDoNotFitAreDropped)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CMessage>()> make;
    };
    auto cut = [](std::unique_ptr<CMessage> message, uint32_t bytes) {
        // Lowers the body length stored in the message header and leaves the bytes in place, so
        // the message looks like one that was cut off on its way.
        message->SetWord32(8, message->GetBodyLength() - bytes);
        return message;
    };
    const Case cases[] = {
        {"gps list cut",
         [&] {
             return cut(Keyed<CDeviceGPSInfo>(0x30057, {1, 2}, true), 1);
         }},
        {"count beyond the body",
         [&] {
             // Announces 1000 records and holds the key of a single one. A count from the message
             // must be checked against the body before it is used.
             return Bare(0x3005D, {1000, 1, 0});
         }},
        {"firmware cut", [&] { return cut(Keyed<CDeviceFirmwareUpdateInfo>(0x30055, {1}, false), 4); }},
        {"dmk key only",
         [&] {
             // The two words are the device id 1, low half first, with nothing of the record
             // behind it.
             return Bare(0x3021A, {1, 0});
         }},
        {"rf group cut", [&] { return cut(Keyed<CRFBaseStationTransponderDiagnosticsGroup>(0x30213, {1}, false), 1); }},
        {"hit-group count beyond the body",
         [&] {
             return Bare(0x3001E, {50, 1});
         }},
        {"empty box diagnostics", [&] { return Bare(0x3012A); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SClient c;
        c.Ready();
        c.Feed(Keyed<CDeviceGPSInfo>(0x30057, {1}, true));
        c.recorder.Take();
        const std::string log = SdkLines([&] { c.Feed(k.make()); });
        EXPECT_NE(log.find("dropped"), std::string::npos) << log;
        EXPECT_TRUE(c.recorder.Take().empty());
        EXPECT_NE(c.client.DeviceInfo().FindGPSInfo(1), nullptr);
        // In the cut list the record for device 1 still fits and the one for device 2 lacks its
        // last byte. The list is dropped as a whole, and the record for 1 is the one fed
        // beforehand.
        EXPECT_EQ(c.client.DeviceInfo().FindGPSInfo(2), nullptr) << "nothing of a dropped list is kept";
    }
}

TEST(SdkHMEventData, RFBaseStationRequestsFollowTheClearsFlags)
{
    SClient c;
    c.Ready();
    c.queue.sent.clear();
    EXPECT_TRUE(c.client.RFBaseStationInfo().SubscribeDiagnostics(true, true, 5));
    c.Feed(Keyed<CRFBaseStationDiagnostics>(0x30214, {uint64_t(-3)}, false));
    c.recorder.Take();
    // The flag decides about the subscription and not about the records, which go either way.
    // After Clear(false) a new subscribe call answers false and sends nothing; after Clear(true)
    // the same call sends again, which makes the two 0x30214 at the end.
    c.client.RFBaseStationInfo().Clear(false);
    EXPECT_TRUE(c.recorder.Take().empty()) << "a clear reports nothing";
    EXPECT_EQ(c.client.RFBaseStationInfo().FindDiagnostics(-3), nullptr);
    EXPECT_FALSE(c.client.RFBaseStationInfo().SubscribeDiagnostics(true, true, 5)) << "still subscribed";
    c.client.RFBaseStationInfo().Clear(true);
    EXPECT_TRUE(c.client.RFBaseStationInfo().SubscribeDiagnostics(true, true, 5));
    EXPECT_EQ(c.queue.TakeIds(), (std::vector<uint32_t>{0x30214, 0x30214}));
}

// Groups: u32 id, two u32, two i64, two u16, the hit count and the hits.
std::unique_ptr<CMessage> HitGroups(uint32_t id, const std::vector<uint32_t>& groups, bool counted, uint32_t requestId)
{
    auto message = Bare(id, {}, requestId);
    if (counted)
        message->Write(static_cast<uint32_t>(groups.size()));
    for (uint32_t group : groups) {
        // A group takes 36 bytes up to and including its hit count, here always 1, and its one hit
        // adds 10 bytes. The explicit types fix these widths; a plain 0 would leave the size to
        // overload choice.
        message->Write(group).Write(uint32_t{0}).Write(uint32_t{0}).Write(int64_t{0}).Write(int64_t{0});
        message->Write(uint16_t{0}).Write(uint16_t{0}).Write(uint32_t{1});
        message->Write(uint16_t{1}).Write(uint16_t{2}).Write(uint32_t{3}).Write(uint16_t{4});
    }
    message->Rewind();
    return message;
}

// A list (0x3001E) replaces what was held, so after [1,2,3] and [7,8] there are 2 groups and not
// 5, and an empty list leaves none. A single group (0x3001F) is reported as kind 1 and changes
// nothing in the store.
TEST(SdkHMEventData, HitGroupsKeepTheLastList)
{
    SClient c;
    c.Ready();
    c.Feed(HitGroups(0x3001E, {1, 2, 3}, true, 4));
    c.Feed(HitGroups(0x3001F, {9}, false, 5));
    EXPECT_EQ(c.client.HitGroups().GetGroups().GetCount(), 3u) << "a single group is not kept";
    c.Feed(HitGroups(0x3001E, {7, 8}, true, 6));
    EXPECT_EQ(c.recorder.Take(),
              (std::vector<std::string>{"hitgroups 0 r4 [1,2,3]", "hitgroups 1 r5 [9]", "hitgroups 0 r6 [7,8]"}));
    ASSERT_EQ(c.client.HitGroups().GetGroups().GetCount(), 2u);
    EXPECT_EQ(c.client.HitGroups().GetGroups().GetHead()->GetCount(), 1u);
    c.Feed(HitGroups(0x3001E, {}, true, 0));
    EXPECT_EQ(c.recorder.Take(), (std::vector<std::string>{"hitgroups 0 r0 []"}));
    EXPECT_EQ(c.client.HitGroups().GetGroups().GetCount(), 0u);
}

// A change can refer to a message that the full list has yet to bring, so changed batches that
// arrive before it are queued. New batches need no such wait and are reported and kept at once.
TEST(SdkHMEventData, ChangedCANBatchesWaitForTheFullList)
{
    SClient c;
    c.Ready();
    auto can = [&](uint32_t offset, const std::string& items) {
        c.Feed(PackedBatch(0x3004A + offset, "canmessage", kVersion, items));
    };
    can(2, R"([{"id":1,"systemsetupid":5}])");
    EXPECT_EQ(c.client.CANMessages().GetQueuedCount(), 0u) << "not subscribed: dropped";
    c.client.SetSubscriptionOptions(1, true, true, 0);
    c.client.Subscribe(true, 1);
    can(2, R"([{"id":1,"systemsetupid":5,"flags":1}])");
    can(2, R"([{"id":2,"systemsetupid":5}])");
    can(1, R"([{"id":3,"systemsetupid":5}])");
    EXPECT_EQ(c.recorder.Take(), (std::vector<std::string>{"can 1 r0 [3]"})) << "new batches at once";
    can(0, R"([{"id":1,"systemsetupid":5},{"id":2,"systemsetupid":5}])");
    // Message 3 came as new before the list and keeps its place in front of 1 and 2. The two
    // queued changes follow as separate reports in the order they arrived, after the list that
    // holds their items.
    EXPECT_EQ(c.recorder.Take(), (std::vector<std::string>{"can 0 r0 [3,1,2]", "can 2 r0 [1]", "can 2 r0 [2]"}))
        << "the new batch before the list stays";
    EXPECT_EQ(c.client.CANMessages().GetQueuedCount(), 0u);
    can(2, R"([{"id":2,"systemsetupid":5}])");
    EXPECT_EQ(c.recorder.Take(), (std::vector<std::string>{"can 2 r0 [2]"})) << "loaded: at once";
}

// A batch of n items of the given size: setup 5, id 1 + i, the rest zero.
std::unique_ptr<CMessage> ZeroBatch(uint32_t id, uint32_t version, uint32_t n, uint32_t itemBytes)
{
    auto message = std::make_unique<CMessage>(id, 3, 0, version);
    message->SetSource(3, 0);
    message->Write(n);
    // The setup and the id take the first 8 bytes of an item, so a size of 68 leaves 60 zero
    // bytes. itemBytes must be at least 8, because the subtraction is unsigned and would wrap.
    const std::vector<uint8_t> rest(itemBytes - 8, 0);
    for (uint32_t i = 0; i < n; ++i)
        message->Write(uint32_t{5}).Write(1 + i).WriteBlock(rest.data(), rest.size());
    message->Rewind();
    return message;
}

// "<what> <kind>" of a list line ("<what> <kind> r<request> [ids]"); empty for other lines.
std::string WhatAndKind(const std::string& line, const std::string& what)
{
    // Comparing with the trailing blank keeps "io" from matching "ioevent 0 r0 [1]". Lines without
    // a request part, such as "current 4 null", are left out too.
    if (line.rfind(what + " ", 0) != 0 || line.find(" r") == std::string::npos)
        return "";
    const std::string rest = line.substr(what.size() + 1);
    const std::string kind = rest.substr(0, rest.find(' '));
    // Only a number counts as a kind: "passing 1 r0 [3]" gives "passing 1", while "passing items 0
    // r0 [1]" and "passing end r5 7 9" yield "items" and "end" and so an empty result.
    return kind.find_first_not_of("0123456789") == std::string::npos ? what + " " + kind : "";
}

// Every id of the hardware manager's event data, at the item sizes of its version.
TEST(SdkHMEventData, EveryEventDataIdReachesItsStoreAndSlot)
{
    // itemBytes has to match the version, since the same kind changes size: passings take 60 bytes
    // at 0x1000043 and 68 from 0x1000044 on. current is 0 for kinds without a current-state id of
    // their own. slot is the recorder's word for the kind, name the one in the client's log.
    struct Kind {
        uint32_t base, current, version, itemBytes;
        const char* slot;
        const char* name;
    };
    const Kind kinds[] = {
        {0x30032, 0, 0x1000045, 68, "passing", "passing"},
        {0x30032, 0, 0x1000044, 68, "passing", "passing"},
        {0x30032, 0, 0x1000043, 60, "passing", "passing"},
        {0x30108, 0, kVersion, 56, "passingtrigger", "passingtrigger"},
        {0x3002E, 0, kVersion, 48, "manual", "manual-event"},
        {0x3002A, 0, kVersion, 48, "trigger", "loop-trigger"},
        {0x30016, 0x3005E, kVersion, 48, "loopstatus", "Loop-status"},
        {0x30016, 0x3005E, 0x1000042, 108, "loopstatus", "Loop-status"},
        {0x3000E, 0x30063, kVersion, 64, "io", "I/O-status"},
        {0x3000A, 0, kVersion, 48, "ioevent", "I/O-event"},
        {0x3001A, 0, kVersion, 48, "driver", "driver-info"},
        {0x30120, 0x30124, kVersion, 100, "device", "device-status"},
        {0x30046, 0x30062, kVersion, 56, "transponder", "transponder-status"},
        {0x3020C, 0x30210, kVersion, 72, "rfgps", "rftranspondergpsinfo"},
        {0x30215, 0x30219, kVersion, 64, "rfspeed", "rftransponderspeedinfo"},
        {0x30100, 0, kVersion, 56, "activity", "transponder-activity"},
        {0x30104, 0, kVersion, 48, "date", "date-activity"},
        {0x3004A, 0, kVersion, 88, "can", "CAN message"},
        {0x3004A, 0, 0x1000042, 72, "can", "CAN message"},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(testing::Message() << k.name << " at " << std::hex << k.version);
        SClient c;
        c.Ready(k.version);
        const std::string loaded = SdkLines([&] { c.Feed(ZeroBatch(k.base, k.version, 0, k.itemBytes)); });
        EXPECT_EQ(loaded, std::string("[SDK] All data (  0 items, '") + k.name + "') has been received.\n");
        c.Feed(ZeroBatch(k.base, k.version, 1, k.itemBytes));
        for (uint32_t offset = 1; offset <= 3; ++offset)
            c.Feed(ZeroBatch(k.base + offset, k.version, 1, k.itemBytes));
        std::vector<std::string> expected;
        // The empty first load gives 0. The second full load clears before it lists, hence 4 and
        // 0, and the three batches after it give 1, 2 and 3.
        for (const char* kind : {"0", "4", "0", "1", "2", "3"})
            expected.push_back(std::string(k.slot) + " " + kind);
        // The current-state id acts as another full load of the same store, so it too reports a
        // clear and then the list.
        if (k.current != 0) {
            c.Feed(ZeroBatch(k.current, k.version, 1, k.itemBytes));
            expected.push_back(std::string(k.slot) + " 4");
            expected.push_back(std::string(k.slot) + " 0");
        }
        std::vector<std::string> seen;
        for (const std::string& line : c.recorder.Take())
            if (const std::string got = WhatAndKind(line, k.slot); !got.empty())
                seen.push_back(got);
        EXPECT_EQ(seen, expected);
    }

    struct Other {
        uint32_t id;
        std::function<std::unique_ptr<CMessage>()> make;
        std::string line;
    };
    const Other others[] = {
        {0x3001E, [] { return HitGroups(0x3001E, {}, true, 0); }, "hitgroups 0 r0 []"},
        {0x3001F, [] { return HitGroups(0x3001F, {9}, false, 0); }, "hitgroups 1 r0 [9]"},
        {0x30055, [] { return Keyed<CDeviceFirmwareUpdateInfo>(0x30055, {9}, false); }, "firmware 1 9"},
        {0x30056, [] { return Keyed<CLoopReceiverInfo>(0x30056, {9}, true); }, "loopreceiver 1 [9]"},
        {0x30057, [] { return Keyed<CDeviceGPSInfo>(0x30057, {9}, true); }, "gps 1 9"},
        {0x30057, [] { return Keyed<CDeviceGPSInfo>(0x30057, {9}, true, 0x1000042); }, "gps 1 9"},
        {0x30058, [] { return Keyed<CDeviceLogInfo>(0x30058, {9}, false); }, "log 1 9"},
        {0x30059, [] { return Keyed<CDeviceNTPInfo>(0x30059, {9}, true); }, "ntp 1 9"},
        {0x3005B, [] { return Keyed<CPassingInfo>(0x3005B, {9}, false); }, "info 1 0"},
        {0x3005C, [] { return Keyed<CDeviceResendDataInfo>(0x3005C, {9}, false); }, "resend 1 9"},
        {0x3005D, [] { return Keyed<CDeviceSystemInfo>(0x3005D, {9}, true); }, "system 1 9"},
        {0x3005F, [] { return Keyed<CDeviceVersionInfo>(0x3005F, {9}, true); }, "version 1 9"},
        {0x3006A,
         [] {
             return Bare(0x3006A, {7, 9}, 5);
         },
         "ioevent end r5 7 9"},
        {0x3006B, [] { return ZeroBatch(0x3006B, kVersion, 1, 48); }, "ioevent items 0 r0 [1]"},
        {0x3006C,
         [] {
             return Bare(0x3006C, {7, 9}, 5);
         },
         "device end r5 7 9"},
        {0x3006D, [] { return ZeroBatch(0x3006D, kVersion, 1, 100); }, "device items 0 r0 [1]"},
        {0x3006E,
         [] {
             return Bare(0x3006E, {7, 9}, 5);
         },
         "passing end r5 7 9"},
        {0x3006F, [] { return ZeroBatch(0x3006F, kVersion, 1, 68); }, "passing items 0 r0 [1]"},
        {0x30115, [] { return Keyed<CDeviceConnectionInfo>(0x30115, {9}, true); }, "connection 1 9"},
        {0x30116, [] { return Keyed<CLatencyHistogram>(0x30116, {9}, false); }, "latency 1 9"},
        {0x3012A, [] { return Bare(0x3012A, std::vector<uint32_t>(56, 0)); }, "box 1 0"},
        {0x30211, [] { return Keyed<CRFBaseStationReceiverInfo>(0x30211, {9}, false); }, "rf receiver info 1 9"},
        {0x30212, [] { return Keyed<CRFBaseStationReceiverDiagnostics>(0x30212, {9}, false); }, "rf receiver 1 9"},
        {0x30213, [] { return Keyed<CRFBaseStationTransponderDiagnosticsGroup>(0x30213, {9}, false); },
         "rf transponders 1 9"},
        {0x30214, [] { return Keyed<CRFBaseStationDiagnostics>(0x30214, {9}, false); }, "rf 1 9"},
        {0x3021A, [] { return Keyed<DMKInterfaceDiagnostics>(0x3021A, {9}, false); }, "dmk 1 9"},
    };
    for (const Other& k : others) {
        SCOPED_TRACE(testing::Message() << std::hex << k.id);
        SClient c;
        c.Ready();
        auto message = k.make();
        // Guards the table itself: the id is written twice in each row, and a slip in one of them
        // would otherwise test the wrong message under the right label.
        EXPECT_EQ(message->GetId(), k.id);
        // Expecting no log at all shows that the id is known and its body fits, since both an
        // unknown id and a dropped message would leave a line.
        EXPECT_EQ(SdkLines([&] { c.Feed(std::move(message)); }), "");
        EXPECT_EQ(c.recorder.Take(), std::vector<std::string>{k.line});
    }
}

TEST(SdkHMEventDataDeathTest, ClearingWhileNotifyingEndsTheProcess)
{
    // In this style the child process starts the test program afresh and runs this test alone,
    // instead of going on from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A window set inside a callback can wait, but a direct Clear there ends the process. The
    // whole set-up is inside the statement so that it runs in the child, and the log is sent to
    // stderr because that is where the expected text is looked for.
    EXPECT_DEATH(
        {
            SetSdkLogToStderr(true);
            auto c = std::make_unique<SClient>();
            c->Ready();
            c->SubscribePassings(true);
            c->recorder.during = [&] { c->client.Clear(true); };
            c->Passings(0, "1");
        },
        "Attempt to clear event-data handle while handling notifications in message-queue. This is a client "
        "programming error. Aborting...");
}

}  // namespace
}  // namespace quelto
