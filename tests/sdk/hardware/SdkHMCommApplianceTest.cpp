// The hardware-manager client over the module bench against the test appliance's hardware manager:
// the requests after a setup reply and after the module restarts, a committed insert coming back
// with the appliance's id, device and I/O commands in the frame log, a device going offline.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sdk/hardware/HMComm.h"
#include "tests/sdk/support/ModuleBench.h"

namespace quelto {
namespace {

using ravelo::test::ModuleBench;

// The hardware manager's frames the appliance received so far.
std::vector<uint32_t> ModuleFrames(ravelo::test::TestAppliance& appliance)
{
    std::vector<uint32_t> ids;
    for (uint32_t id : appliance.FrameIds())
        if ((id >> 16) == 3)
            ids.push_back(id);
    return ids;
}

// Subscribes setup 5 whenever the module starts, as the C interface's adapter does.
struct SSwitcher : CHMCommObserver {
    std::vector<std::string> lines;

    void OnModuleStarted() override { GetComm()->SubscribeSystemSetup(5); }
    void OnSystemSetupSubscribed(uint32_t id) override { lines.push_back("setup " + std::to_string(id)); }
    void OnLoopsChanged(uint32_t k, uint32_t r, CCursorVector<CHMLoop>& l) override
    {
        std::string ids;
        for (CHMLoop* loop = l.GetHead(); loop != nullptr; loop = l.GetNext())
            ids += (ids.empty() ? "" : ",") + std::to_string(loop->m_block.id) + ":" + loop->m_block.name;
        lines.push_back("loop " + std::to_string(k) + " r" + std::to_string(r) + " [" + ids + "]");
    }
    bool Saw(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
};

TEST(SdkHMCommAppliance, AsksForWhatIsWantedAndCommitsThroughTheAppliance)
{
    ModuleBench bench;
    ASSERT_TRUE(bench.Ready());
    CHMComm comm(bench.GetSender(), nullptr);
    SSwitcher switcher;
    switcher.AttachComm(&comm);
    bench.SetHandler([&](std::unique_ptr<CMessage> m) { comm.OnMessage(m.release()); });
    CHMEventData* events = comm.CreateEventData();
    for (uint32_t type : {9u, 4u, 1u, 3u})
        EXPECT_FALSE(comm.SetObjectDataRequested(true, type)) << "no setup yet";

    auto& appliance = bench.Appliance();
    ASSERT_TRUE(appliance.Command(R"({"cmd": "hm_tables", "tables": {
        "loop": [{"id": 1, "systemsetupid": 5, "name": "Start"}, {"id": 2, "systemsetupid": 6, "name": "Other"}],
        "device": [{"id": 4294967298, "systemsetupid": 5, "statusflags": 2}],
        "ioterminal": [{"id": 7, "systemsetupid": 5}],
        "transponder": [{"id": 11, "systemsetupid": 5}]}})"));
    ASSERT_TRUE(appliance.Command(R"({"cmd": "hm_start", "version": 16777285})"));
    ASSERT_TRUE(
        bench.PumpUntil([&] { return switcher.Saw("loop 0 r0 [1:Start]") && comm.IsTransponderDataAvailable(); }));
    EXPECT_EQ(comm.GetInstance(), ModuleBench::kContextId);
    EXPECT_EQ(comm.GetSettings().m_words[33], 33);
    const std::vector<uint32_t> asked = {0x30005, 0x30012, 0x30022, 0x30026, 0x30042};
    for (uint32_t id : asked)
        ASSERT_TRUE(appliance.WaitFrame(id).has_value()) << id;
    EXPECT_EQ(ModuleFrames(appliance), asked) << "each wanted kind once, in the client's order";
    EXPECT_EQ(comm.GetOnlineDevices().size(), 1u);

    // An insert with the id left to the appliance comes back as added, with the id it assigned.
    comm.SetUserLevel(10);
    CHMModifyLoop* loop = comm.InsertLoop(kUnsetId);
    ASSERT_NE(loop, nullptr);
    std::snprintf(loop->GetObject().m_block.name, sizeof loop->GetObject().m_block.name, "Finish");
    comm.CommitChanges(21);
    ASSERT_TRUE(bench.PumpUntil([&] { return switcher.Saw("loop 1 r21 [1000:Finish]"); }));
    EXPECT_NE(comm.FindLoop(1000), nullptr);

