// What the real RaveloServer holds while a console's data store follows a run's passings: a race
// run on a fresh data folder takes N passings (113s of 100,000 through module 4), then the store
// of DataManagerClientProgram follows the run (112, each part asked for in turn) and holds every
// passing. Figures per N: the server's resident set once the passings are stored, once the store
// holds them all, and its peak; with --baseline <RaveloServer> the same for that program (a build
// of other code) in the same run, and the ratios. The KB a passing is the slope between the two
// smallest counts, which leaves out what a server holds for any run. --server measures another
// build in place of this tree's RaveloServer. With --results-view another client holds the run's
// results view on module 5 from once the passings are stored, as a console showing the race does,
// so that module 5 calculates the run in either program; the figures are then taken once the
// server's resident set has settled.
//
// A plain program: it prints its figures, and fails when a server did not start or the store did
// not get every part.
//
//   FollowedRunMemoryBench [--passings 200000,800000] [--baseline <RaveloServer>] [--server <RaveloServer>]
//                          [--rounds N] [--results-view]
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/data/BaseRun.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMMessages.h"
#include "server/DataManager.h"
#include "tests/server/ClientProgramSteps.h"
#include "tests/server/RecordHex.h"
#include "tests/support/HostileClients.h"

namespace ravelo::bench {
namespace {

using namespace std::chrono_literals;
using namespace ravelo::test;
using namespace ravelo::test::records;

constexpr uint32_t kBatch = 100000;
constexpr uint32_t kRing = 1;
constexpr uint32_t kCup = 0x80000001;
constexpr uint32_t kGroup = 0x80000002;
constexpr uint32_t kRaceRun = 0x40000001;

struct SFigures {
    bool ok = false;
    int64_t storedMiB = 0;     // the passings stored, nobody following
    int64_t followingMiB = 0;  // the store holds every passing
    int64_t peakMiB = 0;
    double followSeconds = 0;
};

std::string RunHex(uint32_t flags)
{
    CBaseRun run;
    run.m_id = kRaceRun;
    run.m_name = "Race";
    run.m_eventId = kGroup;
    run.m_flags = flags;
    return FormHex(run);
}

// Track, timeline, cup, group with one competitor and its started run, then the passings in 113s
// of kBatch, which the data manager puts in the run.
std::vector<std::string> RaceSteps(uint32_t passings)
{
    std::vector<std::string> steps = {
        Send("A", DATA_SUBSCRIBE, U32Hex(1) + U32Hex(CDataManager::kProtocol)),
        Wait("A", DATA_SUBSCRIBE),
        Send("A", TRACK_ADD, TrackHex("Ring")),
        Wait("A", TRACK_ADD),
        Send("A", TIMELINE_ADD, U32Hex(kRing) + TimelineHex(1, 0)),
        Wait("A", TIMELINE_ADD),
        Send("A", EVENT_ADD, EventHex(0, "Cup", 0, 0xFFFFFFFF, kRing)),
        Wait("A", EVENT_ADD),
        Send("A", EVENT_ADD, EventHex(0, "Group", 0, kCup, 0xFFFFFFFF)),
        Wait("A", EVENT_ADD),
        Send("A", EVENT_SUBSCRIBE, U32Hex(kGroup)),
        Wait("A", EVENT_SUBSCRIBE),
        Send("A", COMPETITOR_ADD, CompetitorsHex(kGroup, {Competitor("7", "R7", 501)})),
        Wait("A", COMPETITOR_ADD),
        Send("A", RUN_ADD, RunHex(CBaseRun::kDefaultFlags)),
        Wait("A", RUN_ADD),
        Send("A", RUN_MODIFY, RunHex(CBaseRun::kDefaultFlags | CBaseRun::kFlagActive)),
        Wait("A", RUN_MODIFY),
    };
    for (uint32_t sent = 0; sent < passings; sent += kBatch) {
        const uint32_t count = std::min(kBatch, passings - sent);
        steps.insert(steps.end(), {"A:passings:" + std::to_string(count) + ":" + std::to_string(100000 + sent),
                                   Wait("A", PASSINGS_ADDED)});
    }
    return steps;
}

// A client holding the race's results view on module 5 for the bench's length.
std::vector<std::string> ResultsViewSteps()
{
    CTTBuffer key(64);
    key.WriteText("lgView_Results").Write(uint32_t{1});
    CParameters parameters;
    parameters.SetUInt("UniqueID", kRaceRun);
    parameters.Write(key);
    std::vector<std::string> steps = {SendTo("A", 5, RM_VIEW_SUBSCRIBE, Hex(BytesOf(key))),
                                      Wait("A", RM_VIEW_SUBSCRIBE)};
    // Each hold lasts a minute.
    steps.insert(steps.end(), 30, "A:hold");
    return steps;
}

// Until the resident set has not moved by more than a MiB for 3 s (at most 5 minutes): module 5
// builds its table from the data manager's parts after the view asked for it.
int64_t SettledMiB(pid_t pid)
{
    int64_t last = ResidentMiB(pid);
    auto since = std::chrono::steady_clock::now();
    const auto deadline = since + 300s;
    while (std::chrono::steady_clock::now() < deadline && std::chrono::steady_clock::now() - since < 3s) {
        std::this_thread::sleep_for(100ms);
        const int64_t now = ResidentMiB(pid);
        if (std::abs(now - last) > 1) {
            last = now;
            since = std::chrono::steady_clock::now();
        }
    }
    return last;
}

// The server program on a fresh data folder; parts: how many 112 answers the program sends for
// the run (one for code that answers it whole).
SFigures Measure(const std::string& program, uint32_t passings, uint32_t parts, const std::string& name,
                 bool resultsView)
{
    SFigures figures;
    ClientProgramRunner runner;
    std::unique_ptr<ChildProgram> server;
    if (StartServerListening(runner.environment, server, name, {}, {}, program) != ServerStart::kListening ||
        !WaitUntil([&] { return CanConnect(runner.environment.kernelPort); }, 60s)) {
        std::fprintf(stderr, "%s did not listen: %s\n", program.c_str(), server->Err().c_str());
        return figures;
    }
    std::unique_ptr<ChildProgram> race = runner.StartClient(RaceSteps(passings), name + "-race");
    if (race->WaitExit(900s) != 0 || race->Out().find("DONE") == std::string::npos) {
        std::fprintf(stderr, "the passings were not stored: %s\n", race->Out().substr(0, 2000).c_str());
        return figures;
    }
    std::unique_ptr<ChildProgram> viewer;
    if (resultsView) {
        viewer = runner.StartClient(ResultsViewSteps(), name + "-view");
        if (!WaitUntil([&] { return viewer->Out().find("holding") != std::string::npos || !viewer->Running(); },
                       120s) ||
            !viewer->Running()) {
            std::fprintf(stderr, "the results view was not opened: %s\n", viewer->Out().substr(0, 2000).c_str());
            return figures;
        }
    }
    figures.storedMiB = resultsView ? SettledMiB(server->Pid()) : ResidentMiB(server->Pid());
    std::vector<std::string> follow = {"M:open", "M:observerun:40000001"};
    for (uint32_t i = 0; i < parts; ++i)
        follow.push_back("M:wait:112");
    const size_t last = follow.size() - 1;
    follow.push_back("A:hold");
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<ChildProgram> console = runner.StartClient(follow, name + "-console");
    const std::string done = "step " + std::to_string(last) + " ok\n";
    if (!WaitUntil([&] { return console->Out().find(done) != std::string::npos || !console->Running(); }, 900s) ||
        console->Out().find(done) == std::string::npos) {
        std::fprintf(stderr, "the console did not get every part: %s\n", console->Out().substr(0, 2000).c_str());
        return figures;
    }
    figures.followSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.followingMiB = resultsView ? SettledMiB(server->Pid()) : ResidentMiB(server->Pid());
    figures.peakMiB = PeakResidentMiB(server->Pid());
    (void)console->Signal(SIGTERM);
    (void)console->WaitExit(kProgramWait);
    if (viewer) {
        (void)viewer->Signal(SIGTERM);
        (void)viewer->WaitExit(kProgramWait);
    }
    (void)server->Signal(SIGTERM);
    figures.ok = server->WaitExit(120s) == 0;
    return figures;
}

std::vector<uint32_t> Counts(const char* list)
{
    std::vector<uint32_t> counts;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');)
        counts.push_back(static_cast<uint32_t>(std::stoul(item)));
    return counts;
}

}  // namespace
}  // namespace ravelo::bench

