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

#include <sys/stat.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidgetItem>

#include "Libraries/Online/AccountPassword.h"
#include "Libraries/Online/OnlineLanguageTexts.h"
#include "Libraries/Online/QueltoConnection.h"
#include "Libraries/Online/UploadCallback.h"
#include "Libraries/Online/UploadPackage.h"
#include "Libraries/Online/upload/AutoUpload.h"
#include "Libraries/Online/upload/UploadDialog.h"
#include "Libraries/Online/upload/UploadSettingsDialog.h"
#include "Libraries/Online/upload/UploadTransferPages.h"
#include "Libraries/Online/upload/UploadWizardPages.h"
#include "Libraries/SetupPage/SetupPageTexts.h"
#include "Libraries/Wizards/MergeDefinition.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/UITheme.h"
#include "console/shell/ConsoleLanguageTexts.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/RMTreeCtrl.h"
#include "console/widgets/WidgetsLanguageTexts.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/ModifyEvent.h"
#include "framework/data/ModifyRun.h"
#include "framework/data/Run.h"
#include "framework/kernel/Languages.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "platform/MessageBox.h"
#include "platform/OwnerOnlyFile.h"
#include "platform/UserSecret.h"
#include "tests/online/OnlineTestService.h"
#include "tests/online/RunCipher.h"
#include "tests/support/Command.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Xmllint.h"
#include "tests/views/ClientConsole.h"
#include "tests/views/RaceSetupModule.h"

