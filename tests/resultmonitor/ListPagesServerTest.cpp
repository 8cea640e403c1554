// The table's view and columns pages on the views of a real RaveloServer: a console module of
// this process (on the test thread, as the console's window thread runs it) sets a race up
// through module 5 and holds a table of the race. The columns page lists the results view's
// columns in the server's groups and changes the table at once; the view page opens the views
// it offers, takes the first column for a sort column the view lacks, and has the columns page
// list the columns of the view chosen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/ResultMonitor/ColumnStyleDialog.h"
#include "Libraries/ResultMonitor/ListColumnsPage.h"
#include "Libraries/ResultMonitor/ListCtrlHiddenSB.h"
#include "Libraries/ResultMonitor/ListViewPage.h"
#include "Libraries/ResultMonitor/ResultDesigner.h"
#include "Libraries/ResultMonitor/ResultListCtrl.h"
#include "Libraries/ResultMonitor/ResultPropertiesDialog.h"
#include "Libraries/ResultMonitor/ResultTheme.h"
#include "console/controls/UTF8Controls.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/views/TTColumn.h"
#include "framework/views/TTView.h"
#include "tests/resultmonitor/MonitorServer.h"
#include "tests/resultmonitor/MonitorTestSupport.h"
#include "tests/resultmonitor/PropertiesAnswer.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/KernelTestHost.h"
#include "tests/views/ClientConsole.h"
#include "tests/views/RaceSetupModule.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

constexpr uint16_t kConsoleModule = 0x38;

// Two columns of one key, an internal column, a column no view has and a sort column none has.
const char* const kTable =
    "<table xpos=\"0\" ypos=\"0\" width=\"420\" height=\"150\" view=\"lgView_RaceResults\" "
    "sort_column=\"lgHeader_Gone\" startrow=\"0\">"
    "<column column=\"lgHeader_No\" width=\"77\" name=\"Car\"/>"
    "<column column=\"lgHeader_Pos\" width=\"50\"/>"
    "<column column=\"lgHeader_RMFlags\" width=\"20\"/>"
    "<column column=\"lgHeader_Gone\" width=\"60\"/>"
    "<column column=\"lgHeader_No\" width=\"33\"/>"
    "</table>";

// The race set-up of RaceSetupModule and "table": the table made for the race, noted "table".
class PagesConsole : public RaceSetupModule {
public:
    static PagesConsole*& Current()
    {
        static PagesConsole* console = nullptr;
        return console;
    }
    PagesConsole() { Current() = this; }
    ~PagesConsole() override
    {
        table.reset();
        Current() = nullptr;
    }

    CResultTheme theme;
    QWidget window;
    std::unique_ptr<CResultListCtrl> table;

private:
    void Run(const std::string& line) override
    {
        if (RunSetupCommand(line) || (line == "timelines" && AddSimulatorTimelines()) ||
            (line == "competitors" && AddNumberedCompetitors(3)))
            return;
        if (line == "table" && Race() != nullptr) {
            table = std::make_unique<CResultListCtrl>(&window, &theme, m_comm.get());
            table->SetPaneSize(800, 600);
            table->SetRunId(static_cast<int32_t>(Race()->m_id));
            CXmlDocument document;
            document.SetDocumentUtf8(kTable);
            document.FindElement(u"table");
            table->Serialize(document, true);
            Note("table");
            return;
        }
        Note("done " + line);
    }
};

CBaseModule* MakeConsole() { return new PagesConsole(); }

std::vector<std::string> Keys(const CResultListCtrl& table)
{
    std::vector<std::string> keys;
    for (const auto& column : table.GetColumns())
        keys.push_back(column->m_column);
    return keys;
}

std::vector<std::string> ListedKeys(const CListCtrlHiddenSB& list)
{
    std::vector<std::string> keys;
    for (int i = 0; i < list.GetItemCount(); ++i)
        keys.push_back(list.GetItemText(i, CListColumnsPage::kKeyColumn).toStdString());
    return keys;
}

int ListedIndex(const CListCtrlHiddenSB& list, const std::string& key)
{
    const std::vector<std::string> keys = ListedKeys(list);
    const auto found = std::find(keys.begin(), keys.end(), key);
    return found != keys.end() ? static_cast<int>(found - keys.begin()) : -1;
}

