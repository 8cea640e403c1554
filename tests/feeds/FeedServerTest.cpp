// The feed's TCP server with Python clients on loopback: the client limit,
// refused connections, a client that stops reading.

#include <algorithm>
#include <sstream>

#include "FeedStreams.h"
#include "server/feeds/TCPIPSocket.h"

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
    EXPECT_EQ(m_module.CountLog("connectionaccept", "IP=127.0.0.1) to [Strevon]"), 11u);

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
