// The result and points exports on a race of RaveloTrackSim on a real RaveloServer, opened through
// the console's command library and answered as an operator does. Every file is read back by an
// independent reader (Python's csv module and ElementTree, xmllint) against the cells of the
// server's results view; the round of the points export also by the championship console's reader.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include "Libraries/ResultPage/ExportPassingDay.h"
#include "Libraries/ResultPage/championship/Round.h"
#include "Libraries/ResultPage/dialogs/ExportPassingDayDialog.h"
#include "Libraries/Wizards/ExportDialog.h"
#include "Libraries/Wizards/ExportLaptimesDialog.h"
#include "Libraries/Wizards/ExportPointsDialog.h"
#include "Libraries/Wizards/ExportRunDialog.h"
#include "Libraries/Wizards/MergeDefinition.h"
#include "Libraries/Wizards/MergeDialog.h"
#include "Libraries/Wizards/PassingImport.h"
#include "Libraries/Wizards/PassingImportDialog.h"
#include "Libraries/Wizards/WizardsLanguageTexts.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/Profile.h"
#include "console/controls/UITheme.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/RMListCtrl.h"
#include "console/widgets/WidgetsLanguageTexts.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/views/FrameworkLanguageTables.h"
#include "framework/views/TTColumn.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"
#include "platform/MessageBox.h"
#include "tests/printing/PrintServerSupport.h"
#include "tests/support/Command.h"
#include "tests/support/Files.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/Xmllint.h"
#include "tests/views/SimulatedRace.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

// The consoles of this file register under this one id, also those made later in a test. Such a
// test therefore drops the first console with console.reset() before it creates the next, so two
// modules of the same id are never linked to the server at once.
constexpr uint16_t kConsoleModule = 0x38;
// Used on both sides of the comparison: the "competitors" command creates this many, the simulator
// is started for this many, and the round must list this many. Competitor k has number "k",
// registration "R<k>" and transponder kFirstTransponder - 1 + k, so number 1 has kFirstTransponder
// itself. Expected lines are built from the number alone by that rule.
constexpr int kCompetitors = 6;
// The list's own columns, as an operator left them.
const std::vector<std::string> kShownColumns = {"lgHeader_Pos", "lgHeader_No", "lgHeader_Name", "lgHeader_Laps"};

// SetUp points this at the kernel host's Drain, and the timer of SDispatch calls it without a
// check. Calling an empty std::function throws, so it has to be set before the first SDispatch
// lives and may be cleared only once no wizard is open any more.
std::function<void()> g_dispatch;
// The g_...Answer functions are what a test does in the wizard. A test assigns one before it sends
// the command that opens the wizard. The lambdas capture locals of the test by reference, so they
// are valid only while that test body runs, and TearDown empties them all.
std::function<void(CExportDialog*)> g_exportAnswer;
std::function<void(CExportPointsDialog*)> g_pointsAnswer;
std::string g_round;  // the text the text-only points export handed back
// Kept apart from g_runImportAnswer, though "run export" and "run import" share one branch in Run:
// one test sets the export answer once and the import answer several times, first for the refused
// files and then for each of the two passes.
std::function<void(CExportRunDialog*)> g_runExportAnswer;
std::function<void(CImportRunDialog*)> g_runImportAnswer;
std::function<void(CPassingImportDialog*)> g_passingAnswer;

// The select page's pickers from the minute of the first time to the end.
void SetImportWindow(CPassingImportSelectPage& page, const QDateTime& first, const QDateTime& end)
{
    page.GetDlgItem<QDateEdit>(CPassingImportSelectPage::kEndDateId)->setDate(end.date());
    page.GetDlgItem<QTimeEdit>(CPassingImportSelectPage::kEndTimeId)->setTime(end.time());
    page.GetDlgItem<QDateEdit>(CPassingImportSelectPage::kStartDateId)->setDate(first.date());
    // Hour and minute only, so the seconds become zero and the window opens at or before the first
    // passing. With a first time of 14:23:45 it opens at 14:23:00, and with an end 120 seconds
    // later it closes at 14:25:45. The ten passings at 0 to 9 seconds after the first time then
    // all lie inside.
    page.GetDlgItem<QTimeEdit>(CPassingImportSelectPage::kStartTimeId)
        ->setTime(QTime(first.time().hour(), first.time().minute()));
}
std::function<void(CExportLaptimesDialog*)> g_lapsAnswer;
// The start dates of the event "Sim" and of "Other", five days later (both midnight UTC).
constexpr uint32_t kSimStart = 1700006400;
// 432000 seconds after kSimStart, a whole number of days, so both events start on a day boundary.
// A run one day and 36000 seconds into Sim must then turn up one day and 36000 seconds into Other,
// and Report can show the two with the same numbers.
constexpr uint32_t kOtherStart = kSimStart + 5 * 86400;
// The heat runs on the day after its event's start, at 10:00.
constexpr uint32_t kHeatTimeOfDay = 36000;
// Twenty bytes whose sixteenth is the second of a two-byte character.
constexpr const char* kLongPreamble = "Second heat ab\xc3\xb1 more";
// Declared ahead because the pointer below is needed before the class can be defined.
class ExportConsole;
// OnInitialize overwrites it, so it follows the newest console. After console.reset() and a new
// SClientConsole, Module() and Comm() of the fixture reach the new module, which the day export
// relies on when it hands &Comm() to its dialog.
ExportConsole* g_console = nullptr;  // the console's module, on the test thread

// The separator is the one the Python readers print with, so a line built here compares directly
// with a line read from a file: "1", "2" and "Ann" give "1|2|Ann". No fields give an empty line,
// and a "|" inside a field is not escaped.
std::string Join(const std::vector<std::string>& fields)
{
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i)
        line += (i > 0 ? "|" : "") + fields[i];
    return line;
}

// An observer that does nothing on an update. The tests do not react to single updates; they read
// the whole view again and again through ViewLines and SettledLines until it stays the same.
class Watcher : public CTTViewObserver {
public:
    void OnViewUpdate(int, CTTView&) override {}
};

// Runs the open modal loop's kernel work while a wizard is up.
struct SDispatch {
    SDispatch()
    {
        // A command's handler does not return while its wizard is open, so the loop that normally
        // serves the kernel stands still. Qt's modal loop still fires timers, and every 5 ms this
        // one lets the server's messages in. Without it a wizard that waits for data would wait
        // until its time limit. The object is local to the command's branch, so the timer stops
        // when the wizard has returned.
        QObject::connect(&timer, &QTimer::timeout, [] { g_dispatch(); });
        timer.start(5);
    }
    QTimer timer;
};

