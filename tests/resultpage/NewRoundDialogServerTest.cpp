// Rounds picked up from a finished RaveloTrackSim race on a real RaveloServer through the
// championship page's new-round dialog: the event under its year in the picker, the race and a
// merge of it in the tree, the export-points wizard run for the chosen one; what the page stores
// is read by a second console (a child program) and held against the race's results view.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include "Libraries/ResultPage/championship/Championship.h"
#include "Libraries/ResultPage/championship/Round.h"
#include "Libraries/ResultPage/dialogs/ChampionshipDetailsDialog.h"
#include "Libraries/ResultPage/dialogs/NewRoundDialog.h"
#include "Libraries/ResultPage/dialogs/RoundDialog.h"
#include "Libraries/ResultPage/page/ChampionshipPage.h"
#include "Libraries/Wizards/MergeDefinition.h"
#include "Libraries/Wizards/MergeDialog.h"
#include "Libraries/Wizards/WizardsLanguageTexts.h"
#include "console/controls/Profile.h"
#include "console/controls/UTF8ComboBoxEx.h"
#include "console/controls/ZTLListCtrl.h"
#include "console/shell/ConsoleLanguageTexts.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/LocalTimeText.h"
#include "console/widgets/RMEventComboBox.h"
#include "console/widgets/RMTreeCtrl.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/Data.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/ModifyEvent.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"
#include "platform/MessageBox.h"
#include "tests/printing/PrintServerSupport.h"
#include "tests/resultpage/ChampionshipPageSteps.h"
#include "tests/resultpage/ChampionshipPeer.h"
#include "tests/resultpage/EnglishTexts.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPorts.h"
#include "tests/views/SimulatedRace.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;
using Championship::CChampionship;
using Championship::CRound;
using P = CChampionshipPage;

constexpr uint16_t kConsoleModule = 0x38;
constexpr int kCompetitors = 6;
// Noon (UTC) of 1 May 2024 and of 1 May 2023.
constexpr uint32_t kSpring2024 = 1714564800;
constexpr uint32_t kSpring2023 = 1682942400;

class PickUpConsole;
PickUpConsole* g_console = nullptr;  // on the test thread

