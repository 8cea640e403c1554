// The print scheduler on a result-manager client fed module 5's lap rows and run info: print-outs
// every so many lead laps, every so many minutes of race time (the last completed lap at once, or
// the lap under way when the leader completes it), once per interval however often the run info
// changes, and the intervals checked at Close.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QSpinBox>
#include <QTest>

#include <string>
#include <vector>

#include "Libraries/TimingPage/PrintSchedule.h"
#include "Libraries/TimingPage/PrintSchedulerDialog.h"
#include "console/controls/Profile.h"
#include "framework/views/TTView.h"
#include "platform/MessageBox.h"
#include "tests/timingpage/OperatorDialogFixture.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {
namespace {

const CViewWriter& RunInfo()
{
    static const CViewWriter writer({{"lgHeader_ElapsedTime", kCellZTLTime}});
    return writer;
}

class PrintSchedulerTest : public OperatorDialogFixture {
protected:
    void SetUp() override
    {
        OperatorDialogFixture::SetUp();
        Run().m_type = CBaseRun::kTypeRace;
        m_schedule = std::make_unique<CPrintSchedule>();
        m_schedule->m_printerName = "Hourly";
    }
    void TearDown() override
    {
        platform::SetMessageBoxHandler({});
        m_dialog.reset();
        OperatorDialogFixture::TearDown();
    }
    // The window on the run, scheduled by laps or minutes, with an empty lap view.
    void Open(bool byLaps, int interval)
    {
        (byLaps ? m_schedule->m_printOnLaps : m_schedule->m_printOnTime) = 1;
        (byLaps ? m_schedule->m_lapsInterval : m_schedule->m_minutesInterval) = interval;
        m_dialog = std::make_unique<CPrintSchedulerDialog>(m_schedule.get());
        m_dialog->Initialize(&m_module, &Comm(), nullptr, nullptr, nullptr, nullptr);
        m_dialog->Create();
        m_dialog->SetRun(&Run());
        Rows(RM_LAPVIEW_ALL_ROWS, {});
    }
    void Lead(uint32_t key, uint16_t lead, uint32_t runId = kRun)
    {
        SRMLapRowFields f;
        f.m_competitorId = 1;
        f.m_lead = lead;
        f.m_lapCount = lead;
        f.m_passingTime = key * kOneSecond;
        Rows(RM_LAPVIEW_NEW_ROW, {{key, f}}, runId);
    }
    void Elapsed(int64_t microseconds, bool first)
    {
        CTTView& view = *m_dialog->GetRunInfoView();
        if (first) {
            RunInfo().ApplyLayout(view);
            RunInfo().ApplyWhole(view, {}, {{1, 0, {std::to_string(microseconds)}}});
        } else {
            RunInfo().ApplyChanged(view, {}, {{1, 0, {std::to_string(microseconds)}}});
        }
    }

