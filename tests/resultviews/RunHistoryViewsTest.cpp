// The views of a run's history on a live run: the lap chart in both forms, the lap lists with the
// competitor filter, pit laps and driver blocks, and the standing at a leader's lap with its
// order, gaps and class filter. Each rebuilds only when the table reports all rows rebuilt; a full
// recalculation in between leaves their rows as they were.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/data/BasePassing.h"
#include "framework/data/DataLanguageTexts.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"
#include "server/results/LapRow.h"
#include "server/results/ResultRow.h"
#include "server/results/ResultTable.h"
#include "server/views/LapchartView.h"
#include "server/views/ResultOfLapView.h"
#include "tests/resultviews/ResultRunFixture.h"

namespace ravelo::test {
namespace {

using Texts = std::vector<std::string>;
using Ids = std::vector<uint32_t>;

constexpr int64_t kLapOffset = int64_t{1} << 48;
// The passing's calculated bit that marks a pit lap (status bit 11 of its lap row).
constexpr uint32_t kPitMark = 8;

class RunHistoryViewsTest : public ResultRunFixture {
public:
    // A start/finish crossing of the competitor s seconds after the green flag at kStart.
    CBasePassing At(uint32_t competitor, double s, uint8_t driver = 0, uint32_t calculated = 0)
    {
        return Make(competitor, kSF, kStart + static_cast<int64_t>(s * kSecond), 0, calculated, driver);
    }
    static std::string Name(const SEntrant& e) { return Entrant(e).m_name; }
};

// --- Lap chart ------------------------------------------------------------------------------

// Competitors 5, 9 (hidden) and 12. Before the green flag 5 and 12 cross under warm-up; then both
// start at the same race time, 12's passing first; 5 laps at 70 s and 130 s, 12 only at 150 s,
// when the leader is on its second lap.
class LapchartTest : public RunHistoryViewsTest {
public:
    const std::vector<SEntrant> entrants{{5, "5"}, {9, "9", "", true}, {12, "12"}};

