// The results view of the real RaveloServer (modules 4 and 5 on a fresh data folder) as a
// console follows it: a console kernel of this process opens "lgView_Results" under several
// settings through its own result-manager client (CRMView, CTTView), and a client program feeds
// the race passings (113) and hides a competitor. After each step every view's JSON equals the
// expected file; the console's notes show which messages changed which rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/DataMessages.h"
#include "server/results/ResultManager.h"
#include "tests/resultviews/ViewProgramSteps.h"
#include "tests/server/ClientProgramSteps.h"
#include "tests/server/RecordHex.h"
#include "tests/support/TestPorts.h"
#include "tests/views/ClientConsole.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;
using namespace records;

constexpr uint16_t kConsoleModule = 0x38;
constexpr int64_t kSecond = 1000000;

CBaseModule* MakeConsole() { return new ViewConsoleModule(); }

// 7, 8 and the hidden 10 drive in "GT", 9 in "Cup".
std::vector<CBaseCompetitor> Entrants()
{
    struct {
        const char* number;
        const char* cls;
        uint32_t transponder;
        bool hidden;
    } const entrants[] = {
        {"7", "GT", 501, false}, {"8", "GT", 502, false}, {"9", "Cup", 503, false}, {"10", "GT", 504, true}};
    std::vector<CBaseCompetitor> list;
    for (const auto& e : entrants) {
        CBaseCompetitor c = Competitor(e.number, "R" + std::string(e.number), e.transponder);
        c.m_lastName = "Driver " + std::string(e.number);
        c.m_class = e.cls;
        c.m_flags = e.hidden ? CBaseCompetitor::kFlagHidden : 0;
        list.push_back(c);
    }
    return list;
}

// The console's views: key, grouping, parameters after "UniqueID".
struct SView {
    const char* key;
    int grouping;
    const char* parameters;
};
// clang-format off
const SView kViews[] = {
    {"race",    0, "SortType=0"},
    {"best",    0, "SortType=1"},
    {"byclass", 1, "SortType=2"},
    {"gt",      0, "ClassFilter=GT"},
    {"lower",   0, "ClassFilter=gt"},
    {"hidden",  0, "ShowHidden=1"},
    {"held",    0, "SortType=0;DoNotShowDoublePositions=1"},
};
// clang-format on

