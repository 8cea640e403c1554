// Event-data and resend handles through the C interface against the test appliance: the window and
// keys each alloc variant asks with, the kinds without records, rights by kind and user level,
// availability, commit and rollback of edits, and the release of both handles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "QueltoSDK.h"
#include "sdk/api/KOREventDataObserver.h"
#include "sdk/core/SdkLog.h"
#include "tests/sdk/support/HandleRig.h"
#include "tests/sdk/support/RecordingConnection.h"

using namespace ravelo::test;
using quelto::CKOREventDataObserver;

namespace {

// Stands for an unbounded side of the time window. A plain live handle reports it as both begin
// and end, so its begin lies past every stored event and no history comes back; null handles
// report it for both times as well.
constexpr int64_t kOpen = INT64_MAX;
// The id the appliance sees for a subscription to kind 6. The same id comes back in hm_stopped
// when that request is cancelled, so the tests use it to match both ends of a subscription.
constexpr uint32_t kPassingRequest = 0x30032;

// Setup 5 active and served; the hardware and beacon managers started on a bound handle.
void ServeSetup(HandleRig& rig, uint32_t level = 10,
                const std::string& setups = R"([{"id": 5, "description": "Track"}])")
{
    // The level is spliced in as a bare number, so level 10 ends the command as "level": 10}}},
    // closing the account, the account list and the command. A failing ASSERT in this helper
    // returns from the helper alone; the calling test carries on.
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "config", "accounts": {"operator": {"password": "secret",
        "level": )" + std::to_string(level) +
                                      "}}}"));
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "am_setups", "setups": )" + setups + R"(, "active": 5})"));
    ASSERT_TRUE(rig.ConnectAndBind("operator"));
    // The start commands need the bound handle, so they follow ConnectAndBind. bm_start feeds the
    // beacon kinds 10 and 11, which the setup wait below does not cover.
    for (const char* start : {R"({"cmd": "am_greet"})", R"({"cmd": "hm_start"})", R"({"cmd": "bm_start"})"})
        ASSERT_TRUE(rig.appliance.Command(start));
    // Waits for the hardware manager to learn the setup, because rights and requests depend on it:
    // before that, kinds such as 6 refuse even reading. The beacon manager follows on its own, so
    // tests of kinds 10 and 11 also wait for GetSubscribedSetupId.
    ASSERT_TRUE(rig.Pump([&] { return rig.Handle().HM().GetSystemSetupId() == 5; }));
}

// Dereferences the look-up without a check, so the handle must still be listed. After a release
// FromHandle gives null, which is why the tests that check a release call FromHandle directly.
CKOREventDataObserver& Of(kor_eventdata_handle* handle) { return *CKOREventDataObserver::FromHandle(handle); }

