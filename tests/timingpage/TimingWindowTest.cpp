// The timing window without a server: the manager as the hub of its components (run order, keys),
// the frame's two arrangements and their splitter sizes through the profile, the track chart's
// message and strip, and the passing view's flag buttons.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "Libraries/TimingPage/LapchartView.h"
#include "Libraries/TimingPage/PassingView.h"
#include "Libraries/TimingPage/ResultView.h"
#include "Libraries/TimingPage/TimingDialog.h"
#include "Libraries/TimingPage/TimingFrameWnd.h"
#include "Libraries/TimingPage/TimingManager.h"
#include "Libraries/TimingPage/TimingPage.h"
#include "console/controls/Profile.h"
#include "console/controls/ZTLButton.h"
#include "console/controls/ZTLSplitterWnd.h"
#include "console/widgets/RMBaseChart.h"
#include "console/widgets/RMCompetitorChart.h"
#include "framework/data/BaseRun.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

namespace ravelo {
namespace {

// Stands in for an operator component: writes what reaches it, and whether the frame had the run
// by then.
class CRecordingComponent : public CTimingComponent {
public:
    // The journal is shared by reference between the components, so its lines also show the order
    // in which the components were reached.
    CRecordingComponent(std::string name, std::vector<std::string>& journal)
        : m_name(std::move(name)), m_journal(journal)
    {
    }
    // The run is dereferenced, so it must not be null. The frame's state is read during the call,
    // which is what makes the order of component and frame visible.
    void SetRun(CBaseRun* run) override
    {
        m_journal.push_back(m_name + " set " + std::to_string(run->m_id) + FrameState());
    }
    void ClearRun() override { m_journal.push_back(m_name + " clear" + FrameState()); }
    void OnInput(int key, int64_t time) override
    {
        m_journal.push_back(m_name + " key " + std::to_string(key) + " " + std::to_string(time));
    }

private:
    std::string FrameState() const
    {
        // The manager pointer comes from the base class, so a component must have been added to a
        // manager before it is called. A tab code of 0 in the result view is taken as the sign
        // that the frame has no run.
        const CTimingFrameWnd* frame = m_pManager->GetFrame();
        return frame->GetResultView()->GetTabCode() != 0 ? " (frame has it)" : " (frame has none)";
    }
    std::string m_name;
    std::vector<std::string>& m_journal;
};

class TimingWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::QtTestApp();
        // The path is set before a dialog is made, because the frame takes its splitter sizes from
        // the profile. A folder of its own for each test keeps saved values from reaching the next
        // one.
        AppProfile().SetPath(m_folder.Path() + "/Ravelo.ini");
        m_run.m_id = 7;
        m_run.m_type = CBaseRun::kTypeRace;
    }
    // Runs before the fixture's members are destroyed, so the profile is pointed elsewhere while
    // the temporary folder still exists.
    void TearDown() override { AppProfile().SetPath(""); }
    // The width of 900 set here is what the track chart test calculates the frame's width from.
    // The dialog must be destroyed before m_run, whose address it is given; a local pointer in the
    // test body sees to that.
    std::unique_ptr<CTimingDialog> MakeDialog()
    {
        auto dialog = std::make_unique<CTimingDialog>(nullptr, nullptr, nullptr, nullptr, nullptr);
        dialog->Create();
        dialog->resize(900, 600);
        dialog->show();
        return dialog;
    }

    test::TempFolder m_folder;
    CBaseRun m_run;
};

TEST_F(TimingWindowTest, TheRunReachesTheComponentsBeforeTheFrameAndLeavesTheFrameFirst)
{
    auto dialog = MakeDialog();
    std::vector<std::string> journal;
    for (const char* name : {"unrelated", "scheduler", "runcontrol"})
        dialog->GetManager()->AddComponent(std::make_unique<CRecordingComponent>(name, journal));
    dialog->SetRun(&m_run);
    // The key is passed on as one number: 0x74 + 0x10000 is 116 + 65536 = 65652, the value in the
    // journal.
    dialog->OnInput(0x74 + 0x10000, 123);
    dialog->ClearRun();
    // A second clear without a run reaches nobody.
    dialog->ClearRun();
    // Three calls reaching three components give nine lines; a second clear that got through would
    // make twelve. "Frame has none" on the set lines means the components came first, and on the
    // clear lines that the frame had already let go of the run.
    EXPECT_EQ(journal, (std::vector<std::string>{"unrelated set 7 (frame has none)", "scheduler set 7 (frame has none)",
                                                 "runcontrol set 7 (frame has none)", "unrelated key 65652 123",
                                                 "scheduler key 65652 123", "runcontrol key 65652 123",
                                                 "unrelated clear (frame has none)", "scheduler clear (frame has none)",
                                                 "runcontrol clear (frame has none)"}));
    // The manager still reports the last run's id after the clear.
    EXPECT_EQ(dialog->GetManager()->GetRunId(), 7u);
    test::SaveScreenshot(*dialog, "TimingWindow");
}

