// The appliance handle through the C interface against the test appliance: its callbacks from
// connecting to the system setup the appliance serves, the getters, the clock, the address forms
// of kor_connect and the neutral results without a handle.

#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "QueltoSDK.h"
#include "sdk/api/KORClient.h"
#include "sdk/api/QueltoClientSDK.h"
#include "sdk/core/Clocks.h"
#include "sdk/core/SdkLog.h"
#include "sdk/core/StreamTimeouts.h"
#include "tests/sdk/support/HandleRig.h"
#include "tests/sdk/support/PumpSdk.h"
#include "tests/sdk/support/ScriptJson.h"
#include "tests/sdk/support/TestAppliance.h"
#include "tests/support/Command.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/TempFolder.h"

using namespace ravelo::test;

namespace {

using Heard = HandleHeard;

// The wall clock in microseconds since the Unix epoch. The nanosecond part is cut, not rounded: 5
// s and 2999 ns give 5000002.
int64_t RealtimeMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // The seconds are widened to 64 bits before the multiplication, so the product does not depend
    // on the width of time_t.
    return int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
}

// Turns each mirror callback into one line of text in the order of arrival, so a test can compare
// the whole history at once and notice an extra or missing call.
struct MirrorHeard : quelto::CMMCommObserver {
    std::vector<std::string> heard;
    void OnReset() override { heard.push_back("reset"); }
    void OnSystemSetupSubscribed(uint32_t id) override { heard.push_back("setup " + std::to_string(id)); }
    void OnMirrorSettingsChanged(uint32_t kind, uint32_t, const quelto::CMirrorSettings& s) override
    {
        // Only the second of the texts is kept, enough to see that the texts arrive in their
        // order: "a", "b", "c" for kind 2 becomes "settings 2 b".
        heard.push_back("settings " + std::to_string(kind) + " " + s.m_texts[1]);
    }
};

// Records chart callbacks as text lines and keeps the bytes of the latest image only. A reset adds
// its line but leaves the bytes as they were.
struct ChartHeard : quelto::CGMCommObserver {
    std::vector<std::string> heard;
    std::string bytes;
    void OnReset() override { heard.push_back("reset"); }
    void OnChartImage(uint32_t requestId, const quelto::CGMChartImage& image) override
    {
        heard.push_back("chart " + std::to_string(requestId) + " " + std::to_string(image.width) + "x" +
                        std::to_string(image.height));
        // The bytes are copied with their explicit length, since a PNG holds zero bytes that would
        // end a C string early.
        bytes.assign(reinterpret_cast<const char*>(image.GetData()), image.GetLength());
    }
};

// Reads a whole file unchanged: binary mode and stream-buffer iterators skip no white space. A
// file that cannot be opened gives an empty string.
std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(SdkHandleAppliance, ConnectingReportsStatesAndTheServedSystemSetup)
{
    HandleRig rig;
    ASSERT_NE(rig.handle, nullptr);
    ASSERT_TRUE(rig.appliance.Started());
    // A handle that exists but has not connected reports version 0, unlike a null handle, which
    // reports 0xFFFFFFFF. The MAC address has the same "none" value, INT64_MAX, in both
    // situations.
    EXPECT_EQ(kor_get_version(rig.handle), 0u);
    EXPECT_EQ(kor_get_macaddress(rig.handle), INT64_MAX);
    // The appliance answers the SDK's monotonic send time plus this offset: its GPS time, 18 leap
    // seconds after the epoch less 19 seconds.
    const int64_t gps = RealtimeMicroseconds() - 315964781000000 + 18000000;
    // The offset is the difference between two clocks, so it must be configured before connecting:
    // the first time answer already carries it. The moment that passes between reading the two
    // clocks falls within the 20 ms allowed further down.
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "config", "time_offset_us": )" +
                                      std::to_string(gps - quelto::MonotonicMicroseconds()) + "}"));
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "am_setups", "setups": [{"id": 3}, {"id": 4}], "active": 4})"));
    ASSERT_TRUE(kor_connect(rig.handle, rig.Address().c_str(), "operator", "secret", 1));
    // Two conditions are awaited together because the connect callback alone does not say that the
    // clock has been synchronised, and the UTC check below needs both.
    ASSERT_TRUE(rig.Pump([&] { return !rig.heard.connects.empty() && kor_time_is_synced(rig.handle); }));
    EXPECT_EQ(rig.heard.connects, std::vector<int>{1});
    // The complete list is compared, so a repeated or additional state would fail too. A
    // successful login passes through 1, 3 and 5; the failing attempts in the next test end in 2
    // or 4 instead.
    EXPECT_EQ(rig.heard.states, (std::vector<uint32_t>{1, 3, 5}));
    EXPECT_TRUE(kor_is_connected(rig.handle));
    EXPECT_TRUE(kor_is_authenticated(rig.handle));
    EXPECT_EQ(kor_get_connectionstate(rig.handle), 5u);
    EXPECT_STREQ(kor_get_hostname(rig.handle), "127.0.0.1");
    // The six address bytes fill the low 48 bits of the integer and the top 16 stay zero.
    EXPECT_EQ(kor_get_macaddress(rig.handle), 0x0000A1B2C3D4E5F6);
    EXPECT_EQ(kor_get_version(rig.handle), 0x04010000u);
    // The user record is read as raw bytes here: the name starts at byte 6 and ends with a zero.
    EXPECT_STREQ(reinterpret_cast<const char*>(kor_get_user(rig.handle)) + 6, "operator");
    EXPECT_GE(rig.heard.timeSyncs, 1);
    // The SDK's UTC is rebuilt from the appliance's GPS-based answer, so a wrong leap-second or
    // epoch step would be off by whole seconds, far outside these 20 ms.
    EXPECT_LT(std::abs(kor_time_get_utc(rig.handle) - RealtimeMicroseconds()), 20000);

    // The hardware manager and the application manager start; the appliance's active setup is served.
    const auto* context = quelto::CKORClientObserver::FromHandle(rig.handle);
    // The connection has to be bound before the managers are started, so the test waits for the
    // stamp to leave its "no time" value.
    ASSERT_TRUE(rig.Pump([&] { return context->GetBoundStamp() != quelto::CServerContext::kNoTime; }));
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "hm_start"})"));
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "am_greet"})"));
    ASSERT_TRUE(rig.Pump([&] { return !rig.heard.switched.empty(); }));
    // One switch is reported, straight to the active setup 4. Setup 3, listed first, is never
    // announced.
    EXPECT_EQ(rig.heard.switched, std::vector<uint32_t>{4});
    const kor_systemsetuppicture* picture = kor_systemsetuppicture_get(rig.handle);
    ASSERT_NE(picture, nullptr);
    // The picture record exists as soon as the setup is served, even though no image does: it
    // names the setup, its state is 0 and the data pointer is null.
    EXPECT_EQ(picture->systemsetupid, 4u);
    EXPECT_EQ(picture->state, 0u);
    EXPECT_EQ(kor_systemsetuppicture_get_data(rig.handle), nullptr);

    kor_disconnect(rig.handle);
    // The callback list holds the 1 from connecting, so the second entry is the report of the
    // disconnect, with the value 0.
    ASSERT_TRUE(rig.Pump([&] { return rig.heard.connects.size() == 2; }));
    EXPECT_EQ(rig.heard.connects.back(), 0);
}