// Runs one subscription per way of allocating and compares three views of it: the window the
// handle reports, the request the appliance received, and the records that were kept in the end.
TEST(SdkEventData, EachAllocVariantAsksWithItsWindowAndKeys)
{
    HandleRig rig;
    ServeSetup(rig);
    // utctime = id, transponders id % 7 + 1
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "hm_events", "kind": "passing", "generate": 20})"));
    // The first number is the last passing id already held, as the "lastpassingid" of 10 below
    // shows. The two slots left at 0xFFFFFFFF add nothing to the request parameters.
    kor_resend_handle* fromTen = kor_resend_handle_alloc(rig.handle, 10, 0xFFFFFFFF, 0xFFFFFFFF);
    kor_resend_handle* high = kor_resend_handle_alloc(rig.handle, 3000000000u, 0xFFFFFFFF, 0xFFFFFFFF);
    // With all three slots at 0xFFFFFFFF the allocation still succeeds, and a subscription made
    // with it sends empty parameters. It must not be null, since a null resend handle makes the
    // event-data allocation itself fail.
    kor_resend_handle* none = kor_resend_handle_alloc(rig.handle, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    ASSERT_NE(none, nullptr);
    struct SVariant {
        const char* name;
        // Allocation is put off until the loop reaches the row, so each handle is created and
        // subscribed in turn. The lambdas capture by reference, so the rig and the resend handles
        // must live as long as the table.
        std::function<kor_eventdata_handle*()> alloc;
        int64_t begin;
        int64_t end;
        const char* parameters;
        // Records the appliance answers with out of ids 1 to 20, both window ends included: from
        // 10 gives 10 to 20, so 11; 5 to 8 gives 4. Transponder 3 needs id % 7 == 2, which holds
        // for 2, 9 and 16, so 3. After passing 10 come 11 to 20, so 10, and after 3000000000
        // nothing is left.
        uint32_t history;
    };
    const SVariant variants[] = {
        {"live", [&] { return kor_eventdata_handle_alloc_live(rig.handle, nullptr); }, kOpen, kOpen, "{}", 0},
        {"live from 10", [&] { return kor_eventdata_handle_alloc_live_with_resend(rig.handle, 10, nullptr); }, 10,
         kOpen, "{}", 11},
        {"window 5 to 8", [&] { return kor_eventdata_handle_alloc_resend(rig.handle, 5, 8, nullptr); }, 5, 8, "{}", 4},
        {"transponder 3", [&] { return kor_eventdata_handle_alloc_resend_transponder(rig.handle, 1, 20, 3, nullptr); },
         1, 20, R"({"transponderid":"3"})", 3},
        {"after passing 10",
         [&] { return kor_eventdata_handle_alloc_live_with_resend_handle(rig.handle, fromTen, nullptr); }, 0, kOpen,
         R"({"lastpassingid":"10"})", 10},
        // From 2^31 on an id stays unsigned on the wire.
        {"after passing 3000000000",
         [&] { return kor_eventdata_handle_alloc_live_with_resend_handle(rig.handle, high, nullptr); }, 0, kOpen,
         R"({"lastpassingid":"3000000000"})", 0},
        {"resend handle holding nothing",
         [&] { return kor_eventdata_handle_alloc_live_with_resend_handle(rig.handle, none, nullptr); }, 0, kOpen, "{}",
         20},
    };
    for (const SVariant& v : variants) {
        SCOPED_TRACE(v.name);
        kor_eventdata_handle* events = v.alloc();
        ASSERT_NE(events, nullptr);
        EXPECT_EQ(kor_eventdata_get_begintime(events), v.begin);
        EXPECT_EQ(kor_eventdata_get_endtime(events), v.end);
        EXPECT_EQ(kor_eventdata_get_appliance_handle(events), rig.handle);
        // The last argument asks the handle to keep the records, without which the count at the
        // end of the loop would stay 0.
        ASSERT_TRUE(kor_eventdata_subscribe(events, 6, 50000, true));
        // Each pass subscribes once and takes its request off here, so the next pass does not read
        // an older one. The handles of earlier passes stay open meanwhile.
        auto request = rig.appliance.WaitNamed("hm_request");
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ((*request)["id"].asUInt(), kPassingRequest);
        EXPECT_EQ((*request)["begin"].asInt64(), v.begin);
        EXPECT_EQ((*request)["end"].asInt64(), v.end);
        EXPECT_EQ((*request)["limit"].asUInt(), 50000u) << "the request word unchanged";
        EXPECT_EQ(JsonText((*request)["parameters"]), v.parameters);
        EXPECT_EQ((*request)["history"].asUInt(), v.history);
        // Availability means that the full list has arrived, not that it has records: the plain
        // live row gets here with a history of 0.
        ASSERT_TRUE(rig.Pump([&] { return kor_eventdata_is_data_available(events, 6); }));
        EXPECT_EQ(Of(events).HMEventData()->Passings().GetCount(), v.history);
    }
    // The parameters were copied: the resend handle may go at once.
    ASSERT_TRUE(kor_resend_handle_dealloc(rig.handle, fromTen));
    // The event-data handles still listed go with the appliance handle.
}

