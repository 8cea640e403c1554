// The time service: the 20-byte answer, start and stop, clients that
// misbehave, and Synchronize between two "computers" (processes with their
// own named objects and so their own shared time base).

#include <gtest/gtest.h>

#include <algorithm>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/ProductPackage.h"
#include "framework/kernel/TimeServer.h"
#include "platform/ProgramSemaphore.h"
#include "platform/SystemClock.h"
#include "tests/kernel/PackageTestEnvironment.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/TestPorts.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int64_t kSecond = 1000000;
constexpr int64_t kHour = 3600 * kSecond;
const uint32_t kLoopback = htonl(INADDR_LOOPBACK);

// The package's clock minus the steady clock. A reading is two clock reads
// apart and comes out low by as long as the thread waited between them (a
// loaded machine, a sanitizer): the highest of a few readings is the offset.
int64_t ClockOffset(CPackage& package)
{
    int64_t best = std::numeric_limits<int64_t>::min();
    for (int i = 0; i < 5; ++i)
        best = std::max(best, package.GetCurrentTime() - CPackage::GetSteadyMicroseconds());
    return best;
}

int64_t LittleEndian(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return static_cast<int64_t>(v);
}

uint32_t BigEndian32(const uint8_t* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// --- The answer --------------------------------------------------------------

struct AnswerCase {
    const char* name;
    int64_t local;
    int64_t bias;
    std::array<uint8_t, 4> word;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class TimeAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(TimeAnswerTest, WordIsUtcSecondsSince1900AndTheFieldsAreTheClock)
{
    const AnswerCase& c = GetParam();
    const auto answer = CTimeServer::MakeAnswer(c.local, c.bias);
    EXPECT_EQ((std::array<uint8_t, 4>{answer[0], answer[1], answer[2], answer[3]}), c.word);
    EXPECT_EQ(LittleEndian(answer.data() + 4), c.local);
    EXPECT_EQ(LittleEndian(answer.data() + 12), c.bias);
}

// 1 700 000 000 s + 2 208 988 800 = 3 908 988 800 = E8 FE 6F 80.
INSTANTIATE_TEST_SUITE_P(
    Clocks, TimeAnswerTest,
    ::testing::Values(AnswerCase{"HalfSecondRoundsDown", 1700000000500000, 0, {0xE8, 0xFE, 0x6F, 0x80}},
                      AnswerCase{"AboveHalfRoundsUp", 1700000000500001, 0, {0xE8, 0xFE, 0x6F, 0x81}},
                      AnswerCase{"EastOfGreenwich", 1700000000000000 + kHour, -kHour, {0xE8, 0xFE, 0x6F, 0x80}},
                      AnswerCase{"WestOfGreenwich", 1700000000400000 - 5 * kHour, 5 * kHour, {0xE8, 0xFE, 0x6F, 0x80}},
                      // 2036-02-07 06:28:16 UTC is 2^32 s after 1900: the word wraps.
                      AnswerCase{
                          "WrapsAfter2036", (4294967296ll - 2208988800ll + 5) * kSecond, 0, {0x00, 0x00, 0x00, 0x05}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Sockets of the tests ----------------------------------------------------

// Everything the peer sends until it closes, waiting at most the timeout.
std::vector<uint8_t> ReadToEnd(int fd, std::chrono::milliseconds timeout = 3s)
{
    std::vector<uint8_t> data;
    const auto end = Clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) != 1)
            break;
        uint8_t buffer[64];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        data.insert(data.end(), buffer, buffer + n);
    }
    return data;
}

// A listener on the loopback port that accepts one client and lets the
// handler deal with it.
class FakeTimeServer {
public:
    FakeTimeServer(uint16_t port, std::function<void(int)> handler)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = kLoopback;
        m_ok = ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(m_fd, 4) == 0;
        m_thread = std::thread([this, handler] {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 3000) != 1)
                return;
            const int client = ::accept(m_fd, nullptr, nullptr);
            if (client >= 0) {
                handler(client);
                ::close(client);
            }
        });
    }
    ~FakeTimeServer()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_fd);
    }
    bool Ok() const { return m_ok; }

private:
    int m_fd = -1;
    bool m_ok = false;
    std::thread m_thread;
};

// --- One computer ------------------------------------------------------------

