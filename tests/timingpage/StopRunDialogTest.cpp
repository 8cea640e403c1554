// The stop-run question on a result-manager client fed module 5's data set: the run after the one
// stopping proposed, the next run only with the box on and only when it was never timed, the box
// kept in the profile, the stop of the schedule's last run, and the stop through the run control.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QTest>

#include <filesystem>
#include <vector>

#include "Libraries/TimingPage/RunControlDialog.h"
#include "Libraries/TimingPage/StopRunDialog.h"
#include "console/controls/Profile.h"
#include "console/widgets/RMRunComboBox.h"
#include "framework/data/BaseRun.h"
#include "framework/data/Data.h"
#include "framework/views/RMMessages.h"
#include "tests/support/QtTestApp.h"
#include "tests/timingpage/OperatorDialogFixture.h"

namespace ravelo::test {
namespace {

class StopRunDialogTest : public OperatorDialogFixture {
protected:
    void SetUp() override
    {
        OperatorDialogFixture::SetUp();
        AppProfile().WriteProfileInt("Rezoze", "SelectNext", 0);
        AppProfile().WriteProfileInt("Rezoze", "ShowSchedule", 1);
        // Both runs in one event (Heat A of the data set), the second an hour after the first.
        CBaseRun* first = Comm().GetRun(kOtherRun);
        CBaseRun* second = Comm().GetRun(kActiveRun);
        first->m_eventId = second->m_eventId;
        second->SetDateTime(first->GetDateTime() + 3600);
    }
};

constexpr uint32_t kFirst = kOtherRun;    // stopping
constexpr uint32_t kSecond = kActiveRun;  // scheduled an hour later in the same event

CRMRunComboBox* Picker(CStopRunDialog& dialog) { return dialog.GetDlgItem<CRMRunComboBox>(CStopRunDialog::kPickerId); }
QCheckBox* SelectNext(CStopRunDialog& dialog) { return dialog.GetDlgItem<QCheckBox>(CStopRunDialog::kSelectNextId); }

// The box and what OK gives: the proposed run only with the box on and only when never timed;
// the box's state is kept for the next stop.
TEST_F(StopRunDialogTest, OkGivesTheProposedRunOnlyWithTheBoxOnAndOnlyWhenNeverTimed)
{
    const struct {
        const char* name;
        int savedBox;
        uint32_t secondFlags;
        bool clickBox;
        uint32_t next;
        int savedAfter;
    } cases[] = {
        {"box off", 0, 0, false, CStopRunDialog::kNoRun, 0},
        {"box on", 1, 0, false, kSecond, 1},
        {"box on, next run timed before", 1, CBaseRun::kFlagHasResults, false, CStopRunDialog::kNoRun, 1},
        {"box switched on", 0, 0, true, kSecond, 1},
        {"box switched off", 1, 0, true, CStopRunDialog::kNoRun, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppProfile().WriteProfileInt("Rezoze", "SelectNext", c.savedBox);
        CBaseRun* second = Comm().GetRun(kSecond);
        second->m_flags = (second->m_flags & ~(CBaseRun::kFlagActive | CBaseRun::kFlagHasResults)) | c.secondFlags;
        CStopRunDialog dialog(&Comm(), *Comm().GetRun(kFirst), nullptr);
        ASSERT_TRUE(dialog.Create());
        dialog.show();
        auto* picker = Picker(dialog);
        ASSERT_GE(picker->currentIndex(), 0);
        EXPECT_EQ(picker->GetItemData(picker->currentIndex()), kSecond) << "the run after the stopping one";
        EXPECT_TRUE(SelectNext(dialog)->isEnabled());
        EXPECT_EQ(picker->isEnabled(), c.savedBox != 0);
        if (c.clickBox) {
            QTest::mouseClick(SelectNext(dialog), Qt::LeftButton, {}, QPoint(5, SelectNext(dialog)->height() / 2));
            EXPECT_EQ(picker->isEnabled(), c.savedBox == 0);
        }
        if (c.next == kSecond)
            SaveScreenshot(dialog, "stop_run_dialog");
        dialog.OnOK();
        EXPECT_EQ(dialog.result(), IDOK);
        EXPECT_EQ(dialog.GetNextRun(), c.next);
        EXPECT_EQ(AppProfile().GetProfileInt("Rezoze", "SelectNext", -1), c.savedAfter);
    }
}

// Stopping the schedule's last run: nothing to propose, both controls off, OK closes with no run.
TEST_F(StopRunDialogTest, TheScheduleLastRunLeavesNothingToChoose)
{
    AppProfile().WriteProfileInt("Rezoze", "SelectNext", 1);
    CStopRunDialog dialog(&Comm(), *Comm().GetRun(kSecond), nullptr);
    ASSERT_TRUE(dialog.Create());
    dialog.show();
    EXPECT_EQ(Picker(dialog)->count(), 0);
    EXPECT_FALSE(Picker(dialog)->isEnabled());
    EXPECT_FALSE(SelectNext(dialog)->isEnabled());
    SaveScreenshot(dialog, "stop_run_dialog_last_run");
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(dialog.GetNextRun(), CStopRunDialog::kNoRun);
}

// With the box on and no run chosen, OK opens the list instead of closing.
TEST_F(StopRunDialogTest, OkWithoutAChosenRunOpensTheList)
{
    AppProfile().WriteProfileInt("Rezoze", "SelectNext", 1);
    CStopRunDialog dialog(&Comm(), *Comm().GetRun(kFirst), nullptr);
    ASSERT_TRUE(dialog.Create());
    dialog.show();
    Picker(dialog)->setCurrentIndex(-1);
    dialog.setResult(0);
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), 0) << "still open";
    EXPECT_TRUE(Picker(dialog)->view()->isVisible());
    Picker(dialog)->hidePopup();
}

// The stop key's path: the question runs modally; Cancel sends nothing, OK with the box on stops
// the run and starts the proposed one.
TEST_F(StopRunDialogTest, TheRunControlStopsOnlyAfterTheQuestion)
{
    CBaseRun* first = Comm().GetRun(kFirst);
    first->m_flags |= CBaseRun::kFlagActive | CBaseRun::kFlagHasResults;
    Comm().GetRun(kSecond)->m_flags &= ~(CBaseRun::kFlagActive | CBaseRun::kFlagHasResults);
    Comm().GetData()->SetActiveRun(first);
    Comm().GetLapView(kFirst);
    Comm().GetLapView(kSecond);
    CRunControlDialog control;
    control.Initialize(&m_module, &Comm(), nullptr, nullptr, nullptr, nullptr);
    control.SetRun(first);
    Clear();

    WhenOpen<CStopRunDialog>([](CStopRunDialog* dialog) { dialog->OnCancel(); });
    control.AddFlagGuarded(0, 3, 9000);
    EXPECT_TRUE(m_sent.Messages().empty()) << "cancelled";

    AppProfile().WriteProfileInt("Rezoze", "SelectNext", 1);
    WhenOpen<CStopRunDialog>([](CStopRunDialog* dialog) { dialog->OnOK(); });
    control.AddFlagGuarded(0, 3, 9001);
    std::vector<uint16_t> types;
    for (const CMessage* m : m_sent.Messages())
        types.push_back(m->GetType());
    EXPECT_EQ(types, (std::vector<uint16_t>{RM_LAPVIEW_NEW_ROW, RUN_MODIFY, RUN_SUBSCRIBE, RM_LAPVIEW_ALL_ROWS,
                                            RM_LAPVIEW_SECTION_RESULTS}));
    EXPECT_EQ(control.GetRunId(), kSecond);
    // The next run's warm-up row once module 5 serves its lap view.
    Clear();
    Deliver(RM_LAPVIEW_ALL_ROWS, [](CMessage& m) { m.Write(kSecond).Write(uint32_t{0}); });
    EXPECT_EQ(Types(), (std::vector<uint16_t>{RM_LAPVIEW_NEW_ROW}));
}

}  // namespace
}  // namespace ravelo::test
