#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CpuLoad.h"

namespace ravelo::test {
namespace {

using platform::CCpuLoadGauge;

// Runnable counts sampled one after another on an 8-processor machine, and whether waiters must
// block after each.
struct SGaugeCase {
    std::string name;
    std::vector<uint32_t> runnable;
    std::vector<bool> oversubscribed;
};

class CpuLoadGauge : public ::testing::TestWithParam<SGaugeCase> {};

TEST_P(CpuLoadGauge, BlocksOnlyWhileMoreThreadsRunThanProcessors)
{
    const SGaugeCase& c = GetParam();
    ASSERT_EQ(c.runnable.size(), c.oversubscribed.size());
    CCpuLoadGauge gauge(8);
    for (size_t i = 0; i < c.runnable.size(); ++i)
        EXPECT_EQ(gauge.Sample(c.runnable[i]), c.oversubscribed[i]) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, CpuLoadGauge,
                         ::testing::Values(
                             // Our own spinners and a few others, well within the processors.
                             SGaugeCase{"BusyWithinTheProcessors", {6, 6, 6, 6, 6, 6, 6, 6}, {0, 0, 0, 0, 0, 0, 0, 0}},
                             // 1.5x the processors stops the spins after a few samples, not at the first.
                             SGaugeCase{"LastingOverloadAfterAFewSamples", {12, 12, 12, 12, 12}, {0, 0, 0, 1, 1}},
                             // Down to the limit the spins stay off; they come back below it.
                             SGaugeCase{"BackOnlyBelowTheLimit",
                                        {12, 12, 12, 12, 12, 8, 8, 8, 8, 8, 8, 4, 4},
                                        {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0}},
                             // A machine at five times its processors at once, then idle.
                             SGaugeCase{"SurgeThenIdle", {40, 1, 1, 1}, {1, 0, 0, 0}},
                             // A count past what fits in the smoothing stays a count of many.
                             SGaugeCase{"HugeCount", {0xFFFFFFFFu, 0xFFFFFFFFu}, {1, 1}}),
                         [](const ::testing::TestParamInfo<SGaugeCase>& info) { return info.param.name; });

TEST(CpuLoad, ParseRunnableReadsTheRunningField)
{
    const struct {
        const char* text;
        uint32_t runnable;
    } cases[] = {
        {"0.52 0.58 0.59 3/512 12345\n", 3},
        {"14.05 11.73 12.04 25/1234 5678", 25},
        {"0.00 0.00 0.00 1/90 7", 1},
        {"0.52 0.58 0.59 3", 0},   // no total: not the form
        {"0.52 0.58 3/512 1", 0},  // a field missing
        {"", 0},
        {"a b c x/1 2", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ParseRunnable(c.text), c.runnable) << c.text;
}

// Gaps of spins that lost their processor, in microseconds after the first, and whether waiters
// must block after each.
struct SGapCase {
    std::string name;
    std::vector<int64_t> atUs;
    std::vector<bool> hold;
};

class SpinGaps : public ::testing::TestWithParam<SGapCase> {};

TEST_P(SpinGaps, OnlyGapsCloseTogetherBlockTheWaiters)
{
    const SGapCase& c = GetParam();
    ASSERT_EQ(c.atUs.size(), c.hold.size());
    platform::CSpinGaps gaps;
    const int64_t base = 5'000'000'000'000;
    for (size_t i = 0; i < c.atUs.size(); ++i)
        EXPECT_EQ(gaps.Note(base + c.atUs[i] * 1000), c.hold[i]) << "gap " << i;
}

constexpr int64_t kWindowUs = platform::CSpinGaps::kWindowNs / 1000;

INSTANTIATE_TEST_SUITE_P(
    Cases, SpinGaps,
    ::testing::Values(
        // An interruption now and then on an idle machine: never a reason to stop spinning.
        SGapCase{"LoneGapsAWhileApart", {0, 3 * kWindowUs, 6 * kWindowUs, 9 * kWindowUs}, {0, 0, 0, 0}},
        // Processors taken: the gaps come one after another and the fourth blocks, as do the next.
        SGapCase{"GapsInARow", {0, 100, 200, 300, 400}, {0, 0, 0, 1, 1}},
        // Three close gaps, then quiet past the window: the count starts again.
        SGapCase{"CountStartsAgainAfterTheWindow",
                 {0, 100, 200, 2 * kWindowUs, 2 * kWindowUs + 100, 2 * kWindowUs + 200},
                 {0, 0, 0, 0, 0, 0}},
        // The window runs from its first gap: four gaps spread just over it do not block.
        SGapCase{"SpreadJustBeyondTheWindow", {0, kWindowUs / 2, kWindowUs, kWindowUs + 1}, {0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<SGapCase>& info) { return info.param.name; });

TEST(CpuLoad, APreemptedSpinBlocksWaitersForAWhile)
{
    const int64_t at = 1'000'000'000'000;
    platform::NotePreemptedSpin(at);
    EXPECT_TRUE(platform::IsCpuOversubscribed(at + 1));
    EXPECT_TRUE(platform::IsCpuOversubscribed(at + CCpuLoadGauge::kPreemptedHoldNs - 1));
}

}  // namespace
}  // namespace ravelo::test