// The console: the race set-up; "competitors" (six, numbered and named, registrations "R<k>");
// "results" (the race's results view and the operator's list on it); "order"; "dq <number>"
// (status 7); "export" (the result export of the list through the command library, answered by
// g_exportAnswer); "points text" (the text-only points export, kept in g_round); "points file"
// (the points wizard, answered by g_pointsAnswer).
class ExportConsole : public RaceSetupModule {
public:
    void OnInitialize() override
    {
        // The base comes first because the dialog library below is handed m_comm, which this class
        // uses but does not create.
        RaceSetupModule::OnInitialize();
        g_console = this;
        m_lib = std::make_unique<CDialogLib>(this, m_comm.get(), nullptr, nullptr, nullptr);
        RegisterWizardDialogs();
    }
    // Null until "results" has run, which RunRace sends during SetUp. A console that links later
    // in a test has not had that command, so ViewLines and SettledLines, which dereference this,
    // belong to the first console.
    CTTView* Results() const { return m_results; }
    CRMComm& Comm() const { return *m_comm; }
    CTTView* MergeResults() const { return m_mergeResults; }
    // The first merge the comm knows, which is enough as one test makes a single merge. It is null
    // until that merge has arrived, so the test polls for it before it sends "merge list", "export
    // merge" or "points merge", which all use its id straight away.
    CBaseMerge* Merge() { return m_comm->GetFirstMerge(); }
    CRMListCtrl* List() const { return m_list.get(); }
    // 0 while the race is not known yet, so the polling callbacks can ask at any time.
    uint32_t RaceId() { return Race() != nullptr ? Race()->m_id : 0; }

private:
    // Handles one text command per call. Set-up commands and "competitors" return early; the
    // others run down to the "done <line>" note at the end, which also comes when no branch
    // matched, such as "heat" before the group G1 is known. "done" therefore says only that the
    // handler ran. Where the server's answer matters, a test waits for the data entry instead,
    // such as "run 1 Heat active 0 ctx 4 0".
    void Run(const std::string& line) override
    {
        if (RunSetupCommand(line) || (line == "timelines" && AddSimulatorTimelines()) ||
            (line == "green" && GiveGreenFlag()))
            return;
        if (line == "competitors" && FollowCompetitors()) {
            for (int k = 1; k <= kCompetitors; ++k) {
                CModifyCompetitor* c = RaceRun()->NewCompetitor();
                c->m_number = std::to_string(k);
                c->m_firstName = "Driver";
                c->m_lastName = std::to_string(k);
                // The comma forces the CSV writer to quote the name, so a comparison with the view
                // also proves that the quoting reads back: "Driver, 1" must return as one field,
                // not two.
                c->m_name = "Driver, " + std::to_string(k);
                // Odd numbers are in class A and even ones in B, three each, so the class column
                // has two values to show.
                c->m_class = k % 2 == 0 ? "B" : "A";
                c->m_registration = "R" + std::to_string(k);
                // Has to agree with what the simulator sends and with the transponder the points
                // test works out again from the competitor's number.
                c->m_transponders = {kFirstTransponder - 1 + static_cast<uint32_t>(k)};
            }
            // All six go in one commit. The first argument comes back as the "ctx" number of the
            // journal entry, as "competitors 1 ctx 7" for this one. The commands use 3 for events,
            // 4 for new runs and 7 for competitors, which lets a test wait for the answer to one
            // particular commit.
            RaceRun()->Commit(7, 0);
            return;
        }
        if (line == "results") {
            CParameters parameters;
            // The same parameters go to GetView and, further down, to the list, so the view the
            // tests read and the list the wizard exports stand for the same race.
            parameters.SetUInt("UniqueID", Race()->m_id);
            m_results = m_comm->GetView("lgView_Results", false, parameters, 0);
            // The order matters, not only the content: the exported lines are compared one by one
            // with the view's ordered rows.
            m_results->SetSortColumn("lgHeader_Pos", true);
            m_watcher.AttachView(m_results);
            m_list = std::make_unique<CRMListCtrl>();
            m_list->SetComm(nullptr, m_comm.get());
            for (const std::string& key : kShownColumns)
                m_list->ShowViewColumn(key);
            m_list->OpenViewWithParameters("lgView_Results", 0, &parameters, 0);
            m_list->resize(800, 300);
        } else if (line == "order") {
            Note(OrderNote(*m_results));
        } else if (line.rfind("dq ", 0) == 0) {
            // GetNextCompetitor takes only the run's id, so the position of the walk is kept in
            // the comm, and a second walk over the same run inside this loop would disturb it. The
            // changes are gathered first and sent by one commit after the loop. For "dq 2",
            // substr(3) is "2".
            for (CBaseCompetitor* c = m_comm->GetFirstCompetitor(Race()->m_id); c != nullptr;
                 c = m_comm->GetNextCompetitor(Race()->m_id))
                if (c->m_number == line.substr(3))
                    RaceRun()->ModifyCompetitor(c->m_id)->m_status = 7;
            RaceRun()->Commit(9, 0);
        } else if (line == "group") {
            CData& data = Data();
            // Gives Sim a known start, because the run file stores a run's date as a difference in
            // days from its event's start. Without it the expected "1" for the heat would depend
            // on when the test runs.
            data.ModifyEvent(Event())->m_startDate = kSimStart;
            CModifyEvent* group = data.NewEvent(nullptr);
            group->m_name = "G1";
            // G1 hangs under Sim through the parent id; "Other" gets none and so stands beside
            // Sim. The import later has to create its own G1 below Other.
            group->m_parentId = Event()->m_id;
            group->m_trackId = Track()->m_id;
            CModifyEvent* other = data.NewEvent(nullptr);
            other->m_name = "Other";
            other->m_startDate = kOtherStart;
            other->m_trackId = Track()->m_id;
            data.Commit(3, 0);
        } else if (line == "heat" && EventNamed("G1") != nullptr) {
            // Starts from the default run and changes only name, event and time. The group's id is
            // needed here, which is why the branch requires G1 to be known already.
            CModifyRun* run = Data().NewRun(Data().GetDefaultRun());
            run->m_name = "Heat";
            run->m_eventId = EventNamed("G1")->m_id;
            // 1700006400 + 86400 + 36000 = 1700128800, which is the second day of the event at
            // 10:00. Report shows it as "1 36000".
            run->SetDateTime(kSimStart + 86400 + kHeatTimeOfDay);
            Data().Commit(4, 0);
        } else if (line == "heat competitors") {
            auto* heat = dynamic_cast<CRun*>(RunNamed("Heat"));
            // The run has to be followed before its competitors are committed, as the journal
            // entry "competitors 1 ctx 7" that the test waits for comes through this observer.
            heat->AddObserver(&m_competitors);
            // The third competitor has no registration and gets the number "X". It is written into
            // the run file, but the import does not bring it into Other: the report of Sim shows
            // "-|C1|C2", the one of Other only "C1|C2".
            for (const char* registration : {"C1", "C2", ""}) {
                CModifyCompetitor* c = heat->NewCompetitor();
                c->m_number = registration[0] != 0 ? registration : "X";
                c->m_registration = registration;
            }
            heat->Commit(7, 0);
        } else if (line == "day runs") {
            // Three runs on the day of kSimStart (one of them until after midnight), one the day before.
            const int64_t day = ExportPassingDay::DayOf(kSimStart);
            // Offsets in seconds from the day's start: 36000 is 10 hours in, 43200 is 12, 82800 is
            // 23, and -50000 falls on the day before. With passings up to 6000 seconds after a
            // run's start, "Day three" reaches 88800, which is 2400 seconds into the next day. The
            // comma and the quotes in the names make the CSV writer quote and double them.
            for (const auto& [name, start] : std::vector<std::pair<std::string, int64_t>>{{"Day, one", day + 36000},
                                                                                          {"Day \"two\"", day + 43200},
                                                                                          {"Day three", day + 82800},
                                                                                          {"Before", day - 50000}}) {
                CModifyRun* run = Data().NewRun(Data().GetDefaultRun());
                run->m_name = name;
                run->m_eventId = Event()->m_id;
                run->SetDateTime(static_cast<uint32_t>(start));
            }
            Data().Commit(4, 0);
        } else if (line == "day passings") {
            // The server takes passings into a run while it is the active one, as the passing import does.
            Data().ModifyRun(Race())->m_flags &= ~CBaseRun::kFlagActive;
            // The race is taken out of the active state in a commit of its own, before the first
            // of the runs below becomes active.
            Data().Commit(6, 0);
            for (const char* name : {"Day, one", "Day \"two\"", "Day three", "Before"}) {
                auto* run = dynamic_cast<CRun*>(RunNamed(name));
                // For each run the order is fixed: make it active, commit, add the passings and
                // commit them on the run, then clear the flag and commit again. Clearing it before
                // the next turn keeps at most one run active, and passings sent to a run that is
                // not active would not be taken in.
                Data().ModifyRun(run)->m_flags |= CBaseRun::kFlagActive;
                Data().Commit(5, 0);
                for (int k = 0; k < 3; ++k) {
                    CModifyPassing* passing = run->NewPassing();
                    passing->m_timelineId = kTimelineStartFinish;
                    passing->m_transponder = 3000 + k;
                    // Microseconds: the run's start plus 0, 3000 or 6000 seconds, and 0.2 seconds
                    // on top, so the one decimal of the exported time is not zero. The cast to 64
                    // bits comes before the multiplication; the product of about 1.7e9 seconds and
                    // a million does not fit in 32 bits.
                    passing->SetTime((int64_t(run->GetDateTime()) + 3000 * k) * 1000000 + 200000);
                }
                run->Commit(8, 0);
                Data().ModifyRun(run)->m_flags &= ~CBaseRun::kFlagActive;
                Data().Commit(6, 0);
            }
        } else if (line.rfind("type ", 0) == 0) {
            // The digits after "type " are the run type's number. The server then works out the
            // results for that type anew, which is why the test waits for both the type and a view
            // that has stopped changing.
            Data().ModifyRun(Race())->m_type = static_cast<uint8_t>(std::stoi(line.substr(5)));
            Data().Commit(4, 0);
        } else if (line.rfind("load ", 0) == 0) {
            // Asks for the run's passings; "loaded <name> <count>" once they are here.
            if (auto* run = dynamic_cast<CRun*>(RunNamed(line.substr(5)))) {
                // The command is meant to be sent repeatedly: the first time asks for the
                // passings, later ones only look whether they are here. The check keeps a second
                // request from going out while the first is on its way.
                if (!run->ArePassingsRequested())
                    run->RequestPassings();
                if (run->ArePassingsLoaded())
                    Note("loaded " + line.substr(5) + " " + std::to_string(run->GetPassingCount()));
            }
        } else if (line == "delete race3") {
            // Deleting is a flag on the run, not a removal, so a console can still find the run
            // for a while and ask IsDeleted().
            Data().ModifyRun(RunNamed("Race3"))->m_flags |= CBaseRun::kFlagDeleted;
            Data().Commit(4, 0);
        } else if (line == "start other heat") {
            // Other's heat becomes the active run an hour later than the file says.
            CData& data = Data();
            // The race loses the active flag in the same commit that gives it to the heat, so the
            // change reaches the server as one step.
            data.ModifyRun(Race())->m_flags &= ~CBaseRun::kFlagActive;
            // Both events hold a group G1 with a run "Heat" after the import, so the name alone
            // would not do. The run's group is looked up, and its parent has to be Other.
            for (CBaseRun* r = data.GetFirstRun(); r != nullptr; r = data.GetNextRun()) {
                const CBaseEvent* group = data.GetEvent(r->m_eventId);
                if (r->m_name == "Heat" && group != nullptr && group->m_parentId == EventNamed("Other")->m_id) {
                    CModifyRun* heat = data.ModifyRun(r);
                    heat->m_flags |= CBaseRun::kFlagActive;
                    // From 36000 to 39600 as time of day. The second import must leave this
                    // changed time alone, as the run has been started.
                    heat->SetDateTime(r->GetDateTime() + 3600);
                }
            }
            data.Commit(5, 0);
        } else if (line.rfind("report ", 0) == 0) {
            // Noted before the closing "done report <event>", so whoever has seen "done" can find
            // this entry in the journal already.
            Note(Report(line.substr(7)));
        } else if (line == "run export" || line == "run import") {
            // One branch for both directions. The answer is registered with WhenOpen before the
            // library is called, because ExportRun and ImportRun come back only after the wizard
            // has closed. Export takes the event Sim, import goes into Other, and both end with
            // the same note.
            SDispatch dispatch;
            if (line == "run export") {
                WhenOpen<CExportRunDialog>([](CExportRunDialog* wizard) { g_runExportAnswer(wizard); });
                m_lib->ExportRun(Event()->m_id);
            } else {
                WhenOpen<CImportRunDialog>([](CImportRunDialog* wizard) { g_runImportAnswer(wizard); });
                m_lib->ImportRun(EventNamed("Other")->m_id);
            }
            Note("run file end");
        } else if (line == "more runs") {
            for (const char* name : {"Race2", "Race3"}) {
                CModifyRun* run = Data().NewRun(Data().GetDefaultRun());
                run->m_name = name;
                run->m_eventId = Event()->m_id;
                run->m_type = CBaseRun::kTypeRace;
                // Only Race2 gets a short name. The race and Race3 have none, so the round has to
                // name them by their place in the merge, "R1" and "R3".
                if (std::string(name) == "Race2")
                    run->m_shortName = kLongPreamble;
            }
            Data().Commit(4, 0);
        } else if (line == "second competitors") {
            // The registrations are the race's own, R1 to R6, so the merge can put the two runs'
            // rows of a competitor together. Only number 2 gets status 7, and only in this run, so
            // its row in the race must stay qualified.
            auto* second = dynamic_cast<CRun*>(RunNamed("Race2"));
            second->AddObserver(&m_competitors);
            for (int k = 1; k <= kCompetitors; ++k) {
                CModifyCompetitor* c = second->NewCompetitor();
                c->m_number = std::to_string(k);
                c->m_registration = "R" + std::to_string(k);
                c->m_status = k == 2 ? 7 : 0;
            }
            second->Commit(7, 0);
        } else if (line == "merge") {
            // Loading with kNoId starts a merge that does not exist yet, for the given event. The
            // runs are added in the order Race, Race2, Race3, and that order gives the numbers in
            // column keys such as "lgHeader_RunNameBest2" and the order of the results in the
            // round.
            CMergeDefinition definition;
            definition.SetComm(m_comm.get());
            definition.Load(CMergeDefinition::kNoId, Event()->m_id);
            definition.SetName("Three");
            definition.SetType(CMergeDefinition::kTypeBestLap);
            for (const char* name : {"Race", "Race2", "Race3"})
                definition.AddItem(RunNamed(name)->m_id);
            definition.Commit(1, 0);
        } else if (line == "merge list") {
            // The counterpart of "results" for the merge: one view for the tests to read and one
            // list for the wizard, both opened with the merge's id as UniqueID. The list shows a
            // single column here, because this export is only tested with the fixed column set.
            CParameters parameters;
            parameters.SetUInt("UniqueID", Merge()->m_id);
            m_mergeResults = m_comm->GetView("lgView_MergeResults", false, parameters, 0);
            m_mergeResults->SetSortColumn("lgHeader_Pos", true);
            m_watcher.AttachView(m_mergeResults);
            m_mergeList = std::make_unique<CRMListCtrl>();
            m_mergeList->SetComm(nullptr, m_comm.get());
            m_mergeList->ShowViewColumn("lgHeader_Pos");
            m_mergeList->OpenViewWithParameters("lgView_MergeResults", 0, &parameters, 0);
        } else if (line == "export merge") {
            SDispatch dispatch;
            WhenOpen<CExportDialog>([](CExportDialog* wizard) { g_exportAnswer(wizard); });
            // The same library call as for a race; the merge's id stands where the race's id
            // would.
            m_lib->ShowExportDialog(Merge()->m_id, 0, m_mergeList.get());
            Note("export end");
        } else if (line == "points merge") {
            SDispatch dispatch;
            // There is no answer to register: the call opens no wizard that the test has to
            // operate and returns the round as text. The dispatch timer is still needed, as the
            // kernel has to be served until the call returns.
            g_round = m_lib->ChoosePointsExport(Merge()->m_id);
            Note("points end");
        } else if (line == "import run") {
            CModifyRun* run = Data().NewRun(Data().GetDefaultRun());
            run->m_name = "Imported";
            run->m_eventId = Event()->m_id;
            Data().Commit(4, 0);
        } else if (line == "imported passings") {
            auto* run = dynamic_cast<CRun*>(RunNamed("Imported"));
            if (!run->ArePassingsRequested())
                run->RequestPassings();
            if (run->ArePassingsLoaded()) {
                // Flags are stored among the passings, so GetPassingCount() includes them. Ten
                // imported passings with a green and a closing flag give "imported 12 flags 2".
                // Nothing is noted until the passings are loaded, so the callers repeat the
                // command.
                int flags = 0;
                for (CBasePassing* p = run->GetFirstPassing(); p != nullptr; p = run->GetNextPassing())
                    flags += p->GetKind() == CBasePassing::kKindFlag ? 1 : 0;
                Note("imported " + std::to_string(run->GetPassingCount()) + " flags " + std::to_string(flags));
            }
        } else if (line == "laps") {
            SDispatch dispatch;
            WhenOpen<CExportLaptimesDialog>([](CExportLaptimesDialog* wizard) { g_lapsAnswer(wizard); });
            m_lib->ExportLapTimes(Race()->m_id);
            Note("laps end");
        } else if (line == "passing wizard") {
            SDispatch dispatch;
            WhenOpen<CPassingImportDialog>([](CPassingImportDialog* wizard) { g_passingAnswer(wizard); });
            m_lib->ImportPassings(RunNamed("Imported")->m_id);
            Note("passing wizard end");
        } else if (line == "export") {
            SDispatch dispatch;
            WhenOpen<CExportDialog>([](CExportDialog* wizard) { g_exportAnswer(wizard); });
            // The list is passed along because the "current columns" choice of the wizard writes
            // the columns this list shows.
            m_lib->ShowExportDialog(Race()->m_id, 0, m_list.get());
            Note("export end");
        } else if (line == "points text") {
            SDispatch dispatch;
            g_round = m_lib->ChoosePointsExport(Race()->m_id);
            Note("points end");
        } else if (line == "points file") {
            SDispatch dispatch;
            WhenOpen<CExportPointsDialog>([](CExportPointsDialog* wizard) { g_pointsAnswer(wizard); });
            m_lib->ExportPoints(Race()->m_id);
            Note("points end");
        }
        Note("done " + line);
    }

