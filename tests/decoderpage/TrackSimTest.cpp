// The simulation core, its competitors and the page's timer and command logic, on a fake
// clock with a sink that keeps the passings.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Libraries/DecoderPage/BuiltInTracks.h"
#include "Libraries/DecoderPage/TSClock.h"
#include "Libraries/DecoderPage/TSCompetitor.h"
#include "Libraries/DecoderPage/TSCore.h"
#include "Libraries/DecoderPage/TSProfile.h"
#include "Libraries/DecoderPage/TrackSimulatorModel.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TrackSimSupport.h"

namespace ravelo::test {
namespace {

// RAVELO_SOURCE_DIR comes from the build. The path keeps its closing slash because Make appends
// the bare track name and ".ttt".
const std::string kTracks = std::string(RAVELO_SOURCE_DIR) + "/Libraries/DecoderPage/tracks/";
const char* const kSection = CTSCore::kSection;

// A core on a fake clock with a kept-passings sink; the settings are written to the profile
// before the core reads them.
class SimFixture : public ::testing::Test {
protected:
    // Can be called again within one test: each call throws the old core away and builds a new one
    // from m_settings, so pointers or references into the previous core must not be kept across
    // it.
    void Make(const std::string& track = "oval", int competitors = 10, int laps = 100)
    {
        // The core going writes its settings back: it goes before the new one reads them.
        m_sim.reset();
        // The model was built on a reference to this core, so it has to be gone before the core
        // is.
        m_core.reset();
        // The two arguments overwrite whatever Setting stored under these keys, so a competitor or
        // lap count can only be chosen through Make's parameters.
        m_settings["CompetitorCount"] = competitors;
        m_settings["LapCount"] = laps;
        // The whole map is written each time, over anything the previous core stored on its way
        // out. Settings from earlier calls in the same test therefore still hold.
        for (const auto& [key, value] : m_settings)
            m_profile.WriteProfileInt(kSection, key, value);
        m_core = std::make_unique<CTSCore>(m_sink, m_profile, m_clock);
        // Seed and track file are set before Open, so the race that Open prepares already uses
        // both.
        m_core->SetFixedSeed(7);
        // TrackFileName returns a reference. Assigning through it points the current track type at
        // a file in the source tree, so the test does not depend on the built-in tracks.
        m_core->TrackFileName(m_core->m_trackType) = kTracks + track + ".ttt";
        m_sim = std::make_unique<CTrackSimulatorModel>(*m_core);
        m_sim->Open();
        ASSERT_FALSE(m_core->m_mainPoints.empty());
    }
    // For the next Make.
    void Setting(const char* key, int value) { m_settings[key] = value; }
    // Numbers count from 1 as the competitors' own do, so number 1 is index 0. Neither the index
    // nor the downcast is checked: number must lie between 1 and the count given to Make.
    CTSCompetitor& Competitor(int number) { return static_cast<CTSCompetitor&>(*m_core->m_competitors[number - 1]); }
    // Simulates at most this many microseconds on the fake clock. A done callback can end the run
    // sooner; without one the full stretch is played.
    void Run(uint64_t microseconds, const std::function<bool()>& done = {})
    {
        m_sim->RunOnFakeClock(m_clock, microseconds, done);
    }
    // Looks through everything kept since m_sent was last cleared, whichever competitor or loop it
    // came from.
    bool Sent(uint32_t code) const
    {
        return std::any_of(m_sink.m_sent.begin(), m_sink.m_sent.end(),
                           [code](const SSentPassing& p) { return p.m_code == code; });
    }

