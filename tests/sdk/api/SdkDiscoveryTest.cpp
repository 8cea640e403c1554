// The SDK object's list of available appliances through the C interface: DNS-SD services as the
// discovery thread posts them into its queue, verification against the test appliance and a closed
// port, and (in the DNS-SD rig) an appliance that avahi-publish-service announces and withdraws.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "QueltoSDK.h"
#include "sdk/api/QueltoClientSDK.h"
#include "sdk/core/AvailableService.h"
#include "sdk/core/BaseSDK.h"
#include "sdk/core/SdkLog.h"
#include "tests/sdk/support/PumpSdk.h"
#include "tests/sdk/support/TestAppliance.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/SpawnProgram.h"
#include "tests/support/TestPorts.h"

using namespace ravelo::test;

namespace {

// A TXT "ver" text the SDK takes as compatible: an entry carrying it, with type 1, has bit 1 of
// its flags set. The steps below replace its last four digits, 0008, with 000B and see that bit
// go.
const char kCompatible[] = "000A00060042000400020008";

// What the two callbacks heard, in order: "appliance <event> <key hex>" and "verify <host> <0|1>".
struct SHeard {
    std::vector<std::string> lines;
    // Whole copies made inside the callback, so a test can still check the flags as they stood at
    // that report after the SDK has changed the entry.
    std::vector<zev_available_appliance> records;
};

// Owns one SDK handle and records what its callbacks report. The address of heard is handed over
// before heard is constructed, which is fine as long as allocation just keeps the pointer. On the
// way out the destructor body frees the SDK while heard still exists, so a callback during the
// release would find it intact.
struct DiscoveryRig {
    zev_sdk* sdk = zev_sdk_alloc("DiscoveryRig", &heard);
    SHeard heard;

    DiscoveryRig()
    {
        // The lambdas capture nothing, since they must convert to plain C function pointers. They
        // reach the recorder through the context pointer given to zev_sdk_alloc.
        zev_sdk_notify_appliance(sdk, [](zev_sdk*, uint32_t event, const zev_available_appliance* a, void* c) {
            auto& h = *static_cast<SHeard*>(c);
            char key[32];
            // Upper-case hex without padding, so leading zeros vanish: key 0x0012AB34CD56 is
            // recorded as "12AB34CD56". A 64-bit key needs at most 16 digits, well within the
            // buffer.
            std::snprintf(key, sizeof key, "%llX", static_cast<unsigned long long>(a->key));
            h.lines.push_back("appliance " + std::to_string(event) + " " + key);
            h.records.push_back(*a);
        });
        zev_sdk_notify_verify_appliance(
            sdk, [](zev_sdk*, const char* host, bool success, const zev_available_appliance* a, void* c) {
                auto& h = *static_cast<SHeard*>(c);
                // A missing appliance record is written out as " null", which lets a test tell a
                // failure without a record from one that has it.
                h.lines.push_back(std::string("verify ") + host + " " + (success ? "1" : "0") +
                                  (a == nullptr ? " null" : ""));
            });
    }
    ~DiscoveryRig() { zev_sdk_dealloc(sdk); }
    quelto::CQueltoClientSDK& Object() { return *quelto::CQueltoClientSDK::FromHandle(sdk); }