    // Returns the first event of that name, or null. It walks with the data's own first/next
    // position, so it must not be called from inside another walk over the events; inside a walk
    // over the runs, as in "start other heat", it does no harm.
    CBaseEvent* EventNamed(const std::string& name)
    {
        for (CBaseEvent* e = Data().GetFirstEvent(); e != nullptr; e = Data().GetNextEvent())
            if (e->m_name == name)
                return e;
        return nullptr;
    }
    // "report <event>: <group> [<run> <date - event start> <time of day> <registrations>]..." for the
    // event's groups in id order, the runs' competitors followed (so that they load).
    std::string Report(const std::string& eventName)
    {
        const CBaseEvent* event = EventNamed(eventName);
        if (event == nullptr)
            return "report " + eventName + ": none";
        // The groups are gathered before anything is done with them, and so are the runs of each
        // group below. First/next keep their position in the data, and finishing each walk before
        // the next begins keeps them apart.
        std::vector<CBaseEvent*> groups;
        for (CBaseEvent* e = Data().GetFirstEvent(); e != nullptr; e = Data().GetNextEvent())
            if (e->m_parentId == event->m_id)
                groups.push_back(e);
        std::string text = "report " + eventName + ":";
        for (const CBaseEvent* group : groups) {
            text += " " + group->m_name;
            std::vector<CBaseRun*> runs;
            for (CBaseRun* r = Data().GetFirstRun(); r != nullptr; r = Data().GetNextRun())
                if (r->m_eventId == group->m_id)
                    runs.push_back(r);
            for (CBaseRun* run : runs) {
                // Competitors arrive only for a run that is followed, so the first report after
                // this may still lack them. The fixture's Report repeats the command until the
                // text stops changing.
                static_cast<CCompetitorsSubject*>(run)->AddObserver(&m_followed);
                std::vector<std::string> registrations;
                for (CBaseCompetitor* c = m_comm->GetFirstCompetitor(run->m_id); c != nullptr;
                     c = m_comm->GetNextCompetitor(run->m_id))
                    registrations.push_back(c->m_registration.empty() ? "-" : c->m_registration);
                // Sorted, so the order in which the competitors arrive does not show in the text.
                // An empty registration appears as "-", which sorts before the letters, hence
                // "-|C1|C2".
                std::sort(registrations.begin(), registrations.end());
                // Counts calendar days, not spans of 24 hours: 1700128800 / 86400 is 19677 and
                // Sim's start gives 19676, so the heat shows 1. The first operand is made signed,
                // so a run before its event would show a negative number and not a huge one.
                const int64_t day = static_cast<int64_t>(run->GetDateTime() / 86400) - event->m_startDate / 86400;
                text += " [" + run->m_name + " " + std::to_string(day) + " " +
                        std::to_string(run->GetDateTime() % 86400) + " " + Join(registrations) + "]";
            }
        }
        return text;
    }

    // Members go in reverse order of declaration, so the lists and the watcher are gone before the
    // dialog library. The comm belongs to the base class and outlives all of them.
    std::unique_ptr<CDialogLib> m_lib;
    CCompetitorsObserver m_followed;
    // This view and the merge's are handed out by the comm; the module keeps plain pointers and
    // never deletes them.
    CTTView* m_results = nullptr;
    CTTView* m_mergeResults = nullptr;
    std::unique_ptr<CRMListCtrl> m_mergeList;
    Watcher m_watcher;
    std::unique_ptr<CRMListCtrl> m_list;
};

// Takes no arguments, so a test cannot pass anything to the module when it is made. That is done
// through the g_ functions above, and the module is reached through g_console.
CBaseModule* MakeConsole() { return new ExportConsole(); }

// The independent readers: each prints one line per record, its fields joined by "|".
const char* const kCsvReader = R"(
import csv, sys
delimiter = ',' if sys.argv[2] == 'csv' else '\t'
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    for row in csv.reader(f, delimiter=delimiter, quoting=csv.QUOTE_MINIMAL if delimiter == ',' else csv.QUOTE_NONE):
        print('|'.join(row))
)";
// Prints the attribute values in the order they have in the file, without their names. The
// captions are therefore not part of the output, and the result is compared with ViewLines(keys,
// false).
const char* const kXmlReader = R"(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == 'table', root.tag
for row in root:
    assert row.tag == 'row', row.tag
    print('|'.join(row.attrib.values()))
)";
// The round as a championship would take it: the round's name, the results, then per competitor
// its number, position and per result row position, points, qualified and the result's id.
const char* const kRoundReader = R"(
import sys, xml.etree.ElementTree as ET
root = ET.fromstring(open(sys.argv[1], encoding='utf-8').read())
assert root.tag == 'round', root.tag
print('round|' + root.get('name') + '|' + root.get('track', '-') + '|' + root.get('date_iso_8601'))
results = [r for r in root if r.tag == 'result']
for r in results:
    print('result|' + '|'.join([r.get('name'), r.get('shortname'), r.get('id'), r.get('type', '-')]))
ids = set(r.get('id') for r in results)
for c in root:
    if c.tag != 'competitor':
        continue
    rows = [x for x in c if x.tag == 'resultrow']
    assert all(x.get('id') in ids for x in rows)
    print('competitor|' + c.get('no') + '|' + c.get('registration') + '|' + c.get('transponder') + '|' +
          c.get('position') + '|' +
          ';'.join(x.get('position') + ',' + x.get('points') + ',' + x.get('qualified', '-') + ',' + x.get('id')
                   for x in rows))
)";

// The line break at the end of the text does not produce an extra empty line: "a\nb\n" gives two
// lines, and an empty text gives none.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Each test gets a server process of its own, a console linked to it and a finished race of six. A
// test then sends text commands to the console module and reads the journal, the views and the
// written files. Kernel messages and Qt events are both served on the test's thread, so every wait
// has to go through Pump, the kernel host or QTest::qWaitFor; a plain sleep would stop the data
// from arriving.
class ExportWizardsServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QtTestApp();
        // A function-local static: the tables are registered and the languages made by the first
        // test only. The object is never deleted, so g_pLanguages stays valid for all later tests
        // in the process.
        static CLanguages* languages = [] {
            RegisterLanguageTable(WizardsLanguageTable());
            RegisterLanguageTable(ControlsLanguageTable());
            RegisterLanguageTable(WidgetsLanguageTable());
            RegisterFrameworkLanguageTables();
            auto* made = new CLanguages();
            made->Init("/nonexistent/");
            return made;
        }();
        g_pLanguages = languages;
        theme.Build();
        // Points into this fixture, so TearDown has to set it back to null before the theme is
        // destroyed.
        g_pUITheme = &theme;
        // No message box opens; each is answered with OK at once and kept as "<caption>: <text>",
        // for example "Export Error: Unable to create the export file.". Tests compare the whole
        // list, so an unexpected message makes them fail too.
        platform::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, uint32_t) {
            shown.push_back(caption + ": " + text);
            return IDOK;
        });
        ASSERT_EQ(StartServerListening(environment, server, "server"), ServerStart::kListening) << server->Err();
        ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait)) << server->Err();
        console = std::make_unique<SClientConsole>(kConsoleModule, &MakeConsole, 1);
        ASSERT_TRUE(SetUpRace(*console, environment.kernelPort)) << JournalText();
        // Needs the console and has to be there before the first wizard command, as SDispatch
        // calls it unconditionally.
        g_dispatch = [this] { console->kernel.Host().Drain(); };
        // A failed ASSERT inside RunRace leaves only RunRace. The wrapper ends SetUp as well, so
        // no test body runs on a race that never came about.
        ASSERT_NO_FATAL_FAILURE(RunRace());
    }
    void TearDown() override
    {
        platform::SetMessageBoxHandler(nullptr);
        g_pUITheme = nullptr;
        // Cleared before console.reset() below, because the function reaches through the console.
        g_dispatch = nullptr;
        g_exportAnswer = nullptr;
        g_pointsAnswer = nullptr;
        g_runExportAnswer = nullptr;
        g_runImportAnswer = nullptr;
        g_passingAnswer = nullptr;
        g_lapsAnswer = nullptr;
        // The console goes before the server is told to stop, so its link is closed first. Tests
        // that have already dropped it are fine here, as resetting an empty pointer does nothing.
        console.reset();
        // Empty when the server could not be started. Otherwise each test also checks that the
        // server ends by itself with exit code 0 after SIGTERM.
        if (server) {
            EXPECT_TRUE(server->Signal(SIGTERM));
            EXPECT_EQ(server->WaitExit(kProgramWait), 0) << server->Err();
        }
    }
    static ExportConsole& Module() { return *g_console; }
    static CRMComm& Comm() { return g_console->Comm(); }
    // Sends the command and waits for one journal entry. With "done ..." as the note it waits for
    // the handler only; with an entry such as "run 2 Race active 0 ctx 6 0" it waits until the
    // changed data has come in, which is what a next step that builds on it needs.
    bool Step(const std::string& command, const std::string& note)
    {
        console->Command(command);
        return console->kernel.WaitFor(note);
    }
    // Serves the kernel and, at each check, Qt's events, until done() holds or the time is up;
    // false means it timed out. The condition is called many times, so it has to bear repetition,
    // as the polls that send a command again do.
    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds timeout = 60s)
    {
        return console->kernel.Host().RunUntil(
            [&] {
                QCoreApplication::processEvents();
                return done();
            },
            timeout);
    }
    // Looks through the whole journal for an entry that is exactly equal. Old entries count as
    // well, so a caller that waits for a repeated note clears the journal first.
    static bool Noted(const std::string& entry)
    {
        for (const std::string& line : TheJournal().Entries())
            if (line == entry)
                return true;
        return false;
    }
    // The race of six run by RaveloTrackSim until every competitor has a place.
    void RunRace()
    {
        // The results view and its list have to exist before the race is run, since the "order"
        // command reads the view. An empty answer from RunSimulatedRace counts as failure.
        ASSERT_TRUE(Step("results", "done results"));
        ASSERT_FALSE(RunSimulatedRace(*console, environment, TRACK_SIM_HOST, kCompetitors,
                                      [this](const std::function<bool()>& done) { return Pump(done); })
                         .empty());
    }
    // Runs the command whose wizard is answered; true once it has closed.
    // Whether the console's import run comes to hold what the journal line says.
    bool RunHoldsImported(const std::string& expected)
    {
        // The journal is cleared once and not per poll, so a matching entry is found even if it is
        // noted after a poll has given up on its 2 seconds. The command goes out again at each
        // poll: the first asks the server for the passings, and the count is noted only after they
        // have loaded. It works through the first console and cannot be used once that is reset.
        TheJournal().Clear();
        return Pump(
            [&] {
                console->Command("imported passings");
                console->kernel.WaitFor("done imported passings", 2s);
                for (const std::string& entry : TheJournal().Entries())
                    if (entry == expected)
                        return true;
                return false;
            },
            30s);
    }
    bool Wizard(const std::string& command, const std::string& end)
    {
        // Without this, the end note of an earlier wizard in the same test, such as "export end",
        // would satisfy the wait at once. The messages in shown are left alone and add up over
        // several wizards.
        TheJournal().Clear();
        console->Command(command);
        return Pump([&] { return Noted(end); }, 90s);
    }
    // The view's rows as the list writes them: per row the cells of the keys, "|"-joined; the
    // captions first.
    std::vector<std::string> ViewLines(const std::vector<std::string>& keys, bool captions = true)
    {
        const CTTView& view = *Module().Results();
        std::vector<std::string> lines;
        if (captions) {
            std::vector<std::string> header;
            // Every key has to be a column of the view here, since the result of FindColumn is
            // used directly. The tests therefore filter their fixed sets by FindColumn first. For
            // the cells below a missing column does no harm and gives an empty text.
            for (const std::string& key : keys)
                header.push_back(view.FindColumn(key)->GetCaption());
            lines.push_back(Join(header));
        }
        for (const CTTViewRow* row : view.GetOrderedRows()) {
            // Rows without an id, such as separators, stand for no competitor and are passed over.
            if (row->GetId() == CTTViewRow::kNoId)
                continue;
            std::vector<std::string> cells;
            for (const std::string& key : keys) {
                const CTTViewCell* cell = view.GetCell(*row, key);
                cells.push_back(cell != nullptr ? cell->GetText() : "");
            }
            lines.push_back(Join(cells));
        }
        return lines;
    }
    // Once the race's results show number 2 disqualified and stay the same for half a second.
    bool SettledView()
    {
        // Two things have to come together: the changed status in the competitor data, and results
        // worked out from it. The status can be here before the new places and points are, so the
        // view must also have been quiet for half a second.
        return SettledLines({"lgHeader_No", "lgHeader_Pos", "lgHeader_Points"}, [&] {
            bool disqualified = false;
            for (CBaseCompetitor* c = Comm().GetFirstCompetitor(Module().RaceId()); c != nullptr;
                 c = Comm().GetNextCompetitor(Module().RaceId()))
                disqualified |= c->m_number == "2" && c->m_status == 7;
            return disqualified;
        });
    }
    // Once also holds and the view's cells of the keys stay the same for half a second.
    bool SettledLines(
        const std::vector<std::string>& keys, const std::function<bool()>& also = [] { return true; })
    {
        // Each change restarts the clock: if the last one comes after 300 ms, the earliest success
        // is just past 800 ms. The extra condition does not restart it, it only has to hold at the
        // end. A view without rows equals the empty start value and counts as settled too.
        std::vector<std::string> last;
        auto since = std::chrono::steady_clock::now();
        return Pump([&] {
            const std::vector<std::string> now = ViewLines(keys, false);
            if (now != last) {
                last = now;
                since = std::chrono::steady_clock::now();
            }
            return also() && std::chrono::steady_clock::now() - since > 500ms;
        });
    }
    // The console's "report" of the event once it stays the same for half a second.
    std::string Report(const std::string& event, SClientConsole& reader)
    {
        // Runs on the console it is given and not through Pump, because a test may have reset the
        // first one by then. Clearing the journal at each poll makes sure the line found is from
        // this poll. When the 20 seconds run out, the last text seen is returned, and the caller's
        // comparison shows the difference.
        std::string last;
        auto since = std::chrono::steady_clock::now();
        reader.kernel.Host().RunUntil(
            [&] {
                TheJournal().Clear();
                reader.Command("report " + event);
                if (!reader.kernel.WaitFor("done report " + event, 2s))
                    return false;
                std::string now;
                for (const std::string& entry : TheJournal().Entries())
                    if (entry.rfind("report ", 0) == 0)
                        now = entry;
                if (now != last) {
                    last = now;
                    since = std::chrono::steady_clock::now();
                }
                return std::chrono::steady_clock::now() - since > 500ms;
            },
            20s);
        return last;
    }
    // The file read by a Python script; its lines.
    std::vector<std::string> Read(const char* script, const std::string& path, const std::string& kind = "")
    {
        const std::string scriptPath = folder.Path() + "/reader.py";
        // The temporary stream is closed at the end of this statement, so the script is complete
        // before Python starts. Each call overwrites the same file.
        std::ofstream(scriptPath) << script;
        std::string output;
        // The quotes let a path contain blanks. Python's error output is joined to the result, so
        // a failed assertion in a script shows up in the message. Only the CSV reader looks at the
        // third argument; with an empty kind it is simply not there.
        EXPECT_EQ(RunCommand("python3 '" + scriptPath + "' '" + path + "' " + kind + " 2>&1", output), 0) << output;
        return Lines(output);
    }

    CUITheme theme;
    ServerEnvironment environment;
    TempFolder folder;
    std::vector<std::string> shown;
    std::unique_ptr<ChildProgram> server;
    // Declared last and so destroyed first, before the server it is linked to, also when SetUp
    // ended early.
    std::unique_ptr<SClientConsole> console;
};

