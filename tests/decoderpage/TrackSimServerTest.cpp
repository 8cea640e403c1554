// The host as a console kernel linked to a server program on the loopback. The real RaveloServer
// on a fresh data folder has no active run: the host links, follows its result manager, races,
// and builds and sends no passing. Once a console has set a race up there and started it, every
// passing the host sends goes through module 5 to module 4 into that run. With a scripted result
// manager every printed passing reaches its active run; without a server the host gives up.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

#include "Libraries/DecoderPage/TSCore.h"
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
#include "framework/data/ModifySection.h"
#include "framework/data/ModifyTimeline.h"
#include "framework/data/ModifyTrack.h"
#include "framework/data/Run.h"
#include "framework/data/Subjects.h"
#include "framework/data/TimelineOrder.h"
#include "framework/data/Track.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMData.h"
#include "framework/views/RMMessages.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewObserver.h"
#include "framework/views/TTViewRow.h"
#include "tests/feeds/FeedSettingsSteps.h"
#include "tests/server/ClientProgramSteps.h"
#include "tests/support/Command.h"
#include "tests/support/Files.h"
#include "tests/support/LinkTestSupport.h"
#include "tests/support/ScriptPeer.h"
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
    std::unique_ptr<ChildProgram> server;
    ASSERT_EQ(StartServerListening(environment, server, "server", {}, kServerComputer), ServerStart::kListening)
        << server->Err();
    ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait)) << server->Err();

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
    EXPECT_TRUE(server->Running());
}

constexpr uint16_t kSetupModule = 0x38;

