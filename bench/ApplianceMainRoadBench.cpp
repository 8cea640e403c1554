// The main road from a timing appliance through the real RaveloServer: the test appliance's
// passings through QueltoSDK and module 3 into "Passings.data" and on to a linked console's views,
// a race of 200 competitors. Figures: a burst of 10,000 passings (passings a second stored in the
// passing file and relayed to the console) and paced crossings, one in flight (p50/p99 from the
// send to the console's first view update showing the competitor's new lap, and to module 5's
// relay of the passing back to the console). Baseline: the same passings sent as one 80 each by the module-3 stand-in
// (tests/server/DecoderStandIn.h) on a server of its own; the rounds alternate which goes first.
// A plain program: it prints its figures and fails when a crossing was not seen.
//
// It runs in a network of its own (OwnNetwork).
//
//   ApplianceMainRoadBench [--rounds N] [--sends N] [--burst N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/ServerBenchSupport.h"
#include "tests/connectors/ApplianceRace.h"

namespace ravelo::bench {
namespace {

struct SRoad {
    double burstPerSecond = 0;
    SDelays paced;
    bool complete = false;
};

// One race of the kind: the first lap, the burst of passings of transponders outside the race, then
// the paced crossings with the views open.
SRoad Measure(bool standIn, int burst, int sends, int round)
{
    SRoad road;
    test::CApplianceRace race(standIn);
    LatencyModule& module = race.Module();
    if (!race.Ready() || !race.Lap(0) || !race.WaitRelayed()) {
        std::fprintf(stderr, "  the first lap was not relayed\n");
        return road;
    }
    // Stored and numbered by the data manager, then relayed by the result manager to the console.
    const uint64_t before = module.m_relayedAll.load();
    const int64_t start = NowNs();
    if (!race.Burst(burst) ||
        !race.WaitFor([&] { return module.m_relayedAll.load() >= before + static_cast<uint64_t>(burst); },
                      std::chrono::seconds(120))) {
        std::fprintf(stderr, "  %llu of %d burst passings relayed\n",
                     static_cast<unsigned long long>(module.m_relayedAll.load() - before), burst);
        return road;
    }
    road.burstPerSecond = burst * 1e9 / static_cast<double>(NowNs() - start);

    race.Command("views " + std::to_string(round));
    if (!race.WaitFor([&] { return module.m_viewsReady.load(); }, std::chrono::seconds(60))) {
        std::fprintf(stderr, "  the views did not fill\n");
        return road;
    }
    const uint64_t relayed = module.m_relayed.load();
    module.m_measuring = true;
    for (int i = 0; i < sends; ++i) {
        if (!race.Crossing(1 + i % kBenchCompetitors, 1 + i / kBenchCompetitors) ||
            !race.WaitFor([&] { return module.m_relayed.load() >= relayed + static_cast<uint64_t>(i) + 1; }, 30s))
            std::fprintf(stderr, "  crossing %d of %d was not relayed\n", i + 1, sends);
    }
    module.m_measuring = false;
    race.WaitFor([&] { return module.AllSeen(); });
    road.paced = module.TakeDelays();
    road.complete = road.paced.unmatched == 0 && road.paced.view.size() == static_cast<size_t>(sends) &&
                    road.paced.relay.size() == static_cast<size_t>(sends);
    if (!road.complete)
        std::fprintf(stderr, "  %zu views and %zu relays of %d crossings, %llu lap rises without a crossing\n",
                     road.paced.view.size(), road.paced.relay.size(), sends,
                     static_cast<unsigned long long>(road.paced.unmatched));
    return road;
}

int Option(int argc, char** argv, const std::string& name, int fallback, int least)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] == name)
            return std::max(least, std::atoi(argv[i + 1]));
    return fallback;
}

}  // namespace
}  // namespace ravelo::bench

int main(int argc, char** argv)
{
    using namespace ravelo::bench;
    SArguments arguments(argc, argv);
    const int sends = Option(argc, argv, "--sends", 400, 20);
    const int burst = Option(argc, argv, "--burst", 10000, 100);
    OwnNetwork();
    std::printf("ApplianceMainRoadBench: %d competitors, a burst of %d passings, %d paced crossings a phase\n",
                kBenchCompetitors, burst, sends);
    CReport report("The appliance's passings through RaveloServer beside the module-3 stand-in's 80s");
    bool complete = true;
    for (int round = 1; round <= arguments.rounds; ++round) {
        std::fprintf(stderr, "round %d\n", round);
        SRoad appliance, standIn;
        if (round % 2 == 0)
            standIn = Measure(true, burst, sends, round);
        appliance = Measure(false, burst, sends, round);
        if (round % 2 == 1)
            standIn = Measure(true, burst, sends, round);
        complete = complete && appliance.complete && standIn.complete;
        report.Add("burst stored and relayed, appliance", "passings/s", EBetter::kHigher, "stand-in 80s",
                   appliance.burstPerSecond, standIn.burstPerSecond);
        report.Add("send to view update p50, appliance", "us", EBetter::kLower, "stand-in 80",
                   P50(appliance.paced.view), P50(standIn.paced.view));
        report.Add("send to view update p99, appliance", "us", EBetter::kLower, "stand-in 80",
                   P99(appliance.paced.view), P99(standIn.paced.view));
        report.Add("send to relay p50, appliance", "us", EBetter::kLower, "stand-in 80", P50(appliance.paced.relay),
                   P50(standIn.paced.relay));
        report.Add("send to relay p99, appliance", "us", EBetter::kLower, "stand-in 80", P99(appliance.paced.relay),
                   P99(standIn.paced.relay));
    }
    report.Print();
    return complete ? 0 : 1;
}
