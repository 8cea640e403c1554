// The views of a run's history on a live run: the lap chart in both forms, the lap lists with the
// competitor filter, pit laps and driver blocks, and the standing at a leader's lap with its
// order, gaps and class filter. Each rebuilds only when the table reports all rows rebuilt; a full
// recalculation in between leaves their rows as they were.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/data/DataLanguageTexts.h"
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

}  // namespace
}  // namespace ravelo::test