    std::map<std::string, int> m_settings;
    // Sink, profile and clock are declared before the core, and the core before the model.
    // Destruction runs the other way, so the core still has a live profile to write its settings
    // to when the fixture ends.
    FakePassingSink m_sink;
    CTSMemoryProfile m_profile;
    CTSFakeClock m_clock;
    std::unique_ptr<CTSCore> m_core;
    std::unique_ptr<CTrackSimulatorModel> m_sim;
};

TEST(TSCompetitorRules, TransponderCarriesTheDriverInTheTopBits)
{
    // The driver code sits from bit 29 up and the low bits hold 1000 plus the number: driver 1 in
    // car 1 gives 536870912 + 1001 = 536871913. The shifts need the u suffix, as 6 << 29 does not
    // fit a signed 32-bit int.
    struct SCase {
        int number;
        uint8_t driver;
        uint32_t transponder;
    } cases[] = {{1, 1, 536'871'913u}, {2, 3, (3u << 29) | 1002u}, {10, 6, (6u << 29) | 1010u}};
    for (const SCase& c : cases) {
        CTSCompetitor competitor;
        competitor.m_number = c.number;
        competitor.m_driverCode = c.driver;
        EXPECT_EQ(competitor.Transponder(), c.transponder) << c.number;
    }
}

TEST(TSCompetitorRules, ColourFromTheNumber)
{
    // Red is in the lowest byte, then green, then blue: number 1 with 67, 115, 179 is 0xB37343.
    struct SCase {
        int number;
        uint32_t r, g, b;
    } cases[] = {{1, 67, 115, 179}, {15, 0, 210, 150}, {3, 51, 195, 132}};
    for (const SCase& c : cases)
        EXPECT_EQ(CTCompetitor::ColourOf(c.number), c.r | (c.g << 8) | (c.b << 16)) << c.number;
}

TEST_F(SimFixture, EveryLoopNumberHasItsTimelineCode)
{
    Make();
    // Only loops 1 and 2 also raise a manual request. Numbers outside 1 to 11, here 12, 0 and -1,
    // still send a passing, but with code 0.
    struct SCase {
        int loop;
        uint32_t code;
        bool manual;
    } cases[] = {{1, 0x0101, true},   {2, 0x0401, true},   {3, 0x0A01, false}, {4, 0x0A02, false}, {5, 0x0A03, false},
                 {6, 0x0501, false},  {7, 0x0601, false},  {8, 0x0102, false}, {9, 0x0B01, false}, {10, 0x0B02, false},
                 {11, 0x0B03, false}, {12, 0x0000, false}, {0, 0x0000, false}, {-1, 0x0000, false}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.loop);
        // The sink's request counter runs on through all cases, so each case compares against its
        // own starting value.
        const int requests = m_sink.m_manualRequests;
        m_sink.m_sent.clear();
        m_core->GeneratePassing(1001, c.loop, 3, 5'000'000);
        ASSERT_EQ(m_sink.m_sent.size(), 1u);
        const SSentPassing& p = m_sink.m_sent[0];
        EXPECT_EQ(p.m_code, c.code);
        // The loop number is kept unsigned, so -1 is expected back as 4294967295.
        EXPECT_EQ(p.m_loop, static_cast<uint32_t>(c.loop));
        EXPECT_EQ(p.m_time, 5'000'000);
        EXPECT_EQ(p.m_bits, 6);
        // Hits and strength are checked by range only, so the test does not hang on what the seed
        // happens to draw.
        EXPECT_GE(p.m_hits, 10);
        EXPECT_LE(p.m_hits, 80);
        EXPECT_GE(p.m_strength, 120);
        EXPECT_LE(p.m_strength, 130);
        EXPECT_EQ(m_sink.m_manualRequests - requests, c.manual ? 1 : 0);
    }
}

TEST_F(SimFixture, PassingBitsAreTwiceTheMarkerInOneByte)
{
    Make();
    // Only the low byte of the doubled marker survives: 0x80 becomes 0x100 and leaves 0,
    // 0x40000001 becomes 0x80000002 and leaves 2, and -1 becomes -2, which is 0xFE.
    struct SCase {
        int32_t marker;
        uint8_t bits;
    } cases[] = {{1, 2}, {3, 6}, {0x7F, 0xFE}, {0x80, 0}, {0x40000001, 2}, {-1, 0xFE}};
    for (const SCase& c : cases) {
        m_sink.m_sent.clear();
        m_core->GeneratePassing(1001, 3, c.marker, m_clock.Now());
        ASSERT_EQ(m_sink.m_sent.size(), 1u);
        EXPECT_EQ(m_sink.m_sent[0].m_bits, c.bits) << c.marker;
    }
}

TEST_F(SimFixture, PhotocellsLeadTheStartFinishPassing)
{
    Setting("UsePhotoCells", 1);
    Make();
    // With photocells on, a crossing of loop 1 gives two passings: the photocell's goes out at
    // once, stamped 2000 microseconds early, and the competitor's own waits in m_delayedPassings
    // until its send time.
    const uint64_t crossing = m_clock.Now();
    m_core->GeneratePassing(1001, 1, 1, crossing);
    m_core->GeneratePassing(1002, 2, 3, crossing);
    ASSERT_EQ(m_sink.m_sent.size(), 2u);
    EXPECT_EQ(m_sink.m_sent[0].m_transponder, CTSCore::kPhotocellTransponder);
    EXPECT_EQ(m_sink.m_sent[0].m_time, static_cast<int64_t>(crossing) - 2000);
    EXPECT_EQ(m_sink.m_sent[0].m_loop, 1u);
    EXPECT_EQ(m_sink.m_sent[0].m_code, 0x0101u);
    EXPECT_EQ(m_sink.m_sent[1].m_transponder, 1002u);  // loop 2 is not a photocell loop
    ASSERT_EQ(m_core->m_delayedPassings.size(), 1u);
    // A reference into the queue: it is good only until SendDuePassings removes the record, so the
    // later checks use the crossing time instead.
    const CRecord& record = *m_core->m_delayedPassings[0];
    EXPECT_GE(record.m_sendTime, crossing);
    EXPECT_LE(record.m_sendTime, crossing + 1'000'000);
    // One microsecond before the send time nothing may leave the queue.
    m_clock.Set(record.m_sendTime - 1);
    m_core->SendDuePassings();
    EXPECT_EQ(m_sink.m_sent.size(), 2u);
    // The latest send time possible, so the record is due whatever delay was drawn.
    m_clock.Set(crossing + 1'000'000);
    m_core->SendDuePassings();
    ASSERT_EQ(m_sink.m_sent.size(), 3u);
    EXPECT_TRUE(m_core->m_delayedPassings.empty());
    const SSentPassing& own = m_sink.m_sent[2];
    EXPECT_EQ(own.m_transponder, 1001u);
    // The delay moves only the sending; the passing still carries the time of the crossing.
    EXPECT_EQ(own.m_time, static_cast<int64_t>(crossing));
    EXPECT_EQ(own.m_code, 0x0101u);
    EXPECT_EQ(own.m_bits, 2);
    EXPECT_EQ(own.m_hits, m_sink.m_sent[0].m_hits);
}

TEST_F(SimFixture, PassingsGoOnlyIntoTheRunOfTheirCrossing)
{
    Setting("UsePhotoCells", 1);
    Make();
    // Each crossing is made in run 1, then the sink is changed before the delayed record falls
    // due. Only a sink that is still in run 1 and accepts a new passing receives it.
    struct SCase {
        const char* name;
        std::optional<uint32_t> runAtSend;
        bool refuseNew;
        size_t delivered;
    } cases[] = {{"same run", 1u, false, 1},
                 {"next run", 2u, false, 0},
                 {"no run", std::nullopt, false, 0},
                 {"no passing to fill", 1u, true, 0}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_sink.m_run = 1;
        m_sink.m_refuseNew = false;
        m_core->GeneratePassing(1001, 1, 1, m_clock.Now());
        // Drops the photocell passing that went out at once, leaving only the delayed one to be
        // counted.
        m_sink.m_sent.clear();
        m_sink.m_run = c.runAtSend;
        m_sink.m_refuseNew = c.refuseNew;
        // Just over the longest delay of one second, so the record is due in every case.
        m_clock.Advance(1'000'001);
        m_core->SendDuePassings();
        EXPECT_EQ(m_sink.m_sent.size(), c.delivered);
        // A record that cannot be delivered is dropped, not kept for another try, and no
        // half-filled passing stays pending in the sink.
        EXPECT_TRUE(m_core->m_delayedPassings.empty());
        EXPECT_TRUE(m_sink.m_pending.empty());
    }
    // Without an active run a crossing makes nothing at all.
    m_sink.m_run.reset();
    m_sink.m_refuseNew = false;
    // Requests are compared too, because loop 1 would raise one if a run were active.
    const int requests = m_sink.m_manualRequests;
    m_core->GeneratePassing(1001, 1, 1, m_clock.Now());
    EXPECT_TRUE(m_core->m_delayedPassings.empty());
    EXPECT_TRUE(m_sink.m_pending.empty());
    EXPECT_EQ(m_sink.m_manualRequests, requests);
}

TEST_F(SimFixture, RetirementsFollowThePercentage)
{
    // The percentage is held to 0 to 100 first, so 250 retires all ten and -5 none. The share is
    // then a whole number: 4 percent of 10 is 0.4 and retires nobody.
    struct SCase {
        int percentage;
        int competitors;
        int retiring;
    } cases[] = {{100, 10, 10}, {0, 10, 0}, {50, 10, 5}, {250, 10, 10}, {-5, 10, 0}, {4, 10, 0}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.percentage);
        Setting("RetirePercentage", c.percentage);
        Make("oval", c.competitors, 30);
        int retiring = 0;
        for (int n = 1; n <= c.competitors; ++n) {
            const CTSCompetitor& k = Competitor(n);
            // A negative retire lap marks a competitor who is not due to retire. The others need a
            // lap below the race's 30 and a point that exists on the track.
            if (k.m_retireLap >= 0) {
                ++retiring;
                EXPECT_LT(k.m_retireLap, 30);
                EXPECT_LT(k.m_retirePoint, static_cast<int>(m_core->m_mainPoints.size()));
            }
        }
        EXPECT_EQ(retiring, c.retiring);
    }
}

