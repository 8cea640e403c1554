// The table's columns page: filling it for a view of 120 columns in 12 groups, beside inserting the
// same rows under the same headings into a plain QTreeWidget; and Apply with 30 columns changed,
// beside handing the table the same column list through SetColumns.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QTreeWidget>

#include "Libraries/ResultMonitor/ListColumnsPage.h"
#include "Libraries/ResultMonitor/ListCtrlHiddenSB.h"
#include "Libraries/ResultMonitor/ResultListCtrl.h"
#include "Libraries/ResultMonitor/ResultTheme.h"
#include "bench/BenchSupport.h"
#include "bench/QtBench.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/views/TTColumn.h"
#include "framework/views/TTView.h"
#include "tests/resultmonitor/ViewClient.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {
namespace {

using bench::CReport;
using bench::EBetter;

constexpr int kGroups = 12;
constexpr int kColumnsPerGroup = 10;
constexpr int kFills = 50;
constexpr int kApplies = 200;
// Used as 2 * kChanged, the first 60 view columns, of which the even or the odd half is shown at a
// time.
constexpr int kChanged = 30;

// The layout, the table element and the column lists all take their keys from here, so a lookup by
// key finds its column.
std::string Key(int column) { return "lgHeader_Bench" + std::to_string(column); }

// Writes the layout as bytes and lets the view read them back, so the view is filled through its
// own reading path. Groups go ahead of the columns, each list after its count. Column 37 falls
// into group 37 / 10 = 3.
void ApplyLayout(CTTView& view)
{
    CTTBuffer buffer(64 * 1024);
    buffer.Write(static_cast<uint32_t>(kGroups));
    for (int g = 0; g < kGroups; ++g) {
        CTTColumnGroup group(static_cast<uint8_t>(g), "lgGroup_Bench" + std::to_string(g));
        group.Serialize(buffer, false);
    }
    buffer.Write(static_cast<uint32_t>(kGroups * kColumnsPerGroup));
    for (int c = 0; c < kGroups * kColumnsPerGroup; ++c) {
        CTTColumn column(static_cast<uint32_t>(c), static_cast<uint8_t>(c / kColumnsPerGroup), kCellString, Key(c),
                         "Column " + std::to_string(c), 60, 0, 0);
        column.Serialize(buffer, false);
    }
    SBytes message(WrittenBytes(buffer));
    view.SerializeLayout(message.buffer, true);
}

// Every other of the first 60 view columns: 30 columns.
std::string TableElement()
{
    std::string text = "<table view=\"lgView_RaceResults\" sort_column=\"\" width=\"900\" height=\"400\">";
    for (int c = 0; c < 2 * kChanged; c += 2)
        text += "<column column=\"" + Key(c) + "\" width=\"60\"/>";
    return text + "</table>";
}

void Round(CReport& report, ViewClient& client)
{
    CResultTheme theme;
    // Declared ahead of the widgets that have it as parent, so they are destroyed first and leave
    // its list of children. In the other order the window would delete objects that live on the
    // stack.
    QWidget window;
    CResultListCtrl table(&window, &theme, client.Comm());
    CXmlDocument source;
    source.SetDocumentUtf8(TableElement());
    source.FindElement(u"table");
    table.Serialize(source, true);
    // The element is read and the run set before GetOpenView, whose result is used at once to take
    // the layout.
    table.SetRunId(0x40000001);
    ApplyLayout(*table.GetOpenView());
    // A reference into the table's own view, read by both baselines, so the table has to keep this
    // view open until the end of the round.
    const CTTView& view = *table.GetOpenView();

    CListColumnsPage page(&window);
    // The page gets its table, with the layout already in the view, before Create and the first
    // Refresh.
    page.SetControl(&table);
    page.Create();
    int64_t start = bench::NowNs();
    for (int i = 0; i < kFills; ++i)
        page.Refresh();
    const double fill = static_cast<double>(bench::NowNs() - start) / 1e3 / kFills;

    QTreeWidget plain(&window);
    plain.setColumnCount(2);
    start = bench::NowNs();
    for (int i = 0; i < kFills; ++i) {
        plain.clear();
        QTreeWidgetItem* group = nullptr;
        // No group has the number -1, so the first column makes a heading and group is set before
        // its first use. A new heading starts wherever the group number changes, such as at column
        // 10; this gives 12 headings because the layout lists the columns group by group.
        int previous = -1;
        for (int c = 0; c < view.GetColumnCount(); ++c) {
            const CTTColumn* column = view.GetColumn(c);
            if (column->GetGroup() != previous) {
                group = new QTreeWidgetItem(
                    &plain, {QString::fromStdString(view.GetColumnGroup(column->GetGroup())->GetCaption())});
                previous = column->GetGroup();
            }
            auto* item = new QTreeWidgetItem(
                group, {QString::fromStdString(column->GetCaption()), QString::fromStdString(column->GetKey())});
            // Checks the same 30 columns that TableElement gives the table.
            item->setCheckState(0, c % 2 == 0 && c < 2 * kChanged ? Qt::Checked : Qt::Unchecked);
        }
    }
    const double bare = static_cast<double>(bench::NowNs() - start) / 1e3 / kFills;
    report.Add("columns page fill, 120 columns in 12 groups", "us", EBetter::kLower, "the rows into a QTreeWidget",
               fill, bare);

    // Apply after the 30 checked columns moved to the odd view columns: 30 go, 30 come.
    auto* list = page.findChild<CListCtrlHiddenSB*>(QString::number(CListColumnsPage::kList));
    // Holds back the list's signals to the end of the round, so that the many SetCheck calls do
    // not set off whatever is connected to them.
    const QSignalBlocker quiet(list);
    // Takes the row number as the number of the view column, so the page has to list the columns
    // in the view's order.
    for (int i = 0; i < list->GetItemCount(); ++i)
        list->SetCheck(i, i % 2 == 1 && i < 2 * kChanged);
    std::vector<std::string> odd, even;
    for (int c = 0; c < 2 * kChanged; ++c)
        (c % 2 == 1 ? odd : even).push_back(Key(c));
    double apply = 0;
    for (int i = 0; i < kApplies; ++i) {
        // Back to the even columns outside the timing, so that every Apply changes 30.
        std::vector<std::unique_ptr<CResultColumn>> reset;
        // At i = 0 the table is set to the even columns and the odd rows are checked; at i = 1 it
        // is the other way round. The checked rows and the table's columns thus never overlap when
        // Apply runs.
        for (const std::string& key : (i % 2 == 0 ? even : odd)) {
            reset.push_back(std::make_unique<CResultColumn>());
            reset.back()->m_column = key;
        }
        table.SetColumns(std::move(reset));
        for (int r = 0; r < list->GetItemCount(); ++r)
            list->SetCheck(r, (r % 2 == (i % 2 == 0 ? 1 : 0)) && r < 2 * kChanged);
        // The clock covers Apply alone; the 200 pieces are added up and divided after the loop.
        start = bench::NowNs();
        page.Apply();
        apply += static_cast<double>(bench::NowNs() - start) / 1e3;
    }
    apply /= kApplies;
    start = bench::NowNs();
    // Building the list is part of this time. The last Apply, at i = 199, had the even rows
    // checked, so starting with the odd columns means that the first SetColumns brings 30 new
    // columns too.
    for (int i = 0; i < kApplies; ++i) {
        std::vector<std::unique_ptr<CResultColumn>> columns;
        for (const std::string& key : (i % 2 == 0 ? odd : even)) {
            // The result is used without a check, which holds because the keys come from columns 0
            // to 59 of the layout.
            const CTTColumn* found = view.FindColumn(key);
            auto column = std::make_unique<CResultColumn>();
            column->m_column = key;
            column->m_caption = found->GetCaption();
            column->m_nWidth = static_cast<int32_t>(found->GetWidth());
            columns.push_back(std::move(column));
        }
        table.SetColumns(std::move(columns));
    }
    const double setColumns = static_cast<double>(bench::NowNs() - start) / 1e3 / kApplies;
    report.Add("columns page Apply, 30 columns changed", "us", EBetter::kLower, "SetColumns with the same list", apply,
               setColumns);
}

}  // namespace
}  // namespace ravelo::test

// The client is shared by all rounds, while the table, the page and the plain tree are made anew
// in each.
int main(int argc, char** argv)
{
    ravelo::bench::SQtBench bench(argc, argv);
    ravelo::test::ViewClient client;
    ravelo::bench::CReport report("The table's columns page");
    for (int r = 0; r < bench.arguments.rounds; ++r)
        ravelo::test::Round(report, client);
    report.Print();
    return 0;
}
