// What fifty consoles that never read cost the consoles that do, through the real RaveloServer on
// the loopback: a race of 2,500 competitors, its results view open at ten Python readers
// (tests/support/hostile_clients.py) that stamp every row update, and a 113 of 25 crossings every
// 20 ms for 15 s. Figures: the delay from each 113 to each reader's next row update, and the
// server's resident set, with fifty consoles beside them that hold the same view open and read
// nothing, against the same run without them (its baseline), each on a fresh server; the order
// alternates over the rounds.
//
// Part "consoles": 200 consoles (four Python processes of 50, tests/support/hostile_clients.py
// track-views) that keep the rows of the same view as a console does, a 113 of 5 crossings every
// 20 ms (250 passings/s) for --seconds (20); the delay from each 113 to each console's next row
// update and the server's resident set, against ten readers at the same pace (its baseline). One
// of the 200 stops reading as the crossings begin: the server must give its link up, and only
// once it has taken nothing for the stalled-send time (10 s); at the end every other console must
// still be linked and hold the rows a console opening the view afresh gets.
//
// A plain program: it prints its figures, and fails when a phase could not be set up, a reader
// lost its link or a console ended with other rows.
//
//   ServerSendBudgetBench [--rounds N] [--only stalled|consoles] [--seconds N]
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "framework/kernel/SocketPair.h"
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

constexpr int kConsoleGroups = 4;
constexpr int kConsolesPerGroup = 50;
constexpr int kCrossingsPerCommit = 5;

struct SConsolesPhase {
    bool ok = false;
    std::vector<int64_t> delays;
    int64_t startMiB = 0;
    int64_t peakMiB = 0;
    int64_t endMiB = 0;
    std::vector<int64_t> quarterMiB;  // after each quarter of the crossings
    int right = 0;
    int consoles = 0;
    // The console that stops reading: milliseconds from its stop to the first link given up
    // (-1: none), and whether its link ended; reading consoles whose links ended.
    int64_t givenUpMs = -1;
    bool stoppedClosed = false;
    int readersClosed = 0;
};

// The day log's lines of a link given up for what waited on it or for silence.
size_t GivenUpLines(test::ViewReadersScenario& run)
{
    size_t n = 0;
    for (const char* key : {"\tconnectionnoresponse\t", "\tfailsent\t", "\tsendbudgetfull\t", "\tsendqueuefull\t"})
        n += run.Environment().DayLogCount(key);
    return n;
}

// Tracked consoles in groups of kConsolesPerGroup, or ten plain readers, at 250 passings/s.
SConsolesPhase MeasureConsoles(bool many, int commits)
{
    SConsolesPhase phase;
    test::ViewReadersScenario run;
    if (!run.Ready()) {
        std::fprintf(stderr, "the race was not set up: %s\n", run.Server().Err().c_str());
        return phase;
    }
    std::vector<std::unique_ptr<test::HostileClients>> groups;
    const int count = many ? kConsoleGroups : 1;
    const int links = many ? kConsolesPerGroup : kReaders;
    for (int g = 0; g < count; ++g) {
        // Two addresses per group: a server takes 32 links from one.
        const std::string sources = "127.0.0." + std::to_string(2 + 2 * g) + ",127.0.0." + std::to_string(3 + 2 * g);
        std::vector<std::string> arguments{
            "--port",    run.Port(), "--links", std::to_string(links),         "--race", std::to_string(run.RaceId()),
            "--sources", sources,    "--first", std::to_string(1000 + 100 * g)};
        // The first console of the first group stops reading once the crossings begin.
        if (many && g == 0)
            arguments.insert(arguments.end(), {"--slow", "1"});
        auto group = std::make_unique<test::HostileClients>("track-views", arguments);
        if (group->WaitLine("READY", 120s).find("links=" + std::to_string(links)) == std::string::npos) {
            std::fprintf(stderr, "the consoles did not open their views\n");
            return phase;
        }
        groups.push_back(std::move(group));
    }
    phase.startMiB = test::ResidentMiB(run.ServerPid());
    std::atomic<bool> watching{many};
    std::atomic<int64_t> givenUpMs{-1};
    std::thread watch;
    if (many) {
        if (groups.front()->Ask("stop", 10s) != "STOPPED") {
            std::fprintf(stderr, "the console did not stop reading\n");
            return phase;
        }
        const auto stopped = std::chrono::steady_clock::now();
        const size_t before = GivenUpLines(run);
        watch = std::thread([&, stopped, before] {
            while (watching.load() && GivenUpLines(run) == before)
                std::this_thread::sleep_for(50ms);
            if (watching.load())
                givenUpMs =
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - stopped)
                        .count();
        });
    }
    // In quarters, the resident set read after each: whether it levels off or keeps growing.
    std::vector<int64_t> sent;
    for (int quarter = 0; quarter < 4; ++quarter) {
        const std::vector<int64_t> more = run.SendCrossings(commits / 4, kCrossingsPerCommit, 20ms);
        sent.insert(sent.end(), more.begin(), more.end());
        phase.quarterMiB.push_back(test::ResidentMiB(run.ServerPid()));
    }
    phase.peakMiB = test::PeakResidentMiB(run.ServerPid());
    if (many) {
        watching = false;
        watch.join();
        phase.givenUpMs = givenUpMs.load();
        // Reading again, it finds the end of its link.
        if (groups.front()->Ask("go", 10s) != "GOING")
            std::fprintf(stderr, "the stopped console did not go on\n");
    }
    for (auto& group : groups) {
        if (group->Ask("settle", 120s).empty())
            std::fprintf(stderr, "a group did not settle\n");
    }
    const std::string fresh = groups.front()->Ask("fresh", 60s);
    const std::string expected = fresh.rfind("FRESH ", 0) == 0 ? fresh.substr(6) : std::string("none");
    std::vector<std::vector<int64_t>> stamps;
    for (size_t g = 0; g < groups.size(); ++g) {
        groups[g]->Send("end");
        for (int i = 0; i < links; ++i) {
            const auto console =
                test::ViewReadersScenario::ReadTracked(groups[g]->WaitLine("RESULT " + std::to_string(i) + " ", 60s));
            if (many && g == 0 && i == 0) {
                phase.stoppedClosed = console.closed;
                continue;
            }
            phase.readersClosed += console.closed ? 1 : 0;
            phase.right += console.digest == expected && expected != "none" ? 1 : 0;
            ++phase.consoles;
            stamps.push_back(console.stamps);
        }
    }
    phase.endMiB = test::ResidentMiB(run.ServerPid());
    phase.delays = test::ViewReadersScenario::Delays(sent, stamps);
    const SLinkTimings timings;
    const int64_t stalledMs = int64_t{timings.tickMs} * timings.stalledSendTicks;
    const bool stoppedRight = !many || (phase.stoppedClosed && phase.givenUpMs >= stalledMs);
    phase.ok = phase.readersClosed == 0 && phase.right == phase.consoles && stoppedRight && !phase.delays.empty();
    if (!phase.ok) {
        std::fprintf(stderr,
                     "%d of %d reading consoles ended with the rows of a fresh console (%s), %d of them lost their "
                     "link; the stopped console given up after %lld ms%s\n",
                     phase.right, phase.consoles, expected.c_str(), phase.readersClosed,
                     static_cast<long long>(phase.givenUpMs), phase.stoppedClosed ? "" : ", its link not ended");
        for (const char* key : {"\tconnectionnoresponse\t", "\tfailsent\t", "\tsendbudgetfull\t", "\tsendqueuefull\t"})
            std::fprintf(stderr, "  day log %s: %zu\n", key, run.Environment().DayLogCount(key));
    }
    return phase;
}

