// Rules of the site settings pages without a window: the warning levels' check and what a fresh
// site shows, and the camera connection test against loopback listeners.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "Libraries/SetupPage/TcpConnectionTest.h"
#include "Libraries/SetupPage/WarningLevels.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

TEST(SiteSettingsRulesTest, WarningLevelGroups)
{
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
        EXPECT_STREQ(error == nullptr ? "valid" : error, c.error == nullptr ? "valid" : c.error)
            << c.normal << " " << c.low << " " << c.critical;
    }
    // A fresh site shows the reset values, which pass; stored values show as they are.
    std::vector<int64_t> shown;
    for (const WarningLevel& level : kWarningLevels)
        shown.push_back(ShownWarningLevel(kNeverSetParameter, level));
    EXPECT_EQ(shown, (std::vector<int64_t>{12, 8, 4, 90, 60, 30}));
    EXPECT_EQ(CheckWarningLevelGroup(shown[0], shown[1], shown[2]), nullptr);
    EXPECT_EQ(CheckWarningLevelGroup(shown[3], shown[4], shown[5]), nullptr);
    EXPECT_EQ(ShownWarningLevel(0, kWarningLevels[0]), 0);
    EXPECT_STREQ(kWarningLevels[5].key, "strenght_critical");
}

// A loopback listener on a free port; backlog as given.
struct Listener {
    explicit Listener(int backlog)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(fd, backlog);
        socklen_t length = sizeof(address);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~Listener()
    {
        for (int f : fillers)
            ::close(f);
        ::close(fd);
    }
    // Connections never accepted, until the queue is full and new ones hang.
    void Fill()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        for (int i = 0; i < 8; ++i) {
            int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(f, reinterpret_cast<sockaddr*>(&address), sizeof(address));
            fillers.push_back(f);
        }
    }
    int fd = -1;
    uint16_t port = 0;
    std::vector<int> fillers;
};

TEST(SiteSettingsRulesTest, ConnectionTestAgainstLoopback)
{
    Listener open(4);
    uint16_t closedPort = 0;
    {
        Listener closed(1);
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
    for (const Case& c : cases)
        EXPECT_EQ(TestTcpConnection(c.host, c.port, CTcpConnectionTest::kLimitMs), c.connected) << c.host;
}

TEST(SiteSettingsRulesTest, AHangingConnectFailsWithinTheLimitOffTheCaller)
{
    Listener full(0);
    full.Fill();
    auto started = std::chrono::steady_clock::now();
    CTcpConnectionTest test("127.0.0.1", full.port);
    // The caller (the GUI thread) is back at once.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
    ASSERT_TRUE(
        WaitUntil([&] { return test.IsDone(); }, std::chrono::milliseconds(CTcpConnectionTest::kLimitMs + 1500)));
    EXPECT_FALSE(test.Succeeded());
    EXPECT_LT(std::chrono::steady_clock::now() - started,
              std::chrono::milliseconds(CTcpConnectionTest::kLimitMs + 1500));

    Listener open(4);
    CTcpConnectionTest good("127.0.0.1", open.port);
    ASSERT_TRUE(WaitUntil([&] { return good.IsDone(); }));
    EXPECT_TRUE(good.Succeeded());
}

}  // namespace
}  // namespace ravelo::test