// Two groups of calls that must do no harm: those on null handles, and those on kinds the SDK
// accepts but stores nothing for.
TEST(SdkEventData, NullHandlesAndKindsWithoutRecordsGiveTheirNeutralResults)
{
    EXPECT_EQ(kor_eventdata_handle_alloc_live(nullptr, nullptr), nullptr);
    EXPECT_EQ(kor_resend_handle_alloc(nullptr, 1, 2, 3), nullptr);
    EXPECT_EQ(kor_eventdata_get_begintime(nullptr), kOpen);
    EXPECT_EQ(kor_eventdata_get_endtime(nullptr), kOpen);
    EXPECT_EQ(kor_eventdata_get_appliance_handle(nullptr), nullptr);
    EXPECT_FALSE(kor_eventdata_subscribe(nullptr, 6, 0, true));
    EXPECT_FALSE(kor_eventdata_is_allowed(nullptr, 6, 0));
    // Commit and rollback return nothing, so coming back from the call is the whole check.
    kor_eventdata_changes_commit(nullptr);
    kor_eventdata_changes_rollback(nullptr);

    HandleRig rig;
    // A valid appliance handle is not enough here: without a resend handle the allocation is
    // refused instead of falling back to a plain live handle.
    EXPECT_EQ(kor_eventdata_handle_alloc_live_with_resend_handle(rig.handle, nullptr, nullptr), nullptr);
    ServeSetup(rig);
    kor_eventdata_handle* events = kor_eventdata_handle_alloc_live(rig.handle, nullptr);
    // For these kinds subscribing and unsubscribing report success and reading is allowed, yet
    // inserting is refused and data never becomes available. A caller that waits for availability
    // on one of them would wait without end.
    for (uint32_t kind : {9u, 12u, 18u, 1000u}) {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(kor_eventdata_subscribe(events, kind, 100, true));
        EXPECT_TRUE(kor_eventdata_unsubscribe(events, kind));
        EXPECT_TRUE(kor_eventdata_is_allowed(events, kind, 0));
        EXPECT_FALSE(kor_eventdata_is_allowed(events, kind, 1));
        EXPECT_FALSE(kor_eventdata_is_data_available(events, kind));
    }
    // Nothing went out for them: the next request is the passing triggers'.
    ASSERT_TRUE(kor_eventdata_subscribe(events, 15, 0, true));
    // Had one of the kinds above sent a request, it would have been queued ahead of this one and
    // the id would differ.
    auto request = rig.appliance.WaitNamed("hm_request");
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ((*request)["id"].asUInt(), 0x30108u);
}

// Read for every kind once a setup is served; the edits by user level: CAN inserts below 90,
// passing inserts below 50 and updates below 90, transponder-activity inserts below 30 and
// updates below 50, nothing else.
TEST(SdkEventData, RightsFollowTheKindAndUserLevel)
{
    {
        // The rig is never connected in this block, so the answers are those of a handle without a
        // system setup. The block ends before the level loop builds its own rigs.
        HandleRig rig;
        kor_eventdata_handle* events = kor_eventdata_handle_alloc_live(rig.handle, nullptr);
        // Without a setup these kinds refuse every access from 0 to 3, reading included.
        for (uint32_t kind : {0u, 2u, 6u, 16u})
            for (uint32_t access = 0; access <= 3; ++access)
                EXPECT_FALSE(kor_eventdata_is_allowed(events, kind, access)) << kind << " before a setup";
        // Kinds 1, 14 and 13 can be read without a setup, so a missing setup does not shut out
        // every kind.
        for (uint32_t kind : {1u, 14u, 13u})
            EXPECT_TRUE(kor_eventdata_is_allowed(events, kind, 0)) << kind << " before a setup";
    }
    struct SRow {
        uint32_t kind;
        // The right holds while the user level is strictly below this number, so a lower level can
        // do more. With 0 no unsigned level can pass.
        uint32_t insertBelow;  // 0: never
        uint32_t updateBelow;
    };
    const SRow rows[] = {{0, 90, 0}, {2, 0, 0}, {6, 50, 90}, {14, 0, 0}, {16, 30, 50}, {10, 0, 0}};
    // Each limit is tried from both sides: 90 and 89, 50 and 49, 30 and 29. An accidental "less or
    // equal" would show at 90, 50 or 30.
    for (uint32_t level : {90u, 89u, 50u, 49u, 30u, 29u}) {
        SCOPED_TRACE(level);
        // The level belongs to the account the handle is bound with, so each level needs a fresh
        // rig and login.
        HandleRig rig;
        ServeSetup(rig, level);
        kor_eventdata_handle* events = kor_eventdata_handle_alloc_live(rig.handle, nullptr);
        for (const SRow& r : rows) {
            SCOPED_TRACE(r.kind);
            EXPECT_TRUE(kor_eventdata_is_allowed(events, r.kind, 0));
            // Access 0 reads, 1 inserts and 2 updates. At level 49, kind 6 allows both edits (49 <
            // 50 and 49 < 90), while kind 16 refuses the insert (49 < 30 fails) and allows the
            // update (49 < 50).
            EXPECT_EQ(kor_eventdata_is_allowed(events, r.kind, 1), level < r.insertBelow);
            EXPECT_EQ(kor_eventdata_is_allowed(events, r.kind, 2), level < r.updateBelow);
            EXPECT_FALSE(kor_eventdata_is_allowed(events, r.kind, 3));
            EXPECT_FALSE(kor_eventdata_is_allowed(events, r.kind, 4));
        }
    }
}