// An attempt that fails leaves the connection's error number and a text that says what happened.
TEST(SdkHandleAppliance, AFailedConnectSaysWhatHappened)
{
    // The timeouts are set through a free function and not on a handle, so the earlier values are
    // kept here and put back after the last case.
    const quelto::SStreamTimeouts before = quelto::GetStreamTimeouts();
    quelto::SStreamTimeouts limits = before;
    // Only the limit for the hello is changed, so that the case in which the appliance stays
    // silent ends soon. It must be in force before a case connects.
    limits.hello = 3000000;
    quelto::SetStreamTimeouts(limits);
    // One way to fail: the command that prepares the appliance, and the state, error number and
    // text the attempt must leave behind.
    struct SCase {
        const char* name;
        const char* command;  // for the appliance
        uint32_t state;       // the attempt's last state
        uint32_t error;
        const char* text;
    };
    // The first two attempts end before any login, in state 2; the refused login ends in state 4.
    // The error numbers are errno values in all three cases, also where the appliance's answer,
    // not a system call, decides the result.
    const SCase cases[] = {
        {"nothing listens", R"({"cmd": "down"})", 2, ECONNREFUSED,
         "The connection to the appliance failed: Connection refused"},
        {"no hello", R"({"cmd": "config", "ignore": [2424842]})", 2, ETIMEDOUT, "No hello from the appliance in time"},
        {"login refused", R"({"cmd": "config", "accounts": {}})", 4, EACCES, "The appliance refused the login"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig for each case starts with an empty state list and an appliance in its
        // default configuration, so one case's command cannot influence the next.
        HandleRig rig;
        ASSERT_TRUE(rig.appliance.Started());
        ASSERT_TRUE(rig.appliance.Command(c.command));
        ASSERT_TRUE(kor_connect(rig.handle, rig.Address().c_str(), "operator", "secret", 1));
        // The wait looks at the last state only, because the attempt passes through others first.
        // The number and the text are read before the disconnect, while they still describe this
        // attempt.
        ASSERT_TRUE(rig.Pump([&] { return !rig.heard.states.empty() && rig.heard.states.back() == c.state; }));
        EXPECT_EQ(kor_get_connection_error_number(rig.handle), c.error);
        EXPECT_STREQ(kor_get_connection_error_string(rig.handle), c.text);
        kor_disconnect(rig.handle);
    }
    quelto::SetStreamTimeouts(before);
}

// Follows both modules through start, use, stop, restart and a forced close on one connection. The
// steps build on each other: the lists in the observers are never cleared, so later checks depend
// on what earlier steps added.
TEST(SdkHandleAppliance, TheMirrorManagerFollowsTheHandlesSetupAndChartImagesArriveWhole)
{
    HandleRig rig;
    ASSERT_TRUE(rig.appliance.Started());
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "am_setups", "setups": [{"id": 3}, {"id": 4}], "active": 4})"));
    ASSERT_TRUE(rig.ConnectAndBind("operator"));
    auto* context = quelto::CKORClientObserver::FromHandle(rig.handle);
    MirrorHeard mirror;
    ChartHeard charts;
    // The context is given plain pointers to these two locals. They are declared after the rig and
    // so destroyed before it, which is why both are removed again at the end of the test.
    ASSERT_TRUE(context->MM().AddObserver(&mirror));
    ASSERT_TRUE(context->GM().AddObserver(&charts));
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "am_greet"})"));
    ASSERT_TRUE(rig.Pump([&] { return context->AM().GetSubscribedSetupId() == 4; }));

    // Greeted, the mirror manager is asked once for the handle's setup, although the handle and the
    // switcher both ask; a switch of the appliance's setup moves it along.
    std::vector<uint32_t> asked;
    // Waits for a subscription request for the given setup and notes the setup of each request it
    // passes on the way. A doubled request for 4 would therefore turn up while the next call looks
    // for 3, and the list would read 4, 4, 3.
    const auto subscribeFor = [&](uint32_t setup) {
        return rig.appliance
            .WaitEvent([&](const Json::Value& v, const std::string&) {
                // Events of other kinds are passed over without being noted.
                if (v["event"].asString() != "mm_subscribe")
                    return false;
                asked.push_back(v["setup"].asUInt());
                return v["setup"].asUInt() == setup;
            })
            .has_value();
    };
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "mm_start"})"));
    ASSERT_TRUE(rig.Pump([&] { return context->MM().GetSubscribedSetupId() == 4; }));
    ASSERT_TRUE(subscribeFor(4));
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "am_switch", "id": 3})"));
    // The SDK's own view is awaited first, then the appliance's record of the request: together
    // they show that the switch was both sent and taken over.
    ASSERT_TRUE(rig.Pump([&] { return context->MM().GetSubscribedSetupId() == 3; }));
    ASSERT_TRUE(subscribeFor(3));
    EXPECT_EQ(asked, (std::vector<uint32_t>{4, 3}));
    ASSERT_TRUE(
        rig.appliance.Command(R"({"cmd": "mm_settings", "id": 2818055, "on": true, "texts": ["a", "b", "c"]})"));
    // Three entries are due: one for each subscribed setup and one for the settings. The
    // comparison below also fixes their order.
    ASSERT_TRUE(rig.Pump([&] { return mirror.heard.size() == 3; }));
    EXPECT_EQ(mirror.heard, (std::vector<std::string>{"setup 4", "setup 3", "settings 2 b"}));

    // A real PNG travels whole from the graphics manager to the observer and decodes in Python.
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "gm_start"})"));
    // The chart is sent only once the graphics manager has a connection id, so it cannot overtake
    // the module's start.
    ASSERT_TRUE(rig.Pump([&] { return context->GM().GetConnectionId() != quelto::CGMComm::kNone; }));
    ASSERT_TRUE(rig.appliance.Command(
        R"({"cmd": "gm_chart", "id": 2752518, "request": 5, "width": 96, "height": 64, "png": {"width": 96, "height": 64}})"));
    ASSERT_TRUE(rig.Pump([&] { return !charts.heard.empty(); }));
    EXPECT_EQ(charts.heard, std::vector<std::string>{"chart 5 96x64"});
    TempFolder folder("chart");
    const std::string script = std::string(RAVELO_SOURCE_DIR) + "/tests/sdk/appliance/mirror_graphics.py";
    std::string output;
    // The script writes a PNG of the same size as the one the appliance was told to send, which
    // gives the test an independent file to compare byte for byte.
    ASSERT_EQ(RunCommand("python3 " + script + " png 96 64 " + folder.File("sent.png"), output), 0);
    EXPECT_EQ(charts.bytes, FileBytes(folder.File("sent.png")));
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before Python opens the file.
        std::ofstream(folder.File("heard.png"), std::ios::binary) << charts.bytes;
    }
    ASSERT_EQ(RunCommand("python3 " + script + " decode " + folder.File("heard.png"), output), 0);
    EXPECT_NE(output.find(R"({"width": 96, "height": 64, "gradient": true})"), std::string::npos) << output;

    // The stream's module-stopped event resets both, with their observers told.
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "module_stopped", "context": 1, "module": 42})"));
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "module_stopped", "context": 1, "module": 43})"));
    // Only the mirror observer is waited for. The chart observer's reset is then expected at once,
    // because the stop for module 42 was sent ahead of the one for 43 and the stream keeps that
    // order.
    ASSERT_TRUE(rig.Pump([&] { return !mirror.heard.empty() && mirror.heard.back() == "reset"; }));
    EXPECT_EQ(charts.heard.back(), "reset");
    EXPECT_EQ(context->GM().GetConnectionId(), quelto::CGMComm::kNone);
    EXPECT_EQ(context->MM().GetSubscribedSetupId(), quelto::CMMComm::kNone);
    EXPECT_EQ(context->MM().GetSettings(), nullptr);

    // A forced disconnect forgets both modules without telling their observers.
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "mm_start"})"));
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "gm_start"})"));
    // No setup is named at the restart: the mirror manager comes back on setup 3, the one the
    // application manager switched to before the stop.
    ASSERT_TRUE(rig.Pump([&] {
        return context->MM().GetSubscribedSetupId() == 3 && context->GM().GetConnectionId() != quelto::CGMComm::kNone;
    }));
    // The counts are taken after the restart, since subscribing again adds a line to the mirror's
    // list. From here on neither list may grow.
    const size_t mirrorHeard = mirror.heard.size(), chartsHeard = charts.heard.size();
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "forced_close", "value": 3, "text": "update", "reason": 2})"));
    ASSERT_TRUE(rig.Pump([&] { return context->MM().GetConnectionId() == quelto::CMMComm::kNone; }));
    EXPECT_EQ(context->GM().GetConnectionId(), quelto::CGMComm::kNone);
    EXPECT_EQ(context->MM().GetSubscribedSetupId(), quelto::CMMComm::kNone);
    // Observers see a difference between the two endings: a stopped module reports a reset, a
    // forced close does not, although the ids and the subscription are gone in both.
    EXPECT_EQ(mirror.heard.size(), mirrorHeard);
    EXPECT_EQ(charts.heard.size(), chartsHeard);
    context->MM().RemoveObserver(&mirror);
    context->GM().RemoveObserver(&charts);
}

