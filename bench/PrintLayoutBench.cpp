// The print engine's text layout: 10,000 table cells laid out and drawn into a three-page PDF,
// beside QPainter::drawText of the same strings into the same kind of PDF; and the first build of
// a face's measurements, beside loading the face and its advances straight from QRawFont.

#include <cstdio>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>

#include "Libraries/Printing/TLFontInfo.h"
#include "Libraries/Printing/TLTextLayout.h"
#include "bench/BenchSupport.h"
#include "bench/QtBench.h"
#include "console/controls/DC.h"
#include "console/controls/FontConversion.h"
#include "framework/kernel/DebugPrint.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

using bench::CReport;
using bench::EBetter;

// 10,000 cells over three pages make 3,334 a page, rounded up, so the last page holds 3,332.
// DrawPdf and CellBox work this out separately and must agree, or boxes would start again at the
// top before the page turns.
constexpr int kCells = 10000;
constexpr int kPages = 3;
constexpr int kColumns = 6;

LOGFONTW CellFont()
{
    LOGFONTW font;
    font.lfFaceName = u"Arial";
    // By the Windows convention a negative height gives the character height without internal
    // leading. The 13 passed to SetFont in CellsRound is the same size.
    font.lfHeight = -13;
    font.lfWeight = FW_NORMAL;
    return font;
}

// The text depends only on i, so every round and both drawing ways get the same strings. Column 2
// holds the names, which is why the drawing code aligns i % kColumns == 2 to the left.
std::vector<std::string> CellTexts()
{
    std::vector<std::string> texts;
    for (int i = 0; i < kCells; ++i) {
        switch (i % kColumns) {
        case 0:
            texts.push_back(std::to_string(i / kColumns + 1));
            break;
        case 1:
            texts.push_back(std::to_string(100 + i % 97));
            break;
        case 2:
            texts.push_back("Competitor Name " + std::to_string(i % 313));
            break;
        case 3:
            texts.push_back("Class " + std::string(1, static_cast<char>('A' + i % 5)));
            break;
        case 4:
            // Adding 100 keeps the fraction at three digits: i = 4 gives "1:24.104" and i = 10
            // gives "1:20.110".
            texts.push_back("1:2" + std::to_string(i % 10) + "." + std::to_string(100 + i % 900));
            break;
        default:
            texts.push_back("+" + std::to_string(i % 60) + "." + std::to_string(100 + i % 900));
            break;
        }
    }
    return texts;
}

// Cell i's box on its page, in pixels of a 600-dpi page.
QRect CellBox(int i)
{
    const int perPage = (kCells + kPages - 1) / kPages;
    // The row starts again on each page but the column does not: cell 3334 opens the second page
    // in row 0, column 4. Six consecutive cells still fill six different columns, so no two boxes
    // on a page coincide.
    const int row = (i % perPage) / kColumns;
    const int column = i % kColumns;
    return QRect(100 + column * 780, 100 + row * 12, 770, 12);
}

// Seconds to draw every cell into a PDF of three pages, through draw(painter, dc, i).
template <class F>
double DrawPdf(const std::string& path, F&& draw)
{
    QPdfWriter writer(QString::fromStdString(path));
    // Resolution and page size are set before the painter begins, so they already hold for the
    // first page.
    writer.setResolution(600);
    writer.setPageSize(QPageSize(QPageSize::A4));
    const int perPage = (kCells + kPages - 1) / kPages;
    // The clock starts after the writer is set up, so both ways are charged for painting and PDF
    // output alone.
    const int64_t start = bench::NowNs();
    QPainter painter(&writer);
    CUTF8DC dc(&painter);
    for (int i = 0; i < kCells; ++i) {
        if (i > 0 && i % perPage == 0)
            writer.newPage();
        draw(painter, dc, i);
    }
    // Ending the painter completes the PDF, so it belongs inside the timed span.
    painter.end();
    return static_cast<double>(bench::NowNs() - start) / 1e9;
}

