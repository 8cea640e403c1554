// The points wizard on a race of RaveloTrackSim on a real RaveloServer, opened through the
// console's command library and answered as an operator does: classes combined and a scheme
// chosen per group, one scheme for all with live points, and a Cancel on the finish page. A
// console that links afterwards reads what the server keeps: every competitor's points, the
// run's "PointsScheme" document and its scheme texts, and the points of the server's results.

#include <algorithm>
#include <chrono>
#include <cstdlib>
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
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "Libraries/ResultPage/Points.h"
#include "Libraries/ResultPage/PointsSchemeList.h"
#include "Libraries/ResultPage/dialogs/PointSchemesDialog.h"
#include "Libraries/ResultPage/dialogs/PointsDialog.h"
#include "Libraries/ResultPage/dialogs/PointsDialogs.h"
#include "Libraries/ResultPage/dialogs/PointsEditDialog.h"
#include "Libraries/ResultPage/dialogs/PointsFinishPage.h"
#include "Libraries/ResultPage/dialogs/PointsSchemePage.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/UITheme.h"
#include "console/controls/UTF8ListCtrl.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/RMListCtrl.h"
#include "console/widgets/WidgetsLanguageTexts.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/DataLanguageTexts.h"
#include "framework/data/PointsScheme.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/FrameworkLanguageTables.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"
#include "platform/MessageBox.h"
#include "tests/printing/PrintServerSupport.h"
#include "tests/resultpage/EnglishTexts.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

constexpr uint16_t kConsoleModule = 0x38;
// Competitor k (1 to 6) is of class kClasses[k - 1].
constexpr const char* kClasses[] = {"A", "B", "C", "A", "B", "C"};
constexpr int kCompetitors = 6;

std::function<void()> g_dispatch;
// What the test does in the wizard, or in the list of schemes, once it is open.
std::function<void(CPointsDialog*)> g_answer;
std::function<void(CPointSchemesDialog*)> g_schemesAnswer;

std::string Visible(std::string text)
{
    // The classes' tabs, raw or as the attributes' character references.
    for (size_t at = text.find("&#9;"); at != std::string::npos; at = text.find("&#9;", at))
        text.replace(at, 4, "\t");
    for (char& c : text)
        if (c == '\t')
            c = '|';
    std::erase(text, '\r');
    std::erase(text, '\n');
    return text;
}

std::string Number(double value)
{
    char buffer[16];
    return FormatDoubleShort(buffer, value);
}

class Watcher : public CTTViewObserver {
public:
    void OnViewUpdate(int, CTTView&) override {}
};

