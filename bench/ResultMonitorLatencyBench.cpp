// The result monitor against a real RaveloServer on a fresh data folder and private ports, from a
// console kernel of this process (its module on this thread, as the console's window thread runs
// it, with its result-manager client):
//   repaint: a sequence full screen (offscreen) whose table shows "lgView_RaceResults" of a race of
//            three; the module-3 stand-in sends one passing at a time (a round of 100, each
//            within 2 s), and the time from the send to the first paint of the sequence that
//            shows the competitor's new lap is measured, p50 and p99, beside the bare repaint of
//            the same pane into an image;
//   replay:  a run of 20,000 passings 50 ms apart, stopped, replayed at 6000 % into a cleared run
//            by the replay page: the duration of each 100 ms tick that commits, p50 and p99,
//            beside the same passings committed by the result-manager client directly in the
//            same batches.
// A plain program: it prints its figures, and fails when a round misses a passing or the replay
// does not finish.
//
//   ResultMonitorLatencyBench [--rounds N] [--only repaint|replay]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QCheckBox>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QTimerEvent>

#include "Libraries/ResultMonitor/ResultListCtrl.h"
#include "Libraries/ResultMonitor/ResultSequence.h"
#include "Libraries/ResultMonitor/replay/ReplayListCtrl.h"
#include "Libraries/ResultMonitor/replay/ReplayPage.h"
#include "bench/BenchSupport.h"
#include "console/controls/UTF8Controls.h"
#include "console/widgets/RMTreeCtrl.h"
#include "framework/data/BaseRun.h"
#include "framework/data/Data.h"
#include "framework/data/ModifyPassing.h"
#include "framework/data/ModifyRun.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/views/DMMessages.h"
#include "framework/views/TTView.h"
#include "tests/resultmonitor/MonitorServer.h"
#include "tests/server/RecordHex.h"
#include "tests/views/ClientConsole.h"