void CellsRound(CReport& report, const std::string& folder)
{
    const std::vector<std::string> texts = CellTexts();
    CTLTextLayout layout;
    const LOGFONTW font = CellFont();
    const double engine = DrawPdf(folder + "/engine.pdf", [&](QPainter&, CDC& dc, int i) {
        // One layout object serves all cells, and flags, alignment, font and text are set again
        // for each, as the baseline sets its font for each cell.
        layout.SetLayoutFlags(CTLTextLayout::kSingleLine | CTLTextLayout::kHeightFree);
        layout.SetVertAlign(CTLTextLayout::kVCentre);
        layout.SetHorzAlign(i % kColumns == 2 ? CTLTextLayout::kLeft : CTLTextLayout::kRight);
        layout.SetFont(font, 13);
        layout.SetText(texts[i].c_str());
        layout.Draw(&dc, CellBox(i), 1.0);
    });
    QFont qfont = FontFromLogFont(font);
    // 10 points at 600 dpi are 83.33 pixels; adding 0.5 and truncating gives 83.
    qfont.setPixelSize(static_cast<int>(600 * 10.0 / 72 + 0.5));
    // The strings are converted to QString before the baseline's clock starts, so that cost is not
    // counted against drawText.
    std::vector<QString> shown;
    for (const std::string& text : texts)
        shown.push_back(QString::fromStdString(text));
    const double bare = DrawPdf(folder + "/bare.pdf", [&](QPainter& painter, CDC&, int i) {
        painter.setFont(qfont);
        painter.drawText(CellBox(i), (i % kColumns == 2 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, shown[i]);
    });
    report.Add("10,000 cells laid out and drawn to PDF", "cells/s", EBetter::kHigher, "QPainter::drawText to PDF",
               kCells / engine, kCells / bare);
}

void FaceRound(CReport& report)
{
    const LOGFONTW font = CellFont();
    // Dropping the records first makes Get build one; otherwise later rounds could time a mere
    // lookup.
    CTLFontInfo::ReleaseAll();
    int64_t start = bench::NowNs();
    CTLFontInfo* info = CTLFontInfo::Get(font);
    const double built = static_cast<double>(bench::NowNs() - start) / 1e6;
    if (info == nullptr)
        std::fprintf(stderr, "no record of Arial\n");
    start = bench::NowNs();
    QRawFont raw = QRawFont::fromFont(FontFromLogFont(font));
    // With the pixel size equal to the units per em, the advances come out in the font's own
    // design units.
    raw.setPixelSize(raw.unitsPerEm());
    QString codes;
    // The three ranges add 560, 448 and 256 characters, 1,264 in all. Each is a single UTF-16
    // unit, and the upper bounds lie well below 0xFFFF, so the char16_t counter cannot wrap.
    for (char16_t c = 0x20; c <= 0x24F; ++c)
        codes.append(QChar(c));
    for (char16_t c = 0x370; c <= 0x52F; ++c)
        codes.append(QChar(c));
    for (char16_t c = 0x1F00; c <= 0x1FFF; ++c)
        codes.append(QChar(c));
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(raw.glyphIndexesForString(codes));
    const double bare = static_cast<double>(bench::NowNs() - start) / 1e6;
    report.Add("first build of a face's record", "ms", EBetter::kLower, "QRawFont load + advances", built, bare);
    (void)advances;
}

}  // namespace
}  // namespace ravelo::test

int main(int argc, char** argv)
{
    // Made before anything touches fonts or painters, which in Qt need a QGuiApplication.
    ravelo::bench::SQtBench<QGuiApplication> bench(argc, argv);
    const int rounds = bench.arguments.rounds;
    ravelo::test::TempFolder folder("printbench");
    ravelo::bench::CReport report("The print engine's text layout");
    for (int r = 0; r < rounds; ++r) {
        // The face round goes first and asks for the record of the same CellFont(), so the cell
        // round does not start with the face still unrequested.
        ravelo::test::FaceRound(report);
        ravelo::test::CellsRound(report, folder.Path());
    }
    report.Print();
    return 0;
}
