// The feed's TCP server with Python clients on loopback: the client limit,
// refused connections, a client that stops reading, silent connections from
// one address.

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <sstream>

#include "FeedStreams.h"
#include "server/feeds/TCPIPSocket.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/TestPorts.h"

namespace ravelo::test {
namespace {

using FeedServerTest = FeedStreamsTest;

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

TEST_F(FeedServerTest, EleventhClientIsServedTwelfthClosedAndRefusalsLeaveNoDescriptor)
{
    CTCPIPServer& server = m_strevon->GetServer();
    auto clients = ServedClients(*m_strevon, 12);
    ASSERT_TRUE(WaitUntil([&] { return server.GetClientCount() == 11; }));
    const std::string expected = "open open open open open open open open open open open closed";
    EXPECT_TRUE(WaitUntil([&] { return clients->Ask("state") == expected; }));
    EXPECT_EQ(server.GetClientCount(), 11u);
    EXPECT_EQ(m_module.CountLog("connectionaccept", ") to [Strevon]"), 11u);

    const size_t descriptors = OpenDescriptorCount();
    EXPECT_EQ(clients->Ask("refuse 1000 100", 120s), "refused 1000");
    EXPECT_TRUE(WaitUntil([&] { return OpenDescriptorCount() == descriptors; }, 2s))
        << OpenDescriptorCount() << " descriptors, " << descriptors << " before";
    EXPECT_EQ(server.GetClientCount(), 11u);

    // The eleven get every record.
    EXPECT_EQ(clients->Ask("start"), "started 12");
    m_strevon->Send(2, "R 0 hello\r\n");
    const auto bytes = Words(clients->Ask("wait 11 20"));
    ASSERT_EQ(bytes.size(), 12u);
    for (size_t i = 0; i < 11; ++i)
        EXPECT_EQ(bytes[i], "11") << "client " << i;
    EXPECT_EQ(bytes[11], "0");
}

TEST_F(FeedServerTest, ClientThatStopsReadingIsDroppedAtTheCapWhileOthersKeepUp)
{
    CTCPIPServer& server = m_multiloop->GetServer();
    auto clients = ServedClients(*m_multiloop, 10, 1);
    ASSERT_TRUE(WaitUntil([&] { return server.GetClientCount() == 10; }));
    EXPECT_EQ(clients->Ask("start"), "started 9");

    const std::string record = "R 0 " + std::string(1018, 'm') + "\r\n";
    uint64_t sent = 0;
    uint32_t mostWaiting = 0;
    uint32_t othersMostWaiting = 0;
    constexpr uint64_t kLimit = 64ull << 20;
    while (server.GetClientCount() == 10 && sent < kLimit) {
        for (int i = 0; i < 64; ++i)
            m_multiloop->Send(2, 1, static_cast<uint32_t>(i), 0, record);
        sent += 64 * record.size();
        // The readers drain while the stalled client's queue grows.
        ASSERT_TRUE(WaitUntil(
            [&] {
                const SStreamStatus status = ReadStatus(*m_multiloop);
                std::vector<uint32_t> queued;
                for (const SClientStatus& c : status.clients)
                    queued.push_back(c.queued);
                std::sort(queued.begin(), queued.end());
                const uint32_t stalled = queued.empty() ? 0 : queued.back();
                const uint32_t others = queued.size() < 2 ? 0 : queued[queued.size() - 2];
                mostWaiting = std::max(mostWaiting, stalled);
                othersMostWaiting = std::max(othersMostWaiting, others);
                return server.GetClientCount() < 10 || status.clients.size() < 10 ||
                       std::count_if(status.clients.begin(), status.clients.end(),
                                     [](const SClientStatus& c) { return c.queued < 256 * 1024; }) >= 9;
            },
            20s));
    }
    EXPECT_TRUE(WaitUntil([&] { return server.GetClientCount() == 9; })) << sent << " bytes sent";
    EXPECT_LE(mostWaiting, CTCPIPSocket::kMaxWaitingBytes);
    EXPECT_LT(othersMostWaiting, CTCPIPSocket::kMaxWaitingBytes / 2);
    EXPECT_EQ(m_module.CountLog("socket", "dropping it"), 1u);
    EXPECT_TRUE(m_module.WaitForLog("socket", "Closing and removing socket"));

    const auto bytes = Words(clients->Ask("wait " + std::to_string(sent) + " 60", 90s));
    ASSERT_EQ(bytes.size(), 10u);
    EXPECT_EQ(bytes[0], "-");
    for (size_t i = 1; i < bytes.size(); ++i)
        EXPECT_EQ(bytes[i], std::to_string(sent)) << "reader " << i;
    EXPECT_TRUE(
        WaitUntil([&] { return clients->Ask("state") == "closed open open open open open open open open open"; }));
}

// A connection that reads nothing, with the smallest receive buffer.
ScopedFd Silent(uint16_t port)
{
    ScopedFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int smallest = 1;
    ::setsockopt(fd.Get(), SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd.Get(), reinterpret_cast<sockaddr*>(&target), sizeof target) != 0)
        return ScopedFd();
    return fd;
}

// 300 connections from one address that never read: they hold at most eight slots, a scoreboard
// from another address is served beside them, and once data waits for them they go within the
// stall time while the scoreboard reads on.
TEST_F(FeedServerTest, SilentConnectionsFromOneAddressHoldEightSlotsAndGoOnceDataWaits)
{
    EnvironmentGuard stall("RAVELO_FEED_STALL_MS", "1000");
    CTCPIPServer& server = m_strevon->GetServer();
    std::vector<ScopedFd> silent;
    for (int i = 0; i < 300; ++i) {
        silent.push_back(Silent(StrevonPort()));
        ASSERT_TRUE(silent.back().Valid()) << i;
    }
    ASSERT_TRUE(WaitUntil([&] { return m_module.CountLog("connectionaccept", "[Strevon]") == 300; }, 60s))
        << m_module.CountLog("connectionaccept", "[Strevon]");
    EXPECT_TRUE(WaitUntil([&] { return server.GetClientCount() == CTCPIPServer::kMaxClientsPerAddress; }))
        << server.GetClientCount();

    ScopedFd board(ConnectLoopback(StrevonPort(), INADDR_LOOPBACK + 1));
    ASSERT_TRUE(board.Valid());
    AdmitClients(*m_strevon, CTCPIPServer::kMaxClientsPerAddress + 1);
    const std::string record = "R 0 " + std::string(1018, 's') + "\r\n";
    constexpr int kRecords = 200;
    for (int i = 0; i < kRecords; ++i)
        m_strevon->Send(2, record);
    size_t read = 0;
    char buffer[65536];
    ASSERT_TRUE(WaitUntil(
        [&] {
            pollfd ready{board.Get(), POLLIN, 0};
            if (::poll(&ready, 1, 50) == 1) {
                const ssize_t n = ::recv(board.Get(), buffer, sizeof buffer, 0);
                read += n > 0 ? static_cast<size_t>(n) : 0;
            }
            return read == kRecords * record.size();
        },
        kProgramWait))
        << read;
    const auto sent = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitUntil([&] { return server.GetClientCount() == 1; }, 20s)) << server.GetClientCount();
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 10s);
    EXPECT_EQ(m_module.CountLog("socket", "took nothing for 1000 ms"), CTCPIPServer::kMaxClientsPerAddress);
    EXPECT_EQ(m_module.CountLog("socket", "dropping it"), 0u) << "gone by the stall time, not the cap";
}