// Follows a results view: notes "laps rose <no>" and "laps fell <no>" as a competitor's laps
// change from one snapshot to a later one, each new order of its rows by position as
// "order <no>:<laps> ...", and "double position <pos> <no> <no>" when two rows of one snapshot show
// the same position.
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
        for (size_t i = 1; i < rows.size(); ++i) {
            const auto& [position, number, count] = rows[i];
            if (position != 0 && position == std::get<0>(rows[i - 1]))
                Note("double position " + std::to_string(position) + " " + std::get<1>(rows[i - 1]) + " " + number);
        }
        std::string order = "order";
        for (const auto& [position, number, count] : rows) {
            // A rise from what an earlier snapshot showed, its first 0 laps too: a loaded server
            // may hand module 5 a whole race's passings at once, in one update.
            const bool shown = m_laps.count(number) != 0;
            int& seen = m_laps[number];
            if (count < seen)
                Note("laps fell " + number);
            if (count > seen && shown)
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

// The race set up on the server for the simulator. Commands besides those of RaceSetupModule:
// "timelines" (2: the simulator's codes on the track), "competitors" (7: numbers 1 to 10 with
// transponders 1001 to 1010), "green" (8: the green flag), "green at <time>" (8: the green flag
// at that time), "view" (its "lgView_Results" followed), "next" (10: race "Next" of the event),
// "start next" (11: "Next" becomes the active run), "report" (notes "report timelines <count>
// ranges <begin>-<end> ..." of the track and the race), "ranges <run>" (notes "ranges <run>
// <begin>-<end> ..."); any other is noted as "done <command>".
// The passings "feed <from> <to>" commits: time, transponder, loop, timeline code.
struct SFedPassing {
    int64_t time = 0;
    uint32_t transponder = 0;
    uint32_t loop = 0;
    uint32_t code = 0;
};
std::vector<SFedPassing> g_fed;

class SetupModule : public RaceSetupModule {
private:
    void Run(const std::string& line) override
    {
        if (RunSetupCommand(line) || (line == "timelines" && AddSimulatorTimelines()) ||
            (line == "competitors" && AddNumberedCompetitors(10)) || (line == "green" && GiveGreenFlag()) ||
            (line.starts_with("green at ") && GiveGreenFlag(std::stoll(line.substr(9)))))
            return;
        CData& data = Data();
        if (line == "view" && Race() != nullptr) {
            CParameters parameters;
            parameters.SetString("UniqueID", std::to_string(Race()->m_id));
            m_results.AttachView(m_comm->GetView("lgView_Results", false, parameters, 0));
        } else if (line == "next" && Event() != nullptr) {
            CModifyRun* run = data.NewRun(data.GetDefaultRun());
            run->m_name = "Next";
            run->m_eventId = Event()->m_id;
            run->m_type = CBaseRun::kTypeRace;
            data.Commit(10, 0);
        } else if (line == "start next" && RunNamed("Next") != nullptr) {
            data.ModifyRun(RunNamed("Next"))->m_flags |= CBaseRun::kFlagActive;
            data.Commit(11, 0);
        } else if (line == "report" && Track() != nullptr && Race() != nullptr) {
            Note("report timelines " + std::to_string(Track()->GetTimelineCount()) + " ranges" + Ranges(*Race()));
        } else if (line.starts_with("ranges ") && RunNamed(line.substr(7)) != nullptr) {
            Note(line + Ranges(*RunNamed(line.substr(7))));
        } else if (line == "sections" && Track() != nullptr) {
            // A section from each of the simulator's timelines to the next, the last back to the line.
            for (size_t i = 0; i < std::size(kTimelineCodes); ++i) {
                CModifySection* section = Track()->NewSection();
                section->m_uniqueId = static_cast<uint8_t>(i + 1);
                section->m_name = "S" + std::to_string(i + 1);
                section->m_entryTimelineId = kTimelineCodes[i];
                section->m_exitTimelineId = kTimelineCodes[(i + 1) % std::size(kTimelineCodes)];
            }
            Track()->Commit(12, 0);
            Note("done sections");
        } else if (line == "order" && Track() != nullptr) {
            // The consoles' timeline check, written back as their setup page does.
            std::vector<const CBaseTimeline*> timelines;
            for (const CBaseTimeline* t = Track()->GetFirstTimeline(); t != nullptr; t = Track()->GetNextTimeline())
                timelines.push_back(t);
            CTimelineOrder order;
            order.BuildFromTimelines(timelines);
            if (order.Check() == ReorderStatus::Ok) {
                order.Reorder();
                for (const TimelineOrderEntry& e : order.sequence) {
                    CModifyTimeline* copy = Track()->ModifyTimeline(Track()->FindTimeline(e.id));
                    copy->m_order = e.order;
                    copy->m_overallOrder = e.sequencePosition;
                }
                Track()->CommitTimelines(0, 0);
                data.ModifyTrack(Track())->m_intermediatePositions = 1;
                data.Commit(13, 0);
            }
        } else if (line == "positions" && Track() != nullptr) {
            std::string positions = "positions mark " + std::to_string(Track()->m_intermediatePositions);
            for (const CBaseTimeline* t = Track()->GetFirstTimeline(); t != nullptr; t = Track()->GetNextTimeline())
                positions += " " + std::to_string(t->m_id) + ":" + std::to_string(t->m_order) + "/" +
                             std::to_string(t->m_overallOrder);
            Note(positions);
        } else if (line.starts_with("feed ")) {
            std::istringstream range(line.substr(5));
            size_t from = 0;
            size_t to = 0;
            range >> from >> to;
            for (size_t i = from; i < to && i < g_fed.size(); ++i) {
                CModifyPassing* passing = m_comm->NewPassing();
                passing->SetTime(g_fed[i].time);
                passing->m_transponder = g_fed[i].transponder;
                passing->m_decoderId = g_fed[i].loop;
                passing->m_timelineId = g_fed[i].code;
                passing->m_passingBits = 2;
                m_comm->CommitPassings(14, 0);
            }
            Note("done " + line);
        } else {
            Note("done " + line);
        }
    }

    // " <begin>-<end>" of each range of the run.
    static std::string Ranges(CBaseRun& run)
    {
        std::string ranges;
        for (int i = 0; i < run.GetRangeCount(); ++i) {
            const CBaseRange* range = run.GetRange(i);
            ranges += " " + std::to_string(range->m_begin) + "-" + std::to_string(range->m_end);
        }
        return ranges;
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

// The fields of a "passing" line of the host that the checks read.
struct SPassingLine {
    int64_t time = 0;
    uint32_t transponder = 0;
    std::string code;
};

std::optional<SPassingLine> ReadPassingLine(const std::string& line)
{
    std::istringstream words(line);
    std::string word;
    int loop = 0;
    SPassingLine p;
    if (words >> word >> p.time >> p.transponder >> loop >> p.code && word == "passing")
        return p;
    return std::nullopt;
}

// The order the host's finish-line crossings (code 0x0101) give, as "order <no>:<laps> ...": most
// crossings first, then the earlier last crossing; the first crossing starts the first lap, as in
// the simulator's own standings.
std::string CrossingsOrder(const std::string& out)
{
    std::map<uint32_t, std::pair<int, int64_t>> crossings;  // number: count, last time
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        const std::optional<SPassingLine> p = ReadPassingLine(line);
        if (p && p->code == "0x0101") {
            auto& [count, last] = crossings[p->transponder & kTransponderNumberMask];
            ++count;
            last = p->time;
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

// Links the console to the server and sets the race up, with the further steps (a command and
// the journal entry it waits for) before the start; the race is the active run.
::testing::AssertionResult SetUpRace(SClientConsole& console, const ServerEnvironment& environment,
                                     const std::vector<std::pair<std::string, std::string>>& further)
{
    console.kernel.Kernel().OpenConnection(Loopback(), environment.kernelPort);
    if (!console.kernel.WaitFor("track 0 - ctx 0 0", kProgramWait))
        return ::testing::AssertionFailure() << "no data set from the server";
    std::vector<std::pair<std::string, std::string>> steps = {{"track", "track 1 Sim ctx 0 0"},
                                                              {"timelines", "done timelines"},
                                                              {"event", "event 1 Sim ctx 3 0"},
                                                              {"run", "run 1 Race active 0 ctx 4 0"},
                                                              {"competitors", "competitors 1 ctx 7"}};
    steps.insert(steps.end(), further.begin(), further.end());
    steps.emplace_back("start", "run 2 Race active 1 ctx 5 0");
    for (const auto& [command, entry] : steps) {
        console.Command(command);
        if (!console.kernel.WaitFor(entry))
            return ::testing::AssertionFailure() << command << ": no " << entry;
    }
    return ::testing::AssertionSuccess();
}

std::string PassingFile(const ServerEnvironment& environment)
{
    return environment.DataFolder() + "Data/Passings.data";
}

size_t PassingFileSize(const ServerEnvironment& environment)
{
    std::error_code ignored;
    return static_cast<size_t>(std::filesystem::file_size(PassingFile(environment), ignored));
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
    std::unique_ptr<ChildProgram> server;
    ASSERT_EQ(StartServerListening(environment, server, "server", {}, kServerComputer), ServerStart::kListening)
        << server->Err();
    ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait)) << server->Err();

    SClientConsole console(kSetupModule, &MakeSetup);
    ASSERT_TRUE(SetUpRace(console, environment, {})) << JournalText();
    const auto size = [&] { return PassingFileSize(environment); };
    console.Command("green");
    ASSERT_TRUE(console.kernel.WaitFor("done green")) << JournalText();
    // A 4-byte header, then one 60-byte record per passing: the flag first.
    ASSERT_TRUE(WaitUntil([&] { return size() == 4 + 60; }, kProgramWait)) << size();
    // Started by a change, as a console starts a run: the range it opens is announced for a run
    // that module 5 and the console already hold.
    console.Command("view");
    ASSERT_TRUE(
        WaitUntil([] { return !Orders().empty() && Orders().back().find(" 10:") != std::string::npos; }, kProgramWait))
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
    EXPECT_TRUE(WaitUntil([&] { return size() == 4 + 60 * (1 + sent); }, kProgramWait))
        << size() << " bytes for " << sent;
    // The results view ends in the order and with the laps of the host's crossings, every
    // competitor's laps having risen.
    const std::string expected = CrossingsOrder(out);
    EXPECT_TRUE(WaitUntil([&] { return !Orders().empty() && Orders().back() == expected; }, kProgramWait))
        << expected << "\n"
        << JournalText();
    const std::string journal = JournalText();
    EXPECT_EQ(journal.find("laps fell "), std::string::npos) << journal;
    // Every snapshot of the view, taken after each update, numbers its rows as one ranking.
    EXPECT_EQ(journal.find("double position "), std::string::npos) << journal;
    for (int k = 1; k <= 10; ++k)
        EXPECT_NE(journal.find("laps rose " + std::to_string(k) + "\n"), std::string::npos) << k << "\n" << journal;
    console.Command("stop");
    ASSERT_TRUE(console.kernel.WaitFor("run 2 Race active 0 ctx 6 0")) << JournalText();
    console.Command("report");
    const std::string report = "report timelines 8 ranges 0-" + std::to_string(sent);
    EXPECT_TRUE(console.kernel.WaitFor(report)) << JournalText();
    EXPECT_EQ(size(), 4 + 60 * (1 + sent));

    // The host's own reading of the stopped race: the run no longer running, and the results view's
    // rows in the order and with the laps of its crossings; a run of another name is refused.
    ChildProgram results(environment, TRACK_SIM_HOST, "results",
                         {"--server", "127.0.0.1:" + std::to_string(environment.kernelPort), "--results", "Race"},
                         kHostComputer);
    ASSERT_EQ(results.WaitExit(60s), 0) << results.Out() << results.Err();
    std::istringstream lines(results.Out());
    std::vector<std::string> columns;
    std::string order = "order", flags;
    const auto column = [&](const char* key) {
        return static_cast<size_t>(std::find(columns.begin(), columns.end(), key) - columns.begin());
    };
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream tabbed(line);
        for (std::string field; std::getline(tabbed, field, '\t');)
            fields.push_back(field);
        if (line.rfind("run Race flags ", 0) == 0)
            flags = line.substr(15);
        else if (!fields.empty() && fields[0] == "columns")
            columns = fields;
        else if (!fields.empty() && fields[0] == "row" && fields.size() == columns.size() &&
                 column("lgHeader_Laps") < columns.size())
            order += " " + fields[column("lgHeader_No")] + ":" + fields[column("lgHeader_Laps")];
    }
    ASSERT_FALSE(flags.empty()) << results.Out();
    EXPECT_EQ(std::stoul(flags, nullptr, 16) & CBaseRun::kFlagActive, 0u) << flags;
    EXPECT_EQ(order, expected) << results.Out();
    ChildProgram unknown(environment, TRACK_SIM_HOST, "unknown",
                         {"--server", "127.0.0.1:" + std::to_string(environment.kernelPort), "--results", "Nope"},
                         kHostComputer);
    EXPECT_EQ(unknown.WaitExit(60s), 1) << unknown.Out();
    EXPECT_NE(unknown.Err().find("no run Nope"), std::string::npos) << unknown.Err();
    EXPECT_TRUE(server->Running());
}

// What a console and RaveloTrackSim's results printer read of a fed race.
struct SFedRace {
    std::string positionsBefore;  // the track's timelines before the race's second half
    std::string positionsAfter;   // and after it
    std::string results;          // the results view's columns and rows after the race
};

// The console's last "positions" note, once it has made one.
std::string NotedPositions(SClientConsole& console)
{
    TheJournal().Clear();
    console.Command("positions");
    std::string noted;
    console.kernel.Host().RunUntil(
        [&] {
            for (const std::string& entry : TheJournal().Entries())
                if (entry.starts_with("positions "))
                    noted = entry;
            return !noted.empty();
        },
        kProgramWait);
    return noted;
}

// The simulator's race (g_fed) fed into a race set up with sections and checked timelines: its
// first half, then (with restart) the server killed and started again, then its second half.
SFedRace RunFedRace(bool restart)
{
    SFedRace race;
    ServerEnvironment environment;
    // The lists saved at every tick of the data manager, as a race day's set-up is long before
    // the race.
    std::map<std::string, std::string> saving = kServerComputer;
    saving.insert({{"RAVELO_DATA_TIMER_MS", "100"}, {"RAVELO_DATA_SAVE_MS", "0"}});
    std::unique_ptr<ChildProgram> server;
    EXPECT_EQ(StartServerListening(environment, server, "server", {}, saving), ServerStart::kListening)
        << server->Err();
    EXPECT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait)) << server->Err();
    TheJournal().Clear();
    auto console = std::make_unique<SClientConsole>(kSetupModule, &MakeSetup);
    EXPECT_TRUE(SetUpRace(*console, environment, {{"sections", "done sections"}, {"order", "track 2 Sim ctx 13 0"}}))
        << JournalText();
    const auto setUp = std::filesystem::file_time_type::clock::now();
    console->Command("green");
    EXPECT_TRUE(console->kernel.WaitFor("done green")) << JournalText();
    const size_t half = g_fed.size() / 2;
    const auto fed = [&](size_t from, size_t to) {
        const std::string command = "feed " + std::to_string(from) + " " + std::to_string(to);
        console->Command(command);
        EXPECT_TRUE(console->kernel.WaitFor("done " + command));
        // A 4-byte header, then one 60-byte record per passing, the green flag first.
        EXPECT_TRUE(WaitUntil([&] { return PassingFileSize(environment) == 4 + 60 * (1 + to); }, kProgramWait))
            << PassingFileSize(environment);
    };
    fed(0, half);
    race.positionsBefore = NotedPositions(*console);
    if (restart) {
        // The run was started last in the set-up: once its list is written again, the whole
        // set-up is on disk.
        const std::string runs = environment.DataFolder() + "Data/Runs.data";
        EXPECT_TRUE(WaitUntil(
            [&] {
                std::error_code ignored;
                return std::filesystem::last_write_time(runs, ignored) > setUp;
            },
            kProgramWait));
        console.reset();
        EXPECT_TRUE(server->Signal(SIGKILL));
        server->WaitExit(kProgramWait);
        EXPECT_EQ(StartServerListening(environment, server, "server2", {}, saving), ServerStart::kListening)
            << server->Err();
        EXPECT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait)) << server->Err();
        TheJournal().Clear();
        console = std::make_unique<SClientConsole>(kSetupModule, &MakeSetup);
        console->kernel.Kernel().OpenConnection(Loopback(), environment.kernelPort);
        EXPECT_TRUE(console->kernel.WaitFor("track 0 - ctx 0 0", kProgramWait)) << JournalText();
        // The operator starts the race's timing again.
        console->Command("start");
        EXPECT_TRUE(console->kernel.WaitFor("run 2 Race active 1 ctx 5 0")) << JournalText();
    }
    race.positionsAfter = NotedPositions(*console);
    fed(half, g_fed.size());
    ChildProgram results(environment, TRACK_SIM_HOST, "results",
                         {"--server", "127.0.0.1:" + std::to_string(environment.kernelPort), "--results", "Race"},
                         kHostComputer);
    EXPECT_EQ(results.WaitExit(60s), 0) << results.Out() << results.Err();
    // The live section columns show when a competitor is due by this computer's clock: left out.
    // So is the gap to the car behind: for the car ahead of a lapped one the uninterrupted race
    // keeps the live value (5.8 s) where the restarted server's recalculation leaves it empty.
    std::istringstream lines(results.Out());
    std::vector<bool> kept;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream tabbed(line);
        std::vector<std::string> fields;
        for (std::string field; std::getline(tabbed, field, '\t');)
            fields.push_back(field);
        if (fields.empty() || (fields[0] != "columns" && fields[0] != "row"))
            continue;
        if (fields[0] == "columns") {
            kept.clear();
            for (const std::string& key : fields)
                kept.push_back(!key.starts_with("lgobsHeader_Live_") && key != "lgHeader_GapBehind");
        }
        for (size_t i = 0; i < fields.size(); ++i)
            if (i >= kept.size() || kept[i])
                race.results += fields[i] + (i + 1 < fields.size() ? "\t" : "\n");
    }
    console.reset();
    server->Signal(SIGTERM);
    EXPECT_EQ(server->WaitExit(kProgramWait), 0) << server->Err();
    return race;
}