    // As the discovery thread posts it: 0x204 found or changed, 0x205 removed.
    void Post(uint32_t id, const quelto::CAvailableService& service)
    {
        // Serialize with false writes the service into the message. Rewind must follow, or the SDK
        // would start reading behind the data. The queue is then processed on this thread, so the
        // callbacks have run by the time Post returns and tests can check heard at once.
        auto* message = new quelto::CMessage(id);
        const_cast<quelto::CAvailableService&>(service).Serialize(*message, false);
        message->Rewind();
        Object().Push(message);
        zev_sdk_messagequeue_process(sdk, false, 0);
    }
    template <typename Condition>
    bool Pump(Condition done, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        return PumpSdkUntil(Object(), done, timeout);
    }
};

// Builds a report as if discovery had resolved it. The key appears in decimal in the instance name
// but in hex in the recorded lines. No address is set here.
quelto::CAvailableService Service(uint64_t key, uint16_t port, std::map<std::string, std::string> txt)
{
    quelto::CAvailableService service("Timer (" + std::to_string(key) + ")", "_quelto-eds._tcp.", "local");
    service.m_key = key;
    service.m_host = "timer.local";
    service.m_port = port;
    service.m_txt = std::move(txt);
    return service;
}

TEST(SdkDiscovery, ServiceReportsAddChangeOrNothingAndSetTheFlags)
{
    DiscoveryRig rig;
    std::map<std::string, std::string> txt = {{"ver", kCompatible}, {"typ", "1"},    {"rel", "4.1"},
                                              {"hst", "timer"},     {"mod", "0x2A"}, {"bld", "1234"}};
    struct SStep {
        const char* what;
        const char* key;
        const char* value;  // null: the key is dropped
        int event;          // 0: no callback
        uint32_t flags;
    };
    // Each step alters one TXT key and the others carry over, so a step that breaks a value is
    // followed by one that restores it. The flags are bits: 7 is 4 + 2 + 1. Type 2 or another
    // version clears 1 (7 to 6), beta software clears 4 (7 to 3), and 2 stays set for services
    // reported by discovery. Without "sts" the software counts as released.
    const SStep steps[] = {
        {"first report", "rel", "4.1", 1, 7},
        {"the same again", "rel", "4.1", 0, 7},
        {"another release", "rel", "4.2", 2, 7},
        {"type 2", "typ", "2", 2, 6},
        {"type back", "typ", "1", 2, 7},
        {"another version", "ver", "000A0006004200040002000B", 2, 6},
        {"version back", "ver", kCompatible, 2, 7},
        {"beta software", "sts", "beta", 2, 3},
        {"release software", "sts", "release", 2, 7},
        {"a release text too long", "rel", "0123456789012345678901234567890123456789", 2, 7},
    };
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.what);
        // Emptied before each report, so the comparison below also proves that a report causes
        // exactly one callback.
        rig.heard.lines.clear();
        rig.heard.records.clear();
        if (step.value == nullptr)
            txt.erase(step.key);
        else
            txt[step.key] = step.value;
        rig.Post(0x204, Service(0x12AB, 3000, txt));
        if (step.event == 0) {
            EXPECT_TRUE(rig.heard.lines.empty());
            continue;
        }
        ASSERT_EQ(rig.heard.lines, std::vector<std::string>{"appliance " + std::to_string(step.event) + " 12AB"});
        EXPECT_EQ(rig.heard.records[0].flags, step.flags);
    }
    // State after the last step. Its 40-character release text was not cut but replaced by an
    // empty one, and going from "4.2" to "" is why that step still counted as a change.
    const zev_available_appliance* held = zev_sdk_appliance_find(rig.sdk, 0x12AB);
    ASSERT_NE(held, nullptr);
    // "mod" was given as hex text with its prefix, "bld" as decimal.
    EXPECT_EQ(held->model, 0x2Au);
    EXPECT_EQ(held->build, 1234u);
    EXPECT_EQ(held->port, 3000);
    EXPECT_EQ(held->ipaddress, 0x0100007Fu);
    EXPECT_STREQ(held->fullhostname, "timer.local");
    EXPECT_STREQ(held->hostname, "timer");
    EXPECT_STREQ(held->release, "");  // too long for its field
    EXPECT_EQ(held->type, 1);

    // An entry on the stream port keeps it when the service moves.
    rig.Post(0x204, Service(0x5, 443, {}));
    rig.Post(0x204, Service(0x5, 8443, {{"rel", "x"}}));
    EXPECT_EQ(zev_sdk_appliance_find(rig.sdk, 0x5)->port, 443);

    // The walk's position lives in the SDK object, as get_next takes nothing but the handle;
    // get_head starts it over. Entries come in key order, 0x5 first although it was listed last,
    // and get_next keeps returning null past the end.
    std::vector<uint64_t> keys;
    for (const zev_available_appliance* a = zev_sdk_appliance_get_head(rig.sdk); a != nullptr;
         a = zev_sdk_appliance_get_next(rig.sdk))
        keys.push_back(a->key);
    EXPECT_EQ(keys, (std::vector<uint64_t>{0x5, 0x12AB}));
    EXPECT_EQ(zev_sdk_appliance_get_next(rig.sdk), nullptr);
    EXPECT_EQ(zev_sdk_appliance_get_next(rig.sdk), nullptr);

    rig.heard.lines.clear();
    // The key alone identifies the entry to remove: this report has no TXT data at all.
    rig.Post(0x205, Service(0x12AB, 3000, {}));
    rig.Post(0x205, Service(0x777, 3000, {}));  // never listed: nothing
    EXPECT_EQ(rig.heard.lines, std::vector<std::string>{"appliance 3 12AB"});
    EXPECT_EQ(zev_sdk_appliance_get_count(rig.sdk), 1u);
    EXPECT_EQ(zev_sdk_appliance_find(rig.sdk, 0x12AB), nullptr);
    EXPECT_EQ(zev_sdk_appliance_get_count(nullptr), 0u);
}