    std::vector<CBasePassing> Race()
    {
        return {At(5, -30), At(12, -20), Flag(kStart, 1), At(12, 10), At(5, 10),
                At(9, 11),  At(5, 70),   At(9, 72),       At(5, 130), At(12, 150)};
    }
};

TEST_F(LapchartTest, BothFormsOfTheChart)
{
    const std::string status = std::to_string(1u << 16);  // green, no passing bits
    struct SCase {
        const char* name;
        CParameters parameters;
        Texts columns;
        std::vector<std::pair<uint32_t, Texts>> rows;
    };
    const SCase cases[] = {
        {"normal",
         RunParams(),
         {"lgHeader_Competitors", "lgHeader_Lap", "0", "1"},
         {
             {0,
              {TranslateDataText("lgHeader_Competitors"), "0", Name(entrants[2]) + " (12)",
               Name(entrants[0]) + " (5)"}},
             {1, {"", "0", "12", "5"}},  // equal race times: the smaller passing id first
             {2, {"", "1", "5", "12"}},
             {3, {"", "2", "5", ""}},
         }},
        {"special",
         RunParams({{"SpecialLapchart", "1"}}),
         {"lgHeader_Lap", "Res1", "RM1", "LBL1", "Res2", "RM2", "LBL2"},
         {
             {0, {"0", "12", status, "0", "5", status, "0"}},
             {1, {"1", "5", status, "0", "12", status, "1"}},  // 12 is a lap behind
             {2, {"2", "5", status, "0", "-", "-", "0"}},
         }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Entrants(entrants);
        std::unique_ptr<SViewCopy> view = OpenRun("lgView_Lapchart", c.parameters, Race());
        EXPECT_EQ(view->copy.ColumnKeys(), c.columns);
        Ids ids;
        for (const auto& [id, texts] : c.rows) {
            ids.push_back(id);
            EXPECT_EQ(view->copy.RowTexts(id), texts) << id;
        }
        EXPECT_EQ(view->copy.RowIds(), ids);
        Generator().DeleteAllViews();
    }
}

TEST_F(LapchartTest, RowsFollowOnlyARebuildOfTheTable)
{
    Entrants(entrants);
    std::unique_ptr<SViewCopy> view = OpenRun("lgView_Lapchart", RunParams(), Race());
    ASSERT_EQ(view->Rows(), 4);
    // A new lap and a full recalculation change the table's rows, not the chart's.
    Add({At(12, 210)});
    Deliver(FromClient(kClientA, 0x8028));
    for (int i = 0; i < 3; ++i)
        Step();
    EXPECT_FALSE(m_table->IsRecalculationScheduled());
    EXPECT_EQ(Follow(*view), std::vector<uint16_t>{});
    // The table's rebuild remakes every row: 12 now has a lap-2 crossing.
    m_table->Rebuild();
    EXPECT_EQ(Follow(*view), std::vector<uint16_t>{kViewAllRows});
    EXPECT_EQ(view->copy.RowIds(), (Ids{0, 1, 2, 3}));
    EXPECT_EQ(view->copy.RowTexts(3), (Texts{"", "2", "5", "12"}));
}

// 9 is shown again after the columns were made: it has no place column, and the rows keep to
// the layout.
TEST_F(LapchartTest, ACompetitorWithoutColumnAddsNoCells)
{
    for (const char* special : {"", "1"}) {
        SCOPED_TRACE(special);
        Entrants(entrants);
        std::unique_ptr<SViewCopy> view =
            OpenRun("lgView_Lapchart", *special != 0 ? RunParams({{"SpecialLapchart", special}}) : RunParams(), Race());
        SetHidden(9, false);
        m_table->Rebuild();
        EXPECT_EQ(Follow(*view), std::vector<uint16_t>{kViewAllRows});  // each row checked against the layout
        const Texts lap0 = view->copy.RowTexts(*special != 0 ? 0 : 1);
        EXPECT_EQ(lap0.size(), *special != 0 ? 7u : 4u);
        Generator().DeleteAllViews();
    }
}

TEST_F(LapchartTest, OneLapCountHasNoHeaderRowAndNoLapsNoRows)
{
    struct SCase {
        const char* name;
        std::vector<CBasePassing> passings;
        Ids ids;
    };
    Entrants(entrants);
    const SCase cases[] = {
        {"only the start crossings", {Flag(kStart, 1), At(12, 10), At(5, 11)}, {0}},
        {"only warm-up crossings", {At(12, -10), At(5, -5)}, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SViewCopy> view = OpenRun("lgView_Lapchart", RunParams(), c.passings);
        EXPECT_EQ(view->copy.RowIds(), c.ids);
        if (!c.ids.empty()) {
            EXPECT_EQ(view->copy.RowTexts(0), (Texts{"", "0", "12", "5"}));
        }
        Generator().DeleteAllViews();
    }
}

// The marks a printed chart shows, in the normal form's cell attributes: the first cell of a lap
// crossed in a yellow period (yellow from 100 s to 160 s: lap 2), a place's cell for a pit lap
// (12's first) and for a manual passing (5's third). The special form carries the status words
// instead and stays unmarked.
TEST_F(LapchartTest, LapsCrossedUnderYellowAndPitAndManualPassingsAreMarked)
{
    Entrants(entrants);
    const std::vector<CBasePassing> race = {Flag(kStart, 1),
                                            At(5, 10),
                                            At(12, 11),
                                            At(5, 70),
                                            At(12, 71, 0, kPitMark),
                                            Flag(kStart + 100 * kSecond, 2),
                                            At(5, 130),
                                            At(12, 131),
                                            Flag(kStart + 160 * kSecond, 1),
                                            Make(5, kSF, kStart + 190 * kSecond, CBasePassing::kKindManual),
                                            At(12, 191)};
    // The race is over: every flag is in force from its time on.
    m_clock.Set(kStart + 300 * kSecond);
    std::unique_ptr<SViewCopy> view = OpenRun("lgView_Lapchart", RunParams(), race);
    std::unique_ptr<SViewCopy> special = Open("lgView_Lapchart", RunParams({{"SpecialLapchart", "1"}}), 2);
    const auto marks = [&](uint32_t id) {
        std::vector<int> out;
        if (const CTTViewRow* row = view->copy.view.FindRow(id))
            for (int i = 0; i < row->GetCellCount(); ++i)
                out.push_back(row->GetCell(i)->GetAttribute());
        return out;
    };
    using Marks = std::vector<int>;
    EXPECT_EQ(view->copy.RowIds(), (Ids{0, 1, 2, 3, 4}));
    EXPECT_EQ(marks(0), (Marks{0, 0, 0, 0})) << "the names";
    EXPECT_EQ(marks(1), (Marks{0, 0, 0, 0})) << "the start";
    EXPECT_EQ(marks(2), (Marks{0, 0, 0, CLapchartViewRow::kMarkPit}));
    EXPECT_EQ(marks(3), (Marks{CLapchartViewRow::kMarkYellow, 0, 0, 0}));
    EXPECT_EQ(view->copy.RowTexts(4), (Texts{"", "3", "5", "12"}));
    EXPECT_EQ(marks(4), (Marks{0, 0, CLapchartViewRow::kMarkNotNormal, 0}));
    ASSERT_EQ(special->Rows(), 4);
    for (uint32_t id : special->copy.RowIds())
        for (int i = 0; i < special->copy.view.FindRow(id)->GetCellCount(); ++i)
            EXPECT_EQ(special->copy.view.FindRow(id)->GetCell(i)->GetAttribute(), 0) << id << " " << i;
}

// --- Lap lists ------------------------------------------------------------------------------

// 5 leads with laps of 61 s; 12, driven by Ann, Bob and Ann again, is second with the run's best
// lap (its third, 60 s) and a pit lap (its fourth); 7 is third with laps of 68 and 70 s.
class LapListsTest : public RunHistoryViewsTest {
public:
    LapListsTest()
    {
        Entrants({{5, "5", "Cup"}, {7, "7", "GT"}, {12, "12", "GT", false, 0, {"Ann", "Bob"}}});
        m_race = {Flag(kStart, 1)};
        for (int lap = 0; lap <= 6; ++lap)
            m_race.push_back(At(5, 10 + 61 * lap));
        const double times[] = {11, 72, 134, 194, 260, 322};
        const uint8_t drivers[] = {0, 0, 1, 1, 0, 0};
        for (int lap = 0; lap <= 5; ++lap)
            m_twelve.push_back(m_race.emplace_back(At(12, times[lap], drivers[lap], lap == 4 ? kPitMark : 0)).m_id);
        for (double t : {12.0, 80.0, 150.0})
            m_seven.push_back(m_race.emplace_back(At(7, t)).m_id);
    }
    // The first n texts of the row.
    static Texts Head(const SViewCopy& view, uint32_t id, size_t n)
    {
        Texts texts = view.copy.RowTexts(id);
        texts.resize(std::min(n, texts.size()));
        return texts;
    }

    std::vector<CBasePassing> m_race;
    Ids m_twelve;  // passing ids of 12's crossings, lap 0 to 5
    Ids m_seven;   // of 7's, lap 0 to 2
};

// "FilterCompetitors" 12,7: the laps of 12 and then 7 (their race order), lap 0 left out, grouped
// under the keys 3 and 5 with their captions.
TEST_F(LapListsTest, LapsOfCompetitorsGroupedUnderTheirKeys)
{
    std::unique_ptr<SViewCopy> view = OpenRun("lgView_LapsOfComp", RunParams({{"FilterCompetitors", "12,7"}}), m_race);
    EXPECT_EQ(view->copy.RowIds(),
              (Ids{m_twelve[1], m_twelve[2], m_twelve[3], m_twelve[4], m_twelve[5], m_seven[1], m_seven[2]}));
    EXPECT_EQ(view->copy.view.GetInfoTexts(),
              (std::map<int32_t, std::string>{{3, "(12) " + Name({12, "12"})}, {5, "(7) " + Name({7, "7"})}}));
    for (uint32_t id : m_twelve)
        if (const CTTViewRow* row = view->copy.view.FindRow(id)) {
            EXPECT_EQ(row->GetGroup(), 3u) << id;
        }
    EXPECT_EQ(view->copy.view.FindRow(m_seven[1])->GetGroup(), 5u);
    struct SCase {
        uint32_t id;
        Texts texts;  // lap, lap time, to the best, to the previous lap, time of day
        int lapTimeAttribute;
    };
    const SCase cases[] = {
        {m_twelve[1], {"1", "1:01.0", "+1.000", "", "10:01:12.0"}, 0},  // no previous lap
        {m_twelve[2], {"2", "1:02.0", "+2.000", "+1.000", "10:02:14.0"}, 0},
        {m_twelve[3], {"3", "1:00.0", "", "-2.000", "10:03:14.0"}, 3},  // the competitor's best
        {m_twelve[4], {"p4", "1:06.0", "+6.000", "+6.000", "10:04:20.0"}, 0},
        {m_twelve[5], {"5", "1:02.0", "+2.000", "-4.000", "10:05:22.0"}, 0},
        {m_seven[1], {"1", "1:08.0", "", "", "10:01:20.0"}, 3},
        {m_seven[2], {"2", "1:10.0", "+2.000", "+2.000", "10:02:30.0"}, 0},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(Head(*view, c.id, 5), c.texts) << c.id;
        EXPECT_EQ(view->Attribute(c.id, "lgHeader_Laptime"), c.lapTimeAttribute) << c.id;
    }
}

// A class filter keeps the lists to the class, in race order, the keys counted within it.
TEST_F(LapListsTest, ClassFilterKeepsTheListsToTheClass)
{
    struct SCase {
        const char* name;
        CParameters parameters;
        Ids ids;
        std::map<int32_t, std::string> captions;
    };
    const SCase cases[] = {
        {"lgView_LapsOfComp",
         RunParams({{"ClassFilter", "GT"}}),
         {m_twelve[1], m_twelve[2], m_twelve[3], m_twelve[4], m_twelve[5], m_seven[1], m_seven[2]},
         {{3, "(12) " + Name({12, "12"})}, {5, "(7) " + Name({7, "7"})}}},
        {"lgView_LapsOfComp",
         RunParams({{"ClassFilter", "GT"}, {"FilterCompetitors", "7"}}),
         {m_seven[1], m_seven[2]},
         {{3, "(7) " + Name({7, "7"})}}},
        {"lgView_LapTimes",
         RunParams({{"ClassFilter", "GT"}, {"SortType", "1"}}),  // best-lap order: 12 first
         {m_twelve[1], m_twelve[2], m_twelve[3], m_twelve[4], m_twelve[5], m_seven[1], m_seven[2]},
         {}},
        {"lgView_LapTimes", RunParams({{"ClassFilter", "Cup"}}), {}, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SViewCopy> view = OpenRun(c.name, c.parameters, m_race);
        if (c.ids.empty())
            EXPECT_EQ(view->Rows(), 6) << "the laps of 5 only";
        else
            EXPECT_EQ(view->copy.RowIds(), c.ids);
        EXPECT_EQ(view->copy.view.GetInfoTexts(), c.captions);
        Generator().DeleteAllViews();
    }
}

// The flat list: typed cells, attribute 11 on the pit lap, 4 on the run's best lap, 3 on a
// competitor's best; with "AddCompetitorInfo" the short competitor cells close each row.
TEST_F(LapListsTest, LapTimesWithTypedCellsAndCompetitorInfo)
{
    std::unique_ptr<SViewCopy> view =
        OpenRun("lgView_LapTimes", RunParams({{"FilterCompetitors", "12,7"}, {"AddCompetitorInfo", "1"}}), m_race);
    EXPECT_EQ(view->copy.RowIds(),
              (Ids{m_twelve[1], m_twelve[2], m_twelve[3], m_twelve[4], m_twelve[5], m_seven[1], m_seven[2]}));
    const Texts keys = view->copy.ColumnKeys();
    EXPECT_EQ(Texts(keys.begin(), keys.begin() + 9),
              (Texts{"lgHeader_ResultID", "lgHeader_TimeOfDay", "lgHeader_PhTime", "lgHeader_LeadLap", "lgHeader_Lap",
                     "lgHeader_Laptime", "lgHeader_Speed", "lgHeader_Gap", "lgHeader_Diff"}));
    struct SCase {
        uint32_t id;
        Texts texts;  // competitor id to the difference to the best
        int lapAttribute;
        int lapTimeAttribute;
    };
    const SCase cases[] = {
        {m_twelve[1], {"12", "10:01:12.0", "", "1", "1", "1:01.0", "70819.672", "", "1.0"}, 0, 0},
        {m_twelve[3], {"12", "10:03:14.0", "", "3", "3", "1:00.0", "72000.000", "-2.0", ""}, 0, 4},
        {m_twelve[4], {"12", "10:04:20.0", "", "4", "4", "1:06.0", "65454.545", "6.0", "6.0"}, 11, 0},
        {m_seven[1], {"7", "10:01:20.0", "", "1", "1", "1:08.0", "63529.412", "", ""}, 0, 3},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(Head(*view, c.id, 9), c.texts) << c.id;
        EXPECT_EQ(view->Attribute(c.id, "lgHeader_Lap"), c.lapAttribute) << c.id;
        EXPECT_EQ(view->Attribute(c.id, "lgHeader_Laptime"), c.lapTimeAttribute) << c.id;
        EXPECT_EQ(view->Text(c.id, "lgHeader_No"), c.texts[0]) << c.id;
    }
    EXPECT_EQ(keys.back(), LastView().GetColumns().back()->GetKey());
}

// The extended list: 12 driven by drivers 0, 1, 0 makes three blocks, each with its header, laps,
// the block's best and a separator; a speed section with 0x10 gets a speed and a time text, a
// plain speed trap only the speed.
TEST_F(LapListsTest, ExtendedListHasADriverBlockPerDriverChange)
{
    SetSectionFlags("S2", 0x10);
    std::unique_ptr<SViewCopy> view = OpenRun("lgView_LapsOfCompEx", RunParams({{"FilterCompetitors", "12"}}), m_race);
    EXPECT_EQ(view->copy.ColumnKeys(),
              (Texts{"lgHeader_Lap", "lgHeader_Space", "lgHeader_Laptime", "lgHeader_Diff", "lgHeader_Gap",
                     "lgHeader_TimeOfDay", "lgHeader_Speed", "lgHeader_Flag", "lgHeader_Sec_0", "lgHeader_Sec_1",
                     "lgHeader_Sec_2", "lgHeader_Sec_Tm_2", "lgHeader_Sec_3"}));
    const std::string best = TranslateDataText("lgHeader_BestTm") + ": ";
    const std::string green = CBaseViewRow::GetFlagName(1);
    const Texts blank(13, "");
    auto header = [&](const std::string& driver) {
        Texts t = blank;
        t[1] = driver;
        return t;
    };
    auto lap = [&](const char* n, const char* time, const char* toBest, const char* toPrevious, const char* tod,
                   double seconds) {
        return Texts{n,     "",   time, toBest, toPrevious, tod, FormatText("%f", 1200.0 * 3600.0 / seconds),
                     green, time, "",   "",     "",         ""};
    };
    const std::vector<Texts> rows = {
        header("Ann"),
        lap("1", "1:01.0", "+1.000", "", "10:01:12.0", 61),
        header(best + "1:01.0"),
        blank,
        header("Bob"),
        lap("2", "1:02.0", "+2.000", "+1.000", "10:02:14.0", 62),
        lap("3", "1:00.0", "", "-2.000", "10:03:14.0", 60),
        header(best + "1:00.0"),
        blank,
        header("Ann"),
        lap("p4", "1:06.0", "+6.000", "+6.000", "10:04:20.0", 66),
        lap("5", "1:02.0", "+2.000", "-4.000", "10:05:22.0", 62),
        header(best + "1:02.0"),
        blank,
    };
    ASSERT_EQ(view->Rows(), static_cast<int>(rows.size()));
    for (uint32_t id = 0; id < rows.size(); ++id) {
        EXPECT_EQ(view->copy.RowTexts(id), rows[id]) << id;
        EXPECT_EQ(view->copy.view.FindRow(id)->GetGroup(), 3u) << id;
    }
    for (uint32_t id : {0u, 2u, 4u, 7u, 9u, 12u})
        EXPECT_EQ(view->Attribute(id, "lgHeader_Space"), 12) << id;
    EXPECT_EQ(view->Attribute(6, "lgHeader_Laptime"), 3);
}

// --- Result of a lap --------------------------------------------------------------------------

std::string DiffText(int64_t difference)
{
    char text[64] = {};
    FormatTimeDiff(text, sizeof text, difference, false, true, 1);
    return text;
}

// At the leader's second lap (130 s): 12 is 1.5 s behind, 21, 23 and 20 cross together 1.5 s
// later (start positions 1, 1 and 2), the hidden 30 and 7 are a lap down, and 22 has retired
// (status 5) though it is on the lead lap.
class ResultOfLapTest : public RunHistoryViewsTest {
public:
    ResultOfLapTest()
    {
        Entrants({{5, "5", "GT"},
                  {7, "7", "Cup"},
                  {12, "12", "GT"},
                  {20, "20", "GT", false, 0, {}, 2},
                  {21, "21", "GT", false, 0, {}, 1},
                  {22, "22", "Cup", false, 5},
                  {23, "23", "GT", false, 0, {}, 1},
                  {30, "30", "GT", true}});
        m_race = {Flag(kStart, 1), At(5, 10),    At(5, 70),     At(5, 130), At(5, 190),
                  At(12, 11),      At(12, 71.5), At(12, 131.5), At(7, 14),  At(7, 140),
                  At(22, 15),      At(22, 75),   At(22, 135),   At(30, 16), At(30, 77)};
        for (uint32_t id : {20u, 21u, 23u})
            for (double t : {12.0, 72.0, 133.0})
                m_race.push_back(At(id, t));
    }
    std::vector<CBasePassing> m_race;
};

TEST_F(ResultOfLapTest, StandingAtTheLeadersLap)
{
    const std::string lap = DiffText(kLapOffset);
    struct SRow {
        uint32_t id;
        Texts texts;  // position, laps, race time, difference, gap
    };
    struct SCase {
        const char* name;
        CParameters parameters;
        std::vector<SRow> rows;
    };
    const SCase cases[] = {
        {"LeadLap 2",
         RunParams({{"LeadLap", "2"}}),
         {
             {5, {"1", "2", "2:10.0", "", ""}},
             {12, {"2", "2", "2:11.5", "1.5", "1.5"}},
             {21, {"3", "2", "2:13.0", "3.0", "1.5"}},
             {23, {"4", "2", "2:13.0", "3.0", ""}},  // same start position: the smaller id first
             {20, {"5", "2", "2:13.0", "3.0", ""}},
             {7, {"6", "1", "2:20.0", lap, lap}},  // one lap down
             {22, {"7", "2", "2:15.0", "", ""}},   // retired: last, no gap to a row with fewer laps
         }},
        {"ClassFilter GT",
         RunParams({{"LeadLap", "2"}, {"ClassFilter", "GT"}}),
         {
             {5, {"1", "2", "2:10.0", "", ""}},
             {12, {"2", "2", "2:11.5", "1.5", "1.5"}},
             {21, {"3", "2", "2:13.0", "3.0", "1.5"}},
             {23, {"4", "2", "2:13.0", "3.0", ""}},
             {20, {"5", "2", "2:13.0", "3.0", ""}},
         }},
        {"ShowHidden",
         RunParams({{"LeadLap", "2"}, {"ShowHidden", "1"}}),
         {
             {5, {"1", "2", "2:10.0", "", ""}},
             {12, {"2", "2", "2:11.5", "1.5", "1.5"}},
             {21, {"3", "2", "2:13.0", "3.0", "1.5"}},
             {23, {"4", "2", "2:13.0", "3.0", ""}},
             {20, {"5", "2", "2:13.0", "3.0", ""}},
             {30, {"6", "1", "1:17.0", lap, lap}},
             // 63 s behind 30 on the same lap: the time is added to 30's lap.
             {7, {"7", "1", "2:20.0", DiffText(kLapOffset + 63 * kSecond), "1:03.0"}},
             {22, {"8", "2", "2:15.0", "", ""}},
         }},
        {"no LeadLap: the start crossings",
         RunParams({{"ClassFilter", "Cup"}}),
         {
             {7, {"1", "0", "14.0", "", ""}},
             {22, {"2", "0", "15.0", "1.0", "1.0"}},  // retired, yet a second behind on the same lap
         }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SViewCopy> view = OpenRun("lgView_ResultsOfLap", c.parameters, m_race);
        Ids ids;
        for (const SRow& row : c.rows) {
            ids.push_back(row.id);
            Texts texts;
            for (const char* key :
                 {"lgHeader_Pos", "lgHeader_Laps", "lgHeader_TotalTm", "lgHeader_Diff", "lgHeader_Gap"})
                texts.push_back(view->Text(row.id, key));
            EXPECT_EQ(texts, row.texts) << row.id;
            EXPECT_EQ(view->copy.view.FindRow(row.id)->GetGroup(), CResultOfLapViewRow::kRowMark);
        }
        EXPECT_EQ(view->copy.RowIds(), ids);
        Generator().DeleteAllViews();
    }
}

// Every pair of statuses 0 to 255 in both orders: never both before the other, never before
// itself, before is transitive; 4 to 7 come after every other status and among themselves by
// code; all other statuses rank alike (here: by competitor id, as nothing else differs).
TEST_F(ResultOfLapTest, StandingsAreAStrictWeakOrderOverEveryStatus)
{
    constexpr int kStatuses = 256;
    std::vector<SEntrant> entrants;
    for (int status = 0; status < kStatuses; ++status)
        entrants.push_back(
            {static_cast<uint32_t>(status + 1), std::to_string(status + 1), "", false, static_cast<uint8_t>(status)});
    Entrants(entrants);
    OpenRun("lgView_ResultsOfLap", RunParams(), {Flag(kStart, 1)});
    auto& view = dynamic_cast<CBaseResultView&>(LastView());
    std::vector<std::unique_ptr<CResultOfLapViewRow>> rows;
    for (int status = 0; status < kStatuses; ++status) {
        CResultRow* row = m_table->GetRow(static_cast<uint32_t>(status + 1));
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->GetCompetitor()->m_status, status);
        rows.push_back(std::make_unique<CResultOfLapViewRow>(view, *row, row->GetLapRowAtLeaderLap(0)));
    }
    std::vector<std::vector<bool>> before(kStatuses, std::vector<bool>(kStatuses));
    for (int a = 0; a < kStatuses; ++a)
        for (int b = 0; b < kStatuses; ++b)
            before[a][b] = CompareLapStandings(rows[a].get(), rows[b].get());
    auto retired = [](int s) { return s >= 4 && s <= 7; };
    for (int a = 0; a < kStatuses; ++a) {
        ASSERT_FALSE(before[a][a]) << a;
        for (int b = 0; b < kStatuses; ++b) {
            if (a == b)
                continue;
            ASSERT_NE(before[a][b], before[b][a]) << a << " " << b;
            if (retired(a) != retired(b)) {
                ASSERT_EQ(before[a][b], retired(b)) << a << " " << b;
            } else {
                ASSERT_EQ(before[a][b], a < b) << a << " " << b;  // by code, or by id
            }
            for (int c = 0; c < kStatuses; ++c) {
                if (before[a][b] && before[b][c]) {
                    ASSERT_TRUE(before[a][c]) << a << " " << b << " " << c;
                }
            }
        }
    }
}

// --- A full recalculation between rebuilds ---------------------------------------------------

// The table frees its lap rows when it recalculates everything and tells the views only that rows
// changed; these views keep their rows until the next rebuild. A client opening them then gets the
// same rows, and an edit of the run's passings followed by a rebuild reads only the table's new
// lap rows (under AddressSanitizer: no freed lap row is read).
TEST_F(LapListsTest, ViewsKeepTheirRowsOverAFullRecalculation)
{
    const std::vector<std::pair<const char*, CParameters>> opened = {
        {"lgView_Lapchart", RunParams()},
        {"lgView_Lapchart", RunParams({{"SpecialLapchart", "1"}})},
        {"lgView_LapTimes", RunParams({{"AddCompetitorInfo", "1"}})},
        {"lgView_LapsOfComp", RunParams()},
        {"lgView_LapsOfCompEx", RunParams()},
        {"lgView_ResultsOfLap", RunParams({{"LeadLap", "3"}})},
    };
    Clear();
    std::vector<std::unique_ptr<SViewCopy>> copies;
    for (size_t i = 0; i < opened.size(); ++i) {
        copies.push_back(std::make_unique<SViewCopy>());
        copies.back()->key = static_cast<uint32_t>(i + 1);
        Deliver(FromClient(kClientA, kViewLayout, ViewKey(opened[i].first, copies.back()->key, opened[i].second)));
    }
    Load(m_race);
    auto follow = [&](const SClientAddress& client, std::vector<std::unique_ptr<SViewCopy>>& views) {
        for (CMessage* m : SentTo(client)) {
            if (m->GetType() < kViewLayout || m->GetType() > kViewRowsRemoved)
                continue;
            uint32_t key = 0;
            m->Rewind();
            m->Read(key);
            m->Rewind();
            ASSERT_TRUE(key >= 1 && key <= views.size()) << key;
            SViewCopy& view = *views[key - 1];
            if (m->GetType() == kViewLayout)
                view.types = LayoutTypes(*m);
            else
                ExpectRowsWalkLayout(*m, view.types);
            EXPECT_TRUE(view.copy.Apply(*m));
        }
        Clear();
    };
    follow(kClientA, copies);
    const CBasePassing late = At(7, 220);
    Add({late});
    Deliver(FromClient(kClientA, 0x8028));
    for (int i = 0; i < 3; ++i)
        Step();
    ASSERT_FALSE(m_table->IsRecalculationScheduled());
    follow(kClientA, copies);

    // Client B opens the same views: the rows of before the recalculation.
    Subscribe(kClientB, 1);
    std::vector<std::unique_ptr<SViewCopy>> seen;
    for (size_t i = 0; i < opened.size(); ++i) {
        seen.push_back(std::make_unique<SViewCopy>());
        seen.back()->key = static_cast<uint32_t>(i + 1);
        Deliver(FromClient(kClientB, kViewLayout, ViewKey(opened[i].first, seen.back()->key, opened[i].second)));
    }
    EXPECT_EQ(Generator().GetViews().size(), opened.size()) << "the views are shared";
    follow(kClientB, seen);
    for (size_t i = 0; i < opened.size(); ++i) {
        SCOPED_TRACE(opened[i].first);
        EXPECT_GT(copies[i]->Rows(), 0);
        EXPECT_EQ(seen[i]->copy.RowIds(), copies[i]->copy.RowIds());
        for (uint32_t id : copies[i]->copy.RowIds())
            EXPECT_EQ(seen[i]->copy.RowTexts(id), copies[i]->copy.RowTexts(id)) << id;
    }

    // 12's pit lap is deleted, the table recalculates and then rebuilds: every view is remade.
    CBasePassing deleted = m_race[8 + 4];
    ASSERT_EQ(deleted.m_id, m_twelve[4]);
    deleted.m_bits |= CBasePassing::kBitDeleted;
    Deliver(FromDataManager(PASSINGS_CHANGED, PassingList({deleted})));
    for (int i = 0; i < 3; ++i)
        Step();
    Clear();
    m_table->Rebuild();
    follow(kClientB, seen);
    EXPECT_FALSE(seen[3]->Has(m_twelve[4])) << "the deleted lap leaves the lap list";
    EXPECT_TRUE(seen[3]->Has(m_twelve[5]));
    EXPECT_TRUE(seen[3]->Has(late.m_id)) << "the lap added before the recalculation comes with the rebuild";
}

// --- A lap list filled in slices --------------------------------------------------------------

// The module's own queue held by the test: the lap times fill two rows a slice, each slice behind
// whatever came meanwhile.
class SlicedLapListTest : public LapListsTest {
public:
    SlicedLapListTest()
    {
        m_manager.ThreadSendMessage = [this](CMessage* m) {
            m_posted.emplace_back(m);
            return true;
        };
    }
    // Handles what the module posted to itself, one at a time, calling between before each; how many.
    int Resume(const std::function<void()>& between = {})
    {
        int resumed = 0;
        while (!m_posted.empty()) {
            std::unique_ptr<CMessage> posted = std::move(m_posted.front());
            m_posted.pop_front();
            if (between)
                between();
            Deliver(*posted);
            ++resumed;
        }
        return resumed;
    }
    // Equal bytes, else where they part (the messages are too long to show whole).
    static ::testing::AssertionResult SameBytes(const std::string& a, const std::string& b)
    {
        if (a == b)
            return ::testing::AssertionSuccess();
        const auto parted = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
        return ::testing::AssertionFailure()
               << "lengths " << a.size() << " and " << b.size() << ", parting at " << (parted.first - a.begin());
    }
    std::vector<std::string> AllRowsBytes(const SClientAddress& client)
    {
        std::vector<std::string> bytes;
        for (CMessage* m : SentTo(client))
            if (m->GetType() == kViewAllRows)
                bytes.emplace_back(reinterpret_cast<const char*>(std::as_const(*m).GetData()), m->GetLength());
        return bytes;
    }
    void OpenFor(const SClientAddress& client, uint32_t key)
    {
        Deliver(FromClient(client, kViewLayout, ViewKey("lgView_LapTimes", key, m_parameters)));
    }
    // The same bytes as a fill in one go, made by the module without a queue of its own.
    std::string FilledInOneGo()
    {
        m_manager.ThreadSendMessage = nullptr;
        Clear();
        m_table->Rebuild();
        const std::vector<std::string> bytes = AllRowsBytes(kClientA);
        return bytes.size() == 1 ? bytes[0] : std::string();
    }

    const CParameters m_parameters = RunParams({{"AddCompetitorInfo", "1"}});
    std::deque<std::unique_ptr<CMessage>> m_posted;
};

// Clients see one 0x8024 at the end of the fill, also a client that came during the fill, with the
// laps added meanwhile to a competitor not yet filled; a fill started over ends once, in the bytes
// of a fill in one go; the rows of a competitor deleted meanwhile are left out.
TEST_F(SlicedLapListTest, ClientsGetTheWholeListOnceWhenTheLastSliceIsMade)
{
    Subscribe(kClientB, 1);
    Clear();
    OpenFor(kClientA, 1);
    LastView().SetSliceRowLimit(2);
    Load(m_race);
    ASSERT_TRUE(LastView().IsFilling());
    EXPECT_TRUE(AllRowsBytes(kClientA).empty()) << "no rows before the fill ends";
    OpenFor(kClientB, 7);
    std::vector<uint16_t> types;
    for (CMessage* m : SentTo(kClientB))
        types.push_back(m->GetType());
    EXPECT_EQ(types, (std::vector<uint16_t>{kViewLayout})) << "a client joining mid-fill waits for the rows";

    // 7 is last in the list: its lap added after the first slice is in the fill.
    const CBasePassing late = At(7, 220);
    bool added = false;
    EXPECT_GT(Resume([&] {
                  if (!std::exchange(added, true))
                      Add({late});
              }),
              3);
    EXPECT_FALSE(LastView().IsFilling());
    const std::vector<std::string> toA = AllRowsBytes(kClientA);
    const std::vector<std::string> toB = AllRowsBytes(kClientB);
    ASSERT_EQ(toA.size(), 1u);
    ASSERT_EQ(toB.size(), 1u);
    EXPECT_TRUE(SameBytes(toA[0].substr(4), toB[0].substr(4))) << "the same rows under each client's key";
    EXPECT_EQ(toB[0].substr(0, 4), std::string("\x07\0\0\0", 4));
    EXPECT_TRUE(LastView().FindRow(late.m_id) != nullptr);
    const size_t lateRows = LastView().GetRows().size();

    // A rebuild during a fill starts it over: one 0x8024 at the end, again the bytes of one go.
    m_manager.ThreadSendMessage = [this](CMessage* m) {
        m_posted.emplace_back(m);
        return true;
    };
    Clear();
    m_table->Rebuild();
    ASSERT_TRUE(LastView().IsFilling());
    bool rebuilt = false;
    Resume([&] {
        if (!std::exchange(rebuilt, true))
            m_table->Rebuild();
    });
    ASSERT_EQ(AllRowsBytes(kClientA).size(), 1u);
    const std::string restarted = AllRowsBytes(kClientA)[0];
    EXPECT_EQ(LastView().GetRows().size(), lateRows);
    EXPECT_TRUE(SameBytes(restarted, FilledInOneGo()));

    // 12 (second in the list) deleted after the first slice: its laps are left out, none read freed.
    m_manager.ThreadSendMessage = [this](CMessage* m) {
        m_posted.emplace_back(m);
        return true;
    };
    Clear();
    m_table->Rebuild();
    bool deleted = false;
    Resume([&] {
        if (!std::exchange(deleted, true))
            Deliver(FromDataManager(COMPETITOR_DELETE,
                                    [](CMessage& m) { m.Write(kOwnRun).Write(uint32_t{1}).Write(uint32_t{12}); }));
    });
    for (uint32_t id : m_twelve)
        EXPECT_EQ(LastView().FindRow(id), nullptr) << id;
    EXPECT_TRUE(LastView().FindRow(m_seven[1]) != nullptr);
}

// A client opening the filled view gets its rows written out in slices: the first client's bytes
// under its own key. A client that leaves meanwhile gets nothing; a fill started meanwhile sends
// the waiting client its rows with the others.
TEST_F(SlicedLapListTest, AClientOpeningAFilledViewGetsItsRowsInSlices)
{
    Subscribe(kClientB, 1);
    Clear();
    OpenFor(kClientA, 1);
    LastView().SetSliceRowLimit(2);
    Load(m_race);
    Resume();
    const std::vector<std::string> first = AllRowsBytes(kClientA);
    ASSERT_EQ(first.size(), 1u);

    Clear();
    OpenFor(kClientB, 7);
    EXPECT_TRUE(AllRowsBytes(kClientB).empty()) << "the rows come in slices";
    EXPECT_GT(Resume(), 3);
    std::vector<std::string> toB = AllRowsBytes(kClientB);
    ASSERT_EQ(toB.size(), 1u);
    EXPECT_TRUE(SameBytes(toB[0], std::string("\x07\0\0\0", 4) + first[0].substr(4)));
    EXPECT_TRUE(AllRowsBytes(kClientA).empty());

    // B opens again under key 8 and closes it mid-way: nothing goes to it under 8.
    Clear();
    OpenFor(kClientB, 8);
    Resume([&] {
        Deliver(
            FromClient(kClientB, kViewClosed, [](CMessage& m) { m.WriteText("lgView_LapTimes").Write(uint32_t{8}); }));
    });
    EXPECT_TRUE(AllRowsBytes(kClientB).empty());

    // B opens under key 9 and the table rebuilds meanwhile: one 0x8024 to each subscription.
    Clear();
    OpenFor(kClientB, 9);
    bool rebuilt = false;
    Resume([&] {
        if (!std::exchange(rebuilt, true))
            m_table->Rebuild();
    });
    toB = AllRowsBytes(kClientB);
    // Each subscription's rows come when they are written: in key order for the check.
    std::sort(toB.begin(), toB.end());
    ASSERT_EQ(toB.size(), 2u) << "under keys 7 and 9";
    ASSERT_EQ(AllRowsBytes(kClientA).size(), 1u);
    EXPECT_TRUE(SameBytes(toB[0], std::string("\x07\0\0\0", 4) + first[0].substr(4)));
    EXPECT_TRUE(SameBytes(toB[1], std::string("\x09\0\0\0", 4) + first[0].substr(4)));
    EXPECT_TRUE(SameBytes(AllRowsBytes(kClientA)[0], first[0]));
}

// The lap chart made in slices: the laps read a competitor at a time, then a row per lap. A
// passing edit after the first slice recalculates the table, which frees the lap rows read so
// far: the reading starts over, and the chart is the one a fill in one go makes of the edited
// race (5's second crossing, now after 12's, in both forms).
TEST_F(SlicedLapListTest, ALapChartMadeInSlicesStartsOverAfterARecalculation)
{
    for (const CParameters& parameters : {RunParams(), RunParams({{"SpecialLapchart", "1"}})}) {
        m_manager.ThreadSendMessage = [this](CMessage* m) {
            m_posted.emplace_back(m);
            return true;
        };
        Clear();
        Deliver(FromClient(kClientA, kViewLayout, ViewKey("lgView_Lapchart", 1, parameters)));
        LastView().SetSliceRowLimit(2);
        Load(m_race);
        ASSERT_TRUE(LastView().IsFilling());
        CBasePassing edited = m_race[2];
        edited.SetTime(kStart + 75 * kSecond);
        bool edits = false;
        EXPECT_GT(Resume([&] {
                      if (!std::exchange(edits, true))
                          Deliver(FromDataManager(PASSINGS_CHANGED, PassingList({edited})));
                  }),
                  3);
        const std::vector<std::string> sliced = AllRowsBytes(kClientA);
        ASSERT_EQ(sliced.size(), 1u);
        EXPECT_TRUE(SameBytes(sliced[0], FilledInOneGo()));
        Generator().DeleteAllViews();
    }
}

// Laps that come while a client that opened the filled view is still getting its rows in slices:
// the view follows them only once those rows are out, so that client gets its whole row set first
// and then the same changes as the others, and ends with their rows.
TEST_F(SlicedLapListTest, LapsFollowedWhileAClientGetsItsRowsComeAfterThem)
{
    Subscribe(kClientB, 1);
    Clear();
    OpenFor(kClientA, 1);
    LastView().SetSliceRowLimit(2);
    Load(m_race);
    Resume();
    ASSERT_EQ(AllRowsBytes(kClientA).size(), 1u);

    Clear();
    OpenFor(kClientB, 7);
    ASSERT_TRUE(AllRowsBytes(kClientB).empty()) << "the rows come in slices";
    const CBasePassing late = At(7, 220);
    Add({late});
    Step();
    bool followed = false;
    Resume([&] {
        if (!std::exchange(followed, true))
            Generator().FollowViews();
    });
    // A follow put off is done at a later timer step.
    Generator().FollowViews();
    Resume();
    std::vector<uint16_t> types;
    for (CMessage* m : SentTo(kClientB))
        if (m->GetType() > kViewLayout && m->GetType() <= kViewRowsRemoved)
            types.push_back(m->GetType());
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front(), kViewAllRows) << "the whole row set before any change";
    EXPECT_EQ(std::count(types.begin(), types.end(), kViewAllRows), 1);
    EXPECT_GT(types.size(), 1u) << "and the late lap's change after it";
    EXPECT_TRUE(LastView().FindRow(late.m_id) != nullptr);
    bool changed = false;
    for (CMessage* m : SentTo(kClientA))
        changed = changed || (m->GetType() > kViewAllRows && m->GetType() <= kViewRowsRemoved);
    EXPECT_TRUE(changed) << "the late lap reaches the client that held the rows as a change";
}

// A view closed by its last client mid-fill is gone; the resume that was on its way finds nothing.
TEST_F(SlicedLapListTest, AViewClosedMidFillIsLetBe)
{
    Clear();
    OpenFor(kClientA, 1);
    LastView().SetSliceRowLimit(2);
    Load(m_race);
    ASSERT_TRUE(LastView().IsFilling());
    Deliver(FromClient(kClientA, kViewClosed, [](CMessage& m) { m.WriteText("lgView_LapTimes").Write(uint32_t{1}); }));
    EXPECT_TRUE(Generator().GetViews().empty());
    EXPECT_EQ(Resume(), 1);
    EXPECT_TRUE(AllRowsBytes(kClientA).empty());
}

}  // namespace
}  // namespace ravelo::test
