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
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include "Libraries/ResultPage/championship/Championship.h"
#include "Libraries/ResultPage/championship/Round.h"
#include "Libraries/ResultPage/dialogs/ChampionshipDetailsDialog.h"
#include "Libraries/ResultPage/dialogs/NewRoundDialog.h"
#include "Libraries/ResultPage/page/ChampionshipPage.h"
#include "Libraries/Wizards/MergeDefinition.h"
#include "Libraries/Wizards/MergeDialog.h"
#include "Libraries/Wizards/WizardsLanguageTexts.h"
#include "console/controls/Profile.h"
#include "console/controls/UTF8ComboBoxEx.h"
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
// "events" (Sim starts on kSpring2024, "Alpha" too and "Old" a year earlier), "merge" (a merge
// "Both" of the race).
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

private:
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
                c->m_class = k % 2 == 0 ? "B" : "A";
                c->m_transponders = {kFirstTransponder - 1 + static_cast<uint32_t>(k)};
            }
            RaceRun()->Commit(7, 0);
            return;
        }
        if (line == "results") {
            CParameters parameters;
            parameters.SetUInt("UniqueID", Race()->m_id);
            m_results = m_comm->GetView("lgView_Results", false, parameters, 0);
            m_results->SetSortColumn("lgHeader_Pos", true);
            m_watcher.AttachView(m_results);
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
        platform::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, uint32_t) {
            shown.push_back(caption + ": " + text);
            return IDOK;
        });
        server = std::make_unique<ChildProgram>(environment, ServerProgram(), "server");
        ASSERT_TRUE(server->Started());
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
        ASSERT_FALSE(RunSimulatedRace(*console, environment, TRACK_SIM_HOST, kCompetitors,
                                      [this](const std::function<bool()>& done) { return Pump(done); })
                         .empty());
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

}  // namespace
}  // namespace ravelo::test
