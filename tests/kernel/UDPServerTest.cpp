// Server discovery on its own: searches and answers as a peer on the loopback broadcast sees
// them, which answers count, miss counts of silent kernels, start and stop.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <set>
#include <thread>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/UDPServer.h"
#include "tests/kernel/DiscoveryTestSupport.h"
#include "tests/kernel/PackageTestEnvironment.h"
#include "tests/support/HostileClients.h"

namespace ravelo::test {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Le(uint64_t value, int size)
{
    Bytes bytes;
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return bytes;
}

Bytes Text(const std::string& text)
{
    Bytes bytes = Le(text.size(), 4);
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

Bytes FieldBytes(CR5Field& field) { return Bytes(field.GetData(), field.GetData() + field.GetLength()); }

constexpr int64_t kOwnKey = (static_cast<int64_t>(DiscoveryEnvironment::kOwnComputer) << 16) | 51741;

class UDPServerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_peer.Bound()); }

    // Starts the service and returns the id of its first search, which it sends at once.
    uint64_t StartServer(std::chrono::milliseconds interval = 0ms)
    {
        m_server = std::make_unique<CUDPServer>(&m_queue);
        m_server->SetSearchInterval(interval);
        std::string error;
        EXPECT_TRUE(m_server->Start(error)) << error;
        return NextSearchId();
    }

    // The id of the next search the peer hears (0 when none comes in time).
    uint64_t NextSearchId(std::chrono::milliseconds timeout = 2s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        Bytes datagram;
        while (std::chrono::steady_clock::now() < deadline) {
            if (!m_peer.Receive(datagram, 20ms))
                continue;
            for (auto& record : m_codec.Decode(datagram))
                if (IsSearch(*record))
                    return SearchIdOf(*record);
        }
        return 0;
    }

    // The next answer the peer hears that echoes searchId.
    std::unique_ptr<CR5Record> AnswerTo(uint64_t searchId, std::chrono::milliseconds timeout = 2s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        Bytes datagram;
        while (std::chrono::steady_clock::now() < deadline) {
            if (!m_peer.Receive(datagram, 20ms))
                continue;
            for (auto& record : m_codec.Decode(datagram))
                if (!IsSearch(*record) && SearchIdOf(*record) == searchId)
                    return std::move(record);
        }
        return nullptr;
    }

    // Waits for the service's report of itself (its answer to its own search has then come
    // round) and forgets everything heard so far.
    void SettleOwnSearch()
    {
        ASSERT_TRUE(m_found.WaitForKey(kOwnKey));
        Bytes datagram;
        while (m_peer.Receive(datagram, 50ms)) {
        }
        m_found.Clear();
    }

    DiscoveryEnvironment m_environment;
    RawPeer m_peer;
    RecordCodec m_codec;
    CZTLMessageQueue m_queue;
    FoundKernels m_found{m_queue};
    std::unique_ptr<CUDPServer> m_server;
};

