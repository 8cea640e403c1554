// Two operator's consoles on one real RaveloServer (SeamsConsoleProgram, each on a computer of
// its own): what one console changes, the other reads, once and whole. Each row of the table
// runs on a fresh data folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/LinkTestSupport.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

// The second console's computer; the first is LinkPeer's.
constexpr int64_t kSecondComputer = kOtherComputer + 1;

// A step: who acts ('A' or 'B' a console, 'R' the server's restart, after which both consoles
// link again), the console command, and the line (its beginning) the console then shows. With a
// count, the lines the console showed since the row's last restart, up to the command's "done",
// hold the line that many times. A lower-case 'a' or 'b' gives the command again until its lines
// show the line (a report of what the console's store holds by then).
struct SStep {
    char who;
    std::string command;
    std::string until;
    int count = -1;
};

struct SRow {
    const char* name;
    std::vector<SStep> steps;
};

// The set-up every row starts from: track "Sim" with the simulator's timelines, event "Sim",
// races "Race" and "Race2", both consoles holding them.
const std::vector<SStep> kSetUp = {
    {'A', "track", "track 1 Sim"},
    {'A', "timelines", "done timelines"},
    {'A', "event", "event 1 Sim"},
    {'A', "run", "run 1 Race active 0"},
    {'A', "newrun Race2", "run 1 Race2 active 0"},
    {'B', "mark", "run 1 Race2 active 0"},
};

class SeamsServer {
public:
    SeamsServer() { Start(); }
    bool Start()
    {
        return StartServerListening(m_environment, m_server, "server" + std::to_string(++m_runs)) ==
                   ServerStart::kListening &&
               WaitUntil([&] { return CanConnect(m_environment.kernelPort); }, kProgramWait);
    }
    bool Stop() { return m_server->Signal(SIGTERM) && m_server->WaitExit(kProgramWait) == 0; }
    uint16_t Port() const { return m_environment.kernelPort; }
    std::string Err() const { return m_server->Err(); }

private:
    ServerEnvironment m_environment;
    std::unique_ptr<ChildProgram> m_server;
    int m_runs = 0;
};

std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}

// Runs the set-up and the row's steps; a failure names the step and what the console showed.
void RunRow(const SRow& row)
{
    SCOPED_TRACE(row.name);
    SeamsServer server;
    std::unique_ptr<PeerProcess> consoles[2] = {StartConsolePeer(SEAMS_CONSOLE_PATH, server.Port(), kOtherComputer),
                                                StartConsolePeer(SEAMS_CONSOLE_PATH, server.Port(), kSecondComputer)};
    for (auto& console : consoles) {
        ASSERT_NE(console->WaitReady(), 0u);
        ASSERT_FALSE(console->TakeThrough("ready", kProgramWait).empty()) << "no data";
    }
    size_t since[2] = {0, 0};
    std::vector<SStep> steps = kSetUp;
    steps.insert(steps.end(), row.steps.begin(), row.steps.end());
    for (const SStep& step : steps) {
        SCOPED_TRACE(std::string(1, step.who) + ": " + step.command);
        if (step.who == 'R') {
            ASSERT_TRUE(server.Stop()) << server.Err();
            ASSERT_TRUE(server.Start()) << server.Err();
            for (int i = 0; i < 2; ++i) {
                since[i] = consoles[i]->Lines().size();
                consoles[i]->Send("connect " + std::to_string(server.Port()));
            }
            continue;
        }
        const int who = step.who == 'A' || step.who == 'a' ? 0 : 1;
        PeerProcess& console = *consoles[who];
        if (step.who == 'a' || step.who == 'b') {
            const bool shown = WaitUntil(
                [&] {
                    console.Send("56 " + step.command);
                    const std::vector<std::string> lines = console.TakeThrough("done " + step.command, 10s);
                    return std::any_of(lines.begin(), lines.end(),
                                       [&](const std::string& line) { return line.starts_with(step.until); });
                },
                30s);
            ASSERT_TRUE(shown) << "not shown: " << step.until << "; the console showed:" << Lines(console.Lines());
            continue;
        }
        ASSERT_TRUE(console.Send("56 " + step.command));
        if (step.count >= 0) {
            ASSERT_FALSE(console.TakeThrough("done " + step.command, kProgramWait).empty());
            const std::vector<std::string> shown(console.Lines().begin() + static_cast<std::ptrdiff_t>(since[who]),
                                                 console.Lines().end());
            EXPECT_EQ(std::count(shown.begin(), shown.end(), step.until), step.count) << Lines(shown);
            continue;
        }
        const std::vector<std::string> shown = console.TakeThrough(step.until, 10s);
        ASSERT_FALSE(shown.empty()) << "not shown: " << step.until << "; the console showed:" << Lines(console.Lines());
    }
}

