// The practice views in process: "lgView_Practice", "lgView_PracticeTop" and
// "lgView_PracticeInfo" over the result manager's practice table, fed raw passings while no run
// is active, with the package clock and the timer steps in the test's hand.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/data/BasePassing.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/TimeTexts.h"
#include "server/results/PracticeTable.h"
#include "server/views/PracticeViews.h"
#include "tests/resultviews/ResultViewFixture.h"
#include "tests/support/ManualClock.h"

namespace ravelo::test {
namespace {

constexpr int64_t kSec = 1000000;
constexpr int64_t kDayStart = 20000LL * 86400 * kSec;
constexpr int64_t kMorning = 10 * 3600 * kSec;  // a time of day
constexpr uint32_t kStartFinish = 0x0101;
constexpr int64_t kNone = CPracticeRow::kNoTime;

std::string Time(int64_t t)
{
    char text[32] = {};
    FormatTime(text, sizeof text, t, true, 1, false);
    return text;
}
std::string Diff(int64_t d)
{
    char text[32] = {};
    FormatTimeDiff(text, sizeof text, d, false, true, 1);
    return text;
}
std::string Tx(uint32_t transponder)
{
    char text[32] = {};
    FormatTransponderNumber(text, sizeof text, transponder);
    return text;
}

class PracticeViewsTest : public ResultViewFixture {
protected:
    // The data set's active run is stopped: passings then belong to the practice table.
    PracticeViewsTest()
    {
        if (CBaseRun* active = Data().GetActiveRun()) {
            active->m_flags &= ~CBaseRun::kFlagActive;
            Data().SetActiveRun(active);
        }
    }
    CPracticeTable& Table() { return *m_manager.GetPracticeTable(); }
    // A start/finish passing at the time of day, the clock set to it.
    void Pass(uint32_t transponder, int64_t timeOfDay)
    {
        m_clock.Set(kDayStart + timeOfDay);
        CBasePassing passing;
        passing.m_transponder = transponder;
        passing.m_timelineId = kStartFinish;
        passing.m_timeOfDay = timeOfDay;
        CObjectVector<CBasePassing> list;
        list.Add(&passing);
        Table().OnPassings(&list);
    }
    std::unique_ptr<SViewCopy> OpenTop(const char* rowcount, uint32_t key = 1)
    {
        return Open("lgView_PracticeTop", rowcount != nullptr ? Params({{"rowcount", rowcount}}) : CParameters(), key);
    }