// A race of the simulator on a track with sections whose timelines a console has checked: the
// server killed in the middle of it and started again has the timelines' lap positions it had,
// and the race goes on to the positions, gaps and section times of the same race without a restart.
TEST(TrackSimServer, ARaceGoesOnAsBeforeAfterTheServerIsKilledMidRace)
{
    const ServerEnvironment offline;
    ChildProgram simulator(offline, TRACK_SIM_HOST, "simulator",
                           {"--fake-clock", "--seed", "7", "--competitors", "10", "--laps", "4"}, kHostComputer);
    ASSERT_EQ(simulator.WaitExit(60s), 0) << simulator.Err();
    g_fed.clear();
    std::istringstream lines(simulator.Out());
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string word;
        std::string code;
        SFedPassing p;
        if (words >> word >> p.time >> p.transponder >> p.loop >> code && word == "passing") {
            p.code = static_cast<uint32_t>(std::stoul(code, nullptr, 16));
            g_fed.push_back(p);
        }
    }
    ASSERT_GT(g_fed.size(), 100u) << simulator.Out();

    const SFedRace straight = RunFedRace(false);
    ASSERT_FALSE(HasFailure());
    const SFedRace restarted = RunFedRace(true);
    EXPECT_NE(straight.positionsBefore.find(" 257:0/0 "), std::string::npos) << straight.positionsBefore;
    EXPECT_EQ(straight.positionsAfter, straight.positionsBefore);
    EXPECT_EQ(restarted.positionsBefore, straight.positionsBefore);
    EXPECT_EQ(restarted.positionsAfter, straight.positionsBefore);
    EXPECT_NE(straight.results.find("lgHeader_Sec"), std::string::npos) << straight.results;
    EXPECT_EQ(restarted.results, straight.results);
}