namespace ravelo {
namespace {

using namespace std::chrono_literals;

// Sets up a meeting on a real server, drives the upload from a console process linked to it and
// checks what arrives at the other end. The console module turns text commands into data changes
// and notes callbacks and log lines in a shared journal, which the tests wait on while they pump
// the kernel and Qt together. MeetingFixture builds the data in a fixed order; the later fixtures
// add a scripted HTTPS service, the wizard, the account settings and the automatic upload.
// Packages are unpacked into JSON tables and compared with the server's own views, and the wizard
// fixtures end by searching the outputs for secrets.
constexpr uint16_t kUploadModule = 0x38;
const std::map<std::string, std::string> kServerComputer = {{"RAVELO_COMPUTER_ID", "0x0000123456789ABC"}};
const char* const kHeats[] = {"Heat B", "Heat A"};  // made in this order; the package sorts by name
constexpr const char* kMergeHeat = "Heat C";        // the merge's event, with no runs of its own
constexpr const char* kMergeName = "Overall";

// The journal as one text, for failure messages and for the search for secrets in
// ExpectNoSecretInTheOutputs.
std::string JournalText()
{
    std::string all;
    for (const std::string& entry : test::TheJournal().Entries())
        all += entry + "\n";
    return all;
}

// Compares whole lines, so a waited line must be spelled out with its context numbers; the start
// of a line is searched elsewhere, as in Logged.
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
    // The fixture fills in both fields after the console has made the module. The build command
    // needs them, and the cipher stays the fixture's property.
    std::string m_packagePath;
    const SRunCipher* m_cipher = nullptr;

private:
    void Run(const std::string& line) override
    {
        // The shared setup commands are tried first. A branch that falls through ends with a done
        // line, while package and views return early: their work goes on after the command, and
        // they report it with loaded and seen lines.
        CData& data = Data();
        if (RunSetupCommand(line))
            return;
        if (line == "meeting") {
            CModifyEvent* meeting = data.NewEvent(nullptr);
            meeting->m_name = "Meeting";
            meeting->m_trackId = Track()->m_id;
            // The first number comes back as ctx in the journal line of the change. The steps use
            // different ones, 20 for the meeting, 21 for the heats, 22 for the runs and 23 and 24
            // for the drivers, so that SetUp can wait for one commit.
            data.Commit(20, 0);
        } else if (line == "heats") {
            // The meeting must have come back from the server before this step, because EventNamed
            // gives null for an unknown name and its id is needed as the parent.
            for (const char* name : {kHeats[0], kHeats[1], kMergeHeat}) {
                CModifyEvent* heat = data.NewEvent(nullptr);
                heat->m_name = name;
                heat->m_trackId = Track()->m_id;
                heat->m_parentId = EventNamed("Meeting")->m_id;
            }
            data.Commit(21, 0);
        } else if (line == "runs") {
            for (const char* name : kHeats) {
                // The new run starts from the data's default run. That one is counted in the
                // package too, which is why two runs give a RunCount of 3.
                CModifyRun* run = data.NewRun(data.GetDefaultRun());
                run->m_name = std::string("Run of ") + name;
                run->m_eventId = EventNamed(name)->m_id;
                run->m_type = CBaseRun::kTypeRace;
                run->m_flags |= CBaseRun::kFlagHasResults;
            }
            data.Commit(22, 0);
        } else if (line == "drivers") {
            // There is one commit per run: 23 for Heat B, 24 for Heat A. Waiting for 24 therefore
            // means waiting for the second.
            int context = 23;
            for (const char* name : kHeats) {
                CRun* run = dynamic_cast<CRun*>(RunNamed(std::string("Run of ") + name));
                // Attached before the commit, so that the change of this run's competitors is
                // observed when it comes back.
                run->AddObserver(&m_competitors);
                for (int k = 1; k <= 3; ++k) {
                    CModifyCompetitor* c = run->NewCompetitor();
                    c->m_number = std::to_string(k);
                    c->m_firstName = name;
                    c->m_lastName = "driver " + std::to_string(k);
                    c->m_name = std::string(name) + " driver " + std::to_string(k);
                    // Both runs use the same three transponder numbers, kFirstTransponder plus 1
                    // to 3.
                    c->m_transponders = {test::kFirstTransponder + static_cast<uint32_t>(k)};
                }
                run->Commit(context++, 0);
            }
        } else if (line == "merge") {
            // As the merge wizard makes one: the laps of both runs, calculated by the server.
            CMergeDefinition definition;
            definition.SetComm(m_comm.get());
            // kNoId starts a new merge in the event instead of opening an existing one.
            definition.Load(CMergeDefinition::kNoId, EventNamed(kMergeHeat)->m_id);
            definition.SetName(kMergeName);
            definition.SetType(CMergeDefinition::kTypeLaps);
            // Heat B is added before Heat A, and the package must list the merge's members in this
            // order, not by name.
            for (const char* name : kHeats)
                definition.AddItem(RunNamed(std::string("Run of ") + name)->m_id);
            // A failed assertion leaves Run at once, so no done line is noted and the waiting test
            // stops at its time limit.
            ASSERT_TRUE(definition.Commit(1, 0));
        } else if (line.rfind("package ", 0) == 0) {
            // A second package command replaces the package of the first, so build and mark work
            // on the latest one.
            m_package = std::make_unique<CUploadPackage>();
            m_package->Init(this, m_comm.get(), nullptr);
            // The selection takes the runs of the child events. Heat A has a run of its own but no
            // children, so selecting it gives an empty package.
            m_package->SelectEvent(EventNamed(line.substr(8))->m_id, true);
            m_package->SetAccount("organiser", "account-password");
            m_package->Start(this);
            return;
        } else if (line == "build") {
            ASSERT_TRUE(m_package->Build(m_cipher->m_cipher));
            // The stream is a temporary and closes at the end of the statement, so the file is
            // complete when done build is noted.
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
    // The automatic upload's lines, as the kernel's log would get them.
    void WriteLog(const std::string& label, const std::string& text, uint8_t priority, uint32_t userField) override
    {
        // Lines of the automatic upload are noted with their priority in front, for example log
        // 100 Start auto upload; then they take the usual way like the others.
        if (label == "autoupload")
            test::Note("log " + std::to_string(priority) + " " + text);
        RaceSetupModule::WriteLog(label, text, priority, userField);
    }
    // The run must have arrived already: the pointer is used unchecked here and in IsRunUploaded.
    uint32_t RunIdOf(const std::string& name) { return RunNamed(name)->m_id; }
    bool IsRunUploaded(const std::string& name) { return RunNamed(name)->m_uploaded; }
    int NotificationCount(const std::string& text)
    {
        int count = 0;
        // GetNextNotification takes no argument, so the data itself keeps the place of the walk;
        // do not start another walk over the notifications inside this loop.
        for (CBaseNotification* n = Data().GetFirstNotification(); n != nullptr; n = Data().GetNextNotification())
            count += n->m_text == text ? 1 : 0;
        return count;
    }
    CRMComm* Comm() { return m_comm.get(); }
    uint32_t EventId(const std::string& name) { return EventNamed(name)->m_id; }
    bool AreRunsUploaded()
    {
        // Looks at the two runs only; the merge has no part in the answer.
        for (const char* name : kHeats)
            if (!RunNamed(std::string("Run of ") + name)->m_uploaded)
                return false;
        return true;
    }
    bool IsMergeCalculated()
    {
        // The merge may not have come back yet when this is polled, so null counts as not
        // calculated.
        const CBaseMerge* merge = MergeNamed(kMergeName);
        return merge != nullptr && (merge->m_flags & CMergeDefinition::kFlagCalculated) != 0;
    }

private:
    CBaseMerge* MergeNamed(const std::string& name)
    {
        // Gives the first merge of that name, or null if there is none.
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
        // The sort type depends on the kind of run: 0 for a race, as both runs here are, 1
        // otherwise.
        parameters.SetUInt("SortType", run.m_type == CBaseRun::kTypeRace ? 0 : 1);
        CTTView* view = m_comm->GetView("lgView_Results", true, parameters, 0);
        // The view keeps working with the observer after this method returns. Holding it by
        // pointer in m_seen keeps its address when the vector grows.
        m_seen.push_back(std::make_unique<CSeenView>(run.m_name));
        m_seen.back()->AttachView(view);
    }

    void FollowMergeResults()
    {
        // A merge is asked for with its id alone, without a sort type, and noted under the merge's
        // name. The merge must exist by now.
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
        // Sorting by position puts the rows in the order of the package's results, which SeenLine
        // walks without sorting.
        void OnViewOpened(CTTView& view) override { view.SetSortColumn("lgHeader_Pos", true); }
        void OnViewUpdate(int, CTTView& view) override
        {
            // A view that is still waiting or has no rows notes nothing. Later updates note the
            // whole view again, so the newest line of a run is the one that counts.
            if (view.IsWaiting() || view.GetRowCount() == 0)
                return;
            std::string line = "seen " + m_run + ":";
            // Goes row by row and column by column and skips cells that are null. SeenLine must
            // build the same text from the package, blanks and equals signs included.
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
            // These two types are what the package writes under code 5, the code SeenLine picks.
            // The class position is a text in the view but a number in the package, so it would
            // appear on one side only.
            return (column.GetType() == kCellString || column.GetType() == kCellRunningTime) &&
                   column.GetKey() != "lgHeader_PosInClass";
        }
        std::string m_run;
    };

    // The callbacks become journal lines, so a test can wait for loaded or failed like for a data
    // change.
    void OnBuildStart(int count) override { test::Note("start " + std::to_string(count)); }
    void OnBuildProgress(int started) override { test::Note("progress " + std::to_string(started)); }
    void OnBuildText(const std::string& text) override { test::Note("text " + text); }
    void OnResultsLoaded() override { test::Note("loaded"); }
    void OnBuildFailed(const std::string& error) override { test::Note("failed " + error); }

    std::unique_ptr<CUploadPackage> m_package;
    std::vector<std::unique_ptr<CSeenView>> m_seen;
};

// The console makes its module through a plain function without arguments. This pointer lets SetUp
// hand over the path and the cipher afterwards and lets the tests question the module of the
// latest console.
UploadModule* g_module = nullptr;
CBaseModule* MakeUploadModule()
{
    g_module = new UploadModule();
    return g_module;
}

// Another console of the event: what it reads of the runs' uploaded marks.
class MarksReader : public test::RaceSetupModule {
public:
    bool IsRunUploaded(const std::string& name)
    {
        // Polled while the data is still arriving, so a run that is not there yet reads as not
        // uploaded.
        const CBaseRun* run = RunNamed(name);
        return run != nullptr && run->m_uploaded;
    }

private:
    void Run(const std::string& line) override
    {
        if (!RunSetupCommand(line))
            test::Note("done " + line);
    }
};

MarksReader* g_reader = nullptr;
CBaseModule* MakeMarksReader()
{
    g_reader = new MarksReader();
    return g_reader;
}

// The package text back to its tables, through the tools the service side would use.
Json::Value UnpackTables(const test::TempFolder& folder, const std::string& package, const SRunCipher& run)
{
    // A failing tool gives a null value, which callers check with isNull before they look into the
    // tables.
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
        // The exit status is that of test -s, the last command in the line, so this is reached
        // when the tables file is absent or empty; gunzip's own status is not looked at.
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
    // newCharReader hands over ownership of the reader, hence the unique_ptr.
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    EXPECT_TRUE(reader->parse(output.data(), output.data() + output.size(), &tree, &errors)) << errors;
    return tree;
}

// Finds a cell by its column's name, so a test does not depend on column order. A column is a pair
// of kind code and name, a row a list of cells in column order. A cell may itself be a table,
// which is why calls nest. An unknown column fails the test and gives null.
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
    // Must match the line of CSeenView character for character. Code 5 covers texts and running
    // times; a cell that is no string is skipped, as the view skips its null cells.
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
        // The wizard's tests need widgets: one QApplication for the whole program.
        test::QtTestApp();
        test::OnlineTestApp();
        // The program runs on its own temporary folders, and the wait below goes on until its port
        // really takes a connection, since the console links only once.
        ASSERT_EQ(test::StartServerListening(m_environment, m_server, "server", {}, kServerComputer),
                  test::ServerStart::kListening)
            << m_server->Err();
        ASSERT_TRUE(test::WaitUntil([&] { return test::CanConnect(m_environment.kernelPort); }, test::kProgramWait))
            << m_server->Err();
        m_console = std::make_unique<test::SClientConsole>(kUploadModule, &MakeUploadModule, 1);
        // Set before the connection opens and thus before a command can reach the module.
        g_module->m_packagePath = m_folder.File("package.txt");
        g_module->m_cipher = &m_cipher;
        m_console->kernel.Kernel().OpenConnection(test::Loopback(), m_environment.kernelPort);
        // The line of the still empty data: track 0 without a name. It shows that the link stands
        // and that commits can begin.
        ASSERT_TRUE(PumpUntil("track 0 - ctx 0 0")) << JournalText();
        // Pairs of a command and the journal line that ends it. The order matters: the heats need
        // the meeting, the runs the heats, the drivers the runs and the merge both runs.
        const std::pair<const char*, const char*> steps[] = {
            {"track", "track 1 Sim ctx 0 0"},     {"meeting", "event 1 Meeting ctx 20 0"},
            {"heats", "event 1 Heat A ctx 21 0"}, {"runs", "run 1 Run of Heat A active 0 ctx 22 0"},
            {"drivers", "competitors 1 ctx 24"},  {"merge", "done merge"},
        };
        for (const auto& [command, change] : steps) {
            m_console->Command(command);
            ASSERT_TRUE(PumpUntil(change)) << command << "\n" << JournalText();
        }
        // The done line of the merge says only that the command ran. The server calculates
        // afterwards, so its flag is waited for separately.
        ASSERT_TRUE(
            m_console->kernel.Host().RunUntil([&] { return g_module->IsMergeCalculated(); }, test::kProgramWait))
            << "the server did not calculate the merge";
    }
    void TearDown() override
    {
        // A test may have halted the server with SIGSTOP. It must run again to take part in its
        // own ending. The pointer is empty if the start failed.
        if (m_server)
            m_server->Signal(SIGCONT);
        m_console.reset();
        // Cleared after the console is gone, so that lines it writes while closing do not satisfy
        // a wait in the next test.
        test::TheJournal().Clear();
    }

    // Runs the console's module and Qt's queued calls until the journal has the line.
    bool PumpUntil(const std::string& line, std::chrono::milliseconds timeout = test::kProgramWait)
    {
        return m_console->kernel.Host().RunUntil(
            [&] {
                // RunUntil serves the kernel but not Qt, so the condition also handles Qt's
                // events, for up to 5 ms at a time, before it looks at the journal.
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                return Journaled(line);
            },
            timeout);
    }

    test::ServerEnvironment m_environment;
    std::unique_ptr<test::ChildProgram> m_server;
    test::TempFolder m_folder{"upload"};
    // The module holds a pointer to this cipher. The console is declared after it and so is
    // destroyed before it.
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
        // Keeps the last match, because a view notes a line at each update and the early ones may
        // lack competitors.
        for (const std::string& entry : test::TheJournal().Entries())
            if (entry.rfind("seen " + run + ":", 0) == 0)
                last = entry;
        return last;
    };
    console.Command("views");
    // Waits for the third driver in both runs, since a view may first show one or two; for the
    // merge a first line is enough.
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
    // Start 3 stands for two runs and one merge, and progress counts the loads begun. The check is
    // for presence, not for order.
    for (const char* line :
         {"start 3", "progress 1", "progress 2", "progress 3", "text Loading Results of Run of Heat A",
          "text Loading Results of Run of Heat B", "text Loading Results of Overall", "text Results Loaded"})
        EXPECT_TRUE(Journaled(line)) << line;
    console.Command("build");
    ASSERT_TRUE(pumpUntil("done build")) << JournalText();

