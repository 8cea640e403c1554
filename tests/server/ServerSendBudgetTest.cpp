// What consoles that never read cost RaveloServer: fifty of them hold the results view of a race
// of 2,500 competitors open beside ten that read while crossings stream in. The links that take
// nothing are given up once they hold more than their share of the send budget, the server's
// resident set stays within the budget and what any run touches, the memory goes back once they
// are gone, and the readers stay linked and keep getting their rows.

#include <gtest/gtest.h>

#include <cstdio>

#include "framework/kernel/SocketPair.h"
#include "tests/server/ViewReadersScenario.h"

namespace ravelo::test {
namespace {

constexpr int kReaders = 10;
constexpr int kStalled = 50;

// Lines of the day file that tell of a link given up for what waited on it.
size_t GivenUpForWhatWaits(const ServerEnvironment& environment)
{
    return environment.DayLogCount("\tsendbudgetfull\t") +
           environment.DayLogCount("Peer takes no bytes, more than its share waits");
}

TEST(ServerSendBudgetTest, ConsolesThatNeverReadAreGivenUpAndTheReadersKeepTheirRows)
{
    ViewReadersScenario run;
    ASSERT_TRUE(run.Ready()) << run.Server().Err();
    auto readers = run.Consoles("read-views", kReaders);
    ASSERT_NE(readers, nullptr);
    const int64_t start = ResidentMiB(run.ServerPid());

    // From two other addresses: a server takes 32 links from one.
    auto stalled = run.Consoles("unread-views", kStalled, "127.0.0.2,127.0.0.3");
    ASSERT_NE(stalled, nullptr);
    // 25 crossings every 20 ms until every stalled link is given up.
    std::vector<int64_t> sent;
    const auto begin = std::chrono::steady_clock::now();
    while (GivenUpForWhatWaits(run.Environment()) < kStalled && std::chrono::steady_clock::now() - begin < 60s) {
        const std::vector<int64_t> more = run.SendCrossings(50, 25, 20ms);
        sent.insert(sent.end(), more.begin(), more.end());
    }
    const int64_t peak = PeakResidentMiB(run.ServerPid());
    std::printf(
        "resident set: %lld MiB with the readers, %lld MiB at most with the stalled consoles, %zu 113s of 25 "
        "crossings\n",
        static_cast<long long>(start), static_cast<long long>(peak), sent.size());
    EXPECT_EQ(GivenUpForWhatWaits(run.Environment()), static_cast<size_t>(kStalled)) << run.Environment().DayLog();
    const int64_t budget = static_cast<int64_t>(SLinkLimits{}.sendBudget >> 20);
    EXPECT_LE(peak - start, Allowance(budget + 128)) << "the send budget, and what the race's passings add meanwhile";

    // Once the stalled links are gone, what they held goes back to the system (the sanitizer's
    // allocator keeps its own).
    // A link is logged closed before its queue is freed, so the memory comes back a little later.
    ASSERT_TRUE(WaitUntil([&] { return run.Environment().DayLogCount("\tconnectionclosed\t") >= kStalled; }, 30s));
    if (!kAddressSanitizer) {
        EXPECT_TRUE(WaitUntil([&] { return ResidentMiB(run.ServerPid()) <= start + (peak - start) / 2; }, 10s))
            << "at least half of what the stalled links held is back with the system: " << ResidentMiB(run.ServerPid())
            << " MiB";
    }
    std::printf("resident set: %lld MiB once they are gone\n", static_cast<long long>(ResidentMiB(run.ServerPid())));

    // Every reader still has its link and had its rows until the end.
    const std::vector<int64_t> last = run.SendCrossings(10, 1, 50ms);
    std::vector<bool> closed;
    const auto stamps = ViewReadersScenario::ReaderStamps(*readers, kReaders, &closed);
    for (int i = 0; i < kReaders; ++i) {
        EXPECT_FALSE(closed[static_cast<size_t>(i)]) << "reader " << i;
        EXPECT_FALSE(stamps[static_cast<size_t>(i)].empty());
        if (!stamps[static_cast<size_t>(i)].empty()) {
            EXPECT_GT(stamps[static_cast<size_t>(i)].back(), last.front()) << "reader " << i;
        }
    }
}

}  // namespace
}  // namespace ravelo::test
