// The track-model client over the module bench against the test appliance's track model (tm.py):
// the request order after the setup reply, the scripted track's routes and their recomputation,
// full lists again and deletions, and a commit of every kind as the appliance decodes it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/trackmodel/TMComm.h"
#include "tests/sdk/support/ModuleBench.h"
#include "tests/sdk/support/TrackModelScript.h"

using namespace quelto;
using namespace ravelo::test;

namespace {

struct TmBench {
    ModuleBench bench;
    CTMComm comm{&bench.GetSink()};
    TMRecorder heard;

    TmBench()
    {
        heard.Attach(comm);
        bench.SetHandler([this](std::unique_ptr<CMessage> m) {
            if (m->GetSourceModule() == kTMModule)
                comm.OnMessage(m.release());
        });
    }
    bool Command(const std::string& json) { return bench.Appliance().Command(json); }
    bool Saw(const std::string& line)
    {
        return bench.PumpUntil(
            [&] { return std::find(heard.lines.begin(), heard.lines.end(), line) != heard.lines.end(); });
    }
    // The next count frames of the module the appliance received.
    std::vector<uint32_t> TrackFrames(size_t count)
    {
        std::vector<uint32_t> ids;
        while (ids.size() < count) {
            const auto frame = bench.Appliance().WaitEvent([](const Json::Value& v, const std::string&) {
                return v["event"].asString() == "frame" && v["destination_module"].asUInt() == kTMModule;
            });
            if (!frame)
                break;
            ids.push_back((*frame)["id"].asUInt());
        }
        return ids;
    }
    // Started, every kind wanted, setup 0 subscribed and the scripted track loaded.
    bool LoadTrack()
    {
        if (!bench.Ready() || !Command(R"({"cmd": "tm_track"})") || !Command(R"({"cmd": "tm_start"})") ||
            !Saw("started"))
            return false;
        for (uint32_t kind = CTMComm::kSectors; kind <= CTMComm::kGroups; ++kind)
            comm.RequestObjectData(true, kind);
        comm.SubscribeSystemSetup(0);
        return bench.PumpUntil([&] { return comm.IsDataComplete(); });
    }
};

}  // namespace

TEST(SdkTMAppliance, KindsAreRequestedAfterTheSetupReplyAndRoutesFollowTheTrack)
{
    TmBench b;
    ASSERT_TRUE(b.bench.Ready());
    ASSERT_TRUE(b.Command(R"({"cmd": "tm_track"})"));
    ASSERT_TRUE(b.Command(R"({"cmd": "tm_start"})"));
    ASSERT_TRUE(b.Saw("started"));
    EXPECT_EQ(b.comm.GetModuleConnectionId(), ModuleBench::kContextId);
    for (uint32_t kind = CTMComm::kSectors; kind <= CTMComm::kGroups; ++kind)
        EXPECT_TRUE(b.comm.RequestObjectData(true, kind));
    b.comm.SubscribeSystemSetup(0);
    ASSERT_TRUE(b.bench.PumpUntil([&] { return b.comm.IsDataComplete(); }));
    // Nothing went out for the kinds before the reply; then segments, groups, track solutions,
    // sectors, sequences, sequence segments.
    const std::vector<uint32_t> order = {0x130004, 0x13001A, 0x130016, 0x130006, 0x130012, 0x13000A, 0x13000E};
    EXPECT_EQ(b.TrackFrames(order.size()), order);
    ExpectRoutes(b.comm, ScriptedRoutes());

    // One segment changed by the appliance: the solution's sectors come first, as changed.
    b.heard.lines.clear();
    ASSERT_TRUE(b.Command(R"({"cmd": "tm_batch", "kind": "segment", "op": 2, "request": 8,
        "items": [{"id": 104, "length": 450}]})"));
    ASSERT_TRUE(b.Saw("segment 2 r8 [104]"));
    const std::vector<std::string> heard = {"sector 2 r0 [21,22,23,24]", "segment 2 r8 [104]"};
    EXPECT_EQ(b.heard.lines, heard);
    ExpectRoutes(b.comm, ScriptedRoutes(R"({"104": 450})"));
}

