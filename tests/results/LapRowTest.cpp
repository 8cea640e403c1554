// Lap rows under the run's rules, flag rows, and the records of the lap-view protocol against
// the goldens of golden/make_golden_laps.py.

#include "server/results/LapRow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResultRowFixture.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/views/RMLapViewRow.h"
#include "server/results/DriverResult.h"
#include "server/results/SectionResult.h"
#include "server/results/TrackResult.h"

namespace ravelo::test {
namespace {

constexpr int64_t kNoTime = CLapRow::kNoTime;
// The special number sits in the status from bit 19 up. A flag passing carries the same number
// from bit 3 of m_calculatedBits, so a calculated value of 1 | (2 << 3) shows up as kSpecial2 in
// the row's status.
constexpr uint32_t kSpecial2 = 2u << 19;
constexpr uint32_t kSpecial3 = 3u << 19;

class LapRowTest : public ResultRowFixture {
protected:
    // Replaces all five rule fields of the shared table, flags included, so nothing of the
    // previous case's rules stays behind. A further rule tried by a case has to be set here too,
    // or it leaks into the cases after it.
    void RunRules(uint32_t flags, uint8_t finishMethod, uint16_t distance, int64_t raceTime, int64_t minimumLap)
    {
        m_table->m_flags = flags;
        m_table->m_finishMethod = finishMethod;
        m_table->m_raceDistance = distance;
        m_table->m_raceTime = raceTime;
        m_table->m_minimumLapTime = minimumLap;
    }
};

// One lap-completing passing after a previous lap row (status, 4 laps, 120 s race time at
// kStart, driver 0, transponder 1001) that is also the last timed row.
struct SLapCase {
    // The defaults describe a plain green lap that counts, and a case states just its differences.
    // Designated initializers must follow the order of declaration, so a field moved here can stop
    // the case table from compiling.
    const char* name;
    uint32_t word = kGreen;
    uint32_t runFlags = 0;
    uint8_t finishMethod = CBaseRun::kFinishNone;
    uint16_t distance = CBaseRun::kNoDistance;
    int64_t raceTime = kNoTime;
    int64_t minimumLap = kNoTime;
    const char* usageMode = "0";
    // False hands over no previous lap row, yet that row still goes in as the last timed one. The
    // race time is then known while the lap time is not.
    bool withPrevious = true;
    uint32_t previousStatus = kGreen;
    // The passing is made at kStart plus this value, so 0 puts it at the same moment as the
    // previous row and a negative value before it.
    int64_t lap = 60 * kSecond;  // after the previous row
    // Goes into the passing and is also ORed into the expected status, so a case need not repeat
    // it there.
    uint8_t bits = 0;
    uint8_t driver = 0;
    uint32_t transponder = kTransponder;
    int32_t offset = 0;
    // Expected.
    uint32_t status = kGreen;
    // A sum of bits: 1 a lap, 2 may be best, 4 timed, 8 a pit stop. So 7 is the full green lap and
    // 5 a timed lap that cannot be best. The lap bit alone does not raise the count: after a
    // warm-up lap without countfirst the action is 5 and the count stays at 4.
    uint32_t action = 7;
    uint16_t laps = 5;
    // The 120 s of the last timed row plus the 60 s that passed since it.
    int64_t race = 180 * kSecond;
    int64_t lapTime = 60 * kSecond;
};

// Pairs of cases pin the limits. A 60 s lap is too short against a minimum of 61 s but normal at
// 60 s. The fifth lap finishes a distance of 5 and not one of 6. A race time of 180 s finishes a
// run of 150 s but not one of 180 s. So the distance has to be reached, while the time has to be
// exceeded.
TEST_F(LapRowTest, LapPassingFollowsTheRunsRules)
{
    // Each flag lets one thing count under red: the lap (1), the time (4) and the pit stop (8),
    // together the action 13. The best bit (2) stays out, and bit 1 of the status is still set.
    constexpr uint32_t kRedFlags =
        CBaseRun::kFlagLapsDuringRed | CBaseRun::kFlagTimeDuringRed | CBaseRun::kFlagPitStopsDuringRed;
    // clang-format off
    const SLapCase cases[] = {
        {.name = "a green lap after a green lap counts, is timed and may be best"},
        {.name = "another driver sets bit 22", .driver = 1, .status = kGreen | CLapRow::kStatusDriverChanged},
        {.name = "a finish after the finish becomes special 3 and counts nothing", .word = kGreen | kSpecial2,
         .previousStatus = kGreen | kSpecial2, .status = kGreen | kSpecial3, .action = 0, .laps = 4,
         .race = 120 * kSecond},
        {.name = "individual on laps: any passing after the finish is special 3",
         .finishMethod = CBaseRun::kFinishIndividualOnLaps, .previousStatus = kGreen | kSpecial2,
         .status = kGreen | kSpecial3, .action = 0, .laps = 4, .race = 120 * kSecond},
        {.name = "under the minimum lap time: bit 1, a lap that never is best", .minimumLap = 61 * kSecond,
         .status = kGreen | 2, .action = 5},
        {.name = "at the minimum lap time: normal", .minimumLap = 60 * kSecond},
        {.name = "red: bit 1 and nothing counts", .word = kRed, .status = kRed | 2, .action = 0, .laps = 4,
         .race = 120 * kSecond},
        {.name = "red with passing bit 6: bit 1 stays clear", .word = kRed, .bits = 0x40, .status = kRed | 0x40,
         .action = 0, .laps = 4, .race = 120 * kSecond},
        {.name = "red with deletepassingsduringred: bit 0", .word = kRed,
         .runFlags = CBaseRun::kFlagDeletePassingsDuringRed, .status = kRed | 1, .action = 0, .laps = 4,
         .race = 120 * kSecond},
        {.name = "red with the three red counts: a lap, timed, a pit stop", .word = kRed, .runFlags = kRedFlags,
         .status = kRed | 2, .action = 13},
        {.name = "red, a passing with bit 0 takes no red counts", .word = kRed, .runFlags = kRedFlags, .bits = 1,
         .status = kRed | 3, .action = 0, .laps = 4, .race = 120 * kSecond},
        {.name = "manual usage mode, another transponder: bit 1", .usageMode = "1", .transponder = 2002,
         .status = kGreen | 2, .action = 5},
        {.name = "manual usage mode, another transponder with bit 6", .usageMode = "1", .bits = 0x40,
         .transponder = 2002, .status = kGreen | 0x40},
        {.name = "driver ID mode, another transponder: normal", .usageMode = "2", .transponder = 2002},
        {.name = "race time adds both time offsets", .offset = 500, .race = 180 * kSecond + 500},
        {.name = "previous lap under warm-up: counted only with countfirst, never best",
         .previousStatus = 0, .status = kGreen, .action = 5, .laps = 4},
        {.name = "previous lap under warm-up with countfirst", .runFlags = CBaseRun::kFlagCountFirstLap,
         .previousStatus = 0, .action = 5},
        {.name = "staggered start reaching the race distance finishes",
         .runFlags = CBaseRun::kFlagStartStaggered, .distance = 5, .status = kGreen | kSpecial2},
        {.name = "one-by-one keeps the staggered finish off", .runFlags = CBaseRun::kFlagStartStaggered | 0x80,
         .distance = 5},
        {.name = "individual on laps reaching the distance", .finishMethod = CBaseRun::kFinishIndividualOnLaps,
         .distance = 5, .status = kGreen | kSpecial2},
        {.name = "individual on laps short of the distance", .finishMethod = CBaseRun::kFinishIndividualOnLaps,
         .distance = 6},
        {.name = "individual on time past the race time", .finishMethod = CBaseRun::kFinishIndividualOnTime,
         .raceTime = 150 * kSecond, .status = kGreen | kSpecial2},
        {.name = "individual on time within the race time", .finishMethod = CBaseRun::kFinishIndividualOnTime,
         .raceTime = 180 * kSecond},
        {.name = "a lap time of 0 is never valid for best", .lap = 0, .action = 5, .race = 120 * kSecond,
         .lapTime = 0},
        {.name = "a negative lap time is never valid for best", .lap = -kSecond, .action = 5,
         .race = 119 * kSecond, .lapTime = -kSecond},
        {.name = "no previous row: lap 0, no lap time, not best", .withPrevious = false, .action = 5, .laps = 0,
         .race = 180 * kSecond, .lapTime = kNoTime},
        {.name = "no previous row with countfirst: lap 1", .runFlags = CBaseRun::kFlagCountFirstLap,
         .withPrevious = false, .action = 5, .laps = 1, .race = 180 * kSecond, .lapTime = kNoTime},
        {.name = "no previous row with laptimefromgreen: lap 0",
         .runFlags = CBaseRun::kFlagCountFirstLap | CBaseRun::kFlagFirstLapFromGreen, .withPrevious = false,
         .action = 5, .laps = 0, .race = 180 * kSecond, .lapTime = kNoTime},
        {.name = "no previous row with countfirst under warm-up: lap 0", .word = 0,
         .runFlags = CBaseRun::kFlagCountFirstLap, .withPrevious = false, .status = 0, .action = 0, .laps = 0,
         .race = kNoTime, .lapTime = kNoTime},
    };
    // clang-format on
    auto row = MakeRow();
    // One owner row serves the whole loop and gains two lap rows per case. The rows a case is
    // measured against are handed over as arguments, not left to be picked from the leftovers of
    // earlier cases.
    for (const SLapCase& c : cases) {
        SCOPED_TRACE(c.name);
        RunRules(c.runFlags, c.finishMethod, c.distance, c.raceTime, c.minimumLap);
        Setting(kTransponderUsageModeKey, c.usageMode);
        // This pointer is used again after the next AddLapRow, so a lap row has to keep its
        // address while the owner row grows.
        CLapRow* previous = row->AddLapRow();
        previous->m_status = c.previousStatus;
        previous->m_action = 7;
        previous->m_timeOfDay = kStart;
        previous->m_lapCount = 4;
        previous->m_raceTime = 120 * kSecond;
        previous->m_driver = 0;
        previous->m_transponder = kTransponder;
        CBasePassing* p = Passing(kSF, kStart + c.lap, c.transponder, c.bits, c.driver);
        p->m_offsetTime = c.offset;
        CLapRow* lap = row->AddLapRow();
        // The second argument gives the lap count and lap time, the last one the race time. With
        // null as second the lap time stays unset and the count is 0, or 1 with countfirst on a
        // green flag and without laptimefromgreen.
        lap->SetLapPassing(p, c.withPrevious ? previous : nullptr, c.word, previous);
        EXPECT_EQ(lap->m_status, c.status | c.bits);
        EXPECT_EQ(lap->m_action, c.action);
        EXPECT_EQ(lap->m_lapCount, c.laps);
        EXPECT_EQ(lap->m_raceTime, c.race);
        EXPECT_EQ(lap->m_lapTime, c.lapTime);
        // Times are in microseconds and 3.6e9 of them make an hour, so 60 s over the lap of 1200
        // gives 1200 * 60 = 72000. An unset, zero or negative lap time has to leave the speed at 0
        // instead of being divided by.
        if (c.lapTime != kNoTime && c.lapTime > 0)
            EXPECT_DOUBLE_EQ(lap->m_speed, 1200.0 / (static_cast<double>(c.lapTime) / 3.6e9));
        else
            EXPECT_EQ(lap->m_speed, 0.0);
        EXPECT_EQ(lap->m_passingId, p->m_id);
        EXPECT_EQ(lap->m_competitorId, kCompetitor);
        EXPECT_EQ(lap->m_timeOffset, c.offset);
    }
}

// The race time is carried on from the last timed row, so a passing without one gets none. The
// action is 5 all the same: the timed bit does not promise that a race time is there.
TEST_F(LapRowTest, WithoutALastTimedRowTheRaceTimeStaysUnset)
{
    auto row = MakeRow();
    CLapRow* lap = row->AddLapRow();
    lap->SetLapPassing(Passing(kSF, kStart), nullptr, kGreen, nullptr);
    EXPECT_EQ(lap->m_raceTime, kNoTime);
    EXPECT_EQ(lap->m_action, 5u);
}

// The kind travels in the passing's bits, and GetKind returns it from the row as 3. For this kind
// the second transponder field holds the decoder's number, so a reader has to look at the kind
// before taking that field for a transponder.
TEST_F(LapRowTest, AManualPassingCarriesItsDecoderAsSecondTransponder)
{
    auto row = MakeRow();
    CBasePassing* p = Passing(kSF, kStart, kTransponder, CBasePassing::kKindManual);
    p->m_decoderId = 4242;
    CLapRow* lap = row->AddLapRow();
    lap->SetLapPassing(p, nullptr, kGreen, nullptr);
    EXPECT_EQ(lap->m_secondTransponder, 4242u);
    EXPECT_EQ(lap->GetKind(), 3u);
}

// A flag passing after a previous flag row (yellow) with a last timed row at kStart, 120 s, offset 100.
struct SFlagCase {
    const char* name;
    // The low three bits hold the flag type (0 warm-up, 1 green, 2 yellow, 4 red) and the bits
    // from 3 up the special number (1 white, 2 finish, 3 extra).
    uint32_t calculated;
    // A case that sets another bit has to repeat kKindFlag, because its value replaces this
    // default.
    uint8_t bits = CBasePassing::kKindFlag;
    uint32_t runFlags = 0;
    bool lastTimedIsTimed = true;
    bool withLastTimed = true;
    // Expected.
    uint32_t status;
    uint32_t action;
    // 120 s of the last timed row plus the 30 s since it, less that row's offset of 100. It also
    // holds for the flags that are not timed: warm-up, red and a deleted flag still get a race
    // time, only their action is 0.
    int64_t race = 150 * kSecond - 100;
};

// White and finish come on top of the flag in force, so the type is taken from the previous flag
// row: green with special 1 after yellow gives yellow with special 1. Extra (3) replaces the type
// with its own, here green.
TEST_F(LapRowTest, FlagPassingTakesTheFlagInForce)
{
    // clang-format off
    const SFlagCase cases[] = {
        {.name = "green is timed", .calculated = 1, .status = kGreen, .action = 4},
        {.name = "yellow is timed", .calculated = 2, .status = kYellow, .action = 4},
        {.name = "warm-up is not timed", .calculated = 0, .status = 0, .action = 0},
        {.name = "red is not timed", .calculated = 4, .status = kRed, .action = 0},
        {.name = "red with counttimered is timed", .calculated = 4, .runFlags = CBaseRun::kFlagTimeDuringRed,
         .status = kRed, .action = 4},
        {.name = "white keeps the previous flag's type", .calculated = 1 | (1 << 3),
         .status = kYellow | (1u << 19), .action = 4},
        {.name = "finish keeps the previous flag's type", .calculated = 1 | (2 << 3), .status = kYellow | kSpecial2,
         .action = 4},
        {.name = "extra keeps its own type", .calculated = 1 | (3 << 3), .status = kGreen | kSpecial3, .action = 4},
        {.name = "a deleted flag is not timed", .calculated = 1, .bits = CBasePassing::kKindFlag | 1,
         .status = kGreen, .action = 0},
        {.name = "after an untimed row: its race time less its offset", .calculated = 1, .lastTimedIsTimed = false,
         .status = kGreen, .action = 4, .race = 120 * kSecond - 100},
        {.name = "without a timed row no race time", .calculated = 1, .withLastTimed = false, .status = kGreen,
         .action = 4, .race = kNoTime},
    };
    // clang-format on
    CLapRow previous(nullptr, m_table);
    // Only the status is set, as the type in force is what the white and finish cases take from
    // this row.
    previous.m_status = kYellow;
    for (const SFlagCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_table->m_flags = c.runFlags;
        CLapRow lastTimed(nullptr, m_table);
        lastTimed.m_timeOfDay = kStart;
        lastTimed.m_raceTime = 120 * kSecond;
        lastTimed.m_timeOffset = 100;
        // Decides whether the 30 s up to the flag are added. After a row without the timed bit the
        // clock stood still, so the expected race time is 120 s less the offset, with nothing for
        // the time since.
        lastTimed.m_action = c.lastTimedIsTimed ? 4 : 0;
        CBasePassing* flag = Passing(kSF, kStart + 30 * kSecond, 0xFFFFFFFF, c.bits);
        flag->m_calculatedBits = c.calculated;
        CLapRow row(nullptr, m_table);
        row.SetFlagPassing(flag, &previous, c.withLastTimed ? &lastTimed : nullptr);
        EXPECT_EQ(row.m_status, c.status | c.bits);
        EXPECT_EQ(row.m_action, c.action);
        EXPECT_EQ(row.m_raceTime, c.race);
        EXPECT_EQ(row.m_timeOfDay, kStart + 30 * kSecond);
    }
}

// The time must not land in m_timeOfDay, which stays unset, so the row cannot pass for one with a
// time of day of its own. The status is still the flag word joined with the passing's kind bits,
// and IsPhotocell answers from such a row.
TEST_F(LapRowTest, UnassignedPassingKeepsItsTimeAsPhotocellTime)
{
    CBasePassing* p = Passing(kSF, kStart + 5, 0xFFFFFFFF, CBasePassing::kKindPhotocell1);
    p->m_noise = 7;
    CLapRow row(nullptr, m_table);
    row.SetUnassignedPassing(p, kGreen);
    EXPECT_EQ(row.m_photocellTime, kStart + 5);
    EXPECT_EQ(row.m_timeOfDay, kNoTime);
    EXPECT_EQ(row.m_status, kGreen | CBasePassing::kKindPhotocell1);
    EXPECT_TRUE(row.IsPhotocell());
    EXPECT_EQ(row.m_noise, 7);
    EXPECT_EQ(row.m_timelineId, kSF);
}

// The table's track sets the number of slots: six for passings, so indexes 0 to 5 are valid and
// both 6 and -1 read as kNoTime instead of failing.
TEST_F(LapRowTest, VectorsFollowTheTrackAndIgnoreIndexesOutOfRange)
{
    CLapRow row(nullptr, m_table);
    EXPECT_EQ(row.GetPassingSlotCount(), 6);
    EXPECT_EQ(row.GetSectionSlotCount(), 4);  // the course sections
    CBasePassing* p = Passing(kI2, kStart);
    // The slot follows from the timeline, not from the passing: kI2 has place 2, which is where
    // the time is read back.
    row.StorePassing(Timeline(kI2), p);
    EXPECT_EQ(row.GetPassingTime(2), kStart);
    EXPECT_EQ(row.GetPassingTime(6), kNoTime);
    EXPECT_EQ(row.GetPassingTime(-1), kNoTime);
    // Section results are the owner row's, by their place: a lap row without owner keeps none.
    row.SetSectionResult(3, 0);
    EXPECT_EQ(row.GetSectionResult(3), nullptr);
    // A row built without a table knows no track and so has no slots at all.
    CLapRow empty;
    EXPECT_EQ(empty.GetPassingSlotCount(), 0);
    EXPECT_EQ(empty.GetSectionSlotCount(), 0);
}

// These are the values behind the lap_row goldens, so a change here needs the goldens made anew.
// Close fields get different values (lap 5, leader's lap 6) so that two swapped in the record show
// up.
void FillFull(CLapRow& row)
{
    row.m_passingId = 0x1234;
    row.m_competitorId = kCompetitor;
    row.m_transponder = kTransponder;
    row.m_driver = 2;
    row.m_secondTransponder = 3003;
    row.m_timelineId = 0x0101;
    row.m_status = 0x00410002;
    row.m_lapCount = 5;
    row.m_leaderLap = 6;
    row.m_lapTime = 61234000;
    row.m_timeOfDay = kStart + 300 * kSecond;
    row.m_secondPassingTime = kStart + 301 * kSecond;
    row.m_raceTime = 305 * kSecond;
    row.m_photocellTime = kStart + 300 * kSecond - 1200;
    row.m_rtcTime = kStart + 299 * kSecond;
    row.m_utcTime = kStart - 3600 * kSecond;
    // Negative on purpose of the comparison: the sign has to survive writing and reading.
    row.m_timeOffset = -250;
    row.m_hits = 40;
    row.m_strength = 90;
    row.m_noise = 3;
}

std::vector<uint8_t> Written(const CLapRow& row)
{
    CTTBuffer buffer(128);
    row.Write(buffer);
    return BufferBytes(buffer);
}

// One filled row is checked in both forms, the server's full record and the client's shorter one,
// and the console's conversion from the first to the second has to give the same bytes as the
// client golden.
TEST(LapRowRecordTest, RecordsEqualTheGoldensAndReadBack)
{
    CLapRow full;
    FillFull(full);
    EXPECT_EQ(Written(full), LapGolden("lap_row.bin"));
    // GetRecordSize is a separate statement of the length, so a field added to Write without it
    // fails here.
    EXPECT_EQ(Written(full).size(), CLapRow::GetRecordSize());
    EXPECT_EQ(Written(CLapRow()), LapGolden("lap_row_empty.bin"));

    // The client form: the key, then fields 3 to 20, read back into an equal row.
    CTTBuffer client(128);
    FillBuffer(client, LapGolden("lap_row_client.bin"));
    uint32_t key = 0;
    // Read starts after the key, so the key has to be taken off the buffer first; otherwise each
    // field would be read from the wrong place.
    client.Read(key);
    CLapRow read;
    read.Read(client);
    ASSERT_FALSE(client.IsReadFailed());
    // Read fills neither the passing id nor the competitor. Both are set by hand before the full
    // records can be compared.
    read.m_passingId = key;
    read.m_competitorId = kCompetitor;
    EXPECT_EQ(Written(read), Written(full));

    // A record cut short changes nothing.
    std::vector<uint8_t> cut = LapGolden("lap_row_client.bin");
    // With one byte missing just the end of the record is cut, yet the row has to stay equal to an
    // empty one: the fields that were still readable must not be taken over either.
    cut.pop_back();
    CTTBuffer shortBuffer(128);
    FillBuffer(shortBuffer, cut);
    shortBuffer.Read(key);
    CLapRow untouched;
    untouched.Read(shortBuffer);
    EXPECT_TRUE(shortBuffer.IsReadFailed());
    EXPECT_EQ(Written(untouched), LapGolden("lap_row_empty.bin"));

    // The console reads the record after its key and writes the same client form.
    CTTBuffer server(128);
    FillBuffer(server, Written(full));
    server.Read(key);
    CRMLapViewRow console;
    ASSERT_TRUE(console.ReadServerBody(server));
    // The body comes without the key, so the caller supplies it before the client form is written.
    console.m_key = key;
    CTTBuffer clientForm(128);
    console.WriteClientForm(clientForm);
    EXPECT_EQ(BufferBytes(clientForm), LapGolden("lap_row_client.bin"));
}

// The record is built from three sources: the result's own passings and times, the competitor's
// number passed to Write, and the lap row passed along with it.
TEST_F(LapRowTest, SectionResultRecordEqualsTheGolden)
{
    CSection* sector2 = dynamic_cast<CSection*>(Track().GetSection(2));
    ASSERT_NE(sector2, nullptr);
    CSectionResult result(sector2);
    CBasePassing* entry = Passing(kI1, kStart + 75 * kSecond);
    entry->m_id = 501;
    CBasePassing* exit = Passing(kI2, kStart + 75 * kSecond + 20500000);
    CLapRow lap(nullptr, m_table);
    lap.m_lapCount = 3;
    lap.m_leaderLap = 3;
    result.m_startPassing = entry;
    result.m_endPassing = exit;
    // With true the relative time runs to the end passing: the exit is at 75 + 20.5 = 95.5 s,
    // which is 25.5 s after the reference at 70 s, and 69.5 + 25.5 gives the 95 s expected below.
    result.Calculate(69500000, kStart + 70 * kSecond, true);
    EXPECT_EQ(result.m_relativeTime, 95 * kSecond);
    CTTBuffer buffer(64);
    result.Write(buffer, kCompetitor, &lap);
    EXPECT_EQ(BufferBytes(buffer), LapGolden("lap_section_result.bin"));
}

TEST_F(LapRowTest, SectionResultTimesSpeedsAndStopTimeOuts)
{
    CSection* lapSection = dynamic_cast<CSection*>(Track().GetSection(0));  // 1200 long, 90 s stop time-out
    ASSERT_NE(lapSection, nullptr);
    struct {
        const char* name;
        int64_t time;
        double speed;
    } speeds[] = {
        {"1 us is too short for a speed", 1, 0.0},
        {"2 us has one", 2, 1200.0 / (2 / 3.6e9)},
        {"a minute", 60 * kSecond, 1200.0 / (60.0 / 3600.0)},
    };
    // The speed starts at 2 us; a section of 1 us keeps its time but gets speed 0.
    for (const auto& c : speeds) {
        SCOPED_TRACE(c.name);
        CSectionResult result(lapSection);
        result.m_startPassing = Passing(kSF, kStart);
        result.m_endPassing = Passing(kSF, kStart + c.time);
        // Without a reference the relative time stays unset, although time and speed are there.
        result.Calculate(kNoTime, kNoTime, false);
        EXPECT_EQ(result.Time(), c.time);
        EXPECT_DOUBLE_EQ(result.Speed(), c.speed);
        EXPECT_EQ(result.m_relativeTime, kNoTime);
        // With false the section's own length is not added: the relative time is 30 s for each of
        // the three lengths, the full minute included.
        result.Calculate(30 * kSecond, kStart, false);
        EXPECT_EQ(result.m_relativeTime, 30 * kSecond);
    }

    // A result with no start passing has no time and cannot be closed.
    CSectionResult open(lapSection);
    int64_t now = 0;
    EXPECT_EQ(open.GetTime(now), kNoTime);
    EXPECT_FALSE(open.CanClose(Passing(kSF, kStart)));
    open.m_startPassing = Passing(kSF, kStart);
    // An end at the very moment of the start is accepted; one microsecond earlier is refused, so a
    // section time cannot turn negative this way.
    EXPECT_TRUE(open.CanClose(Passing(kSF, kStart)));
    EXPECT_FALSE(open.CanClose(Passing(kSF, kStart - 1)));
    // While no end passing is set, GetTime measures up to the clock and hands the clock's time
    // back through its argument, so the caller knows the moment the 12 s belong to.
    m_clock.Set(kStart + 12 * kSecond);
    EXPECT_EQ(open.GetTime(now), 12 * kSecond);
    EXPECT_EQ(now, kStart + 12 * kSecond);
    // Exactly 90 s is still within the time-out; it takes one microsecond more to exceed it.
    EXPECT_FALSE(open.IsStopTimeoutExceeded(kStart + 90 * kSecond));
    EXPECT_TRUE(open.IsStopTimeoutExceeded(kStart + 90 * kSecond + 1));
    // Once marked as stopped the result no longer reports the time-out, even at 200 s, so a stop
    // is not found twice.
    open.m_stopped = 1;
    EXPECT_FALSE(open.IsStopTimeoutExceeded(kStart + 200 * kSecond));
    CSection* sector = dynamic_cast<CSection*>(Track().GetSection(1));  // no stop time-out
    CSectionResult noTimeout(sector);
    noTimeout.m_startPassing = open.m_startPassing;
    EXPECT_FALSE(noTimeout.IsStopTimeoutExceeded(kStart + 1000 * kSecond));
}

// GetTime gives the time of day the stint is measured from. For a start on lap 0, or on lap 1 with
// countfirst, that is the race start: the passing at 5 s less the row's race time of 5 s is
// kStart. For later laps it is the passing itself.
TEST_F(LapRowTest, AStintFromTheRaceStartMeasuresFromIt)
{
    struct {
        const char* name;
        uint32_t runFlags;
        uint16_t startLap;
        int64_t expected;
    } cases[] = {
        {"lap 0", 0, 0, kStart},
        {"lap 1 with countfirst", CBaseRun::kFlagCountFirstLap, 1, kStart},
        {"lap 1 without countfirst", 0, 1, kStart + 5 * kSecond},
        {"lap 2 with countfirst", CBaseRun::kFlagCountFirstLap, 2, kStart + 5 * kSecond},
    };
    auto row = MakeRow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_table->m_flags = c.runFlags;
        CLapRow* start = row->AddLapRow();
        start->m_lapCount = c.startLap;
        start->m_raceTime = 5 * kSecond;
        CTrackResult stint(row.get());
        EXPECT_EQ(stint.GetTime(), kNoTime);
        stint.Open(start, Passing(kSF, kStart + 5 * kSecond));
        EXPECT_EQ(stint.GetTime(), c.expected);
        EXPECT_FALSE(stint.IsClosed());
        // An open stint has no end lap, which is told by 0xFFFF rather than 0, as 0 is a real lap
        // count.
        EXPECT_EQ(stint.GetEndLapCount(), 0xFFFF);
        // The start row serves as end row too; the stint time comes from the pit-in passing at 65
        // s, giving 65 s from the race start and 60 s from the passing.
        stint.Close(start, Passing(kPitIn, kStart + 65 * kSecond));
        EXPECT_EQ(stint.GetStintTime(), kStart + 65 * kSecond - c.expected);
    }
}

// Laps and driven time are kept apart. A pit lap or an uncounted first lap adds its 60 s but no
// lap, while a lap without the timed bit adds a lap but leaves the time unset.
TEST_F(LapRowTest, ADriverCountsItsLaps)
{
    struct {
        const char* name;
        uint32_t action;
        uint32_t status;
        int64_t lapTime;
        bool firstLap;
        bool countFirst;
        int laps;
        int64_t driven;
    } cases[] = {
        {"a timed lap", 7, 0, 60 * kSecond, false, false, 1, 60 * kSecond},
        {"the row's first lap", 7, 0, 60 * kSecond, true, false, 0, 60 * kSecond},
        {"the first lap with countfirst", 7, 0, 60 * kSecond, true, true, 1, 60 * kSecond},
        {"a pit lap", 7, CLapRow::kStatusPit, 60 * kSecond, false, false, 0, 60 * kSecond},
        {"no lap time: the race time is driven", 5, 0, kNoTime, false, false, 0, 30 * kSecond},
        {"not timed", 1, 0, 60 * kSecond, false, false, 1, kNoTime},
    };
    auto row = MakeRow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case so that laps and time start from nothing, although the owner row
        // is shared.
        CDriverResult driver(row.get(), 0, c.countFirst);
        CLapRow* lap = row->AddLapRow();
        lap->m_action = c.action;
        lap->m_status = c.status;
        lap->m_lapTime = c.lapTime;
        // Differs from the 60 s lap time, so the result shows which of the two was added; it is
        // used where the lap time is unset.
        lap->m_raceTime = 30 * kSecond;
        // AddLap returns true for a pit lap. Comparing the whole status works here because the
        // cases use just 0 and kStatusPit.
        EXPECT_EQ(driver.AddLap(lap, c.firstLap), c.status == CLapRow::kStatusPit);
        EXPECT_EQ(driver.GetLaps(), c.laps);
        EXPECT_EQ(driver.GetTimeDriven(), c.driven);
        EXPECT_EQ(driver.GetCompetitor(), &m_competitor);
    }
}

}  // namespace
}  // namespace ravelo::test
