// "lgView_Results" of module 5 on the benchmark's thread: the cost of one new passing (113 of
// module 4) on a race of 50, 200 and 800 competitors on a track of 3 timelines and 6 sections,
// with 1, 10 and 50 open results views (each its own parameter set, one client each), from the
// passing handed to the module to the view messages handed to the kernel; beside the baseline of
// the same passing on the same table without views (a lap-view client keeps it built).
// Counters: view messages and their bytes per passing.
// BM_MassStartBurst: a mass start's burst of 1,000 passings at 1 kHz with and without the
// administration console's seven results views (and six, the best-lap order's left out); module
// 5's CPU, the last relay to a plain client after the last passing, and the rows each view sends a
// passing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SyntheticDataSet.h"
#include "bench/ResultBenchSupport.h"
#include "bench/ResultManagerMessages.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/DataMessages.h"
#include "framework/data/TrackDefinition.h"
#include "framework/kernel/ModuleContainer.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMMessages.h"
#include "server/results/ResultManager.h"
#include "server/views/BaseView.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace ravelo;
using namespace ravelo::test;
using ravelo::bench::Incoming;
using ravelo::bench::JoinDataManager;
using ravelo::bench::kClient;
using ravelo::bench::kDataComputer;
using ravelo::bench::kDataKernel;
using ravelo::bench::kRaceEvent;
using ravelo::bench::kRaceRun;
using ravelo::bench::kRaceTrack;
using ravelo::bench::kSecond;
using ravelo::bench::MakeActiveRace;
using ravelo::bench::SendRaceTrack;

constexpr int64_t kStart = 3600 * kSecond;
constexpr int64_t kLapTime = 90 * kSecond;

// v results views, each its own parameter set.
std::vector<CParameters> DistinctViews(int v)
{
    std::vector<CParameters> views;
    for (int i = 0; i < v; ++i) {
        CParameters parameters;
        parameters.SetUInt("UniqueID", kRaceRun);
        parameters.SetInt("SortType", i % 4);
        parameters.SetInt("Copy", i);
        views.push_back(parameters);
    }
    return views;
}

// Module 5 with a running race of n competitors in four classes and the results views given.
struct SRace {
    SRace(int n, int v) : SRace(n, DistinctViews(v)) {}
    // Without first crossings the race waits at its green flag: the first passings are everyone's
    // start.
    SRace(int n, const std::vector<CParameters>& views, bool crossed = true)
        : competitors(n), firstLap(crossed ? 1 : 0), viewRows(views.size(), 0)
    {
        manager.SetContainer(&container);
        manager.SetModuleId(CResultManager::kModuleId);
        manager.KernelSendMessage = [this](CMessage* m) {
            if (m->GetType() >= kViewAllRows && m->GetType() <= kViewRowsRemoved) {
                ++messages;
                bytes += m->GetLength();
                CountRows(*m);
            }
            if (m->GetDestKernel() == relayKernel)
                lastRelay = std::chrono::steady_clock::now();
            delete m;
            return true;
        };
        manager.KernelSendRequest = [this](CMessage* request) -> CMessage* {
            std::unique_ptr<CMessage> owned(request);
            owned->Rewind();
            uint32_t id = 0;
            owned->Read(id);
            auto* reply = new CMessage(owned->GetType(), *owned);
            reply->Write(id);
            const bool run = owned->GetType() == RUN_SUBSCRIBE && id == kRaceRun;
            reply->Write(static_cast<uint32_t>(run ? competitors : 0));
            for (int c = 1; run && c <= competitors; ++c) {
                CBaseCompetitor competitor;
                competitor.m_id = static_cast<uint32_t>(c);
                competitor.m_number = std::to_string(c);
                competitor.m_class = "Class " + std::to_string(c % 4);
                competitor.m_lastName = "Driver " + std::to_string(c);
                competitor.m_transponders = {1000u + static_cast<uint32_t>(c)};
                competitor.Serialize(*reply, false);
            }
            reply->Write(uint32_t{0});
            return reply;
        };
        JoinDataManager(manager, kDataKernel, kDataComputer, 0, 0, 0);
        CBaseRun race;
        MakeActiveRace(race, kRaceRun, kRaceEvent);
        SendRaceTrack(kRaceTrack, kRaceEvent, race, [this](uint16_t type, auto fill) { Deliver(type, fill); });
        // The views (or, for the baseline, a lap-view client) build the table; module 4 answers
        // its passing request with the green flag and everyone's first crossing.
        for (size_t i = 0; i < views.size(); ++i) {
            CTTBuffer body(64);
            body.WriteText("lgView_Results").Write(static_cast<uint32_t>(i + 1));
            views[i].Write(body);
            delete manager.HandleMessage(
                Incoming(kViewLayout, kClient, 9000 + static_cast<uint32_t>(i), 0x1234, &body).get());
        }
        if (views.empty()) {
            CTTBuffer body(4);
            body.Write(kRaceRun);
            delete manager.HandleMessage(Incoming(RM_LAPVIEW_ALL_ROWS, kClient, 9000, 0x1234, &body).get());
        }
        std::vector<CBasePassing> first = {Flag()};
        for (int c = 1; crossed && c <= competitors; ++c)
            first.push_back(Crossing(c, kStart + c * kSecond / 10));
        Passings(PASSINGS, first);
        messages = 0;
        bytes = 0;
        std::fill(viewRows.begin(), viewRows.end(), 0);
    }