    ManualClock m_clock{kDayStart + kMorning};
};

TEST_F(PracticeViewsTest, ARowPerTransponderWithItsLapsAndThePersonalBestDifference)
{
    std::unique_ptr<SViewCopy> view = Open("lgView_Practice", CParameters());
    EXPECT_EQ(view->Rows(), 0);
    struct SLap {
        int64_t at;  // after the first passing
        std::vector<uint16_t> kinds;
        std::string last;
        int lastAttribute;
        std::string diff;
        int diffAttribute;
    };
    // Laps of 62 s (the first best), 60 s (improved by 2 s), 63 s (3 s off the best).
    const SLap laps[] = {
        {0, {kViewRowsAdded}, Time(kNone), 0, Diff(0), 0},
        {62 * kSec, {kViewRowsChanged}, Time(62 * kSec), 3, Diff(0), 0},
        {122 * kSec, {kViewRowsChanged}, Time(60 * kSec), 3, Diff(-2 * kSec), 5},
        {185 * kSec, {kViewRowsChanged}, Time(63 * kSec), 0, Diff(3 * kSec), 0},
    };
    for (const SLap& lap : laps) {
        SCOPED_TRACE(lap.at);
        Pass(20001, kMorning + lap.at);
        EXPECT_EQ(Follow(*view), lap.kinds);
        EXPECT_EQ(view->Text(20001, "lgHeader_LastTm"), lap.last);
        EXPECT_EQ(view->Attribute(20001, "lgHeader_LastTm"), lap.lastAttribute);
        EXPECT_EQ(view->Text(20001, "lgHeader_PersBestDiff"), lap.diff);
        EXPECT_EQ(view->Attribute(20001, "lgHeader_PersBestDiff"), lap.diffAttribute);
    }
    EXPECT_EQ(view->Text(20001, "lgHeader_BestTm"), Time(60 * kSec));
    EXPECT_EQ(view->Text(20001, "lgHeader_Laps"), "3");
    EXPECT_EQ(view->Text(20001, "lgHeader_TimeOfDay"), view->Text(20001, "lgHeader_LastPassingTime"));
    // No nick name: the display name is the transponder's text.
    EXPECT_EQ(view->Text(20001, "lgHeader_DisplayName"), Tx(20001));
    EXPECT_EQ(view->Text(20001, "lgHeader_Transponder"), Tx(20001));
    EXPECT_EQ(view->Text(20001, "lgHeader_NickName"), "");
    EXPECT_EQ(view->Text(20001, "lgHeader_Name"), "");

    // A view opened anew has the table's rows at once; an expired row leaves it.
    Pass(20002, kMorning + 2 * 3600 * kSec);
    Generator().DeleteAllViews();
    view = Open("lgView_Practice", CParameters());
    EXPECT_EQ(view->Rows(), 2);
    m_clock.Set(kDayStart + kMorning + 2 * 3600 * kSec + 60 * kSec);
    Table().RemoveExpiredRows();
    EXPECT_EQ(RowIds(kViewRowsRemoved), (std::vector<uint32_t>{20001}));
    EXPECT_EQ(Follow(*view), (std::vector<uint16_t>{kViewRowsRemoved}));
    EXPECT_FALSE(view->Has(20001));
    EXPECT_TRUE(view->Has(20002));
}

TEST_F(PracticeViewsTest, TheRowCountGivesTheSlots)
{
    struct SCount {
        const char* rowcount;
        int slots;
    };
    const SCount counts[] = {{nullptr, 10}, {"0", 10}, {"101", 10}, {"-5", 10}, {"100", 100}, {"3", 3}};
    uint32_t key = 0;
    for (const SCount& c : counts) {
        SCOPED_TRACE(c.rowcount != nullptr ? c.rowcount : "absent");
        std::unique_ptr<SViewCopy> view = OpenTop(c.rowcount, ++key);
        EXPECT_EQ(view->Rows(), c.slots);
        EXPECT_TRUE(view->Has(0) && view->Has(static_cast<uint32_t>(c.slots - 1)));
        EXPECT_EQ(view->copy.view.FindColumn("lgHeader_Name"), nullptr);
        EXPECT_EQ(view->Text(0, "lgHeader_Transponder"), "");
    }
}

TEST_F(PracticeViewsTest, ANewTransponderTakesTheSlotThatPassedLongestAgoAndARemovedOneFreesItsSlot)
{
    std::unique_ptr<SViewCopy> view = OpenTop(nullptr);
    // Transponders 20000 to 20009 fill the slots in order, a minute apart; 20000 passes again.
    for (uint32_t n = 0; n < 10; ++n)
        Pass(20000 + n, kMorning + n * 60 * kSec);
    Pass(20000, kMorning + 11 * 60 * kSec);
    EXPECT_EQ(RowIds(kViewRowsChanged), (std::vector<uint32_t>{0}));
    std::vector<uint16_t> kinds = Follow(*view);
    EXPECT_EQ(kinds, std::vector<uint16_t>(11, kViewRowsChanged));
    for (uint32_t n = 0; n < 10; ++n)
        EXPECT_EQ(view->Text(n, "lgHeader_Transponder"), Tx(20000 + n)) << n;
    // The 11th takes slot 1, whose transponder passed longest ago.
    Pass(20010, kMorning + 12 * 60 * kSec);
    EXPECT_EQ(RowIds(kViewRowsChanged), (std::vector<uint32_t>{1}));
    Follow(*view);
    EXPECT_EQ(view->Rows(), 10);
    EXPECT_EQ(view->Text(1, "lgHeader_Transponder"), Tx(20010));
    EXPECT_EQ(view->Text(1, "lgHeader_LastTm"), Time(kNone));
    // Everybody but 20005 passes two hours later; 20005 expires and empties slot 5.
    for (uint32_t n : {20000u, 20002u, 20003u, 20004u, 20006u, 20007u, 20008u, 20009u, 20010u})
        Pass(n, kMorning + 2 * 3600 * kSec);
    Follow(*view);
    m_clock.Advance(60 * kSec);
    Table().RemoveExpiredRows();
    EXPECT_EQ(RowIds(kViewRowsChanged), (std::vector<uint32_t>{5}));
    Follow(*view);
    for (const char* column : {"lgHeader_No", "lgHeader_DisplayName", "lgHeader_Transponder", "lgHeader_Laps"})
        EXPECT_EQ(view->Text(5, column), "") << column;
    EXPECT_EQ(view->Text(5, "lgHeader_BestTm"), Time(kNone));
    // The free slot is the first choice, though others passed earlier.
    Pass(20011, kMorning + 2 * 3600 * kSec + 70 * kSec);
    EXPECT_EQ(RowIds(kViewRowsChanged), (std::vector<uint32_t>{5}));
    Follow(*view);
    EXPECT_EQ(view->Text(5, "lgHeader_Transponder"), Tx(20011));
}

// A top view opened mid-practice shows the transponders that passed last, in the order of their
// last passings, and goes on from there: 12 transponders a minute apart, 20003 again last; three
// slots hold 20010, 20011 and 20003, and the next transponder takes 20010's.
TEST_F(PracticeViewsTest, ATopViewOpenedMidPracticeShowsWhoPassedLast)
{
    for (uint32_t n = 0; n < 12; ++n)
        Pass(20000 + n, kMorning + n * 60 * kSec);
    Pass(20003, kMorning + 13 * 60 * kSec);
    std::unique_ptr<SViewCopy> view = OpenTop("3");
    ASSERT_EQ(view->Rows(), 3);
    EXPECT_EQ(view->Text(0, "lgHeader_Transponder"), Tx(20010));
    EXPECT_EQ(view->Text(1, "lgHeader_Transponder"), Tx(20011));
    EXPECT_EQ(view->Text(2, "lgHeader_Transponder"), Tx(20003));
    EXPECT_EQ(view->Text(2, "lgHeader_Laps"), "1");
    Clear();
    Pass(20003, kMorning + 14 * 60 * kSec);
    EXPECT_EQ(RowIds(kViewRowsChanged), (std::vector<uint32_t>{2})) << "a shown transponder keeps its slot";
    Follow(*view);
    Pass(20012, kMorning + 15 * 60 * kSec);
    EXPECT_EQ(RowIds(kViewRowsChanged), (std::vector<uint32_t>{0}));
    Follow(*view);
    EXPECT_EQ(view->Text(0, "lgHeader_Transponder"), Tx(20012));
    EXPECT_EQ(view->Text(2, "lgHeader_Laps"), "2");
}

TEST_F(PracticeViewsTest, TheInfoClockGoesOutOnceASecondAndWithEveryTableUpdate)
{
    std::unique_ptr<SViewCopy> view = Open("lgView_PracticeInfo", CParameters());
    ASSERT_EQ(view->Rows(), 1);
    CTimerSubject& timer = Data();
    // Timer steps of 200 ms: the whole second changes on the third, eighth and thirteenth.
    m_clock.Set(kDayStart + kMorning + 500000);
    timer.Notify();
    Follow(*view);
    int sent = 0;
    for (int step = 0; step < 15; ++step) {
        m_clock.Advance(200000);
        timer.Notify();
        sent += static_cast<int>(Follow(*view).size());
    }
    EXPECT_EQ(sent, 3);
    EXPECT_EQ(view->Text(0, "lgHeader_BestLapBy"), "");
    Pass(20001, kMorning + 10 * kSec);
    Pass(20001, kMorning + 71 * kSec);
    EXPECT_EQ(Follow(*view), (std::vector<uint16_t>{kViewRowsChanged, kViewRowsChanged}));
    EXPECT_EQ(view->Text(0, "lgHeader_BestTm"), Time(61 * kSec));
    EXPECT_EQ(view->Text(0, "lgHeader_BestLapBy"), Tx(20001));
    EXPECT_EQ(view->Text(0, "lgHeader_LastPassingTime"), Time(kMorning + 71 * kSec));
}

}  // namespace
}  // namespace ravelo::test
