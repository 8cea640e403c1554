// A full-screen result sequence on a 1920 x 1080 monitor: one pane with a background picture, two
// 40-row tables on live views, ten labels and a practice board of ten lines on the shared
// practice top. Each redraw tick follows one row change in each table and one on the board (the
// views' 10 Hz); the figure is the time of the redraw tick with the paint it causes (p50/p99),
// beside painting the same pane once into an image.
//
//   ResultScreenBench [Google Benchmark options]

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include "Libraries/ResultMonitor/ResultListCtrl.h"
#include "Libraries/ResultMonitor/ResultMonitorCatalog.h"
#include "Libraries/ResultMonitor/ResultPractice.h"
#include "Libraries/ResultMonitor/ResultSequence.h"
#include "bench/BenchSupport.h"
#include "bench/MonitorBenchSupport.h"
#include "console/controls/ZTLBitmapDC.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/views/TTView.h"
#include "tests/resultmonitor/ViewClient.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

// Keeps one full-screen sequence alive and times how long it takes to repaint after small data
// changes, next to painting its whole pane into an off-screen bitmap. CScreen writes a picture and
// the layout from Pane to a temporary folder, loads them, and fills the views it finds among the
// pane's controls. main creates it after the application object and publishes it through g_screen,
// from which the benchmark functions fetch it. Each measured tick needs Change first, outside the
// clock, to queue the work that RedrawTick then carries out.
std::vector<std::string> PracticeTexts(int i, int lap)
{
    return {"Rider " + std::to_string(i), std::to_string(58000000 + 10000 * ((lap * 7 + i) % 500)), std::to_string(lap),
            i % 3 == 0 ? "#ffff00" : ""};
}

// Lays the pane out so that the board overlaps a table but not the labels. Ten labels at steps of
// 192 span the 1920 width; the board lines start at 520 and step by 48, so the last covers 952 to
// 996 and ends above the labels at 1010.
std::string Pane()
{
    std::string text =
        "<sequence name=\"Bench\" width=\"1920\" height=\"1080\" adjusttoscreen=\"1\"><theme><colors>"
        "<board>rgb(0, 0, 48)</board><even>#1e1e1e</even><odd>#464646</odd><ink>#e0e0e0</ink>"
        "</colors><fonts><cells height=\"-16\" weight=\"400\" facename=\"DejaVu Sans\"/></fonts></theme>"
        "<pane name=\"all\"><background/>" +
        TableElement(0) + TableElement(960);
    for (int l = 0; l < 10; ++l)
        text += "<label xpos=\"" + std::to_string(192 * l) +
                "\" ypos=\"1010\" width=\"180\" height=\"60\" color=\"#e0e0e0\" bg_color=\"#000030\" "
                "border_color=\"#ffffff\" border_width=\"1\"><static text=\"Label " +
                std::to_string(l) + "\"/></label>";
    // The board over the right-hand table's lower rows.
    for (int p = 0; p < 10; ++p)
        text += "<practice xpos=\"1500\" ypos=\"" + std::to_string(520 + 48 * p) +
                "\" width=\"400\" height=\"44\" rownumber=\"" + std::to_string(p) +
                "\" rowcount=\"10\" namebkcolor=\"#808080\" lapsbkcolor=\"#0000ff\" lapsfgcolor=\"#ffffff\" "
                "laptimebkcolor=\"#00a000\" laptimefgcolor=\"#ffffff\" type=\"1\"/>";
    return text + "</pane></sequence>";
}

// Timers the bench drives itself.
class CNoTimers : public CSequenceTimers {
public:
    // Both calls do nothing, so the sequence ticks only when Change or RedrawTick calls OnTimer. A
    // running timer could repaint between two measurements and take work out of the timed tick.
    void Start(ETimer, int, bool) override {}
    void Stop(ETimer) override {}
};

