// The print engine's lap chart and picture objects: a 60-lap, 40-competitor lap chart of three
// pages drawn into a PDF (screens made, every page drawn, the file renamed into place) beside
// drawing the same cell texts with plain QPainter into a QPdfWriter of the same page count; and a
// picture record holding a 1 MB JPEG read (record checked, bytes kept, image decoded) beside
// QImage::loadFromData of the same bytes.

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include "Libraries/Printing/Lapchart.h"
#include "Libraries/Printing/MainWnd.h"
#include "Libraries/Printing/Picture.h"
#include "Libraries/Printing/PrintDatablock.h"
#include "Libraries/Printing/Workspace.h"
#include "bench/BenchSupport.h"
#include "bench/QtBench.h"
#include "console/controls/DC.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"
#include "tests/support/BoundModule.h"
#include "tests/support/TempFolder.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {
namespace {

// 60 laps at 20 columns a page give the three pages. BareChartRun relies on kLaps being a multiple
// of kLapColumns, since it draws full pages only.
constexpr int kCompetitors = 40;
constexpr int kLaps = 60;
constexpr int kLapColumns = 20;

// Fills the view as the chart's source table: row 0 carries the competitor names, rows 1 to 60 one
// lap each. Cells 0 and 1 are labels, so competitor k, counted from zero, sits in cell k + 2 of
// every row.
void FillChart(CTTView& view)
{
    std::vector<SColumnDef> columns = {{"lgHeader_Competitors", kCellString}, {"lgHeader_Lap", kCellDWord}};
    for (int k = 0; k < kCompetitors; ++k)
        columns.push_back({std::to_string(k), kCellString});
    std::vector<SRowDef> rows;
    SRowDef names{0, 0, {"Competitors", "0"}};
    for (int k = 1; k <= kCompetitors; ++k)
        names.texts.push_back("Competitor " + std::to_string(k) + " (" + std::to_string(100 + k) + ")");
    rows.push_back(names);
    for (int lap = 1; lap <= kLaps; ++lap) {
        SRowDef row{static_cast<uint32_t>(lap), 0, {"", std::to_string(lap)}};
        // Each lap lists the numbers 101 to 140 once, shifted by one from the lap before: on lap 1
        // the first place shows 102 and the last, k = 39, wraps round to 101.
        for (int k = 0; k < kCompetitors; ++k)
            row.texts.push_back(std::to_string(100 + 1 + (k + lap) % kCompetitors));
        rows.push_back(row);
    }
    const CViewWriter writer(columns);
    writer.ApplyLayout(view);
    writer.ApplyWhole(view, {}, rows);
}

// Times making the screens as well as writing the file. The page count is read after EnsureScreens
// and handed back for the baseline. A failed write is reported on stderr, but the time is still
// returned.
double ChartRun(CWorkspace& workspace, const std::string& path, int& pages)
{
    const int64_t start = bench::NowNs();
    workspace.EnsureScreens();
    pages = workspace.GetScreenCount();
    if (!workspace.WritePdf(path))
        std::fprintf(stderr, "the PDF was not written\n");
    return static_cast<double>(bench::NowNs() - start) / 1e6;
}

// Draws the same cell texts without the engine. The pages asked for must not exceed 3: the last
// index used is pages * 20, and the view has 61 rows, so a fourth page would read past the end.
double BareChartRun(const CTTView& view, const std::string& path, int pages)
{
    const int64_t start = bench::NowNs();
    QPdfWriter writer(QString::fromStdString(path));
    // At 72 dpi one unit is one point, so with zero margins the rectangles below are plain
    // positions on the A4 sheet.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("Arial"), 7));
    const std::vector<CTTViewRow*>& rows = view.GetOrderedRows();
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        // The names are drawn again on every page. They start at cell 2, past the two labels,
        // while the lap rows start at cell 1 to include the lap number; both use 40 + k * 11, so a
        // name and its cells share a line.
        for (int k = 2; k < rows.front()->GetCellCount(); ++k)
            painter.drawText(QRect(30, 40 + k * 11, 150, 11), Qt::AlignLeft,
                             QString::fromUtf8(rows.front()->GetCell(k)->GetText()));
        for (int c = 0; c < kLapColumns; ++c) {
            // The 1 skips the row of names: page 1, column 0 gives row 21, which is lap 21.
            const CTTViewRow& lap = *rows[static_cast<size_t>(1 + page * kLapColumns + c)];
            for (int k = 1; k < lap.GetCellCount(); ++k)
                painter.drawText(QRect(190 + c * 17, 40 + k * 11, 17, 11), Qt::AlignCenter,
                                 QString::fromUtf8(lap.GetCell(k)->GetText()));
        }
    }
    painter.end();
    return static_cast<double>(bench::NowNs() - start) / 1e6;
}

// A JPEG of noise, about 1 MB.
std::vector<char> MegabyteJpeg()
{
    QImage image(1240, 900, QImage::Format_RGB32);
    // A fixed seed makes the same noise on every run. Noise compresses poorly, which is what
    // brings so small an image to this size.
    std::mt19937 random(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, static_cast<QRgb>(random()) | 0xFF000000u);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 92);
    return {bytes.begin(), bytes.end()};
}

