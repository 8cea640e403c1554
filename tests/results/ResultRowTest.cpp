// Result rows with real entities: the competitor's passings through the layout's timelines as
// the table hands them over, and what the row keeps and sends of them.

#include "server/results/ResultRow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResultRowFixture.h"
#include "framework/views/RMLapViewRow.h"
#include "framework/views/RMMessages.h"
#include "server/results/DriverResult.h"
#include "server/results/PitResult.h"
#include "server/results/SectionResult.h"
#include "server/results/TrackResult.h"

namespace ravelo::test {
namespace {

// The tests feed single passings into one CResultRow and check what it keeps (lap rows, section,
// pit and track results, state, progress) and what it sends to client A. A passing goes from Pass
// through AddPassing, which returns the lap row the tests then inspect beside the row's own
// getters. Time comes from the passing or from the manual clock, so no test waits. Table-driven
// tests build a new row for each case, but the settings, timelines, competitor, clock, m_newBest
// and passing ids belong to the fixture and carry over between the cases of one test.
constexpr int64_t kNoTime = CResultRow::kNoTime;

// GoogleTest constructs this fixture anew for each TEST_F, so a setting or timeline flag changed
// in one test does not reach the next.
class ResultRowTest : public ResultRowFixture {
protected:
    // Mode "0" is the automatic mode, the one in which close line crossings merge. A test that
    // needs other behaviour delivers its own mode before it makes its row.
    ResultRowTest() { Setting(kTransponderUsageModeKey, "0"); }