    // Commands reach the appliance as they were built.
    EXPECT_TRUE(comm.IdentifyDevice(0x100000002));
    auto identify = appliance.WaitFrame(0x30053);
    ASSERT_TRUE(identify.has_value());
    EXPECT_EQ((*identify)["body"].asString(),
              "05000000"
              "0200000001000000"
              "2a000000"
              "0000000000000000");
    EXPECT_EQ((*identify)["source_address"].asUInt(), ModuleBench::kContextId);
    EXPECT_TRUE(comm.SetIOTerminalOutputState(7, 3, 1));
    auto output = appliance.WaitFrame(0x30060);
    ASSERT_TRUE(output.has_value());
    EXPECT_EQ((*output)["body"].asString(), "05000000070000000301");

    // The device goes offline: it leaves the online set the event-data clients are told from.
    ASSERT_TRUE(appliance.Command(
        R"({"cmd": "hm_batch", "kind": "device", "op": 2, "items": [{"id": 4294967298, "systemsetupid": 5, "statusflags": 1}]})"));
    ASSERT_TRUE(bench.PumpUntil([&] { return comm.GetOnlineDevices().empty(); }));
    EXPECT_EQ(events->GetSystemSetupId(), 5u) << "the event-data client follows the setup";

    // A module restart: every wanted kind is asked for again, with no new call.
    ASSERT_TRUE(appliance.Command(R"({"cmd": "hm_restart"})"));
    ASSERT_TRUE(bench.PumpUntil([&] {
        return comm.IsTransponderDataAvailable() && comm.IsLoopDataAvailable() &&
               std::count(switcher.lines.begin(), switcher.lines.end(), "setup 5") == 2;
    }));
    for (uint32_t id : asked)
        ASSERT_TRUE(appliance.WaitFrame(id).has_value()) << id;
    std::vector<uint32_t> again;
    for (uint32_t id : ModuleFrames(appliance))
        if (std::find(asked.begin(), asked.end(), id) != asked.end())
            again.push_back(id);
    std::vector<uint32_t> twice = asked;
    twice.insert(twice.end(), asked.begin(), asked.end());
    EXPECT_EQ(again, twice);
    EXPECT_NE(comm.FindLoop(1000), nullptr) << "the appliance kept the committed loop";
}

// Scenarios of the module: its version decides which kinds it serves and the layout of what it
// sends; it may answer another setup than the one asked for.
TEST(SdkHMCommAppliance, TheModuleVersionAndTheSetupAnswerHold)
{
    struct SCase {
        const char* start;
        std::vector<uint32_t> asked;
        uint32_t setup;
    };
    const SCase cases[] = {
        {R"({"cmd": "hm_start", "version": 16777282})", {0x30005, 0x30026}, 5},
        {R"({"cmd": "hm_start", "version": 16777283, "answer": 6})", {0x30005, 0x30026, 0x30208}, 6},
    };
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.start);
        ModuleBench bench;
        ASSERT_TRUE(bench.Ready());
        CHMComm comm(bench.GetSender(), nullptr);
        SSwitcher switcher;
        switcher.AttachComm(&comm);
        bench.SetHandler([&](std::unique_ptr<CMessage> m) { comm.OnMessage(m.release()); });
        comm.SetObjectDataRequested(true, 4);
        comm.SetObjectDataRequested(true, 8);
        auto& appliance = bench.Appliance();
        ASSERT_TRUE(appliance.Command(R"({"cmd": "hm_tables", "tables": {
            "loop": [{"id": 1, "systemsetupid": 5, "name": "Start"}, {"id": 2, "systemsetupid": 6, "name": "Other"}],
            "rftransponder": [{"id": 3, "systemsetupid": 6}]}})"));
        ASSERT_TRUE(appliance.Command(k.start));
        ASSERT_TRUE(bench.PumpUntil([&] { return comm.IsLoopDataAvailable(); }));
        for (uint32_t id : k.asked)
            ASSERT_TRUE(appliance.WaitFrame(id).has_value()) << id;
        EXPECT_EQ(ModuleFrames(appliance), k.asked);
        EXPECT_EQ(comm.GetSystemSetupId(), k.setup);
        ASSERT_EQ(comm.GetLoopCount(), 1u);
        EXPECT_STREQ(comm.GetLoopHead()->m_block.name, k.setup == 5 ? "Start" : "Other");
    }
}

}  // namespace
}  // namespace quelto