// One handle runs through all the addresses. The chosen port is read from the log line the SDK
// writes during the call, so no connection has to succeed.
TEST(SdkHandleAppliance, AddressFormsChooseThePort)
{
    HandleRig rig;
    ASSERT_TRUE(rig.appliance.Started());
    const std::string port = std::to_string(rig.appliance.Port());
    // Longer than the host name the handle keeps: of these 200 characters the first 127 remain.
    const std::string longHost(200, 'h');
    // A null log text marks the case that checks the stored host name in place of the log.
    struct SCase {
        std::string address;
        const char* logged;
    };
    // Port 443 is used when there is no colon, when nothing follows it and when what follows is
    // not a number. Only "localhost:8443" brings its own port.
    const SCase cases[] = {
        // Names the hosts file answers: no query leaves the machine.
        {"localhost", "[SDK] Connect(operator, localhost:443)"},
        {"localhost:8443", "[SDK] Connect(operator, localhost:8443)"},
        {"localhost:", "[SDK] Connect(operator, localhost:443)"},
        {"localhost:port", "[SDK] Connect(operator, localhost:443)"},
        {longHost, nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.address);
        quelto::SetSdkLogToStderr(true);
        testing::internal::CaptureStderr();
        // The call answers true for each address, even one without a usable port or with an
        // overlong host: true means that an attempt was started, not that a connection exists.
        EXPECT_TRUE(kor_connect(rig.handle, c.address.c_str(), "operator", "secret", 1));
        const std::string log = testing::internal::GetCapturedStderr();
        quelto::SetSdkLogToStderr(false);
        if (c.logged != nullptr) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        } else {
            EXPECT_EQ(std::string(kor_get_hostname(rig.handle)), longHost.substr(0, 127));
        }
        // Ends this attempt so that the same handle can start the next one.
        kor_disconnect(rig.handle);
    }
}

