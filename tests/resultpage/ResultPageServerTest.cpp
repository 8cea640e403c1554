// The results console's page on a real RaveloServer with a finished RaveloTrackSim race of six and a
// second operator's console (ChampionshipConsoleProgram) reading what it stored:
// the task states by the selection, make official, clear points, calculating and running a merge
// live, a new merge taken by its wizard's commit context (not the first merge added), the
// starting-grid menu, copy to run with its questions and the transponder rule, and a run shown
// again when it stops running or gets a class filter, not when it is renamed or chosen again.

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "Libraries/RegistrationPage/EventTreeCtrl.h"
#include "Libraries/RegistrationPage/QuestionDialog.h"
#include "Libraries/ResultPage/dialogs/ExportPassingDayDialog.h"
#include "Libraries/ResultPage/page/ResultPage.h"
#include "Libraries/ResultPage/panes/CopyCompetitorsDialog.h"
#include "Libraries/ResultPage/panes/MergeResultDialog.h"
#include "Libraries/ResultPage/panes/ResultFrameWnd.h"
#include "Libraries/ResultPage/panes/ResultsOfLapDialog.h"
#include "Libraries/ResultPage/panes/RunMergeView.h"
#include "Libraries/ResultPage/panes/RunResultDialog.h"
#include "console/controls/UTF8ComboBoxEx.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLMenu.h"
#include "console/controls/ZTLTabCtrl.h"
#include "framework/data/BaseCompetitor.h"
#include "tests/resultpage/ChampionshipPeer.h"
#include "tests/resultpage/ResultsConsoleFixture.h"

namespace ravelo::test {
namespace {

using P = CResultPage;

class ResultPageServerTest : public ResultsConsoleFixture {
protected:
    void SetUp() override
    {
        ResultsConsoleFixture::SetUp();
        if (HasFatalFailure())
            return;
        RegisterResultPage();
        CDialogLib::PopupMenuHandler() = [this](CZTLMenu& menu) {
            std::vector<std::string> texts;
            for (int i = 0; i < menu.GetMenuItemCount(); ++i)
                texts.push_back(menu.GetItem(i)->m_pszText.toStdString());
            menus.push_back(texts);
            return menuAnswer;
        };
        frame = std::make_unique<QWidget>();
        frame->resize(1400, 760);
        SPageServices services;
        services.module = g_resultsConsole;
        services.rmComm = g_resultsConsole->Comm();
        page = std::make_unique<CResultPage>(services);
        page->CreatePage(frame.get());
        page->setGeometry(frame->rect());
        frame->show();
        page->show();
    }
    void TearDown() override
    {
        page.reset();
        frame.reset();
        CDialogLib::PopupMenuHandler() = nullptr;
        for (EDialogKind kind : recorded)
            RegisterDialogFactory(kind, {});
        ResultsConsoleFixture::TearDown();
    }
    // Requests of the kind are kept in opened instead of running a dialog.
    void Record(EDialogKind kind)
    {
        recorded.push_back(kind);
        RegisterDialogFactory(kind, [this](CDialogLib&, const SDialogRequest& request) {
            opened.push_back(request);
            return SDialogResult{};
        });
    }
    // The tasks enabled among those given.
    std::set<int> Enabled(std::initializer_list<int> commands) const
    {
        std::set<int> on;
        for (int command : commands)
            if (page->IsTaskEnabled(command))
                on.insert(command);
        return on;
    }

