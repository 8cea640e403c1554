// Results that hold in the real RaveloServer (modules 4 and 5 on a fresh data folder), as a
// console sees them: a console kernel of this process follows views of module 5 through its own
// result-manager client, edits the run, its competitors and the settings as a console does
// (change sets), and stops the run from its lap view; client programs set the race up and feed
// its passings (113). The points of a run's named blocks reach its competitors, the results view
// and a points merge; a stop keeps them and ends the live points; settings, run flags and
// competitor fields each change what the views show.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/DataMessages.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/ModifyRun.h"
#include "framework/data/Run.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMLapView.h"
#include "framework/views/TTViewCell.h"
#include "server/results/RMMerge.h"
#include "server/results/ResultManager.h"
#include "server/results/ResultTable.h"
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
constexpr uint32_t kHeat2 = 0x40000002;
constexpr uint32_t kHeat3 = 0x40000003;
constexpr uint32_t kPointsMerge = 0x20000000;
constexpr uint32_t kIntermediate = 2;  // a timeline of the race's track that counts no lap

int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void Note(const std::string& line) { TheJournal().Add(line); }

// Notes the view's rows after every update as "view <key> <row>|<row>|...", each row the texts of
// the columns asked for joined by "/" (a running clock as "<value>@<reference>"), in the view's
// order; separators left out.
class CellJournal : public CTTViewObserver {
public:
    CellJournal(std::string key, std::vector<std::string> columns)
        : m_key(std::move(key)), m_columns(std::move(columns))
    {
    }
    void OnViewUpdate(int, CTTView& view) override
    {
        std::string line = "view " + m_key + " ";
        bool first = true;
        for (const CTTViewRow* row : view.GetOrderedRows()) {
            if (row->GetId() == CTTViewRow::kNoId)
                continue;
            line += first ? "" : "|";
            first = false;
            for (size_t i = 0; i < m_columns.size(); ++i) {
                const CTTViewCell* cell = view.GetCell(*row, m_columns[i]);
                line += i == 0 ? "" : "/";
                if (cell == nullptr)
                    line += "?";
                else if (const auto* clock = dynamic_cast<const CTTRunningTimeCell*>(cell))
                    line += std::to_string(clock->GetValue()) + "@" + std::to_string(clock->GetReference());
                else
                    line += cell->GetText();
            }
        }
        Note(line);
    }

private:
    std::string m_key;
    std::vector<std::string> m_columns;
};

