// The application-manager client over the module bench against the test appliance's application
// manager: the greeting's requests, the setup subscription and switches, and a commit echoed back.

#include <gtest/gtest.h>

#include "tests/sdk/am/AMTestSupport.h"
#include "tests/sdk/support/ModuleBench.h"

using namespace quelto;
using namespace ravelo::test;

namespace {

// The comm's sends go through the bench's context; what the appliance sends to it comes back.
struct AmBench {
    ModuleBench bench;
    CAMComm comm{&bench.GetSink()};
    AmRecorder recorder;

    AmBench()
    {
        comm.AddObserver(&recorder);
        comm.SetUserLevel(bench.GetConnection().level);
        bench.SetHandler([this](std::unique_ptr<CMessage> m) {
            if (CAMComm::Accepts(*m))
                comm.OnMessage(m.release());
        });
    }
    bool Command(const std::string& json) { return bench.Appliance().Command(json); }
    bool Saw(const std::string& event)
    {
        return bench.PumpUntil(
            [&] { return std::find(recorder.events.begin(), recorder.events.end(), event) != recorder.events.end(); });
    }
    std::string FrameBody(uint32_t id)
    {
        const auto frame = bench.Appliance().WaitFrame(id);
        return frame ? (*frame)["body"].asString() : "none";
    }
};

constexpr const char* kOpen = "ffffffffffffff7f";

}  // namespace

TEST(SdkAMAppliance, GreetingSubscriptionAndSwitches)
{
    AmBench b;
    ASSERT_TRUE(b.bench.Ready());
    ASSERT_TRUE(b.Command(R"({"cmd": "am_setups", "setups": [{"id": 3}, {"id": 4}], "active": 3})"));
    ASSERT_TRUE(b.Command(R"({"cmd": "am_greet"})"));
    ASSERT_TRUE(b.Saw("ready"));
    EXPECT_EQ(b.FrameBody(0x100004), "");
    EXPECT_EQ(b.FrameBody(0x100009), std::string("ffffffff") + kOpen + kOpen + "ffffffff01" + "0000000000000000");
    ASSERT_TRUE(b.Saw("switched 3"));
    // The switcher's answer: subscribe the setup the appliance runs.
    b.comm.SubscribeSystemSetup(b.comm.GetActiveSetupId());
    EXPECT_EQ(b.FrameBody(0x100007), std::string("03000000") + kOpen + kOpen);
    ASSERT_TRUE(b.Saw("subscribed 3"));
    ASSERT_NE(b.comm.GetSystemSetupInUse(), nullptr);
    EXPECT_EQ(b.comm.GetSystemSetupInUse()->GetId(), 3u);
    ASSERT_TRUE(b.Saw("zones 0 2"));
    EXPECT_STREQ(b.comm.GetTimezoneName(), "Europe/Amsterdam");

    // A scripted switch, then two in a row: the client ends on the second.
    ASSERT_TRUE(b.Command(R"({"cmd": "am_switch", "id": 4})"));
    ASSERT_TRUE(b.Saw("switched 4"));
    ASSERT_TRUE(b.Command(R"({"cmd": "am_switch", "id": 3})"));
    ASSERT_TRUE(b.Command(R"({"cmd": "am_switch", "id": 4})"));
    ASSERT_TRUE(b.bench.PumpUntil(
        [&] { return std::count(b.recorder.events.begin(), b.recorder.events.end(), "switched 4") == 2; }));
    EXPECT_EQ(b.comm.GetActiveSetupId(), 4);
}