class ResultViewsConsoleTest : public ClientProgramFixture {
protected:
    void SetUp() override
    {
        server = StartServer("server", {{"TZ", "UTC0"}});
        const std::vector<std::string> setup = RunClient(RaceSetUp({}, Entrants()), "setup");
        ASSERT_FALSE(setup.empty());
        ASSERT_EQ(setup.back(), "DONE");
        stored = CompetitorsOf(Payload(setup, "A", COMPETITOR_ADD, kResultManager));
        console = std::make_unique<SClientConsole>(kConsoleModule, &MakeConsole);
        console->kernel.Kernel().OpenConnection(Loopback(), environment.kernelPort);
        ASSERT_TRUE(console->kernel.WaitFor("ready", kProgramWait)) << Journal();
    }
    void TearDown() override
    {
        console.reset();
        if (server) {
            StopServer(*server);
            EXPECT_EQ(ServerErrors(server->Err()), "");
        }
    }
    // The last JSON the console noted for the view.
    static std::string LastJson(const std::string& key)
    {
        const std::string prefix = "json " + key + " ";
        const std::vector<std::string> entries = TheJournal().Entries();
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (it->rfind(prefix, 0) == 0)
                return it->substr(prefix.size());
        return {};
    }
    // The information texts the console noted last for the view, " <number>=<text>" each.
    static std::string LastInfo(const std::string& key)
    {
        const std::string prefix = "info " + key;
        const std::vector<std::string> entries = TheJournal().Entries();
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (it->rfind(prefix + " ", 0) == 0 || *it == prefix)
                return it->substr(prefix.size());
        return "<none>";
    }
    // The console's update notes of the view, "<code> rows ... positions ...", in order.
    static std::vector<std::string> Updates(const std::string& key)
    {
        const std::string prefix = "view " + key + " update ";
        std::vector<std::string> updates;
        for (const std::string& entry : TheJournal().Entries())
            if (entry.rfind(prefix, 0) == 0)
                updates.push_back(entry.substr(prefix.size()));
        return updates;
    }
    static std::string Journal()
    {
        std::string all;
        for (const std::string& entry : TheJournal().Entries())
            all += entry.substr(0, 200) + "\n";
        return all;
    }
    // Until the view shows the expected JSON; the rows settle as the table's timer steps let
    // their position markers expire.
    // The hidden view's rows all stand at position 65535: their order depends on whether a row
    // came as added or with a whole view, so only their set is compared.
    static std::string Canonical(const std::string& key, const std::string& json)
    {
        const std::string head = "\"rows\":[[";
        const size_t start = json.find(head);
        const std::string tail = "]]";
        if (key != "hidden" || start == std::string::npos || json.size() < start + head.size() + tail.size() ||
            json.compare(json.size() - tail.size(), tail.size(), tail) != 0)
            return json;
        const size_t first = start + head.size();
        const std::string body = json.substr(first, json.size() - tail.size() - first);
        std::vector<std::string> rows;
        for (size_t from = 0;;) {
            const size_t end = body.find("],[", from);
            rows.push_back(body.substr(from, end == std::string::npos ? std::string::npos : end - from));
            if (end == std::string::npos)
                break;
            from = end + 3;
        }
        std::sort(rows.begin(), rows.end());
        std::string sorted = json.substr(0, first);
        for (size_t i = 0; i < rows.size(); ++i)
            sorted += (i == 0 ? "" : "],[") + rows[i];
        return sorted + tail;
    }
    void ExpectShows(const std::string& key, const std::string& golden)
    {
        SCOPED_TRACE(key + " " + golden);
        const std::string expected = Canonical(key, ViewGolden(golden));
        console->kernel.Host().RunUntil([&] { return Canonical(key, LastJson(key)) == expected; }, kProgramWait);
        EXPECT_EQ(Canonical(key, LastJson(key)), expected);
    }
    // A client program's steps, run to their end.
    void RunSteps(const std::vector<std::string>& steps, const std::string& name)
    {
        const std::vector<std::string> lines = RunClient(steps, name);
        ASSERT_FALSE(lines.empty());
        ASSERT_EQ(lines.back(), "DONE");
    }

    std::unique_ptr<ChildProgram> server;
    std::vector<CBaseCompetitor> stored;
    std::unique_ptr<SClientConsole> console;  // goes before the server
};

// The client program's steps that add the race passings; joined to them, the client hears its
// own come back before it goes.
std::vector<std::string> Feed(const std::vector<SRacePassing>& passings)
{
    return {SendTo("A", kResultManager, DATA_SUBSCRIBE, ResultsSubscription()),
            Wait("A", DATA_SUBSCRIBE),
            SendTo("A", kResultManager, PASSINGS, U32Hex(kRaceRun)),
            Wait("A", PASSINGS),
            SendTo("A", kResultManager, PASSINGS_ADDED, RacePassingsHex(passings)),
            Wait("A", PASSINGS_ADDED)};
}

// True when two rows of the noted positions share one.
bool HasDoublePosition(const std::string& update)
{
    const size_t from = update.find(" positions") + 10;
    std::istringstream in(update.substr(from, update.find(" values") - from));
    std::set<std::string> seen;
    for (std::string position; in >> position;)
        if (!seen.insert(position).second)
            return true;
    return false;
}

