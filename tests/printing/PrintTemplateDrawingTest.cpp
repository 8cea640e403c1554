// Result screens and their tables drawn on paper: the screens of a workspace written page by page
// through a plain QPdfWriter, read back with pdftotext and probed in a pdftoppm render: the rows
// in order on each page beside their continuation, the page numbers, "^" header lines, the empty
// title's text, white backgrounds left unfilled over a background bitmap, and a special row that
// spans the table.

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/printing/PrintTemplateSupport.h"
#include "tests/support/FileServerFixture.h"

namespace ravelo::test {
namespace {

constexpr int kResolution = 150;

// Points of a layout unit's position on the page (the page starts at (100, 20)).
double PointsX(int x) { return (x - 100) * 72.0 / 82.0; }

// The "DriverN" numbers left of the line at x (in layout units) or right of it, top to bottom.
std::vector<int> Drivers(const std::vector<SPdfWord>& words, int splitX, bool left)
{
    std::vector<std::pair<double, int>> found;
    for (const SPdfWord& w : words)
        if (w.text.rfind("Driver", 0) == 0 && w.text.size() > 6 && (w.xMin < PointsX(splitX)) == left)
            found.emplace_back(w.yMin, std::stoi(w.text.substr(6)));
    std::sort(found.begin(), found.end());
    std::vector<int> numbers;
    for (const auto& [y, n] : found)
        numbers.push_back(n);
    return numbers;
}

std::vector<int> Range(int from, int to)
{
    std::vector<int> numbers;
    for (int n = from; n <= to; ++n)
        numbers.push_back(n);
    return numbers;
}

// A table of position, number and a "Driver^Name" column at (x, y).
CTable* AddResultTable(TemplateBench& bench, int x, int y, int rowsPerPage)
{
    auto table = std::make_unique<CTable>(nullptr, &bench.Comm(), &bench.Window(), CDrawObject::kTable,
                                          CDrawObject::kTemplateOrigin);
    const std::pair<const char*, int> columns[] = {{"lgHeader_Pos", 50}, {"lgHeader_No", 50}, {"lgHeader_Name", 180}};
    for (const auto& [key, width] : columns) {
        auto column = std::make_unique<CTableColumn>();
        column->key = key;
        column->displayAs = key + 9;  // "Pos", "No", "Name" until a view gives its captions
        column->width = width;
        column->headerFont.lfHeight = -11;
        column->dataFont.lfHeight = -11;
        table->Columns().push_back(std::move(column));
    }
    table->m_columnCount = 3;
    table->m_totalWidth = 280;
    table->m_rowsPerPage = rowsPerPage;
    table->m_rowHeight = 18;
    table->m_titleHeight = 30;
    table->m_headerHeight = 36;
    table->m_borderWidth = 1;
    table->m_hLineWidth = 1;
    table->m_vLineWidth = 1;
    table->SetRect(x, y, 280, 30 + 36 + rowsPerPage * 18 + 2);
    CTable* placed = table.get();
    bench.Workspace().AddObject(std::move(table));
    return placed;
}

// Every screen of the workspace as one page of an A4 PDF.
void WritePdf(TemplateBench& bench, const std::string& path)
{
    PdfPage pdf(path, kResolution);
    bench.Window().ComputePrinterScale(pdf.writer.width(), pdf.writer.height(),
                                       bench.Workspace().GetPageSetup().GetPageSize());
    bool first = true;
    for (const auto& screen : bench.Workspace().GetScreens()) {
        if (!first)
            pdf.writer.newPage();
        first = false;
        screen->Draw(&pdf.dc);
    }
    pdf.End();
}

TEST(PrintTemplateDrawingTest, RowsFollowEachOtherOverPagesAndContinuationsWithPageNumbers)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils missing";
    TemplateBench bench;
    CTable* table = AddResultTable(bench, 120, 100, 20);
    bench.Window().AddChildAt(table, QPoint(430, 100));
    bench.Workspace().AddScreen();
    CTTView* view = bench.View("lgView_Results");
    table->BindView(view);
    TemplateBench::Fill(*view, ResultColumns(), ResultRows(45));
    // The view's captions replaced the header texts; a hand-made one after them.
    table->Columns()[2]->displayAs = "Driver^Name";
    table->SyncContinuations();
    ASSERT_EQ(bench.Workspace().GetScreenCount(), 2);
    const std::string path = bench.Path("rows.pdf");
    WritePdf(bench, path);

