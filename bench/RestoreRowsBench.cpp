// The restore dialog's refresh: 2,000 restorable passings against 200,000 the data manager
// stored (every tenth restorable one among them), beside a std::unordered_set of the same
// (transponder, time of day) keys built and probed. Both find the same rows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "Libraries/SetupPage/RestoreDialog.h"
#include "framework/data/BasePassing.h"
#include "framework/kernel/ObjectVector.h"

namespace {

using ravelo::CBasePassing;

constexpr int kStored = 200'000;
constexpr int kCandidates = 2'000;
// Microseconds: 3,600 seconds, or one hour into the day. The last stored passing lies 199,999 *
// 10,000 us later, still on the same day.
constexpr int64_t kStart = 3'600'000'000LL;

struct SFixture {
    SFixture()
    {
        stored.reserve(kStored);
        for (int i = 0; i < kStored; ++i) {
            CBasePassing p(static_cast<uint32_t>(i + 1));
            // 500 transponders take turns, so the same one comes back every 500 * 10,000 us = 5 s.
            p.m_transponder = 1000 + static_cast<uint32_t>(i % 500);
            p.SetTime(kStart + int64_t{i} * 10'000);
            stored.push_back(p);
        }
        for (int i = 0; i < kCandidates; ++i) {
            auto* p = new CBasePassing(static_cast<uint32_t>(i + 1));
            // Every tenth one is a stored passing, the others lie a microsecond beside one.
            const CBasePassing& twin = stored[static_cast<size_t>(i) * 97];
            p->m_transponder = twin.m_transponder;
            // Stored times lie 10,000 us apart, so one more microsecond meets no other stored
            // passing. That leaves 200 candidates already stored and 1,800 to restore.
            p->SetTime(twin.m_timeOfDay + (i % 10 == 0 ? 0 : 1));
            candidates.Add(p);
        }
    }
    std::vector<CBasePassing> stored;
    ravelo::CObjectVector<CBasePassing> candidates;
};

SFixture& Fixture()
{
    // Built on the first call and shared by both benchmarks, which call it ahead of their timed
    // loops.
    static SFixture fixture;
    return fixture;
}

void BM_RestoreRefresh(benchmark::State& state)
{
    SFixture& f = Fixture();
    size_t rows = 0;
    for (auto _ : state) {
        // Reset in every iteration, because next hands out the stored passings one by one and
        // gives nullptr after the last. Without the reset, later iterations would compare against
        // nothing.
        size_t at = 0;
        auto next = [&]() -> const CBasePassing* { return at < f.stored.size() ? &f.stored[at++] : nullptr; };
        rows = ravelo::RestorableRows(f.candidates, next, 0).size();
        benchmark::DoNotOptimize(rows);
    }
    // Shown beside the time, so that a difference between the two benchmarks' row counts can be
    // seen; the fixture makes it 1,800.
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_RestoreRefresh)->Unit(benchmark::kMillisecond);

// The standard library has no hash for a pair, so the time's hash is mixed with the transponder.
struct SKeyHash {
    size_t operator()(const std::pair<uint32_t, int64_t>& k) const
    {
        return std::hash<int64_t>()(k.second) ^ (static_cast<size_t>(k.first) << 1);
    }
};

void BM_BaselineUnorderedSet(benchmark::State& state)
{
    SFixture& f = Fixture();
    size_t rows = 0;
    for (auto _ : state) {
        // Built anew in each iteration, so the baseline pays for filling the set as well as for
        // probing it.
        std::unordered_set<std::pair<uint32_t, int64_t>, SKeyHash> held;
        for (const CBasePassing& p : f.stored)
            if (p.m_timeOfDay > 0)
                held.emplace(p.GetTransponder(), p.m_timeOfDay);
        std::vector<CBasePassing*> out;
        for (int i = 0; i < f.candidates.GetCount(); ++i) {
            CBasePassing* p = f.candidates.GetAt(static_cast<unsigned>(i));
            if (p->m_timeOfDay > 0 && held.count({p->GetTransponder(), p->m_timeOfDay}) == 0)
                out.push_back(p);
        }
        rows = out.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_BaselineUnorderedSet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