// Every writer by the final extension, with the list's own columns; the fixed race set with the
// class and points columns; a file that cannot be made. The list shows its own columns after each.
TEST_F(ExportWizardsServerTest, ResultExportsReadBackAsTheViewShowsThem)
{
    ASSERT_TRUE(HaveXmllint());
    const std::vector<std::string> raceSet = {"lgHeader_Pos",
                                              "lgHeader_PosInClass",
                                              "lgHeader_No",
                                              "lgHeader_Name",
                                              "lgHeader_Class",
                                              "lgHeader_Laps",
                                              "lgHeader_TotalTm",
                                              "lgHeader_Diff",
                                              "lgHeader_Gap",
                                              "lgHeader_AvgSpeed",
                                              "lgHeader_BestTm",
                                              "lgHeader_BestSpd",
                                              "lgHeader_In_Lap",
                                              "lgHeader_Car_RegNumber",
                                              "lgHeader_CarAdditional0",
                                              "lgHeader_CarAdditional1",
                                              "lgHeader_Points"};
    std::vector<std::string> fixed;
    // Which columns exist depends on the view, and the export can only write those. The lower
    // limit after the loop keeps this filter from shrinking the comparison to next to nothing
    // unnoticed.
    for (const std::string& key : raceSet)
        if (Module().Results()->FindColumn(key) != nullptr)
            fixed.push_back(key);
    ASSERT_GE(fixed.size(), 12u) << "the race set's columns the view has";

    // The writer follows the last extension of the file name, whatever its case: "results.TXT" is
    // text and "results.csv.html" a web page. In "a.csv/results" the dot belongs to the folder, so
    // the name has no extension and the web page is the fallback. Only the last case uses the
    // fixed columns.
    const struct {
        const char* file;
        bool fixedColumns;
        EExportWriter writer;
    } cases[] = {
        {"results.csv", false, EExportWriter::kCsv},    {"results.TXT", false, EExportWriter::kText},
        {"results.xml", false, EExportWriter::kXml},    {"results.csv.html", false, EExportWriter::kHtml},
        {"a.csv/results", false, EExportWriter::kHtml}, {"fixed.csv", true, EExportWriter::kCsv},
    };
    std::filesystem::create_directories(folder.Path() + "/a.csv");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = folder.Path() + "/" + c.file;
        bool finished = false;
        std::string proposed;
        g_exportAnswer = [&](CExportDialog* wizard) {
            auto* page = wizard->GetGeneralPage();
            // Read before the next statement overwrites it: this is the name the wizard proposes
            // on its own.
            proposed = page->GetDlgItem<QLineEdit>(CExportGeneralPage::kPathId)->text().toStdString();
            page->GetDlgItem<QLineEdit>(CExportGeneralPage::kPathId)->setText(QString::fromStdString(path));
            page->GetDlgItem<QRadioButton>(c.fixedColumns ? CExportGeneralPage::kFixedId
                                                          : CExportGeneralPage::kCurrentId)
                ->click();
            // Both boxes are ticked in every case. With the list's own columns they must have no
            // effect, and the comparison with kShownColumns shows that they have none.
            page->GetDlgItem<QCheckBox>(CExportGeneralPage::kClassId)->setChecked(true);
            page->GetDlgItem<QCheckBox>(CExportGeneralPage::kPointsId)->setChecked(true);
            if (c.fixedColumns)
                SaveScreenshot(*wizard, "export_result_general");
            wizard->Next(true);
            // Looked at right after Next, with no wait in between: this export is written within
            // the press. The second Next closes the wizard from its last page.
            finished = wizard->GetCurrentPage() == wizard->GetFinishPage();
            if (c.fixedColumns)
                SaveScreenshot(*wizard, "export_result_finish");
            wizard->Next(true);
        };
        ASSERT_TRUE(Wizard("export", "export end")) << JournalText();
        ASSERT_TRUE(finished);
        EXPECT_NE(proposed.find("Sim - Race - " + TranslateKey("lgLabel_Results") + "."), std::string::npos)
            << proposed;
        const std::vector<std::string> keys = c.fixedColumns ? fixed : kShownColumns;
        std::string messages;
        // CSV and text are compared with captions and cells; the two differ in delimiter and
        // quoting, which the reader picks by its argument. XML is compared by cells only. For the
        // web page it is enough that xmllint takes it as HTML and that the title is in it.
        switch (c.writer) {
        case EExportWriter::kCsv:
            EXPECT_EQ(Read(kCsvReader, path, "csv"), ViewLines(keys));
            break;
        case EExportWriter::kText:
            EXPECT_EQ(Read(kCsvReader, path, "txt"), ViewLines(keys));
            break;
        case EExportWriter::kXml:
            EXPECT_TRUE(XmllintAccepts(path, messages)) << messages;
            EXPECT_EQ(Read(kXmlReader, path), ViewLines(keys, false));
            break;
        case EExportWriter::kHtml:
            EXPECT_EQ(RunXmllint("--html --noout '" + path + "'", messages), 0) << messages;
            EXPECT_NE(ReadWholeFile(path).find("Results of Sim - Race"), std::string::npos);
            break;
        }
        for (const std::string& key : kShownColumns)
            EXPECT_TRUE(Module().List()->IsViewColumnShown(key)) << key;
        // The gap is in the fixed set but not among the operator's columns, so it would still be
        // shown if the export had left its own columns in the list.
        EXPECT_FALSE(Module().List()->IsViewColumnShown("lgHeader_Gap"));
        // The choice is kept for next time, 1 for the list's columns and 0 for the fixed set. The
        // default of -1 tells a missing entry from both.
        EXPECT_EQ(AppProfile().GetProfileInt("Export", "Current", -1), c.fixedColumns ? 0 : 1);
    }
    EXPECT_EQ(shown, std::vector<std::string>{});

    // Browse: the chosen type's extension is added unless the name ends in it or in another offered
    // type's, case aside: a typed "x.csv" stays a CSV file while the list shows web pages.
    std::vector<std::string> browsed;
    g_exportAnswer = [&](CExportDialog* wizard) {
        auto* page = wizard->GetGeneralPage();
        for (const auto& [typed, filter] :
             std::vector<std::pair<std::string, int>>{{"plain", 3}, {"LOUD.CSV", 0}, {"x.csv", 2}}) {
            // Registered before OnBrowse, which comes back after the file dialog has closed, so
            // the path can be read right after it.
            WhenOpen<QFileDialog>([&, typed = typed, filter = filter](QFileDialog* files) {
                files->selectNameFilter(files->nameFilters().at(filter));
                ChooseFile(files, folder.Path() + "/" + typed);
            });
            page->OnBrowse();
            // This local text hides the fixture's list of messages inside the loop. Only the part
            // after the last slash is kept, as the folder differs from run to run.
            const std::string shown = page->GetDlgItem<QLineEdit>(CExportGeneralPage::kPathId)->text().toStdString();
            browsed.push_back(shown.substr(shown.rfind('/') + 1));
        }
        wizard->OnCancel();
    };
    ASSERT_TRUE(Wizard("export", "export end"));
    EXPECT_EQ(browsed, (std::vector<std::string>{"plain.xml", "LOUD.CSV", "x.csv"}));

    // A folder that is not there: the page says so and stays; nothing is kept in the profile.
    AppProfile().WriteProfileString("Export", "LastType", ".csv");
    bool stayed = false;
    g_exportAnswer = [&](CExportDialog* wizard) {
        auto* page = wizard->GetGeneralPage();
        page->GetDlgItem<QLineEdit>(CExportGeneralPage::kPathId)
            ->setText(QString::fromStdString(folder.Path() + "/missing/results.xml"));
        // The folder "missing" does not exist, so the file cannot be made. The name ends in .xml
        // while the profile holds ".csv": had the failed attempt been remembered, the check of
        // LastType below would see it.
        wizard->Next(true);
        stayed = wizard->GetCurrentPage() == page;
        wizard->OnCancel();
    };
    ASSERT_TRUE(Wizard("export", "export end"));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(shown, std::vector<std::string>{"Export Error: Unable to create the export file."});
    EXPECT_EQ(AppProfile().GetProfileString("Export", "LastType", ""), ".csv");

    // The run as practice, then as qualifying: both write the qualify set under its caption, the
    // second-best lap in, the race's laps and total time out.
    const std::vector<std::string> qualifySet = {"lgHeader_Pos",
                                                 "lgHeader_No",
                                                 "lgHeader_Name",
                                                 "lgHeader_BestTm",
                                                 "lgHeader_BestSpd",
                                                 "lgHeader_In_Lap",
                                                 "lgHeader_Diff",
                                                 "lgHeader_Gap",
                                                 "lgHeader_2nd_Best",
                                                 "lgHeader_2nd_Spd",
                                                 "lgHeader_2nd_Lap",
                                                 "lgHeader_Car_RegNumber",
                                                 "lgHeader_CarAdditional0",
                                                 "lgHeader_CarAdditional1"};
    std::vector<std::string> qualifyFixed;
    for (const std::string& key : qualifySet)
        if (Module().Results()->FindColumn(key) != nullptr)
            qualifyFixed.push_back(key);
    ASSERT_GE(qualifyFixed.size(), 12u) << "the qualify set's columns the view has";
    for (const uint8_t type : {CBaseRun::kTypePractice, CBaseRun::kTypeQualifying}) {
        SCOPED_TRACE(static_cast<int>(type));
        const std::string command = "type " + std::to_string(type);
        ASSERT_TRUE(Step(command, "done " + command));
        // The type arriving at the console says nothing about the results yet, so the qualify
        // columns must also have settled before the file is compared with the view.
        ASSERT_TRUE(Pump([&] { return Comm().GetRun(Module().RaceId())->GetType() == type; }));
        ASSERT_TRUE(SettledLines(qualifyFixed));
        const std::string path = folder.Path() + "/type" + std::to_string(type) + ".csv";
        std::string caption;
        g_exportAnswer = [&](CExportDialog* wizard) {
            auto* page = wizard->GetGeneralPage();
            page->GetDlgItem<QLineEdit>(CExportGeneralPage::kPathId)->setText(QString::fromStdString(path));
            auto* fixedRadio = page->GetDlgItem<QRadioButton>(CExportGeneralPage::kFixedId);
            caption = fixedRadio->text().toStdString();
            fixedRadio->click();
            // Unticked here, unlike above, so that the file holds the plain qualify set without
            // the class and points columns.
            page->GetDlgItem<QCheckBox>(CExportGeneralPage::kClassId)->setChecked(false);
            page->GetDlgItem<QCheckBox>(CExportGeneralPage::kPointsId)->setChecked(false);
            if (type == CBaseRun::kTypePractice)
                SaveScreenshot(*wizard, "export_result_general_practice");
            wizard->Next(true);
            wizard->Next(true);
        };
        ASSERT_TRUE(Wizard("export", "export end")) << JournalText();
        EXPECT_EQ(caption, TranslateKey("lgButton_Qualify_Columns"));
        EXPECT_EQ(Read(kCsvReader, path, "csv"), ViewLines(qualifyFixed));
    }
}

