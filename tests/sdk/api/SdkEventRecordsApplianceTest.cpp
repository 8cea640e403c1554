// What a C caller sees of an event-data handle's kinds against the test appliance: the callbacks
// with their delivery rules, the walks, finds and counts of the kept records, and the edits.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "QueltoSDK.h"
#include "sdk/api/KOREventDataObserver.h"
#include "sdk/core/SdkLog.h"
#include "tests/sdk/support/HandleRig.h"
#include "tests/sdk/support/RecordingConnection.h"

using namespace ravelo::test;

namespace {

// "change kind:count" per call.
struct SHeard {
    // One entry per callback in the order of the calls. Tests compare the whole list, so an extra
    // call or a batch split differently fails as well.
    std::vector<std::string> calls;
    // The context is the pointer given when the event-data handle was allocated. It must be an
    // SHeard that outlives the handle, as the cast checks nothing.
    static SHeard& Of(void* context) { return *static_cast<SHeard*>(context); }
};
// Fits every notify call that passes an array of records, because the array itself is not read.
// The change is 0 for the full list, 1 for new records and 4 for a clear.
template <class Record>
void Hear(kor_eventdata_handle*, uint32_t kind, const Record**, uint32_t count, void* context)
{
    SHeard::Of(context).calls.push_back(std::to_string(kind) + ":" + std::to_string(count));
}

// extra: more settings of the appliance, each with its leading comma.
void ServeSetup(HandleRig& rig, uint32_t level = 10, const std::string& extra = "")
{
    // The first two braces close the account and the account list, so extra lands beside
    // "accounts" at the top level of the command. With an empty extra the final brace follows
    // directly.
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "config", "accounts": {"operator": {"password": "secret", "level": )" +
                                      std::to_string(level) + "}}" + extra + "}"));
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "am_setups", "setups": [{"id": 5}], "active": 5})"));
    ASSERT_TRUE(rig.ConnectAndBind("operator"));
    // The beacon manager is not started here, so the beacon kinds 10 and 11 cannot be tested with
    // this helper as it stands.
    for (const char* start : {R"({"cmd": "am_greet"})", R"({"cmd": "hm_start"})"})
        ASSERT_TRUE(rig.appliance.Command(start));
    ASSERT_TRUE(rig.Pump([&] { return rig.Handle().HM().GetSystemSetupId() == 5; }));
}

// Turns a missing record into 0, which no generated passing uses, so a broken walk shows as a
// wrong number and does not crash the test.
uint32_t IdOf(const kor_passing* passing) { return passing == nullptr ? 0 : passing->id; }