TEST_F(UDPServerTest, SearchesAreAnsweredFieldByField)
{
    StartServer();
    SettleOwnSearch();

    // Field 15 holds 0x0123456789ABCDEF; fields 1 to 14 are empty.
    const Bytes everyField = {0x8E, 0x00, 0x31, 0x00, 0x19, 0x46, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x02,
                              0x00, 0x03, 0x00, 0x04, 0x00, 0x05, 0x00, 0x06, 0x00, 0x07, 0x00, 0x08, 0x00,
                              0x09, 0x00, 0x0A, 0x00, 0x0B, 0x00, 0x0C, 0x00, 0x0D, 0x00, 0x0E, 0x00, 0x0F,
                              0x08, 0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01, 0x8F};
    const Bytes someFields = MakeRecord([](CR5Record& r) {
        r.AddField(2);
        r.AddField(6);
        r.AddField(15)->Write(uint64_t{0x1111222233334444});
        r.AddField(20);  // no such value: no answer field
    });
    const std::map<uint8_t, Bytes> expected = {
        {1, Text("discovery-host")},
        {2, {0x7F, 0x00, 0x00, 0x01}},
        {3, {0xFF, 0x00, 0x00, 0x00}},
        {4, Le(51741, 4)},
        {5, Le(DiscoveryEnvironment::kOwnComputer, 8)},
        {6, {22}},
        {7, Le(9, 4)},
        {8, Le(0x04010000, 4)},
        {9, Le(0x050F0001, 4)},
        {10, Le(3, 4)},
        {11, Text("Ravelo")},
        {12, Text("5.15.1")},
        {13, Le(0, 4)},
        {14, Le(0, 4)},
    };

    struct Case {
        const char* name;
        Bytes search;
        uint64_t searchId;
        std::vector<uint8_t> tags;
    };
    const Case cases[] = {
        {"every field", everyField, 0x0123456789ABCDEF, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"some fields and a foreign one", someFields, 0x1111222233334444, {2, 6, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_peer.Send(c.search);
        std::unique_ptr<CR5Record> answer = AnswerTo(c.searchId);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->GetRecordType(), 1);
        EXPECT_EQ(answer->GetVersion(), 0);
        EXPECT_EQ(answer->GetFlags(), 0);
        std::vector<uint8_t> tags;
        for (CR5Field* field = answer->FirstField(); field != nullptr; field = answer->NextField()) {
            tags.push_back(field->GetTag());
            const Bytes want = field->GetTag() == 15 ? Le(c.searchId, 8) : expected.at(field->GetTag());
            EXPECT_EQ(FieldBytes(*field), want) << "field " << int(field->GetTag());
        }
        EXPECT_EQ(tags, c.tags);
    }
    // Answers to other programs' searches never become kernel descriptions here.
    m_found.WaitFor([](const CKernelInfo&) { return false; }, 50ms);
    EXPECT_TRUE(m_found.Keys().empty());
}

TEST_F(UDPServerTest, SearchWithoutAWholeSearchIdIsNotAnswered)
{
    StartServer();
    SettleOwnSearch();

    m_peer.Send(MakeRecord([](CR5Record& r) {
        r.AddField(1);
        r.AddField(6);
        r.AddField(15)->Write(uint32_t{0x55667788});  // four of eight bytes
    }));
    const uint64_t marker = 0x0A0B0C0D0E0F1011;
    m_peer.Send(MakeRecord([&](CR5Record& r) {
        r.AddField(1);
        r.AddField(15)->Write(marker);
    }));

    // Everything the peer hears up to the marker's answer: only searches, no other answer.
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    bool markerAnswered = false;
    Bytes datagram;
    while (!markerAnswered && std::chrono::steady_clock::now() < deadline) {
        if (!m_peer.Receive(datagram, 20ms))
            continue;
        for (auto& record : m_codec.Decode(datagram)) {
            if (IsSearch(*record))
                continue;
            EXPECT_EQ(SearchIdOf(*record), marker) << "an answer to the broken search";
            markerAnswered = markerAnswered || SearchIdOf(*record) == marker;
        }
    }
    EXPECT_TRUE(markerAnswered);
}

TEST_F(UDPServerTest, OwnSearchReportsTheProgramItself)
{
    StartServer();
    ASSERT_TRUE(m_found.WaitForKey(kOwnKey));
    const CKernelInfo& self = *m_found.WithKey(kOwnKey).front();
    EXPECT_EQ(self.GetName(), "discovery-host");
    EXPECT_EQ(self.GetComputerId(), static_cast<int64_t>(DiscoveryEnvironment::kOwnComputer));
    EXPECT_EQ(self.GetPort(), 51741);
    EXPECT_EQ(self.GetProductId(), 22);
    EXPECT_EQ(self.GetProgramType(), 3u);
    EXPECT_EQ(self.GetMissCount(), 0u);
}

TEST_F(UDPServerTest, AnswerBecomesAKernelDescription)
{
    const uint64_t searchId = StartServer();
    ASSERT_NE(searchId, 0u);
    SettleOwnSearch();

    PeerAnswer server;
    server.computerId = 0x0000001122334455;
    server.port = 0x0001C99A;  // only the low 16 bits are the port: 51610
    server.searchId = searchId;
    m_peer.Send(MakeAnswer(server));
    const int64_t serverKey = (0x0000001122334455ll << 16) | 51610;
    ASSERT_TRUE(m_found.WaitForKey(serverKey));

    const CKernelInfo& info = *m_found.WithKey(serverKey).front();
    EXPECT_EQ(info.GetName(), "peer-host");
    EXPECT_EQ(info.GetAddress(), htonl(0x7F000001u)) << "the sender's address, not the one announced";
    EXPECT_EQ(info.GetNetmask(), htonl(0xFFFFFF00u));
    EXPECT_EQ(info.GetPort(), 51610);
    EXPECT_EQ(info.GetComputerId(), 0x0000001122334455ll);
    EXPECT_EQ(info.GetProductId(), 22);
    EXPECT_EQ(info.GetLanguageId(), 7u);
    EXPECT_EQ(info.GetProtocolVersion(), 0x04010000u);
    EXPECT_EQ(info.GetProductVersion(), 0x050F0001u);
    EXPECT_EQ(info.GetProgramType(), 0u);
    EXPECT_EQ(info.GetApplicationName(), "Ravelo");
    EXPECT_EQ(info.GetVersionText(), "5.15.1");
    EXPECT_EQ(info.GetThirdText(), "");
    EXPECT_EQ(info.GetFourthText(), "");
    EXPECT_EQ(info.GetMissCount(), 0u);

    // A console on the same computer is another kernel; the server's next answer updates it.
    PeerAnswer console = server;
    console.port = 51741;
    console.programType = 3;
    m_peer.Send(MakeAnswer(console));
    server.name = "renamed-host";
    m_peer.Send(MakeAnswer(server));
    const int64_t consoleKey = (0x0000001122334455ll << 16) | 51741;
    ASSERT_TRUE(m_found.WaitFor([&](const CKernelInfo& i) { return i.GetName() == "renamed-host"; }));
    ASSERT_EQ(m_found.WithKey(consoleKey).size(), 1u);
    EXPECT_EQ(m_found.WithKey(consoleKey).front()->GetProgramType(), 3u);
    ASSERT_EQ(m_found.WithKey(serverKey).size(), 2u);
    EXPECT_EQ(m_found.WithKey(serverKey).back()->GetName(), "renamed-host");
}

TEST_F(UDPServerTest, AnswersThatDoNotCountAreDropped)
{
    const uint64_t olderId = StartServer();
    SettleOwnSearch();
    m_server->Resolve();
    const uint64_t currentId = NextSearchId(500ms);  // Resolve does not wait for the next pass
    ASSERT_NE(olderId, 0u);
    ASSERT_NE(currentId, 0u);
    ASSERT_NE(currentId, olderId);
    SettleOwnSearch();

    PeerAnswer good;
    good.searchId = currentId;
    auto answer = [&](uint64_t computerId, const std::function<void(PeerAnswer&)>& edit = {},
                      const std::map<uint8_t, Bytes>& replace = {}) {
        PeerAnswer a = good;
        a.computerId = computerId;
        if (edit)
            edit(a);
        return MakeAnswer(a, replace);
    };

    struct Case {
        const char* name;
        Bytes datagram;
    };
    uint64_t bad = 0xBAD000;
    Bytes nameTooLong = Le(200, 4);
    nameTooLong.insert(nameTooLong.end(), {'a', 'b', 'c'});
    // clang-format off
    const Case cases[] = {
        {"answer to an older search", answer(++bad, [&](PeerAnswer& a) { a.searchId = olderId; })},
        {"answer to another program's search", answer(++bad, [&](PeerAnswer& a) { a.searchId = currentId + 1; })},
        {"product id 0", answer(++bad, [](PeerAnswer& a) { a.productId = 0; })},
        {"port field cut to two bytes", answer(++bad, {}, {{4, Le(51738, 2)}})},
        {"computer id cut to four bytes", answer(++bad, {}, {{5, Le(0xBAD0FF, 4)}})},
        {"product id field empty", answer(++bad, {}, {{6, {}}})},
        {"name longer than its field", answer(++bad, {}, {{1, nameTooLong}})},
        {"version text longer than its field", answer(++bad, {}, {{12, Le(0xFFFFFFFF, 4)}})},
        {"search id cut to seven bytes", answer(++bad, {}, {{15, Le(currentId, 7)}})},
        {"record of another type", MakeRecord([&](CR5Record& r) { r.AddField(6)->Write(uint8_t{22}); }, 2)},
        {"record cut before its end byte",
         [&] {
             Bytes cut = answer(++bad);
             cut.pop_back();
             return cut;
         }()},
        {"datagram over 1024 bytes",
         [&] {
             Bytes longer = answer(++bad);
             longer.resize(1100, 0x00);
             return longer;
         }()},
    };
    // clang-format on
    uint64_t marker = 0x0000A0A0A0A00000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_found.Clear();
        m_peer.Send(c.datagram);
        // A good answer right behind shows that the one before has been dealt with.
        const int64_t markerKey = CUDPServer::MakeKey(static_cast<int64_t>(++marker), 51738);
        m_peer.Send(answer(marker));
        ASSERT_TRUE(m_found.WaitForKey(markerKey));
        EXPECT_EQ(m_found.Keys(), std::vector<int64_t>{markerKey});
    }
}