// The round of the race: handed back as text to the championship console (its reader and a Python
// reader agree with the view, the disqualified competitor's row not qualified), and written to a
// file by the wizard, after a folder that is not there was refused.
TEST_F(ExportWizardsServerTest, PointsRoundReadsBackAsTheRaceStands)
{
    ASSERT_TRUE(Step("dq 2", "done dq 2"));
    ASSERT_TRUE(SettledView()) << "the disqualification in the results";
    ASSERT_TRUE(Wizard("points text", "points end")) << JournalText();
    ASSERT_FALSE(g_round.empty());

    // What the view shows, and what the round must say of it.
    const CTTView& view = *Module().Results();
    // Kept in the view's order, which is also the order the round must list the competitors in;
    // the two lists are compared as they stand. The view has to have settled before, as it is read
    // only once.
    std::vector<std::string> competitors;
    for (const CTTViewRow* row : view.GetOrderedRows()) {
        if (row->GetId() == CTTViewRow::kNoId)
            continue;
        const std::string number = view.GetCell(*row, "lgHeader_No")->GetText();
        const std::string position = view.GetCell(*row, "lgHeader_Pos")->GetText();
        const std::string points = view.GetCell(*row, "lgHeader_Points")->GetText();
        char transponder[32];
        FormatTransponderNumber(transponder, sizeof transponder, kFirstTransponder - 1 + std::stoul(number));
        // The last field is the one result row: position, points, qualified and the run's id.
        // Number 2 has "0" for qualified, the others "1". The id is written as a signed number, so
        // it is converted the same way here; an id from 0x80000000 on would otherwise differ.
        competitors.push_back("competitor|" + number + "|R" + number + "|" + transponder + "|" + position + "|" +
                              position + "," + points + "," + (number == "2" ? "0" : "1") + "," +
                              std::to_string(static_cast<int32_t>(Module().RaceId())));
    }
    ASSERT_EQ(competitors.size(), static_cast<size_t>(kCompetitors));

    const std::string roundPath = folder.Path() + "/round.xml";
    std::ofstream(roundPath) << g_round;
    const std::vector<std::string> read = Read(kRoundReader, roundPath);
    ASSERT_GE(read.size(), 2u);
    // Only the start is compared, with event and track both named "Sim"; the date behind it is
    // left open.
    EXPECT_EQ(read[0].rfind("round|Sim|Sim|", 0), 0u) << read[0];
    EXPECT_EQ(read[1], "result|Race||" + std::to_string(static_cast<int32_t>(Module().RaceId())) + "|race");
    // The first two lines are the round and its single result, so everything from the third on is
    // a competitor.
    EXPECT_EQ(std::vector<std::string>(read.begin() + 2, read.end()), competitors);

    CXmlDocument document;
    ASSERT_TRUE(document.SetDocumentUtf8(g_round) && document.FindElementUtf8("round"));
    Championship::CRound round;
    round.ReadXml(document);
    EXPECT_EQ(round.name, "Sim");
    ASSERT_EQ(round.GetResultCount(), 1);
    EXPECT_EQ(round.GetResult(0)->id, static_cast<int32_t>(Module().RaceId()));
    ASSERT_EQ(round.GetCompetitorCount(), kCompetitors);
    // Here the race is the only result, so a competitor's place in the round has to equal the
    // place in its one row.
    for (const auto& record : round.Competitors().Items()) {
        SCOPED_TRACE(record->no);
        const Championship::CResultRow* row = record->FindResultRow(static_cast<int32_t>(Module().RaceId()));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->qualified, record->no == "2" ? 0 : 1);
        EXPECT_EQ(row->position, record->position);
    }

    // The wizard: a missing folder goes back to the file with a message, then the round is written.
    const std::string file = folder.Path() + "/race round.xml";
    int tries = 0;
    g_pointsAnswer = [&](CExportPointsDialog* wizard) {
        auto* path = wizard->GetGeneralPage()->GetDlgItem<QLineEdit>(CExportPointsGeneralPage::kPathId);
        EXPECT_NE(path->text().toStdString().find("Sim - Race.xml"), std::string::npos);
        path->setText(QString::fromStdString(folder.Path() + "/missing/round.xml"));
        SaveScreenshot(*wizard, "export_points_general");
        // The refusal does not come within the press: the round is fetched first and then written,
        // so the wizard returns to its file page later. The outcome of the wait is not checked at
        // once; a missing message or a missing file shows in the checks after the wizard.
        wizard->Next(true);
        (void)QTest::qWaitFor([&] { return wizard->GetCurrentPage() == wizard->GetGeneralPage(); }, 20000);
        ++tries;
        path->setText(QString::fromStdString(file));
        wizard->Next(true);
        (void)QTest::qWaitFor([&] { return wizard->GetFinishPage()->CanGoNext(); }, 20000);
        SaveScreenshot(*wizard, "export_points_finish");
        wizard->Next(true);
    };
    ASSERT_TRUE(Wizard("points file", "points end")) << JournalText();
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(shown, std::vector<std::string>{"Export Error: Unable to create the export file."});
    // Both ways of getting the round have to give the same text, byte for byte.
    EXPECT_EQ(ReadWholeFile(file), g_round);
    EXPECT_EQ(AppProfile().GetProfileString("ExportPoints", "LastPath", ""), folder.Path() + "/");
}

// A group's run with its competitors goes from event Sim into event Other, five days later: found
// again by name and registration, dated one day after Other's start at its time of day, as a
// second console sees it; a second import changes nothing; a file that is not a run file is
// refused before anything is sent.
TEST_F(ExportWizardsServerTest, RunFilesCarryAGroupIntoAnotherEvent)
{
    // Each step waits for the server's answer, because the next one needs it: the heat needs the
    // group's id and the competitors need the run.
    ASSERT_TRUE(Step("group", "event 1 Other ctx 3 0")) << JournalText();
    ASSERT_TRUE(Step("heat", "run 1 Heat active 0 ctx 4 0")) << JournalText();
    ASSERT_TRUE(Step("heat competitors", "competitors 1 ctx 7")) << JournalText();
    const std::string sim = "report Sim: G1 [Heat 1 " + std::to_string(kHeatTimeOfDay) + " -|C1|C2]";
    ASSERT_EQ(Report("Sim", *console), sim);

    const std::string file = folder.Path() + "/runs.xml";
    g_runExportAnswer = [&](CExportRunDialog* wizard) {
        auto* page = wizard->GetCreatePage();
        EXPECT_FALSE(page->CanGoNext()) << "no file yet";
        page->GetDlgItem<QLineEdit>(CRunFileCreatePage::kPathId)->setText(QString::fromStdString(file));
        SaveScreenshot(*wizard, "export_run_create");
        wizard->Next(true);
        (void)QTest::qWaitFor([&] { return wizard->GetFinishPage()->CanGoNext(); }, 20000);
        SaveScreenshot(*wizard, "export_run_finish");
        wizard->Next(true);
    };
    ASSERT_TRUE(Wizard("run export", "run file end")) << JournalText();
    // The line must be "G1 Heat 1 ,C1,C2": group, run, days after the event's start, and the
    // sorted registrations. The empty part before the first comma is the competitor without a
    // registration, who is in the file.
    const std::vector<std::string> read = Read(R"(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
print(root.tag)
for g in root.findall('group'):
    for r in g.find('runs').findall('run'):
        regs = sorted(c.get('registration', '') for c in r.find('competitors').findall('competitor'))
        print(g.get('name'), r.get('name'), r.get('eventdatediff'), ','.join(regs))
)",
                                               file);
    EXPECT_EQ(read, (std::vector<std::string>{"groups", "G1 Heat 1 ,C1,C2"}));

    // The files that are no run files: the page says so and stays, and nothing is sent.
    const std::string text = ReadWholeFile(file);
    // Each is wrong in its own way. The first stops half way and is not well formed. The second is
    // well formed but holds 52428800 blanks. The third has a proper group under the wrong root
    // element. The last has the single byte E9, which is not UTF-8, and declares no other
    // encoding.
    const struct {
        const char* name;
        std::string content;
    } bad[] = {
        {"truncated.xml", text.substr(0, text.size() / 2)},
        {"big.xml", "<groups>" + std::string(50u << 20, ' ') + "</groups>"},
        {"root.xml", "<runs><group name=\"G1\"/></runs>"},
        {"latin1.xml", "<groups><group name=\"G\xe9\"/></groups>"},
    };
    for (const auto& b : bad)
        std::ofstream(folder.Path() + "/" + b.name, std::ios::binary) << b.content;
    std::vector<std::string> refused;
    g_runImportAnswer = [&](CImportRunDialog* wizard) {
        auto* path = wizard->GetCreatePage()->GetDlgItem<QLineEdit>(CRunFileCreatePage::kPathId);
        // All four are tried in one open wizard, so a refusal also has to leave it usable for the
        // next file. The messages are cleared per file, so each has to bring exactly one. An idle
        // job means that no import was begun. Collecting the names tells which file was taken by
        // mistake.
        for (const auto& b : bad) {
            shown.clear();
            path->setText(QString::fromStdString(folder.Path() + "/" + b.name));
            wizard->Next(true);
            if (wizard->GetCurrentPage() == wizard->GetCreatePage() &&
                wizard->GetJob().GetState() == ERunFileState::kIdle &&
                shown == std::vector<std::string>{"File Error: Error reading the file."})
                refused.push_back(b.name);
        }
        wizard->OnCancel();
    };
    ASSERT_TRUE(Wizard("run import", "run file end"));
    EXPECT_EQ(refused, (std::vector<std::string>{"truncated.xml", "big.xml", "root.xml", "latin1.xml"}));
    EXPECT_EQ(Report("Other", *console), "report Other:");

    // Twice into Other, its heat started in between, which keeps its time; a console that links
    // afterwards sees one group with one run.
    shown.clear();
    for (int pass = 0; pass < 2; ++pass) {
        bool finished = false;
        g_runImportAnswer = [&](CImportRunDialog* wizard) {
            wizard->GetCreatePage()
                ->GetDlgItem<QLineEdit>(CRunFileCreatePage::kPathId)
                ->setText(QString::fromStdString(file));
            if (pass == 0)
                SaveScreenshot(*wizard, "import_run_create");
            wizard->Next(true);
            finished = QTest::qWaitFor([&] { return wizard->GetFinishPage()->CanGoNext(); }, 20000);
            if (pass == 0)
                SaveScreenshot(*wizard, "import_run_finish");
            wizard->Next(true);
        };
        ASSERT_TRUE(Wizard("run import", "run file end"));
        EXPECT_TRUE(finished) << pass;
        if (pass == 0) {
            // Done between the two passes: the heat in Other now starts at 39600 instead of 36000.
            // The second pass reads the same file with the old time, and the reports at the end
            // must still show 39600 and a single heat.
            ASSERT_TRUE(Step("start other heat", "done start other heat"));
            ASSERT_EQ(Report("Other", *console),
                      "report Other: G1 [Heat 1 " + std::to_string(kHeatTimeOfDay + 3600) + " C1|C2]");
        }
    }
    EXPECT_EQ(shown, std::vector<std::string>{});
    // The second console has nothing from the import itself and learns everything from the server,
    // so its reports show what was really stored.
    console.reset();
    TheJournal().Clear();
    SClientConsole second(kConsoleModule, &MakeConsole, 1);
    second.kernel.Kernel().OpenConnection(Loopback(), environment.kernelPort);
    ASSERT_TRUE(second.kernel.WaitFor("track 0 - ctx 0 0", kProgramWait));
    EXPECT_EQ(Report("Other", second), "report Other: G1 [Heat 1 " + std::to_string(kHeatTimeOfDay + 3600) + " C1|C2]");
    EXPECT_EQ(Report("Sim", second), sim);
}

