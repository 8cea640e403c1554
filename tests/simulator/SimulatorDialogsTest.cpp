// The simulator's option dialogs on a running race: the settings dialog's corrections, the speeds
// dialog's levels and the competitor timelines' shared skip entries, as the operator types them.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include "Libraries/DecoderPage/Loop.h"
#include "Libraries/DecoderPage/simulator/CompetitorTimelinesDialog.h"
#include "Libraries/DecoderPage/simulator/ControlsDialog.h"
#include "Libraries/DecoderPage/simulator/SpeedsDialog.h"
#include "tests/simulator/SimulatorFixture.h"

namespace ravelo::test {
namespace {

// Drives three option dialogs by their controls and checks what reaches the shared simulator core.
// Each test opens a dialog on m_core, types or clicks into controls found by id, then compares the
// core's counts, speed levels or skip entries with what was entered. The settings dialog is read
// after OnOK, while speeds and skips are checked with their dialogs still open. The timelines test
// goes on to run the simulator on the fake clock and looks for the effect in the passings
// collected by m_sink.
class SimulatorDialogsTest : public SimulatorFixture {
protected:
    static void Open(CZTLDialog& dialog)
    {
        dialog.Create();
        dialog.show();
    }
    // Replaces the field's text by key events, so input passes through the widget's own key
    // handling, which setText would bypass. Clearing first keeps the old value from being prefixed
    // to the new one; an empty text therefore leaves the field empty.
    static void Type(CZTLDialog& d, int id, const QString& text)
    {
        auto* edit = d.GetDlgItem<QLineEdit>(id);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
};

TEST_F(SimulatorDialogsTest, TheSettingsAreCorrectedIntoRangeOnOK)
{
    // The want values show the limits. Competitors typed as 0 become 1, an empty lap count becomes
    // 1, and a retire percentage of 250 becomes 100. Pit stops are held to the corrected lap
    // count: 200 with 50 laps gives 50, and 3 with the empty lap field gives 1.
    struct SCase {
        const char* competitors;
        const char* laps;
        const char* pitStops;
        const char* retire;
        int wantCompetitors, wantLaps, wantPitStops, wantRetire;
    } cases[] = {
        {"0", "50", "200", "100", 1, 50, 50, 100},
        {"500", "", "3", "250", 500, 1, 1, 100},
        {"12", "20", "0", "5", 12, 20, 0, 5},
    };
    // Lives outside the loop so that it adds up over the three dialogs, giving one callback for
    // each OK.
    int fits = 0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.competitors);
        CControlsDialog dialog(*m_core, nullptr, [&fits] { ++fits; });
        Open(dialog);
        // From the second case on, this is the count the previous OK stored, for example 1 after
        // the typed 0.
        EXPECT_EQ(dialog.GetDlgItem<QLineEdit>(CControlsDialog::kCompetitors)->text(),
                  QString::number(m_core->m_competitorCount));
        Type(dialog, CControlsDialog::kCompetitors, c.competitors);
        Type(dialog, CControlsDialog::kLaps, c.laps);
        Type(dialog, CControlsDialog::kPitStops, c.pitStops);
        Type(dialog, CControlsDialog::kRetirePercentage, c.retire);
        dialog.GetDlgItem<QRadioButton>(CControlsDialog::kOval)->setChecked(true);
        dialog.OnOK();
        EXPECT_EQ(m_core->m_competitorCount, c.wantCompetitors);
        EXPECT_EQ(m_core->m_lapCount, c.wantLaps);
        EXPECT_EQ(m_core->m_pitStopCount, c.wantPitStops);
        EXPECT_EQ(m_core->m_retirePercentage, c.wantRetire);
        EXPECT_EQ(m_core->m_trackType, 0);
        // A fresh field of that size on the loaded oval.
        EXPECT_EQ(m_core->m_competitors.size(), static_cast<size_t>(c.wantCompetitors));
        EXPECT_FALSE(m_core->m_mainPoints.empty());
        // The loop variable is a reference into the array, so comparing addresses picks out the
        // first case and one picture is saved.
        if (&c == &cases[0])
            SaveScreenshot(dialog, "simulator_settings_dialog");
    }
    EXPECT_EQ(fits, 3);

