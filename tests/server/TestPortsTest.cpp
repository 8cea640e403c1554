// The test ports: servers started side by side beside a program that keeps opening outgoing
// connections all find their ports free, a test process running beside this one gets other ports,
// and a server that finds one taken all the same starts again on others.

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <deque>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>

#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPorts.h"

namespace ravelo::test {
namespace {

// Opens outgoing loopback connections to a listener of its own as fast as it can, each on a port
// the system takes from its ephemeral range, keeping the last kOpen open and closing the oldest, as
// a busy machine's programs do. Reset on close, so that no connection lingers in TIME_WAIT and the
// machine's other programs keep their range.
char ChurnOutgoingConnections()
{
    constexpr size_t kOpen = 1000;
    ScopedFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    if (::bind(listener.Get(), reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(listener.Get(), 64) != 0 ||
        ::getsockname(listener.Get(), reinterpret_cast<sockaddr*>(&at), &length) != 0)
        return '-';
    const uint16_t port = ntohs(at.sin_port);
    std::atomic<int> made{0};
    std::thread([&, fd = listener.Get()] {
        std::deque<std::pair<ScopedFd, ScopedFd>> open;
        for (;;) {
            ScopedFd out(ConnectLoopback(port));
            ScopedFd in(::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC));
            const linger reset{1, 0};
            ::setsockopt(out.Get(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            open.emplace_back(std::move(out), std::move(in));
            if (open.size() > kOpen) {
                open.front().first.Close();
                open.pop_front();
            }
            ++made;
        }
    }).detach();
    WaitUntil([&] { return made > static_cast<int>(kOpen); }, kProgramWait);
    return made > static_cast<int>(kOpen) ? '+' : '-';
}

TEST(TestPortsTest, FiftyServersStartedAtOnceBesideOutgoingConnectionsAllListen)
{
    ChildProcess churn(ChurnOutgoingConnections);
    ASSERT_EQ(churn.WaitReport(), '+');

    constexpr int kServers = 50;
    std::vector<std::unique_ptr<ServerEnvironment>> environments;
    std::vector<std::unique_ptr<ChildProgram>> servers;
    for (int i = 0; i < kServers; ++i) {
        environments.push_back(std::make_unique<ServerEnvironment>());
        servers.push_back(
            std::make_unique<ChildProgram>(*environments.back(), ServerProgram(), "server" + std::to_string(i)));
    }
    std::set<uint16_t> ports;
    for (int i = 0; i < kServers; ++i) {
        SCOPED_TRACE(i);
        ServerEnvironment& environment = *environments[i];
        ASSERT_EQ(WaitServerListening(environment, servers[i], "server" + std::to_string(i)), ServerStart::kListening)
            << servers[i]->Out() << servers[i]->Err();
        EXPECT_TRUE(CanConnect(environment.kernelPort));
        for (uint16_t port : {environment.kernelPort, environment.timePort, environment.discoveryPort}) {
            EXPECT_LT(port, EphemeralPortLow());
            EXPECT_TRUE(ports.insert(port).second) << port << " handed out twice";
        }
    }
    for (auto& server : servers) {
        ASSERT_TRUE(server->Signal(SIGTERM));
        EXPECT_EQ(server->WaitExit(kProgramWait), 0) << server->Err();
    }
}

// A process beside this one (a forked child, which holds this one's claims too) takes ports of
// other blocks than those this one hands out, before and after the fork.
TEST(TestPortsTest, AProcessBesideGetsOtherPorts)
{
    TempFolder folder("test-ports");
    const std::string theirs = folder.File("ports");
    std::set<uint16_t> ours;
    for (int i = 0; i < 20; ++i)
        ours.insert(FreeTcpPorts(3));
    ChildProcess child(
        [&] {
            std::string text;
            for (int i = 0; i < 200; ++i)
                text += std::to_string(FreePort(SOCK_DGRAM)) + "\n";
            WriteWholeFile(theirs, text);
            return '+';
        },
        false);
    ASSERT_EQ(child.WaitReport(), '+');
    for (int i = 0; i < 200; ++i)
        ours.insert(FreePort());
    std::set<uint32_t> ourBlocks;
    for (uint16_t port : ours)
        ourBlocks.insert((port - kLowestTestPort) / kTestPortBlock);
    const std::string text = ReadWholeFile(theirs);
    size_t count = 0;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1, ++count) {
        const auto port = static_cast<uint16_t>(std::stoul(text.substr(at, end - at)));
        EXPECT_GE(port, kLowestTestPort);
        EXPECT_LT(port, EphemeralPortLow());
        EXPECT_EQ(ourBlocks.count((port - kLowestTestPort) / kTestPortBlock), 0u) << port;
    }
    EXPECT_EQ(count, 200u);
}

// A server that finds a port of its environment taken, by a program that is no test, starts again
// on the ports of another block and listens there.
TEST(TestPortsTest, AServerThatFindsAPortTakenStartsAgainOnOtherPorts)
{
    struct SCase {
        const char* taken;
        uint16_t ServerEnvironment::*port;
    };
    for (const SCase& c : {SCase{"kernel port", &ServerEnvironment::kernelPort},
                           SCase{"time service port", &ServerEnvironment::timePort}}) {
        SCOPED_TRACE(c.taken);
        ServerEnvironment environment;
        const uint16_t held = environment.*c.port;
        const ScopedFd other = ListenOnPort(held);
        ASSERT_TRUE(other.Valid());
        std::unique_ptr<ChildProgram> server;
        ASSERT_EQ(StartServerListening(environment, server, "server"), ServerStart::kListening)
            << server->Out() << server->Err();
        EXPECT_NE(environment.*c.port, held);
        EXPECT_NE(server->Out().find("Kernel port: " + std::to_string(environment.kernelPort) + " (TCP)\n"),
                  std::string::npos)
            << server->Out();
        EXPECT_TRUE(CanConnect(environment.kernelPort));
        EndProgram(server);
    }
}

}  // namespace
}  // namespace ravelo::test
