// The object kinds of the hardware, beacon and application managers through the C interface
// against the test appliance: reading, editing and committing them, the device commands, the
// JSON masks, the time zones by name, the clear that unsubscribing reports at once, and the rights
// of every module by user level.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QueltoSDK.h"
#include "sdk/core/SdkLog.h"
#include "tests/sdk/support/HandleRig.h"

using namespace ravelo::test;

namespace {

constexpr int64_t kKnownDevice = 0x1122334455;

// What a kind's callback heard: "kind:count" per call.
std::vector<std::string>& Reports()
{
    static std::vector<std::string> reports;
    return reports;
}
template <class Record>
void Report(kor_handle*, uint32_t kind, const Record**, uint32_t count, void*)
{
    Reports().push_back(std::to_string(kind) + ":" + std::to_string(count));
}

// The SDK's log lines written while the call runs.
template <class Call>
std::string LogOf(Call call)
{
    quelto::SetSdkLogToStderr(true);
    testing::internal::CaptureStderr();
    call();
    const std::string log = testing::internal::GetCapturedStderr();
    quelto::SetSdkLogToStderr(false);
    return log;
}

// Setup 4 active, the hardware manager's tables, and every module started on a bound handle.
void ServeSetupAndStart(HandleRig& rig, const char* user)
{
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "hm_tables", "tables": {
        "device": [{"id": 73588229205, "systemsetupid": 4, "statusflags": 2, "name": "Decoder"},
                   {"id": 7, "systemsetupid": 4, "connectionip": 16777343, "connectionport": 3097, "name": "Old"}],
        "looppreset": [{"id": 1, "name": "Standard"}],
        "rfbasestationgroup": [{"id": 30, "systemsetupid": 4}],
        "rfbasestation": [{"id": 40, "systemsetupid": 4, "groupid": 30, "flags": 1, "twowayid": 9},
                          {"id": 41, "systemsetupid": 4, "groupid": 30, "flags": 2, "twowayid": 9}],
        "loop": [{"id": 2, "systemsetupid": 4}]}})"));
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "bm_configs", "configs": [
        {"id": 5, "systemsetupid": 4, "loopid": 2, "transponderid": 77}]})"));
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "am_setups", "setups": [{"id": 3, "description": "Old"},
        {"id": 4, "description": "Track", "masterpassword": "hidden"}], "active": 4})"));
    ASSERT_TRUE(rig.ConnectAndBind(user));
    for (const char* start :
         {R"({"cmd": "am_greet"})", R"({"cmd": "hm_start"})", R"({"cmd": "bm_start"})", R"({"cmd": "tm_start"})"})
        ASSERT_TRUE(rig.appliance.Command(start));
    ASSERT_TRUE(rig.Pump([&] {
        return rig.Handle().HM().GetSystemSetupId() == 4 && rig.Handle().BM().GetSubscribedSetupId() == 4 &&
               rig.Handle().TM().GetSetupId() == 4;
    }));
}