    std::unique_ptr<CPrintSchedule> m_schedule;
    std::unique_ptr<CPrintSchedulerDialog> m_dialog;
};

// Every 10 laps: lead laps 1, 11 and 21 print the results of lead laps 0, 10 and 20; the laps
// between and a row of an earlier lead lap print nothing.
TEST_F(PrintSchedulerTest, EveryTenLeadLaps)
{
    Open(true, 10);
    uint32_t key = 1;
    for (uint16_t lead : {1, 2, 5, 10, 11, 11, 3, 12, 20, 21, 22})
        Lead(key++, lead);
    EXPECT_EQ(m_dialog->GetPrinted(), (std::vector<int64_t>{0, 10, 20}));
}

// Every 30 minutes: at 30:00 in lead lap 14 the last completed lap (13) prints at once, or, with
// "Next completed", lap 14 once lead lap 15 begins. Several run-info updates in the same second
// print once; the next interval prints again.
TEST_F(PrintSchedulerTest, EveryThirtyMinutes)
{
    if (Comm().GetActiveRun() == nullptr)
        GTEST_SKIP() << "the data set has no active run";
    struct Case {
        int choice;
        std::vector<int64_t> atOnce;
        std::vector<int64_t> atNextLap;
    } cases[] = {
        {0, {13}, {13}},
        {1, {}, {14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        Open(false, 30);
        m_dialog->findChild<QComboBox*>(QString::number(CPrintSchedulerDialog::kChoiceId))->setCurrentIndex(c.choice);
        Lead(1, 14);
        Elapsed(29 * 60 * kOneSecond, true);
        for (int64_t us : {1800000000LL, 1800200000LL, 1800900000LL})
            Elapsed(us, false);
        EXPECT_EQ(m_dialog->GetPrinted(), c.atOnce);
        Lead(2, 15);
        EXPECT_EQ(m_dialog->GetPrinted(), c.atNextLap);
        m_dialog->ClearRun();
    }
}

// "Next completed" due at 30:00 in lead lap 14 of one race belongs to it: another race bound
// meanwhile prints nothing as its own leader begins lap 15; back on the first race, its lap 15
// prints lap 14.
TEST_F(PrintSchedulerTest, ANextCompletedPrintOutBelongsToItsRun)
{
    if (Comm().GetActiveRun() == nullptr)
        GTEST_SKIP() << "the data set has no active run";
    CBaseRun& other = *Comm().GetRun(kActiveRun);
    other.m_type = CBaseRun::kTypeRace;
    Open(false, 30);
    m_dialog->findChild<QComboBox*>(QString::number(CPrintSchedulerDialog::kChoiceId))->setCurrentIndex(1);
    Lead(1, 14);
    Elapsed(29 * 60 * kOneSecond, true);
    Elapsed(1800000000LL, false);
    ASSERT_EQ(m_dialog->GetPendingLap(), 14);

    m_dialog->SetRun(&other);
    ASSERT_EQ(m_dialog->GetRun(), &other);
    Rows(RM_LAPVIEW_ALL_ROWS, {}, kActiveRun);
    Lead(1, 14, kActiveRun);
    Lead(2, 15, kActiveRun);
    EXPECT_EQ(m_dialog->GetPrinted(), std::vector<int64_t>{});

    m_dialog->SetRun(&Run());
    Rows(RM_LAPVIEW_ALL_ROWS, {});
    Lead(2, 15);
    EXPECT_EQ(m_dialog->GetPrinted(), std::vector<int64_t>{14});
}

// Close checks the shown schedule's interval: 3 laps or 1441 minutes are refused with the limits
// and the window stays; valid values are stored in the profile.
TEST_F(PrintSchedulerTest, CloseChecksTheInterval)
{
    std::vector<std::string> shown;
    platform::SetMessageBoxHandler([&](const std::string& text, const std::string&, uint32_t) {
        shown.push_back(text);
        return IDOK;
    });
    struct Case {
        bool byLaps;
        int value;
        const char* message;
    } cases[] = {
        {true, 3, "Please enter a value between 5 and 1000."},
        {false, 1441, "Please enter a value between 5 and 1440."},
        {true, 25, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        shown.clear();
        m_schedule->m_printOnLaps = m_schedule->m_printOnTime = 0;
        Open(c.byLaps, 10);
        m_dialog->show();
        m_dialog
            ->findChild<QSpinBox*>(
                QString::number(c.byLaps ? CPrintSchedulerDialog::kLapsEditId : CPrintSchedulerDialog::kMinutesEditId))
            ->setValue(c.value);
        if (c.value == 3)
            SaveScreenshot(*m_dialog, "print_scheduler");
        m_dialog->OnCancel();
        if (c.message != nullptr) {
            EXPECT_EQ(shown, std::vector<std::string>{c.message});
            EXPECT_TRUE(m_dialog->isVisible());
        } else {
            EXPECT_TRUE(shown.empty());
            EXPECT_FALSE(m_dialog->isVisible());
            EXPECT_EQ(AppProfile().GetProfileInt("PrintScheduler", "PrintOnLapsCount", 0), 25);
        }
    }
}

}  // namespace
}  // namespace ravelo::test