TEST(SdkDiscovery, VerificationListsTheApplianceBeforeReportingIt)
{
    TestCertificates certificates;
    EnvironmentGuard env{"QUELTO_CA_FILE", certificates.CaFile()};
    TestAppliance appliance{certificates};
    ASSERT_TRUE(appliance.Command(std::string(R"({"cmd": "config", "version_text": ")") + kCompatible + "\"}"));
    DiscoveryRig rig;
    const std::string host = "127.0.0.1:" + std::to_string(appliance.Port());
    quelto::SetSdkLogToStderr(true);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(zev_sdk_appliance_verify(rig.sdk, host.c_str()));
    // Nothing has been pumped since the first request, so it is still pending and the same host is
    // refused.
    EXPECT_FALSE(zev_sdk_appliance_verify(rig.sdk, host.c_str()));
    ASSERT_TRUE(rig.Pump([&] { return rig.heard.lines.size() == 2; }));
    const std::string log = testing::internal::GetCapturedStderr();
    quelto::SetSdkLogToStderr(false);
    EXPECT_EQ(rig.heard.lines, (std::vector<std::string>{"appliance 1 A1B2C3D4E5F6", "verify " + host + " 1"}));
    EXPECT_NE(log.find("[SDK] Verifying host: " + host + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[SDK] Verify host completed [" + host + "].\n"), std::string::npos) << log;
    const zev_available_appliance* listed = zev_sdk_appliance_find(rig.sdk, 0x0000A1B2C3D4E5F6);
    ASSERT_NE(listed, nullptr);
    // 5 is 4 + 1: bit 2 is missing because the entry came from a verification.
    EXPECT_EQ(listed->flags, 5u);  // compatible, release, not announced
    EXPECT_STREQ(listed->hostname, "appliance");
    // Still listed as a verification: the same host is refused.
    EXPECT_FALSE(zev_sdk_appliance_verify(rig.sdk, host.c_str()));
}

TEST(SdkDiscovery, AClosedPortFailsAndIsCleanedUpAfterFiveSeconds)
{
    DiscoveryRig rig;
    // Without a port the stream's own, 443.
    quelto::SetSdkLogToStderr(true);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(zev_sdk_appliance_verify(rig.sdk, "127.0.0.1"));
    const std::string log = testing::internal::GetCapturedStderr();
    quelto::SetSdkLogToStderr(false);
    EXPECT_NE(log.find("[SDK] Verifying host: 127.0.0.1:443\n"), std::string::npos) << log;
    const std::string host = "127.0.0.1:" + std::to_string(FreePort());
    ASSERT_TRUE(zev_sdk_appliance_verify(rig.sdk, host.c_str()));
    ASSERT_TRUE(rig.Pump([&] {
        // Searches the list instead of comparing it whole, because the attempt on port 443 may
        // report too, before or after this one.
        return std::find(rig.heard.lines.begin(), rig.heard.lines.end(), "verify " + host + " 0 null") !=
               rig.heard.lines.end();
    }));
    EXPECT_EQ(zev_sdk_appliance_get_count(rig.sdk), 0u);
    // Once the clean-up has taken the finished verifications, the host may be verified again.
    ASSERT_TRUE(rig.Pump([&] { return rig.Object().GetVerificationCount() == 0; }, std::chrono::seconds(8)));
    // Accepted again, unlike a host whose finished verification is still held.
    EXPECT_TRUE(zev_sdk_appliance_verify(rig.sdk, host.c_str()));
}

TEST(SdkDiscoveryRigTest, APublishedApplianceIsListedChangedAndRemoved)
{
    if (std::getenv("QUELTO_DNSSD_RIG") == nullptr)
        GTEST_SKIP() << "runs inside the DNS-SD rig (ctest -R SdkDiscoveryRig, as root)";
    DiscoveryRig rig;
    // Starts a publisher process and returns its pid. The SDK takes the key from the parentheses
    // in the instance name.
    const auto publish = [](const char* name, const char* release, const char* type) {
        return SpawnProgram(
            {"/usr/bin/avahi-publish-service", name, "_quelto-eds._tcp", "40124", std::string("ver=") + kCompatible,
             std::string("typ=") + type, std::string("rel=") + release},
            CurrentEnvironment(), {});
    };
    const pid_t first = publish("Timer (0012AB34CD56)", "4.1", "1");
    ASSERT_GT(first, 0);
    ASSERT_TRUE(rig.Pump([&] { return !rig.heard.lines.empty(); }, std::chrono::seconds(20)));
    // Posted once per record that arrives: the address and TXT complete it.
    ASSERT_TRUE(rig.Pump(
        [&] {
            const zev_available_appliance* a = zev_sdk_appliance_find(rig.sdk, 0x0012AB34CD56);
            return a != nullptr && std::string(a->release) == "4.1" && a->ipaddress != 0;
        },
        std::chrono::seconds(20)));
    EXPECT_EQ(rig.heard.lines.front(), "appliance 1 12AB34CD56");
    // No "sts" is published, and the release bit is set all the same.
    EXPECT_EQ(zev_sdk_appliance_find(rig.sdk, 0x0012AB34CD56)->flags, 7u);

    // A second instance of the same key with another release and type 2 changes the entry.
    const pid_t second = publish("Timer B (0012AB34CD56)", "4.2", "2");
    ASSERT_GT(second, 0);
    ASSERT_TRUE(rig.Pump([&] { return std::string(zev_sdk_appliance_find(rig.sdk, 0x0012AB34CD56)->release) == "4.2"; },
                         std::chrono::seconds(20)));
    EXPECT_EQ(rig.heard.lines.back(), "appliance 2 12AB34CD56");
    EXPECT_EQ(zev_sdk_appliance_find(rig.sdk, 0x0012AB34CD56)->flags & 1, 0u);

    // Both instances share one key, so both publishers must go before the list can be empty.
    // Waiting for each process makes sure it has ended and leaves no zombie.
    for (pid_t publisher : {second, first}) {
        ::kill(publisher, SIGTERM);
        ::waitpid(publisher, nullptr, 0);
    }
    ASSERT_TRUE(rig.Pump([&] { return zev_sdk_appliance_get_count(rig.sdk) == 0; }, std::chrono::seconds(20)));
    EXPECT_EQ(rig.heard.lines.back(), "appliance 3 12AB34CD56");
}

}  // namespace
