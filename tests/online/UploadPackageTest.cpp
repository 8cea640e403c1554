// The upload package on the real RaveloServer (fresh data folder): a meeting whose runs sit in two
// child events, loaded one run at a time on the server's result views, built, encoded and then
// unpacked with the service side's tools (the alphabet and check blocks by Python, openssl for the
// cipher, gunzip) and read by the tables' reader; the package's results equal what a view of the
// server shows, and the runs are marked uploaded.

#include <gtest/gtest.h>
#include <json/json.h>

#include <QCoreApplication>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Libraries/Online/UploadCallback.h"
#include "Libraries/Online/UploadPackage.h"
#include "Libraries/Wizards/MergeDefinition.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/ModifyEvent.h"
#include "framework/data/ModifyRun.h"
#include "framework/data/Run.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "tests/online/OnlineTestService.h"
#include "tests/online/RunCipher.h"
#include "tests/support/Command.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/views/ClientConsole.h"
#include "tests/views/RaceSetupModule.h"

namespace ravelo {
namespace {

using namespace std::chrono_literals;

constexpr uint16_t kUploadModule = 0x38;
const std::map<std::string, std::string> kServerComputer = {{"RAVELO_COMPUTER_ID", "0x0000123456789ABC"}};
const char* const kHeats[] = {"Heat B", "Heat A"};  // made in this order; the package sorts by name
constexpr const char* kMergeHeat = "Heat C";        // the merge's event, with no runs of its own
constexpr const char* kMergeName = "Overall";

std::string JournalText()
{
    std::string all;
    for (const std::string& entry : test::TheJournal().Entries())
        all += entry + "\n";
    return all;
}

bool Journaled(const std::string& line)
{
    const auto entries = test::TheJournal().Entries();
    return std::find(entries.begin(), entries.end(), line) != entries.end();
}

using test::SRunCipher;

// The console module: a meeting with two child events of one run each, three competitors per run;
// "package <event>" loads the runs and merges of the event's children, "build" builds and saves the package text, "mark" marks the runs uploaded.
// "views" notes, per run, the text cells of a results view of its own as the server fills it.
class UploadModule : public test::RaceSetupModule, public CUploadCallback {
public:
    std::string m_packagePath;
    const SRunCipher* m_cipher = nullptr;

private:
    void Run(const std::string& line) override
    {
        CData& data = Data();
        if (RunSetupCommand(line))
            return;
        if (line == "meeting") {
            CModifyEvent* meeting = data.NewEvent(nullptr);
            meeting->m_name = "Meeting";
            meeting->m_trackId = Track()->m_id;
            data.Commit(20, 0);
        } else if (line == "heats") {
            for (const char* name : {kHeats[0], kHeats[1], kMergeHeat}) {
                CModifyEvent* heat = data.NewEvent(nullptr);
                heat->m_name = name;
                heat->m_trackId = Track()->m_id;
                heat->m_parentId = EventNamed("Meeting")->m_id;
            }
            data.Commit(21, 0);
        } else if (line == "runs") {
            for (const char* name : kHeats) {
                CModifyRun* run = data.NewRun(data.GetDefaultRun());
                run->m_name = std::string("Run of ") + name;
                run->m_eventId = EventNamed(name)->m_id;
                run->m_type = CBaseRun::kTypeRace;
                run->m_flags |= CBaseRun::kFlagHasResults;
            }
            data.Commit(22, 0);
        } else if (line == "drivers") {
            int context = 23;
            for (const char* name : kHeats) {
                CRun* run = dynamic_cast<CRun*>(RunNamed(std::string("Run of ") + name));
                run->AddObserver(&m_competitors);
                for (int k = 1; k <= 3; ++k) {
                    CModifyCompetitor* c = run->NewCompetitor();
                    c->m_number = std::to_string(k);
                    c->m_firstName = name;
                    c->m_lastName = "driver " + std::to_string(k);
                    c->m_name = std::string(name) + " driver " + std::to_string(k);
                    c->m_transponders = {test::kFirstTransponder + static_cast<uint32_t>(k)};
                }
                run->Commit(context++, 0);
            }
        } else if (line == "merge") {
            // As the merge wizard makes one: the laps of both runs, calculated by the server.
            CMergeDefinition definition;
            definition.SetComm(m_comm.get());
            definition.Load(CMergeDefinition::kNoId, EventNamed(kMergeHeat)->m_id);
            definition.SetName(kMergeName);
            definition.SetType(CMergeDefinition::kTypeLaps);
            for (const char* name : kHeats)
                definition.AddItem(RunNamed(std::string("Run of ") + name)->m_id);
            ASSERT_TRUE(definition.Commit(1, 0));
        } else if (line.rfind("package ", 0) == 0) {
            m_package = std::make_unique<CUploadPackage>();
            m_package->Init(this, m_comm.get(), nullptr);
            m_package->SelectEvent(EventNamed(line.substr(8))->m_id, true);
            m_package->SetAccount("organiser", "account-password");
            m_package->Start(this);
            return;
        } else if (line == "build") {
            ASSERT_TRUE(m_package->Build(m_cipher->m_cipher));
            std::ofstream(m_packagePath, std::ios::binary) << m_package->GetWriter().Written();
        } else if (line == "mark") {
            m_package->MarkRunsUploaded();
        } else if (line == "views") {
            for (const char* name : kHeats)
                FollowResults(*RunNamed(std::string("Run of ") + name));
            FollowMergeResults();
            return;
        }
        test::Note("done " + line);
    }

public:
    bool AreRunsUploaded()
    {
        for (const char* name : kHeats)
            if (!RunNamed(std::string("Run of ") + name)->m_uploaded)
                return false;
        return true;
    }
    bool IsMergeCalculated()
    {
        const CBaseMerge* merge = MergeNamed(kMergeName);
        return merge != nullptr && (merge->m_flags & CMergeDefinition::kFlagCalculated) != 0;
    }

private:
    CBaseMerge* MergeNamed(const std::string& name)
    {
        for (CBaseMerge* m = Data().GetFirstMerge(); m != nullptr; m = Data().GetNextMerge())
            if (m->m_name == name)
                return m;
        return nullptr;
    }