    // The tables nest: member and package at the root, then track, meeting and heats, and below a
    // heat its runs and merges with their results. Each step down is one more Cell.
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
    // An empty inner table has no columns either, so the column count shows that nothing was
    // written for it.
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
        // Compares the text cells in position order with what the server's view showed last.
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

    // The done line is noted as soon as the command returns, so the test waits for the change of
    // both runs before it reads the marks.
    console.Command("mark");
    EXPECT_TRUE(pumpUntil("run 2 Run of Heat A active 0 ctx 0 0")) << JournalText();
    EXPECT_TRUE(pumpUntil("run 2 Run of Heat B active 0 ctx 0 0")) << JournalText();
    EXPECT_TRUE(g_module->AreRunsUploaded()) << "as the server stored them and sent them back";
}

TEST(UploadId, Is128RandomBitsInUpperCaseHexadecimal)
{
    std::set<std::string> ids;
    for (int i = 0; i < 100; ++i) {
        // The id comes in an Expected, which must be checked for success before it is read.
        const Expected<std::string> id = MakeUploadId();
        ASSERT_TRUE(id);
        // 128 bits at 4 bits a digit make 32 digits; leading zeros must be kept for this to hold.
        ASSERT_EQ(id->size(), 32u);
        EXPECT_EQ(id->find_first_not_of("0123456789ABCDEF"), std::string::npos) << *id;
        ids.insert(*id);
    }
    // The set drops repeats, so 100 entries mean that no id came twice.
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
    // An empty package still encodes and unpacks; its track table simply has no rows.
    EXPECT_EQ(Cell(Cell(root, 0, "TablePackage"), 0, "TableTrack")["rows"].size(), 0u);

    // The loaded and progress lines of the first package would otherwise answer the checks below.
    test::TheJournal().Clear();
    // A halted process keeps its connection open but sends nothing, so the load runs into its own
    // time limit and not into a lost link. TearDown lets the server go on.
    ASSERT_TRUE(m_server->Signal(SIGSTOP));
    m_console->Command("package Meeting");
    // Heat A is loaded first although Heat B was made first, so it is the one named.
    ASSERT_TRUE(PumpUntil("failed The results of Run of Heat A did not arrive within 30 seconds.",
                          CUploadPackage::kLoadWaitMs * 1ms + test::kProgramWait))
        << JournalText();
    EXPECT_TRUE(Journaled("progress 1"));
    EXPECT_FALSE(Journaled("progress 2")) << "the loading stops at the run that did not answer";
    EXPECT_FALSE(Journaled("loaded"));
}

TEST(UploadBusyIndicator, FramesFillThenEmptyAndWrapAfterFourteen)
{
    // Frames 0 to 5 move the arrow right over six places, 6 turns, 7 to 12 move back, and 13 turns
    // again. That makes 14 frames, so frame 14 looks like frame 0.
    const std::pair<int, const char*> cases[] = {
        {0, "[>     ]"}, {3, "[===>  ]"},  {5, "[=====>]"},  {6, "[=====|]"},
        {7, "[=====<]"}, {12, "[<     ]"}, {13, "[|     ]"}, {14, "[>     ]"},
    };
    for (const auto& [frame, text] : cases)
        EXPECT_EQ(BusyFrame(frame), text) << frame;
}

// The form's field as a browser posts it: "+" and %XX decoded.
std::string FormField(const std::string& body, const std::string& name)
{
    const std::string key = name + "=";
    // The name must stand at the start of the body or right after an ampersand, so a longer name
    // with the same ending is not taken for it.
    size_t at = body.compare(0, key.size(), key) == 0 ? 0 : body.find("&" + key);
    if (at == std::string::npos)
        return {};
    // Skips the name and its equals sign, and the ampersand too if the field is not the first. In
    // a=1&uploadData=x%2By the ampersand is at 3 and the name with its sign has 11 characters, so
    // the value starts at 15 and decodes to x+y.
    at += at == 0 && body.compare(0, key.size(), key) == 0 ? key.size() : key.size() + 1;
    // For the last field find gives npos, and min turns that into the end of the body.
    const size_t end = std::min(body.find('&', at), body.size());
    std::string value;
    for (size_t i = at; i < end; ++i) {
        if (body[i] == '+') {
            value += ' ';
        } else if (body[i] == '%' && i + 2 < end) {
            // Escapes matter here because the package alphabet may hold plus, percent and
            // ampersand themselves. A percent sign without two more characters in the field is
            // kept as it stands.
            value += static_cast<char>(std::stoi(body.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            value += body[i];
        }
    }
    return value;
}

std::string HtmlUnescape(std::string text)
{
    // The ampersand comes last. Undone first, it would turn &amp;lt; into &lt; and then into <,
    // although the text meant the four characters &lt;.
    for (const auto& [entity, c] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}})
        for (size_t at; (at = text.find(entity)) != std::string::npos;)
            text.replace(at, std::string(entity).size(), c);
    return text;
}

constexpr const char* kUploadPath = "/servlet/v2/upload";
constexpr const char* kProgressPath = "/upload/uploadProgress2.jsp";
constexpr const char* kEventUrl = "https://results.example/events/4711";
// Written into the service settings and searched for in the outputs at the end of each wizard
// test.
constexpr const char* kApiKey = "api-5c1d0e7f";

// The wizard on the meeting of the real server, against the Python HTTPS service: the account in
// the event data, the package key and alphabet in the installation's settings.
class UploadWizardFixture : public MeetingFixture {
protected:
    static void SetUpTestSuite()
    {
        test::QtTestApp();
        // One service serves the whole suite. What belongs to a single test is kept apart by
        // ClearScript in SetUp and by Mark, which notes where its requests begin.
        s_service = std::make_unique<test::OnlineTestService>();
    }
    static void TearDownTestSuite() { s_service.reset(); }

