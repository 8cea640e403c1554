// The page container's header band, each figure beside its baseline from the same round:
//   one header refresh paint at 1920 pixels (the band composed off-screen from the header
//   bitmap with its texts and buttons, then copied)  -  beside a plain fill of the same
//   1920 x 120 band through QPainter.
//
//   PageHeaderBench [--rounds N]

#include <cstdlib>
#include <cstring>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "bench/BenchSupport.h"
#include "bench/QtBench.h"
#include "console/controls/UITheme.h"
#include "console/shell/FrameLibraryDialog.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {
namespace {

using bench::CReport;
using bench::EBetter;
using bench::NowNs;

constexpr int kWidth = 1920;
constexpr int kPaints = 300;

void HeaderRound(CReport& report, CFrameLibraryDialog& container)
{
    QImage target(kWidth, 400, QImage::Format_RGB32);
    const QRegion band(0, 0, kWidth, CFrameLibraryDialog::kHeaderHeight);
    int64_t start = NowNs();
    for (int i = 0; i < kPaints; ++i) {
        container.RefreshHeader();
        container.render(&target, QPoint(), band, QWidget::DrawWindowBackground);
    }
    const double ours = (NowNs() - start) / 1e3 / kPaints;
    QPainter painter(&target);
    start = NowNs();
    for (int i = 0; i < kPaints; ++i)
        painter.fillRect(QRect(0, 0, kWidth, CFrameLibraryDialog::kHeaderHeight), QColor(255, 255, 255 - i % 2));
    const double bare = (NowNs() - start) / 1e3 / kPaints;
    report.Add("header refresh paint 1920 px", "us", EBetter::kLower, "plain fill of the band", ours, bare);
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
    ravelo::CFrameLibraryDialog container(nullptr, nullptr, nullptr, nullptr, nullptr);
    container.Create();
    container.resize(ravelo::test::kWidth, 400);
    container.SetHeaderText(3, "Circuit Zolder");
    container.SetHeaderText(4, "Club championship, round 4");
    container.UpdateHeaderBitmap();
    ravelo::bench::CReport report("The page header band");
    for (int r = 0; r < rounds; ++r)
        ravelo::test::HeaderRound(report, container);
    report.Print();
    return 0;
}