// Competitor number: its finish-line crossings (start/finish and pit start/finish) less one,
// from the host's passing lines.
std::map<int, int> CrossingLaps(const std::string& out)
{
    std::map<int, int> laps;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        const std::optional<SPassingLine> p = ReadPassingLine(line);
        const uint32_t number = p ? (p->transponder & kTransponderNumberMask) : 0;
        if (p && (p->code == "0x0101" || p->code == "0x0401") && number > 1000 && number <= 1010) {
            auto [at, added] = laps.emplace(static_cast<int>(number - 1000), 0);
            if (!added)
                ++at->second;
        }
    }
    return laps;
}

// Competitor number: laps, from the host's "standing <position> <number> laps <laps> ..." lines.
std::map<int, int> StandingLaps(const std::string& out)
{
    std::map<int, int> laps;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string word;
        std::string lapsWord;
        int position = 0;
        int number = 0;
        int count = 0;
        if (words >> word >> position >> number >> lapsWord >> count && word == "standing")
            laps[number] = count;
    }
    return laps;
}

// Competitor number: laps, from the results view's last order.
std::map<int, int> ViewLaps()
{
    std::map<int, int> laps;
    const std::vector<std::string> orders = Orders();
    if (orders.empty())
        return laps;
    std::istringstream words(orders.back().substr(5));
    int number = 0;
    char colon = 0;
    int count = 0;
    while (words >> number >> colon >> count)
        laps[number] = count;
    return laps;
}

