// The results builder on a console linked to the real RaveloServer (a fresh data folder): the
// console sets a race of 20 competitors up on a track with a time section, a speed trap and a
// speed-and-time section, follows the race's results view with a ResultPBView as the app feed
// does, and RaveloTrackSim races them. Every message decodes in Python's generated classes,
// the first (the empty view) with the run's id; applied as a client applies them, the last
// state equals the cells that a second result-manager client of the console reads from its own
// copy of the view. Driver-id transponder usage gives six named driver entries; a name stored
// with bytes that are not UTF-8 arrives as valid UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Libraries/DistributionPage/AppFeed/ResultPBView.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseSection.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/ModifySection.h"
#include "framework/data/Run.h"
#include "framework/data/Track.h"
#include "framework/views/ConversionHelper.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewObserver.h"
#include "framework/views/TTViewRow.h"
#include "tests/appfeed/BuildingObserver.h"
#include "tests/appfeed/ProgramText.h"
#include "tests/support/Command.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"
#include "tests/views/ClientConsole.h"
#include "tests/views/RaceSetupModule.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

constexpr uint16_t kFeedModule = 0x38;
constexpr uint16_t kReaderModule = 0x39;
constexpr int kCompetitors = 20;
// Competitor 20's last name as another code page stored it.
const std::string kLatin1Name = "M\xFCller";

// Order, short name, flags, entry and exit timeline of the race track's sections.
struct SSectionSpec {
    uint8_t order;
    const char* name;
    uint8_t flags;
    uint32_t entry;
    uint32_t exit;
};
constexpr SSectionSpec kSections[] = {
    {0, "S1", CBaseSection::kFlagSendToFeed, 0x0101, 0x0A01},
    {1, "TRAP", CBaseSection::kFlagSpeedTrap, 0x0A01, 0x0A02},
    {2, "S3", CBaseSection::kFlagWithTrack, 0x0A02, 0x0A03},
};

CParameters RunParameters(uint32_t runId)
{
    CParameters parameters;
    parameters.SetString("UniqueID", std::to_string(runId));
    return parameters;
}

// The console's feed module: the race set up (RaceSetupModule's commands, "timelines",
// "sections", "competitors", "green"), "feed" (a ResultPBView on the race's results view, as
// the feed follows it; notes "race <id>", then "feed <messages>" after every message),
// "driverid" (the setting), "mode" (notes "driverid 0|1") and "write <file>" (the messages
// framed).
class FeedModule : public RaceSetupModule {
private:
    void Run(const std::string& line) override
    {
        if (RunSetupCommand(line) || (line == "timelines" && AddSimulatorTimelines()) ||
            (line == "green" && GiveGreenFlag()))
            return;
        if (line == "sections" && Track() != nullptr) {
            for (const SSectionSpec& s : kSections) {
                CModifySection* section = Track()->NewSection();
                section->m_uniqueId = s.order + 1;
                section->m_order = s.order;
                section->m_name = section->m_shortName = s.name;
                section->m_flags = s.flags;
                section->m_length = 0.25;
                section->m_entryTimelineId = s.entry;
                section->m_exitTimelineId = s.exit;
            }
            Data().Commit(9, 0);
        } else if (line == "competitors" && FollowCompetitors()) {
            for (int k = 1; k <= kCompetitors; ++k) {
                CModifyCompetitor* c = RaceRun()->NewCompetitor();
                c->m_number = std::to_string(k);
                c->m_lastName = k == kCompetitors ? kLatin1Name : "Rider" + std::to_string(k);
                c->m_transponders = {kFirstTransponder - 1 + static_cast<uint32_t>(k)};
            }
            RaceRun()->Commit(7, 0);
            return;
        } else if (line == "feed" && RaceRun() != nullptr) {
            m_builder = std::make_unique<ResultPBView>(m_comm.get());
            m_observer = std::make_unique<NotingObserver>(*m_builder, RaceRun());
            m_observer->AttachView(m_comm->GetView(ResultPBView::kViewName, false, RunParameters(Race()->m_id), 0));
            Note("race " + std::to_string(Race()->m_id));
        } else if (line == "driverid") {
            SetTransponderUsageMode(m_comm.get(), 2);
        } else if (line == "mode") {
            Note(std::string("driverid ") + (IsDriverIdMode(m_comm.get()) ? "1" : "0"));
        } else if (line.starts_with("write ") && m_observer != nullptr) {
            std::ofstream(line.substr(6), std::ios::binary) << m_observer->Framed();
        }
        Note("done " + line);
    }

    class NotingObserver : public BuildingObserver {
    public:
        using BuildingObserver::BuildingObserver;
        void OnViewUpdate(int code, CTTView& view) override
        {
            BuildingObserver::OnViewUpdate(code, view);
            Note("feed " + std::to_string(messages.size()));
        }
    };

    std::unique_ptr<ResultPBView> m_builder;
    std::unique_ptr<NotingObserver> m_observer;
};

CBaseModule* MakeFeed() { return new FeedModule(); }