    // Laps of the given times across the line, the first crossing at kStart; the time of the
    // last crossing.
    int64_t Laps(CResultRow& row, const std::vector<int64_t>& laps, uint32_t word = kGreen)
    {
        // N lap times give N + 1 crossings, as the first only starts the clock: {60 s, 62 s}
        // crosses at kStart, kStart + 60 s and kStart + 122 s and returns the last. An empty list
        // makes one crossing and returns kStart.
        int64_t t = kStart;
        Pass(row, kSF, t, word);
        for (int64_t lap : laps) {
            t += lap;
            Pass(row, kSF, t, word);
        }
        return t;
    }
};

// Three conditions must hold together for a merge: automatic mode, a transponder passing, and less
// than 2 s between the crossings. The limit itself is outside, so 1.9 s merges and 2.0 s does not,
// and a second passing that is slightly earlier than the first merges as well.
TEST_F(ResultRowTest, ALineCrossingWithin2SecondsMergesOnlyAutomaticTransponderPassings)
{
    struct {
        const char* name;
        const char* mode;
        int64_t after;
        uint8_t kind;
        bool merged;
    } cases[] = {
        {"automatic, 1.9 s", "0", 1900000, CBasePassing::kKindTransponder, true},
        {"automatic, 0.5 s earlier", "0", -500000, CBasePassing::kKindTransponder, true},
        {"automatic, 2.0 s", "0", 2000000, CBasePassing::kKindTransponder, false},
        {"manual mode, 1.9 s", "1", 1900000, CBasePassing::kKindTransponder, false},
        {"driver ID mode, 1.9 s", "2", 1900000, CBasePassing::kKindTransponder, false},
        {"a manual passing, 1.9 s", "0", 1900000, CBasePassing::kKindManual, false},
        {"a photocell passing, 1.9 s", "0", 1900000, CBasePassing::kKindPhotocell1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The mode outlives the case, so each case sets its own; otherwise the manual passing case
        // would run in driver ID mode and prove nothing about the passing kind.
        Setting(kTransponderUsageModeKey, c.mode);
        auto row = MakeRow();
        CLapRow* first = Pass(*row, kSF, kStart);
        ASSERT_NE(first, nullptr);
        // Starts at a value that is neither 0 nor 1, so the check below also fails if AddPassing
        // leaves the output untouched.
        int merged = -1;
        // Transponder 2002 differs from the first crossing's 1001, so the merged lap row can show
        // that it stores the second transponder beside the first.
        CLapRow* second = Pass(*row, kSF, kStart + c.after, kGreen, 2002, c.kind, &merged);
        EXPECT_EQ(merged, c.merged ? 1 : 0);
        EXPECT_EQ(second == first, c.merged);
        // The count includes the open lap row: one completed row and the open one after a merge,
        // two completed and the open one otherwise.
        EXPECT_EQ(row->GetLapRowCount(), c.merged ? 2 : 3);
        EXPECT_EQ(first->m_secondPassingTime, c.merged ? kStart + c.after : kNoTime);
        EXPECT_EQ(first->m_secondTransponder, c.merged ? 2002u : 0u);
    }
}

TEST_F(ResultRowTest, TheFirstTimedCrossingStartsTheRaceClock)
{
    auto row = MakeRow();
    EXPECT_EQ(row->GetTotalTime(), kNoTime);
    Pass(*row, kSF, kStart, 0);  // warm-up: not timed
    EXPECT_EQ(row->GetTotalTime(), kNoTime);
    EXPECT_EQ(row->GetLastTimedLapRow(), nullptr);
    // This crossing, not the warm-up one, is the zero of the race clock: the next at 111 s gives
    // 111 - 50 = 61 s. The last line time stays a time of day and is not relative to that zero.
    CLapRow* first = Pass(*row, kSF, kStart + 50 * kSecond);
    EXPECT_EQ(first->m_raceTime, 0);
    EXPECT_EQ(row->GetTotalTime(), 0);
    EXPECT_EQ(row->GetLastLineTime(), kStart + 50 * kSecond);
    CLapRow* second = Pass(*row, kSF, kStart + 111 * kSecond);
    EXPECT_EQ(second->m_raceTime, 61 * kSecond);
    EXPECT_EQ(row->GetTotalTime(), 61 * kSecond);
    // Two timed crossings make one lap; neither the warm-up crossing nor the one that starts the
    // clock counts.
    EXPECT_EQ(row->GetLaps(), 1);
}

TEST_F(ResultRowTest, BestAndSecondBestLapsAndTheAverage)
{
    // Driver ID mode: a second crossing at the same time is not merged but closes a lap of 0.
    Setting(kTransponderUsageModeKey, "2");
    auto row = MakeRow();
    Laps(*row, {60 * kSecond, 62 * kSecond, 60 * kSecond, 0});
    EXPECT_EQ(row->GetLaps(), 4);
    EXPECT_EQ(row->GetBestLapTime(), 60 * kSecond);
    EXPECT_EQ(row->GetBestLapNumber(), 1);  // the equal lap 3 does not replace it
    EXPECT_EQ(row->GetSecondBestLapTime(), 60 * kSecond);
    EXPECT_EQ(row->GetSecondBestLapNumber(), 3);
    // The zero lap (a passing before the lap it closes) is no best and enters no average.
    EXPECT_EQ(row->GetLapTimeCount(), 3);
    // Times are whole microseconds, so the expected average is cut off: 182000000 / 3 = 60666666.
    EXPECT_EQ(row->GetAverageLapTime(), (60 + 62 + 60) * kSecond / 3);
    // The speed is per hour, with the lap time turned from seconds into hours: 1200 / (60 / 3600)
    // = 72000.
    EXPECT_DOUBLE_EQ(row->GetBestLapSpeed(), 1200.0 / (60.0 / 3600.0));
    // Pass leaves the driver at 0, so all laps belong to driver 0 and that driver's best times
    // must equal the row's.
    CDriverResult* driver = row->GetDriverResult(0, false);
    EXPECT_EQ(driver->GetBestLapTime(), 60 * kSecond);
    EXPECT_EQ(driver->GetSecondBestLapTime(), 60 * kSecond);
}

// The mark combines the row's own laps with its place in best-lap order. A last lap that is the
// row's best becomes the run's best only in place 1. In place 1 without a new best, the lap before
// decides: 61 s after 63 s is faster, 61 s after 60 s is merely new.
TEST_F(ResultRowTest, LastLapMarks)
{
    struct {
        const char* name;
        std::vector<int64_t> laps;
        uint16_t positionInBestLapOrder;
        uint8_t mark;
    } cases[] = {
        {"a personal best", {62 * kSecond, 60 * kSecond}, 3, CResultRow::kMarkPersonalBest},
        {"the run's best", {62 * kSecond, 60 * kSecond}, 1, CResultRow::kMarkRunBest},
        {"faster than the previous lap, no best",
         {60 * kSecond, 63 * kSecond, 61 * kSecond},
         1,
         CResultRow::kMarkFaster},
        {"slower: new", {60 * kSecond, 61 * kSecond}, 1, CResultRow::kMarkNew},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto row = MakeRow();
        Laps(*row, c.laps);
        // Kind 1 is the best-lap order. The position is set after the laps, as the mark asked for
        // below depends on both.
        row->SetPosition(1, c.positionInBestLapOrder, nullptr, 0);
        EXPECT_EQ(row->GetLastLapMark(), c.mark);
    }
}

TEST_F(ResultRowTest, SectionsCloseOnlyAfterTheirEntryAndEqualTimesAreNoBest)
{
    auto row = MakeRow();
    // Lap 1: sectors of 20 s each.
    Pass(*row, kSF, kStart);
    Pass(*row, kI1, kStart + 20 * kSecond);
    Pass(*row, kI2, kStart + 40 * kSecond);
    Pass(*row, kSF, kStart + 60 * kSecond);
    ASSERT_NE(row->GetBestSectionResult(kSector1), nullptr);
    BaseSectionResult* firstSector1 = row->GetBestSectionResult(kSector1);
    EXPECT_EQ(firstSector1->Time(), 20 * kSecond);
    EXPECT_EQ(firstSector1->m_mark, CResultRow::kMarkPersonalBest);
    // Pass hands the same vector to every AddPassing call, so the new bests of all passings add up
    // here until the test clears it.
    EXPECT_EQ(m_newBest.GetCount(), 4);                                  // three sectors and the lap
    EXPECT_EQ(row->GetLastLapRow()->GetSectionResult(1), firstSector1);  // track index 1, after "Lap"
    // Lap 2: sector 1 in exactly 20 s again, sector 2 faster.
    m_newBest.Clear();
    Pass(*row, kI1, kStart + 80 * kSecond);
    Pass(*row, kI2, kStart + 99 * kSecond);
    // The same object must still be the best: sector 1 ran from 60 s to 80 s, again 20 s, and only
    // a strictly shorter time replaces a best. Sector 2 took 99 - 80 = 19 s and is the one new
    // best counted below.
    EXPECT_EQ(row->GetBestSectionResult(kSector1), firstSector1);
    EXPECT_EQ(row->GetViewSectionResult(kSector1)->m_mark, CResultRow::kMarkNew);
    EXPECT_EQ(row->GetBestSectionResult(kSector2)->Time(), 19 * kSecond);
    EXPECT_EQ(m_newBest.GetCount(), 1);
    // An exit passing earlier than the entry leaves the section open.
    Pass(*row, kSF, kStart + 130 * kSecond);
    Pass(*row, kI1, kStart + 125 * kSecond);
    // The pointer is kept over the next passing to show that this same result is closed later,
    // from its entry at 130 s to 150 s, and that the early passing at 125 s did not spoil its
    // start.
    BaseSectionResult* open = row->GetOpenSectionResult(kSector1);
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(open->IsClosed());
    Pass(*row, kI1, kStart + 150 * kSecond);
    EXPECT_EQ(open->Time(), 20 * kSecond);
}

// The expiry is the pit-in passing's time plus 30 s and is exclusive: at exactly 30 s the mark
// stays, 1 us later it is reset. Once the row is back on track CheckTimeouts leaves the mark
// alone, however late it is called.
TEST_F(ResultRowTest, ThePitInMarkLastsThirtySecondsInThePitStates)
{
    struct {
        const char* name;
        bool leaveThePitLane;
        int64_t after;
        bool reset;
    } cases[] = {
        {"at the expiry", false, 30 * kSecond, false},
        {"1 us after the expiry", false, 30 * kSecond + 1, true},
        {"back on track, after the expiry", true, 31 * kSecond, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto row = MakeRow();
        Pass(*row, kSF, kStart);
        // With pit-in at 50 s the latest check falls at 81 s after the line crossing, before the
        // lap section's 90 s stop time-out, so a true result from CheckTimeouts can only come from
        // the pit-in mark.
        const int64_t in = kStart + 50 * kSecond;
        Pass(*row, kPitIn, in);
        EXPECT_EQ(row->GetRowMark(), CResultRow::kMarkPitIn);
        EXPECT_EQ(row->GetState(), CResultRow::kStateAtPitIn);
        EXPECT_EQ(row->GetMarkExpiry(), in + 30 * kSecond);
        if (c.leaveThePitLane) {
            Pass(*row, kI1, in + 10 * kSecond);
            EXPECT_EQ(row->GetState(), CResultRow::kStateRunning);
        }
        EXPECT_EQ(row->CheckTimeouts(in + c.after), c.reset);
        EXPECT_EQ(row->GetRowMark(), c.reset ? CResultRow::kMarkNormal : CResultRow::kMarkPitIn);
    }
}

TEST_F(ResultRowTest, APitLanePassingRightAfterABit6TimelineCancelsTheLapSection)
{
    for (bool bit6 : {false, true}) {
        // The flag is set or cleared explicitly in both rounds, so the test does not depend on
        // what the layout gives the line. The cast is needed because the bit operations yield an
        // int.
        SCOPED_TRACE(bit6 ? "bit 6 on the line" : "no bit 6");
        Timeline(kSF)->m_flags =
            static_cast<uint8_t>(bit6 ? Timeline(kSF)->m_flags | 0x40 : Timeline(kSF)->m_flags & ~0x40);
        auto row = MakeRow();
        Pass(*row, kSF, kStart);
        // Taken before the pit-in passing, because a cancelled section can no longer be reached
        // through GetOpenSectionResult, while its cleared start passing still has to be checked.
        BaseSectionResult* lap = row->GetOpenSectionResult(kLapSection);
        ASSERT_NE(lap, nullptr);
        ASSERT_EQ(row->GetCurrentBestLapSectionResult(), lap);
        Pass(*row, kPitIn, kStart + 50 * kSecond);
        EXPECT_EQ(row->GetOpenSectionResult(kLapSection) == nullptr, bit6);
        EXPECT_EQ(lap->m_startPassing == nullptr, bit6);
    }
}

TEST_F(ResultRowTest, AFinishedRowKeepsItsState)
{
    auto row = MakeRow();
    Pass(*row, kSF, kStart);
    // The finish bits lie above the flag colours, which use bits 16 to 18, so one word carries
    // both a green flag and the finish.
    CLapRow* finish = Pass(*row, kSF, kStart + 60 * kSecond, kGreen | (2u << 19));
    ASSERT_NE(finish, nullptr);
    EXPECT_TRUE(row->IsFinished());
    EXPECT_EQ(row->GetFinishTimeline(), Timeline(kSF));
    EXPECT_EQ(row->GetTrackResult(0)->GetEndLapCount(), 1);  // the stint ends at the finish
    // These timelines would move a running row through the pit states and count a stop at the pit
    // lane. After the finish they must change neither the state nor the number of stops.
    for (uint32_t timeline : {kPitIn, kPitLane, kPitOut, kI1}) {
        Pass(*row, timeline, kStart + 90 * kSecond);
        EXPECT_EQ(row->GetState(), CResultRow::kStateFinished) << timeline;
    }
    EXPECT_EQ(row->GetPitStops(), 0);
    EXPECT_TRUE(row->IsInPitState(row->GetLastPassing()));
    EXPECT_FALSE(row->IsInPitState(nullptr));
}

// Pit-in closes the current stint, the pit lane timeline counts the stop, pit-out opens the next
// stint, and the first track timeline afterwards returns the row to running. The numbers follow
// from passings at 70, 80 and 100 s: a first stint of 70 s and pit sections of 100 - 70 = 30 s and
// 100 - 80 = 20 s.
TEST_F(ResultRowTest, APitStopIsCountedAndItsStintsMeasured)
{
    auto row = MakeRow();
    Laps(*row, {60 * kSecond});
    EXPECT_EQ(row->GetTrackResultCount(), 1);
    Pass(*row, kPitIn, kStart + 70 * kSecond);
    EXPECT_TRUE(row->GetTrackResult(0)->IsClosed());
    EXPECT_EQ(row->GetTrackResult(0)->GetStintTime(), 70 * kSecond);
    Pass(*row, kPitLane, kStart + 80 * kSecond);
    EXPECT_EQ(row->GetState(), CResultRow::kStateInPit);
    EXPECT_EQ(row->GetPitStops(), 1);
    EXPECT_EQ(row->GetLapAtLastPitStop(), 1);
    ASSERT_NE(row->GetCurrentPitResult(), nullptr);
    Pass(*row, kPitOut, kStart + 100 * kSecond);
    EXPECT_EQ(row->GetState(), CResultRow::kStateAtPitOut);
    EXPECT_EQ(row->GetRowMark(), CResultRow::kMarkPitOut);
    EXPECT_EQ(row->GetPitOutTime(), kStart + 100 * kSecond);
    CPitResult* pit = row->GetPitResult(0);
    ASSERT_NE(pit, nullptr);
    EXPECT_EQ(pit->GetSectionResult(0)->Time(), 30 * kSecond);  // pit-in to pit-out
    EXPECT_EQ(pit->GetSectionResult(1)->Time(), 20 * kSecond);  // pit lane to pit-out
    EXPECT_EQ(row->GetTrackResultCount(), 2);
    EXPECT_FALSE(row->GetTrackResult(1)->IsClosed());
    Pass(*row, kI1, kStart + 110 * kSecond);
    EXPECT_EQ(row->GetState(), CResultRow::kStateRunning);
    // Only the current pit result ends here; the finished one stays available by its index.
    EXPECT_EQ(row->GetCurrentPitResult(), nullptr);

    // The second stint is still open, so its length depends on the clock: 130 - 100 = 30 s. Time
    // on track adds the stints and leaves out the 30 s in the pits: 70 + 30 = 100 s.
    m_clock.Set(kStart + 130 * kSecond);
    // GetStintTime fills this with the clock's time; the 0 shows that it was written.
    int64_t now = 0;
    EXPECT_EQ(row->GetStintTime(now), 30 * kSecond);
    EXPECT_EQ(now, kStart + 130 * kSecond);
    EXPECT_EQ(row->GetTimeOnTrack(now), 100 * kSecond);
}

// In each vector 1 marks the timeline passed last, 2 those before it and 0 those not reached.
// Track and pit lane exclude each other: a passing on one clears the other. After pit-out,
// intermediate 1 gives {2, 1, 0} although the line was not crossed again, so earlier slots are
// filled in from the timeline's order.
TEST_F(ResultRowTest, ProgressFollowsTheTimelinesOfTheLapAndThePitLane)
{
    struct {
        uint32_t timeline;
        std::vector<uint8_t> track;
        std::vector<uint8_t> pit;
    } steps[] = {
        {kSF, {1, 0, 0}, {0, 0, 0}},     {kI1, {2, 1, 0}, {0, 0, 0}},    {kI2, {2, 2, 1}, {0, 0, 0}},
        {kSF, {1, 0, 0}, {0, 0, 0}},     {kPitIn, {0, 0, 0}, {1, 0, 0}}, {kPitLane, {0, 0, 0}, {2, 1, 0}},
        {kPitOut, {0, 0, 0}, {2, 2, 1}}, {kI1, {2, 1, 0}, {0, 0, 0}},    {kI2, {2, 2, 1}, {0, 0, 0}},
    };
    auto row = MakeRow();
    int64_t t = kStart;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.timeline);
        Pass(*row, s.timeline, t += 10 * kSecond);
        EXPECT_EQ(row->GetTrackProgress(), s.track);
        EXPECT_EQ(row->GetPitProgress(), s.pit);
    }
}

TEST_F(ResultRowTest, ATimelineOutsideTheProgressIsLogged)
{
    auto row = MakeRow();
    Pass(*row, kSF, kStart);
    // The progress has three slots, 0 to 2, so order 9 has no place in it. The row must log the
    // error and leave the progress as the line crossing set it.
    Timeline(kI2)->m_order = 9;
    Pass(*row, kI2, kStart + 10 * kSecond);
    EXPECT_EQ(row->GetTrackProgress(), (std::vector<uint8_t>{1, 0, 0}));
    bool logged = false;
    for (const CLogItem& item : m_sent.LogItems())
        logged |= item.GetMessage() == "Error: TrackIndex is incorrect (9)";
    EXPECT_TRUE(logged);
    Timeline(kI2)->m_order = 2;
}

TEST_F(ResultRowTest, CorrectionsShowWithoutPassings)
{
    // The corrections are set before MakeRow, so the row has them from its construction and reset
    // onwards.
    m_competitor.m_correctionTotalTime = 5 * kSecond;
    m_competitor.m_correctionLaps = 2;
    m_competitor.m_correctionBestLapTime = 61 * kSecond;
    auto row = MakeRow();
    EXPECT_EQ(row->HasCorrections(), 1);
    EXPECT_EQ(row->GetTotalTime(), 5 * kSecond);
    EXPECT_EQ(row->GetLaps(), 2);
    EXPECT_EQ(row->GetBestLapTime(), 61 * kSecond);
    EXPECT_DOUBLE_EQ(row->GetBestLapSpeed(), 1200.0 / (61.0 / 3600.0));
    // With laps the corrections add to them.
    Laps(*row, {60 * kSecond, 59 * kSecond});
    EXPECT_EQ(row->GetLaps(), 4);
    EXPECT_EQ(row->GetTotalTime(), 119 * kSecond + 5 * kSecond);
    // The best-lap correction is added to the driven time and does not replace it: 59 + 61 = 120
    // s. The raw best lap stays at 59 s.
    EXPECT_EQ(row->GetBestLapTime(), 59 * kSecond + 61 * kSecond);
    EXPECT_EQ(row->GetRawBestLapTime(), 59 * kSecond);
}

// A row counts as stopped when it never crossed the line, when more than three times its last lap
// has gone by since the last crossing, or when CheckTimeouts found the lap section's stop time-out
// passed. Both limits are exclusive. With one crossing there is no lap time to multiply, so even
// 500 s do not stop it.
TEST_F(ResultRowTest, StoppedRows)
{
    struct {
        const char* name;
        std::vector<int64_t> laps;  // -1: no crossing at all
        int64_t nowAfterLastCrossing;
        bool checkTimeouts;
        bool stopped;
    } cases[] = {
        {"never crossed the line", {-1}, 0, false, true},
        {"one crossing, no lap time yet", {}, 500 * kSecond, false, false},
        {"three lap times later", {100 * kSecond}, 300 * kSecond, false, false},
        {"more than three lap times later", {100 * kSecond}, 300 * kSecond + 1, false, true},
        {"the lap section's stop time-out passed", {100 * kSecond}, 90 * kSecond + 1, true, true},
        {"the lap section's stop time-out not yet", {100 * kSecond}, 90 * kSecond, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto row = MakeRow();
        int64_t last = kStart;
        // The list {-1} stands for no crossing and must not reach Laps, which would cross the line
        // first and then go back by 1 us.
        if (c.laps != std::vector<int64_t>{-1})
            last = Laps(*row, c.laps);
        // IsStopped takes no time argument, so the manual clock has to be set before it is asked.
        m_clock.Set(last + c.nowAfterLastCrossing);
        // Only the time-out cases call this. At 300 s the 90 s time-out would already have passed
        // and would hide the rule of three lap times.
        if (c.checkTimeouts) {
            EXPECT_EQ(row->CheckTimeouts(m_clock.Get()), c.stopped);
        }
        EXPECT_EQ(row->IsStopped(), c.stopped);
    }
}

// Each kind of position has its own state. A change shows only once the row has a lap and an
// earlier position of that kind: after the lap, kind 0 goes from 2 to 1 and gains, while kind 1
// starts at 4 with nothing to compare, loses at 6 and gains at 2.
TEST_F(ResultRowTest, PositionChangesAndTheHighlight)
{
    CObjectVector<CResultRow> list;
    auto row = MakeRow();
    row->SetPosition(0, 3, &list, 0);
    row->SetPosition(0, 2, &list, 0);
    EXPECT_EQ(row->GetState(0), CResultRow::kStateRunning);  // no lap yet: no change shown
    Laps(*row, {60 * kSecond});
    struct {
        int kind;
        uint16_t position;
        uint8_t state;
    } steps[] = {{0, 1, CResultRow::kStateGained},
                 {0, 1, CResultRow::kStateUnchanged},
                 {1, 4, CResultRow::kStateRunning},
                 {1, 6, CResultRow::kStateLost},
                 {1, 2, CResultRow::kStateGained}};
    for (const auto& s : steps) {
        row->SetPosition(s.kind, s.position, &list, 0);
        EXPECT_EQ(row->GetState(s.kind), s.state) << s.kind << " " << s.position;
    }
    EXPECT_EQ(row->GetPosition(0), 1);
    // A worse position in best-lap order highlights for five steps.
    row->SetPosition(1, 5, &list, 0);
    EXPECT_EQ(row->GetHighlightCountdown(), 5);
    EXPECT_FALSE(row->CountdownHighlight());
    EXPECT_FALSE(row->CountdownHighlight());
    EXPECT_TRUE(row->CountdownHighlight());  // 3 while position lost
    EXPECT_EQ(row->IsMarkerExpired(), 1);
}

// The golden bytes hold only for exactly these calls: passing ids count up from 500, so the second
// crossing is 501, and the times build on kStart. A Pass added before them changes the record.
TEST_F(ResultRowTest, PassingAndSectionMessagesEqualTheGoldens)
{
    auto row = MakeRow();
    Pass(*row, kSF, kStart);
    Pass(*row, kSF, kStart + 62500000);
    std::vector<CMessage*> passings = ToClient(RM_LAPVIEW_TIMELINE_PASSING);
    std::vector<CMessage*> sections = ToClient(RM_LAPVIEW_SECTION_RESULT);
    ASSERT_EQ(passings.size(), 2u);
    // No intermediate is passed, so no sector closes; the single section record is the lap.
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(BytesOf(*passings[1]), LapGolden("lap_passing_8005.bin"));
    EXPECT_EQ(BytesOf(*sections[0]), LapGolden("lap_section_8006.bin"));

    // The console reads both after the run id.
    uint32_t runId = 0;
    CRMTimelinePassing passing;
    passings[1]->Rewind();
    passings[1]->Read(runId);
    ASSERT_TRUE(passing.Read(*passings[1]));
    EXPECT_EQ(runId, kOwnRun);
    EXPECT_EQ(passing.m_values[0], 501u);
    EXPECT_EQ(passing.m_times[1], 62500000);
    // Nothing may be left over, which catches a message that carries more than the console reads.
    EXPECT_EQ(passings[1]->GetRemaining(), 0u);
    CRMSectionResult section;
    sections[0]->Rewind();
    sections[0]->Read(runId);
    ASSERT_TRUE(section.Read(*sections[0]));
    EXPECT_EQ(section.m_time, 62500000);
    EXPECT_EQ(section.m_times[2], kStart + 62500000);
    EXPECT_EQ(sections[0]->GetRemaining(), 0u);

    // A quiet row sends nothing.
    Clear();
    auto quiet = MakeRow();
    // Set after MakeRow but before the first passing, as the same crossings on a normal row send
    // passing and section messages.
    quiet->SetQuiet(1);
    Laps(*quiet, {60 * kSecond});
    EXPECT_TRUE(SentTo(kClientA).empty());
}

TEST_F(ResultRowTest, EachSectionRecordCarriesTheLapItClosedIn)
{
    // Enough laps that the row's lap rows fill several chunks of their store: a record that named
    // its lap row by a wrong place would carry another lap's count.
    constexpr int kLaps = 140;
    auto row = MakeRow();
    // This crossing gives the row its first completed lap row, so that the loop finds a last lap
    // row from its first step on. Its messages are dropped, as they belong to no step.
    Pass(*row, kSF, kStart);
    Clear();
    int64_t t = kStart;
    int records = 0;
    for (int lap = 0; lap < kLaps; ++lap) {
        for (uint32_t timeline : {kI1, kI2, kSF}) {
            const int64_t before = t;
            // All three sectors of a lap take the same time, and laps cycle through 20, 21 and 22
            // s, so neighbouring laps differ.
            t += (20 + lap % 3) * kSecond;
            // The sections a line crossing closes close in the lap before the one it completes.
            const CLapRow* last = row->GetLastLapRow();
            ASSERT_NE(last, nullptr);
            Pass(*row, timeline, t);
            for (CMessage* message : ToClient(RM_LAPVIEW_SECTION_RESULT)) {
                SCOPED_TRACE("lap " + std::to_string(lap) + " timeline " + std::to_string(timeline));
                uint32_t runId = 0;
                CRMSectionResult section;
                message->Rewind();
                message->Read(runId);
                ASSERT_TRUE(section.Read(*message));
                EXPECT_EQ(section.m_shorts[0], last->GetLapCount());
                EXPECT_EQ(section.m_shorts[1], last->GetLeaderLap());
                EXPECT_EQ(section.m_times[2], t);
                // A line crossing closes both the third sector and the whole lap, whose times
                // differ, so the time since the previous passing is checked at the intermediates
                // only.
                if (timeline != kSF) {
                    EXPECT_EQ(section.m_time, t - before);
                }
                ++records;
            }
            // Without this the next step would also read the records of earlier passings and
            // compare them with the wrong lap row.
            Clear();
        }
    }
    // At least one record per passing, 420 in all; it also keeps the checks inside the loop from
    // passing because no message came.
    EXPECT_GE(records, 3 * kLaps);

    // Every lap's section slots, two to a slot, give back the results closed into them.
    int held = 0;
    for (int i = 0; i < row->GetLapRowCount(); ++i) {
        const CLapRow* lap = row->GetLapRow(i);
        for (int k = 0; k < lap->GetSectionSlotCount(); ++k) {
            if (const BaseSectionResult* r = lap->GetSectionResult(k)) {
                // A slot's index is its section's track index; empty slots return null and are
                // skipped. An index below 0 or past the last slot also gives null.
                EXPECT_EQ(r->GetSection()->m_trackIndex, k) << "lap row " << i;
                EXPECT_TRUE(r->IsClosed()) << "lap row " << i;
                ++held;
            }
        }
        EXPECT_EQ(lap->GetSectionResult(lap->GetSectionSlotCount()), nullptr);
        EXPECT_EQ(lap->GetSectionResult(-1), nullptr);
    }
    EXPECT_GE(held, 3 * kLaps);
}

TEST_F(ResultRowTest, IntermediateTimesUnderATimingFlag)
{
    auto row = MakeRow();
    row->SetIntermediateMode(1);
    // MakeRow has already reset the row, but before the mode was set, so it is reset again under
    // the new mode.
    row->Reset();
    CLapRow* first = Pass(*row, kSF, kStart);
    // The test reports each timed lap to the row itself, right after the crossing that produced
    // it.
    row->NoteTimedLap(first);
    CLapRow* lap = Pass(*row, kSF, kStart + 60 * kSecond);
    row->NoteTimedLap(lap);
    EXPECT_EQ(row->GetTimelineTime(kSF), 60 * kSecond);
    EXPECT_EQ(row->HasPassedLapCounter(), 1);
    Pass(*row, kI1, kStart + 80 * kSecond);
    // The time runs from the first crossing, not from the last one: 80 s, not 20 s. Pit-in gets no
    // such time, and an unknown timeline id gives kNoTime too.
    EXPECT_EQ(row->GetTimelineTime(kI1), 80 * kSecond);
    EXPECT_EQ(row->GetLastIntermediateId(), static_cast<int>(kI1));
    Pass(*row, kPitIn, kStart + 90 * kSecond);
    EXPECT_EQ(row->GetTimelineTime(kPitIn), kNoTime);
    EXPECT_EQ(row->GetTimelineTime(0xFFFFFFFF), kNoTime);
}

// The search goes from the newest completed lap row to older ones and takes the first whose leader
// lap is not above the one asked for, skipping deleted rows. The rows carry leader laps 1 to 4:
// asking for 3 gives index 2, or index 1 when index 2 is deleted. A row without completed laps
// gives its open lap row.
TEST_F(ResultRowTest, TheLapRowAtTheLeadersLap)
{
    auto fresh = MakeRow();
    EXPECT_EQ(fresh->GetLapRowAtLeaderLap(3), fresh->GetOpenLapRow());

    auto row = MakeRow();
    Laps(*row, {60 * kSecond, 60 * kSecond, 60 * kSecond});
    ASSERT_EQ(row->GetLapRowCount(), 5);  // four completed and the open one
    for (int i = 0; i < 4; ++i)
        row->GetLapRow(i)->m_leaderLap = static_cast<uint16_t>(i + 1);
    struct {
        const char* name;
        uint16_t leaderLap;
        bool skipThird;
        int expected;
    } cases[] = {
        {"the leader is ahead of the last lap", 5, false, 3},
        {"the first lap row not above the leader's lap", 3, false, 2},
        {"an uncounted lap row is passed over", 3, true, 1},
        {"none qualifies: the oldest", 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one row, so the status is also set back to 0 when nothing is to be
        // skipped.
        row->GetLapRow(2)->m_status = c.skipThird ? CLapRow::kStatusDeleted : 0;
        EXPECT_EQ(row->GetLapRowAtLeaderLap(c.leaderLap), row->GetLapRow(c.expected));
    }
}

// The functions are static and need no row, hence no fixture. Several statuses share a label and
// marker, such as 2, 4 and 5. An argument of 1 asks for the short label, which is empty for 0 and
// for 8 to 18. From 19 on the cases expect empty labels and marker 0, up to 255, the highest value
// a status can hold.
TEST(ResultRowStatusTest, LabelsAndMarkersOfTheCompetitorStatus)
{
    struct {
        uint8_t status;
        const char* label;
        const char* shortLabel;
        uint8_t marker;
    } cases[] = {
        {0, "lgLabel_Active", "", 0},
        {1, "lgobsLabel_Garage", "lgobsLabel_Garage", 13},
        {2, "lgLabel_DNF", "lgLabel_DNF", 9},
        {4, "lgLabel_DNF", "lgLabel_DNF", 9},
        {5, "lgLabel_DNF", "lgLabel_DNF", 9},
        {3, "lgLabel_DQ", "lgLabel_DQ", 10},
        {7, "lgLabel_DQ", "lgLabel_DQ", 10},
        {6, "lgLabel_DNS", "lgLabel_DNS", 8},
        {8, "lgLabel_ShortProvisional1", "", 0},
        {17, "lgLabel_ShortProvisional10", "", 0},
        {18, "lgLabel_PastChampion", "", 0},
        {19, "", "", 0},
        {255, "", "", 0},
    };
    for (const auto& c : cases) {
        // Cast to int because a uint8_t streams as a character, which would make the trace
        // unreadable.
        SCOPED_TRACE(static_cast<int>(c.status));
        EXPECT_EQ(CResultRow::GetStatusLabel(c.status, 0), c.label);
        EXPECT_EQ(CResultRow::GetStatusLabel(c.status, 1), c.shortLabel);
        EXPECT_EQ(CResultRow::GetStatusMarker(c.status), c.marker);
    }
}

}  // namespace
}  // namespace ravelo::test