// The view's keys in order without the internal ones the table does not use; and the headings
// of its runs of groups, as the client reads their captions.
std::vector<std::string> OfferedKeys(const CTTView& view, const std::vector<std::string>& used)
{
    std::vector<std::string> keys;
    for (int i = 0; i < view.GetColumnCount(); ++i) {
        const std::string& key = view.GetColumn(i)->GetKey();
        const bool hidden = std::find(CListColumnsPage::kHiddenKeys.begin(), CListColumnsPage::kHiddenKeys.end(),
                                      key) != CListColumnsPage::kHiddenKeys.end();
        if (!hidden || std::find(used.begin(), used.end(), key) != used.end())
            keys.push_back(key);
    }
    return keys;
}

class ListPagesServerTest : public ::testing::Test {
protected:
    ListPagesServerTest()
    {
        m_languages.Init("/nonexistent/");
        InstallPropertiesDialog(ResultDesigner());
    }
    ~ListPagesServerTest() override { ResultDesigner() = CResultDesigner(); }

    bool Start()
    {
        if (!m_rig.Start())
            return false;
        if (!SetUpRace(m_console, m_rig.environment.kernelPort))
            return false;
        m_console.Command("table");
        return Run([] { return PagesConsole::Current() != nullptr && PagesConsole::Current()->table != nullptr; }) &&
               Run([] {
                   const CTTView* view = PagesConsole::Current()->table->GetOpenView();
                   return view != nullptr && view->GetColumnCount() > 0;
               });
    }
    bool Run(const std::function<bool()>& done) { return m_console.kernel.Host().RunUntil(done, 30s); }
    CResultListCtrl& Table() { return *PagesConsole::Current()->table; }

    struct SApp {
        SApp() { MonitorTestApp(); }
    } m_app;  // before the console's widgets and the languages, which read the tables
    CLanguages m_languages;
    LanguagesGuard m_guard{&m_languages};
    CMonitorServer m_rig;
    // Thread flag 1: the module runs on this thread while the host waits.
    SClientConsole m_console{kConsoleModule, &MakeConsole, 1};
};

}  // namespace

TEST_F(ListPagesServerTest, TheColumnsPageListsTheResultsViewInItsGroupsAndChangesTheTableAtOnce)
{
    ASSERT_TRUE(Start()) << m_rig.server->Err();
    CResultListCtrl& table = Table();
    const CTTView& view = *table.GetOpenView();
    ASSERT_GT(view.GetColumnGroupCount(), 1) << "the server groups the results view's columns";
    ASSERT_NE(view.FindColumn("lgHeader_NumberBehind"), nullptr);
    ASSERT_NE(view.FindColumn("lgHeader_RMFlags"), nullptr);
    int styles = 0;
    Properties<CListColumnsPage>(table, false, [&](CListColumnsPage* page) {
        auto* list = Item<CListCtrlHiddenSB>(page, CListColumnsPage::kList);
        EXPECT_EQ(ListedKeys(*list), OfferedKeys(view, Keys(table)));
        EXPECT_EQ(ListedIndex(*list, "lgHeader_NumberBehind"), -1) << "an internal column the table does not use";
        EXPECT_GE(ListedIndex(*list, "lgHeader_RMFlags"), 0) << "an internal column the table uses";
        // Each listed row under the heading of its view column's group.
        for (int i = 0; i < list->GetItemCount(); ++i) {
            const CTTColumn* column = view.FindColumn(list->GetItemText(i, CListColumnsPage::kKeyColumn).toStdString());
            const CTTColumnGroup* group = view.GetColumnGroup(column->GetGroup());
            const std::string heading = group != nullptr && !group->GetCaption().empty() ? group->GetCaption()
                                        : g_pLanguages != nullptr ? g_pLanguages->Translate("lgHeader_General")
                                                                  : std::string("lgHeader_General");
            EXPECT_EQ(list->GetGroupHeader(list->GetItemGroup(i)).toStdString(), heading) << column->GetKey();
        }
        EXPECT_TRUE(Item<QLabel>(page, CListColumnsPage::kLink)->isVisibleTo(page));
        SaveScreenshot(*page->window(), "ListPagesServer_columns");

        // Unchecking the internal column applies at once: the column not in the view and the
        // earlier of the two "No" columns go with it; the next fill leaves it out.
        list->SetCheck(ListedIndex(*list, "lgHeader_RMFlags"), false);
        EXPECT_EQ(Keys(table), (std::vector<std::string>{"lgHeader_Pos", "lgHeader_No"}));
        EXPECT_EQ(table.GetColumns()[1]->m_nWidth, 33) << "the later of the two";
        page->Refresh();
        EXPECT_EQ(ListedIndex(*list, "lgHeader_RMFlags"), -1);
        const int laps = ListedIndex(*list, "lgHeader_Laps");
        EXPECT_GE(laps, 0);
        list->SetCheck(laps, true);
        EXPECT_EQ(Keys(table), (std::vector<std::string>{"lgHeader_Pos", "lgHeader_No", "lgHeader_Laps"}));
        EXPECT_EQ(table.GetColumns()[2]->m_nWidth, static_cast<int32_t>(view.FindColumn("lgHeader_Laps")->GetWidth()));

        // A click on the row of a checked column opens that column's style.
        WhenOpen<CColumnStyleDialog>([&](CColumnStyleDialog* open) {
            ++styles;
            SaveScreenshot(*open, "ListPagesServer_column_style");
            open->OnCancel();
        });
        QTreeWidgetItem* pos = list->GetItem(ListedIndex(*list, "lgHeader_Pos"));
        list->scrollToItem(pos);
        const QPoint point = list->visualItemRect(pos).center() + QPoint(40, 0);
        QTest::mouseMove(list->viewport(), point);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, point);
        EXPECT_EQ(styles, 1);
        return true;
    });
    EXPECT_EQ(Keys(table), (std::vector<std::string>{"lgHeader_Pos", "lgHeader_No", "lgHeader_Laps"}));
}

