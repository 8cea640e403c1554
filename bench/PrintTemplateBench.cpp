// Print templates: loading a v22 template of 50 objects whose table shows a 200-row view and
// paginating it (screens made, every cell's row found), beside reading the same bytes as 32-bit
// words with CTTBuffer alone; and a 200-row table painted into an image, beside QPainter::drawText
// of its cells at the same places.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "Libraries/Printing/MainWnd.h"
#include "Libraries/Printing/Table.h"
#include "Libraries/Printing/Text.h"
#include "Libraries/Printing/Workspace.h"
#include "bench/BenchSupport.h"
#include "bench/QtBench.h"
#include "console/controls/DC.h"
#include "console/controls/FontConversion.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/views/RMComm.h"
#include "tests/support/BoundModule.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {
namespace {

using bench::CReport;
using bench::EBetter;

// Builds one template in memory, then in each round times loading and paginating it (LoadRound)
// and painting a 200-row table (PaintRound), each beside a plain baseline. Both work on the one
// view that main fills, and MakeTable supplies the tables for the template, the painting and the
// holder. This count sets the view's rows, the rows LoadRound expects to find and the height of
// the painted table.
constexpr int kRows = 200;
constexpr int kObjects = 50;
// Loads per sample, by which the totals are divided; the number of samples comes from the command
// line.
constexpr int kRounds = 50;
// MakeTable pairs these by index with its widths, and Rows fills its cells in the same order.
const char* const kKeys[] = {"lgHeader_Pos", "lgHeader_No", "lgHeader_Name", "lgHeader_Class", "lgHeader_Laps"};

std::vector<SColumnDef> Columns()
{
    std::vector<SColumnDef> columns;
    for (const char* key : kKeys)
        columns.push_back({key, kCellString, key + 9});
    return columns;
}

// Row 7 becomes "7", "107", "Competitor 7", "D", "40": 7 % 4 = 3 steps on from 'A', and 40 - 7 /
// 10 = 40. The last row ends in "A" and "20".
std::vector<SRowDef> Rows()
{
    std::vector<SRowDef> rows;
    for (int k = 1; k <= kRows; ++k)
        rows.push_back({static_cast<uint32_t>(k),
                        0,
                        {std::to_string(k), std::to_string(100 + k), "Competitor " + std::to_string(k),
                         std::string(1, static_cast<char>('A' + k % 4)), std::to_string(40 - k / 10)}});
    return rows;
}

// The table belongs to the caller and is in no workspace until one is given it.
std::unique_ptr<CTable> MakeTable(CMainWnd& window, int rowsPerPage)
{
    auto table = std::make_unique<CTable>(nullptr, window.GetRMComm(), &window, CDrawObject::kTable,
                                          CDrawObject::kTemplateOrigin);
    // The widths add up to 440, which is repeated below as the total width and as the width of the
    // rectangle; change all three together.
    const int widths[] = {50, 50, 220, 60, 60};
    for (int c = 0; c < 5; ++c) {
        auto column = std::make_unique<CTableColumn>();
        column->key = kKeys[c];
        column->width = widths[c];
        // By the LOGFONT convention a negative height asks for the character height, not the
        // height of the cell.
        column->headerFont.lfHeight = -11;
        column->dataFont.lfHeight = -11;
        table->Columns().push_back(std::move(column));
    }
    // The columns were pushed straight into the vector, so the count is set by hand and must match
    // the loop.
    table->m_columnCount = 5;
    table->m_totalWidth = 440;
    table->m_rowsPerPage = rowsPerPage;
    table->m_rowHeight = 18;
    table->m_hLineWidth = 1;
    table->m_vLineWidth = 1;
    table->m_borderWidth = 1;
    table->m_viewName = "lgView_Results";
    // The height follows the rows: 40 give 30 + 20 + 720 + 2 = 772, and 200 give 3652.
    table->SetRect(120, 60, 440, 30 + 20 + rowsPerPage * 18 + 2);
    return table;
}

// The template's bytes: 49 texts and the table.
std::vector<uint8_t> TemplateBytes(CMainWnd& window)
{
    CWorkspace& workspace = *window.GetWorkspace();
    for (int i = 0; i < kObjects - 1; ++i) {
        auto text = std::make_unique<CText>(window.GetRMComm(), &window, CDrawObject::kTemplateOrigin);
        text->m_text = "Text " + std::to_string(i);
        // Lays the texts out five to a line; the last, i = 48, lands at x 420, y 880.
        text->SetRect(120 + i % 5 * 100, 700 + i / 5 * 20, 90, 18);
        workspace.AddObject(std::move(text));
    }
    workspace.AddObject(MakeTable(window, 40));
    workspace.AddScreen();
    CPrintDatablock block;
    workspace.WriteTemplate(block, CDrawObject::kTemplateOrigin, true);
    // Copies the bytes out, because the block ends with this function.
    return {block.GetData(), block.GetData() + block.GetLength()};
}

void LoadRound(CReport& report, CMainWnd& window, CTTView& view, const std::vector<uint8_t>& bytes)
{
    CWorkspace& workspace = *window.GetWorkspace();
    int64_t found = 0;
    int64_t start = bench::NowNs();
    for (int round = 0; round < kRounds; ++round) {
        CPrintDocument document;
        // The baseline loop copies the same bytes into its buffer each time too, so that cost is
        // on both sides.
        document.GetBuffer().WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
        workspace.LoadTemplate(document, true);
        for (const auto& object : workspace.GetObjects())
            if (auto* table = dynamic_cast<CTable*>(object.get())) {
                // Bound before EnsureScreens, so that the pages are made for the view's 200 rows.
                table->BindView(&view);
                workspace.EnsureScreens();
                // Pages count from 1 but rows within a page from 0. A negative result is a place
                // without a row, so each load should add 200 to the count.
                for (int page = 1; page <= workspace.GetScreenCount(); ++page)
                    for (int r = 0; r < table->m_rowsPerPage; ++r)
                        found += table->RowForCell(r, page) >= 0 ? 1 : 0;
            }
    }
    const double engine = static_cast<double>(bench::NowNs() - start) / 1e6 / kRounds;
    uint32_t sum = 0;
    start = bench::NowNs();
    for (int round = 0; round < kRounds; ++round) {
        CTTBuffer buffer(1024);
        buffer.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
        // Writing leaves the position at the end; reading has to start from the front.
        buffer.Rewind();
        // Takes whole words, leaving up to three bytes at the end unread. The unsigned sum may
        // wrap, which is well defined.
        for (uint32_t word = 0; buffer.GetRemaining() >= 4;) {
            buffer.Read(word);
            sum += word;
        }
    }
    const double bare = static_cast<double>(bench::NowNs() - start) / 1e6 / kRounds;
    // The same load in a workspace without a window: no designer controls are made.
    CWorkspace bareWorkspace(nullptr, nullptr, window.GetRMComm(), nullptr);
    start = bench::NowNs();
    for (int round = 0; round < kRounds; ++round) {
        CPrintDocument document;
        document.GetBuffer().WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
        bareWorkspace.LoadTemplate(document, true);
    }
    const double windowless = static_cast<double>(bench::NowNs() - start) / 1e6 / kRounds;
    report.Add("the same template loaded without a window", "ms", EBetter::kLower,
               "the bytes read as words with CTTBuffer", windowless, bare);
    // The 50 loads must find 50 * 200 = 10,000 rows. Testing sum as well keeps its value in use,
    // so that the optimizer cannot drop the reading loop.
    if (found != static_cast<int64_t>(kRounds) * kRows || sum == 1)
        std::fprintf(stderr, "rows found: %lld\n", static_cast<long long>(found));
    report.Add("v22 template of 50 objects loaded, 200 rows paginated", "ms", EBetter::kLower,
               "the bytes read as words with CTTBuffer", engine, bare);
}

void PaintRound(CReport& report, CMainWnd& window, CTTView& view)
{
    // With all 200 rows on a page, drawing page 1 paints the whole table.
    std::unique_ptr<CTable> table = MakeTable(window, kRows);
    table->BindView(&view);
    // Large enough for the table, which reaches x 120 + 440 = 560 and y 60 + 3652 = 3712.
    QImage image(700, 3800, QImage::Format_RGB32);
    image.fill(Qt::white);
    int64_t start = bench::NowNs();
    {
        QPainter painter(&image);
        // Declared after the painter it points to, so it is destroyed first. The block closes both
        // before the clock is read.
        CUTF8DC dc(&painter);
        table->Draw(&dc, false, 1);
    }
    const double engine = static_cast<double>(bench::NowNs() - start) / 1e6;
    // MakeTable gives the data fonts of all columns the same height, so the first column's font
    // serves for every cell.
    const QFont font = FontFromLogFont(table->GetColumns()[0]->dataFont);
    image.fill(Qt::white);
    start = bench::NowNs();
    {
        QPainter painter(&image);
        painter.setFont(font);
        for (int r = 0; r < kRows; ++r) {
            // Four units inside the table's left edge at 120; width - 8 below leaves the same gap
            // on the right. Stepping by width - 1 lets neighbours share a one-unit line: 124, 173,
            // 222, 441, 500.
            int x = 124;
            const CTTViewRow& row = *view.GetOrderedRows()[static_cast<size_t>(r)];
            for (int c = 0; c < 5; ++c) {
                const int width = table->GetColumns()[static_cast<size_t>(c)]->width;
                // The first row's top is 60 + 30 + 20 + 1 = 111, from the table's top, the 50
                // units above its rows and one line.
                painter.drawText(QRect(x, 111 + r * 18, width - 8, 18), Qt::AlignLeft | Qt::AlignVCenter,
                                 QString::fromUtf8(row.GetCell(c)->GetText()));
                x += width - 1;
            }
        }
    }
    const double bare = static_cast<double>(bench::NowNs() - start) / 1e6;
    report.Add("200-row table painted into an image", "ms", EBetter::kLower, "QPainter::drawText of its cells", engine,
               bare);
}

}  // namespace
}  // namespace ravelo::test

