#pragma once
// The track simulator's race as the benchmarks run it: 200 competitors on the multiloop track at
// speed factor 4 on a fake clock, seed 42, a race too long to end within the benchmark.

#include <cstdint>

#include "Libraries/DecoderPage/TSClock.h"
#include "Libraries/DecoderPage/TSCore.h"
#include "Libraries/DecoderPage/TSPassingSink.h"
#include "Libraries/DecoderPage/TSProfile.h"
#include "Libraries/DecoderPage/TrackSimulatorModel.h"

namespace ravelo::bench {

inline constexpr int kSimCompetitors = 200;
inline constexpr uint64_t kSimRaceTime = 600'000'000;  // 10 minutes of the fake clock
inline constexpr uint64_t kSimTicks = kSimRaceTime / 100'000;

inline CTSMemoryProfile SimProfile(bool photocells)
{
    CTSMemoryProfile profile;
    profile.WriteProfileInt(CTSCore::kSection, "CompetitorCount", kSimCompetitors);
    profile.WriteProfileInt(CTSCore::kSection, "LapCount", 100000);
    profile.WriteProfileInt(CTSCore::kSection, "PitStopCount", 2000);
    profile.WriteProfileInt(CTSCore::kSection, "UsePhotoCells", photocells ? 1 : 0);
    profile.WriteProfileInt(CTSCore::kSection, "TrackType", 2);
    return profile;
}

// Opened and at factor 4; Start() puts the field on its way. Thread: the one that made it.
struct STrackSimRace {
    STrackSimRace(CTSPassingSink& sink, bool photocells) : profile(SimProfile(photocells)), core(sink, profile, clock)
    {
        core.SetFixedSeed(42);
        core.ExtractBuiltInTracks();
        sim.Open();
        while (sim.SpeedFactor() < CTrackSimulatorModel::kMaxSpeedFactor)
            sim.Faster();
    }
    void Start() { core.StartRace(); }

    CTSMemoryProfile profile;
    CTSFakeClock clock;
    CTSCore core;
    CTrackSimulatorModel sim{core};
};

}  // namespace ravelo::bench
