// The replay page on a real RaveloServer: a finished RaveloTrackSim race of six, stopped, played
// back into cleared runs; the passings the server then holds for those runs are the race's (read
// by the replaying console, by a console of another computer and from the data folder), their
// results agree with the race's, and Prepare refuses runs in the wrong state with its texts.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <QCheckBox>

#include "Libraries/ResultMonitor/replay/ReplayListCtrl.h"
#include "Libraries/ResultMonitor/replay/ReplayPage.h"
#include "console/controls/UITheme.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLMenu.h"
#include "console/widgets/RMTreeCtrl.h"
#include "framework/data/BasePassing.h"
#include "framework/data/Run.h"
#include "framework/views/TTViewObserver.h"
#include "tests/resultpage/ChampionshipPeer.h"
#include "tests/resultpage/ResultsConsoleFixture.h"
#include "tests/support/Command.h"

namespace ravelo::test {
namespace {

using Passing = std::tuple<uint32_t, uint32_t, int64_t, uint8_t>;
// Number → position and laps, as a results view shows them.
using Standings = std::map<std::string, std::pair<std::string, std::string>>;

class ReplayPageServerTest : public ResultsConsoleFixture {
protected:
    void SetUp() override
    {
        ResultsConsoleFixture::SetUp();
        if (HasFatalFailure())
            return;
        RegisterReplayPage();
        ASSERT_TRUE(Step("stop", "run 2 Race active 0 ctx 6 0"));
        ASSERT_TRUE(NewRun("Replay"));
        theme.Build();
        g_pUITheme = &theme;
        frame = std::make_unique<QWidget>();
        frame->resize(1200, 700);
        page = std::make_unique<CReplayPage>(g_resultsConsole, Comm(), g_resultsConsole->DecoderComm());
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
        g_pUITheme = nullptr;
        ResultsConsoleFixture::TearDown();
    }
    CRMComm* Comm() const { return g_resultsConsole->Comm(); }
    // A cleared race of the simulator's event, once the console holds it.
    bool NewRun(const std::string& name)
    {
        CData& data = *Comm()->GetData();
        CModifyRun* run = data.NewRun(data.GetDefaultRun());
        run->m_name = name;
        run->m_eventId = g_resultsConsole->SimEvent()->m_id;
        run->m_type = CBaseRun::kTypeRace;
        data.Commit(30, 0);
        return Pump([&] { return Run(name) != nullptr; });
    }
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

    // The run's "lgView_Results" once every competitor has a place.
    Standings ResultsOf(const std::string& name)
    {
        struct SWatcher : CTTViewObserver {
            void OnViewUpdate(int, CTTView&) override {}
        } watcher;
        CParameters parameters;
        parameters.SetUInt("UniqueID", Run(name)->m_id);
        CTTView* view = Comm()->GetView("lgView_Results", false, parameters, 0);
        watcher.AttachView(view);
        Standings shown;
        const auto read = [&] {
            shown.clear();
            for (const CTTViewRow* row : view->GetOrderedRows()) {
                const CTTViewCell* number = view->GetCell(*row, "lgHeader_No");
                const CTTViewCell* pos = view->GetCell(*row, "lgHeader_Pos");
                const CTTViewCell* laps = view->GetCell(*row, "lgHeader_Laps");
                if (number != nullptr && pos != nullptr && laps != nullptr && std::atoi(pos->GetText()) > 0)
                    shown[number->GetText()] = {pos->GetText(), laps->GetText()};
            }
            return !view->IsWaiting() && shown.size() == static_cast<size_t>(kCompetitors);
        };
        EXPECT_TRUE(Pump(read)) << name;
        watcher.DetachView(view);
        return shown;
    }
    // Each run's passing count as its ranges in the data folder's "Runs.data" give it, read by
    // check_data_folder.py once the server has stopped.
    std::map<std::string, long> StoredPassingCounts()
    {
        EXPECT_TRUE(server->Signal(SIGTERM));
        EXPECT_EQ(server->WaitExit(kProgramWait), 0) << server->Err();
        server.reset();
        std::string output;
        EXPECT_EQ(RunCommand(std::string("python3 ") + CHECKER_PATH + " '" + environment.DataFolder() + "' --dump 2>&1",
                             output),
                  0)
            << output;
        std::map<std::string, std::string> names;  // run id in hex → name
        std::map<std::string, long> counts;
        const std::regex runLine(R"(^Runs\.data run id=(\d+) .*name=(.*) datetime=)");
        const std::regex rangeLine(R"(^Runs\.data run 0x([0-9A-F]{8}) range first=(\d+) last=(\d+) )");
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (std::regex_search(line, m, runLine)) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "%08lX", std::stoul(m[1].str()));
                names[hex] = m[2].str();
            } else if (std::regex_search(line, m, rangeLine) && names.count(m[1].str()) != 0) {
                counts[names[m[1].str()]] += std::stol(m[3].str()) - std::stol(m[2].str()) + 1;
            }
        }
        return counts;
    }

    CUITheme theme;
    std::unique_ptr<QWidget> frame;
    std::unique_ptr<CReplayPage> page;
};