// Each function has its own value for "nothing": false, null, 0, 0xFFFFFFFF or INT64_MAX. Callers
// can rely on these without checking the handle first.
TEST(SdkHandleAppliance, CallsWithoutAHandleGiveTheirNeutralResults)
{
    EXPECT_EQ(kor_handle_alloc(nullptr, nullptr), nullptr);
    EXPECT_FALSE(kor_connect(nullptr, "127.0.0.1:1", "a", "b", 1));
    EXPECT_FALSE(kor_is_connected(nullptr));
    EXPECT_EQ(kor_get_connectionstate(nullptr), 0u);
    EXPECT_EQ(kor_get_version(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(kor_get_ipaddress(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(kor_get_macaddress(nullptr), INT64_MAX);
    EXPECT_EQ(kor_get_connection_error_string(nullptr), nullptr);
    EXPECT_EQ(kor_time_get_utc(nullptr), 0);
    // Without a handle there is no time zone to apply, so the time comes back unchanged.
    EXPECT_EQ(kor_time_get_local(nullptr, 1234), 1234);
    EXPECT_EQ(kor_systemsetuppicture_get(nullptr), nullptr);
    EXPECT_EQ(kor_systemsetuppicture_update(nullptr), nullptr);
    EXPECT_FALSE(kor_systemsetuppicture_to_json(nullptr, 0, 0, 0));
    // These two return nothing; that the test gets past them is the check.
    kor_disconnect(nullptr);
    kor_handle_dealloc(nullptr, nullptr);
}

// The same upload is tried by two accounts. The smaller level number carries the greater rights:
// 10 may upload, 95 may not.
TEST(SdkHandleAppliance, APictureUploadNeedsTheRightFirst)
{
    struct SCase {
        const char* user;
        bool uploaded;
    };
    for (const SCase& c : {SCase{"viewer", false}, SCase{"operator", true}}) {
        SCOPED_TRACE(c.user);
        HandleRig rig;
        // The accounts must be configured before connecting, since the login is checked against
        // them.
        ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "config", "accounts": {
            "operator": {"password": "secret", "level": 10}, "viewer": {"password": "secret", "level": 95}}})"));
        ASSERT_TRUE(rig.appliance.Command(
            R"({"cmd": "am_setups", "setups": [{"id": 4, "description": "Main"}], "active": 4})"));
        ASSERT_TRUE(rig.ConnectAndBind(c.user));
        ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "am_greet"})"));
        quelto::CKORClientObserver* handle = quelto::CKORClientObserver::FromHandle(rig.handle);
        // With a setup subscribed, a missing setup cannot be the reason for the refusal; what
        // differs between the two runs is the user's level.
        ASSERT_TRUE(rig.Pump([&] { return handle->AM().GetSubscribedSetupId() == 4; }));

        quelto::SetSdkLogToStderr(true);
        testing::internal::CaptureStderr();
        const char bytes[] = "picture";
        // The length counts the terminating zero of the literal, so 8 bytes are handed over.
        kor_systemsetuppicture_set_data(rig.handle, 0, bytes, sizeof bytes);
        const std::string log = testing::internal::GetCapturedStderr();
        quelto::SetSdkLogToStderr(false);
        // Checked for both accounts right after the call: neither leaves a data block pending.
        EXPECT_EQ(handle->AM().DataBlocks().GetPendingCount(), 0u);
        if (c.uploaded) {
            EXPECT_TRUE(rig.appliance.WaitFrame(0x10001B).has_value());
        } else {
            EXPECT_NE(log.find("[SDK] The user is not allowed to update a system-setup.\n"), std::string::npos) << log;
        }
    }
}