// The race set-up console with the command library of the console program: "competitors" (six,
// classes "A" for odd and "B" for even numbers), "results" (the race's results view), "order",
// "green" (the race's green flag), "points <p1>,<p2>,..." (the race's points by place), "events"
// (Sim starts on kSpring2024, "Alpha" too and "Old" a year earlier), "merge" (a merge "Both" of
// the race). A second race: "autumn" (event "Autumn" on the track), "race2" (its race "Race2",
// from then on the race of "results", "points" and "green"), "competitors2 <a> <b>" (the six of
// the first race in it, numbers a and b trading transponders), "start2" (Race2 becomes the active
// run).
class PickUpConsole : public RaceSetupModule {
public:
    ~PickUpConsole() override { CDialogLib::Destroy(); }
    void OnInitialize() override
    {
        RaceSetupModule::OnInitialize();
        g_console = this;
        CDialogLib::Create(this, m_comm.get(), nullptr, nullptr, nullptr);
    }
    CRMComm* Comm() const { return m_comm.get(); }
    CTTView* Results() const { return m_results; }
    CBaseEvent* SimEvent() { return Event(); }
    uint32_t RaceId() { return Race() != nullptr ? Race()->m_id : 0; }
    CBaseMerge* Merge() { return m_comm->GetFirstMerge(); }
    CBaseEvent* AutumnEvent()
    {
        for (CBaseEvent* e = Data().GetFirstEvent(); e != nullptr; e = Data().GetNextEvent())
            if (e->m_name == "Autumn")
                return e;
        return nullptr;
    }
    uint32_t SecondRaceId() { return RunNamed("Race2") != nullptr ? RunNamed("Race2")->m_id : 0; }

private:
    void Run(const std::string& line) override
    {
        if (RunSetupCommand(line) || (line == "timelines" && AddSimulatorTimelines()) ||
            (line == "green" && GiveGreenFlag(kGreenFlagTime, Current())))
            return;
        if (line == "competitors" && FollowCompetitors()) {
            AddCompetitors(*RaceRun(), 0, 0);
            return;
        }
        if (line.rfind("competitors2 ", 0) == 0 && RunNamed("Race2") != nullptr) {
            int a = 0;
            int b = 0;
            std::istringstream(line.substr(13)) >> a >> b;
            auto* second = dynamic_cast<CRun*>(RunNamed("Race2"));
            second->AddObserver(&m_competitors);
            AddCompetitors(*second, a, b);
            return;
        }
        if (line == "autumn") {
            CModifyEvent* event = Data().NewEvent(nullptr);
            event->m_name = "Autumn";
            event->m_trackId = Track()->m_id;
            Data().Commit(3, 0);
        } else if (line == "race2" && AutumnEvent() != nullptr) {
            CModifyRun* run = Data().NewRun(Data().GetDefaultRun());
            run->m_name = "Race2";
            run->m_eventId = AutumnEvent()->m_id;
            run->m_type = CBaseRun::kTypeRace;
            Data().Commit(4, 0);
            m_current = "Race2";
        } else if (line == "start2" && RunNamed("Race2") != nullptr) {
            Data().ModifyRun(RunNamed("Race2"))->m_flags |= CBaseRun::kFlagActive;
            Data().Commit(5, 0);
        } else if (line == "results") {
            CParameters parameters;
            parameters.SetUInt("UniqueID", Current()->m_id);
            m_results = m_comm->GetView("lgView_Results", false, parameters, 0);
            m_results->SetSortColumn("lgHeader_Pos", true);
            m_watcher.AttachView(m_results);
        } else if (line.rfind("points ", 0) == 0) {
            // The race's points by place, as a points table gives them.
            std::istringstream in(line.substr(7));
            std::vector<double> table;
            for (std::string value; std::getline(in, value, ',');)
                table.push_back(std::stod(value));
            for (const CTTViewRow* row : m_results->GetOrderedRows()) {
                const CTTViewCell* pos = m_results->GetCell(*row, "lgHeader_Pos");
                const int place = pos != nullptr ? std::atoi(pos->GetText()) : 0;
                if (row->GetId() == CTTViewRow::kNoId || place < 1 || place > static_cast<int>(table.size()))
                    continue;
                if (CModifyCompetitor* c = m_comm->ModifyCompetitor(Current()->m_id, row->GetId()))
                    c->m_points = table[static_cast<size_t>(place - 1)];
            }
            m_comm->Commit(12, 0);
        } else if (line == "order") {
            Note(OrderNote(*m_results));
        } else if (line == "events") {
            CData& data = Data();
            data.ModifyEvent(Event())->m_startDate = kSpring2024;
            for (const auto& [name, start] : {std::pair{"Alpha", kSpring2024}, std::pair{"Old", kSpring2023}}) {
                CModifyEvent* event = data.NewEvent(nullptr);
                event->m_name = name;
                event->m_startDate = start;
                event->m_trackId = Track()->m_id;
            }
            data.Commit(3, 0);
        } else if (line == "merge") {
            CMergeDefinition definition;
            definition.SetComm(m_comm.get());
            definition.Load(CMergeDefinition::kNoId, Event()->m_id);
            definition.SetName("Both");
            definition.SetType(CMergeDefinition::kTypeBestLap);
            definition.AddItem(Race()->m_id);
            definition.Commit(1, 0);
        }
        Note("done " + line);
    }

    // The six with classes "A" for odd and "B" for even numbers; numbers a and b trade their
    // transponders.
    void AddCompetitors(CRun& run, int a, int b)
    {
        for (int k = 1; k <= kCompetitors; ++k) {
            CModifyCompetitor* c = run.NewCompetitor();
            c->m_number = std::to_string(k);
            c->m_firstName = "Driver";
            c->m_lastName = std::to_string(k);
            c->m_class = k % 2 == 0 ? "B" : "A";
            const int holder = k == a ? b : k == b ? a : k;
            c->m_transponders = {kFirstTransponder - 1 + static_cast<uint32_t>(holder)};
        }
        run.Commit(7, 0);
    }
    CRun* Current() { return dynamic_cast<CRun*>(RunNamed(m_current)); }

    std::string m_current = "Race";  // the race of "results" and "green"
    // The view is refreshed only while it is observed.
    struct SWatcher : CTTViewObserver {
        void OnViewUpdate(int, CTTView&) override {}
    } m_watcher;
    CTTView* m_results = nullptr;
};

