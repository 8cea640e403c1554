// The beacon-manager client over the module bench against the test appliance's beacon manager:
// the start, the setup subscription and the configurations with a commit echoed back; the status
// stream of an event-data handle within its window and the beacon logs of a trigger.

#include <gtest/gtest.h>

#include <algorithm>

#include "sdk/appliance/BMComm.h"
#include "tests/sdk/support/ModuleBench.h"

using namespace quelto;
using namespace ravelo::test;

namespace {

// Takes the beacon-manager client through two whole exchanges with the test appliance, one on
// configurations and one on event data. Heard turns callbacks into lines of name, kind and count,
// and BmBench connects it, the client and the appliance. The appliance's records are staged by
// commands before bm_start, whose started event makes the client subscribe to setup 3; the data
// requests wait for that subscription. Saw pumps until a line stands anywhere in the record, so a
// repeated line cannot be told from its first occurrence.
struct Heard : CBMCommObserver, CBMEventDataObserver {
    std::vector<std::string> events;
    std::function<void()> onStart;
    void OnModuleStarted() override
    {
        events.push_back("started");
        if (onStart)
            onStart();
    }
    void OnSystemSetupSubscribed(uint32_t setupId) override { events.push_back("setup " + std::to_string(setupId)); }
    void OnBeaconDownloadConfigs(uint32_t kind, uint32_t, const CCursorVector<CBMBeaconDownloadConfig>& list) override
    {
        events.push_back("configs " + std::to_string(kind) + " " + std::to_string(list.GetCount()));
    }
    void OnBeaconDownloadStatus(uint32_t kind, uint32_t, const CCursorVector<CBMBeaconDownloadStatus>& list) override
    {
        events.push_back("status " + std::to_string(kind) + " " + std::to_string(list.GetCount()));
    }
    void OnBeaconLogs(uint32_t kind, uint32_t, const CCursorVector<CBMBeaconLog>& list) override
    {
        events.push_back("logs " + std::to_string(kind) + " " + std::to_string(list.GetCount()));
    }
};

struct BmBench {
    ModuleBench bench;
    CBMComm comm{&bench.GetSink()};
    Heard heard;

    BmBench()
    {
        comm.AddObserver(&heard);
        // The client checks edits against this level, so it has to be set before a test inserts or
        // updates.
        comm.SetUserLevel(bench.GetConnection().level);
        // As the handle's adapter does: the setup is subscribed once the module has started.
        heard.onStart = [this] { comm.SubscribeSystemSetup(3); };
        bench.SetHandler([this](std::unique_ptr<CMessage> m) {
            // A message the client does not accept stays in the unique_ptr and is freed on return;
            // release is called just for those handed over.
            if (CBMComm::Accepts(*m))
                comm.OnMessage(m.release());
        });
    }
    bool Command(const std::string& json) { return bench.Appliance().Command(json); }
    bool Saw(const std::string& event)
    {
        return bench.PumpUntil(
            [&] { return std::find(heard.events.begin(), heard.events.end(), event) != heard.events.end(); });
    }
    std::string FrameBody(uint32_t id)
    {
        const auto frame = bench.Appliance().WaitFrame(id);
        // The word none sets a frame that never came apart from one that came with an empty body,
        // as the cancel request does.
        return frame ? (*frame)["body"].asString() : "none";
    }
};

}  // namespace

