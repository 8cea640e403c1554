// A data store in a console program follows scripted data modules in server
// programs of their own, over kernel links: subscription, the full data set,
// commits, and which instance it follows as servers come and go.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DataLinkSupport.h"
#include "GoldenFile.h"

namespace ravelo::test {
namespace {

TEST(DataLinkTest, FullDataSetFromTheDataModule)
{
    SLinked link(DATA_CLIENT_PATH, "4", 4, 0x01000000);
    ASSERT_NE(link.serverPid, 0u);
    ASSERT_NE(link.consolePid, 0u);
    const Lines loaded = link.console.TakeThrough("log callback:OnDataLoaded");
    ASSERT_FALSE(loaded.empty());
    Lines expected = {"kernel ALL_MODULES", "callback:OnSubscribed"};
    for (const std::string& line : FullDataSetLog(0, 0))
        expected.push_back(line);
    EXPECT_EQ(Logs(loaded), expected);
    EXPECT_EQ(Next(link.server, "4 got"), "4 got 0" + link.From() + " B 1 A 16777216 accepted");
    EXPECT_EQ(Next(link.server, "4 got"), "4 got 3" + link.From());

    link.console.Send(std::string(kMain) + "dump");
    const Lines dump = {
        "host data-host-4 subscribed=1 loaded=1",
        "fields 1 2 0 0",
        "track 0x00000021 N\u00fcrburgring timelines=1 sections=1 records=1",
        "track 0x00000022 Def@ult Track Properties timelines=0 sections=0 records=0",
        "event 0x80000007 Grand Prix \u00c9t\u00e9 root=0x80000007",
        "event 0x80000008 Day 1 root=0x80000007",
        "event 0x80000009 Heat A root=0x80000007",
        "run 0x40000005 Finale \u2013 Lauf 1 ranges=2",
        "run 0x40000006 Def@ult Run Properties ranges=0",
        "merge 0x20000003 Total \u00e9 runs=2",
        "translation 0x20000064 Car 100",
        "translation 0x20000065 Car 101",
        "notification 0x00000033 Decoder 2 \u00fcber time",
        "championship 4 <championship name=\"Cup\"/>",
        "setting gapmode=-42",
        "setting maxpos=10",
        "setting units=metric",
        "default track 0x00000022",
        "default run 0x40000006",
        "active run 0x40000006",
        "end dump",
    };
    EXPECT_EQ(link.console.TakeThrough("end dump"), dump);
}

// A change the data module sends reaches the store with its context halves.
TEST(DataLinkTest, ChangesFromTheDataModule)
{
    SLinked link(DATA_CLIENT_PATH, "4", 4, 0x01000000);
    ASSERT_FALSE(link.console.TakeThrough("log callback:OnDataLoaded").empty());
    // 128: a translation; 34: the held track in its buffer form.
    link.server.Send("4 send 128 7 8 66000020" + HexOf({4, 0, 0, 0, 'C', 'a', 'r', '!'}));
    EXPECT_EQ(Logs(link.console.TakeThrough("log translations")), Lines{"translations 1 0x20000066 Car! 7 8"});
    link.server.Send("4 send 34 9 10 " + HexOf(ravelo::test::ReadGolden("track.bin")));
    EXPECT_EQ(Logs(link.console.TakeThrough("log tracks")).back(), "tracks 2 0x00000021 9 10");
}

struct SSubscription {
    uint16_t module;
    uint32_t valueA;
    bool accepted;
};

void PrintTo(const SSubscription& s, std::ostream* os) { *os << s.module << " with " << std::hex << s.valueA; }

class SubscriptionTest : public ::testing::TestWithParam<SSubscription> {};

TEST_P(SubscriptionTest, EachModuleServesItsValue)
{
    const SSubscription& s = GetParam();
    SLinked link(DATA_CLIENT_PATH, "4,5", s.module, s.valueA, 7);
    ASSERT_NE(link.consolePid, 0u);
    const std::string id = std::to_string(s.module);
    EXPECT_EQ(Next(link.server, id + " got"), id + " got 0" + link.From() + " B 7 A " + std::to_string(s.valueA) +
                                                  (s.accepted ? " accepted" : " refused"));
    if (s.accepted) {
        const Lines loaded = Logs(link.console.TakeThrough("log callback:OnDataLoaded"));
        ASSERT_FALSE(loaded.empty());
        EXPECT_EQ(loaded.front(), "kernel ALL_MODULES");
        EXPECT_EQ(loaded.at(1), "callback:OnSubscribed");
        return;
    }
    // The refusal is all the store learns: nothing is asked for or loaded.
    EXPECT_EQ(Logs(link.console.TakeThrough("log callback:OnSubscriptionRefused")),
              (Lines{"kernel ALL_MODULES", "callback:OnSubscriptionRefused"}));
    link.console.Send(std::string(kMain) + "dump");
    Lines dump = link.console.TakeThrough("end dump");
    // The program says READY once its kernel runs, which on a slow machine can come after the
    // refusal it logged: that line is no part of the dump.
    std::erase_if(dump, [](const std::string& line) { return line.rfind("READY ", 0) == 0; });
    ASSERT_FALSE(dump.empty());
    EXPECT_EQ(dump.front(), "host  subscribed=0 loaded=0");
    EXPECT_TRUE(Logs(dump).empty());
    EXPECT_TRUE(Has(dump, "default run none"));
}

INSTANTIATE_TEST_SUITE_P(Values, SubscriptionTest,
                         ::testing::Values(SSubscription{4, 0x01000000, true}, SSubscription{5, 0x01010000, true},
                                           SSubscription{4, 0x01010000, false}, SSubscription{5, 0x01000000, false}),
                         [](const auto& info) {
                             return "module" + std::to_string(info.param.module) +
                                    (info.param.accepted ? "_accepts" : "_refuses");
                         });

TEST(DataLinkTest, CommitReachesTheDataModuleInOrder)
{
    SLinked link(DATA_CLIENT_PATH, "4", 4, 0x01000000);
    ASSERT_FALSE(link.console.TakeThrough("log callback:OnDataLoaded").empty());
    link.server.TakeThrough("4 got 3");
    link.console.Send(std::string(kMain) + "newevent Fresh");
    link.console.Send(std::string(kMain) + "modifyevent 0x80000007");
    link.console.Send(std::string(kMain) + "commit 1 2");
    EXPECT_EQ(Next(link.console, "commit"), "commit true");
    const Lines first = link.server.TakeThrough("4 got");
    const Lines second = link.server.TakeThrough("4 got");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0].rfind("4 got 49" + link.From() + " ctx 1 2 ", 0), 0u) << first[0];
    EXPECT_NE(first[0].find(HexOf({5, 0, 0, 0, 'F', 'r', 'e', 's', 'h'})), std::string::npos) << first[0];
    // The copy of the held event is the event as the module sent it.
    EXPECT_EQ(second[0], "4 got 50" + link.From() + " ctx 1 2 " + HexOf(ravelo::test::ReadGolden("event.bin")));
}