TEST(SdkEventDataRecords, PassingsComeAsTheFullListThenLiveAndWalkBothWays)
{
    SHeard heard;  // outlives the handle, whose release reports the clear
    HandleRig rig;
    ServeSetup(rig);
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "hm_events", "kind": "passing", "generate": 30})"));
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "hm_events", "kind": "passingtrigger", "generate": 3})"));
    kor_eventdata_handle* events = kor_eventdata_handle_alloc_live_with_resend(rig.handle, 0, &heard);
    // Registered before subscribing, so that the full list is heard and not just the live records
    // after it.
    kor_notify_passing(events, Hear<kor_passing>);
    ASSERT_TRUE(kor_eventdata_subscribe(events, 6, 50000, true));
    ASSERT_TRUE(kor_eventdata_subscribe(events, 15, 0, true));
    // The live records are posted once the full list is in. Posted earlier, they could mix with it
    // and change the batches expected below.
    ASSERT_TRUE(rig.Pump([&] { return kor_eventdata_is_data_available(events, 6); }));
    ASSERT_TRUE(rig.appliance.Post(R"({"cmd": "hm_live", "kind": "passing", "generate": 200, "first": 31})"));
    ASSERT_TRUE(rig.Pump([&] { return kor_passing_get_count(events) == 230; }));
    // The 30 stored passings come in one call as the full list. The 200 live ones, ids 31 to 230,
    // come as two calls of 100, so a callback must not expect one call per push.
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"0:30", "1:100", "1:100"}));

    // The walk has one cursor per kind on the handle. Head and tail place it, and a step past
    // either end gives null and leaves it where it was.
    EXPECT_EQ(IdOf(kor_passing_get_head(events)), 1u);
    EXPECT_EQ(kor_passing_get_previous(events), nullptr) << "on the first record";
    EXPECT_EQ(IdOf(kor_passing_get_next(events)), 2u) << "the cursor stayed on the first";
    EXPECT_EQ(IdOf(kor_passing_get_tail(events)), 230u);
    // From the tail at 230 the cursor goes back to 229 and forward to 230 again. The two steps
    // after that both give null, so asking repeatedly at the end does no harm.
    EXPECT_EQ(IdOf(kor_passing_get_previous(events)), 229u);
    EXPECT_EQ(IdOf(kor_passing_get_next(events)), 230u);
    EXPECT_EQ(kor_passing_get_next(events), nullptr);
    EXPECT_EQ(kor_passing_get_next(events), nullptr);
    EXPECT_EQ(IdOf(kor_passing_find(events, 117)), 117u);
    EXPECT_EQ(kor_passing_find(events, 231), nullptr);

    // Passing triggers are kept but not looked up by id.
    ASSERT_TRUE(rig.Pump([&] { return kor_passingtrigger_get_count(events) == 3; }));
    EXPECT_NE(kor_passingtrigger_get_head(events), nullptr);
    EXPECT_EQ(kor_passingtrigger_find(events, 1), nullptr);

    // Two updates of one passing are one edit; the commit sends it once.
    kor_passing* edit = kor_passing_update(events, 5);
    ASSERT_NE(edit, nullptr);
    // The second call returns the same pending record, so fields set through the first pointer are
    // kept.
    EXPECT_EQ(kor_passing_update(events, 5), edit);
    kor_eventdata_changes_commit(events);
    auto frame = rig.appliance.WaitFrame(0x30034);
    ASSERT_TRUE(frame.has_value());
    // Three 32-bit numbers, low byte first, in 8 hex characters each: 1 record, setup 5, passing
    // 5. Two separate edits would have shown a count of 2.
    EXPECT_EQ((*frame)["body"].asString().substr(0, 24), "010000000500000005000000");
    // Null handles give null and 0.
    EXPECT_EQ(kor_passing_get_head(nullptr), nullptr);
    EXPECT_EQ(kor_passing_get_count(nullptr), 0u);
    EXPECT_EQ(kor_passing_update(nullptr, 5), nullptr);
}

// CAN messages with flag 0x10 are for users below level 20; no call when none is left.
TEST(SdkEventDataRecords, FlaggedCANMessagesReachOnlyLowLevels)
{
    struct SRow {
        uint32_t level;
        std::vector<std::string> calls;
    };
    // Flag 16 is 0x10. At level 19 both batches arrive whole. At level 20 the first batch, with
    // both messages flagged, causes no call, and the second is cut down to message 3. The empty
    // full list gives no "0:0" at either level, unlike the I/O events below.
    const SRow rows[] = {{19, {"1:2", "1:2"}}, {20, {"1:1"}}};
    for (const SRow& r : rows) {
        SCOPED_TRACE(r.level);
        SHeard heard;
        HandleRig rig;
        ServeSetup(rig, r.level);
        kor_eventdata_handle* events = kor_eventdata_handle_alloc_live(rig.handle, &heard);
        kor_notify_canmessage(events, Hear<kor_canmessage>);
        ASSERT_TRUE(kor_eventdata_subscribe(events, 0, 0, true));
        ASSERT_TRUE(rig.Pump([&] { return kor_eventdata_is_data_available(events, 0); }));
        ASSERT_TRUE(rig.appliance.Post(
            R"({"cmd": "hm_live", "kind": "canmessage", "items": [ {"id": 1, "systemsetupid": 5, "flags": 16}, {"id": 2, "systemsetupid": 5, "flags": 16}]})"));
        // Waits until the first batch has been sent, so that the two stay separate pushes and the
        // calls can be told apart.
        ASSERT_TRUE(rig.appliance.WaitNamed("hm_live_sent").has_value());
        ASSERT_TRUE(rig.appliance.Post(
            R"({"cmd": "hm_live", "kind": "canmessage", "items": [ {"id": 3, "systemsetupid": 5, "flags": 0}, {"id": 4, "systemsetupid": 5, "flags": 16}]})"));
        // The store reaches 4 at both levels: the level decides what the callback is given, not
        // what is kept. Waiting for all four also means that the last batch has been handled.
        ASSERT_TRUE(rig.Pump([&] {
            return quelto::CKOREventDataObserver::FromHandle(events)->HMEventData()->CANMessages().GetCount() == 4;
        }));
        EXPECT_EQ(heard.calls, r.calls);
    }
}

