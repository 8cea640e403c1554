// The console's report list, each figure beside its baseline from the same round:
//   one repaint of a 2,000-row x 15-column virtual list at 1600 x 1000 pixels (texts asked for
//   at drawing time, custom-drawn colours, off-screen surface)  -  beside drawing the same cell
//   texts into the same image with plain QPainter::drawText;
//   the CSV and the HTML export of 5,000 rows  -  beside writing the same bytes with one
//   std::ofstream.
//
//   ListCtrlBench [--rounds N]

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "bench/BenchSupport.h"
#include "bench/QtBench.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLListCtrl.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {
namespace {

using bench::CReport;
using bench::EBetter;
using bench::NowNs;

// Shared by the column definitions, the text index and the baseline loop, so the list and the
// plain painter handle the same cells.
constexpr int kColumns = 15;
// Paints averaged into one figure per round; both timings in PaintRound divide by it.
constexpr int kPaints = 50;

// Keeps all cell texts ready in memory and hands them out on request, so the timings leave out the
// making of the strings.
class CBenchList : public CZTLListCtrl {
public:
    CBenchList()
    {
        SetOwnerData(true);
        // Column ids start at 1 while text indexes start at 0; GetDispInfo takes the 1 off again.
        // Columns 0, 3, 6, 9 and 12 are right-aligned.
        for (int c = 0; c < kColumns; ++c)
            DefineColumn(c + 1, "Column " + std::to_string(c + 1), "c" + std::to_string(c), "",
                         c % 3 == 0 ? LVCFMT_RIGHT : LVCFMT_LEFT, 100, true);
        LoadColumnSettings("bench");
    }
    // Replaces all texts, then announces the count. The texts come first because GetDispInfo
    // indexes them unchecked for any row the list asks for.
    void Fill(int rows)
    {
        m_texts.assign(static_cast<size_t>(rows) * kColumns, QString());
        for (int r = 0; r < rows; ++r) {
            // Row 61, column 2 gives "1:2.61". Column 1 holds a comma and quotes, characters that
            // CSV has to quote.
            for (int c = 0; c < kColumns; ++c)
                m_texts[static_cast<size_t>(r) * kColumns + c] =
                    c == 1 ? QStringLiteral("Competitor %1, \"Team\"").arg(r)
                           : QStringLiteral("%1:%2.%3").arg(r % 60).arg(c).arg(r % 1000);
        }
        SetItemCount(rows);
    }
    // The text is found through the column's parameter, not its place in the list: item 2 with
    // parameter 3 reads index 2 * 15 + 3 - 1 = 32.
    int GetDispInfo(LVITEMW* item) const override
    {
        item->pszText = m_texts[static_cast<size_t>(item->iItem) * kColumns + GetColumnParam(item->iSubItem) - 1];
        return 1;
    }
    int OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const override
    {
        draw->clrText = RGB(0, 0, 0);
        draw->clrTextBk = draw->dwItemSpec % 2 != 0 ? RGB(240, 244, 250) : RGB(255, 255, 255);
        return 0;
    }
    // Gives the baseline the same string without the list's callback. The column counts from 0,
    // and the reference holds until the next Fill.
    const QString& Text(int row, int column) const { return m_texts[static_cast<size_t>(row) * kColumns + column]; }

private:
    std::vector<QString> m_texts;
};

void PaintRound(CReport& report, CBenchList& list)
{
    // Both halves draw into this one image, so size and pixel format are equal for them.
    QImage target(list.viewport()->size(), QImage::Format_RGB32);
    int64_t start = NowNs();
    for (int i = 0; i < kPaints; ++i)
        list.viewport()->render(&target);
    const double ours = (NowNs() - start) / 1e6 / kPaints;
    // The extra row covers one cut off at the bottom: a height of 960 with rows of 25 gives 38 + 1
    // = 39. The result must stay within the filled rows, since Text does not check.
    const int rows = list.viewport()->height() / list.GetRowHeight() + 1;
    start = NowNs();
    for (int i = 0; i < kPaints; ++i) {
        QPainter painter(&target);
        painter.fillRect(target.rect(), Qt::white);
        for (int r = 0; r < rows; ++r) {
            // Cells are 100 pixels apart with 6 free on either side of the 88 for text, so column
            // 2 starts at x = 206.
            for (int c = 0; c < kColumns; ++c)
                painter.drawText(QRect(c * 100 + 6, r * list.GetRowHeight(), 88, list.GetRowHeight()),
                                 Qt::AlignLeft | Qt::AlignVCenter, list.Text(r, c));
        }
    }
    const double bare = (NowNs() - start) / 1e6 / kPaints;
    report.Add("repaint 2000 x 15 virtual list", "ms", EBetter::kLower, "drawText of the same cells", ours, bare);
}

void ExportRound(CReport& report, CBenchList& list, const std::string& folder)
{
    struct SWriter {
        const char* name;
        std::function<bool(const std::string&)> write;
    };
    const SWriter writers[] = {
        {"CSV export 5000 rows", [&](const std::string& path) { return list.WriteCsv(path); }},
        {"HTML export 5000 rows", [&](const std::string& path) { return list.ExportHtml("", path, "", "", ""); }},
    };
    for (const SWriter& writer : writers) {
        // Both writers use this path in turn, so each file must be read back before the next
        // export replaces it.
        const std::string path = folder + "/export";
        int64_t start = NowNs();
        // A failed export would otherwise be reported as a very fast one.
        if (!writer.write(path))
            std::abort();
        const double ours = (NowNs() - start) / 1e6;
        // Reading back happens after the export's time is taken and before the baseline's clock
        // starts, so it counts for neither. Binary mode keeps the byte count exact.
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        start = NowNs();
        {
            // The inner block closes the stream before the time is taken, so flushing and closing
            // count in the baseline.
            std::ofstream out(folder + "/plain", std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        const double bare = (NowNs() - start) / 1e6;
        report.Add(writer.name, "ms", EBetter::kLower, "one ofstream of the same bytes", ours, bare);
    }
}

}  // namespace
}  // namespace ravelo::test

// Painting is measured with 2,000 rows and exporting with 5,000, so the second Fill has to stay
// between the two loops. The list is declared last of the objects it is used with and is therefore
// destroyed before the theme, the environment and the Qt set-up.
int main(int argc, char** argv)
{
    ravelo::bench::SQtBench bench(argc, argv);
    const int rounds = bench.arguments.rounds;
    ravelo::test::TestEnvironment environment;
    ravelo::CUITheme theme;
    theme.Build();
    ravelo::test::CBenchList list;
    list.resize(1600, 1000);
    list.show();
    list.Fill(2000);
    ravelo::bench::CReport report("The report list");
    for (int r = 0; r < rounds; ++r)
        ravelo::test::PaintRound(report, list);
    list.Fill(5000);
    for (int r = 0; r < rounds; ++r)
        ravelo::test::ExportRound(report, list, environment.DataFolder());
    report.Print();
    return 0;
}