// The second client: "open <run id>" follows the results view; "dump" notes one "row ..." line
// per competitor row as the Python client prints it, read from the cells, then "dumped".
class ReaderModule : public RMClientModule {
private:
    class Follower : public CTTViewObserver {
    public:
        void OnViewUpdate(int, CTTView&) override {}
    };

    void Run(const std::string& line) override
    {
        if (line.starts_with("open ")) {
            m_runId = static_cast<uint32_t>(std::stoul(line.substr(5)));  // decimal
            m_view = m_comm->GetView(ResultPBView::kViewName, false, RunParameters(m_runId), 0);
            m_follower.AttachView(m_view);
        } else if (line == "dump" && m_view != nullptr) {
            std::vector<const CTTViewRow*> rows;
            for (const CTTViewRow* row : m_view->GetOrderedRows())
                if (row->GetId() != CTTViewRow::kNoId)
                    rows.push_back(row);
            std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->GetId() < b->GetId(); });
            for (const CTTViewRow* row : rows)
                Note(RowLine(*row));
            Note("dumped " + std::to_string(rows.size()));
        }
        Note("done " + line);
    }

    const CTTViewCell* Cell(const CTTViewRow& row, const std::string& key) const { return m_view->GetCell(row, key); }
    int64_t Time(const CTTViewRow& row, const std::string& key) const
    {
        const CTTViewCell* cell = Cell(row, key);
        return cell != nullptr ? cell->GetInt64() : 0;
    }
    std::string Split(const CTTViewRow& row, const std::string& key) const
    {
        const auto value = static_cast<uint64_t>(Time(row, key));
        return std::to_string(static_cast<int16_t>(value >> 48)) + "/" + std::to_string(value & 0xFFFFFFFFFFFFull);
    }
    // "name=<time>/<speed>", the time of a time section, the speed of the others.
    std::string Sections(const CTTViewRow& row, const char* prefix) const
    {
        std::string out;
        for (const SSectionSpec& s : kSections) {
            const std::string key = std::string(prefix) + "_" + std::to_string(s.order);
            const CTTViewCell* cell = Cell(row, key);
            const bool speed = (s.flags & 0x12) != 0;
            char entry[96];
            std::snprintf(entry, sizeof entry, "%s%s=%lld/%.3f", out.empty() ? "" : ",", s.name,
                          static_cast<long long>(speed || cell == nullptr ? 0 : cell->GetInt64()),
                          speed && cell != nullptr ? cell->GetDouble() : 0.0);
            out += entry;
        }
        return out;
    }
    std::string Drivers(const CTTViewRow& row) const
    {
        if (!IsDriverIdMode(m_comm.get()))
            return "-";
        std::string out;
        for (int i = 0; i < ResultPBView::kDriverEntries; ++i) {
            const CTTViewCell* laps = Cell(row, "lgHeader_Driver_Laps_" + std::to_string(i));
            out += (i == 0 ? "Driver " : ",Driver ") + std::to_string(i + 1) + ":" +
                   std::to_string(laps != nullptr ? laps->GetInt() : 0);
        }
        return out;
    }
    // The time indicator of the last lap's cell attribute: 3 personal best (2), 4 overall best (3),
    // 5 better (1).
    std::string LastLapIndicator(const CTTViewRow& row) const
    {
        const CTTViewCell* cell = Cell(row, "lgHeader_LastTm");
        const uint8_t attribute = cell != nullptr ? cell->GetAttribute() : 0;
        return attribute == 3 ? "2" : attribute == 4 ? "3" : attribute == 5 ? "1" : "0";
    }
    std::string RowLine(const CTTViewRow& row) const
    {
        const CTTViewCell* number = Cell(row, "lgHeader_No");
        const CTTViewCell* position = Cell(row, "lgHeader_Pos");
        const CTTViewCell* laps = Cell(row, "lgHeader_Laps");
        return "row " + std::to_string(row.GetId()) + " no " + (number != nullptr ? number->GetText() : "") + " pos " +
               std::to_string(position != nullptr ? position->GetDWord() : 0) + " laps " +
               std::to_string(laps != nullptr ? laps->GetDWord() : 0) + " gap " + Split(row, "lgHeader_Gap") +
               " diff " + Split(row, "lgHeader_Diff") + " best " + std::to_string(Time(row, "lgHeader_BestTm")) +
               " last " + std::to_string(Time(row, "lgHeader_LastTm")) + "/" + LastLapIndicator(row) + " sec " +
               Sections(row, "lgHeader_Sec") + " best " + Sections(row, "lgHeader_SecBest") + " drivers " +
               Drivers(row);
    }

    uint32_t m_runId = 0;
    CTTView* m_view = nullptr;
    Follower m_follower;
};

CBaseModule* MakeReader() { return new ReaderModule(); }

// The race's id as the feed module noted it.
std::string NotedRace()
{
    for (const std::string& entry : TheJournal().Entries())
        if (entry.starts_with("race "))
            return entry.substr(5);
    return "";
}

