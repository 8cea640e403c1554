// Every list of every page of the console on a real RaveloServer after a race of RaveloTrackSim:
// the pages RaveloConsole registers, made by their factories into the page containers the
// console's modules make, each shown in turn (the results page on every tab of the race). No
// cell shows a language key ("lg" and a capital letter): the server writes keys into cells, and
// the operator reads their texts.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <typeinfo>
#include <vector>

#include "Libraries/ResultPage/page/ResultPage.h"
#include "Libraries/ResultPage/panes/ResultFrameWnd.h"
#include "Libraries/ResultPage/panes/ResultsOfLapDialog.h"
#include "Libraries/ResultPage/panes/RunMergeView.h"
#include "Libraries/ResultPage/panes/RunResultDialog.h"
#include "RaveloConsole/ConsoleApp.h"
#include "RaveloConsole/ConsoleProgram.h"
#include "console/controls/Profile.h"
#include "console/controls/UTF8ListCtrl.h"
#include "console/shell/DialogLib.h"
#include "console/shell/FrameLibraryChildWnd.h"
#include "console/shell/FrameLibraryDialog.h"
#include "console/shell/PageFactories.h"
#include "console/widgets/RMListCtrl.h"
#include "framework/views/TTView.h"
#include "tests/printing/PrintServerSupport.h"
#include "tests/setuppage/SetupConsoleFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/views/SimulatedRace.h"

namespace ravelo::test {
namespace {

constexpr int kCompetitors = 6;

// The set-up console with a race of six named competitors, the green flag and the race's
// results view ("results", "order").
class ListsModule : public SetupConsoleModule {
public:
    ~ListsModule() override { CDialogLib::Destroy(); }
    void OnInitialize() override
    {
        SetupConsoleModule::OnInitialize();
        CDialogLib::Create(this, m_comm.get(), nullptr, DM(), nullptr);
    }
    CBaseRun* TheRace() { return Race(); }
    CBaseEvent* TheEvent() { return Event(); }

protected:
    void Run(const std::string& line) override
    {
        if (line == "competitors" && AddNumberedCompetitors(kCompetitors, true))
            return;
        if (line == "green" && GiveGreenFlag())
            return;
        if (line == "results") {
            CParameters parameters;
            parameters.SetUInt("UniqueID", Race()->m_id);
            m_results = m_comm->GetView("lgView_Results", false, parameters, 0);
            m_results->SetSortColumn("lgHeader_Pos", true);
            m_watcher.AttachView(m_results);
        } else if (line == "order" && m_results != nullptr) {
            Note(OrderNote(*m_results));
        } else {
            SetupConsoleModule::Run(line);
            return;
        }
        Note("done " + line);
    }

private:
    // The view is refreshed only while it is observed.
    struct SWatcher : CTTViewObserver {
        void OnViewUpdate(int, CTTView&) override {}
    } m_watcher;
    CTTView* m_results = nullptr;
};

CBaseModule* MakeListsModule() { return new ListsModule(); }
ListsModule* Lists() { return static_cast<ListsModule*>(SetupConsoleModule::Made()); }

// A cell holding a language key as a word of its own.
bool HoldsKey(const std::string& text)
{
    static const std::regex key("(^|[^A-Za-z0-9_])lg[A-Z]");
    return std::regex_search(text, key);
}

// The lists of the widget of class T; the lists declare no meta-object of their own, so Qt's own
// cast would take any scroll area for one.
template <class T>
std::vector<T*> ListsOf(QWidget& widget)
{
    std::vector<T*> lists;
    for (QAbstractScrollArea* area : widget.findChildren<QAbstractScrollArea*>())
        if (T* list = dynamic_cast<T*>(area))
            lists.push_back(list);
    return lists;
}

class ConsoleListsServerTest : public SetupConsoleServerTest {
protected:
    void SetUp() override
    {
        // RaveloConsole's tables: the application's own and those of what it registers.
        static const bool registered = [] {
            CConsoleApp::RegisterLanguageTables();
            RegisterConsoleProgram();
            return true;
        }();
        (void)registered;
        std::filesystem::create_directories(m_profile.Path() + "/Config");
        AppProfile().SetPath(m_profile.Path() + "/Config/Ravelo.ini");
        // The registration page offers the group wizard for an event without groups: noted, not run.
        RegisterDialogFactory(EDialogKind::kGroupWizard, [this](CDialogLib&, const SDialogRequest&) {
            m_wizards.push_back("group wizard");
            return SDialogResult{};
        });
        StartConsole(&MakeListsModule, false);
        ASSERT_FALSE(HasFatalFailure());
        m_console->Command("results");
        ASSERT_TRUE(m_console->kernel.WaitFor("done results"));
        ASSERT_FALSE(RunSimulatedRace(*m_console, m_environment, TRACK_SIM_HOST, kCompetitors,
                                      [this](const std::function<bool()>& done) { return Pump(done, 60000); })
                         .empty());
    }
    void TearDown() override
    {
        m_frames.clear();
        AppProfile().SetPath("");
        SetupConsoleServerTest::TearDown();
    }