    const std::vector<SPdfWord> first = PdfWords(path, 1);
    EXPECT_EQ(Drivers(first, 430, true), Range(1, 20));
    EXPECT_EQ(Drivers(first, 430, false), Range(21, 40));
    const std::vector<SPdfWord> second = PdfWords(path, 2);
    EXPECT_EQ(Drivers(second, 430, true), Range(41, 45));
    EXPECT_TRUE(Drivers(second, 430, false).empty());
    EXPECT_NE(PageText(path, 1).find("Page 1/2"), std::string::npos) << PageText(path, 1);
    EXPECT_NE(PageText(path, 2).find("Page 2/2"), std::string::npos);
    EXPECT_EQ(PageText(path, 1).find("lgLabel"), std::string::npos);
    // The empty title shows the text of "lgHeader_No_Current_Run", on the continuation too.
    EXPECT_NE(PageText(path, 1).find("No current run"), std::string::npos);

    // "Driver^Name": two lines in the header band, one above the other.
    std::map<std::string, SPdfWord> header;
    for (const SPdfWord& w : first)
        if ((w.text == "Driver" || w.text == "Name") && w.xMin < PointsX(430) && !header.count(w.text))
            header[w.text] = w;
    ASSERT_EQ(header.size(), 2u);
    EXPECT_LT(header["Driver"].yMax, header["Name"].yMin + 1);
    EXPECT_NEAR(header["Driver"].xMin, header["Name"].xMin, 1.0);

    // The page as an operator sees it in the preview.
    Surface screen(900, 1100);
    bench.Workspace().SetCurrentScreen(1);
    bench.Window().Draw(&screen.dc);
    screen.Done().save(QString::fromStdString(ScreenshotFolder() + "/printing_template_table_screen.png"));
    RenderPdf(path, 60).save(QString::fromStdString(ScreenshotFolder() + "/printing_template_table_pdf.png"));
}

TEST(PrintTemplateDrawingTest, AOneScreenTemplatePrintsNoPageNumber)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils missing";
    TemplateBench bench;
    CTable* table = AddResultTable(bench, 120, 100, 20);
    bench.Workspace().AddScreen();
    CTTView* view = bench.View("lgView_Results");
    table->BindView(view);
    TemplateBench::Fill(*view, ResultColumns(), ResultRows(10));
    ASSERT_EQ(bench.Workspace().GetScreenCount(), 1);
    const std::string path = bench.Path("one.pdf");
    WritePdf(bench, path);
    EXPECT_EQ(Drivers(PdfWords(path, 1), 430, true), Range(1, 10));
    EXPECT_EQ(PageText(path, 1).find("Page"), std::string::npos);
}

