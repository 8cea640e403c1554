// Module 32 in the real RaveloServer (modules 1, 4, 5 and 32 on a fresh data folder): on a race
// that a client program sets up and feeds passings (113) through module 5, a console program
// enables the Strevon, multiloop and RIS outputs on free ports and a checker on each port reads
// what the module sends for the race's competitors, laps and positions; with no run active, the
// decoder passings of a module 3 stand-in reach a practice feed client through the real practice
// views, every line well-formed XML.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/views/DMMessages.h"
#include "server/feeds/DatafeedModule.h"
#include "tests/feeds/FeedPeers.h"
#include "tests/feeds/FeedSettingsSteps.h"
#include "tests/resultviews/ViewProgramSteps.h"
#include "tests/server/DecoderStandIn.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;
using namespace records;

constexpr uint32_t kSeven = 501;
constexpr uint32_t kEight = 502;
constexpr int64_t kSecond = 1000000;

std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> out;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(out),
                 [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    return out;
}

// The record counts of a multiloop checker's "ok C:2 E:2 ..." answer.
std::map<std::string, int> TypeCounts(const std::string& answer)
{
    std::map<std::string, int> counts;
    std::istringstream words(answer);
    std::string word;
    words >> word;
    while (words >> word) {
        const size_t colon = word.find(':');
        if (colon != std::string::npos)
            counts[word.substr(0, colon)] = std::atoi(word.c_str() + colon + 1);
    }
    return counts;
}

class DataFeedRaceProgramTest : public ClientProgramFixture {};

