// The default "RaceReduced.pmt" of 200 competitors from views ready to a PDF written (template
// loaded, table bound, pages made, every page drawn and the file renamed into place), beside
// drawing the same cell texts with plain QPainter into a QPdfWriter of the same page count.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>

#include "Libraries/Printing/MainWnd.h"
#include "Libraries/Printing/Table.h"
#include "Libraries/Printing/Workspace.h"
#include "bench/BenchSupport.h"
#include "bench/QtBench.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"
#include "tests/support/BoundModule.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {
namespace {

using bench::CReport;
using bench::EBetter;

// Times two ways of printing one view to PDF in each round. EngineRun loads the template into the
// window's workspace, binds its tables, writes the file and passes out its page count. BareRun
// then spreads the view's rows over that many pages, so it has to run second. This row count feeds
// Rows and BareRun, while main's report label spells 200 out.
constexpr int kCompetitors = 200;
// Rows fills its cells and BareRun lists its widths in this order, six of each.
const char* const kKeys[] = {"lgHeader_Pos",  "lgHeader_No",      "lgHeader_Name",
                             "lgHeader_Laps", "lgHeader_TotalTm", "lgHeader_Diff"};

// Each key starts with the nine characters "lgHeader_", so key + 9 turns "lgHeader_Pos" into
// "Pos". A key without that prefix would be cut in the wrong place.
std::vector<SColumnDef> Columns()
{
    std::vector<SColumnDef> columns;
    for (const char* key : kKeys)
        columns.push_back({key, kCellString, key + 9});
    return columns;
}

// Row 7 becomes "7", "107", "Competitor 7", "25", "41:07.123", "+7.5"; k % 10 keeps the seconds at
// two digits.
std::vector<SRowDef> Rows()
{
    std::vector<SRowDef> rows;
    for (int k = 1; k <= kCompetitors; ++k)
        rows.push_back({static_cast<uint32_t>(k),
                        0,
                        {std::to_string(k), std::to_string(100 + k), "Competitor " + std::to_string(k), "25",
                         "41:0" + std::to_string(k % 10) + ".123", "+" + std::to_string(k) + ".5"}});
    return rows;
}

// Template to PDF: ms per run and the pages written.
double EngineRun(CMainWnd& window, CTTView& view, const std::vector<uint8_t>& bytes, const std::string& path,
                 int& pages)
{
    CWorkspace& workspace = *window.GetWorkspace();
    // The clock starts before the document is filled, so copying the bytes counts; reading the
    // template from disk does not, as main does that once.
    const int64_t start = bench::NowNs();
    CPrintDocument document;
    document.GetBuffer().WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
    workspace.LoadTemplate(document, true);
    // The cast gives null for objects that are not tables, and these are passed over. Binding
    // comes before EnsureScreens, since the pages depend on the rows shown.
    for (const auto& object : workspace.GetObjects())
        if (auto* table = dynamic_cast<CTable*>(object.get()); table != nullptr && !table->IsGenerated())
            table->BindView(&view);
    workspace.EnsureScreens();
    pages = workspace.GetScreenCount();
    if (!workspace.WritePdf(path))
        std::fprintf(stderr, "the PDF was not written\n");
    return static_cast<double>(bench::NowNs() - start) / 1e6;
}

double BareRun(CTTView& view, const std::string& path, int pages)
{
    const int64_t start = bench::NowNs();
    QPdfWriter writer(QString::fromStdString(path));
    // At 72 dots per inch one unit is one point, which makes A4 about 595 by 842 units.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("Arial"), 8));
    // Rounds up, so that no extra page is needed: 200 rows on 6 pages give 205 / 6 = 34, with 30
    // left for the last. Pages must be at least 1.
    const int perPage = (kCompetitors + pages - 1) / pages;
    // Scaled by 5/6 in whole numbers these become 33, 41, 191, 41, 91 and 83, so a row runs from x
    // 30 to 510.
    const int widths[] = {40, 50, 230, 50, 110, 100};
    for (int r = 0; r < kCompetitors; ++r) {
        // The painter opens the first page itself, hence the test for r > 0.
        if (r > 0 && r % perPage == 0)
            writer.newPage();
        const CTTViewRow& row = *view.GetOrderedRows()[static_cast<size_t>(r)];
        int x = 30;
        for (int c = 0; c < 6; ++c) {
            painter.drawText(QRect(x, 100 + (r % perPage) * 14, widths[c] * 5 / 6, 14), Qt::AlignLeft,
                             QString::fromUtf8(row.GetCell(c)->GetText()));
            x += widths[c] * 5 / 6;
        }
    }
    // Ending the painter finishes the PDF, so this must come before the clock is read.
    painter.end();
    return static_cast<double>(bench::NowNs() - start) / 1e6;
}

}  // namespace
}  // namespace ravelo::test

int main(int argc, char** argv)
{
    ravelo::bench::SQtBench bench(argc, argv);
    const std::string templatePath = std::string(RAVELO_BINARY_DIR) + "/server/PrintTemplates/RaceReduced.pmt";
    const std::string text = ravelo::test::ReadWholeFile(templatePath);
    if (text.empty()) {
        std::fprintf(stderr, "no %s: build DefaultPrintTemplates first\n", templatePath.c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    // Answers each message box with 1 at once, so that a run does not wait for a click.
    ravelo::platform::SetMessageBoxHandler([](const std::string&, const std::string&, uint32_t) { return 1; });
    ravelo::test::OwnerModule module;
    ravelo::test::SentMessages sent;
    sent.Bind(module, 0x38, 77, 0x0000123456789ABCll);
    ravelo::CRMComm comm(&module, 1);
    ravelo::CTTView* view = comm.GetView("lgView_Results", false, 0);
    // Locals are destroyed in reverse order: the holder declared below goes before the window and
    // the comm whose addresses it was given.
    ravelo::CMainWnd window(&comm);
    window.CreateWorkspace(nullptr, nullptr);
    // The view reads rows only while observed: a table holds it during the fill.
    ravelo::CTable holder(nullptr, &comm, &window, ravelo::CDrawObject::kTable, ravelo::CDrawObject::kTemplateOrigin);
    holder.BindView(view);
    const ravelo::test::CViewWriter writer(ravelo::test::Columns());
    writer.ApplyLayout(*view);
    writer.ApplyWhole(*view, {}, ravelo::test::Rows());
    ravelo::test::TempFolder folder("pdfbench");
    ravelo::bench::CReport report("Template to PDF");
    for (int r = 0; r < bench.arguments.rounds; ++r) {
        int pages = 0;
        const double engine = ravelo::test::EngineRun(window, *view, bytes, folder.Path() + "/engine.pdf", pages);
        const double bare = ravelo::test::BareRun(*view, folder.Path() + "/bare.pdf", pages);
        report.Add("RaceReduced.pmt, 200 competitors, " + std::to_string(pages) + " pages, views ready to PDF written",
                   "ms", ravelo::bench::EBetter::kLower, "the cell texts drawn with QPainter into a QPdfWriter", engine,
                   bare);
    }
    report.Print();
    return 0;
}
