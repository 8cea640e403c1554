// The budgets of a kernel link against raw peers: a frame must end in time, a peer must take what
// it is sent, a link stops reading while its messages wait in the program, announced payloads
// share one receive budget, log traffic has caps, links are counted per address, and a link
// whose threads cannot be made is refused without taking the program down.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/RoutedMessage.h"
#include "framework/kernel/SocketPair.h"
#include "tests/support/HostileClients.h"
#include "tests/support/LinkTestSupport.h"

namespace ravelo::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t kPeerComputer = 0x1122334455667788ll;
constexpr uint32_t kPeerKernel = 4242;

// 20 ms ticks: a silent peer is given up after 30 of them.
SLinkTimings Fast()
{
    SLinkTimings t;
    t.tickMs = 20;
    t.handshakeMs = 2000;
    return t;
}

std::vector<uint8_t> KeepAliveAnswer()
{
    RawFrame f;
    f.type = KEEP_ALIVE;
    return f.Bytes();
}

std::vector<uint8_t> LogFrame(uint16_t type, const std::string& label, size_t textSize)
{
    CLogItem item(label, std::string(textSize, 't'), 100, 0);
    CMessage payload(type, 0, 0, 0);
    payload << item;
    RawFrame f;
    f.type = type;
    f.sourceModule = 0x30;
    f.length = static_cast<int32_t>(payload.GetLength());
    f.payload.assign(payload.GetData(), payload.GetData() + payload.GetLength());
    return f.Bytes();
}

// Takes everything the peer is sent and answers keep-alives, on a thread of its own, until it is
// destroyed.
class PeerReader {
public:
    explicit PeerReader(RawClient& peer)
        : m_thread([this, &peer] {
              std::vector<uint8_t> bytes(1 << 16);
              while (!m_stop.load()) {
                  peer.Read(bytes.data(), bytes.size(), 5ms);
                  peer.Send(KeepAliveAnswer());
              }
          })
    {
    }
    ~PeerReader()
    {
        m_stop = true;
        m_thread.join();
    }
    PeerReader(const PeerReader&) = delete;
    PeerReader& operator=(const PeerReader&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class LinkLimitsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CSocketPair::SetTimings(Fast());
        env.Package().SetHostName("testhost");
    }
    void TearDown() override
    {
        CSocketPair::SetTimings(SLinkTimings{});
        CSocketPair::SetLimits(SLinkLimits{});
    }