CBaseModule* MakeConsole() { return new PickUpConsole(); }

class NewRoundDialogServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QtTestApp();
        static const bool registered = [] {
            RegisterLanguageTable(ConsoleLanguageTable());
            RegisterLanguageTable(WizardsLanguageTable());
            return true;
        }();
        (void)registered;
        UseEnglishTexts();
        RegisterChampionshipPage();
        RegisterWizardDialogs();
        platform::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, uint32_t type) {
            shown.push_back(caption + ": " + text);
            return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
        });
        ASSERT_EQ(StartServerListening(environment, server, "server"), ServerStart::kListening) << server->Err();
        ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait)) << server->Err();
        other = StartChampionshipConsole(environment.kernelPort);
        std::filesystem::create_directories(folder.Path() + "/Config");
        AppProfile().SetPath(folder.Path() + "/Config/Ravelo.ini");
        console = std::make_unique<SClientConsole>(kConsoleModule, &MakeConsole, 1);
        ASSERT_TRUE(SetUpRace(*console, environment.kernelPort)) << JournalText();
        ASSERT_NO_FATAL_FAILURE(RunRace());
    }
    void TearDown() override
    {
        page.reset();
        frame.reset();
        platform::SetMessageBoxHandler({});
        AppProfile().SetPath("");
        console.reset();
        other.reset();
        if (server) {
            EXPECT_TRUE(server->Signal(SIGTERM));
            EXPECT_EQ(server->WaitExit(kProgramWait), 0) << server->Err();
        }
    }
    bool Step(const std::string& command, const std::string& note)
    {
        console->Command(command);
        return console->kernel.WaitFor(note);
    }
    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds timeout = 90s)
    {
        return console->kernel.Host().RunUntil(
            [&] {
                QCoreApplication::processEvents();
                return done();
            },
            timeout);
    }
    // The race of six run by RaveloTrackSim until every competitor has a place that stays.
    void RunRace()
    {
        ASSERT_TRUE(Step("results", "done results"));
        order = RunSimulatedRace(*console, environment, TRACK_SIM_HOST, kCompetitors,
                                 [this](const std::function<bool()>& done) { return Pump(done); });
        ASSERT_FALSE(order.empty());
    }
    void OpenPage()
    {
        frame = std::make_unique<QWidget>();
        frame->resize(1400, 760);
        SPageServices services;
        services.module = g_console;
        services.rmComm = g_console->Comm();
        page = std::make_unique<CChampionshipPage>(services);
        page->CreatePage(frame.get());
        page->setGeometry(frame->rect());
        frame->show();
        page->show();
    }
    // A command whose dialog the answer handles once open, the console's kernel served meanwhile
    // (also while the export-points wizard runs inside the dialog).
    template <typename D>
    void RunModal(int command, std::function<void(D*)> answer)
    {
        QTimer pump;
        QObject::connect(&pump, &QTimer::timeout, [this] { console->kernel.Host().Drain(); });
        pump.start(5);
        // A failed assertion leaves the answer early: the dialog is closed, not left waiting.
        WhenOpen<D>([&answer](D* d) {
            answer(d);
            if (d->isVisible())
                d->OnCancel();
        });
        page->OnCommand(command);
    }
    // Per number of the race's results view: its place and points.
    std::map<std::string, std::pair<std::string, double>> RaceStands() const
    {
        const CTTView& view = *g_console->Results();
        std::map<std::string, std::pair<std::string, double>> stands;
        for (const CTTViewRow* row : view.GetOrderedRows()) {
            if (row->GetId() == CTTViewRow::kNoId)
                continue;
            stands[view.GetCell(*row, "lgHeader_No")->GetText()] = {
                view.GetCell(*row, "lgHeader_Pos")->GetText(),
                std::atof(view.GetCell(*row, "lgHeader_Points")->GetText())};
        }
        return stands;
    }
    // The second console's championship "Cup" once it has rounds rounds.
    std::unique_ptr<CChampionship> OtherCup(int rounds)
    {
        std::string document;
        Pump([&] {
            for (const std::string& line : ChampionshipsOf(*other)) {
                // "<name>|<season>|<identifier>|<rounds>|<document>"
                std::vector<size_t> bars;
                for (size_t at = line.find('|'); at != std::string::npos && bars.size() < 4;
                     at = line.find('|', at + 1))
                    bars.push_back(at);
                if (bars.size() == 4 && line.rfind("Cup|", 0) == 0 &&
                    line.substr(bars[2] + 1, bars[3] - bars[2] - 1) == std::to_string(rounds)) {
                    document = line.substr(bars[3] + 1);
                    return true;
                }
            }
            return false;
        });
        auto cup = std::make_unique<CChampionship>(nullptr, nullptr, 0, 0);
        CXmlDocument xml;
        if (!document.empty() && xml.SetDocumentUtf8(document))
            cup->ReadXml(xml);
        return cup;
    }
    // Picks up the tree's item through the dialog; the classes page keeps the classes given.
    void PickUp(const std::function<void(CRMTreeCtrl&)>& choose, const std::vector<std::string>& keep,
                const std::string& screenshot)
    {
        using D = CNewRoundDialog;
        RunModal<D>(P::kNewRound, [&](D* d) {
            ASSERT_TRUE(d->GetDlgItem<QRadioButton>(D::kPickUp)->isChecked());
            d->OnNext();
            auto* tree = d->GetDlgItem<CRMTreeCtrl>(D::kTree);
            ASSERT_TRUE(tree->isVisible());
            ASSERT_TRUE(d->GetDlgItem(D::kEvents)->isVisible());
            // An event row is no source: the dialog stays.
            tree->setCurrentItem(nullptr);
            d->OnNext();
            EXPECT_EQ(d->GetPage(), D::kRoundPage);
            choose(*tree);
            if (!screenshot.empty()) {
                EXPECT_FALSE(SaveScreenshot(*d, screenshot).empty());
            }
            d->OnNext();
            ASSERT_EQ(d->GetPage(), D::kClassPage);
            auto* classes = d->GetDlgItem<QTreeWidget>(D::kClasses);
            for (int i = 0; i < classes->topLevelItemCount(); ++i) {
                QTreeWidgetItem* row = classes->topLevelItem(i);
                const bool kept = std::find(keep.begin(), keep.end(), row->text(0).toStdString()) != keep.end();
                row->setCheckState(0, kept ? Qt::Checked : Qt::Unchecked);
            }
            d->OnNext();
        });
    }

    ServerEnvironment environment;
    TempFolder folder;
    std::string order;  // the last race's "order" note
    std::vector<std::string> shown;
    std::unique_ptr<ChildProgram> server;
    std::unique_ptr<PeerProcess> other;
    std::unique_ptr<SClientConsole> console;
    std::unique_ptr<QWidget> frame;
    std::unique_ptr<CChampionshipPage> page;
};

