// The run control component on a result-manager client fed module 5's data set: the function keys
// and flags by run state as the messages the client sends (run change 66, new lap row 0x8001) and
// the log items, the restart question, the stop with a next run, and the manual passing as a row
// or as message 338 while the appliance link allows changes.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Libraries/TimingPage/RunControlDialog.h"
#include "framework/data/BaseRun.h"
#include "framework/data/Data.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMMessages.h"
#include "framework/views/RMComm.h"
#include "tests/support/QtTestApp.h"
#include "tests/timingpage/ApplianceLink.h"
#include "tests/views/RMCommFixture.h"

namespace ravelo::test {
namespace {

constexpr uint32_t kRun = kOtherRun;
constexpr uint32_t kActive = CBaseRun::kFlagActive;
constexpr uint32_t kTimed = CBaseRun::kFlagHasResults;

// Answers the restart question and the stop dialog as the test says.
class CTestRunControl : public CRunControlDialog {
public:
    bool restartAnswer = false;
    bool stopAnswer = false;
    uint32_t nextRun = 0xFFFFFFFF;
    int questions = 0;
    // What happens while the question is open (another event of the loop).
    std::function<void()> whileAsked;

protected:
    bool ConfirmRestart(const std::string&) override
    {
        ++questions;
        if (whileAsked)
            whileAsked();
        return restartAnswer;
    }
    bool ConfirmStop(CBaseRun&, uint32_t& next) override
    {
        ++questions;
        if (whileAsked)
            whileAsked();
        next = nextRun;
        return stopAnswer;
    }
};

class RunControlTest : public RMCommFixture {
protected:
    void SetUp() override
    {
        Load();
        // No run is active unless a test says so.
        SetFlags(kActiveRun, 0);
        Comm().GetLapView(kRun);
        Comm().GetLapView(kActiveRun);
        m_control.Initialize(&m_module, &Comm(), nullptr, &m_dm, nullptr, nullptr);
        m_control.SetRun(Comm().GetRun(kRun));
        Clear();
    }
    // The run's timing flags as the data copy would hold them after module 5's update.
    void SetFlags(uint32_t runId, uint32_t flags)
    {
        CBaseRun* run = Comm().GetRun(runId);
        run->m_flags = (run->m_flags & ~(kActive | kTimed)) | flags;
        Comm().GetData()->SetActiveRun(run);
    }
    void RunFlags(uint32_t flags) { SetFlags(kRun, flags); }
    // What went out: "66 <run>" for a run change, "row <run> kind type/flag-kind at <time>" for a
    // new lap row, "338 <time>" for the appliance, and the log labels as "log <label>".
    std::vector<std::string> Journal() const
    {
        std::vector<std::string> out;
        for (const CMessage* m : m_sent.Messages()) {
            const uint8_t* b = m->GetData();
            uint32_t run = 0;
            std::memcpy(&run, b, 4);
            if (m->GetType() == RUN_MODIFY) {
                out.push_back("66");
            } else if (m->GetType() == RM_LAPVIEW_NEW_ROW) {
                uint32_t flags = 0;
                int64_t time = 0;
                std::memcpy(&flags, b + 4 + 17, 4);
                std::memcpy(&time, b + 4 + 33, 8);
                out.push_back("row " + std::string(run == kRun ? "run" : "next") + " kind " +
                              std::to_string((flags >> 2) & 7) + " flag " + std::to_string((flags >> 16) & 7) + "/" +
                              std::to_string((flags >> 19) & 7) + " bits " + std::to_string(flags & 0x802) + " at " +
                              std::to_string(time));
            } else if (m->GetType() == DM_INSERT_MANUAL_EVENT) {
                int64_t time = 0;
                std::memcpy(&time, b, 8);
                out.push_back("338 " + std::to_string(time));
            } else {
                out.push_back(std::to_string(m->GetType()));
            }
        }
        for (const CLogItem& item : m_sent.LogItems())
            out.push_back("log " + item.GetLabel());
        return out;
    }

    // The application comes before the component's window below.
    bool m_app = [] {
        QtTestApp();
        return true;
    }();
    CDMComm m_dm{&m_module};
    CTestRunControl m_control;
};

// The keys on each run state: what starts, what is dropped, and Ctrl that cannot start a run.
TEST_F(RunControlTest, KeysByRunStateStartFlagOrDropAsTheTimingStateSays)
{
    const int64_t t = 36000LL * 1000000;
    const struct {
        const char* name;
        uint32_t flags;
        int key;
        std::vector<std::string> journal;
    } cases[] = {
        {"F5 on a new run",
         0,
         CRunControlDialog::kF5,
         {"66", "row run kind 4 flag 1/0 bits 0 at 36000000000", "log startrun", "log addflag"}},
        {"F7 on a new run", 0, CRunControlDialog::kF7, {}},
        {"F8 on a new run", 0, CRunControlDialog::kF8, {}},
        {"Ctrl+F5 on a new run", 0, CRunControlDialog::kF5 + CRunControlDialog::kCtrl, {}},
        {"F9 without oval", kActive | kTimed, CRunControlDialog::kF9, {}},
        {"F6 on a running run",
         kActive | kTimed,
         CRunControlDialog::kF6,
         {"row run kind 4 flag 2/0 bits 0 at 36000000000", "log addflag"}},
        {"Ctrl+F7 on a running run",
         kActive | kTimed,
         CRunControlDialog::kF7 + CRunControlDialog::kCtrl,
         {"row run kind 4 flag 4/0 bits 0 at 36000000000", "log addflag"}},
        {"F8 on a running run",
         kActive | kTimed,
         CRunControlDialog::kF8,
         {"row run kind 4 flag 0/2 bits 0 at 36000000000", "log addflag"}},
        {"F10 on a running run",
         kActive | kTimed,
         CRunControlDialog::kF10,
         {"row run kind 3 flag 0/0 bits 2 at 36000000000"}},
        {"F10 on a new run", 0, CRunControlDialog::kF10, {}},
    };
    int64_t time = t;
    for (const auto& c : cases) {
        RunFlags(c.flags);
        Clear();
        // Each case a time of its own; the journal names the first.
        m_control.OnInput(c.key, time);
        std::vector<std::string> journal = Journal();
        for (std::string& line : journal)
            if (const size_t at = line.find(" at "); at != std::string::npos)
                line = line.substr(0, at) + " at " + std::to_string(t);
        EXPECT_EQ(journal, c.journal) << c.name;
        time += 1000;
    }
}

// Two inputs at one microsecond make one flag; a run cannot start while another is active.
TEST_F(RunControlTest, OneTimeMakesOneFlagAndAnotherActiveRunBlocksTheStart)
{
    RunFlags(kActive | kTimed);
    m_control.OnInput(CRunControlDialog::kF6, 5000);
    m_control.AddFlagGuarded(2, 0, 5000);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"row run kind 4 flag 2/0 bits 0 at 5000", "log addflag"}));

    RunFlags(0);
    SetFlags(kActiveRun, kActive);
    Clear();
    m_control.OnInput(CRunControlDialog::kF5, 6000);
    EXPECT_TRUE(Journal().empty());
}

