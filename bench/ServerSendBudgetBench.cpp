// What fifty consoles that never read cost the consoles that do, through the real RaveloServer on
// the loopback: a race of 2,500 competitors, its results view open at ten Python readers
// (tests/support/hostile_clients.py) that stamp every row update, and a 113 of 25 crossings every
// 20 ms for 15 s. Figures: the delay from each 113 to each reader's next row update, and the
// server's resident set, with fifty consoles beside them that hold the same view open and read
// nothing, against the same run without them (its baseline), each on a fresh server; the order
// alternates over the rounds. A plain program: it prints its figures, and fails when a phase
// could not be set up or a reader lost its link.
//
//   ServerSendBudgetBench [--rounds N]
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "tests/server/ViewReadersScenario.h"

namespace ravelo::bench {
namespace {

using namespace std::chrono_literals;

constexpr int kReaders = 10;
constexpr int kStalled = 50;
constexpr int kCommits = 750;

struct SPhase {
    bool ok = false;
    std::vector<int64_t> delays;
    int64_t startMiB = 0;
    int64_t peakMiB = 0;
};

SPhase Measure(bool stalled)
{
    SPhase phase;
    test::ViewReadersScenario run;
    if (!run.Ready()) {
        std::fprintf(stderr, "the race was not set up: %s\n", run.Server().Err().c_str());
        return phase;
    }
    auto readers = run.Consoles("read-views", kReaders);
    phase.startMiB = test::ResidentMiB(run.ServerPid());
    std::unique_ptr<test::HostileClients> others;
    if (stalled)
        others = run.Consoles("unread-views", kStalled, "127.0.0.2,127.0.0.3");
    if (readers == nullptr || (stalled && others == nullptr)) {
        std::fprintf(stderr, "the consoles did not open their views\n");
        return phase;
    }
    const std::vector<int64_t> sent = run.SendCrossings(kCommits, 25, 20ms);
    phase.peakMiB = test::PeakResidentMiB(run.ServerPid());
    std::vector<bool> closed;
    const auto stamps = test::ViewReadersScenario::ReaderStamps(*readers, kReaders, &closed);
    phase.delays = test::ViewReadersScenario::Delays(sent, stamps);
    phase.ok = std::count(closed.begin(), closed.end(), true) == 0 && !phase.delays.empty();
    if (!phase.ok)
        std::fprintf(stderr, "a reader lost its link or saw no row\n");
    return phase;
}

}  // namespace
}  // namespace ravelo::bench

int main(int argc, char** argv)
{
    using namespace ravelo::bench;
    SArguments arguments(argc, argv);
    std::printf(
        "ServerSendBudgetBench: %d competitors, %d readers of the results view, a 113 of 25 crossings every "
        "20 ms, %d of them per phase\n",
        ravelo::test::kViewCompetitors, kReaders, kCommits);
    CReport report("Readers of a view beside " + std::to_string(kStalled) +
                   " consoles that never read it, against the same run without them");
    bool complete = true;
    for (int round = 1; round <= arguments.rounds; ++round) {
        std::fprintf(stderr, "round %d\n", round);
        SPhase bare, stalled;
        if (round % 2 == 0)
            stalled = Measure(true);
        bare = Measure(false);
        if (round % 2 == 1)
            stalled = Measure(true);
        complete = complete && bare.ok && stalled.ok;
        if (!bare.ok || !stalled.ok)
            continue;
        report.Add("row update p50, 50 stalled", "us", EBetter::kLower, "row update p50, none",
                   PercentileMicros(stalled.delays, 0.5), PercentileMicros(bare.delays, 0.5));
        report.Add("row update p99, 50 stalled", "us", EBetter::kLower, "row update p99, none",
                   PercentileMicros(stalled.delays, 0.99), PercentileMicros(bare.delays, 0.99));
        report.Add("resident growth, 50 stalled", "MiB", EBetter::kLower, "resident growth, none",
                   static_cast<double>(stalled.peakMiB - stalled.startMiB),
                   static_cast<double>(bare.peakMiB - bare.startMiB));
    }
    report.Print();
    return complete ? 0 : 1;
}