    // A module's page container holding the pages of the kinds, as the console's modules make them.
    CFrameLibraryChildWnd& MakeFrame(std::initializer_list<EPageKind> kinds)
    {
        auto& frame = m_frames.emplace_back(std::make_unique<CFrameLibraryChildWnd>());
        frame->Create("MainFrame", QRect(), nullptr);
        frame->CreatePageContainer(Lists(), Lists()->RMComm()->GetData(), Lists()->DM());
        SPageServices services;
        services.module = Lists();
        services.rmComm = Lists()->RMComm();
        services.dmComm = Lists()->DM();
        services.dataStore = Lists()->DirectStore();
        for (EPageKind kind : kinds) {
            std::unique_ptr<CFrameLibraryPage> page = MakePage(kind, services);
            EXPECT_NE(page, nullptr) << static_cast<int>(kind);
            if (page)
                frame->AddPage(std::move(page));
        }
        frame->StartPages();
        frame->OnConsoleReady();
        // As the modules pass it on: the race is the active run.
        frame->OnActiveRunChanged(Lists()->RM()->GetActiveRun());
        frame->showNormal();
        frame->resize(1600, 900);
        return *frame;
    }
    // Once every list of the widget that follows a view has had its view's answer and drawn it.
    ::testing::AssertionResult ListsSettled(QWidget& widget)
    {
        std::string waiting;
        if (Pump([&] {
                waiting.clear();
                for (const CRMListCtrl* list : ListsOf<CRMListCtrl>(widget))
                    if (const CTTView* view = list->GetOpenView();
                        view != nullptr && (view->IsWaiting() || list->IsRefreshPending()))
                        waiting += " " + view->GetName();
                return waiting.empty();
            }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "waiting:" << waiting;
    }
    // "<where>: <list> row r column c: <text>" for every cell of the widget's lists that holds a
    // language key; the cells read counted in cells.
    std::vector<std::string> KeysShown(QWidget& widget, const std::string& where, int& cells)
    {
        std::vector<std::string> found;
        for (const CUTF8ListCtrl* list : ListsOf<CUTF8ListCtrl>(widget))
            for (int row = 0; row < list->GetItemCount(); ++row)
                for (int column = 0; column < list->GetColumnCount(); ++column) {
                    const std::string text = list->GetItemTextUTF8(row, column);
                    ++cells;
                    if (HoldsKey(text))
                        found.push_back(where + ": " + typeid(*list).name() + " row " + std::to_string(row) +
                                        " column " + std::to_string(column) + ": " + text);
                }
        return found;
    }

    TempFolder m_profile;
    std::vector<std::string> m_wizards;
    std::vector<std::unique_ptr<CFrameLibraryChildWnd>> m_frames;
};

TEST_F(ConsoleListsServerTest, NoListOfAnyPageShowsALanguageKeyAfterARace)
{
    CBaseRun& race = *Lists()->TheRace();
    std::vector<std::string> keys;
    int cells = 0;
    // The main module's pages in their order, then the one page of each other console.
    CFrameLibraryChildWnd& main =
        MakeFrame({EPageKind::kSystemSetup, EPageKind::kRegistration, EPageKind::kTiming, EPageKind::kDistribution,
                   EPageKind::kResult, EPageKind::kChampionship, EPageKind::kReplay});
    CFrameLibraryDialog& container = *main.GetContainer();
    container.SelectEvent(Lists()->TheEvent());
    for (int index = 0; index < container.GetPages().GetCount(); ++index) {
        CFrameLibraryPage& page = *container.GetPages().GetAt(static_cast<unsigned>(index));
        SCOPED_TRACE(page.GetCaption());
        container.SelectPage(index);
        auto* results = dynamic_cast<CResultPage*>(&page);
        if (results == nullptr) {
            ASSERT_TRUE(ListsSettled(main));
            const std::vector<std::string> found = KeysShown(main, page.GetCaption(), cells);
            keys.insert(keys.end(), found.begin(), found.end());
            SaveScreenshot(main, "ConsoleLists_page_" + std::to_string(index));
            continue;
        }
        // Every tab of the race's results, each its own view.
        results->SelectItem(race.m_id, "");
        CRunResultDialog* pane = nullptr;
        ASSERT_TRUE(Pump([&] {
            pane = results->GetFrame()->GetView()->GetRunPane();
            return pane != nullptr && pane->GetRun() == &race;
        }));
        for (const int tab : CRunResultDialog::TabCodes(race, "", false)) {
            SCOPED_TRACE(tab);
            if (tab == CRunResultDialog::kTabResultOfLap)
                WhenOpen<CResultsOfLapDialog>([](CResultsOfLapDialog* prompt) {
                    prompt->findChild<QLineEdit*>(QString::number(CResultsOfLapDialog::kLapEditId))->setText("2");
                    prompt->OnOK();
                });
            pane->SelectTab(tab);
            ASSERT_TRUE(Pump([&] { return pane->GetOpenTab() == tab; }));
            ASSERT_TRUE(ListsSettled(main));
            const std::vector<std::string> found =
                KeysShown(main, page.GetCaption() + " tab " + CRunResultDialog::TabCaption(tab), cells);
            keys.insert(keys.end(), found.begin(), found.end());
            SaveScreenshot(main, "ConsoleLists_results_tab_" + std::to_string(tab));
        }
    }
    for (EPageKind kind :
         {EPageKind::kData, EPageKind::kResultMonitor, EPageKind::kTrackSimulator, EPageKind::kAnnouncer}) {
        CFrameLibraryChildWnd& frame = MakeFrame({kind});
        ASSERT_TRUE(ListsSettled(frame));
        const std::vector<std::string> found =
            KeysShown(frame, "page kind " + std::to_string(static_cast<int>(kind)), cells);
        keys.insert(keys.end(), found.begin(), found.end());
        SaveScreenshot(frame, "ConsoleLists_console_" + std::to_string(static_cast<int>(kind)));
    }
    // The race's results were on screen: the walk read cells.
    EXPECT_GT(cells, kCompetitors * 5);
    std::string all;
    for (const std::string& key : keys)
        all += "\n  " + key;
    EXPECT_TRUE(keys.empty()) << all;
}

}  // namespace
}  // namespace ravelo::test
