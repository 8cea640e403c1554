// Module 32 in the real RaveloServer (modules 1, 4, 5 and 32 on a fresh data folder) with
// console programs on the kernel link: the Strevon output of a race that a client program sets up
// and feeds through module 5, read by Strevon clients that note when each line came (a second
// client, a hold of the run and the auto refresh); the run each feed follows as runs start, a
// console chooses one and the followed one is deleted; and the feeds' status as the console gets
// it. The server's practice feed binds the fixed port 50020, so the test runs in a network
// namespace of its own.

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseRun.h"
#include "server/feeds/DataFeed.h"
#include "server/feeds/DatafeedModule.h"
#include "tests/feeds/FeedPeers.h"
#include "tests/feeds/FeedSettingsBlocks.h"
#include "tests/resultviews/ViewProgramSteps.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;
using namespace records;

constexpr uint16_t kFeeds = CDatafeedModule::kModuleId;
constexpr uint32_t kSeven = 501;
constexpr uint32_t kEight = 502;
constexpr int64_t kSecond = 1000000;
constexpr uint32_t kRunning = CBaseRun::kDefaultFlags | CBaseRun::kFlagActive | CBaseRun::kFlagHasResults;

double MonotonicNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct SFeedLine {
    double at;  // arrival, CLOCK_MONOTONIC seconds
    std::string text;
};