TEST(ResultPBViewProgram, ARaceThroughTheRealServerArrivesAsTheViewShowsIt)
{
    ServerEnvironment environment;
    std::unique_ptr<ChildProgram> server;
    ASSERT_EQ(StartServerListening(environment, server, "server", {}, kServerComputer), ServerStart::kListening)
        << server->Err();
    ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait)) << server->Err();

    SClientConsole console(kFeedModule, &MakeFeed);
    {
        ModuleDescriptor d;
        d.moduleId = kReaderModule;
        std::snprintf(d.name, sizeof d.name, "Reader");
        d.threadFlag = 0;
        d.factory = &MakeReader;
        console.kernel.Kernel().AddModule(d);
        console.kernel.Kernel().StartModule(kReaderModule, true);
    }
    console.kernel.Kernel().OpenConnection(Loopback(), environment.kernelPort);
    ASSERT_TRUE(console.kernel.WaitFor("track 0 - ctx 0 0", kProgramWait)) << JournalText();
    const std::pair<const char*, const char*> steps[] = {
        {"track", "track 1 Sim ctx 0 0"},
        {"timelines", "done timelines"},
        {"sections", "done sections"},
        {"event", "event 1 Sim ctx 3 0"},
        {"run", "run 1 Race active 0 ctx 4 0"},
        {"feed", "feed 1"},  // the empty view of the race
        {"competitors", "competitors 1 ctx 7"},
        {"start", "run 2 Race active 1 ctx 5 0"},
        {"green", "done green"},
    };
    // Transponders are driver ids, as every console of the event data hears.
    console.Command("driverid");
    ASSERT_TRUE(WaitUntil(
        [&] {
            console.Command("mode");
            return console.kernel.WaitFor("driverid 1", 1s);
        },
        kProgramWait))
        << JournalText();
    for (const auto& [command, entry] : steps) {
        console.Command(command);
        ASSERT_TRUE(console.kernel.WaitFor(entry, kProgramWait)) << command << "\n" << JournalText();
    }
    const std::string race = NotedRace();
    ASSERT_FALSE(race.empty()) << JournalText();
    const auto toReader = [&](const std::string& text) {
        auto* command = new CMessage(kCommand, kReaderModule, 0, 0);
        command->WriteText(text);
        PostFromTest(console.kernel.Kernel(), command);
    };
    toReader("open " + race);
    ASSERT_TRUE(console.kernel.WaitFor("done open " + race)) << JournalText();

    ChildProgram host(environment, TRACK_SIM_HOST, "host",
                      {"--server", "127.0.0.1:" + std::to_string(environment.kernelPort), "--fake-clock", "--seed", "7",
                       "--competitors", std::to_string(kCompetitors), "--laps", "5", "--factor", "4"},
                      kHostComputer);
    ASSERT_EQ(host.WaitExit(120s), 0) << host.Out() << host.Err();

    TempFolder folder("appfeed");
    const std::string stream = folder.Path() + "/stream.bin";
    // What the Python client makes of the messages so far, and what the reader's cells show.
    std::string client;
    std::vector<std::string> cells;
    std::string journal;
    const auto compare = [&] {
        // The console's module writes the file on its own thread: the client reads it once it is there.
        console.Command("write " + stream);
        if (!console.kernel.WaitFor("done write " + stream, kProgramWait))
            return false;
        toReader("dump");
        if (!console.kernel.WaitFor("done dump", kProgramWait))
            return false;
        cells.clear();
        for (const std::string& entry : TheJournal().Entries())
            if (entry.starts_with("row "))
                cells.push_back(entry);
        journal = JournalText();
        TheJournal().Clear();
        const std::string command = "/usr/bin/python3 '" + std::string(RAVELO_SOURCE_DIR) +
                                    "/tests/appfeed/appfeed_client.py' stream '" + std::string(RAVELO_SOURCE_DIR) +
                                    "/Libraries/DistributionPage/AppFeed/proto' '" + stream + "' 2>&1";
        if (RunCommand(command, client) != 0)
            return true;  // a message the client refuses ends the wait; the checks below show it
        return LinesStarting(client, "row ") == cells && cells.size() == kCompetitors;
    };
    ASSERT_TRUE(WaitUntil(compare, kProgramWait)) << client << "\n---\n" << Joined(cells) << journal;
    EXPECT_NE(client.find("\nend\n"), std::string::npos) << client;
    // The first message is the empty view, with the run's id.
    EXPECT_TRUE(client.starts_with("message 1 result_view run " + race + " rows 0\n")) << client;
    // Every competitor has laps; some last laps carry a best-time indicator.
    for (const std::string& line : cells)
        EXPECT_EQ(line.find(" laps 0 "), std::string::npos) << line;
    EXPECT_TRUE(std::any_of(cells.begin(), cells.end(), [](const std::string& line) {
        const size_t at = line.find(" sec ");
        return at != std::string::npos && line[at - 1] != '0';
    })) << Joined(cells);
    // Competitor 20's name arrives as valid UTF-8, its bad byte as U+FFFD.
    EXPECT_NE(client.find("name " + std::to_string(kCompetitors) + " M\xEF\xBF\xBDller\n"), std::string::npos)
        << client;

    for (const std::string& line : cells)
        EXPECT_NE(line.find(" drivers Driver 1:"), std::string::npos) << line;
    EXPECT_TRUE(server->Running());
}
}  // namespace
}  // namespace ravelo::test