namespace ravelo::bench {
namespace {

using namespace std::chrono_literals;
using test::CBoardConsole;
using test::kFirstTransponder;

constexpr uint16_t kConsoleModule = 0x38;
constexpr int kCompetitors = 3;
constexpr int kPassingsPerRound = 100;
constexpr int kReplayPassings = 20000;
constexpr int kReplayBatch = 500;
constexpr int64_t kSec = 1000000;
// The replayed race's passings, 50 ms apart: at 6000 % a tick brings about 60.
constexpr int64_t kReplayGap = 50000;

const char* const kBoard =
    "<sequence name=\"Board\" width=\"1920\" height=\"1080\" adjusttoscreen=\"0\"><theme/>"
    "<pane name=\"race\"><background><color begin_color=\"#000040\"/></background>"
    "<table xpos=\"0\" ypos=\"0\" width=\"1920\" height=\"1080\" view=\"lgView_RaceResults\" "
    "sort_column=\"lgHeader_Pos\" sort_ascending=\"1\" bg_color=\"rgb(0, 0, 48)\" even_bg_color=\"#1e1e1e\" "
    "odd_bg_color=\"#464646\" even_color=\"#e0e0e0\" odd_color=\"#e0e0e0\" header_bg_color=\"#a00000\" "
    "header_color=\"#ffffff\" fixed_rowheight=\"40\" has_fixed_rowheight=\"1\">"
    "<column name=\"Pos\" column=\"lgHeader_Pos\" alignment=\"right;vcenter\" width=\"100\"/>"
    "<column name=\"No\" column=\"lgHeader_No\" alignment=\"right;vcenter\" width=\"100\"/>"
    "<column name=\"Laps\" column=\"lgHeader_Laps\" alignment=\"right;vcenter\" width=\"120\"/>"
    "<column name=\"Last\" column=\"lgHeader_LastTm\" alignment=\"right;vcenter\" width=\"220\"/>"
    "<column name=\"Best\" column=\"lgHeader_BestTm\" alignment=\"right;vcenter\" width=\"220\"/>"
    "</table></pane></sequence>";

// The race set-up of RaceSetupModule with three numbered competitors and the green flag;
// "board": the sequence full screen on a monitor of 1920 x 1080 following the race ("board
// shown"); "source": the race stopped and a run "Source" of the event running instead ("done
// source"); "replay <n>": a cleared race "Replay <n>" of the event ("done replay <n>").
class BenchConsole : public CBoardConsole<BenchConsole> {
public:
    CResultSequence* board = nullptr;  // owned by the parent
    CRMComm* Comm() const { return m_comm.get(); }
    CBaseEvent* RaceEvent() { return Event(); }
    CBaseRun* RunNamed(const std::string& name)
    {
        for (CBaseRun* r = Data().GetFirstRun(); r != nullptr; r = Data().GetNextRun())
            if (r->m_name == name)
                return r;
        return nullptr;
    }
    uint32_t raceId = 0;

private:
    void Run(const std::string& line) override
    {
        if (RunSetupCommand(line) || (line == "timelines" && AddSimulatorTimelines()) ||
            (line == "competitors" && AddNumberedCompetitors(kCompetitors)) || (line == "green" && GiveGreenFlag()))
            return;
        if (line == "board" && Race() != nullptr) {
            raceId = Race()->m_id;
            SetMonitors({{"DP-1", "Board", QRect(0, 0, 1920, 1080), false, nullptr}});
            board = Show(Write("board.xseq", kBoard), 0, static_cast<int32_t>(raceId));
            test::Note("board shown");
            return;
        }
        if (line == "source" || line.rfind("replay ", 0) == 0) {
            if (line == "source" && Data().GetActiveRun() != nullptr) {
                Data().ModifyRun(Data().GetActiveRun())->m_flags &= ~CBaseRun::kFlagActive;
                Data().Commit(6, 0);
            }
            CModifyRun* run = Data().NewRun(Data().GetDefaultRun());
            run->m_name = line == "source" ? "Source" : "Replay " + line.substr(7);
            run->m_eventId = Event()->m_id;
            run->m_type = CBaseRun::kTypeRace;
            if (line == "source")
                run->m_flags |= CBaseRun::kFlagActive;
            Data().Commit(30, 0);
        }
        test::Note("done " + line);
    }
};

CBaseModule* MakeConsole() { return new BenchConsole(); }

// The console and the server it is linked to, the race set up and green.
struct SRig {
    bool Start()
    {
        if (!server.Start())
            return false;
        if (!test::SetUpRace(console, server.environment.kernelPort))
            return false;
        console.Command("green");
        return console.kernel.WaitFor("done green");
    }
    BenchConsole& Console() { return *BenchConsole::Current(); }
    // Serves the kernel and the windows until done; false after the time.
    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds timeout)
    {
        return console.kernel.Host().RunUntil(
            [&] {
                QCoreApplication::processEvents();
                return done();
            },
            timeout);
    }
    bool SendPassings(const std::vector<std::pair<uint32_t, int64_t>>& passings)
    {
        const bool sent = server.decoder->Send("3 send " + std::to_string(DM_PASSINGS) + " " +
                                               test::records::DecoderPassingsHex(passings, m_nextId));
        m_nextId += static_cast<uint32_t>(passings.size());
        return sent;
    }

    test::CMonitorServer server;
    test::SClientConsole console{kConsoleModule, &MakeConsole, 1};
    uint32_t m_nextId = 0;
};

double Ms(const std::vector<int64_t>& ns, double q) { return PercentileMicros(ns, q) / 1000.0; }

// The laps the table's view gives the competitor of that number; -1 without its row.
int LapsOf(CResultListCtrl& table, int number)
{
    CTTView* view = table.GetOpenView();
    if (view == nullptr)
        return -1;
    for (const CTTViewRow* row : view->GetOrderedRows()) {
        const CTTViewCell* no = view->GetCell(*row, "lgHeader_No");
        const CTTViewCell* laps = view->GetCell(*row, "lgHeader_Laps");
        if (no != nullptr && laps != nullptr && std::atoi(no->GetText()) == number)
            return std::atoi(laps->GetText());
    }
    return -1;
}

// Runs a check at every paint of the watched widget, before it paints.
class CPaintWatch : public QObject {
public:
    std::function<void()> onPaint;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && onPaint)
            onPaint();
        return false;
    }
};