TEST(SdkBMAppliance, ConfigurationsOfTheSetupAreLoadedAndCommitted)
{
    BmBench b;
    ASSERT_TRUE(b.bench.Ready());
    // Configuration 7 belongs to setup 4, so the subscription to setup 3 loads two of the three.
    ASSERT_TRUE(b.Command(R"({"cmd": "bm_configs", "configs": [{"id": 5, "systemsetupid": 3},
        {"id": 6, "systemsetupid": 3, "loopid": 2}, {"id": 7, "systemsetupid": 4}]})"));
    EXPECT_TRUE(b.comm.SubscribeObjectData(true, BM_CONFIGS));
    ASSERT_TRUE(b.Command(R"({"cmd": "bm_start"})"));
    ASSERT_TRUE(b.Saw("started"));
    EXPECT_EQ(b.comm.GetConnectionId(), ModuleBench::kContextId);
    // The body is the setup id 3 as four bytes, low byte first.
    EXPECT_EQ(b.FrameBody(0x290004), "03000000");
    ASSERT_TRUE(b.Saw("setup 3"));
    ASSERT_TRUE(b.Saw("configs 0 2"));
    EXPECT_EQ(b.comm.Configs().Find(6)->m_block.loopid, 2u);

    // An unset id leaves the choice to the appliance, whose echo brings the new record back as
    // 501.
    CBMModifyBeaconDownloadConfig* insert = b.comm.InsertBeaconDownloadConfig(kUnsetId);
    ASSERT_NE(insert, nullptr);
    insert->m_block->transponderid = 77;
    CBMModifyBeaconDownloadConfig* update = b.comm.UpdateBeaconDownloadConfig(5);
    ASSERT_NE(update, nullptr);
    update->m_block->duration = 300;
    b.comm.CommitChanges(0);
    // The insert and the update come back as separate batches, kind 1 and kind 2, with one record
    // each. The held list changes with these echoes and not with the commit.
    ASSERT_TRUE(b.Saw("configs 1 1"));
    ASSERT_TRUE(b.Saw("configs 2 1"));
    EXPECT_EQ(b.comm.Configs().Find(5)->m_block.duration, 300u);
    EXPECT_EQ(b.comm.Configs().Find(501)->m_block.transponderid, 77u);
    EXPECT_EQ(b.comm.Configs().GetCount(), 3u);

    EXPECT_TRUE(b.comm.CancelBeaconDownload());
    EXPECT_TRUE(b.comm.StartManualBeaconDownload(9, 1000));
    EXPECT_EQ(b.FrameBody(0x290013), "");
    // The transponder 9 takes four bytes and the time 1000, or 0x3e8, takes eight, both low byte
    // first.
    EXPECT_EQ(b.FrameBody(0x290014), "09000000e803000000000000");
}

TEST(SdkBMAppliance, StatusStreamFollowsTheWindowAndLogsComeByTrigger)
{
    BmBench b;
    ASSERT_TRUE(b.bench.Ready());
    // Just one record fits: 1 has setup 3 and time 150 within 100 to 200, while 2 lies outside the
    // window at 250 and 3 belongs to setup 4.
    ASSERT_TRUE(b.Command(R"({"cmd": "bm_stream", "kind": "status", "items": [
        {"id": 1, "systemsetupid": 3, "createdtime": 150}, {"id": 2, "systemsetupid": 3, "createdtime": 250},
        {"id": 3, "systemsetupid": 4, "createdtime": 150}]})"));
    ASSERT_TRUE(b.Command(R"({"cmd": "bm_logs", "logs": [
        {"id": 2, "systemsetupid": 3, "triggerid": 12, "readings": [[10, 40], [20, 0], [30, 50]]},
        {"id": 1, "systemsetupid": 3, "triggerid": 12}]})"));
    CBMEventData* eventData = b.comm.CreateEventData();
    // Window, observer, options and subscription are all in place before bm_start, so the first
    // request already carries the window and its answer is heard.
    eventData->SetTimeRange(100, 200, CParameters());
    eventData->AddObserver(&b.heard);
    eventData->SetOptions(BM_STATUS, true, true, kUnsetId);
    eventData->Subscribe(true, BM_STATUS);
    ASSERT_TRUE(b.Command(R"({"cmd": "bm_start"})"));
    ASSERT_TRUE(b.Saw("status 0 1"));
    ASSERT_NE(eventData->Statuses().Find(1), nullptr);
    ASSERT_TRUE(b.Command(R"({"cmd": "bm_stream", "kind": "status", "push": true, "items": [
        {"id": 4, "systemsetupid": 3, "createdtime": 160}]})"));
    ASSERT_TRUE(b.Saw("status 1 1"));
    // The pushed record 4 has the time 160, inside the window, and joins the one already held.
    EXPECT_EQ(eventData->Statuses().GetCount(), 2u);

    EXPECT_TRUE(eventData->RequestBeaconLogs(12));
    ASSERT_TRUE(b.Saw("logs 0 2"));
    CBMBeaconLog* first = eventData->Logs().GetFirstLog(12);
    ASSERT_NE(first, nullptr);
    // The appliance was given log 2 ahead of log 1, yet the walk starts at 1, because the logs of
    // a trigger are ordered by id.
    EXPECT_EQ(first->GetId(), 1u);
    CBMBeaconLog* second = eventData->Logs().GetNextLog(12);
    ASSERT_NE(second, nullptr);
    // Log 2 was staged with three readings, but the one with signal 0 is not carried, which leaves
    // two.
    EXPECT_EQ(second->GetDataCount(), 2u);
}