// The lap view's loading, as "lap loaded <run>".
class LapNotes : public CRMLapViewObserver {
public:
    void OnLapViewLoaded(CRMLapView& view) override { Note("lap loaded " + std::to_string(view.GetRunId())); }
    void OnRowsAdded(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    void OnRowsChanged(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    void OnRowsRemoved(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    void OnLapViewCleared(CRMLapView&) override {}
};

// The console's module. Commands (each noted "done <command>" once handled):
//   open <key> <view> <parameter>=<value>;... <column>,...   a view, sorted by "lgHeader_Pos"
//   follow <run hex>        the run's competitors held; each change noted "competitors <run hex>
//                           <number>=<points>,..." in number order
//   edit <run hex> <number> <field>=<value>   a competitor change: status, correctionlaps,
//                           correctiontotaltime (µs), points, comment, hidden (0 or 1)
//   run <run hex> <field>=<value> ...   a run change: type, flags (hex), stop (the running bit
//                           cleared), qualification (criterion and value), minimumlaptime (µs),
//                           racetime (µs, finishing on time), racedistance (laps, finishing
//                           on laps), points (key and scheme XML in hex, "-" for an empty key: the
//                           named block)
//   setting <key> <value>   a setting changed
//   lap <run hex>           the run's lap view followed
//   flag <run hex> <type> <special>   a flag row from the lap view, dated now
class SeamConsoleModule : public RMClientModule, private CRMCommObserver {
public:
    void OnInitialize() override
    {
        RMClientModule::OnInitialize();
        AttachComm(m_comm.get());
        m_comm->GetData()->CRunsSubject::AddObserver(&m_runs);
    }
    ~SeamConsoleModule() override
    {
        if (m_comm)
            m_comm->GetData()->CRunsSubject::RemoveObserver(&m_runs);
    }

protected:
    void Run(const std::string& line) override
    {
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        if (verb == "open") {
            std::string key, name, entries, columns;
            in >> key >> name >> entries >> columns;
            CTTView* view = m_comm->GetView(name, false, ParametersOf(entries), 0);
            view->SetSortColumn("lgHeader_Pos", true);
            auto& journal = m_views[key];
            journal = std::make_unique<CellJournal>(key, Split(columns, ','));
            journal->AttachView(view);
        } else if (verb == "follow") {
            const uint32_t runId = RunIdOf(in);
            if (auto* run = dynamic_cast<CRun*>(m_comm->GetRun(runId))) {
                auto& observer = m_competitors[runId];
                observer = std::make_unique<PointsNotes>(*m_comm, runId);
                run->AddObserver(observer.get());
            }
        } else if (verb == "edit") {
            const uint32_t runId = RunIdOf(in);
            std::string number, change;
            in >> number >> change;
            const auto [field, value] = Entry(change);
            for (CBaseCompetitor* c = m_comm->GetFirstCompetitor(runId); c != nullptr;
                 c = m_comm->GetNextCompetitor(runId)) {
                if (c->m_number != number)
                    continue;
                CModifyCompetitor* copy = m_comm->ModifyCompetitor(runId, c->m_id);
                if (field == "status")
                    copy->m_status = static_cast<uint8_t>(std::stoi(value));
                else if (field == "correctionlaps")
                    copy->m_correctionLaps = static_cast<int16_t>(std::stoi(value));
                else if (field == "correctiontotaltime")
                    copy->m_correctionTotalTime = std::stoll(value);
                else if (field == "points")
                    copy->m_points = std::stod(value);
                else if (field == "comment")
                    copy->m_comment = value;
                else if (field == "hidden")
                    copy->m_flags = value == "1" ? (copy->m_flags | CBaseCompetitor::kFlagHidden)
                                                 : (copy->m_flags & ~CBaseCompetitor::kFlagHidden);
                m_comm->Commit(0, 0);
                break;
            }
        } else if (verb == "run") {
            const uint32_t runId = RunIdOf(in);
            if (CModifyRun* copy = m_comm->ModifyRun(m_comm->GetRun(runId))) {
                for (std::string change; in >> change;) {
                    const auto [field, value] = Entry(change);
                    if (field == "type") {
                        copy->m_type = static_cast<uint8_t>(std::stoi(value));
                    } else if (field == "flags") {
                        copy->m_flags = static_cast<uint32_t>(std::stoul(value, nullptr, 16));
                    } else if (field == "qualification") {
                        const size_t comma = value.find(',');
                        copy->m_qualificationType = static_cast<uint8_t>(std::stoi(value.substr(0, comma)));
                        copy->m_qualificationValue = std::stod(value.substr(comma + 1));
                    } else if (field == "stop") {
                        copy->m_flags &= ~CBaseRun::kFlagActive;
                    } else if (field == "minimumlaptime") {
                        copy->m_minimumLapTime = std::stoll(value);
                    } else if (field == "racedistance") {
                        copy->m_finishMethod = CBaseRun::kFinishLaps;
                        copy->m_raceDistance = static_cast<uint16_t>(std::stoi(value));
                    } else if (field == "racetime") {
                        copy->m_finishMethod = CBaseRun::kFinishTime;
                        copy->m_raceTime = std::stoll(value);
                    } else if (field == "points") {
                        const size_t space = value.find(',');
                        const std::string key = value.substr(0, space) == "-" ? "" : FromHex(value.substr(0, space));
                        const std::string xml = FromHex(value.substr(space + 1));
                        copy->SetNamedBlocks({{key, std::vector<char>(xml.begin(), xml.end())}});
                    }
                }
                m_comm->Commit(0, 0);
            }
        } else if (verb == "setting") {
            std::string key, value;
            in >> key >> value;
            m_comm->SetParameter(key, value);
        } else if (verb == "lap") {
            m_laps.AttachLapView(m_comm->GetLapView(RunIdOf(in)));
        } else if (verb == "flag") {
            const uint32_t runId = RunIdOf(in);
            uint32_t type = 0, special = 0;
            in >> type >> special;
            if (CRMLapViewRow* row = m_comm->NewLapViewRow(runId)) {
                row->MakeFlagRow();
                row->SetFlag(type, special);
                row->m_passingTime = Now();
                m_comm->Commit(0, 0);
            }
        }
        Note("done " + line);
    }

private:
    void OnReady() override { Note("ready"); }

    // "run <run hex> status <result status> active <0|1> blocks <named blocks>" after every change
    // of a run.
    class RunNotes : public CRunsObserver {
    public:
        void Update(int, CBaseRun* run, int, int) override
        {
            if (run == nullptr)
                return;
            std::ostringstream line;
            line << "run " << std::hex << run->m_id << std::dec << " status " << run->m_resultStatus << " active "
                 << (run->IsActive() ? 1 : 0) << " blocks " << run->GetNamedBlocks().size();
            Note(line.str());
        }
    };

    // "competitors <run hex> <number>=<points>,..." after every change of the run's competitors.
    class PointsNotes : public CCompetitorsObserver {
    public:
        PointsNotes(CRMComm& comm, uint32_t runId) : m_comm(comm), m_runId(runId) {}
        void Update(int, CCompetitorsSubject*, int, int) override
        {
            std::map<std::string, double> points;
            for (CBaseCompetitor* c = m_comm.GetFirstCompetitor(m_runId); c != nullptr;
                 c = m_comm.GetNextCompetitor(m_runId))
                points[c->m_number] = c->m_points;
            std::ostringstream line;
            line << "competitors " << std::hex << m_runId << std::dec << " ";
            for (const auto& [number, p] : points)
                line << number << "=" << p << ",";
            Note(line.str());
        }

    private:
        CRMComm& m_comm;
        uint32_t m_runId;
    };

    static uint32_t RunIdOf(std::istream& in)
    {
        std::string hex;
        in >> hex;
        return static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
    }
    static std::vector<std::string> Split(const std::string& text, char separator)
    {
        std::vector<std::string> parts;
        std::istringstream in(text);
        for (std::string part; std::getline(in, part, separator);)
            parts.push_back(part);
        return parts;
    }
    static std::pair<std::string, std::string> Entry(const std::string& entry)
    {
        const size_t equals = entry.find('=');
        return {entry.substr(0, equals), equals == std::string::npos ? std::string() : entry.substr(equals + 1)};
    }
    static CParameters ParametersOf(const std::string& entries)
    {
        CParameters parameters;
        for (const std::string& entry : Split(entries, ';')) {
            const auto [key, value] = Entry(entry);
            if (!key.empty())
                parameters.SetString(key, value);
        }
        return parameters;
    }

    LapNotes m_laps;
    RunNotes m_runs;
    std::map<uint32_t, std::unique_ptr<PointsNotes>> m_competitors;
    std::map<std::string, std::unique_ptr<CellJournal>> m_views;  // the views are the client's
};

CBaseModule* MakeConsole() { return new SeamConsoleModule(); }

std::string RunText(uint32_t id)
{
    std::ostringstream hex;
    hex << std::hex << id;
    return hex.str();
}

// The results view's parameters for the run, with more after a ";".
std::string Of(uint32_t run, const std::string& more = {})
{
    return "UniqueID=" + std::to_string(run) + (more.empty() ? "" : ";" + more);
}

// The transponders of passings that stand for the red flag and the finish flag.
constexpr uint32_t kRedFlag = 0xFFFFFFFF;
constexpr uint32_t kFinishFlag = 0xFFFFFFFE;
// A transponder's crossing marked as a pit lap, as the lap view marks it.
constexpr uint32_t kPitMark = 0x80000000;
constexpr uint32_t Pit(uint32_t transponder) { return transponder | kPitMark; }

// A client's 113 for the run: each passing a transponder on the lap counter (perhaps marked pit),
// the green flag (0), the red or the finish flag.
std::string PassingsHex(uint32_t run, const std::vector<SRacePassing>& passings)
{
    std::string hex = U32Hex(run) + U32Hex(static_cast<uint32_t>(passings.size()));
    for (const SRacePassing& p : passings) {
        if (p.transponder != kRedFlag && p.transponder != kFinishFlag && (p.transponder & kPitMark) == 0) {
            // One passing as RacePassingsHex writes it, without the run and the count.
            hex += RacePassingsHex({p}).substr(16);
            continue;
        }
        CBasePassing passing;
        passing.m_timelineId = p.timeline;
        passing.SetTime(p.time);
        if (p.transponder == kRedFlag) {
            passing.m_bits = CBasePassing::kKindFlag;
            passing.m_passingBits = 4;
            passing.m_calculatedBits = 4;  // type 4, special 0
        } else if (p.transponder == kFinishFlag) {
            passing.m_bits = CBasePassing::kKindFlag;
            passing.m_calculatedBits = 16;  // type 0, special 2
        } else {
            passing.m_transponder = p.transponder & ~kPitMark;
            passing.m_calculatedBits = 8;
        }
        CTTBuffer buffer(64);
        passing.Serialize(buffer, false);
        hex += Hex(BytesOf(buffer));
    }
    return hex;
}

// The client's steps that feed passings into the run through module 5; joined to the run's
// passings, it hears them come back before it goes.
std::vector<std::string> Feed(uint32_t run, const std::vector<SRacePassing>& passings)
{
    return {SendTo("A", kResultManager, DATA_SUBSCRIBE, ResultsSubscription()),
            Wait("A", DATA_SUBSCRIBE),
            SendTo("A", kResultManager, PASSINGS, U32Hex(run)),
            Wait("A", PASSINGS),
            SendTo("A", kResultManager, PASSINGS_ADDED, PassingsHex(run, passings)),
            Wait("A", PASSINGS_ADDED)};
}

// The client's steps that add a heat of "Cup" with the competitors (none: no list), not started;
// a fresh folder numbers the heats after the race from 0x40000002.
std::vector<std::string> AddHeat(uint32_t id, const std::vector<CBaseCompetitor>& competitors)
{
    CBaseRun heat;
    heat.m_name = "Heat " + std::to_string(id - kRaceRun + 1);
    heat.m_eventId = kRaceEvent;
    heat.m_type = CBaseRun::kTypeRace;
    std::vector<std::string> steps = {SendTo("A", kResultManager, DATA_SUBSCRIBE, ResultsSubscription()),
                                      Wait("A", DATA_SUBSCRIBE), SendTo("A", kResultManager, RUN_ADD, FormHex(heat)),
                                      Wait("A", RUN_ADD)};
    if (competitors.empty())
        return steps;
    for (const std::string& step :
         {SendTo("A", kResultManager, RUN_SUBSCRIBE, U32Hex(id)), Wait("A", RUN_SUBSCRIBE),
          SendTo("A", kResultManager, COMPETITOR_ADD, CompetitorsHex(id, competitors)), Wait("A", COMPETITOR_ADD)})
        steps.push_back(step);
    return steps;
}

// "7", "8" and "9" with transponders 501 to 503, of the class given.
std::vector<CBaseCompetitor> Entrants(const std::string& cls = {})
{
    std::vector<CBaseCompetitor> list;
    for (uint32_t n = 7; n <= 9; ++n) {
        CBaseCompetitor c = Competitor(std::to_string(n), "R" + std::to_string(n), 494 + n);
        c.m_class = cls;
        list.push_back(c);
    }
    return list;
}

// 9, 7 and 8 in race order (two laps each, 9 and 8 with a best lap of 58 s; 9's second best is
// 59 s, 8's 65 s, but 8 set its best first); 9, 8, 7 in best-lap order.
std::vector<SRacePassing> TwoLaps(int64_t t0)
{
    return {{0, t0},
            {501, t0 + 1 * kSecond},
            {502, t0 + 2 * kSecond},
            {503, t0 + 3 * kSecond},
            {502, t0 + 60 * kSecond},
            {501, t0 + 61 * kSecond},
            {503, t0 + 61 * kSecond},
            {503, t0 + 120 * kSecond},
            {501, t0 + 121 * kSecond},
            {502, t0 + 125 * kSecond}};
}

// The two laps, 7 and 9 passing the intermediate timeline after them (7 first), then the red
// flag and a crossing of each under it: 8, 7, 9.
std::vector<SRacePassing> TwoLapsThenRed(int64_t t0)
{
    std::vector<SRacePassing> passings = TwoLaps(t0);
    passings.insert(passings.end(), {{501, t0 + 123 * kSecond, kIntermediate},
                                     {503, t0 + 124 * kSecond, kIntermediate},
                                     {kRedFlag, t0 + 130 * kSecond},
                                     {502, t0 + 180 * kSecond},
                                     {501, t0 + 181 * kSecond},
                                     {503, t0 + 182 * kSecond}});
    return passings;
}

// The client's steps that order the race's track by its timelines, the lap counter first, then
// the intermediate timeline "T2" added after it.
std::vector<std::string> OrderedTrackWithIntermediate()
{
    CBaseTimeline lapCounter;
    lapCounter.m_id = kRaceLapCounter;
    lapCounter.m_name = "T1";
    lapCounter.m_flags = CBaseTimeline::kFlagLapCounter;
    lapCounter.m_order = lapCounter.m_overallOrder = 0;
    CBaseTimeline intermediate;
    intermediate.m_id = kIntermediate;
    intermediate.m_name = "T2";
    intermediate.m_order = intermediate.m_overallOrder = 1;
    CBaseTrack track;
    track.m_id = kRaceTrack;
    track.m_name = "Ring";
    track.m_photocellSeparation = 20;
    track.m_intermediatePositions = 1;
    return {SendTo("A", kResultManager, DATA_SUBSCRIBE, ResultsSubscription()), Wait("A", DATA_SUBSCRIBE),
            SendTo("A", kResultManager, TIMELINE_MODIFY, U32Hex(kRaceTrack) + FormHex(lapCounter)),
            Wait("A", TIMELINE_MODIFY),
            SendTo("A", kResultManager, TIMELINE_ADD, U32Hex(kRaceTrack) + FormHex(intermediate)),
            Wait("A", TIMELINE_ADD),
            // A timeline added to a track in use resets module 5's clients.
            SendTo("A", kResultManager, DATA_SUBSCRIBE, ResultsSubscription()), Wait("A", DATA_SUBSCRIBE),
            SendTo("A", kResultManager, TRACK_MODIFY, FormHex(track)), Wait("A", TRACK_MODIFY)};
}

// The section from the intermediate timeline to the lap counter ("lgHeader_Sec_0").
std::vector<std::string> SectionToTheLine()
{
    return {
        SendTo("A", kResultManager, DATA_SUBSCRIBE, ResultsSubscription()), Wait("A", DATA_SUBSCRIBE),
        SendTo("A", kResultManager, SECTION_ADD, U32Hex(kRaceTrack) + SectionHex(1, kIntermediate, kRaceLapCounter, 0)),
        Wait("A", SECTION_ADD)};
}

std::string PointsXml(std::initializer_list<int> points)
{
    std::string xml = "<POINTS name=\"Heat\">";
    int position = 0;
    for (int p : points)
        xml += "<POS pos=\"" + std::to_string(++position) + "\" points=\"" + std::to_string(p) + "\"/>";
    return xml + "</POINTS>";
}

// The console's "run ... points=..." value: the key ("-" when empty) and the XML, in hex.
std::string PointsEntry(const std::string& key, const std::string& xml)
{
    return "points=" + (key.empty() ? std::string("-") : Hex(key)) + "," + Hex(xml);
}

// Each "M mirror <kind> <hex>" line's buffer form (the object's id first), handed to read.
template <class TRead>
void ForEachMirrored(const std::vector<std::string>& lines, const std::string& kind, TRead read)
{
    const std::string prefix = "M mirror " + kind + " ";
    for (const std::string& line : lines) {
        if (line.rfind(prefix, 0) != 0)
            continue;
        const std::string bytes = FromHex(line.substr(prefix.size()));
        CTTBuffer buffer(static_cast<uint32_t>(bytes.size() + 1));
        buffer.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
        buffer.Rewind();
        read(buffer);
    }
}

// The mirrored run: "status <result status> active <0|1> blocks <named blocks>".
std::string RunOfMirror(const std::vector<std::string>& lines, uint32_t id)
{
    std::string found = "<none>";
    ForEachMirrored(lines, "run", [&](CTTBuffer& buffer) {
        CBaseRun run;
        buffer.Read(run.m_id);
        if (run.m_id != id)
            return;
        run.Serialize(buffer, true);
        found = "status " + std::to_string(run.m_resultStatus) + " active " + (run.IsActive() ? "1" : "0") +
                " blocks " + std::to_string(run.GetNamedBlocks().size());
    });
    return found;
}

// The mirrored competitors' points, "<number>=<points>" in number order.
std::vector<std::string> PointsOfMirror(const std::vector<std::string>& lines)
{
    std::vector<std::string> points;
    ForEachMirrored(lines, "competitor", [&](CTTBuffer& buffer) {
        CBaseCompetitor c;
        buffer.Read(c.m_id);
        c.Serialize(buffer, true);
        std::ostringstream entry;
        entry << c.m_number << "=" << c.m_points;
        points.push_back(entry.str());
    });
    std::sort(points.begin(), points.end());
    return points;
}

class LiveResultsConsoleTest : public ClientProgramFixture {
protected:
    void SetUp() override { server = StartServer("server", {{"TZ", "UTC0"}}); }
    void TearDown() override
    {
        console.reset();
        if (server) {
            StopServer(*server);
            EXPECT_EQ(ServerErrors(server->Err()), "");
        }
        TheJournal().Clear();
    }
    // The race "Race" set up by a client program (and the further steps), then the console linked
    // to the server.
    void OpenRace(std::vector<CBaseCompetitor> competitors, const std::vector<std::string>& more = {})
    {
        std::vector<std::string> steps = RaceSetUp({}, std::move(competitors));
        steps.insert(steps.end(), more.begin(), more.end());
        RunSteps(steps, "setup");
        console = std::make_unique<SClientConsole>(kConsoleModule, &MakeConsole);
        console->kernel.Kernel().OpenConnection(Loopback(), environment.kernelPort);
        ASSERT_TRUE(console->kernel.WaitFor("ready", kProgramWait)) << Journal();
    }
    void RunSteps(const std::vector<std::string>& steps, const std::string& name)
    {
        const std::vector<std::string> lines = RunClient(steps, name);
        ASSERT_FALSE(lines.empty());
        ASSERT_EQ(lines.back(), "DONE");
    }
    // The command, handled.
    void Do(const std::string& command)
    {
        console->Command(command);
        ASSERT_TRUE(console->kernel.WaitFor("done " + command, kProgramWait)) << Journal();
    }
    // The last entry that starts so, without the prefix; "<none>" without one.
    static std::string Last(const std::string& prefix)
    {
        const std::vector<std::string> entries = TheJournal().Entries();
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (it->rfind(prefix, 0) == 0)
                return it->substr(prefix.size());
        return "<none>";
    }
    // Until the view's last rows read so; the rows it last showed.
    std::string Shows(const std::string& key, const std::string& rows, std::chrono::milliseconds timeout = kProgramWait)
    {
        const std::string prefix = "view " + key + " ";
        console->kernel.Host().RunUntil([&] { return Last(prefix) == rows; }, timeout);
        return Last(prefix);
    }
    // Until the console's copy of the run reads so ("status <s> active <0|1> blocks <n>"): a change
    // copy made before would undo the change.
    std::string RunReads(uint32_t run, const std::string& text)
    {
        const std::string prefix = "run " + RunText(run) + " ";
        console->kernel.Host().RunUntil([&] { return Last(prefix) == text; }, kProgramWait);
        return Last(prefix);
    }
    std::string Points(uint32_t run, const std::string& points)
    {
        const std::string prefix = "competitors " + RunText(run) + " ";
        console->kernel.Host().RunUntil([&] { return Last(prefix) == points; }, kProgramWait);
        return Last(prefix);
    }
    // Three ticks of the run's clock (the run-info view "clock" of the race with its name).
    void Idle()
    {
        const int ticks = SClientConsole::Count("view clock Race");
        console->kernel.Host().RunUntil([&] { return SClientConsole::Count("view clock Race") >= ticks + 3; },
                                        kProgramWait);
    }
    static std::string Journal()
    {
        std::string all;
        for (const std::string& entry : TheJournal().Entries())
            all += entry.substr(0, 300) + "\n";
        return all;
    }

    std::unique_ptr<ChildProgram> server;
    std::unique_ptr<SClientConsole> console;  // goes before the server
};

// Live points from the run's named blocks, as the console stores them: keyed by the class name,
// or by the empty key of competitors without class. The finishers get the scheme's points in
// module 4 and in the results view; a stop from the lap view leaves the run provisional without
// its schemes and the points as given; a points merge of two heats sums them, the later heat
// breaking the tie.
TEST_F(LiveResultsConsoleTest, NamedBlockPointsReachTheCompetitorsTheViewsAStopAndAPointsMerge)
{
    OpenRace(Entrants());
    const std::string race = RunText(kRaceRun);
    Do("follow " + race);
    ASSERT_EQ(Points(kRaceRun, "7=0,8=0,9=0,"), "7=0,8=0,9=0,") << Journal();
    Do("lap " + race);
    Do("open heat1 lgView_Results " + Of(kRaceRun) + " lgHeader_No,lgHeader_Points");
    Do("run " + race + " " + PointsEntry("", PointsXml({25, 18, 15})));
    ASSERT_EQ(RunReads(kRaceRun, "status 0 active 1 blocks 1"), "status 0 active 1 blocks 1") << Journal();
    const int64_t t0 = WholeSecondsNow() - 200 * kSecond;
    RunSteps(Feed(kRaceRun, TwoLaps(t0)), "heat1");
    EXPECT_EQ(Points(kRaceRun, "7=18,8=15,9=25,"), "7=18,8=15,9=25,") << Journal();
    EXPECT_EQ(Shows("heat1", "9/25|7/18|8/15"), "9/25|7/18|8/15") << Journal();

    // The stop: the run is provisional and has no scheme left, also at a second console.
    Do("flag " + race + " 0 3");
    EXPECT_EQ(RunReads(kRaceRun, "status 2 active 0 blocks 0"), "status 2 active 0 blocks 0") << Journal();
    const std::vector<std::string> second =
        RunClient({"M:open", "M:observerun:" + race, Wait("M", RUN_SUBSCRIBE), "M:dump"}, "second");
    ASSERT_EQ(second.back(), "DONE");
    EXPECT_EQ(RunOfMirror(second, kRaceRun), "status 2 active 0 blocks 0");
    EXPECT_EQ(PointsOfMirror(second), (std::vector<std::string>{"7=18", "8=15", "9=25"}));
    EXPECT_EQ(Shows("heat1", "9/25|7/18|8/15"), "9/25|7/18|8/15");

    // Heat 2 of class "GT", the scheme under the class's name: 8 wins before 7 and 9, so that 9
    // and 8 tie on 40; 8 scored more in the later heat.
    RunSteps(AddHeat(kHeat2, Entrants("GT")), "heat2");
    ASSERT_EQ(RunReads(kHeat2, "status 0 active 0 blocks 0"), "status 0 active 0 blocks 0") << Journal();
    const std::string two = RunText(kHeat2);
    Do("follow " + two);
    Do("open heat2 lgView_Results " + Of(kHeat2) + " lgHeader_No,lgHeader_Points");
    Do("run " + two + " " + PointsEntry("GT", PointsXml({25, 18, 15})));
    ASSERT_EQ(RunReads(kHeat2, "status 0 active 0 blocks 1"), "status 0 active 0 blocks 1") << Journal();
    Do("run " + two + " flags=" + RunText(CBaseRun::kDefaultFlags | CBaseRun::kFlagActive));
    ASSERT_EQ(RunReads(kHeat2, "status 0 active 1 blocks 1"), "status 0 active 1 blocks 1") << Journal();
    const int64_t t1 = WholeSecondsNow() - 100 * kSecond;
    RunSteps(Feed(kHeat2, {{0, t1},
                           {502, t1 + kSecond},
                           {501, t1 + 2 * kSecond},
                           {503, t1 + 3 * kSecond},
                           {502, t1 + 60 * kSecond},
                           {501, t1 + 61 * kSecond},
                           {503, t1 + 62 * kSecond}}),
             "feed2");
    EXPECT_EQ(Points(kHeat2, "7=18,8=25,9=15,"), "7=18,8=25,9=15,") << Journal();
    EXPECT_EQ(Shows("heat2", "8/25|7/18|9/15"), "8/25|7/18|9/15") << Journal();

    const auto mergeHex = [&](uint32_t id, uint8_t flags) {
        CBaseMerge merge;
        merge.m_id = id;
        merge.m_name = "Points";
        merge.m_eventId = kRaceEvent;
        merge.m_kind = CBaseMerge::kKindPoints;
        merge.m_flags = flags;
        merge.m_parameters.SetString("XML",
                                     "<MERGE><RESULTS id=\"" + race + "\"/><RESULTS id=\"" + two +
                                         "\"/><COLLECTOR duplicate=\"no\" method=\"sum\" descending=\"1\"/></MERGE>");
        return FormHex(merge);
    };
    RunSteps({SendTo("A", kResultManager, DATA_SUBSCRIBE, ResultsSubscription()), Wait("A", DATA_SUBSCRIBE),
              SendTo("A", kResultManager, MERGE_ADD, mergeHex(0, 0)), Wait("A", MERGE_ADD),
              SendTo("A", kResultManager, MERGE_MODIFY, mergeHex(kPointsMerge, CRMMerge::kFlagRecalculate)),
              Wait("A", MERGE_MODIFY), Wait("A", MERGE_MODIFY)},
             "merge");
    Do("open merge lgView_MergeResults UniqueID=" + std::to_string(kPointsMerge) + " lgHeader_No,lgHeader_TotalPoints");
    EXPECT_EQ(Shows("merge", "8/40|9/40|7/36"), "8/40|9/40|7/36") << Journal();
}

// Views of a run without competitors, opened first, before anybody else needs the run's results:
// the unrelated transponders and the drivers each send their first complete set, empty, and the
// transponders that pass later show.
TEST_F(LiveResultsConsoleTest, ViewsOpenedFirstOnAnEmptyRunSendAnEmptySetAndShowLaterTransponders)
{
    OpenRace(Entrants());
    RunSteps(AddHeat(kHeat2, {}), "heat2");
    RunSteps(AddHeat(kHeat3, {}), "heat3");
    ASSERT_EQ(RunReads(kHeat3, "status 0 active 0 blocks 0"), "status 0 active 0 blocks 0") << Journal();
    const std::string two = RunText(kHeat2);
    // Each view the first of its run.
    Do("open unrelated lgView_UnrelatedTx " + Of(kHeat2) + " lgHeader_Car_Transponders,lgHeader_Passing_Count");
    Do("open drivers lgView_DriverCompetitors " + Of(kHeat3) + " lgHeader_No");
    EXPECT_EQ(Shows("unrelated", ""), "") << Journal();
    EXPECT_EQ(Shows("drivers", ""), "") << Journal();
    Do("run " + two + " flags=" + RunText(CBaseRun::kDefaultFlags | CBaseRun::kFlagActive));
    ASSERT_EQ(RunReads(kHeat2, "status 0 active 1 blocks 0"), "status 0 active 1 blocks 0") << Journal();
    const int64_t t0 = WholeSecondsNow() - 100 * kSecond;
    RunSteps(Feed(kHeat2, {{0, t0}, {501, t0 + kSecond}, {999, t0 + 2 * kSecond}, {999, t0 + 62 * kSecond}}), "feed");
    EXPECT_EQ(Shows("unrelated", "501/1|999/2"), "501/1|999/2") << Journal();
}

// A comment edited after the race's last passing shows at once; points alone show too and
// recalculate nothing.
TEST_F(LiveResultsConsoleTest, ACommentEditedAfterTheLastPassingShowsWithinASecond)
{
    OpenRace(Entrants());
    const std::string race = RunText(kRaceRun);
    Do("follow " + race);
    Do("open race lgView_Results " + Of(kRaceRun) + " lgHeader_No,lgHeader_Points,lgHeader_Comment");
    Do("open clock lgView_RunInfo " + Of(kRaceRun) + " lgHeader_Run");
    RunSteps(Feed(kRaceRun, TwoLaps(WholeSecondsNow() - 200 * kSecond)), "feed");
    ASSERT_EQ(Shows("race", "9/0/|7/0/|8/0/"), "9/0/|7/0/|8/0/") << Journal();
    ASSERT_EQ(Points(kRaceRun, "7=0,8=0,9=0,"), "7=0,8=0,9=0,");
    // The race is over: no passing, no timer step of its table reports rows any more.
    Do("run " + race + " stop=1");
    ASSERT_EQ(RunReads(kRaceRun, "status 0 active 0 blocks 0"), "status 0 active 0 blocks 0") << Journal();
    Idle();

    // Timed from the edit's answer, the console's copy of the competitor changed: the server's
    // promise, whatever the link and a slow build take before it.
    const std::string answer = "competitors " + race + " 7=0,8=0,9=0,";
    const int answers = SClientConsole::Count(answer);
    Do("edit " + race + " 8 comment=Late");
    console->kernel.Host().RunUntil([&] { return SClientConsole::Count(answer) > answers; }, kProgramWait);
    const auto answered = std::chrono::steady_clock::now();
    const std::string shown = Shows("race", "9/0/|7/0/|8/0/Late");
    const auto took = std::chrono::steady_clock::now() - answered;
    EXPECT_EQ(shown, "9/0/|7/0/|8/0/Late") << Journal();
    EXPECT_LT(took, 1s);

    const std::string forced = "Recalculate forced on 'Race'";
    const size_t before = environment.DayLogCount(forced);
    Do("edit " + race + " 7 points=12");
    EXPECT_EQ(Shows("race", "9/0/|7/12/|8/0/Late"), "9/0/|7/12/|8/0/Late") << Journal();
    // Three ticks of the run's clock: well past the recalculation a change would schedule.
    Idle();
    EXPECT_EQ(environment.DayLogCount(forced), before) << environment.DayLog();
}

// The run-info row reads the clock once: the time of day, the elapsed time and the time to go of
// one row share their reference, and elapsed plus to go is the race time.
TEST_F(LiveResultsConsoleTest, TheRunInfoRowSharesOneReference)
{
    OpenRace(Entrants());
    const std::string race = RunText(kRaceRun);
    constexpr int64_t kRaceTime = 600 * kSecond;
    Do("run " + race + " racetime=" + std::to_string(kRaceTime));
    Do("open info lgView_RunInfo " + Of(kRaceRun) + " lgHeader_TimeOfDay,lgHeader_ElapsedTime,lgHeader_TimeToGo");
    const int64_t t0 = WholeSecondsNow() - 30 * kSecond;
    RunSteps(Feed(kRaceRun, {{0, t0}, {501, t0 + kSecond}}), "feed");
    // Rows of a few seconds of the clock.
    const size_t from = TheJournal().Entries().size();
    std::vector<std::string> rows;
    console->kernel.Host().RunUntil(
        [&] {
            rows.clear();
            const std::vector<std::string> entries = TheJournal().Entries();
            for (size_t i = from; i < entries.size(); ++i)
                if (entries[i].rfind("view info ", 0) == 0)
                    rows.push_back(entries[i].substr(10));
            return rows.size() >= 3;
        },
        kProgramWait);
    ASSERT_GE(rows.size(), 3u) << Journal();
    for (const std::string& row : rows) {
        SCOPED_TRACE(row);
        int64_t day = 0, dayReference = 0, elapsed = 0, elapsedReference = 0, toGo = 0, toGoReference = 0;
        char at = 0, slash = 0;
        std::istringstream in(row);
        in >> day >> at >> dayReference >> slash >> elapsed >> at >> elapsedReference >> slash >> toGo >> at >>
            toGoReference;
        ASSERT_FALSE(in.fail());
        EXPECT_EQ(day, dayReference);
        EXPECT_EQ(elapsedReference, dayReference);
        EXPECT_EQ(toGoReference, dayReference);
        EXPECT_EQ(elapsed + toGo, kRaceTime);
        EXPECT_GE(elapsed, 30 * kSecond);
    }
}

// One row per setting, run field and competitor field that changes a result: the change made as
// a console makes it, its effect in a view, then undone. The race: 9, 7, 8 by laps and time; 9,
// 8, 7 by best lap (9 and 8 on 58 s, 9 with the better second lap, 8 with the earlier best).
TEST_F(LiveResultsConsoleTest, EachSettingRunFieldAndCompetitorFieldShowsItsEffect)
{
    OpenRace(Entrants(), OrderedTrackWithIntermediate());
    const std::string race = RunText(kRaceRun);
    constexpr uint32_t running_ = CBaseRun::kDefaultFlags | CBaseRun::kFlagActive;
    const std::string running = RunText(running_);
    const auto withFlags = [&](uint32_t flags) { return RunText(running_ | flags); };
    Do("follow " + race);
    Do("open race lgView_Results " + Of(kRaceRun) + " lgHeader_No,lgHeader_Laps,lgHeader_Points,lgHeader_Status");
    Do("open best lgView_Results " + Of(kRaceRun, "SortType=1") + " lgHeader_No");
    Do("open classified lgView_Results " + Of(kRaceRun) + " lgHeader_Pos,lgHeader_No");
    Do("open times lgView_Results " + Of(kRaceRun) + " lgHeader_No,lgHeader_TotalTm");
    Do("open penalties lgView_Results " + Of(kRaceRun) + " lgHeader_No,lgHeader_HasPenalties");
    RunSteps(Feed(kRaceRun, TwoLapsThenRed(WholeSecondsNow() - 200 * kSecond)), "feed");
    const std::string raceRows = Shows("race", "9/2/0/Active|7/2/0/Active|8/2/0/Active");
    ASSERT_EQ(raceRows, "9/2/0/Active|7/2/0/Active|8/2/0/Active") << Journal();
    ASSERT_EQ(Shows("best", "9|8|7"), "9|8|7") << Journal();
    ASSERT_EQ(Points(kRaceRun, "7=0,8=0,9=0,"), "7=0,8=0,9=0,");
    const std::string times = "9/2:00.0|7/2:01.0|8/2:05.0";
    ASSERT_EQ(Shows("times", times), times) << Journal();

    const std::string edit = "edit " + race + " ";
    const std::string run = "run " + race + " ";
    const struct {
        const char* name;
        std::string change;
        std::string undo;
        const char* view;
        const char* shows;
        // A change made first, in the same view, where the row's change undoes part of it.
        std::string before = {};
        const char* beforeShows = nullptr;
    } rows[] = {
        // The settings the calculation reads.
        {"best_skip_second_time", "setting best_skip_second_time 1", "setting best_skip_second_time 0", "best",
         "8|9|7"},
        {"update_position_on_intermediates", "setting update_position_on_intermediates 1",
         "setting update_position_on_intermediates 0", "race", "7/2/0/Active|9/2/0/Active|8/2/0/Active"},
        // The run's fields and flags.
        {"practice orders by best lap", run + "type=0", run + "type=2", "race",
         "9/2/0/Active|8/2/0/Active|7/2/0/Active"},
        {"countfirst lap", run + "flags=" + withFlags(CBaseRun::kFlagCountFirstLap), run + "flags=" + running, "race",
         "9/3/0/Active|7/3/0/Active|8/3/0/Active"},
        // Under the red flag a crossing counts nothing of its own: the run's red-flag flags add to it.
        {"countlapsred", run + "flags=" + withFlags(CBaseRun::kFlagLapsDuringRed), run + "flags=" + running, "race",
         "9/3/0/Active|7/3/0/Active|8/3/0/Active"},
        {"counttimered", run + "flags=" + withFlags(CBaseRun::kFlagTimeDuringRed), run + "flags=" + running, "times",
         "9/3:02.0|7/3:01.0|8/3:00.0"},
        {"deletepassingsduringred: the laps counted under red deleted",
         run + "flags=" + withFlags(CBaseRun::kFlagLapsDuringRed | CBaseRun::kFlagDeletePassingsDuringRed),
         run + "flags=" + running, "race", "9/2/0/Active|7/2/0/Active|8/2/0/Active",
         run + "flags=" + withFlags(CBaseRun::kFlagLapsDuringRed), "9/3/0/Active|7/3/0/Active|8/3/0/Active"},
        // The start method: the first crossing or each competitor's own instead of the green flag.
        {"start on the first crossing", run + "flags=" + RunText(running_ & ~CBaseRun::kFlagStartFlag),
         run + "flags=" + running, "times", "9/1:59.0|7/2:00.0|8/2:04.0"},
        {"staggered start",
         run + "flags=" + RunText((running_ & ~CBaseRun::kFlagStartFlag) | CBaseRun::kFlagStartStaggered),
         run + "flags=" + running, "times", "9/1:57.0|7/2:00.0|8/2:03.0"},
        // The competitor's fields (99).
        {"status disqualified", edit + "9 status=7", edit + "9 status=0", "race", "7/2/0/Active|8/2/0/Active|9/2/0/DQ"},
        {"correctionlaps", edit + "8 correctionlaps=1", edit + "8 correctionlaps=0", "race",
         "8/3/0/Active|9/2/0/Active|7/2/0/Active"},
        {"points", edit + "7 points=12", edit + "7 points=0", "race", "9/2/0/Active|7/2/12/Active|8/2/0/Active"},
        {"hidden", edit + "9 hidden=1", edit + "9 hidden=0", "race", "7/2/0/Active|8/2/0/Active"},
        {"correctiontotaltime", edit + "8 correctiontotaltime=-10000000", edit + "8 correctiontotaltime=0", "race",
         "8/2/0/Active|9/2/0/Active|7/2/0/Active"},
        // A time or lap correction marks its competitor as penalised; a points one does not.
        {"correctiontotaltime marks", edit + "8 correctiontotaltime=10000000", edit + "8 correctiontotaltime=0",
         "penalties", "9/0|7/0|8/1"},
        {"correctionlaps marks", edit + "7 correctionlaps=-1", edit + "7 correctionlaps=0", "penalties", "9/0|8/0|7/1"},
        {"points do not mark", edit + "7 points=12", edit + "7 points=0", "penalties", "9/0|7/0|8/0"},
        {"qualification max-position", run + "qualification=1,2", run + "qualification=0,0", "classified", "1/9|/7|/8"},
        {"minimumlaptime", run + "minimumlaptime=59000000", run + "minimumlaptime=9223372036854775807", "best",
         "9|7|8"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        if (!r.before.empty()) {
            Do(r.before);
            EXPECT_EQ(Shows(r.view, r.beforeShows), r.beforeShows) << Journal();
        }
        Do(r.change);
        EXPECT_EQ(Shows(r.view, r.shows), r.shows) << Journal();
        Do(r.undo);
        EXPECT_EQ(Shows("race", raceRows), raceRows) << Journal();
        EXPECT_EQ(Shows("best", "9|8|7"), "9|8|7") << Journal();
        EXPECT_EQ(Shows("classified", "1/9|2/7|3/8"), "1/9|2/7|3/8") << Journal();
        EXPECT_EQ(Shows("times", times), times) << Journal();
    }

    // Last, as its undo finishes the race for good: with "onlyshowcountdown" the distance reached
    // adds no finish flag; without it the automatic finish is dated just before 9's second
    // crossing, and every crossing from then on finishes.
    Do("open clock lgView_RunInfo " + Of(kRaceRun) + " lgHeader_Run");
    Do("open finish lgView_Results " + Of(kRaceRun) + " lgHeader_No,lgHeader_IsFinished");
    const std::string unfinished = "9/0|7/0|8/0";
    ASSERT_EQ(Shows("finish", unfinished), unfinished) << Journal();
    const std::string autoFinish = "(auto finish)";
    Do(run + "flags=" + withFlags(CBaseRun::kFlagOnlyCountdown) + " racedistance=2");
    Idle();
    EXPECT_EQ(Shows("finish", unfinished), unfinished) << Journal();
    EXPECT_EQ(environment.DayLogCount(autoFinish), 0u) << environment.DayLog();
    Do(run + "flags=" + running);
    EXPECT_EQ(Shows("finish", "9/1|7/1|8/1"), "9/1|7/1|8/1") << Journal();
    EXPECT_EQ(environment.DayLogCount(autoFinish), 1u) << environment.DayLog();
}

// The settings read as passings arrive, each in heats of its own: one fed with the setting off,
// one with it on. "%" in a command stands for the heat.
TEST_F(LiveResultsConsoleTest, SettingsReadAsPassingsArriveShowTheirEffect)
{
    std::vector<std::string> setup = OrderedTrackWithIntermediate();
    for (const std::string& step : SectionToTheLine())
        setup.push_back(step);
    OpenRace(Entrants(), setup);
    const std::string qualifying =
        "run % type=1 racedistance=2 flags=" +
        RunText(CBaseRun::kDefaultFlags | CBaseRun::kFlagActive | CResultTable::kFlagOneByOne);
    const std::string start = "run % flags=" + RunText(CBaseRun::kDefaultFlags | CBaseRun::kFlagActive);
    const struct {
        const char* setting;
        std::vector<std::string> prepare;
        std::function<std::vector<SRacePassing>(int64_t)> passings;
        std::vector<std::string> after;
        const char* columns;
        const char* parameters;
        const char* off;
        const char* on;
    } rows[] = {
        // 8's laps both touch its pit crossing: without the setting it has no best lap.
        {"set_best_in_pit",
         {start},
         [](int64_t t0) {
             return std::vector<SRacePassing>{{0, t0},
                                              {502, t0 + kSecond},
                                              {501, t0 + 2 * kSecond},
                                              {Pit(502), t0 + 56 * kSecond},
                                              {501, t0 + 62 * kSecond},
                                              {502, t0 + 119 * kSecond},
                                              {501, t0 + 123 * kSecond}};
         },
         {},
         "lgHeader_No",
         "SortType=1",
         "7|8|9",
         "8|7|9"},
        // 7 and 9 passed the intermediate timeline before the red flag; under it they close its
        // section only with the setting.
        {"sections_times_under_red_flag",
         {start},
         TwoLapsThenRed,
         {},
         "lgHeader_No,lgHeader_Sec_0",
         "",
         "9/|7/|8/",
         "9/58.0|7/58.0|8/"},
        // Single-car qualifying over two laps: 7's second lap gets a finish flag just before it.
        {"insert_finish_flag_allowed",
         {qualifying},
         [](int64_t t0) {
             return std::vector<SRacePassing>{
                 {0, t0}, {501, t0 + kSecond}, {501, t0 + 61 * kSecond}, {501, t0 + 121 * kSecond}};
         },
         {},
         "lgHeader_No,lgHeader_IsFinished",
         "",
         "7/0|8/0|9/0",
         "7/1|8/0|9/0"},
        // With the finish flag inserted, 8 out after 7 finishes at once, unless a warm-up flag
        // follows the finish.
        {"insert_warmup_flag_allowed",
         {qualifying, "setting insert_finish_flag_allowed 1"},
         [](int64_t t0) {
             return std::vector<SRacePassing>{{0, t0},
                                              {501, t0 + kSecond},
                                              {501, t0 + 61 * kSecond},
                                              {501, t0 + 121 * kSecond},
                                              {502, t0 + 130 * kSecond}};
         },
         {},
         "lgHeader_No,lgHeader_IsFinished",
         "",
         "7/1|8/1|9/0",
         "7/1|8/0|9/0"},
        // A stop from the lap view after the finish: 8, ahead on two laps but not across the line
        // since the flag, did not finish; at the bottom only with the setting.
        {"dnf_move_to_bottom",
         {start, "setting set_dnf_on_stop 1", "lap %"},
         [](int64_t t0) {
             return std::vector<SRacePassing>{{0, t0},
                                              {503, t0 + kSecond},
                                              {501, t0 + 2 * kSecond},
                                              {502, t0 + 3 * kSecond},
                                              {503, t0 + 60 * kSecond},
                                              {501, t0 + 61 * kSecond},
                                              {502, t0 + 62 * kSecond},
                                              {503, t0 + 118 * kSecond},
                                              {kFinishFlag, t0 + 119 * kSecond},
                                              {501, t0 + 120 * kSecond},
                                              {502, t0 + 180 * kSecond}};
         },
         {"flag % 0 3"},
         "lgHeader_No,lgHeader_Status",
         "",
         "9/DNF|7/Active|8/Active",
         "7/Active|8/Active|9/DNF"},
    };
    uint32_t heat = kHeat2;
    for (const auto& r : rows) {
        for (const bool on : {false, true}) {
            SCOPED_TRACE(std::string(r.setting) + (on ? " on" : " off"));
            const std::string id = RunText(heat);
            const auto withHeat = [&](std::string command) {
                for (size_t at = command.find('%'); at != std::string::npos; at = command.find('%'))
                    command.replace(at, 1, id);
                return command;
            };
            RunSteps(AddHeat(heat, Entrants()), "heat");
            ASSERT_EQ(RunReads(heat, "status 0 active 0 blocks 0"), "status 0 active 0 blocks 0") << Journal();
            Do(std::string("setting ") + r.setting + (on ? " 1" : " 0"));
            const std::string key = "heat" + id;
            const std::string more = r.parameters;
            Do("open " + key + " lgView_Results " + Of(heat, more) + " " + r.columns);
            for (const std::string& command : r.prepare)
                Do(withHeat(command));
            RunSteps(Feed(heat, r.passings(WholeSecondsNow() - 200 * kSecond)), "feed");
            for (const std::string& command : r.after)
                Do(withHeat(command));
            const char* shows = on ? r.on : r.off;
            EXPECT_EQ(Shows(key, shows), shows) << Journal();
            ++heat;
        }
    }
}

}  // namespace
}  // namespace ravelo::test
