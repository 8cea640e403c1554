// The sequence designer: the screen list's one-second refresh with ten screens, beside drawing the
// ten thumbnails scaled with plain QPainter; and the properties dialog opened and cancelled on a
// table of 40 columns, beside one save and load of that table through its XML element.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "Libraries/ResultMonitor/PositionPage.h"
#include "Libraries/ResultMonitor/ResultListCtrl.h"
#include "Libraries/ResultMonitor/ResultMonitorCatalog.h"
#include "Libraries/ResultMonitor/ResultPropertiesDialog.h"
#include "Libraries/ResultMonitor/ResultSequence.h"
#include "Libraries/ResultMonitor/SequenceEditorDialog.h"
#include "bench/BenchSupport.h"
#include "bench/QtBench.h"
#include "framework/kernel/XmlDocument.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

using bench::CReport;
using bench::EBetter;

constexpr int kScreens = 10;
constexpr int kRefreshes = 50;
constexpr int kDialogs = 50;

// Sets up a bound list outside the clock, then times kRefreshes repaints against the same number
// of hand-drawn passes over copies of the same thumbnails, and adds both averages to the report.
void RefreshRound(CReport& report, CResultMonitorCatalog& catalog)
{
    QWidget editor;
    CResultSequence* sequence = CResultSequence::Create(&catalog, nullptr, &editor, false);
    sequence->SetSize(1920, 1080);
    auto* list = new CPaneListBox(&editor);
    list->Bind(sequence);
    for (int i = 0; i < kScreens; ++i) {
        CResultPane* pane = sequence->AddPane();
        pane->AddControl(4);
        pane->UpdateThumbnail();
    }
    // Ten cells of 200 pixels make 2000, the same 300 by 2000 area the QPainter baseline fills.
    list->setGeometry(0, 0, 300, 200 * kScreens);
    editor.resize(300, 200 * kScreens);
    editor.show();
    // Handles the events pending from show before the clock starts, so the first layout and paint
    // don't count as refreshes.
    QApplication::processEvents();
    int64_t start = bench::NowNs();
    // repaint paints at once; update would merge the 50 calls into one later paint event and leave
    // the loop almost nothing to time.
    for (int i = 0; i < kRefreshes; ++i)
        list->viewport()->repaint();
    // Nanoseconds to milliseconds per refresh: 100,000,000 ns over 50 refreshes gives 2 ms.
    const double refresh = static_cast<double>(bench::NowNs() - start) / 1e6 / kRefreshes;

    std::vector<QImage> thumbnails;
    for (const auto& pane : sequence->GetPanes())
        thumbnails.push_back(pane->GetThumbnail());
    start = bench::NowNs();
    for (int i = 0; i < kRefreshes; ++i) {
        QImage image(300, 200 * kScreens, QImage::Format_RGB32);
        // Declared after the image, so it is destroyed first in each pass; a QPainter must end
        // before its device goes away.
        QPainter painter(&image);
        for (int s = 0; s < kScreens; ++s) {
            const QRect item(0, 200 * s, 300, 200);
            painter.fillRect(item, Qt::white);
            painter.setPen(Qt::black);
            // For the first cell the one-pixel frame lies on columns 4 and 295 and rows 4 and 195,
            // so the 290 by 190 thumbnail drawn next fits just inside it.
            painter.drawRect(item.adjusted(4, 4, -5, -5));
            painter.drawImage(item.adjusted(5, 5, -5, -5), thumbnails[static_cast<size_t>(s)]);
        }
    }
    const double bare = static_cast<double>(bench::NowNs() - start) / 1e6 / kRefreshes;
    report.Add("screen list refresh, ten screens", "ms", EBetter::kLower, "ten thumbnails with QPainter", refresh,
               bare);
    // The list belongs to editor and lives until the function returns, so it is unbound before the
    // sequence it shows is deleted.
    list->Bind(nullptr);
    delete sequence;
}

std::string FortyColumns()
{
    static const char* keys[] = {"lgHeader_Pos", "lgHeader_No", "lgHeader_Name", "lgHeader_Laps", "lgHeader_Diff"};
    std::string text = "<table xpos=\"0\" ypos=\"0\" width=\"1900\" height=\"1000\" font=\"\" bg_color=\"board\">";
    // The five keys repeat over the 40 columns: column 7 takes lgHeader_Name (7 % 5 = 2) and a
    // width of 47.
    for (int c = 0; c < 40; ++c)
        text += "<column column=\"" + std::string(keys[c % 5]) + "\" width=\"" + std::to_string(40 + c) +
                "\" alignment=\"right;vcenter\" name=\"Column " + std::to_string(c) + "\"/>";
    return text + "</table>";
}

// Loads the table once from XML, untimed, and uses that one table for both the dialog loop and the
// save and load loop.
void DialogRound(CReport& report)
{
    CResultTheme theme;
    CResultListCtrl table(nullptr, &theme, nullptr);
    table.SetPaneSize(1920, 1080);
    CXmlDocument source;
    source.SetDocumentUtf8(FortyColumns());
    source.FindElement(u"table");
    table.Serialize(source, true);
    QWidget screen;
    int64_t start = bench::NowNs();
    for (int i = 0; i < kDialogs; ++i) {
        // Declared before the dialog, so the page outlives the dialog it is added to; building and
        // destroying both is part of the time.
        CPositionPage position;
        CResultPropertiesDialog dialog(&screen);
        dialog.SetControl(&table);
        dialog.AddPage(&position);
        dialog.Create();
        dialog.show();
        // Called directly with no event loop, so no pass waits for a user.
        dialog.OnCancel();
    }
    // Microseconds here, not milliseconds: 25,000,000 ns over 50 dialogs gives 500 us.
    const double dialog = static_cast<double>(bench::NowNs() - start) / 1e3 / kDialogs;
    start = bench::NowNs();
    for (int i = 0; i < kDialogs; ++i) {
        // A new document each pass keeps earlier saves from piling up in it.
        CXmlDocument copy;
        table.Serialize(copy, false);
        table.Serialize(copy, true);
    }
    const double serialize = static_cast<double>(bench::NowNs() - start) / 1e3 / kDialogs;
    report.Add("properties open and Cancel, 40 columns", "us", EBetter::kLower, "one Serialize save and load", dialog,
               serialize);
}

}  // namespace
}  // namespace ravelo::test

int main(int argc, char** argv)
{
    ravelo::bench::SQtBench bench(argc, argv);
    const int rounds = bench.arguments.rounds;
    ravelo::test::TempFolder folder("designer_bench");
    ravelo::CResultMonitorCatalog catalog(folder.Path(), folder.Path(),
                                          [] { return std::vector<ravelo::SDisplayDevice>{}; });
    ravelo::bench::CReport report("The sequence designer");
    // Each round adds the same two figures to one report, which is printed once after the last
    // round.
    for (int r = 0; r < rounds; ++r) {
        ravelo::test::RefreshRound(report, catalog);
        ravelo::test::DialogRound(report);
    }
    report.Print();
    return 0;
}
