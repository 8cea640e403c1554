// The timer service on its own: registrations by source and key, the event
// rate at the period boundaries of the steady clock, removal and stop.

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <map>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/TimerThread.h"
#include "framework/kernel/ZTLMessageQueue.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {
namespace {

using Clock = std::chrono::steady_clock;

struct Event {
    Clock::time_point at;
    SMessageAddress destination;
    SMessageAddress source;
    int64_t key = 0;
    uint32_t version = 0;
};

// Stands in for the kernel: collects the events the service posts.
class TimerThreadTest : public ::testing::Test {
protected:
    ~TimerThreadTest() override
    {
        timer.reset();
        Collect();
    }

    void SetUp() override { ASSERT_TRUE(timer->Start()); }

    void Register(int64_t key, int32_t period, uint16_t module = 7, uint32_t kernel = 1234,
                  int64_t computer = 0x0A0B0C0D)
    {
        auto* msg = new CMessage(TIMER_MESSAGES, 0, 0, 0);
        msg->Write(key).Write(period);
        msg->SetSource(module, kernel, computer);
        timer->Post(msg);
    }

    // Takes what arrived until now.
    void Collect()
    {
        while (CMessage* msg = kernel.Pop(false)) {
            Event e;
            e.at = Clock::now();
            e.destination = msg->GetDestination();
            e.source = msg->GetSource();
            e.version = msg->GetVersion();
            msg->Read(e.key);
            EXPECT_EQ(msg->GetType(), TIMER_EVENT);
            events.push_back(e);
            delete msg;
        }
    }

    // Collects, polling every millisecond, for the time given.
    void CollectFor(std::chrono::milliseconds span)
    {
        const auto end = Clock::now() + span;
        while (Clock::now() < end) {
            Collect();
            std::this_thread::sleep_for(1ms);
        }
        Collect();
    }

    bool WaitForEvents(size_t count, std::chrono::milliseconds timeout = 2s)
    {
        const auto end = Clock::now() + timeout;
        for (;;) {
            Collect();
            if (events.size() >= count)
                return true;
            if (Clock::now() > end)
                return false;
            std::this_thread::sleep_for(1ms);
        }
    }

    bool WaitForKey(int64_t key, std::chrono::milliseconds timeout = 2s)
    {
        const auto end = Clock::now() + timeout;
        for (;;) {
            Collect();
            if (!WithKey(key).empty())
                return true;
            if (Clock::now() > end)
                return false;
            std::this_thread::sleep_for(1ms);
        }
    }

    std::vector<Event> WithKey(int64_t key) const
    {
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.key == key)
                out.push_back(e);
        return out;
    }

    TestEnvironment env;  // package: own kernel id, computer id and version
    CZTLMessageQueue kernel;
    std::unique_ptr<CTimerThread> timer = std::make_unique<CTimerThread>(&kernel);
    std::vector<Event> events;
};

TEST_F(TimerThreadTest, HundredMillisecondsGiveTenEventsPerSecondAddressedToTheClient)
{
    const auto registered = Clock::now();
    Register(42, 100, 0x38, 5555, 0x0011223344556677ll);
    ASSERT_TRUE(WaitForEvents(1));
    // The first event follows the registration within one pass.
    EXPECT_LT(events[0].at - registered, 60ms);

    // Count over one second of wall time after the first event; a boundary
    // right at either end may fall on either side.
    const auto first = events[0].at;
    CollectFor(1000ms + 15ms);
    int inSecond = 0;
    for (const Event& e : events)
        if (e.at > first && e.at <= first + 1000ms)
            ++inSecond;
    EXPECT_GE(inSecond, 9);
    EXPECT_LE(inSecond, 11);

    for (const Event& e : events) {
        EXPECT_EQ(e.key, 42);
        EXPECT_EQ(e.destination, (SMessageAddress{0x38, 5555, 0x0011223344556677ll}));
        EXPECT_EQ(e.source, (SMessageAddress{0, env.Pid(), kTestComputer}));
        EXPECT_EQ(e.version, env.Package().GetProductVersion());
    }
}

