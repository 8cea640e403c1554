/*
 * Drives a simulated race in three stages: settings are read at construction, SetupRace draws a
 * field from the seeded generator, and StartRace sets it racing. SetupRace needs m_mainPoints
 * filled, because grid slots and retirement points are computed from its size. During the race,
 * crossings enter through GeneratePassing and leave through SendPassing, either at once or by way
 * of m_delayedPassings, which SendDuePassings has to be called repeatedly to empty. All random
 * choices share one generator, so the order of the draws is part of what a fixed seed reproduces.
 */
#include "Libraries/DecoderPage/TSCore.h"

#include <algorithm>

#include "Libraries/DecoderPage/BuiltInTracks.h"
#include "Libraries/DecoderPage/TSClock.h"
#include "Libraries/DecoderPage/TSCompetitor.h"
#include "Libraries/DecoderPage/TSPassingSink.h"
#include "Libraries/DecoderPage/TSProfile.h"
#include "framework/data/ModifyPassing.h"
#include "framework/kernel/FileHelpers.h"

namespace ravelo {

CTSCore::CTSCore(CTSPassingSink& sink, CTSProfile& profile, CTSClock& clock)
    : m_sink(sink), m_profile(profile), m_clock(clock)
{
    LoadSettings();
}

// m_standings holds bare pointers to the objects m_competitors owns, so it is emptied first. The
// files go last, through the names ExtractBuiltInTracks collected.
CTSCore::~CTSCore()
{
    SaveSettings();
    m_delayedPassings.clear();
    m_standings.clear();
    m_competitors.clear();
    for (const std::string& file : m_writtenFiles)
        DeleteFileUtf8(file);
}

void CTSCore::LoadSettings()
{
    // Stored values are clamped to the ranges the settings dialog allows: a retire percentage
    // above 100 would never let the retirement passes end, a negative pit stop count divides by
    // zero.
    m_competitorCount = std::max(1, m_profile.GetProfileInt(kSection, "CompetitorCount", 10));
    m_lapCount = std::max(1, m_profile.GetProfileInt(kSection, "LapCount", 100));
    m_retirePercentage = std::clamp(m_profile.GetProfileInt(kSection, "RetirePercentage", 0), 0, 100);
    // The upper limit is the lap count, so LapCount has to be read and clamped before this line.
    m_pitStopCount = std::clamp(m_profile.GetProfileInt(kSection, "PitStopCount", 0), 0, m_lapCount);
    m_usePhotoCells = m_profile.GetProfileInt(kSection, "UsePhotoCells", 0) != 0 ? 1 : 0;
    m_trackType = m_profile.GetProfileInt(kSection, "TrackType", 2);
    // Only negative types fall back to 2; types of 3 and more stay, as TrackFileName looks them up
    // in its map.
    if (m_trackType < 0)
        m_trackType = 2;
}

void CTSCore::SaveSettings()
{
    m_profile.WriteProfileInt(kSection, "CompetitorCount", m_competitorCount);
    m_profile.WriteProfileInt(kSection, "LapCount", m_lapCount);
    m_profile.WriteProfileInt(kSection, "RetirePercentage", m_retirePercentage);
    m_profile.WriteProfileInt(kSection, "PitStopCount", m_pitStopCount);
    m_profile.WriteProfileInt(kSection, "UsePhotoCells", m_usePhotoCells);
    m_profile.WriteProfileInt(kSection, "TrackType", m_trackType);
}

uint64_t CTSCore::Now() { return m_clock.Now(); }

// Each call uses up exactly one draw. The quotient r covers 0 to 1 with both ends included, so
// range itself can come back. With r = 0.25, Random(30, false) gives 15 - 30 = -15.
double CTSCore::Random(double range, bool nonNegative)
{
    const double r = m_random.Next() / static_cast<double>(CTSRandom::kMax);
    return nonNegative ? r * range : 2 * r * range - range;
}

void CTSCore::SetupRace()
{
    if (m_fixedSeed) {
        m_seed = *m_fixedSeed;
    } else {
        const uint32_t a = m_clock.TickCount();
        const uint32_t b = m_clock.TickCount();
        // The product wraps to 32 bits; m_seed keeps the result, so the seed of a race can be read
        // afterwards.
        m_seed = static_cast<uint32_t>(a * b);
    }
    // The generator takes the low 32 bits only, so fixed seeds that differ just above them give
    // the same sequence.
    m_random.Seed(static_cast<uint32_t>(m_seed));
    m_standings.clear();
    m_competitors.clear();
    const int32_t mainCount = static_cast<int32_t>(m_mainPoints.size());
    for (int32_t n = 1; n <= m_competitorCount; ++n) {
        auto competitor = std::make_unique<CTSCompetitor>();
        competitor->Setup(this, n, std::to_string(n));
        // Slots lie four points apart, counted back from the end of the main track: with 400
        // points, competitor 1 gets 396 and competitor 2 gets 392. ChooseRetirements replaces
        // these when the track has a start point.
        competitor->m_pointIndex = mainCount - 4 * n;
        competitor->m_speedLevel = static_cast<int32_t>(Random(10, true)) + 1;
        const int32_t stint = m_lapCount / (m_pitStopCount + 1);
        // With stops, the jitter is up to 30 percent of a stint either way: 100 laps and 1 stop
        // give a stint of 50, jitter of -15 to 15 and a value of 36 to 66. Without stops the stint
        // is the whole race, and the value of 101 to 106 lies beyond its last lap.
        const int32_t jitter = m_pitStopCount != 0 ? static_cast<int32_t>(Random(30, false) * (stint / 100.0))
                                                   : static_cast<int32_t>(Random(5, true));
        competitor->m_lapsToPitStop = stint + 1 + jitter;
        competitor->m_state = CTCompetitor::kOnGrid;
        m_standings.push_back(competitor.get());
        m_competitors.push_back(std::move(competitor));
    }
    ChooseRetirements();
}

// Draws whole passes over the field until one picks exactly the wanted number, which is the
// percentage rounded to the nearest competitor: 12 at 20 percent is 2.4, so 2, and 12 at 30
// percent is 3.6, so 4.
void CTSCore::ChooseRetirements()
{
    const int32_t wanted = static_cast<int32_t>(m_competitorCount / 100.0 * m_retirePercentage + 0.5);
    const uint32_t mainCount = static_cast<uint32_t>(m_mainPoints.size());
    int32_t chosen = 0;
    do {
        chosen = 0;
        for (const std::unique_ptr<CTCompetitor>& base : m_competitors) {
            auto& c = static_cast<CTSCompetitor&>(*base);
            if (m_startPoint != nullptr) {
                // Adding mainCount before the modulo lets slots behind the start point wrap to the
                // end of the track: start 2, 400 points and competitor 1 give 398.
                const uint32_t slot =
                    static_cast<uint32_t>(m_startPoint->m_index) + mainCount - 4u * static_cast<uint32_t>(c.m_number);
                c.m_pointIndex = static_cast<int32_t>(slot % mainCount);
            }
            // Clears what an earlier pass picked; -1 marks a competitor with no retirement.
            c.m_retireLap = -1;
            c.m_retirePoint = 0;
            // The draw stands first, so it is made even when the quota is full. The quota test
            // keeps a pass from overshooting, so only a pass that fell short is repeated.
            if (Random(100, true) < m_retirePercentage && chosen < wanted) {
                c.m_retireLap = static_cast<int32_t>(Random(m_lapCount, true));
                c.m_retirePoint = static_cast<int32_t>(Random(mainCount, true));
                ++chosen;
            }
        }
    } while (chosen != wanted);
}

// Lap 1 is timed from here, so all competitors get the same now as their last crossing. Without a
// placed pit-out loop, the pit boxes are based on the last pit point.
void CTSCore::StartRace()
{
    const uint64_t now = Now();
    for (const std::unique_ptr<CTCompetitor>& base : m_competitors) {
        auto& c = static_cast<CTSCompetitor&>(*base);
        c.m_state = CTCompetitor::kRacing;
        c.m_lastCrossing = now;
        c.m_passedLine = false;
    }
    RebuildActiveLoops();
    m_pitBoxBase = m_pitOutLoop.IsPlaced() ? m_pitOutLoop.m_pointIndex : static_cast<int32_t>(m_pitPoints.size()) - 1;
    m_running = 1;
}

void CTSCore::Reset()
{
    if (!m_running)
        return;
    m_running = 0;
    m_finished = 0;
    m_paused = 0;
    SetupRace();
}

uint32_t CTSCore::TimelineCode(int32_t loopNumber)
{
    switch (loopNumber) {
    case 1:
        return 0x0101;
    case 2:
        return 0x0401;
    case 3:
    case 4:
    case 5:
        return 0x0A01 + static_cast<uint32_t>(loopNumber - 3);
    case 6:
        return 0x0501;
    case 7:
        return 0x0601;
    case 8:
        return 0x0102;
    case 9:
    case 10:
    case 11:
        return 0x0B01 + static_cast<uint32_t>(loopNumber - 9);
    default:
        return 0;
    }
}

// One crossing gives one passing, or two on loop 1 with photo cells. A crossing at 5,000,000 then
// sends the photocell's passing at once with time 4,998,000, while the competitor's own keeps
// 5,000,000 and is queued for up to a second. Without an active run it returns before any draw.
void CTSCore::GeneratePassing(uint32_t transponder, int32_t loopNumber, int32_t marker, uint64_t time)
{
    const std::optional<uint32_t> run = m_sink.GetActiveRunId();
    if (!run)
        return;
    const double hits = Random(m_hitsRange[1] - m_hitsRange[0], true) + m_hitsRange[0];
    const double strength = Random(m_strengthRange[1] - m_strengthRange[0], true) + m_strengthRange[0];
    if (m_usePhotoCells && loopNumber == 1) {
        auto record = std::make_unique<CRecord>();
        record->m_transponder = transponder;
        record->m_loopNumber = 1;
        record->m_marker = marker;
        record->m_hits = static_cast<int32_t>(hits);
        record->m_strength = static_cast<int32_t>(strength);
        record->m_passingTime = time;
        record->m_sendTime = Now() + static_cast<uint64_t>(static_cast<int64_t>(Random(1'000'000, true)));
        record->m_runId = *run;
        m_delayedPassings.push_back(std::move(record));
        // Overwritten only after the record has copied the competitor's transponder and the true
        // time.
        transponder = kPhotocellTransponder;
        time -= kPhotocellLead;
    }
    const uint32_t code = TimelineCode(loopNumber);
    // Asked for at the crossing only; the queued record that follows later makes no second
    // request.
    if (loopNumber == 1 || loopNumber == 2)
        m_sink.RequestManualPassing();
    SendPassing(transponder, loopNumber, code, marker, static_cast<int32_t>(hits), static_cast<int32_t>(strength),
                time);
}

// The sink owns the passing only until the commit, so all fields are set before it and the pointer
// is not used afterwards. If the sink has none to give, nothing is sent or counted.
void CTSCore::SendPassing(uint32_t transponder, int32_t loopNumber, uint32_t code, int32_t marker, int32_t hits,
                          int32_t strength, uint64_t time)
{
    CModifyPassing* passing = m_sink.NewPassing();
    if (passing == nullptr)
        return;
    passing->SetTime(static_cast<int64_t>(time));
    passing->m_transponder = transponder;
    passing->m_decoderId = static_cast<uint32_t>(loopNumber);
    passing->m_timelineId = code;
    // The marker moves up one bit, so 1 is stored as 2, and only the low byte is kept.
    passing->m_passingBits =
        static_cast<uint8_t>(static_cast<uint32_t>(marker) * 2u);  // one byte, as the peers take it
    passing->m_hits = static_cast<uint16_t>(hits);
    passing->m_strength = static_cast<uint16_t>(strength);
    m_sink.CommitPassings(0, 0);
    ++m_sentCount;
}

void CTSCore::SendDuePassings()
{
    const uint64_t now = Now();
    const std::optional<uint32_t> run = m_sink.GetActiveRunId();
    std::vector<std::unique_ptr<CRecord>> waiting;
    std::vector<std::unique_ptr<CRecord>> due;
    // Both lists keep the queue's order. The moves leave null pointers behind in
    // m_delayedPassings, which is why it is replaced before anything is sent.
    for (std::unique_ptr<CRecord>& record : m_delayedPassings)
        (record->m_sendTime <= now ? due : waiting).push_back(std::move(record));
    m_delayedPassings = std::move(waiting);
    for (const std::unique_ptr<CRecord>& r : due) {
        // A record whose run has ended since its crossing is dropped: it belongs to no other run.
        if (run != r->m_runId)
            continue;
        // The code is fixed because GeneratePassing queues loop 1 crossings only.
        SendPassing(r->m_transponder, r->m_loopNumber, 0x0101, r->m_marker, r->m_hits, r->m_strength, r->m_passingTime);
    }
}

void CTSCore::ExtractBuiltInTracks()
{
    for (int32_t type = 0; type < 6; ++type) {
        const SBuiltInTrack* track = FindBuiltInTrack(kBuiltInTrackIds[type]);
        if (track == nullptr)
            return;
        const std::string name = MakeTempFileName(u"~ZTL", ".ttt");
        if (name.empty())
            return;
        // Noted before the file is opened, so the destructor also deletes one whose writing
        // failed.
        m_writtenFiles.push_back(name);
        int handle = -1;
        if (OpenFileForWrite(handle, name, true) != 0)
            return;
        // The close is a statement of its own, so the handle is released after a short write too.
        const bool written = WriteToFile(handle, track->m_data, track->m_size) == static_cast<int64_t>(track->m_size);
        const bool closed = CloseFile(handle) == 0;
        if (!written || !closed)
            return;
        // Registered only once fully written and closed, so a track type never names a partial
        // file.
        TrackFileName(type) = name;
    }
}

std::string& CTSCore::TrackFileName(int32_t trackType)
{
    if (trackType >= 0 && trackType < 3)
        return m_trackFileNames[trackType];
    return m_otherTrackFileNames[trackType];
}

}  // namespace ravelo
