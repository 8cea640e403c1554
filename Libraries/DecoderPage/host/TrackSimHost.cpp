// RaveloTrackSim: races simulated competitors headless and prints every passing they produce.
//
//   RaveloTrackSim [--track oval|road|multiloop|FILE] [--competitors N] [--laps N]
//                  [--retire PERCENT] [--pitstops N] [--factor 0.25..4] [--seed N]
//                  [--photocells] [--fake-clock] [--seconds N]
//
// With --fake-clock the timers run on a clock that moves only from timer to timer, so a fixed
// seed prints the same passings every run. The race ends when every competitor has finished or
// retired, or after --seconds of race time.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Libraries/DecoderPage/TCompetitor.h"
#include "Libraries/DecoderPage/TSClock.h"
#include "Libraries/DecoderPage/TSCompetitor.h"
#include "Libraries/DecoderPage/TSCore.h"
#include "Libraries/DecoderPage/TSPassingSink.h"
#include "Libraries/DecoderPage/TSProfile.h"
#include "Libraries/DecoderPage/TrackSimulator.h"
#include "framework/data/ModifyPassing.h"
#include "platform/SteadyClock.h"

namespace ravelo {
namespace {

// Prints each passing as it is committed, into run 1.
class CPrintingSink : public CTSPassingSink {
public:
    std::optional<uint32_t> GetActiveRunId() const override { return 1; }
    CModifyPassing* NewPassing() override
    {
        m_pending.push_back(std::make_unique<CModifyPassing>());
        return m_pending.back().get();
    }
    void CommitPassings(uint32_t, uint32_t) override
    {
        for (const std::unique_ptr<CModifyPassing>& p : m_pending)
            std::printf("passing %lld %u %u 0x%04X %u %u\n", static_cast<long long>(p->m_timeOfDay), p->m_transponder,
                        p->m_decoderId, p->m_timelineId, p->m_hits, p->m_strength);
        m_pending.clear();
    }
    void RequestManualPassing() override { ++m_manualRequests; }

    uint64_t m_manualRequests = 0;

private:
    std::vector<std::unique_ptr<CModifyPassing>> m_pending;
};

struct SOptions {
    std::string track = "multiloop";
    int competitors = 10;
    int laps = 20;
    int retire = 0;
    int pitStops = 0;
    double factor = 1.0;
    std::optional<uint64_t> seed;
    bool photocells = false;
    bool fakeClock = false;
    double seconds = 0;  // 0: until the race is over
};

bool ParseOptions(int argc, char** argv, SOptions& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        auto number = [&](auto& into) {
            if (value == nullptr)
                return false;
            into = static_cast<std::remove_reference_t<decltype(into)>>(std::strtod(value, nullptr));
            ++i;
            return true;
        };
        bool ok = true;
        if (a == "--photocells")
            o.photocells = true;
        else if (a == "--fake-clock")
            o.fakeClock = true;
        else if (a == "--track" && value != nullptr)
            o.track = argv[++i];
        else if (a == "--competitors")
            ok = number(o.competitors);
        else if (a == "--laps")
            ok = number(o.laps);
        else if (a == "--retire")
            ok = number(o.retire);
        else if (a == "--pitstops")
            ok = number(o.pitStops);
        else if (a == "--factor")
            ok = number(o.factor);
        else if (a == "--seconds")
            ok = number(o.seconds);
        else if (a == "--seed" && value != nullptr)
            o.seed = std::strtoull(argv[++i], nullptr, 10);
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "RaveloTrackSim: unknown or incomplete option %s\n", a.c_str());
            return false;
        }
    }
    return true;
}

bool RaceOver(const CTSCore& core)
{
    if (!core.m_finished)
        return false;
    for (const std::unique_ptr<CTCompetitor>& c : core.m_competitors)
        if (c->m_state != CTCompetitor::kFinished && c->m_state != CTCompetitor::kRetired)
            return false;
    return true;
}