    CBaseEvent* EventNamed(const std::string& name)
    {
        for (CBaseEvent* e = Data().GetFirstEvent(); e != nullptr; e = Data().GetNextEvent())
            if (e->m_name == name)
                return e;
        return nullptr;
    }

    // A results view of the run as another display would ask for it, sorted by position.
    void FollowResults(const CBaseRun& run)
    {
        CParameters parameters;
        parameters.SetUInt("UniqueID", run.m_id);
        parameters.SetUInt("SortType", run.m_type == CBaseRun::kTypeRace ? 0 : 1);
        CTTView* view = m_comm->GetView("lgView_Results", true, parameters, 0);
        m_seen.push_back(std::make_unique<CSeenView>(run.m_name));
        m_seen.back()->AttachView(view);
    }

    void FollowMergeResults()
    {
        CParameters parameters;
        parameters.SetUInt("UniqueID", MergeNamed(kMergeName)->m_id);
        CTTView* view = m_comm->GetView("lgView_MergeResults", true, parameters, 0);
        m_seen.push_back(std::make_unique<CSeenView>(kMergeName));
        m_seen.back()->AttachView(view);
    }

    // Notes "seen <run>: <text cells by column name, row by row>" when the view has its rows.
    class CSeenView : public CTTViewObserver {
    public:
        explicit CSeenView(std::string run) : m_run(std::move(run)) {}
        void OnViewOpened(CTTView& view) override { view.SetSortColumn("lgHeader_Pos", true); }
        void OnViewUpdate(int, CTTView& view) override
        {
            if (view.IsWaiting() || view.GetRowCount() == 0)
                return;
            std::string line = "seen " + m_run + ":";
            for (const CTTViewRow* row : view.GetOrderedRows())
                for (int i = 0; i < view.GetColumnCount(); ++i)
                    if (IsText(*view.GetColumn(i)) && row->GetCell(i) != nullptr)
                        line += " " + ColumnNameFromKey(view.GetColumn(i)->GetKey()) + "=" + row->GetCell(i)->GetText();
            test::Note(line);
        }

    private:
        // The columns the package carries as texts (the class position goes as a number).
        static bool IsText(const CTTColumn& column)
        {
            return (column.GetType() == kCellString || column.GetType() == kCellRunningTime) &&
                   column.GetKey() != "lgHeader_PosInClass";
        }
        std::string m_run;
    };