// The console: the race set-up; "competitors" (six in classes A, B, C); "order" (notes "order
// <count> <numbers by position>"); "wizard" (the points wizard for the race through the command
// library, answered by g_answer; notes "wizard end <result>"); "report" (notes "points <number>
// <class> <points>" per competitor, "param <document>", "texts <keys>", "view <number> <points>"
// per row of the server's results, then "report ends").
class PointsConsole : public FileRaceModule {
public:
    void OnInitialize() override
    {
        FileRaceModule::OnInitialize();
        m_lib = std::make_unique<CDialogLib>(this, m_comm.get(), &m_files, nullptr, nullptr);
    }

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
                c->m_name = "Driver " + std::to_string(k);
                c->m_class = kClasses[k - 1];
                c->m_transponders = {kFirstTransponder - 1 + static_cast<uint32_t>(k)};
            }
            RaceRun()->Commit(7, 0);
            return;
        }
        if (line == "second" && Event() != nullptr) {
            CModifyRun* run = Data().NewRun(Data().GetDefaultRun());
            run->m_name = "Race2";
            run->m_eventId = Event()->m_id;
            Data().Commit(4, 0);
        } else if (line == "second competitors" && RunNamed("Race2") != nullptr) {
            auto* run = dynamic_cast<CRun*>(RunNamed("Race2"));
            run->AddObserver(&m_second);
            for (const char* cls : {"b", "c"}) {
                CModifyCompetitor* c = run->NewCompetitor();
                c->m_number = cls;
                c->m_class = cls;
            }
            run->Commit(7, 0);
        } else if (line == "results") {
            FollowCompetitors();
            CParameters parameters;
            parameters.SetUInt("UniqueID", Race()->m_id);
            m_results = m_comm->GetView("lgView_Results", false, parameters, 0);
            m_results->SetSortColumn("lgHeader_Pos", true);
            m_watcher.AttachView(m_results);
        } else if (line == "order") {
            Note(OrderNote(*m_results));
        } else if (line.rfind("wizard", 0) == 0) {
            QTimer dispatch;
            QObject::connect(&dispatch, &QTimer::timeout, [] { g_dispatch(); });
            dispatch.start(5);
            WhenOpen<CPointsDialog>([](CPointsDialog* wizard) {
                Note("wizard open");
                g_answer(wizard);
            });
            RegisterPointsDialogs();
            m_lib->ShowPointsWizard(line == "wizard" ? Race()->m_id : RunNamed(line.substr(7))->m_id);
            Note("wizard end");
        } else if (line == "schemes") {
            QTimer dispatch;
            QObject::connect(&dispatch, &QTimer::timeout, [] { g_dispatch(); });
            dispatch.start(5);
            WhenOpen<CPointSchemesDialog>(g_schemesAnswer);
            RegisterPointsDialogs();
            m_lib->ShowPointSchemes();
            Note("schemes end");
        } else if (line == "report") {
            CBaseRun* race = Race();
            for (CBaseCompetitor* c = m_comm->GetFirstCompetitor(race->m_id); c != nullptr;
                 c = m_comm->GetNextCompetitor(race->m_id))
                Note("points " + c->m_number + " " + c->m_class + " " + Number(c->m_points));
            Note("param " + Visible(race->GetParameterString(CPoints::kParameter)));
            std::string keys;
            for (const auto& [key, text] : race->GetNamedBlocks())
                keys += Visible(key) + ";";
            Note("texts " + keys);
            for (const CTTViewRow* row : m_results->GetOrderedRows()) {
                const CTTViewCell* number = m_results->GetCell(*row, "lgHeader_No");
                const CTTViewCell* points = m_results->GetCell(*row, "lgHeader_Points");
                if (number != nullptr && points != nullptr)
                    Note(std::string("view ") + number->GetText() + " " + points->GetText());
            }
            Note("report ends");
        }
        Note("done " + line);
    }

    std::unique_ptr<CDialogLib> m_lib;
    CompetitorsJournal m_second;
    CTTView* m_results = nullptr;
    Watcher m_watcher;
};

CBaseModule* MakeConsole() { return new PointsConsole(); }

// A page of the wizard by its class (the pages have no meta-object of their own).
template <typename T>
T* Page(CPointsDialog& wizard)
{
    for (QObject* child : wizard.children())
        if (auto* page = dynamic_cast<T*>(child))
            return page;
    return nullptr;
}

CPointsSchemePage& SchemePage(CPointsDialog& wizard) { return *Page<CPointsSchemePage>(wizard); }

// The scheme page's rows: "<class text>=<scheme text>".
std::string Rows(CPointsSchemePage& page)
{
    std::string rows;
    CUTF8ListCtrl& list = *page.List();
    for (int row = 0; row < list.GetItemCount(); ++row)
        rows += list.GetItemTextUTF8(row, 0) + "=" + list.GetItemTextUTF8(row, 1) + ";";
    return rows;
}

int RowOf(CUTF8ListCtrl& list, const std::string& text)
{
    for (int row = 0; row < list.GetItemCount(); ++row)
        if (list.GetItemTextUTF8(row, 0) == text)
            return row;
    return -1;
}

// A click on the row as an operator makes it (with Ctrl to add it to the selection).
void ClickRow(CUTF8ListCtrl& list, int row, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, list.GetItemRect(row).center());
}