TEST_F(DataFeedRaceProgramTest, EveryFeedCarriesTheCompetitorsLapsAndPositionsOfARaceFedThroughModuleFive)
{
    std::unique_ptr<ChildProgram> server = StartServer("server", {{"TZ", "UTC0"}});
    std::vector<std::string> lines = RunClient(FeedSettingsRequestSteps());
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "DONE");
    const SFeedPorts ports = FreeFeedPorts();
    const uint16_t strevonPort = ports.strevon;
    const uint16_t multiloopPort = ports.multiloop;
    const uint16_t risPort = ports.ris;
    // "C" repeats on the multiloop feed and "E" on the RIS feed every second.
    lines = RunClient(FeedEnableSteps(lines, ports, {{'C', 1}}, {{'E', 1}}));
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "DONE");
    for (uint16_t port : {strevonPort, multiloopPort, risPort})
        ASSERT_TRUE(WaitUntil([&] { return CanConnect(port); }, kProgramWait)) << port;

    // The checkers are there before the race is; "E" carries the ten additional fields a fresh
    // data folder defines.
    ScriptPeer strevon({"/usr/bin/python3", HelperPath("strevon_checker.py"), std::to_string(strevonPort)});
    ASSERT_EQ(strevon.WaitLine("", kProgramWait), "connected");
    ScriptPeer multiloop(
        {"/usr/bin/python3", HelperPath("ml_records.py"), std::to_string(multiloopPort), "a6", "10", "0"});
    ScriptPeer ris({"/usr/bin/python3", HelperPath("ml_records.py"), std::to_string(risPort), "c2a6", "10", "0"});
    ASSERT_EQ(multiloop.WaitLine("connected", kProgramWait), "connected");
    ASSERT_EQ(ris.WaitLine("connected", kProgramWait), "connected");
    // A feed lets a client in at its next tick: each checker is in once its first record (the
    // idle clock record, the heartbeat) has come.
    ASSERT_TRUE(WaitUntil(
        [&] {
            strevon.Send("lines");
            return !Answer(strevon).empty();
        },
        kProgramWait));
    for (ScriptPeer* checker : {&multiloop, &ris}) {
        checker->Send("wait 1 10");
        ASSERT_GE(std::atoi(checker->WaitLine("", kProgramWait).c_str()), 1);
    }

    CBaseCompetitor seven = Competitor("7", "R7", kSeven);
    seven.m_lastName = "Seven";
    CBaseCompetitor eight = Competitor("8", "R8", kEight);
    // Stored in an older code page: not UTF-8.
    eight.m_lastName = "M\xFCller";
    std::vector<std::string> setUp = RaceSetUp({}, {seven, eight});
    const uint32_t running = CBaseRun::kDefaultFlags | CBaseRun::kFlagActive | CBaseRun::kFlagHasResults;
    setUp.push_back(SendTo("A", kResultManager, RUN_MODIFY, RaceRunHex(running, CParameters())));
    setUp.push_back(Wait("A", RUN_MODIFY));
    lines = RunClient(setUp, "setup");
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "DONE");

    const int64_t t0 = WholeSecondsNow() - 600 * kSecond;
    const std::vector<SRacePassing> passings = {
        {0, t0},
        {kSeven, t0 + kSecond},
        {kEight, t0 + 2 * kSecond},
        {kSeven, t0 + 61 * kSecond},
        {kEight, t0 + 65 * kSecond},
        {kSeven, t0 + 120 * kSecond},
    };
    // Joined to the race's passings first, to hear its own come back.
    lines = RunClient({
        SendTo("A", kResultManager, DATA_SUBSCRIBE, ResultsSubscription()),
        Wait("A", DATA_SUBSCRIBE),
        SendTo("A", kResultManager, PASSINGS, U32Hex(kRaceRun)),
        Wait("A", PASSINGS),
        SendTo("A", kResultManager, PASSINGS_ADDED, RacePassingsHex(passings)),
        Wait("A", PASSINGS_ADDED),
    });
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "DONE");

    // Seven leads with two laps, eight follows with one: the last "C" of each number carries its
    // position and laps.
    for (ScriptPeer* checker : {&multiloop, &ris}) {
        const bool isMultiloop = checker == &multiloop;
        const char* feed = isMultiloop ? "multiloop" : "RIS";
        std::map<std::string, std::string> last;  // number -> "position laps"
        ASSERT_TRUE(WaitUntil(
            [&] {
                for (const std::string& record : Shown(*checker, "C")) {
                    const std::vector<std::string> f = SplitBar(record);
                    if (f.size() > 6)
                        last[f[4]] = f[3] + " " + f[6];
                }
                return last["7"] == "1 2" && last["8"] == "2 1";
            },
            kProgramWait))
            << feed << ::testing::PrintToString(Shown(*checker, "C"));
        // The name not in UTF-8 is repaired: "?" where Windows-1252 lacks the character, U+FFFD in UTF-8.
        // The entrants come from the competitors' own view, whose report may follow the results'.
        const std::string name = isMultiloop ? "M?ller" : "M\\xEF\\xBF\\xBDller";
        std::vector<std::string> entrants;
        EXPECT_TRUE(WaitUntil(
            [&] {
                entrants = Shown(*checker, "E");
                return std::any_of(entrants.begin(), entrants.end(),
                                   [&](const std::string& e) { return e.find("|" + name + "|") != std::string::npos; });
            },
            kProgramWait))
            << feed << ::testing::PrintToString(entrants);
        checker->Send("quiet 0.5");
        checker->WaitLine("", 40s);
        checker->Send("check");
        EXPECT_EQ(checker->WaitLine("", kProgramWait), "ok") << feed;
        EXPECT_FALSE(Shown(*checker, "T").empty()) << feed << ": the track";
        EXPECT_FALSE(Shown(*checker, "R").empty()) << feed << ": the run";
        // The record of rate 1 comes again every (5 x 1 + 2) ticks of 200 ms.
        checker->Send(std::string("repeats ") + (isMultiloop ? "C" : "E") + " 1 3");
        const std::string repeats = checker->WaitLine("", 30s);
        EXPECT_EQ(repeats.rfind("ok ", 0), 0u) << feed << ": " << repeats;

        // A client that connects now gets every stored record on its own; the one there gets no resend.
        checker->Send("count");
        const std::string before = checker->WaitLine("", kProgramWait);
        const char* separator = isMultiloop ? "a6" : "c2a6";
        ScriptPeer late({"/usr/bin/python3", HelperPath("ml_records.py"),
                         std::to_string(isMultiloop ? multiloopPort : risPort), separator, "10", "0"});
        ASSERT_EQ(late.WaitLine("connected", kProgramWait), "connected");
        late.Send("resend 0");
        const std::string resent = late.WaitLine("", kProgramWait);
        EXPECT_EQ(resent.rfind("ok ", 0), 0u) << feed << ": " << resent;
        // Both competitors, the run and the track (a repeat due at that tick may join the run).
        const std::map<std::string, int> counts = TypeCounts(resent);
        for (const auto& [type, least] : std::map<std::string, int>{{"C", 2}, {"E", 2}, {"R", 1}, {"T", 1}})
            EXPECT_GE(counts.count(type) != 0 ? counts.at(type) : 0, least) << feed << ": " << resent;
        late.Send("check");
        EXPECT_EQ(late.WaitLine("", kProgramWait), "ok") << feed << ": the new client";
        // Its repeats may come as a burst, but none repeats every stored record.
        checker->Send("resend " + before);
        const std::string again = checker->WaitLine("", kProgramWait);
        EXPECT_NE(again.rfind("ok ", 0), 0u) << feed << ": the client that was there: " << again;
        late.Send("quit");
    }

    // A scoreboard that connects after the race gets the board, its classes defined before use,
    // from the feed's resend to it alone.
    ScriptPeer lateBoard({"/usr/bin/python3", HelperPath("strevon_checker.py"), std::to_string(strevonPort)});
    ASSERT_EQ(lateBoard.WaitLine("", kProgramWait), "connected");
    for (ScriptPeer* board : {&strevon, &lateBoard}) {
        const bool late = board == &lateBoard;
        board->Send("settle 0.5 dump");
        const std::vector<std::string> report = Answer(*board);
        // Framing, field kinds and counts, classes defined before use, each lap with its lines,
        // and no line sent again outside a resend.
        EXPECT_EQ(::testing::PrintToString(Starting(report, "fail")), "{}")
            << late << ::testing::PrintToString(Starting(report, "raw"));
        const auto has = [&](const std::string& line) {
            return std::find(report.begin(), report.end(), line) != report.end();
        };
        EXPECT_TRUE(has("board G 1,2")) << late << ::testing::PrintToString(report);
        EXPECT_TRUE(has("numbers G 7,8")) << late;
        EXPECT_TRUE(has("board H 1,2")) << late;
        EXPECT_TRUE(has("numbers H 7,8")) << late;
        EXPECT_EQ(Starting(report, "count J ").empty(), late) << "the laps";
        EXPECT_TRUE(has("count A 2") || !late) << ::testing::PrintToString(Starting(report, "count"));
        EXPECT_FALSE(Starting(report, "count A ").empty()) << "the competitors";
        EXPECT_FALSE(Starting(report, "count C ").empty()) << "the class";
        const std::vector<std::string> competitors = Starting(report, "raw $A,");
        EXPECT_TRUE(std::any_of(competitors.begin(), competitors.end(),
                                [](const std::string& a) { return a.find(",\"M?ller\",") != std::string::npos; }))
            << late << ::testing::PrintToString(competitors);
    }
    lateBoard.Send("quit");

    multiloop.Send("quit");
    ris.Send("quit");
    strevon.Send("quit");
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