TEST(SdkHandleAppliance, LoopsAreLoadedWalkedInsertedAndCommitted)
{
    HandleRig rig;
    // The callback is a C function pointer, so the lambda cannot capture and writes to a static
    // list instead. The list is cleared because it would outlive a repeated run of the test.
    static std::vector<std::string> loopReports;
    loopReports.clear();
    // Writes each report as its kind and the ids it carries. This test sees "0: 7 8" for the
    // loaded table, "1: 1000" for the committed insert and "4:" for the cleared table.
    kor_notify_loop(rig.handle, [](kor_handle*, uint32_t kind, const kor_loop** loops, uint32_t count, void*) {
        std::string line = std::to_string(kind) + ":";
        for (uint32_t i = 0; i < count; ++i)
            line += " " + std::to_string(loops[i]->id);
        loopReports.push_back(line);
    });
    // Before a setup is served the hardware manager answers false, and asks once it is.
    EXPECT_FALSE(kor_objectdata_subscribe(rig.handle, 2));
    EXPECT_FALSE(kor_objectdata_subscribe(rig.handle, 3));
    EXPECT_FALSE(kor_objectdata_is_allowed(rig.handle, 2, 1));  // nothing bound yet
    // Loop 9 belongs to setup 3 while setup 4 is active, so it must show up neither in the report
    // nor in the walk or the count.
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "hm_tables", "tables": {"loop": [
        {"id": 7, "systemsetupid": 4, "name": "Finish"}, {"id": 8, "systemsetupid": 4}, {"id": 9, "systemsetupid": 3}]}})"));
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "am_setups", "setups": [{"id": 3}, {"id": 4}], "active": 4})"));
    ASSERT_TRUE(rig.ConnectAndBind("operator"));
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "hm_start"})"));
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "am_greet"})"));
    ASSERT_TRUE(rig.Pump([&] { return kor_objectdata_is_available(rig.handle, 2); }));
    EXPECT_EQ(loopReports, std::vector<std::string>{"0: 7 8"});
    std::vector<uint32_t> walked;
    // The walk's position is kept behind the handle and not by the caller: get_head starts it anew
    // and get_next moves it on. Past the end, get_next goes on answering null.
    for (const kor_loop* loop = kor_loop_get_head(rig.handle); loop != nullptr; loop = kor_loop_get_next(rig.handle))
        walked.push_back(loop->id);
    EXPECT_EQ(walked, (std::vector<uint32_t>{7, 8}));
    EXPECT_EQ(kor_loop_get_next(rig.handle), nullptr);
    EXPECT_EQ(kor_loop_get_count(rig.handle), 2u);
    EXPECT_STREQ(kor_loop_find(rig.handle, 7)->name, "Finish");
    EXPECT_TRUE(kor_objectdata_is_allowed(rig.handle, 2, 1));
    // Permission depends on the operation as well as the kind: the operator may do 1 on loops but
    // not 4. Before the connection was bound, 1 was refused too.
    EXPECT_FALSE(kor_objectdata_is_allowed(rig.handle, 2, 4));

    // The id 0xFFFFFFFF asks for a new loop. The record returned is an edit held locally until the
    // commit; the appliance then gives the loop its real id, 1000. Asking for an id that is
    // already taken, such as 7, gives null.
    kor_loop* added = kor_loop_insert(rig.handle, 0xFFFFFFFF);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(kor_loop_insert(rig.handle, 7), nullptr);
    EXPECT_TRUE(kor_loop_add_userdata(rig.handle, added, "colour", "red"));
    const char json[] = R"({"loop": {"name": "Pit in", "order": "5"}})";
    // The JSON length leaves out the terminating zero. The order is given as a string, "5", and is
    // accepted in that form.
    EXPECT_TRUE(kor_loop_from_json(rig.handle, added, json, sizeof json - 1));
    EXPECT_STREQ(added->name, "Pit in");
    kor_changes_commit(rig.handle);
    const auto frame = rig.appliance.WaitFrame(0x30027);
    ASSERT_TRUE(frame.has_value());
    // The frame's body is hexadecimal text, so the key is searched for in that form: 63 6f 6c 6f
    // 75 72.
    EXPECT_NE((*frame)["body"].asString().find("636f6c6f7572"), std::string::npos);  // "colour"
    ASSERT_TRUE(rig.Pump([&] { return loopReports.size() == 2; }));
    EXPECT_EQ(loopReports.back(), "1: 1000");

    char text[1024];
    ASSERT_TRUE(kor_loop_to_json(rig.handle, 1000, text, sizeof text));
    EXPECT_NE(std::string(text).find("Pit in"), std::string::npos) << text;
    EXPECT_EQ(std::string(text).find("databaseid"), std::string::npos) << text;
    char short_text[10];
    EXPECT_FALSE(kor_loop_to_json(rig.handle, 1000, short_text, sizeof short_text));
    // When the buffer is too small the call answers false but still fills it: 10 bytes hold the
    // first 9 characters and a terminating zero.
    EXPECT_EQ(std::string(short_text), std::string(text, 9));
    char value[8];
    EXPECT_TRUE(kor_loop_get_userdata(rig.handle, 1000, "colour", value, sizeof value));
    EXPECT_STREQ(value, "red");
    // "red" needs 4 bytes with its terminating zero, so a buffer of 3 is refused.
    EXPECT_FALSE(kor_loop_get_userdata(rig.handle, 1000, "colour", value, 3));

    // Unsubscribing clears the loaded table before the call returns.
    EXPECT_TRUE(kor_objectdata_unsubscribe(rig.handle, 2));
    // There is no pumping between the unsubscribe and this line: the report with no ids is made
    // inside the call.
    EXPECT_EQ(loopReports.back(), "4:");
    EXPECT_EQ(kor_loop_get_head(rig.handle), nullptr);
    EXPECT_FALSE(kor_objectdata_is_available(rig.handle, 2));
}