    void OnBuildStart(int count) override { test::Note("start " + std::to_string(count)); }
    void OnBuildProgress(int started) override { test::Note("progress " + std::to_string(started)); }
    void OnBuildText(const std::string& text) override { test::Note("text " + text); }
    void OnResultsLoaded() override { test::Note("loaded"); }
    void OnBuildFailed(const std::string& error) override { test::Note("failed " + error); }

    std::unique_ptr<CUploadPackage> m_package;
    std::vector<std::unique_ptr<CSeenView>> m_seen;
};

UploadModule* g_module = nullptr;
CBaseModule* MakeUploadModule()
{
    g_module = new UploadModule();
    return g_module;
}

// The package text back to its tables, through the tools the service side would use.
Json::Value UnpackTables(const test::TempFolder& folder, const std::string& package, const SRunCipher& run)
{
    std::ofstream(folder.File("alphabet"), std::ios::binary) << run.m_alphabet;
    const std::string source = std::string(RAVELO_SOURCE_DIR) + "/tests/online/";
    std::string output;
    if (test::RunCommand("python3 '" + source + "unpack_package.py' '" + package + "' '" + folder.File("alphabet") +
                             "' '" + folder.File("blocks") + "' 2>&1",
                         output) != 0) {
        ADD_FAILURE() << output;
        return Json::Value();
    }
    // The key goes only on openssl's command line, never into what the test prints.
    if (test::RunCommand("openssl enc -d -aes-128-ecb -nopad -K " + run.m_hexKey + " -in '" + folder.File("blocks") +
                             "' -out '" + folder.File("tables.gz") + "' 2>&1 && gunzip -c '" +
                             folder.File("tables.gz") + "' > '" + folder.File("tables") + "' 2>/dev/null; test -s '" +
                             folder.File("tables") + "'",
                         output) != 0) {
        ADD_FAILURE() << "openssl or gunzip refused the package";
        return Json::Value();
    }
    if (test::RunCommand("python3 '" + source + "read_package_tables.py' '" + folder.File("tables") + "' 2>&1",
                         output) != 0) {
        ADD_FAILURE() << "the reader refused the tables: " << output;
        return Json::Value();
    }
    Json::Value tree;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    EXPECT_TRUE(reader->parse(output.data(), output.data() + output.size(), &tree, &errors)) << errors;
    return tree;
}

Json::Value Cell(const Json::Value& table, int row, const std::string& column)
{
    const Json::Value& columns = table["columns"];
    for (Json::ArrayIndex i = 0; i < columns.size(); ++i)
        if (columns[i][1].asString() == column)
            return table["rows"][row][i];
    ADD_FAILURE() << "no column " << column;
    return Json::Value();
}

// The text cells of a run's competitor results as a view notes them.
std::string SeenLine(const std::string& run, const Json::Value& results)
{
    std::string line = "seen " + run + ":";
    const Json::Value& columns = results["columns"];
    for (const Json::Value& row : results["rows"])
        for (Json::ArrayIndex i = 0; i < columns.size(); ++i)
            if (columns[i][0].asInt() == 5 && row[i].isString())
                line += " " + columns[i][1].asString() + "=" + row[i].asString();
    return line;
}

// The real server on a fresh data folder and a console linked to it, with the meeting set up.
class MeetingFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::OnlineTestApp();
        ASSERT_TRUE(m_server.Started());
        ASSERT_TRUE(test::WaitUntil([&] { return test::CanConnect(m_environment.kernelPort); }, test::kProgramWait))
            << m_server.Err();
        m_console = std::make_unique<test::SClientConsole>(kUploadModule, &MakeUploadModule, 1);
        g_module->m_packagePath = m_folder.File("package.txt");
        g_module->m_cipher = &m_cipher;
        m_console->kernel.Kernel().OpenConnection(test::Loopback(), m_environment.kernelPort);
        ASSERT_TRUE(PumpUntil("track 0 - ctx 0 0")) << JournalText();
        const std::pair<const char*, const char*> steps[] = {
            {"track", "track 1 Sim ctx 0 0"},     {"meeting", "event 1 Meeting ctx 20 0"},
            {"heats", "event 1 Heat A ctx 21 0"}, {"runs", "run 1 Run of Heat A active 0 ctx 22 0"},
            {"drivers", "competitors 1 ctx 24"},  {"merge", "done merge"},
        };
        for (const auto& [command, change] : steps) {
            m_console->Command(command);
            ASSERT_TRUE(PumpUntil(change)) << command << "\n" << JournalText();
        }
        ASSERT_TRUE(
            m_console->kernel.Host().RunUntil([&] { return g_module->IsMergeCalculated(); }, test::kProgramWait))
            << "the server did not calculate the merge";
    }
    void TearDown() override
    {
        m_server.Signal(SIGCONT);
        m_console.reset();
        test::TheJournal().Clear();
    }