// The loaded flag of the kind's store; kinds 7 and 17 never report theirs.
TEST(SdkEventData, AvailabilityFollowsTheFullListAndTheCancel)
{
    HandleRig rig;
    ServeSetup(rig);
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "hm_events", "kind": "passing", "generate": 5})"));
    // Beginning at 0 makes the whole stored history part of the full list, so all 5 generated
    // passings are expected.
    kor_eventdata_handle* events = kor_eventdata_handle_alloc_live_with_resend(rig.handle, 0, nullptr);
    EXPECT_FALSE(kor_eventdata_is_data_available(events, 6));
    for (uint32_t kind : {6u, 7u, 17u})
        ASSERT_TRUE(kor_eventdata_subscribe(events, kind, 0, true));
    quelto::CHMEventData& hm = *Of(events).HMEventData();
    // Kinds 7 and 17 are watched through their stores, because the C call never turns true for
    // them and a wait on it would run out. Once both stores are loaded, the two false results
    // below cannot be a matter of timing.
    ASSERT_TRUE(rig.Pump([&] {
        return kor_eventdata_is_data_available(events, 6) && hm.GPSInfos().IsAllDataReceived() &&
               hm.SpeedInfos().IsAllDataReceived();
    }));
    EXPECT_FALSE(kor_eventdata_is_data_available(events, 7));
    EXPECT_FALSE(kor_eventdata_is_data_available(events, 17));
    EXPECT_EQ(hm.Passings().GetCount(), 5u);

    // No pumping stands between the cancel and the checks: the flag falls and the records go
    // within the call itself. Record pointers taken earlier must not be used after it.
    ASSERT_TRUE(kor_eventdata_unsubscribe(events, 6));
    EXPECT_FALSE(kor_eventdata_is_data_available(events, 6));
    EXPECT_EQ(hm.Passings().GetCount(), 0u);
    auto stopped = rig.appliance.WaitNamed("hm_stopped");
    ASSERT_TRUE(stopped.has_value());
    EXPECT_EQ((*stopped)["id"].asUInt(), kPassingRequest);
}

// Pending edits go out once at the commit; a rollback drops them unsent.
TEST(SdkEventData, CommitSendsThePendingEditsAndRollbackDropsThem)
{
    HandleRig rig;
    ServeSetup(rig);
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "hm_events", "kind": "passing", "generate": 8})"));
    kor_eventdata_handle* events = kor_eventdata_handle_alloc_live_with_resend(rig.handle, 0, nullptr);
    ASSERT_TRUE(kor_eventdata_subscribe(events, 6, 0, true));
    // An update starts from a kept record, so the list has to be in before UpdatePassing can find
    // 5 and 6.
    ASSERT_TRUE(rig.Pump([&] { return kor_eventdata_is_data_available(events, 6); }));
    quelto::CHMEventData& hm = *Of(events).HMEventData();

    // Passing 5 is edited and dropped, then passing 6 is edited and sent. Different ids make a
    // leftover visible: if the rollback kept 5, the frame would count 2 records instead of 1.
    ASSERT_NE(hm.UpdatePassing(5), nullptr);
    kor_eventdata_changes_rollback(events);
    ASSERT_NE(hm.UpdatePassing(6), nullptr);
    kor_eventdata_changes_commit(events);
    auto frame = rig.appliance.WaitFrame(0x30034);
    ASSERT_TRUE(frame.has_value());
    // The body is hex text with two characters per byte and the low byte first, so a 32-bit number
    // takes 8 characters and 1 reads as 01000000.
    const std::string body = (*frame)["body"].asString();
    // count, then the record's setup and id
    EXPECT_EQ(body.substr(0, 8), "01000000");
    // Characters 8 to 23 hold two numbers: 05000000 is setup 5 and 06000000 is passing 6, the edit
    // made after the rollback.
    EXPECT_EQ(body.substr(8, 16), "0500000006000000");
}