TEST_F(ListPagesServerTest, TheViewPageOpensTheChosenViewAndTheColumnsPageFollowsIt)
{
    ASSERT_TRUE(Start()) << m_rig.server->Err();
    CResultListCtrl& table = Table();
    Properties<CListViewPage>(table, true, [&](CListViewPage* page) {
        auto* views = Item<CUTF8ComboBox>(page, CListViewPage::kView);
        auto* sort = Item<CUTF8ComboBox>(page, CListViewPage::kSortColumn);
        EXPECT_EQ(Item<QLineEdit>(page, CListViewPage::kStartRow)->text(), "1") << "start row 0 shown as 1";
        EXPECT_TRUE(Run([&] { return sort->count() > 0; })) << "the sort list fills when the columns arrive";
        const CTTView* opened = page->GetOpenedView();
        EXPECT_NE(opened, nullptr);
        if (opened == nullptr)
            return false;
        EXPECT_EQ(table.m_sortColumn, opened->GetColumn(0)->GetKey()) << "the first column, at once";

        // Another view: the table reopens it, the page's sort list follows its columns.
        const int qualifying = 3;
        EXPECT_EQ(CResultListCtrl::GetAvailableViewName(qualifying), "lgView_QualifyResults");
        views->setCurrentIndex(qualifying);
        Q_EMIT views->activated(qualifying);
        EXPECT_EQ(table.m_view, "lgView_QualifyResults");
        EXPECT_TRUE(Run([&] {
            const CTTView* mine = page->GetOpenedView();
            const CTTView* shown = table.GetOpenView();
            return mine != nullptr && mine->GetName() == "lgView_QualifyResults" && mine->GetColumnCount() > 0 &&
                   sort->count() == mine->GetColumnCount() && shown != nullptr &&
                   shown->GetName() == "lgView_QualifyResults" && shown->GetColumnCount() > 0;
        }));
        Item<QLineEdit>(page, CListViewPage::kStartRow)->setText("5");
        SaveScreenshot(*page->window(), "ListPagesServer_view");
        auto* columns = ShowTab<CListColumnsPage>(page);
        EXPECT_NE(columns, nullptr);
        if (columns == nullptr)
            return false;
        auto* list = Item<CListCtrlHiddenSB>(columns, CListColumnsPage::kList);
        EXPECT_EQ(ListedKeys(*list), OfferedKeys(*table.GetOpenView(), Keys(table)));
        SaveScreenshot(*page->window(), "ListPagesServer_columns_of_the_new_view");
        return true;
    });
    EXPECT_EQ(table.m_view, "lgView_QualifyResults");
    EXPECT_EQ(table.m_nStartRow, 4) << "5 stored as 4";
    ASSERT_NE(table.GetOpenView(), nullptr);
    EXPECT_EQ(table.GetOpenView()->GetName(), "lgView_QualifyResults");
}

}  // namespace ravelo::test