    // Runs the console's module and Qt's queued calls until the journal has the line.
    bool PumpUntil(const std::string& line, std::chrono::milliseconds timeout = test::kProgramWait)
    {
        return m_console->kernel.Host().RunUntil(
            [&] {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                return Journaled(line);
            },
            timeout);
    }

    test::ServerEnvironment m_environment;
    test::ChildProgram m_server{m_environment, test::ServerProgram(), "server", {}, kServerComputer};
    test::TempFolder m_folder{"upload"};
    SRunCipher m_cipher;
    std::unique_ptr<test::SClientConsole> m_console;
};

TEST_F(MeetingFixture, RunsInTwoChildEventsAndAMergeArePackagedAsTheServerShowsThem)
{
    test::SClientConsole& console = *m_console;
    const auto pumpUntil = [&](const std::string& line, std::chrono::milliseconds timeout = test::kProgramWait) {
        return PumpUntil(line, timeout);
    };
    // What a display of the server's results view shows of each run, once all three are there.
    const auto seen = [](const std::string& run) {
        std::string last;
        for (const std::string& entry : test::TheJournal().Entries())
            if (entry.rfind("seen " + run + ":", 0) == 0)
                last = entry;
        return last;
    };
    console.Command("views");
    ASSERT_TRUE(console.kernel.Host().RunUntil(
        [&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            return seen("Run of Heat A").find("Last_Name=driver 3") != std::string::npos &&
                   seen("Run of Heat B").find("Last_Name=driver 3") != std::string::npos && !seen(kMergeName).empty();
        },
        test::kProgramWait))
        << JournalText();

    console.Command("package Meeting");
    ASSERT_TRUE(pumpUntil("loaded", 2 * CUploadPackage::kLoadWaitMs * 1ms + test::kProgramWait)) << JournalText();
    for (const char* line :
         {"start 3", "progress 1", "progress 2", "progress 3", "text Loading Results of Run of Heat A",
          "text Loading Results of Run of Heat B", "text Loading Results of Overall", "text Results Loaded"})
        EXPECT_TRUE(Journaled(line)) << line;
    console.Command("build");
    ASSERT_TRUE(pumpUntil("done build")) << JournalText();

    const Json::Value root = UnpackTables(m_folder, m_folder.File("package.txt"), m_cipher);
    ASSERT_FALSE(root.isNull());
    EXPECT_EQ(Cell(Cell(root, 0, "TableMember"), 0, "Loginname").asString(), "organiser");
    const Json::Value package = Cell(root, 0, "TablePackage");
    EXPECT_EQ(Cell(package, 0, "Encoding").asString(), "UTF-8");
    // The two runs and the data's default run properties.
    EXPECT_EQ(Cell(Cell(package, 0, "TableData"), 0, "RunCount").asInt(), 3);
    const Json::Value tracks = Cell(package, 0, "TableTrack");
    ASSERT_EQ(tracks["rows"].size(), 1u);
    EXPECT_EQ(Cell(tracks, 0, "TrackName").asString(), "Sim");
    const Json::Value top = Cell(tracks, 0, "TableEvent");
    ASSERT_EQ(top["rows"].size(), 1u);
    EXPECT_EQ(Cell(top, 0, "EventName").asString(), "Meeting");
    EXPECT_EQ(Cell(top, 0, "TableRun")["columns"].size(), 0u) << "the meeting has no runs of its own";
    const Json::Value heats = Cell(top, 0, "TableEvent");
    // The runs' events in their sorted order, then the merge's.
    ASSERT_EQ(heats["rows"].size(), 3u);
    for (int i = 0; i < 2; ++i) {
        const std::string heat = i == 0 ? "Heat A" : "Heat B";
        SCOPED_TRACE(heat);
        EXPECT_EQ(Cell(heats, i, "EventName").asString(), heat) << "sorted by event name";
        const Json::Value runs = Cell(heats, i, "TableRun");
        ASSERT_EQ(runs["rows"].size(), 1u);
        EXPECT_EQ(Cell(runs, 0, "RunName").asString(), "Run of " + heat);
        const Json::Value results = Cell(runs, 0, "TableCompetitorResult");
        EXPECT_EQ(results["rows"].size(), 3u);
        EXPECT_EQ(SeenLine("Run of " + heat, results), seen("Run of " + heat));
        EXPECT_EQ(Cell(heats, i, "TableMerge")["columns"].size(), 0u);
    }
    EXPECT_EQ(Cell(heats, 2, "EventName").asString(), kMergeHeat);
    EXPECT_EQ(Cell(heats, 2, "TableRun")["columns"].size(), 0u);
    const Json::Value merges = Cell(heats, 2, "TableMerge");
    ASSERT_EQ(merges["rows"].size(), 1u);
    EXPECT_EQ(Cell(merges, 0, "RunName").asString(), kMergeName);
    EXPECT_EQ(Cell(merges, 0, "IsMerge").asInt(), 1);
    const Json::Value members = Cell(merges, 0, "TableMergeRuns");
    ASSERT_EQ(members["rows"].size(), 2u);
    EXPECT_EQ(Cell(members, 0, "Name").asString() + ", " + Cell(members, 1, "Name").asString(),
              "Run of Heat B, Run of Heat A");
    EXPECT_EQ(Cell(members, 0, "IsMerge").asUInt(), 0u);
    EXPECT_EQ(SeenLine(kMergeName, Cell(merges, 0, "TableCompetitorResult")), seen(kMergeName));

    console.Command("mark");
    EXPECT_TRUE(pumpUntil("run 2 Run of Heat A active 0 ctx 0 0")) << JournalText();
    EXPECT_TRUE(pumpUntil("run 2 Run of Heat B active 0 ctx 0 0")) << JournalText();
    EXPECT_TRUE(g_module->AreRunsUploaded()) << "as the server stored them and sent them back";
}