// Requests that get no answer (an event the server does not know, a run that is gone) end after
// ten seconds instead of waiting for ever.
TEST_F(ExportWizardsServerTest, UnansweredRequestsEndAfterTenSeconds)
{
    const auto start = std::chrono::steady_clock::now();
    // The time is passed in as an argument, so nine and ten seconds are only added to the start
    // and the test does not wait. The limit is inclusive: at 9 seconds the job still waits, at
    // exactly 10 it has ended.
    CRunExport runs(&Comm(), 0x80007777);
    runs.Start(folder.Path() + "/never.xml", start);
    EXPECT_EQ(runs.GetState(start + 9s), ERunFileState::kWaiting);
    EXPECT_EQ(runs.GetState(start + 10s), ERunFileState::kTimedOut);
    CExportPoints points;
    points.SetComm(&Comm());
    points.SetId(0x40007777);
    points.Start(start);
    EXPECT_FALSE(points.CheckTimeout(start + 9s));
    EXPECT_TRUE(points.CheckTimeout(start + 10s));
    EXPECT_FALSE(points.IsDone());
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/never.xml"));
}

// A best-lap merge of the race and two more runs: its fixed columns repeat per run, numbered; its
// round is in per-item mode (no points yet): one result per run, the long preamble cut at a
// character, a run deleted meanwhile named "deleted", and number 2, disqualified in the second
// run, not qualified there only.
TEST_F(ExportWizardsServerTest, MergeExportsRepeatTheirRunsColumnsAndRoundsListTheRuns)
{
    // Race3 is created last, so its entry is the one to wait for; both new runs are needed before
    // the competitors and the merge refer to them.
    ASSERT_TRUE(Step("more runs", "run 1 Race3 active 0 ctx 4 0")) << JournalText();
    ASSERT_TRUE(Step("second competitors", "competitors 1 ctx 7")) << JournalText();
    ASSERT_TRUE(Step("merge", "done merge"));
    // The server's merge view takes its per-run columns from the runs the calculation found.
    ASSERT_TRUE(Pump([&] { return Module().Merge() != nullptr && Module().Merge()->GetRunCount() == 3; }))
        << JournalText();
    ASSERT_TRUE(Step("merge list", "done merge list"));
    ASSERT_TRUE(Pump(
        [&] {
            // The column for the third run's best lap is there only once the calculation has found
            // all three runs, and there must be at least one row per competitor. Both are waited
            // for, as the captions and the file are compared right after.
            const CTTView* view = Module().MergeResults();
            return view != nullptr && view->FindColumn("lgHeader_RunNameBest3") != nullptr &&
                   view->GetOrderedRows().size() >= static_cast<size_t>(kCompetitors);
        },
        20s))
        << JournalText() << " columns " << Module().MergeResults()->GetColumnCount() << " rows "
        << Module().MergeResults()->GetOrderedRows().size() << " merge runs " << Module().Merge()->GetRunCount() << " "
        <<
        [] {
            // Put together only when the wait has failed, as the operands of a failed assertion's
            // message are not evaluated otherwise. It lists the column keys that did arrive.
            std::string keys;
            for (int i = 0; i < Module().MergeResults()->GetColumnCount(); ++i)
                keys += Module().MergeResults()->GetColumn(i)->GetKey() + " ";
            return keys;
        }()
        << " kind " << int(Module().Merge()->m_kind);

    // The fixed set of a best-lap merge with both options, its per-run pair for runs 1 to 3.
    const std::vector<std::string> set = {"lgHeader_Pos",
                                          "lgHeader_No",
                                          "lgHeader_Name",
                                          "lgHeader_Class",
                                          "lgHeader_OverallBestTime",
                                          "lgHeader_InSession",
                                          "lgHeader_RunNameBest1",
                                          "lgHeader_RunName2nd1",
                                          "lgHeader_RunNameBest2",
                                          "lgHeader_RunName2nd2",
                                          "lgHeader_RunNameBest3",
                                          "lgHeader_RunName2nd3",
                                          "lgHeader_Car_RegNumber",
                                          "lgHeader_CarAdditional0",
                                          "lgHeader_CarAdditional1",
                                          "lgHeader_Points"};
    const CTTView& view = *Module().MergeResults();
    std::vector<std::string> captions;
    for (const std::string& key : set)
        if (const CTTColumn* column = view.FindColumn(key))
            captions.push_back(column->GetCaption());
    const std::string path = folder.Path() + "/merge.csv";
    g_exportAnswer = [&](CExportDialog* wizard) {
        auto* page = wizard->GetGeneralPage();
        page->GetDlgItem<QLineEdit>(CExportGeneralPage::kPathId)->setText(QString::fromStdString(path));
        page->GetDlgItem<QRadioButton>(CExportGeneralPage::kFixedId)->click();
        page->GetDlgItem<QCheckBox>(CExportGeneralPage::kClassId)->setChecked(true);
        page->GetDlgItem<QCheckBox>(CExportGeneralPage::kPointsId)->setChecked(true);
        // A best-lap merge has the same caption for its fixed set as practice and qualifying.
        EXPECT_EQ(page->GetDlgItem<QRadioButton>(CExportGeneralPage::kFixedId)->text().toStdString(),
                  TranslateKey("lgButton_Qualify_Columns"));
        wizard->Next(true);
        wizard->Next(true);
    };
    ASSERT_TRUE(Wizard("export merge", "export end")) << JournalText();
    const std::vector<std::string> read = Read(kCsvReader, path, "csv");
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(read[0], Join(captions));
    EXPECT_EQ(captions.size(), set.size()) << "every key of the set is a column of the view";

    // The signed decimal form of a run's id, as the round writes it, or an empty text if no run
    // has that name. Race3's id is taken before the run is deleted.
    const auto id = [&](const char* name) {
        for (CBaseRun* r = Comm().GetFirstRun(); r != nullptr; r = Comm().GetNextRun())
            if (r->m_name == name)
                return std::to_string(static_cast<int32_t>(r->m_id));
        return std::string();
    };
    // The round, the third run deleted meanwhile.
    const std::string race3 = id("Race3");
    ASSERT_TRUE(Step("delete race3", "done delete race3"));
    // Either outcome counts as deleted: the run is still there with its flag, or it can no longer
    // be found.
    ASSERT_TRUE(Pump([&] {
        for (CBaseRun* r = Comm().GetFirstRun(); r != nullptr; r = Comm().GetNextRun())
            if (r->m_name == "Race3")
                return r->IsDeleted();
        return true;
    }));
    ASSERT_TRUE(Wizard("points merge", "points end")) << JournalText();
    const std::string roundPath = folder.Path() + "/merge-round.xml";
    std::ofstream(roundPath) << g_round;
    const std::vector<std::string> round = Read(kRoundReader, roundPath);
    ASSERT_GE(round.size(), 4u) << g_round;
    EXPECT_EQ(std::vector<std::string>(round.begin() + 1, round.begin() + 4),
              (std::vector<std::string>{"result|Race|R1|" + id("Race") + "|",
                                        "result|Race2|Second heat ab|" + id("Race2") + "|",
                                        "result|deleted|R3|" + race3 + "|"}))
        << g_round;
    // Each cell: "<position>,<points>,<qualified>,<run id>".
    int disqualified = 0;
    for (auto line = round.begin() + 4; line != round.end(); ++line) {
        SCOPED_TRACE(*line);
        const bool second = line->starts_with("competitor|2|R2|");
        std::istringstream in(line->substr(line->rfind('|') + 1));
        for (std::string cell; std::getline(in, cell, ';');) {
            std::vector<std::string> fields;
            std::istringstream parts(cell);
            for (std::string field; std::getline(parts, field, ',');)
                fields.push_back(field);
            ASSERT_EQ(fields.size(), 4u) << cell;
            const bool dq = second && fields[3] == id("Race2");
            EXPECT_EQ(fields[2], dq ? "0" : "1") << cell;
            // The two conditions have to agree in every cell: the position reads as the
            // disqualified text exactly where the competitor is number 2 and the run is Race2.
            EXPECT_EQ(fields[0] == TranslateKey("lgLabel_DQ"), dq) << cell;
            disqualified += dq ? 1 : 0;
        }
    }
    // Without this count the loop would also pass if the disqualified cell were not there at all.
    EXPECT_EQ(disqualified, 1) << g_round;
}