struct SRepaintFigures {
    std::vector<int64_t> toPaint;  // ns
    std::vector<int64_t> bare;     // ns
    int missed = 0;
};

SRepaintFigures MeasureRepaint(SRig& rig, CResultSequence& board, CResultListCtrl& table, int64_t& clock)
{
    SRepaintFigures figures;
    CPaintWatch watch;
    board.viewport()->installEventFilter(&watch);
    for (int i = 0; i < kPassingsPerRound; ++i) {
        const int number = 1 + i % kCompetitors;
        const int expected = LapsOf(table, number) + 1;
        bool shown = false;
        watch.onPaint = [&] { shown = shown || LapsOf(table, number) >= expected; };
        clock += 20 * kSec;
        const auto sent = std::chrono::steady_clock::now();
        rig.SendPassings({{kFirstTransponder - 1 + static_cast<uint32_t>(number), clock}});
        if (!rig.Pump([&] { return shown; }, 2s)) {
            ++figures.missed;
            continue;
        }
        figures.toPaint.push_back(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - sent).count());
    }
    watch.onPaint = nullptr;
    board.viewport()->removeEventFilter(&watch);
    QImage image(board.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < kPassingsPerRound; ++i) {
        const auto start = std::chrono::steady_clock::now();
        board.viewport()->render(&image);
        figures.bare.push_back(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
    }
    return figures;
}

// Takes the page's tick timer's events and runs each tick itself, timed; the passings each tick
// committed, in order.
class CTickClock : public QObject {
public:
    explicit CTickClock(CReplayPage& page) : m_page(page) {}
    std::vector<int64_t> durations;  // ns
    std::vector<size_t> committed;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* timer = qobject_cast<QTimer*>(watched);
        if (e->type() != QEvent::Timer || timer == nullptr || timer->parent() != &m_page ||
            timer->timerId() != static_cast<QTimerEvent*>(e)->timerId())
            return false;
        const size_t before = m_page.GetPendingCount();
        const auto start = std::chrono::steady_clock::now();
        m_page.OnReplayTick();
        durations.push_back(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
        committed.push_back(before - m_page.GetPendingCount());
        return true;
    }

private:
    CReplayPage& m_page;
};

struct SReplayFigures {
    std::vector<int64_t> ticks;   // ns
    std::vector<int64_t> direct;  // ns
    bool finished = false;
};