// A package of its own (named objects, data folder, time port) as the
// process's g_pPackage, in a zone one hour east of Greenwich.
class TimeServerTest : public PackageEnvironment {
protected:
    void SetUp() override
    {
        PackageEnvironment::SetUp();
        m_env.Set("TZ", "CET-1");
        ::tzset();
        port = FreePort();
        m_env.Set(platform::kEnvTimePortBase, std::to_string(port - 22));
        package = std::make_unique<CProductPackage>();
        ASSERT_TRUE(package->Init());
        RemoveLater(package->GetTimeBaseMemoryName());
        ASSERT_EQ(package->GetTimeServerPort(), port);
        m_current.emplace(package.get());
    }
    void TearDown() override
    {
        server.reset();
        m_current.reset();
        package.reset();
        PackageEnvironment::TearDown();
        ::tzset();
    }

    // The package's time minus the steady clock.
    int64_t Offset() const { return ClockOffset(*package); }

    uint16_t port = 0;
    std::unique_ptr<CProductPackage> package;
    std::optional<PackageGuard> m_current;
    std::unique_ptr<CTimeServer> server = std::make_unique<CTimeServer>();
};

TEST_F(TimeServerTest, ClientGetsTwentyBytesOfUtcWordLocalClockAndBiasThenTheEnd)
{
    DebugPrintCapture capture;
    std::string error;
    ASSERT_TRUE(server->Start(error)) << error;
    EXPECT_TRUE(server->IsRunning());
    EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"   - Time-synchronization service started on port " +
                                                         std::to_string(port) + " (RFC 868).\r\n"}));

    for (int round = 0; round < 3; ++round) {
        const int fd = ConnectLoopback(port);
        ASSERT_GE(fd, 0);
        const std::vector<uint8_t> answer = ReadToEnd(fd);
        const int64_t utcNow = platform::UtcMicroseconds();
        const int64_t localNow = package->GetCurrentTime();
        ::close(fd);
        ASSERT_EQ(answer.size(), 20u);
        const int64_t word = BigEndian32(answer.data());
        EXPECT_NEAR(static_cast<double>(word), static_cast<double>(utcNow / kSecond + 2208988800ll), 1.0);
        EXPECT_NEAR(static_cast<double>(LittleEndian(answer.data() + 4)), static_cast<double>(localNow), 2e5);
        EXPECT_EQ(LittleEndian(answer.data() + 12), -kHour);
    }

    capture.Clear();
    server->Stop();
    EXPECT_FALSE(server->IsRunning());
    server->Stop();
    EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"   - Time-synchronization service stopped.\r\n"}));
    EXPECT_LT(ConnectLoopback(port), 0);
}

TEST_F(TimeServerTest, StartFailsWithTheBindTextWhenThePortIsTaken)
{
    ScopedFd other = ListenOnPort(port);
    ASSERT_TRUE(other.Valid());

    DebugPrintCapture capture;
    std::string error;
    EXPECT_FALSE(server->Start(error));
    EXPECT_EQ(error, "Could not start the Time Server on port " + std::to_string(port) + ": bind failed, error " +
                         std::to_string(EADDRINUSE));
    EXPECT_FALSE(server->IsRunning());
    EXPECT_TRUE(capture.Texts().empty());
    other.Close();

    // Free again: the service starts, also right after serving and stopping.
    ASSERT_TRUE(server->Start(error)) << error;
    const int fd = ConnectLoopback(port);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ReadToEnd(fd).size(), 20u);
    ::close(fd);
    server->Stop();
    ASSERT_TRUE(server->Start(error)) << error;
}

