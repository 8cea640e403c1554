// Merge ranking and calculation on hand-made rows: row and cell orders, combining rows of one
// competitor, totals by type and method, positions, clearing and gaps.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "MergeRowsFixture.h"
#include "framework/kernel/XmlDocument.h"
#include "server/results/MergeTable.h"

namespace ravelo::test {
namespace {

// Status codes given to MakeRow; status 0 marks an ordinary finisher. Whether a code counts as out
// depends on the session type: 5 is out in a race but still ranked by its best lap in practice, so
// code that asks "is this row out" needs the type as well as the status.
constexpr uint8_t kDNF = 4;
constexpr uint8_t kDNF2 = 5;
constexpr uint8_t kDNS = 6;
constexpr uint8_t kDQ = 7;

// Parses the text, moves the cursor onto COLLECTOR and reads the options from there, since Read
// works from the document's current element. The checks are EXPECT because gtest's ASSERT macros
// need a function returning void; after a failed parse Read still runs, so look at the first
// reported failure.
SCollectorOptions Options(const std::string& collector)
{
    CXmlDocument document;
    EXPECT_TRUE(document.SetDocumentUtf8(collector));
    EXPECT_TRUE(document.FindElement(u"COLLECTOR"));
    return SCollectorOptions::Read(document);
}

TEST(MergeCalculationTest, CollectorOptions)
{
    const SCollectorOptions defaults = Options("<COLLECTOR/>");
    EXPECT_EQ(defaults.method, SCollectorOptions::kNoMethod);
    // Without a bestx attribute the limit is 0xFFFF, far more cells than a row here has, so every
    // cell may count.
    EXPECT_EQ(defaults.bestx, 0xFFFF);
    EXPECT_TRUE(defaults.counting);
    EXPECT_TRUE(defaults.ascending);
    EXPECT_EQ(defaults.tieSolver, 0);
    // The number in " 3x" is still read as 3, despite the leading space and the trailing letter.
    // dropmax="1" turns counting off, and descending="1" turns ascending off.
    const SCollectorOptions set = Options(
        R"(<COLLECTOR duplicate="no" method="team" bestx=" 3x" dropmax="1" descending="1" tiesolvertype="2"/>)");
    EXPECT_EQ(set.duplicate, "no");
    EXPECT_EQ(set.method, SCollectorOptions::kTeam);
    EXPECT_EQ(set.bestx, 3);
    EXPECT_FALSE(set.counting);
    EXPECT_FALSE(set.ascending);
    EXPECT_EQ(set.tieSolver, 2);
    // Method names are case sensitive, so "MAX" gives kNoMethod instead of the method "max".
    EXPECT_EQ(Options(R"(<COLLECTOR method="MAX" bestx="65536" descending="2"/>)").method,
              SCollectorOptions::kNoMethod);
    // 65536 is one more than 16 bits can hold. It must come out as 0xFFFF and not wrap to 0, which
    // would leave no cell to count.
    EXPECT_EQ(Options(R"(<COLLECTOR bestx="65536"/>)").bestx, 0xFFFF);
    // The value "2" does not switch the direction; the order stays ascending.
    EXPECT_TRUE(Options(R"(<COLLECTOR descending="2"/>)").ascending);
}

// Sorts rows given as (id, status, total cell) and returns the ids in order.
struct SRankCase {
    const char* name;
    uint8_t type;
    bool ascending;
    std::vector<std::tuple<uint32_t, uint8_t, SCell>> rows;
    std::vector<uint32_t> order;
};

// In the first case row 2 wins on best lap and the other three tie. Rows 3 and 4 also tie on the
// second best, so best lap number 2 beats 3, and row 1 comes last because it has no second best.
// In the status case rows 1 and 4 share the fastest time but still end up last, and 6 goes before
// 7 although the id rule for equal rows would put row 4 first.
TEST(MergeCalculationTest, RowOrders)
{
    // One minute in the time unit of kSec; the cases build their lap and race times from it.
    const int64_t m = 60 * kSec;
    // clang-format off
    const SRankCase cases[] = {
        {"practice best, then second best, then the earlier best lap", CMergeTable::kPractice, true,
         {{1, 0, {.best = m + 21 * kSec}}, {2, 0, {.best = m + 20500000}},
          {3, 0, {.best = m + 21 * kSec, .bestLap = 3, .second = m + 22 * kSec}},
          {4, 0, {.best = m + 21 * kSec, .bestLap = 2, .second = m + 22 * kSec}}},
         {2, 4, 3, 1}},
        {"practice descending: the largest best first", CMergeTable::kPractice, false,
         {{1, 0, {.best = m}}, {2, 0, {.best = 2 * m}}, {3, 0, {.best = m + 1}}}, {2, 3, 1}},
        {"practice: 6 is out, 5 is not; 4 before 7", CMergeTable::kPractice, true,
         {{1, kDNS, {.best = m}}, {2, kDNF2, {.best = m + 2}}, {3, 0, {.best = m + 1}}, {4, kDQ, {.best = m}},
          {5, kDNF, {.best = 2 * m}}},
         {3, 2, 5, 1, 4}},
        {"practice equal rows: the higher competitor id first", CMergeTable::kPractice, true,
         {{1, 0, {.best = m}}, {2, 0, {.best = m}}}, {2, 1}},
        {"race: laps, then total time", CMergeTable::kRace, true,
         {{1, 0, {.laps = 11, .total = 9 * m}}, {2, 0, {.laps = 12, .total = 10 * m + 5 * kSec}},
          {3, 0, {.laps = 12, .total = 10 * m}}},
         {3, 2, 1}},
        {"race descending: fewer laps first", CMergeTable::kRace, false,
         {{2, 0, {.laps = 12, .total = 10 * m}}, {1, 0, {.laps = 11, .total = 9 * m}}}, {1, 2}},
        {"race: 5 is out", CMergeTable::kRace, true,
         {{1, kDNF2, {.laps = 20}}, {2, 0, {.laps = 1}}}, {2, 1}},
    };
    // clang-format on
    for (const SRankCase& c : cases) {
        SCOPED_TRACE(c.name);
        MergeRows rows;
        for (const auto& [id, status, cell] : c.rows)
            rows.push_back(MakeRow(id, status, {cell}));
        // Practice rows have their own sort; the remaining cases are races. Points rows need a tie
        // solver and a source list, so they are tested separately below.
        if (c.type == CMergeTable::kPractice)
            CMergeTable::SortRowsMethod1(rows, c.ascending);
        else
            CMergeTable::SortRowsMethod2(rows, c.ascending);
        EXPECT_EQ(Ids(rows), c.order);
    }
}

// Points rows: id, status, total points, cells (source, points, position).
struct SPointsRow {
    uint32_t id;
    double total;
    std::vector<SCell> cells;
    // Laps and times for tie solvers 1 and 2. It defaults to an empty cell, so cases decided by
    // points alone can leave it out.
    SCell totalCell = {};
};

MergeRows PointsRows(const std::vector<SPointsRow>& list)
{
    MergeRows rows;
    for (const SPointsRow& r : list) {
        rows.push_back(MakeRow(r.id, 0, r.cells));
        Fill(*rows.back()->GetModifyTotal(), r.totalCell, r.id);
        // Set after Fill, so that the case's total stands whatever points totalCell carries.
        rows.back()->GetModifyTotal()->m_points = r.total;
    }
    return rows;
}

// In the first case row 2 leads with three results despite its 40 points; rows 3 and 1 have two
// each, so 5 points go before 10. With tie solver 0 the sources are compared from the last one
// back: with 5, 20, 10 against 15, 10, 10, source 30 is equal and source 20 decides for row 1.
// Positions count only once the points are equal in every source. Solver 2 wants more laps, then
// less time: 11 laps in 150, 11 in 200, then 10.
TEST(MergeCalculationTest, PointsOrderAndTieSolvers)
{
    // The order of this list defines which source is the latest, here 30. Where neither row has a
    // cell for 30, the comparison falls back to 20.
    const std::vector<uint32_t> sources = {10, 20, 30};
    struct Case {
        const char* name;
        bool ascending;
        int tieSolver;
        std::vector<SPointsRow> rows;
        std::vector<uint32_t> order;
    };
    // clang-format off
    const Case cases[] = {
        {"ascending: more results first, then fewer points", true, 0,
         {{1, 10, {{.source = 10}, {.source = 20}}}, {2, 40, {{.source = 10}, {.source = 20}, {.source = 30}}},
          {3, 5, {{.source = 10}, {.source = 20}}}},
         {2, 3, 1}},
        {"descending: more points first", false, 0,
         {{1, 10, {{.source = 10}}}, {2, 40, {{.source = 10}}}}, {2, 1}},
        {"tie 0: more points in the latest source", false, 0,
         {{1, 30, {{.source = 10, .points = 20}, {.source = 20, .points = 10}}},
          {2, 30, {{.source = 10, .points = 10}, {.source = 20, .points = 20}}}},
         {2, 1}},
        {"tie 0: equal latest, the next latest decides", false, 0,
         {{1, 35, {{.source = 10, .points = 5}, {.source = 20, .points = 20}, {.source = 30, .points = 10}}},
          {2, 35, {{.source = 10, .points = 15}, {.source = 20, .points = 10}, {.source = 30, .points = 10}}}},
         {1, 2}},
        {"tie 0: equal points everywhere, the better position in the latest source", false, 0,
         {{1, 20, {{.source = 10, .points = 10, .position = 1}, {.source = 20, .points = 10, .position = 4}}},
          {2, 20, {{.source = 10, .points = 10, .position = 3}, {.source = 20, .points = 10, .position = 2}}}},
         {2, 1}},
        {"tie 2: laps then total time", false, 2,
         {{1, 20, {{}}, {.laps = 10, .total = 100}}, {2, 20, {{}}, {.laps = 11, .total = 200}},
          {3, 20, {{}}, {.laps = 11, .total = 150}}},
         {3, 2, 1}},
        {"tie 1: best lap", false, 1,
         {{1, 20, {{}}, {.best = 200}}, {2, 20, {{}}, {.best = 100}}}, {2, 1}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MergeRows rows = PointsRows(c.rows);
        CMergeTable::SortRowsMethod3(rows, c.ascending, c.tieSolver, sources);
        EXPECT_EQ(Ids(rows), c.order);
    }
}

TEST(MergeCalculationTest, CellOrders)
{
    // Runs one cell sort and returns the cells as 1-based input positions, which are carried as
    // competitor ids. The sort works on raw pointers to total cells owned by the rows, so rows
    // must live until the ids are read. Growing the vector does not move the cells, because it
    // holds the rows by unique_ptr.
    const auto order = [](void (*sort)(std::vector<CBaseMergeCell*>&, bool), bool flag, std::vector<SCell> values) {
        MergeRows rows;
        std::vector<CBaseMergeCell*> cells;
        for (size_t i = 0; i < values.size(); ++i) {
            rows.push_back(MakeRow(static_cast<uint32_t>(i + 1), 0, {values[i]}));
            cells.push_back(rows.back()->GetModifyTotal());
        }
        sort(cells, flag);
        std::vector<uint32_t> ids;
        for (const CBaseMergeCell* cell : cells)
            ids.push_back(cell->m_competitorId);
        return ids;
    };
    using V = std::vector<uint32_t>;
    // Cells 2 and 3 tie on best time 1, and the earlier lap number puts cell 3 first.
    EXPECT_EQ(order(CMergeTable::SortPracticeCells, true,
                    {{.best = 3}, {.best = 1, .bestLap = 2}, {.best = 1, .bestLap = 1}}),
              (V{3, 2, 1}));
    EXPECT_EQ(order(CMergeTable::SortPracticeCells, false, {{.best = 1}, {.best = 3}}), (V{2, 1}));
    // For races a true flag still means more laps first: cell 2 leads with 4 laps, then total 8
    // goes before 9. With the flag false, fewer laps come first.
    EXPECT_EQ(order(CMergeTable::SortRaceCells, true, {{.laps = 3, .total = 9}, {.laps = 4}, {.laps = 3, .total = 8}}),
              (V{2, 3, 1}));
    EXPECT_EQ(order(CMergeTable::SortRaceCells, false, {{.laps = 4}, {.laps = 3}}), (V{2, 1}));
    // Cells 2 and 3 have equal points and keep their input order.
    EXPECT_EQ(order(CMergeTable::SortPointsCells, true, {{.points = 3}, {.points = 1}, {.points = 1}}), (V{2, 3, 1}));
    EXPECT_EQ(order(CMergeTable::SortPointsCells, false, {{.points = 1}, {.points = 3}}), (V{2, 1}));
}

// Rows with the same text under the key "no" are merged: 1 with 3, 4 with 5, 6 with 7, while row 2
// stays alone. The first row of each group survives with its id and place, and takes over the
// later row's cells behind its own.
TEST(MergeCalculationTest, CombineDuplicates)
{
    const int64_t m = 60 * kSec;
    MergeRows rows;
    rows.push_back(MakeRow(1, 2, {{.source = 10, .laps = 5, .total = m}}, "7"));
    rows.push_back(MakeRow(2, 0, {{.source = 10, .laps = 6, .total = m}}, "8"));
    rows.push_back(MakeRow(3, 1, {{.source = 20, .laps = 7, .total = m}}, "7"));
    // Did not start in the first source, finished in the second.
    rows.push_back(MakeRow(4, kDNS, {{.source = 10, .laps = 1, .total = m, .points = 3}}, "9"));
    rows.push_back(MakeRow(5, 0, {{.source = 20, .laps = 8, .total = m}}, "9"));
    // Out in both: the cells stay.
    rows.push_back(MakeRow(6, kDQ, {{.source = 10, .laps = 2}}, "11"));
    rows.push_back(MakeRow(7, kDNF, {{.source = 20, .laps = 3}}, "11"));
    CMergeTable::CombineDuplicates("no", rows, CMergeTable::kRace);
    ASSERT_EQ(Ids(rows), (std::vector<uint32_t>{1, 2, 4, 6}));
    EXPECT_EQ(rows[0]->GetModifyCellCount(), 2);
    // The merged status is not simply the lowest. Here 2 and 1 give 1, and below 6 and 0 give 0,
    // but 7 and 4 leave 7 because both rows are out.
    EXPECT_EQ(rows[0]->m_status, 1);
    EXPECT_EQ(CellAt(*rows[0], 1).m_laps, 7);
    // The cell taken over keeps the id of its source, which later per-source work such as team
    // sums and tie solver 0 relies on.
    EXPECT_EQ(CellAt(*rows[0], 1).m_runId, 20u);
    EXPECT_EQ(rows[1]->GetModifyCellCount(), 1);
    EXPECT_EQ(rows[2]->m_status, 0);
    // Row 4 was out in the first source but row 5 was not, so the merged row counts as finished.
    // The lap and time of the out cell are wiped so that they cannot enter the totals, while its 3
    // points stay.
    EXPECT_EQ(CellAt(*rows[2], 0).m_laps, 0);
    EXPECT_EQ(CellAt(*rows[2], 0).m_totalTime, kNoTime);
    EXPECT_EQ(CellAt(*rows[2], 0).m_points, 3);
    EXPECT_EQ(CellAt(*rows[2], 1).m_laps, 8);
    EXPECT_EQ(rows[3]->m_status, kDQ);
    EXPECT_EQ(CellAt(*rows[3], 0).m_laps, 2);
    EXPECT_EQ(CellAt(*rows[3], 1).m_laps, 3);

    // Practice: "did not finish, keeping best lap time" (5) is not out, so its best lap stays.
    for (const uint8_t type : {CMergeTable::kPractice, CMergeTable::kRace}) {
        SCOPED_TRACE(type);
        MergeRows practice;
        practice.push_back(MakeRow(1, kDNF2, {{.source = 10, .best = 58}}, "7"));
        practice.push_back(MakeRow(2, 0, {{.source = 20, .best = 61}}, "7"));
        CMergeTable::CombineDuplicates("no", practice, type);
        ASSERT_EQ(practice.size(), 1u);
        // The same two rows give different results by type: status 5 keeps its 58 in practice, but
        // a race treats it as out and clears the time.
        EXPECT_EQ(CellAt(*practice[0], 0).m_bestLapTime, type == CMergeTable::kPractice ? 58 : kNoTime);
    }

    // An unknown key, or competitors without the text, keep their rows apart.
    for (const char* key : {"", "unknown", "class"}) {
        // "class" is a usable key, as the team test shows, but these rows have no class set.
        // Missing text must not count as a shared value, or all three would collapse into one row.
        SCOPED_TRACE(key);
        MergeRows apart;
        for (uint32_t id : {1, 2, 3})
            apart.push_back(MakeRow(id, 0, {{}}));
        CMergeTable::CombineDuplicates(key, apart, CMergeTable::kRace);
        EXPECT_EQ(Ids(apart), (std::vector<uint32_t>{1, 2, 3}));
    }
}

// One row with the cells, its total calculated by type and collector.
std::unique_ptr<CModifyMergeRow> Total(uint8_t type, const std::string& collector, const std::vector<SCell>& cells,
                                       bool mergesOnly = false)
{
    MergeRows rows;
    rows.push_back(MakeRow(1, 0, cells));
    // Works on the rows in place, so the caller can inspect the changed cells, such as their "X"
    // marks, as well as the total.
    CMergeTable::CalculateTotals(type, Options(collector), rows, mergesOnly);
    // Ownership of the single row passes to the caller; the local vector is left with an empty
    // pointer and can go.
    return std::move(rows.front());
}

// The cells have 10, 12 and 11 laps. The sum of the best two is 12 + 11 = 23, and dropmax takes
// the other end, 10 + 11 = 21. The average picks from the opposite end: without dropmax (10 + 11)
// / 2 gives 10 in whole laps, with it (12 + 11) / 2 gives 11. With bestx 5 the divisor is the
// three cells present, so 33 / 3 = 11. Without a method the best cell is taken whole.
TEST(MergeCalculationTest, RaceTotals)
{
    const int64_t t = 600 * kSec;
    const std::vector<SCell> three = {{.laps = 10, .total = t}, {.laps = 12, .total = t}, {.laps = 11, .total = t}};
    struct Case {
        const char* collector;
        uint16_t laps;
        int64_t total;
    };
    // clang-format off
    const Case cases[] = {
        {R"(<COLLECTOR method="sum" bestx="2"/>)", 23, 2 * t},
        {R"(<COLLECTOR method="sum" bestx="2" dropmax="1"/>)", 21, 2 * t},
        // The average orders with the inverted counting flag.
        {R"(<COLLECTOR method="avg" bestx="2"/>)", 10, t},
        {R"(<COLLECTOR method="avg" bestx="2" dropmax="1"/>)", 11, t},
        {R"(<COLLECTOR method="avg" bestx="5"/>)", 11, t},
        {R"(<COLLECTOR/>)", 12, t},
        {R"(<COLLECTOR method="max"/>)", 12, t},
        // "team" leaves a race total as collected.
        {R"(<COLLECTOR method="team"/>)", 10, t},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.collector);
        const auto row = Total(CMergeTable::kRace, c.collector, three);
        EXPECT_EQ(row->GetModifyTotal()->m_laps, c.laps);
        EXPECT_EQ(row->GetModifyTotal()->m_totalTime, c.total);
    }
    // Equal laps: the smaller total time.
    const auto best = Total(CMergeTable::kRace, "<COLLECTOR/>", {{.laps = 5, .total = 9}, {.laps = 5, .total = 8}});
    EXPECT_EQ(best->GetModifyTotal()->m_totalTime, 8);
    // One cell keeps its collected total.
    const auto single = Total(CMergeTable::kRace, R"(<COLLECTOR method="sum"/>)", {{.laps = 5, .total = 9}});
    EXPECT_EQ(single->GetModifyTotal()->m_laps, 5);
}

// Without a method the best is 60 from lap 5. The second best is the smallest of what remains,
// where 61 appears twice and lap 7 is chosen. With "max" the cell without a time prevails, so the
// total has none. Averages and sums skip that cell: (60 + 61) / 2 gives 60 in whole units, and (62
// + 60 + 61) / 3 = 61. Descending sums take the largest two, 62 + 61 = 123. These results belong
// to no single lap, so the lap numbers are 0 and there is no second best.
TEST(MergeCalculationTest, PracticeTotals)
{
    const std::vector<SCell> cells = {
        {.best = 62, .bestLap = 2, .second = 63, .secondLap = 4},
        {.best = 60, .bestLap = 5, .second = 64, .secondLap = 6},
        {.best = kNoTime},
        {.best = 61, .bestLap = 7, .second = 61, .secondLap = 8},
    };
    struct Case {
        const char* collector;
        int64_t best;
        uint16_t bestLap;
        int64_t second;
        uint16_t secondLap;
    };
    // clang-format off
    const Case cases[] = {
        // The other cells' best laps come before their own second best on equal times.
        {"<COLLECTOR/>", 60, 5, 61, 7},
        {R"(<COLLECTOR method="max"/>)", kNoTime, 0, kNoTime, 0},
        {R"(<COLLECTOR method="avg" bestx="2"/>)", 60, 0, kNoTime, 0},
        {R"(<COLLECTOR method="avg"/>)", 61, 0, kNoTime, 0},
        {R"(<COLLECTOR method="sum" bestx="2"/>)", 121, 0, kNoTime, 0},
        {R"(<COLLECTOR method="sum" bestx="2" descending="1"/>)", 123, 0, kNoTime, 0},
    };
    // clang-format on
    // Without any lap the average and the sum give no time, which ranks last.
    for (const char* collector : {R"(<COLLECTOR method="avg"/>)", R"(<COLLECTOR method="sum"/>)"}) {
        SCOPED_TRACE(collector);
        const auto row = Total(CMergeTable::kPractice, collector, {{.best = kNoTime}, {.best = kNoTime}});
        EXPECT_EQ(row->GetModifyTotal()->m_bestLapTime, kNoTime);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.collector);
        const auto row = Total(CMergeTable::kPractice, c.collector, cells);
        const CBaseMergeCell& total = *row->GetModifyTotal();
        EXPECT_EQ(total.m_bestLapTime, c.best);
        EXPECT_EQ(total.m_bestLapNumber, c.bestLap);
        EXPECT_EQ(total.m_secondBestLapTime, c.second);
        EXPECT_EQ(total.m_secondBestLapNumber, c.secondLap);
    }
}

// Cells left out by bestx are marked "X" in their text: of 20, 25 and 18, the 18 is dropped. A
// zero is never marked, but in ascending order it does use up a place, so 3, 1, 0 with bestx 2
// gives 0 + 1 and marks the 3. With dropmax each points method gives 0 and marks nothing. The
// averages are (20 + 30) / 2 = 25, and 30 / 3 = 10 where the zero still counts in the divisor.
// Without a method the lowest points win, with "max" the highest.
TEST(MergeCalculationTest, PointsTotals)
{
    struct Case {
        const char* collector;
        std::vector<double> points;
        double total;
        std::vector<std::string> texts;
    };
    // clang-format off
    const Case cases[] = {
        {R"(<COLLECTOR method="sum" descending="1" bestx="2"/>)", {20, 25, 0}, 45, {"", "", ""}},
        {R"(<COLLECTOR method="sum" descending="1" bestx="2"/>)", {20, 25, 18}, 45, {"", "", "X"}},
        {R"(<COLLECTOR method="sum" bestx="2"/>)", {3, 1, 0}, 1, {"X", "", ""}},
        {R"(<COLLECTOR method="sum" dropmax="1"/>)", {3, 1}, 0, {"", ""}},
        {R"(<COLLECTOR method="avg" dropmax="1"/>)", {3, 1}, 0, {"", ""}},
        {R"(<COLLECTOR method="team" dropmax="1"/>)", {3, 1}, 0, {"", ""}},
        // Average: the best n non-zero results over the smaller of bestx and the cell count.
        {R"(<COLLECTOR method="avg" bestx="2"/>)", {10, 20, 30}, 25, {"", "", ""}},
        {R"(<COLLECTOR method="avg" bestx="5"/>)", {10, 20, 0}, 10, {"", "", ""}},
        {"<COLLECTOR/>", {10, 5, 7}, 5, {"", "", ""}},
        {R"(<COLLECTOR method="max"/>)", {10, 5, 17}, 17, {"", "", ""}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.collector);
        std::vector<SCell> cells;
        for (double p : c.points)
            cells.push_back({.source = static_cast<uint32_t>(cells.size() + 1), .points = p});
        const auto row = Total(CMergeTable::kPoints, c.collector, cells);
        EXPECT_DOUBLE_EQ(row->GetModifyTotal()->m_points, c.total);
        for (size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(CellAt(*row, i).m_text, c.texts[i]) << i;
    }
}

// A points total also gathers laps and times from the cells: laps add up to 3 + 2 = 5 and the best
// lap is the smaller, 60. The second cell has no total time; it is left out of the time sum, which
// stays 100, though its laps count.
TEST(MergeCalculationTest, PointsTotalsLeaveCellsWithoutTimeOutOfTheSums)
{
    const auto row = Total(CMergeTable::kPoints, "<COLLECTOR/>",
                           {{.best = 70, .laps = 3, .total = 100, .points = 4}, {.best = 60, .laps = 2, .points = 5}});
    const CBaseMergeCell& total = *row->GetModifyTotal();
    EXPECT_EQ(total.m_points, 4);
    EXPECT_EQ(total.m_bestLapTime, 60);
    EXPECT_EQ(total.m_laps, 5);
    EXPECT_EQ(total.m_totalTime, 100);
    const auto none = Total(CMergeTable::kPoints, R"(<COLLECTOR method="max"/>)", {{.laps = 1}, {.laps = 2}});
    // When no cell has a time the total is kNoTime, not 0, which would look like a real and
    // unbeatable time.
    EXPECT_EQ(none->GetModifyTotal()->m_totalTime, kNoTime);
}

// The rows have different numbers and are joined by class into one row with three cells. Source 10
// then sums to 5 + 3 = 8, which is written to both of its cells, and source 20 gives 4. The total
// adds each source once, 8 + 4 = 12, not 8 + 8 + 4. The bestx of 1 cuts nothing here.
TEST(MergeCalculationTest, TeamSumsPerSource)
{
    MergeRows rows;
    rows.push_back(MakeRow(1, 0, {{.source = 10, .points = 5}}, "1"));
    rows.push_back(MakeRow(2, 0, {{.source = 10, .points = 3}}, "2"));
    rows.push_back(MakeRow(3, 0, {{.source = 20, .points = 4}}, "3"));
    for (auto& row : rows)
        row->m_class = "Team";
    CMergeTable::CombineDuplicates("class", rows, CMergeTable::kPoints);
    ASSERT_EQ(rows.size(), 1u);
    CMergeTable::CalculateTotals(CMergeTable::kPoints, Options(R"(<COLLECTOR method="team" bestx="1"/>)"), rows, false);
    EXPECT_EQ(rows[0]->GetModifyTotal()->m_points, 12);
    EXPECT_EQ(CellAt(*rows[0], 0).m_points, 8);
    EXPECT_EQ(CellAt(*rows[0], 1).m_points, 8);
    EXPECT_EQ(CellAt(*rows[0], 2).m_points, 4);
}

TEST(MergeCalculationTest, MergesOnlySumGoesIntoTheRowsPoints)
{
    // With mergesOnly true the sum 2 + 3 is read from the row's own m_points, not from its total
    // cell.
    const auto row = Total(CMergeTable::kPoints, R"(<COLLECTOR method="sum"/>)", {{.points = 2}, {.points = 3}}, true);
    EXPECT_EQ(row->m_points, 5);
}

// Row 3 has the fastest 12 laps but is out, so it must rank last; rows 2 and 4 follow by time,
// then row 1 with 11 laps.
TEST(MergeCalculationTest, RankPositionsClearsOutRowsAndGaps)
{
    const int64_t t = 600 * kSec;
    MergeRows rows;
    rows.push_back(MakeRow(1, 0, {{.laps = 11, .total = t}}));
    rows.push_back(MakeRow(2, 0, {{.laps = 12, .total = t}}));
    rows.push_back(MakeRow(3, kDNF, {{.laps = 12, .total = t - 1}}));
    rows.push_back(MakeRow(4, 0, {{.laps = 12, .total = t + 5 * kSec}}));
    CMergeTable::Rank(CMergeTable::kRace, Options("<COLLECTOR/>"), rows, {});
    // Must run after Rank, since gaps are measured against the first row and the row just ahead in
    // the current order.
    CMergeTable::CalculateGaps(CMergeTable::kRace, rows);
    ASSERT_EQ(Ids(rows), (std::vector<uint32_t>{2, 4, 1, 3}));
    // Positions run through the whole list without a break, so the row that is out gets 4.
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i]->m_position, i + 1);
    // Rank clears both the total and the single cells of an out row, so no stale result remains to
    // be shown.
    EXPECT_EQ(rows[3]->GetModifyTotal()->m_laps, 0);
    EXPECT_EQ(CellAt(*rows[3], 0).m_totalTime, kNoTime);
    // The race leader has no gap at all, while the leader of a points table below gets 0.
    EXPECT_EQ(rows[0]->m_gapToLeader, kNoTime);
    EXPECT_EQ(rows[1]->m_gapToLeader, 5 * kSec);
    EXPECT_EQ(rows[1]->m_gapToPrevious, 5 * kSec);
    // Row 1 is one lap down on both the leader and the row ahead. Such a gap is stored as 1 << 48
    // instead of a time difference, so readers must tell the two kinds apart.
    EXPECT_EQ(rows[2]->m_gapToLeader, int64_t{1} << 48);
    EXPECT_EQ(rows[2]->m_gapToPrevious, int64_t{1} << 48);
    EXPECT_EQ(rows[3]->m_gapToLeader, kNoTime);