    // The rows of an update, by the view (its client's kernel) it went to.
    void CountRows(CMessage& m)
    {
        const uint32_t view = m.GetDestKernel() - 9000;
        if (view >= viewRows.size())
            return;
        m.Rewind();
        uint32_t key = 0;
        uint32_t texts = 0;
        m.Read(key).Read(texts);
        std::string text;
        for (uint32_t i = 0; i < texts; ++i)
            m.Read(key).ReadText(text).ReadText(text);
        uint32_t rows = 0;
        m.Read(rows);
        viewRows[view] += rows;
    }

    template <class F>
    void Deliver(uint16_t type, F fill)
    {
        CTTBuffer body(256);
        fill(body);
        Deliver(type, body);
    }
    void Deliver(uint16_t type, const CTTBuffer& body)
    {
        delete manager.HandleMessage(Incoming(type, 4, kDataKernel, kDataComputer, &body).get());
    }
    CBasePassing Flag()
    {
        CBasePassing green(nextId++);
        green.m_bits = 16;
        green.m_calculatedBits = 1;
        green.m_timelineId = kTimelineStartFinish;
        green.SetTime(kStart);
        return green;
    }
    CBasePassing Crossing(int competitor, int64_t time)
    {
        CBasePassing p(nextId++);
        p.m_timelineId = kTimelineStartFinish;
        p.SetTime(time);
        p.m_transponder = 1000u + static_cast<uint32_t>(competitor);
        p.m_competitorId = static_cast<uint32_t>(competitor);
        p.m_hits = 40;
        p.m_strength = 90;
        return p;
    }
    void Passings(uint16_t type, const std::vector<CBasePassing>& passings)
    {
        Deliver(type, [&](CTTBuffer& b) {
            b.Write(kRaceRun).Write(static_cast<uint32_t>(passings.size()));
            for (CBasePassing p : passings)
                p.Serialize(b, false);
        });
    }
    // The next crossing of the line: competitors in turn, a lap of 90 s each, in time order (a
    // passing out of order would make the table recalculate at its next timer step instead).
    void NextPassing()
    {
        if (!burst.empty()) {
            Passings(PASSINGS_ADDED, {burst[step++ % burst.size()]});
            return;
        }
        const int c = 1 + static_cast<int>(step % static_cast<uint64_t>(competitors));
        const int64_t lap = firstLap + static_cast<int64_t>(step / static_cast<uint64_t>(competitors));
        Passings(PASSINGS_ADDED, {Crossing(c, kStart + c * kSecond / 10 + lap * kLapTime)});
        ++step;
    }

    TestEnvironment environment{CPackage::kProgramServer};
    TempFolder shared{"bench-result-view"};
    CResultManager manager{shared.Path()};
    CModuleContainer container{CResultManager::kModuleId, 77, kTestComputer, nullptr, nullptr};
    int competitors;
    uint32_t nextId = 1;
    uint64_t step = 0;
    std::vector<CBasePassing> burst;  // when set, the passings NextPassing hands in turn
    int64_t firstLap = 1;
    long messages = 0;
    long bytes = 0;
    uint32_t relayKernel = 0;                         // the plain client's
    std::chrono::steady_clock::time_point lastRelay;  // the last message to it
    std::vector<long> viewRows;                       // rows added, changed or removed, by view
};

