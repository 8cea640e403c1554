// The live result table in process: the module's run on the result-row layout, competitors
// answered from the test, passings delivered as the data manager sends them, the package clock
// and the timer step in the test's hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "ResultTableFixture.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BasePassing.h"
#include "framework/data/DataMessages.h"
#include "framework/data/PassingList.h"
#include "framework/data/PointsScheme.h"
#include "framework/data/Track.h"
#include "framework/kernel/LittleEndian.h"
#include "framework/views/RMMessages.h"
#include "server/results/LapRow.h"
#include "server/results/ResultRow.h"
#include "server/results/ResultTable.h"
#include "server/results/SectionResult.h"

namespace ravelo::test {
namespace {

// Every lap row of every row, as its slots hold it: lap count, race time, the passing at each
// timeline and the time of each section result.
std::vector<std::string> LapSlots(const CResultTable& table)
{
    // Slots without a passing or a result are written too, as " -", so a passing that moved to the
    // neighbouring slot changes the line: " p7 -" against " - p7". Passings are named by id and
    // results by time, not by address, which lets two dumps be compared after the table has
    // dropped its objects and built them again.
    std::vector<std::string> out;
    for (const auto& [id, row] : table.GetRows()) {
        for (int i = 0; i < row->GetLapRowCount(); ++i) {
            const CLapRow* lap = row->GetLapRow(i);
            std::string line = std::to_string(id) + " lap " + std::to_string(lap->GetLapCount()) + " at " +
                               std::to_string(lap->GetRaceTime());
            for (int k = 0; k < lap->GetPassingSlotCount(); ++k) {
                const CBasePassing* p = lap->GetPassing(k);
                line += p != nullptr ? " p" + std::to_string(p->m_id) : " -";
            }
            for (int k = 0; k < lap->GetSectionSlotCount(); ++k) {
                const BaseSectionResult* r = lap->GetSectionResult(k);
                line += r != nullptr ? " s" + std::to_string(r->Time()) : " -";
            }
            out.push_back(line);
        }
    }
    return out;
}

using SSectionRecord = std::array<uint8_t, BaseSectionResult::kRecordSize>;

// A list of section results as a client reads it after the run id: every group's records in
// order, and the number of the part that follows (0: the list ends here).
struct SSectionList {
    std::vector<SSectionRecord> records;
    uint32_t next = 0;
    bool whole = false;  // every byte read, nothing left over
};
// Reads what follows the run id: a group count, then for each group a record count and that many
// records, then the number of the next part. Both loops stop at the first failed read, so a count
// larger than the message cannot keep them running. A record is appended before it is filled, so a
// cut message leaves one behind that was not read; whole is false then.
SSectionList ReadSectionList(CMessage& m)
{
    SSectionList list;
    uint32_t groups = 0;
    m.Read(groups);
    for (uint32_t g = 0; g < groups && !m.IsReadFailed(); ++g) {
        uint32_t count = 0;
        m.Read(count);
        for (uint32_t i = 0; i < count && !m.IsReadFailed(); ++i)
            m.ReadRaw(list.records.emplace_back().data(), BaseSectionResult::kRecordSize);
    }
    // The trailing number is read only when at least four bytes are left. A list without it keeps
    // next at 0, the same as a last part, while one to three stray bytes stay unread and make
    // whole false below.
    if (m.GetRemaining() >= sizeof list.next)
        m.Read(list.next);
    list.whole = !m.IsReadFailed() && m.GetRemaining() == 0;
    return list;
}
// The competitor id is taken from bytes 4 to 7 of a record and the time from bytes 12 to 19, both
// little endian. The tests thus check the layout in the message itself; if the record's fields
// move, these two offsets have to move with them.
uint32_t CompetitorOf(const SSectionRecord& r) { return GetLittleEndian<uint32_t>(r.data() + 4); }
int64_t TimeOf(const SSectionRecord& r) { return GetLittleEndian<int64_t>(r.data() + 12); }

class ResultTableTest : public ResultTableFixture {
protected:
    // Client A's request for the section results: the list of the answer, which is one piece.
    SSectionList AskSectionList()
    {
        // Deliver hands back the direct answer, or null when there is none. The early return then
        // gives a list without records and with whole false, so a test that checks whole fails
        // cleanly instead of reading through a null message.
        std::unique_ptr<CMessage> answer = Deliver(FromClient(kClientA, RM_LAPVIEW_SECTION_RESULTS, Id(kOwnRun)));
        if (answer == nullptr)
            return {};
        uint32_t run = 0;
        answer->Read(run);
        EXPECT_EQ(run, kOwnRun);
        const SSectionList list = ReadSectionList(*answer);
        EXPECT_EQ(list.next, 0u);
        return list;
    }
};

TEST_F(ResultTableTest, FirstLapViewRequestIsAnsweredByTheRebuild)
{
    Entrants({{1, "1"}, {2, "2"}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
    m_lapViewReply = Deliver(FromClient(kClientA, RM_LAPVIEW_ALL_ROWS, Id(kOwnRun)));
    // There is no direct answer because the table is not built yet and the request only starts the
    // build. The rows of both entrants exist at this point, but their passings have just been
    // asked for, which is why PASSINGS is the last message to the data manager.
    EXPECT_EQ(m_lapViewReply, nullptr);
    EXPECT_TRUE(m_table->IsBuilding());
    EXPECT_EQ(m_table->GetRowCount(), 2);
    EXPECT_EQ(Types(SentToDataManager()).back(), PASSINGS);
    Clear();
    // The arriving list ends the build, and the client that was kept waiting is served now, rows
    // first and section results second. Competitor 2 has no passing here, so it adds nothing to
    // the count of lap rows.
    Deliver(FromDataManager(PASSINGS, PassingList({Flag(kStart, 1), Make(1, kSF, kStart + kSecond)})));
    EXPECT_FALSE(m_table->IsBuilding());
    EXPECT_EQ(Types(SentTo(kClientA)), (std::vector<uint16_t>{RM_LAPVIEW_ALL_ROWS, RM_LAPVIEW_SECTION_RESULTS}));
    CMessage* all = SentTo(kClientA).front();
    all->Rewind();
    uint32_t run = 0, count = 0;
    all->Read(run).Read(count);
    EXPECT_EQ(run, kOwnRun);
    EXPECT_EQ(count, 2u);  // the flag row and the first crossing
    // A second request on the built table is answered at once.
    std::unique_ptr<CMessage> again = Deliver(FromClient(kClientA, RM_LAPVIEW_ALL_ROWS, Id(kOwnRun)));
    ASSERT_NE(again, nullptr);
    again->Read(run).Read(count);
    EXPECT_EQ(count, 2u);
    // 0x8004 (with the console's kind) releases the table.
    Deliver(FromClient(kClientA, RM_LAPVIEW_CLOSE, [](CMessage& m) { m.Write(kOwnRun).Write(uint32_t{3}); }));
    // Client A was the one client of the table, so its close both empties the rows and gives the
    // passings back to the data manager.
    EXPECT_FALSE(m_table->IsBuilt());
    EXPECT_EQ(m_table->GetRowCount(), 0);
    EXPECT_EQ(Types(SentToDataManager()).back(), PASSINGS_RELEASE);
}

TEST_F(ResultTableTest, VanishedClientsReleaseTheTable)
{
    Entrants({{1, "1"}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
    Build();
    // Client B asks for passings, not for the lap view, yet it keeps the table alive just as
    // client A does. The same removal call serves both kinds, and the table is released when the
    // last of the two has gone, here in the order A, then B.
    EXPECT_NE(Deliver(FromClient(kClientB, PASSINGS, Id(kOwnRun))), nullptr);
    m_table->RemoveLapViewClient(kClientA.module, kClientA.kernel, kClientA.computer);
    EXPECT_TRUE(m_table->IsBuilt());  // the passing client still needs it
    m_table->RemoveLapViewClient(kClientB.module, kClientB.kernel, kClientB.computer);
    EXPECT_FALSE(m_table->IsBuilt());
}

// Rows of a race after their passings: classification and best-lap order with the status
// groups, equal results by start position and id.
TEST_F(ResultTableTest, OrdersFollowTheComparators)
{
    // The entrant's fields are id, number, status and start position. Competitors 1, 4 and 5 end
    // with equal laps and equal times, so their order rests on the start position alone: 0 for 4,
    // 2 for 5 and 3 for 1 gives 4, 5, 1.
    Entrants({{1, "10", 0, 3},
              {2, "20", 7, 1},  // disqualified: last in both orders whatever its laps
              {3, "30", 5, 2},  // status 5: ranked by best lap, last by result
              {4, "4", 0, 0},   // no start position: first on a tie
              {5, "5", 0, 2}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
    std::vector<CBasePassing> all{Flag(kStart, 1)};
    const int64_t t = kStart + kSecond;
    for (uint32_t id : {1u, 2u, 3u, 4u, 5u})
        all.push_back(Make(id, kSF, t));
    // Laps: 1 and 4 and 5 three laps of 60 s; 2 four laps; 3 three laps, its best 55 s.
    for (uint32_t id : {1u, 4u, 5u})
        for (int lap = 1; lap <= 3; ++lap)
            all.push_back(Make(id, kSF, t + lap * 60 * kSecond));
    // Four laps of 50 s are both the most laps and the fastest lap of the field. Competitor 2 must
    // still come last in both orders, which proves that the status group is compared before laps
    // and times.
    for (int lap = 1; lap <= 4; ++lap)
        all.push_back(Make(2, kSF, t + lap * 50 * kSecond));
    // These crossings make laps of 55, 65 and 70 s. The 55 s lap puts competitor 3 at the front of
    // the best-lap order, while its status keeps it behind 4, 5 and 1 in the classification.
    all.push_back(Make(3, kSF, t + 55 * kSecond));
    all.push_back(Make(3, kSF, t + 120 * kSecond));
    all.push_back(Make(3, kSF, t + 190 * kSecond));
    m_clock.Set(t + 300 * kSecond);
    Build(all);
    EXPECT_EQ(Order(0), (std::vector<uint32_t>{4, 5, 1, 3, 2}));
    EXPECT_EQ(Order(1).front(), 3u);
    EXPECT_EQ(Order(1).back(), 2u);
    EXPECT_EQ(m_table->GetResultRowAt(0, 1)->GetCompetitorId(), 4u);
    // Positions count from 1, so with five rows both 0 and 6 lie outside and give null. List 2
    // gives null even for position 1, so a caller has to check the result before using it.
    EXPECT_EQ(m_table->GetResultRowAt(0, 0), nullptr);
    EXPECT_EQ(m_table->GetResultRowAt(0, 6), nullptr);
    EXPECT_EQ(m_table->GetResultRowAt(2, 1), nullptr);
    EXPECT_EQ(m_table->GetLeaderRow()->GetCompetitorId(), 4u);
}

struct SDifferenceCase {
    const char* name;
    int laps1, laps2;  // laps after the start crossing
    uint8_t status2;
    int64_t expected;  // -1: the time difference of the last crossings
};

// ResultDifference puts laps and times into one number: whole laps are multiples of kLap, and two
// rows on the same lap differ by their total times. One lap down is exactly kLap, with no time
// added. A status without differences, or a row that has not crossed at all, gives kNoTime
// instead.
TEST_F(ResultTableTest, DifferencesEncodeLapsAndTimes)
{
    // clang-format off
    const SDifferenceCase cases[] = {
        {"same lap",     2, 2, 0, -1},
        {"one lap down", 3, 2, 0, kLap},
        {"two laps",     4, 2, 0, 2 * kLap},
        {"retired",      3, 2, 4, CResultTable::kNoTime},
        {"no laps",      1, 0, 0, CResultTable::kNoTime},
    };
    // clang-format on
    for (const SDifferenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        CResultTable& table = *m_table;
        Entrants({{1, "1"}, {2, "2", c.status2}});
        RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
        std::vector<CBasePassing> all{Flag(kStart, 1)};
        all.push_back(Make(1, kSF, kStart + kSecond));
        // The start crossing of competitor 2 is left out in the "no laps" case alone, so its row
        // has no passing whatever. The name is compared as a std::string because comparing two
        // char pointers would test the addresses, not the text.
        if (c.laps2 > 0 || c.name != std::string("no laps"))
            all.push_back(Make(2, kSF, kStart + 2 * kSecond));
        for (int i = 1; i <= c.laps1; ++i)
            all.push_back(Make(1, kSF, kStart + kSecond + i * 60 * kSecond));
        // Competitor 2 starts 1 s later and loses 1 s a lap. In the "same lap" case the last
        // crossings are 121 s and 124 s after the green, so the two totals differ and the expected
        // value is not a trivial zero.
        for (int i = 1; i <= c.laps2; ++i)
            all.push_back(Make(2, kSF, kStart + 2 * kSecond + i * 61 * kSecond));
        m_clock.Set(kStart + 600 * kSecond);
        Build(all);
        CResultRow* a = table.GetRow(1);
        CResultRow* b = table.GetRow(2);
        const int64_t expected = c.expected == -1 ? b->GetTotalTime() - a->GetTotalTime() : c.expected;
        EXPECT_EQ(table.ResultDifference(a, b), expected);
        // The table is shared by all cases of the loop. Closing the lap view releases it, so the
        // next case starts with an empty table and its own entrants.
        Deliver(FromClient(kClientA, RM_LAPVIEW_CLOSE, [](CMessage& m) { m.Write(kOwnRun).Write(uint32_t{0}); }));
    }
}

// A passing finds its competitor's row whatever the ids: few and dense, or far apart.
TEST_F(ResultTableTest, PassingsFindTheirRowsUnderDenseAndSparseIds)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> ids;
        std::vector<uint32_t> absent;
    };
    // The ids 1035 and 1036 stand on either side of a limit, with two small ids beside them in
    // both cases. Rows must be found the same way on both sides, and the absent ids include the
    // direct neighbours of present ones, where a slip by one in the look-up would show.
    const Case cases[] = {
        {"counting from one", {1, 2, 3}, {0, 4, 5}},
        {"with holes", {2, 7, 40}, {0, 1, 3, 8, 39, 41}},
        {"the densest far id", {1, 2, 1035}, {0, 3, 500, 1034, 1036}},
        {"one beyond it", {1, 2, 1036}, {0, 3, 500, 1035, 1037}},
        {"far apart", {5, 900000, 4000000000u}, {0, 6, 899999, 900001, 3999999999u, 0xFFFFFFFEu}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SEntrant> entrants;
        std::vector<std::string> numbers;
        // The number strings are completed before a c_str() is taken from them in the next loop.
        // Taking the pointers while the vector still grows would leave the earlier ones dangling,
        // since growth moves the strings to new storage.
        for (uint32_t id : c.ids)
            numbers.push_back(std::to_string(id));
        for (size_t i = 0; i < c.ids.size(); ++i)
            entrants.push_back({c.ids[i], numbers[i].c_str()});
        Entrants(entrants);
        RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
        std::vector<CBasePassing> all{Flag(kStart, 1)};
        // Competitor number i of the case crosses i + 2 times and so completes i + 1 laps: the
        // third one crosses four times for three laps. As the lap counts all differ, a passing
        // booked on the wrong row shows up in the check below.
        for (size_t i = 0; i < c.ids.size(); ++i)
            for (int lap = 0; lap <= static_cast<int>(i) + 1; ++lap)
                all.push_back(
                    Make(c.ids[i], kSF, kStart + kSecond + static_cast<int64_t>(i) * kSecond + lap * 60 * kSecond));
        m_clock.Set(kStart + 600 * kSecond);
        Build(all);
        for (size_t i = 0; i < c.ids.size(); ++i) {
            CResultRow* row = m_table->GetRow(c.ids[i]);
            ASSERT_NE(row, nullptr) << c.ids[i];
            EXPECT_EQ(row->GetCompetitorId(), c.ids[i]);
            EXPECT_EQ(row->GetLaps(), static_cast<int>(i) + 1) << c.ids[i];
        }
        // A look-up of an unknown id must give null and not a neighbour's row or a new empty one.
        // The ids tried lie below, between and above the present ones.
        for (uint32_t id : c.absent)
            EXPECT_EQ(m_table->GetRow(id), nullptr) << id;
        Deliver(FromClient(kClientA, RM_LAPVIEW_CLOSE, [](CMessage& m) { m.Write(kOwnRun).Write(uint32_t{0}); }));
    }
}

// Gaps behind a row a lap down: the row on its lap shows the time to it, and its gap to the
// leader is one lap plus that time.
TEST_F(ResultTableTest, GapsBehindALapDownRow)
{
    Entrants({{1, "1"}, {2, "2"}, {3, "3"}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
    std::vector<CBasePassing> all{Flag(kStart, 1)};
    for (uint32_t id : {1u, 2u, 3u})
        all.push_back(Make(id, kSF, kStart + id * kSecond));
    for (int i = 1; i <= 3; ++i)
        all.push_back(Make(1, kSF, kStart + kSecond + i * 60 * kSecond));
    // The last crossings of 2 and 3 come 124 s and 127 s after the green, both on two laps against
    // the leader's three. The gap between these two rows is therefore the 3 s between them,
    // although each is a lap down on the leader.
    for (int i = 1; i <= 2; ++i) {
        all.push_back(Make(2, kSF, kStart + 2 * kSecond + i * 61 * kSecond));
        all.push_back(Make(3, kSF, kStart + 3 * kSecond + i * 62 * kSecond));
    }
    m_clock.Set(kStart + 600 * kSecond);
    Build(all);
    ASSERT_EQ(Order(0), (std::vector<uint32_t>{1, 2, 3}));
    CResultRow* second = m_table->GetRow(2);
    CResultRow* third = m_table->GetRow(3);
    EXPECT_EQ(second->GetGapToAhead(0), kLap);
    const int64_t time = third->GetTotalTime() - second->GetTotalTime();
    EXPECT_EQ(third->GetGapToAhead(0), time);
    // The gap to the leader is the sum of the steps above the row: kLap from 2 to 1, plus the time
    // from 3 to 2. Laps and time stay in one value here, unlike the plain kLap of the row directly
    // behind the leader.
    EXPECT_EQ(third->GetGapToLeader(0), kLap + time);
    EXPECT_EQ(m_table->GetRow(1)->GetGapToLeader(0), 0);
}

// The gaps of every list after each passing of a large field, with overtakes, lapped rows, two
// classes and a row of a status without differences: the same in a table that walks the gaps
// down to its last row at every lap. That table is the second run, whose competitor change waits
// for its recalculation: until then its walks go to the end of every list.
TEST_F(ResultTableTest, GapsAfterEachPassingOfALargeFieldEqualAWalkOfEveryRow)
{
    constexpr uint32_t kCompetitors = 800;
    constexpr uint32_t kSecondRun = kOwnRun + 1;
    // Competitors whose id divides by three are in class B, 266 of the 800, and the others in
    // class A. Competitor 400 has the status without differences and sits in class A, so both the
    // overall lists and one class list contain such a row.
    std::vector<SEntrant> field;
    for (uint32_t id = 1; id <= kCompetitors; ++id)
        field.push_back({id, "n", static_cast<uint8_t>(id == 400 ? 5 : 0), 0, id % 3 == 0 ? "B" : "A"});
    Entrants(field);
    // Both runs get the same field and later the same passings, so that at each step the two
    // tables must agree row by row. This is set before the second run is announced.
    m_entrantRuns = {kOwnRun, kSecondRun};
    CBaseRun second;
    OwnRun(second);
    second.m_id = kSecondRun;
    Deliver(FromDataManager(RUN_ADD, Raw(Serialized(second))));
    // Ten minutes of laps of 40 to 80 s, varying by lap: rows pass each other, the fast ones lap
    // the slow ones.
    std::vector<CBasePassing> start{Flag(kStart, 1)};
    std::vector<CBasePassing> laps;
    for (uint32_t id = 1; id <= kCompetitors; ++id) {
        // The start crossings are 5 ms apart, so the whole field is over the line within 4 s and
        // begins its laps tightly packed.
        int64_t t = kStart + id * 5000;
        start.push_back(Make(id, kSF, t));
        for (uint32_t lap = 1;; ++lap) {
            // The modulo binds before the sum, so the base is 40 to 80 s by id, and the second
            // term adds 0 to 4.9 s by id and lap. For id 1, lap 1: 37 % 41 gives 77 s, and 138 %
            // 50 = 38 gives 3.8 s, in all 80.8 s. The times are computed, not random, so a failure
            // can be repeated.
            t += (40 + id * 37 % 41) * kSecond + (id * 37 + lap * 101) % 50 * 100000;
            if (t > kStart + 600 * kSecond)
                break;
            laps.push_back(Make(id, kSF, t));
        }
    }
    // The laps were made competitor by competitor and are now put in time order over the whole
    // field. Delivered unsorted, most would be late passings, and those schedule a recalculation
    // in the first table too, which would spoil the comparison. The stable sort keeps equal times
    // in the order of the ids.
    std::stable_sort(laps.begin(), laps.end(),
                     [](const CBasePassing& a, const CBasePassing& b) { return a.m_timeOfDay < b.m_timeOfDay; });
    m_clock.Set(kStart + kSecond);
    for (uint32_t run : {kOwnRun, kSecondRun}) {
        Table(run)->m_type = CBaseRun::kTypeRace;
        Table(run)->m_flags = CBaseRun::kFlagActive | CBaseRun::kDefaultFlags;
        Table(run)->SetIgnoredTimelines({});
        Deliver(FromClient(kClientA, RM_LAPVIEW_ALL_ROWS, Id(run)));
        Deliver(FromDataManager(PASSINGS, PassingList(start, run)));
    }
    // A changed start number sent to the second run alone schedules a recalculation there. The
    // test does not call a timer step after this, so it stays pending to the end, and that is the
    // state that makes this table walk its lists in full.
    m_entrants[0].m_number = "1a";
    Deliver(FromDataManager(COMPETITOR_MODIFY, [&](CMessage& m) {
        m.Write(kSecondRun).Write(static_cast<uint32_t>(m_entrants.size()));
        for (CBaseCompetitor& c : m_entrants)
            c.Serialize(m, false);
    }));
    CResultTable& table = *Table(kOwnRun);
    CResultTable& walked = *Table(kSecondRun);

    ASSERT_TRUE(walked.IsRecalculationScheduled());
    // Twelve lists are collected, six of each table in the same order: overall result, overall
    // best lap, then both lists of class A and both of class B. List l of the first table is
    // therefore compared with list l + 6.
    std::vector<CResultTable::RowList*> lists;
    for (CResultTable* t : {&table, &walked}) {
        lists.push_back(t->GetResultRows(0));
        lists.push_back(t->GetResultRows(1));
        for (const char* name : {"A", "B"}) {
            lists.push_back(t->GetClassResults(2, name));
            lists.push_back(t->GetClassResults(3, name));
        }
    }
    ASSERT_EQ(std::count(lists.begin(), lists.end(), nullptr), 0);
    // Gives for each of the six positions the list number under which a row keeps its gaps. Both
    // classes use 2 and 3, because a row stores class gaps once, for the class it belongs to.
    const int kinds[] = {0, 1, 2, 3, 2, 3};
    int lappedSteps = 0;
    // The comparison runs after each single passing, not just at the end, as a gap left stale by
    // one passing could be repaired by a later one and go unnoticed.
    for (const CBasePassing& passing : laps) {
        m_clock.Set(passing.m_timeOfDay);
        for (uint32_t run : {kOwnRun, kSecondRun})
            Deliver(FromDataManager(PASSINGS_ADDED, PassingList({passing}, run)));
        Clear();
        for (size_t l = 0; l < 6; ++l) {
            const CResultTable::RowList& own = *lists[l];
            const CResultTable::RowList& other = *lists[l + 6];
            ASSERT_EQ(own.size(), other.size());
            const int k = kinds[l];
            for (size_t i = 0; i < own.size(); ++i) {
                const CResultRow* a = own[i];
                const CResultRow* b = other[i];
                ASSERT_EQ(a->GetCompetitorId(), b->GetCompetitorId()) << "passing " << passing.m_id << " list " << l;
                ASSERT_EQ(a->GetGapToAhead(k), b->GetGapToAhead(k)) << "passing " << passing.m_id << " row " << i;
                ASSERT_EQ(a->GetGapToLeader(k), b->GetGapToLeader(k)) << "passing " << passing.m_id << " row " << i;
                ASSERT_EQ(a->GetGapToBehind(k), b->GetGapToBehind(k)) << "passing " << passing.m_id << " row " << i;
                // Counts steps of exactly one lap between neighbours. Without at least one of them
                // the field would not have produced the lapped rows this test is about, and equal
                // gaps would prove less than intended; the check after the loop requires it.
                if (a->GetGapToAhead(k) == kLap)
                    ++lappedSteps;
            }
        }
    }
    EXPECT_GT(lappedSteps, 0);
    EXPECT_TRUE(walked.IsRecalculationScheduled());
}

// A new passing moves its row forward one insertion step at a time and sends 0x8001.
TEST_F(ResultTableTest, NewPassingRepositionsAndTellsTheLapView)
{
    Entrants({{1, "1"}, {2, "2"}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
    // Before the new passings competitor 1 has one lap and competitor 2 none. The crossing at 62 s
    // draws 2 level on laps but still 1 s behind, and the one at 120 s gives it a second lap and
    // the lead.
    Build({Flag(kStart, 1), Make(1, kSF, kStart + kSecond), Make(2, kSF, kStart + 2 * kSecond),
           Make(1, kSF, kStart + 61 * kSecond)});
    ASSERT_EQ(Order(0), (std::vector<uint32_t>{1, 2}));
    Clear();
    m_clock.Set(kStart + 200 * kSecond);
    Add({Make(2, kSF, kStart + 62 * kSecond), Make(2, kSF, kStart + 120 * kSecond)});
    EXPECT_EQ(Order(0), (std::vector<uint32_t>{2, 1}));
    // Each of the two passings completes a lap and is announced by a message of its own, even
    // though both came in one list.
    EXPECT_EQ(ToClient(RM_LAPVIEW_NEW_ROW).size(), 2u);
    EXPECT_EQ(m_table->GetLeaderLaps(), 2);
    EXPECT_EQ(m_table->GetRow(2)->GetPosition(0), 1);
    EXPECT_EQ(m_table->GetRow(1)->GetPosition(0), 2);
}

// New and changed passings of a followed run are held once, in the run's list: the store keeps
// no second copy of each, which doubled what a long race costs the server.
TEST_F(ResultTableTest, ARunsPassingsAreHeldByItsRunAloneNotAgainByTheStore)
{
    Entrants({{1, "1"}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
    Build({Flag(kStart, 1), Make(1, kSF, kStart + kSecond)});
    CBasePassing lap = Make(1, kSF, kStart + 61 * kSecond);
    Add({lap, Make(1, kSF, kStart + 121 * kSecond)});
    // The copy keeps its id and gets a new time, so the change replaces the passing already held.
    // The count stays at four: the flag and the crossings at 1 s, 60 s and 121 s.
    lap.SetTime(kStart + 60 * kSecond);
    Deliver(FromDataManager(PASSINGS_CHANGED, PassingList({lap})));
    EXPECT_EQ(m_table->GetPassingCount(), 4);
    ASSERT_NE(m_table->GetPassing(lap.m_id), nullptr);
    EXPECT_EQ(m_table->GetPassing(lap.m_id)->m_timeOfDay, kStart + 60 * kSecond);
    // The module's own store must be empty after the additions and the change alike; the run's
    // list in the table is the one place where these passings are found.
    EXPECT_EQ(Data().GetFirstPassing(), nullptr);
    EXPECT_EQ(Data().GetPassingList().GetCount(), 0);
}

TEST_F(ResultTableTest, UnknownCompetitorIsAnUnrelatedTransponder)
{
    Entrants({{1, "1"}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
    Build({Flag(kStart, 1)});
    // Competitor 99 is not among the entrants. Its passings are gathered in one record that counts
    // both and remembers the latest timeline, the split, instead of creating a result row.
    Add({Make(99, kSF, kStart + kSecond), Make(99, kI1, kStart + 20 * kSecond)});
    ASSERT_EQ(m_table->GetUnrelated().size(), 1u);
    const CUnrelatedTx& tx = *m_table->GetUnrelated().begin()->second;
    EXPECT_EQ(tx.m_count, 2u);
    EXPECT_EQ(tx.m_timelineId, kI1);
    // Only the lap counter gives a lap row.
    EXPECT_EQ(m_table->GetUnrelatedRows().size(), 1u);
}

TEST_F(ResultTableTest, LatePassingRecalculatesAtTheFourthStep)
{
    Entrants({{1, "1"}, {2, "2"}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
    Build({Flag(kStart, 1)});
    m_clock.Set(kStart + 100 * kSecond);
    Add({Make(1, kSF, kStart + 10 * kSecond)});
    Clear();
    // The passing is 1 ms older than the last one, which is enough to count as late. The lap row
    // is still sent at once, so the client sees it right away; the correct order follows with the
    // recalculation.
    Add({Make(2, kSF, kStart + 10 * kSecond - 1000)});
    EXPECT_EQ(m_table->GetRecalculationCountdown(), 4);
    EXPECT_TRUE(m_sent.HasLogText("Out-of-sequence detected"));
    EXPECT_EQ(ToClient(RM_LAPVIEW_NEW_ROW).size(), 1u);
    // The countdown falls by one with each timer step and the work is done when it runs out. The
    // first three calls must send nothing, and the fourth sends one sync of all rows instead of a
    // message per row.
    for (int step = 1; step <= 3; ++step) {
        m_table->Recalculate();
        EXPECT_TRUE(ToClient(RM_LAPVIEW_ROW_SYNC).empty()) << step;
    }
    m_table->Recalculate();
    EXPECT_EQ(ToClient(RM_LAPVIEW_ROW_SYNC).size(), 1u);
    // The replay leaves the last passing time at the latest passing, so the next late one counts.
    EXPECT_EQ(m_table->GetLastPassingTime(), kStart + 10 * kSecond);
    // With the last passing time restored to 10 s, a crossing at 5 s is recognised as late again.
    // Had the replay left an earlier time there, this passing could have been taken for one in
    // order.
    Add({Make(1, kSF, kStart + 5 * kSecond)});
    EXPECT_EQ(m_table->GetRecalculationCountdown(), 4);
}

TEST_F(ResultTableTest, LatePassingsThatCompleteNoLapRecalculateToo)
{
    // Passings late against the last one: a split and a pit passing complete no lap, yet their
    // sections are wrong until the run is calculated anew; a photocell's crossing waits for its pair.
    const struct {
        const char* name;
        uint32_t timeline;
        uint8_t bits;
        uint32_t competitor;
        int countdown;
    } cases[] = {
        {"split", kI1, 0, 2, 4},
        {"pit in", kPitIn, 0, 2, 4},
        {"photocell", kSF, CBasePassing::kKindPhotocell1, CResultTable::kNoCompetitor, 0},
    };
    Entrants({{1, "1"}, {2, "2"}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
    Build({Flag(kStart, 1)});
    m_clock.Set(kStart + 1000 * kSecond);
    int64_t t = kStart;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one table and move on by 100 s each, so the passings of a case are later
        // than everything before them. The late passing at 31 s then falls behind the split at 51
        // s and nothing else disturbs the sequence.
        t += 100 * kSecond;
        Add({Make(1, kSF, t + 10 * kSecond), Make(2, kSF, t + 11 * kSecond), Make(2, kI2, t + 51 * kSecond)});
        // The three passings in order must leave the countdown at 0, so that a value of 4 below
        // can come from the late passing alone.
        ASSERT_EQ(m_table->GetRecalculationCountdown(), 0);
        Add({Make(c.competitor, c.timeline, t + 31 * kSecond, c.bits)});
        EXPECT_EQ(m_table->GetRecalculationCountdown(), c.countdown);
        // Calculated anew, the next late passing is caught again.
        m_table->RecalculateAll(false);
    }
}

TEST_F(ResultTableTest, LapsRaceFinishesByItselfEvenWhenTheLeaderIsPastTheTarget)
{
    Entrants({{1, "1"}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags, CBaseRun::kFinishLaps, 2);
    // Three laps done before any timer step: the target of two is already passed.
    const int64_t t = kStart + kSecond;
    // The clock is set well past the last crossing before the build, so the table first sees the
    // race with the leader on three laps. A rule that waits for a lap count equal to the target of
    // two would miss it.
    m_clock.Set(t + 400 * kSecond);
    Build({Flag(kStart, 1), Make(1, kSF, t), Make(1, kSF, t + 60 * kSecond), Make(1, kSF, t + 120 * kSecond),
           Make(1, kSF, t + 180 * kSecond)});
    Clear();
    m_table->Recalculate();
    // The finish flag goes to the data manager as a passing. Its time is 1 ms before the crossing
    // that completed lap 2, so that crossing is the first one after the flag, however late the
    // timer step came.
    std::vector<CBasePassing> flags = Committed();
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0].m_bits & 0x1C, kFlagKind);
    // The calculated bits hold the flag type in the low three bits and the special kind above
    // them, as the lap-view flag test below shows. 16 is therefore type 0 with special kind 2, the
    // finish.
    EXPECT_EQ(flags[0].m_calculatedBits, 16u);
    EXPECT_EQ(flags[0].m_timeOfDay, t + 120 * kSecond - 1000);
    Clear();
    m_table->Recalculate();
    EXPECT_TRUE(Committed().empty());  // never a second one
}

TEST_F(ResultTableTest, DeletedFinishFlagBlocksTheAutomaticFinish)
{
    Entrants({{1, "1"}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags, CBaseRun::kFinishLaps, 1);
    m_clock.Set(kStart + 400 * kSecond);
    // The build carries a deleted finish flag at 10 s, and the target of one lap is reached at 61
    // s. The deleted flag still counts as a decision about the finish, so the timer step must not
    // put in a new one and undo it.
    Build({Flag(kStart, 1), Flag(kStart + 10 * kSecond, 0, 2, 1), Make(1, kSF, kStart + kSecond),
           Make(1, kSF, kStart + 61 * kSecond)});
    Clear();
    m_table->Recalculate();
    EXPECT_TRUE(Committed().empty());
}

TEST_F(ResultTableTest, PracticeTimeFinishIsDatedWhenTheTimeRanOut)
{
    Entrants({{1, "1"}});
    RunSettings(CBaseRun::kTypePractice, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags, CBaseRun::kFinishTime, 0xFFFF,
                300 * kSecond);
    // The clock stands 700 s beyond the end of the 300 s session. The flag must carry the moment
    // the time ran out, neither the time of the timer step nor that of a crossing, or the session
    // would grow with every delay.
    m_clock.Set(kStart + 1000 * kSecond);  // noticed long after
    Build({Flag(kStart, 1), Make(1, kSF, kStart + kSecond), Make(1, kSF, kStart + 61 * kSecond)});
    Clear();
    m_table->Recalculate();
    std::vector<CBasePassing> flags = Committed();
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0].m_timeOfDay, kStart + 300 * kSecond);
}

TEST_F(ResultTableTest, FlagTimesAndTheElapsedClock)
{
    Entrants({{1, "1"}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
    m_clock.Set(kStart + 100 * kSecond);
    int64_t reference = 0;
    // Without a flag the clock has no start, so both the elapsed time and the reference are
    // kNoTime and not 0. A caller has to tell "not started" from "just started".
    Build({});
    EXPECT_EQ(m_table->GetElapsedTime(&reference), CResultTable::kNoTime);
    EXPECT_EQ(reference, CResultTable::kNoTime);
    // Green comes at 0 s and yellow at 40 s with the clock at 100 s. The green is closed with 40
    // s, and the yellow, still in force, is charged up to the present: 60 s now and 70 s after the
    // clock moves on by ten.
    Add({Flag(kStart, 1), Flag(kStart + 40 * kSecond, 2)});
    // The green was charged up to the yellow; the initial row is never charged.
    EXPECT_EQ(m_table->GetFlagTime(1), 40 * kSecond);
    EXPECT_EQ(m_table->GetFlagTime(0), 0);
    EXPECT_EQ(m_table->GetFlagTime(2), 60 * kSecond);
    m_clock.Advance(10 * kSecond);
    EXPECT_EQ(m_table->GetFlagTime(2), 70 * kSecond);
    EXPECT_EQ(m_table->GetFlagCount(1), 1);
    EXPECT_EQ(m_table->GetFlagCount(2), 1);
    EXPECT_EQ(m_table->GetFlagCount(7), 0);
    // While the clock runs, the reference returned with the elapsed time is the time of day for
    // which that value holds, so the two form a pair.
    EXPECT_EQ(m_table->GetElapsedTime(&reference), 110 * kSecond);
    EXPECT_EQ(reference, m_clock.Get());
    // A red flag without "counttimered" stops the clock at its race time.
    Add({Flag(kStart + 110 * kSecond, 4)});
    // The clock moves 30 s past the red flag, yet the elapsed time stays at the 110 s it had when
    // the flag fell.
    m_clock.Advance(30 * kSecond);
    EXPECT_EQ(m_table->GetElapsedTime(), 110 * kSecond);
}

TEST_F(ResultTableTest, FutureFlagIsLoggedAndComesIntoForceLater)
{
    Entrants({{1, "1"}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
    m_clock.Set(kStart);
    // The flag list holds a green already in force. The yellow added next lies 1 s ahead of the
    // clock, so it is kept and logged but neither becomes the current flag nor is counted.
    Build({Flag(kStart - 10 * kSecond, 1)});
    Add({Flag(kStart + kSecond, 2)});
    EXPECT_TRUE(m_sent.HasLogText("Flag is in the future"));
    EXPECT_EQ(m_table->GetCurrentFlagRow()->GetFlagType(), 1u);
    EXPECT_EQ(m_table->GetFlagCount(2), 0);
    // The flag does not take effect by the clock alone. The timer step is what notices that its
    // time has come, makes it current and counts it, so the step has to follow the change of the
    // clock.
    m_clock.Advance(2 * kSecond);
    m_table->Recalculate();
    EXPECT_EQ(m_table->GetCurrentFlagRow()->GetFlagType(), 2u);
    EXPECT_EQ(m_table->GetFlagCount(2), 1);
}

struct SClassificationCase {
    const char* name;
    uint8_t type;
    double value;
    std::vector<int> classified;  // per row of list 0 (laps 10, 9, 8, 5)
};

// One table with 10, 9, 8 and 5 laps serves all rules, since UpdateClassification reads the rule
// afresh and marks the rows without a recalculation. At 85 % of the leader's 10 laps the limit is
// 8.5, rounded up to 9 by one rule and down to 8 by the other. A difference of two laps also gives
// 8.
TEST_F(ResultTableTest, ClassificationRules)
{
    // clang-format off
    const std::vector<SClassificationCase> cases = {
        {"max-position",          1, 3.0,    {1, 1, 0, 0}},
        {"min-leader-laps-up",    5, 100.0,  {1, 1, 0, 0}},
        {"min-leader-laps-up 85", 5, 85.0,   {1, 1, 0, 0}},
        {"min-leader-laps-down",  6, 85.0,   {1, 1, 1, 0}},
        {"min-laps",              7, 8.0,    {1, 1, 1, 0}},
        {"diff-leader-laps",      8, 2.0,    {1, 1, 1, 0}},
        {"none",                  0, 0.0,    {1, 1, 1, 1}},
    };
    // clang-format on
    Entrants({{1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
    std::vector<CBasePassing> all{Flag(kStart, 1)};
    const int laps[] = {10, 9, 8, 5};
    // Competitor id crosses once to start and then laps[id - 1] times at 60 s a lap. The lap
    // counts differ, so the order 1, 2, 3, 4 is certain and the expected values can be given by
    // row.
    for (uint32_t id = 1; id <= 4; ++id) {
        all.push_back(Make(id, kSF, kStart + id * kSecond));
        for (int i = 1; i <= laps[id - 1]; ++i)
            all.push_back(Make(id, kSF, kStart + id * kSecond + i * 60 * kSecond));
    }
    m_clock.Set(kStart + 3600 * kSecond);
    Build(all);
    ASSERT_EQ(Order(0), (std::vector<uint32_t>{1, 2, 3, 4}));
    for (const SClassificationCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_table->m_qualificationType = c.type;
        m_table->m_qualificationValue = c.value;
        m_table->UpdateClassification();
        std::vector<int> got;
        for (uint32_t id = 1; id <= 4; ++id)
            got.push_back(m_table->GetRow(id)->IsClassified());
        EXPECT_EQ(got, c.classified);
    }
    // With the position rule at 3 the third row is left out, as the first case shows. The text for
    // the console is built in the same update and must name the value.
    m_table->m_qualificationType = 1;
    m_table->m_qualificationValue = 3.0;
    m_table->UpdateClassification();
    EXPECT_NE(m_table->GetClassificationDetail().find(" 3"), std::string::npos);
    EXPECT_FALSE(m_table->GetClassificationCaption().empty());
}

TEST_F(ResultTableTest, AverageBestLapRuleAveragesOnlyRowsWithABestLap)
{
    Entrants({{1, "1"}, {2, "2"}, {3, "3"}});
    RunSettings(CBaseRun::kTypePractice, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
    // Best laps are 60 s for competitor 1 and 62 s for competitor 2. Competitor 3 only crosses
    // once and has none; counting it as 0 s would pull the average down to about 40.7 s and leave
    // no row within the limit.
    Build({Flag(kStart, 1), Make(1, kSF, kStart + kSecond), Make(1, kSF, kStart + 61 * kSecond),
           Make(2, kSF, kStart + 2 * kSecond), Make(2, kSF, kStart + 64 * kSecond),
           Make(3, kSF, kStart + 3 * kSecond)});
    m_table->m_qualificationType = 3;
    m_table->m_qualificationValue = 3107.0;
    m_table->UpdateClassification();
    // Average of 60 s and 62 s, 107 %: 65.27 s.
    EXPECT_EQ(m_table->GetClassificationLimit(), 610000 * 107);
    EXPECT_NE(m_table->GetClassificationDetail().find(" 2 = "), std::string::npos);
    EXPECT_EQ(m_table->GetRow(1)->IsClassified(), 1);
    // A row without a best lap has no time to set against the limit and is not classified,
    // although it has taken part.
    EXPECT_EQ(m_table->GetRow(3)->IsClassified(), 0);
}

TEST_F(ResultTableTest, OneByOneQualifyingDeletesOthersAndInsertsTheFinish)
{
    Entrants({{1, "1"}, {2, "2"}});
    // The distance is two laps, and both settings that allow the table to insert flags by itself
    // are switched on. They are set before the build so that the first passings already run under
    // them.
    RunSettings(CBaseRun::kTypeQualifying,
                CBaseRun::kFlagActive | CBaseRun::kDefaultFlags | CResultTable::kFlagOneByOne, 0, 2);
    Setting("insert_finish_flag_allowed", "1");
    Setting("insert_warmup_flag_allowed", "1");
    m_clock.Set(kStart + 600 * kSecond);
    Build({Flag(kStart, 1)});
    // The first crossing makes competitor 1 the one whose turn it is. From here until its run is
    // finished, passings of others are not wanted.
    Add({Make(1, kSF, kStart + kSecond)});
    Clear();
    CBasePassing other = Make(2, kSF, kStart + 5 * kSecond);
    Add({other});
    // The foreign passing is not dropped silently: the table sends it back as changed with the
    // lowest bit set, the deleted mark, so it stays in the data and can be restored.
    std::vector<CBasePassing> deleted = Committed(PASSINGS_CHANGED);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].m_id, other.m_id);
    EXPECT_EQ(deleted[0].m_bits & 1, 1);
    Clear();
    // Two laps complete the distance and two flags go out around the last crossing. The finish
    // lies 1 ms before it, so the crossing ends the run, and a flag of type 0 lies 1 ms after it
    // for the next competitor. With that the turn is over and no competitor is set.
    Add({Make(1, kSF, kStart + 61 * kSecond), Make(1, kSF, kStart + 121 * kSecond)});
    std::vector<CBasePassing> flags = Committed();
    ASSERT_EQ(flags.size(), 2u);
    EXPECT_EQ(flags[0].m_timeOfDay, kStart + 121 * kSecond - 1000);
    EXPECT_EQ(flags[0].m_calculatedBits, 16u);
    EXPECT_EQ(flags[1].m_timeOfDay, kStart + 121 * kSecond + 1000);
    EXPECT_EQ(flags[1].m_calculatedBits, 0u);
    EXPECT_EQ(m_table->GetOneByOneCompetitor(), 0xFFFFFFFFu);
}

TEST_F(ResultTableTest, QueriesOfTheRunTime)
{
    Entrants({{1, "1"}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags, CBaseRun::kFinishTime, 5,
                50 * kSecond);
    m_clock.Set(kStart + 30 * kSecond);
    Build({Flag(kStart, 1), Make(1, kSF, kStart + kSecond), Make(1, kSF, kStart + 21 * kSecond)});
    int64_t reference = 0;
    // With 30 s elapsed of 50 s there are 20 s to go. One lap of five is done, so four remain;
    // both queries work whichever of the two the finish method uses.
    EXPECT_EQ(m_table->GetTimeToGo(m_table->GetElapsedTime(), reference), 20 * kSecond);
    EXPECT_EQ(m_table->GetLapsToGo(), 4);
    // The time ran out: 0 until the grace period moves the finish state on.
    m_clock.Set(kStart + 100 * kSecond);
    // Past the end the remaining time stops at 0 and does not turn negative. The reference becomes
    // kNoTime, which tells the caller that nothing is counting down any more.
    EXPECT_EQ(m_table->GetTimeToGo(m_table->GetElapsedTime(), reference), 0);
    EXPECT_EQ(reference, CResultTable::kNoTime);
    // Under a laps finish the race time has no meaning, so the answer is kNoTime and not 0, which
    // would read as time run out.
    m_table->m_finishMethod = CBaseRun::kFinishLaps;
    EXPECT_EQ(m_table->GetTimeToGo(m_table->GetElapsedTime(), reference), CResultTable::kNoTime);
    // Section numbers outside the range, below as well as above, give null and are not used as an
    // index.
    EXPECT_EQ(m_table->GetBestSectionResult(-1), nullptr);
    EXPECT_EQ(m_table->GetBestSectionResult(1000), nullptr);
}

TEST_F(ResultTableTest, ManualPassingsFromTheDecoderManager)
{
    Entrants({{1, "1"}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
    // A transponder passing that decoder 77 read comes first; only manual passings answer.
    CBasePassing read = Make(1, kSF, kStart + kSecond / 2);
    read.m_decoderId = 77;
    CBasePassing manual = Make(1, kSF, kStart + kSecond, 12);
    manual.m_decoderId = 77;
    Build({Flag(kStart, 1), read, manual});
    Clear();
    // The fourth argument chooses the action: 1 adds a new passing and 2 changes one that exists.
    // The new one carries the manual kind, 12 under the mask 0x1C, and the id 55 as its decoder.
    m_table->ApplyManualPassing(kStart + 2 * kSecond, 55, 0, 1, false, false, true);
    std::vector<CBasePassing> added = Committed();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].m_bits & 0x1C, 12);
    EXPECT_EQ(added[0].m_decoderId, 55u);
    EXPECT_EQ(added[0].m_calculatedBits, 8u);
    Clear();
    // The look-up goes by decoder id among manual passings. The transponder passing with the same
    // id 77 comes earlier in the list and would be hit first if the kind were not checked. Time
    // and deleted mark are both changed in the one message.
    m_table->ApplyManualPassing(kStart + 3 * kSecond, 77, 1001, 2, true, false, false);
    std::vector<CBasePassing> changed = Committed(PASSINGS_CHANGED);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].m_id, manual.m_id);
    EXPECT_EQ(changed[0].m_timeOfDay, kStart + 3 * kSecond);
    EXPECT_EQ(changed[0].m_bits & 1, 1);
    Clear();
    // Neither call finds a manual passing to work on. The table logs the id it looked for and
    // commits nothing.
    m_table->ApplyManualPassing(kStart, 999, 0, 2, false, false, false);
    m_table->ApplyManualPassing(kStart, 77, 0, 3, false, false, false);
    EXPECT_TRUE(SentToDataManager().empty() || Committed().empty());
    EXPECT_TRUE(m_sent.HasLogText("Cannot find manual passing with ID 999"));
    EXPECT_TRUE(m_sent.HasLogText("Cannot find manual passing with ID 77"));
}

TEST_F(ResultTableTest, UntrustedPassingListsCommitNothing)
{
    Entrants({{1, "1"}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
    Build({Flag(kStart, 1)});
    Clear();
    // A huge count with one passing after it.
    Deliver(FromClient(kClientA, PASSINGS_ADDED, [&](CMessage& m) {
        // The count promises far more passings than the single one that follows. Even that
        // complete one must not be stored: a list that cannot be read to its end is refused as a
        // whole, before anything goes to the data manager.
        m.Write(kOwnRun).Write(uint32_t{0x7FFFFFFF});
        CBasePassing p = Make(1, kSF, kStart + kSecond);
        p.Serialize(m, false);
    }));
    EXPECT_TRUE(Committed().empty());
    // The same rule for changed rows: the message announces five and ends after four more bytes,
    // so the first row cannot be read and no change is made.
    Deliver(FromClient(kClientA, RM_LAPVIEW_CHANGED_ROWS,
                       [&](CMessage& m) { m.Write(kOwnRun).Write(uint32_t{5}).Write(uint32_t{1}); }));
    EXPECT_TRUE(Committed(PASSINGS_CHANGED).empty());
}

struct SLapViewFlagCase {
    const char* name;
    uint32_t type, special;
    bool added;
};

TEST_F(ResultTableTest, LapViewFlagsAreAddedUnlessAlreadyInForce)
{
    // clang-format off
    const SLapViewFlagCase cases[] = {
        {"green while green",  1, 0, false},
        {"yellow while green", 2, 0, true},
        {"warm-up",            0, 0, true},
        {"white while green",  0, 1, true},
    };
    // clang-format on
    Entrants({{1, "1"}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
    m_clock.Set(kStart + 10 * kSecond);
    Build({Flag(kStart, 1)});
    for (const SLapViewFlagCase& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        // The flag is dated 5 s after the green and 5 s before the clock, so it lies neither
        // before the start nor in the future. What remains to decide is whether it differs from
        // the flag in force.
        LapViewFlag(c.type, c.special, kStart + 5 * kSecond);
        std::vector<CBasePassing> added = Committed();
        ASSERT_EQ(added.size(), c.added ? 1u : 0u);
        if (c.added) {
            EXPECT_EQ(added[0].m_bits & 0x1C, kFlagKind);
            // The flag type is kept in the low three bits and the special kind from bit 3 up:
            // yellow gives 2, white gives 0 | 1 << 3 = 8. The run id goes into the decoder passing
            // id, so the flag can be traced to its run.
            EXPECT_EQ(added[0].m_calculatedBits, c.type | (c.special << 3));
            EXPECT_EQ(added[0].m_decoderPassingId, kOwnRun);
        }
    }
}

TEST_F(ResultTableTest, StopFromTheLapViewStopsTheRunAndSetsDnf)
{
    Entrants({{1, "1"}, {2, "2"}, {3, "3", 6}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
    Setting("set_dnf_on_stop", "1");
    m_clock.Set(kStart + 100 * kSecond);
    Build({Flag(kStart, 1), Flag(kStart + 50 * kSecond, 1, 2)});
    // The race already has its finish flag when the stop arrives, and the test makes sure of that
    // first, so the stop below acts on a finished race.
    ASSERT_NE(m_table->GetFinishFlagRow(), nullptr);
    Clear();
    LapViewFlag(1, 3, kStart + 90 * kSecond);
    EXPECT_EQ(Committed().size(), 1u);
    // One stop leads to three kinds of message: the flag as a passing, the changed run, and the
    // competitors with their new status.
    std::vector<uint16_t> types = Types(SentToDataManager());
    EXPECT_NE(std::find(types.begin(), types.end(), RUN_MODIFY), types.end());
    std::vector<uint32_t> dnf;
    for (CMessage* m : SentToDataManager()) {
        if (m->GetType() != COMPETITOR_MODIFY)
            continue;
        // The message holds the run id, the number of competitors and then the competitors, each
        // beginning with its id. The id is read here first and Serialize reads the rest; without
        // that step all later fields would be shifted by four bytes.
        m->Rewind();
        uint32_t owner = 0, count = 0;
        m->Read(owner).Read(count);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t id = 0;
            m->Read(id);
            CBaseCompetitor c;
            c.Serialize(*m, true);
            EXPECT_EQ(c.m_status, 2);
            dnf.push_back(id);
        }
    }
    EXPECT_EQ(dnf, (std::vector<uint32_t>{1, 2}));  // the DNS row keeps its status
}

TEST_F(ResultTableTest, LapViewChangesEditThePassings)
{
    Entrants({{1, "1"}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
    CBasePassing lap = Make(1, kSF, kStart + kSecond);
    CBasePassing next = Make(1, kSF, kStart + 5 * kSecond);
    Build({Flag(kStart, 1), lap, next});
    Clear();
    Deliver(FromClient(
        kClientA, RM_LAPVIEW_CHANGED_ROWS,
        [&](CMessage& m) {
            // Three changes in one message: the first moves the passing to the photocell time 2 s,
            // the second names an id the run does not have, and the third carries no time at all
            // and must leave the passing at 5 s. The unknown id is skipped without ending the
            // message, so two changes come out.
            m.Write(kOwnRun).Write(uint32_t{3});
            // No time of day: the photocell time counts; the row is marked deleted.
            ClientRow(m, lap.m_id, 0x01, CResultTable::kNoTime, kSF, kStart + 2 * kSecond, 1001);
            ClientRow(m, 9999, 0, kStart, kSF);  // a passing the run does not hold
            // Neither time: only the deleted mark changes.
            ClientRow(m, next.m_id, 0x01, CResultTable::kNoTime, kSF, CResultTable::kNoTime, 1001);
        },
        3, 4));
    std::vector<CBasePassing> changed = Committed(PASSINGS_CHANGED);
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[0].m_id, lap.m_id);
    EXPECT_EQ(changed[0].m_timeOfDay, kStart + 2 * kSecond);
    EXPECT_EQ(changed[0].m_bits & 1, 1);
    EXPECT_EQ(changed[1].m_id, next.m_id);
    EXPECT_EQ(changed[1].m_timeOfDay, kStart + 5 * kSecond);
    EXPECT_EQ(changed[1].m_bits & 1, 1);
}

TEST_F(ResultTableTest, PassingEditRecalculatesAtOnceAndTellsPassingClients)
{
    Entrants({{1, "1"}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
    CBasePassing lap = Make(1, kSF, kStart + kSecond);
    Build({Flag(kStart, 1), lap, Make(1, kSF, kStart + 61 * kSecond)});
    ASSERT_NE(Deliver(FromClient(kClientB, PASSINGS, Id(kOwnRun))), nullptr);
    Clear();
    // Moving the first crossing from 1 s to 11 s shortens the lap that ends at 61 s from 60 s to
    // 50 s. The lap time shows whether the run was really calculated again and not just the one
    // passing replaced.
    lap.SetTime(kStart + 11 * kSecond);
    Deliver(FromDataManager(PASSINGS_CHANGED, PassingList({lap})));
    EXPECT_TRUE(m_sent.HasLogText("Passing(s) modified"));
    // The countdown is 0 because nothing is left to wait for: an edit is a deliberate act and is
    // worked in at once, unlike a late passing, which waits four steps for others to follow.
    EXPECT_EQ(m_table->GetRecalculationCountdown(), 0);
    EXPECT_EQ(m_table->GetRow(1)->GetLastLapTime(), 50 * kSecond);
    EXPECT_EQ(ToClient(RM_LAPVIEW_ROW_SYNC).size(), 1u);
    // Client B follows the passings only, so it gets the changed passing and none of the lap-view
    // messages that client A receives.
    EXPECT_EQ(Types(SentTo(kClientB)), (std::vector<uint16_t>{PASSINGS_CHANGED}));
}

TEST_F(ResultTableTest, DeletedCompetitorLeavesEveryListBeforeTheObserversHear)
{
    struct SObserver : CResultsObserver {
        CResultTable* table = nullptr;
        std::vector<std::pair<int, size_t>> calls;  // action, rows in list 0 during the call
        void OnResultsChanged(int action, CResultsSubject*, int, int) override
        {
            // Notes the length of the list at the moment of the call. Looking at it after the
            // delivery would not show whether the row was removed before or after the observers
            // were told.
            calls.emplace_back(action, table->GetResultRows(0)->size());
        }
    } observer;
    observer.table = m_table;
    Entrants({{1, "1"}, {2, "2"}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
    Build({Flag(kStart, 1), Make(1, kSF, kStart + kSecond)});
    observer.AttachSubject(m_table);
    Deliver(FromDataManager(COMPETITOR_DELETE,
                            [](CMessage& m) { m.Write(kOwnRun).Write(uint32_t{1}).Write(uint32_t{2}); }));
    ASSERT_FALSE(observer.calls.empty());
    // The last call reports action 3 with one row left in the list, so an observer that redraws
    // inside the call can no longer reach the deleted row. The recalculation itself follows two
    // timer steps later.
    EXPECT_EQ(observer.calls.back(), (std::pair<int, size_t>{3, 1}));
    EXPECT_EQ(m_table->GetRow(2), nullptr);
    EXPECT_EQ(m_table->GetRecalculationCountdown(), 2);
    // The observer is a local of this test while the table belongs to the fixture and outlives it,
    // so it is detached before its scope ends.
    observer.DetachSubject(m_table);
}

// The run's best of a section names its competitor, moves to a faster one and leaves with its
// holder; each section record of the list carries its own row's competitor.
TEST_F(ResultTableTest, TheRunsBestSectionFollowsItsHolder)
{
    Entrants({{1, "1"}, {2, "2"}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
    // Competitor 1 reaches the split 20 s after the line and is the only one to have a time there.
    // Competitor 2 crossed the line at 5 s and will need 18 s, so the best time goes to the one
    // who is later on the road.
    Build({Flag(kStart, 1), Make(1, kSF, kStart + kSecond), Make(2, kSF, kStart + 5 * kSecond),
           Make(1, kI1, kStart + 21 * kSecond)});
    EXPECT_EQ(m_table->GetBestSectionHolder(kSector1), 1u);
    ASSERT_NE(m_table->GetBestSectionResult(kSector1), nullptr);
    EXPECT_EQ(m_table->GetBestSectionResult(kSector1)->Time(), 20 * kSecond);
    Add({Make(2, kI1, kStart + 23 * kSecond)});
    EXPECT_EQ(m_table->GetBestSectionHolder(kSector1), 2u);
    ASSERT_NE(m_table->GetBestSectionResult(kSector1), nullptr);
    EXPECT_EQ(m_table->GetBestSectionResult(kSector1)->Time(), 18 * kSecond);
    // Having lost the run's best, competitor 1's result falls back to its own personal best. The
    // mark on the old holder's row has to change although no passing of that row came in.
    EXPECT_EQ(m_table->GetRow(1)->GetBestSectionResult(kSector1)->m_mark, CResultRow::kMarkPersonalBest);

    const SSectionList read = AskSectionList();
    EXPECT_TRUE(read.whole);
    // Collected by competitor, so the check does not depend on the order of the groups in the
    // message. It does depend on each record naming its own row: a wrong id would put both times
    // under one key.
    std::map<uint32_t, std::vector<int64_t>> times;  // by the records' competitor
    for (const SSectionRecord& r : read.records)
        times[CompetitorOf(r)].push_back(TimeOf(r));
    EXPECT_EQ(times, (std::map<uint32_t, std::vector<int64_t>>{{1, {20 * kSecond}}, {2, {18 * kSecond}}}));

    Deliver(FromDataManager(COMPETITOR_DELETE,
                            [](CMessage& m) { m.Write(kOwnRun).Write(uint32_t{1}).Write(uint32_t{2}); }));
    // Once the holder is deleted the run has no best for the section at all. The 20 s of
    // competitor 1 are not moved up in the same step, so a reader has to cope with null here.
    EXPECT_EQ(m_table->GetBestSectionResult(kSector1), nullptr);
    EXPECT_EQ(m_table->GetBestSectionHolder(kSector1), CResultTable::kNoId);
}

// A list longer than a part goes to the lap-view clients in parts, each but the last naming the
// part that follows; together they are the list a request is answered with in one piece.
TEST_F(ResultTableTest, ALongListOfSectionResultsGoesInParts)
{
    Entrants({{1, "1"}, {2, "2"}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
    // Laps alone close only the lap section: a result per lap, a part and a half in all.
    constexpr int kLaps = static_cast<int>(CResultTable::kSectionResultsPerPart * 3 / 4);
    std::vector<CBasePassing> all{Flag(kStart, 1)};
    // One crossing more than laps, since the first one opens lap one. With three quarters of a
    // part for each of the two competitors the list comes to one and a half parts, enough for
    // exactly two messages.
    for (uint32_t id : {1u, 2u})
        for (CBasePassing& p : Laps(id, kStart + id * kSecond, 30 * kSecond, kLaps + 1))
            all.push_back(p);
    // The two competitors' laps are merged by time, as they would arrive on track.
    std::stable_sort(all.begin(), all.end(),
                     [](const CBasePassing& a, const CBasePassing& b) { return a.m_timeOfDay < b.m_timeOfDay; });
    m_clock.Set(all.back().m_timeOfDay + kSecond);
    Build(all);

    std::vector<SSectionRecord> parted;
    std::vector<uint32_t> nexts;
    for (CMessage* m : SentTo(kClientA)) {
        if (m->GetType() != RM_LAPVIEW_SECTION_RESULTS)
            continue;
        m->Rewind();
        uint32_t run = 0;
        m->Read(run);
        EXPECT_EQ(run, kOwnRun);
        const SSectionList part = ReadSectionList(*m);
        EXPECT_TRUE(part.whole);
        EXPECT_LE(part.records.size(), CResultTable::kSectionResultsPerPart);
        parted.insert(parted.end(), part.records.begin(), part.records.end());
        nexts.push_back(part.next);
    }
    // The first message names part 1 as the one that follows, and the second ends the list with 0.
    // A client can tell from this number alone whether it has to wait for more.
    EXPECT_EQ(nexts, (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(parted.size(), 2u * kLaps);

    const SSectionList whole = AskSectionList();
    EXPECT_TRUE(whole.whole);
    // Compared record by record in order, so a part that repeats, skips or reorders a record is
    // noticed, even where the number of records agrees.
    EXPECT_TRUE(parted == whole.records);
    EXPECT_EQ(CompetitorOf(parted.front()), 1u);
    EXPECT_EQ(CompetitorOf(parted.back()), 2u);
    EXPECT_EQ(TimeOf(parted.back()), 30 * kSecond);
}

TEST_F(ResultTableTest, PointsChangesAloneScheduleNothing)
{
    Entrants({{1, "1"}, {2, "2"}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
    Build({Flag(kStart, 1)});
    // Points are what the table itself writes to the competitors. If their return scheduled a
    // recalculation, that would write points again and the two sides could keep each other busy.
    // Correction points come from outside and change the result, so they do schedule one.
    m_entrants[0].m_points = 25;
    ModifyEntrants();
    EXPECT_EQ(m_table->GetRecalculationCountdown(), 0);
    m_entrants[0].m_correctionPoints = 3;
    ModifyEntrants();
    EXPECT_EQ(m_table->GetRecalculationCountdown(), 2);
}

TEST_F(ResultTableTest, RunningRaceStoresSchemePointsOnce)
{
    Entrants({{1, "1"}, {2, "2"}});
    m_entrants[1].m_correctionPoints = 5;
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
    const auto block = [](const std::string& text) { return std::vector<char>(text.begin(), text.end()); };
    // Three blocks: a valid scheme, one that is no XML, and one whose second position is 0. The
    // faulty ones are logged and left out, and neither keeps the valid one from loading.
    m_table->SetNamedBlocks(
        {{"", block("<POINTS name=\"p\"><POS pos=\"1\" points=\"25\"/><POS pos=\"2\" points=\"18\"/></POINTS>")},
         {"broken", block("no xml")},
         {"cut", block("<POINTS><POS pos=\"1\" points=\"9\"/><POS pos=\"0\" points=\"1\"/></POINTS>")}});
    m_table->LoadPointsSchemes();
    // A scheme cut by an invalid position is refused whole, as the console refuses it.
    ASSERT_EQ(m_table->GetPointsSchemes().size(), 1u);
    EXPECT_EQ(m_table->GetPointsSchemes().count("cut"), 0u);
    EXPECT_TRUE(m_sent.HasLogText("broken"));
    EXPECT_TRUE(m_sent.HasLogText("Points scheme 'cut' of run") && m_sent.HasLogText("not loaded: Invalid position"));
    Build({Flag(kStart, 1), Make(1, kSF, kStart + kSecond), Make(2, kSF, kStart + 2 * kSecond)});
    Clear();
    // The lap puts competitor 1 first with 25 points and leaves 2 second with 18. Both are written
    // in a single message, not one for each competitor.
    Add({Make(1, kSF, kStart + 61 * kSecond)});
    std::vector<uint32_t> written;
    for (CMessage* m : SentToDataManager())
        if (m->GetType() == COMPETITOR_MODIFY)
            written.push_back(m->GetType());
    EXPECT_EQ(written.size(), 1u);
    // The points come back: nothing more is written, nothing is recalculated.
    m_entrants[0].m_points = 25;
    // The stored points are the scheme's 18, without the 5 correction points of this competitor.
    // If the correction were counted in, the value coming back would differ from the calculated
    // one and be written again on each pass.
    m_entrants[1].m_points = 18;
    ModifyEntrants();
    Clear();
    // Another lap without a change of positions must not write the points again, and five timer
    // steps must not find a recalculation waiting.
    Add({Make(2, kSF, kStart + 63 * kSecond)});
    for (CMessage* m : SentToDataManager())
        EXPECT_NE(m->GetType(), COMPETITOR_MODIFY);
    for (int step = 0; step < 5; ++step)
        m_table->Recalculate();
    EXPECT_FALSE(m_sent.HasLogText("Recalculate forced"));
}

// A block written by a console under a comma locale: the live points are what the console's own
// reading of the same text gives.
TEST_F(ResultTableTest, LivePointsReadACommaAsTheConsolesSchemeDoes)
{
    Entrants({{1, "1"}, {2, "2"}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
    const std::string text =
        "<POINTS name=\"p\"><POS pos=\"1\" points=\"12,5\"/><POS pos=\"2\" points=\"7,25\"/></POINTS>";
    m_table->SetNamedBlocks({{"", std::vector<char>(text.begin(), text.end())}});
    m_table->LoadPointsSchemes();
    // The same text is loaded by the class that reads schemes for the console, and its answers
    // serve as the expected values. The literal 12.5 guards against both readings being wrong in
    // the same way, such as stopping at the comma.
    CPointsScheme console;
    ASSERT_TRUE(console.Load("Points\\p.xml", text).has_value());
    Build({Flag(kStart, 1), Make(1, kSF, kStart + kSecond), Make(2, kSF, kStart + 2 * kSecond)});
    Clear();
    Add({Make(1, kSF, kStart + 61 * kSecond), Make(2, kSF, kStart + 62 * kSecond)});
    std::map<uint32_t, double> points;
    for (CMessage* m : SentToDataManager()) {
        if (m->GetType() != COMPETITOR_MODIFY)
            continue;
        m->Rewind();
        uint32_t owner = 0, count = 0;
        m->Read(owner).Read(count);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t id = 0;
            m->Read(id);
            CBaseCompetitor c;
            c.Serialize(*m, true);
            // A later message for the same competitor overwrites the earlier one, so the map ends
            // with the points that were written last.
            points[id] = c.m_points;
        }
    }
    ASSERT_EQ(points.size(), 2u);
    EXPECT_DOUBLE_EQ(points[1], 12.5);
    EXPECT_DOUBLE_EQ(points[1], console.GetPoints(1, 0, 2, true));
    EXPECT_DOUBLE_EQ(points[2], console.GetPoints(2, 0, 2, true));
}

TEST_F(ResultTableTest, CorrectionPositionsApplyAfterTheRunStopped)
{
    Entrants({{1, "1"}, {2, "2"}, {3, "3"}});
    // By time the order is 1, 2, 3, with the last crossings at 61, 62 and 63 s. The correction
    // lifts competitor 3 to the first place and the others move down behind it in their old order.
    // The run has results and is no longer active, the state in which corrections apply.
    m_entrants[2].m_correctionPosition = 1;
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagHasResults | CBaseRun::kDefaultFlags);
    std::vector<CBasePassing> all{Flag(kStart, 1)};
    for (uint32_t id = 1; id <= 3; ++id) {
        all.push_back(Make(id, kSF, kStart + id * kSecond));
        all.push_back(Make(id, kSF, kStart + id * kSecond + 60 * kSecond));
    }
    Build(all);
    EXPECT_EQ(Order(0), (std::vector<uint32_t>{3, 1, 2}));
    EXPECT_EQ(m_table->GetRow(3)->GetPosition(0), 1);
    EXPECT_EQ(m_table->GetRow(3)->GetPosition(2), 1);
}

TEST_F(ResultTableTest, FirstPassingStartsTheRaceAndLeaderLapsMarkLappedRows)
{
    Entrants({{1, "1"}, {2, "2"}, {3, "3"}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kFlagAlwaysSet);  // start on first passing
    m_clock.Set(kStart + 600 * kSecond);
    // The green flag is in force but does not start the clock.
    std::vector<CBasePassing> all{Flag(kStart, 1)};
    for (uint32_t id = 1; id <= 3; ++id)
        all.push_back(Make(id, kSF, kStart + id * kSecond));
    all.push_back(Make(3, kSF, kStart + 125 * kSecond));
    for (int lap = 1; lap <= 4; ++lap)
        all.push_back(Make(1, kSF, kStart + kSecond + lap * 60 * kSecond));
    Build(all);
    // The race clock starts with the first crossing, 1 s after the green, so the start row has
    // race time 0 at that time of day. Race times are counted from there and not from the flag.
    ASSERT_NE(m_table->GetStartRow(), nullptr);
    EXPECT_EQ(m_table->GetStartRow()->GetRaceTime(), 0);
    EXPECT_EQ(m_table->GetStartRow()->GetTimeOfDay(), kStart + kSecond);
    EXPECT_EQ(m_table->GetLeaderLaps(), 4);
    EXPECT_EQ(m_table->GetLeaderLapRows().size(), 4u);
    // The state counts the leader's laps since the row's last crossing. Competitor 3 last crossed
    // at 125 s, after which the leader came by at 181 s and 241 s: two. Competitor 2 was last seen
    // at 2 s, so all four leader laps lie after it.
    EXPECT_EQ(m_table->GetRow(3)->GetState(0), 2);  // two leader laps behind
    EXPECT_EQ(m_table->GetRow(2)->GetState(0), 3);  // more than two
    EXPECT_EQ(m_table->GetRow(1)->GetLapsLed(), 4);
}

TEST_F(ResultTableTest, SecondTransponderOfTheCarChangesTheLapRow)
{
    Entrants({{1, "1"}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
    Setting(kTransponderUsageModeKey, "0");
    m_clock.Set(kStart + 100 * kSecond);
    Build({Flag(kStart, 1), Make(1, kSF, kStart + kSecond)});
    Clear();
    // Half a second after the first crossing the same car is read again by another transponder.
    // Counting it as a crossing would give a lap of half a second, so the existing lap row is
    // changed instead, and the client hears of a change, not of a new row.
    CBasePassing second = Make(1, kSF, kStart + kSecond + 500000);
    second.m_transponder = 5555;
    Add({second});
    EXPECT_TRUE(ToClient(RM_LAPVIEW_NEW_ROW).empty());
    ASSERT_EQ(ToClient(RM_LAPVIEW_CHANGED_ROWS).size(), 1u);
    EXPECT_EQ(m_table->GetRow(1)->GetLaps(), 0);
    EXPECT_EQ(m_table->GetLapRows().size(), 2u);  // the flag and the first crossing
}

// On a track with a photocell window the queue hands the table rows it does not own: a pair, a
// lone crossing that becomes a row of its own, later passings and a recalculation all keep them.
TEST_F(ResultTableTest, PhotocellRowsPairOrStandAloneAndStayWithTheirOwners)
{
    Entrants({{1, "1"}, {2, "2"}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
    Track().SetPhotocellTimeout(2000);
    Track().SetPhotocellSeparation(300);
    m_clock.Set(kStart + 100 * kSecond);
    Build({Flag(kStart, 1)});
    const int64_t t = kStart + 10 * kSecond;
    const uint8_t cell = CBasePassing::kKindPhotocell1;
    // The photocell crossing comes without a competitor and has to wait for a transponder. The
    // passing of competitor 1, 0.1 s later, pairs with it; the second photocell crossing gets no
    // partner and becomes a row of its own during the timer steps that follow.
    Add({Make(CResultTable::kNoCompetitor, kSF, t, cell)});
    Add({Make(1, kSF, t + 100000)});
    Add({Make(CResultTable::kNoCompetitor, kSF, t + 5 * kSecond, cell)});
    for (int step = 0; step < 12; ++step)
        m_table->Recalculate();
    // Competitor 2 crosses for the first time and has no lap yet, while competitor 1 comes round
    // for its second crossing and completes one.
    Add({Make(2, kSF, t + 20 * kSecond)});
    Add({Make(1, kSF, t + 40 * kSecond)});
    // The same checks run on the live table and again after the recalculation. The pair keeps both
    // times, the transponder's as time of day and the photocell's beside it; the lone row uses the
    // photocell time for both. The rows are searched anew on each call, since a recalculation may
    // replace them.
    const auto check = [&] {
        const CLapRow* paired = nullptr;
        const CLapRow* lone = nullptr;
        for (const CLapRow* lap : m_table->GetLapRows()) {
            if (lap->GetCompetitorId() == 1 && lap->GetTimeOfDay() == t + 100000)
                paired = lap;
            if (lap->IsPhotocell() && lap->GetPhotocellTime() == t + 5 * kSecond)
                lone = lap;
        }
        ASSERT_NE(paired, nullptr);
        EXPECT_EQ(paired->GetPhotocellTime(), t);
        ASSERT_NE(lone, nullptr);
        EXPECT_EQ(lone->GetTimeOfDay(), t + 5 * kSecond);
        EXPECT_EQ(lone->GetMatchState(), 3);
        EXPECT_EQ(m_table->GetRow(1)->GetLaps(), 1);
        EXPECT_EQ(m_table->GetRow(2)->GetLaps(), 0);
    };
    {
        SCOPED_TRACE("live");
        check();
    }
    m_table->RecalculateAll(true);
    {
        SCOPED_TRACE("recalculated");
        check();
    }
    // A passing after the full recalculation shows that the queue and the table still work
    // together: competitor 2 completes its first lap on rows that were just rebuilt.
    Add({Make(2, kSF, t + 50 * kSecond)});
    EXPECT_EQ(m_table->GetRow(2)->GetLaps(), 1);
}

// A change of the track's timelines or sections under a lap view: the table lets go of what the
// track frees, and what it shows next equals a calculation from scratch.
enum class ELayoutChange { kSectorDeleted, kLastTimelineDeleted, kSectionAdded };
// Runs the same test once for each kind of change, so the result table goes through the loss of a
// section, the loss of a timeline and the shift of the slots with equal passings.
class TrackLayoutChangeTest : public ResultTableTest, public testing::WithParamInterface<ELayoutChange> {};

TEST_P(TrackLayoutChangeTest, RecalculatesBeforeAnythingReadsTheOldLayout)
{
    Entrants({{1, "1"}, {2, "2"}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
    m_clock.Set(kStart + 600 * kSecond);
    // Three laps over the line and both splits; each row ends at split 2.
    std::vector<CBasePassing> laps{Flag(kStart, 1)};
    for (int lap = 0; lap < 3; ++lap)
        for (uint32_t id : {1u, 2u})
            for (uint32_t timeline : {kSF, kI1, kI2})
                laps.push_back(Make(id, timeline,
                                    kStart + id * kSecond + lap * 60 * kSecond +
                                        (timeline == kSF   ? 0
                                         : timeline == kI1 ? 20
                                                           : 40) *
                                            kSecond));
    Build(laps);
    switch (GetParam()) {
    case ELayoutChange::kSectorDeleted: {
        // The section's id is looked up while the track still has it and copied by value. After
        // the deletion is delivered, the section object may no longer be used.
        const uint8_t sector2 = Track().FindSection(kI1, kI2)->GetUniqueId();
        Deliver(FromDataManager(SECTION_DELETE, [&](CMessage& m) { m.Write(kOwnTrack).Write(sector2); }));
        break;
    }
    case ELayoutChange::kLastTimelineDeleted:
        Deliver(FromDataManager(TIMELINE_DELETE, [&](CMessage& m) { m.Write(kOwnTrack).Write(kI2); }));
        break;
    case ELayoutChange::kSectionAdded: {
        CBaseSection added;
        added.m_uniqueId = 40;
        added.m_entryTimelineId = kSF;
        added.m_exitTimelineId = kI2;
        added.m_order = 1;  // before the sectors: their slots move
        added.m_name = "Half";
        Deliver(FromDataManager(SECTION_ADD, [&](CMessage& m) {
            m.Write(kOwnTrack);
            added.Serialize(m, false);
        }));
        break;
    }
    }
    // The passings continue the fourth lap with gaps: competitor 2 reaches split 1 without its
    // line crossing at 182 s, and competitor 1 reaches split 2 without split 1 at 201 s. The new
    // layout is thus used at once, with neighbouring slots left empty.
    Add({Make(1, kSF, kStart + 181 * kSecond), Make(2, kI1, kStart + 202 * kSecond),
         Make(1, kI2, kStart + 221 * kSecond)});
    // The list is asked for before the timer step, so it must already follow the new layout. Only
    // then come the step, the dump of the slots and the full recalculation they are compared with.
    const SSectionList live = AskSectionList();
    m_table->Recalculate();
    const std::vector<std::string> slots = LapSlots(*m_table);
    m_table->RecalculateAll(true);
    EXPECT_EQ(slots, LapSlots(*m_table));
    const SSectionList fresh = AskSectionList();
    EXPECT_TRUE(live.whole);
    EXPECT_EQ(live.records, fresh.records);
    // Two empty lists would be equal as well, so the comparison above counts only with at least
    // one record in it.
    EXPECT_FALSE(fresh.records.empty());
}

INSTANTIATE_TEST_SUITE_P(Changes, TrackLayoutChangeTest,
                         testing::Values(ELayoutChange::kSectorDeleted, ELayoutChange::kLastTimelineDeleted,
                                         ELayoutChange::kSectionAdded));

TEST_F(ResultTableTest, TimeAndLapsAndTimeOrLapsFinishByTheirRules)
{
    // The leader crosses every 60 s from 1 s after the green: lap n at race time 1 + 60 n s.
    struct SCase {
        const char* name;
        uint8_t method;
        uint16_t distance;
        int64_t raceTime;
        int crossings;  // before the timer steps
        int later;      // crossings after the grace period
        bool grace;     // "In Grace periode" logged
        uint16_t lapsToFinish;
        int finishingLap;  // the flag is dated 1 ms before this lap's crossing; -1: no flag
    };
    // clang-format off
    const SCase cases[] = {
        // Out at 150 s on lap 3 (lap 2 at 121 s): lap 3 plus two more.
        {"timeandlaps: the lap it is on plus the distance", CBaseRun::kFinishTimeAndLaps, 2, 150 * kSecond, 4, 2, true, 5, 5},
        {"timeandlaps: the distance alone finishes nothing", CBaseRun::kFinishTimeAndLaps, 1, 10000 * kSecond, 4, 0, false, 1, -1},
        {"timeorlaps: the distance first", CBaseRun::kFinishTimeOrLaps, 3, 1000 * kSecond, 4, 0, false, 3, 3},
        // Out at 150 s: lap 3 is the last; the leader is past it already.
        {"timeorlaps: the time first", CBaseRun::kFinishTimeOrLaps, 10, 150 * kSecond, 5, 0, true, 3, 3},
    };
    // clang-format on
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Entrants({{1, "1"}, {2, "2"}});
        RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags, c.method, c.distance,
                    c.raceTime);
        const auto crossing = [](int lap) { return kStart + kSecond + lap * 60 * kSecond; };
        // The clock stands at 400 s, past the race time of 150 s and short of those of 1000 s and
        // 10000 s. This alone decides in which cases the time rule comes into play.
        m_clock.Set(kStart + 400 * kSecond);
        std::vector<CBasePassing> all{Flag(kStart, 1), Make(2, kSF, kStart + 2 * kSecond)};
        for (int lap = 0; lap < c.crossings; ++lap)
            all.push_back(Make(1, kSF, crossing(lap)));
        Build(all);
        Clear();
        // The grace starts, then ends after a second; the lap rule follows at the next step.
        m_table->Recalculate();
        // A little more than the second of grace passes, so the next step finds it over without
        // hitting the limit exactly.
        m_clock.Advance(kSecond + 100000);
        m_table->Recalculate();
        m_table->Recalculate();
        for (int lap = c.crossings; lap < c.crossings + c.later; ++lap)
            Add({Make(1, kSF, crossing(lap))});
        m_table->Recalculate();
        EXPECT_EQ(m_sent.HasLogText("In Grace periode"), c.grace);
        EXPECT_EQ(m_table->GetLapsToFinish(), c.lapsToFinish);
        // Once the time has run out the finish state is 2, whatever method the race began with. As
        // long as it has not, the state still equals the method.
        EXPECT_EQ(m_table->GetFinishState(), c.grace ? 2 : c.method);
        const std::vector<CBasePassing> flags = Committed();
        if (c.finishingLap < 0) {
            EXPECT_TRUE(flags.empty());
        } else {
            ASSERT_EQ(flags.size(), 1u);
            EXPECT_EQ(flags[0].m_calculatedBits, 16u);
            // In the last case the leader has done four laps when the steps run, yet the flag goes
            // back to lap 3, the lap it was on when the time ran out. Later crossings do not move
            // the finish.
            EXPECT_EQ(flags[0].m_timeOfDay, crossing(c.finishingLap) - 1000);
        }
        Deliver(FromClient(kClientA, RM_LAPVIEW_CLOSE, [](CMessage& m) { m.Write(kOwnRun).Write(uint32_t{0}); }));
        Clear();
    }
}

TEST_F(ResultTableTest, LapTimeFromGreenTimesEveryFirstLapFromTheFlag)
{
    struct SCase {
        const char* name;
        uint32_t flags;
        int laps;         // of each competitor after its first crossing
        int64_t lastLap;  // of competitor 1
    };
    // clang-format off
    const SCase cases[] = {
        {"first crossing not counted", 0, 0, CResultTable::kNoTime},
        {"laptimefromgreen", CBaseRun::kFlagCountFirstLap | CBaseRun::kFlagFirstLapFromGreen, 1, 70 * kSecond},
    };
    // clang-format on
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Entrants({{1, "1"}, {2, "2"}});
        RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags | c.flags);
        m_clock.Set(kStart + 100 * kSecond);
        // The data manager puts a flag on the start/finish line.
        Build({Make(CResultTable::kNoCompetitor, kSF, kStart, kFlagKind, 1), Make(1, kSF, kStart + 70 * kSecond),
               Make(2, kSF, kStart + 75 * kSecond)});
        EXPECT_EQ(m_table->GetRow(1)->GetLaps(), c.laps);
        EXPECT_EQ(m_table->GetRow(2)->GetLaps(), c.laps);
        if (c.lastLap != CResultTable::kNoTime) {
            EXPECT_EQ(m_table->GetRow(1)->GetLastLapTime(), c.lastLap);
        }
        // The order is the same either way: with laps it follows the times, and without them it
        // follows the first crossings.
        EXPECT_EQ(Order(0), (std::vector<uint32_t>{1, 2}));
        Deliver(FromClient(kClientA, RM_LAPVIEW_CLOSE, [](CMessage& m) { m.Write(kOwnRun).Write(uint32_t{0}); }));
        Clear();
    }
}

TEST_F(ResultTableTest, IntermediatesModeRanksByTheLastTimelinePassed)
{
    struct SCase {
        const char* name;
        const char* setting;
        uint32_t trackPositions;
        bool everyOrder;
        bool mode;
    };
    // clang-format off
    const SCase cases[] = {
        {"on", "1", 1, true, true},
        {"the setting off", "0", 1, true, false},
        {"a track without positions on intermediates", "1", 0, true, false},
        {"a timeline without overall order", "1", 1, false, false},
    };
    // clang-format on
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Setting("update_position_on_intermediates", c.setting);
        Track().m_intermediatePositions = c.trackPositions;
        // The timelines are numbered in the order of the track. In the last case the pit exit gets
        // no number while the others keep counting, so a single timeline without an order is
        // enough to switch the mode off.
        uint8_t order = 0;
        for (CBaseTimeline* t = Track().GetFirstTimeline(); t != nullptr; t = Track().GetNextTimeline())
            t->m_overallOrder = c.everyOrder || t->m_id != kPitOut ? order++ : CBaseTimeline::kNoOverallOrder;
        Entrants({{1, "1"}, {2, "2"}});
        RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
        m_clock.Set(kStart + 100 * kSecond);
        // 1 leads over the line; 2 is first at the split, 1.5 s ahead.
        Build({Flag(kStart, 1), Make(1, kSF, kStart + kSecond), Make(2, kSF, kStart + 2 * kSecond),
               Make(2, kI1, kStart + 20 * kSecond), Make(1, kI1, kStart + 21500000)});
        EXPECT_EQ(m_table->IsIntermediatesMode(), c.mode);
        EXPECT_EQ(Order(0), c.mode ? (std::vector<uint32_t>{2, 1}) : (std::vector<uint32_t>{1, 2}));
        if (c.mode) {
            // Competitor 1 reaches the split at 21.5 s and competitor 2 at 20 s. The gap is taken
            // at that split, 1.5 s, although 1 was a second ahead at the line.
            EXPECT_EQ(m_table->GetRow(1)->GetGapToAhead(0), 1500000);
        }
        // The same passings one by one on a built table.
        Deliver(FromClient(kClientA, RM_LAPVIEW_CLOSE, [](CMessage& m) { m.Write(kOwnRun).Write(uint32_t{0}); }));
        // In the first half the passings came in one list during the build; now the splits arrive
        // singly on a finished table. Both ways must lead to the same order.
        Build({Flag(kStart, 1), Make(1, kSF, kStart + kSecond), Make(2, kSF, kStart + 2 * kSecond)});
        Add({Make(2, kI1, kStart + 20 * kSecond)});
        Add({Make(1, kI1, kStart + 21500000)});
        EXPECT_EQ(Order(0), c.mode ? (std::vector<uint32_t>{2, 1}) : (std::vector<uint32_t>{1, 2}));
        Deliver(FromClient(kClientA, RM_LAPVIEW_CLOSE, [](CMessage& m) { m.Write(kOwnRun).Write(uint32_t{0}); }));
        Clear();
    }
}

TEST_F(ResultTableTest, ASwitchOfTheIntermediatesRuleRecalculatesAtTheNextStep)
{
    Track().m_intermediatePositions = 1;
    uint8_t order = 0;
    for (CBaseTimeline* t = Track().GetFirstTimeline(); t != nullptr; t = Track().GetNextTimeline())
        t->m_overallOrder = order++;
    Setting("update_position_on_intermediates", "0");
    Entrants({{1, "1"}, {2, "2"}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
    m_clock.Set(kStart + 100 * kSecond);
    Build({Flag(kStart, 1), Make(1, kSF, kStart + kSecond), Make(2, kSF, kStart + 2 * kSecond),
           Make(2, kI1, kStart + 20 * kSecond), Make(1, kI1, kStart + 21 * kSecond)});
    EXPECT_EQ(Order(0), (std::vector<uint32_t>{1, 2}));
    // Changing the setting does not touch the order by itself. The timer step notices that the
    // rule no longer fits the table, recalculates and sends the lap view a sync of its rows.
    Setting("update_position_on_intermediates", "1");
    Clear();
    m_table->Recalculate();
    EXPECT_TRUE(m_table->IsIntermediatesMode());
    EXPECT_TRUE(m_sent.HasLogText("Recalculate forced"));
    EXPECT_EQ(Order(0), (std::vector<uint32_t>{2, 1}));
    EXPECT_FALSE(ToClient(RM_LAPVIEW_ROW_SYNC).empty());
}

// A signal-quality setting sends the run's passings back to be classified again. Until the new
// list comes, no row or lap row may point at the released passings: the timer steps in between
// read nothing freed (the sanitizer build checks it), and the list that comes back rebuilds.
TEST_F(ResultTableTest, PassingsFetchedAgainLeaveNoRowOnTheReleasedOnes)
{
    Entrants({{1, "1"}, {2, "2"}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
    m_clock.Set(kStart + 100 * kSecond);
    std::vector<CBasePassing> all{Flag(kStart, 1)};
    for (uint32_t id : {1u, 2u})
        for (const CBasePassing& p : Laps(id, kStart + id * kSecond, 60 * kSecond, 3))
            all.push_back(p);
    Build(all);
    ASSERT_EQ(m_table->GetRow(1)->GetLaps(), 2);
    Clear();
    // The build starts again from the setting alone, without a client's request. The result rows
    // stay, but they are cleared: no last passing and no laps.
    Setting("strength_low", "40");
    EXPECT_TRUE(m_table->IsBuilding());
    for (uint32_t id : {1u, 2u}) {
        EXPECT_EQ(m_table->GetRow(id)->GetLastPassing(), nullptr) << id;
        EXPECT_EQ(m_table->GetRow(id)->GetLaps(), 0) << id;
    }
    // Six steps of 0.2 s pass while the new list is outstanding. The timer does not stop for a
    // build, so each step has to cope with rows that have no passings.
    for (int i = 0; i < 6; ++i) {
        m_clock.Advance(200000);
        m_table->OnTimerStep();
    }
    Deliver(FromDataManager(PASSINGS, PassingList(all)));
    EXPECT_FALSE(m_table->IsBuilding());
    EXPECT_EQ(m_table->GetRow(1)->GetLaps(), 2);
    EXPECT_EQ(Order(0), (std::vector<uint32_t>{1, 2}));
}

TEST_F(ResultTableTest, TheTableFollowsItsRunOntoAnotherTrack)
{
    CBaseTrack other;
    // A run has no track of its own: it names an event, and the event names the track. The test
    // provides a second track with an event on it, and an event whose track id leads nowhere.
    other.m_id = 0x32;
    other.SetLength(800.0);
    CBaseEvent onOther;
    onOther.m_id = 0x80000032;
    onOther.m_trackId = other.m_id;
    CBaseEvent onNone;
    onNone.m_id = 0x80000033;
    onNone.m_trackId = 0x77;  // a track the data manager never sent
    Deliver(FromDataManager(TRACK_ADD, Raw(Serialized(other))));
    Deliver(FromDataManager(EVENT_ADD, Raw(Serialized(onOther))));
    Deliver(FromDataManager(EVENT_ADD, Raw(Serialized(onNone))));
    ASSERT_NE(m_table->GetRunTrack(), nullptr);
    ASSERT_EQ(m_table->GetRunTrack()->m_id, kOwnTrack);
    // Every move shows at the next look-up, as the next passing makes it.
    const struct {
        const char* name;
        uint32_t event;
        uint32_t track;  // 0: none
    } moves[] = {
        {"onto the other event's track", onOther.m_id, other.m_id},
        {"onto an event without a known track", onNone.m_id, 0},
        {"back onto its own track", kOwnEvent, kOwnTrack},
        {"onto the other track again", onOther.m_id, other.m_id},
    };
    for (const auto& c : moves) {
        SCOPED_TRACE(c.name);
        CBaseRun run;
        // The run is filled with its usual values and only the event is changed, so nothing else
        // in the message can cause the move.
        OwnRun(run);
        run.m_eventId = c.event;
        Deliver(FromDataManager(RUN_MODIFY, Raw(Serialized(run))));
        const CTrack* track = m_table->GetRunTrack();
        // An event without a known track must give null. Keeping the previous track would be the
        // easy mistake, as the table had a valid one until this step; the moves after it show that
        // the table also finds its way back.
        if (c.track == 0) {
            EXPECT_EQ(track, nullptr);
        } else {
            ASSERT_NE(track, nullptr);
            EXPECT_EQ(track->m_id, c.track);
            // The lengths differ, 800 against 1200, so the object found is really the other track
            // and not the old one under a new id.
            EXPECT_EQ(track->GetLength(), c.track == other.m_id ? 800.0 : 1200.0);
        }
    }
}

TEST_F(ResultTableTest, RecalculationsOfMoreOrFewerPassingsGiveTheLapRowsOfTheirFirstCalculation)
{
    Entrants({{1, "1"}, {2, "2"}});
    RunSettings(CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kDefaultFlags);
    m_clock.Set(kStart + 6000 * kSecond);
    // Laps of the line and both splits; 80 laps fill the rows' first small blocks of room and
    // two large ones, 3 laps only the first.
    const std::vector<CBasePassing> flag{Flag(kStart, 1)};
    std::vector<CBasePassing> laps80 = flag;
    for (int lap = 0; lap < 80; ++lap)
        for (uint32_t id : {1u, 2u})
            for (int k = 0; k < 3; ++k)
                laps80.push_back(Make(id, std::array<uint32_t, 3>{kSF, kI1, kI2}[static_cast<size_t>(k)],
                                      kStart + id * kSecond + lap * 60 * kSecond + k * 20 * kSecond));
    // Takes the front of the long list: the flag and 3 laps times 2 competitors times 3 timelines,
    // 19 passings in all. Both lists share the same passings with the same ids, which is needed
    // because the dumps name passings by id.
    std::vector<CBasePassing> laps3(laps80.begin(), laps80.begin() + 1 + 3 * 2 * 3);
    int strength = 40;
    const auto calculate = [&](const std::vector<CBasePassing>& passings) {
        // The value goes up with each call, so the setting differs from the one before and the
        // passings are fetched anew. Setting an equal value again would not be a change.
        Setting("strength_low", std::to_string(strength++));  // fetches the passings again
        EXPECT_TRUE(m_table->IsBuilding());
        Deliver(FromDataManager(PASSINGS, PassingList(passings)));
        EXPECT_FALSE(m_table->IsBuilding());
        return LapSlots(*m_table);
    };
    Build(laps3);
    const std::vector<std::string> first3 = LapSlots(*m_table);
    // Each competitor has one lap row more than crossings: 3 + 1 here and 80 + 1 for the long
    // list. The 80 crossings make 79 laps, as the first one only opens the first lap.
    ASSERT_EQ(first3.size(), 2u * 4u);
    const std::vector<std::string> first80 = calculate(laps80);
    ASSERT_EQ(first80.size(), 2u * 81u);
    ASSERT_EQ(m_table->GetRow(1)->GetLaps(), 79);
    const struct {
        const char* name;
        const std::vector<CBasePassing>& passings;
        const std::vector<std::string>& expected;
    } steps[] = {
        {"fewer after more", laps3, first3},
        {"more after fewer", laps80, first80},
        {"the same again", laps80, first80},
        {"fewer again", laps3, first3},
    };
    // The results of the two first calculations are the measure for all repeats. Rows left from a
    // longer list would show as extra lines after "fewer after more", and slots not cleared would
    // show an old passing where " -" belongs.
    for (const auto& c : steps) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(calculate(c.passings), c.expected);
    }
}

}  // namespace
}  // namespace ravelo::test
