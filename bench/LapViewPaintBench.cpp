// The timing console's passing list on a lap view of 50,000 rows, each figure beside its baseline
// from the same round: one full paint of the shown page (the list's own drawing of every visible
// cell with its picture, colours and the lead-lap lines)  -  beside drawing the same page's cell
// texts directly with QPainter::drawText; one new passing at the bottom (the lap view's message,
// the list following it and the paint)  -  beside the same message to the lap view alone.
//
//   LapViewPaintBench [--rounds N]

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include "Libraries/TimingPage/LapViewListCtrl.h"
#include "bench/BenchSupport.h"
#include "bench/QtBench.h"
#include "bench/ResultClient.h"
#include "console/controls/UITheme.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseRun.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMMessages.h"
#include "tests/data/GoldenFile.h"
#include "tests/feeds/LapRowServerBody.h"
#include "tests/support/BoundModule.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {
namespace {

using bench::CReport;
using bench::EBetter;
using bench::NowNs;

constexpr uint32_t kRun = 0x40000005;  // a run of the golden data set
constexpr int kCompetitors = 50;
constexpr int kLaps = 1000;  // 50,000 rows
constexpr int64_t kSecond = 1000000;

using CClient = CResultClient;

SRMLapRowFields Passing(int competitor, int lap)
{
    SRMLapRowFields f;
    f.m_competitorId = static_cast<uint32_t>(competitor);
    f.m_transponder = 1000u + static_cast<uint32_t>(competitor);
    f.m_lapCount = f.m_lead = static_cast<uint16_t>(lap);
    f.m_passingTime = (static_cast<int64_t>(lap) * 60 + competitor) * kSecond;
    f.m_lapTime = 60 * kSecond;
    f.m_hits = 40;
    f.m_strength = 120;
    return f;
}

double Micros(int64_t start) { return (NowNs() - start) / 1e3; }

void Round(CReport& report, CClient& client, CLapViewListCtrl& list)
{
    list.SetRun(client.Comm().GetRun(kRun));
    client.Competitors(kRun, kCompetitors);
    client.Deliver(RM_LAPVIEW_ALL_ROWS, [](CMessage& m) {
        m.Write(kRun).Write(static_cast<uint32_t>(kCompetitors * kLaps));
        for (int lap = 1; lap <= kLaps; ++lap)
            for (int c = 1; c <= kCompetitors; ++c) {
                m.Write(static_cast<uint32_t>(lap * 1000 + c));
                WriteLapRowServerBody(m, Passing(c, lap));
            }
    });
    if (list.GetItemCount() != kCompetitors * kLaps)
        std::abort();
    QApplication::processEvents();

    QImage image(list.viewport()->size(), QImage::Format_RGB32);
    constexpr int kPaints = 20;
    list.viewport()->render(&image);
    int64_t start = NowNs();
    for (int i = 0; i < kPaints; ++i)
        list.viewport()->render(&image);
    const double paint = Micros(start) / 1e3 / kPaints;

    // The same page's cell texts, as the list shows them, drawn straight into the rectangles.
    struct SCell {
        QRect rect;
        QString text;
    };
    std::vector<SCell> cells;
    const int height = std::max(1, list.GetRowHeight());
    const int first = list.verticalScrollBar()->value() / height;
    const int last = std::min(list.GetItemCount() - 1, first + list.viewport()->height() / height + 1);
    const std::vector<int> order = list.GetColumnOrderArray();
    for (int item = first; item <= last; ++item) {
        const QRect row = list.GetItemRect(item);
        int x = 0;
        for (int column : order) {
            const int width = list.GetColumnWidth(column);
            cells.push_back({QRect(x, row.top(), width, row.height()), list.GetItemText(item, column)});
            x += width;
        }
    }
    QImage plain(list.viewport()->size(), QImage::Format_RGB32);
    start = NowNs();
    for (int i = 0; i < kPaints; ++i) {
        QPainter painter(&plain);
        painter.fillRect(plain.rect(), Qt::white);
        for (const SCell& cell : cells)
            painter.drawText(cell.rect, Qt::AlignVCenter | Qt::AlignLeft, cell.text);
    }
    const double plainPaint = Micros(start) / 1e3 / kPaints;
    report.Add("one page paint, 50,000 rows (" + std::to_string(cells.size()) + " cells)", "ms", EBetter::kLower,
               "drawText of the page's cell texts", paint, plainPaint);

    // One more passing: the message, the list following it to the bottom, and its paint.
    static uint32_t key = 5000000;
    static int lap = kLaps;
    ++lap;
    start = NowNs();
    client.Deliver(RM_LAPVIEW_NEW_ROW, [](CMessage& m) {
        m.Write(kRun).Write(++key);
        WriteLapRowServerBody(m, Passing(1, lap));
    });
    list.viewport()->render(&image);
    const double added = Micros(start);
    CRMLapView* view = client.Comm().FindLapView(kRun);
    CNoLapObserver nobody;
    nobody.AttachLapView(view);
    list.ClearRun();
    start = NowNs();
    client.Deliver(RM_LAPVIEW_NEW_ROW, [](CMessage& m) {
        m.Write(kRun).Write(++key);
        WriteLapRowServerBody(m, Passing(2, lap));
    });
    const double addedBare = Micros(start);
    nobody.DetachLapView(view);
    report.Add("one new passing followed and painted", "us", EBetter::kLower, "the lap view alone", added, addedBare);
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
    ravelo::g_pUITheme = &theme;
    ravelo::test::CClient client;
    client.Comm().GetRun(ravelo::test::kRun)->m_type = ravelo::CBaseRun::kTypeRace;
    {
        ravelo::CLapViewListCtrl list;
        list.Init(nullptr, &client.Comm(), nullptr, nullptr);
        list.LoadColumnSettings("OperatorLapViewListCtrl");
        list.resize(1200, 800);
        list.show();
        ravelo::bench::CReport report("The passing list on 50,000 rows");
        for (int r = 0; r < rounds; ++r)
            ravelo::test::Round(report, client, list);
        report.Print();
    }
    ravelo::g_pUITheme = nullptr;
    return 0;
}