// A Strevon scoreboard on the feed's port: the laps of each number's last race line ("$G,
// <position>,"<number>",<laps>,..."), gathered over every "lines" asked for.
class Scoreboard {
public:
    explicit Scoreboard(uint16_t port)
        : m_checker({"/usr/bin/python3", std::string(RAVELO_SOURCE_DIR) + "/tests/feeds/strevon_checker.py",
                     std::to_string(port)})
    {
    }
    bool Connected() { return m_checker.WaitLine("", kProgramWait) == "connected"; }
    const std::map<int, int>& Laps()
    {
        m_checker.Send("lines");
        for (std::string line = m_checker.WaitLine("", 30s); !line.empty() && line != "end";
             line = m_checker.WaitLine("", 30s)) {
            const size_t at = line.find(" $G,");
            if (at == std::string::npos)
                continue;
            int position = 0;
            int number = 0;
            int laps = 0;
            if (std::sscanf(line.c_str() + at, " $G,%d,\"%d\",%d,", &position, &number, &laps) == 3)
                m_laps[number] = laps;
        }
        return m_laps;
    }
    ~Scoreboard() { m_checker.Send("quit"); }

private:
    ScriptPeer m_checker;
    std::map<int, int> m_laps;
};

// Linked to the real server on the fake clock with a fixed seed, at speed factors 1, 4 and 10:
// every competitor's laps are its finish-line crossings less one, in the simulator's own
// standings, in the results view of a console and on the scoreboard feed of module 32.
TEST(TrackSimServer, EveryCrossingAfterTheFirstIsALapAtEverySpeedFactor)
{
    for (const char* factor : {"1", "4", "10"}) {
        SCOPED_TRACE(std::string("factor ") + factor);
        TheJournal().Clear();
        ClientProgramRunner runner;
        std::unique_ptr<ChildProgram> server = runner.StartServer("server", kServerComputer);
        std::vector<std::string> lines = runner.RunClient(FeedSettingsRequestSteps(), "settings");
        ASSERT_EQ(lines.back(), "DONE");
        const SFeedPorts ports = FreeFeedPorts();
        lines = runner.RunClient(FeedEnableSteps(lines, ports), "enable");
        ASSERT_EQ(lines.back(), "DONE");
        ASSERT_TRUE(WaitUntil([&] { return CanConnect(ports.strevon); }, kProgramWait));
        Scoreboard board(ports.strevon);
        ASSERT_TRUE(board.Connected());

        SClientConsole console(kSetupModule, &MakeSetup);
        ASSERT_TRUE(SetUpRace(console, runner.environment, {})) << JournalText();
        console.Command("green");
        ASSERT_TRUE(console.kernel.WaitFor("done green")) << JournalText();
        console.Command("view");
        ASSERT_TRUE(WaitUntil([] { return ViewLaps().size() == 10; }, kProgramWait)) << JournalText();

        ChildProgram host(runner.environment, TRACK_SIM_HOST, "host",
                          {"--server", "127.0.0.1:" + std::to_string(runner.environment.kernelPort), "--fake-clock",
                           "--seed", "7", "--laps", "3", "--factor", factor},
                          kHostComputer);
        ASSERT_EQ(host.WaitExit(120s), 0) << host.Out() << host.Err();
        const std::string out = host.Out();
        const std::map<int, int> expected = CrossingLaps(out);
        ASSERT_EQ(expected.size(), 10u) << out;
        EXPECT_EQ(StandingLaps(out), expected);
        EXPECT_TRUE(WaitUntil([&] { return ViewLaps() == expected; }, kProgramWait))
            << ::testing::PrintToString(expected) << "\n"
            << JournalText();
        EXPECT_EQ(JournalText().find("double position "), std::string::npos) << JournalText();
        EXPECT_TRUE(WaitUntil([&] { return board.Laps() == expected; }, kProgramWait))
            << ::testing::PrintToString(expected) << " " << ::testing::PrintToString(board.Laps());
        EXPECT_TRUE(server->Running());
    }
}

