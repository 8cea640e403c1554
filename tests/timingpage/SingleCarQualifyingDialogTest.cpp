// The single-car qualifying panel on a result-manager client fed module 5's messages: which runs
// it takes, the two server settings both ways, the car on track from the views, the lap progress
// on an injected clock, the flag buttons' states and the choice of another qualifier.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Libraries/TimingPage/SingleCarQualifyingDialog.h"
#include "console/controls/ZTLMenu.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseRun.h"
#include "framework/views/RMMessages.h"
#include "tests/timingpage/OperatorDialogFixture.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {
namespace {

using Panel = CSingleCarQualifyingDialog;
constexpr uint32_t kDeleted = CRMLapViewRow::kFlagDeleted;
constexpr uint32_t kFlagRow = CRMLapViewRow::kKindFlag << 2;
constexpr uint32_t kUnderGreen = 1u << 16;
constexpr int64_t kStart = 10LL * 3600 * 1000000;

const CViewWriter& Results()
{
    static const CViewWriter writer({{"lgHeader_No", kCellString},
                                     {"lgHeader_Name", kCellString},
                                     {"lgHeader_Laps", kCellInteger},
                                     {"lgHeader_BestTm", kCellZTLTime},
                                     {"lgHeader_LastTm", kCellZTLTime}});
    return writer;
}
const CViewWriter& RunInfo()
{
    static const CViewWriter writer({{"lgHeader_CurrentQualifierID", kCellInteger}});
    return writer;
}

class SingleCarQualifyingDialogTest : public OperatorDialogFixture {
protected:
    void SetUp() override
    {
        OperatorDialogFixture::SetUp();
        Run().m_type = CBaseRun::kTypeQualifying;
        Run().m_flags |= CBaseRun::kFlagSingleCar | CBaseRun::kFlagActive;
        Run().m_raceDistance = 5;
        m_savedMenu = CDialogLib::PopupMenuHandler();
    }
    void TearDown() override
    {
        CDialogLib::PopupMenuHandler() = m_savedMenu;
        OperatorDialogFixture::TearDown();
    }
    // The panel on the run with competitors 7 and 8, both views laid out and an empty lap view.
    void Open(Panel& panel)
    {
        panel.resize(800, 170);
        panel.Init(&Comm(), nullptr);
        panel.SetRun(&Run());
        ASSERT_NE(panel.GetResultsView(), nullptr);
        ASSERT_NE(panel.GetRunInfoView(), nullptr);
        Results().ApplyLayout(*panel.GetResultsView());
        RunInfo().ApplyLayout(*panel.GetRunInfoView());
        Competitors({{1, "7", "F1"}, {2, "8", "F1"}});
        Rows(RM_LAPVIEW_ALL_ROWS, {});
        Clear();
    }
    // Competitor 1 on track with its laps, best and last lap.
    static void OnTrack(Panel& panel, const std::string& qualifier, const std::string& laps)
    {
        Results().ApplyWhole(*panel.GetResultsView(), {},
                             {{1, 0, {"7", "Driver 7", laps, "61234000", "62500000"}},
                              {2, 0, {"8", "Driver 8", "0", "9223372036854775807", "9223372036854775807"}}});
        RunInfo().ApplyWhole(*panel.GetRunInfoView(), {}, {{1, 0, {qualifier}}});
    }
    static SRMLapRowFields Lap(uint32_t competitor, int64_t passingTime, int64_t lapTime, uint32_t flags = kUnderGreen)
    {
        SRMLapRowFields f;
        f.m_competitorId = competitor;
        f.m_flags = flags;
        f.m_lapTime = lapTime;
        f.m_passingTime = passingTime;
        return f;
    }
    static SRMLapRowFields Flag(uint32_t colour, uint32_t kind, int64_t passingTime)
    {
        SRMLapRowFields f;
        f.m_flags = kFlagRow | (colour << 16) | (kind << 19);
        f.m_passingTime = passingTime;
        return f;
    }
    void Add(uint32_t key, const SRMLapRowFields& f) { Rows(RM_LAPVIEW_NEW_ROW, {{key, f}}); }
    static std::string Label(Panel& p, int id) { return p.GetDlgItem<QLabel>(id)->text().toStdString(); }
    static bool Checked(Panel& p, int id) { return p.GetDlgItem<QCheckBox>(id)->isChecked(); }
    bool Logged(const std::string& text) const { return m_sent.HasLogText(text); }

