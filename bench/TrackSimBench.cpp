// The track simulator's CPU per 100 ms timer period: 200 competitors on the multiloop track at
// speed factor 4 for 10 minutes of a fake clock (timer 1 and the 25 frames a second between),
// beside a baseline that walks 200 cursors over the same points at the same rate with plain
// arrays and counts the loop crossings. A plain program: it prints its figures.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <vector>

#include "Libraries/DecoderPage/TSClock.h"
#include "Libraries/DecoderPage/TSCompetitor.h"
#include "Libraries/DecoderPage/TSCore.h"
#include "Libraries/DecoderPage/TSPassingSink.h"
#include "Libraries/DecoderPage/TSProfile.h"
#include "Libraries/DecoderPage/TrackSimulatorModel.h"
#include "bench/TrackSimRace.h"
#include "framework/data/ModifyPassing.h"

namespace ravelo {
namespace {

constexpr int kCompetitors = bench::kSimCompetitors;
constexpr uint64_t kRaceTime = bench::kSimRaceTime;
constexpr uint64_t kTicks = bench::kSimTicks;

// Counts the passings and lets them go.
class CCountingSink : public CTSPassingSink {
public:
    std::optional<uint32_t> GetActiveRunId() const override { return 1; }
    CModifyPassing* NewPassing() override { return &m_passing; }
    void CommitPassings(uint32_t, uint32_t) override { ++m_count; }
    void RequestManualPassing() override {}
    uint64_t m_count = 0;

private:
    CModifyPassing m_passing;
};

double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

struct SFigures {
    double cpu = 0;
    uint64_t passings = 0;
};

SFigures RunSimulator()
{
    CCountingSink sink;
    bench::STrackSimRace race(sink, true);
    race.Start();
    const double start = CpuSeconds();
    race.sim.RunOnFakeClock(race.clock, kRaceTime);
    return {CpuSeconds() - start, sink.m_count};
}

// The same walk with arrays: each competitor at its level's speed over the points' speeds,
// moved as often as the simulator moves it (every tick and every frame).
SFigures RunBaseline()
{
    CCountingSink sink;
    CTSMemoryProfile profile;
    CTSFakeClock clock;
    CTSCore core(sink, profile, clock);
    core.ExtractBuiltInTracks();
    if (!core.LoadTrack(core.TrackFileName(2)))
        return {};
    core.RebuildActiveLoops();
    const size_t n = core.m_mainPoints.size();
    std::vector<int> speedOfPoint(n);
    for (size_t i = 0; i < n; ++i)
        speedOfPoint[i] = core.m_mainPoints[i]->m_speed;
    std::vector<char> loopAt(n, 0);
    for (const CLoop* loop : core.m_activeLoops)
        if (loop->IsOnMainTrack())
            loopAt[static_cast<size_t>(loop->m_pointIndex)] = 1;
    struct SCursor {
        size_t index;
        double distance;
        int level;
    };
    std::vector<SCursor> cursors;
    for (int c = 0; c < kCompetitors; ++c)
        cursors.push_back({static_cast<size_t>(c * 4) % n, 0.0, 1 + c % 10});
    const double timeScale = 250'000;
    uint64_t crossings = 0;
    auto moveAll = [&](double dt) {
        for (SCursor& k : cursors) {
            k.distance += dt * (speedOfPoint[k.index] + 10.0 * k.level) / timeScale;
            while (k.distance > 10) {
                k.index = (k.index + 1) % n;
                k.distance -= 10;
                crossings += static_cast<uint64_t>(loopAt[k.index]);
            }
        }
    };
    const double start = CpuSeconds();
    // Timer 1 every 100 ms and 25 frames a second: 3.5 moves per 100 ms.
    uint64_t nextTick = 100'000, nextFrame = 40'000;
    uint64_t last = 0;
    while (std::min(nextTick, nextFrame) <= kRaceTime) {
        const uint64_t now = std::min(nextTick, nextFrame);
        moveAll(static_cast<double>(now - last));
        last = now;
        if (nextTick <= nextFrame)
            nextTick += 100'000;
        else
            nextFrame += 40'000;
    }
    return {CpuSeconds() - start, crossings};
}

}  // namespace
}  // namespace ravelo

int main()
{
    using namespace ravelo;
    const SFigures baseline = RunBaseline();
    const SFigures simulator = RunSimulator();
    std::printf("TrackSimBench: %d competitors, multiloop track, factor 4, %llu ticks of 100 ms (10 min fake clock)\n",
                kCompetitors, static_cast<unsigned long long>(kTicks));
    std::printf("  simulator: %.2f us CPU per 100 ms tick, %llu passings (%.1f per race second)\n",
                simulator.cpu * 1e6 / kTicks, static_cast<unsigned long long>(simulator.passings),
                simulator.passings / (kRaceTime / 1e6));
    std::printf("  baseline:  %.2f us CPU per 100 ms tick, %llu loop crossings\n", baseline.cpu * 1e6 / kTicks,
                static_cast<unsigned long long>(baseline.passings));
    std::printf("  ratio:     %.1f\n", baseline.cpu > 0 ? simulator.cpu / baseline.cpu : 0.0);
    return 0;
}