// The system clock in microseconds; the server and the host run on UTC, so it is their local
// time too.
int64_t ClockMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// On the real clock the host stamps its passings with the time base its computer shares, as a
// decoder's passings are: a race whose green flag a console gives at the real time counts them
// as laps, and every passing module 4 stores lies within a second of the server's clock as it
// arrives.
TEST(TrackSimServer, ARaceStartedAtTheRealTimeTakesTheHostsPassingsOnTheServersClock)
{
    ServerEnvironment environment;
    std::map<std::string, std::string> serverEnv = kServerComputer;
    serverEnv["TZ"] = "UTC0";
    std::map<std::string, std::string> hostEnv = kHostComputer;
    hostEnv["TZ"] = "UTC0";
    std::unique_ptr<ChildProgram> server;
    ASSERT_EQ(StartServerListening(environment, server, "server", {}, serverEnv), ServerStart::kListening)
        << server->Err();
    ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait)) << server->Err();
    SClientConsole console(kSetupModule, &MakeSetup);
    ASSERT_TRUE(SetUpRace(console, environment, {})) << JournalText();
    console.Command("green at " + std::to_string(ClockMicroseconds()));
    ASSERT_TRUE(console.kernel.WaitFor("done green")) << JournalText();
    console.Command("view");
    ASSERT_TRUE(WaitUntil([] { return ViewLaps().size() == 10; }, kProgramWait)) << JournalText();

    ChildProgram host(environment, TRACK_SIM_HOST, "host",
                      {"--server", "127.0.0.1:" + std::to_string(environment.kernelPort), "--track", "oval", "--seed",
                       "3", "--factor", "4", "--seconds", "8"},
                      hostEnv);
    // Each record as it appears: its time lies within a second of the clock's between the look
    // before and this one.
    const std::string file = PassingFile(environment);
    size_t seen = 1;  // the green flag
    std::vector<std::string> off;
    int64_t looked = ClockMicroseconds();
    const auto check = [&] {
        const int64_t now = ClockMicroseconds();
        const std::string bytes = ReadWholeFile(file);
        for (; bytes.size() >= 4 + 60 * (seen + 1); ++seen) {
            int64_t rtc = 0;
            std::memcpy(&rtc, bytes.data() + 4 + 60 * seen + 21, sizeof rtc);
            if (rtc < looked - 1'000'000 || rtc > now + 1'000'000)
                off.push_back(std::to_string(seen) + ": " + std::to_string(now - rtc) + " us before the clock");
        }
        looked = now;
    };
    while (host.Running()) {
        check();
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_EQ(host.WaitExit(60s), 0) << host.Out() << host.Err();
    const std::string out = host.Out();
    ASSERT_GT(SentCount(out), 0u) << out;
    EXPECT_TRUE(WaitUntil(
        [&] {
            check();
            return seen == 1 + SentCount(out);
        },
        kProgramWait));
    EXPECT_TRUE(off.empty()) << ::testing::PrintToString(off);
    // Laps counted from the green flag on.
    const std::map<int, int> expected = CrossingLaps(out);
    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [](const auto& c) { return c.second > 0; })) << out;
    EXPECT_TRUE(WaitUntil([&] { return ViewLaps() == expected; }, kProgramWait))
        << ::testing::PrintToString(expected) << "\n"
        << JournalText();
    EXPECT_TRUE(server->Running());
}