class CScreen {
public:
    CScreen()
    {
        QImage picture(1920, 1080, QImage::Format_RGB32);
        QPainter painter(&picture);
        painter.fillRect(picture.rect(), QColor(10, 20, 60));
        for (int x = 0; x < 1920; x += 40)
            painter.fillRect(QRect(x, 0, 20, 1080), QColor(20, 30, 80));
        // Finishes painting before the image is saved to the file that SetPicture is given further
        // down.
        painter.end();
        picture.save(QString::fromStdString(m_folder.File("back.png")));
        (void)WriteFileAtomically(m_folder.File("bench.xseq"), Pane(), 0644);
        // Reports one fixed 1920 x 1080 device whatever screens the machine has, so
        // ShowOnMonitor(0) has the same target on every run.
        m_catalog = std::make_unique<CResultMonitorCatalog>(m_folder.Path(), m_folder.Path(), [] {
            return std::vector<SDisplayDevice>{{"DP-1", "Wall", QRect(0, 0, 1920, 1080), false, nullptr}};
        });
        m_catalog->EnumerateMonitors();
        m_sequence.reset(
            CResultSequence::Create(m_catalog.get(), m_client.Comm(), nullptr, false, std::make_unique<CNoTimers>()));
        if (!m_sequence->LoadFile(m_folder.File("bench.xseq")))
            throw std::runtime_error("bench.xseq not read");
        m_sequence->SetRunId(0x40000001);
        m_sequence->ShowOnMonitor(0);
        CResultPane& pane = *m_sequence->GetCurrentPane();
        pane.GetBackground().SetPicture(m_folder.File("back.png"));
        pane.GetBackground().SetPictureOriginalSize(false);
        std::vector<SRowDef> rows;
        for (int i = 1; i <= kRows; ++i)
            rows.push_back({static_cast<uint32_t>(i), 0, RowTexts(i, 40 - i, i)});
        std::vector<SRowDef> practice;
        for (int i = 1; i <= 10; ++i)
            practice.push_back({static_cast<uint32_t>(i), 0, PracticeTexts(i, i)});
        // The element name decides which cast is valid, so it is tested first. Both tables get the
        // same rows, while only the first of the ten practice elements supplies a view, since the
        // lines share one; filling it again would repeat the work.
        for (const auto& control : pane.GetControls()) {
            if (control->GetElementName() == "table") {
                CTTView* view = static_cast<CResultListCtrl&>(*control).GetOpenView();
                ResultsWriter().ApplyLayout(*view);
                ResultsWriter().ApplyWhole(*view, {}, rows);
                m_tables.push_back(view);
            } else if (control->GetElementName() == "practice" && m_practice == nullptr) {
                m_practice = static_cast<CResultPractice&>(*control).GetOpenView();
                PracticeTopWriter().ApplyLayout(*m_practice);
                PracticeTopWriter().ApplyWhole(*m_practice, {}, practice);
            }
        }
        // Gets the first full paint done here, so that the measured ticks start from a screen
        // already drawn.
        Settle();
    }

    // The next tick's row changes, delivered to the window's redraw queue.
    void Change()
    {
        ++m_tick;
        const int row = 1 + m_tick % kRows;
        for (CTTView* view : m_tables)
            ResultsWriter().ApplyChanged(*view, {}, {{static_cast<uint32_t>(row), 0, RowTexts(row, m_tick, m_tick)}});
        const int line = 1 + m_tick % 10;
        PracticeTopWriter().ApplyChanged(*m_practice, {},
                                         {{static_cast<uint32_t>(line), 0, PracticeTexts(line, m_tick)}});
        m_sequence->OnTimer(CSequenceTimers::kTickTimer);
        QCoreApplication::sendPostedEvents();
    }
    // The redraw tick and the paint it asks for.
    void RedrawTick()
    {
        // The timer call requests the paint and processEvents handles the pending events before
        // returning, so a clock stopped after this method includes the painting.
        m_sequence->OnTimer(CSequenceTimers::kRedrawTimer);
        QCoreApplication::processEvents();
    }
    void Settle()
    {
        QCoreApplication::sendPostedEvents();
        RedrawTick();
    }
    CResultSequence& Sequence() { return *m_sequence; }
    // Has to hold before Change is called, because that method uses m_practice without testing it.
    bool Valid() const { return m_tables.size() == 2 && m_practice != nullptr; }

private:
    // Members are destroyed in reverse order: the sequence goes before the catalogue, folder and
    // client it was created from. The view pointers below own nothing and are usable only while
    // the sequence lives.
    ViewClient m_client;
    TempFolder m_folder{"screenbench"};
    std::unique_ptr<CResultMonitorCatalog> m_catalog;
    std::unique_ptr<CResultSequence> m_sequence;
    std::vector<CTTView*> m_tables;
    CTTView* m_practice = nullptr;
    int m_tick = 0;
};

