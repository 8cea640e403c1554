// The data store hands each change message to the object it names, with the
// object's id read and the context halves intact; unknown ids and owner ids
// without a kind bit are dropped.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "StoreFixture.h"

namespace ravelo::test {
namespace {

using Lines = std::vector<std::string>;

constexpr uint32_t kTrack = 0x00000021;
constexpr uint32_t kEvent = 0x80000008;
constexpr uint32_t kRun = 0x40000005;
constexpr uint32_t kMerge = 0x20000003;
constexpr uint32_t kNotification = 0x33;
constexpr uint32_t kNoRun = 0xFFFFFFFF;
// What follows the id in the cases below.
constexpr uint32_t kMarker = 0xA1B2C3D4;

struct SRouteCase {
    uint16_t type;
    uint32_t id;     // the object or owner id leading the payload
    Lines expected;  // the log, where "@" stands for "<kind> <hex id> got <type> ctx 5 6 rest d4c3b2a1"
    uint32_t after = kMarker;
};

std::string Expand(const std::string& line, const SRouteCase& c)
{
    if (line.empty() || line[0] != '@')
        return line;
    char rest[16];
    std::snprintf(rest, sizeof rest, "%02x%02x%02x%02x", c.after & 0xFF, (c.after >> 8) & 0xFF, (c.after >> 16) & 0xFF,
                  c.after >> 24);
    return line.substr(1) + " " + HexId(c.id) + " got " + std::to_string(c.type) + " ctx 5 6 rest " + rest;
}

void PrintTo(const SRouteCase& c, std::ostream* os) { *os << c.type << " for " << HexId(c.id); }

class DataRoutingTest : public StoreFixture, public ::testing::WithParamInterface<SRouteCase> {};

TEST_P(DataRoutingTest, ReachesTheNamedObject)
{
    const SRouteCase& c = GetParam();
    Load();
    Deliver(
        c.type, [&](CMessage& m) { m.Write(c.id).Write(c.after); }, 5, 6);
    Lines expected;
    for (const std::string& line : c.expected)
        expected.push_back(Expand(line, c));
    EXPECT_EQ(StoreLog(), expected);
    EXPECT_TRUE(m_sent.Messages().empty());
}

std::vector<SRouteCase> Cases()
{
    std::vector<SRouteCase> cases;
    for (uint16_t type = 35; type <= 43; ++type)
        cases.push_back({type, kTrack, {"@track"}});
    for (uint16_t type : {51, 52})
        cases.push_back({type, kEvent, {"@event"}});
    for (uint16_t type : {67, 68, 69, 73, 74})
        cases.push_back({type, kRun, {"@run"}});
    for (uint16_t type = 83; type <= 87; ++type)
        cases.push_back({type, kMerge, {"@merge"}});
    // Announcements: a merge by bit 29, else a run by bit 30.
    for (uint16_t type = 70; type <= 72; ++type) {
        cases.push_back({type, kMerge, {"@merge"}});
        cases.push_back({type, kRun, {"@run"}});
        cases.push_back({type, 0x80000007, {}});
        cases.push_back({type, 0x00000021, {}});
    }
    // Competitors: an event by bit 31, a run by bit 30, a merge by bit 29.
    for (uint16_t type = 98; type <= 100; ++type) {
        cases.push_back({type, kEvent, {"@event"}});
        cases.push_back({type, kRun, {"@run"}});
        cases.push_back({type, kMerge, {"@merge"}});
        cases.push_back({type, 0x00000021, {}});
        cases.push_back({type, 0x80000077, {}});
    }
    cases.push_back({278, kNotification, {"@notification", "notifications 2 0x00000033 5 6"}});
    // Unknown ids.
    cases.push_back({36, 0x00000099, {}});
    cases.push_back({51, 0x80000099, {}});
    cases.push_back({67, 0x40000099, {}});
    cases.push_back({83, 0x20000099, {}});
    cases.push_back({278, 0x00000099, {}});
    // Passings: the run named first, then the store's own list.
    cases.push_back({112, kRun, {"@run"}, 0});
    cases.push_back({112, kNoRun, {"passings 0 - 5 6"}, 0});
    cases.push_back({113, kRun, {"@run", "passings 1 0 5 6"}, 0});
    cases.push_back({113, 0x40000099, {"passings 1 0 5 6"}, 0});
    cases.push_back({113, kNoRun, {"passings 1 0 5 6"}, 0});
    cases.push_back({114, kRun, {"@run"}, 0});
    // No row of the table.
    for (uint16_t type : {9, 44, 53, 75, 88, 101, 115, 131, 256, 260, 276, 279, 290})
        cases.push_back({type, kTrack, {}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, DataRoutingTest, ::testing::ValuesIn(Cases()), [](const auto& info) {
    return std::to_string(info.param.type) + "_" + HexId(info.param.id) + "_" + std::to_string(info.index);
});

class ModifyRoutingTest : public StoreFixture {};

// The modify messages of the entities read the object in place and announce it.
TEST_F(ModifyRoutingTest, ReachTheObjects)
{
    Load();
    const auto body = [](CTTObject& object) {
        CMessage m(0, 0, 0, 0);
        object.Serialize(m, false);
        return std::vector<uint8_t>(m.GetData(), m.GetData() + m.GetLength());
    };
    CBaseTrack* track = Data().GetTrack(kTrack);
    track->m_name = "Renamed";
    DeliverBytes(TRACK_MODIFY, body(*track), 7, 8);
    CBaseEvent* event = Data().GetEvent(kEvent);
    DeliverBytes(EVENT_MODIFY, body(*event), 7, 8);
    CBaseMerge* merge = Data().GetMerge(kMerge);
    DeliverBytes(MERGE_MODIFY, body(*merge), 7, 8);
    ASSERT_EQ(StoreLog().size(), 6u);
    EXPECT_EQ(StoreLog()[0].rfind("track 0x00000021 got 34 ctx 7 8 rest ", 0), 0u);
    EXPECT_EQ(StoreLog()[1], "tracks 2 0x00000021 7 8");
    EXPECT_EQ(StoreLog()[3], "events 2 0x80000008 7 8");
    EXPECT_EQ(StoreLog()[5], "merges 2 0x20000003 7 8");
}

}  // namespace
}  // namespace ravelo::test
