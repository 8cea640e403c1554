// The championship list of two consoles (child programs) on one real RaveloServer: a championship
// saved by one console reaches the other with its document; a change made there comes back to
// the first with the serial it had; a deletion reaches both and leaves "Championships.data"
// without it (read by the independent data-folder checker). The overview page lists the
// championships by season, newest first, then by name in byte order, with links by serial.

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/Command.h"
#include "tests/support/LinkTestSupport.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestPorts.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

class ChampionshipListServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(StartServerListening(environment, server, "server"), ServerStart::kListening) << server->Err();
        ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait)) << server->Err();
    }
    void TearDown() override
    {
        a.reset();
        b.reset();
        StopServer();
    }
    void StopServer()
    {
        if (!server)
            return;
        EXPECT_TRUE(server->Signal(SIGTERM));
        EXPECT_EQ(server->WaitExit(kProgramWait), 0) << server->Err();
        server.reset();
    }
    std::unique_ptr<PeerProcess> StartConsole(int64_t computer)
    {
        auto console = StartConsolePeer(CONSOLE_PROGRAM, environment.kernelPort, computer);
        EXPECT_NE(console->WaitReady(), 0u);
        EXPECT_EQ(console->WaitLine("ready", 60s), "ready");
        return console;
    }
    // The console's championships in display order: "<serial> <entity> <name>|<season>|...".
    std::vector<std::string> Shown(PeerProcess& console)
    {
        console.Send("56 show");
        std::vector<std::string> shown;
        for (const std::string& line : console.TakeThrough("shown", 30s)) {
            if (line.rfind("has ", 0) == 0)
                shown.push_back(line.substr(4));
            else if (line.rfind("list ", 0) == 0)
                early[&console].push_back(line);  // a notice that came in before the list was shown
        }
        return shown;
    }
    // The next list notice of the action, all lines up to it taken (a full reload may come more
    // than once).
    std::string Notice(PeerProcess& console, int action)
    {
        const std::string prefix = "list " + std::to_string(action) + " ";
        std::vector<std::string>& taken = early[&console];
        for (auto at = taken.begin(); at != taken.end(); ++at) {
            if (at->rfind(prefix, 0) == 0) {
                const std::string notice = *at;
                taken.erase(taken.begin(), at + 1);
                return notice;
            }
        }
        taken.clear();
        const std::vector<std::string> lines = console.TakeThrough(prefix, 30s);
        return lines.empty() ? std::string() : lines.back();
    }
    static std::string Last(const std::vector<std::string>& lines) { return lines.empty() ? "" : lines.back(); }
    // A field of a "show" line: 0 the serial and entity, 1 season, 2 identifier, 3 rounds, 4 document.
    static std::string Field(const std::string& shown, size_t index)
    {
        std::vector<std::string> fields;
        size_t from = 0;
        for (size_t bar; fields.size() < 4 && (bar = shown.find('|', from)) != std::string::npos; from = bar + 1)
            fields.push_back(shown.substr(from, bar - from));
        fields.push_back(shown.substr(from));
        return index < fields.size() ? fields[index] : std::string();
    }

    ServerEnvironment environment;
    std::unique_ptr<ChildProgram> server;
    // Notices per console that a "show" took along before a test waited for them.
    std::map<PeerProcess*, std::vector<std::string>> early;
    std::unique_ptr<PeerProcess> a;
    std::unique_ptr<PeerProcess> b;
};