TEST_F(UDPServerTest, SilentKernelIsReportedWithGrowingMissCounts)
{
    // The peer answers every search while answering is set.
    const int64_t peerKey = CUDPServer::MakeKey(0x0000000000ABCDEF, 51738);
    std::atomic<bool> answering{true};
    std::atomic<bool> done{false};
    std::thread peer([&] {
        RawPeer socket;
        RecordCodec codec;
        Bytes datagram;
        while (!done.load()) {
            if (!socket.Receive(datagram, 10ms))
                continue;
            for (auto& record : codec.Decode(datagram)) {
                if (!IsSearch(*record) || !answering.load())
                    continue;
                PeerAnswer a;
                a.computerId = 0x0000000000ABCDEF;
                a.searchId = SearchIdOf(*record);
                socket.Send(MakeAnswer(a));
            }
        }
    });
    struct Join {
        std::thread& t;
        std::atomic<bool>& stop;
        ~Join()
        {
            stop.store(true);
            t.join();
        }
    } join{peer, done};

    StartServer(40ms);
    auto reportedWith = [&](uint32_t misses) {
        return [&, misses](const CKernelInfo& i) { return i.GetKey() == peerKey && i.GetMissCount() == misses; };
    };
    ASSERT_TRUE(m_found.WaitFor(reportedWith(0)));
    answering.store(false);
    ASSERT_TRUE(m_found.WaitFor(reportedWith(6)));
    answering.store(true);
    ASSERT_TRUE(m_found.WaitFor(reportedWith(0)));

    // 0 while it answers; nothing for the first three misses; then 4, 5, 6 ... at every search
    // until it answers again.
    std::vector<uint32_t> misses;
    for (const CKernelInfo* info : m_found.WithKey(peerKey))
        misses.push_back(info->GetMissCount());
    ASSERT_GE(misses.size(), 5u);
    size_t i = 0;
    while (i < misses.size() && misses[i] == 0)
        ++i;
    ASSERT_LT(i, misses.size());
    EXPECT_EQ(misses[i], 4u);
    for (++i; i < misses.size() && misses[i] != 0; ++i)
        EXPECT_EQ(misses[i], misses[i - 1] + 1);
    EXPECT_EQ(i, misses.size() - 1) << "the answer after the silence resets the count";
    // The own kernel answers every search and is never missed.
    for (const CKernelInfo* self : m_found.WithKey(kOwnKey))
        EXPECT_EQ(self->GetMissCount(), 0u);
}