TEST_F(FeedServerTest, StoppedServerClosesItsClientsAndLogs)
{
    CTCPIPServer& server = m_strevon->GetServer();
    auto clients = Clients(StrevonPort(), 2);
    ASSERT_TRUE(WaitUntil([&] { return server.GetClientCount() == 2; }));
    server.Stop();
    EXPECT_FALSE(server.IsListening());
    EXPECT_EQ(server.GetClientCount(), 0u);
    EXPECT_TRUE(WaitUntil([&] { return clients->Ask("state") == "closed closed"; }));
    EXPECT_EQ(m_module.CountLog("tcpserverstop", "Stopping TCP/IP server (port " + std::to_string(StrevonPort()) + ")"),
              1u);
    EXPECT_EQ(m_module.CountLog("socket", "Closing and removing socket"), 2u);
    // A second stop does nothing.
    server.Stop();
    EXPECT_EQ(m_module.CountLog("tcpserverstop"), 1u);
}

TEST_F(FeedServerTest, PortInUseIsLoggedAndTheStreamKeepsItsSerialPort)
{
    CTCPIPServer other(&m_module, "[Other]", 10, 0);
    other.Start(StrevonPort());
    EXPECT_TRUE(m_module.WaitForLog("tcpserver", "Socket binding failed: 98"));
    EXPECT_TRUE(WaitUntil([&] { return !other.IsRunning(); }));
    EXPECT_FALSE(other.IsListening());
    EXPECT_TRUE(m_strevon->GetServer().IsListening());
}

}  // namespace
}  // namespace ravelo::test