// Beacon-download statuses and triggers come from the beacon manager; the logs of a trigger are
// asked for once and walked with their readings.
TEST(SdkEventData, BeaconStatusesAndLogsComeFromTheBeaconManager)
{
    // The callbacks are plain function pointers and cannot capture, so they reach the list as a
    // static. It survives the test body, hence the clear below for repeated runs in one process.
    static std::vector<std::string> heard;
    heard.clear();
    HandleRig rig;
    ASSERT_TRUE(rig.appliance.Command(
        R"({"cmd": "bm_stream", "kind": "status", "items": [{"id": 1, "systemsetupid": 5, "createdtime": 150}, {"id": 2, "systemsetupid": 5, "createdtime": 250}]})"));
    // The logs are served with id 2 first, while the walk further down expects 1 and then 2, so
    // the order comes from the id and not from arrival. Each reading is a pair of offset and rssi;
    // the one at offset 20 has rssi 0.
    ASSERT_TRUE(rig.appliance.Command(
        R"({"cmd": "bm_logs", "logs": [{"id": 2, "systemsetupid": 5, "triggerid": 12, "readings": [[10, 40], [20, 0], [30, 50]]}, {"id": 1, "systemsetupid": 5, "triggerid": 12}]})"));
    ServeSetup(rig);
    ASSERT_TRUE(rig.Pump([&] { return rig.Handle().BM().GetSubscribedSetupId() == 5; }));
    kor_eventdata_handle* events = kor_eventdata_handle_alloc_live_with_resend(rig.handle, 0, nullptr);
    kor_notify_beacondownloadstatus(
        events, [](kor_eventdata_handle*, uint32_t kind, const kor_beacondownloadstatus**, uint32_t count, void*) {
            heard.push_back("status " + std::to_string(kind) + ":" + std::to_string(count));
        });
    kor_notify_beaconlog(
        events, [](kor_eventdata_handle*, uint32_t, const kor_beaconlog* log, const kor_beacondata**, uint32_t count,
                   void*) { heard.push_back("log " + std::to_string(log->id) + ":" + std::to_string(count)); });
    ASSERT_TRUE(kor_eventdata_subscribe(events, 10, 0, true));
    ASSERT_TRUE(kor_eventdata_subscribe(events, 11, 0, true));
    // No triggers were configured, yet kind 11 becomes available too: an empty list counts as
    // loaded.
    ASSERT_TRUE(rig.Pump(
        [&] { return kor_eventdata_is_data_available(events, 10) && kor_eventdata_is_data_available(events, 11); }));
    EXPECT_EQ(kor_beacondownloadstatus_get_count(events), 2u);
    ASSERT_NE(kor_beacondownloadstatus_find(events, 2), nullptr);
    EXPECT_EQ(kor_beacondownloadtrigger_find(events, 1), nullptr) << "no look-up by id";

    EXPECT_EQ(kor_beaconlog_get_head(events, 12), nullptr);
    // The request only starts the transfer. The logs arrive while pumping, so the head is null
    // before it and the count is awaited after it.
    ASSERT_TRUE(kor_beaconlog_request(events, 12));
    ASSERT_TRUE(rig.Pump([&] { return kor_beaconlog_count(events, 12) == 2; }));
    // Taking the head sets the cursor that the next calls advance. Walking logs 1 and 2 and then
    // getting null covers the whole list once.
    EXPECT_EQ(kor_beaconlog_get_head(events, 12)->id, 1u);
    EXPECT_EQ(kor_beaconlog_get_next(events, 12)->id, 2u);
    EXPECT_EQ(kor_beaconlog_get_next(events, 12), nullptr);
    std::vector<uint32_t> offsets;
    // The readings have a walk of their own, chosen by trigger 12 and log 2. Head and next must
    // name the same pair.
    for (const kor_beacondata* d = kor_beaconlog_data_get_head(events, 12, 2); d != nullptr;
         d = kor_beaconlog_data_get_next(events, 12, 2))
        offsets.push_back(d->utcoffset);
    EXPECT_EQ(offsets, (std::vector<uint32_t>{10, 30})) << "readings with rssi 0 are not kept";
    EXPECT_EQ(kor_beaconlog_data_get_head(events, 12, 9), nullptr);
    EXPECT_EQ(kor_beaconlog_find(events, 13, 1), nullptr);

    // The lines are sorted before comparing because the test does not fix the order in which
    // statuses and logs are reported.
    std::vector<std::string> sorted = heard;
    std::sort(sorted.begin(), sorted.end());
    // Log 2 was served with three readings and reports 2, so those with rssi 0 are gone before the
    // callback runs. Log 1 has none and is still reported, and both statuses come in one full-list
    // call of kind 0.
    EXPECT_EQ(sorted, (std::vector<std::string>{"log 1:0", "log 2:2", "status 0:2"}));
    // Starts as true so that the false checked below must come from the second request.
    bool again = true;
    const std::string log = SdkLines([&] { again = kor_beaconlog_request(events, 12); });
    EXPECT_FALSE(again);
    EXPECT_NE(log.find("[SDK] Beacon-log(s) already requested for trigger with ID: 12.\n"), std::string::npos);
}

