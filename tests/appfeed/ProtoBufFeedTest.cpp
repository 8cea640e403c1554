// The app feed on a result-manager client fed by a scripted module 5: the current track and run
// it takes, enabling and disabling with their log lines and status, the run switch, and the gate
// that the runs view's first data opens.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Libraries/DistributionPage/AppFeed/ProtoBufFeed.h"
#include "framework/kernel/DebugPrint.h"
#include "tests/appfeed/ScriptedViewFixture.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

constexpr uint32_t kTrackId = 3;
constexpr uint32_t kEventId = 0x80000001;
constexpr uint32_t kActiveRun = 0x40000001;
constexpr uint32_t kOtherRun = 0x40000002;

SDataSet DataSet()
{
    SDataSet set;
    set.tracks.push_back({kTrackId, "Ring", "Venue", 1.0, false, {}, {}});
    set.events.push_back({kEventId, "Meeting", "M", CBaseEvent::kNone, kTrackId, CBaseEvent::kFlagActive});
    SRunSpec active{kActiveRun, kEventId, "Final", "F", CBaseRun::kTypeRace};
    active.flags |= CBaseRun::kFlagActive;
    set.runs.push_back(active);
    set.runs.push_back({kOtherRun, kEventId, "Heat", "H", CBaseRun::kTypeRace});
    return set;
}

class ProtoBufFeedTest : public ScriptedViewFixture {
protected:
    ProtoBufFeedTest()
    {
        m_rm->DefineView("lgView_Runs", {{"lgHeader_UniqueID", kCellDWord}}, {{kActiveRun, {}}, {kOtherRun, {}}});
        m_rm->Connect(DataSet());
        m_feed = std::make_unique<CProtoBufFeed>(m_comm.get(), nullptr);
    }
    ~ProtoBufFeedTest() override { m_feed.reset(); }
    CRun* Run(uint32_t id) { return dynamic_cast<CRun*>(m_comm->GetRun(id)); }
    size_t LogCount(const std::string& text) const
    {
        size_t n = 0;
        for (const CLogItem& item : m_sent.LogItems())
            if (item.GetLabel() == "protobuffeed" && item.GetMessage() == text)
                ++n;
        return n;
    }

    EnvironmentGuard m_port{"RAVELO_APPFEED_PORT", "0"};
    std::unique_ptr<CProtoBufFeed> m_feed;
};

TEST_F(ProtoBufFeedTest, TheRunsViewsFirstDataOpensTheGate)
{
    EXPECT_EQ(m_feed->GetCurrentTrack(), m_comm->GetTrack(kTrackId));
    EXPECT_FALSE(m_feed->GetServer().IsAccepting());
    m_rm->Pump();
    EXPECT_TRUE(m_feed->GetServer().IsAccepting());
}

TEST_F(ProtoBufFeedTest, EnablingTakesTheActiveRunAndSwitchingFollowsTheRules)
{
    m_rm->Pump();
    EXPECT_EQ(m_feed->GetStatusText(), "Status: Disabled");
    // Disabled, a selected run is not followed.
    m_feed->SetRun(Run(kOtherRun));
    EXPECT_EQ(m_feed->GetCurrentRun(), nullptr);

    m_feed->Enable(true);
    EXPECT_EQ(LogCount("ProtoBufFeed is enabled"), 1u);
    EXPECT_EQ(m_feed->GetCurrentRun(), Run(kActiveRun));
    EXPECT_TRUE(WaitUntil([&] { return m_feed->GetServer().IsListening(); }));
    EXPECT_NE(m_feed->GetPort(), 0);
    EXPECT_EQ(m_feed->GetStatusText(), "Status: Enabled");
    // The current run again changes nothing; another one is followed.
    m_feed->SetRun(Run(kActiveRun));
    EXPECT_EQ(m_feed->GetCurrentRun(), Run(kActiveRun));
    m_feed->SetRun(nullptr);
    EXPECT_EQ(m_feed->GetCurrentRun(), Run(kActiveRun));
    m_feed->SetRun(Run(kOtherRun));
    EXPECT_EQ(m_feed->GetCurrentRun(), Run(kOtherRun));

    // Enabling an enabled feed logs again; the second start finds the thread running.
    const uint16_t port = m_feed->GetPort();
    DebugPrintCapture capture;
    m_feed->Enable(true);
    EXPECT_EQ(LogCount("ProtoBufFeed is enabled"), 2u);
    EXPECT_TRUE(capture.Contains("Listen socket already initialized"));
    EXPECT_EQ(m_feed->GetPort(), port);

    m_feed->Enable(false);
    EXPECT_EQ(LogCount("ProtoBufFeed is disabled"), 1u);
    EXPECT_FALSE(m_feed->GetServer().IsRunning());
    EXPECT_EQ(m_feed->GetStatusText(), "Status: Disabled");
    // A switch while disabled releases the run; enabling follows the active run again.
    m_feed->SetRun(Run(kActiveRun));
    EXPECT_EQ(m_feed->GetCurrentRun(), nullptr);
    m_feed->Enable(true);
    EXPECT_EQ(m_feed->GetCurrentRun(), Run(kActiveRun));
}

TEST_F(ProtoBufFeedTest, BuildersAreFoundByTheirViewsName)
{
    m_rm->Pump();
    CTTView* runs = m_comm->GetView("lgView_Runs", false, CParameters(), 0);
    ASSERT_NE(m_feed->FindBuilder(*runs), nullptr);
    EXPECT_EQ(m_feed->FindBuilder(*runs)->GetName(), "lgView_Runs");
    CTTView* schedule = m_comm->GetView("lgView_EventSchedule", false, CParameters(), 0);
    EXPECT_EQ(m_feed->FindBuilder(*schedule), nullptr);
}

}  // namespace
}  // namespace ravelo::test
