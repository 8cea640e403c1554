// The store's concrete objects in a console program follow the scripted data
// module 4 of a server program over a kernel link: a run subscribes to its
// children while observed, loads its passings on request and keeps them, and
// a track layout file applied to a track reaches the module in order.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "DataLinkSupport.h"
#include "framework/data/BaseAnnouncement.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseSection.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo::test {
namespace {

const std::string kRun = "40000006";

std::string Hex(const std::function<void(CTTBuffer&)>& fill)
{
    CTTBuffer buffer(256);
    fill(buffer);
    return HexBytes(buffer.GetData(), buffer.GetLength());
}

void PutCompetitor(CTTBuffer& b, uint32_t id, const std::string& number)
{
    CBaseCompetitor c;
    c.m_id = id;
    c.m_number = number;
    c.m_lastName = "Driver";
    c.Serialize(b, false);
}

void PutPassings(CTTBuffer& b, std::vector<std::pair<uint32_t, uint8_t>> passings)
{
    b.Write(uint32_t{0x40000006}).Write(static_cast<uint32_t>(passings.size()));
    for (auto [id, kind] : passings) {
        CBasePassing p(id);
        p.m_bits = kind;
        p.SetTime(7000000);
        p.Serialize(b, false);
    }
}

struct SObjectsLinked : SLinked {
    SObjectsLinked() : SLinked(OBJECTS_CLIENT_PATH, "4", 4, CData::kDataManagerValue)
    {
        loaded = !console.TakeThrough("log callback:OnDataLoaded").empty();
        server.TakeThrough("4 got 3");
    }
    void Command(const std::string& line) { console.Send(std::string(kMain) + line); }
    // The module sends a message to its clients; the lines of the console up
    // to the one with the prefix.
    Lines Send(unsigned type, const std::string& hex, const std::string& until, unsigned lo = 0, unsigned hi = 0)
    {
        server.Send("4 send " + std::to_string(type) + " " + std::to_string(lo) + " " + std::to_string(hi) + " " + hex);
        return Logs(console.TakeThrough(until));
    }
    // What the module received of the console, up to the line with the prefix.
    Lines Received(const std::string& prefix)
    {
        Lines got;
        for (const std::string& line : server.TakeThrough(prefix))
            if (line.rfind("4 got ", 0) == 0)
                got.push_back(line);
        return got;
    }
    bool loaded = false;
};

TEST(ObjectsLinkTest, RunChildrenFollowTheDataModuleWhileObserved)
{
    SObjectsLinked link;
    ASSERT_TRUE(link.loaded);
    const std::string run = "0x" + kRun;

    // The first observer subscribes once; the answer fills both containers.
    link.Command("observe competitors " + run + " a");
    link.Command("observe announcements " + run + " a");
    EXPECT_EQ(link.Received("4 got 73"), Lines{"4 got 73" + link.From() + " ctx 0 0 06000040"});
    EXPECT_EQ(Logs(link.console.TakeThrough("log a announcements")), Lines{"a announcements 0 -1 2147483647"});
    const Lines answered = link.Send(RUN_SUBSCRIBE, Hex([](CTTBuffer& b) {
                                         b.Write(uint32_t{0x40000006}).Write(uint32_t{3});
                                         PutCompetitor(b, 1, "1");
                                         PutCompetitor(b, 2, "2");
                                         PutCompetitor(b, 3, "3");
                                         b.Write(uint32_t{1});
                                         CBaseAnnouncement a;
                                         a.m_id = 9;
                                         a.Serialize(b, false);
                                     }),
                                     "log a announcements 0", 5, 6);
    EXPECT_EQ(answered, (Lines{"a competitors 1 5 6", "a announcements 0 5 6"}));
    link.Command("count " + run);
    EXPECT_EQ(Next(link.console, "count"), "count 0x40000006 passings=0 competitors=3 announcements=1");

    // A later observer reads what is held at once.
    link.Command("observe competitors " + run + " b");
    EXPECT_EQ(Logs(link.console.TakeThrough("log b competitors")), Lines{"b competitors 0 -1 2147483647"});

    // An unknown competitor in the middle of a 99 is passed over; the others
    // change and the observers hear of it once.
    const Lines modified = link.Send(COMPETITOR_MODIFY, Hex([](CTTBuffer& b) {
                                         b.Write(uint32_t{0x40000006}).Write(uint32_t{3});
                                         PutCompetitor(b, 1, "11");
                                         PutCompetitor(b, 0x4D, "77");
                                         PutCompetitor(b, 3, "33");
                                     }),
                                     "log b competitors 2", 7, 8);
    EXPECT_EQ(modified, (Lines{"a competitors 2 7 8", "b competitors 2 7 8"}));
    link.Command("competitor " + run + " 1");
    link.Command("competitor " + run + " 3");
    link.Command("competitor " + run + " 4D");
    EXPECT_EQ(Next(link.console, "competitor"), "competitor 0x40000006 0x00000001 11");
    EXPECT_EQ(Next(link.console, "competitor"), "competitor 0x40000006 0x00000003 33");
    EXPECT_EQ(Next(link.console, "competitor"), "competitor 0x40000006 0x0000004D none");

    // Passings: one request however often asked; new passings before the
    // answer are not the run's.
    link.Command("observe passings " + run + " r");
    link.Command("request " + run);
    link.Command("request " + run);
    link.Command("count " + run);
    ASSERT_FALSE(link.console.TakeThrough("count").empty());
    EXPECT_EQ(link.Send(PASSINGS_ADDED, Hex([](CTTBuffer& b) {
                            PutPassings(b, {{5, 0}});
                        }),
                        "log passings 1"),
              Lines{"passings 1 1 0 0"});
    EXPECT_EQ(link.Send(PASSINGS, Hex([](CTTBuffer& b) {
                            PutPassings(b, {{1, 0}, {2, 0}});
                        }),
                        "log r passings 0"),
              Lines{"r passings 0 - 0 0"});
    // One known and one unknown passing: the new one first, then the change.
    // (The store's own list does not hold the run's passings: both are new
    // to it.)
    EXPECT_EQ(link.Send(PASSINGS_CHANGED, Hex([](CTTBuffer& b) {
                            PutPassings(b, {{1, 4}, {3, 0}});
                        }),
                        "log passings 1"),
              (Lines{"r passings 1 1 0 0", "r passings 2 1 0 0", "passings 1 2 0 0"}));
    // Only a passing of kind 5: nothing kept, still told.
    EXPECT_EQ(link.Send(PASSINGS_ADDED, Hex([](CTTBuffer& b) {
                            PutPassings(b, {{4, CBasePassing::kKindDropped}});
                        }),
                        "log passings 1"),
              (Lines{"r passings 1 0 0 0", "passings 1 0 0 0"}));
    link.Command("count " + run);
    EXPECT_EQ(Next(link.console, "count"), "count 0x40000006 passings=3 competitors=3 announcements=1");

    // The subscription ends with the last observer.
    link.Command("unobserve competitors " + run + " a");
    link.Command("unobserve announcements " + run + " a");
    link.Command("release " + run);
    link.Command("unobserve competitors " + run + " b");
    const Lines received = link.Received("4 got 74");
    EXPECT_EQ(received,
              (Lines{"4 got 112" + link.From() + " ctx 0 0 06000040", "4 got 115" + link.From() + " ctx 0 0 06000040",
                     "4 got 74" + link.From() + " ctx 0 0 06000040"}));
    link.Command("count " + run);
    EXPECT_EQ(Next(link.console, "count"), "count 0x40000006 passings=0 competitors=- announcements=-");
}

TEST(ObjectsLinkTest, AppliedLayoutReachesTheDataModuleInOrder)
{
    SObjectsLinked link;
    ASSERT_TRUE(link.loaded);
    // Track 0x21 holds timeline 0x0B02 and section 7 (0x0101 to 0x0A01); it
    // gets timeline 0x0101 and sections 0 (0x0B02 to 0x0101) and 1 (0x0A01
    // to 0x0101).
    link.Command("observe timelines 21 t");
    link.Command("observe sections 21 t");
    link.Send(TIMELINE_ADD, Hex([](CTTBuffer& b) {
                  CBaseTimeline t;
                  t.m_id = 0x0101;
                  b.Write(uint32_t{0x21});
                  t.Serialize(b, false);
              }),
              "log t timelines 1");
    for (auto [id, entry] : {std::pair<uint8_t, uint32_t>{0, 0x0B02}, std::pair<uint8_t, uint32_t>{1, 0x0A01}}) {
        link.Send(SECTION_ADD, Hex([id = id, entry = entry](CTTBuffer& b) {
                      CBaseSection s;
                      s.m_uniqueId = id;
                      s.m_entryTimelineId = entry;
                      s.m_exitTimelineId = 0x0101;
                      b.Write(uint32_t{0x21});
                      s.Serialize(b, false);
                  }),
                  "log t sections 1 " + std::to_string(id));
    }
    link.Command("applytrack " + std::string(RAVELO_SOURCE_DIR) + "/tests/data/layouts/Tracks/defaultsetup.xml 21 1");
    ASSERT_EQ(Next(link.console, "applied"), "applied 1");
    std::vector<std::string> types;
    for (const std::string& line : link.Received("4 got 34"))
        types.push_back(line.substr(6, line.find(' ', 6) - 6));
    EXPECT_EQ(types, (std::vector<std::string>{"40", "37", "35", "35", "35", "36", "38", "39", "39", "34"}));
}

}  // namespace
}  // namespace ravelo::test