// Clicks the row; the chooser that opens takes the scheme of that name.
void ChooseScheme(CPointsSchemePage& page, const std::string& rowText, const std::string& file)
{
    WhenOpen<CPointSchemesDialog>([file](CPointSchemesDialog* chooser) {
        const auto& shown = chooser->GetShown();
        auto* list = chooser->GetDlgItem<CUTF8ListCtrl>(CPointSchemesDialog::kList);
        for (int row = 0; row < static_cast<int>(shown.size()); ++row)
            list->SetItemState(row, shown[row]->GetFileName().ends_with(file) ? LVIS_SELECTED | LVIS_FOCUSED : 0,
                               LVIS_SELECTED | LVIS_FOCUSED);
        chooser->OnOK();
    });
    ClickRow(*page.List(), RowOf(*page.List(), rowText));
}

// Next (or Finish) once the page allows it: the frame polls its page every 100 ms.
void PressNext(CPointsDialog& wizard)
{
    auto* next = wizard.GetDlgItem<QPushButton>(CZTLWizardDialog::ID_NEXT);
    (void)QTest::qWaitFor([&] { return next->isEnabled(); }, 5000);
    next->click();
}

// The two scheme files are in; else notes what is.
bool SchemesIn(CPointsDialog& wizard)
{
    CPointsSchemePage& page = SchemePage(wizard);
    if (QTest::qWaitFor([&] { return page.GetSchemeList()->GetCount() == 2; }, 20000))
        return true;
    ADD_FAILURE() << "schemes " << page.GetSchemeList()->GetCount() << " rows " << Rows(page);
    return false;
}

// The finish page's list once every row shows points: "<number>=<points>;" in its order.
std::string FinishPoints(CPointsDialog& wizard)
{
    auto* page = Page<CPointsFinishPage>(wizard);
    const CTTView* view = page->List()->GetOpenView();
    std::string text;
    if (view == nullptr)
        return text;
    for (const CTTViewRow* row : view->GetOrderedRows()) {
        const CTTViewCell* number = view->GetCell(*row, "lgHeader_No");
        const CTTViewCell* points = view->GetCell(*row, "lgHeader_Points");
        if (number != nullptr && points != nullptr)
            text += std::string(number->GetText()) + "=" + points->GetText() + ";";
    }
    return text;
}

class PointsWizardServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QtTestApp();
        UseEnglishTexts();
        theme.Build();
        g_pUITheme = &theme;
        platform::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, uint32_t) {
            shown.push_back(caption + ": " + text);
            return IDYES;
        });
        // The schemes the operator chooses from, in the server's "Points" folder.
        std::filesystem::create_directories(environment.DataFolder() + "Points");
        WriteScheme("Top.xml", "Top", CPointsScheme::kAssignTable, {25, 18, 15, 12, 10, 8});
        WriteScheme("Desc.xml", "Desc", CPointsScheme::kAssignDescending, {});
        ASSERT_EQ(StartServerListening(environment, server, "server"), ServerStart::kListening) << server->Err();
        ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait)) << server->Err();
        console = std::make_unique<SClientConsole>(kConsoleModule, &MakeConsole, 1);
        ASSERT_TRUE(SetUpRace(*console, environment.kernelPort)) << JournalText();
        ASSERT_TRUE(console->kernel.WaitFor("files ready", kProgramWait)) << JournalText();
        g_dispatch = [this] { console->kernel.Host().Drain(); };
    }
    void TearDown() override
    {
        platform::SetMessageBoxHandler(nullptr);
        g_pUITheme = nullptr;
        g_dispatch = nullptr;
        g_answer = nullptr;
        g_schemesAnswer = nullptr;
        console.reset();
        if (server) {
            EXPECT_TRUE(server->Signal(SIGTERM));
            EXPECT_EQ(server->WaitExit(kProgramWait), 0) << server->Err();
        }
    }
    void WriteScheme(const std::string& file, const std::string& name, int assignType, std::vector<double> points)
    {
        CPointsScheme scheme;
        scheme.SetName(name);
        scheme.SetAssignType(assignType);
        scheme.SetPositionPoints(std::move(points));
        const std::vector<char> text = scheme.WriteXml();
        std::ofstream(environment.DataFolder() + "Points/" + file, std::ios::binary)
            .write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    // The operator's console again, linked once its data and the file module are there.
    bool Relink()
    {
        console.reset();
        TheJournal().Clear();
        console = std::make_unique<SClientConsole>(kConsoleModule, &MakeConsole, 1);
        console->kernel.Kernel().OpenConnection(Loopback(), environment.kernelPort);
        return console->kernel.WaitFor("track 0 - ctx 0 0", kProgramWait) &&
               console->kernel.WaitFor("files ready", kProgramWait);
    }
    bool Step(const std::string& command, const std::string& note)
    {
        console->Command(command);
        return console->kernel.WaitFor(note);
    }
    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds timeout = 60s)
    {
        return console->kernel.Host().RunUntil(
            [&] {
                QCoreApplication::processEvents();
                return done();
            },
            timeout);
    }
    static std::string Noted(const std::string& prefix)
    {
        for (const std::string& entry : TheJournal().Entries())
            if (entry.rfind(prefix, 0) == 0)
                return entry;
        return {};
    }
    static std::vector<std::string> AllNoted(const std::string& prefix)
    {
        std::vector<std::string> found;
        for (const std::string& entry : TheJournal().Entries())
            if (entry.rfind(prefix, 0) == 0)
                found.push_back(entry);
        return found;
    }
    // The race of six run by RaveloTrackSim until every competitor has a place; the numbers in
    // the order of the places.
    void RunRace(std::vector<int>& order)
    {
        ASSERT_TRUE(Step("results", "done results"));
        ASSERT_TRUE(Step("green", "done green"));
        ChildProgram host(environment, TRACK_SIM_HOST, "host",
                          {"--server", "127.0.0.1:" + std::to_string(environment.kernelPort), "--fake-clock", "--seed",
                           "5", "--competitors", std::to_string(kCompetitors), "--laps", "2", "--factor", "20"});
        ASSERT_EQ(host.WaitExit(120s), 0) << host.Out() << host.Err();
        const std::string noted = SettledOrder(*console, kCompetitors, 300ms,
                                               [this](const std::function<bool()>& done) { return Pump(done); });
        ASSERT_FALSE(noted.empty()) << JournalText();
        std::istringstream list(noted.substr(noted.rfind(' ') + 1));
        for (std::string number; std::getline(list, number, ',');)
            order.push_back(std::stoi(number));
        ASSERT_EQ(order.size(), static_cast<size_t>(kCompetitors));
    }
    // Runs the wizard with the answer; true once it has closed.
    bool Wizard(std::function<void(CPointsDialog*)> answer, const std::string& run = "")
    {
        g_answer = std::move(answer);
        TheJournal().Clear();
        console->Command(run.empty() ? "wizard" : "wizard " + run);
        return Pump([&] { return !Noted("wizard end").empty(); }, 90s);
    }
    // What a console linked afterwards reads: per number its points; the document; the texts'
    // keys; per number the points of the server's results view.
    struct SReadBack {
        std::map<int, std::string> points;
        std::string param;
        std::string texts;
        std::map<int, std::string> view;
    };
    SReadBack ReadBack(const std::function<bool(const SReadBack&)>& settled = nullptr)
    {
        SClientConsole reader(kConsoleModule, &MakeConsole, 1);
        reader.kernel.Kernel().OpenConnection(Loopback(), environment.kernelPort);
        if (!reader.kernel.WaitFor("track 0 - ctx 0 0", kProgramWait))
            return SReadBack();
        reader.Command("results");
        reader.kernel.WaitFor("done results");
        return Report(reader, settled);
    }
    // What a console with its results open holds, once settled: a commit changes its data only
    // when the server sends the change back.
    static SReadBack Report(SClientConsole& reader, const std::function<bool(const SReadBack&)>& settled)
    {
        SReadBack back;
        reader.kernel.Host().RunUntil(
            [&] {
                TheJournal().Clear();
                reader.Command("report");
                if (!reader.kernel.WaitFor("report ends", 2s))
                    return false;
                back = SReadBack();
                for (const std::string& line : AllNoted("points ")) {
                    std::istringstream in(line.substr(7));
                    int number = 0;
                    std::string cls;
                    std::string value;
                    in >> number >> cls >> value;
                    back.points[number] = value;
                }
                for (const std::string& line : AllNoted("view ")) {
                    std::istringstream in(line.substr(5));
                    int number = 0;
                    std::string value;
                    in >> number >> value;
                    back.view[number] = value;
                }
                back.param = Noted("param ").substr(6);
                back.texts = Noted("texts ").substr(6);
                return back.view.size() == static_cast<size_t>(kCompetitors) && (!settled || settled(back));
            },
            20s);
        return back;
    }

    CUITheme theme;
    ServerEnvironment environment;
    std::vector<std::string> shown;
    std::unique_ptr<ChildProgram> server;
    std::unique_ptr<SClientConsole> console;
};