SReplayFigures MeasureReplay(SRig& rig, CReplayPage& page, CBaseRun& source, int round)
{
    SReplayFigures figures;
    BenchConsole& console = rig.Console();
    const std::string name = "Replay " + std::to_string(round);
    rig.console.Command("replay " + std::to_string(round));
    if (!rig.console.kernel.WaitFor("done replay " + std::to_string(round)) ||
        !rig.Pump([&] { return console.RunNamed(name) != nullptr; }, 30s))
        return figures;
    CBaseRun& destination = *console.RunNamed(name);
    auto* sourceTree = page.GetDlgItem<CRMTreeCtrl>(CReplayPage::kSourceTree);
    auto* destinationTree = page.GetDlgItem<CRMTreeCtrl>(CReplayPage::kDestinationTree);
    if (!rig.Pump(
            [&] {
                sourceTree->SelectRun(source.m_id);
                destinationTree->SelectRun(destination.m_id);
                return sourceTree->GetSelectedRunId() == source.m_id &&
                       destinationTree->GetSelectedRunId() == destination.m_id;
            },
            30s))
        return figures;
    page.OnPrepareReplay();
    if (!rig.Pump([&] { return page.GetPendingCount() >= kReplayPassings; }, 60s))
        return figures;
    // The passings as the page holds them, for the direct commits after.
    std::vector<CBasePassing> copies;
    const auto* list = page.GetDlgItem<CReplayListCtrl>(CReplayPage::kPendingList);
    for (int row = 0; row < list->GetRowCount(); ++row)
        copies.push_back(*list->RowPassing(row));
    auto* speed = page.GetDlgItem<CUTF8ComboBox>(CReplayPage::kSpeed);
    speed->setCurrentIndex(speed->findText("Insane speed"));
    page.GetDlgItem<QCheckBox>(CReplayPage::kOriginalTime)->setChecked(true);
    CTickClock clock(page);
    QCoreApplication::instance()->installEventFilter(&clock);
    page.OnStartReplay();
    figures.finished = rig.Pump([&] { return !page.IsRunning(); }, 120s) && page.GetStatusText() == "Replay Finished";
    QCoreApplication::instance()->removeEventFilter(&clock);
    for (size_t i = 0; i < clock.durations.size(); ++i)
        if (clock.committed[i] > 0)
            figures.ticks.push_back(clock.durations[i]);

    // The same passings in the same batches, each its own commit through the client, nothing
    // else: no list, no clock, no status; into the destination running again.
    size_t next = 0;
    CRMComm& comm = *console.Comm();
    const auto setRunning = [&](bool running) {
        if (CModifyRun* run = comm.ModifyRun(&destination)) {
            run->m_flags = running ? run->m_flags | CBaseRun::kFlagActive : run->m_flags & ~CBaseRun::kFlagActive;
            comm.Commit(0, 0);
        }
        return rig.Pump([&] { return destination.IsActive() == running; }, 30s);
    };
    if (!setRunning(true)) {
        figures.finished = false;
        return figures;
    }
    for (size_t batch : clock.committed) {
        if (batch == 0)
            continue;
        const auto start = std::chrono::steady_clock::now();
        for (size_t k = 0; k < batch && next < copies.size(); ++k, ++next) {
            CModifyPassing* out = comm.NewPassing();
            *out = copies[next];
            out->SetTime(copies[next].m_timeOfDay);
            comm.CommitPassings(0, 0);
        }
        figures.direct.push_back(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
        rig.Pump([] { return true; }, 1ms);
    }
    figures.finished = setRunning(false) && figures.finished;
    return figures;
}

}  // namespace
}  // namespace ravelo::bench