    // An outgoing link to the raw server, to target; the peer's socket is returned once the link
    // runs.
    std::unique_ptr<RawClient> Open(CSocketPair& link, int receiveBuffer = 0)
    {
        EXPECT_TRUE(link.Connect(server.Port()));
        auto peer = std::make_unique<RawClient>(server.Accept(), true);
        if (receiveBuffer > 0)
            ::setsockopt(peer->Fd(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        uint8_t hello[85];
        EXPECT_TRUE(peer->Read(hello, sizeof hello));
        RawHello answer;
        answer.programType = 0;
        answer.computerId = kPeerComputer;
        answer.kernelId = kPeerKernel;
        EXPECT_TRUE(peer->Send(answer.Bytes()));
        EXPECT_TRUE(WaitUntil([&] { return link.IsRunning(); }, 5s));
        return peer;
    }
    std::unique_ptr<CSocketPair> MakeLink(CZTLMessageQueue* target)
    {
        return std::make_unique<CSocketPair>(255, 3, "", CSocketPair::kUnknownComputer, Loopback(),
                                             CSocketPair::kUnknownKernel, target);
    }

    TestEnvironment env;
    RecordingQueue queue;
    RawServer server;
};

TEST_F(LinkLimitsTest, AFrameThatTricklesInIsGivenUpAtTheGiveUpTime)
{
    auto link = MakeLink(&queue);
    auto peer = Open(*link);
    RawFrame f;
    f.type = 0x5152;
    f.destModule = 0x38;
    f.length = 100;
    ASSERT_TRUE(peer->Send(f.Bytes()));
    // A byte every 10 ticks: never silent for the give-up time, never a frame.
    const auto start = Clock::now();
    bool given = false;
    while (!given && Clock::now() - start < 5s) {
        peer->Send({0x55});
        given = WaitUntil([&] { return !queue.LogLine("connectionslowframe", 0ms).empty(); }, 200ms);
    }
    EXPECT_TRUE(given) << "a byte now and then kept the frame open";
    EXPECT_LT(Clock::now() - start, 2s);
    EXPECT_NE(queue.WaitFor(CONNECTION_CLOSE), nullptr);
    EXPECT_EQ(queue.Count(0x5152), 0);
}

// A peer that answers keep-alives but reads nothing: the link ends when what waits for it passes
// the send-queue limit, when more than its share waited while the socket took nothing for the
// stall time (with the send budget of all links full, for the budget), or when the socket took
// nothing for the give-up time. Idle links beside it make the share smaller.
struct StuckPeerCase {
    const char* name;
    uint64_t sendQueueBytes;
    uint64_t sendBudget;
    int idleLinks;
    const char* logKey;
    const char* logText;
};

void PrintTo(const StuckPeerCase& c, std::ostream* os) { *os << c.name; }

class StuckPeerTest : public LinkLimitsTest, public ::testing::WithParamInterface<StuckPeerCase> {};

TEST_P(StuckPeerTest, IsGivenUpWithItsLogLine)
{
    const StuckPeerCase& c = GetParam();
    SLinkLimits limits;
    limits.sendQueueBytes = c.sendQueueBytes;
    limits.sendBudget = c.sendBudget;
    CSocketPair::SetLimits(limits);
    std::vector<std::unique_ptr<CSocketPair>> idle;
    for (int i = 0; i < c.idleLinks; ++i)
        idle.push_back(MakeLink(nullptr));
    auto link = MakeLink(&queue);
    auto peer = Open(*link, 4096);
    const auto pushed = Clock::now();
    // 64 MiB in all: more than any socket buffers hold.
    for (int i = 0; i < 64 && link->IsRunning(); ++i) {
        auto* msg = new CMessage(0x6000, 0x30, kPeerKernel, kPeerComputer);
        msg->Grow(1u << 20);
        link->Push(msg);
    }
    std::string line;
    const auto start = Clock::now();
    while (line.empty() && Clock::now() - start < 10s) {
        peer->Send(KeepAliveAnswer());
        line = queue.LogLine(c.logKey, 50ms);
    }
    EXPECT_EQ(line.rfind(c.logText, 0), 0u) << line;
    if (std::string(c.logKey) == "sendbudgetfull") {
        EXPECT_GE(Clock::now() - pushed, std::chrono::milliseconds(Fast().tickMs * Fast().stalledSendTicks))
            << "a full budget gives up a link only once its peer has taken nothing for the stall time";
    }
    if (std::string(c.logKey) == "failsent" && c.idleLinks > 0) {
        EXPECT_LT(Clock::now() - pushed, std::chrono::milliseconds(Fast().tickMs * Fast().giveUpTicks))
            << "given up at the stall time, before the give-up time";
    }
    EXPECT_NE(queue.WaitFor(CONNECTION_CLOSE), nullptr);
    EXPECT_EQ(queue.LogLine("connectionnoresponse", 0ms), "") << "the peer was never silent";
    link->Close(false);
    link.reset();
    EXPECT_EQ(CSocketPair::GetSendingBytes(), 0u) << "what the peer never took is off the budget";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StuckPeerTest,
    ::testing::Values(StuckPeerCase{"queue_over_its_limit", 4u << 20, 1ull << 40, 0, "sendqueuefull",
                                    "Send queue over its limit"},
                      StuckPeerCase{"budget_full_over_its_share", 1ull << 40, 16u << 20, 0, "sendbudgetfull",
                                    "Send budget full and the queue over"},
                      StuckPeerCase{"over_its_share_for_the_stall_time", 1ull << 40, 128u << 20, 3, "failsent",
                                    "Failed to sent on socket [Peer takes no bytes, more than"},
                      StuckPeerCase{"nothing_taken_for_the_give_up_time", 1ull << 40, 1ull << 40, 0, "failsent",
                                    "Failed to sent on socket [Peer takes no bytes]"}),
    [](const auto& info) { return std::string(info.param.name); });

// A peer that stopped reading is past the stall time while less than its share waits: the
// message that takes the queue over its share ends the link then, not a tick later.
TEST_F(LinkLimitsTest, AStalledPeerIsGivenUpWhenItsQueuePassesItsShareNotAtTheNextTick)
{
    SLinkTimings timings = Fast();
    timings.tickMs = 3000;
    timings.stalledSendTicks = 1;
    timings.giveUpTicks = 100;
    CSocketPair::SetTimings(timings);
    SLinkLimits limits;
    limits.sendBudget = 128u << 20;  // not full: a share of 32 MiB with the idle links
    CSocketPair::SetLimits(limits);
    std::vector<std::unique_ptr<CSocketPair>> idle;
    for (int i = 0; i < 3; ++i)
        idle.push_back(MakeLink(nullptr));
    auto link = MakeLink(&queue);
    auto peer = Open(*link, 4096);
    // More than the socket buffers hold, less than the share.
    for (int i = 0; i < 12; ++i) {
        auto* msg = new CMessage(0x6000, 0x30, kPeerKernel, kPeerComputer);
        msg->Grow(1u << 20);
        link->Push(msg);
    }
    const auto stalled = [] {
        for (const CSocketPair::SBusyPeer& peer : CSocketPair::GetBusyPeers())
            if (peer.computerId == kPeerComputer && peer.kernelId == kPeerKernel)
                return peer.stalled;
        return false;
    };
    ASSERT_TRUE(WaitUntil([&] { return stalled(); }, 10s));
    ASSERT_TRUE(link->IsRunning()) << "under its share the stalled link is kept";
    const auto pushed = Clock::now();
    for (int i = 0; i < 40 && link->IsRunning(); ++i) {
        auto* msg = new CMessage(0x6000, 0x30, kPeerKernel, kPeerComputer);
        msg->Grow(1u << 20);
        link->Push(msg);
    }
    std::string line;
    while (line.empty() && Clock::now() - pushed < 10s) {
        peer->Send(KeepAliveAnswer());
        line = queue.LogLine("failsent", 50ms);
    }
    EXPECT_EQ(line.rfind("Failed to sent on socket [Peer takes no bytes, more than", 0), 0u) << line;
    EXPECT_LT(Clock::now() - pushed, std::chrono::milliseconds(timings.tickMs / 2));
    EXPECT_NE(queue.WaitFor(CONNECTION_CLOSE), nullptr);
    link->Close(false);
    link.reset();
    EXPECT_EQ(CSocketPair::GetSendingBytes(), 0u);
}

// What a link tells a sender that could hold back what it sends: its peer, while messages wait
// for it, marked stalled once the peer has taken nothing for the stalled-send time.
TEST_F(LinkLimitsTest, ALinkIsBusyWhileItsPeerHasNotTakenAllAndStalledWhenItTakesNothing)
{
    SLinkTimings timings = Fast();
    timings.giveUpTicks = 150;  // 3 s: the peer is not given up while the test looks
    CSocketPair::SetTimings(timings);
    const auto stateOf = [] {
        for (const CSocketPair::SBusyPeer& peer : CSocketPair::GetBusyPeers())
            if (peer.computerId == kPeerComputer && peer.kernelId == kPeerKernel)
                return peer.stalled ? std::string("stalled") : std::string("busy");
        return std::string("idle");
    };
    auto link = MakeLink(&queue);
    // Buffers of the usual size, so that the peer takes the rest quickly once it reads.
    auto peer = Open(*link);
    EXPECT_EQ(stateOf(), "idle");
    // More than any socket buffers of a loopback connection hold.
    for (int i = 0; i < 32; ++i) {
        auto* msg = new CMessage(0x6000, 0x30, kPeerKernel, kPeerComputer);
        msg->Grow(1u << 20);
        link->Push(msg);
    }
    EXPECT_EQ(stateOf(), "busy");
    const auto listed = [](uint64_t moreThan) {
        for (const CSocketPair::SBusyPeer& peer : CSocketPair::GetBusyPeers(moreThan))
            if (peer.computerId == kPeerComputer && peer.kernelId == kPeerKernel)
                return true;
        return false;
    };
    EXPECT_TRUE(listed(16u << 20));
    EXPECT_FALSE(listed(64u << 20)) << "only a link holding more than asked for";
    const auto pushed = Clock::now();
    ASSERT_TRUE(WaitUntil([&] { return stateOf() == "stalled"; }, 3s));
    EXPECT_GE(Clock::now() - pushed, std::chrono::milliseconds(timings.tickMs * timings.stalledSendTicks) - 40ms);
    // The peer reads again: busy while bytes go, idle once it has everything.
    std::atomic<bool> stop{false};
    std::thread drain([&] {
        std::vector<uint8_t> bytes(1 << 16);
        while (!stop.load()) {
            peer->Read(bytes.data(), bytes.size(), 5ms);
            peer->Send(KeepAliveAnswer());
        }
    });
    EXPECT_TRUE(WaitUntil([&] { return stateOf() != "stalled"; }, 3s));
    EXPECT_TRUE(WaitUntil([&] { return stateOf() == "idle"; }, 10s));
    EXPECT_TRUE(link->IsRunning());
    stop = true;
    drain.join();
    link->Close(false);
}

// What is on its way to a link (a module's batch, the kernel's queue) counts toward its busy state
// until the link takes it, and a link asked to tell when it has drained tells once, whether it
// drains later or has drained already.
TEST_F(LinkLimitsTest, MessagesOnTheirWayCountTowardALinkAndADrainedLinkTellsOnce)
{
    SLinkTimings timings = Fast();
    timings.giveUpTicks = 250;  // 5 s: the peer is not given up while the test looks
    CSocketPair::SetTimings(timings);
    constexpr uint64_t kBusy = 64u << 10;
    constexpr uint16_t kDrained = 0x6100;
    const auto listed = [] {
        for (const CSocketPair::SBusyPeer& peer : CSocketPair::GetBusyPeers(kBusy))
            if (peer.computerId == kPeerComputer && peer.kernelId == kPeerKernel)
                return true;
        return false;
    };
    const auto routed = [](uint16_t type, uint32_t bytes) {
        auto msg = std::make_unique<CMessage>(type, 0x30, kPeerKernel, kPeerComputer);
        msg->Grow(bytes);
        return CRoutedMessage::Count(std::move(msg));
    };
    auto link = MakeLink(&queue);
    auto peer = Open(*link);
    ASSERT_FALSE(listed());

    // On its way: counted though no link holds it; deleted on the way (no route), no longer.
    auto onTheWay = routed(0x6001, 1u << 20);
    EXPECT_NE(dynamic_cast<CRoutedMessage*>(onTheWay.get()), nullptr);
    EXPECT_TRUE(listed());
    onTheWay.reset();
    EXPECT_FALSE(listed());
    EXPECT_EQ(CRoutedMessage::PendingFor(kPeerComputer, kPeerKernel), 0u);
    // A message for this program itself goes no link's way.
    auto own = std::make_unique<CMessage>(0x6001, 0x30, OwnKernelId(), 0);
    EXPECT_EQ(dynamic_cast<CRoutedMessage*>(CRoutedMessage::Count(std::move(own)).get()), nullptr);

    // Taken by a link whose peer reads nothing: counted once, in the link's queue now.
    for (int i = 0; i < 32; ++i)
        link->Push(routed(0x6002, 1u << 20).release());
    EXPECT_EQ(CRoutedMessage::PendingFor(kPeerComputer, kPeerKernel), 0u);
    EXPECT_TRUE(listed());
    CSocketPair::WatchDrain({{kPeerComputer, kPeerKernel}}, kBusy, {0x30, kDrained});
    EXPECT_EQ(queue.Count(kDrained), 0) << "told while the peer has not read";

    // The peer reads: one notice, from the module to itself, naming the peer.
    auto reader = std::make_unique<PeerReader>(*peer);
    CMessage* notice = queue.WaitFor(kDrained, 10s);
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(listed());
    EXPECT_EQ(notice->GetDestModule(), 0x30);
    EXPECT_EQ(notice->GetSourceModule(), 0x30);
    int64_t computer = 0;
    uint32_t kernel = 0;
    notice->Rewind();
    notice->Read(computer).Read(kernel);
    EXPECT_EQ(computer, kPeerComputer);
    EXPECT_EQ(kernel, kPeerKernel);
    // More sends after the notice: no second one for the same watch.
    for (int i = 0; i < 4; ++i)
        link->Push(routed(0x6003, 1u << 20).release());
    EXPECT_TRUE(WaitUntil([&] { return !listed(); }, 10s));
    EXPECT_EQ(queue.Count(kDrained), 1);

    // Watched once it has drained already: told at once.
    CSocketPair::WatchDrain({{kPeerComputer, kPeerKernel}}, kBusy, {0x30, kDrained});
    EXPECT_EQ(queue.Count(kDrained), 2);
    // A peer behind no link: nothing.
    CSocketPair::WatchDrain({{kPeerComputer, kPeerKernel + 1}}, kBusy, {0x30, kDrained});
    EXPECT_EQ(queue.Count(kDrained), 2);
    EXPECT_TRUE(link->IsRunning());
    reader.reset();
    link->Close(false);
}

// With the send budget full, a link over its share is given up only once its peer has taken
// nothing for the stalled-send time; a peer that reads keeps its link however far over its share
// it is.
TEST_F(LinkLimitsTest, AFullSendBudgetGivesUpTheStalledLinkOverItsShareAndKeepsTheReaderOverItsShare)
{
    // Messages larger than the kernel's buffers of a loopback connection can hold together: none
    // of the stuck peer's ever leaves whole, so what waits for it cannot shrink on a slow machine.
    constexpr uint64_t kUnit = 8u << 20;
    SLinkLimits limits;
    limits.sendBudget = 8 * kUnit;
    CSocketPair::SetLimits(limits);
    // 1 s for the stalled send, which the sanitized pushes below can take, and 10 s before a
    // silent peer's receive side would end the link first on a starved machine.
    SLinkTimings timings = Fast();
    timings.stalledSendTicks = 50;
    timings.giveUpTicks = 500;
    CSocketPair::SetTimings(timings);
    auto stuck = MakeLink(&queue);
    auto stuckPeer = Open(*stuck, 4096);
    auto reader = MakeLink(&queue);
    auto readerPeer = Open(*reader);
    auto push = [](CSocketPair& link, uint16_t type) {
        auto* msg = new CMessage(type, 0x30, kPeerKernel, kPeerComputer);
        msg->Grow(static_cast<uint32_t>(kUnit));
        link.Push(msg);
    };
    // 6 units wait for the stuck peer: over its share of 4, within the budget.
    const auto stuckSince = Clock::now();
    for (int i = 0; i < 6; ++i)
        push(*stuck, 0x6001);
    ASSERT_TRUE(stuck->IsRunning());
    // 5 units for the reader, over its share too; its peer reads only once they are all queued,
    // so the budget is full at the third however fast a reader would take the first.
    for (int i = 0; i < 5; ++i)
        push(*reader, 0x6002);
    EXPECT_TRUE(stuck->IsRunning()) << "its peer has not been silent for the stalled-send time yet";
    EXPECT_TRUE(reader->IsRunning());
    // Then the reader takes everything and answers, so that only what it is sent could end it.
    std::atomic<bool> stop{false};
    std::thread drain([&] {
        std::vector<uint8_t> bytes(1 << 16);
        while (!stop.load()) {
            readerPeer->Read(bytes.data(), bytes.size(), 20ms);
            readerPeer->Send(KeepAliveAnswer());
        }
    });
    EXPECT_TRUE(WaitUntil([&] { return !stuck->IsRunning(); }, 10s));
    EXPECT_GE(Clock::now() - stuckSince, std::chrono::milliseconds(timings.tickMs * timings.stalledSendTicks))
        << "given up only once its peer had taken nothing for the stalled-send time";
    // For the budget while it is full; for its share alone once the reader has drained.
    const std::string budget = queue.LogLine("sendbudgetfull", 0ms);
    const std::string share = budget.empty() ? queue.LogLine("failsent") : std::string();
    EXPECT_TRUE(budget.rfind("Send budget full and the queue over its share", 0) == 0 ||
                share.rfind("Failed to sent on socket [Peer takes no bytes, more than its share waits", 0) == 0)
        << budget << share;
    EXPECT_TRUE(WaitUntil([&] { return CSocketPair::GetSendingBytes() <= 6 * kUnit + 4096; }, 10s))
        << "the reader's messages went out";
    EXPECT_TRUE(reader->IsRunning()) << "a peer that reads is never given up for the budget";
    stuck->Close(false);
    stuck.reset();
    EXPECT_TRUE(WaitUntil([&] { return CSocketPair::GetSendingBytes() == 0; }, 5s));
    stop = true;
    drain.join();
    reader->Close(false);
}

// Of consecutive messages of type 0x6003, the last stands for all: the link's coalescer in the
// test below, counting its calls.
std::atomic<int> g_coalesced{0};

void KeepTheLast6003(std::vector<std::unique_ptr<CMessage>>& waiting)
{
    g_coalesced.fetch_add(1);
    for (size_t i = 0; i + 1 < waiting.size(); ++i) {
        if (waiting[i]->GetType() == 0x6003 && waiting[i + 1]->GetType() == 0x6003)
            waiting[i].reset();
    }
    std::erase(waiting, nullptr);
}

// A peer that reads, only slowly, is never given up for the budget: with the budget full and the
// link far over its share, what waits for it is coalesced (the send thread runs the coalescer on
// what it has not taken yet) and the counts follow. The peer gets the last message, after those
// before it that were already on their way, and far fewer bytes than were pushed.
TEST_F(LinkLimitsTest, AFullSendBudgetCoalescesWhatWaitsForASlowReaderAndKeepsIt)
{
    constexpr uint64_t kUnit = 1u << 20;
    constexpr uint32_t kPushed = 24;
    SLinkLimits limits;
    limits.sendBudget = 8 * kUnit;
    CSocketPair::SetLimits(limits);
    g_coalesced = 0;
    CSocketPair::SetCoalescer(&KeepTheLast6003);
    struct SUnset {
        ~SUnset() { CSocketPair::SetCoalescer(nullptr); }
    } unset;
    auto slow = MakeLink(&queue);
    // Room for a frame or two on the way: the peer sets the pace.
    auto slowPeer = Open(*slow, 256 << 10);
    std::atomic<bool> done{false};
    std::vector<uint32_t> received;  // the reader thread's until it is done
    std::thread reader([&] {
        const auto until = Clock::now() + 20s;
        while (Clock::now() < until && (received.empty() || received.back() != kPushed - 1)) {
            RawFrame frame;
            if (!slowPeer->ReadFrame(frame, 5s))
                break;
            if (frame.type == 0x6003 && frame.payload.size() >= 4) {
                uint32_t index = 0;
                std::memcpy(&index, frame.payload.data(), 4);
                received.push_back(index);
            }
            slowPeer->Send(KeepAliveAnswer());
            // A slow console: a frame at a time, with a pause between frames.
            std::this_thread::sleep_for(20ms);
        }
        done = true;
    });
    for (uint32_t i = 0; i < kPushed; ++i) {
        auto* msg = new CMessage(0x6003, 0x30, kPeerKernel, kPeerComputer);
        msg->Write(i);
        msg->Grow(static_cast<uint32_t>(kUnit));
        slow->Push(msg);
    }
    EXPECT_TRUE(WaitUntil([&] { return done.load(); }, 25s));
    reader.join();
    EXPECT_TRUE(WaitUntil([&] { return CSocketPair::GetSendingBytes() == 0; }, 5s)) << "everything went out";
    EXPECT_TRUE(slow->IsRunning()) << "a peer that reads keeps its link";
    EXPECT_EQ(queue.LogLine("sendbudgetfull", 0ms), "");
    EXPECT_GT(g_coalesced.load(), 0);
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back(), kPushed - 1) << "the last message stands for those merged into it";
    EXPECT_TRUE(std::is_sorted(received.begin(), received.end()));
    EXPECT_LT(received.size(), size_t{kPushed}) << "what waited was coalesced";
    slow->Close(false);
}

TEST_F(LinkLimitsTest, TheLinkStopsReadingWhileItsMessagesWaitInTheProgram)
{
    SLinkLimits limits;
    limits.backlogMessages = 4;
    CSocketPair::SetLimits(limits);
    CZTLMessageQueue held;
    auto link = MakeLink(&held);
    auto peer = Open(*link);
    RawFrame f;
    f.type = 0x5152;
    f.destModule = 0x38;
    f.length = 4;
    f.payload = {1, 2, 3, 4};
    std::vector<uint8_t> frames;
    for (int i = 0; i < 20; ++i) {
        const std::vector<uint8_t> one = f.Bytes();
        frames.insert(frames.end(), one.begin(), one.end());
    }
    ASSERT_TRUE(peer->Send(frames));

    // The messages are kept (in the queue) until the test lets them go.
    auto received = [&](std::vector<std::unique_ptr<CMessage>>& kept) {
        while (CMessage* m = held.Pop(false))
            if (m->GetType() == 0x5152)
                kept.emplace_back(m);
            else
                delete m;
        return kept.size();
    };
    std::vector<std::unique_ptr<CMessage>> kept;
    ASSERT_TRUE(WaitUntil([&] { return received(kept) >= 5; }, 5s));
    std::this_thread::sleep_for(std::chrono::milliseconds(10 * Fast().tickMs));
    EXPECT_EQ(received(kept), 5u) << "one past the limit, then no more";
    EXPECT_TRUE(link->IsRunning());

    size_t total = 0;
    EXPECT_TRUE(WaitUntil(
        [&] {
            total += kept.size();
            kept.clear();
            received(kept);
            return total + kept.size() == 20;
        },
        5s))
        << total;
}

TEST_F(LinkLimitsTest, AnnouncedPayloadsShareTheReceiveBudget)
{
    SLinkLimits limits;
    limits.receiveBudget = 1u << 20;
    CSocketPair::SetLimits(limits);
    auto first = MakeLink(&queue);
    auto firstPeer = Open(*first);
    auto second = MakeLink(&queue);
    auto secondPeer = Open(*second);

    RawFrame big;
    big.type = 0x5152;
    big.destModule = 0x38;
    big.length = 800 << 10;
    big.payload.assign(100 << 10, 0xAB);
    ASSERT_TRUE(firstPeer->Send(big.Bytes()));
    ASSERT_TRUE(WaitUntil([] { return CSocketPair::GetReceivingBytes() == (800u << 10); }, 5s))
        << "the whole announced length is taken before its bytes come";

    // The second frame would pass the budget: it waits, whole, until the first is given up.
    big.payload.assign(800 << 10, 0xCD);
    std::thread sender([&] { secondPeer->Send(big.Bytes()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(10 * Fast().tickMs));
    EXPECT_EQ(queue.Count(0x5152), 0);
    EXPECT_EQ(CSocketPair::GetReceivingBytes(), 800u << 10);
    firstPeer->Close();
    sender.join();
    CMessage* got = queue.WaitFor(0x5152);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->GetLength(), 800u << 10);
    EXPECT_EQ(got->GetData()[(800 << 10) - 1], 0xCD);
    EXPECT_EQ(got->GetCapacity(), 800u << 10 | 1024) << "no slack beyond the growth step";
    EXPECT_TRUE(WaitUntil([] { return CSocketPair::GetReceivingBytes() == 0; }, 5s));
}

TEST_F(LinkLimitsTest, LogTrafficOverTheCapsIsDroppedWithOneLine)
{
    SLinkLimits limits;
    limits.logItemBurst = 5;
    limits.logItemsPerSecond = 1;
    limits.maxLogItemBytes = 400;
    limits.errorReportsPerMinute = 1;
    limits.maxErrorReportBytes = 1000;
    CSocketPair::SetLimits(limits);
    auto link = MakeLink(&queue);
    auto peer = Open(*link);
    std::vector<uint8_t> traffic;
    auto add = [&](const std::vector<uint8_t>& frame) { traffic.insert(traffic.end(), frame.begin(), frame.end()); };
    add(LogFrame(ADD_LOG, "oversized", 500));
    for (int i = 0; i < 30; ++i)
        add(LogFrame(ADD_LOG, "peeritem", 10));
    for (int i = 0; i < 3; ++i)
        add(LogFrame(ADD_LOG_ERROR, "report", 10));
    ASSERT_TRUE(peer->Send(traffic));

    const std::string dropped = queue.LogLine("logdropped");
    ASSERT_FALSE(dropped.empty());
    const auto lines = queue.LogLines();
    const auto items =
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("peeritem|", 0) == 0; });
    // The burst, and at most one more for the second the test may have taken.
    EXPECT_GE(items, 5);
    EXPECT_LE(items, 6);
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("oversized|", 0) == 0; }),
        0);
    EXPECT_EQ(queue.Count(ADD_LOG_ERROR), 1);
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("logdropped|", 0) == 0; }),
        1);
    EXPECT_EQ(dropped.rfind("Dropped " + std::to_string(31 - items) + " log items and 2 error reports", 0), 0u)
        << dropped;
}