    // These rows are already in order, so Rank is not needed. The gap 10.5 - 9 = 1.5 is stored as
    // a whole number, 1.
    MergeRows points = PointsRows({{1, 10.5, {{}}}, {2, 9, {{}}}});
    CMergeTable::CalculateGaps(CMergeTable::kPoints, points);
    EXPECT_EQ(points[0]->m_gapToLeader, 0);
    EXPECT_EQ(points[1]->m_gapToLeader, 1);
    // A difference beyond int64 is clamped, not truncated into a negative gap.
    MergeRows huge = PointsRows({{1, 1e300, {{}}}, {2, 9, {{}}}, {3, -1e300, {{}}}});
    CMergeTable::CalculateGaps(CMergeTable::kPoints, huge);
    // Converting a double outside the int64 range is undefined in C++, so the bound has to be
    // applied before the cast.
    EXPECT_GT(huge[1]->m_gapToLeader, int64_t{1} << 62);
    EXPECT_GT(huge[2]->m_gapToPrevious, int64_t{1} << 62);

    MergeRows practice;
    practice.push_back(MakeRow(1, 0, {{.best = 60}}));
    practice.push_back(MakeRow(2, 0, {{.best = 65}}));
    practice.push_back(MakeRow(3, 0, {{}}));
    CMergeTable::CalculateGaps(CMergeTable::kPractice, practice);
    EXPECT_EQ(practice[1]->m_gapToLeader, 5);
    // Row 3 has no best lap, so it gets no gap instead of a difference worked out from the kNoTime
    // marker.
    EXPECT_EQ(practice[2]->m_gapToPrevious, kNoTime);