// I/O events of terminal -1 are left out: a batch of new ones only calls nothing, a clear calls
// with no records.
TEST(SdkEventDataRecords, IOEventsWithoutTerminalAreLeftOut)
{
    SHeard heard;
    HandleRig rig;
    ServeSetup(rig);
    // Live without history, so the full list is empty and still gives the first expected entry,
    // "0:0".
    kor_eventdata_handle* events = kor_eventdata_handle_alloc_live(rig.handle, &heard);
    kor_notify_ioevent(events, Hear<kor_ioevent>);
    ASSERT_TRUE(kor_eventdata_subscribe(events, 2, 0, true));
    ASSERT_TRUE(rig.Pump([&] { return kor_eventdata_is_data_available(events, 2); }));
    // 4294967295 is -1 read as an unsigned 32-bit number, the terminal value that is left out.
    ASSERT_TRUE(rig.appliance.Post(
        R"({"cmd": "hm_live", "kind": "ioevent", "items": [ {"id": 1, "systemsetupid": 5, "ioterminalid": 4294967295}]})"));
    ASSERT_TRUE(rig.appliance.WaitNamed("hm_live_sent").has_value());
    ASSERT_TRUE(rig.appliance.Post(
        R"({"cmd": "hm_live", "kind": "ioevent", "items": [ {"id": 2, "systemsetupid": 5, "ioterminalid": 3}, {"id": 3, "systemsetupid": 5, "ioterminalid": 4294967295}]})"));
    // All three events are kept and counted, including the two the callback never sees, so this
    // count can be higher than the sum of the reported ones.
    ASSERT_TRUE(rig.Pump([&] { return kor_ioevent_get_count(events) == 3; }));
    EXPECT_EQ(kor_ioevent_find(events, 2), nullptr) << "no look-up by id";
    ASSERT_TRUE(kor_eventdata_unsubscribe(events, 2));
    // "0:0" is the empty full list. The first batch, with just event 1, gives no entry, "1:1" is
    // event 2 out of the second batch, and "4:0" is the clear from the unsubscribe.
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"0:0", "1:1", "4:0"}));
}

TEST(SdkEventDataRecords, EditsNeedTheirKindsKeptAndFindIndexesInRange)
{
    HandleRig rig;
    ServeSetup(rig);
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "hm_events", "kind": "passing", "generate": 3})"));
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "hm_events", "kind": "transponderactivity", "generate": 3})"));
    kor_eventdata_handle* events = kor_eventdata_handle_alloc_live_with_resend(rig.handle, 0, nullptr);
    // Passings are subscribed without keeping them and transponder activities with keeping. Both
    // kinds still become available, so availability alone does not promise that records can be
    // read or edited.
    ASSERT_TRUE(kor_eventdata_subscribe(events, 6, 0, false));
    ASSERT_TRUE(kor_eventdata_subscribe(events, 16, 0, true));
    ASSERT_TRUE(rig.Pump(
        [&] { return kor_eventdata_is_data_available(events, 6) && kor_eventdata_is_data_available(events, 16); }));
    kor_passing* edit = nullptr;
    // SdkLines collects what the SDK logs during the call. The update gives null and names the
    // disabled caching as the reason.
    EXPECT_NE(SdkLines([&] {
                  edit = kor_passing_update(events, 1);
              }).find("[SDK] The passing data is not available (caching is disabled).\n"),
              std::string::npos);
    EXPECT_EQ(edit, nullptr);
    EXPECT_EQ(kor_passing_get_count(events), 0u);

    ASSERT_EQ(kor_transponderactivity_count(events), 3u);
    EXPECT_NE(kor_transponderactivity_get_at(events, 2), nullptr);
    // Indexes run from 0 to count - 1, so with 3 records 2 is the last good one. UINT32_MAX is
    // tried as well, where an index treated as signed would become -1.
    EXPECT_EQ(kor_transponderactivity_get_at(events, 3), nullptr);
    EXPECT_EQ(kor_transponderactivity_get_at(events, UINT32_MAX), nullptr);
    // The update takes a record id, not an index, as the check of the id below confirms.
    kor_transponderactivity* activity = kor_transponderactivity_update(events, 2);
    ASSERT_NE(activity, nullptr);
    EXPECT_EQ(activity->id, 2u);
    EXPECT_EQ(kor_transponderactivity_update(events, 2), activity);
}