TEST_F(TimeServerTest, ClientsThatMisbehaveNeitherKillNorBlockTheService)
{
    std::string error;
    ASSERT_TRUE(server->Start(error)) << error;

    // Gone with a reset before the answer is sent: the service goes on with
    // the next client.
    for (int i = 0; i < 20; ++i) {
        const int fd = ConnectLoopback(port);
        ASSERT_GE(fd, 0);
        const linger reset{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(fd);
    }
    // Sends bytes the service never reads, then half-closes.
    const int chatty = ConnectLoopback(port);
    ASSERT_GE(chatty, 0);
    const char junk[256] = {};
    ::send(chatty, junk, sizeof junk, MSG_NOSIGNAL);
    ::shutdown(chatty, SHUT_WR);
    EXPECT_EQ(ReadToEnd(chatty).size(), 20u);
    ::close(chatty);

    const int good = ConnectLoopback(port);
    ASSERT_GE(good, 0);
    EXPECT_EQ(ReadToEnd(good).size(), 20u);
    ::close(good);

    // A client that keeps its connection open after the answer: Stop does
    // not wait for it.
    const int lingering = ConnectLoopback(port);
    ASSERT_GE(lingering, 0);
    uint8_t answer[20];
    ASSERT_EQ(::recv(lingering, answer, sizeof answer, MSG_WAITALL), 20);
    const auto before = Clock::now();
    server->Stop();
    EXPECT_LT(Clock::now() - before, 300ms);
    ::close(lingering);
}

struct ShortAnswerCase {
    const char* name;
    size_t bytes;
};

void PrintTo(const ShortAnswerCase& c, std::ostream* os) { *os << c.name; }

class TimeServerShortAnswerTest : public TimeServerTest, public ::testing::WithParamInterface<ShortAnswerCase> {};

TEST_P(TimeServerShortAnswerTest, ShortAnswerLeavesTheClockAlone)
{
    // Far from this clock, so that any use of it would show.
    const auto full = CTimeServer::MakeAnswer(package->GetCurrentTime() + 3 * kHour, 2 * kHour);
    const size_t bytes = GetParam().bytes;
    FakeTimeServer fake(port, [&](int fd) { ::send(fd, full.data(), bytes, MSG_NOSIGNAL); });
    ASSERT_TRUE(fake.Ok());
    const int64_t before = Offset();
    EXPECT_EQ(server->Synchronize(kLoopback), 0u);
    EXPECT_NEAR(static_cast<double>(Offset()), static_cast<double>(before), 1000.0);
    EXPECT_EQ(package->GetTimeZoneBias(), -kHour);
}

INSTANTIATE_TEST_SUITE_P(Answers, TimeServerShortAnswerTest,
                         ::testing::Values(ShortAnswerCase{"Nothing", 0}, ShortAnswerCase{"WordOnly", 4},
                                           ShortAnswerCase{"OneByteShort", 19}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimeServerTest, HalfTheRoundTripIsAddedToTheServerClock)
{
    // A slow server: it answers 200 ms after the connection with the clock
    // it had halfway, an hour ahead of this one.
    const int64_t target = Offset() + kHour;
    FakeTimeServer slow(port, [&](int fd) {
        std::this_thread::sleep_for(200ms);
        const int64_t halfway = CPackage::GetSteadyMicroseconds() - 100000 + target;
        const auto answer = CTimeServer::MakeAnswer(halfway, 2 * kHour);
        ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    });
    ASSERT_TRUE(slow.Ok());
    const auto start = Clock::now();
    const uint32_t utc = server->Synchronize(kLoopback);
    // Beyond the server's 200 ms the trip took d1 there and d2 back; the
    // estimate is off by (d1 - d2) / 2, which a busy machine makes larger.
    const auto extra = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start - 200ms).count();
    const double slack = std::max(10000.0, static_cast<double>(extra) / 2 + 2000.0);
    EXPECT_NEAR(static_cast<double>(Offset()), static_cast<double>(target), slack);
    EXPECT_EQ(package->GetTimeZoneBias(), 2 * kHour);
    EXPECT_NEAR(static_cast<double>(utc), static_cast<double>(package->GetCurrentTime() / kSecond + 7200), 1.0);
}

TEST_F(TimeServerTest, SynchronizeWithoutServiceOrInterruptedReturnsAtOnce)
{
    const int64_t before = Offset();
    auto start = Clock::now();
    EXPECT_EQ(server->Synchronize(kLoopback), 0u);  // nothing listens
    EXPECT_LT(Clock::now() - start, 500ms);

    // A server that accepts and never answers: Interrupt lets the waiting
    // call go long before its own time limit.
    std::atomic<bool> release{false};
    FakeTimeServer silent(port, [&](int) {
        while (!release.load())
            std::this_thread::sleep_for(1ms);
    });
    ASSERT_TRUE(silent.Ok());
    std::atomic<uint32_t> result{1};
    std::atomic<bool> done{false};
    start = Clock::now();
    std::thread client([&] {
        result = server->Synchronize(kLoopback);
        done = true;
    });
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(done.load());
    server->Interrupt();
    client.join();
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_EQ(result.load(), 0u);
    release = true;

    // Interrupted stays so until Stop.
    start = Clock::now();
    EXPECT_EQ(server->Synchronize(kLoopback), 0u);
    EXPECT_LT(Clock::now() - start, 100ms);
    EXPECT_NEAR(static_cast<double>(Offset()), static_cast<double>(before), 1000.0);
}

// --- Two computers -----------------------------------------------------------

struct SyncReport {
    uint32_t result = 0;
    int64_t roundTrip = 0;     // microseconds the client's Synchronize took
    int64_t offsetBefore = 0;  // the client's clock minus the steady clock
    int64_t offsetAfter = 0;   // the same, read by a package started afterwards
    int64_t biasAfter = 0;
};

struct TwoComputersCase {
    const char* name;
    bool serverOnClientComputer;  // a server program runs beside the client
};

void PrintTo(const TwoComputersCase& c, std::ostream* os) { *os << c.name; }

class TimeSyncTest : public TimeServerTest, public ::testing::WithParamInterface<TwoComputersCase> {};

// The client is a child process with its own runtime folder, object prefix
// and zone: another computer that reaches the server over loopback.
TEST_P(TimeSyncTest, ClientComputerFollowsTheServerClockUnlessAServerRunsThere)
{
    const bool localServer = GetParam().serverOnClientComputer;
    // The server's clock is 37.25 s ahead of the wall clock.
    const int64_t shift = 37 * kSecond + 250000;
    package->SetTimeBase(platform::UtcMicroseconds() + shift - CPackage::GetSteadyMicroseconds(), -kHour);

    int go[2];
    int report[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(report), 0);
    const std::string clientRoot = m_root + "/client";
    // Forked before the service thread exists.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(go[1]);
        ::close(report[0]);
        ::setenv(platform::kEnvRuntimeDir, (clientRoot + "/run").c_str(), 1);
        ::setenv(platform::kEnvDataDir, (clientRoot + "/data").c_str(), 1);
        ::setenv(platform::kEnvObjectPrefix, (m_prefix + "client-").c_str(), 1);
        ::setenv("TZ", "EST5", 1);
        ::tzset();
        SyncReport r;
        {
            CProductPackage client;
            g_pPackage = &client;
            platform::CProgramSemaphore serverMark;
            bool existed = false;
            std::string error;
            if (client.Init() &&
                (!localServer || serverMark.Create(client.GetProgramSemaphoreName(0), existed, error))) {
                r.offsetBefore = ClockOffset(client);
                char byte = 0;
                if (::read(go[0], &byte, 1) == 1) {
                    CTimeServer service;
                    const int64_t t0 = CPackage::GetSteadyMicroseconds();
                    r.result = service.Synchronize(kLoopback);
                    r.roundTrip = CPackage::GetSteadyMicroseconds() - t0;
                }
                CProductPackage later;  // another program on the client computer
                if (later.Init()) {
                    r.offsetAfter = ClockOffset(later);
                    r.biasAfter = later.GetTimeZoneBias();
                }
                platform::CSharedTimeBase::Remove(client.GetTimeBaseMemoryName());
            }
            g_pPackage = nullptr;
        }
        [[maybe_unused]] ssize_t written = ::write(report[1], &r, sizeof r);
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    ::close(go[0]);
    ::close(report[1]);

    std::string error;
    ASSERT_TRUE(server->Start(error)) << error;
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    SyncReport r;
    pollfd p{report[0], POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 10000), 1);
    ASSERT_EQ(::read(report[0], &r, sizeof r), static_cast<ssize_t>(sizeof r));
    ::waitpid(child, nullptr, 0);
    ::close(go[1]);
    ::close(report[0]);

    const int64_t serverOffset = Offset();
    const int64_t serverUtc = package->GetCurrentTime() + package->GetTimeZoneBias();
    // The server's UTC seconds, whether or not the clock was taken over.
    EXPECT_NEAR(static_cast<double>(r.result), static_cast<double>(serverUtc / kSecond), 2.0);
    // The client computer started from the wall clock in its own zone.
    EXPECT_NEAR(static_cast<double>(r.offsetBefore + 5 * kHour),
                static_cast<double>(platform::UtcMicroseconds() - CPackage::GetSteadyMicroseconds()), 1e5);
    if (localServer) {
        EXPECT_NEAR(static_cast<double>(r.offsetAfter), static_cast<double>(r.offsetBefore), 1000.0);
        EXPECT_EQ(r.biasAfter, 5 * kHour);
    } else {
        // Both read the same monotonic counter: the clocks agree within a
        // few milliseconds, zone included. The server read its clock
        // somewhere in the round trip, so half of it bounds the error.
        const double slack = std::max(3000.0, static_cast<double>(r.roundTrip) / 2 + 1000.0);
        EXPECT_NEAR(static_cast<double>(r.offsetAfter), static_cast<double>(serverOffset), slack);
        EXPECT_EQ(r.biasAfter, -kHour);
    }
}

INSTANTIATE_TEST_SUITE_P(Computers, TimeSyncTest,
                         ::testing::Values(TwoComputersCase{"NoServerOnTheClientComputer", false},
                                           TwoComputersCase{"ServerOnTheClientComputer", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ravelo::test
