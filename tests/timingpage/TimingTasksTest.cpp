// The timing window's share of the page's task bar: which run tasks are enabled for the shown
// run's type and state, and the track chart task's caption as the chart comes and goes.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Libraries/TimingPage/TimingDialog.h"
#include "Libraries/TimingPage/TimingPage.h"
#include "console/controls/ZTLTasksControl.h"
#include "framework/data/BaseRun.h"
#include "tests/timingpage/OperatorDialogFixture.h"

namespace ravelo::test {
namespace {

// The order of these entries is the column order of the expected strings: Enabled() writes one
// character per entry, so each expected string is eleven characters long. Adding, removing or
// moving an entry means changing all of them.
constexpr int kRunTasks[] = {
    CTimingPage::kInsertManualPassing, CTimingPage::kClearResults,         CTimingPage::kEditRun,
    CTimingPage::kPrintPassings,       CTimingPage::kExportPassings,       CTimingPage::kShowAnnouncements,
    CTimingPage::kPrintResults,        CTimingPage::kAdvancedPrintResults, CTimingPage::kImportPassings,
    CTimingPage::kPrintScheduler,      CTimingPage::kCreateLineup};

class TimingTasksTest : public OperatorDialogFixture {
protected:
    void SetUp() override
    {
        // Comes first because the tests take Comm() and Run() from the base fixture.
        OperatorDialogFixture::SetUp();
        const int group = m_tasks.AddGroup("Run");
        m_tasks.AddTask(group, "lgLabel_Show_Track_Chart", CTimingPage::kTrackChart, 11, false, true);
        for (int command : kRunTasks)
            m_tasks.AddTask(group, std::to_string(command), command, 0, false, true);
    }
    // The enabled run tasks as a string of 0 and 1 in the order of kRunTasks.
    std::string Enabled() const
    {
        // Keyed by command, so the groups and the order of the tasks do not matter. The track
        // chart task lands in the map too but is not read. Reading with at() throws for a command
        // without a task, where operator[] would quietly report it as disabled.
        std::map<int, bool> state;
        for (const auto& group : m_tasks.GetGroups())
            for (const auto& task : group->m_tasks)
                state[task->m_nCommand] = task->m_bEnabled;
        std::string bits;
        for (int command : kRunTasks)
            bits += state.at(command) ? '1' : '0';
        return bits;
    }
    std::string TrackChartCaption() const
    {
        for (const auto& group : m_tasks.GetGroups())
            for (const auto& task : group->m_tasks)
                if (task->m_nCommand == CTimingPage::kTrackChart)
                    return task->m_strText;
        // Differs from both captions the tests expect, so a lost task fails the comparison instead
        // of passing as an empty text.
        return "missing";
    }

    // One control serves all rows of a test. A task that UpdateTasks left alone would still show
    // the state of the row before.
    CZTLTasksControl m_tasks;
};

TEST_F(TimingTasksTest, TheRunTasksFollowTheShownRunsTypeAndState)
{
    CTimingDialog dialog(nullptr, &Comm(), nullptr, nullptr, nullptr);
    ASSERT_TRUE(dialog.Create());
    // Columns: manual passing, clear results, edit run, print passings, export passings,
    // announcements, print results, advanced print, import passings, print scheduler, line-up.
    const struct {
        const char* name;
        // When false, type and flags are still written to the run, but the dialog is cleared and
        // every column must read 0.
        bool shown;
        uint8_t type;
        uint32_t flags;
        const char* enabled;
    } cases[] = {
        {"no run", false, CBaseRun::kTypeRace, 0, "00000000000"},
        {"practice before its start", true, CBaseRun::kTypePractice, 0, "00111111100"},
        {"practice running", true, CBaseRun::kTypePractice, CBaseRun::kFlagActive, "10111111100"},
        {"practice with results", true, CBaseRun::kTypePractice, CBaseRun::kFlagHasResults, "01111111000"},
        {"race running with results", true, CBaseRun::kTypeRace, CBaseRun::kFlagActive | CBaseRun::kFlagHasResults,
         "10111111011"},
        {"race stopped with results", true, CBaseRun::kTypeRace, CBaseRun::kFlagHasResults, "01111111010"},
        {"qualifying running", true, CBaseRun::kTypeQualifying, CBaseRun::kFlagActive, "10111111100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Run().m_type = c.type;
        // Replaces just the two state bits and keeps the fixture's other flags. Without the mask
        // the active bit of "practice running" would still be set in "practice with results".
        Run().m_flags = (Run().m_flags & ~(CBaseRun::kFlagActive | CBaseRun::kFlagHasResults)) | c.flags;
        if (c.shown)
            dialog.SetRun(&Run());
        else
            dialog.ClearRun();
        dialog.UpdateTasks(m_tasks);
        EXPECT_EQ(Enabled(), c.enabled);
    }
}

TEST_F(TimingTasksTest, TheTrackChartTaskSaysWhatItWillDo)
{
    CTimingDialog dialog(nullptr, &Comm(), nullptr, nullptr, nullptr);
    ASSERT_TRUE(dialog.Create());
    // The dialog is handed the control only in this call, so the caption has to be refreshed after
    // each command before it is read.
    dialog.UpdateTasks(m_tasks);
    EXPECT_EQ(TrackChartCaption(), "Show track chart");
    dialog.OnCommand(CTimingPage::kTrackChart);
    dialog.UpdateTasks(m_tasks);
    EXPECT_EQ(TrackChartCaption(), "Hide track chart");
    dialog.resize(600, 300);
    dialog.show();
    EXPECT_FALSE(SaveScreenshot(dialog, "timing_tasks_track_chart").empty());
    // The same command closes the chart again, which is why the caption names the next action and
    // not the current state.
    dialog.OnCommand(CTimingPage::kTrackChart);
    dialog.UpdateTasks(m_tasks);
    EXPECT_EQ(TrackChartCaption(), "Show track chart");
}

}  // namespace
}  // namespace ravelo::test