// An 8-bit bitmap file of dark grey pixels whose colour table (biClrUsed 0) has 256 entries.
std::string DarkBitmapFile(int width, int height)
{
    const int stride = (width + 3) / 4 * 4;
    std::string bits(40 + 256 * 4 + static_cast<size_t>(stride * height), '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bits[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, static_cast<uint32_t>(width));
    put32(8, static_cast<uint32_t>(height));
    bits[12] = 1;
    bits[14] = 8;
    // Entry 0 white (the pixels do not use it), entry 7 dark grey.
    put32(40, 0xFFFFFF);
    put32(40 + 7 * 4, 0x303030);
    std::fill(bits.begin() + 40 + 256 * 4, bits.end(), '\x07');
    std::string file = "BM" + std::string(12, '\0');
    return file + bits;
}

TEST(PrintTemplateDrawingTest, WhiteBackgroundsLeaveThePictureAndSpecialRowsSpanTheTable)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils missing";
    FileServerFolders folders;
    std::filesystem::create_directories(folders.Data("Pictures"));
    WriteWholeFile(folders.Data("Pictures/dark.bmp"), DarkBitmapFile(16, 16));
    TemplateBench bench;
    bench.Workspace().AddScreen();

    // Left: a pictured table whose Name column has a light data background, the others white.
    CTable* pictured = AddResultTable(bench, 120, 100, 10);
    pictured->m_pictureFolder = "Pictures\\";
    // A name that leads out of the pictures folder is not opened, though the file is there.
    WriteWholeFile(folders.Data("dark.bmp"), DarkBitmapFile(16, 16));
    pictured->m_pictureFile = "..\\dark.bmp";
    pictured->LoadPicture(false);
    EXPECT_FALSE(pictured->HasPicture());
    pictured->m_pictureFile = "dark.bmp";
    pictured->LoadPicture(false);
    ASSERT_TRUE(pictured->HasPicture());
    for (auto& column : pictured->Columns())
        column->headerBackColour = RGB(255, 255, 255);
    pictured->Columns()[2]->dataBackColour = RGB(230, 230, 230);
    CTTView* view = bench.View("lgView_Results");
    pictured->BindView(view);
    TemplateBench::Fill(*view, ResultColumns(), ResultRows(3));

    // Right: marked special fields, the third row's position cell of attribute 12 in bold.
    CTable* marked = AddResultTable(bench, 450, 100, 10);
    marked->m_markSpecialFields = 1;
    marked->Columns()[0]->dataFont.lfWeight = FW_BOLD;
    marked->BindView(view);
    view->GetOrderedRows()[2]->GetCell(0)->SetAttribute(12);

    const std::string path = bench.Path("marks.pdf");
    WritePdf(bench, path);
    const QImage page = RenderPdf(path, 82);
    ASSERT_FALSE(page.isNull());
    page.save(QString::fromStdString(ScreenshotFolder() + "/printing_template_marks_pdf.png"));
    // At 82 dpi a pixel is a layout unit, the page starting at (100, 20).
    auto at = [](int x, int y) { return QPoint(x - 100, y - 20); };
    const int dataTop = 100 + 30 + 36 + 1;
    auto gray = [&](int x, int y) { return qGray(page.pixel(at(x, y))); };
    // The white Pos column shows the picture beside its text; the light Name column covers it.
    EXPECT_LT(gray(160, dataTop + 1 * 18 + 9), 100);
    EXPECT_GT(gray(390, dataTop + 1 * 18 + 9), 200);
    // The marked table: row 2 is filled across to its right end, row 1 is not.
    EXPECT_LT(gray(450 + 270, dataTop + 2 * 18 + 9), 100);
    EXPECT_GT(gray(450 + 270, dataTop + 1 * 18 + 9), 200);
    Surface screen(900, 700);
    bench.Window().Draw(&screen.dc);
    screen.Done().save(QString::fromStdString(ScreenshotFolder() + "/printing_template_marks_screen.png"));
}

TEST(PrintTemplateDrawingTest, BandsTooLowForTheirTextsStayEmptyAndVerticalHeadersTurnTheirFont)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils missing";
    struct Case {
        const char* what;
        int titleHeight;
        int headerHeight;
        bool title;
        bool header;
    };
    const Case cases[] = {
        {"both bands high enough", 30, 36, true, true},
        {"a title band of 10", 10, 36, false, true},
        {"a header band of 5", 30, 5, true, false},
        {"no header band", 30, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemplateBench bench;
        CTable* table = AddResultTable(bench, 120, 100, 3);
        table->m_title = "Final";
        table->m_titleHeight = c.titleHeight;
        table->m_headerHeight = c.headerHeight;
        bench.Workspace().AddScreen();
        const std::string path = bench.Path("bands.pdf");
        WritePdf(bench, path);
        const std::string text = PageText(path, 1);
        EXPECT_EQ(text.find("Final") != std::string::npos, c.title) << text;
        EXPECT_EQ(text.find("Pos") != std::string::npos, c.header) << text;
    }

    TemplateBench bench;
    CTable* table = AddResultTable(bench, 120, 100, 3);
    Surface surface;
    table->m_verticalHeaders = 1;
    table->Draw(&surface.dc, false, 1);
    EXPECT_EQ(table->GetColumns()[0]->headerFont.lfEscapement, 900);
    EXPECT_EQ(table->GetColumns()[0]->headerVAlign, 8);
    table->m_verticalHeaders = 0;
    table->Draw(&surface.dc, false, 1);
    EXPECT_EQ(table->GetColumns()[0]->headerFont.lfEscapement, 0);
    EXPECT_EQ(table->GetColumns()[0]->headerVAlign, 4);
}

}  // namespace
}  // namespace ravelo::test
