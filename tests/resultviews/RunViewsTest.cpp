// The run info, at-the-line and unrelated-transponders views of one run, opened by client A on
// the result manager: a race on the result-row circuit (lap, three sectors, two pit sections),
// its passings fed as the data manager sends them, every message checked against the layout.

#include <gtest/gtest.h>

#include <cstdio>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseTxTranslation.h"
#include "framework/data/DataLanguageTexts.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/views/TTColumn.h"
#include "server/results/ResultTable.h"
#include "server/views/AtTheLineView.h"
#include "server/views/RunInfoView.h"
#include "tests/resultviews/ResultViewFixture.h"
#include "tests/support/ManualClock.h"

namespace ravelo::test {
namespace {

constexpr uint32_t kNobody = CResultTable::kNoCompetitor;
constexpr uint32_t kPitBit = 8;  // calculated bit of a passing in the pit lane
constexpr uint32_t kRunFlags = CBaseRun::kDefaultFlags | CBaseRun::kFlagActive | CBaseRun::kFlagHasResults;

class RunViewsTest : public ResultRunFixture {
public:
    RunViewsTest() { RunSettings(CBaseRun::kTypeRace, kRunFlags); }

    // Entrants 1 to n with the abbreviations "AAA", "BBB", ...; hidden ones as given.
    void Entrants(int n, const std::vector<uint32_t>& hidden = {})
    {
        std::vector<SEntrant> entrants;
        for (int i = 1; i <= n; ++i) {
            const uint32_t id = static_cast<uint32_t>(i);
            entrants.push_back({id, std::to_string(i), i % 2 == 0 ? "Even" : "Odd",
                                std::find(hidden.begin(), hidden.end(), id) != hidden.end()});
        }
        ResultRunFixture::Entrants(entrants);
        for (CBaseCompetitor& c : competitors[kOwnRun])
            c.m_tla = std::string(3, static_cast<char>('A' + c.m_id - 1));
    }
    // A passing of a transponder that belongs to no competitor of the run.
    CBasePassing Unrelated(uint32_t transponder, uint32_t timeline, int64_t timeOfDay)
    {
        CBasePassing p = Make(kNobody, timeline, timeOfDay);
        p.m_transponder = transponder;
        return p;
    }
    // One lap of the competitor up to the second split, starting at t.
    std::vector<CBasePassing> Splits(uint32_t competitor, int64_t t, int64_t split)
    {
        return {Make(competitor, kSF, t), Make(competitor, kI1, t + split), Make(competitor, kI2, t + 2 * split)};
    }
    std::unique_ptr<SViewCopy> OpenOnRun(const std::string& name, const std::vector<CBasePassing>& passings)
    {
        return OpenRun(name, RunParams(), passings);
    }
    void TimerTick() { dynamic_cast<CTimerObserver&>(LastView()).Update(static_cast<CTimerSubject*>(&Data())); }
};

// --- Run info ----------------------------------------------------------------------------

TEST_F(RunViewsTest, RunInfoLayoutHasTwoColumnsPerSectionAndTheBestPossibleLapLast)
{
    Entrants(1);
    auto view = OpenOnRun("lgView_RunInfo", {});
    const CTTView& layout = view->copy.view;
    const int sections = m_table->GetRunTrack()->m_sections.GetCount();
    ASSERT_EQ(sections, 6);
    ASSERT_EQ(layout.GetColumnCount(), 51 + 2 * sections + 1);
    const CTTColumn* first = layout.GetColumn(51);
    EXPECT_EQ(first->GetKey(), "lgHeader_Section1BestTLA");
    EXPECT_EQ(first->GetCaption(), "LP " + TranslateDataText("lgLabel_Best"));
    EXPECT_EQ(layout.GetColumn(52)->GetKey(), "lgHeader_Section1BestTime");
    EXPECT_EQ(layout.GetColumn(52)->GetCaption(), "LP " + TranslateDataText("lgHeader_Tm"));
    EXPECT_EQ(layout.GetColumn(62)->GetKey(), "lgHeader_Section6BestTime");
    const CTTColumn* last = layout.GetColumn(layout.GetColumnCount() - 1);
    EXPECT_EQ(last->GetKey(), "lgHeader_BestPossibleLaptime");
    EXPECT_EQ(layout.GetColumnGroup(last->GetGroup())->GetKey(), "lgLabel_Laptime_Columns");
    EXPECT_EQ(view->Rows(), 1);
}

TEST_F(RunViewsTest, RunInfoLeaderCellsOnlyOnceTheRunHasResults)
{
    struct {
        uint32_t flags;
        const char* classFilter;
        const char* leaderNumber;
        const char* laps;
        const char* margin;
        const char* bestLapBy;
    } const cases[] = {
        {kRunFlags & ~CBaseRun::kFlagHasResults, "", "", "0", "", "1"},
        {kRunFlags, "", "1", "2", "2 Laps", "1"},
        // The class's own leader, who has no best lap yet, whoever holds the run's.
        {kRunFlags, "Even", "2", "0", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + " " + c.classFilter);
        Entrants(2);
        m_table->m_flags = c.flags;
        CParameters parameters = RunParams();
        if (*c.classFilter != '\0')
            parameters.SetString("ClassFilter", c.classFilter);
        auto view = OpenRun("lgView_RunInfo", parameters,
                            {Flag(kStart, 1), Make(1, kSF, kStart + kSecond), Make(2, kSF, kStart + 2 * kSecond),
                             Make(1, kSF, kStart + 61 * kSecond), Make(1, kSF, kStart + 121 * kSecond)});
        EXPECT_EQ(view->Text(0, "lgHeader_LeaderNo"), c.leaderNumber);
        EXPECT_EQ(view->Text(0, "lgHeader_Laps"), c.laps);
        EXPECT_EQ(view->Text(0, "lgLabel_Margin_of_Victory"), c.margin);
        // The best lap and the run's own cells do not wait for results.
        EXPECT_EQ(view->Text(0, "lgHeader_BestLapBy").substr(0, 1), c.bestLapBy);
        EXPECT_EQ(view->Text(0, "lgHeader_RunType"), "R");
        Generator().DeleteAllViews();
    }
}

TEST_F(RunViewsTest, RunInfoFlagTimesCountsAndCompetitorStates)
{
    Entrants(4, {4});
    m_clock.Set(kStart + 100 * kSecond);
    auto view = OpenOnRun("lgView_RunInfo",
                          {Flag(kStart, 1), Make(1, kSF, kStart + 10 * kSecond), Make(2, kSF, kStart + 11 * kSecond),
                           Make(4, kSF, kStart + 12 * kSecond), Flag(kStart + 40 * kSecond, 2),
                           Make(2, kPitIn, kStart + 60 * kSecond), Make(1, kSF, kStart + 70 * kSecond)});
    struct {
        const char* column;
        const char* text;
    } const cells[] = {
        {"lgHeader_Flag", "2"},        {"lgHeader_FlagSpecial", "0"},   {"lgHeader_FlagCount", "2"},
        {"lgHeader_YellowCount", "1"}, {"lgHeader_GreenTime", "40.0"},  {"lgHeader_YellowTime", "1:00.0"},
        {"lgHeader_RedTime", "0.0"},   {"lgHeader_OnTrack", "1"},       {"lgHeader_InPits", "1"},
        {"lgHeader_Stopped", "1"},     {"lgLabel_No_Competitors", "4"},
    };
    for (const auto& c : cells)
        EXPECT_EQ(view->Text(0, c.column), c.text) << c.column;
}

TEST_F(RunViewsTest, RunInfoSectionBestsAndTheBestPossibleLap)
{
    struct {
        const char* name;
        bool fullLap;
        const char* lapHolder;  // of the whole-lap section, the first of the track
        const char* possible;
    } const cases[] = {
        // No whole lap yet: the first section has no best, so no sum whatever follows.
        {"splits and pit only", false, "", ""},
        {"every section", true, "AAA", "2:50.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Entrants(1);
        std::vector<CBasePassing> passings = {Flag(kStart, 1)};
        for (const CBasePassing& p : Splits(1, kStart + 10 * kSecond, 20 * kSecond))
            passings.push_back(p);
        const int64_t t = kStart + 70 * kSecond;
        if (c.fullLap)
            passings.push_back(Make(1, kSF, t));
        passings.push_back(Make(1, kPitIn, t + 10 * kSecond));
        passings.push_back(Make(1, kPitLane, t + 20 * kSecond));
        passings.push_back(Make(1, kPitOut, t + 40 * kSecond));
        auto view = OpenOnRun("lgView_RunInfo", passings);
        EXPECT_EQ(view->Text(0, "lgHeader_Section1BestTLA"), c.lapHolder);
        EXPECT_EQ(view->Text(0, "lgHeader_Section2BestTLA"), "AAA");
        EXPECT_EQ(view->Text(0, "lgHeader_Section2BestTime"), "20.0");
        EXPECT_EQ(view->Text(0, "lgHeader_Section5BestTime"), "30.0");
        EXPECT_EQ(view->Text(0, "lgHeader_BestPossibleLaptime"), c.possible);
        Generator().DeleteAllViews();
    }
}

TEST_F(RunViewsTest, RunInfoSendsAtOnceOnlyForTheLeaderOrBestLapAndElseOnTheNextSecond)
{
    Entrants(3);
    m_clock.Set(kStart + 200 * kSecond);
    auto view = OpenOnRun("lgView_RunInfo",
                          {Flag(kStart, 1), Make(1, kSF, kStart + kSecond), Make(3, kSF, kStart + 3 * kSecond),
                           Make(2, kSF, kStart + 50 * kSecond), Make(1, kSF, kStart + 61 * kSecond)});
    TimerTick();
    Follow(*view);
    struct {
        const char* name;
        uint32_t competitor;
        int64_t time;
        std::vector<uint16_t> sent;
    } const steps[] = {
        {"third place laps slower", 3, kStart + 93 * kSecond, {}},
        {"last place sets the best lap", 2, kStart + 100 * kSecond, {kViewRowsChanged}},
    };
    for (const auto& s : steps) {
        Add({Make(s.competitor, kSF, s.time)});
        EXPECT_EQ(Follow(*view), s.sent) << s.name;
    }
    // The same second sends nothing; the next one refreshes the clocks.
    TimerTick();
    EXPECT_EQ(Follow(*view), std::vector<uint16_t>{}) << "same second";
    m_clock.Advance(kSecond);
    TimerTick();
    EXPECT_EQ(Follow(*view), (std::vector<uint16_t>{kViewRowsChanged})) << "next second";
    EXPECT_EQ(view->Text(0, "lgHeader_BestLapBy").substr(0, 4), "2 - ");
}

// --- At the line -------------------------------------------------------------------------

TEST_F(RunViewsTest, AtTheLineKeepsTheLastThirtyCrossings)
{
    Entrants(1);
    m_clock.Set(kStart + 3000 * kSecond);
    // Ids: the green flag 1, crossing k has id k + 1.
    std::vector<CBasePassing> passings = {Flag(kStart, 1)};
    for (int k = 1; k <= 40; ++k)
        passings.push_back(Make(1, kSF, kStart + k * 60 * kSecond));
    auto view = OpenOnRun("lgView_AtTheLine", passings);
    ASSERT_EQ(view->Rows(), 30);
    EXPECT_TRUE(view->Has(12));
    EXPECT_FALSE(view->Has(11));
    EXPECT_TRUE(view->Has(41));
    EXPECT_EQ(view->Text(12, "lgHeader_PreviousGap"), "") << "the first row has no crossing before it";
    EXPECT_EQ(view->Text(13, "lgHeader_PreviousGap"), "60.0");
    EXPECT_EQ(view->Text(41, "lgHeader_Laps"), "39");

    Add({Make(1, kSF, kStart + 2461 * kSecond), Make(1, kSF, kStart + 2462 * kSecond),
         Make(1, kSF, kStart + 2464 * kSecond)});
    EXPECT_EQ(RowIds(kViewRowsRemoved), (std::vector<uint32_t>{12, 13, 14}));
    EXPECT_EQ(RowIds(kViewRowsAdded), (std::vector<uint32_t>{42, 43, 44}));
    EXPECT_EQ(Follow(*view), (std::vector<uint16_t>{kViewRowsRemoved, kViewRowsAdded}));
    EXPECT_EQ(view->Rows(), 30);
    // Each gap is measured from the crossing shown just before it.
    EXPECT_EQ(view->Text(42, "lgHeader_PreviousGap"), "61.0");
    EXPECT_EQ(view->Text(44, "lgHeader_PreviousGap"), "2.0");
    // A late crossing: its gap keeps the minus sign.
    Add({Make(1, kSF, kStart + 2461 * kSecond + kSecond / 2)});
    Follow(*view);
    EXPECT_EQ(view->Text(45, "lgHeader_PreviousGap"), "-2.5");
}

// One batch of many crossings: rows only for the last thirty, removals only of rows sent before.
TEST_F(RunViewsTest, AtTheLineTakesALargeBatchAsItsLastThirtyCrossings)
{
    Entrants(1);
    m_clock.Set(kStart + 30000 * kSecond);
    std::vector<CBasePassing> passings = {Flag(kStart, 1)};
    for (int k = 1; k <= 40; ++k)
        passings.push_back(Make(1, kSF, kStart + k * 60 * kSecond));
    auto view = OpenOnRun("lgView_AtTheLine", passings);
    std::vector<uint32_t> held;
    for (const CTTViewRow* row : view->copy.view.GetOrderedRows())
        held.push_back(row->GetId());
    ASSERT_EQ(held.size(), 30u);
    // Ids 42 on, a crossing every second after the last one at 2400 s.
    constexpr int kBatch = 5000;
    std::vector<CBasePassing> batch;
    for (int k = 1; k <= kBatch; ++k)
        batch.push_back(Make(1, kSF, kStart + (2400 + k) * kSecond));
    Clear();
    Add(batch);
    std::vector<uint32_t> added = RowIds(kViewRowsAdded);
    std::vector<uint32_t> removed = RowIds(kViewRowsRemoved);
    size_t batchBytes = 0;
    for (CMessage* m : SentTo(kClientA))
        if (m->GetType() >= kViewAllRows && m->GetType() <= kViewRowsRemoved)
            batchBytes += m->GetLength();
    std::sort(removed.begin(), removed.end());
    std::sort(held.begin(), held.end());
    EXPECT_EQ(removed, held);
    ASSERT_EQ(added.size(), 30u);
    EXPECT_EQ(added.front(), 42u + kBatch - 30);
    Follow(*view);
    EXPECT_EQ(view->Rows(), 30);
    EXPECT_EQ(view->Text(added.front(), "lgHeader_PreviousGap"), "1.0") << "from the crossing before, not shown";
    // The plain case: the whole row set as a console opening the view gets it.
    Clear();
    Deliver(FromClient(kClientB, kViewLayout, ViewKey("lgView_AtTheLine", 1, RunParams())));
    size_t wholeBytes = 0;
    for (CMessage* m : SentTo(kClientB))
        if (m->GetType() == kViewAllRows)
            wholeBytes = m->GetLength();
    std::printf("a batch of %d crossings sent %zu bytes, %.2f times the whole view's %zu\n", kBatch, batchBytes,
                static_cast<double>(batchBytes) / static_cast<double>(wholeBytes), wholeBytes);
}

TEST_F(RunViewsTest, AtTheLineShowsTheFinishFlagAndPitLapsButNoHiddenOrUncountedCrossing)
{
    Entrants(2, {2});
    m_clock.Set(kStart + 1000 * kSecond);
    // Ids: 1 green, 2 and 3 laps of 1, 4 hidden, 5 pit lap of 1, 6 uncounted, 7 finish.
    std::vector<CBasePassing> passings = {Flag(kStart, 1),
                                          Make(1, kSF, kStart + 10 * kSecond),
                                          Make(1, kSF, kStart + 70 * kSecond),
                                          Make(2, kSF, kStart + 75 * kSecond),
                                          Make(1, kSF, kStart + 140 * kSecond, 0, kPitBit),
                                          Make(1, kSF, kStart + 145 * kSecond)};
    passings.back().m_bits = CBasePassing::kBitDeleted;
    passings.push_back(Flag(kStart + 150 * kSecond, 1, 2));
    auto view = OpenOnRun("lgView_AtTheLine", passings);
    struct {
        uint32_t row;
        const char* column;
        std::string text;
    } const cells[] = {
        {5, "lgHeader_PreviousGap", TranslateDataText("lgLabel_Pit")},
        {5, "lgHeader_Laps", "2"},
        {3, "lgHeader_PreviousGap", "60.0"},
        {7, "lgHeader_LastTm", "FLAG"},
        {7, "lgHeader_No", ""},
        {3, "lgHeader_No", "1"},
        {7, "lgHeader_Laps", ""},
        {7, "lgHeader_Pos", ""},
        {7, "lgHeader_TotalTm", "2:30.0"},
        {7, "lgHeader_PreviousGap", ""},
    };
    for (const auto& c : cells)
        EXPECT_EQ(view->Text(c.row, c.column), c.text) << c.row << " " << c.column;
    EXPECT_FALSE(view->Has(4)) << "hidden competitor";
    EXPECT_FALSE(view->Has(6)) << "uncounted passing";
    EXPECT_FALSE(view->Has(1)) << "green flag";
}

TEST_F(RunViewsTest, AtTheLineMarksTheFastestLapsButNoCrossingWithoutALapTime)
{
    Entrants(2);
    m_clock.Set(kStart + 1000 * kSecond);
    // Ids: 1 green, 2 and 3 first crossings, 4 and 5 laps of 60 and 70 s; then 6 the first
    // crossing of a newcomer, 7 a slower lap of 1.
    auto view = OpenOnRun("lgView_AtTheLine",
                          {Flag(kStart, 1), Make(1, kSF, kStart + 10 * kSecond), Make(2, kSF, kStart + 11 * kSecond),
                           Make(1, kSF, kStart + 70 * kSecond), Make(2, kSF, kStart + 81 * kSecond)});
    // A first crossing of someone without a best lap yet: no lap time, so no best.
    Entrants(3);
    SendCompetitors(COMPETITOR_ADD, kOwnRun, {*HeldEntrant(3)});
    Add({Make(3, kSF, kStart + 85 * kSecond), Make(1, kSF, kStart + 150 * kSecond)});
    Follow(*view);
    struct {
        uint32_t row;
        int attribute;
    } const cases[] = {
        {2, 0},  // no lap time
        {4, 4},  // the run's best lap
        {5, 3},  // a personal best
        {6, 0},  // the newcomer's first crossing
        {7, 0},  // slower than the personal best
    };
    for (const auto& c : cases)
        EXPECT_EQ(view->Attribute(c.row, "lgHeader_LastTm"), c.attribute) << c.row;
}

TEST_F(RunViewsTest, AtTheLineGapsOutliveTheLapRowsOfADeletedCompetitor)
{
    Entrants(2);
    m_clock.Set(kStart + 1000 * kSecond);
    // Ids: 1 green, 2 a crossing of 1, 3 the last crossing, by 2.
    auto view = OpenOnRun("lgView_AtTheLine",
                          {Flag(kStart, 1), Make(1, kSF, kStart + 10 * kSecond), Make(2, kSF, kStart + 20 * kSecond)});
    // Competitor 2's lap rows go with it; its row stays until the lap list is rebuilt.
    DeleteCompetitors(kOwnRun, {2});
    ASSERT_EQ(m_table->GetRow(2), nullptr);
    Add({Make(1, kSF, kStart + 70 * kSecond)});
    EXPECT_EQ(Follow(*view), std::vector<uint16_t>{kViewRowsAdded});
    EXPECT_TRUE(view->Has(3));
    EXPECT_EQ(view->Text(4, "lgHeader_PreviousGap"), "50.0");
}

// --- Unrelated transponders ------------------------------------------------------------

TEST_F(RunViewsTest, UnrelatedTransponderRowsByNumberWithTheirTextsAndTimelines)
{
    Entrants(1);
    CBaseTxTranslation spare;
    spare.m_id = 1001;
    spare.m_text = "Spare car";
    AddObject(TXTRANSLATION_ADD, spare);
    CBaseTxTranslation tooLong;
    tooLong.m_id = 58;
    tooLong.m_text = "Sixteen chars!!!";
    AddObject(TXTRANSLATION_ADD, tooLong);
    auto view =
        OpenOnRun("lgView_UnrelatedTx",
                  {Flag(kStart, 1), Unrelated(1001, kSF, kStart + kSecond), Unrelated(57, kI1, kStart + 2 * kSecond),
                   Unrelated(58, 0x777, kStart + 3 * kSecond), Unrelated(1001, kSF, kStart + 4 * kSecond)});
    std::vector<uint32_t> order;
    for (const CTTViewRow* row : view->copy.view.GetOrderedRows())
        order.push_back(row->GetId());
    EXPECT_EQ(order, (std::vector<uint32_t>{57, 58, 1001}));
    char number[16] = {};
    FormatTransponderNumber(number, sizeof number, 57);
    struct {
        uint32_t row;
        const char* column;
        std::string text;
    } const cells[] = {
        {1001, "lgHeader_Car_Transponders", "Spare car"},
        {1001, "lgHeader_Passing_Count", "2"},
        {1001, "lgHeader_Timeline", "Start/Finish"},
        {57, "lgHeader_Car_Transponders", number},
        {57, "lgHeader_Timeline", "Split 1"},
        {58, "lgHeader_Car_Transponders", ""},
        {58, "lgHeader_Timeline", "??"},
    };
    for (const auto& c : cells)
        EXPECT_EQ(view->Text(c.row, c.column), c.text) << c.row << " " << c.column;
}

TEST_F(RunViewsTest, UnrelatedTransponderUpdatesAndRebuilds)
{
    Entrants(1);
    const std::vector<CBasePassing> first = {Flag(kStart, 1), Unrelated(57, kSF, kStart + kSecond),
                                             Unrelated(1001, kSF, kStart + 2 * kSecond)};
    // Another view builds the table, so this one makes its rows when it is opened.
    OpenOnRun("lgView_RunInfo", first);
    auto view = Open("lgView_UnrelatedTx", RunParams(), 2);
    ASSERT_EQ(view->Rows(), 2);
    Deliver(FromClient(kClientA, kViewClosed, [](CMessage& m) { m.WriteText("lgView_RunInfo").Write(uint32_t{1}); }));
    Clear();

    // The first rebuild's complete set carries every row, also those that keep their number.
    m_table->RecalculateAll(true);
    EXPECT_EQ(Follow(*view), std::vector<uint16_t>{kViewAllRows});
    EXPECT_EQ(view->Rows(), 2);

    // A passing of a listed transponder sends every listed one as changed, a new one as added.
    Add({Unrelated(1001, kI1, kStart + 3 * kSecond), Unrelated(99, kSF, kStart + 4 * kSecond)});
    EXPECT_EQ(RowIds(kViewRowsAdded), std::vector<uint32_t>{99});
    EXPECT_EQ(RowIds(kViewRowsChanged), (std::vector<uint32_t>{57, 1001}));
    EXPECT_EQ(Follow(*view), (std::vector<uint16_t>{kViewRowsAdded, kViewRowsChanged}));
    EXPECT_EQ(view->Text(1001, "lgHeader_Timeline"), "Split 1");
    EXPECT_EQ(view->Rows(), 3);

    // After a recalculation in which 57 belongs to competitor 1 it leaves; the others are changed.
    CBasePassing taken = first[1];
    taken.m_competitorId = 1;
    Deliver(FromDataManager(PASSINGS_CHANGED, PassingList({taken})));
    EXPECT_EQ(RowIds(kViewRowsRemoved), std::vector<uint32_t>{57});
    EXPECT_EQ(RowIds(kViewRowsChanged), (std::vector<uint32_t>{99, 1001}));
    EXPECT_EQ(Follow(*view), (std::vector<uint16_t>{kViewRowsRemoved, kViewRowsChanged}));
    EXPECT_FALSE(view->Has(57));
    EXPECT_EQ(view->Rows(), 2);
}

}  // namespace
}  // namespace ravelo::test