    void SetUp() override
    {
        MeetingFixture::SetUp();
        // A fatal failure leaves only the base's SetUp, not this one. Without the check the code
        // would go on with no linked console.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(s_service->Ready());
        ASSERT_TRUE(s_service->ClearScript());
        // The console's and the setup page's tables hold the account labels' texts.
        for (const LanguageTable& table : {ControlsLanguageTable(), WidgetsLanguageTable(), OnlineLanguageTable(),
                                           ConsoleLanguageTable(), SetupPageLanguageTable()})
            RegisterLanguageTable(table);
        m_languages.Init(s_service->Folder());
        m_theme.Build();
        // Written per test because the cipher is drawn per test; UnpackTables can open a package
        // only if the console packed it with the same key and alphabet.
        s_service->WriteSettings({"ServiceHost=results.example", "PackageKey=" + m_cipher.m_hexKey,
                                  "PackageAlphabet=" + m_cipher.m_alphabet, std::string("ApiKey=") + kApiKey,
                                  "LiveTimingBase=https://live.results.example/"});
        UseService(s_service->Base());
        // Records the text and answers OK at once, so no box waits for a click. The handler
        // captures this fixture, so TearDown must remove it.
        platform::SetMessageBoxHandler([this](const std::string& text, const std::string&, uint32_t) {
            m_boxes.push_back(text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The order counts. The wizard goes while its theme and console exist, and the secrets are
        // searched for before the base's TearDown clears the journal and ends the console.
        m_wizard.reset();
        platform::SetMessageBoxHandler(nullptr);
        m_theme.Destroy();
        ExpectNoSecretInTheOutputs();
        MeetingFixture::TearDown();
    }

    // What the server wrote (its day logs, its message trace, its output) and the console's log
    // lines hold no password, package key or API key.
    void ExpectNoSecretInTheOutputs()
    {
        // Takes the server's output streams and the journal; the day logs and the message trace
        // are added below.
        std::string outputs = m_server->Out() + m_server->Err() + JournalText();
        // With an error code a Log folder that cannot be opened gives no entries instead of an
        // exception.
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(m_environment.DataFolder() + "Log", ignored))
            outputs += test::ReadWholeFile(entry.path().string());
        const std::string trace = test::ReadWholeFile(m_environment.root + "/debug.log");
        // An empty trace would let the search below pass without having looked at a message.
        EXPECT_FALSE(trace.empty()) << "the server traces its messages";
        outputs += trace;
        m_secrets.insert(m_cipher.m_hexKey);
        m_secrets.insert(kApiKey);
        // On failure the message gives the length of the secret, not its text.
        for (const std::string& secret : m_secrets)
            EXPECT_EQ(outputs.find(secret), std::string::npos) << "a secret of " << secret.size() << " characters";
    }

    void UseService(const std::string& base)
    {
        // Points the console's requests at the test service, or at another address when a test
        // needs the service out of reach.
        AppProfile().WriteProfileString(CQueltoConnection::kProfileSection, "ServerName", base);
    }

    // The upload option and the account, as a console stored them in clear before.
    void SetAccount(int option, const std::string& user, const std::string& password)
    {
        // An empty password must stay out of the set: an empty string is found in any text, and
        // the search for secrets would then fail each time.
        if (!password.empty())
            m_secrets.insert(password);
        CRMComm* comm = g_module->Comm();
        // The option is a number: 0 for no uploads, 1 for live timing alone, 2 for both, 3 for
        // results alone.
        comm->SetInt64Parameter("upload_setting", option);
        comm->SetParameter("QueltoU", user);
        comm->SetParameter("QueltoP", password);
        // The parameters belong to the server's data, so the method returns once both read as set.
        // A test that went on earlier could open a dialog on the former account.
        ASSERT_TRUE(Pump([&] {
            return comm->GetParameter("QueltoP") == password && comm->GetInt64Parameter("upload_setting") == option;
        }));
    }

    bool Pump(const std::function<bool()>& condition, std::chrono::milliseconds timeout = test::kProgramWait)
    {
        // Like PumpUntil but for a free condition, which is evaluated again and again and so
        // should be quick and without side effects.
        return m_console->kernel.Host().RunUntil(
            [&] {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                return condition();
            },
            timeout);
    }

    CUploadDialog& OpenWizard()
    {
        // Replaces the wizard of an earlier call, so a reference from that call must not be used
        // any more. Event and page parameter are set before Create builds the dialog.
        m_wizard = std::make_unique<CUploadDialog>(g_module, g_module->Comm(), nullptr);
        m_wizard->SetEvent(g_module->EventId("Meeting"));
        m_wizard->SetPageParam(0);
        m_wizard->Create();
        m_wizard->resize(640, 480);
        m_wizard->show();
        return *m_wizard;
    }

    template <typename Page>
    Page& PageAt(int index)
    {
        // The index counts the wizard's pages: 0 login, 1 runs, 2 prepare, 3 offline folder, 4
        // save, 5 uploading, 6 finished. Page must be the type at that index, for the cast gives
        // null for another one.
        return *dynamic_cast<Page*>(m_wizard->findChildren<CZTLWizardPageCallback*>()[index]);
    }
    bool WaitPage(int index, std::chrono::milliseconds timeout = test::kProgramWait)
    {
        return Pump([&] { return m_wizard->GetCurrentIndex() == index; }, timeout);
    }
    // Next once the page allows it (the frame polls its page every 100 ms).
    bool PressNext()
    {
        // A click on a disabled button does nothing, hence the wait. True means that Next was
        // clicked, not that the page let go: with no runs selected the wizard stays where it is,
        // so callers check the page as well.
        auto* next = m_wizard->GetDlgItem<QPushButton>(CZTLWizardDialog::ID_NEXT);
        if (!Pump([&] { return next->isEnabled(); }))
            return false;
        next->click();
        return true;
    }
    std::string Text(int index, int id)
    {
        return m_wizard->findChildren<CZTLWizardPageCallback*>()[index]->GetDlgItem<QLabel>(id)->text().toStdString();
    }

    // Login, runs (all of the meeting), loading; true when the wizard stands on the page.
    bool RunUpTo(int page, std::chrono::milliseconds timeout)
    {
        // Starts from a freshly opened wizard at the login. The time limit applies to the last
        // step, which includes loading; the pages between the runs and the target pass on their
        // own.
        if (!PressNext() || !WaitPage(1))
            return false;
        return PressNext() && WaitPage(page, timeout);
    }

    // Two load waits and the usual limit on top; the unit literal turns the plain number of
    // milliseconds into a duration.
    static std::chrono::milliseconds LoadTime() { return 2 * CUploadPackage::kLoadWaitMs * 1ms + test::kProgramWait; }

    static std::unique_ptr<test::OnlineTestService> s_service;
    CLanguages m_languages;
    // Makes the languages above the ones in use during the test. The guard is declared after the
    // object it refers to, so it is gone first; the theme and its guard follow the same order.
    test::LanguagesGuard m_languagesGuard{&m_languages};
    CUITheme m_theme;
    test::GlobalGuard<CUITheme, g_pUITheme> m_themeGuard{&m_theme};
    std::unique_ptr<CUploadDialog> m_wizard;
    std::vector<std::string> m_boxes;
    // The operator's own key for sealed values.
    test::EnvironmentGuard m_config{"XDG_CONFIG_HOME", m_folder.File("operator")};
    std::set<std::string> m_secrets;
};

std::unique_ptr<test::OnlineTestService> UploadWizardFixture::s_service;

constexpr int kLoginPage = 0, kRunPage = 1, kFinishedPage = 6;

// Online: the account accepted, the package posted and followed until the service has the event;
// the runs are marked uploaded and the finished page links the event.
TEST_F(UploadWizardFixture, UploadsOnlineFollowsTheProgressAndLinksTheEvent)
{
    SetAccount(2, "organiser", "secret");
    ASSERT_TRUE(s_service->Reply(kUploadPath, 200, "text/plain", "[Upload]\nErrorCount=0\n"));
    // Two answers in a row, the first unfinished, so the wizard must ask at least twice; the
    // request count at the end checks this.
    ASSERT_TRUE(
        s_service->Then(kProgressPath, 200, "text/plain", "[Upload]\nProgress=40\nStatus=Processing\nFinished=0\n"));
    ASSERT_TRUE(
        s_service->Then(kProgressPath, 200, "text/plain",
                        std::string("[Upload]\nProgress=100\nStatus=Done\nFinished=1\nEventURL=") + kEventUrl + "\n"));
    // Taken before the wizard opens, so the requests read later are those of this wizard.
    const size_t mark = s_service->Mark();
    CUploadDialog& wizard = OpenWizard();
    ASSERT_TRUE(WaitPage(kLoginPage));
    EXPECT_NE(Text(kLoginPage, CUploadLoginPage::kText).find("organization name: organiser"), std::string::npos);
    test::SaveScreenshot(wizard, "upload_wizard_login");

    ASSERT_TRUE(PressNext());
    ASSERT_TRUE(WaitPage(kRunPage));
    // Every run and the merge of the meeting are ticked, as the package selected them.
    CRMTreeCtrl& tree = *PageAt<CUploadRunPage>(kRunPage).Tree();
    ASSERT_TRUE(Pump([&] { return tree.topLevelItemCount() > 0; }));
    // The tree lists events as well. The bits in the item data tell runs and merges from them,
    // which leaves two runs and one merge.
    int ticked = 0;
    for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it)
        if ((CRMTreeCtrl::GetItemData(*it) & (CRMComm::kRunBit | CRMComm::kMergeBit)) != 0 &&
            (*it)->checkState(0) == Qt::Checked)
            ++ticked;
    EXPECT_EQ(ticked, 3);
    test::SaveScreenshot(wizard, "upload_wizard_runs");

    // Deselect all refuses Next with the box; Select all ticks them again.
    PageAt<CUploadRunPage>(kRunPage).GetDlgItem<QPushButton>(CUploadRunPage::kDeselectAll)->click();
    EXPECT_TRUE(wizard.GetPackage().GetSelectedRuns().empty());
    // Next can be pressed although nothing is selected; the refusal is the box and the page that
    // does not change.
    ASSERT_TRUE(PressNext());
    EXPECT_EQ(m_boxes, std::vector<std::string>{"There are no runs selected to upload."});
    EXPECT_EQ(wizard.GetCurrentIndex(), kRunPage);
    PageAt<CUploadRunPage>(kRunPage).GetDlgItem<QPushButton>(CUploadRunPage::kSelectAll)->click();
    EXPECT_EQ(wizard.GetPackage().GetSelectedRuns().size(), 2u);
    EXPECT_EQ(wizard.GetPackage().GetSelectedMerges().size(), 1u);

    // Holds back the progress answer, so the uploading page stands still for the picture. Three
    // requests must have come in by then, the login, the package and the first progress request,
    // before Release lets the answer go.
    ASSERT_TRUE(s_service->Stall(kProgressPath, 1));
    ASSERT_TRUE(PressNext());
    ASSERT_TRUE(WaitPage(5, LoadTime())) << JournalText();
    ASSERT_TRUE(Pump([&] { return s_service->Requests().size() >= mark + 3; }));
    test::SaveScreenshot(wizard, "upload_wizard_uploading");
    ASSERT_TRUE(s_service->Release());
    ASSERT_TRUE(WaitPage(kFinishedPage));
    test::SaveScreenshot(wizard, "upload_wizard_finished");
    // The pages passed on their own, as they were left.
    test::SaveScreenshot(PageAt<CUploadPreparePage>(2), "upload_wizard_prepare_page");
    test::SaveScreenshot(PageAt<CUploadSavePage>(4), "upload_wizard_save_page");
    EXPECT_EQ(Text(2, CUploadPreparePage::kText), "Results Loaded");
    EXPECT_EQ(wizard.windowTitle().toStdString(), "Upload Wizard");
    EXPECT_EQ(Text(kFinishedPage, CUploadFinishedPage::kText),
              "The event is successfully uploaded to Veloridge.\n\nTo view this event you can use the following link.");
    EXPECT_NE(Text(kFinishedPage, CUploadFinishedPage::kLink).find(kEventUrl), std::string::npos);
    EXPECT_EQ(wizard.GetPackage().m_eventUrl, kEventUrl);

    // Login, the package under one upload id, then the progress requests with that id.
    std::string uploadId;
    std::string package;
    int progressRequests = 0;
    for (const test::SRecordedRequest& request : s_service->Since(mark)) {
        const std::string upload = std::string(kUploadPath) + "?UploadID=";
        if (request.m_path.rfind(upload, 0) == 0) {
            // The upload request comes before the progress requests, so the id is known when those
            // are compared with it.
            uploadId = request.m_path.substr(upload.size());
            package = FormField(request.m_body, "uploadData");
            EXPECT_NE(request.Header("Cookie").find("session=s3ss10n"), std::string::npos) << "the login's session";
        } else if (request.m_path == kProgressPath) {
            EXPECT_EQ(FormField(request.m_body, "UploadID"), uploadId);
            ++progressRequests;
        }
    }
    EXPECT_EQ(uploadId.size(), 32u);
    EXPECT_GE(progressRequests, 2);
    // FormField has undone the form encoding, so the file holds the package text itself and goes
    // through the same tools as a built one.
    std::ofstream(m_folder.File("posted.txt"), std::ios::binary) << package;
    const Json::Value root = UnpackTables(m_folder, m_folder.File("posted.txt"), m_cipher);
    ASSERT_FALSE(root.isNull());
    EXPECT_EQ(Cell(Cell(root, 0, "TableMember"), 0, "Loginname").asString(), "organiser");
    EXPECT_TRUE(Pump([&] { return g_module->AreRunsUploaded(); })) << "marked and sent back by the server";

    // A console that links later reads the marks from the server (one console of this process
    // at a time).
    m_wizard.reset();
    m_console.reset();
    // The new console links under the same module number but with the reading module. It has no
    // share in the earlier console's data, so the marks it shows can come only from the server.
    test::SClientConsole reader(kUploadModule, &MakeMarksReader, 1);
    reader.kernel.Kernel().OpenConnection(test::Loopback(), m_environment.kernelPort);
    EXPECT_TRUE(reader.kernel.Host().RunUntil(
        [&] { return g_reader->IsRunUploaded("Run of Heat A") && g_reader->IsRunUploaded("Run of Heat B"); },
        test::kProgramWait))
        << JournalText();
}

// Offline: the service cannot be reached, so the package goes into the upload form in the chosen
// folder, owner-only, as valid HTML whose package unpacks.
TEST_F(UploadWizardFixture, WithTheServiceDownWritesTheOfflineFormIntoTheChosenFolder)
{
    SetAccount(3, "organiser", "secret");
    // TLS to the plain server fails: no answer to the login.
    UseService("https://127.0.0.1:" + std::to_string(s_service->Port("http")));
    CUploadDialog& wizard = OpenWizard();
    // With no answer to the login the wizard goes on to the offline page, index 3, once the
    // results are loaded.
    ASSERT_TRUE(RunUpTo(3, LoadTime())) << JournalText();
    auto& offline = PageAt<CUploadOfflinePage>(3);
    EXPECT_TRUE(offline.GetDlgItem(CUploadOfflinePage::kBrowse)->isVisible());
    EXPECT_FALSE(wizard.GetDlgItem<QPushButton>(CZTLWizardDialog::ID_NEXT)->isEnabled()) << "no folder yet";
    const std::string folder = m_folder.File("stick");
    std::filesystem::create_directories(folder);
    // Entered with a slash at the end; the path shown and written must still have just one before
    // the file name.
    offline.GetDlgItem<QLineEdit>(CUploadOfflinePage::kFolder)->setText(QString::fromStdString(folder + "/"));
    test::SaveScreenshot(wizard, "upload_wizard_offline");
    ASSERT_TRUE(PressNext());
    ASSERT_TRUE(WaitPage(kFinishedPage));
    test::SaveScreenshot(wizard, "upload_wizard_file_finished");

    const std::string form = folder + "/QueltoAutoUpload.html";
    EXPECT_NE(Text(kFinishedPage, CUploadFinishedPage::kText).find(form), std::string::npos);
    struct stat facts {};
    ASSERT_EQ(::stat(form.c_str(), &facts), 0);
    // The mask keeps the permission bits and drops the file type from st_mode.
    EXPECT_EQ(facts.st_mode & 0777, 0600u) << "the form holds the account";
    std::string messages;
    EXPECT_EQ(test::RunXmllint("--html --noout '" + form + "'", messages), 0) << messages;
    const std::string html = test::ReadWholeFile(form);
    // Fixed pieces of the form: the head with the service's name, the frame that shows the
    // progress, the form's target, the submit on opening and the closing tags.
    for (const char* piece :
         {"<HTML>\r\n<HEAD>\r\n<TITLE>Upload Results to results.example</TITLE>",
          "<IFRAME frameborder=0 src='https://results.example/upload/uploadProgress.jsp' width=100% height=200>",
          "<FORM name=uploadForm action='https://results.example/servlet/upload' method=POST>",
          "onload=\"document.forms.item('uploadForm').submit();\"", "</TEXTAREA>\r\n</FORM>\r\n</BODY>\r\n</HTML>"})
        EXPECT_NE(html.find(piece), std::string::npos) << piece;
    const std::string open = "<TEXTAREA name=uploadData style='visibility: hidden;'>";
    const size_t begin = html.find(open);
    ASSERT_NE(begin, std::string::npos);
    const size_t end = html.find("</TEXTAREA>", begin);
    // Cuts out what stands between the two tags. The package may hold angle brackets and
    // ampersands, which are escaped in the page and must be restored before unpacking.
    std::ofstream(m_folder.File("offline.txt"), std::ios::binary)
        << HtmlUnescape(html.substr(begin + open.size(), end - begin - open.size()));
    const Json::Value root = UnpackTables(m_folder, m_folder.File("offline.txt"), m_cipher);
    ASSERT_FALSE(root.isNull());
    EXPECT_EQ(Cell(Cell(root, 0, "TableMember"), 0, "Loginname").asString(), "organiser");
    EXPECT_FALSE(g_module->AreRunsUploaded()) << "nothing reached the service yet";
}

// A refusal by the service ends the upload as failed, with its errors listed (or no list).
TEST_F(UploadWizardFixture, ARefusalEndsFailedWithTheServicesErrors)
{
    SetAccount(2, "organiser", "secret");
    // The first case fails with two listed errors. The second reports no errors on upload and
    // fails through the status of the progress answer alone, so there is nothing to list and the
    // page makes no list.
    const struct {
        const char* reply;
        std::vector<std::pair<std::string, std::string>> errors;
    } cases[] = {
        {"[Upload]\nErrorCount=2\nError_0=Run of Heat A has no finish\nHint_0=Stop the run before uploading\n"
         "Error_1=Unknown class\nHint_1=Give every competitor a class\n",
         {{"Run of Heat A has no finish", "Stop the run before uploading"},
          {"Unknown class", "Give every competitor a class"}}},
        {"[Upload]\nErrorCount=0\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // Clears the answers of the case before, so that each pass sees its own.
        ASSERT_TRUE(s_service->ClearScript());
        ASSERT_TRUE(s_service->Reply(kUploadPath, 200, "text/plain", c.reply));
        ASSERT_TRUE(
            s_service->Reply(kProgressPath, 200, "text/plain", "[Upload]\nProgress=100\nStatus=FAIL\nFinished=1\n"));
        CUploadDialog& wizard = OpenWizard();
        ASSERT_TRUE(RunUpTo(kFinishedPage, LoadTime())) << JournalText();
        test::SaveScreenshot(wizard, c.errors.empty() ? "upload_wizard_failed" : "upload_wizard_failed_errors");
        auto& finished = PageAt<CUploadFinishedPage>(kFinishedPage);
        EXPECT_EQ(finished.GetTitle(), "Upload Failed");
        // Position 0 means that the text begins with this sentence; more may follow.
        EXPECT_EQ(Text(kFinishedPage, CUploadFinishedPage::kText).find("Upload to Veloridge was not successful."), 0u);
        EXPECT_EQ(wizard.GetPackage().GetErrors(), c.errors);
        EXPECT_EQ(finished.ErrorList() != nullptr, !c.errors.empty());
        if (finished.ErrorList() != nullptr) {
            EXPECT_EQ(finished.ErrorList()->count(), static_cast<int>(c.errors.size()));
        }
        EXPECT_FALSE(g_module->AreRunsUploaded());
    }
}

// Without result uploads in the option the login page says so and Next stays disabled.
TEST_F(UploadWizardFixture, AnOptionWithoutResultUploadsKeepsTheWizardAtTheLogin)
{
    SetAccount(1, "organiser", "secret");
    CUploadDialog& wizard = OpenWizard();
    ASSERT_TRUE(WaitPage(kLoginPage));
    // Called directly, so the check does not depend on the frame's next poll, up to 100 ms away.
    wizard.UpdateButtons();
    EXPECT_FALSE(wizard.GetDlgItem<QPushButton>(CZTLWizardDialog::ID_NEXT)->isEnabled());
    EXPECT_EQ(Text(kLoginPage, CUploadLoginPage::kText),
              "Upload is disabled. To change settings click the Account Settings button.");
    test::SaveScreenshot(wizard, "upload_wizard_disabled");
}

// The account settings on the real server against the test service.
class AccountSettingsFixture : public UploadWizardFixture {
protected:
    using D = CUploadSettingsDialog;

    D& OpenSettings()
    {
        // Makes a new dialog on the stored values. The former one is destroyed, so references to
        // it end here.
        m_settings = std::make_unique<D>(g_module->Comm());
        m_settings->Create();
        m_settings->show();
        return *m_settings;
    }
    void Type(int id, const std::string& text)
    {
        // Whatever is typed, the user name included, joins the texts that must not appear in logs
        // or traces.
        m_secrets.insert(text);
        m_settings->GetDlgItem<QLineEdit>(id)->setText(QString::fromStdString(text));
    }
    // Reads Qt's text property, so one helper serves labels and edit fields alike.
    std::string Shown(int id) { return m_settings->GetDlgItem<QWidget>(id)->property("text").toString().toStdString(); }
    bool Enabled(int id) { return m_settings->GetDlgItem<QWidget>(id)->isEnabled(); }
    // OK, then until the dialog closed (true) or shows why not.
    bool PressOk()
    {
        // While the service is asked, the status reads as checking, and another text ends the
        // wait. If the time runs out the dialog is still visible, so the answer is false as well.
        m_settings->GetDlgItem<QPushButton>(IDOK)->click();
        Pump([&] { return !m_settings->isVisible() || Shown(D::kStatus) != "Checking account..."; });
        return !m_settings->isVisible();
    }
    std::string Stored(const char* name) { return g_module->Comm()->GetParameter(name); }
    int64_t StoredOption() { return g_module->Comm()->GetInt64Parameter("upload_setting"); }
    bool StoredAre(const std::string& name, int64_t option)
    {
        // Waits, because the values are compared as the connection returns them after the change.
        return Pump([&] { return Stored("veloridge_upload_name") == name && StoredOption() == option; });
    }
    void TearDown() override
    {
        // The dialog holds the console's connection, so it must go before the base takes the
        // console down.
        m_settings.reset();
        UploadWizardFixture::TearDown();
    }
    std::unique_ptr<D> m_settings;
};

// Result uploads are stored only for an account the service accepts; live timing alone or no
// uploads are stored at once; the option is the radio buttons' order, not their ids.
TEST_F(AccountSettingsFixture, AnOptionWithResultUploadsIsStoredOnlyForAnAcceptedAccount)
{
    SetAccount(0, "", "");
    // Set to 1 so that both outcomes can be seen: the refused OK must leave it at 1, and the
    // accepted one writes 0 for the cleared box.
    AppProfile().WriteProfileInt("General", "AutomaticUpload", 1);
    D& dialog = OpenSettings();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Account Settings");
    EXPECT_FALSE(Enabled(D::kUserName)) << "no uploads: no account";
    EXPECT_FALSE(dialog.GetDlgItem<QWidget>(D::kCheckUploadedRuns)->isVisible());
    const std::string host = g_module->Comm()->GetData()->GetServerHostName();
    ASSERT_FALSE(host.empty());
    EXPECT_NE(Shown(D::kLiveLink).find("https://live.results.example/" + host), std::string::npos);
    test::SaveScreenshot(dialog, "upload_settings");

    dialog.GetDlgItem<QRadioButton>(D::kOnlyEventsRadio)->click();
    EXPECT_TRUE(Enabled(D::kPassword));
    Type(D::kUserName, "organiser");
    Type(D::kPassword, "wrong");
    dialog.GetDlgItem<QCheckBox>(D::kAutomaticUpload)->setChecked(false);
    EXPECT_FALSE(PressOk());
    EXPECT_EQ(Shown(D::kStatus), "Invalid username or password specified.");
    EXPECT_TRUE(Enabled(D::kPassword)) << "open for another try";
    test::SaveScreenshot(dialog, "upload_settings_refused");
    // A refused account must leave the name, the option and the profile as they were.
    EXPECT_EQ(Stored("QueltoU"), "");
    EXPECT_EQ(StoredOption(), 0);
    EXPECT_EQ(AppProfile().GetProfileInt("General", "AutomaticUpload", 1), 1);

    // Only the password is typed again; the user name is still in the open dialog.
    Type(D::kPassword, "secret");
    ASSERT_TRUE(PressOk());
    // The dialog is closed but still held by m_settings, so its result can be read.
    EXPECT_EQ(dialog.result(), IDOK);
    // The published name stays empty here because this option has no live timing.
    ASSERT_TRUE(StoredAre("", 3));
    EXPECT_EQ(Stored("QueltoU"), "organiser");
    const std::string sealed = Stored("QueltoP");
    EXPECT_TRUE(platform::IsProtectedUserSecret(sealed));
    EXPECT_EQ(sealed.find("secret"), std::string::npos);
    EXPECT_EQ(AppProfile().GetProfileInt("Upload", "UploadSetting", -1), 3);
    EXPECT_EQ(AppProfile().GetProfileInt("General", "AutomaticUpload", 1), 0);

    // The name depends on the option: with results and live timing it is the account, with live
    // timing alone the server's host name, and without uploads nothing.
    const struct {
        int radio;
        int64_t option;
        std::string name;
    } cases[] = {
        {D::kBothRadio, 2, "organiser"},
        {D::kOnlyLiveRadio, 1, host},
        {D::kDisableRadio, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        OpenSettings();
        EXPECT_EQ(Shown(D::kPassword), "secret") << "the sealed password opens for its own user";
        m_settings->GetDlgItem<QRadioButton>(c.radio)->click();
        EXPECT_EQ(m_settings->GetOption(), c.option);
        ASSERT_TRUE(PressOk());
        EXPECT_TRUE(StoredAre(c.name, c.option));
        // Compared after opening: what counts is that the password survives the options that need
        // no account, not the form of the sealed text.
        EXPECT_EQ(platform::UnprotectUserSecret(Stored("QueltoP")), "secret");
    }

    // The live link opens the live-timing page of the name the event publishes under now.
    test::EnvironmentGuard path("PATH", s_service->RecordingOpener());
    // The name is changed behind the dialog's back, as another console could do, and must have
    // arrived before the settings open.
    g_module->Comm()->SetParameter("veloridge_upload_name", "Club Cup");
    ASSERT_TRUE(StoredAre("Club Cup", 0));
    OpenSettings();
    Q_EMIT m_settings->GetDlgItem<QLabel>(D::kLiveLink)->linkActivated(QStringLiteral("live"));
    EXPECT_TRUE(Pump([&] { return !s_service->Opened().empty(); }));
    EXPECT_EQ(s_service->Opened(), "https://live.results.example/Club Cup\n");
}

// A password stored in clear by an older console is sealed once the service accepted it; the
// server's settings file never holds it in clear; under another user's key it reads as empty,
// that console asks for it once, and it is then sealed under that key.
TEST_F(AccountSettingsFixture, ThePasswordIsSealedAtTheServerAndAnotherUsersConsoleAsksForItOnce)
{
    SetAccount(3, "organiser", "secret");
    CUploadDialog& wizard = OpenWizard();
    ASSERT_TRUE(WaitPage(kLoginPage));
    ASSERT_TRUE(PressNext());
    ASSERT_TRUE(WaitPage(kRunPage)) << "the account was accepted";
    ASSERT_TRUE(Pump([&] { return platform::IsProtectedUserSecret(Stored("QueltoP")); }));
    EXPECT_EQ(ReadAccountPassword(*g_module->Comm()), "secret");
    wizard.OnCancel();
    // Kept as the sealed text, so later checks can tell whether the stored value was touched even
    // when it cannot be opened.
    const std::string mine = Stored("QueltoP");

    {
        // Moving the configuration folder gives another key. The guard ends with this block, so
        // the line after it reads under the first user's key again.
        test::EnvironmentGuard other("XDG_CONFIG_HOME", m_folder.File("someone else"));
        EXPECT_TRUE(ReadAccountPassword(*g_module->Comm()).empty());
        // This call destroys the first wizard, so the earlier reference is no longer valid.
        CUploadDialog& theirs = OpenWizard();
        ASSERT_TRUE(WaitPage(kLoginPage));
        ASSERT_TRUE(PressNext());
        // The stored password cannot be opened under this key and reads as empty, which the login
        // page reports as an invalid password.
        ASSERT_TRUE(Pump([&] { return Text(kLoginPage, CUploadLoginPage::kText) == "Invalid Password specified"; }));
        EXPECT_EQ(theirs.GetCurrentIndex(), kLoginPage);
        EXPECT_EQ(Stored("QueltoP"), mine) << "a refused login leaves the stored password";
        theirs.OnCancel();

        OpenSettings();
        EXPECT_EQ(Shown(D::kUserName), "organiser");
        EXPECT_EQ(Shown(D::kPassword), "");
        test::SaveScreenshot(*m_settings, "upload_settings_other_user");
        // Live timing alone stores no account check: the password it could not read stays.
        m_settings->GetDlgItem<QRadioButton>(D::kOnlyLiveRadio)->click();
        ASSERT_TRUE(PressOk());
        ASSERT_TRUE(Pump([&] { return StoredOption() == 1; }));
        EXPECT_EQ(Stored("QueltoP"), mine);

        OpenSettings();
        m_settings->GetDlgItem<QRadioButton>(D::kOnlyEventsRadio)->click();
        Type(D::kPassword, "secret");
        ASSERT_TRUE(PressOk());
        // The check is for a change: the same password sealed under the other key gives another
        // text.
        ASSERT_TRUE(Pump([&] { return Stored("QueltoP") != mine; }));
        EXPECT_EQ(ReadAccountPassword(*g_module->Comm()), "secret");
    }
    EXPECT_TRUE(ReadAccountPassword(*g_module->Comm()).empty()) << "now sealed under the other user's key";

    m_console.reset();
    // SIGTERM lets the server end in order, and exit code 0 is awaited before the script reads the
    // data folder, so the files are no longer being written.
    ASSERT_TRUE(m_server->Signal(SIGTERM));
    ASSERT_EQ(m_server->WaitExit(test::kProgramWait), 0) << m_server->Err();
    std::string dump;
    ASSERT_EQ(test::RunCommand("python3 '" + std::string(RAVELO_SOURCE_DIR) + "/tests/server/check_data_folder.py' '" +
                                   m_environment.DataFolder() + "' --dump 2>&1",
                               dump),
              0)
        << dump;
    EXPECT_NE(dump.find("Settings.data setting QueltoP=protected:"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("secret"), std::string::npos);
}

// The wizard ended with its account settings button opens the settings once and does not come
// back; the settings' Cancel stores nothing.
TEST_F(AccountSettingsFixture, TheWizardsAccountSettingsButtonOpensTheSettingsOnce)
{
    // With live timing alone the wizard stays at the login page, where the settings button is.
    SetAccount(1, "organiser", "secret");
    CDialogLib library(g_module, g_module->Comm(), nullptr, nullptr, nullptr);
    RegisterUploadDialogs();
    std::vector<std::string> opened;
    QTimer answer;
    // ShowUploadDialog does not return while a dialog is open, so a timer plays the user from
    // inside the event loop: it looks at the topmost dialog and does nothing while none is
    // visible.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        const std::vector<CZTLDialog*>& open = CZTLDialog::GetOpenModalDialogs();
        if (open.empty() || !open.back()->isVisible())
            return;
        CZTLDialog* top = open.back();
        if (auto* wizard = dynamic_cast<CUploadDialog*>(top)) {
            opened.push_back("wizard");
            wizard->findChild<CUploadLoginPage*>()->GetDlgItem<QPushButton>(CUploadLoginPage::kSettingsButton)->click();
        } else if (auto* settings = dynamic_cast<D*>(top)) {
            opened.push_back("settings");
            test::SaveScreenshot(*settings, "upload_settings_from_wizard");
            // Picks another option before Cancel. If Cancel stored it, the option would read 0 and
            // not 1 at the end.
            settings->GetDlgItem<QRadioButton>(D::kDisableRadio)->click();
            settings->OnCancel();
        }
    });
    answer.start(50);
    library.ShowUploadDialog(g_module->EventId("Meeting"), -1);
    answer.stop();
    // A wizard that came back after the settings would add a third entry.
    EXPECT_EQ(opened, (std::vector<std::string>{"wizard", "settings"}));
    EXPECT_EQ(StoredOption(), 1) << "cancelled: nothing stored";
}

// The automatic upload of one run: the whole chain on the real server and the test service.
class AutoUploadFixture : public UploadWizardFixture {
protected:
    void StartRun(const char* run)
    {
        // The automatic upload needs the event as well, which is looked up from the run; the run
        // must be known to the console.
        const uint32_t id = g_module->RunIdOf(run);
        m_upload->Start(g_module->Comm()->GetRun(id)->GetEventId(), id);
    }
    bool WaitLog(const std::string& line, std::chrono::milliseconds timeout = test::kProgramWait)
    {
        // Takes the whole line with its priority in front, as in 100 Upload Finished; Logged
        // counts by the beginning of a line instead.
        return Pump([&] { return Journaled("log " + line); }, timeout);
    }
    int Logged(const std::string& prefix)
    {
        int count = 0;
        for (const std::string& entry : test::TheJournal().Entries())
            count += entry.rfind("log " + prefix, 0) == 0 ? 1 : 0;
        return count;
    }
    std::string Ids(const char* run)
    {
        // Builds the ids in the form the log lines use, so it must follow any change to that text.
        const uint32_t id = g_module->RunIdOf(run);
        return "(EventID:" + std::to_string(g_module->Comm()->GetRun(id)->GetEventId()) +
               ", RunID:" + std::to_string(id) + ")";
    }
    void SetUp() override
    {
        UploadWizardFixture::SetUp();
        // Same reason as in the base: a failed setup there does not end this method.
        if (HasFatalFailure())
            return;
        m_upload = std::make_unique<AutoUpload>(g_module, g_module->Comm(), nullptr);
    }
    void TearDown() override
    {
        // Destroyed before the console whose connection it uses.
        m_upload.reset();
        UploadWizardFixture::TearDown();
    }
    std::unique_ptr<AutoUpload> m_upload;
};

// An upload that the service takes 20 s to process, progressing all the while, succeeds; a run
// stopped meanwhile is refused with its line and one box that does not hold the caller.
TEST_F(AutoUploadFixture, AnUploadThatKeepsProgressingSucceedsAndASecondRunIsRefused)
{
    SetAccount(3, "organiser", "secret");
    ASSERT_TRUE(s_service->Reply(kUploadPath, 200, "text/plain", "[Upload]\nErrorCount=0\n"));
    // Twenty answers with a refresh of 1000 ms make the 20 seconds. The progress rises from 5 to
    // 100, and step 20 already says 100 but not finished: the upload must go by Finished.
    for (int i = 1; i <= 20; ++i)
        ASSERT_TRUE(s_service->Then(kProgressPath, 200, "text/plain",
                                    "[Upload]\nProgress=" + std::to_string(i * 5) + "\nRefresh=1000\nStatus=Step " +
                                        std::to_string(i) + "\nFinished=0\n"));
    ASSERT_TRUE(
        s_service->Then(kProgressPath, 200, "text/plain",
                        std::string("[Upload]\nProgress=100\nFinished=1\nStatus=OK\nEventURL=") + kEventUrl + "\n"));
    StartRun("Run of Heat A");
    EXPECT_TRUE(m_upload->IsRunning());
    // Waits until the first upload is at work on the account, then starts the second.
    ASSERT_TRUE(WaitLog("100 CheckUserNameAndPassword"));

    StartRun("Run of Heat B");
    EXPECT_TRUE(m_boxes.empty()) << "the caller returns before the box";
    EXPECT_EQ(Logged("100 The upload " + Ids("Run of Heat A") + " is already in progress. Not Starting this upload " +
                     Ids("Run of Heat B")),
              1);
    // The box appears once events are handled again, which is why the list was still empty right
    // after the start.
    ASSERT_TRUE(Pump([&] { return !m_boxes.empty(); }));
    EXPECT_EQ(m_boxes,
              std::vector<std::string>{"There is still an Auto Upload in progress. Please upload this run manually."});

    // The limit leaves room beyond the 20 seconds of processing.
    ASSERT_TRUE(WaitLog("100 Upload Finished " + Ids("Run of Heat A"), 60s)) << JournalText();
    EXPECT_TRUE(platform::IsProtectedUserSecret(g_module->Comm()->GetParameter("QueltoP")))
        << "the password stored in clear before is sealed once the service accepted it";
    EXPECT_TRUE(Journaled(std::string("log 50 Upload complete, URL: ") + kEventUrl));
    EXPECT_EQ(Logged("10 Upload Failed"), 0) << JournalText();
    EXPECT_TRUE(Pump([&] { return g_module->IsRunUploaded("Run of Heat A"); }));
    EXPECT_FALSE(g_module->IsRunUploaded("Run of Heat B"));
    EXPECT_TRUE(Pump([&] { return !m_upload->IsRunning(); }, 10s)) << "reset after the upload";
}

// The service's refusal and a refused account end failed, each with its lines.
TEST_F(AutoUploadFixture, ARefusalAddsOneNotificationAndARefusedLoginIsLoggedAtPriorityTen)
{
    const std::string notice = "There is something wrong with the upload data. Please try to upload manually.";
    SetAccount(3, "organiser", "secret");
    // The package itself is accepted; the refusal comes with the progress answer, whose status is
    // FAIL.
    ASSERT_TRUE(s_service->Reply(kUploadPath, 200, "text/plain", "[Upload]\nErrorCount=0\n"));
    ASSERT_TRUE(s_service->Reply(kProgressPath, 200, "text/plain", "[Upload]\nFinished=1\nStatus=FAIL\n"));
    StartRun("Run of Heat A");
    ASSERT_TRUE(WaitLog("10 Upload Failed " + Ids("Run of Heat A"))) << JournalText();
    ASSERT_TRUE(Pump([&] { return g_module->NotificationCount(notice) == 1; })) << "committed and sent back";
    // The upload must be idle before the next start, which would otherwise be refused as a second
    // one.
    ASSERT_TRUE(Pump([&] { return !m_upload->IsRunning(); }, 10s));
    // Counted again after the end, so a failure reported twice on the way out would be seen.
    EXPECT_EQ(Logged("10 Upload Failed"), 1);
    EXPECT_EQ(g_module->NotificationCount(notice), 1);
    EXPECT_FALSE(g_module->IsRunUploaded("Run of Heat A"));

    // The next upload concerns the same run, so the old failure line would satisfy the wait below
    // at once.
    test::TheJournal().Clear();
    SetAccount(3, "organiser", "wrong");
    StartRun("Run of Heat A");
    ASSERT_TRUE(WaitLog("10 Authentication failed")) << JournalText();
    EXPECT_TRUE(WaitLog("10 Upload Failed " + Ids("Run of Heat A")));
    const std::string journal = JournalText();
    EXPECT_EQ(journal.find("wrong"), std::string::npos) << "no password in a log line";
    EXPECT_EQ(journal.find(m_cipher.m_hexKey), std::string::npos);
}

// An upload address that is not https: the package, which carries the account's login, is never
// sent, and the upload fails with its line.
TEST_F(AutoUploadFixture, AnUploadAddressOverHttpSendsNothingAndFails)
{
    SetAccount(3, "organiser", "secret");
    // Replaces the upload address with one on the service's plain port; the login still goes to
    // the https address.
    AppProfile().WriteProfileString(CQueltoConnection::kProfileSection, "ServletUploadURL",
                                    s_service->Base("http") + kUploadPath + "?UploadID=");
    // Made anew after the change to the profile, in place of the one SetUp created.
    m_upload = std::make_unique<AutoUpload>(g_module, g_module->Comm(), nullptr);
    const size_t mark = s_service->Mark();
    StartRun("Run of Heat A");
    ASSERT_TRUE(WaitLog("10 The upload address is not https: the package with the account's login is not sent"))
        << JournalText();
    EXPECT_TRUE(WaitLog("10 Upload Failed " + Ids("Run of Heat A")));
    ASSERT_TRUE(Pump([&] { return !m_upload->IsRunning(); }, 10s));
    // Looks at the requests since the mark and expects none from the plain server, not merely none
    // with a package.
    for (const test::SRecordedRequest& seen : s_service->Since(mark))
        EXPECT_NE(seen.m_server, "http") << seen.m_path;
}

// The console's stop command reaches the upload through the dialog library, which keeps one
// automatic upload and starts it only for an option with result uploads.
TEST_F(AutoUploadFixture, TheDialogLibraryStartsItOnlyForAnOptionWithResultUploads)
{
    // A quick failure is enough: the test is about the start, and the upload should end soon.
    ASSERT_TRUE(s_service->Reply(kProgressPath, 200, "text/plain", "[Upload]\nFinished=1\nStatus=FAIL\n"));
    CDialogLib library(g_module, g_module->Comm(), nullptr, nullptr, nullptr);
    RegisterUploadDialogs();
    const uint32_t run = g_module->RunIdOf("Run of Heat A");
    const uint32_t event = g_module->Comm()->GetRun(run)->GetEventId();
    SetAccount(1, "organiser", "secret");
    library.AutoUploadIfEnabled(event, run);
    // Option 1 has no result uploads, so nothing may be started or kept.
    EXPECT_EQ(library.GetKeptDialog(EDialogKind::kAutoUpload), nullptr);
    SetAccount(3, "organiser", "secret");
    library.AutoUploadIfEnabled(event, run);
    auto* upload = dynamic_cast<AutoUpload*>(library.GetKeptDialog(EDialogKind::kAutoUpload));
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(Logged("100 Start auto upload " + Ids("Run of Heat A")), 1);
    ASSERT_TRUE(WaitLog("10 Upload Failed " + Ids("Run of Heat A"))) << JournalText();
    // Waits for the end, so the upload is idle when the library that keeps it goes out of scope.
    EXPECT_TRUE(Pump([&] { return !upload->IsRunning(); }, 10s));
}

// A file of secrets is the owner's only, also where an older copy was readable by others.
TEST(OwnerOnlyFile, ReplacesTheContentAndNarrowsAnExistingFilesMode)
{
    test::TempFolder folder("owner-only");
    const std::string path = folder.File("form.html");
    // The first pass starts without a file, the second with one that is longer than the new
    // content, so bytes left over from it would show.
    for (const char* before : {"", "an older and longer form, readable by everyone"}) {
        SCOPED_TRACE(before);
        if (*before != '\0') {
            std::ofstream(path) << before;
            // Sets the mode outright, because the mode of a newly made file depends on the umask
            // of whoever runs the test.
            ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
        }
        ASSERT_TRUE(platform::WriteOwnerOnlyFile(path, "new"));
        struct stat facts {};
        ASSERT_EQ(::stat(path.c_str(), &facts), 0);
        EXPECT_EQ(facts.st_mode & 0777, 0600u);
        EXPECT_EQ(test::ReadWholeFile(path), "new");
        // Removed so that the next pass sets up its own starting state.
        std::filesystem::remove(path);
    }
    EXPECT_FALSE(platform::WriteOwnerOnlyFile(folder.File("missing/form.html"), "x")) << "a folder that is not there";
}

}  // namespace
}  // namespace ravelo