TEST_F(ResultViewsConsoleTest, TheConsolesViewsFollowTheRaceStepByStep)
{
    for (const SView& v : kViews) {
        const std::string command = std::string("open ") + v.key + " " + std::to_string(v.grouping) +
                                    " lgView_Results UniqueID=" + std::to_string(kRaceRun) + ";" + v.parameters;
        console->Command(command);
        ASSERT_TRUE(console->kernel.WaitFor("view " + std::string(v.key) + " opened", kProgramWait)) << Journal();
    }
    const int64_t t0 = YesterdayAtTen();
    auto at = [&](uint32_t transponder, int seconds) { return SRacePassing{transponder, t0 + seconds * kSecond}; };
    ASSERT_EQ(stored.size(), 4u);
    CBaseCompetitor eight = stored[1];
    ASSERT_EQ(eight.m_number, "8");
    eight.m_flags |= CBaseCompetitor::kFlagHidden;

    struct SStep {
        const char* name;
        std::vector<std::string> client;
        std::vector<std::pair<const char*, const char*>> shows;  // view key, expected file
    };
    const SStep steps[] = {
        {"race",
         Feed({{0, t0},
               at(501, 1),
               at(502, 2),
               at(503, 3),
               at(504, 4),
               at(501, 61),
               at(503, 62),
               at(502, 64),
               at(504, 70),
               at(501, 119),
               at(502, 125),
               at(503, 126)}),
         {{"race", "console_race.json"},
          {"held", "console_race.json"},
          {"best", "console_best.json"},
          {"byclass", "console_byclass.json"},
          {"gt", "console_gt.json"},
          {"lower", "console_lower.json"},
          {"hidden", "console_hidden.json"}}},
        // 9 passes 8, which the table refreshes only at its next timer step.
        {"overtake",
         Feed({at(501, 178), at(503, 186)}),
         {{"race", "console_overtaken.json"}, {"held", "console_overtaken.json"}}},
        {"hidden later",
         {SendTo("A", kResultManager, DATA_SUBSCRIBE, ResultsSubscription()), Wait("A", DATA_SUBSCRIBE),
          SendTo("A", kResultManager, RUN_SUBSCRIBE, U32Hex(kRaceRun)), Wait("A", RUN_SUBSCRIBE),
          SendTo("A", kResultManager, COMPETITOR_MODIFY, CompetitorsHex(kRaceRun, {eight})),
          Wait("A", COMPETITOR_MODIFY)},
         {{"race", "console_race_hidden.json"},
          {"held", "console_race_hidden.json"},
          {"hidden", "console_hidden_later.json"}}},
    };
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_NO_FATAL_FAILURE(RunSteps(step.client, "client"));
        for (const auto& [key, golden] : step.shows)
            ExpectShows(key, golden);
    }

    // The title heads every view; grouped by class it heads each class, "Cup" (2, 3) before "GT"
    // (4, 5) in the order of the names, whose rows carry 2 or 4 and the classified bit.
    const std::string title = "Not classified";  // made on the server
    EXPECT_EQ(LastInfo("race"), " 0=" + title);
    EXPECT_EQ(LastInfo("byclass"), " 2=" + title + " 3=Cup 4=" + title + " 5=GT");
    auto values = [](const std::string& key) {
        const std::vector<std::string> updates = Updates(key);
        const std::string last = updates.empty() ? std::string(" values <none>") : updates.back();
        return last.substr(last.find(" values") + 1);
    };
    EXPECT_EQ(values("byclass"), "values 5 3");  // 7 under "GT", 9 under "Cup", both classified
    EXPECT_EQ(values("race"), "values 1 1");
    // 8, passed by 9, went with 9 at once: held or not, the console never saw two rows on one
    // position.
    for (const char* key : {"race", "held"}) {
        const std::vector<std::string> updates = Updates(key);
        EXPECT_TRUE(std::none_of(updates.begin(), updates.end(), HasDoublePosition)) << key << Journal();
    }
    // The hidden 8 left every view that listed it with one removed-rows message, and came to
    // the view of the hidden as a new row.
    for (const char* key : {"race", "held", "best", "byclass", "gt"}) {
        const std::vector<std::string> updates = Updates(key);
        EXPECT_EQ(std::count_if(updates.begin(), updates.end(),
                                [](const std::string& u) { return u.rfind("3 rows 8 positions", 0) == 0; }),
                  1)
            << key;
    }
    const std::vector<std::string> hidden = Updates("hidden");
    EXPECT_EQ(std::count_if(hidden.begin(), hidden.end(),
                            [](const std::string& u) { return u.rfind("1 rows 8 positions", 0) == 0; }),
              1);
}

}  // namespace
}  // namespace ravelo::test