    // Cancel leaves everything as it was.
    CControlsDialog dialog(*m_core, nullptr, [] {});
    Open(dialog);
    Type(dialog, CControlsDialog::kCompetitors, "7");
    dialog.OnCancel();
    // 12 is what the last case stored; the 7 typed before Cancel must not arrive.
    EXPECT_EQ(m_core->m_competitorCount, 12);
}

TEST_F(SimulatorDialogsTest, SpeedsAreCappedAtOneHundredAndZeroStopsAtOnce)
{
    bool closed = false;
    QWidget page;
    // The dialog is created on the heap and goes away by deferred deletion. QPointer turns null
    // when that happens, which the end of the test relies on.
    QPointer<SpeedsDialog> dialog = new SpeedsDialog(*m_core, &page, [&closed] { closed = true; });
    Open(*dialog);
    auto* numbers = dialog->GetDlgItem<QComboBox>(SpeedsDialog::kNumber);
    ASSERT_EQ(numbers->count(), static_cast<int>(m_core->m_competitors.size()));
    EXPECT_EQ(numbers->itemText(0), "1");
    auto* speed = dialog->GetDlgItem<QLineEdit>(SpeedsDialog::kSpeed);

    // Nothing selected: Set speed does nothing.
    Type(*dialog, SpeedsDialog::kSpeed, "5");
    QTest::mouseClick(dialog->GetDlgItem<QPushButton>(SpeedsDialog::kSetSpeed), Qt::LeftButton);
    EXPECT_EQ(Competitor(0).m_speedLevel == 5, false);

    numbers->setCurrentIndex(2);
    // List position and competitor index run in parallel: entry 0 reads "1", and index 2 here
    // stands for Competitor(2).
    EXPECT_EQ(speed->text(), QString::number(Competitor(2).m_speedLevel));
    struct SCase {
        const char* typed;
        const char* shown;
        int level;
    } cases[] = {{"250", "100", 100}, {"7", "7", 7}, {"0", "0", 0}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.typed);
        Type(*dialog, SpeedsDialog::kSpeed, c.typed);
        QTest::mouseClick(dialog->GetDlgItem<QPushButton>(SpeedsDialog::kSetSpeed), Qt::LeftButton);
        EXPECT_EQ(speed->text(), c.shown);
        EXPECT_EQ(Competitor(2).m_speedLevel, c.level);
    }
    // The last case left level 0. No simulation step runs in between, so the speed itself must
    // already have been zeroed by the button.
    EXPECT_EQ(Competitor(2).m_speed, 0.0);
    SaveScreenshot(*dialog, "simulator_speeds_dialog");

    // An empty edit shows the level again and sets nothing; for all sets everyone.
    speed->clear();
    QTest::mouseClick(dialog->GetDlgItem<QPushButton>(SpeedsDialog::kSetSpeedForAll), Qt::LeftButton);
    EXPECT_EQ(speed->text(), "0");
    // Competitor 2, still selected, has level 0, so the edit shows 0 again. A nonzero level here
    // proves that this 0 was not handed to everyone.
    EXPECT_NE(Competitor(0).m_speedLevel, 0);
    Type(*dialog, SpeedsDialog::kSpeed, "4");
    QTest::mouseClick(dialog->GetDlgItem<QPushButton>(SpeedsDialog::kSetSpeedForAll), Qt::LeftButton);
    for (size_t i = 0; i < m_core->m_competitors.size(); ++i)
        EXPECT_EQ(Competitor(i).m_speedLevel, 4) << i;

