// The host as a console kernel linked to a server program on the loopback. The real RaveloServer
// on a fresh data folder has no active run: the host links, follows its result manager, races,
// and builds and sends no passing. Once a console has set a race up there and started it, every
// passing the host sends goes through module 5 to module 4 into that run. With a scripted result
// manager every printed passing reaches its active run; without a server the host gives up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRange.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/Data.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/ModifyEvent.h"
#include "framework/data/ModifyPassing.h"
#include "framework/data/ModifyRun.h"
#include "framework/data/ModifyTimeline.h"
#include "framework/data/ModifyTrack.h"
#include "framework/data/Run.h"
#include "framework/data/Subjects.h"
#include "framework/data/Track.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMData.h"
#include "framework/views/RMMessages.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewObserver.h"
#include "framework/views/TTViewRow.h"
#include "tests/support/Command.h"
#include "tests/support/LinkTestSupport.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"
#include "tests/views/ClientConsole.h"
#include "tests/views/RaceSetupModule.h"

namespace ravelo::test {
namespace {

const std::map<std::string, std::string> kServerComputer = {{"RAVELO_COMPUTER_ID", "0x0000123456789ABC"}};
const std::map<std::string, std::string> kHostComputer = {{"RAVELO_COMPUTER_ID", "0x00001234567890DE"}};

TEST(TrackSimServer, WithoutAnActiveRunTheHostLinksAndSendsNothing)
{
    ServerEnvironment environment;
    ChildProgram server(environment, ServerProgram(), "server", {}, kServerComputer);
    ASSERT_TRUE(server.Started());
    ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, 10s)) << server.Err();

    ChildProgram host(environment, TRACK_SIM_HOST, "host",
                      {"--server", "127.0.0.1:" + std::to_string(environment.kernelPort), "--wait", "10",
                       "--fake-clock", "--seed", "5", "--laps", "3", "--photocells"},
                      kHostComputer);
    ASSERT_EQ(host.WaitExit(60s), 0) << host.Out() << host.Err();
    const std::string out = host.Out();
    EXPECT_NE(out.find("linked\nresult manager "), std::string::npos) << out;
    EXPECT_EQ(out.find("result manager none\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nactive run none\n"), std::string::npos) << out;
    EXPECT_EQ(CountLines(out, "passing "), 0u) << out;
    EXPECT_EQ(CountLines(out, "standing "), 10u) << out;
    EXPECT_NE(out.find("\nsent 0 manual 0\n"), std::string::npos) << out;
    EXPECT_TRUE(server.Running());
}

constexpr uint16_t kSetupModule = 0x38;

// Follows a results view: notes "laps rose <no>" and "laps fell <no>" as a competitor's laps
// change, and each new order of its rows by position as "order <no>:<laps> ...".
class ResultsJournal : public CTTViewObserver {
public:
    void OnViewUpdate(int, CTTView& view) override
    {
        // Position, number, laps of each competitor row.
        std::vector<std::tuple<int, std::string, int>> rows;
        for (const CTTViewRow* row : view.GetOrderedRows()) {
            const CTTViewCell* position = view.GetCell(*row, "lgHeader_Pos");
            const CTTViewCell* number = view.GetCell(*row, "lgHeader_No");
            const CTTViewCell* laps = view.GetCell(*row, "lgHeader_Laps");
            if (position == nullptr || number == nullptr || laps == nullptr)
                continue;  // a separator
            rows.emplace_back(std::atoi(position->GetText()), number->GetText(), std::atoi(laps->GetText()));
        }
        std::sort(rows.begin(), rows.end());
        std::string order = "order";
        for (const auto& [position, number, count] : rows) {
            int& seen = m_laps[number];
            if (count < seen)
                Note("laps fell " + number);
            if (count > seen && seen > 0)
                Note("laps rose " + number);
            seen = std::max(seen, count);
            order += " " + number + ":" + std::to_string(count);
        }
        if (order != m_order)
            Note(order);
        m_order = order;
    }

private:
    std::map<std::string, int> m_laps;
    std::string m_order;
};

// The race set-up console of 10 competitors with two more commands: "view" (its
// "lgView_Results" followed) and "report" (notes "report timelines <count> ranges <begin>-<end>
// ..." of the track and the run).
class SetupModule : public RaceSetupModule {
public:
    SetupModule() : RaceSetupModule(10) {}

private:
    void Run(const std::string& line) override
    {
        if (line == "view" && Race() != nullptr) {
            CParameters parameters;
            parameters.SetString("UniqueID", std::to_string(Race()->m_id));
            m_results.AttachView(m_comm->GetView("lgView_Results", false, parameters, 0));
        } else if (line == "report" && Track() != nullptr && Race() != nullptr) {
            std::string report = "report timelines " + std::to_string(Track()->GetTimelineCount()) + " ranges";
            for (int i = 0; i < Race()->GetRangeCount(); ++i) {
                const CBaseRange* range = Race()->GetRange(i);
                report += " " + std::to_string(range->m_begin) + "-" + std::to_string(range->m_end);
            }
            Note(report);
        } else {
            RaceSetupModule::Run(line);
        }
    }