TEST(SdkObjectKinds, DevicesAreReadOnlyAndTakeTheirCommands)
{
    HandleRig rig;
    Reports().clear();
    kor_notify_device(rig.handle, Report<kor_device>);
    EXPECT_FALSE(kor_objectdata_subscribe(rig.handle, 0));  // no setup served yet
    ServeSetupAndStart(rig, "operator");
    ASSERT_TRUE(rig.Pump([&] { return kor_objectdata_is_available(rig.handle, 0); }));
    EXPECT_EQ(Reports(), std::vector<std::string>{"0:2"});
    EXPECT_EQ(kor_device_get_count(rig.handle), 2u);
    ASSERT_NE(kor_device_find(rig.handle, kKnownDevice), nullptr);
    EXPECT_STREQ(kor_device_find(rig.handle, kKnownDevice)->name, "Decoder");
    EXPECT_EQ(kor_device_find(rig.handle, kKnownDevice & 0xFFFFFFFF), nullptr);  // the whole 64 bits count

    // Known by id (status 2): connected by id; the other at its address; an unknown one not at all.
    EXPECT_TRUE(kor_device_connect(rig.handle, kKnownDevice, 2, 0xFFFFFFFF, 0xFFFFFFFF));
    EXPECT_TRUE(rig.appliance.WaitFrame(0x30051).has_value());
    EXPECT_TRUE(kor_device_connect(rig.handle, 7, 2, 0xFFFFFFFF, 0xFFFFFFFF));
    EXPECT_TRUE(rig.appliance.WaitFrame(0x3004E).has_value());
    EXPECT_FALSE(kor_device_connect(rig.handle, 8, 2, 0xFFFFFFFF, 0xFFFFFFFF));
    EXPECT_TRUE(kor_device_connect_manual(rig.handle, "127.0.0.1", 3097, 2, 0xFFFFFFFF, 0xFFFFFFFF));
    EXPECT_TRUE(rig.appliance.WaitFrame(0x3004E).has_value());
    struct SCommand {
        const char* name;
        bool (*send)(kor_handle*);
        uint32_t frame;
    };
    const SCommand commands[] = {
        {"identify", [](kor_handle* h) { return kor_device_identify(h, kKnownDevice); }, 0x30053},
        {"syncmethod", [](kor_handle* h) { return kor_device_set_syncmethod(h, kKnownDevice, 2); }, 0x30125},
        {"autoreconnect", [](kor_handle* h) { return kor_device_set_autoreconnect(h, kKnownDevice, true); }, 0x30126},
        {"master", [](kor_handle* h) { return kor_device_set_master(h, kKnownDevice, true); }, 0x30127},
        {"syncpulse", [](kor_handle* h) { return kor_device_set_check_sync_pulse(h, kKnownDevice, true); }, 0x30128},
        {"disconnect", [](kor_handle* h) { return kor_device_disconnect(h, kKnownDevice); }, 0x30050},
    };
    for (const SCommand& c : commands) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.send(rig.handle));
        EXPECT_TRUE(rig.appliance.WaitFrame(c.frame).has_value());
    }

    char text[512];
    ASSERT_TRUE(kor_device_connect_to_json(rig.handle, 7, text, sizeof text));
    const std::string json = text;
    EXPECT_NE(json.find("\"connectionport\""), std::string::npos) << json;
    EXPECT_EQ(json.find("\"name\""), std::string::npos) << json;
    EXPECT_EQ(json.find("databaseid"), std::string::npos) << json;
    const char byId[] = R"({"device": {"id": "73588229205", "loopid": "2"}})";
    EXPECT_TRUE(kor_device_connect_from_json(rig.handle, byId, sizeof byId - 1));
    const auto connect = rig.appliance.WaitFrame(0x30051);
    ASSERT_TRUE(connect.has_value());
    EXPECT_NE((*connect)["body"].asString().find("5544332211000000"), std::string::npos);
    EXPECT_FALSE(kor_device_connect_from_json(rig.handle, "{", 1));

    for (uint32_t access = 1; access <= 3; ++access)
        EXPECT_FALSE(kor_objectdata_is_allowed(rig.handle, 0, access)) << access;
    EXPECT_TRUE(kor_objectdata_is_allowed(rig.handle, 0, 0));

    // Unsubscribing clears the table at once: kind 4, count 0, before the call returns.
    Reports().clear();
    EXPECT_TRUE(kor_objectdata_unsubscribe(rig.handle, 0));
    EXPECT_EQ(Reports(), std::vector<std::string>{"4:0"});
    EXPECT_EQ(kor_device_get_head(rig.handle), nullptr);
    EXPECT_FALSE(kor_objectdata_is_available(rig.handle, 0));
}