// A new manual event carries the appliance's UTC time only from a synchronised clock.
TEST(SdkEventDataRecords, ManualEventsAreStampedOnlyFromASynchronisedClock)
{
    {
        HandleRig rig;
        // A round trip beyond a second never synchronises the clock.
        ServeSetup(rig, 10, R"(, "time_delay_ms": 1100)");
        ASSERT_FALSE(kor_time_is_synced(rig.handle));
        kor_eventdata_handle* events = kor_eventdata_handle_alloc_live(rig.handle, nullptr);
        kor_manualevent* event = kor_manualevent_insert(events);
        ASSERT_NE(event, nullptr);
        // Without a synchronised clock the time stays at INT64_MAX, so a caller has to set it or
        // recognise it as unset. The id is also a placeholder at 0xFFFFFFFF, while the setup is
        // already filled in from the handle.
        EXPECT_EQ(event->utctime, INT64_MAX);
        EXPECT_EQ(event->id, 0xFFFFFFFFu);
        EXPECT_EQ(event->systemsetupid, 5u);
    }
    HandleRig rig;
    ServeSetup(rig);
    ASSERT_TRUE(rig.Pump([&] { return kor_time_is_synced(rig.handle); }));
    kor_eventdata_handle* events = kor_eventdata_handle_alloc_live(rig.handle, nullptr);
    // The clock is read before and after the insert, and the stamp must lie between the two, which
    // avoids comparing with an exact time.
    const int64_t before = kor_time_get_utc(rig.handle);
    kor_manualevent* event = kor_manualevent_insert(events);
    ASSERT_NE(event, nullptr);
    EXPECT_GE(event->utctime, before);
    EXPECT_LE(event->utctime, kor_time_get_utc(rig.handle));
    EXPECT_NE(kor_canmessage_insert(events), nullptr);
}