// Passing files of R5 records from a Python writer, read in pieces on the worker thread and added
// to a run of the server between a green and a closing flag: a missing file is skipped, a file
// chosen twice is read once, the reserved transponders 9990 to 9999 are left out, UTC 0 takes the
// RTC time, both window ends count, a cut record and garbage are reported; the commit waits while
// another run is active. A console that links afterwards sees the run's passings.
TEST_F(ExportWizardsServerTest, PassingFilesGoIntoARunOnce)
{
    ASSERT_TRUE(Step("import run", "run 1 Imported active 0 ctx 4 0")) << JournalText();
    const int64_t second = 1000000;
    // Microseconds; passing k lies k seconds after this.
    const int64_t base = (int64_t(kSimStart) + 10 * 3600) * second;  // UTC 10:00 on the event's day
    const std::string file = folder.Path() + "/passings.r5";
    const std::string writer = folder.Path() + "/writer.py";
    // Records 1 to 200 are ordinary. Of the extra ones, 202, 203, 204 and 206 are good, which
    // makes 204. 201 has a reserved transponder and 205 is of another kind; neither is counted.
    // The second passing 5 is the one repeat. 208 has one bit turned and 207 lacks its last nine
    // bytes, which makes two broken. On the second reading the 204 and the extra passing 5 give
    // 205 repeats.
    std::ofstream(writer)
        << "import sys, struct\n"
        << "sys.path.insert(0, '" << std::string(RAVELO_SOURCE_DIR) << "/tests/support')\n"
        << "from hostile_clients import r5_record\n"
           "def passing(pid, transponder, utc, rtc=0, kind=1, decoder=7):\n"
           "    return r5_record(kind, [(1, struct.pack('<I', pid)), (3, struct.pack('<I', transponder)),\n"
           "        (4, struct.pack('<q', rtc)), (5, struct.pack('<H', 80)), (6, struct.pack('<H', 12)),\n"
           "        (16, struct.pack('<q', utc)), (0x81, struct.pack('<I', decoder))])\n"
           "base, s = int(sys.argv[2]), 1000000\n"
           "out = b''.join(passing(k, 1001 + k % 6, base + k * s) for k in range(1, 201))\n"
           "out += passing(201, 9995, base + 50 * s) + passing(202, 9989, base + 51 * s)\n"
           "out += passing(203, 10000, base + 52 * s) + passing(204, 1001, 0, base + 53 * s)\n"
           "out += passing(5, 1006, base + 5 * s)\n"  // a repeat of passing 5
           "out += passing(205, 1001, base + 54 * s, kind=2)\n"
           "bad = bytearray(passing(208, 1004, base + 57 * s)); bad[12] ^= 1\n"
           "out += b'garbage' + bytes(bad) + passing(206, 1002, base + 55 * s)\n"
           "out += passing(207, 1003, base + 56 * s)[:-9]\n"  // cut at the end
           "open(sys.argv[1], 'wb').write(out)\n";
    std::string output;
    ASSERT_EQ(RunCommand("python3 '" + writer + "' '" + file + "' " + std::to_string(base) + " 2>&1", output), 0)
        << output;

    uint32_t importedId = 0;
    for (CBaseRun* r = Comm().GetFirstRun(); r != nullptr; r = Comm().GetNextRun())
        if (r->m_name == "Imported")
            importedId = r->m_id;
    CPassingImport import;
    import.SetTarget(&Comm(), importedId);
    import.SetFileList(folder.Path() + "/missing.r5;" + file + ";" + file);
    import.StartReading();
    ASSERT_TRUE(WaitUntil([&] { return !import.IsBusy(); }, 30s));
    // Stored times are local, UTC minus this bias, so the expected times and the window are
    // shifted by the same amount. Without a package it is 0.
    const int64_t bias = g_pPackage != nullptr ? g_pPackage->GetTimeZoneBias() : 0;
    std::vector<std::string> reports;
    for (const auto& r : import.GetReports())
        reports.push_back(r.path.substr(r.path.rfind('/') + 1) + " " + (r.skipped.empty() ? "read" : r.skipped) + " " +
                          std::to_string(r.passings) + " " + std::to_string(r.broken) + " " +
                          std::to_string(r.repeated));
    // 200 + 9989 + 10000 + the RTC one + the one after the garbage; the record failing its check
    // and the cut one are not good; the second reading repeats every passing.
    EXPECT_EQ(reports, (std::vector<std::string>{"missing.r5 Not found 0 0 0", "passings.r5 read 204 2 1",
                                                 "passings.r5 read 0 2 205"}));
    const auto& passings = import.GetPassings();
    ASSERT_EQ(passings.size(), 204u);
    // Keyed by the decoder's passing id, so single passings can be checked by their number in the
    // writer script.
    std::map<uint32_t, int64_t> byId;
    for (const auto& p : passings)
        byId[p.m_decoderPassingId] = p.m_timeOfDay;
    EXPECT_EQ(byId.count(201), 0u) << "transponder 9995";
    EXPECT_EQ(byId.count(202) + byId.count(203), 2u) << "transponders 9989 and 10000";
    EXPECT_EQ(byId[204], base + 53 * second) << "UTC 0 takes the RTC time";
    EXPECT_EQ(byId[100], base + 100 * second - bias);

    // The window from passing 10 to passing 190, both ends in.
    import.SetWindow(base + 10 * second - bias, base + 190 * second - bias);
    // 10 to 190 with both ends is 181. The four others lie 51, 52, 53 and 55 seconds after the
    // base.
    size_t inside = 0;
    for (const auto& p : passings)
        inside += import.IsInWindow(p) ? 1 : 0;
    EXPECT_EQ(inside, 181u + 4u) << "10 to 190, 9989, 10000, the one after the garbage, the RTC one";

    EXPECT_EQ(import.Commit(), CPassingImport::ECommit::kOtherRunActive) << "the race is active";
    // The refused Commit left the passings and the window as they were, so the same import can be
    // committed again as soon as the race is no longer active.
    ASSERT_TRUE(Step("stop", "run 2 Race active 0 ctx 6 0")) << JournalText();
    EXPECT_EQ(import.Commit(), CPassingImport::ECommit::kDone);

    console.reset();
    TheJournal().Clear();
    SClientConsole reader(kConsoleModule, &MakeConsole, 1);
    reader.kernel.Kernel().OpenConnection(Loopback(), environment.kernelPort);
    ASSERT_TRUE(reader.kernel.WaitFor("track 0 - ctx 0 0", kProgramWait));
    // 185 passings and the two flags the import puts around them give "imported 187 flags 2".
    const std::string expected = "imported " + std::to_string(inside + 2) + " flags 2";
    // Polls on its own, because RunHoldsImported works with the fixture's console, which was reset
    // above.
    EXPECT_TRUE(reader.kernel.Host().RunUntil(
        [&] {
            reader.Command("imported passings");
            reader.kernel.WaitFor("done imported passings", 2s);
            for (const std::string& entry : TheJournal().Entries())
                if (entry == expected)
                    return true;
            return false;
        },
        30s))
        << JournalText();
}

// The wizard on a file of ten passings: read, shown, the window set with the pickers; Finish while
// the race is active says so and stays, and after the race has stopped adds the ten and the flags.
TEST_F(ExportWizardsServerTest, PassingImportWizardWaitsForTheActiveRun)
{
    ASSERT_TRUE(Step("import run", "run 1 Imported active 0 ctx 4 0")) << JournalText();
    const QDateTime first = QDateTime::currentDateTime().addDays(-1);
    // Whole seconds, so the first passing lies up to a second before the moment in first. The
    // window's start, cut to the minute, still takes it in.
    const int64_t utc = first.toSecsSinceEpoch() * 1000000;
    const std::string file = folder.Path() + "/ten.r5";
    const std::string writer = folder.Path() + "/ten.py";
    std::ofstream(writer)
        << "import sys, struct\n"
        << "sys.path.insert(0, '" << std::string(RAVELO_SOURCE_DIR) << "/tests/support')\n"
        << "from hostile_clients import r5_record\n"
           "out = b''.join(r5_record(1, [(1, struct.pack('<I', k)), (3, struct.pack('<I', 2000 + k)),\n"
           "    (16, struct.pack('<q', int(sys.argv[2]) + k * 1000000)), (0x81, struct.pack('<I', 3))])\n"
           "    for k in range(10))\n"
           "open(sys.argv[1], 'wb').write(out)\n";
    std::string output;
    ASSERT_EQ(RunCommand("python3 '" + writer + "' '" + file + "' " + std::to_string(utc) + " 2>&1", output), 0)
        << output;

    std::vector<std::string> cells;
    std::vector<std::string> refusals;
    g_passingAnswer = [&](CPassingImportDialog* wizard) {
        wizard->GetGeneralPage()
            ->GetDlgItem<QLineEdit>(CPassingImportGeneralPage::kFilesId)
            ->setText(QString::fromStdString(file));
        SaveScreenshot(*wizard, "import_passing_general");
        wizard->Next(true);
        SaveScreenshot(*wizard, "import_passing_progress");
        // If the file is not read in time, the wizard is cancelled, so that the command ends and
        // the checks below fail instead of the test hanging in an open dialog.
        if (!QTest::qWaitFor([&] { return wizard->GetCurrentPage() == wizard->GetSelectPage(); }, 30000))
            return wizard->OnCancel();
        auto* page = wizard->GetSelectPage();
        SetImportWindow(*page, first, first.addSecs(120));
        auto* list = page->GetDlgItem<CPassingImportListCtrl>(CPassingImportSelectPage::kListId);
        // Each row gives the transponder as the list shows it and 1 or 0 for being in the window.
        // The row's index is used for the import's passings as well, so both have to be in the
        // same order.
        for (int row = 0; row < list->GetItemCount(); ++row)
            cells.push_back(list->CellText(row, 3) + " " +
                            std::to_string(wizard->GetImport().IsInWindow(wizard->GetImport().GetPassings()[row])));
        SaveScreenshot(*wizard, "import_passing_select");
        wizard->Next(true);
        SaveScreenshot(*wizard, "import_passing_finish");
        wizard->Next(true);
        // A copy taken at this moment, with the race still active: it holds what the refused press
        // alone brought up.
        refusals = shown;
        // The command is carried out while the wizard is still open, through the dispatch timer
        // that runs during the wait. The next press may only come after the console has seen the
        // race end, or it would be refused again.
        console->Command("stop");
        (void)QTest::qWaitFor([&] { return Comm().GetActiveRun() == nullptr; }, 30000);
        wizard->Next(true);
    };
    ASSERT_TRUE(Wizard("passing wizard", "passing wizard end")) << JournalText();
    EXPECT_EQ(refusals, std::vector<std::string>{"Import Passings: Another run is active; stop it before importing "
                                                 "passings."});
    std::vector<std::string> expected;
    for (int k = 0; k < 10; ++k) {
        char transponder[32];
        FormatTransponderNumber(transponder, sizeof transponder, 2000 + k);
        expected.push_back(std::string(transponder) + " 1");
    }
    EXPECT_EQ(cells, expected);
    EXPECT_TRUE(RunHoldsImported("imported 12 flags 2")) << JournalText();
}

// Two files of ten passings against a limit of fifteen: the wizard tells which file it left out,
// lists the first file's ten, and adds those and the flags.
TEST_F(ExportWizardsServerTest, PassingImportWizardTellsTheFileOverThePassingLimitAndAddsTheRest)
{
    // Unlike in the wizard test before, the race is stopped beforehand, so the one press at the
    // end is enough.
    ASSERT_TRUE(Step("import run", "run 1 Imported active 0 ctx 4 0")) << JournalText();
    ASSERT_TRUE(Step("stop", "run 2 Race active 0 ctx 6 0")) << JournalText();
    const QDateTime first = QDateTime::currentDateTime().addDays(-1);
    const int64_t utc = first.toSecsSinceEpoch() * 1000000;
    const std::string writer = folder.Path() + "/tens.py";
    // Both files have the same passing ids and transponders but different decoders, 3 and 4. The
    // second file's ten are therefore no repeats of the first's, and 10 + 10 goes over the limit
    // of 15.
    std::ofstream(writer)
        << "import sys, struct\n"
        << "sys.path.insert(0, '" << std::string(RAVELO_SOURCE_DIR) << "/tests/support')\n"
        << "from hostile_clients import r5_record\n"
           "for decoder, name in ((3, 'first.r5'), (4, 'second.r5')):\n"
           "    out = b''.join(r5_record(1, [(1, struct.pack('<I', k)), (3, struct.pack('<I', 2000 + k)),\n"
           "        (16, struct.pack('<q', int(sys.argv[2]) + k * 1000000)), (0x81, struct.pack('<I', decoder))])\n"
           "        for k in range(10))\n"
           "    open(sys.argv[1] + '/' + name, 'wb').write(out)\n";
    std::string output;
    ASSERT_EQ(RunCommand("python3 '" + writer + "' '" + folder.Path() + "' " + std::to_string(utc) + " 2>&1", output),
              0)
        << output;
    const std::string second = folder.Path() + "/second.r5";

    size_t rows = 0;
    bool told = false;
    g_passingAnswer = [&](CPassingImportDialog* wizard) {
        // Set before Next, which starts the reading. The second file would cross the limit after
        // five passings, yet none of it is taken: the list has 10 rows, not 15.
        wizard->GetImport().SetPassingLimit(15);
        wizard->GetGeneralPage()
            ->GetDlgItem<QLineEdit>(CPassingImportGeneralPage::kFilesId)
            ->setText(QString::fromStdString(folder.Path() + "/first.r5;" + second));
        wizard->Next(true);
        if (!QTest::qWaitFor([&] { return wizard->GetCurrentPage() == wizard->GetSelectPage(); }, 30000))
            return wizard->OnCancel();
        // Waited for separately, as the message may come up after the page has already changed.
        told = QTest::qWaitFor([&] { return !shown.empty(); }, 10000);
        auto* page = wizard->GetSelectPage();
        SetImportWindow(*page, first, first.addSecs(120));
        rows = static_cast<size_t>(
            page->GetDlgItem<CPassingImportListCtrl>(CPassingImportSelectPage::kListId)->GetItemCount());
        SaveScreenshot(*wizard, "import_passing_over_limit");
        wizard->Next(true);
        wizard->Next(true);
    };
    ASSERT_TRUE(Wizard("passing wizard", "passing wizard end")) << JournalText();
    EXPECT_TRUE(told);
    EXPECT_EQ(shown,
              std::vector<std::string>{"Import Passings: The files hold more passings than one import takes "
                                       "(15). Nothing of " +
                                       second + " and the files after it was read: import them in another pass."});
    EXPECT_EQ(rows, 10u);
    EXPECT_TRUE(RunHoldsImported("imported 12 flags 2")) << JournalText();
}