// After a switch of the system setup every open handle's beacon streams follow the new setup: the
// appliance is asked for its statuses and triggers, and what it pushes for it arrives.
TEST(SdkEventData, BeaconStreamsFollowASwitchOfTheSystemSetup)
{
    HandleRig rig;
    // The data is split unevenly on purpose: setup 5 has one status and setup 6 has two, while
    // each has one trigger. The status count therefore tells the setups apart.
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "bm_stream", "kind": "status", "items": [
        {"id": 1, "systemsetupid": 5, "createdtime": 150}, {"id": 2, "systemsetupid": 6, "createdtime": 160},
        {"id": 3, "systemsetupid": 6, "createdtime": 170}]})"));
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "bm_stream", "kind": "trigger", "items": [
        {"id": 11, "systemsetupid": 5, "utctime": 150}, {"id": 12, "systemsetupid": 6, "utctime": 160}]})"));
    ServeSetup(rig, 10, R"([{"id": 5}, {"id": 6}])");
    ASSERT_TRUE(rig.Pump([&] { return rig.Handle().BM().GetSubscribedSetupId() == 5; }));
    // Two handles are kept open so that a switch which reaches just one of them fails the test.
    std::vector<kor_eventdata_handle*> handles;
    for (int i = 0; i < 2; ++i) {
        handles.push_back(kor_eventdata_handle_alloc_live_with_resend(rig.handle, 0, nullptr));
        ASSERT_TRUE(kor_eventdata_subscribe(handles.back(), 10, 0, true));
        ASSERT_TRUE(kor_eventdata_subscribe(handles.back(), 11, 0, true));
    }
    // True when every handle has both kinds loaded and the given counts, so one pump covers all
    // handles and does not stop at a half-finished reload.
    const auto counts = [&](uint32_t statuses, uint32_t triggers) {
        return std::all_of(handles.begin(), handles.end(), [&](kor_eventdata_handle* e) {
            return kor_eventdata_is_data_available(e, 10) && kor_eventdata_is_data_available(e, 11) &&
                   kor_beacondownloadstatus_get_count(e) == statuses &&
                   kor_beacondownloadtrigger_get_count(e) == triggers;
        });
    };
    ASSERT_TRUE(rig.Pump([&] { return counts(1, 1); }));

    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "am_switch", "id": 6})"));
    // Statuses go from 1 to 2 and triggers stay at 1. The trigger count alone could still be the
    // old setup's, so the subscribed setup is checked along with it.
    ASSERT_TRUE(rig.Pump([&] { return rig.Handle().BM().GetSubscribedSetupId() == 6 && counts(2, 1); }));
    for (kor_eventdata_handle* e : handles) {
        // Status 1 belongs to setup 5 and has to be gone: the switch replaces the records and does
        // not add to them.
        EXPECT_EQ(kor_beacondownloadstatus_find(e, 1), nullptr);
        EXPECT_NE(kor_beacondownloadstatus_find(e, 3), nullptr);
    }
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "bm_stream", "kind": "status", "push": true, "items": [
        {"id": 4, "systemsetupid": 6, "createdtime": 180}, {"id": 5, "systemsetupid": 5, "createdtime": 190}]})"));
    // One of the two pushed statuses belongs to the old setup, so the count grows from 2 to 3 and
    // not to 4.
    ASSERT_TRUE(rig.Pump([&] { return counts(3, 1); }));
    for (kor_eventdata_handle* e : handles)
        EXPECT_NE(kor_beacondownloadstatus_find(e, 4), nullptr);
}

