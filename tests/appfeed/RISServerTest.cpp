// The app feed's server with real loopback clients: frames on the wire, the accepting gate,
// the client limit, a client that never reads, and clients that leave before their first data.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Libraries/DistributionPage/RISTCPServer.h"
#include "framework/kernel/TTLogWriter.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

class RecordingLog : public CTTLogWriter {
public:
    void WriteLog(const std::string& label, const std::string& text, uint8_t, uint32_t) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_lines.push_back(label + ": " + text);
    }
    size_t Count(const std::string& part)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return static_cast<size_t>(
            std::count_if(m_lines.begin(), m_lines.end(), [&](const auto& l) { return l.find(part) != l.npos; }));
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_lines;
};

// Keeps the clients it is told of as the app feed does, and lets them take data at once.
class Waiting : public CRISObserver {
public:
    void OnNewClient(CRISSocket* client) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_clients.push_back(client);
        ++m_accepted;
    }
    void OnClientRemoved(CRISSocket* client) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::erase(m_clients, client);
        ++m_removed;
    }
    std::vector<CRISSocket*> Clients()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_clients;
    }
    void AcceptAll()
    {
        for (CRISSocket* c : Clients())
            c->SetAcceptData(true);
    }
    std::atomic<int> m_accepted{0};
    std::atomic<int> m_removed{0};

private:
    std::mutex m_lock;
    std::vector<CRISSocket*> m_clients;
};

std::vector<uint8_t> Bytes(size_t n, uint8_t fill) { return std::vector<uint8_t>(n, fill); }

// Reads what arrives within the time, until want bytes came.
std::string ReadFor(int fd, size_t want, std::chrono::milliseconds time = 3s)
{
    std::string got;
    const auto end = std::chrono::steady_clock::now() + time;
    while (got.size() < want && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        char buffer[65536];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        got.append(buffer, static_cast<size_t>(n));
    }
    return got;
}

// The peer has closed: a read gives 0 (or the connection was reset).
bool PeerClosed(int fd, std::chrono::milliseconds time = 3s)
{
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        char buffer[65536];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return true;
    }
    return false;
}

class RISServer : public ::testing::Test {
protected:
    RISServer() : m_server(&m_log, "RIS", 10) { m_server.AddObserver(&m_waiting); }
    void Start(bool accepting = true)
    {
        m_server.SetAccepting(accepting);
        m_server.Start(0);
        ASSERT_TRUE(WaitUntil([&] { return m_server.GetListeningPort() != 0; }));
    }
    ScopedFd Connect() { return ScopedFd(ConnectLoopback(m_server.GetListeningPort())); }

    RecordingLog m_log;
    Waiting m_waiting;
    CRISTCPServer m_server;
};

TEST_F(RISServer, MessagesGoOutFramedAndOnlyToClientsThatTakeData)
{
    Start();
    ScopedFd taking = Connect();
    ScopedFd waiting = Connect();
    ASSERT_TRUE(WaitUntil([&] { return m_waiting.m_accepted.load() == 2; }));
    m_waiting.Clients()[0]->SetAcceptData(true);
    // An empty message is not framed; each other one is its length (little-endian) and its bytes.
    for (const auto& message : {Bytes(5, 'a'), Bytes(0, 'x'), Bytes(7, 'b')})
        m_server.SendToAll(message);
    const std::string want = std::string("\x05\0\0\0", 4) + "aaaaa" + std::string("\x07\0\0\0", 4) + "bbbbbbb";
    EXPECT_EQ(ReadFor(taking.Get(), want.size()), want);
    EXPECT_EQ(ReadFor(waiting.Get(), 1, 300ms), "");
    // SendTo reaches one client, and nothing for a client the server no longer holds.
    m_waiting.Clients()[1]->SetAcceptData(true);
    m_server.SendTo(Bytes(1, 'c'), m_waiting.Clients()[1]);
    EXPECT_EQ(ReadFor(waiting.Get(), 5), std::string("\x01\0\0\0c", 5));
    EXPECT_EQ(ReadFor(taking.Get(), 1, 200ms), "");
}

TEST_F(RISServer, ConnectionsWaitUntilAcceptingOpens)
{
    Start(false);
    ScopedFd early = Connect();
    ASSERT_TRUE(early.Valid());
    // The connection waits in the listen queue: the server neither takes it nor spins on it.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(m_waiting.m_accepted.load(), 0);
    EXPECT_EQ(m_server.GetClientCount(), 0u);
    m_server.SetAccepting(true);
    EXPECT_TRUE(WaitUntil([&] { return m_waiting.m_accepted.load() == 1; }));
}

TEST_F(RISServer, TheEleventhClientIsServedAndTheTwelfthClosedAtOnce)
{
    Start();
    std::vector<ScopedFd> clients;
    for (int i = 0; i < 11; ++i)
        clients.push_back(Connect());
    ASSERT_TRUE(WaitUntil([&] { return m_server.GetClientCount() == 11; }));
    ScopedFd twelfth = Connect();
    EXPECT_TRUE(PeerClosed(twelfth.Get()));
    EXPECT_EQ(m_server.GetClientCount(), 11u);
    EXPECT_EQ(m_log.Count("connectionaccept: Accepting connection"), 11u);
}

