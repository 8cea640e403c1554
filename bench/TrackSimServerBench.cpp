// The track simulator feeding the real RaveloServer (modules 4 and 5) on the loopback from a
// console of this process: 200 competitors on the multiloop track at speed factor 4, photocells
// off, the passings through the simulator's result-manager sink into the active run. Each phase
// on a fresh server:
//   fast:    10 minutes of the fake clock (--fake-seconds), stepped on as soon as the previous
//            113's passings are relayed back (one 113 in flight): the most passings a second
//            the server takes that way;
//   real x4: the fake clock following the real one for --seconds (60): the rate a race at
//            factor 4 brings;
// each without a view (the baseline) and with ten views open on the race (the five results
// views, run info, at the line, lap times, lap chart, leader), the order alternating by round.
// Figures: passings a second relayed back, the delay from a 113 to the first view row showing
// its new lap (baseline: to its relay without views), the simulator's CPU per 100 ms tick on the
// console thread (baseline: the same race in process into a counting sink), the server's CPU per
// tick, and the relay beside module 4's disk sync (an append with fdatasync in the same folder).
// A plain program: it prints its figures.
//
//   TrackSimServerBench [--seconds N] [--fake-seconds N] [--rounds N] [--only fast|real]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Libraries/DecoderPage/TSPassingSink.h"
#include "Libraries/DecoderPage/TSResultManagerSink.h"
#include "bench/BenchSupport.h"
#include "bench/ServerBenchSupport.h"
#include "bench/TrackSimRace.h"
#include "framework/data/ModifyPassing.h"

namespace ravelo::bench {
namespace {

// Tells the module of every 113 just before it goes: its lap-counter crossings and its count.
class CStampingSink : public CTSPassingSink {
public:
    using FSending = std::function<void(int64_t, const std::vector<int>&, uint32_t)>;
    CStampingSink(CTSPassingSink& forward, int (*numberOf)(uint32_t), FSending sending)
        : m_forward(forward), m_numberOf(numberOf), m_sending(std::move(sending))
    {
    }

    std::optional<uint32_t> GetActiveRunId() const override { return m_forward.GetActiveRunId(); }
    CModifyPassing* NewPassing() override
    {
        CModifyPassing* passing = m_forward.NewPassing();
        if (passing != nullptr)
            m_pending.push_back(passing);
        return passing;
    }
    void CommitPassings(uint32_t context1, uint32_t context2) override
    {
        if (!m_pending.empty() && GetActiveRunId()) {
            std::vector<int> numbers;
            for (const CModifyPassing* p : m_pending)
                if (p->m_timelineId == kTimelineStartFinish && m_numberOf(p->m_transponder) != 0)
                    numbers.push_back(m_numberOf(p->m_transponder));
            m_sending(NowNs(), numbers, static_cast<uint32_t>(m_pending.size()));
        }
        m_pending.clear();
        m_forward.CommitPassings(context1, context2);
    }
    void RequestManualPassing() override {}

private:
    CTSPassingSink& m_forward;
    int (*m_numberOf)(uint32_t);
    FSending m_sending;
    std::vector<CModifyPassing*> m_pending;
};

// Races the simulator into the active run for the seconds of its clock given: "race fast
// <seconds>" (stepped on at each relay) or "race real <seconds>" (stepped by "timers" to the real
// time elapsed); notes "race done" once the race time is over and every passing sent is relayed.
class SimLatencyModule : public LatencyModule {
public:
    // Read by other threads once "race done" is noted.
    double m_simCpu = 0;      // seconds on this thread in the simulator's timers and the sends
    double m_wall = 0;        // seconds from the start to the last relay
    uint64_t m_raceTime = 0;  // microseconds of the fake clock raced

private:
    void Run(const std::string& line) override
    {
        if (line.rfind("race ", 0) == 0) {
            m_fast = line.rfind("race fast ", 0) == 0;
            m_sink = std::make_unique<CTSResultManagerSink>(*m_comm);
            m_stamping = std::make_unique<CStampingSink>(*m_sink, &LatencyModule::NumberOf,
                                                         [this](int64_t stamp, const std::vector<int>& numbers,
                                                                uint32_t count) { Sending(stamp, numbers, count); });
            m_sim = std::make_unique<STrackSimRace>(*m_stamping, false);
            const uint64_t duration = static_cast<uint64_t>(std::atof(line.c_str() + 10) * 1e6);
            m_clockStart = m_sim->clock.Now();
            m_end = m_clockStart + duration;
            m_sim->Start();
            m_start = NowNs();
            Advance(m_fast ? m_end : m_clockStart);
        } else if (line == "timers" && m_sim && !m_fast) {
            Advance(std::min(m_end, m_clockStart + static_cast<uint64_t>((NowNs() - m_start) / 1000)));
        } else {
            LatencyModule::Run(line);
        }
    }
    void OnRelayed() override
    {
        if (m_sim && m_fast && m_relayed.load() >= m_sent.load())
            Advance(m_end);
        else
            Finish();
    }
    // Timers as they fall due up to the fake time given; fast, only until a 113 is out.
    void Advance(uint64_t to)
    {
        if (m_done || to < m_sim->clock.Now())
            return;
        const double cpu = ThreadCpuSeconds();
        m_sim->sim.RunOnFakeClock(m_sim->clock, to - m_sim->clock.Now(),
                                  [this] { return m_fast && m_sent.load() > m_relayed.load(); });
        m_simCpu += ThreadCpuSeconds() - cpu;
        Finish();
    }
    void Finish()
    {
        if (m_done || !m_sim || m_sim->clock.Now() < m_end || m_relayed.load() < m_sent.load())
            return;
        m_done = true;
        m_wall = static_cast<double>(NowNs() - m_start) / 1e9;
        m_raceTime = m_end - m_clockStart;
        test::Note("race done");
    }

