// Rules of the site settings pages without a window: the warning levels' check and what a fresh
// site shows, and the camera connection test against loopback listeners.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "Libraries/SetupPage/TcpConnectionTest.h"
#include "Libraries/SetupPage/WarningLevels.h"
#include "tests/setuppage/LoopbackListener.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

// Checks the warning level functions as plain calls with tables of values, and the connection test
// against sockets on this machine. The level tests go from checking one group of three, through
// the values shown for unset parameters, to saving all six, where the reader and writer are
// lambdas over a map in place of the site's store. The connection tests first call the blocking
// function, then the object that does the same work in the background and is polled with IsDone.
TEST(SiteSettingsRulesTest, WarningLevelGroups)
{
    // A null error means the group is valid. Each level must lie in 1 to 255 and normal > low >
    // critical must hold strictly, so 12, 12, 4 fails on its first pair and 12, 8, 8 on its
    // second. The range is checked before the order. A parameter never set counts as above the
    // maximum, so it must be turned into a shown value before the check.
    struct Case {
        int64_t normal, low, critical;
        const char* error;
    } cases[] = {
        {12, 8, 4, nullptr},
        {255, 2, 1, nullptr},
        {12, 12, 4, "lgobsMessageError_Threshold_Normal_Greater_Than_Low"},
        {12, 8, 8, "lgobsMessageError_Threshold_Low_Greater_Than_Critical"},
        {12, 13, 4, "lgobsMessageError_Threshold_Normal_Greater_Than_Low"},
        {0, 8, 4, "lgobsMessageError_Threshold_Minimum"},
        {12, 8, 0, "lgobsMessageError_Threshold_Minimum"},
        {256, 8, 4, "lgobsMessageError_Threshold_Maximum"},
        {-5, 300, 4, "lgobsMessageError_Threshold_Minimum"},  // the minimum is checked first
        {kNeverSetParameter, kNeverSetParameter, kNeverSetParameter, "lgobsMessageError_Threshold_Maximum"},
    };
    for (const Case& c : cases) {
        const char* error = CheckWarningLevelGroup(c.normal, c.low, c.critical);
        // Null is replaced by a word on both sides, so a mismatch prints readably.
        EXPECT_STREQ(error == nullptr ? "valid" : error, c.error == nullptr ? "valid" : c.error)
            << c.normal << " " << c.low << " " << c.critical;
    }
    // A fresh site shows the reset values, which pass; stored values show as they are.
    std::vector<int64_t> shown;
    // The table's order matters: entries 0 to 2 are the hit levels and 3 to 5 the strength levels,
    // each as normal, low, critical.
    for (const WarningLevel& level : kWarningLevels)
        shown.push_back(ShownWarningLevel(kNeverSetParameter, level));
    EXPECT_EQ(shown, (std::vector<int64_t>{12, 8, 4, 90, 60, 30}));
    EXPECT_EQ(CheckWarningLevelGroup(shown[0], shown[1], shown[2]), nullptr);
    EXPECT_EQ(CheckWarningLevelGroup(shown[3], shown[4], shown[5]), nullptr);
    // A stored 0 is shown as 0, although the check would reject it; only a parameter never set
    // gets the reset value.
    EXPECT_EQ(ShownWarningLevel(0, kWarningLevels[0]), 0);
    // Values are stored under this exact spelling, and the save test uses the same string.
    EXPECT_STREQ(kWarningLevels[5].key, "strenght_critical");
}