TEST(SdkHandleAppliance, TheTrackModelsKindsComeThroughTheHandle)
{
    HandleRig rig;
    static std::vector<std::string> sectorReports;
    sectorReports.clear();
    kor_notify_sector(rig.handle, [](kor_handle*, uint32_t kind, const kor_sector**, uint32_t count, void*) {
        sectorReports.push_back(std::to_string(kind) + " " + std::to_string(count));
    });
    // Unlike the hardware manager's kinds, these six accept a subscription before anything is
    // connected; the module catches up once it starts and the setup is known.
    for (uint32_t kind = 10; kind <= 15; ++kind)
        EXPECT_TRUE(kor_objectdata_subscribe(rig.handle, kind));
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "tm_track", "setup": 4})"));
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "am_setups", "setups": [{"id": 4}], "active": 4})"));
    ASSERT_TRUE(rig.ConnectAndBind("operator"));
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "am_greet"})"));
    quelto::CKORClientObserver* handle = quelto::CKORClientObserver::FromHandle(rig.handle);
    ASSERT_TRUE(rig.Pump([&] { return handle->AM().GetSubscribedSetupId() == 4; }));
    // The module starting after the setup is known subscribes it.
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "tm_start"})"));
    // The six tables are loaded separately, so the wait ends only when none of them is missing.
    ASSERT_TRUE(rig.Pump([&] {
        for (uint32_t kind = 10; kind <= 15; ++kind)
            if (!kor_objectdata_is_available(rig.handle, kind))
                return false;
        return true;
    }));
    EXPECT_EQ(kor_sector_count(rig.handle), 4u);
    EXPECT_EQ(kor_sequencesegment_count(rig.handle), 10u);
    // The expected lengths and ids come from the Python script and are not repeated here, so the
    // test follows the script's track if that changes.
    const Json::Value routes = ScriptJson("tm.py", "routes");
    for (const kor_sector* sector = kor_sector_get_head(rig.handle); sector != nullptr;
         sector = kor_sector_get_next(rig.handle))
        EXPECT_EQ(kor_sector_get_length(rig.handle, sector->id),
                  routes["sectors"][std::to_string(sector->id)]["length"].asInt64())
            << sector->id;
    // Searched for anywhere in the list, since other sector reports may come before or after the
    // load of all four.
    EXPECT_NE(std::find(sectorReports.begin(), sectorReports.end(), "0 4"), sectorReports.end());

    // Segment 101 draws 8 x 2 cells at (10, 20): the first row whole, the second its first cell.
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "tm_batch", "kind": "segment", "op": 2, "items": [{"id": 101,
        "systemsetupid": 4, "length": 100, "bitmaskx": 10, "bitmasky": 20, "bitmaskwidth": 8, "bitmaskheight": 2,
        "bitmask": "ff80"}]})"));
    ASSERT_TRUE(rig.Pump([&] { return kor_segment_find(rig.handle, 101)->bitmaskwidth == 8; }));
    const kor_tracksolution* solution = kor_tracksolution_find(rig.handle, 1);
    struct SPoint {
        uint32_t x, y;
        bool hit;
    };
    // The points lie on the edges of the drawn area. Columns 10 to 17 are inside, so 9 and 18
    // miss; row 22 is below the two rows. Point (11, 21) is inside the box but misses as well: it
    // is cell (1, 1), and the second row's byte 80 sets only the leftmost cell.
    const SPoint points[] = {{10, 20, true}, {17, 20, true},  {18, 20, false}, {9, 20, false},
                             {10, 21, true}, {11, 21, false}, {10, 22, false}};
    for (const SPoint& p : points) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        // The lookup goes from a point to a segment's bitmask and answers with the sequence
        // segment that uses it, here 1 for segment 101, not with the segment itself.
        const kor_sequencesegment* at = kor_sequencesegment_get_at_point(rig.handle, solution, p.x, p.y);
        EXPECT_EQ(at != nullptr, p.hit);
        if (at != nullptr) {
            EXPECT_EQ(at->id, 1u);
        }
    }
    // Cells are counted from the bitmask's own corner: (7, 0) is the point (17, 20) from above and
    // (1, 1) is (11, 21). An unknown segment has no set cells.
    EXPECT_TRUE(kor_segment_bitmask_bit_is_set(rig.handle, 101, 7, 0));
    EXPECT_FALSE(kor_segment_bitmask_bit_is_set(rig.handle, 101, 1, 1));
    EXPECT_FALSE(kor_segment_bitmask_bit_is_set(rig.handle, 555, 0, 0));
    EXPECT_EQ(kor_sector_sequencesegmentid_get_head(rig.handle, 22), routes["sectors"]["22"]["ids"][0].asUInt());
    // An unknown sector gives 0xFFFFFFFF, the same value that stands for "no id yet" in the insert
    // calls.
    EXPECT_EQ(kor_sector_sequencesegmentid_get_head(rig.handle, 99), 0xFFFFFFFFu);

    // A sequence segment belongs to a track solution, so without one no insert opens. With one,
    // the new record already carries the solution's id.
    EXPECT_EQ(kor_sequencesegment_insert(rig.handle, nullptr, 0xFFFFFFFF), nullptr);
    kor_sequencesegment* part =
        kor_sequencesegment_insert(rig.handle, kor_tracksolution_find(rig.handle, 1), 0xFFFFFFFF);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->tracksolutionid, 1u);
    part->entryloopid = 6;
    part->exitloopid = 2;
    kor_segment* drawn = kor_segment_insert(rig.handle, 0xFFFFFFFF);
    ASSERT_NE(drawn, nullptr);
    // The requested 9 x 1 cells grow to 16 x 2. Cell 8 is the first of the second byte in the
    // first row, which gives 00 80 for that row, 00 00 for the next and "00800000" in the commit.
    kor_segment_bitmask_create(rig.handle, drawn, 0, 0, 9, 1);
    EXPECT_TRUE(kor_segment_bitmask_set_bit(rig.handle, drawn, 8, 0));
    EXPECT_FALSE(kor_segment_bitmask_set_bit(rig.handle, nullptr, 0, 0));
    // A committed segment's record is no edit: one line says so.
    quelto::SetSdkLogToStderr(true);
    testing::internal::CaptureStderr();
    // The find call returns the committed record, and only a record opened by an insert or a
    // modify can be drawn on.
    EXPECT_FALSE(kor_segment_bitmask_set_bit(rig.handle, kor_segment_find(rig.handle, 101), 0, 0));
    const std::string refused = testing::internal::GetCapturedStderr();
    quelto::SetSdkLogToStderr(false);
    EXPECT_EQ(refused, "[SDK] The segment modify handle is not found.\n");
    kor_changes_commit(rig.handle);
    // Segments go before sequence segments; the bitmask is 16 cells wide, two rows.
    const auto segment = rig.appliance.WaitNamed("tm_commit");
    ASSERT_TRUE(segment.has_value());
    // The segment was opened after the sequence segment but is sent first: the order of the
    // commits follows the kinds, not the order of the edits.
    EXPECT_EQ((*segment)["id"].asUInt(), 0x13001Bu);
    EXPECT_EQ((*segment)["items"][0]["bitmask"].asString(), "00800000");
    const auto commit = rig.appliance.WaitNamed("tm_commit");
    ASSERT_TRUE(commit.has_value());
    EXPECT_EQ((*commit)["id"].asUInt(), 0x13000Fu);
    EXPECT_EQ((*commit)["items"][0]["entryloopid"].asUInt(), 6u);
    // The 10 loaded sequence segments and the new one, counted once the appliance has answered the
    // commit.
    ASSERT_TRUE(rig.Pump([&] { return kor_sequencesegment_count(rig.handle) == 11; }));
}

