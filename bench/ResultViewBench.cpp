// "lgView_Results" of module 5 on the benchmark's thread: the cost of one new passing (113 of
// module 4) on a race of 50, 200 and 800 competitors on a track of 3 timelines and 6 sections,
// with 1, 10 and 50 open results views (each its own parameter set, one client each), from the
// passing handed to the module to the view messages handed to the kernel; beside the baseline of
// the same passing on the same table without views (a lap-view client keeps it built).
// Counters: view messages and their bytes per passing.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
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

// Module 5 with a running race of n competitors in four classes and v results views.
struct SRace {
    SRace(int n, int v) : competitors(n)
    {
        manager.SetContainer(&container);
        manager.SetModuleId(CResultManager::kModuleId);
        manager.KernelSendMessage = [this](CMessage* m) {
            if (m->GetType() >= kViewAllRows && m->GetType() <= kViewRowsRemoved) {
                ++messages;
                bytes += m->GetLength();
            }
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
        for (int i = 0; i < v; ++i) {
            CTTBuffer body(64);
            body.WriteText("lgView_Results").Write(static_cast<uint32_t>(i + 1));
            CParameters parameters;
            parameters.SetUInt("UniqueID", kRaceRun);
            parameters.SetInt("SortType", i % 4);
            parameters.SetInt("Copy", i);
            parameters.Write(body);
            delete manager.HandleMessage(
                Incoming(kViewLayout, kClient, 9000 + static_cast<uint32_t>(i), 0x1234, &body).get());
        }
        if (v == 0) {
            CTTBuffer body(4);
            body.Write(kRaceRun);
            delete manager.HandleMessage(Incoming(RM_LAPVIEW_ALL_ROWS, kClient, 9000, 0x1234, &body).get());
        }
        std::vector<CBasePassing> first = {Flag()};
        for (int c = 1; c <= competitors; ++c)
            first.push_back(Crossing(c, kStart + c * kSecond / 10));
        Passings(PASSINGS, first);
        messages = 0;
        bytes = 0;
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
        const int c = 1 + static_cast<int>(step % static_cast<uint64_t>(competitors));
        const int64_t lap = 1 + static_cast<int64_t>(step / static_cast<uint64_t>(competitors));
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
    long messages = 0;
    long bytes = 0;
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

}  // namespace

BENCHMARK_MAIN();