    // Practice ranks status 5 by its best lap and keeps it; 6 is out and cleared.
    MergeRows kept;
    kept.push_back(MakeRow(1, kDNF2, {{.best = 58}}));
    kept.push_back(MakeRow(2, kDNS, {{.best = 57}}));
    kept.push_back(MakeRow(3, 0, {{.best = 60}}));
    CMergeTable::Rank(CMergeTable::kPractice, Options("<COLLECTOR/>"), kept, {});
    // Row 2 has the fastest lap, 57, yet comes last because status 6 is out. Row 1 leads with 58
    // although its status is 5.
    ASSERT_EQ(Ids(kept), (std::vector<uint32_t>{1, 3, 2}));
    EXPECT_EQ(CellAt(*kept[0], 0).m_bestLapTime, 58);
    EXPECT_EQ(CellAt(*kept[2], 0).m_bestLapTime, kNoTime);
}

// ApplyFilters reads the FILTER elements at the document's current level, so the cursor must first
// be moved inside COLLECTOR.
TEST(MergeCalculationTest, FiltersOfAnElementApplyInOrder)
{
    CXmlDocument document;
    ASSERT_TRUE(document.SetDocumentUtf8(R"(<MERGE><RESULTS id="1"/><COLLECTOR>)"
                                         R"(<FILTER name="pos" max="3"/><FILTER name="points" min="1" max="5"/>)"
                                         R"(</COLLECTOR></MERGE>)"));
    ASSERT_TRUE(document.FindElement(u"MERGE"));
    ASSERT_TRUE(document.EnterElement());
    ASSERT_TRUE(document.FindElement(u"COLLECTOR"));
    ASSERT_TRUE(document.EnterElement());
    MergeRows rows;
    for (uint16_t i = 1; i <= 4; ++i) {
        // The rows get 2, 4, 6 and 8 points at positions 1 to 4.
        rows.push_back(MakeRow(i, 0, {{.points = i * 2.0}}));
        rows.back()->m_position = i;
    }
    // A row must pass both filters: the position limit of 3 removes row 4, then the points range 1
    // to 5 removes row 3 with its 6 points.
    EXPECT_EQ(CMergeTable::ApplyFilters(document, nullptr, rows), std::optional<std::string>(""));
    EXPECT_EQ(Ids(rows), (std::vector<uint32_t>{1, 2}));
    ASSERT_TRUE(document.LeaveElement());
    MergeRows none;
    // Back at the level of RESULTS and COLLECTOR there is no FILTER element, and the result holds
    // no value. Callers can thus tell "no filters here" from filters that were applied.
    EXPECT_FALSE(CMergeTable::ApplyFilters(document, nullptr, none).has_value());
}

}  // namespace
}  // namespace ravelo::test