TEST(SdkObjectKinds, RFBaseStationsInsertUnderTheirGroupAndMaskByFlags)
{
    HandleRig rig;
    Reports().clear();
    kor_notify_rfbasestation(rig.handle, Report<kor_rfbasestation>);
    kor_objectdata_subscribe(rig.handle, 4);
    kor_objectdata_subscribe(rig.handle, 5);
    EXPECT_FALSE(kor_objectdata_subscribe(rig.handle, 3));
    EXPECT_FALSE(kor_objectdata_subscribe(rig.handle, 19));
    EXPECT_TRUE(kor_objectdata_subscribe(rig.handle, 18));  // the picture, also before any setup
    ServeSetupAndStart(rig, "operator");
    ASSERT_TRUE(rig.Pump(
        [&] { return kor_objectdata_is_available(rig.handle, 4) && kor_rfbasestationgroup_find(rig.handle, 30); }));
    // Loop presets have no subscription of their own here.
    EXPECT_FALSE(kor_objectdata_is_available(rig.handle, 3));
    EXPECT_FALSE(kor_objectdata_is_allowed(rig.handle, 3, 0));
    EXPECT_EQ(kor_looppreset_get_head(rig.handle), nullptr);

    struct SMask {
        uint32_t id;
        bool twoWayWritten;
    };
    for (const SMask& m : {SMask{40, false}, SMask{41, true}}) {
        char text[1024];
        ASSERT_TRUE(kor_rfbasestation_to_json(rig.handle, m.id, text, sizeof text)) << m.id;
        const std::string json = text;
        EXPECT_EQ(json.find("twowayid") != std::string::npos, m.twoWayWritten) << json;
        EXPECT_EQ(json.find("statusflags"), std::string::npos) << json;
    }

    EXPECT_EQ(kor_rfbasestation_insert(rig.handle, nullptr, 0xFFFFFFFF), nullptr);
    kor_rfbasestation* added =
        kor_rfbasestation_insert(rig.handle, kor_rfbasestationgroup_find(rig.handle, 30), 0xFFFFFFFF);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->groupid, 30u);
    EXPECT_TRUE(kor_rfbasestation_add_userdata(rig.handle, added, "mast", "north"));
    const kor_rfbasestation* held = kor_rfbasestation_find(rig.handle, 40);
    const std::string log = LogOf([&] { EXPECT_FALSE(kor_rfbasestation_add_userdata(rig.handle, held, "k", "v")); });
    EXPECT_NE(log.find("[SDK] The rfbasestation modify handle is not found.\n"), std::string::npos) << log;
    kor_changes_commit(rig.handle);
    EXPECT_TRUE(rig.appliance.WaitFrame(0x30205).has_value());
    ASSERT_TRUE(rig.Pump([&] { return kor_rfbasestation_get_count(rig.handle) == 3; }));
    EXPECT_EQ(Reports().back(), "1:1");
    char value[16];
    EXPECT_TRUE(kor_rfbasestation_get_userdata(rig.handle, 1000, "mast", value, sizeof value));
    EXPECT_STREQ(value, "north");

    // Switched off, the kind's clear reaches nobody, while another kind's still does.
    kor_notify_rfbasestation(rig.handle, nullptr);
    kor_notify_rfbasestationgroup(rig.handle, Report<kor_rfbasestationgroup>);
    Reports().clear();
    EXPECT_TRUE(kor_objectdata_unsubscribe(rig.handle, 4));
    EXPECT_TRUE(kor_objectdata_unsubscribe(rig.handle, 5));
    EXPECT_EQ(Reports(), std::vector<std::string>{"4:0"});
}

TEST(SdkObjectKinds, BeaconDownloadConfigurationsAreEditedAndCommanded)
{
    HandleRig rig;
    Reports().clear();
    kor_notify_beacondownloadconfig(rig.handle, Report<kor_beacondownloadconfig>);
    ServeSetupAndStart(rig, "operator");
    EXPECT_TRUE(kor_objectdata_subscribe(rig.handle, 9));
    ASSERT_TRUE(rig.Pump([&] { return kor_objectdata_is_available(rig.handle, 9); }));
    EXPECT_EQ(Reports(), std::vector<std::string>{"0:1"});
    EXPECT_EQ(kor_beacondownloadconfig_find(rig.handle, 5)->transponderid, 77u);

    kor_beacondownloadconfig* added = kor_beacondownloadconfig_insert(rig.handle, 0xFFFFFFFF);
    ASSERT_NE(added, nullptr);
    added->loopid = 2;
    kor_beacondownloadconfig* changed = kor_beacondownloadconfig_update(rig.handle, 5);
    ASSERT_NE(changed, nullptr);
    changed->timeout = 30;
    EXPECT_EQ(kor_beacondownloadconfig_update(rig.handle, 6), nullptr);
    EXPECT_FALSE(kor_beacondownloadconfig_delete(rig.handle, 6));
    kor_changes_commit(rig.handle);
    EXPECT_TRUE(rig.appliance.WaitFrame(0x290007).has_value());
    EXPECT_TRUE(rig.appliance.WaitFrame(0x290008).has_value());
    ASSERT_TRUE(rig.Pump([&] {
        return kor_beacondownloadconfig_get_count(rig.handle) == 2 &&
               kor_beacondownloadconfig_find(rig.handle, 5)->timeout == 30;
    }));
    EXPECT_TRUE(kor_beacondownloadconfig_delete(rig.handle, 5));
    kor_changes_commit(rig.handle);
    EXPECT_TRUE(rig.appliance.WaitFrame(0x290009).has_value());

    EXPECT_TRUE(kor_beacondownload_cancel(rig.handle));
    EXPECT_TRUE(rig.appliance.WaitFrame(0x290013).has_value());
    EXPECT_TRUE(kor_beacondownload_manual(rig.handle, 3, 1234567));
    EXPECT_TRUE(rig.appliance.WaitFrame(0x290014).has_value());
}