// The race's round, then the merge's with class "A" only: both stored with the race's places and
// points and read so by the second console.
TEST_F(NewRoundDialogServerTest, RoundsFromTheRaceAndItsMergeCarryTheRacesPlacesAndPoints)
{
    ASSERT_TRUE(Step("merge", "done merge"));
    ASSERT_TRUE(Pump([] { return g_console->Merge() != nullptr; }));
    const auto stands = RaceStands();
    ASSERT_EQ(stands.size(), static_cast<size_t>(kCompetitors));
    const int32_t raceId = static_cast<int32_t>(g_console->RaceId());

    OpenPage();
    RunModal<CChampionshipDetailsDialog>(P::kNewChampionship, [](CChampionshipDetailsDialog* d) {
        d->GetDlgItem<QLineEdit>(CChampionshipDetailsDialog::kName)->setText("Cup");
        d->GetDlgItem<QLineEdit>(CChampionshipDetailsDialog::kSeason)->setText("2024");
        d->OnOK();
    });
    ASSERT_TRUE(Pump([&] { return page->GetCurrent() != nullptr; }));
    page->SelectEvent(g_console->SimEvent());

    // The picker: newest year first, equal starts by name, the page's event chosen; another
    // event's row shows its own (empty) tree, a year row changes nothing.
    ASSERT_TRUE(Step("events", "done events"));
    ASSERT_TRUE(Pump([] {
        return RootEventsNewestFirst(g_console->Comm()).size() == 3 &&
               g_console->SimEvent()->m_startDate == kSpring2024;
    }));
    bool pickerChecked = false;
    RunModal<CNewRoundDialog>(P::kNewRound, [&](CNewRoundDialog* d) {
        auto* events = d->GetDlgItem<CUTF8ComboBoxEx>(CNewRoundDialog::kEvents);
        auto* tree = d->GetDlgItem<CRMTreeCtrl>(CNewRoundDialog::kTree);
        std::vector<std::string> rows;
        for (int i = 0; i < events->count(); ++i)
            rows.push_back(events->itemText(i).toStdString().substr(0, 5) + " " +
                           std::to_string(events->GetItemIndent(i)) + " " + (events->GetItemData(i) == -1 ? "-" : "e"));
        EXPECT_EQ(rows, (std::vector<std::string>{"2024 0 -", "Alpha 3 e", "Sim,  3 e", "2023 0 -", "Old,  3 e"}));
        ASSERT_EQ(events->count(), 5);
        EXPECT_EQ(events->GetItemData(2), static_cast<int64_t>(g_console->SimEvent()->m_id));
        EXPECT_EQ(events->currentIndex(), 2);
        EXPECT_NE(tree->FindItem(g_console->RaceId()), nullptr);
        d->OnEventSelected(3);
        EXPECT_NE(tree->FindItem(g_console->RaceId()), nullptr);
        d->OnEventSelected(4);
        EXPECT_EQ(tree->FindItem(g_console->RaceId()), nullptr);
        EXPECT_EQ(tree->topLevelItemCount(), 0);
        d->OnEventSelected(2);
        EXPECT_NE(tree->FindItem(g_console->RaceId()), nullptr);
        pickerChecked = true;
        d->OnCancel();
    });
    ASSERT_TRUE(pickerChecked);
    EXPECT_EQ(page->GetCurrent()->GetRoundCount(), 0);

    ASSERT_NO_FATAL_FAILURE(PickUp([&](CRMTreeCtrl& tree) { tree.SelectRun(g_console->RaceId()); }, {"A", "B"},
                                   "championship_new_round_pick_up"));
    {
        std::unique_ptr<CChampionship> cup = OtherCup(1);
        ASSERT_EQ(cup->GetRoundCount(), 1);
        CRound* round = cup->GetRound(0);
        EXPECT_EQ(round->name, "Sim");
        ASSERT_EQ(round->GetResultCount(), 1);
        EXPECT_EQ(round->GetResult(0)->id, raceId);
        ASSERT_EQ(round->GetCompetitorCount(), kCompetitors);
        for (const auto& record : round->Competitors().Items()) {
            SCOPED_TRACE(record->no);
            ASSERT_EQ(stands.count(record->no), 1u);
            const auto& [position, points] = stands.at(record->no);
            EXPECT_EQ(record->position, position);
            const Championship::CResultRow* row = record->FindResultRow(raceId);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->position, position);
            EXPECT_DOUBLE_EQ(row->points, points);
        }
    }

    const uint32_t mergeId = g_console->Merge()->m_id;
    ASSERT_NO_FATAL_FAILURE(PickUp([&](CRMTreeCtrl& tree) { tree.SelectMerge(mergeId); }, {"A"}, ""));
    std::unique_ptr<CChampionship> cup = OtherCup(2);
    ASSERT_EQ(cup->GetRoundCount(), 2);
    CRound* round = cup->GetRound(1);
    ASSERT_EQ(round->GetResultCount(), 1);
    EXPECT_EQ(round->GetResult(0)->id, raceId);
    ASSERT_EQ(round->GetCompetitorCount(), kCompetitors / 2);
    for (const auto& record : round->Competitors().Items()) {
        SCOPED_TRACE(record->no);
        EXPECT_EQ(record->classname, "A");
        const Championship::CResultRow* row = record->FindResultRow(raceId);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->position, stands.at(record->no).first);
        EXPECT_DOUBLE_EQ(row->points, stands.at(record->no).second);
    }
    EXPECT_TRUE(shown.empty()) << shown.front();
}