double PictureRun(const CPrintDatablock& record, QSize& size)
{
    const int64_t start = bench::NowNs();
    // The record is copied into a new buffer on each call, so reading never moves or changes the
    // shared record. The copy is part of the measured time.
    CTTBuffer buffer(record.GetLength());
    buffer.WriteRaw(record.GetData(), record.GetLength());
    buffer.Rewind();
    int32_t type = 0;
    // The record opens with a 32-bit type, which is taken off here so that Serialize starts at the
    // picture's own fields.
    buffer.Read(type);
    CPicture picture(nullptr, nullptr, nullptr, CDrawObject::kTemplateOrigin);
    picture.Serialize(buffer, CWorkspace::kFormatVersion, false);
    // The size is handed back for the report's label, where a decoded picture shows as 1240 x 900.
    size = picture.GetImage().size();
    return static_cast<double>(bench::NowNs() - start) / 1e6;
}

double BarePictureRun(const std::vector<char>& bytes)
{
    const int64_t start = bench::NowNs();
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
    return static_cast<double>(bench::NowNs() - start) / 1e6;
}

}  // namespace
}  // namespace ravelo::test

int main(int argc, char** argv)
{
    ravelo::bench::SQtBench bench(argc, argv);
    // Message boxes raised during the run go to this handler, which answers 1 at once, so the
    // benchmark does not wait for a user.
    ravelo::platform::SetMessageBoxHandler([](const std::string&, const std::string&, uint32_t) { return 1; });
    ravelo::test::OwnerModule module;
    ravelo::test::SentMessages sent;
    sent.Bind(module, 0x38, 77, 0x0000123456789ABCll);
    ravelo::CRMComm comm(&module, 1);
    ravelo::CMainWnd window(&comm);
    ravelo::CWorkspace& workspace = *window.CreateWorkspace(nullptr, nullptr);
    workspace.AddScreen();
    auto owned = std::make_unique<ravelo::CLapchart>(&comm, &window, ravelo::CDrawObject::kTemplateOrigin);
    // The plain pointer is taken before ownership moves into the workspace; it is valid only as
    // long as the workspace keeps the object.
    ravelo::CLapchart* chart = owned.get();
    workspace.AddObject(std::move(owned));
    chart->SetRun(0x40000007);
    ravelo::test::FillChart(*chart->GetView());
    // Measured on the screen once, then sized for 20 lap columns and all 40 rows.
    chart->SetRect(110, 120, 1200, 40 * 13 + 60);
    {
        // The image is declared before the painter and the painter before the DC, so they go away
        // in the opposite order and the painter ends while its image still exists.
        QImage screen(1500, 900, QImage::Format_RGB32);
        QPainter painter(&screen);
        ravelo::CDC dc(&painter);
        chart->Draw(&dc, false, 1);
    }
    // The column and name widths are read only after the Draw above. This width sets how many laps
    // fit on a page and so the page count, which has to match kLapColumns for the baseline to draw
    // the same pages.
    chart->SetRect(110, 120, (ravelo::test::kLapColumns + 2) * chart->m_columnWidth + chart->m_nameWidth - 8,
                   40 * 13 + 60);

    const std::vector<char> jpeg = ravelo::test::MegabyteJpeg();
    ravelo::CPicture picture(nullptr, nullptr, nullptr, ravelo::CDrawObject::kTemplateOrigin);
    picture.m_fileName = "noise.jpg";
    picture.m_data = jpeg;
    ravelo::CPrintDatablock record;
    // Written once, outside the rounds, with the same format version that PictureRun reads it
    // with.
    picture.Serialize(record, ravelo::CWorkspace::kFormatVersion, true);

    ravelo::test::TempFolder folder("objectsbench");
    ravelo::bench::CReport report("Print objects");
    for (int r = 0; r < bench.arguments.rounds; ++r) {
        int pages = 0;
        // The chart runs first because it fills in pages, which the baseline needs.
        const double engine = ravelo::test::ChartRun(workspace, folder.Path() + "/chart.pdf", pages);
        const double bare = ravelo::test::BareChartRun(*chart->GetView(), folder.Path() + "/bare.pdf", pages);
        report.Add("lap chart, 60 laps, 40 competitors, " + std::to_string(pages) + " pages to PDF written", "ms",
                   ravelo::bench::EBetter::kLower, "the cell texts drawn with QPainter into a QPdfWriter", engine,
                   bare);
        QSize size;
        const double read = ravelo::test::PictureRun(record, size);
        // Decodes the very bytes that were put into the record, so the difference between the two
        // times is the cost of the record handling.
        const double decoded = ravelo::test::BarePictureRun(jpeg);
        report.Add("picture record of a " + std::to_string(jpeg.size() / 1024) + " KB JPEG read and decoded (" +
                       std::to_string(size.width()) + " x " + std::to_string(size.height()) + ")",
                   "ms", ravelo::bench::EBetter::kLower, "QImage::loadFromData of the same bytes", read, decoded);
    }
    report.Print();
    return 0;
}