// Points by the places: the group's rows counted together in the order of the places.
std::map<int, std::string> Expected(
    const std::vector<int>& order,
    const std::vector<std::pair<std::vector<std::string>, std::function<double(int, int)>>>& groups)
{
    std::map<int, std::string> points;
    for (int number : order)
        points[number] = "0";
    for (const auto& [classes, rule] : groups) {
        std::vector<int> rows;
        for (int number : order)
            if (std::find(classes.begin(), classes.end(), kClasses[number - 1]) != classes.end())
                rows.push_back(number);
        for (size_t k = 0; k < rows.size(); ++k)
            points[rows[k]] = Number(rule(static_cast<int>(k + 1), static_cast<int>(rows.size())));
    }
    return points;
}

TEST_F(PointsWizardServerTest, PointsGoToClassGroupsTheChoiceStaysAndCancelPutsBackWhatWasThere)
{
    std::vector<int> order;
    ASSERT_NO_FATAL_FAILURE(RunRace(order));
    const auto descending = [](int position, int count) { return count - position + 1.0; };
    const double top[] = {25, 18, 15, 12, 10, 8};
    const auto table = [&top](int position, int) { return top[position - 1]; };

    // A and B combined with the descending scheme (four rows: 4 to 1), C alone with Top.
    std::string firstRows;
    std::string finishShown;
    ASSERT_TRUE(Wizard([&](CPointsDialog* wizard) {
        CPointsSchemePage& page = SchemePage(*wizard);
        if (!SchemesIn(*wizard))
            return wizard->OnCancel();
        firstRows = Rows(page);
        CUTF8ListCtrl& list = *page.List();
        // A's click opens the chooser, which the operator leaves; Ctrl adds B.
        WhenOpen<CPointSchemesDialog>([](CPointSchemesDialog* chooser) { chooser->OnCancel(); });
        ClickRow(list, RowOf(list, "A"));
        ClickRow(list, RowOf(list, "B"), Qt::ControlModifier);
        page.GetDlgItem<QPushButton>(CPointsSchemePage::kCombine)->click();
        ChooseScheme(page, "A, B", "Desc.xml");
        ChooseScheme(page, "C", "Top.xml");
        SaveScreenshot(*wizard, "points_wizard_schemes");
        PressNext(*wizard);
        (void)QTest::qWaitFor([&] { return FinishPoints(*wizard).find("=0;") == std::string::npos; }, 20000);
        finishShown = FinishPoints(*wizard);
        SaveScreenshot(*wizard, "points_wizard_finish");
        PressNext(*wizard);
    })) << JournalText();
    EXPECT_EQ(firstRows,
              "Use one scheme for all classes=Select a scheme;=;Select a scheme per class=;"
              "A=Select a scheme;B=Select a scheme;C=Select a scheme;");
    EXPECT_EQ(shown,
              std::vector<std::string>{"Combine classes: Do you want to combine the selected classes into one group?"});
    const auto perGroup = Expected(order, {{{"A", "B"}, descending}, {{"C"}, table}});
    console.reset();
    SReadBack first = ReadBack([&](const SReadBack& b) { return b.points == perGroup; });
    EXPECT_EQ(first.points, perGroup) << finishShown;
    EXPECT_EQ(first.param, "<ASSIGN PERCLASS=\"1\"><POINTS CLASS=\"A|B\" SCHEME=\"" +
                               TranslateDataText("lgLabel_Descending_Points") +
                               "\"/>"
                               "<POINTS CLASS=\"C\" SCHEME=\"Top\"/></ASSIGN>");
    EXPECT_EQ(first.texts, "");
    EXPECT_EQ(first.view, perGroup);

    // A new run of the event starts with the race's choice: "c" takes the group of C, case aside;
    // the combined group finds no row.
    ASSERT_TRUE(Relink()) << JournalText();
    ASSERT_TRUE(Step("second", "run 1 Race2 active 0 ctx 4 0"));
    ASSERT_TRUE(Step("second competitors", "competitors 1 ctx 7"));
    std::string secondRows;
    ASSERT_TRUE(Wizard(
        [&](CPointsDialog* wizard) {
            CPointsSchemePage& page = SchemePage(*wizard);
            (void)QTest::qWaitFor([&] { return page.GetSchemeList()->GetCount() == 2; }, 20000);
            secondRows = Rows(page);
            SaveScreenshot(*wizard, "points_wizard_stored_choice");
            wizard->GetDlgItem<QPushButton>(IDCANCEL)->click();
        },
        "Race2"))
        << JournalText();
    EXPECT_EQ(secondRows,
              "Use one scheme for all classes=Select a scheme;=;Select a scheme per class=;"
              "b=Select a scheme;c=Top;");

    // The stored choice comes back for C (the combined group finds no row); one scheme for all
    // with live points, then Cancel on the finish page: everything as it was.
    ASSERT_TRUE(Step("results", "done results"));
    std::string storedRows;
    std::string cancelShown;
    ASSERT_TRUE(Wizard([&](CPointsDialog* wizard) {
        CPointsSchemePage& page = SchemePage(*wizard);
        if (!SchemesIn(*wizard))
            return wizard->OnCancel();
        storedRows = Rows(page);
        page.GetDlgItem<QCheckBox>(CPointsSchemePage::kLivePoints)->setChecked(true);
        ChooseScheme(page, "Use one scheme for all classes", "Top.xml");
        PressNext(*wizard);
        (void)QTest::qWaitFor([&] { return wizard->GetPoints().IsDone(); }, 20000);
        (void)QTest::qWaitFor([&] { return FinishPoints(*wizard).find("=25;") != std::string::npos; }, 20000);
        cancelShown = FinishPoints(*wizard);
        wizard->GetDlgItem<QPushButton>(IDCANCEL)->click();
    })) << JournalText();
    EXPECT_EQ(storedRows,
              "Use one scheme for all classes=Select a scheme;=;Select a scheme per class=;"
              "A=Select a scheme;B=Select a scheme;C=Top;")
        << JournalText();
    EXPECT_NE(cancelShown.find("=25;"), std::string::npos) << cancelShown;
    // The console goes once the server has taken what Cancel put back: its link, closed at once,
    // would drop what it has not sent yet.
    const auto putBack = [&](const SReadBack& b) { return b.texts.empty() && b.points == perGroup; };
    Report(*console, putBack);
    console.reset();
    SReadBack cancelled = ReadBack(putBack);
    EXPECT_EQ(cancelled.points, perGroup);
    EXPECT_EQ(cancelled.param, first.param);
    EXPECT_EQ(cancelled.texts, "");

    // The same with Finish: one group of every class, and the server's live points from its text.
    ASSERT_TRUE(Relink()) << JournalText();
    ASSERT_TRUE(Step("results", "done results"));
    std::string switchedRows;
    std::string oneRows;
    ASSERT_TRUE(Wizard([&](CPointsDialog* wizard) {
        CPointsSchemePage& page = SchemePage(*wizard);
        if (!SchemesIn(*wizard))
            return wizard->OnCancel();
        page.GetDlgItem<QCheckBox>(CPointsSchemePage::kLivePoints)->setChecked(true);
        // A class's scheme clears the one for all, and the one for all clears the classes'.
        ChooseScheme(page, "Use one scheme for all classes", "Top.xml");
        ChooseScheme(page, "B", "Desc.xml");
        switchedRows = Rows(page);
        ChooseScheme(page, "Use one scheme for all classes", "Top.xml");
        oneRows = Rows(page);
        SaveScreenshot(*wizard, "points_wizard_one_scheme");
        PressNext(*wizard);
        (void)QTest::qWaitFor([&] { return wizard->GetPoints().IsDone(); }, 20000);
        PressNext(*wizard);
    })) << JournalText();
    const std::string descendingName = TranslateDataText("lgLabel_Descending_Points");
    EXPECT_EQ(switchedRows,
              "Use one scheme for all classes=Select a scheme;=;Select a scheme per class=;"
              "A=Select a scheme;B=" +
                  descendingName + ";C=Select a scheme;");
    EXPECT_EQ(oneRows,
              "Use one scheme for all classes=Top;=;Select a scheme per class=;"
              "A=Select a scheme;B=Select a scheme;C=Select a scheme;");
    const auto all = Expected(order, {{{"A", "B", "C"}, table}});
    const auto assigned = [&](const SReadBack& b) { return b.points == all && !b.texts.empty(); };
    Report(*console, assigned);
    console.reset();
    SReadBack live = ReadBack(assigned);
    EXPECT_EQ(live.points, all);
    EXPECT_EQ(live.param, "<ASSIGN PERCLASS=\"0\"><POINTS CLASS=\"A|B|C|\" SCHEME=\"Top\"/></ASSIGN>");
    EXPECT_EQ(live.texts, "A|B|C|;");
    EXPECT_EQ(live.view, all);
}