int main(int argc, char** argv)
{
    ravelo::bench::SQtBench bench(argc, argv);
    const int rounds = bench.arguments.rounds;
    // A result-manager client whose sends are recorded: tables draw only with one.
    ravelo::test::OwnerModule module;
    ravelo::test::SentMessages sent;
    sent.Bind(module, 0x38, 77, 0x0000123456789ABCll);
    ravelo::CRMComm comm(&module, 1);
    ravelo::CTTView* view = comm.GetView("lgView_Results", false, 0);
    ravelo::CMainWnd window(&comm);
    window.CreateWorkspace(nullptr, nullptr);
    // The view reads rows only while observed: a table holds it during the fill.
    std::unique_ptr<ravelo::CTable> holder = ravelo::test::MakeTable(window, 10);
    holder->BindView(view);
    const ravelo::test::CViewWriter writer(ravelo::test::Columns());
    writer.ApplyLayout(*view);
    writer.ApplyWhole(*view, {}, ravelo::test::Rows());
    // Built once, after the window has its workspace, as TemplateBytes adds its objects there.
    // LoadRound later loads the bytes into that same workspace.
    const std::vector<uint8_t> bytes = ravelo::test::TemplateBytes(window);
    ravelo::bench::CReport report("Print templates");
    for (int r = 0; r < rounds; ++r) {
        ravelo::test::LoadRound(report, window, *view, bytes);
        ravelo::test::PaintRound(report, window, *view);
    }
    report.Print();
    return 0;
}