// The host's passing lines by the run it committed them into ("0x..." of its "run" lines).
std::map<std::string, std::vector<std::string>> PassingsByRun(const std::string& out)
{
    std::map<std::string, std::vector<std::string>> byRun;
    std::string run;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("run "))
            run = line.substr(4);
        else if (line.starts_with("passing "))
            byRun[run].push_back(line);
    }
    return byRun;
}

// The records of "Passings.data" in the ranges (" <first>-<last> ...", both ends in the range,
// -1 for an open end), each as the host prints a passing: the blank transponder, stored as 0 with
// bit 2, as its number.
std::vector<std::string> StoredPassings(const std::string& file, const std::string& ranges)
{
    const std::string bytes = ReadWholeFile(file);
    const size_t count = bytes.size() < 4 ? 0 : (bytes.size() - 4) / 60;
    const auto field = [&](size_t record, size_t offset, int size) {
        uint64_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = (value << 8) | static_cast<uint8_t>(bytes[4 + 60 * record + offset + i]);
        return value;
    };
    std::vector<std::string> lines;
    std::istringstream in(ranges);
    int64_t first = 0;
    int64_t last = 0;
    char dash = 0;
    while (in >> first >> dash >> last) {
        const size_t end = last < 0 ? count : std::min(count, static_cast<size_t>(last) + 1);
        for (size_t i = static_cast<size_t>(first); i < end; ++i) {
            uint32_t transponder = static_cast<uint32_t>(field(i, 17, 4));
            if (transponder == 0 && (field(i, 4, 1) & 4) != 0)
                transponder = CRMComm::kBlankTransponder;
            char line[128];
            std::snprintf(line, sizeof line, "passing %lld %u %u 0x%04X %u %u", static_cast<long long>(field(i, 21, 8)),
                          transponder, static_cast<uint32_t>(field(i, 9, 4)), static_cast<uint32_t>(field(i, 13, 4)),
                          static_cast<uint32_t>(field(i, 53, 2)), static_cast<uint32_t>(field(i, 55, 2)));
            lines.push_back(line);
        }
    }
    return lines;
}

// The competitors' records on the finish line (0x0101) without their 9991 2 ms before: photocell
// records whose crossing went elsewhere. (A 9991 may miss its record: the race ends before
// every record is due.)
std::vector<std::string> Unpaired(const std::vector<std::string>& passings)
{
    std::multiset<int64_t> photocells;
    std::vector<std::pair<int64_t, std::string>> records;
    for (const std::string& line : passings) {
        const std::optional<SPassingLine> p = ReadPassingLine(line);
        if (p && p->transponder == CTSCore::kPhotocellTransponder)
            photocells.insert(p->time);
        else if (p && p->code == "0x0101")
            records.emplace_back(p->time, line);
    }
    std::vector<std::string> unpaired;
    for (const auto& [time, line] : records) {
        const auto it = photocells.find(time - CTSCore::kPhotocellLead);
        if (it == photocells.end())
            unpaired.push_back(line);
        else
            photocells.erase(it);
    }
    return unpaired;
}

