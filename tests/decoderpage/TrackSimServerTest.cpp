// The host as a console kernel linked to a real RaveloServer on the loopback. Without a result
// manager on the server there is no active run: the host links, races, and builds and sends no
// passing; without a server it gives up.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ServerProcess.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

const std::map<std::string, std::string> kServerComputer = {{"RAVELO_COMPUTER_ID", "0x0000123456789ABC"}};
const std::map<std::string, std::string> kHostComputer = {{"RAVELO_COMPUTER_ID", "0x00001234567890DE"}};

size_t CountLines(const std::string& text, const std::string& prefix)
{
    std::istringstream in(text);
    size_t n = 0;
    for (std::string line; std::getline(in, line);)
        n += line.starts_with(prefix) ? 1 : 0;
    return n;
}

TEST(TrackSimServer, WithoutAResultManagerTheHostLinksAndSendsNothing)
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
    EXPECT_NE(out.find("linked\nresult manager none\nactive run none\n"), std::string::npos) << out;
    EXPECT_EQ(CountLines(out, "passing "), 0u) << out;
    EXPECT_EQ(CountLines(out, "standing "), 10u) << out;
    EXPECT_NE(out.find("\nsent 0 manual 0\n"), std::string::npos) << out;
    EXPECT_TRUE(server.Running());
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