TEST_F(SimFixture, StoredSettingsAreClampedToTheDialogsRanges)
{
    // Values too low or too high are replaced, while 500 competitors pass unchanged. TrackType
    // does not move to the nearest valid value: -2 becomes 2.
    struct SCase {
        const char* key;
        int stored;
        int used;
    } cases[] = {{"CompetitorCount", 0, 1},      {"CompetitorCount", 500, 500}, {"LapCount", -4, 1},
                 {"RetirePercentage", 101, 100}, {"RetirePercentage", -1, 0},   {"PitStopCount", -1, 0},
                 {"PitStopCount", 200, 50},      {"UsePhotoCells", 7, 1},       {"TrackType", -2, 2}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        CTSMemoryProfile profile;
        // Written before the case's own key, so that the LapCount case replaces it.
        profile.WriteProfileInt(kSection, "LapCount", 50);
        profile.WriteProfileInt(kSection, c.key, c.stored);
        {
            // The inner block matters: the core writes the values it used back to the profile when
            // it is destroyed, and the check below reads them from there.
            CTSCore core(m_sink, profile, m_clock);
            core.SetupRace();  // ends, and divides by nothing
        }
        EXPECT_EQ(profile.GetProfileInt(kSection, c.key, -99), c.used);
    }
}

TEST_F(SimFixture, PitStopCountSetsTheStint)
{
    // The middle of each range is laps / (stops + 1) + 1: 100 / 2 + 1 = 51 and 50 / 5 + 1 = 11.
    // With no stops the stint starts at 101, beyond the 100 laps, so no stop falls due.
    struct SCase {
        int stops;
        int laps;
        double low, high;
    } cases[] = {{0, 100, 101, 105}, {1, 100, 51 - 15, 51 + 15}, {4, 50, 11 - 3, 11 + 3}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.stops);
        Setting("PitStopCount", c.stops);
        Make("oval", 10, c.laps);
        for (int n = 1; n <= 10; ++n) {
            EXPECT_GE(Competitor(n).m_lapsToPitStop, c.low);
            EXPECT_LE(Competitor(n).m_lapsToPitStop, c.high);
        }
    }
}