TEST_F(UDPServerTest, FakeAnswersLeaveTheTableCappedAndANewKernelStillGetsIn)
{
    const uint64_t searchId = StartServer();
    ASSERT_NE(searchId, 0u);
    SettleOwnSearch();
    HostileClients flood("discovery-answers", {"--port", std::to_string(m_server->GetPort()), "--search-id",
                                               std::to_string(searchId), "--count", "10000"});
    ASSERT_FALSE(flood.WaitLine("READY", 60s).empty());
    ASSERT_TRUE(WaitUntil([&] { return m_server->GetKnownCount() >= CUDPServer::kMaxKnownKernels; }, 10s));
    // The flood is over: what is still queued is taken too, and changes nothing.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(m_server->GetKnownCount(), CUDPServer::kMaxKnownKernels);

    // After the next search every fake one has missed it; a real kernel's answer takes a place.
    Bytes heard;
    while (m_peer.Receive(heard, 50ms)) {
    }
    m_server->Resolve();
    const uint64_t nextId = NextSearchId(2s);
    ASSERT_NE(nextId, 0u);
    PeerAnswer real;
    real.computerId = 0x0000000000C0FFEE;
    real.searchId = nextId;
    m_peer.Send(MakeAnswer(real));
    EXPECT_TRUE(m_found.WaitForKey(CUDPServer::MakeKey(0x0000000000C0FFEE, 51738)));
    EXPECT_EQ(m_server->GetKnownCount(), CUDPServer::kMaxKnownKernels);
}

