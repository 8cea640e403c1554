// The live charts of the console, each figure beside its baseline from the same round:
//   a lap chart of 4,000 cells (40 competitors x 100 laps): the full layout  -  beside placing the
//   same 4,000 rectangles in a plain loop; one added row (the lap view's message and the chart's
//   incremental layout)  -  beside the same message to the lap view without the chart; the first
//   and a later full paint of a 1600 x 1000 chart (the first lays the numbers out)  -  beside
//   filling the same cell rectangles with fillRect;
//   a competitor chart of 200 boxes: one 100 ms tick (sort, layout and paint)  -  beside painting
//   the boxes alone.
//
//   RMChartsBench [--rounds N]

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "bench/BenchSupport.h"
#include "bench/QtBench.h"
#include "bench/ResultClient.h"
#include "console/controls/DC.h"
#include "console/controls/UITheme.h"
#include "console/widgets/RMCompetitorChart.h"
#include "console/widgets/RMLapchart.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseRun.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMMessages.h"
#include "tests/console/ChartResults.h"
#include "tests/data/GoldenFile.h"
#include "tests/feeds/LapRowServerBody.h"
#include "tests/support/BoundModule.h"
#include "tests/support/KernelTestHost.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {
namespace {

using bench::CReport;
using bench::EBetter;
using bench::NowNs;

// Both charts are filled through one client that lives across the rounds, and each round adds its
// figures to a shared report. A round makes a new chart, gives it the run, delivers data as
// messages or view rows and checks that the expected number of cells or boxes arrived before it
// measures. Baselines use the state the chart has just produced, such as its visible cells or
// placed boxes, so the order of the steps matters. At the end the chart lets go of the run before
// it is destroyed.
constexpr uint32_t kRun = 0x40000005;  // a run of the golden data set
constexpr int kCompetitors = 40;
constexpr int kLaps = 100;
constexpr int kBoxes = 200;
constexpr int64_t kSecond = 1000000;

using CClient = CResultClient;

SRMLapRowFields Passing(int competitor, int lap)
{
    SRMLapRowFields f;
    f.m_competitorId = static_cast<uint32_t>(competitor);
    f.m_lapCount = f.m_lead = static_cast<uint16_t>(lap);
    // Competitors pass one second apart within a lap of 60 seconds: competitor 3 in lap 2 passes
    // at 123 s. As there are only 40, one lap's passings end before the next lap's begin.
    f.m_passingTime = (lap * 60 + competitor) * kSecond;
    f.m_lapTime = 60 * kSecond;
    return f;
}

void WriteRows(CMessage& m, int laps)
{
    m.Write(kRun).Write(static_cast<uint32_t>(kCompetitors * laps));
    for (int lap = 1; lap <= laps; ++lap)
        for (int c = 1; c <= kCompetitors; ++c) {
            // Unique while competitor numbers stay below 1000. The highest key here is 100040,
            // well under the 500000 from which the added rows count.
            m.Write(static_cast<uint32_t>(lap * 1000 + c));
            WriteLapRowServerBody(m, Passing(c, lap));
        }
}

double Micros(int64_t start) { return (NowNs() - start) / 1e3; }

void LapchartRound(CReport& report, CClient& client)
{
    client.Comm().GetRun(kRun)->m_type = CBaseRun::kTypeRace;
    CRMLapchart chart;
    chart.SetComm(&client.Comm());
    chart.Init(14527, 14520, nullptr);
    chart.resize(1600, 1000);
    chart.show();
    // The run is set before the data is delivered, so the chart is already listening when the rows
    // arrive.
    chart.SetRun(kRun);
    client.Competitors(kRun, kCompetitors);
    client.Deliver(RM_LAPVIEW_ALL_ROWS, [](CMessage& m) { WriteRows(m, kLaps); });
    // A chart with fewer than 4,000 cells would give a figure that means nothing, so the program
    // stops.
    if (chart.GetCellCount() != kCompetitors * kLaps)
        std::abort();

    int64_t start = NowNs();
    chart.Relayout(true, true);
    const double layout = Micros(start) / 1e3;
    // The same rectangles by plain arithmetic: one column a lap, cells stacked, wrapping.
    std::vector<QRect> rects;
    // Reserved before the clock starts, so the loop does not pay for growing the vector.
    rects.reserve(kCompetitors * kLaps);
    start = NowNs();
    const int height = chart.viewport()->height();
    // Lap 0 keeps its place in the arithmetic but gets no cells, so the total is still 4,000.
    for (int lap = 0; lap <= kLaps; ++lap) {
        int x = lap * 52 + 4;
        int y = 39;
        for (int c = 0; c < (lap == 0 ? 0 : kCompetitors); ++c) {
            rects.emplace_back(x, y, 44, 22);
            // Another cell goes below only while there is room; otherwise a new stack starts 48 to
            // the right. At height 500 the twentieth cell is at y 457, and 457 + 48 is past the
            // edge, so the next one wraps. At height 1000 all 40 fit in one stack.
            if (y + 48 < height) {
                y += 22;
            } else {
                x += 48;
                y = 39;
            }
        }
    }
    const double plainLayout = Micros(start) / 1e3;
    report.Add("lap chart full layout, 4000 cells", "ms", EBetter::kLower, "the rectangles in a plain loop", layout,
               plainLayout);

    // One more passing of the leader: the message into the lap view and the chart's layout.
    static uint32_t key = 500000;
    start = NowNs();
    client.Deliver(RM_LAPVIEW_NEW_ROW, [](CMessage& m) {
        // The key is static and goes on counting through the rounds, so each added row is new to
        // the client, which outlives the round.
        m.Write(kRun).Write(++key);
        WriteLapRowServerBody(m, Passing(1, kLaps + 1));
    });
    const double added = Micros(start);
    CNoLapObserver nobody;
    // Fetched while the chart still has the run, because the view is used after ClearRun.
    CRMLapView* view = chart.GetLapView();
    chart.ClearRun();
    // The observer takes the chart's place on the same view. The full rows are then delivered
    // again, so both added rows meet the same starting point.
    nobody.AttachLapView(view);
    client.Deliver(RM_LAPVIEW_ALL_ROWS, [](CMessage& m) { WriteRows(m, kLaps); });
    start = NowNs();
    client.Deliver(RM_LAPVIEW_NEW_ROW, [](CMessage& m) {
        m.Write(kRun).Write(++key);
        WriteLapRowServerBody(m, Passing(1, kLaps + 1));
    });
    const double addedBare = Micros(start);
    nobody.DetachLapView(view);
    report.Add("lap chart one added row", "us", EBetter::kLower, "the lap view alone", added, addedBare);

    // The chart takes the run back and gets the rows anew, so the next paint is the first one for
    // these cells.
    chart.SetRun(kRun);
    client.Deliver(RM_LAPVIEW_ALL_ROWS, [](CMessage& m) { WriteRows(m, kLaps); });
    QImage image(chart.viewport()->size(), QImage::Format_RGB32);
    start = NowNs();
    chart.viewport()->render(&image);
    const double firstPaint = Micros(start) / 1e3;
    constexpr int kPaints = 10;
    start = NowNs();
    for (int i = 0; i < kPaints; ++i)
        chart.viewport()->render(&image);
    const double paint = Micros(start) / 1e3 / kPaints;
    std::vector<QRect> visible;
    // The range stops before the last visible column, and a negative first index means nothing is
    // visible. A QRect made from two points includes both corners while the cell's right and
    // bottom lie just outside it, hence the minus one: left 4 and right 48 give a width of 44.
    for (int i = chart.GetFirstVisible(); i >= 0 && i < chart.GetLastVisible(); ++i)
        for (const auto& cell : chart.GetColumn(i)->m_cells)
            visible.emplace_back(QPoint(cell->m_visible.left, cell->m_visible.top),
                                 QPoint(cell->m_visible.right - 1, cell->m_visible.bottom - 1));
    QImage plain(chart.viewport()->size(), QImage::Format_RGB32);
    start = NowNs();
    {
        // The inner block destroys the painter before the clock is read, so finishing the painting
        // is part of the baseline.
        QPainter painter(&plain);
        for (const QRect& r : visible)
            painter.fillRect(r, QColor(230, 230, 230));
    }
    const double plainPaint = Micros(start) / 1e3;
    report.Add("lap chart first paint (" + std::to_string(visible.size()) + " cells)", "ms", EBetter::kLower,
               "fillRect of the same cells", firstPaint, plainPaint);
    report.Add("lap chart one full paint (" + std::to_string(visible.size()) + " cells)", "ms", EBetter::kLower,
               "fillRect of the same cells", paint, plainPaint);
    chart.ClearRun();
}

void CompetitorChartRound(CReport& report, CClient& client)
{
    CRMCompetitorChart chart;
    chart.LoadResources(14596, 14597, 14594, 14595, 14522, 14527);
    chart.SetComm(&client.Comm());
    chart.SetSortMethod(CRMCompetitorChart::kByTrackPosition);
    chart.resize(1220, 1000);
    chart.show();
    chart.SetRun(kRun);
    client.Competitors(kRun, kBoxes);
    CTTView& view = *chart.GetView();
    // The layout goes in before the rows that are to be read by it.
    ChartResultsWriter().ApplyLayout(view);
    std::vector<SRowDef> rows;
    const int64_t now = GetCurrentTimeMicros();
    // The third text is a time up to 69 seconds back, beside a fixed 60 seconds in the fourth, so
    // some boxes are past that length. Numbers 1, 71 and 141 share one time, which gives the sort
    // equal values to handle.
    for (int i = 1; i <= kBoxes; ++i)
        rows.push_back(
            {static_cast<uint32_t>(i),
             0,
             {"0", std::to_string(i), std::to_string(now - (i % 70) * kSecond), std::to_string(60 * kSecond), "0"}});
    ChartResultsWriter().ApplyWhole(view, {}, rows);
    if (chart.GetBoxes().size() != kBoxes)
        std::abort();
    QImage image(chart.viewport()->size(), QImage::Format_RGB32);
    constexpr int kTicks = 20;
    int64_t start = NowNs();
    for (int i = 0; i < kTicks; ++i) {
        // The handler is called directly instead of waiting for the timer, so the figure holds
        // work and no idle time.
        chart.OnTimer(CRMCompetitorChart::kResortTimer);
        chart.viewport()->render(&image);
    }
    const double tick = Micros(start) / 1e3 / kTicks;
    start = NowNs();
    for (int i = 0; i < kTicks; ++i) {
        QPainter painter(&image);
        CDC dc(&painter);
        // The boxes are painted where the last tick left them, without sorting or layout.
        for (const auto& box : chart.GetBoxes())
            box->Paint(dc);
    }
    const double boxes = Micros(start) / 1e3 / kTicks;
    report.Add("competitor chart one tick, 200 boxes", "ms", EBetter::kLower, "painting the boxes alone", tick, boxes);
    chart.ClearRun();
}

}  // namespace
}  // namespace ravelo::test

int main(int argc, char** argv)
{
    ravelo::bench::SQtBench bench(argc, argv);
    const int rounds = bench.arguments.rounds;
    ravelo::test::TestEnvironment environment;
    ravelo::CUITheme theme;
    theme.Build();
    // The global points at a local object, so the theme is set before any chart is made and
    // cleared before main returns.
    ravelo::g_pUITheme = &theme;
    ravelo::test::CClient client;
    ravelo::bench::CReport report("The live charts");
    for (int r = 0; r < rounds; ++r) {
        ravelo::test::LapchartRound(report, client);
        ravelo::test::CompetitorChartRound(report, client);
    }
    report.Print();
    ravelo::g_pUITheme = nullptr;
    return 0;
}