// A stopped run asks first: No changes nothing, Yes restarts it and adds the green row.
TEST_F(RunControlTest, RestartingAStoppedRunAsksAndOnYesCommitsTwice)
{
    RunFlags(kTimed);
    m_control.OnInput(CRunControlDialog::kF5, 7000);
    EXPECT_EQ(m_control.questions, 1);
    EXPECT_TRUE(Journal().empty());
    m_control.restartAnswer = true;
    m_control.OnInput(CRunControlDialog::kF5, 7001);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"66", "row run kind 4 flag 1/0 bits 0 at 7001", "log restartrun",
                                                   "log addflag"}));
}

// The stop row on the stopped run, then the next run started with a warm-up row at the same time;
// a cancelled stop sends nothing.
TEST_F(RunControlTest, StopWithANextRunStartsItWithAWarmUpAtTheSameTime)
{
    RunFlags(kActive | kTimed);
    m_control.AddFlagGuarded(0, 3, 8000);
    EXPECT_TRUE(Journal().empty()) << "cancelled";
    m_control.stopAnswer = true;
    m_control.nextRun = kActiveRun;
    m_control.AddFlagGuarded(0, 3, 8001);
    // The next run's lap view is asked for; its warm-up row goes once module 5 serves it.
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"row run kind 4 flag 0/3 bits 0 at 8001", "66", std::to_string(RUN_SUBSCRIBE),
                                        std::to_string(RM_LAPVIEW_ALL_ROWS), std::to_string(RM_LAPVIEW_SECTION_RESULTS),
                                        "log stoprun", "log addflagauto"}));
    EXPECT_EQ(m_control.GetRunId(), kActiveRun);
    Clear();
    Deliver(RM_LAPVIEW_ALL_ROWS, [](CMessage& m) { m.Write(kActiveRun).Write(uint32_t{0}); });
    EXPECT_EQ(Journal(), (std::vector<std::string>{"row next kind 4 flag 0/0 bits 0 at 8001"}));
    Deliver(RM_LAPVIEW_ALL_ROWS, [](CMessage& m) { m.Write(kActiveRun).Write(uint32_t{0}); });
    EXPECT_EQ(Journal().size(), 1u) << "once";
}

// The link goes while the restart question or the stop dialog is open, and every run with it:
// answered Yes, the command ends without a change and reads no run that is gone.
TEST_F(RunControlTest, ARunGoneWhileAskedEndsTheCommandWithoutAChange)
{
    struct SCase {
        const char* name;
        uint32_t flags;
        int type;
        int kind;
    };
    for (const SCase c : {SCase{"restart", kTimed, 0, 1}, SCase{"stop", kActive | kTimed, 0, 3}}) {
        SCOPED_TRACE(c.name);
        Load();
        SetFlags(kActiveRun, 0);
        m_control.SetRun(Comm().GetRun(kRun));
        RunFlags(c.flags);
        Clear();
        m_control.restartAnswer = m_control.stopAnswer = true;
        m_control.nextRun = kActiveRun;
        m_control.whileAsked = [this] {
            Comm().OnModuleChanged(RESULT_MANAGER_MODULE, kManagerKernel, kManagerComputer, 0);
        };
        const int asked = m_control.questions;
        m_control.AddFlagGuarded(c.type, c.kind, 9000 + asked);
        EXPECT_EQ(m_control.questions, asked + 1);
        EXPECT_EQ(Comm().GetRun(kRun), nullptr);
        for (const std::string& line : Journal())
            EXPECT_TRUE(line.rfind("row ", 0) != 0 && line != "66" && line != "log restartrun" && line != "log stoprun")
                << line;
        m_control.whileAsked = nullptr;
    }
}

// F10 goes to the appliance as 338 with the UTC time while its link allows changes.
TEST_F(RunControlTest, ManualPassingGoesToTheApplianceWhileItsLinkAllowsChanges)
{
    RunFlags(kActive | kTimed);
    ReportApplianceLink(m_dm, 1, 1);
    Clear();
    m_control.OnInput(CRunControlDialog::kF10, 9000);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"338 " + std::to_string(9000 + GetTimeZoneBiasMicros())}));
}

}  // namespace
}  // namespace ravelo::test