// The appliance handle released inside the clear (kind 4) that an event-data export causes: for
// each kind with kept records, by the kind's unsubscribe and by the event-data handle's release;
// it is deleted once the export has returned.
struct SReleasing {
    // kor_handle_dealloc needs the SDK handle, which a callback without captures cannot get from
    // its arguments.
    zev_sdk* sdk = nullptr;
    int clears = 0;
};
// One state shared by all callback instances. Each case overwrites it before it starts, so nothing
// carries over from the case before.
SReleasing& Releasing()
{
    static SReleasing releasing;
    return releasing;
}
// A template because each notify call wants a callback with its own record type. Changes other
// than the clear are ignored. Inside the clear the event-data handle must still name its owner,
// which is then released while the export that caused the clear is still running.
template <class Record>
void ReleaseOwnerInClear(kor_eventdata_handle* e, uint32_t kind, const Record**, uint32_t, void*)
{
    if (kind != 4)
        return;
    ++Releasing().clears;
    kor_handle_dealloc(Releasing().sdk, kor_eventdata_get_appliance_handle(e));
}

TEST(SdkEventData, AnApplianceHandleReleasedInAClearOfItsEventDataGoesWhenTheCallReturns)
{
    struct SKind {
        uint32_t kind;
        void (*notify)(kor_eventdata_handle*);
    };
    const SKind kinds[] = {
        {6, [](kor_eventdata_handle* e) { kor_notify_passing(e, ReleaseOwnerInClear<kor_passing>); }},
        {10,
         [](kor_eventdata_handle* e) {
             kor_notify_beacondownloadstatus(e, ReleaseOwnerInClear<kor_beacondownloadstatus>);
         }},
        {11,
         [](kor_eventdata_handle* e) {
             kor_notify_beacondownloadtrigger(e, ReleaseOwnerInClear<kor_beacondownloadtrigger>);
         }},
    };
    for (const SKind& k : kinds) {
        // Both ways of causing the clear are tried for each kind, since each has its own code to
        // finish after the callback returns.
        for (const bool byRelease : {false, true}) {
            SCOPED_TRACE(std::to_string(k.kind) + (byRelease ? " release" : " unsubscribe"));
            HandleRig rig;
            // Setting the SDK handle this way also puts clears back to 0 through its default
            // initialiser.
            Releasing() = {rig.sdk};
            ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "hm_events", "kind": "passing", "generate": 5})"));
            ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "bm_stream", "kind": "status", "items": [
                {"id": 1, "systemsetupid": 5, "createdtime": 150}]})"));
            ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "bm_stream", "kind": "trigger", "items": [
                {"id": 11, "systemsetupid": 5, "utctime": 150}]})"));
            ServeSetup(rig);
            ASSERT_TRUE(rig.Pump([&] { return rig.Handle().BM().GetSubscribedSetupId() == 5; }));
            kor_eventdata_handle* events = kor_eventdata_handle_alloc_live_with_resend(rig.handle, 0, nullptr);
            ASSERT_TRUE(kor_eventdata_subscribe(events, k.kind, 0, true));
            // The records have to be in the store before the unsubscribe or the release, so that
            // the clear has something to report.
            ASSERT_TRUE(rig.Pump([&] { return kor_eventdata_is_data_available(events, k.kind); }));
            k.notify(events);
            if (byRelease)
                EXPECT_TRUE(kor_eventdata_handle_dealloc(rig.handle, events));
            else
                kor_eventdata_unsubscribe(events, k.kind);
            // Releasing the owner also takes down the event-data handle that is just being
            // cleared. Exactly one call shows that this does not report the clear a second time.
            EXPECT_EQ(Releasing().clears, 1);
            // Checked by look-up, since neither handle may be dereferenced any more. Both must be
            // gone by the time the outer call has returned.
            EXPECT_EQ(quelto::CKORClientObserver::FromHandle(rig.handle), nullptr);
            EXPECT_EQ(CKOREventDataObserver::FromHandle(events), nullptr);
        }
    }
}