    dialog->GetDlgItem<QCheckBox>(SpeedsDialog::kRandomChanges)->setChecked(false);
    EXPECT_EQ(m_core->m_randomSpeedChanges, 0);
    dialog->OnCancel();
    QTest::qWait(0);
    // Delivers the pending deletion explicitly, so the null check below does not depend on when an
    // event loop would get to it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(closed);
}

TEST_F(SimulatorDialogsTest, LoopsOfOneNumberShareTheCompetitorsSkip)
{
    // A second loop of number 3 beside the first.
    CLoop* three = nullptr;
    for (const auto& loop : m_core->m_loops)
        if (loop->m_loopNumber == 3)
            three = loop.get();
    ASSERT_NE(three, nullptr);
    // The copy keeps loop number 3 and differs only in its place on the track, so two rows stand
    // for one number.
    auto twin = std::make_unique<CLoop>(*three);
    twin->m_pointIndex = three->m_pointIndex + 5;
    m_core->m_loops.push_back(std::move(twin));
    // Brings the active loops in line with the changed m_loops before the dialog and the later run
    // use them.
    m_core->RebuildActiveLoops();

    QWidget page;
    bool closed = false;
    QPointer<CompetitorTimelinesDialog> dialog =
        new CompetitorTimelinesDialog(*m_core, &page, [&closed] { closed = true; });
    Open(*dialog);
    auto* competitors = dialog->GetDlgItem<QTreeWidget>(CompetitorTimelinesDialog::kCompetitors);
    auto* timelines = dialog->GetDlgItem<QTreeWidget>(CompetitorTimelinesDialog::kTimelines);
    ASSERT_EQ(competitors->topLevelItemCount(), static_cast<int>(m_core->m_competitors.size()));
    competitors->setCurrentItem(competitors->topLevelItem(1));
    // The dialog reports the competitor's number, not its row: row 1 is number 2, held at
    // Competitor(1).
    EXPECT_EQ(dialog->ShownCompetitor(), 2);
    std::vector<QTreeWidgetItem*> rowsOfThree;
    for (int i = 0; i < timelines->topLevelItemCount(); ++i)
        if (timelines->topLevelItem(i)->text(1) == "Intermediate 1")
            rowsOfThree.push_back(timelines->topLevelItem(i));
    ASSERT_EQ(rowsOfThree.size(), 2u);
    // Only the first row is ticked. The second must follow, because the skip is stored per
    // competitor under the loop number, not per loop object.
    rowsOfThree[0]->setCheckState(0, Qt::Checked);
    EXPECT_EQ(rowsOfThree[1]->checkState(0), Qt::Checked);
    EXPECT_TRUE(Competitor(1).m_skippedLoops.at(3));
    // A missing entry and a stored false both mean not skipped; contains comes first because at
    // throws on a missing key.
    EXPECT_FALSE(Competitor(0).m_skippedLoops.contains(3) && Competitor(0).m_skippedLoops.at(3));
    SaveScreenshot(*dialog, "simulator_timelines_dialog");

    // The skipped loop gives that competitor no passings; the others still get them.
    m_sink.m_sent.clear();
    m_sim->RunOnFakeClock(m_clock, 120'000'000);
    bool skippedSent = false, othersSent = false;
    for (const SSentPassing& p : m_sink.m_sent) {
        if (p.m_loop == 3 && p.m_transponder == Competitor(1).Transponder())
            skippedSent = true;
        if (p.m_loop == 3 && p.m_transponder != Competitor(1).Transponder())
            othersSent = true;
    }
    EXPECT_FALSE(skippedSent);
    // Guards the check above, which would also pass if loop 3 had sent nothing for anyone.
    EXPECT_TRUE(othersSent);

    // A number that no longer exists leaves the list empty.
    dialog->ShowCompetitor(999);
    EXPECT_EQ(timelines->topLevelItemCount(), 0);
    dialog->OnOK();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace ravelo::test
