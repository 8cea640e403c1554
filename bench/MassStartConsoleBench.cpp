// A mass start with the real administration console linked, through the real RaveloServer: a race
// of 500 competitors, everyone's first crossing and first lap before, then the burst: two more
// laps of everyone, 1,000 crossings one a millisecond, each lap half a second faster than the one
// before and the later a competitor crosses the faster, so that the best laps turn over. Figures:
// the console's settling after the last crossing (its window thread's last 10 ms slice with more
// than 2 ms of CPU before a second of quiet), beside a bare client in this process that holds the
// race's results view in best-lap order, as the console does, without the console (its last
// update after the last crossing); module 5's CPU for the burst with the console, beside the same
// burst with neither (its passings relayed to the bare client's store alone) and with the bare
// view alone; the console's window-thread CPU for the burst. Each burst on a fresh server.
//
// A plain program: it prints its figures and fails when a round could not be set up.
//
//   MassStartConsoleBench [--rounds N]
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "tests/server/ViewReadersScenario.h"

namespace ravelo::bench {
namespace {

using namespace std::chrono_literals;

constexpr int kCompetitors = 500;
constexpr int kBurst = 1000;
constexpr int64_t kSecondUs = 1000000;

std::atomic<int64_t> g_lastCrossing{0};    // when the burst's last crossing was committed
std::atomic<int64_t> g_lastViewUpdate{0};  // the bare view's last update
std::atomic<int> g_viewRows{0};

// The bench's console: the race set-up, "before" (everyone's first crossing and first lap in one
// 113), "view" (the race's results view in best-lap order) and "next" (the burst's next crossing).
// Lives on its module's thread.
class CBurstModule : public test::RaceSetupModule, private CTTViewObserver {
protected:
    void Run(const std::string& line) override
    {
        if (RunSetupCommand(line) || (line == "timelines" && AddSimulatorTimelines()) ||
            (line == "competitors" && AddNumberedCompetitors(kCompetitors)) || (line == "green" && GiveGreenFlag()))
            return;
        if (line == "before" && RaceRun() != nullptr) {
            for (int lap = 0; lap <= 1; ++lap)
                for (int c = 1; c <= kCompetitors; ++c)
                    Crossing(c, lap);
            RaceRun()->Commit(0, 0);
        } else if (line == "view" && Race() != nullptr) {
            CParameters parameters;
            parameters.SetString("UniqueID", std::to_string(Race()->m_id));
            parameters.SetString("SortType", "1");
            AttachView(m_comm->GetView("lgView_Results", false, parameters, 0));
        } else if (line == "next" && RaceRun() != nullptr) {
            const int c = 1 + m_step % kCompetitors;
            Crossing(c, 2 + m_step / kCompetitors);
            ++m_step;
            RaceRun()->Commit(0, 0);
            g_lastCrossing = NowNs();
            return;
        }
        test::Note("done " + line);
    }

private:
    void Crossing(int c, int64_t lap)
    {
        CModifyPassing* p = RaceRun()->NewPassing();
        p->m_timelineId = kTimelineStartFinish;
        p->SetTime(test::kGreenFlagTime + c * 10000 + lap * 60 * kSecondUs - lap * (lap + 1) / 2 * kSecondUs / 2 -
                   lap * c * 500);
        p->m_transponder = test::kFirstTransponder - 1 + static_cast<uint32_t>(c);
        p->m_hits = 40;
        p->m_strength = 90;
    }
    void OnViewUpdate(int, CTTView& view) override
    {
        g_viewRows = static_cast<int>(view.GetRowCount());
        g_lastViewUpdate = NowNs();
    }

    int m_step = 0;
};

CBaseModule* MakeBurstModule() { return new CBurstModule(); }

// The schedstat of the server's thread named "module 5".
std::string ModuleFiveSchedstat(pid_t server)
{
    const std::string tasks = "/proc/" + std::to_string(server) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name == "module 5")
            return (task.path() / "schedstat").string();
    }
    return {};
}

struct SRound {
    bool ok = false;
    double settledMs = 0;     // the console's settling after the last crossing
    double bareMs = 0;        // the bare view's last update after it
    double moduleCpuMs = 0;   // module 5 for the burst
    double consoleCpuMs = 0;  // the console's window thread for the burst
};

