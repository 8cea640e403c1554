// The auto-finish window on a result-manager client with the run-info view fed as module 5 sends
// it: when the seconds or the laps are shown, what "+", "-", the cancel button and the countdown
// box commit, and that a single-car run opens no view.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>

#include <string>
#include <vector>

#include "Libraries/TimingPage/AutoFinishDialog.h"
#include "console/controls/ZTLCounter.h"
#include "framework/data/BaseRun.h"
#include "framework/data/DataMessages.h"
#include "tests/timingpage/OperatorDialogFixture.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {
namespace {

// The largest signed 64-bit value, written as text because the rows take their cells as text. In
// the time-to-go column it stands for a run with no time to go.
constexpr const char* kNone = "9223372036854775807";

const CViewWriter& RunInfo()
{
    // The order of the columns fixes the order of the cells in Info: laps, laps to go, time to go.
    // Change both together. The writer is static, so one layout serves every test.
    static const CViewWriter writer(
        {{"lgHeader_Laps", kCellInteger}, {"lgHeader_LapsToGo", kCellInteger}, {"lgHeader_TimeToGo", kCellZTLTime}});
    return writer;
}

// A test sets up Run(), calls Open and then Info to deliver a row, and reads the result from the
// window or from SentRuns. The dialog is a local of each test and opens its view only once it is
// given the run.
class AutoFinishDialogTest : public OperatorDialogFixture {
protected:
    void SetUp() override
    {
        OperatorDialogFixture::SetUp();
        // The starting point is a running race that finishes on time, has no lap distance and has
        // the countdown flag clear. Only these two flag bits are touched; the run's other flags
        // stay as the base fixture left them. Tests change single settings from here.
        Run().m_flags = (Run().m_flags | CBaseRun::kFlagActive) & ~CBaseRun::kFlagOnlyCountdown;
        Run().m_type = CBaseRun::kTypeRace;
        Run().m_finishMethod = CBaseRun::kFinishTime;
        Run().m_raceDistance = CBaseRun::kNoDistance;
    }
    void Open(CAutoFinishDialog& dialog)
    {
        dialog.Initialize(&m_module, &Comm(), nullptr, nullptr, nullptr, nullptr);
        // Setting the run is what opens the view, so the layout can be applied only after it, and
        // a row only after the layout.
        dialog.SetRun(&Run());
        ASSERT_NE(dialog.GetView(), nullptr);
        RunInfo().ApplyLayout(*dialog.GetView());
        // Drops whatever opening sent, so that the tests count only messages caused by their own
        // steps.
        Clear();
    }
    // The view's one row: leader's laps, laps to go, time to go (us).
    static void Info(CAutoFinishDialog& dialog, const std::string& laps, const std::string& lapsToGo,
                     const std::string& timeToGo)
    {
        RunInfo().ApplyWhole(*dialog.GetView(), {}, {{1, 0, {laps, lapsToGo, timeToGo}}});
    }
    // The run settings the client sent as changes.
    struct SSentRun {
        uint32_t flags;
        uint8_t method;
        uint16_t distance;
        int64_t raceTime;
    };
    // Turns each sent change back into run settings, in the order sent. One entry is one commit,
    // so the size of the result tells how many commits an action made.
    std::vector<SSentRun> SentRuns() const
    {
        std::vector<SSentRun> out;
        for (const CMessage* m : Sent(RUN_MODIFY)) {
            // The sent message is const and reading moves the position, so its bytes are read from
            // a copy.
            CMessage copy(0, 0, 0, 0);
            copy.WriteRaw(m->GetData(), m->GetLength());
            copy.Rewind();
            CBaseRun r;
            // The id stands ahead of the settings and is not part of what Serialize reads. Without
            // this step the settings would be read from the wrong offset.
            copy.Read(r.m_id);
            r.Serialize(copy, true);
            EXPECT_EQ(r.m_id, kRun);
            out.push_back({r.m_flags, r.m_finishMethod, r.m_raceDistance, r.m_raceTime});
        }
        return out;
    }
    static std::string Text(CAutoFinishDialog& d, int id) { return d.GetDlgItem<QLabel>(id)->text().toStdString(); }
    static std::string Counter(CAutoFinishDialog& d)
    {
        return d.GetDlgItem<CZTLCounter>(CAutoFinishDialog::kCounterId)->GetText();
    }
};

// Which display a run-info row brings up, by finish method, run type and what is to go.
TEST_F(AutoFinishDialogTest, TheCountdownShowsByFinishMethodAndWhatIsToGo)
{
    // Seconds are cut, not rounded: 29900000 us shows 29, and 1 us still shows 0, while 0 us hides
    // the window. Laps show at 2 and 1 but not at 3, and their counter text has a leading blank. A
    // laps to go of -1 leaves the decision to the time.
    const struct {
        const char* name;
        uint8_t method;
        uint8_t type;
        bool active;
        std::string lapsToGo;
        std::string timeToGo;
        std::string caption;  // empty: hidden
        std::string counter;
    } cases[] = {
        {"29.9 s on time", CBaseRun::kFinishTime, CBaseRun::kTypeRace, true, "-1", "29900000",
         "Prepare for finish on time", "29"},
        {"31 s on time", CBaseRun::kFinishTime, CBaseRun::kTypeRace, true, "-1", "31000000", "", ""},
        {"the last microsecond", CBaseRun::kFinishTime, CBaseRun::kTypeRace, true, "-1", "1",
         "Prepare for finish on time", "0"},
        {"nothing left", CBaseRun::kFinishTime, CBaseRun::kTypeRace, true, "-1", "0", "", ""},
        {"time and laps never counts seconds", CBaseRun::kFinishTimeAndLaps, CBaseRun::kTypeRace, true, "5", "20000000",
         "", ""},
        {"time and laps, two laps", CBaseRun::kFinishTimeAndLaps, CBaseRun::kTypeRace, true, "2", "20000000",
         "Prepare for finish on laps", " 2"},
        {"laps wins over seconds", CBaseRun::kFinishTime, CBaseRun::kTypeRace, true, "1", "20000000",
         "Prepare for finish on laps", " 1"},
        {"practice on time never shows laps", CBaseRun::kFinishTime, CBaseRun::kTypePractice, true, "1", kNone, "", ""},
        {"qualifying on time counts seconds", CBaseRun::kFinishTime, CBaseRun::kTypeQualifying, true, "1", "10000000",
         "Prepare for finish on time", "10"},
        {"time or laps without time to go", CBaseRun::kFinishTimeOrLaps, CBaseRun::kTypeRace, true, "2", kNone, "", ""},
        {"time or laps, two laps", CBaseRun::kFinishTimeOrLaps, CBaseRun::kTypeRace, true, "2", "90000000",
         "Prepare for finish on laps", " 2"},
        {"three laps", CBaseRun::kFinishLaps, CBaseRun::kTypeRace, true, "3", kNone, "", ""},
        {"individual finish", CBaseRun::kFinishIndividualOnTime, CBaseRun::kTypeRace, true, "1", "10000000", "", ""},
        {"not timing", CBaseRun::kFinishTime, CBaseRun::kTypeRace, false, "1", "10000000", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Run().m_finishMethod = c.method;
        Run().m_type = c.type;
        // The run outlives the loop's turns, so the flag is set or cleared explicitly; otherwise
        // an inactive case would carry over to the next one.
        Run().m_flags = c.active ? (Run().m_flags | CBaseRun::kFlagActive) : (Run().m_flags & ~CBaseRun::kFlagActive);
        CAutoFinishDialog dialog;
        Open(dialog);
        Info(dialog, "10", c.lapsToGo, c.timeToGo);
        // Fatal, because the checks below have a meaning only for a window that is in the expected
        // state.
        ASSERT_EQ(dialog.isVisible(), !c.caption.empty());
        if (c.caption.empty())
            continue;
        EXPECT_EQ(dialog.windowTitle().toStdString(), c.caption);
        EXPECT_EQ(Counter(dialog), c.counter);
        const bool laps = c.caption == "Prepare for finish on laps";
        EXPECT_EQ(Text(dialog, CAutoFinishDialog::kLabelId), laps ? "Laps remaining" : "Seconds remaining");
        // Qt reports a child as visible only while its window is visible too, so this check relies
        // on the one above.
        EXPECT_EQ(dialog.GetDlgItem<QWidget>(CAutoFinishDialog::kPlusId)->isVisible(), laps);
        EXPECT_TRUE(m_sent.Messages().empty()) << "showing changes nothing";
    }
}

// Once the time is up the window hides; a later row within the last seconds shows it again, and
// the run text names event and run; the box follows the run's countdown flag.
TEST_F(AutoFinishDialogTest, TheWindowFollowsTheUpdatesAndTheCountdownFlag)
{
    CAutoFinishDialog dialog;
    Open(dialog);
    // Set after the dialog has its run: the box must take the flag over when the next row arrives,
    // not only when the run is set.
    Run().m_flags |= CBaseRun::kFlagOnlyCountdown;
    Info(dialog, "10", "-1", "25000000");
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_EQ(Counter(dialog), "25");
    auto* box = dialog.GetDlgItem<QCheckBox>(CAutoFinishDialog::kOnlyCountdownId);
    EXPECT_TRUE(box->isChecked());
    // A run without an event gives an empty first line; the line break stays.
    const std::string event = Run().GetEvent() != nullptr ? Run().GetEvent()->GetName() : std::string();
    EXPECT_EQ(Text(dialog, CAutoFinishDialog::kRunTextId), event + "\n" + Run().GetName());
    SaveScreenshot(dialog, "auto_finish_time");
    Info(dialog, "10", "-1", "0");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.GetDlgItem<QWidget>(CAutoFinishDialog::kPlusId)->isVisible());

    // Flag and finish method change on the run between two rows, without a new SetRun. The next
    // row must therefore be judged by the run's current settings: 2 laps to go now bring up the
    // laps display and the box is cleared.
    Run().m_flags &= ~CBaseRun::kFlagOnlyCountdown;
    Run().m_finishMethod = CBaseRun::kFinishLaps;
    Info(dialog, "10", "2", kNone);
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_FALSE(box->isChecked());
    SaveScreenshot(dialog, "auto_finish_laps");
    dialog.ClearRun();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.GetView(), nullptr);
}