TEST_F(PointsWizardServerTest, ASchemeMadeInTheEditorIsAFileOfTheServerUntilItIsDeleted)
{
    const std::string file = environment.DataFolder() + "Points/Club  A.xml";
    bool written = false;
    bool gone = false;
    std::vector<std::string> names;
    g_schemesAnswer = [&](CPointSchemesDialog* dialog) {
        (void)QTest::qWaitFor([&] { return dialog->GetShown().size() == 2; }, 20000);
        WhenOpen<CPointsEditDialog>([](CPointsEditDialog* editor) {
            editor->GetDlgItem<QLineEdit>(CPointsEditDialog::kName)->setText("Club: A");
            editor->OnOK();
        });
        dialog->GetDlgItem<QPushButton>(CPointSchemesDialog::kNew)->click();
        written = QTest::qWaitFor([&] { return std::filesystem::exists(file); }, 20000);
        for (const CPointsScheme* scheme : dialog->GetShown())
            names.push_back(scheme->GetName());
        SaveScreenshot(*dialog, "point_schemes_dialog_server");
        // The new scheme is the selected one; Delete asks, yes.
        dialog->OnDelete();
        gone = QTest::qWaitFor([&] { return !std::filesystem::exists(file); }, 20000);
        dialog->OnOK();
    };
    TheJournal().Clear();
    console->Command("schemes");
    ASSERT_TRUE(Pump([&] { return !Noted("schemes end").empty(); }, 90s)) << JournalText();
    EXPECT_TRUE(written);
    EXPECT_EQ(names, (std::vector<std::string>{"Club: A", "Top", TranslateDataText("lgLabel_Descending_Points")}));
    EXPECT_TRUE(gone);
    EXPECT_EQ(shown,
              std::vector<std::string>{"Delete points scheme: Do you want to delete the selected points scheme?"});
}

}  // namespace
}  // namespace ravelo::test