// Made in main, inside the application's life.
CScreen* g_screen = nullptr;

CScreen& Screen() { return *g_screen; }

void Percentiles(benchmark::State& state, const std::vector<double>& ms)
{
    state.counters["p50_ms"] = bench::Percentile(ms, 0.5);
    state.counters["p99_ms"] = bench::Percentile(ms, 0.99);
}

void BM_RedrawTickAfterRowChanges(benchmark::State& state)
{
    CScreen& screen = Screen();
    if (!screen.Valid()) {
        state.SkipWithError("the screen lacks its views");
        return;
    }
    std::vector<double> ms;
    // Taken as a starting count so that paints from the setup stay out of paints_per_tick, which
    // is 1.0 when each tick causes exactly one paint.
    const int paintsBefore = screen.Sequence().GetPaintCount();
    for (auto _ : state) {
        screen.Change();
        const int64_t start = bench::NowNs();
        screen.RedrawTick();
        const double seconds = static_cast<double>(bench::NowNs() - start) / 1e9;
        // Manual timing takes the iteration's length from this call, which is how the cost of
        // Change stays out of the result.
        state.SetIterationTime(seconds);
        ms.push_back(seconds * 1e3);
    }
    Percentiles(state, ms);
    state.counters["paints_per_tick"] =
        static_cast<double>(screen.Sequence().GetPaintCount() - paintsBefore) / static_cast<double>(ms.size());
}

void BM_SamePaneOnceIntoAnImage(benchmark::State& state)
{
    CScreen& screen = Screen();
    CResultPane& pane = *screen.Sequence().GetCurrentPane();
    std::vector<double> ms;
    for (auto _ : state) {
        const int64_t start = bench::NowNs();
        // The bitmap is created inside the timed span, so its allocation is part of the figure as
        // well as the painting.
        CZTLBitmapDC dc(1920, 1080, nullptr, RGB(0, 0, 0));
        pane.Paint(&dc, QRect(0, 0, 1920, 1080));
        benchmark::DoNotOptimize(dc.RestoreBitmap());
        const double seconds = static_cast<double>(bench::NowNs() - start) / 1e9;
        state.SetIterationTime(seconds);
        ms.push_back(seconds * 1e3);
    }
    Percentiles(state, ms);
}

// Iteration counts are fixed so that the percentiles rest on a known number of samples: about
// three of 300 lie beyond p99, but only about one of 100. By default the benchmarks run in this
// order, so the image is painted from the data the redraw ticks left behind.
BENCHMARK(BM_RedrawTickAfterRowChanges)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_SamePaneOnceIntoAnImage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

void MakeScreen(std::unique_ptr<CScreen>& screen)
{
    screen = std::make_unique<CScreen>();
    // The caller's unique_ptr keeps ownership; the global is only a way in for the benchmark
    // functions.
    g_screen = screen.get();
}

}  // namespace
}  // namespace ravelo::test

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt chooses its platform here, so the variable has to be set beforehand; the final 0 keeps a
    // value already in the environment. Qt also removes its own options from argv before the
    // benchmark library parses the rest.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::unique_ptr<ravelo::test::CScreen> screen;
    ravelo::test::MakeScreen(screen);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Tears down the widgets while the application object still exists, which Qt requires.
    screen.reset();
    return 0;
}