int main(int argc, char** argv)
{
    using namespace ravelo;
    using namespace ravelo::bench;
    SArguments arguments(argc, argv);
    test::MonitorTestApp();
    SetDebugPrintConsole(false);
    RegisterReplayPage();
    SRig rig;
    if (!rig.Start()) {
        std::fprintf(stderr, "the server or the race did not start\n");
        return 1;
    }
    BenchConsole& console = rig.Console();
    bool complete = true;
    int64_t clock = 30 * kSec;
    CReport report("ResultMonitorLatencyBench: a passing to the full-screen table's paint; the replay's ticks");
    if (arguments.only.empty() || arguments.only == "repaint") {
        rig.console.Command("board");
        if (!rig.console.kernel.WaitFor("board shown") || console.board == nullptr ||
            console.board->GetCurrentPane() == nullptr || console.board->GetCurrentPane()->GetControls().empty()) {
            std::fprintf(stderr, "the board was not shown\n");
            return 1;
        }
        CResultSequence& board = *console.board;
        auto& table = static_cast<CResultListCtrl&>(*board.GetCurrentPane()->GetControls()[0]);
        std::vector<std::pair<uint32_t, int64_t>> first;
        for (int n = 1; n <= kCompetitors; ++n)
            first.emplace_back(kFirstTransponder - 1 + static_cast<uint32_t>(n), clock + n * kSec);
        rig.SendPassings(first);
        clock += 10 * kSec;
        if (!rig.Pump(
                [&] {
                    for (int n = 1; n <= kCompetitors; ++n)
                        if (LapsOf(table, n) < 0)
                            return false;
                    return true;
                },
                30s)) {
            std::fprintf(stderr, "the table did not show the race\n");
            return 1;
        }
        for (int round = 1; round <= arguments.rounds; ++round) {
            std::fprintf(stderr, "repaint round %d\n", round);
            const SRepaintFigures f = MeasureRepaint(rig, board, table, clock);
            complete = complete && f.missed == 0;
            if (f.missed != 0)
                std::fprintf(stderr, "  %d of %d passings never painted within 2 s\n", f.missed, kPassingsPerRound);
            report.Add("passing to paint p50", "ms", EBetter::kLower, "bare repaint p50", Ms(f.toPaint, 0.5),
                       Ms(f.bare, 0.5));
            report.Add("passing to paint p99", "ms", EBetter::kLower, "bare repaint p99", Ms(f.toPaint, 0.99),
                       Ms(f.bare, 0.99));
        }
    }
    if (arguments.only.empty() || arguments.only == "replay") {
        // 20,000 passings of the three, 50 ms apart, in messages of 500, into a run of their own;
        // then it stops. The passing file holds them all before the stop.
        rig.console.Command("source");
        if (!rig.console.kernel.WaitFor("done source") ||
            !rig.Pump([&] { return console.RunNamed("Source") != nullptr && console.RunNamed("Source")->IsActive(); },
                      30s)) {
            std::fprintf(stderr, "the source run did not start\n");
            return 1;
        }
        CBaseRun* source = console.RunNamed("Source");
        const std::string file = rig.server.environment.DataFolder() + "Data/Passings.data";
        const auto stored = [&] {
            std::error_code ignored;
            return static_cast<int64_t>(std::filesystem::file_size(file, ignored));
        };
        const int64_t before = stored();
        const int64_t start = clock + 100 * kSec;
        for (int sent = 0; sent < kReplayPassings; sent += kReplayBatch) {
            std::vector<std::pair<uint32_t, int64_t>> batch;
            for (int k = sent; k < sent + kReplayBatch; ++k)
                batch.emplace_back(kFirstTransponder + static_cast<uint32_t>(k % kCompetitors),
                                   start + (k + 1) * kReplayGap);
            rig.SendPassings(batch);
        }
        if (!rig.Pump([&] { return stored() >= before + 60 * int64_t{kReplayPassings}; }, 120s)) {
            std::fprintf(stderr, "the server did not store the %d passings\n", kReplayPassings);
            return 1;
        }
        rig.console.Command("stop");
        if (!rig.Pump([&] { return !source->IsActive(); }, 60s)) {
            std::fprintf(stderr, "the source run did not stop\n");
            return 1;
        }
        for (int round = 1; round <= arguments.rounds; ++round) {
            std::fprintf(stderr, "replay round %d\n", round);
            auto frame = std::make_unique<QWidget>();
            frame->resize(1200, 700);
            auto page = std::make_unique<CReplayPage>(&console, console.Comm(), nullptr);
            page->CreatePage(frame.get());
            page->setGeometry(frame->rect());
            frame->show();
            page->SelectEvent(console.RaceEvent());
            const SReplayFigures f = MeasureReplay(rig, *page, *source, round);
            complete = complete && f.finished;
            if (!f.finished)
                std::fprintf(stderr, "  the replay did not finish\n");
            report.Add("replay tick p50, 6000 %", "ms", EBetter::kLower, "direct commits p50", Ms(f.ticks, 0.5),
                       Ms(f.direct, 0.5));
            report.Add("replay tick p99, 6000 %", "ms", EBetter::kLower, "direct commits p99", Ms(f.ticks, 0.99),
                       Ms(f.direct, 0.99));
        }
    }
    report.Print();
    return complete ? 0 : 1;
}