    std::unique_ptr<QWidget> frame;
    std::unique_ptr<CResultPage> page;
    // The texts of each menu shown.
    std::vector<std::vector<std::string>> menus;
    unsigned menuAnswer = 0;
    std::vector<EDialogKind> recorded;
    std::vector<SDialogRequest> opened;
};

constexpr std::initializer_list<int> kAll = {
    P::kStartingGrid,   P::kAnnouncements, P::kAssignPoints, P::kPrint,          P::kCopyToRun,
    P::kExportResults,  P::kExportPoints,  P::kClearPoints,  P::kAdvancedPrint,  P::kPenalties,
    P::kExportLaptimes, P::kNewMergeEasy,  P::kModifyMerge,  P::kCalculateMerge, P::kClearMerge,
    P::kStartLiveMerge, P::kStopLiveMerge, P::kMakeOfficial, P::kTrackChart};

TEST_F(ResultPageServerTest, TasksFollowTheSelectionAndChangeTheRunAndTheMergeOnTheServer)
{
    ASSERT_TRUE(Step("merge", "done merge"));
    ASSERT_TRUE(Pump([] { return g_resultsConsole->Merge() != nullptr; }));
    CBaseRun& race = *g_resultsConsole->RaceOfSim();
    CMerge& merge = *g_resultsConsole->Merge();
    // The first merge the data reports after the page was made is not the page's: not selected.
    EXPECT_EQ(page->GetSelection(), P::kNone);
    EXPECT_TRUE(Enabled(kAll).empty());

    page->SelectEvent(g_resultsConsole->SimEvent());
    EXPECT_EQ(Enabled(kAll), std::set<int>{P::kNewMergeEasy});
    page->SelectItem(race.m_id, "");
    EXPECT_EQ(Enabled(kAll),
              (std::set<int>{P::kStartingGrid, P::kAnnouncements, P::kAssignPoints, P::kPrint, P::kCopyToRun,
                             P::kExportResults, P::kExportPoints, P::kClearPoints, P::kAdvancedPrint, P::kPenalties,
                             P::kExportLaptimes, P::kNewMergeEasy, P::kTrackChart}));
    EXPECT_FALSE(SaveScreenshot(*frame, "ResultPage_run").empty());

    // Make official: only for provisional results; then official on the server and the task off.
    ASSERT_TRUE(Step("provisional", "done provisional"));
    ASSERT_TRUE(Pump([&] { return race.GetResultStatus() == 2; }));
    page->UpdateTaskStates();
    ASSERT_TRUE(page->IsTaskEnabled(P::kMakeOfficial));
    page->OnCommand(P::kMakeOfficial);
    EXPECT_FALSE(page->IsTaskEnabled(P::kMakeOfficial));
    ASSERT_TRUE(Pump([&] { return race.GetResultStatus() == 3; }));
    page->UpdateTaskStates();
    EXPECT_FALSE(page->IsTaskEnabled(P::kMakeOfficial));
    // A second operator's console reads the official results.
    std::unique_ptr<PeerProcess> other = StartChampionshipConsole(environment.kernelPort);
    const auto listed = [&other](const std::string& line) {
        const std::vector<std::string> lines = RunsOf(*other);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(WaitUntil([&] { return listed("run Race|3"); }, std::chrono::seconds(30)));

    // Clear points: asked first; then 0 for every competitor.
    ASSERT_TRUE(Step("points", "done points"));
    CRMComm& comm = *g_resultsConsole->Comm();
    const auto points = [&] {
        std::vector<double> all;
        for (CBaseCompetitor* c = comm.GetFirstCompetitor(race.m_id); c != nullptr;
             c = comm.GetNextCompetitor(race.m_id))
            all.push_back(c->m_points);
        return all;
    };
    const auto sorted = [&] {
        std::vector<double> all = points();
        std::sort(all.begin(), all.end());
        return all;
    };
    ASSERT_TRUE(Pump([&] { return sorted() == std::vector<double>{1, 2, 3, 4, 5, 6}; }));
    answers = {IDNO};
    page->OnCommand(P::kClearPoints);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Clear Points: Clear the points of every competitor of Race?");
    ASSERT_TRUE(console->Settled());
    EXPECT_EQ(sorted(), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    answers = {IDYES};
    page->OnCommand(P::kClearPoints);
    ASSERT_TRUE(Pump([&] { return points() == std::vector<double>(6, 0.0); }));

    // The merge: calculated without a question the first time, asked the second time.
    page->SelectItem(merge.m_id, "");
    EXPECT_EQ(Enabled({P::kCalculateMerge, P::kClearMerge, P::kStartLiveMerge, P::kStopLiveMerge, P::kModifyMerge,
                       P::kStartingGrid}),
              (std::set<int>{P::kCalculateMerge, P::kClearMerge, P::kStartLiveMerge, P::kModifyMerge}));
    asked.clear();
    page->OnCommand(P::kCalculateMerge);
    EXPECT_TRUE(asked.empty());
    ASSERT_TRUE(Pump([&] { return (merge.m_flags & CMergeDefinition::kFlagCalculated) != 0; }));
    EXPECT_TRUE(page->IsTaskEnabled(P::kStartingGrid));
    answers = {IDNO};
    page->OnCommand(P::kCalculateMerge);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Recalculate Merge: The merge is calculated already. Calculate it again?");
    ASSERT_TRUE(console->Settled());
    EXPECT_EQ(merge.m_flags & CMergeDefinition::kFlagCalculate, 0);

    // Live: asked as a recalculation; the tree's notice makes it the live merge; a second start
    // is refused; stopping re-enables the three tasks.
    answers = {IDYES};
    page->OnCommand(P::kStartLiveMerge);
    ASSERT_TRUE(Pump([&] { return page->GetLiveMerge() == merge.m_id; }));
    EXPECT_EQ(page->GetFrame()->GetTree()->m_liveMergeId, merge.m_id);
    EXPECT_EQ(Enabled({P::kCalculateMerge, P::kClearMerge, P::kStartLiveMerge, P::kStopLiveMerge}),
              std::set<int>{P::kStopLiveMerge});
    asked.clear();
    page->OnCommand(P::kStartLiveMerge);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Merge Already Live: A merge is live already. Stop it before starting another.");
    EXPECT_FALSE(SaveScreenshot(*frame, "ResultPage_live_merge").empty());
    page->OnCommand(P::kStopLiveMerge);
    EXPECT_EQ(Enabled({P::kCalculateMerge, P::kClearMerge, P::kStartLiveMerge, P::kStopLiveMerge}),
              (std::set<int>{P::kCalculateMerge, P::kClearMerge, P::kStartLiveMerge}));
    // The merge's own change and the tree's notice that ends the live merge come apart.
    ASSERT_TRUE(Pump([&] {
        return merge.m_option == 0 && (merge.m_flags & CMergeDefinition::kFlagCalculated) != 0 &&
               page->GetLiveMerge() == P::kNone;
    }));
    EXPECT_EQ(page->GetFrame()->GetTree()->m_liveMergeId, P::kNone);
    EXPECT_TRUE(WaitUntil([&] { return listed("merge Both|4|0"); }, std::chrono::seconds(30)));
}

TEST_F(ResultPageServerTest, NewMergeIsTakenByTheContextOfItsWizard)
{
    ASSERT_TRUE(Step("final", "done final"));
    ASSERT_TRUE(Pump([] { return g_resultsConsole->Finals() != nullptr; }));
    page->SelectEvent(g_resultsConsole->SimEvent());
    // The wizard's stand-in commits as the wizard does, after another console's merge arrived.
    recorded.push_back(EDialogKind::kMerge);
    uint32_t wizardGroup = 0;
    RegisterDialogFactory(EDialogKind::kMerge, [&](CDialogLib& library, const SDialogRequest& request) {
        wizardGroup = static_cast<uint32_t>(request.value);
        console->Command("merge");
        console->kernel.WaitFor("done merge");
        Pump([] { return g_resultsConsole->Merge() != nullptr; });
        CMergeDefinition definition;
        definition.SetComm(library.GetRMComm());
        definition.Load(CMergeDefinition::kNoId, wizardGroup);
        definition.SetName("Wizard's");
        definition.AddItem(g_resultsConsole->RaceOfSim()->m_id);
        definition.m_commitContext = static_cast<int>(request.id2);
        definition.Commit(0, 0);
        return SDialogResult{};
    });
    menuAnswer = CDialogLib::kFirstGroupCommand;
    page->OnCommand(P::kNewMerge);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0], (std::vector<std::string>{"Select the group of the new merge", "", "Finals"}));
    ASSERT_TRUE(Pump([&] {
        const CBaseMerge* selected = g_resultsConsole->Comm()->GetMerge(page->GetSelection());
        return selected != nullptr && selected->GetName() == "Wizard's";
    }));
    EXPECT_EQ(g_resultsConsole->Comm()->GetMergeCount(), 2);
}

// The day-passings task runs the day export wizard on the page's result-manager client, enabled
// from the start whatever is chosen.
TEST_F(ResultPageServerTest, TheDayPassingsTaskRunsTheDayExport)
{
    EXPECT_TRUE(page->IsTaskEnabled(P::kExportDayPassings));
    bool opened = false;
    WhenOpen<ExportPassingDayDialog>([&opened](ExportPassingDayDialog* wizard) {
        opened = wizard->GetCurrentPage() == wizard->GetGeneralPage();
        SaveScreenshot(*wizard, "ResultPage_day_passings");
        wizard->OnCancel();
    });
    page->OnCommand(P::kExportDayPassings);
    EXPECT_TRUE(opened);
}

TEST_F(ResultPageServerTest, StartingGridOpensTheEditorAtOnceForAMadeGrid)
{
    Record(EDialogKind::kStartingGrid);
    Record(EDialogKind::kStartingGridWizard);
    ASSERT_TRUE(Step("grid", "done grid"));
    CBaseRun& race = *g_resultsConsole->RaceOfSim();
    ASSERT_TRUE(Pump([&] {
        std::string made;
        return race.GetParameter("StartingGridCreated", made);
    }));
    page->SelectEvent(g_resultsConsole->SimEvent());
    page->SelectItem(race.m_id, "");
    page->OnCommand(P::kStartingGrid);
    EXPECT_TRUE(menus.empty());
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened[0].kind, EDialogKind::kStartingGrid);
    EXPECT_EQ(opened[0].id, race.m_id);
}

TEST_F(ResultPageServerTest, RunShownAgainWhenItStopsRunningNotWhenRenamed)
{
    CBaseRun& race = *g_resultsConsole->RaceOfSim();
    page->SelectEvent(g_resultsConsole->SimEvent());
    page->SelectItem(race.m_id, "");
    CRunResultDialog& pane = *page->GetFrame()->GetView()->GetRunPane();
    // A re-shown pane opens its tab again, which empties the search field: the same item again
    // shows nothing anew, the run with a class filter does (without the by-class tab).
    const int tabs = pane.GetTabs()->count();
    const std::pair<const char*, bool> selections[] = {{"", false}, {"B", true}, {"B", false}};
    for (const auto& [filter, reshown] : selections) {
        pane.GetSearch()->setText("Driver");
        page->SelectItem(race.m_id, filter);
        EXPECT_EQ(pane.GetSearch()->text().isEmpty(), reshown) << filter;
    }
    EXPECT_EQ(page->GetClassFilter(), "B");
    EXPECT_EQ(pane.GetTabs()->count(), tabs - 1);
    page->SelectItem(race.m_id, "");
    pane.GetSearch()->setText("Driver");
    ASSERT_TRUE(Step("rename", "done rename"));
    ASSERT_TRUE(Pump([&] { return race.GetName() == "Race A"; }));
    EXPECT_EQ(pane.GetSearch()->text().toStdString(), "Driver");
    EXPECT_EQ(page->GetSelection(), race.m_id);
    ASSERT_TRUE(Step("stop", "run 2 Race A active 0 ctx 6 0"));
    ASSERT_TRUE(Pump([&] { return !race.IsActive(); }));
    EXPECT_TRUE(pane.GetSearch()->text().isEmpty());
    EXPECT_EQ(page->GetSelection(), race.m_id);
    EXPECT_EQ(pane.GetRun(), &race);
    EXPECT_FALSE(page->IsTaskEnabled(P::kTrackChart));
}

// The results-of-lap tab asks for its lap; inside the prompt the race is deleted (as another
// console does) and the pane let go of it. OK then opens no report on the gone run.
TEST_F(ResultPageServerTest, TheResultsOfLapPromptFindsItsRunDeletedMeanwhile)
{
    CBaseRun& race = *g_resultsConsole->RaceOfSim();
    page->SelectEvent(g_resultsConsole->SimEvent());
    page->SelectItem(race.m_id, "");
    CRunResultDialog& pane = *page->GetFrame()->GetView()->GetRunPane();
    ASSERT_EQ(pane.GetRun(), &race);
    bool asked = false;
    bool gone = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* prompt = dynamic_cast<CResultsOfLapDialog*>(QApplication::activeModalWidget());
        if (prompt == nullptr)
            return;
        poll.stop();
        asked = true;
        gone = Step("delete", "done delete") && Pump([&] { return pane.GetRun() == nullptr; });
        prompt->findChild<QLineEdit*>(QString::number(CResultsOfLapDialog::kLapEditId))->setText("2");
        prompt->OnOK();
    });
    poll.start(10);
    pane.SelectTab(CRunResultDialog::kTabResultOfLap);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(gone);
    EXPECT_EQ(pane.GetRun(), nullptr);
}