// "+" and "-" on the race distance: none becomes the leader's laps + 2, and "-" never goes below
// the leader's laps + 1 nor turns none into a distance.
TEST_F(AutoFinishDialogTest, PlusAndMinusKeepTheDistanceAheadOfTheLeader)
{
    constexpr uint16_t kNoDistance = CBaseRun::kNoDistance;
    // The leader has 10 laps in each case, so none becomes 10 + 2 = 12, and 11 is the lowest
    // distance "-" may leave: 13 goes to 12, but 11 stays. An empty list means that no commit is
    // sent at all, also for 0xFFFE, where one more would reach 0xFFFF.
    const struct {
        const char* name;
        uint8_t method;
        uint16_t distance;
        bool plus;
        std::vector<uint16_t> sent;
    } cases[] = {
        {"+ from none on time", CBaseRun::kFinishTime, kNoDistance, true, {12}},
        {"+ from none on laps", CBaseRun::kFinishLaps, kNoDistance, true, {12}},
        {"+ on a distance", CBaseRun::kFinishLaps, 12, true, {13}},
        {"+ on the largest distance", CBaseRun::kFinishLaps, 0xFFFE, true, {}},
        {"- on a distance", CBaseRun::kFinishLaps, 13, false, {12}},
        {"- stops at the leader's laps + 1", CBaseRun::kFinishLaps, 11, false, {}},
        {"- under the leader", CBaseRun::kFinishLaps, 0, false, {}},
        {"- on none", CBaseRun::kFinishLaps, kNoDistance, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Run().m_finishMethod = c.method;
        Run().m_raceDistance = c.distance;
        CAutoFinishDialog dialog;
        Open(dialog);
        Info(dialog, "10", "-1", kNone);
        // The handlers are called directly, so the case does not depend on the buttons being
        // shown.
        if (c.plus)
            dialog.OnPlus();
        else
            dialog.OnMinus();
        std::vector<uint16_t> sent;
        for (const SSentRun& r : SentRuns())
            sent.push_back(r.distance);
        // Comparing the whole list also catches a second commit for one press.
        EXPECT_EQ(sent, c.sent);
    }
}

// Cancel switches the automatic finish off in one commit; the box sets and clears the countdown
// flag, each a commit of its own.
TEST_F(AutoFinishDialogTest, CancelAndTheCountdownBoxCommitRunSettings)
{
    // Time and distance are both given a value, so that the checks below can tell that cancelling
    // clears them along with the finish method.
    Run().m_raceTime = 600 * kOneSecond;
    Run().m_raceDistance = 20;
    CAutoFinishDialog dialog;
    Open(dialog);
    Info(dialog, "10", "-1", "20000000");
    dialog.GetDlgItem<QPushButton>(CAutoFinishDialog::kCancelAutoFinishId)->click();
    std::vector<SSentRun> runs = SentRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].method, CBaseRun::kFinishNone);
    EXPECT_EQ(runs[0].raceTime, SRMLapRowFields::kNoTime);
    EXPECT_EQ(runs[0].distance, CBaseRun::kNoDistance);
    EXPECT_TRUE(dialog.isVisible()) << "the window stays until the next update";

    Clear();
    // SetUp cleared the countdown flag, so the box starts unchecked: the first click sets it and
    // the second clears it.
    auto* box = dialog.GetDlgItem<QCheckBox>(CAutoFinishDialog::kOnlyCountdownId);
    box->click();
    // The test puts the flag into the run itself between the clicks, so the second commit starts
    // from a run that has it.
    Run().m_flags |= CBaseRun::kFlagOnlyCountdown;
    box->click();
    runs = SentRuns();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NE(runs[0].flags & CBaseRun::kFlagOnlyCountdown, 0u);
    EXPECT_EQ(runs[1].flags & CBaseRun::kFlagOnlyCountdown, 0u);
    // The run still holds the flag set above, so it is added back to the sent flags before
    // comparing; any other bit that differs fails the check.
    EXPECT_EQ(runs[1].flags | CBaseRun::kFlagOnlyCountdown, Run().m_flags) << "other flags kept";
}

// A single-car qualifying run has its own panel: no view is opened here.
TEST_F(AutoFinishDialogTest, ASingleCarRunOpensNoView)
{
    // Must be set before SetRun, which decides whether a view is opened.
    Run().m_flags |= CBaseRun::kFlagSingleCar;
    CAutoFinishDialog dialog;
    // Open is not used here because it requires a view. It would also clear the messages, whereas
    // here the check at the end covers what Initialize and SetRun send.
    dialog.Initialize(&m_module, &Comm(), nullptr, nullptr, nullptr, nullptr);
    dialog.SetRun(&Run());
    EXPECT_EQ(dialog.GetView(), nullptr);
    EXPECT_TRUE(m_sent.Messages().empty());
}

}  // namespace
}  // namespace ravelo::test
