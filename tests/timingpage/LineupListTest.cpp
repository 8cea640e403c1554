// The line-up list on a result-manager client fed module 5's lap rows and results of a lap: the
// race-results line-up with laps down, the track order at a lap (flags that do not count left
// out), the present track positions read round from the leader, dragging and "Set to Back".

#include <gtest/gtest.h>

#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "Libraries/TimingPage/LineupListCtrl.h"
#include "framework/data/BaseCompetitorContainer.h"
#include "framework/views/RMLapView.h"
#include "framework/views/TTView.h"
#include "tests/timingpage/OperatorDialogFixture.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {
namespace {

constexpr uint32_t kRed = 4u << 16;
constexpr uint32_t kNotCountingYellow = 3u << 16;

const CViewWriter& ResultsOfLap()
{
    static const CViewWriter writer({{"lgHeader_Pos", kCellInteger}, {"lgHeader_Laps", kCellInteger}});
    return writer;
}

// Keeps the run's lap view open, as the passing list does in the console.
class CHolder : public CRMLapViewObserver {
public:
    void OnLapViewLoaded(CRMLapView&) override {}
    void OnRowsAdded(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    void OnRowsChanged(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    void OnRowsRemoved(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    void OnLapViewCleared(CRMLapView&) override {}
};

class LineupListTest : public OperatorDialogFixture {
protected:
    void SetUp() override
    {
        OperatorDialogFixture::SetUp();
        m_list.Init(&Comm());
        m_list.resize(480, 200);
        m_holder.AttachLapView(Comm().GetLapView(kRun));
        OperatorDialogFixture::Competitors(
            {{1, "1", "A"}, {2, "2", "A"}, {3, "3", "A"}, {4, "4", "A"}, {5, "5", "A"}, {6, "6", "A", true}});
    }
    void TearDown() override
    {
        m_list.Reset();
        m_holder.DetachLapView(Comm().GetLapView(kRun));
        OperatorDialogFixture::TearDown();
    }
    // One crossing: competitor, lead lap, his laps, seconds, flag bits.
    static std::pair<uint32_t, SRMLapRowFields> Crossing(uint32_t key, uint32_t competitor, uint16_t lead,
                                                         uint16_t laps, int64_t seconds, uint32_t flags = 0)
    {
        SRMLapRowFields f;
        f.m_competitorId = competitor;
        f.m_lead = lead;
        f.m_lapCount = laps;
        f.m_flags = flags;
        f.m_passingTime = seconds * kOneSecond;
        return {key, f};
    }
    std::vector<std::string> Column(int column) const
    {
        std::vector<std::string> out;
        for (int i = 0; i < static_cast<int>(m_list.GetEntries().size()); ++i)
            out.push_back(m_list.CellText(i, column));
        return out;
    }
    void WaitBuilt()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_list.IsBuilt(); }, 2000));
    }

    CLineupListCtrl m_list;
    CHolder m_holder;
};

// The results of the lap: by position, a lapped competitor with "Diff" -1 on grey, the leaders on
// white; a competitor out of the race (status above 1) gets no entry.
TEST_F(LineupListTest, RaceResultsWithALappedCompetitor)
{
    Run().GetCompetitorContainer()->GetCompetitor(5)->m_status = 4;
    m_list.StartRaceResult(&Run(), 6);
    ASSERT_NE(m_list.GetResultsView(), nullptr);
    ResultsOfLap().ApplyLayout(*m_list.GetResultsView());
    ResultsOfLap().ApplyWhole(*m_list.GetResultsView(), {},
                              {{3, 0, {"3", "5"}}, {1, 0, {"1", "6"}}, {2, 0, {"2", "6"}}, {5, 0, {"4", "4"}}});
    ASSERT_TRUE(m_list.IsBuilt());
    EXPECT_EQ(Column(1), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Column(5), (std::vector<std::string>{"0", "0", "-1"}));
    EXPECT_EQ(m_list.CellBackground(0, 4), 0xFFFFFFu);
    EXPECT_EQ(m_list.CellBackground(2, 4), 0xC0C0C0u);
    EXPECT_EQ(Column(3), (std::vector<std::string>{"--", "--", "--"}));
    m_list.show();
    SaveScreenshot(m_list, "lineup_list_results");
}

// The track order at lap 6: those whose last crossing up to lap 6 was in lead lap 6 first, in
// crossing order, then the others in crossing order; crossings under red or not-counting yellow,
// later lead laps, hidden competitors and deleted rows are left out.
TEST_F(LineupListTest, TrackOrderAtTheLap)
{
    Rows(RM_LAPVIEW_ALL_ROWS, {
                                  Crossing(1, 2, 5, 5, 100),
                                  Crossing(2, 1, 6, 6, 101),
                                  Crossing(3, 4, 5, 5, 102),
                                  Crossing(4, 3, 6, 6, 103),
                                  Crossing(5, 2, 6, 6, 104, kRed),
                                  Crossing(6, 4, 6, 6, 105, kNotCountingYellow),
                                  Crossing(7, 5, 6, 6, 106, CRMLapViewRow::kFlagDeleted),
                                  Crossing(8, 6, 6, 6, 107),
                                  Crossing(9, 5, 7, 7, 108),
                              });
    m_list.StartTrackOrder(&Run(), 6);
    WaitBuilt();
    EXPECT_EQ(Column(1), (std::vector<std::string>{"1", "3", "2", "4"}));
    EXPECT_EQ(Column(5), (std::vector<std::string>{"0", "0", "0", "0"}));
}