TEST_F(LinkLimitsTest, LinksAreCountedInAllAndByTheAddressTheyCameFrom)
{
    SLinkLimits limits;
    limits.maxLinks = 3;
    limits.maxLinksPerAddress = 2;
    CSocketPair::SetLimits(limits);
    const uint32_t a = htonl(0x0A000001u);
    const uint32_t b = htonl(0x0A000002u);
    auto first = MakeLink(nullptr);  // Loopback()
    EXPECT_TRUE(CSocketPair::HasRoomFor(a));
    auto second = std::make_unique<CSocketPair>(255, 3, "", 0, a, 1, nullptr);
    auto third = std::make_unique<CSocketPair>(255, 3, "", 0, a, 2, nullptr);
    EXPECT_FALSE(CSocketPair::HasRoomFor(a)) << "two from that address";
    EXPECT_FALSE(CSocketPair::HasRoomFor(b)) << "three in all";
    third.reset();
    EXPECT_TRUE(CSocketPair::HasRoomFor(a));
    EXPECT_TRUE(CSocketPair::HasRoomFor(b));

    // An incoming link counts under the address its connection came from, whatever its
    // computer's address is.
    limits.maxLinks = 4;
    CSocketPair::SetLimits(limits);
    RawClient client(server.Port());
    const int accepted = server.Accept();
    ASSERT_GE(accepted, 0);
    auto incoming = std::make_unique<CSocketPair>(255, 3, "", 0, a, 3, &queue);
    EXPECT_FALSE(CSocketPair::HasRoomFor(a));
    ASSERT_TRUE(incoming->Attach(accepted));
    EXPECT_TRUE(CSocketPair::HasRoomFor(a)) << "it came from 127.0.0.1";
    EXPECT_FALSE(CSocketPair::HasRoomFor(Loopback())) << "two from 127.0.0.1 now";
    incoming->Close(false);
}

TEST(LinkThreads, ALinkWhoseThreadsCannotBeMadeIsRefusedAndTheProgramGoesOn)
{
    // clang-format off
    const int status = RunInChild([] {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
            ::_exit(2);
        // No more processes or threads for this user; root has to become someone first.
        const rlimit none{1, 1};
        if ((::getuid() == 0 && ::setuid(65534) != 0) || ::setrlimit(RLIMIT_NPROC, &none) != 0)
            ::_exit(3);
        RecordingQueue queue;
        CSocketPair link(255, 3, "", 0, Loopback(), 1, &queue);
        if (link.Attach(fds[0]) || link.IsRunning())
            ::_exit(4);
        if (queue.LogLine("linkthreadsfailed", 0ms).empty() || queue.WaitFor(CONNECTION_CLOSE, 1s) == nullptr)
            ::_exit(5);
        link.Close(false);
    });
    // clang-format on
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace ravelo::test
