// libQueltoSDK.so as its callers see it: exactly the listed C functions are exported, and a plain
// C11 program builds against the header and runs its checks.
#include <gtest/gtest.h>

#include <time.h>

#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "sdk/core/Clocks.h"
#include "tests/sdk/support/TestAppliance.h"
#include "tests/support/Command.h"
#include "tests/support/EnvironmentGuard.h"

namespace {

std::set<std::string> ReadLines(std::istream& in)
{
    std::set<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.insert(line);
    return lines;
}

TEST(SdkLibrary, ExportsExactlyTheListedFunctions)
{
    std::string output;
    ASSERT_EQ(ravelo::test::RunCommand(std::string("nm -D --defined-only '") + QUELTO_LIBRARY + "'", output), 0);
    std::istringstream lines(output);
    std::set<std::string> exported;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            exported.insert(line.substr(line.rfind(' ') + 1));
    std::ifstream listed(QUELTO_EXPORTS);
    ASSERT_TRUE(listed.is_open());
    EXPECT_EQ(exported, ReadLines(listed)) << output;
}

TEST(SdkLibrary, PlainCProgramPassesItsChecks)
{
    std::string output;
    EXPECT_EQ(ravelo::test::RunCommand(std::string("'") + QUELTO_C_CLIENT + "' </dev/null 2>/dev/null", output), 0)
        << output;
    EXPECT_EQ(output, "QueltoSDK called from C\n");
}

// The C program drives a handle on the test appliance, whose modules greet it as it binds.
TEST(SdkLibrary, PlainCProgramDrivesAnApplianceHandle)
{
    ravelo::test::TestCertificates certificates;
    ravelo::test::EnvironmentGuard env{"QUELTO_CA_FILE", certificates.CaFile()};
    ravelo::test::TestAppliance appliance{certificates};
    // The appliance's clock answers in GPS time: the SDK's monotonic send time plus this offset.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const int64_t gps = int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000 - 315964781000000 + 18000000;
    ASSERT_TRUE(appliance.Command(R"({"cmd": "config", "time_offset_us": )" +
                                  std::to_string(gps - quelto::MonotonicMicroseconds()) +
                                  R"(, "on_bound": [{"cmd": "am_greet"}, {"cmd": "hm_start"}]})"));
    ASSERT_TRUE(appliance.Command(R"({"cmd": "hm_tables", "tables": {"loop": [
        {"id": 7, "systemsetupid": 4, "name": "Finish"}, {"id": 8, "systemsetupid": 4}]}})"));
    ASSERT_TRUE(appliance.Command(R"({"cmd": "am_setups", "setups": [{"id": 3}, {"id": 4}], "active": 4})"));
    // A thousand passings of the last hour, then ten thousand live ones once they are asked for.
    ASSERT_TRUE(appliance.Command(ravelo::test::TestAppliance::PassingsOfTheLastHour(1000, 4)));
    std::string output;
    int result = -1;
    const std::string command =
        std::string("'") + QUELTO_C_CLIENT + "' appliance " + std::to_string(appliance.Port()) + " 4 </dev/null";
    std::thread client([&] { result = ravelo::test::RunCommand(command, output); });
    // The loop insert goes out before the passings are asked for.
    const auto insert = appliance.WaitFrame(0x30027, std::chrono::seconds(30));
    const auto asked = appliance.WaitEvent(
        [](const Json::Value& v, const std::string&) {
            return v["event"].asString() == "hm_request" && v["id"].asUInt() == 0x30032;
        },
        std::chrono::seconds(30));
    const bool posted =
        asked.has_value() &&
        appliance.Post(
            R"({"cmd": "hm_live", "kind": "passing", "generate": 10000, "first": 1001, "batch": 100, "systemsetupid": 4})");
    client.join();
    ASSERT_TRUE(insert.has_value());
    const std::string body = (*insert)["body"].asString();
    EXPECT_NE(body.find("433131206c6f6f70"), std::string::npos) << body;  // "C11 loop"
    EXPECT_NE(body.find("636f6c6f7572"), std::string::npos) << body;      // "colour"
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ((*asked)["history"].asUInt(), 1000u);
    EXPECT_TRUE(posted);
    EXPECT_EQ(result, 0) << output;
    EXPECT_EQ(output, "QueltoSDK drove an appliance handle from C\n");
    // The passing edit went out once, alone: count 1, setup 4, id 5000.
    const auto edit = appliance.WaitFrame(0x30034);
    ASSERT_TRUE(edit.has_value());
    EXPECT_EQ((*edit)["body"].asString().substr(0, 24), "010000000400000088130000");
}

}  // namespace