// Type 1 puts the lap chart beside the passings and the results below them; type 0 swaps the two.
// Each new frame takes the sizes the old one saved.
TEST_F(TimingWindowTest, SwitchingTheViewTwiceRestoresTheArrangementAndTheSplitterSizes)
{
    // Two different sizes, so that mixing up the splitters would show in the result.
    AppProfile().WriteProfileInt("Modules\\Operator", "GeneralSplitter", 520);
    AppProfile().WriteProfileInt("Modules\\Operator", "PassingSplitter", 240);
    // Looks at the second pane of each splitter, index 1. Only the lap chart is compared in the
    // first and only the results in the second; any other widget there is reported as the opposite
    // arrangement.
    const auto arrangement = [](const CTimingFrameWnd& frame) {
        const bool lapchartBeside = frame.GetGeneralSplitter()->widget(1) == frame.GetLapchartView();
        const bool resultsBelow = frame.GetPassingSplitter()->widget(1) == frame.GetResultView();
        return std::string(lapchartBeside ? "lapchart beside" : "results beside") +
               (resultsBelow ? ", results below" : ", lapchart below");
    };
    std::vector<std::string> seen;
    // Each round reads the arrangement first and switches at its end, so round 0 sees type 1,
    // round 1 type 0 and round 2 type 1 again. The dialog is destroyed with each round, so type
    // and sizes have to survive through the profile.
    for (int round = 0; round < 3; ++round) {
        auto dialog = MakeDialog();
        CTimingFrameWnd* frame = dialog->GetFrame();
        // Lets pending layout and resize events run before the pane sizes are read.
        QApplication::processEvents();
        seen.push_back(arrangement(*frame) + " type " + std::to_string(frame->GetViewType()) + " sizes " +
                       std::to_string(frame->GetGeneralSplitter()->GetFirstPaneSize()) + "," +
                       std::to_string(frame->GetPassingSplitter()->GetFirstPaneSize()));
        if (round == 0)
            test::SaveScreenshot(*dialog, "TimingWindowType1");
        if (round == 1)
            test::SaveScreenshot(*dialog, "TimingWindowType0");
        dialog->OnCommand(34223);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"lapchart beside, results below type 1 sizes 520,240",
                                              "results beside, lapchart below type 0 sizes 520,240",
                                              "lapchart beside, results below type 1 sizes 520,240"}));
}

TEST_F(TimingWindowTest, TheTrackChartAsksForOneCompetitorsPassingsAndTheFrameStartsRightOfIt)
{
    auto dialog = MakeDialog();
    EXPECT_EQ(dialog->GetTrackChart(), nullptr);
    EXPECT_EQ(dialog->GetFrame()->x(), 0);
    // This command toggles the chart: it opens it here and closes it when sent again at the end of
    // the test.
    dialog->OnCommand(34103);
    ASSERT_NE(dialog->GetTrackChart(), nullptr);
    EXPECT_EQ(dialog->GetTrackChart()->objectName(), QStringLiteral("12001"));
    EXPECT_EQ(dialog->GetTrackChart()->x(), 0);
    EXPECT_EQ(dialog->GetFrame()->x(), CTimingDialog::kTrackChartWidth + 5);
    // Together with the check of x this pins the right edge: chart width + 5 for the start plus
    // 900 - chart width - 5 for the width gives 900, the full dialog.
    EXPECT_EQ(dialog->GetFrame()->width(), 900 - CTimingDialog::kTrackChartWidth - 5);
    // The default of -1 tells a value that was never written from the 0 stored when the chart is
    // closed.
    EXPECT_EQ(AppProfile().GetProfileInt("Rezoze", "CompetitorChart", -1), 1);
    test::SaveScreenshot(*dialog, "TimingWindowTrackChart");

    CPassingView* passings = dialog->GetFrame()->GetPassingView();
    // isHidden() asks about the button itself, while isVisible() would also depend on its parents
    // being shown.
    EXPECT_TRUE(passings->GetShowAllButton()->isHidden());
    CChartMessageEvent show(CChartMessageEvent::kShowCompetitorPassings, 0, 0);
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack and the filter can be checked at once.
    QApplication::sendEvent(dialog.get(), &show);
    // A filter holding the single entry 0 is in force; it is the empty filter that stands for
    // showing all passings.
    EXPECT_EQ(passings->GetFilter(), std::vector<uint32_t>{0});
    EXPECT_FALSE(passings->GetShowAllButton()->isHidden());
    passings->GetShowAllButton()->click();
    EXPECT_TRUE(passings->GetFilter().empty());

    dialog->OnCommand(34103);
    EXPECT_EQ(dialog->GetTrackChart(), nullptr);
    EXPECT_EQ(dialog->GetFrame()->x(), 0);
    EXPECT_EQ(AppProfile().GetProfileInt("Rezoze", "CompetitorChart", -1), 0);
}