// The race replayed at ten and at sixty times into a cleared run each: the replay ends by itself,
// the replayed run's results give every competitor the race's position and laps, a console of
// another computer reads the race's passings back from either run, the data folder holds as many
// passings for each as for the race, and the manual-passing requests before the start/finish
// passings brought no passing notice that could have become a passing.
TEST_F(ReplayPageServerTest, ReplaysAtEitherSpeedGiveEveryClientTheRacesPassingsAndResults)
{
    const std::vector<Passing> raced = ServerPassings("Race");
    ASSERT_GT(raced.size(), 12u);
    const Standings race = ResultsOf("Race");
    const struct {
        const char* speed;
        const char* destination;
    } speeds[] = {{"10x Speed", "Replay 10x"}, {"Insane speed", "Replay 60x"}};
    const int noticesBefore = g_resultsConsole->PassingNotices();
    for (const auto& row : speeds) {
        SCOPED_TRACE(row.speed);
        ASSERT_TRUE(NewRun(row.destination));
        ASSERT_TRUE(Pump([&] { return Choose("Race", row.destination); }));
        page->OnPrepareReplay();
        ASSERT_TRUE(Pump([&] { return page->GetPendingCount() == raced.size(); }));
        auto* speed = page->GetDlgItem<CUTF8ComboBox>(CReplayPage::kSpeed);
        speed->setCurrentIndex(speed->findText(row.speed));
        page->GetDlgItem<QCheckBox>(CReplayPage::kOriginalTime)->setChecked(true);
        page->OnStartReplay();
        ASSERT_TRUE(page->IsRunning());
        ASSERT_TRUE(Pump([&] { return page->GetStatusText() == "Replay Finished"; }, std::chrono::seconds(120)));
        ASSERT_TRUE(Pump([&] { return !Run(row.destination)->IsActive(); }));
        EXPECT_EQ(ResultsOf(row.destination), race);
    }
    EXPECT_EQ(g_resultsConsole->PassingNotices(), noticesBefore);

    std::vector<std::string> expected;
    for (const auto& [transponder, timeline, time, kind] : raced)
        expected.push_back("passing " + std::to_string(transponder) + "|" + std::to_string(timeline) + "|" +
                           std::to_string(time) + "|" + std::to_string(kind));
    std::sort(expected.begin(), expected.end());
    std::unique_ptr<PeerProcess> other = StartChampionshipConsole(environment.kernelPort);
    for (const char* run : {"Race", "Replay 10x", "Replay 60x"}) {
        other->Send(std::string("56 passings ") + run);
        std::vector<std::string> read;
        for (const std::string& line : other->TakeThrough("passings ", std::chrono::seconds(30)))
            if (line.rfind("passing ", 0) == 0)
                read.push_back(line);
        std::sort(read.begin(), read.end());
        EXPECT_EQ(read, expected) << run;
    }
    other.reset();

    const std::map<std::string, long> stored = StoredPassingCounts();
    ASSERT_EQ(stored.count("Race"), 1u);
    EXPECT_GE(stored.at("Race"), static_cast<long>(raced.size()));
    for (const auto& row : speeds)
        EXPECT_EQ(stored.count(row.destination) != 0 ? stored.at(row.destination) : -1, stored.at("Race"))
            << row.destination;
}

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
    // The replay clock and the event label in the console theme's large bold and bold fonts.
    EXPECT_EQ(page->GetDlgItem<QWidget>(CReplayPage::kStatus)->font(), theme.m_pFontLargeBold);
    EXPECT_EQ(page->GetDlgItem<QWidget>(CReplayPage::kEventLabel)->font(), theme.m_pFontBold);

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

// Module 3 the KOR connection's virtual decoder manager, which takes each manual-passing request
// without an answer: the replay asks once for each start/finish and pit passing but the flags, no
// passing notice (an empty 92 that the passing counter would count and beep for) reaches the
// console, and the destination holds exactly the race's passings, on the server and in the data
// folder.
class ReplayKorServerTest : public ReplayPageServerTest {
protected:
    ReplayKorServerTest() { korConnection = true; }
};

TEST_F(ReplayKorServerTest, ManualPassingRequestsBringNoNotices)
{
    const std::vector<Passing> raced = ServerPassings("Race");
    ASSERT_GT(raced.size(), 12u);
    const auto requested = std::count_if(raced.begin(), raced.end(), [](const Passing& p) {
        const uint32_t timeline = std::get<1>(p);
        return std::get<3>(p) != CBasePassing::kKindFlag && (timeline == 0x0101 || timeline == 0x0401);
    });
    ASSERT_GT(requested, 0);
    ASSERT_TRUE(Pump([&] { return g_resultsConsole->DecoderComm()->IsBound(); }));
    ASSERT_TRUE(Pump([&] { return Choose("Race", "Replay"); }));
    page->OnPrepareReplay();
    ASSERT_TRUE(Pump([&] { return page->GetPendingCount() == raced.size(); }));
    auto* speed = page->GetDlgItem<CUTF8ComboBox>(CReplayPage::kSpeed);
    speed->setCurrentIndex(speed->findText("Insane speed"));
    page->GetDlgItem<QCheckBox>(CReplayPage::kOriginalTime)->setChecked(true);
    const int before = g_resultsConsole->PassingNotices();
    page->OnStartReplay();
    ASSERT_TRUE(Pump([&] { return page->GetStatusText() == "Replay Finished"; }, std::chrono::seconds(120)));
    std::vector<Passing> replayed = ServerPassings("Replay");
    std::vector<Passing> expected = raced;
    std::sort(replayed.begin(), replayed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(replayed, expected);
    const std::map<std::string, long> stored = StoredPassingCounts();
    ASSERT_EQ(stored.count("Race"), 1u);
    EXPECT_EQ(stored.count("Replay") != 0 ? stored.at("Replay") : -1, stored.at("Race"));
    EXPECT_EQ(g_resultsConsole->PassingNotices() - before, 0) << "of " << requested << " requests";
}

}  // namespace
}  // namespace ravelo::test