// The result's group is -1 after a save, 0 if the hit levels fail and 1 if the strength levels do.
// In the second case the hits 20, 10, 5 are valid, yet nothing is written, so both groups have to
// be checked before the first write.
TEST(SiteSettingsRulesTest, WarningLevelsSaveBothGroupsOrNeither)
{
    struct Case {
        const char* what;
        std::array<int64_t, 6> values;
        int failingGroup;
        std::map<std::string, int64_t> written;
    } cases[] = {
        {"fresh site, shown values",
         {12, 8, 4, 90, 60, 30},
         -1,
         {{"hit_normal", 12},
          {"hit_low", 8},
          {"hit_critical", 4},
          {"strength_normal", 90},
          {"strength_low", 60},
          {"strenght_critical", 30}}},
        {"valid hits, bad strength", {20, 10, 5, 90, 90, 30}, 1, {}},
        {"bad hits", {12, 12, 4, 90, 60, 30}, 0, {}},
    };
    for (const Case& c : cases) {
        std::map<std::string, int64_t> written;
        // The reader reports each parameter as never set, so all six values count as changed.
        WarningLevelSave save = SaveWarningLevels(
            c.values, [](const char*) { return kNeverSetParameter; },
            [&](const char* key, int64_t value) { written[key] = value; });
        EXPECT_EQ(save.group, c.failingGroup) << c.what;
        EXPECT_EQ(save.error == nullptr, c.failingGroup < 0) << c.what;
        EXPECT_EQ(written, c.written) << c.what;
    }
    // Only what changed is written.
    std::map<std::string, int64_t> stored = {{"hit_normal", 12},      {"hit_low", 8},       {"hit_critical", 4},
                                             {"strength_normal", 90}, {"strength_low", 60}, {"strenght_critical", 30}};
    std::map<std::string, int64_t> written;
    SaveWarningLevels(
        {12, 8, 3, 90, 60, 30}, [&](const char* key) { return stored[key]; },
        [&](const char* key, int64_t value) { written[key] = value; });
    // Only hit_critical differs, 3 against the stored 4, so the other five keys are not written.
    EXPECT_EQ(written, (std::map<std::string, int64_t>{{"hit_critical", 3}}));
}

TEST(SiteSettingsRulesTest, ConnectionTestAgainstLoopback)
{
    LoopbackListener open(4);
    uint16_t closedPort = 0;
    {
        LoopbackListener closed(1);
        // The number outlives the listener, which ends with this block, leaving a port where a
        // connect is refused.
        closedPort = closed.port;
    }
    struct Case {
        std::string host;
        uint16_t port;
        bool connected;
    } cases[] = {
        {"127.0.0.1", open.port, true}, {"localhost", open.port, true},      {"127.0.0.1", closedPort, false},
        {"", open.port, false},         {"no such host!", open.port, false},
    };
    // The last two cases use the open port, so their failure comes from the host alone.
    for (const Case& c : cases)
        EXPECT_EQ(TestTcpConnection(c.host, c.port, CTcpConnectionTest::kLimitMs), c.connected) << c.host;
}

TEST(SiteSettingsRulesTest, AHangingConnectFailsWithinTheLimitOffTheCaller)
{
    LoopbackListener full(0);
    // From here a further connect is neither accepted nor refused, so only the time limit can end
    // it.
    full.Fill();
    // Taken before the constructor, which starts the attempt itself, so that time spent in it
    // counts too.
    auto started = std::chrono::steady_clock::now();
    CTcpConnectionTest test("127.0.0.1", full.port);
    // The caller (the GUI thread) is back at once.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
    // The 1500 ms on top of the limit leave room for a slow machine. Succeeded is read only once
    // IsDone is true.
    ASSERT_TRUE(
        WaitUntil([&] { return test.IsDone(); }, std::chrono::milliseconds(CTcpConnectionTest::kLimitMs + 1500)));
    EXPECT_FALSE(test.Succeeded());
    EXPECT_LT(std::chrono::steady_clock::now() - started,
              std::chrono::milliseconds(CTcpConnectionTest::kLimitMs + 1500));

    // The same class succeeds against an open port, so the failure above is due to the hanging
    // connect.
    LoopbackListener open(4);
    CTcpConnectionTest good("127.0.0.1", open.port);
    ASSERT_TRUE(WaitUntil([&] { return good.IsDone(); }));
    EXPECT_TRUE(good.Succeeded());
}

}  // namespace
}  // namespace ravelo::test