// The order: warm-up, green, yellow, yellow not counting, red, white, finish, stop.
TEST_F(TimingWindowTest, TheFlagButtonsFollowTheFlagsAndTheRunningRun)
{
    // While running, the button of the current flag is disabled, since pressing it would change
    // nothing. In a run that is not running the first four stay enabled and the last four are
    // disabled, whether or not it was timed.
    const struct {
        const char* when;
        // Matches the button's position: flag 2 in the "yellow" row disables the third entry.
        int flag;
        // With 1 the white button is disabled as well. With 2 the finish button is disabled and
        // the current flag's button is enabled again: flag 1 gives {true, false, ...} with 0 but
        // {true, true, ...} with 2. With 3 in the warm-up row nothing is disabled.
        int special;
        bool running;
        bool timed;
        std::array<bool, 8> enabled;
    } cases[] = {
        {"green period", 1, 0, true, true, {true, false, true, true, true, true, true, true}},
        {"after the finish flag", 1, 2, true, true, {true, true, true, true, true, true, false, true}},
        {"yellow after the finish flag", 2, 2, true, true, {true, true, true, true, true, true, false, true}},
        {"yellow", 2, 0, true, true, {true, true, false, true, true, true, true, true}},
        {"not counting yellow", 3, 0, true, true, {true, true, true, false, true, true, true, true}},
        {"red", 4, 0, true, true, {true, true, true, true, false, true, true, true}},
        {"white out", 1, 1, true, true, {true, false, true, true, true, false, true, true}},
        {"warm-up while timing", 0, 0, true, true, {false, true, true, true, true, true, true, true}},
        {"warm-up once stopped", 0, 3, true, true, {true, true, true, true, true, true, true, true}},
        {"stopped run", 1, 0, false, true, {true, true, true, true, false, false, false, false}},
        {"never started", 0, 0, false, false, {true, true, true, true, false, false, false, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPassingView::FlagButtonStates(c.flag, c.special, c.running, c.timed), c.enabled) << c.when;
}

// Without "Enable Oval" the not-counting yellow is hidden and red, white, finish and stop each
// take the place of the button before them; without a run every button is disabled.
TEST_F(TimingWindowTest, WithoutOvalTheButtonsAfterTheHiddenYellowCloseUp)
{
    auto dialog = MakeDialog();
    CPassingView* view = dialog->GetFrame()->GetPassingView();
    // The positions below hold only without the oval setting, so the test stops here if it is on.
    ASSERT_FALSE(dialog->GetManager()->IsOval());
    std::vector<int> xs;
    for (int k = 0; k < 8; ++k) {
        EXPECT_FALSE(view->GetFlagButton(k)->isEnabled()) << k;
        // A hidden button is recorded as -1, so whatever position it still has does not count.
        xs.push_back(view->GetFlagButton(k)->isHidden() ? -1 : view->GetFlagButton(k)->x());
    }
    // Red, the fifth button, stands at 5 + 3 * step, the fourth place, and stop ends at 5 + 6 *
    // step instead of 5 + 7 * step.
    const int step = CPassingView::kButtonSize + 2;
    EXPECT_EQ(
        xs, (std::vector<int>{5, 5 + step, 5 + 2 * step, -1, 5 + 3 * step, 5 + 4 * step, 5 + 5 * step, 5 + 6 * step}));
    test::SaveScreenshot(*view, "TimingPassingViewNoOval");
}

// The timeline list takes 72 pixels a row at the page's foot while 500 pixels stay above it.
TEST(TimingPageLayoutTest, TheTimelineListGrowsByItsRowsUntilHalfAThousandPixelsAreLeft)
{
    // Ten rows would need 720 pixels but get 1000 - 500 = 500, and seven are cut from 504 to 500.
    // One row is the minimum: it holds for an empty list, and also on a page of 400, where the
    // limit would be negative.
    const struct {
        int items;
        int cy;
        int height;
    } cases[] = {{10, 1000, 500}, {1, 1000, 72}, {0, 1000, 72}, {5, 1000, 360}, {7, 1000, 500}, {3, 400, 72}};
    for (const auto& c : cases)
        EXPECT_EQ(CTimingPage::TimelineListHeight(c.items, c.cy), c.height) << c.items << " on " << c.cy;
}

}  // namespace
}  // namespace ravelo
