// The views of a run's history on a live run: the lap chart in both forms, the lap lists with the
// competitor filter, pit laps and driver blocks, and the standing at a leader's lap with its
// order, gaps and class filter. Each rebuilds only when the table reports all rows rebuilt; a full
// recalculation in between leaves their rows as they were.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/data/DataLanguageTexts.h"
#include "framework/kernel/TextConversion.h"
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
        if (!c.ids.empty())
            EXPECT_EQ(view->copy.RowTexts(0), (Texts{"", "0", "12", "5"}));
        Generator().DeleteAllViews();
    }
}

// --- Lap lists ------------------------------------------------------------------------------

// 5 leads with laps of 61 s; 12, driven by Ann, Bob and Ann again, is second with the run's best
// lap (its third, 60 s) and a pit lap (its fourth); 7 is third with laps of 68 and 70 s.
class LapListsTest : public RunHistoryViewsTest {
public:
    LapListsTest()
    {
        Entrants({{5, "5"}, {7, "7"}, {12, "12", "", false, 0, {"Ann", "Bob"}}});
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
        if (const CTTViewRow* row = view->copy.view.FindRow(id))
            EXPECT_EQ(row->GetGroup(), 3u) << id;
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

}  // namespace
}  // namespace ravelo::test