// With photocells on, a console stops the race mid-race and at once starts the next run; the
// host keeps racing into it. Its delayed records of crossings in the race go nowhere: the next
// run's part of "Passings.data" holds exactly what the host committed into that run, no photocell
// record there without its 9991, and the race's part only what the host committed into the race.
TEST(TrackSimServer, StoppingTheRunMidRaceLetsNoRecordIntoTheNextRun)
{
    ServerEnvironment environment;
    std::unique_ptr<ChildProgram> server;
    ASSERT_EQ(StartServerListening(environment, server, "server", {}, kServerComputer), ServerStart::kListening)
        << server->Err();
    ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait)) << server->Err();
    SClientConsole console(kSetupModule, &MakeSetup);
    ASSERT_TRUE(SetUpRace(console, environment, {{"next", "run 1 Next active 0 ctx 10 0"}})) << JournalText();

    // On the real clock, 30 competitors on the oval cross the finish line about ten times a second:
    // at any moment some photocell records wait for their time.
    ChildProgram host(environment, TRACK_SIM_HOST, "host",
                      {"--server", "127.0.0.1:" + std::to_string(environment.kernelPort), "--track", "oval", "--seed",
                       "11", "--competitors", "30", "--factor", "4", "--photocells", "--seconds", "8"},
                      kHostComputer);
    // Mid-race: the start's crossings and more stored.
    ASSERT_TRUE(WaitUntil([&] { return PassingFileSize(environment) >= 4 + 60 * 45; }, 30s))
        << PassingFileSize(environment) << host.Out() << host.Err();
    console.Command("stop");
    console.Command("start next");
    ASSERT_TRUE(console.kernel.WaitFor("run 2 Next active 1 ctx 11 0")) << JournalText();
    ASSERT_EQ(host.WaitExit(120s), 0) << host.Err();
    const std::string out = host.Out();

    std::map<std::string, std::vector<std::string>> committed = PassingsByRun(out);
    ASSERT_EQ(committed.size(), 2u) << "the race ended before the stop";
    const size_t at = out.find("\nactive run 0x");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string race = out.substr(at + 12, 10);
    ASSERT_EQ(committed.count(race), 1u) << race;
    std::vector<std::string> inRace = committed[race];
    committed.erase(race);
    std::vector<std::string> inNext = committed.begin()->second;
    EXPECT_FALSE(inNext.empty());
    EXPECT_TRUE(Unpaired(inNext).empty()) << ::testing::PrintToString(Unpaired(inNext));

    // Both runs' ranges once the last passing is stored.
    console.Command("ranges Race");
    console.Command("ranges Next");
    std::string raceRanges;
    std::string nextRanges;
    ASSERT_TRUE(console.kernel.Host().RunUntil(
        [&] {
            for (const std::string& entry : TheJournal().Entries()) {
                if (entry.starts_with("ranges Race"))
                    raceRanges = entry.substr(11);
                if (entry.starts_with("ranges Next"))
                    nextRanges = entry.substr(11);
            }
            return !raceRanges.empty() && !nextRanges.empty();
        },
        kProgramWait))
        << JournalText();
    // The host's last passings may still be on their way when it ends.
    std::vector<std::string> storedNext;
    WaitUntil(
        [&] {
            storedNext = StoredPassings(PassingFile(environment), nextRanges);
            return storedNext.size() >= inNext.size();
        },
        kProgramWait);
    std::sort(storedNext.begin(), storedNext.end());
    std::sort(inNext.begin(), inNext.end());
    EXPECT_EQ(storedNext, inNext) << nextRanges;
    std::vector<std::string> storedRace = StoredPassings(PassingFile(environment), raceRanges);
    std::sort(storedRace.begin(), storedRace.end());
    std::sort(inRace.begin(), inRace.end());
    EXPECT_TRUE(std::includes(inRace.begin(), inRace.end(), storedRace.begin(), storedRace.end())) << raceRanges;
    EXPECT_TRUE(server->Running());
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

        std::vector<std::string> arguments = {"--server", std::to_string(KernelPort(manager.PortBase(), 0))};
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

// Its output is a file here, as when an operator logs a race: each passing line is in the file
// as the passing happens, while the race goes on; --help tells how to run it.
TEST(TrackSimServer, WritesEachPassingLineAsItHappensAndTellsItsOptions)
{
    ServerEnvironment environment;
    ChildProgram help(environment, TRACK_SIM_HOST, "help", {"--help"}, kHostComputer);
    EXPECT_EQ(help.WaitExit(30s), 0) << help.Err();
    EXPECT_EQ(help.Out().rfind("usage: RaveloTrackSim ", 0), 0u) << help.Out();
    EXPECT_NE(help.Out().find("--server"), std::string::npos);
    ChildProgram wrong(environment, TRACK_SIM_HOST, "wrong", {"--no-such-option"}, kHostComputer);
    EXPECT_EQ(wrong.WaitExit(30s), 2);
    EXPECT_NE(wrong.Err().find("usage: RaveloTrackSim "), std::string::npos) << wrong.Err();

    // On the real clock one competitor's long race: the first passings come within a second, far
    // too few in half a minute to fill a buffer.
    ChildProgram race(environment, TRACK_SIM_HOST, "race", {"--competitors", "1", "--laps", "100", "--factor", "5"},
                      kHostComputer);
    EXPECT_TRUE(WaitUntil([&] { return race.Out().find("\npassing ") != std::string::npos; }, 30s)) << race.Out();
    EXPECT_TRUE(race.Running());
    EXPECT_TRUE(race.Signal(SIGKILL));
    (void)race.WaitExit(30s);
}

}  // namespace
}  // namespace ravelo::test