// A copy into the final, which holds "R1" and "R3" already and "X" with number 2's transponder:
// the questions' answers in turn and whether transponders are reset.
struct SCopyCase {
    const char* name;
    std::vector<int> answers;  // question buttons
    bool resetTx;
    bool closes;
    // The final's registrations and names afterwards, and the refusals shown.
    std::map<std::string, std::string> final;
    int refusals;
    // The copy ends at the second row the final holds already: the rows before it are added to
    // final and refusals, in the list's order.
    bool toSecondDuplicate = false;
};

void PrintTo(const SCopyCase& c, std::ostream* os) { *os << c.name; }

class CopyToRunTest : public ResultPageServerTest, public ::testing::WithParamInterface<SCopyCase> {};

TEST_P(CopyToRunTest, CopiesTheMarkedRowsIntoTheChosenRun)
{
    const SCopyCase& c = GetParam();
    ASSERT_TRUE(Step("final", "done final"));
    ASSERT_TRUE(Pump([] { return g_resultsConsole->Finals() != nullptr; }));
    ASSERT_TRUE(Step("final run", "done final run"));
    ASSERT_TRUE(Pump([] { return g_resultsConsole->Final() != nullptr; }));
    ASSERT_TRUE(Step("final competitors", "done final competitors"));
    CRMComm& comm = *g_resultsConsole->Comm();
    const uint32_t final = g_resultsConsole->Final()->m_id;
    const auto finalField = [&] {
        std::map<std::string, std::string> rows;
        for (CBaseCompetitor* k = comm.GetFirstCompetitor(final); k != nullptr; k = comm.GetNextCompetitor(final))
            rows[k->m_registration] = k->m_name + (k->m_transponders.empty() ? " -" : " tx");
        return rows;
    };
    ASSERT_TRUE(Pump([&] { return finalField().size() == 3; }));
    page->SelectEvent(g_resultsConsole->SimEvent());
    page->SelectItem(g_resultsConsole->RaceOfSim()->m_id, "");

    std::vector<int> buttons = c.answers;
    std::function<void()> answerNext;
    answerNext = [&] {
        WhenOpen<CQuestionDialog>([&](CQuestionDialog* q) {
            asked.push_back("question");
            const int button = buttons.empty() ? IDCANCEL : buttons.front();
            if (!buttons.empty())
                buttons.erase(buttons.begin());
            answerNext();
            q->GetDlgItem<QPushButton>(button)->click();
        });
    };
    bool closed = false;
    std::map<std::string, std::string> expected = c.final;
    int refusals = c.refusals;
    WhenOpen<CCopyCompetitorsDialog>([&](CCopyCompetitorsDialog* d) {
        ASSERT_TRUE(Pump([&] { return d->GetList()->GetItemCount() == kCompetitors; }));
        // Even and odd marks of the rows; then every row.
        d->OnCommand(CCopyCompetitorsDialog::kSelectEven);
        std::vector<bool> marks;
        for (int i = 0; i < d->GetList()->GetItemCount(); ++i)
            marks.push_back(d->GetList()->IsMarked(static_cast<uint32_t>(d->GetList()->GetRowKey(i))));
        EXPECT_EQ(marks, (std::vector<bool>{false, true, false, true, false, true}));
        // Qualified marks exactly the rows drawn black.
        d->OnCommand(CCopyCompetitorsDialog::kSelectQualified);
        for (int i = 0; i < d->GetList()->GetItemCount(); ++i) {
            NMLVCUSTOMDRAW draw;
            draw.dwItemSpec = i;
            d->GetList()->OnCustomDrawSubItem(&draw);
            EXPECT_EQ(d->GetList()->IsMarked(static_cast<uint32_t>(d->GetList()->GetRowKey(i))), draw.clrText == 0)
                << i;
        }
        d->OnCommand(CCopyCompetitorsDialog::kSelectAll);
        // No target: OK keeps the dialog open.
        d->OnOK();
        EXPECT_TRUE(d->isVisible());
        const int row = d->FindTarget(final);
        ASSERT_GE(row, 1);
        EXPECT_EQ(d->GetTargets()->GetItemData(row - 1), g_resultsConsole->Final()->m_eventId);
        d->GetTargets()->setCurrentIndex(row);
        d->OnTargetChanged();
        d->GetResetTx()->setChecked(c.resetTx);
        EXPECT_FALSE(SaveScreenshot(*d, "CopyCompetitorsDialog").empty());
        for (int i = 0, duplicates = 0; c.toSecondDuplicate && i < d->GetList()->GetItemCount(); ++i) {
            const CBaseCompetitor* source = comm.GetCompetitor(g_resultsConsole->RaceOfSim()->m_id,
                                                               static_cast<uint32_t>(d->GetList()->GetRowKey(i)));
            ASSERT_NE(source, nullptr);
            const std::string& registration = source->m_registration;
            if (registration == "R1" || registration == "R3") {
                if (++duplicates == 2)
                    break;
            } else if (registration == "R2" && !c.resetTx) {
                ++refusals;
            } else {
                expected[registration] = source->m_name + (c.resetTx ? " -" : " tx");
            }
        }
        answerNext();
        d->OnOK();
        closed = !d->isVisible();
        if (d->isVisible())
            d->OnCancel();
    });
    page->OnCommand(P::kCopyToRun);
    EXPECT_EQ(closed, c.closes);
    ASSERT_TRUE(Pump([&] { return finalField() == expected; })) << finalField().size();
    EXPECT_EQ(std::count_if(asked.begin(), asked.end(),
                            [](const std::string& a) { return a.find("Transponder [X Holder]") != std::string::npos; }),
              refusals);
}

