// The replay page on a real RaveloServer: a finished RaveloTrackSim race of six, stopped, played
// back at the fastest speed into a cleared run; the passings the server then holds for that run
// are the race's, and Prepare refuses runs in the wrong state with its texts.

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <QCheckBox>

#include "Libraries/ResultMonitor/replay/ReplayListCtrl.h"
#include "Libraries/ResultMonitor/replay/ReplayPage.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLMenu.h"
#include "console/widgets/RMTreeCtrl.h"
#include "framework/data/BasePassing.h"
#include "framework/data/Run.h"
#include "tests/resultpage/ResultsConsoleFixture.h"

namespace ravelo::test {
namespace {

using Passing = std::tuple<uint32_t, uint32_t, int64_t, uint8_t>;

class ReplayPageServerTest : public ResultsConsoleFixture {
protected:
    void SetUp() override
    {
        ResultsConsoleFixture::SetUp();
        if (HasFatalFailure())
            return;
        RegisterReplayPage();
        ASSERT_TRUE(Step("stop", "run 2 Race active 0 ctx 6 0"));
        CData& data = *Comm()->GetData();
        CModifyRun* run = data.NewRun(data.GetDefaultRun());
        run->m_name = "Replay";
        run->m_eventId = g_resultsConsole->SimEvent()->m_id;
        run->m_type = CBaseRun::kTypeRace;
        data.Commit(30, 0);
        ASSERT_TRUE(Pump([&] { return Run("Replay") != nullptr; }));
        frame = std::make_unique<QWidget>();
        frame->resize(1200, 700);
        page = std::make_unique<CReplayPage>(g_resultsConsole, Comm(), nullptr);
        page->CreatePage(frame.get());
        page->setGeometry(frame->rect());
        frame->show();
        page->show();
        page->SelectEvent(g_resultsConsole->SimEvent());
    }
    void TearDown() override
    {
        page.reset();
        frame.reset();
        ResultsConsoleFixture::TearDown();
    }
    CRMComm* Comm() const { return g_resultsConsole->Comm(); }
    CBaseRun* Run(const std::string& name) const
    {
        for (CBaseRun* r = Comm()->GetData()->GetFirstRun(); r != nullptr; r = Comm()->GetData()->GetNextRun())
            if (r->m_name == name)
                return r;
        return nullptr;
    }
    CRMTreeCtrl& Tree(int id) const { return *page->GetDlgItem<CRMTreeCtrl>(id); }
    // Selects the two runs by name in the trees; false while either tree lacks its run.
    bool Choose(const std::string& source, const std::string& destination)
    {
        Tree(CReplayPage::kSourceTree).SelectRun(Run(source)->m_id);
        Tree(CReplayPage::kDestinationTree).SelectRun(Run(destination)->m_id);
        return Tree(CReplayPage::kSourceTree).GetSelectedRunId() == Run(source)->m_id &&
               Tree(CReplayPage::kDestinationTree).GetSelectedRunId() == Run(destination)->m_id;
    }
    // The run's undeleted passings as the server sends them: transponder, timeline, time, kind.
    std::vector<Passing> ServerPassings(const std::string& name)
    {
        struct SArrived : CPassingsObserver {
            void Update(int action, CObjectVector<CBasePassing>*, int, int) override { done |= action == 0; }
            bool done = false;
        } arrived;
        CBaseRun* run = Run(name);
        static_cast<CPassingsSubject*>(run)->AddObserver(&arrived);
        Comm()->RequestRunPassings(run->m_id);
        EXPECT_TRUE(Pump([&] { return arrived.done; })) << name;
        std::vector<Passing> out;
        for (CBasePassing* p = run->GetFirstPassing(); p != nullptr; p = run->GetNextPassing())
            if (!p->IsDeleted())
                out.emplace_back(p->m_transponder, p->m_timelineId, p->m_timeOfDay, p->GetKind());
        static_cast<CPassingsSubject*>(run)->RemoveObserver(&arrived);
        Comm()->ReleaseRunPassings(run->m_id);
        return out;
    }