TEST(SdkObjectKinds, ApplicationManagerKindsByGuidIdAndName)
{
    HandleRig rig;
    Reports().clear();
    kor_notify_competitor(rig.handle, Report<kor_competitor>);
    kor_notify_timezone(rig.handle, Report<kor_timezone>);
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "am_competitors", "competitors": [
        {"id": 1, "guid": "g-1", "maintransponder": 501, "flags": 1, "lastname": "Vos"}]})"));
    ASSERT_TRUE(
        rig.appliance.Command(R"({"cmd": "am_zones", "names": ["UTC", "Europe/Amsterdam", "America/New_York"]})"));
    ServeSetupAndStart(rig, "operator");
    EXPECT_TRUE(kor_objectdata_subscribe(rig.handle, 16));
    EXPECT_FALSE(kor_objectdata_subscribe(rig.handle, 17));
    EXPECT_TRUE(kor_objectdata_subscribe(rig.handle, 18));
    ASSERT_TRUE(rig.Pump([&] {
        return kor_objectdata_is_available(rig.handle, 16) && kor_objectdata_is_available(rig.handle, 17) &&
               kor_timezone_get_count(rig.handle) == 3;
    }));
    EXPECT_EQ(Reports(), (std::vector<std::string>{"0:3", "0:1"}));

    // Competitors: by GUID, and by transponder.
    ASSERT_NE(kor_competitor_find(rig.handle, "g-1"), nullptr);
    EXPECT_STREQ(kor_competitor_find(rig.handle, "g-1")->lastname, "Vos");
    EXPECT_EQ(kor_competitor_find(rig.handle, "g-9"), nullptr);
    EXPECT_EQ(kor_competitor_find(rig.handle, nullptr), nullptr);
    EXPECT_EQ(kor_competitor_find_transponder_owner(rig.handle, 501)->id, 1u);
    EXPECT_EQ(kor_competitor_find_transponder_owner(rig.handle, 502), nullptr);
    struct SRefusal {
        const char* guid;
        const char* line;
    };
    for (const SRefusal& r : {SRefusal{"", "[SDK] The competitor should have a valid GUID.\n"},
                              SRefusal{"g-1", "[SDK] The competitor GUID (g-1) is already in use.\n"}}) {
        const std::string log = LogOf([&] { EXPECT_EQ(kor_competitor_insert(rig.handle, r.guid), nullptr); });
        EXPECT_NE(log.find(r.line), std::string::npos) << log;
    }
    const std::string missing = LogOf([&] { EXPECT_FALSE(kor_competitor_delete(rig.handle, "g-9")); });
    EXPECT_NE(missing.find("[SDK] The competitor GUID (g-9) is not found.\n"), std::string::npos) << missing;
    kor_competitor* added = kor_competitor_insert(rig.handle, "g-2");
    ASSERT_NE(added, nullptr);
    EXPECT_STREQ(added->guid, "g-2");
    const char json[] = R"({"competitor": {"lastname": "Jansen", "number": "12"}})";
    EXPECT_TRUE(kor_competitor_from_json(rig.handle, added, json, sizeof json - 1));
    kor_changes_commit(rig.handle);
    EXPECT_TRUE(rig.appliance.WaitFrame(0x100032).has_value());
    ASSERT_TRUE(rig.Pump([&] { return kor_competitor_find(rig.handle, "g-2") != nullptr; }));
    EXPECT_STREQ(kor_competitor_find(rig.handle, "g-2")->lastname, "Jansen");
    EXPECT_EQ(Reports().back(), "1:1");

    // System setups: the one in use, an unknown id, and what JSON leaves out.
    std::vector<uint32_t> setups;
    for (const kor_systemsetup* s = kor_systemsetup_get_head(rig.handle); s != nullptr;
         s = kor_systemsetup_get_next(rig.handle))
        setups.push_back(s->id);
    EXPECT_EQ(setups, (std::vector<uint32_t>{3, 4}));
    EXPECT_EQ(kor_systemsetup_get_next(rig.handle), nullptr);
    ASSERT_NE(kor_systemsetup_in_use(rig.handle), nullptr);
    EXPECT_EQ(kor_systemsetup_in_use(rig.handle)->id, 4u);
    EXPECT_EQ(kor_systemsetup_update(rig.handle, 99), nullptr);
    char text[2048];
    ASSERT_TRUE(kor_systemsetup_to_json(rig.handle, 4, text, sizeof text));
    const std::string setupJson = text;
    EXPECT_NE(setupJson.find("Track"), std::string::npos) << setupJson;
    for (const char* left : {"masterpassword", "statusflags", "masterconnectionstate", "databaseid"})
        EXPECT_EQ(setupJson.find(left), std::string::npos) << left << " in " << setupJson;

    // Time zones: name order, found by name.
    std::vector<std::string> zones;
    for (const kor_timezone* z = kor_timezone_get_head(rig.handle); z != nullptr; z = kor_timezone_get_next(rig.handle))
        zones.push_back(z->name);
    EXPECT_EQ(zones, (std::vector<std::string>{"America/New_York", "Europe/Amsterdam", "UTC"}));
    EXPECT_EQ(kor_timezone_get_next(rig.handle), nullptr);
    EXPECT_STREQ(kor_timezone_find(rig.handle, "UTC")->name, "UTC");
    EXPECT_EQ(kor_timezone_find(rig.handle, "Mars/Base"), nullptr);
}