    std::unique_ptr<CTSResultManagerSink> m_sink;
    std::unique_ptr<CStampingSink> m_stamping;
    std::unique_ptr<STrackSimRace> m_sim;
    bool m_fast = true;
    bool m_done = false;
    uint64_t m_clockStart = 0;
    uint64_t m_end = 0;
    int64_t m_start = 0;
};

struct SPhase {
    bool ok = false;
    double perSecond = 0;  // passings relayed a second
    double simCpuPerTick = 0;
    double serverCpuPerTick = 0;
    SDelays delays;
    uint64_t passings = 0;
    std::vector<int64_t> sync;  // appends with fdatasync in the server's folder, after the race
};

SPhase RunPhase(bool fast, bool views, double seconds)
{
    SPhase phase;
    CServerRace race(&MakeModule<SimLatencyModule>);
    if (!race.Ready())
        return phase;
    if (views && !race.OpenViews(1))
        return phase;
    auto& module = static_cast<SimLatencyModule&>(race.Module());
    module.m_measuring = true;
    const double serverCpu = race.ServerCpuSeconds();
    race.Command((fast ? "race fast " : "race real ") + std::to_string(seconds));
    const auto timeout = std::chrono::seconds(fast ? 1800 : static_cast<int>(seconds) + 60);
    if (fast) {
        phase.ok = race.WaitFor([] { return test::TheJournal().Has("race done"); }, timeout);
    } else {
        const auto end = std::chrono::steady_clock::now() + timeout;
        auto next = std::chrono::steady_clock::now();
        while (!test::TheJournal().Has("race done") && std::chrono::steady_clock::now() < end) {
            next += 10ms;
            std::this_thread::sleep_until(next);
            race.Command("timers");
        }
        phase.ok = test::TheJournal().Has("race done");
    }
    if (!phase.ok) {
        std::fprintf(stderr, "the race did not end: %llu sent, %llu relayed\n",
                     static_cast<unsigned long long>(module.m_sent.load()),
                     static_cast<unsigned long long>(module.m_relayed.load()));
        return phase;
    }
    // The last rows may come after the relay.
    race.WaitFor([] { return false; }, 200ms);
    const double ticks = static_cast<double>(module.m_raceTime) / 100'000.0;
    phase.passings = module.m_relayed.load();
    phase.perSecond = module.m_wall > 0 ? static_cast<double>(phase.passings) / module.m_wall : 0;
    phase.simCpuPerTick = module.m_simCpu * 1e6 / ticks;
    phase.serverCpuPerTick = (race.ServerCpuSeconds() - serverCpu) * 1e6 / ticks;
    phase.delays = module.TakeDelays();
    phase.sync = AppendSyncDelays(race.Folder(), 100);
    std::fprintf(stderr, "  %s, %s: %llu passings in %.1f s, %zu crossings seen in a view, %llu unmatched\n",
                 fast ? "fast" : "real x4", views ? "10 views" : "no views",
                 static_cast<unsigned long long>(phase.passings), module.m_wall, phase.delays.view.size(),
                 static_cast<unsigned long long>(phase.delays.unmatched));
    return phase;
}

// Counts the passings and lets them go.
class CCountingSink : public CTSPassingSink {
public:
    std::optional<uint32_t> GetActiveRunId() const override { return 1; }
    CModifyPassing* NewPassing() override { return &m_passing; }
    void CommitPassings(uint32_t, uint32_t) override {}
    void RequestManualPassing() override {}

private:
    CModifyPassing m_passing;
};

// The simulator's CPU per tick in process, into a counting sink, microseconds.
double InProcessCpuPerTick()
{
    CCountingSink sink;
    STrackSimRace race(sink, false);
    race.Start();
    const double start = ThreadCpuSeconds();
    race.sim.RunOnFakeClock(race.clock, kSimRaceTime);
    return (ThreadCpuSeconds() - start) * 1e6 / static_cast<double>(kSimTicks);
}

// The figures of a mode ("fast", "real x4"): with ten views beside no view.
void AddPhaseFigures(CReport& report, const std::string& mode, const SPhase& views, const SPhase& bare)
{
    report.Add("passings/s in, " + mode + ", 10 views", "1/s", EBetter::kHigher, mode + ", no views", views.perSecond,
               bare.perSecond);
    report.Add("113 to view update p50, " + mode, "us", EBetter::kLower, "113 relay p50, " + mode + ", no views",
               P50(views.delays.view), P50(bare.delays.relay));
    report.Add("113 to view update p99, " + mode, "us", EBetter::kLower, "113 relay p99, " + mode + ", no views",
               P99(views.delays.view), P99(bare.delays.relay));
    report.Add("113 relay p50, " + mode + ", 10 views", "us", EBetter::kLower, "113 relay p50, " + mode + ", no views",
               P50(views.delays.relay), P50(bare.delays.relay));
    report.Add("server CPU/tick, " + mode + ", 10 views", "us", EBetter::kLower, mode + ", no views",
               views.serverCpuPerTick, bare.serverCpuPerTick);
    report.Add("113 relay p50, " + mode + ", no views", "us", EBetter::kLower, "append+fdatasync p50 (module 4)",
               P50(bare.delays.relay), P50(bare.sync));
}

}  // namespace
}  // namespace ravelo::bench