    ResultsJournal m_results;
};

CBaseModule* MakeSetup() { return new SetupModule(); }

std::string JournalText()
{
    std::string all;
    for (const std::string& entry : TheJournal().Entries())
        all += entry + "\n";
    return all;
}

// The results view's orders noted so far.
std::vector<std::string> Orders()
{
    std::vector<std::string> orders;
    for (const std::string& entry : TheJournal().Entries())
        if (entry.rfind("order", 0) == 0)
            orders.push_back(entry);
    return orders;
}

// The order the host's finish-line crossings (code 0x0101) give, as "order <no>:<laps> ...": most
// crossings first, then the earlier last crossing; the first crossing starts the first lap. The
// simulator's own standings differ only by its first-lap rule (a crossing within 10 s of the
// start is no lap there).
std::string CrossingsOrder(const std::string& out)
{
    std::map<uint32_t, std::pair<int, int64_t>> crossings;  // number: count, last time
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string word;
        int64_t time = 0;
        uint32_t transponder = 0;
        int loop = 0;
        std::string code;
        if (words >> word >> time >> transponder >> loop >> code && word == "passing" && code == "0x0101") {
            auto& [count, last] = crossings[transponder & kTransponderNumberMask];
            ++count;
            last = time;
        }
    }
    std::vector<std::tuple<int, int64_t, uint32_t>> ranked;
    for (const auto& [transponder, c] : crossings)
        if (transponder > 1000 && transponder <= 1010)
            ranked.emplace_back(-c.first, c.second, transponder - 1000);
    std::sort(ranked.begin(), ranked.end());
    std::string order = "order";
    for (const auto& [count, last, number] : ranked)
        order += " " + std::to_string(number) + ":" + std::to_string(-count - 1);
    return order;
}

// The number after "sent " in the host's summary line.
size_t SentCount(const std::string& out)
{
    const size_t at = out.find("\nsent ");
    return at == std::string::npos ? 0 : std::stoul(out.substr(at + 6));
}

// A console sets a race of 10 competitors (transponders 1001 to 1010) up on the real server,
// follows its results view and starts it; the host races them over 20 laps at factor 4,
// photocells on. Every passing it sends is stored by module 4 inside the run's range:
// "Passings.data" holds exactly the sent count, and stopping the run closes its one range at the
// last of them. The view's laps only rise, and its last order and laps are those of the
// host's finish-line crossings.
TEST(TrackSimServer, EveryPassingReachesTheActiveRunOfTheRealServer)
{
    ServerEnvironment environment;
    ChildProgram server(environment, ServerProgram(), "server", {}, kServerComputer);
    ASSERT_TRUE(server.Started());
    ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, 10s)) << server.Err();

    SClientConsole console(kSetupModule, &MakeSetup);
    ASSERT_TRUE(SetUpRace(console, environment.kernelPort)) << JournalText();
    const std::string passings = environment.DataFolder() + "Data/Passings.data";
    const auto size = [&] {
        std::error_code ignored;
        return static_cast<size_t>(std::filesystem::file_size(passings, ignored));
    };
    console.Command("green");
    ASSERT_TRUE(console.kernel.WaitFor("done green")) << JournalText();
    // A 4-byte header, then one 60-byte record per passing: the flag first.
    ASSERT_TRUE(WaitUntil([&] { return size() == 4 + 60; }, 10s)) << size();
    // Started by a change, as a console starts a run: the range it opens is announced for a run
    // that module 5 and the console already hold.
    console.Command("view");
    ASSERT_TRUE(WaitUntil([] { return !Orders().empty() && Orders().back().find(" 10:") != std::string::npos; }, 20s))
        << JournalText();

    ChildProgram host(environment, TRACK_SIM_HOST, "host",
                      {"--server", "127.0.0.1:" + std::to_string(environment.kernelPort), "--fake-clock", "--seed", "7",
                       "--competitors", "10", "--laps", "20", "--factor", "4", "--photocells"},
                      kHostComputer);
    ASSERT_EQ(host.WaitExit(120s), 0) << host.Out() << host.Err();
    const std::string out = host.Out();
    EXPECT_NE(out.find("linked\nresult manager "), std::string::npos) << out;
    EXPECT_EQ(out.find("\nactive run none\n"), std::string::npos) << out;
    const size_t sent = SentCount(out);
    ASSERT_GT(sent, 0u) << out;
    EXPECT_EQ(CountLines(out, "passing "), sent);
    EXPECT_EQ(CountLines(out, "standing "), 10u);

    // The file gains one record per passing the host sent.
    EXPECT_TRUE(WaitUntil([&] { return size() == 4 + 60 * (1 + sent); }, 10s)) << size() << " bytes for " << sent;
    // The results view ends in the order and with the laps of the host's crossings, every
    // competitor's laps having risen.
    const std::string expected = CrossingsOrder(out);
    EXPECT_TRUE(WaitUntil([&] { return !Orders().empty() && Orders().back() == expected; }, 20s)) << expected << "\n"
                                                                                                  << JournalText();
    const std::string journal = JournalText();
    EXPECT_EQ(journal.find("laps fell "), std::string::npos) << journal;
    for (int k = 1; k <= 10; ++k)
        EXPECT_NE(journal.find("laps rose " + std::to_string(k) + "\n"), std::string::npos) << k << "\n" << journal;
    console.Command("stop");
    ASSERT_TRUE(console.kernel.WaitFor("run 2 Race active 0 ctx 6 0")) << JournalText();
    console.Command("report");
    const std::string report = "report timelines 8 ranges 0-" + std::to_string(sent);
    EXPECT_TRUE(console.kernel.WaitFor(report)) << JournalText();
    EXPECT_EQ(size(), 4 + 60 * (1 + sent));
    EXPECT_TRUE(server.Running());
}