// The race's laps: a file that cannot be made sends the wizard back to its file with a message;
// then every lap as CSV, the race's lead-lap column in, no signal columns without the option.
TEST_F(ExportWizardsServerTest, LapTimesOfTheRaceAreWrittenOnceTheyArrive)
{
    const std::string path = folder.Path() + "/laps.csv";
    std::vector<std::string> captions;
    // Stays -1 if the answer never gets as far as counting, which the comparison with the number
    // of competitors then shows.
    int rows = -1;
    int lapColumns = 0;
    g_lapsAnswer = [&](CExportLaptimesDialog* wizard) {
        auto* page = wizard->GetGeneralPage();
        auto* edit = page->GetDlgItem<QLineEdit>(CExportLaptimesGeneralPage::kPathId);
        EXPECT_NE(edit->text().toStdString().find("Sim - Race - " + TranslateKey("lgLabel_Laptimes")),
                  std::string::npos);
        page->GetDlgItem<QCheckBox>(CExportLaptimesGeneralPage::kTransponderId)->setChecked(false);
        page->GetDlgItem<QCheckBox>(CExportLaptimesGeneralPage::kSectionsId)->setChecked(true);
        edit->setText(QString::fromStdString(folder.Path() + "/missing/laps.csv"));
        SaveScreenshot(*wizard, "export_laptimes_general");
        // The first attempt fails only after the laps have been fetched, so the test waits for the
        // wizard to come back to this page before it types the second path.
        wizard->Next(true);
        (void)QTest::qWaitFor([&] { return wizard->GetCurrentPage() == page; }, 20000);
        edit->setText(QString::fromStdString(path));
        wizard->Next(true);
        (void)QTest::qWaitFor([&] { return wizard->GetFinishPage()->CanGoNext(); }, 20000);
        SaveScreenshot(*wizard, "export_laptimes_finish");
        const CTTView* view = wizard->GetList()->GetOpenView();
        // These keys are in the order the file is expected to have them. A column the view lacks
        // is passed over here and missed by the count of five below.
        for (const char* key :
             {"lgHeader_TimeOfDay", "lgHeader_Lap", "lgHeader_LeadLap", "lgHeader_Laptime", "lgHeader_Speed"})
            if (const CTTColumn* column = view != nullptr ? view->FindColumn(key) : nullptr) {
                captions.push_back(column->GetCaption());
                ++lapColumns;
            }
        // The section columns follow the lap columns. Their number depends on the track, so they
        // are found by the start of their key instead of being listed.
        if (view != nullptr)
            for (int i = 0; i < view->GetColumnCount(); ++i)
                if (view->GetColumn(i)->GetKey().find("lgHeader_Sec_") != std::string::npos)
                    captions.push_back(view->GetColumn(i)->GetCaption());
        rows = wizard->GetList()->GetItemCount();
        wizard->Next(true);
    };
    ASSERT_TRUE(Wizard("laps", "laps end")) << JournalText();
    EXPECT_EQ(shown, std::vector<std::string>{"Export Error: Unable to create the export file."});
    ASSERT_EQ(lapColumns, 5) << "the lap view has the lap columns, the race's lead lap among them";
    const std::vector<std::string> read = Read(kCsvReader, path, "csv");
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(read[0], Join(captions));
    EXPECT_GT(rows, kCompetitors) << "two laps each";
    EXPECT_EQ(AppProfile().GetProfileInt("ExportLaptimes", "SectionTimes", -1), 1);
}

// The day's passings of three runs (one running past midnight, one with a comma and one with
// quotes in its name), not those of the day before, read by a console that links afterwards and so
// waits for each run's delivery; Python's csv module reads every line whole. Cancelled part-way
// (the first run written, the second awaited), the file keeps the header and whole lines.
TEST_F(ExportWizardsServerTest, DayPassingsExportWritesEveryRunOfTheDay)
{
    ASSERT_TRUE(Step("day runs", "run 1 Before active 0 ctx 4 0")) << JournalText();
    ASSERT_TRUE(Step("day passings", "done day passings"));
    // The new console must find all passings on the server, so the old one has to have finished
    // its sending before it is dropped.
    ASSERT_TRUE(console->Settled());
    console.reset();
    TheJournal().Clear();
    auto reader = std::make_unique<SClientConsole>(kConsoleModule, &MakeConsole, 1);
    reader->kernel.Kernel().OpenConnection(Loopback(), environment.kernelPort);
    ASSERT_TRUE(reader->kernel.WaitFor("track 0 - ctx 0 0", kProgramWait));
    // The wizard: a folder that is not there is refused and the page stays; then the day's file.
    const std::string path = folder.Path() + "/day.csv";
    // The dialog is opened directly and not by a console command, so no SDispatch serves the
    // kernel. The timer does it instead and outlives each dialog. It checks reader because that is
    // empty for a moment when the console is replaced further down.
    QTimer drain;
    QObject::connect(&drain, &QTimer::timeout, [&] {
        if (reader)
            reader->kernel.Host().Drain();
    });
    drain.start(5);
    bool refused = false;
    bool finished = false;
    WhenOpen<ExportPassingDayDialog>([&](ExportPassingDayDialog* wizard) {
        auto* page = wizard->GetGeneralPage();
        auto* edit = page->GetDlgItem<QLineEdit>(ExportPassingDayGeneralPage::kPathId);
        // The date picker works in local time, so the day is taken from the local form of the
        // moment.
        const QDateTime local = QDateTime::fromSecsSinceEpoch(kSimStart);
        page->GetDlgItem<QDateEdit>(ExportPassingDayGeneralPage::kDayId)->setDate(local.date());
        edit->setText(QString::fromStdString(folder.Path() + "/missing/day.csv"));
        wizard->Next(true);
        refused = wizard->GetCurrentPage() == page && wizard->GetExporter().GetState() == ExportPassingDay::kIdle;
        edit->setText(QString::fromStdString(path));
        SaveScreenshot(*wizard, "export_passing_day_general");
        wizard->Next(true);
        finished = QTest::qWaitFor([&] { return wizard->GetCurrentPage() == wizard->GetFinishPage(); }, 30000);
        SaveScreenshot(*wizard, "export_passing_day_finish");
        // Unticked so that closing the wizard does not also open the written file.
        wizard->GetFinishPage()->GetDlgItem<QCheckBox>(ExportPassingDayFinishPage::kOpenId)->setChecked(false);
        wizard->Next(true);
    });
    {
        // Gone before the console whose data it watches.
        ExportPassingDayDialog wizard(&Comm());
        wizard.DoModal();
    }
    EXPECT_TRUE(refused);
    EXPECT_TRUE(finished);
    EXPECT_EQ(shown, std::vector<std::string>{g_pPackage->GetProductName() + ": Unable to open the file."});
    const char* const dayReader = R"(
import csv, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    for row in csv.reader(f):
        assert len(row) == 11, row
        print(row[0] + '|' + row[3] + '|' + row[4] + '|' + row[10])
)";
    const std::vector<std::string> read = Read(dayReader, path);
    // Day, month and year in local time, as in the file's last column. The text has ten
    // characters, so the buffer is large enough.
    const auto date = [](int64_t seconds) {
        const auto t = static_cast<std::time_t>(seconds);
        std::tm local{};
        localtime_r(&t, &local);
        char text[16];
        std::strftime(text, sizeof text, "%d/%m/%Y", &local);
        return std::string(text);
    };
    const int64_t start = ExportPassingDay::DayOf(kSimStart);
    std::vector<std::string> expected = {"Run|Transponder|Time of Day|Date"};
    // The runs in order of their start, and each run's passings 0, 3000 and 6000 seconds after it.
    // The names are given without quotes and doubling, since Python's reader has already undone
    // them.
    for (const auto& [name, offset] : std::vector<std::pair<std::string, int64_t>>{
             {"Day, one", 36000}, {"Day \"two\"", 43200}, {"Day three", 82800}})
        for (int k = 0; k < 3; ++k) {
            const int64_t seconds = start + offset + 3000 * k;
            char clock[32];
            FormatTime(clock, sizeof clock, (seconds * 1000000 + 200000), true, 1, false);
            expected.push_back(name + "|" + std::to_string(3000 + k) + "|" + clock + "|" + date(seconds));
        }
    EXPECT_EQ(read, expected);
    // Checks the test's own data: 82800 + 6000 = 88800 is more than a day's 86400 seconds, so the
    // last passing has the next day's date. It is exported all the same, because the day is
    // decided by the run's start.
    EXPECT_NE(date(start + 82800 + 6000), date(start)) << "the last run's passings after midnight";

    // A console that holds the first run's passings only: Next writes them at once and asks for
    // the second's (pressed again, it leaves that export alone), and Cancel comes before they are
    // here; their arrival after the Cancel, with the wizard still open, changes nothing.
    reader.reset();
    TheJournal().Clear();
    reader = std::make_unique<SClientConsole>(kConsoleModule, &MakeConsole, 1);
    reader->kernel.Kernel().OpenConnection(Loopback(), environment.kernelPort);
    ASSERT_TRUE(reader->kernel.WaitFor("track 0 - ctx 0 0", kProgramWait));
    // Repeats the command because the passings come in only after they have been asked for. The 3
    // in the expected entry makes sure the whole run is here.
    const auto loaded = [&](const std::string& name) {
        return reader->kernel.Host().RunUntil(
            [&] {
                reader->Command("load " + name);
                return reader->kernel.WaitFor("loaded " + name + " 3", 2s);
            },
            30s);
    };
    ASSERT_TRUE(loaded("Day, one")) << JournalText();
    const std::string cancelled = folder.Path() + "/cancelled.csv";
    bool exporting = false;
    bool arrivedAfterCancel = false;
    WhenOpen<ExportPassingDayDialog>([&](ExportPassingDayDialog* wizard) {
        auto* page = wizard->GetGeneralPage();
        page->GetDlgItem<QDateEdit>(ExportPassingDayGeneralPage::kDayId)
            ->setDate(QDateTime::fromSecsSinceEpoch(kSimStart).date());
        page->GetDlgItem<QLineEdit>(ExportPassingDayGeneralPage::kPathId)->setText(QString::fromStdString(cancelled));
        wizard->Next(true);
        // A second press before the wizard's poll has disabled Next.
        wizard->Next(true);
        // The page is still the first one and the export is running: the first run is written and
        // the second one's passings are not here yet. This is the point at which the Cancel has to
        // come for the test to mean anything.
        exporting =
            wizard->GetCurrentPage() == page && wizard->GetExporter().GetState() == ExportPassingDay::kExporting;
        SaveScreenshot(*wizard, "export_passing_day_exporting");
        wizard->OnCancel();
        // They arrive after the Cancel, before the wizard's loop has ended.
        arrivedAfterCancel = QTest::qWaitFor(
            [&] {
                for (CBaseRun* run = Comm().GetFirstRun(); run != nullptr; run = Comm().GetNextRun())
                    if (auto* held = dynamic_cast<CRun*>(run); held != nullptr && held->m_name == "Day \"two\"")
                        return held->ArePassingsLoaded();
                return false;
            },
            30000);
    });
    {
        ExportPassingDayDialog wizard(&Comm());
        wizard.DoModal();
    }
    EXPECT_TRUE(exporting);
    EXPECT_TRUE(arrivedAfterCancel);
    EXPECT_EQ(shown.size(), 1u) << "no message but the missing folder's";
    EXPECT_TRUE(loaded("Day \"two\"")) << JournalText();
    // The header and the three passings of the first run, and nothing of the second, although its
    // passings arrived while the wizard was still open.
    EXPECT_EQ(Read(dayReader, cancelled), std::vector<std::string>(expected.begin(), expected.begin() + 4));
    const std::string text = ReadWholeFile(cancelled);
    EXPECT_EQ(text.rfind(ExportPassingDay::kHeader, 0), 0u);
    // The last line has its line end, so the file stops between two lines and not within one.
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");

    // A full disk: the failed write is told and the page stays, ready for another file.
    shown.clear();
    bool stayed = false;
    // On Linux /dev/full can be opened, but every write to it fails for lack of space. The failure
    // thus comes while writing, unlike that of the missing folder above. Afterwards the exporter
    // has to be idle and Next enabled, so that the operator can choose another file.
    WhenOpen<ExportPassingDayDialog>([&](ExportPassingDayDialog* wizard) {
        auto* page = wizard->GetGeneralPage();
        page->GetDlgItem<QDateEdit>(ExportPassingDayGeneralPage::kDayId)
            ->setDate(QDateTime::fromSecsSinceEpoch(kSimStart).date());
        page->GetDlgItem<QLineEdit>(ExportPassingDayGeneralPage::kPathId)->setText("/dev/full");
        wizard->Next(true);
        stayed = QTest::qWaitFor([&] { return !shown.empty(); }, 30000) && wizard->GetCurrentPage() == page &&
                 wizard->GetExporter().GetState() == ExportPassingDay::kIdle && page->CanGoNext();
        wizard->OnCancel();
    });
    {
        ExportPassingDayDialog wizard(&Comm());
        wizard.DoModal();
    }
    EXPECT_TRUE(stayed);
    ASSERT_EQ(shown.size(), 1u);
    // The message names the file that could not be written.
    EXPECT_NE(shown[0].find("/dev/full"), std::string::npos) << shown[0];
}

}  // namespace
}  // namespace ravelo::test