int main(int argc, char** argv)
{
    using namespace ravelo::bench;
    const SArguments arguments(argc, argv);
    double seconds = 60;
    double fakeSeconds = static_cast<double>(kSimRaceTime) / 1e6;
    bool rounds = false;
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--seconds")
            seconds = std::max(5.0, std::atof(argv[i + 1]));
        else if (name == "--fake-seconds")
            fakeSeconds = std::max(5.0, std::atof(argv[i + 1]));
        else if (name == "--rounds")
            rounds = true;
    }
    // One round unless asked: a fast phase runs for minutes on a loaded machine.
    const int roundCount = rounds ? arguments.rounds : 1;
    OwnNetwork();
    std::printf(
        "TrackSimServerBench: %d competitors, multiloop track, factor 4, photocells off; fast: %.0f s of the "
        "fake clock, real x4: %.0f s; %d round(s), the order of views and none alternating\n",
        kSimCompetitors, fakeSeconds, seconds, roundCount);
    // The first server of a run is the slowest (caches, the disk): a short race that counts for nothing.
    RunPhase(true, false, 10);
    CReport report("The track simulator into RaveloServer, 10 views beside none (CPU/tick: per 100 ms tick)");
    for (int round = 0; round < roundCount; ++round) {
        // Odd rounds run the views first.
        const auto pair = [&](bool fast, double time, SPhase& views, SPhase& bare) {
            if (round % 2 == 1)
                views = RunPhase(fast, true, time);
            bare = RunPhase(fast, false, time);
            if (round % 2 == 0)
                views = RunPhase(fast, true, time);
            return views.ok && bare.ok;
        };
        if (arguments.Runs("fast")) {
            const double inProcess = InProcessCpuPerTick();
            SPhase views, bare;
            if (!pair(true, fakeSeconds, views, bare))
                return 1;
            report.Add("sim CPU/tick, linked, fast", "us", EBetter::kLower, "sim CPU/tick, in process",
                       views.simCpuPerTick, inProcess);
            AddPhaseFigures(report, "fast", views, bare);
        }
        if (arguments.Runs("real")) {
            SPhase views, bare;
            if (!pair(false, seconds, views, bare))
                return 1;
            AddPhaseFigures(report, "real x4", views, bare);
        }
    }
    report.Print();
    return 0;
}