// The numbers of an "order" note by place.
std::vector<std::string> Numbers(const std::string& order)
{
    std::vector<std::string> numbers;
    std::istringstream in(order.substr(order.find(' ', 6) + 1));
    for (std::string number; std::getline(in, number, ',');)
        numbers.push_back(number);
    return numbers;
}

// The points of both races by place: the first two alike, so the first race's two leaders, who
// trade places in the second, stay tied on every points rule.
constexpr const char* kTable = "10,10,6,4,2,1";

// A championship of two simulated races made on the page with its ties solved by points: a round
// picked up from each, shown with the standings; the tie of the first race's two leaders (they
// trade transponders for the second, so the simulator on its seed brings them home the other way
// round) moved up through its link, the tie orders stored and read by the second console; a round
// renamed and one deleted, each read there too; a change of another championship made there
// brings the overview back.
TEST_F(NewRoundDialogServerTest, ChampionshipOfTwoRacesIsKeptThroughItsRoundsAndLinks)
{
    const auto pointsShown = [this](const std::string& number, double points) {
        return Pump([&] {
            const auto stands = RaceStands();
            const auto found = stands.find(number);
            return found != stands.end() && found->second.second == points;
        });
    };
    const std::vector<std::string> first = Numbers(order);
    ASSERT_EQ(first.size(), static_cast<size_t>(kCompetitors)) << order;
    ASSERT_TRUE(Step(std::string("points ") + kTable, std::string("done points ") + kTable));
    ASSERT_TRUE(pointsShown(first[5], 1));
    const auto firstStands = RaceStands();
    const int32_t firstId = static_cast<int32_t>(g_console->RaceId());
    ASSERT_TRUE(Step("stop", "run 2 Race active 0 ctx 6 0"));
    ASSERT_TRUE(Step("autumn", "event 1 Autumn ctx 3 0"));
    ASSERT_TRUE(Step("race2", "run 1 Race2 active 0 ctx 4 0"));
    TheJournal().Clear();
    ASSERT_TRUE(Step("competitors2 " + first[0] + " " + first[1], "competitors 1 ctx 7"));
    ASSERT_TRUE(Step("start2", "run 2 Race2 active 1 ctx 5 0"));
    ASSERT_NO_FATAL_FAILURE(RunRace());
    std::vector<std::string> swapped = first;
    std::swap(swapped[0], swapped[1]);
    ASSERT_EQ(Numbers(order), swapped) << order;
    TheJournal().Clear();
    ASSERT_TRUE(Step(std::string("points ") + kTable, std::string("done points ") + kTable));
    ASSERT_TRUE(pointsShown(first[5], 1));
    const auto secondStands = RaceStands();
    const int32_t secondId = static_cast<int32_t>(g_console->SecondRaceId());

    OpenPage();
    RunModal<CChampionshipDetailsDialog>(P::kNewChampionship, [](CChampionshipDetailsDialog* d) {
        d->GetDlgItem<QLineEdit>(CChampionshipDetailsDialog::kName)->setText("Cup");
        d->GetDlgItem<QLineEdit>(CChampionshipDetailsDialog::kSeason)->setText("2024");
        d->GetDlgItem<QComboBox>(CChampionshipDetailsDialog::kTie)->setCurrentIndex(CChampionship::kPointsAllRounds);
        d->OnOK();
    });
    ASSERT_TRUE(Pump([&] { return page->GetCurrent() != nullptr; }));
    page->SelectEvent(g_console->SimEvent());
    ASSERT_NO_FATAL_FAILURE(PickUp([](CRMTreeCtrl& tree) { tree.SelectRun(g_console->RaceId()); }, {"A", "B"}, ""));
    ASSERT_EQ(OtherCup(1)->GetRoundCount(), 1);
    page->SelectEvent(g_console->AutumnEvent());
    ASSERT_NO_FATAL_FAILURE(
        PickUp([](CRMTreeCtrl& tree) { tree.SelectRun(g_console->SecondRaceId()); }, {"A", "B"}, ""));
    std::unique_ptr<CChampionship> cup = OtherCup(2);
    ASSERT_EQ(cup->GetRoundCount(), 2);
    const struct {
        const char* name;
        int32_t id;
        const std::map<std::string, std::pair<std::string, double>>& stands;
    } rounds[] = {{"Sim", firstId, firstStands}, {"Autumn", secondId, secondStands}};
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(rounds[r].name);
        CRound* round = cup->GetRound(r);
        EXPECT_EQ(round->name, rounds[r].name);
        ASSERT_EQ(round->GetResultCount(), 1);
        EXPECT_EQ(round->GetResult(0)->id, rounds[r].id);
        ASSERT_EQ(round->GetCompetitorCount(), kCompetitors);
        for (const auto& record : round->Competitors().Items()) {
            const Championship::CResultRow* row = record->FindResultRow(rounds[r].id);
            ASSERT_NE(row, nullptr) << record->no;
            EXPECT_EQ(row->position, rounds[r].stands.at(record->no).first) << record->no;
            EXPECT_DOUBLE_EQ(row->points, rounds[r].stands.at(record->no).second) << record->no;
        }
    }
    ASSERT_TRUE(Pump([&] { return page->GetRoundList()->GetItemCount() == 2; }));

    // The leaders on 20 each, by number while no tie order is set; the second moves up by its link.
    page->GetDisplayTies()->click();
    ASSERT_TRUE(Pump([&] { return PageShows(*page, "Autumn") && PageShows(*page, "Place up"); }));
    const std::string upper = std::min(first[0], first[1]);
    const std::string lower = std::max(first[0], first[1]);
    const auto above = [&](const std::string& a, const std::string& b) {
        const std::string text = page->GetBrowser()->GetPlainText();
        return text.find("Driver " + a) < text.find("Driver " + b);
    };
    EXPECT_TRUE(above(upper, lower)) << page->GetBrowser()->GetPlainText();
    EXPECT_FALSE(SaveScreenshot(*frame, "championship_page_two_races").empty());
    ClickLink(*page, "action=1&id=2");
    std::string moved;
    EXPECT_TRUE(Pump([&] {
        return !(moved = RecordOf(*other, "Cup", [](const std::string& l) {
                     return l.find("tiesolver") != std::string::npos;
                 })).empty();
    }));
    EXPECT_TRUE(std::regex_search(moved, std::regex("lastname=\"" + lower + "\"[^>]*tiesolver=\"1\""))) << moved;
    EXPECT_TRUE(std::regex_search(moved, std::regex("lastname=\"" + upper + "\"[^>]*tiesolver=\"2\""))) << moved;
    EXPECT_TRUE(Pump([&] { return above(lower, upper); })) << page->GetBrowser()->GetPlainText();
    EXPECT_EQ(page->GetBrowser()->url().toLocalFile().toStdString(), page->GetPageFile());

    // The first round renamed in its dialog, the second deleted after the question.
    const auto rowOf = [&](const std::string& name) {
        for (int i = 0; i < page->GetRoundList()->GetItemCount(); ++i)
            if (page->GetRoundList()->GetItemTextUTF8(i, 1) == name)
                return i;
        return -1;
    };
    ASSERT_GE(rowOf("Sim"), 0);
    page->GetRoundList()->SetItemState(rowOf("Sim"), LVIS_SELECTED, LVIS_SELECTED);
    RunModal<CRoundDialog>(P::kEditRound, [](CRoundDialog* d) {
        d->GetDlgItem<QLineEdit>(CRoundDialog::kName)->setText("Spring");
        d->OnOK();
    });
    EXPECT_TRUE(Pump([&] {
        return !RecordOf(*other, "Cup", [](const std::string& l) {
                    return l.find("<round name=\"Spring\"") != std::string::npos;
                }).empty();
    }));
    ASSERT_TRUE(Pump([&] { return rowOf("Spring") >= 0; }));
    page->GetRoundList()->SetItemState(rowOf("Autumn"), LVIS_SELECTED, LVIS_SELECTED);
    page->OnCommand(P::kDeleteRound);
    EXPECT_EQ(shown, std::vector<std::string>{"Delete event: Delete the selected event result from the championship?"});
    cup = OtherCup(1);
    ASSERT_EQ(cup->GetRoundCount(), 1);
    EXPECT_EQ(cup->GetRound(0)->name, "Spring");
    EXPECT_EQ(cup->GetRound(0)->GetResult(0)->id, firstId);

    // Another championship made and changed at the second console: the overview comes back.
    other->Send("56 new Trophy|2023");
    ASSERT_FALSE(other->TakeThrough("saved", 30s).empty());
    ASSERT_TRUE(Pump([&] { return page->GetList()->GetCount() == 2; }));
    other->Send("56 change Trophy|Trophy B");
    ASSERT_TRUE(Pump([&] { return page->GetCurrent() == nullptr && PageShows(*page, "Trophy B"); }));
    EXPECT_EQ(page->GetSelector()->currentIndex(), -1);
}

}  // namespace
}  // namespace ravelo::test
