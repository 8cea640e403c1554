// The registration page choosing an event of 50 groups (two runs each, two more of the event
// itself): from the choice until the event tree is built and the first group's competitor list
// shows its 20 rows, painted  -  beside a plain tree of the same groups and runs and a plain table
// of the same rows, built and painted. Two such events take turns, so every choice is a change.
//
//   RegistrationPageBench [--rounds N]

#include <QApplication>
#include <QHBoxLayout>
#include <QTableWidget>
#include <QTreeWidget>

#include <cstdio>
#include <string>
#include <vector>

#include "Libraries/RegistrationPage/EventRunCompetitorListCtrl.h"
#include "Libraries/RegistrationPage/EventTreeCtrl.h"
#include "Libraries/RegistrationPage/EventView.h"
#include "Libraries/RegistrationPage/RegistrationFrameWnd.h"
#include "Libraries/RegistrationPage/RegistrationPage.h"
#include "Libraries/RegistrationPage/RegistrationView.h"
#include "bench/BenchSupport.h"
#include "bench/ConsoleDataFeed.h"
#include "bench/QtBench.h"
#include "console/controls/UITheme.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/Languages.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "tests/support/BoundModule.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/KernelTestHost.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {
namespace {

using bench::CReport;
using bench::Deliver;
using bench::EBetter;
using bench::NowNs;
using bench::WriteCompetitors;

// Two events of 50 groups each; events 0 and 51 are the roots.
constexpr int kFamily = 51;
// 102 events: root 0 with the groups 1 to 50, then root 51 with the groups 52 to 101.
constexpr int kEvents = 2 * kFamily;
constexpr int kRunsPerEvent = 2;
constexpr int kCompetitors = 20;

// Adds nothing to the observer; an instance attached to a group keeps a subscription to its
// competitors for as long as main() holds it.
struct SHolder : CCompetitorsObserver {};

const CViewWriter& CompetitorWriter()
{
    static const CViewWriter writer({{"lgHeader_No", kCellString},
                                     {"lgHeader_First_Name", kCellString},
                                     {"lgHeader_Last_Name", kCellString},
                                     {"lgHeader_Class", kCellString},
                                     {"lgHeader_Car_Transponders", kCellString}});
    return writer;
}

// The texts follow the column order of CompetitorWriter(). The keys start at 0 while the shown
// numbers start at 1: the first row is key 0 with 1, Driver, 1, an empty class and 10000.
std::vector<SRowDef> CompetitorRows()
{
    std::vector<SRowDef> rows;
    for (uint32_t k = 0; k < kCompetitors; ++k) {
        const std::string number = std::to_string(k + 1);
        rows.push_back({k, 0, {number, "Driver", number, "", std::to_string(10000 + k)}});
    }
    return rows;
}

// Returns the first event, in comm's own order, whose parent is the given one, or kNoItem if there
// is none. The walk uses the position that comm keeps between GetFirstEvent() and GetNextEvent(),
// so it should not be nested in another walk over the events.
uint32_t FirstGroup(CRMComm& comm, uint32_t event)
{
    for (CBaseEvent* e = comm.GetFirstEvent(); e != nullptr; e = comm.GetNextEvent())
        if (e->m_parentId == event)
            return e->m_id;
    return CRegistrationPage::kNoItem;
}

// The page's path: the choice, the tree, the first group's views opened and their rows arrived.
int64_t ChoosePage(CRegistrationPage& page, CRMComm& comm, CBaseEvent& event, const std::vector<SRowDef>& rows)
{
    const int64_t start = NowNs();
    // Choosing the event has to open the first group's competitor view before it returns, as the
    // view is fetched right after it.
    page.SelectEvent(&event);
    CRegistrationView* view = page.GetFrame()->GetRegistrationView();
    CTTView* competitors = view->GetCompetitorList()->GetOpenView();
    if (competitors == nullptr) {
        std::fprintf(stderr, "no competitor view opened\n");
        std::abort();
    }
    // The benchmark plays the server here: it applies the layout and then the rows to the view
    // that the page has just opened. This is part of the measured time.
    CompetitorWriter().ApplyLayout(*competitors);
    CompetitorWriter().ApplyWhole(*competitors, {}, rows);
    // Lets queued work such as layout requests run before the painting, so that the picture shows
    // the finished page.
    QApplication::processEvents();
    // Renders the page into a pixmap, which forces a full paint even though its container is not
    // shown on a screen.
    page.grab();
    // The clock stops before the checks below, so that looking up the first group again costs the
    // page nothing.
    const int64_t spent = NowNs() - start;
    const QTreeWidget* tree = page.GetFrame()->GetEventView()->GetTree();
    // Three things must hold for the time to count: the first group is selected, its list has 20
    // rows, and the tree has at least 51 - 1 = 50 top-level items, one for each group. Otherwise
    // the benchmark ends.
    if (page.GetSelectedItem() != FirstGroup(comm, event.m_id) ||
        view->GetCompetitorList()->GetItemCount() != kCompetitors || tree->topLevelItemCount() < kFamily - 1) {
        std::fprintf(stderr, "the page did not show the event's first group: item %x, %d rows, %d tree items\n",
                     page.GetSelectedItem(), view->GetCompetitorList()->GetItemCount(), tree->topLevelItemCount());
        std::abort();
    }
    return spent;
}

// The same shown by plain widgets: a tree of the groups with their runs, a table of the rows.
int64_t ChoosePlain(QTreeWidget& tree, QTableWidget& table, QWidget& face, CRMComm& comm, const CBaseEvent& event,
                    const std::vector<SRowDef>& rows)
{
    const int64_t start = NowNs();
    // Deletes the items of the previous choice. It lies inside the measured time, since the page
    // too has to replace what it showed before.
    tree.clear();
    auto* root = new QTreeWidgetItem(&tree, {QString::fromStdString(event.GetName())});
    // The groups are gathered with their items first, so that each run can then be hung under its
    // group. A run whose event is not among the groups gets no item.
    std::vector<std::pair<uint32_t, QTreeWidgetItem*>> groups;
    for (CBaseEvent* e = comm.GetFirstEvent(); e != nullptr; e = comm.GetNextEvent())
        if (e->m_parentId == event.m_id)
            groups.emplace_back(e->m_id, new QTreeWidgetItem(root, {QString::fromStdString(e->GetName())}));
    for (CBaseRun* r = comm.GetFirstRun(); r != nullptr; r = comm.GetNextRun())
        for (const auto& [id, item] : groups)
            if (r->m_eventId == id)
                new QTreeWidgetItem(item, {QString::fromStdString(r->GetName())});
    // Opens every group, so the run items take part in the layout and those in sight are painted.
    tree.expandAll();
    table.clearContents();
    table.setRowCount(static_cast<int>(rows.size()));
    // The column count comes from the first row, so rows must not be empty.
    table.setColumnCount(static_cast<int>(rows.front().texts.size()));
    for (size_t row = 0; row < rows.size(); ++row)
        for (size_t column = 0; column < rows[row].texts.size(); ++column)
            table.setItem(static_cast<int>(row), static_cast<int>(column),
                          new QTableWidgetItem(QString::fromStdString(rows[row].texts[column])));
    QApplication::processEvents();
    face.grab();
    return NowNs() - start;
}

void ChooseRound(CReport& report, CRegistrationPage& page, CRMComm& comm, QTreeWidget& tree, QTableWidget& table,
                 QWidget& face)
{
    constexpr int kRepeats = 10;
    const std::vector<SRowDef> rows = CompetitorRows();
    // The roots are the event numbers 0 and 51 with the event bit set, matching the families that
    // main() loads.
    CBaseEvent* events[] = {comm.GetEvent(CBaseEvent::kEventIdBit | 0),
                            comm.GetEvent(CBaseEvent::kEventIdBit | kFamily)};
    int64_t spent = 0;
    int64_t plain = 0;
    for (int i = 0; i < kRepeats; ++i) {
        // The turns go 0, 51, 0, 51. Ten repeats end on event 51, so the next round's first
        // choice, event 0, is a change as well.
        CBaseEvent& event = *events[i % 2];
        // The page and the plain widgets show the same event in the same repeat, so slow moments
        // of the machine tend to fall on both.
        spent += ChoosePage(page, comm, event, rows);
        plain += ChoosePlain(tree, table, face, comm, event, rows);
    }
    report.Add("choosing an event of 50 groups, until its tree and first group's list show", "ms", EBetter::kLower,
               "a plain tree of its groups and runs and a table of the rows, built and painted", spent / 1e6 / kRepeats,
               plain / 1e6 / kRepeats);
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
    ravelo::CLanguages languages;
    languages.Init("/nonexistent/");
    ravelo::test::LanguagesGuard guard{&languages};
    ravelo::test::OwnerModule module;
    ravelo::test::SentMessages sent;
    sent.Bind(module, 0x38, 77, ravelo::test::kTestComputer);
    ravelo::CRMComm comm(&module, 1);
    // 102 events with 2 runs each make 204 runs, in families of 51 events.
    ravelo::bench::LoadFullSet(comm, ravelo::test::kEvents * ravelo::test::kRunsPerEvent, ravelo::test::kEvents,
                               ravelo::test::kFamily);
    // The first groups' competitors held, as the page's views hold them.
    std::vector<std::unique_ptr<ravelo::test::SHolder>> holders;
    // Both families are prepared, because the rounds switch between the two roots and the first
    // group of each is shown in turn.
    for (uint32_t root : {0u, static_cast<uint32_t>(ravelo::test::kFamily)}) {
        const uint32_t group = ravelo::test::FirstGroup(comm, ravelo::CBaseEvent::kEventIdBit | root);
        holders.push_back(std::make_unique<ravelo::test::SHolder>());
        holders.back()->AttachSubject(comm.GetEvent(group));
        // The answer to the subscription: the group's id, then its 20 competitors. It is delivered
        // once the holder is attached.
        ravelo::bench::Deliver(comm, ravelo::EVENT_SUBSCRIBE, [group](ravelo::CMessage& m) {
            m.Write(group);
            ravelo::bench::WriteCompetitors(m, ravelo::test::kCompetitors, "REG", 10000);
        });
    }
    // Done before the page is constructed and created below.
    ravelo::RegisterRegistrationPage();
    // Declared before the page, so the page that is created in it is destroyed first, while the
    // container still exists.
    QWidget container;
    container.resize(1000, 700);
    ravelo::SPageServices services;
    services.rmComm = &comm;
    ravelo::CRegistrationPage page(services);
    page.CreatePage(&container);
    page.setGeometry(0, 0, 1000, 700);
    QWidget face;
    // The same 1000 x 700 as the page, so both sides paint an area of equal size.
    face.resize(1000, 700);
    // The tree, the table and the layout belong to face, which deletes them.
    auto* tree = new QTreeWidget(&face);
    auto* table = new QTableWidget(&face);
    auto* layout = new QHBoxLayout(&face);
    layout->addWidget(tree);
    layout->addWidget(table, 1);
    ravelo::bench::CReport report("The registration page");
    // The page and the plain widgets live through all rounds, so building them is in no figure;
    // only the change of event is.
    for (int r = 0; r < rounds; ++r)
        ravelo::test::ChooseRound(report, page, comm, *tree, *table, face);
    report.Print();
    return 0;
}
