// The delay from a passing sent to module 5 (113) to the updated row at a client process, through
// the real RaveloServer (modules 4 and 5) on the loopback: a race of 200 competitors, ten views
// open on it at the client (the five results views, run info, at the line, lap times, lap chart,
// leader), one lap-counter crossing every 20 ms (--pace-ms), or once the previous one is relayed
// when that takes longer. The delay is to the first view update that shows the competitor's new lap; the
// baseline is the same 113's relay back to the client with no view open. Each round measures
// both, the order alternating; beside the relay, module 4's disk sync (an append with fdatasync in
// the same folder, as many as the crossings, its p50 and p99); and the CPU the data feed (module 32, no feed output on) takes while the views
// are fed, beside module 5's in the same phase. A plain program: it prints its figures, and fails
// when a crossing's relay or view update was not measured.
//
// It runs in a network of its own (OwnNetwork).
//
//   ServerViewLatencyBench [--rounds N] [--sends N] [--pace-ms N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/ServerBenchSupport.h"

namespace ravelo::bench {
namespace {

std::chrono::milliseconds g_pace = 20ms;

// Sends the crossings (LatencyModule::RunCrossingCommand).
class ViewLatencyModule : public LatencyModule {
private:
    void Run(const std::string& line) override
    {
        if (!RunCrossingCommand(line))
            LatencyModule::Run(line);
    }
};

// Sends n crossings at the pace, one at a time, and waits for the last rows.
SDelays Measure(CServerRace& race, int n, bool views)
{
    LatencyModule& module = race.Module();
    // The module counts a crossing as sent only once its command has come through the console's
    // kernel, so each wait is for this crossing's own relay: a wait for the relays to catch up
    // with the sends would hold before the send and leave two 113s in flight, and the last
    // crossing sent after the measuring ends.
    const uint64_t before = module.m_relayed.load();
    module.m_measuring = true;
    auto next = std::chrono::steady_clock::now();
    for (int i = 1; i <= n; ++i) {
        std::this_thread::sleep_until(next);
        race.Command("send");
        next += g_pace;
        // One 113 in flight: each delay is the server's, not a queue's behind a slow disk sync.
        if (!race.WaitFor([&] { return module.m_relayed.load() >= before + i; }, 30s))
            std::fprintf(stderr, "  crossing %d of %d was not relayed\n", i, n);
    }
    module.m_measuring = false;
    // The last rows may come after the relay; a crossing missing from the views shows in the
    // figures' report, not as a hang.
    if (views)
        race.WaitFor([&] { return module.AllSeen(); }, test::kProgramWait);
    else
        race.WaitFor([] { return false; }, 20ms);
    return module.TakeDelays();
}

// The measured crossings no view showed, "number/lap" each.
std::string Unseen(const SDelays& delays)
{
    std::string text;
    for (const auto& [number, lap] : delays.unseen)
        text += " " + std::to_string(number) + "/" + std::to_string(lap);
    return text;
}

}  // namespace
}  // namespace ravelo::bench

int main(int argc, char** argv)
{
    using namespace ravelo::bench;
    SArguments arguments(argc, argv);
    int sends = 500;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--sends")
            sends = std::max(50, std::atoi(argv[i + 1]));
        else if (std::string(argv[i]) == "--pace-ms")
            g_pace = std::chrono::milliseconds(std::max(1, std::atoi(argv[i + 1])));
    OwnNetwork();
    CServerRace race(&MakeModule<ViewLatencyModule>);
    if (!race.Ready())
        return 1;
    LatencyModule& module = race.Module();
    race.Command("warmup");
    if (!race.WaitFor(
            [&] {
                return module.m_sent.load() >= kBenchCompetitors && module.m_relayed.load() >= module.m_sent.load();
            },
            30s)) {
        std::fprintf(stderr, "the first crossings were not relayed\n");
        return 1;
    }
    std::printf(
        "ServerViewLatencyBench: %d competitors, one 113 of one crossing in flight, one every %lld ms at "
        "most, %d per phase\n",
        kBenchCompetitors, static_cast<long long>(g_pace.count()), sends);
    CReport report("113 to the client through RaveloServer: 10 views beside the relay without views, us");
    bool complete = true;
    for (int round = 1; round <= arguments.rounds; ++round) {
        std::fprintf(stderr, "round %d\n", round);
        // The order alternates: even rounds measure with the views first.
        SDelays bare, viewed;
        double feedCpu = 0, resultsCpu = 0;
        const auto withViews = [&] {
            if (!race.OpenViews(round))
                return false;
            const double feedBefore = race.ServerThreadCpuSeconds("module 32");
            const double resultsBefore = race.ServerThreadCpuSeconds("module 5");
            viewed = Measure(race, sends, true);
            feedCpu = race.ServerThreadCpuSeconds("module 32") - feedBefore;
            resultsCpu = race.ServerThreadCpuSeconds("module 5") - resultsBefore;
            return race.CloseViews();
        };
        if (round % 2 == 0 && !withViews())
            return 1;
        bare = Measure(race, sends, false);
        if (round % 2 == 1 && !withViews())
            return 1;
        const bool viewsComplete = viewed.unmatched == 0 && viewed.view.size() == static_cast<size_t>(sends);
        const bool relaysComplete =
            bare.relay.size() == static_cast<size_t>(sends) && viewed.relay.size() == static_cast<size_t>(sends);
        complete = complete && viewsComplete && relaysComplete;
        if (!viewsComplete)
            std::fprintf(stderr, "  %zu of %d crossings seen in a view, %llu lap rises without a crossing; unseen:%s\n",
                         viewed.view.size(), sends, static_cast<unsigned long long>(viewed.unmatched),
                         Unseen(viewed).c_str());
        if (!relaysComplete)
            std::fprintf(stderr, "  %zu and %zu of %d relays measured (no views, views)\n", bare.relay.size(),
                         viewed.relay.size(), sends);
        report.Add("view update p50, 10 views", "us", EBetter::kLower, "113 relay p50, no views", P50(viewed.view),
                   P50(bare.relay));
        report.Add("view update p99, 10 views", "us", EBetter::kLower, "113 relay p99, no views", P99(viewed.view),
                   P99(bare.relay));
        report.Add("113 relay p50, 10 views", "us", EBetter::kLower, "113 relay p50, no views", P50(viewed.relay),
                   P50(bare.relay));
        report.Add("module 32 CPU, 10 views fed", "ms", EBetter::kLower, "module 5 CPU, the same phase",
                   feedCpu * 1000.0, resultsCpu * 1000.0);
        // As many syncs as relays, so that the disk's own tail stands beside the relay's.
        const std::vector<int64_t> sync = AppendSyncDelays(race.Folder(), sends);
        report.Add("113 relay p50, no views", "us", EBetter::kLower, "append+fdatasync p50 (module 4)", P50(bare.relay),
                   P50(sync));
        report.Add("113 relay p99, no views", "us", EBetter::kLower, "append+fdatasync p99 (module 4)", P99(bare.relay),
                   P99(sync));
    }
    report.Print();
    return complete ? 0 : 1;
}