// The user-data and JSON calls of the track model's six kinds ask what their edits ask: a
// subscribed setup, then the update right.
TEST(SdkHandleAppliance, TheTrackModelsUserDataAndJsonCallsNeedTheSetupAndTheRight)
{
    // One row of the kind table. The records pass as void pointers so that six unrelated C types
    // fit the same function signatures; each lambda casts back to its own type.
    struct SKind {
        const char* name;
        // Opens an insert of the kind; null when refused.
        void* (*insert)(kor_handle*);
        bool (*addUserData)(kor_handle*, const void*);
        bool (*removeUserData)(kor_handle*, const void*);
        bool (*fromJson)(kor_handle*, const void*);
    };
// Builds a row by pasting the kind's name into the names of the C functions. The "open" expression
// is placed inside a lambda whose parameter is called h, so the arguments below must use exactly
// that name for the handle.
#define TRACK_KIND(name, text, open)                                                              \
    SKind                                                                                         \
    {                                                                                             \
        text, [](kor_handle* h) -> void* { return open; },                                        \
            [](kor_handle* h, const void* r) {                                                    \
                return kor_##name##_add_userdata(h, static_cast<const kor_##name*>(r), "k", "v"); \
            },                                                                                    \
            [](kor_handle* h, const void* r) {                                                    \
                return kor_##name##_remove_userdata(h, static_cast<const kor_##name*>(r), "k");   \
            },                                                                                    \
            [](kor_handle* h, const void* r) {                                                    \
                return kor_##name##_from_json(h, static_cast<const kor_##name*>(r), "{}", 2);     \
            }                                                                                     \
    }
    // The second argument is the wording of the log messages, which differs from the C names:
    // "track-solution group" for tracksolutiongroup.
    const SKind kinds[] = {
        TRACK_KIND(sector, "sector", kor_sector_insert(h, kor_tracksolution_find(h, 1), 0xFFFFFFFF)),
        TRACK_KIND(segment, "segment", kor_segment_insert(h, 0xFFFFFFFF)),
        TRACK_KIND(sequence, "sequence", kor_sequence_insert(h, kor_tracksolution_find(h, 1), 0xFFFFFFFF)),
        TRACK_KIND(sequencesegment, "sequence-segment",
                   kor_sequencesegment_insert(h, kor_tracksolution_find(h, 1), 0xFFFFFFFF)),
        TRACK_KIND(tracksolution, "track-solution", kor_tracksolution_insert(h, 0xFFFFFFFF)),
        TRACK_KIND(tracksolutiongroup, "track-solution group", kor_tracksolutiongroup_insert(h, 0xFFFFFFFF)),
    };
#undef TRACK_KIND
    // Runs a call with the SDK's log captured and returns its answer together with the text.
    // Logging is on only for that moment, so the text holds what this call wrote and can be
    // compared as a whole.
    const auto logOf = [](auto call) {
        quelto::SetSdkLogToStderr(true);
        testing::internal::CaptureStderr();
        const bool answer = call();
        const std::string log = testing::internal::GetCapturedStderr();
        quelto::SetSdkLogToStderr(false);
        return std::make_pair(answer, log);
    };
    // The rights an operator at level 50 has, then a level of 90 (read only) and a stopped module.
    for (const uint32_t level : {50u, 90u}) {
        SCOPED_TRACE(level);
        HandleRig rig;
        ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "config", "accounts": {"operator": {"password": "secret",
            "level": )" + std::to_string(level) +
                                          "}}}"));
        ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "tm_track", "setup": 4})"));
        ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "am_setups", "setups": [{"id": 4}], "active": 4})"));
        for (uint32_t kind = 10; kind <= 15; ++kind)
            EXPECT_TRUE(kor_objectdata_subscribe(rig.handle, kind));
        ASSERT_TRUE(rig.ConnectAndBind("operator"));
        ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "am_greet"})"));
        ASSERT_TRUE(rig.Pump([&] { return rig.Handle().AM().GetSubscribedSetupId() == 4; }));
        ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "tm_start"})"));
        // Kind 14 stands for the whole module here; the inserts need the track solution it brings.
        ASSERT_TRUE(rig.Pump([&] { return kor_objectdata_is_available(rig.handle, 14); }));
        if (level == 90) {
            // No edit opens, and a record is refused for the right before it is looked up.
            alignas(8) static const char notAnEdit[1024] = {};
            for (const SKind& k : kinds) {
                SCOPED_TRACE(k.name);
                EXPECT_EQ(k.insert(rig.handle), nullptr);
                // The record is a block of zeros, aligned and large enough to be taken for any of
                // the six kinds. That the log names the right, and not an unknown edit, shows
                // which check comes first.
                const auto [added, log] = logOf([&] { return k.addUserData(rig.handle, notAnEdit); });
                EXPECT_FALSE(added);
                EXPECT_EQ(log, std::string("[SDK] The user is not allowed to update a ") + k.name + ".\n");
            }
            // A read-only user has no open edits to carry past a module stop, so the rest applies
            // to level 50 only.
            continue;
        }
        // Holds the open edits in the order of the kinds, so that the same index finds both again
        // after the stop.
        std::vector<void*> open;
        for (const SKind& k : kinds) {
            open.push_back(k.insert(rig.handle));
            ASSERT_NE(open.back(), nullptr) << k.name;
            EXPECT_TRUE(k.addUserData(rig.handle, open.back())) << k.name;
            EXPECT_TRUE(k.fromJson(rig.handle, open.back())) << k.name;
        }
        ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "tm_stop"})"));
        // Once the module has stopped no setup is subscribed any more, while the pointers to the
        // edits are still in the list.
        ASSERT_TRUE(rig.Pump([&] { return !kor_objectdata_is_available(rig.handle, 14); }));
        for (size_t i = 0; i < open.size(); ++i) {
            const SKind& k = kinds[i];
            SCOPED_TRACE(k.name);
            // The three calls share one signature, so a single loop can try them all. None is
            // expected to reach the edit: each writes the same line about the setup.
            for (auto call : {k.addUserData, k.removeUserData, k.fromJson}) {
                const auto [answer, log] = logOf([&] { return call(rig.handle, open[i]); });
                EXPECT_FALSE(answer);
                EXPECT_EQ(log, "[SDK] Not subscribed to a system-setup.\n");
            }
        }
    }
}