TEST_F(RISServer, AClientThatLeavesBeforeItsFirstDataIsRemovedAndItsObserverTold)
{
    Start();
    {
        ScopedFd leaving = Connect();
        ASSERT_TRUE(WaitUntil([&] { return m_waiting.m_accepted.load() == 1; }));
    }
    // Never ready, never taking data: it goes all the same, and the observer forgets it.
    // The server lets go of a client before it tells the observer.
    EXPECT_TRUE(WaitUntil([&] { return m_server.GetClientCount() == 0; }));
    EXPECT_TRUE(WaitUntil([&] { return m_waiting.m_removed.load() == 1; }));
    EXPECT_TRUE(m_waiting.Clients().empty());
    // Stopping tells of the clients it drops as well.
    ScopedFd staying = Connect();
    ASSERT_TRUE(WaitUntil([&] { return m_waiting.m_accepted.load() == 2; }));
    m_server.Stop();
    EXPECT_EQ(m_waiting.m_removed.load(), 2);
    EXPECT_TRUE(m_waiting.Clients().empty());
}

TEST_F(RISServer, AClientThatNeverReadsIsClosedPastTheLimitWithoutHoldingUpSendersOrOthers)
{
    Start();
    ScopedFd reader = Connect();
    ScopedFd stalled(::socket(AF_INET, SOCK_STREAM, 0));
    const int small = 4096;
    ASSERT_EQ(::setsockopt(stalled.Get(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(m_server.GetListeningPort());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(stalled.Get(), reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    ASSERT_TRUE(WaitUntil([&] { return m_waiting.m_accepted.load() == 2; }));
    m_waiting.AcceptAll();

    // 24 MiB in 4 KiB messages; the reader drains as they come.
    const std::vector<uint8_t> message = Bytes(4096, 'm');
    const size_t count = 6144;
    std::atomic<size_t> read{0};
    std::thread drain([&] {
        const size_t want = count * (message.size() + 4);
        char buffer[1 << 16];
        while (read.load() < want) {
            pollfd p{reader.Get(), POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0)
                break;
            const ssize_t n = ::recv(reader.Get(), buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            read.fetch_add(static_cast<size_t>(n));
        }
    });
    std::vector<std::chrono::nanoseconds> took;
    took.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const auto start = std::chrono::steady_clock::now();
        m_server.SendToAll(message);
        took.push_back(std::chrono::steady_clock::now() - start);
        if (i % 256 == 0)  // let the reader keep up, as live traffic would
            WaitUntil([&] { return read.load() + 2 * 1024 * 1024 >= (i + 1) * (message.size() + 4); }, 2s);
    }
    drain.join();
    EXPECT_EQ(read.load(), count * (message.size() + 4));
    // Senders only queue. On a shared machine a sender may lose the processor now and then, so
    // the bound holds for 99% of the sends; a send that waited for a stalled write would take
    // the whole run.
    // The thread sanitizer makes every locked queueing several times slower.
    const auto bound = kThreadSanitizer ? 10ms : 1ms;
    std::sort(took.begin(), took.end());
    EXPECT_LT(took[took.size() * 99 / 100], bound);
    EXPECT_LT(took.back(), 100ms);
    EXPECT_TRUE(WaitUntil([&] { return m_server.GetClientCount() == 1; }));
    EXPECT_EQ(m_log.Count("socket: RISSocket buffer exceeds maximum limit of 16777216 bytes"), 1u);
    EXPECT_TRUE(WaitUntil([&] { return m_waiting.m_removed.load() == 1; }));
}

// A first snapshot past the limit (a long race's passings and laps) reaches a reading client whole;
// a client that reads nothing is still closed once the live data beyond its snapshot passes the
// limit.
TEST_F(RISServer, AFirstSnapshotPastTheLimitReachesAReadingClientWhileTheLimitHoldsBeyondIt)
{
    Start();
    ScopedFd reader = Connect();
    ScopedFd stalled(::socket(AF_INET, SOCK_STREAM, 0));
    const int small = 4096;
    ASSERT_EQ(::setsockopt(stalled.Get(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(m_server.GetListeningPort());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(stalled.Get(), reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    ASSERT_TRUE(WaitUntil([&] { return m_waiting.m_accepted.load() == 2; }));
    m_waiting.AcceptAll();

    const std::vector<uint8_t> message = Bytes(65536, 's');
    constexpr size_t kSnapshot = 320;  // 20 MiB
    constexpr size_t kLive = 288;      // 18 MiB
    std::atomic<size_t> read{0};
    std::thread drain([&] {
        const size_t want = (kSnapshot + kLive) * (message.size() + 4);
        char buffer[1 << 16];
        while (read.load() < want) {
            pollfd p{reader.Get(), POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0)
                break;
            const ssize_t n = ::recv(reader.Get(), buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            read.fetch_add(static_cast<size_t>(n));
        }
    });
    for (CRISSocket* client : m_waiting.Clients()) {
        client->BeginSnapshot();
        for (size_t i = 0; i < kSnapshot; ++i)
            m_server.SendTo(message, client);
        client->EndSnapshot();
    }
    EXPECT_EQ(m_log.Count("socket: RISSocket buffer exceeds maximum limit of 16777216 bytes"), 0u);
    for (size_t i = 0; i < kLive; ++i) {
        m_server.SendToAll(message);
        // The reader keeps up, as a reading app does.
        WaitUntil([&] { return read.load() + 4 * 1024 * 1024 >= (kSnapshot + i + 1) * (message.size() + 4); }, 5s);
    }
    drain.join();
    EXPECT_EQ(read.load(), (kSnapshot + kLive) * (message.size() + 4)) << "the reader got everything";
    EXPECT_TRUE(WaitUntil([&] { return m_server.GetClientCount() == 1; }));
    EXPECT_EQ(m_log.Count("socket: RISSocket buffer exceeds maximum limit of 16777216 bytes"), 1u);
}

}  // namespace
}  // namespace ravelo::test
