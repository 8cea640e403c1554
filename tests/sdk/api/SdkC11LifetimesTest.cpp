// The C11 lifetimes program against three test appliances: a sound one that serves several
// connections at a time, one that never answers the hello and one that closes when asked for its
// description. Under the sanitizer builds the program and the library run instrumented.
#include <gtest/gtest.h>

#include <time.h>

#include <string>

#include "sdk/core/Clocks.h"
#include "tests/sdk/support/TestAppliance.h"
#include "tests/support/Command.h"
#include "tests/support/EnvironmentGuard.h"

namespace {

constexpr int kVerifyMs = 2000;

TEST(SdkC11Lifetimes, HandlesReleasedInCallbacksStaleHandlesAndMisbehavingAppliances)
{
    ravelo::test::TestCertificates certificates;
    ravelo::test::EnvironmentGuard ca{"QUELTO_CA_FILE", certificates.CaFile()};
    // The hello's own time is longer: the silent verification ends by the verification's.
    ravelo::test::EnvironmentGuard timeouts{"QUELTO_STREAM_TIMEOUTS",
                                            "verify=" + std::to_string(kVerifyMs) + ",hello=8000,reconnect=1000"};
    ravelo::test::TestAppliance appliance{certificates};
    ravelo::test::TestAppliance mute{certificates};
    ravelo::test::TestAppliance closing{certificates};
    ASSERT_TRUE(appliance.Started() && mute.Started() && closing.Started());
    const int64_t offset = ravelo::test::TestAppliance::RealClockOffsetUs();
    ASSERT_TRUE(appliance.Command(R"({"cmd": "config", "multiple": true, "time_offset_us": )" + std::to_string(offset) +
                                  R"(, "on_bound": [{"cmd": "am_greet"}, {"cmd": "hm_start"}, {"cmd": "gm_start"},
                                      {"cmd": "gm_chart", "request": 5, "width": 96, "height": 64,
                                       "png": {"width": 96, "height": 64}}]})"));
    ASSERT_TRUE(appliance.Command(R"({"cmd": "hm_tables", "tables": {"loop": [{"id": 7, "systemsetupid": 4}]}})"));
    // Setup 4's picture is the block "pic", held by the appliance until asked for.
    ASSERT_TRUE(appliance.Command(
        R"({"cmd": "am_setups", "setups": [{"id": 3}, {"id": 4, "imagehash": "ed09636a6ea24a292460866afdd7a89a"}],
            "active": 4})"));
    ASSERT_TRUE(
        appliance.Command(R"({"cmd": "am_blocks", "blocks": [{"name": "pic", "data": "706963"}], "push": false})"));
    ASSERT_TRUE(appliance.Command(ravelo::test::TestAppliance::PassingsOfTheLastHour(20, 4)));
    ASSERT_TRUE(mute.Command(R"({"cmd": "config", "ignore": [2424842]})"));       // the hello, 0x25000A
    ASSERT_TRUE(closing.Command(R"({"cmd": "config", "close_on": [2424844]})"));  // the description, 0x25000C

    std::string output;
    const int result =
        ravelo::test::RunCommand(std::string("'") + QUELTO_C_LIFETIMES + "' " + std::to_string(appliance.Port()) +
                                     " 4 " + std::to_string(mute.Port()) + " " + std::to_string(closing.Port()) + " " +
                                     std::to_string(kVerifyMs) + " </dev/null",
                                 output);
    EXPECT_EQ(result, 0) << output;
    const std::string last = "QueltoSDK outlived its handles from C (";
    const size_t at = output.find(last);
    ASSERT_NE(at, std::string::npos) << output;
    EXPECT_EQ(at, 0u) << output;  // no failed check before it
    const int made = std::stoi(output.substr(at + last.size()));
    // Every stream the program opened, and no other: a released handle's stream is not re-connected.
    int connected = 0;
    appliance.WaitEvent(
        [&](const Json::Value& v, const std::string&) {
            connected += v["event"].asString() == "connected";
            return false;
        },
        std::chrono::milliseconds(500));
    EXPECT_EQ(connected, made);
}

}  // namespace