TEST_F(UDPServerTest, EachSenderIsAnsweredAFewTimesASecond)
{
    StartServer();
    SettleOwnSearch();
    // An answer is larger than a search: a flood of searches must not become a larger flood.
    std::set<uint64_t> asked;
    for (uint64_t id = 0x5EA0; id < 0x5EA0 + 20; ++id) {
        m_peer.Send(MakeSearch(id));
        asked.insert(id);
    }
    size_t answers = 0;
    Bytes datagram;
    const auto end = std::chrono::steady_clock::now() + 500ms;
    while (std::chrono::steady_clock::now() < end) {
        if (!m_peer.Receive(datagram, 20ms))
            continue;
        for (auto& record : m_codec.Decode(datagram))
            if (!IsSearch(*record) && asked.count(SearchIdOf(*record)) != 0)
                ++answers;
    }
    EXPECT_EQ(answers, CUDPServer::kAnswersPerSender);
}

TEST_F(UDPServerTest, StartFailsWithTheReason)
{
    struct Case {
        const char* name;
        const char* variable;
        std::string value;
        std::string error;
    };
    // clang-format off
    const Case cases[] = {
        {"broadcast not an address", platform::kEnvDiscoveryBroadcast, "300.1.1.1",
         "Could not start the UDP Server: RAVELO_DISCOVERY_BROADCAST is not an IPv4 address: 300.1.1.1"},
        {"broadcast a host name", platform::kEnvDiscoveryBroadcast, "localhost",
         "Could not start the UDP Server: RAVELO_DISCOVERY_BROADCAST is not an IPv4 address: localhost"},
        {"port 0", platform::kEnvDiscoveryPort, "0",
         "Could not start the UDP Server: RAVELO_DISCOVERY_PORT is not a port number: 0"},
        {"port too large", platform::kEnvDiscoveryPort, "65536",
         "Could not start the UDP Server: RAVELO_DISCOVERY_PORT is not a port number: 65536"},
        {"port with letters", platform::kEnvDiscoveryPort, "57x",
         "Could not start the UDP Server: RAVELO_DISCOVERY_PORT is not a port number: 57x"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnvironmentGuard env;
        env.Set(c.variable, c.value);
        DebugPrintCapture debug;
        CUDPServer server(&m_queue);
        std::string error;
        EXPECT_FALSE(server.Start(error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(debug.Contains("   - Error while starting multicast server-resolving service.\r\n"));
        EXPECT_FALSE(server.IsRunning());
    }
}

TEST(UDPServerBind, PortHeldByAnotherSocketFailsTheStart)
{
    DiscoveryEnvironment environment;
    const uint16_t port = FreePort(SOCK_DGRAM);
    RawPeer exclusive(port, false);
    ASSERT_TRUE(exclusive.Bound());
    EnvironmentGuard env;
    env.Set(platform::kEnvDiscoveryPort, std::to_string(port));

    DebugPrintCapture debug;
    CZTLMessageQueue queue;
    CUDPServer server(&queue);
    std::string error;
    EXPECT_FALSE(server.Start(error));
    EXPECT_EQ(error, "Could not start the UDP Server: bind failed (err=98)");
    EXPECT_EQ(debug.Joined(),
              "OpenServerSocket: bind failed (err=98)\r\n"
              "   - Error while starting multicast server-resolving service.\r\n");
}

TEST(UDPServerLifecycle, StopRightAfterStartEndsTheServicePromptly)
{
    DiscoveryEnvironment environment;
    CZTLMessageQueue queue;
    DebugPrintCapture debug;
    {
        CUDPServer never(&queue);
        never.Stop();  // not started: nothing to stop
    }
    EXPECT_EQ(debug.Joined(), "");

    CUDPServer server(&queue);
    for (int round = 0; round < 20; ++round) {
        std::string error;
        ASSERT_TRUE(server.Start(error)) << error;
        const auto before = std::chrono::steady_clock::now();
        server.Stop();
        EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms) << "round " << round;
        EXPECT_FALSE(server.IsRunning());
    }
    const std::string texts = debug.Joined();
    const std::string started = "   - Multicast server-resolving service started.\r\n";
    const std::string stopped = "   - Multicast server-resolving service stopped.\r\n";
    std::string expected;
    for (int round = 0; round < 20; ++round)
        expected += started + stopped;
    EXPECT_EQ(texts, expected);
}

}  // namespace
}  // namespace ravelo::test