// The present track order is read round from the leader's last crossing: who crossed just after
// him is second, who crossed just before him last; a new crossing moves the positions.
TEST_F(LineupListTest, TrackPositionsWrapAtTheLeader)
{
    Rows(RM_LAPVIEW_ALL_ROWS, {
                                  Crossing(1, 1, 6, 6, 100),
                                  Crossing(2, 2, 6, 6, 101),
                                  Crossing(3, 3, 6, 6, 102),
                                  Crossing(4, 4, 6, 6, 103),
                                  // Later: 3 and 4 lap again, then the leader, then 2.
                                  Crossing(5, 3, 7, 7, 110),
                                  Crossing(6, 4, 7, 7, 111),
                                  Crossing(7, 1, 7, 7, 112),
                                  Crossing(8, 2, 7, 7, 113),
                              });
    m_list.StartTrackOrder(&Run(), 6);
    WaitBuilt();
    EXPECT_EQ(Column(1), (std::vector<std::string>{"1", "2", "3", "4"}));
    // Read round from the leader's crossing at 112: 2, then 3 and 4.
    EXPECT_EQ(Column(3), (std::vector<std::string>{"1", "2", "3", "4"}));
    Rows(RM_LAPVIEW_NEW_ROW, {Crossing(9, 4, 8, 8, 120)});
    // 4 crossed after 2 now: 3, just before the leader, is last.
    EXPECT_EQ(Column(3), (std::vector<std::string>{"1", "2", "4", "3"}));
    EXPECT_EQ(m_list.CellBackground(0, 1), 0x27B154u);
    EXPECT_EQ(m_list.CellBackground(2, 1), 0x3232DEu);
    m_list.show();
    SaveScreenshot(m_list, "lineup_list_track");
}

// Under a built line-up that follows the track, the lap view is loaded again, reset (and loaded
// again), or loses a row, and a competitor is deleted: the list holds no row or competitor of
// its own, so the next crossing and every repaint read what there is now.
TEST_F(LineupListTest, ALoadAResetARemovalAndADeletionLeaveNothingFreedBehind)
{
    const std::vector<std::pair<uint32_t, SRMLapRowFields>> first = {
        Crossing(1, 1, 6, 6, 100), Crossing(2, 2, 6, 6, 101), Crossing(3, 3, 6, 6, 102), Crossing(4, 4, 6, 6, 103)};
    // Later crossings of another order: 4, 3, the leader, 2.
    const std::vector<std::pair<uint32_t, SRMLapRowFields>> again = {
        Crossing(11, 4, 7, 7, 110), Crossing(12, 3, 7, 7, 111), Crossing(13, 1, 7, 7, 112), Crossing(14, 2, 7, 7, 113)};
    struct SCase {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> positions;  // after 3 crossed once more
    };
    const std::vector<SCase> cases = {
        // Read round from the leader at 112: 2 at 113, 3 at 120, 4 at 110 (the old rows would
        // give 1, 2, 4, 3).
        {"loaded again", [&] { Rows(RM_LAPVIEW_ALL_ROWS, again); }, {"1", "2", "3", "4"}},
        {"reset and loaded again",
         [&] {
             Comm().ResetLapView(kRun);
             Rows(RM_LAPVIEW_ALL_ROWS, again);
         },
         {"1", "2", "3", "4"}},
        // Without 2's crossing at 101 he has none and keeps his position: 4, then 3.
        {"a row removed",
         [&] {
             Rows(RM_LAPVIEW_ROW_SYNC, {first[0], first[2], first[3]});
         },
         {"1", "2", "3", "2"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        Rows(RM_LAPVIEW_ALL_ROWS, first);
        m_list.StartTrackOrder(&Run(), 6);
        WaitBuilt();
        ASSERT_EQ(Column(3), (std::vector<std::string>{"1", "2", "3", "4"}));
        c.change();
        Rows(RM_LAPVIEW_NEW_ROW, {Crossing(20, 3, 8, 8, 120)});
        EXPECT_EQ(Column(3), c.positions);
        EXPECT_EQ(Column(1), (std::vector<std::string>{"1", "2", "3", "4"}));
    }
    // Competitor 2 deleted: his entry stays without number or name, and the list still paints.
    Deliver(COMPETITOR_DELETE, [](CMessage& m) { m.Write(kRun).Write(uint32_t{1}).Write(uint32_t{2}); });
    EXPECT_EQ(Column(1), (std::vector<std::string>{"1", "", "3", "4"}));
    m_list.show();
    m_list.repaint();
    SaveScreenshot(m_list, "lineup_list_after_changes");
}

// Dragging the fourth entry onto the first moves it to the top; "Set to Back" moves the selected
// one to the bottom.
TEST_F(LineupListTest, DragAndSetToBack)
{
    Rows(RM_LAPVIEW_ALL_ROWS,
         {Crossing(1, 1, 6, 6, 100), Crossing(2, 2, 6, 6, 101), Crossing(3, 3, 6, 6, 102), Crossing(4, 4, 6, 6, 103)});
    m_list.StartTrackOrder(&Run(), 6);
    WaitBuilt();
    m_list.MoveEntry(3, 0);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"4", "1", "2", "3"}));
    EXPECT_EQ(m_list.GetEntries().front()->m_lineupPosition, 1);
    m_list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    m_list.SetToBack();
    EXPECT_EQ(Column(1), (std::vector<std::string>{"4", "2", "3", "1"}));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2", "3", "4"}));
}

}  // namespace
}  // namespace ravelo::test