// The grid's first pass over the line is no lap, however soon or late it comes; every later
// crossing is one, and lap 1 runs from the start.
TEST_F(SimFixture, EveryCrossingAfterTheGridsPassIsALap)
{
    Make();
    m_core->StartRace();
    const uint64_t start = m_clock.Now();
    // The total is the time from the start to the last counted crossing, so the grid's pass is
    // inside lap 1: passes at 2 and 14 seconds make one lap of 14. A crossing before the start
    // counts neither as a lap nor as the grid's pass.
    struct SCase {
        const char* name;
        std::vector<int64_t> crossings;  // after the start, microseconds
        int laps;
        int64_t total;
    } cases[] = {
        {"grid pass, then a lap", {2'000'000, 14'000'000}, 1, 14'000'000},
        {"the grid's pass alone", {9'999'999}, 0, 0},
        {"a late grid pass", {30'000'000}, 0, 0},
        {"laps of a few seconds, as a high speed factor gives",
         {400'000, 3'000'000, 5'600'000, 8'200'000},
         3,
         8'200'000},
        {"before the start, then the grid's pass and a lap", {-1'000'000, 2'000'000, 9'000'000}, 1, 9'000'000},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes the next crossing the grid's pass again. The clock has not moved, so start holds
        // for every case; laps and total are zeroed by hand so that nothing carries over.
        m_core->StartRace();
        CTSCompetitor& k = Competitor(1);
        k.m_laps = 0;
        k.m_totalTime = 0;
        for (const int64_t at : c.crossings)
            k.CompleteLap(static_cast<uint64_t>(static_cast<int64_t>(start) + at));
        EXPECT_EQ(k.m_laps, c.laps);
        EXPECT_EQ(k.m_totalTime, c.total);
    }
}

TEST_F(SimFixture, StandingsPutMoreLapsThenLessTimeFirst)
{
    Make("oval", 4);
    // Numbers 4 and 2 have four laps and rank by time, 400 before 500; then 3 and 1 with three
    // laps, 250 before 300.
    struct SCase {
        int laps;
        int64_t total;
    } field[] = {{3, 300}, {4, 500}, {3, 250}, {4, 400}};
    for (int n = 1; n <= 4; ++n) {
        Competitor(n).m_laps = field[n - 1].laps;
        Competitor(n).m_totalTime = field[n - 1].total;
    }
    m_core->SortStandings();
    std::vector<int> order;
    for (const CTCompetitor* c : m_core->m_standings)
        order.push_back(static_cast<const CTSCompetitor*>(c)->m_number);
    EXPECT_EQ(order, (std::vector<int>{4, 2, 3, 1}));
    EXPECT_EQ(m_core->m_redraw, 1);
}

TEST_F(SimFixture, CompetitorStopsInItsOwnPitBox)
{
    Make();
    m_core->StartRace();
    m_core->m_pitBoxBase = 50;
    CTSCompetitor& k = Competitor(3);
    k.TeleportToPits();
    // Stays -1 until the box is reached, and the callback then records only the first point seen
    // there.
    int boxAt = -1;
    // The minute is an upper limit. If the competitor never leaves the pit lane, the run still
    // ends and the checks below fail.
    Run(60'000'000, [&] {
        if (k.m_atPitBox && boxAt < 0)
            boxAt = k.m_pointIndex;
        return !k.m_inPitLane;
    });
    // With the base at point 50, number 3 has its box at point 45.
    EXPECT_EQ(boxAt, 45);
    EXPECT_FALSE(k.m_inPitLane);
    EXPECT_EQ(k.m_pointIndex, m_core->m_pitExitIndex);
}

TEST_F(SimFixture, RaceRunsToTheFinish)
{
    Setting("PitStopCount", 2);
    Make("multiloop", 10, 8);
    // Two presses bring the speed factor to 4, which shortens the simulated time to the finish.
    m_sim->Faster();
    m_sim->Faster();
    m_core->StartRace();
    // At most 30 simulated minutes; it ends as soon as every competitor has finished.
    Run(1800'000'000, [&] {
        return std::all_of(m_core->m_competitors.begin(), m_core->m_competitors.end(),
                           [](const auto& c) { return c->m_state == CTCompetitor::kFinished; });
    });
    EXPECT_EQ(m_core->m_finished, 1);
    const auto* leader = static_cast<const CTSCompetitor*>(m_core->m_standings.front());
    EXPECT_GE(leader->m_laps, 8);
    for (const auto& c : m_core->m_competitors) {
        const auto& k = static_cast<const CTSCompetitor&>(*c);
        EXPECT_EQ(k.m_state, CTCompetitor::kFinished) << k.m_number;
        // Random speed changes keep the level within 1..10 after every lap.
        EXPECT_GE(k.m_speedLevel, 1);
        EXPECT_LE(k.m_speedLevel, 10);
    }
    for (size_t i = 1; i < m_core->m_standings.size(); ++i)
        EXPECT_GE(m_core->m_standings[i - 1]->m_laps, m_core->m_standings[i]->m_laps);
    // These are the codes of loops 1 to 8, so each of those loops must have been crossed at least
    // once.
    for (uint32_t code : {0x0101u, 0x0102u, 0x0A01u, 0x0A02u, 0x0A03u, 0x0401u, 0x0501u, 0x0601u})
        EXPECT_TRUE(Sent(code)) << std::hex << code;
    // Pit stops change drivers: some passings carry another driver code.
    EXPECT_TRUE(std::any_of(m_sink.m_sent.begin(), m_sink.m_sent.end(),
                            [](const SSentPassing& p) { return (p.m_transponder >> 29) != 1; }));
    EXPECT_EQ(m_core->m_sentCount, m_sink.m_sent.size());
}

TEST_F(SimFixture, SkippedLoopSendsNothingForThatCompetitor)
{
    Make("multiloop", 3);
    // The index is the loop number itself. Competitor 3 gets an explicit false at loop 4, which
    // must not keep it from loop 3.
    Competitor(2).m_skippedLoops[3] = true;
    Competitor(3).m_skippedLoops[4] = false;
    m_core->StartRace();
    Run(60'000'000);
    // The mask strips the three driver bits, so a competitor counts once whoever is driving.
    std::set<uint32_t> atLoop3;
    for (const SSentPassing& p : m_sink.m_sent)
        if (p.m_loop == 3)
            atLoop3.insert(p.m_transponder & 0x1FFFFFFF);
    EXPECT_EQ(atLoop3, (std::set<uint32_t>{1001, 1003}));
}

TEST_F(SimFixture, FixedSeedGivesTheSameRace)
{
    // Each race has its own sink, profile and clock, so the seed is the only difference between
    // calls. Photocells, pit stops and retirements are on to bring their random draws into the
    // comparison.
    auto race = [](uint64_t seed) {
        FakePassingSink sink;
        CTSMemoryProfile profile;
        CTSFakeClock clock;
        profile.WriteProfileInt(kSection, "UsePhotoCells", 1);
        profile.WriteProfileInt(kSection, "PitStopCount", 3);
        profile.WriteProfileInt(kSection, "RetirePercentage", 20);
        CTSCore core(sink, profile, clock);
        core.SetFixedSeed(seed);
        core.TrackFileName(core.m_trackType) = kTracks + "multiloop.ttt";
        CTrackSimulatorModel sim(core);
        sim.Open();
        core.StartRace();
        sim.RunOnFakeClock(clock, 120'000'000);
        return sink.m_sent;
    };
    const auto first = race(11);
    // Keeps the equality below from passing on two empty or nearly empty races.
    EXPECT_GT(first.size(), 100u);
    EXPECT_EQ(race(11), first);
    EXPECT_NE(race(12), first);
}

TEST_F(SimFixture, PausedRaceMakesNoPassingsButSendsDueRecords)
{
    Setting("UsePhotoCells", 1);
    Make();
    m_core->StartRace();
    m_core->GeneratePassing(1001, 1, 1, m_clock.Now());
    m_sim->Pause();
    // Counted after the photocell passing has gone out, so the one more expected is the delayed
    // record. Five seconds is well beyond its longest delay of one.
    const size_t before = m_sink.m_sent.size();
    std::vector<int32_t> points;
    for (const auto& c : m_core->m_competitors)
        points.push_back(c->m_pointIndex);
    Run(5'000'000);
    EXPECT_EQ(m_sink.m_sent.size(), before + 1);
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_EQ(m_core->m_competitors[i]->m_pointIndex, points[i]);
}

TEST_F(SimFixture, SpeedFactorStaysWithinAQuarterAndFour)
{
    Make();
    struct SCase {
        const char* presses;
        double factor;
    } cases[] = {{"F", 2}, {"FF", 4}, {"FFF", 4}, {"S", 0.5}, {"SS", 0.25}, {"SSS", 0.25}, {"FFFS", 2}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.presses);
        // The factor is 1000000 divided by m_timeScale, so this is factor 1. Presses beyond a
        // limit are not remembered: FFFS goes 2, 4, 4, 2.
        m_core->m_timeScale = 1'000'000;
        for (const char* p = c.presses; *p != '\0'; ++p)
            *p == 'F' ? m_sim->Faster() : m_sim->Slower();
        EXPECT_DOUBLE_EQ(m_sim->SpeedFactor(), c.factor);
    }
    char label[64];
    m_core->m_timeScale = 500'000;
    m_sim->SpeedLabel(label, sizeof label, "Speed factor");
    EXPECT_STREQ(label, "Speed factor:2.00");
}

