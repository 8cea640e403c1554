// The result monitor's paint: a 1920 x 1080 screen with two 40-row tables on live views and ten
// labels painted into an image, beside drawing the same rectangles and texts with plain QPainter
// calls; and a theme colour resolved through a chain of three names, beside parsing the colour
// text directly.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "Libraries/ResultMonitor/ResultLabel.h"
#include "Libraries/ResultMonitor/ResultListCtrl.h"
#include "Libraries/ResultMonitor/ResultTexts.h"
#include "Libraries/ResultMonitor/ResultTheme.h"
#include "bench/BenchSupport.h"
#include "bench/MonitorBenchSupport.h"
#include "bench/QtBench.h"
#include "console/controls/ZTLBitmapDC.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/views/TTView.h"
#include "tests/resultmonitor/ViewClient.h"

namespace ravelo::test {
namespace {

using bench::CReport;
using bench::EBetter;

// Screens painted in each timed loop; the monitor's and the bare loop share it, so their rates
// compare directly.
constexpr int kPaints = 20;

// Everything the monitor's side paints, built once before any timing starts: a theme, two tables
// filled through their views, and ten labels below them.
struct SScreen {
    SScreen()
    {
        theme.FindOrAddColor("board")->m_value = "rgb(0, 0, 48)";
        theme.FindOrAddColor("even")->m_value = "#1e1e1e";
        theme.FindOrAddColor("odd")->m_value = "#464646";
        theme.FindOrAddColor("ink")->m_value = "#e0e0e0";
        LOGFONTW record;
        // By the LOGFONT convention a negative height gives the character height, here 16, rather
        // than the cell height.
        record.lfHeight = -16;
        record.lfFaceName = u"DejaVu Sans";
        theme.FindOrAddFont("cells")->SetLogFont(record);
        std::vector<SRowDef> rows;
        // Row ids run from 1, and PaintRound calls RowTexts with the same three arguments per row,
        // so both pictures show the same texts.
        for (int i = 1; i <= kRows; ++i)
            rows.push_back({static_cast<uint32_t>(i), 0, RowTexts(i, 40 - i, i)});
        // The tables stand side by side, at x 0 and 960, and each follows a run id of its own,
        // 0x40000001 and 0x40000002.
        for (int t = 0; t < 2; ++t) {
            auto table = std::make_unique<CResultListCtrl>(nullptr, &theme, client.Comm());
            table->SetPaneSize(1920, 1080);
            table->SetRunId(0x40000001 + t);
            CXmlDocument document;
            document.SetDocumentUtf8(TableElement(960 * t));
            document.FindElement(u"table");
            table->Serialize(document, true);
            // The view is dereferenced here, so the table must have its run id and its element by
            // now. The layout goes in before the rows.
            ResultsWriter().ApplyLayout(*table->GetOpenView());
            ResultsWriter().ApplyWhole(*table->GetOpenView(), {}, rows);
            tables.push_back(std::move(table));
        }
        // Ten steps of 192 pixels fill the width of 1920: label 9 starts at 1728 and ends at 1908,
        // and all of them lie below y 1000, where the bare picture's tables end.
        for (int l = 0; l < 10; ++l) {
            auto label = std::make_unique<CResultLabel>(&theme, client.Comm(), nullptr);
            label->SetPaneSize(1920, 1080);
            label->SetGeometry(192 * l, 1010, 180, 60, 0);
            label->m_font = "cells";
            label->m_color = "ink";
            label->m_bgColor = "board";
            label->m_borderColor = "#ffffff";
            label->m_nBorderWidth = 1;
            label->AddText(CResultLabel::kFixedText, "Label " + std::to_string(l), "", -1);
            labels.push_back(std::move(label));
        }
    }

