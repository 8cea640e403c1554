// Simulator track files: read, laid out, fitted, and raced on for a few seconds of a fake clock.
// A file the reader accepts must give a track the competitors can drive on without leaving
// their point lists.

#include "Libraries/DecoderPage/TSClock.h"
#include "Libraries/DecoderPage/TSCompetitor.h"
#include "Libraries/DecoderPage/TSCore.h"
#include "Libraries/DecoderPage/TSProfile.h"
#include "Libraries/DecoderPage/TrackFile.h"
#include "Libraries/DecoderPage/TrackSimulatorModel.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/TrackSimSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ravelo;
    ravelo::Expected<STrackFile> file = ReadTrackFile(data, size);
    if (!file)
        return 0;
    test::FakePassingSink sink;
    CTSMemoryProfile profile;
    profile.WriteProfileInt(CTSCore::kSection, "CompetitorCount", 3);
    profile.WriteProfileInt(CTSCore::kSection, "UsePhotoCells", 1);
    profile.WriteProfileInt(CTSCore::kSection, "PitStopCount", 50);
    CTSFakeClock clock;
    CTSCore core(sink, profile, clock);
    core.SetFixedSeed(1);
    core.ApplyTrack(*file);
    core.FitTrack(640, 480);
    core.SetupRace();
    core.StartRace();
    if (!core.m_competitors.empty())
        static_cast<CTSCompetitor&>(*core.m_competitors.front()).TeleportToPits();
    CTrackSimulatorModel sim(core);
    sim.Faster();
    sim.Faster();
    sim.RunOnFakeClock(clock, 3'000'000);
    // Without main points nobody moves, and the grid has no point to line up on.
    if (core.m_mainPoints.empty())
        return 0;
    for (const auto& c : core.m_competitors) {
        const size_t points = c->m_inPitLane ? core.m_pitPoints.size() : core.m_mainPoints.size();
        fuzz::Require(c->m_pointIndex >= -1 && (points == 0 || c->m_pointIndex < static_cast<int32_t>(points)),
                      "a competitor stays on its point list");
    }
    return 0;
}
