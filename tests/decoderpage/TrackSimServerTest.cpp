// The host as a console kernel linked to a server program on the loopback. The real RaveloServer
// on a fresh data folder has no active run: the host links, follows its result manager, races,
// and builds and sends no passing; with a scripted result manager every printed passing reaches
// its active run; without a server the host gives up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Command.h"
#include "tests/support/LinkTestSupport.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

const std::map<std::string, std::string> kServerComputer = {{"RAVELO_COMPUTER_ID", "0x0000123456789ABC"}};
const std::map<std::string, std::string> kHostComputer = {{"RAVELO_COMPUTER_ID", "0x00001234567890DE"}};

TEST(TrackSimServer, WithoutAnActiveRunTheHostLinksAndSendsNothing)
{
    ServerEnvironment environment;
    ChildProgram server(environment, ServerProgram(), "server", {}, kServerComputer);
    ASSERT_TRUE(server.Started());
    ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, 10s)) << server.Err();

    ChildProgram host(environment, TRACK_SIM_HOST, "host",
                      {"--server", "127.0.0.1:" + std::to_string(environment.kernelPort), "--wait", "10",
                       "--fake-clock", "--seed", "5", "--laps", "3", "--photocells"},
                      kHostComputer);
    ASSERT_EQ(host.WaitExit(60s), 0) << host.Out() << host.Err();
    const std::string out = host.Out();
    EXPECT_NE(out.find("linked\nresult manager "), std::string::npos) << out;
    EXPECT_EQ(out.find("result manager none\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nactive run none\n"), std::string::npos) << out;
    EXPECT_EQ(CountLines(out, "passing "), 0u) << out;
    EXPECT_EQ(CountLines(out, "standing "), 10u) << out;
    EXPECT_NE(out.find("\nsent 0 manual 0\n"), std::string::npos) << out;
    EXPECT_TRUE(server.Running());
}

// The number after "sent " in the host's summary line.
size_t SentCount(const std::string& out)
{
    const size_t at = out.find("\nsent ");
    return at == std::string::npos ? 0 : std::stoul(out.substr(at + 6));
}

TEST(TrackSimServer, EveryPassingReachesTheActiveRunOfAScriptedResultManager)
{
    ServerEnvironment environment;
    const uint32_t base = FreeKernelPortBase();
    PeerOptions options;
    options.modules = "5";
    options.program = DATA_PEER_PATH;
    options.arguments = {"--dataset", std::string(RAVELO_SOURCE_DIR) + "/tests/data/golden/dataset.bin"};
    PeerProcess manager(options, base);
    ASSERT_NE(manager.WaitReady(), 0u);

    ChildProgram host(environment, TRACK_SIM_HOST, "host",
                      {"--server", std::to_string(KernelPort(base, 0)), "--fake-clock", "--seed", "5", "--competitors",
                       "4", "--laps", "3", "--photocells", "--factor", "4"},
                      kHostComputer);
    ASSERT_EQ(host.WaitExit(60s), 0) << host.Out() << host.Err();
    const std::string out = host.Out();
    EXPECT_NE(out.find("linked\nresult manager data-host-5\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nactive run 0x40000006\n"), std::string::npos) << out;
    const size_t printed = CountLines(out, "passing ");
    EXPECT_GT(printed, 0u);
    EXPECT_EQ(SentCount(out), printed);
    // One 113 per passing, each into the active run with one passing.
    const std::string from = " from " + std::to_string(host.Pid()) + " ctx 0 0 ";
    for (size_t i = 0; i < printed; ++i) {
        SCOPED_TRACE(i);
        const std::vector<std::string> taken = manager.TakeThrough("5 got 113 ");
        ASSERT_FALSE(taken.empty());
        EXPECT_EQ(taken.back().rfind("5 got 113" + from + "0600004001000000", 0), 0u) << taken.back();
    }
    EXPECT_TRUE(manager.TakeThrough("5 got 113 ", 300ms).empty());
}

TEST(TrackSimServer, RefusesAServerItCannotReach)
{
    ServerEnvironment environment;
    struct SCase {
        std::string server;
        int exitCode;
    } cases[] = {
        {"127.0.0.1:" + std::to_string(FreeTcpPorts(1)), 1},  // nobody listens
        {"127.0.0.1:0", 2},
        {"127.0.0.1:70000", 2},
        {"localhost:5000", 2},
        {"5000x", 2},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.server);
        ChildProgram host(environment, TRACK_SIM_HOST, "host", {"--server", c.server, "--wait", "1", "--fake-clock"},
                          kHostComputer);
        EXPECT_EQ(host.WaitExit(30s), c.exitCode) << host.Err();
        EXPECT_EQ(CountLines(host.Out(), "passing "), 0u);
    }
}

}  // namespace
}  // namespace ravelo::test