TEST_F(ChampionshipListServerTest, SavedChangedAndDeletedChampionshipsReachTheOtherConsole)
{
    a = StartConsole(kOtherComputer);
    b = StartConsole(kOtherComputer + 1);
    EXPECT_EQ(Notice(*a, 0), "list 0 -") << "the full load";
    EXPECT_EQ(Notice(*b, 0), "list 0 -");
    ASSERT_EQ(Shown(*a), std::vector<std::string>{});

    // A's new championship comes back to A as a new object (serial 2: the new one took 1) and
    // reaches B as its first.
    a->Send("56 new Cup 2024|2024");
    EXPECT_EQ(Notice(*a, 1), "list 1 2:Cup 2024");
    EXPECT_EQ(Notice(*b, 1), "list 1 1:Cup 2024");
    const std::vector<std::string> inA = Shown(*a);
    const std::vector<std::string> inB = Shown(*b);
    ASSERT_EQ(inA.size(), 1u);
    ASSERT_EQ(inB.size(), 1u);
    const std::string entity = inB[0].substr(2, inB[0].find(' ', 2) - 2);
    EXPECT_EQ(inB[0].rfind("1 " + entity + " Cup 2024|2024|", 0), 0u) << inB[0];
    EXPECT_EQ(Field(inB[0], 2), Field(inA[0], 2)) << "the identifier travels in the document";
    // Day, month - 1, year - 1900, hour and second take 11 digits; the random number follows
    // without leading zeros.
    EXPECT_EQ(Field(inB[0], 2).size(), 11u + std::to_string(std::stoi(Field(inB[0], 2).substr(11))).size())
        << Field(inB[0], 2);
    EXPECT_EQ(Field(inB[0], 3), "1");
    EXPECT_EQ(Field(inB[0], 4), Field(inA[0], 4)) << "B reads the text A wrote";
    EXPECT_NE(Field(inB[0], 4).find("firstname=\"Åsa\""), std::string::npos) << Field(inB[0], 4);

    // B renames it and adds a round: A follows, with its object's serial.
    b->Send("56 change Cup 2024|Cup 2025");
    EXPECT_EQ(Notice(*b, 2), "list 2 1:Cup 2025");
    EXPECT_EQ(Notice(*a, 2), "list 2 2:Cup 2025");
    const std::vector<std::string> changed = Shown(*a);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].rfind("2 " + entity + " Cup 2025|2024|", 0), 0u) << changed[0];
    EXPECT_EQ(Field(changed[0], 3), "2");
    EXPECT_EQ(Field(changed[0], 4), Field(Shown(*b)[0], 4));

    // B's standings page of the championship as A stored it: number 7 won both rounds.
    const std::string standings = environment.root + "/standings.html";
    b->Send("56 standings Cup 2025|" + standings);
    EXPECT_EQ(Last(b->TakeThrough("page ", 30s)), "page ok");
    std::string rows;
    EXPECT_EQ(
        RunCommand(std::string(PYTHON_PATH) + " " + READER_PATH + " '" + standings + "' | grep '^row points'", rows),
        0);
    EXPECT_EQ(rows,
              "row points header: thc7: | th.eventw25c1:01.05. | th.eventw25c1:02.05. | thc2:\n"
              "row points -: th.edit:Tasks | th.competitor:Pos | th.competitor:No | th.competitor:Name | "
              "th.competitor:Total | th.competitor:Diff | th.competitor:Gap | th.eventtotal:Total | "
              "th.eventtotal:Total\n"
              "row points even: td: | td.pos:1 | td.no:7 | td.name:Åsa Lind | td.total:50 | td.diff:0 | "
              "td.gap:0 | td.egold:25 | td.egold:25\n");

    // A deletes it: gone from both; a second deletion finds nothing and sends nothing.
    a->Send("56 delete Cup 2025");
    EXPECT_EQ(Last(a->TakeThrough("delete ", 30s)), "delete 1");
    EXPECT_EQ(Shown(*a), std::vector<std::string>{}) << "out of the display order at once";
    EXPECT_EQ(Notice(*a, 3), "list 3 -");
    EXPECT_EQ(Notice(*b, 3), "list 3 -");
    EXPECT_EQ(Shown(*b), std::vector<std::string>{});
    a->Send("56 delete Cup 2025");
    EXPECT_EQ(Last(a->TakeThrough("delete ", 30s)), "delete 0");

    // One more championship stays; after the server stops, the data folder holds only it.
    a->Send("56 new Kept|2023");
    EXPECT_EQ(Notice(*b, 1), "list 1 2:Kept");
    a.reset();
    b.reset();
    StopServer();
    std::string checked;
    EXPECT_EQ(
        RunCommand(std::string(PYTHON_PATH) + " " + CHECKER_PATH + " '" + environment.DataFolder() + "' --dump 2>&1",
                   checked),
        0)
        << checked;
    std::vector<std::string> stored;
    std::istringstream lines(checked);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Championships.data championship", 0) == 0)
            stored.push_back(line);
    ASSERT_EQ(stored.size(), 1u) << checked;
    EXPECT_NE(stored[0].find("Kept"), std::string::npos) << stored[0];
    EXPECT_EQ(stored[0].find("Cup 2025"), std::string::npos) << stored[0];
}

TEST_F(ChampionshipListServerTest, TheOverviewPageListsByNewestSeasonThenNameBytes)
{
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint is not installed";
    a = StartConsole(kOtherComputer);
    EXPECT_EQ(Notice(*a, 0), "list 0 -");
    const std::string empty = environment.root + "/empty.html";
    a->Send("56 page " + empty);
    EXPECT_EQ(Last(a->TakeThrough("page ", 30s)), "page ok");
    const std::string reader = std::string(PYTHON_PATH) + " " + READER_PATH + " ";
    std::string rows;
    EXPECT_EQ(RunCommand(reader + "'" + empty + "' | grep '^row\\|^a \\|^div'", rows), 0);
    EXPECT_EQ(rows,
              "div 1 headerbig Manage championships\ndiv 1 headerbottom\n"
              "a ?action=7 - New championship\ndiv 1 headersmall [?action=7]\n"
              "div 1 info Select a championship\nrow championships -: th.name:Name | th.season:Season\n"
              "div 1 footer\ndiv 0 -\n");

    for (const char* made : {"alpha|2024", "Zeta|2024", "Mid|2025"}) {
        a->Send(std::string("56 new ") + made);
        const std::string notice = Notice(*a, 1);
        ASSERT_EQ(notice.rfind("list 1 ", 0), 0u) << notice;
    }
    const std::string path = environment.root + "/overview.html";
    a->Send("56 page " + path);
    EXPECT_EQ(Last(a->TakeThrough("page ", 30s)), "page ok");
    EXPECT_EQ(RunCommand(reader + "'" + path + "' | grep '^row\\|^badlink'", rows), 0);
    // The new objects took serials 1, 3 and 5; their echoes 2, 4 and 6.
    EXPECT_EQ(rows,
              "row championships -: th.name:Name | th.season:Season\n"
              "row championships even: td.name:[?action=5&id=6] | td.season:2025\n"
              "row championships odd: td.name:[?action=5&id=4] | td.season:2024\n"
              "row championships even: td.name:[?action=5&id=2] | td.season:2024\n");
    std::string messages;
    EXPECT_EQ(RunCommand("xmllint --html --noout '" + path + "' 2>&1", messages), 0) << messages;
    EXPECT_EQ(messages, "");
    const std::string missing = environment.root + "/missing/overview.html";
    a->Send("56 page " + missing);
    EXPECT_EQ(Last(a->TakeThrough("page ", 30s)), "page failed " + missing + ": No such file or directory");
}

}  // namespace
}  // namespace ravelo::test