TEST(SdkTMAppliance, AFullListAgainAndADeletionAreReportedBeforeTheDataGo)
{
    TmBench b;
    ASSERT_TRUE(b.LoadTrack());
    b.heard.lines.clear();
    // A second full list: the held ones are cleared (4), then the new list comes (0).
    ASSERT_TRUE(b.Command(R"({"cmd": "tm_batch", "kind": "segment", "op": 0, "request": 3,
        "items": [{"id": 101, "length": 10}, {"id": 109}]})"));
    ASSERT_TRUE(b.Saw("segment 0 r3 [101,109]"));
    const auto clear = std::find(b.heard.lines.begin(), b.heard.lines.end(), "segment 4 r0 []");
    EXPECT_LT(clear - b.heard.lines.begin(),
              std::find(b.heard.lines.begin(), b.heard.lines.end(), "segment 0 r3 [101,109]") - b.heard.lines.begin());
    EXPECT_EQ(b.comm.Segments().GetCount(), 2u);
    EXPECT_EQ(b.comm.FindSegment(104), nullptr);

    // A deletion is reported with the objects it names (their ids are read in the report), which
    // go after it.
    ASSERT_NE(b.comm.FindSector(22), nullptr);
    ASSERT_TRUE(b.Command(R"({"cmd": "tm_batch", "kind": "sector", "op": 3, "request": 5, "items": [{"id": 22}]})"));
    ASSERT_TRUE(b.Saw("sector 3 r5 [22]"));
    EXPECT_EQ(b.comm.FindSector(22), nullptr);
    EXPECT_EQ(b.comm.Sectors().GetCount(), 3u);
}

TEST(SdkTMAppliance, ACommitOfEveryKindIsDecodedAndEchoed)
{
    TmBench b;
    ASSERT_TRUE(b.LoadTrack());
    b.comm.SetUserLevel(10);
    CTMModifyTrackSolutionGroup* group = b.comm.InsertTrackSolutionGroup(kUnsetId);
    ASSERT_NE(group, nullptr);
    std::strcpy(group->m_block->name, "Pit lane");
    ASSERT_NE(b.comm.InsertTrackSolution(kUnsetId), nullptr);
    ASSERT_NE(b.comm.InsertSequence(1, kUnsetId), nullptr);
    CTMModifySegment* drawn = b.comm.UpdateSegment(101);
    ASSERT_NE(drawn, nullptr);
    drawn->CreateBitmask(0, 0, 8, 1);
    drawn->SetBit(0, 0);
    ASSERT_NE(b.comm.InsertSegment(kUnsetId), nullptr);
    ASSERT_TRUE(b.comm.DeleteSequenceSegment(10));
    ASSERT_NE(b.comm.InsertSector(1, kUnsetId), nullptr);
    ASSERT_TRUE(b.comm.CommitChanges(7));

    struct SCommit {
        uint32_t id;
        const char* field;
        Json::Value value;
    };
    // Groups, track solutions, sequences, segments (added, then changed), sequence segments, sectors.
    const SCommit commits[] = {{0x130017, "name", "Pit lane"},   {0x130007, "flags", 0x30000},
                               {0x13000B, "tracksolutionid", 1}, {0x13001B, "id", 1003},
                               {0x13001C, "bitmask", "8000"},    {0x130011, "id", 10},
                               {0x130013, "tracksolutionid", 1}};
    for (const SCommit& c : commits) {
        SCOPED_TRACE(c.id);
        const auto event = b.bench.Appliance().WaitNamed("tm_commit");
        ASSERT_TRUE(event.has_value());
        EXPECT_EQ((*event)["id"].asUInt(), c.id);
        EXPECT_EQ((*event)["count"].asUInt(), 1u);
        ASSERT_EQ((*event)["items"].size(), 1u);
        EXPECT_EQ((*event)["items"][0][c.field], c.value);
    }
    // The echoes come back as the appliance applied them.
    ASSERT_TRUE(b.Saw("sector 1 r7 [1004]"));
    EXPECT_EQ(b.comm.FindSequenceSegment(10), nullptr);
    ASSERT_NE(b.comm.FindTrackSolutionGroup(1000), nullptr);
    EXPECT_STREQ(b.comm.FindTrackSolutionGroup(1000)->m_block.name, "Pit lane");
}