bool Starts(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// A Strevon client (strevon_checker.py) and every line it received so far, with its arrival.
class StrevonClient {
public:
    explicit StrevonClient(uint16_t port)
        : m_peer({"/usr/bin/python3", HelperPath("strevon_checker.py"), std::to_string(port)})
    {
        EXPECT_EQ(m_peer.WaitLine("", kProgramWait), "connected");
    }
    ~StrevonClient() { m_peer.Send("quit"); }

    // The lines that came since the last call joined to the others; a wait that calls it in a
    // loop asks the client every 20 ms at most.
    void Take()
    {
        std::this_thread::sleep_until(m_lastTake + 20ms);
        m_lastTake = std::chrono::steady_clock::now();
        m_peer.Send("lines");
        for (std::string line = m_peer.WaitLine("", kProgramWait); Starts(line, "line ");
             line = m_peer.WaitLine("", kProgramWait)) {
            const size_t blank = line.find(' ', 5);
            m_lines.push_back({std::stod(line.substr(5, blank - 5)), line.substr(blank + 1)});
        }
    }
    // Takes lines until the ones from index from on hold all the prefixes.
    bool WaitFor(size_t from, const std::vector<std::string>& prefixes,
                 std::chrono::milliseconds timeout = kProgramWait)
    {
        return WaitUntil(
            [&] {
                Take();
                return std::all_of(prefixes.begin(), prefixes.end(),
                                   [&](const std::string& prefix) { return Count(from, prefix) > 0; });
            },
            timeout);
    }
    // Takes lines until nothing but "$F" came for the time.
    bool Settle(double quiet = 0.8)
    {
        return WaitUntil(
            [&] {
                Take();
                for (auto it = m_lines.rbegin(); it != m_lines.rend(); ++it)
                    if (!Starts(it->text, "$F,"))
                        return MonotonicNow() - it->at > quiet;
                return MonotonicNow() - m_connected > quiet;
            },
            kProgramWait);
    }
    size_t Count(size_t from, const std::string& prefix) const
    {
        return static_cast<size_t>(std::count_if(m_lines.begin() + static_cast<std::ptrdiff_t>(from), m_lines.end(),
                                                 [&](const SFeedLine& l) { return Starts(l.text, prefix); }));
    }
    std::vector<SFeedLine> From(size_t from) const
    {
        return {m_lines.begin() + static_cast<std::ptrdiff_t>(from), m_lines.end()};
    }
    size_t Size() const { return m_lines.size(); }

private:
    ScriptPeer m_peer;
    std::vector<SFeedLine> m_lines;
    double m_connected = MonotonicNow();
    std::chrono::steady_clock::time_point m_lastTake;
};

std::string Texts(const std::vector<SFeedLine>& lines)
{
    std::string out;
    for (const SFeedLine& line : lines)
        out += std::to_string(line.at) + " " + line.text + "\n";
    return out;
}

class DataFeedScoreboardProgramTest : public ClientProgramFixture {
protected:
    // The payload of the feed's settings reply of the type, through a fresh console.
    std::string Settings(uint16_t type)
    {
        const std::vector<std::string> lines =
            RunClient({SendTo("B", kFeeds, CDatafeedModule::kSubscribe), Wait("B", CDatafeedModule::kSubscribe),
                       SendTo("B", kFeeds, type), Wait("B", type)});
        return Payload(lines, "B", type, kFeeds);
    }
    // The console's steps to their end, through module 5 as A; false when a step did not end.
    bool Run(std::vector<std::string> steps)
    {
        steps.insert(steps.begin(),
                     {SendTo("A", kResultManager, DATA_SUBSCRIBE, ResultsSubscription()), Wait("A", DATA_SUBSCRIBE)});
        const std::vector<std::string> lines = RunClient(steps);
        return !lines.empty() && lines.back() == "DONE";
    }
    bool ApplyScoreboard(uint16_t port, uint8_t autoRefresh, uint32_t interval)
    {
        const std::string apply =
            ScoreboardApplyHex(Settings(CDatafeedModule::kScoreboardSettings), 1, port, autoRefresh, interval);
        return Run({SendTo("B", kFeeds, CDatafeedModule::kSubscribe), Wait("B", CDatafeedModule::kSubscribe),
                    SendTo("B", kFeeds, CDatafeedModule::kScoreboardApply, apply),
                    SendTo("B", kFeeds, CDatafeedModule::kScoreboardSettings),
                    Wait("B", CDatafeedModule::kScoreboardSettings)});
    }
    // The race with competitors 7 ("Seven") and 8 ("Eight"), its run active.
    bool SetUpRunningRace()
    {
        CBaseCompetitor seven = Competitor("7", "R7", kSeven);
        seven.m_lastName = "Seven";
        CBaseCompetitor eight = Competitor("8", "R8", kEight);
        eight.m_lastName = "Eight";
        std::vector<std::string> setUp = RaceSetUp({}, {seven, eight});
        setUp.push_back(SendTo("A", kResultManager, RUN_MODIFY, RaceRunHex(kRunning)));
        setUp.push_back(Wait("A", RUN_MODIFY));
        const std::vector<std::string> lines = RunClient(setUp, "setup");
        return !lines.empty() && lines.back() == "DONE";
    }
    bool SetRunFlags(uint32_t flags)
    {
        return Run({SendTo("A", kResultManager, RUN_MODIFY, RaceRunHex(flags)), Wait("A", RUN_MODIFY)});
    }
    bool AddPassings(const std::vector<SRacePassing>& passings)
    {
        return Run({SendTo("A", kResultManager, PASSINGS, U32Hex(kRaceRun)), Wait("A", PASSINGS),
                    SendTo("A", kResultManager, PASSINGS_ADDED, RacePassingsHex(passings)), Wait("A", PASSINGS_ADDED)});
    }
};

TEST_F(DataFeedScoreboardProgramTest, ASecondClientGetsTheWholeBoardAloneAndAHoldAndTheAutoRefreshResendItToAll)
{
    std::unique_ptr<ChildProgram> server = StartServer("server", {{"TZ", "UTC0"}});
    const uint16_t port = FreeTcpPorts(1);
    ASSERT_TRUE(ApplyScoreboard(port, 0, 5));
    ASSERT_TRUE(WaitUntil([&] { return CanConnect(port); }, kProgramWait));
    StrevonClient first(port);

    ASSERT_TRUE(SetUpRunningRace());
    const int64_t t0 = WholeSecondsNow() - 600 * kSecond;
    ASSERT_TRUE(AddPassings({{0, t0},
                             {kSeven, t0 + kSecond},
                             {kEight, t0 + 2 * kSecond},
                             {kSeven, t0 + 61 * kSecond},
                             {kEight, t0 + 65 * kSecond}}));
    ASSERT_TRUE(first.WaitFor(0, {"$G,1,\"7\",1,", "$G,2,\"8\",1,", "$A,\"8\""})) << Texts(first.From(0));
    ASSERT_TRUE(first.Settle());

    // What a full resend carries: the classes, the run, every competitor and every position.
    const std::vector<std::string> board = {"$C,", "$B,", "$A,\"7\"", "$A,\"8\"", "$G,1,", "$G,2,", "$H,1,", "$H,2,"};

    // A second client gets everything; the first, nothing again.
    const size_t beforeSecond = first.Size();
    StrevonClient second(port);
    EXPECT_TRUE(second.WaitFor(0, board)) << Texts(second.From(0));
    ASSERT_TRUE(first.Settle());
    EXPECT_EQ(first.Count(beforeSecond, "$A,"), 0u) << Texts(first.From(beforeSecond));

    // A hold: while it lasts only "$F" comes, also for a lap of eight; when it ends the whole
    // board comes again with that lap in it.
    const size_t beforeHold = first.Size();
    ASSERT_TRUE(SetRunFlags(kRunning | CDataFeed::kRunHold));
    ASSERT_TRUE(AddPassings({{kEight, t0 + 100 * kSecond}}));
    // The lap has had time to reach the views: two more flag records came.
    const size_t flagsBefore = first.Count(beforeHold, "$F,");
    ASSERT_TRUE(WaitUntil(
        [&] {
            first.Take();
            return first.Count(beforeHold, "$F,") >= flagsBefore + 2;
        },
        kProgramWait))
        << Texts(first.From(beforeHold));
    const double released = MonotonicNow();
    ASSERT_TRUE(SetRunFlags(kRunning));
    ASSERT_TRUE(first.WaitFor(beforeHold, {"$G,1,\"8\",2,", "$G,2,\"7\",1,", "$A,\"7\"", "$A,\"8\"", "$C,"}))
        << Texts(first.From(beforeHold));
    for (const SFeedLine& line : first.From(beforeHold)) {
        if (line.at < released) {
            EXPECT_TRUE(Starts(line.text, "$F,")) << "during the hold: " << line.text;
        }
    }
    // Without auto refresh nothing was resent between the second client and the hold's end.
    EXPECT_EQ(first.Count(beforeHold, "$A,\"7\""), 1u) << Texts(first.From(beforeHold));
    ASSERT_TRUE(first.Settle());

    // Auto refresh every second: the whole board about every second.
    const size_t beforeRefresh = first.Size();
    ASSERT_TRUE(ApplyScoreboard(port, 1, 1));
    ASSERT_TRUE(WaitUntil(
        [&] {
            first.Take();
            return first.Count(beforeRefresh, "$A,\"7\"") >= 5;
        },
        kProgramWait))
        << Texts(first.From(beforeRefresh));
    std::vector<double> resends;
    for (const SFeedLine& line : first.From(beforeRefresh))
        if (Starts(line.text, "$A,\"7\""))
            resends.push_back(line.at);
    for (size_t i = 1; i < resends.size(); ++i) {
        EXPECT_GE(resends[i] - resends[i - 1], 0.8) << Texts(first.From(beforeRefresh));
        EXPECT_LE(resends[i] - resends[i - 1], 1.7) << Texts(first.From(beforeRefresh));
    }
    EXPECT_TRUE(first.WaitFor(beforeRefresh, board));
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

// The Strevon output turned on while a race runs: the feed opens the run then, and its first
// client reads the whole board of the laps so far and the laps that come after.
TEST_F(DataFeedScoreboardProgramTest, AnOutputTurnedOnMidRaceCarriesTheRaceFromThatMoment)
{
    std::unique_ptr<ChildProgram> server = StartServer("server", {{"TZ", "UTC0"}});
    ASSERT_TRUE(SetUpRunningRace());
    const int64_t t0 = WholeSecondsNow() - 600 * kSecond;
    ASSERT_TRUE(
        AddPassings({{0, t0}, {kSeven, t0 + kSecond}, {kEight, t0 + 2 * kSecond}, {kSeven, t0 + 61 * kSecond}}));

    const uint16_t port = FreeTcpPorts(1);
    ASSERT_TRUE(ApplyScoreboard(port, 0, 5));
    ASSERT_TRUE(WaitUntil([&] { return CanConnect(port); }, kProgramWait));
    StrevonClient client(port);
    EXPECT_TRUE(client.WaitFor(0, {"$C,", "$B,", "$A,\"7\"", "$A,\"8\"", "$G,1,\"7\",1,", "$G,2,\"8\",,"}))
        << Texts(client.From(0));
    ASSERT_TRUE(client.Settle());
    const size_t beforeLap = client.Size();
    ASSERT_TRUE(AddPassings({{kEight, t0 + 62 * kSecond}, {kEight, t0 + 100 * kSecond}}));
    EXPECT_TRUE(client.WaitFor(beforeLap, {"$G,1,\"8\",2,", "$G,2,\"7\",1,"})) << Texts(client.From(beforeLap));
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

// "EnableSR" switched off mid-race: the speed lines stored while it was on are not resent, to a
// client that joins or by the auto refresh.
TEST_F(DataFeedScoreboardProgramTest, SpeedLinesSwitchedOffAreNotResent)
{
    std::unique_ptr<ChildProgram> server = StartServer("server", {{"TZ", "UTC0"}});
    const uint16_t port = FreeTcpPorts(1);
    const auto apply = [&](int enableSR) {
        const std::string block =
            ScoreboardApplyHex(Settings(CDatafeedModule::kScoreboardSettings), 1, port, 0, 5, -1, enableSR);
        return Run({SendTo("B", kFeeds, CDatafeedModule::kSubscribe), Wait("B", CDatafeedModule::kSubscribe),
                    SendTo("B", kFeeds, CDatafeedModule::kScoreboardApply, block),
                    SendTo("B", kFeeds, CDatafeedModule::kScoreboardSettings),
                    Wait("B", CDatafeedModule::kScoreboardSettings)});
    };
    ASSERT_TRUE(apply(1));
    ASSERT_TRUE(WaitUntil([&] { return CanConnect(port); }, kProgramWait));
    StrevonClient first(port);
    ASSERT_TRUE(SetUpRunningRace());
    const int64_t t0 = WholeSecondsNow() - 600 * kSecond;
    ASSERT_TRUE(AddPassings({{0, t0},
                             {kSeven, t0 + kSecond},
                             {kEight, t0 + 2 * kSecond},
                             {kSeven, t0 + 61 * kSecond},
                             {kEight, t0 + 65 * kSecond}}));
    ASSERT_TRUE(first.WaitFor(0, {"$SR,1,\"7\"", "$SR,2,\"8\"", "$G,2,"})) << Texts(first.From(0));

    ASSERT_TRUE(apply(0));
    StrevonClient joined(port);
    EXPECT_TRUE(joined.WaitFor(0, {"$A,\"7\"", "$A,\"8\"", "$G,1,", "$G,2,", "$H,1,", "$H,2,"}))
        << Texts(joined.From(0));
    ASSERT_TRUE(joined.Settle());
    EXPECT_EQ(joined.Count(0, "$SR,"), 0u) << Texts(joined.From(0));
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

// After the finish: a plain client that connects once the followed race has stopped reads the
// race's standing, its "$G" lines, from the lines the feed kept while the race ran.
TEST_F(DataFeedScoreboardProgramTest, AClientAfterTheFinishReadsTheStandingOfTheRaceTheFeedFollowed)
{
    std::unique_ptr<ChildProgram> server = StartServer("server", {{"TZ", "UTC0"}});
    const uint16_t port = FreeTcpPorts(1);
    ASSERT_TRUE(ApplyScoreboard(port, 0, 5));
    ASSERT_TRUE(WaitUntil([&] { return CanConnect(port); }, kProgramWait));
    ASSERT_TRUE(SetUpRunningRace());
    const int64_t t0 = WholeSecondsNow() - 600 * kSecond;
    ASSERT_TRUE(AddPassings({{0, t0},
                             {kSeven, t0 + kSecond},
                             {kEight, t0 + 2 * kSecond},
                             {kEight, t0 + 60 * kSecond},
                             {kSeven, t0 + 61 * kSecond}}));
    {
        StrevonClient live(port);
        EXPECT_TRUE(live.WaitFor(0, {"$G,1,\"8\",1,", "$G,2,\"7\",1,"})) << Texts(live.From(0));
    }
    ASSERT_TRUE(SetRunFlags(CBaseRun::kDefaultFlags | CBaseRun::kFlagHasResults));

    StrevonClient after(port);
    EXPECT_TRUE(after.WaitFor(0, {"$A,\"7\"", "$A,\"8\"", "$G,1,\"8\",1,", "$G,2,\"7\",1,"})) << Texts(after.From(0));
    ASSERT_TRUE(after.Settle());
    EXPECT_EQ(after.Count(0, "$G,"), 2u) << Texts(after.From(0));
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

// The records of the type a multiloop or RIS checker holds, "UPDATE|REF|RUN|fields..." each.
std::vector<std::string> ShowRecords(ScriptPeer& checker, const std::string& type)
{
    checker.Send("show " + type);
    std::vector<std::string> records;
    for (std::string line = checker.WaitLine("", kProgramWait); !line.empty() && line != "end";
         line = checker.WaitLine("", kProgramWait))
        records.push_back(line);
    return records;
}

bool AnyHolds(const std::vector<std::string>& records, const std::string& part)
{
    return std::any_of(records.begin(), records.end(),
                       [&](const std::string& r) { return r.find(part) != std::string::npos; });
}

// A run of the race's event with its own id and names.
std::string HeatHex(uint32_t id, const std::string& name, uint32_t flags)
{
    CBaseRun run;
    MakeRaceRun(run, flags);
    run.m_id = id;
    run.m_name = name;
    run.m_shortName = name;
    return FormHex(run);
}

// A console's pick of a run that is not active (the distribution page's run choice, message 532):
// the feed opens the run's views then, and the board gets that run's positions at once, as the
// live run's. The race finishes with four results of three laps; then a heat not started is
// picked (one line per entry, no laps), then the finished race: each within 2 s of the pick's "$I".
TEST_F(DataFeedScoreboardProgramTest, APickedRunThatIsNotActiveSendsItsPositionsAtOnce)
{
    std::unique_ptr<ChildProgram> server = StartServer("server", {{"TZ", "UTC0"}});
    const uint16_t port = FreeTcpPorts(1);
    ASSERT_TRUE(ApplyScoreboard(port, 0, 5));
    ASSERT_TRUE(WaitUntil([&] { return CanConnect(port); }, kProgramWait));
    StrevonClient client(port);

    std::vector<CBaseCompetitor> field;
    for (uint32_t i = 1; i <= 4; ++i)
        field.push_back(Competitor(std::to_string(i), "R" + std::to_string(i), kSeven + i));
    const uint32_t heat = kRaceRun + 1;
    std::vector<std::string> setUp = RaceSetUp({}, field);
    setUp.push_back(SendTo("A", kResultManager, RUN_ADD, HeatHex(heat, "Heat", CBaseRun::kDefaultFlags)));
    setUp.push_back(Wait("A", RUN_ADD));
    setUp.push_back(SendTo("A", kResultManager, RUN_SUBSCRIBE, U32Hex(heat)));
    setUp.push_back(Wait("A", RUN_SUBSCRIBE));
    setUp.push_back(SendTo("A", kResultManager, COMPETITOR_ADD, CompetitorsHex(heat, field)));
    setUp.push_back(Wait("A", COMPETITOR_ADD));
    setUp.push_back(SendTo("A", kResultManager, RUN_MODIFY, RaceRunHex(kRunning)));
    setUp.push_back(Wait("A", RUN_MODIFY));
    const std::vector<std::string> made = RunClient(setUp, "setup");
    ASSERT_FALSE(made.empty());
    ASSERT_EQ(made.back(), "DONE");
    // Three laps each, number 4 ahead of 3 ahead of 2 ahead of 1.
    const int64_t t0 = WholeSecondsNow() - 600 * kSecond;
    std::vector<SRacePassing> passings = {{0, t0}};
    for (int64_t lap = 0; lap <= 3; ++lap)
        for (uint32_t i = 4; i >= 1; --i)
            passings.push_back({kSeven + i, t0 + (lap * 60 + 5 - i) * kSecond});
    ASSERT_TRUE(AddPassings(passings));
    const std::vector<std::string> standing = {"$G,1,\"4\",3,", "$G,2,\"3\",3,", "$G,3,\"2\",3,", "$G,4,\"1\",3,"};
    ASSERT_TRUE(client.WaitFor(0, standing)) << Texts(client.From(0));
    ASSERT_TRUE(SetRunFlags(CBaseRun::kDefaultFlags | CBaseRun::kFlagHasResults));
    ASSERT_TRUE(client.Settle());

    // The lines of the pick from its "$I" on: the seconds the prefixes took, each within 2 s.
    const auto pick = [&](uint32_t runId, const std::vector<std::string>& expected) {
        const size_t before = client.Size();
        EXPECT_TRUE(Run({SendTo("B", kFeeds, CDatafeedModule::kSubscribe), Wait("B", CDatafeedModule::kSubscribe),
                         SendTo("B", kFeeds, CDatafeedModule::kSelectRun, U32Hex(runId)),
                         SendTo("B", kFeeds, CDatafeedModule::kScoreboardSettings),
                         Wait("B", CDatafeedModule::kScoreboardSettings)}));
        std::vector<std::string> prefixes = expected;
        prefixes.insert(prefixes.begin(), "$I,");
        EXPECT_TRUE(client.WaitFor(before, prefixes, 5s)) << Texts(client.From(before));
        ASSERT_TRUE(client.Settle());
        const std::vector<SFeedLine> lines = client.From(before);
        const auto init =
            std::find_if(lines.begin(), lines.end(), [](const SFeedLine& l) { return Starts(l.text, "$I,"); });
        ASSERT_NE(init, lines.end());
        for (const std::string& prefix : expected) {
            const auto line =
                std::find_if(init, lines.end(), [&](const SFeedLine& l) { return Starts(l.text, prefix); });
            ASSERT_NE(line, lines.end()) << prefix << " after the pick's $I\n" << Texts(lines);
            std::cout << "run " << std::hex << runId << std::dec << ": " << prefix << " " << line->at - init->at
                      << " s after the pick's $I\n";
            EXPECT_LE(line->at - init->at, 2.0) << prefix << "\n" << Texts(lines);
        }
        EXPECT_EQ(client.Count(before, "$G,"), expected.size()) << Texts(lines);
    };
    pick(heat, {"$G,1,\"1\",,", "$G,2,\"2\",,", "$G,3,\"3\",,", "$G,4,\"4\",,"});
    pick(kRaceRun, standing);
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

// What a steady client of a feed read in a window of time, beside a peer that (with churn) joins
// the same feed, waits for its first bytes and leaves, again and again.
struct SWindow {
    uint64_t bytes = 0;
    int joins = 0;
};

SWindow ReadBeside(int steady, uint16_t port, std::chrono::milliseconds length, bool churn)
{
    SWindow window;
    std::atomic<bool> done{false};
    std::thread peer;
    if (churn)
        peer = std::thread([&] {
            while (!done) {
                ScopedFd joiner(ConnectLoopback(port));
                if (!joiner.Valid())
                    continue;
                pollfd ready{joiner.Get(), POLLIN, 0};
                char first[4096];
                if (::poll(&ready, 1, 2000) == 1 && ::recv(joiner.Get(), first, sizeof first, 0) > 0)
                    ++window.joins;
            }
        });
    const auto end = std::chrono::steady_clock::now() + length;
    char buffer[65536];
    for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
        pollfd ready{steady, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
        if (::poll(&ready, 1, static_cast<int>(left) + 1) != 1)
            continue;
        const ssize_t n = ::recv(steady, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        window.bytes += static_cast<uint64_t>(n);
    }
    done = true;
    if (peer.joinable())
        peer.join();
    return window;
}

// A peer that joins and leaves the scoreboard and multiloop feeds in a loop: each join gets the
// whole set on its own, so a steady client of a running race reads about what it reads in a quiet
// run of the same length.
TEST_F(DataFeedScoreboardProgramTest, APeerJoiningAndLeavingInALoopCostsASteadyClientNothing)
{
    std::unique_ptr<ChildProgram> server = StartServer("server", {{"TZ", "UTC0"}});
    const uint16_t strevonPort = FreeTcpPorts(2);
    const uint16_t multiloopPort = strevonPort + 1;
    ASSERT_TRUE(ApplyScoreboard(strevonPort, 0, 5));
    ASSERT_TRUE(Run({SendTo("B", kFeeds, CDatafeedModule::kSubscribe), Wait("B", CDatafeedModule::kSubscribe),
                     SendTo("B", kFeeds, CDatafeedModule::kMultiloopApply,
                            MultiloopApplyHex(Settings(CDatafeedModule::kMultiloopSettings), 1, multiloopPort)),
                     SendTo("B", kFeeds, CDatafeedModule::kMultiloopSettings),
                     Wait("B", CDatafeedModule::kMultiloopSettings)}));
    for (uint16_t port : {strevonPort, multiloopPort})
        ASSERT_TRUE(WaitUntil([&] { return CanConnect(port); }, kProgramWait)) << port;
    ASSERT_TRUE(SetUpRunningRace());
    const int64_t t0 = WholeSecondsNow() - 600 * kSecond;
    ASSERT_TRUE(AddPassings({{0, t0},
                             {kSeven, t0 + kSecond},
                             {kEight, t0 + 2 * kSecond},
                             {kSeven, t0 + 61 * kSecond},
                             {kEight, t0 + 65 * kSecond}}));
    for (const auto& [feed, port] : {std::pair{"scoreboard", strevonPort}, std::pair{"multiloop", multiloopPort}}) {
        ScopedFd steady(ConnectLoopback(port));
        ASSERT_TRUE(steady.Valid()) << feed;
        // Its own whole set first.
        ASSERT_GT(ReadBeside(steady.Get(), port, 2s, false).bytes, 0u) << feed;
        const SWindow quiet = ReadBeside(steady.Get(), port, 5s, false);
        const SWindow churned = ReadBeside(steady.Get(), port, 5s, true);
        ASSERT_GT(quiet.bytes, 0u) << feed;
        const double ratio = static_cast<double>(churned.bytes) / static_cast<double>(quiet.bytes);
        std::cout << feed << ": " << churned.joins << " joins in 5 s; steady client " << churned.bytes
                  << " bytes against " << quiet.bytes << " in a quiet run, ratio " << ratio << "\n";
        EXPECT_GE(churned.joins, 10) << feed;
        EXPECT_LT(ratio, 1.5) << feed << ": " << churned.bytes << " bytes against " << quiet.bytes;
    }
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

// A console's new record separator on the multiloop feed: every kept record is built again with
// it at once, so a client that joins later gets the whole set, competitors, entrants, track and
// run among it, in the new separator.
TEST_F(DataFeedScoreboardProgramTest, ANewSeparatorRebuildsTheWholeMultiloopSet)
{
    std::unique_ptr<ChildProgram> server = StartServer("server", {{"TZ", "UTC0"}});
    const uint16_t port = FreeTcpPorts(1);
    const std::string settings = Settings(CDatafeedModule::kMultiloopSettings);
    const auto apply = [&](const std::optional<std::string>& separator) {
        return Run(
            {SendTo("B", kFeeds, CDatafeedModule::kSubscribe), Wait("B", CDatafeedModule::kSubscribe),
             SendTo("B", kFeeds, CDatafeedModule::kMultiloopApply, MultiloopApplyHex(settings, 1, port, {}, separator)),
             SendTo("B", kFeeds, CDatafeedModule::kMultiloopSettings), Wait("B", CDatafeedModule::kMultiloopSettings)});
    };
    ASSERT_TRUE(apply(std::nullopt));
    ASSERT_TRUE(WaitUntil([&] { return CanConnect(port); }, kProgramWait));
    ScriptPeer before({"/usr/bin/python3", HelperPath("ml_records.py"), std::to_string(port), "a6", "10"});
    ASSERT_EQ(before.WaitLine("connected", kProgramWait), "connected");
    ASSERT_TRUE(SetUpRunningRace());
    const int64_t t0 = WholeSecondsNow() - 600 * kSecond;
    ASSERT_TRUE(AddPassings({{0, t0}, {kSeven, t0 + kSecond}, {kEight, t0 + 2 * kSecond}}));
    ASSERT_TRUE(WaitUntil([&] { return ShowRecords(before, "C").size() >= 2; }, kProgramWait));

    // The console's step ends before the feed's tick has applied the separator: the later client
    // joins once a heartbeat carries it.
    ScopedFd probe(ConnectLoopback(port));
    ASSERT_TRUE(probe.Valid());
    ASSERT_TRUE(apply(std::string("|")));
    std::string probed;
    ASSERT_TRUE(WaitUntil(
        [&] {
            char buffer[65536];
            pollfd ready{probe.Get(), POLLIN, 0};
            if (::poll(&ready, 1, 100) == 1) {
                const ssize_t n = ::recv(probe.Get(), buffer, sizeof buffer, 0);
                if (n > 0)
                    probed.append(buffer, static_cast<size_t>(n));
            }
            return probed.find("$H|") != std::string::npos;
        },
        kProgramWait));
    ScriptPeer after({"/usr/bin/python3", HelperPath("ml_records.py"), std::to_string(port), "7c", "10"});
    ASSERT_EQ(after.WaitLine("connected", kProgramWait), "connected");
    after.Send("resend 0");
    const std::string resent = after.WaitLine("", kProgramWait);
    EXPECT_EQ(resent.rfind("ok ", 0), 0u) << resent;
    for (const char* type : {"C", "E", "T", "R", "F", "V"})
        EXPECT_NE(resent.find(std::string(" ") + type + ":"), std::string::npos) << type << " in " << resent;
    after.Send("check");
    EXPECT_EQ(after.WaitLine("", kProgramWait), "ok");
    before.Send("quit");
    after.Send("quit");
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

TEST_F(DataFeedScoreboardProgramTest, EveryFeedFollowsTheLatestActiveRunKeepsItForAConsolesChoiceAndDropsItDeleted)
{
    std::unique_ptr<ChildProgram> server = StartServer("server", {{"TZ", "UTC0"}});
    const std::string multiloopSettings = Settings(CDatafeedModule::kMultiloopSettings);
    const std::string risSettings = Settings(CDatafeedModule::kRISSettings);
    const uint16_t strevonPort = FreeTcpPorts(3);
    const uint16_t multiloopPort = strevonPort + 1;
    const uint16_t risPort = strevonPort + 2;
    ASSERT_TRUE(ApplyScoreboard(strevonPort, 0, 5));
    ASSERT_TRUE(Run(
        {SendTo("B", kFeeds, CDatafeedModule::kSubscribe), Wait("B", CDatafeedModule::kSubscribe),
         SendTo("B", kFeeds, CDatafeedModule::kMultiloopApply, MultiloopApplyHex(multiloopSettings, 1, multiloopPort)),
         SendTo("B", kFeeds, CDatafeedModule::kRISApply, MultiloopApplyHex(risSettings, 1, risPort)),
         SendTo("B", kFeeds, CDatafeedModule::kRISSettings), Wait("B", CDatafeedModule::kRISSettings)}));
    for (uint16_t port : {strevonPort, multiloopPort, risPort})
        ASSERT_TRUE(WaitUntil([&] { return CanConnect(port); }, kProgramWait)) << port;
    StrevonClient strevon(strevonPort);
    ScriptPeer multiloop({"/usr/bin/python3", HelperPath("ml_records.py"), std::to_string(multiloopPort), "a6", "10"});
    ScriptPeer ris({"/usr/bin/python3", HelperPath("ml_records.py"), std::to_string(risPort), "c2a6", "10"});
    ASSERT_EQ(multiloop.WaitLine("connected", kProgramWait), "connected");
    ASSERT_EQ(ris.WaitLine("connected", kProgramWait), "connected");
    const auto multiloopFeedsShow = [&](const std::string& type, const std::string& part) {
        return WaitUntil(
            [&] { return AnyHolds(ShowRecords(multiloop, type), part) && AnyHolds(ShowRecords(ris, type), part); },
            kProgramWait);
    };

    // The race "Race" runs, then the heat "B" of the same event: every feed takes "B".
    std::vector<std::string> setUp = RaceSetUp({}, {Competitor("7", "R7", kSeven)});
    const uint32_t heatB = kRaceRun + 1;
    const uint32_t heatC = kRaceRun + 2;
    for (const auto& [id, name] : {std::pair{heatB, "B"}, std::pair{heatC, "C"}}) {
        setUp.push_back(SendTo("A", kResultManager, RUN_ADD, HeatHex(id, name, CBaseRun::kDefaultFlags)));
        setUp.push_back(Wait("A", RUN_ADD));
    }
    const std::vector<std::string> lines = RunClient(setUp, "setup");
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "DONE");
    ASSERT_TRUE(strevon.WaitFor(0, {"$B,"}));
    EXPECT_TRUE(multiloopFeedsShow("R", "|Race|"));
    const size_t beforeB = strevon.Size();
    ASSERT_TRUE(Run({SendTo("A", kResultManager, RUN_MODIFY, HeatHex(heatB, "B", kRunning)), Wait("A", RUN_MODIFY)}));
    EXPECT_TRUE(strevon.WaitFor(beforeB, {"$I,", "$B,"})) << Texts(strevon.From(beforeB));
    EXPECT_TRUE(multiloopFeedsShow("R", "|B|"));
    ASSERT_TRUE(strevon.Settle());

    // A console's choice of the stopped heat "C" while "B" runs: the board of "B" once more, no
    // new run.
    const size_t beforeChoice = strevon.Size();
    // The settings asked for after it show the module has taken it.
    ASSERT_TRUE(Run({SendTo("B", kFeeds, CDatafeedModule::kSubscribe), Wait("B", CDatafeedModule::kSubscribe),
                     SendTo("B", kFeeds, CDatafeedModule::kSelectRun, U32Hex(heatC)),
                     SendTo("B", kFeeds, CDatafeedModule::kScoreboardSettings),
                     Wait("B", CDatafeedModule::kScoreboardSettings)}));
    EXPECT_TRUE(strevon.WaitFor(beforeChoice, {"$B,", "$E,"})) << Texts(strevon.From(beforeChoice));
    ASSERT_TRUE(strevon.Settle());
    EXPECT_EQ(strevon.Count(beforeChoice, "$I,"), 0u) << Texts(strevon.From(beforeChoice));
    const size_t runRecords = strevon.Count(0, "$B,");

    // "B" stopped, then deleted: no feed follows a run. The scoreboard starts over and shows the
    // idle clock; the multiloop feeds beat without a run.
    const size_t beforeDelete = strevon.Size();
    ASSERT_TRUE(Run(
        {SendTo("A", kResultManager, RUN_MODIFY, HeatHex(heatB, "B", CBaseRun::kDefaultFlags)), Wait("A", RUN_MODIFY),
         SendTo("A", kResultManager, RUN_MODIFY, HeatHex(heatB, "B", CBaseRun::kDefaultFlags | CBaseRun::kFlagDeleted)),
         Wait("A", RUN_MODIFY)}));
    EXPECT_TRUE(strevon.WaitFor(beforeDelete, {"$I,"})) << Texts(strevon.From(beforeDelete));
    const size_t flags = strevon.Count(beforeDelete, "$F,");
    EXPECT_TRUE(WaitUntil(
        [&] {
            strevon.Take();
            return strevon.Count(beforeDelete, "$F,") >= flags + 2;
        },
        kProgramWait));
    EXPECT_EQ(strevon.Count(0, "$B,"), runRecords) << Texts(strevon.From(beforeDelete));
    for (ScriptPeer* checker : {&multiloop, &ris}) {
        EXPECT_TRUE(WaitUntil(
            [&] {
                const std::vector<std::string> beats = ShowRecords(*checker, "H");
                // "UPDATE|REF|RUN|...": the run's short name left empty.
                if (beats.empty())
                    return false;
                const size_t run = beats.back().find('|', beats.back().find('|') + 1);
                return beats.back().compare(run, 2, "||") == 0;
            },
            kProgramWait))
            << ::testing::PrintToString(ShowRecords(*checker, "H"));
    }
    multiloop.Send("quit");
    ris.Send("quit");
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

// The arrival of each "<module> got <type> from 32" line while the program runs.
std::vector<double> ArrivalsWhileRunning(ChildProgram& client, const std::string& prefix)
{
    std::vector<double> arrivals;
    WaitUntil(
        [&] {
            const bool running = client.Running();
            size_t count = 0;
            for (const std::string& line : Lines(client.Out()))
                count += Starts(line, prefix) ? 1 : 0;
            while (arrivals.size() < count)
                arrivals.push_back(MonotonicNow());
            return !running;
        },
        120s);
    return arrivals;
}

TEST_F(DataFeedScoreboardProgramTest, StatusComesEveryElevenTicksOnlyWhileTheStreamIsEnabled)
{
    std::unique_ptr<ChildProgram> server = StartServer("server");
    const std::string scoreboard = Settings(CDatafeedModule::kScoreboardSettings);
    const std::string multiloop = Settings(CDatafeedModule::kMultiloopSettings);
    const uint16_t strevonPort = FreeTcpPorts(2);
    const uint16_t multiloopPort = strevonPort + 1;

    // The multiloop status is the clock: two while the scoreboard is off, five 528 once it is on,
    // then four more 544 after it went off again.
    std::vector<std::string> steps = {
        SendTo("B", kFeeds, CDatafeedModule::kSubscribe),
        Wait("B", CDatafeedModule::kSubscribe),
        SendTo("B", kFeeds, CDatafeedModule::kMultiloopApply, MultiloopApplyHex(multiloop, 1, multiloopPort)),
        SendTo("B", kFeeds, CDatafeedModule::kRepeatRates),
        Wait("B", CDatafeedModule::kRepeatRates),
        Wait("B", CDatafeedModule::kMultiloopStatus),
        Wait("B", CDatafeedModule::kMultiloopStatus),
        SendTo("B", kFeeds, CDatafeedModule::kScoreboardApply, ScoreboardApplyHex(scoreboard, 1, strevonPort, 0, 5)),
    };
    const size_t enabledStep = steps.size() - 1;
    for (int i = 0; i < 5; ++i)
        steps.push_back(Wait("B", CDatafeedModule::kScoreboardStatus));
    steps.push_back(
        SendTo("B", kFeeds, CDatafeedModule::kScoreboardApply, ScoreboardApplyHex(scoreboard, 0, strevonPort, 0, 5)));
    const size_t disabledStep = steps.size() - 1;
    for (int i = 0; i < 4; ++i)
        steps.push_back(Wait("B", CDatafeedModule::kMultiloopStatus));
    std::unique_ptr<ChildProgram> client = StartClient(steps, "client");
    const std::string statusLine = "B got " + std::to_string(CDatafeedModule::kScoreboardStatus) + " from 32 ";
    const std::vector<double> arrivals = ArrivalsWhileRunning(*client, statusLine);
    ASSERT_EQ(client->WaitExit(1s), 0) << client->Out();
    const std::vector<std::string> lines = Lines(client->Out());

    // Where each 528 came: before the scoreboard was on, while it was, after the second 544
    // once it was off again.
    size_t before = 0, during = 0, after = 0, multiloopAfter = 0, rates = 0;
    int phase = 0;
    const std::string multiloopLine = "B got " + std::to_string(CDatafeedModule::kMultiloopStatus) + " from 32 ";
    const std::string ratesLine = "B got " + std::to_string(CDatafeedModule::kRepeatRates) + " from 32 ";
    for (const std::string& line : lines) {
        if (line == "step " + std::to_string(enabledStep) + " ok")
            phase = 1;
        if (line == "step " + std::to_string(disabledStep) + " ok")
            phase = 2;
        if (phase == 2 && Starts(line, multiloopLine))
            ++multiloopAfter;
        if (Starts(line, ratesLine)) {
            ++rates;
            EXPECT_EQ(FromHex(line.substr(ratesLine.size())).size(), 40u) << line;
        }
        if (!Starts(line, statusLine))
            continue;
        // The status block of a stream with no serial port and no client.
        EXPECT_EQ(line.substr(statusLine.size()), Hex(Bytes().U32(0).U32(0).U32(0).U32(0).U32(0).Get())) << line;
        (phase == 0 ? before : phase == 1 ? during : multiloopAfter >= 2 ? after : during)++;
    }
    EXPECT_EQ(before, 0u);
    EXPECT_GE(during, 5u);
    EXPECT_EQ(after, 0u);
    // 547 is answered once: by the multiloop feed, not by the RIS feed too.
    EXPECT_EQ(rates, 1u);
    ASSERT_GE(arrivals.size(), 5u);
    for (size_t i = 1; i < 5; ++i) {
        EXPECT_NEAR(arrivals[i] - arrivals[i - 1], 2.2, 0.2) << i;
    }
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

}  // namespace
}  // namespace ravelo::test