TEST(SdkAMAppliance, AnUpdatedSetupIsCommittedAndEchoed)
{
    AmBench b;
    ASSERT_TRUE(b.bench.Ready());
    b.comm.SetUserLevel(20);
    ASSERT_TRUE(b.Command(R"({"cmd": "am_setups", "setups": [{"id": 3, "description": "Main"}], "active": 3})"));
    ASSERT_TRUE(b.Command(R"({"cmd": "am_greet"})"));
    ASSERT_TRUE(b.Saw("setups 0 1"));
    CAMModifySystemSetup* edit = b.comm.UpdateSystemSetup(3);
    ASSERT_NE(edit, nullptr);
    std::strcpy(edit->m_block->description, "Renamed");
    b.comm.CommitChanges(77);
    const auto frame = b.bench.Appliance().WaitFrame(0x10000B);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ((*frame)["final"].asUInt() & 1, 1u);
    EXPECT_EQ((*frame)["request"].asUInt(), 77u);
    ASSERT_TRUE(b.Saw("setups 2 1"));
    EXPECT_STREQ(b.comm.FindSystemSetup(3)->m_block.description, "Renamed");

    // Competitors: a full list on subscription, a committed insert echoed with its new id.
    ASSERT_TRUE(b.Command(R"({"cmd": "am_competitors", "count": 50})"));
    ASSERT_TRUE(b.comm.SubscribeKind(true, AM_COMPETITORS));
    ASSERT_TRUE(b.Saw("competitors 0 50"));
    CAMModifyCompetitor* added = b.comm.InsertCompetitor("fresh");
    ASSERT_NE(added, nullptr);
    b.comm.CommitChanges(78);
    ASSERT_TRUE(b.Saw("competitors 1 1"));
    ASSERT_NE(b.comm.FindCompetitorByGuid("fresh"), nullptr);
    EXPECT_EQ(b.comm.FindCompetitorByGuid("fresh")->GetId(), 1001u);

    // Data blocks: pushed, asked for by their MD5, committed and echoed; a reset reports them gone.
    ASSERT_TRUE(b.Command(R"({"cmd": "am_blocks", "blocks": [{"name": "pushed", "data": "616263"}]})"));
    ASSERT_TRUE(b.Saw("blocks 1 1"));
    ASSERT_TRUE(b.Command(R"({"cmd": "am_blocks", "push": false, "blocks": [{"name": "kept", "data": "78797a"}]})"));
    const std::string md5 = "d16fb36f0911f878998c136191af705e";  // of "xyz"
    EXPECT_EQ(b.comm.DataBlocks().RequestBlock(md5), nullptr);
    ASSERT_TRUE(b.bench.PumpUntil([&] { return b.comm.DataBlocks().RequestBlock(md5) != nullptr; }));
    EXPECT_STREQ(b.comm.DataBlocks().RequestBlock(md5)->GetName(), "kept");
    ASSERT_TRUE(b.Command(R"({"cmd": "am_blocks", "legacy": true, "blocks": [{"name": "old", "data": "6f6c64"}]})"));
    ASSERT_TRUE(b.bench.PumpUntil([&] {
        return b.comm.DataBlocks().RequestBlock("149603e6c03516362a8da23f624db945") != nullptr;  // of "old"
    }));
    CModifyDataBlock* block = b.comm.DataBlocks().NewBlock();
    block->SetData("made", "123", 3);
    // The commit sends the pending blocks and lets go of them.
    const std::string made = block->GetMD5();
    b.comm.CommitChanges(79);
    EXPECT_EQ(b.FrameBody(0x10001B).substr(0, 8), "01000000");
    ASSERT_TRUE(b.bench.PumpUntil([&] { return b.comm.DataBlocks().RequestBlock(made) != nullptr; }));

    // Log items of an event-data handle, routed by its id.
    CAMEventData* data = b.comm.CreateEventData();
    ASSERT_TRUE(b.Command(R"({"cmd": "am_event", "id": 1048608, "context": 0, "items": [{"id": 1}, {"id": 2}]})"));
    ASSERT_TRUE(b.bench.PumpUntil([&] { return data->Logs().GetCount() == 2; }));
    b.comm.OnModuleStopped();
    EXPECT_EQ(b.recorder.events.end()[-2], "blocks 4 0");
}