// The race's order is the simulator's; the first two cases hold whatever the order of R1 and R3.
INSTANTIATE_TEST_SUITE_P(Cases, CopyToRunTest,
                         ::testing::Values(SCopyCase{"YesToAllUpdatesTheRest",
                                                     {CQuestionDialog::kYesToAll},
                                                     false,
                                                     true,
                                                     {{"R1", "Driver 1 tx"},
                                                      {"R3", "Driver 3 tx"},
                                                      {"R4", "Driver 4 tx"},
                                                      {"R5", "Driver 5 tx"},
                                                      {"R6", "Driver 6 tx"},
                                                      {"X", "Holder tx"}},
                                                     1},
                                           SCopyCase{"ResetCopiesWithoutTransponders",
                                                     {IDNO, IDNO},
                                                     true,
                                                     true,
                                                     {{"R1", "Old 1 tx"},
                                                      {"R2", "Driver 2 -"},
                                                      {"R3", "Old 3 tx"},
                                                      {"R4", "Driver 4 -"},
                                                      {"R5", "Driver 5 -"},
                                                      {"R6", "Driver 6 -"},
                                                      {"X", "Holder tx"}},
                                                     0},
                                           SCopyCase{"NoToAllStopsAtTheNextDuplicateKeepingTheCopied",
                                                     {CQuestionDialog::kNoToAll},
                                                     false,
                                                     false,
                                                     {{"R1", "Old 1 tx"}, {"R3", "Old 3 tx"}, {"X", "Holder tx"}},
                                                     0,
                                                     true}),
                         [](const ::testing::TestParamInfo<SCopyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ravelo::test