// The latest status per loop, and the current loop triggers walked per loop or over all.
TEST(SdkEventDataRecords, CurrentStatesAreFoundByKeyAndWalkedPerLoop)
{
    SHeard heard;
    HandleRig rig;
    ServeSetup(rig);
    kor_eventdata_handle* events = kor_eventdata_handle_alloc_live(rig.handle, &heard);
    // Status callbacks pass a single record instead of an array and count, so Hear does not fit. A
    // null status is written as loop 0.
    kor_notify_loopstatus(events, [](kor_eventdata_handle*, uint32_t kind, const kor_loopstatus* status, void* c) {
        SHeard::Of(c).calls.push_back(std::to_string(kind) + ":" +
                                      std::to_string(status == nullptr ? 0 : status->loopid));
    });
    ASSERT_TRUE(kor_eventdata_subscribe(events, 4, 0, true));
    ASSERT_TRUE(kor_eventdata_subscribe(events, 5, 0, true));
    ASSERT_TRUE(rig.Pump(
        [&] { return kor_eventdata_is_data_available(events, 4) && kor_eventdata_is_data_available(events, 5); }));
    // Loop 2 gets two statuses, at times 10 and 20, and loop 3 gets one at 5. A single status is
    // kept per loop, so loop 2 must end up at 20.
    ASSERT_TRUE(rig.appliance.Post(
        R"({"cmd": "hm_live", "kind": "loopstatus", "items": [{"id": 1, "systemsetupid": 5, "loopid": 2, "utctime": 10}, {"id": 2, "systemsetupid": 5, "loopid": 2, "utctime": 20}, {"id": 3, "systemsetupid": 5, "loopid": 3, "utctime": 5}]})"));
    ASSERT_TRUE(rig.appliance.WaitNamed("hm_live_sent").has_value());
    ASSERT_TRUE(rig.appliance.Post(
        R"({"cmd": "hm_live", "kind": "looptrigger", "items": [{"id": 1, "systemsetupid": 5, "loopid": 2, "triggerid": 1, "utctime": 1}, {"id": 2, "systemsetupid": 5, "loopid": 2, "triggerid": 2, "utctime": 2}, {"id": 3, "systemsetupid": 5, "loopid": 3, "triggerid": 1, "utctime": 3}]})"));
    // The trigger of loop 3 is the last item of the last push, so once it is there the earlier
    // triggers and the statuses pushed before them have been handled too.
    ASSERT_TRUE(rig.Pump([&] { return kor_looptrigger_current_get_head(events, 3) != nullptr; }));

    ASSERT_NE(kor_loopstatus_current_find(events, 2), nullptr);
    EXPECT_EQ(kor_loopstatus_current_find(events, 2)->utctime, 20);
    EXPECT_EQ(kor_loopstatus_current_find(events, 3)->utctime, 5);
    EXPECT_EQ(kor_loopstatus_current_find(events, 4), nullptr);
    EXPECT_EQ(kor_loopstatus_current_find(nullptr, 2), nullptr);
    for (const std::string& call : heard.calls)
        EXPECT_EQ(call.substr(0, 2), "1:") << "each new current record reported as new";

    // Collects the ids for one loop. Head and next must be given the same loop, or the walk would
    // change its selection halfway.
    auto walk = [&](uint32_t loop) {
        std::vector<uint32_t> ids;
        for (const kor_looptrigger* t = kor_looptrigger_current_get_head(events, loop); t != nullptr;
             t = kor_looptrigger_current_get_next(events, loop))
            ids.push_back(t->id);
        std::sort(ids.begin(), ids.end());  // the order within a loop is the store's
        return ids;
    };
    EXPECT_EQ(walk(2), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(walk(3), (std::vector<uint32_t>{3}));
    // 0xFFFFFFFF selects all loops, so the two triggers of loop 2 and the one of loop 3 give 3. A
    // loop without triggers, such as 9, gives an empty walk.
    EXPECT_EQ(walk(0xFFFFFFFF).size(), 3u);
    EXPECT_EQ(walk(9), std::vector<uint32_t>{});
    // The look-up goes by the record's id and not by its triggerid: the record with id 3 has
    // triggerid 1.
    EXPECT_EQ(kor_looptrigger_current_find(events, 3)->id, 3u);
}

TEST(SdkEventDataRecordsDeathTest, ReleasingAHandleFromItsOwnCallbackEndsTheProcess)
{
    // The threadsafe style runs the test binary again for the statement that dies, which suits
    // code that may have other threads running, where a plain fork would be risky.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The expected text is matched against stderr, so the SDK log is sent there first. The closing
    // pump waits for a condition that never holds, which leaves up to 5 seconds for the callback
    // to run; if the process survives the statement, the test fails.
    EXPECT_DEATH(
        {
            quelto::SetSdkLogToStderr(true);
            HandleRig rig;
            ServeSetup(rig);
            static kor_eventdata_handle* events = nullptr;
            events = kor_eventdata_handle_alloc_live(rig.handle, &rig);
            kor_notify_passing(events,
                               [](kor_eventdata_handle* self, uint32_t, const kor_passing**, uint32_t, void* context) {
                                   // The rig comes in through the context, as a callback without
                                   // captures needs it to name the owning appliance handle. That
                                   // makes it a release by the right owner, so the process ends
                                   // because of the moment of the call and not because of the
                                   // ownership.
                                   kor_eventdata_handle_dealloc(static_cast<HandleRig*>(context)->handle, self);
                               });
            kor_eventdata_subscribe(events, 6, 0, true);
            rig.Pump([] { return false; }, std::chrono::seconds(5));
        },
        "Attempt to deallocate KOR event-data handle while handling notifications in message-queue");
}

}  // namespace