TEST(ConsoleSeamsServerTest, ASecondConsoleReadsWhatTheFirstChanged)
{
    const SRow rows[] = {
        {"a merge view opened before the merge's first calculation gets its per-run columns",
         {{'A', "merge Two Race,Race2", "done merge"},
          {'B', "mark", "merge 1 Two runs 0"},
          // Opened while the merge has no sources yet, the view gets theirs once it has.
          {'B', "open m lgView_MergeResults UniqueID=merge:Two", "done open"},
          {'B', "mark", "columns m sources 2: lgHeader_Pos "}}},
        {"passings committed to a run that is not the active one reach the second console",
         {{'B', "follow Race2", "passings Race2 0"},
          {'A', "passings Race2 3 1001", "done passings"},
          {'B', "mark", "passings Race2 3"}}},
        {"after the link returns a console subscribes once and reloads once",
         {{'R', "", ""},
          {'A', "mark", "ready"},
          {'B', "mark", "ready"},
          {'A', "newrun Race3", "run 1 Race3 active 0"},
          {'B', "mark", "run 1 Race3 active 0"},
          {'B', "mark", "subscribed", 1},
          {'B', "mark", "track 0 - ctx 0 0", 1}}},
        // Kept as their parts give them: a run's has-results flag comes with its start; the
        // stored competitor record drops a zero transponder when it is read; taking a
        // transponder removes its holder when the holder has no registration, else the holder
        // gives it up.
        {"a running run has results",
         {{'A', "start", "run 2 Race active 1"}, {'b', "flags Race", "flags Race active 1 results 1"}}},
        {"a zero transponder before another, live and after a restart",
         {{'A', "competitor Race 7 0,2301,0", "done competitor"},
          {'b', "transponders Race 7", "transponders 7 [0,2301,0]"},
          {'R', "", ""},
          {'B', "mark", "ready"},
          {'b', "transponders Race 7", "transponders 7 [2301]"}}},
        {"taking a transponder",
         {{'A', "competitor Race 8 3001 -", "done competitor"},
          {'A', "competitor Race 9 3002", "done competitor"},
          {'b', "competitors Race", "competitors Race [8,9]"},
          {'A', "competitor Race 10 3001,3002", "done competitor"},
          {'b', "competitors Race", "competitors Race [9,10]"},
          {'b', "transponders Race 9", "transponders 9 []"}}},
        // The first console saves before its group's list has arrived, twice: the second save
        // finds the first one's competitor in the group and updates it.
        {"a competitor added to a run and its group before the group's list has arrived",
         {{'A', "groupadd Race 21 Adams", "done groupadd"},
          {'b', "group Race", "group Race [21:Adams]"},
          {'A', "groupadd Race 21 Baker", "done groupadd"},
          {'b', "group Race", "group Race [21:Baker]"},
          {'a', "group Race", "group Race [21:Baker]"}}},
        {"timeline positions come back after a restart",
         {{'A', "activate", "event 2 Sim"},
          {'A', "check", "done check"},
          {'b', "report", "positions 0,"},
          {'R', "", ""},
          {'A', "mark", "ready"},
          {'B', "mark", "ready"},
          // The server's load computed them again, before any console's check.
          {'b', "report", "positions 0,"}}},
    };
    for (const SRow& row : rows)
        RunRow(row);
}

}  // namespace
}  // namespace ravelo::test