TEST(UploadId, Is128RandomBitsInUpperCaseHexadecimal)
{
    std::set<std::string> ids;
    for (int i = 0; i < 100; ++i) {
        const Expected<std::string> id = MakeUploadId();
        ASSERT_TRUE(id);
        ASSERT_EQ(id->size(), 32u);
        EXPECT_EQ(id->find_first_not_of("0123456789ABCDEF"), std::string::npos) << *id;
        ids.insert(*id);
    }
    EXPECT_EQ(ids.size(), 100u);
}

// A view that never answers (the server stopped) ends the loading after the wait with an error
// naming the run; before that, a package of an event without children loads at once, empty.
TEST_F(MeetingFixture, AnEmptySelectionLoadsAtOnceAndAViewThatNeverAnswersFailsNamingItsRun)
{
    m_console->Command("package Heat A");
    ASSERT_TRUE(PumpUntil("loaded")) << JournalText();
    EXPECT_TRUE(Journaled("start 0"));
    EXPECT_TRUE(Journaled("text Results Loaded"));
    m_console->Command("build");
    ASSERT_TRUE(PumpUntil("done build")) << JournalText();
    const Json::Value root = UnpackTables(m_folder, m_folder.File("package.txt"), m_cipher);
    ASSERT_FALSE(root.isNull());
    EXPECT_EQ(Cell(Cell(root, 0, "TablePackage"), 0, "TableTrack")["rows"].size(), 0u);

    test::TheJournal().Clear();
    ASSERT_TRUE(m_server.Signal(SIGSTOP));
    m_console->Command("package Meeting");
    ASSERT_TRUE(PumpUntil("failed The results of Run of Heat A did not arrive within 30 seconds.",
                          CUploadPackage::kLoadWaitMs * 1ms + test::kProgramWait))
        << JournalText();
    EXPECT_TRUE(Journaled("progress 1"));
    EXPECT_FALSE(Journaled("progress 2")) << "the loading stops at the run that did not answer";
    EXPECT_FALSE(Journaled("loaded"));
}

}  // namespace
}  // namespace ravelo