TEST_F(TimerThreadTest, PeriodsBelowTheMinimumTickEveryHundredMilliseconds)
{
    Register(1, 50);
    Register(2, 1);
    ASSERT_TRUE(WaitForEvents(2));
    CollectFor(600ms);
    for (int64_t key : {1, 2}) {
        const std::vector<Event> stream = WithKey(key);
        ASSERT_GE(stream.size(), 5u) << "key " << key;
        EXPECT_LE(stream.size(), 8u) << "key " << key;
        // After the first, events come at 100 ms boundaries: never two within
        // one period (a late pass may shorten a gap by its lateness).
        for (size_t i = 2; i < stream.size(); ++i)
            EXPECT_GT(stream[i].at - stream[i - 1].at, 60ms) << "key " << key << " event " << i;
    }
}

struct SecondClientCase {
    const char* name;
    int64_t key;
    uint16_t module;
    uint32_t kernel;
    int64_t computer;
    bool separate;  // a registration of its own, or the first one changed
};

void PrintTo(const SecondClientCase& c, std::ostream* os) { *os << c.name; }

class TimerClientIdentityTest : public TimerThreadTest, public ::testing::WithParamInterface<SecondClientCase> {};

// The first client registers 100 ms; the second registers 300 ms with the
// address and key of the case.
TEST_P(TimerClientIdentityTest, SourceAddressAndKeyTogetherNameARegistration)
{
    const SecondClientCase& c = GetParam();
    Register(10, 100, 7, 1234, 0x0A0B0C0D);
    Register(c.key, 300, c.module, c.kernel, c.computer);
    CollectFor(1000ms);

    const SMessageAddress firstAddress{7, 1234, 0x0A0B0C0D};
    const SMessageAddress secondAddress{c.module, c.kernel, c.computer};
    int first = 0;
    int second = 0;
    for (const Event& e : events) {
        if (e.key == 10 && e.destination == firstAddress)
            ++first;
        else if (e.key == c.key && e.destination == secondAddress)
            ++second;
        else
            ADD_FAILURE() << "event for an unknown registration";
    }
    if (c.separate) {
        EXPECT_GE(first, 8);  // first event, then about ten boundaries
        EXPECT_LE(first, 12);
        EXPECT_GE(second, 3);
        EXPECT_LE(second, 6);
    } else {
        // One registration, now of 300 ms: 3 or 4 boundaries and the first.
        EXPECT_GE(first, 3);
        EXPECT_LE(first, 6);
    }
}

INSTANTIATE_TEST_SUITE_P(Clients, TimerClientIdentityTest,
                         ::testing::Values(SecondClientCase{"SameEverything", 10, 7, 1234, 0x0A0B0C0D, false},
                                           SecondClientCase{"OtherKey", 11, 7, 1234, 0x0A0B0C0D, true},
                                           SecondClientCase{"OtherModule", 10, 8, 1234, 0x0A0B0C0D, true},
                                           SecondClientCase{"OtherKernel", 10, 7, 1235, 0x0A0B0C0D, true},
                                           SecondClientCase{"OtherComputer", 10, 7, 1234, 0x0A0B0C0E, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimerThreadTest, PeriodOfZeroOrLessRemovesOnlyItsOwnRegistration)
{
    Register(1, 100);
    Register(2, 100);
    ASSERT_TRUE(WaitForEvents(2));
    Register(1, 0);
    Register(3, -5);      // never registered: changes nothing
    Register(2, 100, 9);  // same key, other module: another registration
    Register(2, -1, 9);
    // Messages are taken in order: once the marker ticks, all before it
    // have been taken.
    Register(99, 100);
    ASSERT_TRUE(WaitForKey(99));
    events.clear();
    CollectFor(350ms);
    EXPECT_TRUE(WithKey(1).empty());
    EXPECT_TRUE(WithKey(3).empty());
    const std::vector<Event> kept = WithKey(2);
    EXPECT_GE(kept.size(), 3u);
    for (const Event& e : kept)
        EXPECT_EQ(e.destination.module, 7);
}

// Stamps each event as the service posts it.
class StampingQueue : public CZTLMessageQueue {
public:
    void Push(CMessage* msg) override
    {
        int64_t key = 0;
        msg->Rewind();
        msg->Read(key);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_firstEvents.try_emplace(key, Clock::now());
        }
        CZTLMessageQueue::Push(msg);
    }
    // When the first event of each key was posted, by key.
    std::map<int64_t, Clock::time_point> FirstEvents() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_firstEvents;
    }

private:
    mutable std::mutex m_mutex;
    std::map<int64_t, Clock::time_point> m_firstEvents;
};