bool RunConsoles(const SArguments& arguments, int seconds)
{
    const int commits = seconds * 50;
    std::printf(
        "ServerSendBudgetBench consoles: %d competitors, %d consoles tracking the results view, a 113 of %d "
        "crossings every 20 ms for %d s\n",
        test::kViewCompetitors, kConsoleGroups * kConsolesPerGroup, kCrossingsPerCommit, seconds);
    CReport report("200 consoles on the results view at 250 passings/s, against 10 readers at the same pace");
    bool complete = true;
    for (int round = 1; round <= arguments.rounds; ++round) {
        std::fprintf(stderr, "round %d\n", round);
        SConsolesPhase bare, many;
        if (round % 2 == 0)
            many = MeasureConsoles(true, commits);
        bare = MeasureConsoles(false, commits);
        if (round % 2 == 1)
            many = MeasureConsoles(true, commits);
        complete = complete && bare.ok && many.ok;
        std::fprintf(stderr,
                     "  200 consoles: resident %lld MiB at the start, %lld at most, %lld at the end; row update p50 "
                     "%.0f us, p99 %.0f us; %d of %d reading ones with the right rows, %d of them given up; the one "
                     "that stopped given up after %lld ms; resident after each quarter:",
                     static_cast<long long>(many.startMiB), static_cast<long long>(many.peakMiB),
                     static_cast<long long>(many.endMiB), PercentileMicros(many.delays, 0.5),
                     PercentileMicros(many.delays, 0.99), many.right, many.consoles, many.readersClosed,
                     static_cast<long long>(many.givenUpMs));
        for (const int64_t mib : many.quarterMiB)
            std::fprintf(stderr, " %lld", static_cast<long long>(mib));
        std::fprintf(stderr, " MiB\n");
        if (!bare.ok || !many.ok)
            continue;
        report.Add("row update p50, 200 consoles", "us", EBetter::kLower, "row update p50, 10 readers",
                   PercentileMicros(many.delays, 0.5), PercentileMicros(bare.delays, 0.5));
        report.Add("row update p99, 200 consoles", "us", EBetter::kLower, "row update p99, 10 readers",
                   PercentileMicros(many.delays, 0.99), PercentileMicros(bare.delays, 0.99));
        report.Add("resident peak, 200 consoles", "MiB", EBetter::kLower, "resident peak, 10 readers",
                   static_cast<double>(many.peakMiB), static_cast<double>(bare.peakMiB));
        report.Add("resident growth, 200 consoles", "MiB", EBetter::kLower, "resident growth, 10 readers",
                   static_cast<double>(many.peakMiB - many.startMiB),
                   static_cast<double>(bare.peakMiB - bare.startMiB));
        const SLinkTimings timings;
        report.Add("stopped console given up after", "ms", EBetter::kLower, "stalled-send time",
                   static_cast<double>(many.givenUpMs), static_cast<double>(timings.tickMs * timings.stalledSendTicks));
    }
    report.Print();
    return complete;
}

}  // namespace
}  // namespace ravelo::bench

int main(int argc, char** argv)
{
    using namespace ravelo::bench;
    SArguments arguments(argc, argv);
    int seconds = 20;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::max(1, std::atoi(argv[i + 1]));
    }
    bool complete = true;
    if (arguments.Runs("consoles"))
        complete = RunConsoles(arguments, seconds);
    if (!arguments.Runs("stalled"))
        return complete ? 0 : 1;
    std::printf(
        "ServerSendBudgetBench: %d competitors, %d readers of the results view, a 113 of 25 crossings every "
        "20 ms, %d of them per phase\n",
        ravelo::test::kViewCompetitors, kReaders, kCommits);
    CReport report("Readers of a view beside " + std::to_string(kStalled) +
                   " consoles that never read it, against the same run without them");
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