    // The controls get pointers to the theme and the client's comm, so these two are declared
    // first and destroyed last.
    ViewClient client;
    CResultTheme theme;
    std::vector<std::unique_ptr<CResultListCtrl>> tables;
    std::vector<std::unique_ptr<CResultLabel>> labels;
};

// The same picture with plain QPainter calls: texts, fonts and colours already at hand.
void PaintBare(QImage& image, const QFont& font, const std::vector<std::vector<QString>>& texts)
{
    QPainter painter(&image);
    painter.setFont(font);
    for (int t = 0; t < 2; ++t) {
        const int left = 960 * t;
        painter.fillRect(QRect(left, 0, 960, 1000), QColor(0, 0, 48));
        int x = left;
        // Runs one step past the last column: that extra step fills the header from the last
        // column's edge to the table's right edge in the background colour, without text.
        for (int c = 0; c <= kColumns; ++c) {
            const int w = c == kColumns ? left + 960 - x : kWidths[c];
            painter.fillRect(QRect(x, 0, w, 24), c == kColumns ? QColor(0, 0, 48) : QColor(128, 0, 0));
            painter.setPen(Qt::white);
            if (c < kColumns)
                painter.drawText(QRect(x + 3, 0, w - 6, 24), Qt::AlignRight | Qt::AlignVCenter, QString::number(c));
            x += w;
        }
        // Rows start at y 30 and are 24 high, and only whole rows are drawn. Row 39 ends at 990
        // and row 40 would end at 1014, so 40 rows fit in the 1000.
        for (int r = 0; r * 24 + 30 + 24 <= 1000; ++r) {
            x = left;
            for (int c = 0; c < kColumns; ++c) {
                const QRect cell(x, 30 + 24 * r, kWidths[c], 24);
                painter.fillRect(cell, r % 2 ? QColor(70, 70, 70) : QColor(30, 30, 30));
                painter.setPen(QColor(224, 224, 224));
                // Keeps the index within the texts: a row past kRows would get its stripe but no
                // text.
                if (r < kRows)
                    painter.drawText(cell.adjusted(3, 0, -3, 0),
                                     (c == 2 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                                     texts[static_cast<size_t>(r)][static_cast<size_t>(c)]);
                x += kWidths[c];
            }
        }
    }
    for (int l = 0; l < 10; ++l) {
        const QRect box(192 * l, 1010, 180, 60);
        painter.setPen(Qt::white);
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so the box
        // is shrunk by one to keep the border inside 180 x 60.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.fillRect(box.adjusted(1, 1, -1, -1), QColor(0, 0, 48));
        painter.setPen(QColor(224, 224, 224));
        painter.drawText(box.adjusted(4, 1, -4, -1), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Label %1").arg(l));
    }
}

// Adds one paints-per-second figure with its baseline. Texts and font for the bare picture are
// prepared between the two timed loops, so their cost counts in neither.
void PaintRound(CReport& report, SScreen& screen)
{
    int64_t start = bench::NowNs();
    for (int i = 0; i < kPaints; ++i) {
        // A new black surface for each paint; the bare loop also creates and fills its image
        // inside the timing, so both sides carry that cost.
        CZTLBitmapDC dc(1920, 1080, nullptr, RGB(0, 0, 0));
        for (const auto& table : screen.tables)
            table->Paint(&dc);
        for (const auto& label : screen.labels)
            label->Paint(&dc);
        dc.RestoreBitmap();
    }
    const double monitor = static_cast<double>(bench::NowNs() - start) / 1e9;
    std::vector<std::vector<QString>> texts;
    for (int r = 1; r <= kRows; ++r) {
        std::vector<QString> row;
        for (const std::string& text : RowTexts(r, 40 - r, r))
            row.push_back(QString::fromStdString(text));
        texts.push_back(row);
    }
    const QFont font = *screen.theme.GetFont("cells");
    start = bench::NowNs();
    for (int i = 0; i < kPaints; ++i) {
        QImage image(1920, 1080, QImage::Format_RGB32);
        image.fill(Qt::black);
        PaintBare(image, font, texts);
    }
    const double bare = static_cast<double>(bench::NowNs() - start) / 1e9;
    // Both times are in seconds for all kPaints screens: 20 paints in 0.5 s are reported as 40
    // paints/s.
    report.Add("1920x1080: two 40-row tables, ten labels", "paints/s", EBetter::kHigher, "QPainter calls",
               kPaints / monitor, kPaints / bare);
}

void ColourRound(CReport& report)
{
    constexpr int kCalls = 1000000;
    CResultTheme theme;
    // "Board" leads to "Panel", that to "base", and that to rgb(10, 20, 30). Two of the names are
    // looked up in another case than they were added in.
    theme.FindOrAddColor("board")->m_value = "Panel";
    theme.FindOrAddColor("panel")->m_value = "base";
    theme.FindOrAddColor("base")->m_value = "rgb(10, 20, 30)";
    // Collects the results of both loops so that the calls have a visible use; COLORREF is
    // unsigned, so overflow merely wraps.
    COLORREF sum = 0;
    int64_t start = bench::NowNs();
    for (int i = 0; i < kCalls; ++i)
        sum += theme.ResolveColor("Board");
    const double resolved = static_cast<double>(bench::NowNs() - start) / kCalls;
    start = bench::NowNs();
    for (int i = 0; i < kCalls; ++i) {
        COLORREF c = 0;
        TextToColor("rgb(10, 20, 30)", c);
        sum += c;
    }
    const double parsed = static_cast<double>(bench::NowNs() - start) / kCalls;
    report.Add("ResolveColor of a three-name chain", "ns/call", EBetter::kLower, "TextToColor of the text", resolved,
               parsed);
    // Reading the sum here keeps the compiler from dropping the loops as unused work; the value
    // itself has no meaning.
    if (sum == 1)
        std::fprintf(stderr, "\n");
}

}  // namespace
}  // namespace ravelo::test

int main(int argc, char** argv)
{
    // Comes before the screen, whose fonts and controls need Qt to be set up, and so also outlives
    // it.
    ravelo::bench::SQtBench bench(argc, argv);
    const int rounds = bench.arguments.rounds;
    // One screen serves all rounds, so building it is in no figure.
    ravelo::test::SScreen screen;
    ravelo::bench::CReport report("The result monitor's paint");
    for (int r = 0; r < rounds; ++r) {
        ravelo::test::PaintRound(report, screen);
        ravelo::test::ColourRound(report);
    }
    report.Print();
    return 0;
}