// Each pass takes one message and then sends what is due, so the first
// events of a burst of registrations are a pass apart, in the order of the
// registrations.
TEST(TimerThreadPassTest, ABurstOfRegistrationsIsTakenOnePerPass)
{
    constexpr int kBurst = 12;
    TestEnvironment env;
    StampingQueue kernel;
    CTimerThread timer(&kernel);
    ASSERT_TRUE(timer.Start());
    for (int64_t key = 1; key <= kBurst; ++key) {
        auto* msg = new CMessage(TIMER_MESSAGES, 0, 0, 0);
        msg->Write(key).Write(static_cast<int32_t>(100000));
        msg->SetSource(7, 1234, 0x0A0B0C0D);
        timer.Post(msg);
    }
    const auto end = Clock::now() + 5s;
    while (kernel.FirstEvents().size() < static_cast<size_t>(kBurst) && Clock::now() < end)
        std::this_thread::sleep_for(1ms);
    timer.Stop();
    kernel.Clear();

    const std::map<int64_t, Clock::time_point> first = kernel.FirstEvents();
    ASSERT_EQ(first.size(), static_cast<size_t>(kBurst));
    for (int64_t key = 2; key <= kBurst; ++key)
        EXPECT_GE(first.at(key) - first.at(key - 1), std::chrono::milliseconds(CTimerThread::kPassMilliseconds))
            << "key " << key;
}

TEST_F(TimerThreadTest, LongPeriodsNeitherWrapNorStopTheService)
{
    // Multiples of 2^29 ms are a multiple of 2^32 us: a 32-bit divisor
    // would be zero.
    for (int32_t period : {536870912, 1073741824, 1610612736, INT_MAX, 4294968})
        Register(period, period);
    Register(1, 100);
    ASSERT_TRUE(WaitForEvents(1));
    CollectFor(300ms);
    EXPECT_GE(WithKey(1).size(), 3u);
    // At most the first event of each: no second boundary within the test.
    for (int32_t period : {536870912, 1073741824, 1610612736, INT_MAX, 4294968})
        EXPECT_LE(WithKey(period).size(), 1u) << period;
}

TEST_F(TimerThreadTest, StopPrintsAndDropsEveryRegistration)
{
    Register(1, 100);
    Register(2, 200);
    ASSERT_TRUE(WaitForEvents(2));
    DebugPrintCapture capture;
    timer->Stop();
    EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"   - Timer service stopped.\r\n"}));
    EXPECT_EQ(timer->GetClientCount(), 0);

    capture.Clear();
    ASSERT_TRUE(timer->Start());
    // Printed by the service thread as it begins.
    const auto end = Clock::now() + 2s;
    while (!capture.Contains("   - Timer service started.\r\n") && Clock::now() < end)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(capture.Contains("   - Timer service started.\r\n"));
    Collect();
    events.clear();
    CollectFor(250ms);
    EXPECT_TRUE(events.empty());

    // Registrations posted while stopped are not kept either.
    timer->Stop();
    Register(3, 100);
    ASSERT_TRUE(timer->Start());
    CollectFor(150ms);
    EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace ravelo::test