TEST_F(SimFixture, LoadCheckAdaptsTheFrameRate)
{
    Make();
    // At load 80 the rate drops by ten, 25 to 15 and 11 to 1, yet at 10 it goes up to 11. At load
    // 20 it rises by one and stops at 50.
    struct SCase {
        double load;
        int rate, next;
    } cases[] = {{80, 10, 11}, {80, 11, 1}, {80, 25, 15}, {20, 25, 26}, {20, 50, 50}};
    for (const SCase& c : cases) {
        m_core->m_frameRate = c.rate;
        // A load check acts only if something was painted since the last one, so each case paints
        // first.
        m_sim->OnPainted();
        EXPECT_TRUE(m_sim->OnLoadCheck(c.load));
        EXPECT_EQ(m_core->m_frameRate, c.next) << c.load << " at " << c.rate;
    }
    EXPECT_FALSE(m_sim->OnLoadCheck(80));  // nothing painted since
    m_core->m_frameRate = 25;
    // In milliseconds: 1000 / 25.
    EXPECT_EQ(m_sim->FramePeriod(), 40);
}

TEST_F(SimFixture, ResetOnlyActsOnARunningRace)
{
    Make();
    const uint64_t seedBefore = m_core->m_seed;
    // Reset on a race that has not started must leave the field alone, and the unchanged address
    // shows the competitors were not rebuilt.
    CTCompetitor* first = m_core->m_competitors.front().get();
    m_sim->Reset();
    EXPECT_EQ(m_core->m_competitors.front().get(), first);
    m_core->StartRace();
    Run(3'000'000);
    // A paused race still counts as running, so this Reset does act, and it clears both flags.
    m_core->m_paused = 1;
    m_sim->Reset();
    EXPECT_EQ(m_core->m_running, 0);
    EXPECT_EQ(m_core->m_paused, 0);
    EXPECT_EQ(Competitor(1).m_state, CTCompetitor::kOnGrid);
    EXPECT_EQ(m_core->m_seed, seedBefore);  // the fixed seed
}