using records::DecoderPassingsHex;
using records::TransponderText;

constexpr uint16_t kPracticePort = 50020;

TEST_F(DataFeedRaceProgramTest, DecoderPassingsWithoutARunReachThePracticeFeedAsWellFormedLines)
{
    EnableKorConnection(environment);
    std::unique_ptr<ChildProgram> server = StartServer("server");
    std::unique_ptr<PeerProcess> decoder = StartDecoderStandIn(environment.kernelPort);
    ASSERT_NE(decoder, nullptr);
    ASSERT_TRUE(WaitUntil([] { return CanConnect(kPracticePort); }, kProgramWait)) << "the practice feed";
    // The practice_client.py answers: the record as JSON [tag, {attributes in order}], or "bad".
    ScriptPeer client({"/usr/bin/python3", HelperPath("practice_client.py"), std::to_string(kPracticePort)});
    ASSERT_EQ(client.WaitLine("", kProgramWait), "connected");
    // The client is connected before the server's thread has taken it among its clients, and a
    // line sent before that never reaches it: its first status line (one comes every second)
    // shows it is there.
    ASSERT_FALSE(client.WaitLine("[\"status\"", kProgramWait).empty());

    // 20000 and 20001 a second apart, then 20000 laps in 60 s.
    const int64_t start = 10 * 3600 * kSecond;
    const std::vector<std::pair<uint32_t, int64_t>> passings = {
        {20000, start}, {20001, start + kSecond}, {20000, start + 60 * kSecond}};
    ASSERT_TRUE(decoder->Send("3 send " + std::to_string(DM_PASSINGS) + " " + DecoderPassingsHex(passings)));

    const std::string lap = "\"transponder\": \"" + TransponderText(20000) + "\"";
    std::vector<std::string> lines;
    // Status lines come every second: the wait for the lap line has an end of its own.
    const auto until = std::chrono::steady_clock::now() + 40s;
    for (std::string line = client.WaitLine("", kProgramWait);
         !line.empty() && std::chrono::steady_clock::now() < until; line = client.WaitLine("", kProgramWait)) {
        lines.push_back(line);
        if (line.find(lap) != std::string::npos && line.find("\"laps\": \"1\"") != std::string::npos)
            break;
    }
    ASSERT_FALSE(lines.empty());
    ASSERT_NE(lines.back().find("\"laps\": \"1\""), std::string::npos) << ::testing::PrintToString(lines);
    EXPECT_NE(lines.back().find("\"lasttime\": \"1:00.0\""), std::string::npos) << lines.back();
    // Every line parses, a practice line carries every attribute in its order, and both
    // transponders came.
    bool second = false;
    for (const std::string& line : lines) {
        EXPECT_EQ(line.rfind("bad", 0), std::string::npos) << line;
        if (line.rfind("[\"practice\", {\"name\": ", 0) == 0) {
            size_t at = 0;
            for (const char* name : {"transponder", "besttime", "lasttime", "laps", "totaltime", "passingtime"}) {
                at = line.find("\"" + std::string(name) + "\": ", at);
                EXPECT_NE(at, std::string::npos) << name << " in " << line;
            }
            second = second || line.find(TransponderText(20001)) != std::string::npos;
        } else {
            EXPECT_EQ(line.rfind("[\"status\", {\"besttime\": ", 0), 0u) << line;
        }
    }
    EXPECT_TRUE(second) << ::testing::PrintToString(lines);
    decoder.reset();
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

}  // namespace
}  // namespace ravelo::test