int main(int argc, char** argv)
{
    using namespace ravelo::bench;
    std::vector<uint32_t> counts = {200000, 800000};
    std::string baseline;
    std::string server = ravelo::test::ServerProgram();
    int rounds = 1;
    bool resultsView = false;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--results-view") == 0)
            resultsView = true;
        else if (hasValue && std::strcmp(argv[i], "--passings") == 0)
            counts = Counts(argv[++i]);
        else if (hasValue && std::strcmp(argv[i], "--baseline") == 0)
            baseline = argv[++i];
        else if (hasValue && std::strcmp(argv[i], "--server") == 0)
            server = argv[++i];
        else if (hasValue && std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::atoi(argv[++i]);
    }
    std::sort(counts.begin(), counts.end());
    // Per count and program: the figures of each round.
    std::map<std::pair<uint32_t, bool>, std::vector<SFigures>> all;
    bool ok = true;
    for (int round = 0; round < rounds; ++round) {
        for (uint32_t count : counts) {
            const uint32_t parts = (count + ravelo::kPassingsPerPart - 1) / ravelo::kPassingsPerPart;
            const std::string tag = std::to_string(round) + "-" + std::to_string(count);
            // The order alternates over the rounds.
            for (int k = 0; k < 2; ++k) {
                const bool isBaseline = (k == 0) == (round % 2 == 1);
                if (isBaseline && baseline.empty())
                    continue;
                SFigures figures = isBaseline ? Measure(baseline, count, 1, "baseline-" + tag, resultsView)
                                              : Measure(server, count, parts, "server-" + tag, resultsView);
                ok = ok && figures.ok;
                std::printf("%-8s %8u passings: stored %5lld MiB, followed %5lld MiB (peak %5lld), follow %.1f s\n",
                            isBaseline ? "baseline" : "server", count, static_cast<long long>(figures.storedMiB),
                            static_cast<long long>(figures.followingMiB), static_cast<long long>(figures.peakMiB),
                            figures.followSeconds);
                std::fflush(stdout);
                all[{count, isBaseline}].push_back(figures);
            }
        }
    }
    if (!ok) {
        std::fprintf(stderr, "a phase failed\n");
        return 1;
    }
    // Medians over the rounds.
    auto median = [&](uint32_t count, bool isBaseline, int64_t SFigures::*field) {
        std::vector<int64_t> values;
        for (const SFigures& f : all[{count, isBaseline}])
            values.push_back(f.*field);
        std::sort(values.begin(), values.end());
        return values.empty() ? int64_t{0} : values[values.size() / 2];
    };
    for (bool isBaseline : {false, true}) {
        if (isBaseline && baseline.empty())
            continue;
        for (uint32_t count : counts)
            std::printf("%-8s %8u passings: followed %5lld MiB (median)\n", isBaseline ? "baseline" : "server", count,
                        static_cast<long long>(median(count, isBaseline, &SFigures::followingMiB)));
        if (counts.size() >= 2) {
            const double slope = 1024.0 *
                                 static_cast<double>(median(counts[1], isBaseline, &SFigures::followingMiB) -
                                                     median(counts[0], isBaseline, &SFigures::followingMiB)) /
                                 static_cast<double>(counts[1] - counts[0]);
            std::printf("%-8s KB a passing followed: %.3f\n", isBaseline ? "baseline" : "server", slope);
        }
    }
    if (!baseline.empty()) {
        for (uint32_t count : counts) {
            const int64_t server = median(count, false, &SFigures::followingMiB);
            const int64_t base = median(count, true, &SFigures::followingMiB);
            std::printf("ratio server/baseline at %u passings: %.2f\n", count,
                        base > 0 ? static_cast<double>(server) / static_cast<double>(base) : 0.0);
        }
    }
    return 0;
}