// Timers on the real clock: each falls due at its period; the thread sleeps in between.
void RunOnRealClock(CTrackSimulator& sim, CTSCore& core, double seconds)
{
    const int64_t start = platform::SteadyMicroseconds();
    int64_t nextTick = start + 100'000;
    int64_t nextFrame = start + sim.FramePeriod() * 1000;
    while (!RaceOver(core) && (seconds <= 0 || platform::SteadyMicroseconds() - start < seconds * 1e6)) {
        const int64_t due = std::min(nextTick, nextFrame);
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::max<int64_t>(0, due - platform::SteadyMicroseconds())));
        if (nextTick <= nextFrame) {
            sim.OnTimer(CTrackSimulator::kTimerPassings);
            nextTick += 100'000;
        } else {
            sim.OnTimer(CTrackSimulator::kTimerFrame);
            nextFrame += sim.FramePeriod() * 1000;
        }
    }
}

int Run(const SOptions& o)
{
    CPrintingSink sink;
    CTSMemoryProfile profile;
    const char* section = CTSCore::kSection;
    profile.WriteProfileInt(section, "CompetitorCount", o.competitors);
    profile.WriteProfileInt(section, "LapCount", o.laps);
    profile.WriteProfileInt(section, "RetirePercentage", o.retire);
    profile.WriteProfileInt(section, "PitStopCount", o.pitStops);
    profile.WriteProfileInt(section, "UsePhotoCells", o.photocells ? 1 : 0);
    const char* const builtIn[] = {"oval", "road", "multiloop"};
    int trackType = -1;
    for (int t = 0; t < 3; ++t)
        if (o.track == builtIn[t])
            trackType = t;
    profile.WriteProfileInt(section, "TrackType", trackType >= 0 ? trackType : 3);

    CTSFakeClock fakeClock;
    CTSPackageClock realClock;
    CTSClock& clock = o.fakeClock ? static_cast<CTSClock&>(fakeClock) : realClock;
    CTSCore core(sink, profile, clock);
    core.SetFixedSeed(o.seed);
    core.ExtractBuiltInTracks();
    if (trackType < 0)
        core.TrackFileName(3) = o.track;
    CTrackSimulator sim(core);
    sim.Open();
    if (core.m_mainPoints.empty()) {
        std::fprintf(stderr, "RaveloTrackSim: no track in %s\n", o.track.c_str());
        return 1;
    }
    while (sim.SpeedFactor() < o.factor && sim.SpeedFactor() < CTrackSimulator::kMaxSpeedFactor)
        sim.Faster();
    while (sim.SpeedFactor() > o.factor && sim.SpeedFactor() > CTrackSimulator::kMinSpeedFactor)
        sim.Slower();
    std::printf("race seed %llu track %s competitors %d laps %d factor %.2f\n",
                static_cast<unsigned long long>(core.m_seed), o.track.c_str(), core.m_competitorCount, core.m_lapCount,
                sim.SpeedFactor());
    core.StartRace();
    if (o.fakeClock) {
        const uint64_t limit = o.seconds > 0 ? static_cast<uint64_t>(o.seconds * 1e6) : 24ull * 3600 * 1'000'000;
        sim.RunOnFakeClock(fakeClock, limit, [&core] { return RaceOver(core); });
    } else {
        RunOnRealClock(sim, core, o.seconds);
    }
    // Records still waiting go out once their time has come, as the page's timer would send them.
    if (o.fakeClock && !core.m_delayedPassings.empty()) {
        fakeClock.Advance(1'000'000);
        core.SendDuePassings();
    }
    int position = 0;
    for (const CTCompetitor* c : core.m_standings) {
        const auto* k = static_cast<const CTSCompetitor*>(c);
        std::printf("standing %d %d laps %d time %lld state %d\n", ++position, k->m_number, k->m_laps,
                    static_cast<long long>(k->m_totalTime), k->m_state);
    }
    std::printf("sent %llu manual %llu\n", static_cast<unsigned long long>(core.m_sentCount),
                static_cast<unsigned long long>(sink.m_manualRequests));
    return 0;
}

}  // namespace
}  // namespace ravelo

int main(int argc, char** argv)
{
    ravelo::SOptions options;
    if (!ravelo::ParseOptions(argc, argv, options))
        return 2;
    return ravelo::Run(options);
}