// Covers the owner check on release, what a release undoes at the managers and the appliance, and
// a release after the connection has ended.
TEST(SdkEventData, HandlesAreReleasedOnlyFromTheirOwnApplianceHandle)
{
    HandleRig rig;
    ServeSetup(rig);
    // A second appliance handle of the same SDK, so a refusal below comes from the ownership and
    // not from an unknown handle.
    kor_handle* other = kor_handle_alloc(rig.sdk, nullptr);
    kor_eventdata_handle* events = kor_eventdata_handle_alloc_live(rig.handle, nullptr);
    kor_resend_handle* resend = kor_resend_handle_alloc(rig.handle, 1, 2, 3);
    ASSERT_TRUE(kor_eventdata_subscribe(events, 6, 0, true));
    ASSERT_TRUE(rig.appliance.WaitNamed("hm_request").has_value());

    EXPECT_FALSE(kor_eventdata_handle_dealloc(other, events));
    EXPECT_FALSE(kor_eventdata_handle_dealloc(rig.handle, nullptr));
    EXPECT_FALSE(kor_resend_handle_dealloc(other, resend));
    EXPECT_FALSE(kor_resend_handle_dealloc(nullptr, resend));
    // The refused releases changed nothing: the hardware manager still finds the same client under
    // its key.
    EXPECT_EQ(rig.Handle().HM().FindEventData(Of(events).HMEventData()->GetKey()), Of(events).HMEventData());

    // Releasing cancels what the handle asked for and takes its clients off the managers.
    const uint32_t key = Of(events).HMEventData()->GetKey();
    // The key was read beforehand because the observer cannot be reached through the handle after
    // this call.
    EXPECT_TRUE(kor_eventdata_handle_dealloc(rig.handle, events));
    EXPECT_EQ(rig.Handle().HM().FindEventData(key), nullptr);
    auto stopped = rig.appliance.WaitNamed("hm_stopped");
    ASSERT_TRUE(stopped.has_value());
    EXPECT_EQ((*stopped)["id"].asUInt(), kPassingRequest);
    EXPECT_FALSE(kor_eventdata_handle_dealloc(rig.handle, events)) << "not listed any more";

    EXPECT_TRUE(kor_resend_handle_dealloc(rig.handle, resend));
    EXPECT_FALSE(kor_resend_handle_dealloc(rig.handle, resend));
    kor_handle_dealloc(rig.sdk, other);

    // A handle outlives the connection the appliance closed and is released after it.
    kor_eventdata_handle* kept = kor_eventdata_handle_alloc_live(rig.handle, nullptr);
    ASSERT_TRUE(kor_eventdata_subscribe(kept, 6, 0, true));
    ASSERT_TRUE(rig.appliance.WaitNamed("hm_request").has_value());
    ASSERT_TRUE(rig.appliance.Post(R"({"cmd": "close"})"));
    // The close is noticed while pumping; without this wait the release could still run on a live
    // connection.
    ASSERT_TRUE(rig.Pump([&] { return !kor_is_connected(rig.handle); }));
    EXPECT_TRUE(kor_eventdata_handle_dealloc(rig.handle, kept));
    kor_eventdata_handle_alloc_live(rig.handle, nullptr);  // left to the appliance handle
}

}  // namespace