// The handle whose clear a kind's callback releases it in, and the clears that callback heard.
struct SReleaseInClear {
    zev_sdk* sdk = nullptr;
    int clears = 0;
    bool staleInside = false;
};
SReleaseInClear& Releasing()
{
    static SReleaseInClear releasing;
    return releasing;
}
template <class Record>
void ReleaseInClear(kor_handle* h, uint32_t kind, const Record**, uint32_t, void*)
{
    if (kind != 4)
        return;
    ++Releasing().clears;
    kor_handle_dealloc(Releasing().sdk, h);
    Releasing().staleInside = !kor_is_connected(h) && kor_loop_get_count(h) == 0;
}

// Every kind that an unsubscription clears, its callback releasing the handle inside that clear:
// the handle is deleted only after kor_objectdata_unsubscribe has finished with it.
TEST(SdkObjectKinds, AHandleReleasedInsideItsUnsubscribesClearGoesWhenTheCallReturns)
{
    struct SRow {
        uint32_t kind;
        void (*notify)(kor_handle*);
    };
    const SRow rows[] = {
        {0, [](kor_handle* h) { kor_notify_device(h, ReleaseInClear<kor_device>); }},
        {1, [](kor_handle* h) { kor_notify_ioterminal(h, ReleaseInClear<kor_ioterminal>); }},
        {2, [](kor_handle* h) { kor_notify_loop(h, ReleaseInClear<kor_loop>); }},
        {4, [](kor_handle* h) { kor_notify_rfbasestation(h, ReleaseInClear<kor_rfbasestation>); }},
        {5, [](kor_handle* h) { kor_notify_rfbasestationgroup(h, ReleaseInClear<kor_rfbasestationgroup>); }},
        {6, [](kor_handle* h) { kor_notify_rftransponder(h, ReleaseInClear<kor_rftransponder>); }},
        {7, [](kor_handle* h) { kor_notify_transponder(h, ReleaseInClear<kor_transponder>); }},
        {8, [](kor_handle* h) { kor_notify_transpondergroup(h, ReleaseInClear<kor_transpondergroup>); }},
        {9, [](kor_handle* h) { kor_notify_beacondownloadconfig(h, ReleaseInClear<kor_beacondownloadconfig>); }},
        {10, [](kor_handle* h) { kor_notify_sector(h, ReleaseInClear<kor_sector>); }},
        {11, [](kor_handle* h) { kor_notify_segment(h, ReleaseInClear<kor_segment>); }},
        {12, [](kor_handle* h) { kor_notify_sequence(h, ReleaseInClear<kor_sequence>); }},
        {13, [](kor_handle* h) { kor_notify_sequencesegment(h, ReleaseInClear<kor_sequencesegment>); }},
        {14, [](kor_handle* h) { kor_notify_tracksolution(h, ReleaseInClear<kor_tracksolution>); }},
        {15, [](kor_handle* h) { kor_notify_tracksolutiongroup(h, ReleaseInClear<kor_tracksolutiongroup>); }},
        {16, [](kor_handle* h) { kor_notify_competitor(h, ReleaseInClear<kor_competitor>); }},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.kind);
        HandleRig rig;
        Releasing() = {rig.sdk};
        ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "tm_track", "setup": 4})"));
        ServeSetupAndStart(rig, "operator");
        ASSERT_TRUE(kor_objectdata_subscribe(rig.handle, row.kind));
        ASSERT_TRUE(rig.Pump([&] { return kor_objectdata_is_available(rig.handle, row.kind); }));
        row.notify(rig.handle);
        kor_objectdata_unsubscribe(rig.handle, row.kind);
        EXPECT_EQ(Releasing().clears, 1);
        EXPECT_TRUE(Releasing().staleInside);
        EXPECT_EQ(quelto::CKORClientObserver::FromHandle(rig.handle), nullptr);
        // What is still queued for it reaches nobody.
        ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "am_greet"})"));
        rig.Pump([] { return false; }, std::chrono::milliseconds(200));
        EXPECT_EQ(Releasing().clears, 1);
    }
}