    std::function<unsigned(CZTLMenu&)> m_savedMenu;
};

// Only a qualify run with the single-car bit is taken; any other leaves the panel as it was.
TEST_F(SingleCarQualifyingDialogTest, OnlyASingleCarQualifyingRunIsTaken)
{
    const struct {
        const char* name;
        uint8_t type;
        bool singleCar;
        bool taken;
    } cases[] = {
        {"single-car qualifying", CBaseRun::kTypeQualifying, true, true},
        {"qualifying of all cars", CBaseRun::kTypeQualifying, false, false},
        {"a race with the bit", CBaseRun::kTypeRace, true, false},
        {"practice with the bit", CBaseRun::kTypePractice, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Run().m_type = c.type;
        Run().m_flags =
            c.singleCar ? (Run().m_flags | CBaseRun::kFlagSingleCar) : (Run().m_flags & ~CBaseRun::kFlagSingleCar);
        Panel panel;
        panel.Init(&Comm(), nullptr);
        panel.SetRun(&Run());
        EXPECT_EQ(panel.GetRunId() == kRun, c.taken);
        EXPECT_EQ(panel.isVisible(), c.taken);
        EXPECT_EQ(panel.GetResultsView() != nullptr, c.taken);
        if (!c.taken)
            continue;
        panel.ClearRun();
        EXPECT_FALSE(panel.isVisible());
        EXPECT_EQ(panel.GetResultsView(), nullptr);
    }
}

// The boxes start from the profile and write both settings at once; a click writes its setting; a
// setting from the server sets its box without writing back; the profile keeps the boxes.
TEST_F(SingleCarQualifyingDialogTest, TheInsertSettingsFollowTheBoxesBothWays)
{
    AppProfile().WriteProfileInt("Operator", "Auto Insert Warmup Flag", 0);
    {
        Panel panel;
        panel.Init(&Comm(), nullptr);
        EXPECT_EQ(SentSettings(), (Lines{"insert_finish_flag_allowed=1", "insert_warmup_flag_allowed=0"}));
        EXPECT_TRUE(Logged("Set setting insert_finish_flag_allowed to 1"));
        EXPECT_TRUE(Checked(panel, Panel::kInsertFinishId));
        EXPECT_FALSE(Checked(panel, Panel::kInsertWarmupId));

        // The server's echo and another client's change.
        SetSetting("insert_finish_flag_allowed", "1");
        SetSetting("insert_warmup_flag_allowed", "1");
        Clear();
        SetSetting("insert_finish_flag_allowed", "0");
        EXPECT_FALSE(Checked(panel, Panel::kInsertFinishId));
        EXPECT_TRUE(Checked(panel, Panel::kInsertWarmupId));
        EXPECT_TRUE(Logged("Received setting insert_finish_flag_allowed, value = 0"));
        EXPECT_TRUE(SentSettings().empty()) << "a received setting is not written back";
        SetSetting("StrengthUnit", "1");
        EXPECT_FALSE(Checked(panel, Panel::kInsertFinishId));

        Clear();
        panel.GetDlgItem<QCheckBox>(Panel::kInsertWarmupId)->click();
        EXPECT_EQ(SentSettings(), (Lines{"insert_warmup_flag_allowed=0"}));
        EXPECT_TRUE(Logged("Set setting insert_warmup_flag_allowed to 0"));
    }
    EXPECT_EQ(AppProfile().GetProfileInt("Operator", "Auto Insert Finish Flag", 9), 0);
    EXPECT_EQ(AppProfile().GetProfileInt("Operator", "Auto Insert Warmup Flag", 9), 0);
}

// The car on track is the run-info view's qualifier, shown with its laps from the results view;
// the laps to go never go below 0; an unknown qualifier shows the dashes.
TEST_F(SingleCarQualifyingDialogTest, TheCarOnTrackComesFromTheViews)
{
    const struct {
        const char* name;
        std::string qualifier;
        std::string laps;
        std::string onTrack;
        std::string best;
        std::string last;
        std::string toGo;
    } cases[] = {
        {"three of five laps", "1", "3", " On Track: 7 Driver 7", "0:01:01.2", "0:01:02.5", "2"},
        {"beyond the distance", "1", "7", " On Track: 7 Driver 7", "0:01:01.2", "0:01:02.5", "0"},
        {"no qualifier", "-1", "3", " On Track", "--:--.---", "--:--.---", "--"},
        {"a qualifier without results", "5", "3", " On Track", "--:--.---", "--:--.---", "--"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Panel panel;
        Open(panel);
        OnTrack(panel, c.qualifier, c.laps);
        EXPECT_EQ(Label(panel, Panel::kOnTrackId), c.onTrack);
        EXPECT_EQ(Label(panel, Panel::kBestId), c.best);
        EXPECT_EQ(Label(panel, Panel::kLastId), c.last);
        EXPECT_EQ(Label(panel, Panel::kToGoId), c.toGo);
        if (c.qualifier == "1" && c.laps == "3") {
            Add(10, Flag(0, 0, kStart));
            Add(11, Lap(1, kStart + 60000000, 60000000));
            panel.m_clock = [] { return kStart + 90000000; };
            panel.UpdateProgress();
            EXPECT_FALSE(SaveScreenshot(panel, "single_car_panel").empty());
        }
    }
}

// The average of the qualifier's laps under green since another car's row gives the expected
// passing; the progress follows the clock and the timer runs until the lap is done.
TEST_F(SingleCarQualifyingDialogTest, TheProgressFollowsTheAverageLap)
{
    Panel panel;
    Open(panel);
    int64_t now = kStart;
    panel.m_clock = [&now] { return now; };
    OnTrack(panel, "1", "2");
    EXPECT_EQ(panel.GetProgress(), 0.0);
    EXPECT_FALSE(panel.IsProgressTimerActive()) << "no row of the qualifier yet";

    Add(10, Lap(2, kStart - 5000000, 50000000));  // another car before: not counted
    Add(11, Flag(1, 0, kStart));                  // flags are passed over
    Add(12, Lap(1, kStart + 60000000, 60000000));
    Add(13, Lap(1, kStart + 122000000, 62000000));
    EXPECT_EQ(panel.GetAverageLap(), 61000000);
    EXPECT_EQ(panel.GetExpectedPassing(), kStart + 183000000);

    const struct {
        int64_t after;  // since the last passing
        double progress;
        bool timer;
    } steps[] = {{0, 0.0, true}, {30500000, 50.0, true}, {61000000, 100.0, false}, {90000000, 100.0, false}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.after);
        now = kStart + 122000000 + s.after;
        panel.UpdateProgress();
        EXPECT_DOUBLE_EQ(panel.GetProgress(), s.progress);
        EXPECT_EQ(panel.IsProgressTimerActive(), s.timer);
    }

    // Laps summing to nothing: the added row's own lap time.
    Add(14, Lap(2, kStart + 130000000, 0, 0));
    Add(15, Lap(1, kStart + 140000000, 0, 0));
    Add(16, Lap(1, kStart + 200000000, 60000000, 0));
    EXPECT_EQ(panel.GetAverageLap(), 60000000);

    // A stopped run shows nothing and stops the timer.
    Run().m_flags &= ~CBaseRun::kFlagActive;
    panel.UpdateProgress();
    EXPECT_EQ(panel.GetProgress(), 0.0);
    EXPECT_FALSE(panel.IsProgressTimerActive());

    Comm().ResetLapView(kRun);
    EXPECT_EQ(panel.GetQualifier(), -1);
    EXPECT_EQ(panel.GetExpectedPassing(), INT64_MAX);
}

// The newest row decides which flag buttons work while the run runs; a stopped run allows warm-up
// and green only while no run is active.
TEST_F(SingleCarQualifyingDialogTest, TheNewestRowDecidesTheFlagButtons)
{
    const struct {
        const char* name;
        SRMLapRowFields newest;
        bool green;
        bool finish;
    } cases[] = {
        {"after a warm-up flag", Flag(0, 0, kStart), true, true},
        {"under green", Lap(1, kStart, 60000000), false, true},
        {"after the green flag", Flag(1, 0, kStart), false, true},
        {"after the finish flag", Flag(0, 2, kStart), true, false},
        {"after the extra flag", Flag(0, 3, kStart), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Panel panel;
        Open(panel);
        Add(20, c.newest);
        EXPECT_TRUE(panel.GetDlgItem<QWidget>(Panel::kWarmupId)->isEnabled());
        EXPECT_EQ(panel.GetDlgItem<QWidget>(Panel::kGreenId)->isEnabled(), c.green);
        EXPECT_EQ(panel.GetDlgItem<QWidget>(Panel::kFinishId)->isEnabled(), c.finish);
        EXPECT_TRUE(panel.GetDlgItem<QWidget>(Panel::kExtraId)->isEnabled());
        EXPECT_TRUE(panel.GetDlgItem<QWidget>(Panel::kSelectOtherId)->isEnabled());
    }
    Run().m_flags &= ~CBaseRun::kFlagActive;
    Panel stopped;
    Open(stopped);
    EXPECT_EQ(stopped.GetDlgItem<QWidget>(Panel::kGreenId)->isEnabled(), Comm().GetActiveRun() == nullptr);
    EXPECT_FALSE(stopped.GetDlgItem<QWidget>(Panel::kFinishId)->isEnabled());
    EXPECT_FALSE(stopped.GetDlgItem<QWidget>(Panel::kExtraId)->isEnabled());
    EXPECT_FALSE(stopped.GetDlgItem<QWidget>(Panel::kSelectOtherId)->isEnabled());
}

// The cars after the last warm-up flag, the one whose latest row is oldest first; the chosen car's
// rows are undeleted and the others' deleted in one commit; before the flag nothing changes.
TEST_F(SingleCarQualifyingDialogTest, AnotherQualifierIsChosenFromTheCarsAfterTheWarmup)
{
    Panel panel;
    Open(panel);
    OnTrack(panel, "1", "1");
    std::vector<std::string> menus;
    unsigned answer = 0;
    CDialogLib::PopupMenuHandler() = [&](CZTLMenu& menu) {
        std::string line;
        for (int k = 0; k < menu.GetMenuItemCount(); ++k) {
            const CZTLMenuData* item = menu.GetItem(k);
            line += (k > 0 ? "|" : "") + item->m_pszText.toStdString() +
                    ((item->m_nFlags & MF_CHECKED) != 0 ? "*" : "") + ((item->m_nFlags & MF_GRAYED) != 0 ? "~" : "");
        }
        menus.push_back(line);
        return answer;
    };
    Add(29, Lap(2, kStart - 1000000, 60000000));  // before the flag
    Add(30, Flag(0, 0, kStart));
    panel.OnSelectOtherQualifier();
    EXPECT_EQ(menus.back(), "Cars After Warmup Flag~||No competitors on track~");

    Add(31, Lap(1, kStart + 60000000, 60000000));
    Add(32, Lap(2, kStart + 61000000, 60000000));
    Add(33, Lap(1, kStart + 120000000, 60000000, kUnderGreen | kDeleted));
    Clear();
    answer = Panel::kFirstCarCommand + 5;  // outside the list
    panel.OnSelectOtherQualifier();
    EXPECT_EQ(menus.back(), "Cars After Warmup Flag~||8 - Driver 8|7 - Driver 7*");
    EXPECT_TRUE(SentChangedRows().empty());

    answer = Panel::kFirstCarCommand;  // car 8
    panel.OnSelectOtherQualifier();
    std::vector<std::pair<uint32_t, bool>> sent;
    for (const SSentRow& row : SentChangedRows())
        sent.emplace_back(row.key, (row.flags & kDeleted) != 0);
    EXPECT_EQ(sent, (std::vector<std::pair<uint32_t, bool>>{{33, true}, {32, false}, {31, true}}));
    EXPECT_EQ(Sent(RM_LAPVIEW_CHANGED_ROWS).size(), 1u) << "one commit";
}

}  // namespace
}  // namespace ravelo::test