// The graphics manager's chart images reach the picture callback with their record and bytes.
TEST(SdkHandleAppliance, ChartImagesReachThePictureCallbackWithTheirRecordAndBytes)
{
    // A copy of everything the callback was given, so the checks do not depend on its pointers
    // after it has returned. The flag tells a null pointer from an image of no bytes, which the
    // string alone could not.
    struct SPicture {
        kor_gfxchartimage image;
        bool withData;
        std::string bytes;
    };
    static std::vector<SPicture> heard;
    heard.clear();
    HandleRig rig;
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "am_setups", "setups": [{"id": 4}], "active": 4})"));
    ASSERT_TRUE(rig.ConnectAndBind("operator"));
    kor_notify_systemsetuppicture(rig.handle, [](kor_handle* h, const kor_gfxchartimage* image, const uint8_t* data,
                                                 uint32_t length, void* context) {
        // The registration takes no context argument; the one that arrives is the rig's own record
        // of what the handle reported.
        EXPECT_EQ(context, &HandleHeard::Of(context));
        EXPECT_NE(h, nullptr);
        // With a null pointer the length is forced to 0, so the string never reads from it.
        heard.push_back({*image, data != nullptr, std::string(reinterpret_cast<const char*>(data), data ? length : 0)});
    });
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "gm_start"})"));
    ASSERT_TRUE(rig.Pump([&] { return rig.Handle().GM().GetConnectionId() != quelto::CGMComm::kNone; }));
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "gm_chart", "id": 2752518, "request": 5, "time": 1234567890123,
        "width": 96, "height": 64, "type": 3, "png": {"width": 96, "height": 64}})"));
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "gm_chart", "id": 2752516, "request": 6, "width": 1, "height": 2})"));
    // The two images differ in their request ids, 5 and 6, so the list also shows that they came
    // in the order sent.
    ASSERT_TRUE(rig.Pump([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard[0].image.timecreatedutc, 1234567890123);
    EXPECT_EQ(heard[0].image.requestid, 5u);
    EXPECT_EQ(heard[0].image.width, 96u);
    EXPECT_EQ(heard[0].image.height, 64u);
    EXPECT_EQ(heard[0].image.type, 3u);
    TempFolder folder("picture");
    const std::string script = std::string(RAVELO_SOURCE_DIR) + "/tests/sdk/appliance/mirror_graphics.py";
    std::string output;
    ASSERT_EQ(RunCommand("python3 " + script + " png 96 64 " + folder.File("sent.png"), output), 0);
    EXPECT_TRUE(heard[0].withData);
    EXPECT_EQ(heard[0].bytes, FileBytes(folder.File("sent.png")));
    // Without bytes: null and 0.
    EXPECT_EQ(heard[1].image.requestid, 6u);
    EXPECT_EQ(heard[1].image.height, 2u);
    EXPECT_FALSE(heard[1].withData);

    // Switched off, an image reaches nobody; switched on again, the next one arrives.
    const auto callback = [](kor_handle*, const kor_gfxchartimage* image, const uint8_t*, uint32_t, void*) {
        heard.push_back({*image, false, ""});
    };
    // Passing null as the callback takes the registration back.
    kor_notify_systemsetuppicture(rig.handle, nullptr);
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "gm_chart", "request": 7, "width": 1, "height": 1})"));
    // The module's stop behind it on the stream: handled, the image was too.
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "gm_stop"})"));
    // The wait needs something other than the image, which by design leaves no trace. Had the
    // callback been set again too early, image 7 could still have reached it.
    ASSERT_TRUE(rig.Pump([&] { return rig.Handle().GM().GetConnectionId() == quelto::CGMComm::kNone; }));
    kor_notify_systemsetuppicture(rig.handle, callback);
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "gm_chart", "request": 8, "width": 1, "height": 1})"));
    // Two earlier images and this one make three. If image 7 had slipped through it would hold the
    // third place, and the check of the request id would fail.
    ASSERT_TRUE(rig.Pump([&] { return heard.size() == 3; }));
    EXPECT_EQ(heard[2].image.requestid, 8u);
}