TEST(DataLinkTest, CommitWithoutADataModuleWaitsForOne)
{
    SLinked link(DATA_CLIENT_PATH, "4", 4, 0x01000000, 1, false);
    ASSERT_NE(link.consolePid, 0u);
    link.console.Send(std::string(kMain) + "newevent Early");
    link.console.Send(std::string(kMain) + "commit 3 4");
    EXPECT_EQ(Next(link.console, "commit"), "commit false");

    link.console.Send("connect " + std::to_string(KernelPort(link.server.PortBase(), 0)));
    ASSERT_FALSE(link.console.TakeThrough("log callback:OnDataLoaded").empty());
    link.console.Send(std::string(kMain) + "commit 5 6");
    EXPECT_EQ(Next(link.console, "commit"), "commit true");
    link.server.TakeThrough("4 got 3");
    const Lines sent = link.server.TakeThrough("4 got");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].rfind("4 got 49" + link.From() + " ctx 5 6 ", 0), 0u) << sent[0];
    EXPECT_NE(sent[0].find(HexOf({5, 0, 0, 0, 'E', 'a', 'r', 'l', 'y'})), std::string::npos) << sent[0];
}

// A data module on this computer takes over from one elsewhere without asking
// the kernel again; when the followed one vanishes the store empties, asks
// the kernel and follows the next one it hears of.
TEST(DataLinkTest, LocalInstanceTakesOverAndTheFollowedOneMayVanish)
{
    SLinked link(DATA_CLIENT_PATH, "4", 4, 0x01000000);
    ASSERT_FALSE(link.console.TakeThrough("log callback:OnDataLoaded").empty());
    link.server.TakeThrough("4 got 3");

    const uint32_t localBase = FreeKernelPortBase();
    PeerProcess local(Server("4", kThisComputer), localBase);
    ASSERT_NE(local.WaitReady(), 0u);
    link.console.Send("connect " + std::to_string(KernelPort(local.PortBase(), 0)));

    const Lines switched = link.console.TakeThrough("log callback:OnDataLoaded");
    ASSERT_FALSE(switched.empty());
    EXPECT_TRUE(Has(switched, "log callback:OnDataReset"));
    EXPECT_TRUE(Has(switched, "follow 123456789abc tracks=0 events=0"));
    EXPECT_FALSE(Has(switched, "log kernel ALL_MODULES"));
    EXPECT_EQ(Next(link.server, "4 got"), "4 got 1" + link.From());
    EXPECT_EQ(Next(local, "4 got"), "4 got 0" + link.From() + " B 1 A 16777216 accepted");
    EXPECT_EQ(Next(local, "4 got"), "4 got 3" + link.From());

    local.Signal(SIGKILL);
    const Lines vanished = link.console.TakeThrough("follow ");
    EXPECT_EQ(Logs(vanished), (Lines{"callback:OnDataReset", "kernel ALL_MODULES"}));
    ASSERT_FALSE(vanished.empty());
    EXPECT_EQ(vanished.back(), "follow 7fffffffffffffff tracks=0 events=0");
    // The remote instance is the next one the kernel names.
    EXPECT_EQ(Next(link.server, "4 got"), "4 got 0" + link.From() + " B 1 A 16777216 accepted");
    EXPECT_FALSE(link.console.TakeThrough("log callback:OnDataLoaded").empty());
}

}  // namespace
}  // namespace ravelo::test