TEST(TSCoreTracks, BuiltInTracksGoToTemporaryFilesThatLeaveWithTheCore)
{
    TempFolder folder("tracks");
    EnvironmentGuard env;
    // Set before the core exists, so the extracted files land in this test's own folder.
    env.Set("TMPDIR", folder.Path());
    FakePassingSink sink;
    CTSMemoryProfile profile;
    CTSFakeClock clock;
    std::vector<std::string> names;
    {
        // The block ends the core's life before the last loop checks that its files are gone; the
        // names are copied out because they are needed after that.
        CTSCore core(sink, profile, clock);
        core.ExtractBuiltInTracks();
        const int ids[] = {15009, 15010, 15048};
        for (int type = 0; type < 3; ++type) {
            const std::string name = core.TrackFileName(type);
            const std::string base = std::filesystem::path(name).filename();
            EXPECT_EQ(std::filesystem::path(name).parent_path(), folder.Path());
            EXPECT_TRUE(base.starts_with("~ZTL") && base.ends_with(".ttt")) << base;
            const SBuiltInTrack* track = FindBuiltInTrack(ids[type]);
            ASSERT_NE(track, nullptr);
            EXPECT_EQ(ReadWholeFile(name), std::string(reinterpret_cast<const char*>(track->m_data), track->m_size));
            names.push_back(name);
        }
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 3u);
        // A type without a resource yields an empty name, and asking for it leaves one entry in
        // m_otherTrackFileNames.
        EXPECT_EQ(core.TrackFileName(3), "");  // no fourth resource
        EXPECT_EQ(core.m_otherTrackFileNames.size(), 1u);
        core.m_trackType = 1;
        EXPECT_TRUE(core.LoadCurrentTrack());
    }
    for (const std::string& name : names)
        EXPECT_FALSE(std::filesystem::exists(name)) << name;
}

}  // namespace
}  // namespace ravelo::test