// The rights of each module by user level: read with the module's precondition, insert and
// update below 90, delete below 50; devices only read.
TEST(SdkObjectKinds, RightsFollowTheUserLevelPerModule)
{
    struct SLevel {
        uint32_t level;
        bool insertUpdate;
        bool remove;
    };
    const SLevel levels[] = {
        {100, false, false}, {90, false, false}, {89, true, false}, {50, true, false}, {49, true, true}};
    // loops, beacon-download configurations, sectors, competitors, system setups
    const uint32_t editable[] = {2, 9, 10, 16, 17};
    for (const SLevel& l : levels) {
        SCOPED_TRACE(l.level);
        HandleRig rig;
        ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "config", "accounts": {"operator": {"password": "secret",
            "level": )" + std::to_string(l.level) +
                                          "}}}"));
        ServeSetupAndStart(rig, "operator");
        for (uint32_t kind : editable) {
            SCOPED_TRACE(kind);
            EXPECT_TRUE(kor_objectdata_is_allowed(rig.handle, kind, 0));
            EXPECT_EQ(kor_objectdata_is_allowed(rig.handle, kind, 1), l.insertUpdate);
            EXPECT_EQ(kor_objectdata_is_allowed(rig.handle, kind, 2), l.insertUpdate);
            EXPECT_EQ(kor_objectdata_is_allowed(rig.handle, kind, 3), l.remove);
            EXPECT_FALSE(kor_objectdata_is_allowed(rig.handle, kind, 4));
        }
        for (uint32_t access = 1; access <= 3; ++access)
            EXPECT_FALSE(kor_objectdata_is_allowed(rig.handle, 0, access));
        // An edit refused by the level changes nothing that a commit would send.
        EXPECT_EQ(kor_loop_insert(rig.handle, 0xFFFFFFFF) != nullptr, l.insertUpdate);
        EXPECT_EQ(kor_competitor_delete(rig.handle, "none"), false);
    }
}

}  // namespace