// On the fake clock, and on the real one, where the module's messages are handled on the main
// thread while it waits for the next timer.
TEST(TrackSimServer, EveryPassingReachesTheActiveRunOfAScriptedResultManager)
{
    const std::vector<std::string> clocks[] = {{"--fake-clock", "--laps", "3"}, {"--seconds", "1.5"}};
    for (const std::vector<std::string>& clock : clocks) {
        SCOPED_TRACE(clock[0]);
        ServerEnvironment environment;
        const uint32_t base = FreeKernelPortBase();
        PeerOptions options;
        options.modules = "5";
        options.program = DATA_PEER_PATH;
        options.arguments = {"--dataset", std::string(RAVELO_SOURCE_DIR) + "/tests/data/golden/dataset.bin"};
        PeerProcess manager(options, base);
        ASSERT_NE(manager.WaitReady(), 0u);

        std::vector<std::string> arguments = {"--server", std::to_string(KernelPort(base, 0))};
        for (const char* a : {"--seed", "5", "--competitors", "4", "--photocells", "--factor", "4"})
            arguments.push_back(a);
        arguments.insert(arguments.end(), clock.begin(), clock.end());
        ChildProgram host(environment, TRACK_SIM_HOST, "host", arguments, kHostComputer);
        ASSERT_EQ(host.WaitExit(60s), 0) << host.Out() << host.Err();
        const std::string out = host.Out();
        EXPECT_NE(out.find("linked\nresult manager data-host-5\n"), std::string::npos) << out;
        EXPECT_NE(out.find("\nactive run 0x40000006\n"), std::string::npos) << out;
        const size_t printed = CountLines(out, "passing ");
        EXPECT_GT(printed, 0u);
        EXPECT_EQ(SentCount(out), printed);
        // One 113 per passing, each into the active run with one passing.
        const std::string from = " from " + std::to_string(host.Pid()) + " ctx 0 0 ";
        for (size_t i = 0; i < printed; ++i) {
            SCOPED_TRACE(i);
            const std::vector<std::string> taken = manager.TakeThrough("5 got 113 ");
            ASSERT_FALSE(taken.empty());
            EXPECT_EQ(taken.back().rfind("5 got 113" + from + "0600004001000000", 0), 0u) << taken.back();
        }
        EXPECT_TRUE(manager.TakeThrough("5 got 113 ", 300ms).empty());
    }
}

TEST(TrackSimServer, RefusesAServerItCannotReach)
{
    ServerEnvironment environment;
    struct SCase {
        std::string server;
        int exitCode;
    } cases[] = {
        {"127.0.0.1:" + std::to_string(FreeTcpPorts(1)), 1},  // nobody listens
        {"127.0.0.1:0", 2},
        {"127.0.0.1:70000", 2},
        {"localhost:5000", 2},
        {"5000x", 2},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.server);
        ChildProgram host(environment, TRACK_SIM_HOST, "host", {"--server", c.server, "--wait", "1", "--fake-clock"},
                          kHostComputer);
        EXPECT_EQ(host.WaitExit(30s), c.exitCode) << host.Err();
        EXPECT_EQ(CountLines(host.Out(), "passing "), 0u);
    }
}

}  // namespace
}  // namespace ravelo::test
