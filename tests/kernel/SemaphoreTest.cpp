/*
 * Runs CSemaphore through tables of scripted calls on one thread, then through sleeping, spinning
 * and competing threads. The scripted part compares the result and the count after each step, so a
 * refused call that still changed the count shows up. In the threaded parts the threads share one
 * semaphore and a few atomic counters, and the final totals are read after the threads have been
 * joined. Those tests end with as many takes as releases, because a blocking wait without a
 * matching release would keep its thread, and so the join, from ending.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/Semaphore.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;
using platform::CSemaphore;

// One call on the semaphore and what it must give.
struct SStep {
    // kWaitFor0 goes through the timed wait with a time of zero, so it gives up at once on an
    // empty semaphore. A plain Wait has no place in these scripts: at a count of zero the single
    // thread would block with nobody left to release it.
    enum EOp { kRelease, kTryWait, kWaitFor0, kTryWaitUpTo } op;
    uint32_t n;  // for kRelease and kTryWaitUpTo
    bool result;
    uint32_t countAfter;
    // Steps with another operation leave this out and get 0, which is not looked at for them.
    uint32_t taken = 0;  // by kTryWaitUpTo; its result is whether it took any
};

struct SCountCase {
    std::string name;
    uint32_t initial;
    uint32_t maximum;
    // Kept apart from initial because the constructor cuts the initial count to the maximum: 9
    // with a maximum of 3 starts at 3.
    uint32_t countAtStart;
    std::vector<SStep> steps;
};

class SemaphoreCount : public ::testing::TestWithParam<SCountCase> {};

TEST_P(SemaphoreCount, StepsGiveTheirResultsAndCounts)
{
    const SCountCase& c = GetParam();
    CSemaphore semaphore(c.initial, c.maximum);
    // Fatal, unlike the checks in the loop, because each expected count builds on the one before
    // it and a wrong start would make all of them meaningless.
    ASSERT_EQ(semaphore.GetCount(), c.countAtStart);
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const SStep& step = c.steps[i];
        bool result = false;
        switch (step.op) {
        case SStep::kRelease:
            result = semaphore.Release(step.n);
            break;
        case SStep::kTryWait:
            result = semaphore.TryWait();
            break;
        case SStep::kWaitFor0:
            result = semaphore.WaitFor(0ms);
            break;
        case SStep::kTryWaitUpTo: {
            const uint32_t taken = semaphore.TryWaitUpTo(step.n);
            EXPECT_EQ(taken, step.taken) << "step " << i;
            // Turned into a bool so that the checks below serve all operations. Asking for 7 with
            // 2 there gives taken 2, result true and a count of 0; asking for 0 with 5 there gives
            // result false and leaves the 5.
            result = taken != 0;
            break;
        }
        }
        EXPECT_EQ(result, step.result) << "step " << i;
        EXPECT_EQ(semaphore.GetCount(), step.countAfter) << "step " << i;
    }
}

// A release that does not fit is refused whole: with a maximum of 4 and a count of 3, releasing 2
// leaves 3, and releasing 1 then still fits. In FullRangeMaximum, 0xFFFFFFFE + 2 wraps round to 0
// in 32 bits, so a limit check that adds first and compares afterwards would let it through; the
// case expects a refusal.
INSTANTIATE_TEST_SUITE_P(
    Cases, SemaphoreCount,
    ::testing::Values(
        SCountCase{"EmptyTakesNothing", 0, 5, 0, {{SStep::kTryWait, 0, false, 0}, {SStep::kWaitFor0, 0, false, 0}}},
        SCountCase{
            "InitialAboveMaximumIsCut", 9, 3, 3, {{SStep::kRelease, 1, false, 3}, {SStep::kTryWait, 0, true, 2}}},
        SCountCase{"ReleaseUpToMaximumThenRefusedWhole",
                   1,
                   4,
                   1,
                   {{SStep::kRelease, 2, true, 3},
                    {SStep::kRelease, 2, false, 3},
                    {SStep::kRelease, 1, true, 4},
                    {SStep::kRelease, 1, false, 4}}},
        SCountCase{"ZeroReleaseIsRefused", 0, 5, 0, {{SStep::kRelease, 0, false, 0}}},
        SCountCase{"EachTakeTakesOne",
                   0,
                   10,
                   0,
                   {{SStep::kRelease, 3, true, 3},
                    {SStep::kTryWait, 0, true, 2},
                    {SStep::kWaitFor0, 0, true, 1},
                    {SStep::kTryWait, 0, true, 0},
                    {SStep::kTryWait, 0, false, 0}}},
        SCountCase{"UpToTakesWhatThereIsAtMost",
                   0,
                   10,
                   0,
                   {{SStep::kTryWaitUpTo, 4, false, 0, 0},
                    {SStep::kRelease, 5, true, 5},
                    {SStep::kTryWaitUpTo, 0, false, 5, 0},
                    {SStep::kTryWaitUpTo, 3, true, 2, 3},
                    {SStep::kTryWaitUpTo, 7, true, 0, 2},
                    {SStep::kRelease, 1, true, 1},
                    {SStep::kTryWaitUpTo, 1, true, 0, 1}}},
        SCountCase{"FullRangeMaximum",
                   0xFFFFFFFEu,
                   0xFFFFFFFFu,
                   0xFFFFFFFEu,
                   {{SStep::kRelease, 2, false, 0xFFFFFFFEu}, {SStep::kRelease, 1, true, 0xFFFFFFFFu}}}),
    [](const auto& info) { return info.param.name; });

TEST(Semaphore, WaitForRunsOutOfTimeAndLeavesTheCount)
{
    CSemaphore semaphore(0, 10);
    // Taken before the wait begins, so the measured time cannot come out shorter than the wait
    // itself. There is no upper bound, since a busy machine may wake the thread late.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(semaphore.WaitFor(30ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
    EXPECT_EQ(semaphore.GetCount(), 0u);
    // A release after the time-out is there for the next waiter.
    ASSERT_TRUE(semaphore.Release());
    // Has to succeed by taking the count released above, which brings the count back to 0.
    EXPECT_TRUE(semaphore.WaitFor(30ms));
    EXPECT_EQ(semaphore.GetCount(), 0u);
}

// Waiters that are asleep (long past any spin) or still spinning; releases of
// several counts at once or one by one wake exactly as many as were released.
struct SWakeCase {
    std::string name;
    int waiters;
    bool timedWaits;
    // If false, the releases follow right after the threads are started, so a waiter may be
    // spinning or may not even have reached its wait yet.
    bool asleep;
    // Must add up to waiters, as 2 and 3 do for 5. A waiter left over in a plain Wait would never
    // return, and the join at the end would hang.
    std::vector<uint32_t> releases;
};

class SemaphoreWake : public ::testing::TestWithParam<SWakeCase> {};

TEST_P(SemaphoreWake, ReleasesWakeAsManyWaitersAsTheyCount)
{
    const SWakeCase& c = GetParam();
    CSemaphore semaphore(0, 100);
    std::atomic<int> woken{0};
    std::atomic<int> timedOut{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < c.waiters; ++i) {
        threads.emplace_back([&] {
            if (!c.timedWaits) {
                semaphore.Wait();
                ++woken;
            } else if (semaphore.WaitFor(60s)) {
                ++woken;
            } else {
                ++timedOut;
            }
        });
    }
    if (c.asleep)
        std::this_thread::sleep_for(30ms);
    int released = 0;
    for (uint32_t n : c.releases) {
        ASSERT_TRUE(semaphore.Release(n));
        released += static_cast<int>(n);
        // The total is cumulative: with releases of 2 and 3 the test waits for 2 woken threads,
        // then for 5. Waiting for each release to be used up before the next one makes the checks
        // below exact.
        ASSERT_TRUE(WaitUntil([&] { return woken.load() == released; })) << "after releasing " << released;
        if (released < c.waiters) {
            // The others go on waiting: the count was taken, not duplicated.
            std::this_thread::sleep_for(5ms);
            // The pause before this gives a waiter woken by mistake the time to show itself.
            EXPECT_EQ(woken.load(), released);
            EXPECT_EQ(semaphore.GetCount(), 0u);
        }
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(woken.load(), c.waiters);
    EXPECT_EQ(timedOut.load(), 0);
    EXPECT_EQ(semaphore.GetCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SemaphoreWake,
    ::testing::Values(SWakeCase{"OneAsleep", 1, false, true, {1}}, SWakeCase{"OneSpinning", 1, false, false, {1}},
                      SWakeCase{"AllAtOnce", 6, false, true, {6}}, SWakeCase{"OneByOne", 4, false, true, {1, 1, 1, 1}},
                      SWakeCase{"InTwoSteps", 5, true, true, {2, 3}}, SWakeCase{"TimedAllAtOnce", 6, true, true, {6}},
                      SWakeCase{"TimedWhileSpinning", 3, true, false, {1, 2}}),
    [](const auto& info) { return info.param.name; });

// Producers and consumers hammer one semaphore; whatever the interleaving,
// every released count is taken exactly once and the count never passes the
// maximum.
struct SContentionCase {
    std::string name;
    uint32_t maximum;
    // The total of all releases is producers times perProducer, and the consumers split that total
    // among them.
    int producers;
    int consumers;
    int perProducer;
};

class SemaphoreContention : public ::testing::TestWithParam<SContentionCase> {};

TEST_P(SemaphoreContention, EveryCountIsTakenOnce)
{
    const SContentionCase& c = GetParam();
    CSemaphore semaphore(0, c.maximum);
    const int total = c.producers * c.perProducer;
    std::atomic<int> taken{0};
    std::atomic<int> refused{0};
    std::atomic<uint32_t> highest{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < c.producers; ++p) {
        threads.emplace_back([&] {
            for (int i = 0; i < c.perProducer; ++i) {
                // A full semaphore refuses the release, and the producer tries the same count
                // again until it gets in. Going on without it would leave the consumers short and
                // one of them blocked for good.
                while (!semaphore.Release()) {
                    ++refused;
                    std::this_thread::yield();
                }
            }
        });
    }
    // Each consumer takes its share, so that none is left blocked at the end.
    for (int k = 0; k < c.consumers; ++k) {
        // The first total % consumers threads take one more, so the shares add up to the total: 10
        // among 3 would be 4, 3 and 3. MaximumOne has 3 * 5000 = 15000, which is 7500 for each of
        // its 2 consumers.
        const int share = total / c.consumers + (k < total % c.consumers ? 1 : 0);
        threads.emplace_back([&, share] {
            for (int i = 0; i < share; ++i) {
                // Every third take is a plain Wait and the others are short timed waits that are
                // repeated, so both kinds of waiter, and waits that run out, compete for the same
                // counts.
                if (i % 3 == 0)
                    semaphore.Wait();
                else
                    while (!semaphore.WaitFor(1ms)) {
                    }
                ++taken;
                uint32_t seen = semaphore.GetCount();
                uint32_t high = highest.load();
                // Raises highest to seen unless another thread has stored something higher. A
                // failed exchange reloads high, so the loop ends as soon as seen is no longer
                // above it. These are samples taken after a take, so they can miss the true peak
                // but cannot exceed it.
                while (seen > high && !highest.compare_exchange_weak(high, seen)) {
                }
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(taken.load(), total);
    EXPECT_EQ(semaphore.GetCount(), 0u);
    EXPECT_LE(highest.load(), c.maximum);
    EXPECT_FALSE(semaphore.TryWait());
    // The check is limited to this case because the larger maximum guarantees no refusal:
    // ManyToMany releases 90000 in all, which fits below 100000 even if nothing is taken
    // meanwhile.
    if (c.maximum == 1) {
        // With room for a single count the producers must have been refused.
        EXPECT_GT(refused.load(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SemaphoreContention,
                         ::testing::Values(SContentionCase{"OneToOne", 100000, 1, 1, 200000},
                                           SContentionCase{"ManyToOne", 100000, 4, 1, 50000},
                                           SContentionCase{"ManyToMany", 100000, 3, 3, 30000},
                                           SContentionCase{"MaximumOne", 1, 3, 2, 5000}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace ravelo::test