// A fresh server with the race; the real console linked, or the bare view held, when asked for.
SRound RunRound(bool withConsole, bool bareView)
{
    SRound round;
    test::ServerEnvironment environment;
    test::ChildProgram server(environment, test::ServerProgram(), "server", {}, {{"RAVELO_DEBUG_LOG", ""}});
    test::SClientConsole bench(test::kCrossingModule, &MakeBurstModule);
    auto step = [&](const std::string& command) {
        bench.Command(command);
        return bench.Settled();
    };
    g_viewRows = 0;
    if (!server.Started() || !test::WaitUntil([&] { return test::CanConnect(environment.kernelPort); }, 20s) ||
        !test::SetUpRace(bench, environment.kernelPort) || !step("green") || !step("before") ||
        (bareView && (!step("view") || !test::WaitUntil([] { return g_viewRows.load() == kCompetitors; }, 60s)))) {
        std::fprintf(stderr, "the race was not set up\n");
        return round;
    }
    const std::string moduleFive = ModuleFiveSchedstat(server.Pid());
    std::unique_ptr<test::ChildProgram> console;
    std::string consoleStat;
    // Quiet: the console's window thread took no 10 ms slice of more than 2 ms for a second, or
    // without it, the bare view had no update for a second (a second passed without the view);
    // returns the last busy moment.
    auto quiet = [&](int64_t from) {
        std::optional<CBusySlices> slices;
        if (!consoleStat.empty())
            slices.emplace(consoleStat, NowNs(), SchedstatCpuNs(consoleStat), from);
        int64_t lastBusy = from;
        for (int64_t now = NowNs(); now - from < 120'000'000'000; now = NowNs()) {
            if (!slices) {
                if (bareView)
                    lastBusy = std::max(from, g_lastViewUpdate.load());
                if (now - lastBusy > 1'000'000'000)
                    break;
            } else if (slices->Sample(now)) {
                lastBusy = slices->LastBusy();
                if (now - lastBusy > 1'000'000'000)
                    break;
            }
            std::this_thread::sleep_for(1ms);
        }
        return lastBusy;
    };
    if (withConsole) {
        console = std::make_unique<test::ChildProgram>(
            environment, test::ConsoleProgram(), "console", std::vector<std::string>{"127.0.0.1"},
            std::map<std::string, std::string>{{"QT_QPA_PLATFORM", "offscreen"}, {"RAVELO_DEBUG_LOG", ""}});
        consoleStat = "/proc/" + std::to_string(console->Pid()) + "/schedstat";
        if (!console->Started() ||
            !test::WaitUntil([&] { return console->Out().find("Started the preset") != std::string::npos; }, 60s)) {
            std::fprintf(stderr, "the console did not start:\n%s%s", console->Out().c_str(), console->Err().c_str());
            return round;
        }
        quiet(NowNs());
    }
    const int64_t moduleBefore = SchedstatCpuNs(moduleFive);
    const int64_t consoleBefore = consoleStat.empty() ? 0 : SchedstatCpuNs(consoleStat);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBurst; ++i) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(i));
        bench.Command("next");
    }
    if (!bench.Settled())
        return round;
    const int64_t last = g_lastCrossing.load();
    const int64_t settled = quiet(last);
    if (!consoleStat.empty()) {
        round.settledMs = static_cast<double>(settled - last) / 1e6;
        round.consoleCpuMs = static_cast<double>(SchedstatCpuNs(consoleStat) - consoleBefore) / 1e6;
    }
    if (bareView)
        round.bareMs = static_cast<double>(std::max(last, g_lastViewUpdate.load()) - last) / 1e6;
    round.moduleCpuMs = static_cast<double>(SchedstatCpuNs(moduleFive) - moduleBefore) / 1e6;
    round.ok = moduleBefore >= 0 && (consoleStat.empty() || round.settledMs > 0);
    if (console != nullptr) {
        console->Signal(SIGTERM);
        console->WaitExit(20s);
    }
    server.Signal(SIGTERM);
    server.WaitExit(20s);
    return round;
}

}  // namespace
}  // namespace ravelo::bench

int main(int argc, char** argv)
{
    using namespace ravelo::bench;
    SArguments arguments(argc, argv);
    CReport report("A mass start of " + std::to_string(kBurst) + " crossings at 1 kHz on " +
                   std::to_string(kCompetitors) + " competitors with the administration console linked");
    bool complete = true;
    for (int round = 1; round <= arguments.rounds; ++round) {
        std::fprintf(stderr, "round %d\n", round);
        const SRound without = RunRound(false, false);
        const SRound with = RunRound(true, false);
        const SRound bare = RunRound(false, true);
        if (!without.ok || !with.ok || !bare.ok) {
            std::fprintf(stderr, "a round failed\n");
            complete = false;
            continue;
        }
        std::fprintf(stderr, "  console window thread CPU for the burst: %.0f ms\n", with.consoleCpuMs);
        report.Add("console settled after the last crossing", "ms", EBetter::kLower,
                   "a bare client's best-lap view after it", with.settledMs, bare.bareMs);
        report.Add("module 5 CPU for the burst, console linked", "ms", EBetter::kLower, "without the console",
                   with.moduleCpuMs, without.moduleCpuMs);
        report.Add("module 5 CPU for the burst, bare best-lap view", "ms", EBetter::kLower, "without the view",
                   bare.moduleCpuMs, without.moduleCpuMs);
    }
    report.Print();
    return complete ? 0 : 1;
}