void BM_PassingToResultViews(benchmark::State& state)
{
    SRace race(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
        race.NextPassing();
    const double n = static_cast<double>(state.iterations());
    state.counters["messages"] = static_cast<double>(race.messages) / n;
    state.counters["bytes"] = static_cast<double>(race.bytes) / n;
}
// Views 0: the baseline, the table alone.
BENCHMARK(BM_PassingToResultViews)
    ->ArgsProduct({{50, 200, 800}, {0, 1, 10, 50}})
    ->ArgNames({"competitors", "views"})
    ->Unit(benchmark::kMicrosecond);

// The seven results views the administration console opens on the active race as it links (its
// timing page's results, lap view and charts, the app feed's and the other feeds' views), with
// their parameters as module 5 receives them.
std::vector<CParameters> ConsoleViews()
{
    auto view = [](std::initializer_list<std::pair<const char*, const char*>> entries) {
        CParameters parameters;
        parameters.SetUInt("UniqueID", kRaceRun);
        for (const auto& [key, value] : entries)
            parameters.SetString(key, value);
        return parameters;
    };
    return {
        view({}),
        view({{"SortType", "1"}}),
        view({{"DiffGapDecimals", "1"}, {"SortType", "0"}}),
        view({{"DoNotShowDoublePositions", "1"}}),
        view({{"DoNotShowDoublePositions", "1"}, {"UseFullTransponderNumber", "1"}, {"UseStandardizedLocale", "1"}}),
        view({{"EventID", "2147483697"}, {"TrackID", "49"}, {"UseStandardizedLocale", "1"}}),
        view({{"EventID", "2147483697"}, {"SortType", "2"}, {"TrackID", "49"}, {"UseStandardizedLocale", "1"}}),
    };
}

int64_t ThreadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// A mass start on a race of 500 competitors: 1,000 passings handed to module 5 one a millisecond
// (or as soon as it is free again), the module's timer step every 200 ms between them; everyone's
// first crossing and first lap came before, 10 ms apart; the burst is two more laps of everyone,
// each lap half a second faster than the one before and the later a competitor crosses the
// faster, so the race order keeps and the best laps turn over. A plain client follows the run's
// lap view. Console 0: that client alone, the baseline; console 1: with it the console's results
// views; console 2: those but the one in best-lap order, whose rows nearly all move on a passing.
// Counters: module 5's CPU for the burst, the last relay to the plain client after the last
// passing, and the rows each view sent a passing.
void BM_MassStartBurst(benchmark::State& state)
{
    constexpr int kCompetitors = 500;
    constexpr int kPassings = 1000;
    constexpr uint32_t kPlainKernel = 8999;
    constexpr uint32_t kLapViewKernel = 9000;
    std::vector<CParameters> views = state.range(0) != 0 ? ConsoleViews() : std::vector<CParameters>();
    if (state.range(0) == 2)
        views.erase(views.begin() + 1);
    double cpu = 0, lastRelay = 0;
    std::vector<long> rows(views.size(), 0);
    for (auto _ : state) {
        state.PauseTiming();
        // Without views the race has its lap-view client already (SRace).
        SRace race(kCompetitors, views, false);
        race.relayKernel = kLapViewKernel;
        if (!views.empty()) {
            CTTBuffer body(4);
            body.Write(kRaceRun);
            delete race.manager.HandleMessage(
                Incoming(RM_LAPVIEW_ALL_ROWS, kClient, kPlainKernel, 0x1234, &body).get());
            race.relayKernel = kPlainKernel;
        }
        auto crossing = [&](int c, int lap) {
            return race.Crossing(
                c, kStart + c * 10000 + lap * 60 * kSecond - lap * (lap + 1) / 2 * kSecond / 2 - lap * c * 500);
        };
        std::vector<CBasePassing> before;
        for (int lap = 0; lap <= 1; ++lap)
            for (int c = 1; c <= kCompetitors; ++c)
                before.push_back(crossing(c, lap));
        race.Passings(PASSINGS_ADDED, before);
        race.manager.OnTimer();
        for (int lap = 2; lap <= 3; ++lap)
            for (int c = 1; c <= kCompetitors; ++c)
                race.burst.push_back(crossing(c, lap));
        std::fill(race.viewRows.begin(), race.viewRows.end(), 0);
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        auto nextTimer = start + std::chrono::milliseconds(CResultManager::kTimerPeriodMs);
        const int64_t cpuStart = ThreadCpuNs();
        for (int i = 0; i < kPassings; ++i) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(i));
            if (std::chrono::steady_clock::now() >= nextTimer) {
                race.manager.OnTimer();
                nextTimer += std::chrono::milliseconds(CResultManager::kTimerPeriodMs);
            }
            race.NextPassing();
        }
        cpu += static_cast<double>(ThreadCpuNs() - cpuStart) / 1e6;
        lastRelay += std::chrono::duration<double, std::milli>(race.lastRelay -
                                                               (start + std::chrono::milliseconds(kPassings - 1)))
                         .count();
        for (size_t v = 0; v < views.size(); ++v)
            rows[v] += race.viewRows[v];
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = cpu / n;
    state.counters["last_relay_ms"] = lastRelay / n;
    for (size_t v = 0; v < views.size(); ++v)
        state.counters["rows_" + std::to_string(v)] = static_cast<double>(rows[v]) / n / kPassings;
}
BENCHMARK(BM_MassStartBurst)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgNames({"console"})
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