    std::unique_ptr<QWidget> frame;
    std::unique_ptr<CReplayPage> page;
};

TEST_F(ReplayPageServerTest, AStoppedRaceReplaysIntoTheClearedRunAsItWasRaced)
{
    const std::vector<Passing> raced = ServerPassings("Race");
    ASSERT_GT(raced.size(), 12u);
    ASSERT_TRUE(Pump([&] { return Choose("Race", "Replay"); }));

    // Wrong states first, each refused with its text and nothing prepared.
    const struct {
        const char* source;
        const char* destination;
        const char* refusal;
    } refused[] = {
        {"Replay", "Replay", "Replay error: Source run must be stopped first."},
        {"Race", "Race", "Replay error: Destination run must be cleared first."},
    };
    for (const auto& r : refused) {
        asked.clear();
        ASSERT_TRUE(Pump([&] { return Choose(r.source, r.destination); }));
        page->OnPrepareReplay();
        EXPECT_EQ(asked, std::vector<std::string>{r.refusal});
        EXPECT_FALSE(page->IsPrepared());
    }

    ASSERT_TRUE(Pump([&] { return Choose("Race", "Replay"); }));
    asked.clear();
    page->OnPrepareReplay();
    EXPECT_EQ(page->GetStatusText(), "Replay Prepaired");
    ASSERT_TRUE(Pump([&] { return page->GetPendingCount() == raced.size(); }));
    const int64_t earliest =
        std::get<2>(*std::min_element(raced.begin(), raced.end(), [](const Passing& a, const Passing& b) {
            return std::get<2>(a) < std::get<2>(b);
        }));
    EXPECT_EQ(page->GetReplayClock(), earliest);
    auto* list = page->GetDlgItem<CReplayListCtrl>(CReplayPage::kPendingList);
    EXPECT_EQ(list->GetRowCount(), static_cast<int>(raced.size()));
    SaveScreenshot(*frame, "replay_page_prepared");

    // Faster than normal speed needs the original time of day.
    auto* speed = page->GetDlgItem<CUTF8ComboBox>(CReplayPage::kSpeed);
    speed->setCurrentIndex(speed->count() - 1);
    page->OnStartReplay();
    EXPECT_EQ(asked, std::vector<std::string>{"Replay error: You can't replay a run in current time faster than "
                                              "normal speed."});
    EXPECT_FALSE(page->IsRunning());

    page->GetDlgItem<QCheckBox>(CReplayPage::kOriginalTime)->setChecked(true);
    page->OnStartReplay();
    ASSERT_TRUE(page->IsRunning());
    ASSERT_TRUE(Pump([&] { return Run("Replay")->IsActive(); }));
    // Another attempt to prepare while running asks first; No leaves the replay running.
    answers = {IDNO};
    asked.clear();
    page->OnPrepareReplay();
    EXPECT_EQ(asked, std::vector<std::string>{"Cancel replay: Are your sure you want to cancel the current replay?"});
    EXPECT_TRUE(page->IsRunning());
    // The whole race at 60 times: a run of a few minutes at most. Forward to the end at once.
    page->OnFastForward();
    const size_t before = page->GetPendingCount();
    page->OnReplayNextPassing();
    ASSERT_TRUE(Pump([&] { return page->GetPendingCount() < before; }));
    SaveScreenshot(*frame, "replay_page_running");
    ASSERT_TRUE(Pump([&] { return page->GetStatusText() == "Replay Finished"; }, std::chrono::seconds(240)));
    EXPECT_FALSE(page->IsPrepared());
    ASSERT_TRUE(Pump([&] { return !Run("Replay")->IsActive(); }));
    SaveScreenshot(*frame, "replay_page_finished");

    std::vector<Passing> replayed = ServerPassings("Replay");
    std::vector<Passing> expected = raced;
    std::sort(replayed.begin(), replayed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(replayed, expected);
}

// Paused, the clock stands and only "Replay next passing" moves it; the speed keys stop at both
// ends; forwarding to a passing of the list goes to its whole second; Stop leaves the
// destination running.
TEST_F(ReplayPageServerTest, PauseNextPassingSpeedKeysForwardAndStop)
{
    ASSERT_TRUE(Pump([&] { return Choose("Race", "Replay"); }));
    page->OnPrepareReplay();
    ASSERT_TRUE(Pump([&] { return page->GetPendingCount() > 12; }));
    const size_t all = page->GetPendingCount();
    auto* speed = page->GetDlgItem<CUTF8ComboBox>(CReplayPage::kSpeed);
    // Keys do nothing before the replay runs.
    page->OnHotKey(CReplayPage::kVkMultiply, 0);
    EXPECT_EQ(speed->currentText().toStdString(), "Normal Speed");
    page->GetDlgItem<QCheckBox>(CReplayPage::kOriginalTime)->setChecked(true);
    speed->setCurrentIndex(speed->findText("Pause"));
    page->OnStartReplay();
    ASSERT_TRUE(page->IsRunning());
    // The keys wait for the destination to run, as the server tells it.
    ASSERT_TRUE(Pump([&] { return Run("Replay")->IsActive(); }));
    speed->setCurrentIndex(speed->findText("Normal Speed"));
    const struct {
        int key;
        const char* from;
        const char* to;
    } keys[] = {
        {CReplayPage::kVkMultiply, "Normal Speed", "Pause"},   {CReplayPage::kVkSubtract, "Pause", "Pause"},
        {CReplayPage::kVkAdd, "Pause", "Extremely slow"},      {CReplayPage::kVkAdd, "30x Speed", "Insane speed"},
        {CReplayPage::kVkAdd, "Insane speed", "Insane speed"}, {CReplayPage::kVkSubtract, "Insane speed", "30x Speed"},
        {CReplayPage::kVkMultiply, "5x Speed", "Pause"},
    };
    for (const auto& k : keys) {
        speed->setCurrentIndex(speed->findText(k.from));
        page->OnHotKey(k.key, 0);
        EXPECT_EQ(speed->currentText().toStdString(), k.to) << k.key << " on " << k.from;
    }
    // The first tick commits what is due at the clock's start, then nothing more while paused.
    const int64_t clock = page->GetReplayClock();
    const auto wait = [&](int ms) {
        const auto later = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        Pump([&] { return std::chrono::steady_clock::now() >= later; });
    };
    wait(300);
    const size_t paused = page->GetPendingCount();
    EXPECT_LT(all - paused, 3u);
    wait(300);
    EXPECT_EQ(page->GetReplayClock(), clock);
    EXPECT_EQ(page->GetPendingCount(), paused);

    auto* list = page->GetDlgItem<CReplayListCtrl>(CReplayPage::kPendingList);
    const int64_t first = list->RowPassing(0)->m_timeOfDay;
    page->OnReplayNextPassing();
    ASSERT_TRUE(Pump([&] { return page->GetPendingCount() < paused; }));
    for (int row = 0; row < list->GetRowCount(); ++row)
        EXPECT_GT(list->RowPassing(row)->m_timeOfDay, first);

    // The last row's passing, forwarded to by the list's menu: everything before its whole second.
    const int last = list->GetRowCount() - 1;
    const int64_t target = list->RowPassing(last)->m_timeOfDay / 1000000 * 1000000;
    list->SetItemState(last, LVIS_SELECTED, LVIS_SELECTED);
    std::vector<std::string> menu;
    CDialogLib::PopupMenuHandler() = [&](CZTLMenu& m) {
        for (int i = 0; i < m.GetMenuItemCount(); ++i)
            menu.push_back(m.GetItem(i)->m_pszText.toStdString());
        return CReplayPage::kFastForwardToPassing;
    };
    Q_EMIT list->customContextMenuRequested(QPoint(5, 5));
    CDialogLib::PopupMenuHandler() = nullptr;
    EXPECT_EQ(menu, std::vector<std::string>{"Fast forward to this passing"});
    EXPECT_EQ(page->GetReplayClock(), target);
    ASSERT_TRUE(Pump([&] { return list->RowPassing(0) == nullptr || list->RowPassing(0)->m_timeOfDay > target; }));
    ASSERT_GT(list->GetRowCount(), 0) << "the last passing has a fraction of a second";
    SaveScreenshot(*frame, "replay_page_paused");

    answers = {IDNO, IDYES};
    asked.clear();
    page->OnStopReplay();
    EXPECT_TRUE(page->IsRunning());
    page->OnStopReplay();
    EXPECT_FALSE(page->IsRunning());
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(page->GetStatusText(), "Replay Stopped");
    EXPECT_TRUE(Run("Replay")->IsActive());
}

}  // namespace
}  // namespace ravelo::test
