// The list of a result-manager view, offscreen: a result-manager client on the test thread hands
// out the view, the test feeds it the server's messages (layout, whole view, row changes) and
// reads what the list shows, selects and redraws, on an injected tick clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QTest>

#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/Profile.h"
#include "console/controls/UITheme.h"
#include "console/widgets/RMListCtrl.h"
#include "console/widgets/RMReportListCtrl.h"
#include "console/widgets/RMRunResultListCtrl.h"
#include "framework/data/DataLanguageTexts.h"
#include "framework/kernel/Languages.h"
#include "framework/views/RMComm.h"
#include "framework/views/ViewLanguageTexts.h"
#include "tests/support/BoundModule.h"
#include "tests/support/Files.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/QtTestApp.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {
namespace {

const CViewWriter& Writer()
{
    static const CViewWriter writer({{"lgHeader_Pos", kCellDWord, "Pos"},
                                     {"lgHeader_No", kCellString, "No"},
                                     {"lgHeader_Name", kCellString, "Name"},
                                     {"lgHeader_In_Lap", kCellDWord, "In Lap"}});
    return writer;
}

SRowDef Row(uint32_t id, int pos, const std::string& name)
{
    return {id, 0, {std::to_string(pos), std::to_string(id), name, "0"}};
}

// A list with the leading row-number column, as the database lists have it.
class NumberedList : public CRMListCtrl {
public:
    NumberedList() { m_bRowNumberColumn = true; }
};

class RMListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QtTestApp();
        static const bool registered = RegisterLanguageTable(ControlsLanguageTable());
        (void)registered;
        m_languages.Init(m_environment.Package().GetFolder(CPackage::kFolderProgram));
        m_theme.Build();
        std::filesystem::create_directories(m_environment.DataFolder() + "/Config");
        AppProfile().SetPath(m_environment.ConfigFile("Ravelo.ini"));
        m_sent.Bind(m_module, 0x38, 77, kTestComputer);
        m_comm = std::make_unique<CRMComm>(&m_module, 1);
    }
    void TearDown() override { AppProfile().SetPath(""); }

    // Opens the run's results in the list on the injected clock and shows name and position.
    void Open(CRMListCtrl& list, const CParameters& parameters = CParameters())
    {
        list.SetComm(nullptr, m_comm.get());
        list.SetTickClock([this] { return m_now; });
        list.resize(500, 300);
        list.OpenViewWithParameters("lgView_Results", 1, &parameters, 0);
        ASSERT_NE(list.GetOpenView(), nullptr);
    }
    static void Columns(CRMListCtrl& list)
    {
        for (const char* key : {"lgHeader_Pos", "lgHeader_No", "lgHeader_Name"})
            list.ShowViewColumn(key);
    }
    static std::vector<std::string> Column(const CRMListCtrl& list, int column)
    {
        std::vector<std::string> texts;
        for (int item = 0; item < list.GetItemCount(); ++item)
            texts.push_back(list.GetItemTextUTF8(item, column));
        return texts;
    }
    static std::set<int> SelectedKeys(const CRMListCtrl& list)
    {
        std::set<int> keys;
        for (int item = list.GetNextSelectedItem(-1); item >= 0; item = list.GetNextSelectedItem(item))
            keys.insert(list.GetRowKey(item));
        return keys;
    }
    static void SelectKeys(CRMListCtrl& list, const std::set<int>& keys)
    {
        for (int item = 0; item < list.GetItemCount(); ++item)
            list.SetItemState(item, keys.count(list.GetRowKey(item)) != 0 ? LVIS_SELECTED : 0u, LVIS_SELECTED);
    }

    TestEnvironment m_environment;
    CLanguages m_languages;
    LanguagesGuard m_languagesGuard{&m_languages};
    CUITheme m_theme;
    OwnerModule m_module;
    SentMessages m_sent;
    std::unique_ptr<CRMComm> m_comm;
    uint64_t m_now = 1000;
};

// Passings re-sort the view: the two selected competitors stay selected wherever they move; a
// selected competitor whose row leaves the view leaves no selected item behind; with nothing
// selected an update deselects everything.
TEST_F(RMListCtrlTest, TheSelectionFollowsRowKeysThroughResortsAndRemovals)
{
    CRMListCtrl list;
    Open(list);
    Columns(list);
    list.SortByViewColumn("lgHeader_Pos");
    CTTView& view = *list.GetOpenView();
    Writer().ApplyLayout(view);
    Writer().ApplyWhole(view, {}, {Row(1, 1, "Ann"), Row(2, 2, "Bob"), Row(3, 3, "Cy"), Row(4, 4, "Dee")});
    ASSERT_EQ(Column(list, 2), (std::vector<std::string>{"Ann", "Bob", "Cy", "Dee"}));
    SelectKeys(list, {2, 4});

    m_now += 100;
    Writer().ApplyChanged(view, {}, {Row(4, 1, "Dee"), Row(1, 2, "Ann"), Row(2, 4, "Bob"), Row(3, 3, "Cy")});
    EXPECT_EQ(Column(list, 2), (std::vector<std::string>{"Dee", "Ann", "Cy", "Bob"}));
    EXPECT_EQ(SelectedKeys(list), (std::set<int>{2, 4}));
    EXPECT_EQ(list.GetItemState(0, LVIS_SELECTED), LVIS_SELECTED);
    EXPECT_EQ(list.GetItemState(3, LVIS_SELECTED), LVIS_SELECTED);
    QTest::qWait(1);
    SaveScreenshot(list, "RMListCtrl_selection_resorted");

    m_now += 100;
    Writer().ApplyRemoved(view, {}, {Row(4, 1, "Dee")});
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(SelectedKeys(list), (std::set<int>{2}));
    EXPECT_EQ(list.GetSelectedCount(), 1);
    ASSERT_NE(list.GetSelectedRow(), nullptr);
    EXPECT_EQ(list.GetSelectedRow()->GetId(), 2u);

    list.SelectAll(false);
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(0, 0u, LVIS_SELECTED);
    m_now += 100;
    Writer().ApplyChanged(view, {}, {Row(1, 1, "Ann")});
    EXPECT_EQ(list.GetSelectedCount(), 0);
    EXPECT_EQ(list.GetSelectedRow(), nullptr);
}

// Updates closer than 40 ms to the last refresh only move the item count; the next one 40 ms on
// refreshes rows and selection; the timer redraws in between. A view arriving empty repaints the
// whole list once when its first rows come and once when its last row goes.
TEST_F(RMListCtrlTest, UpdatesCoalesceToOneRefreshPer40MillisecondsAndEmptinessRepaintsOnce)
{
    CRMListCtrl list;
    Open(list);
    Columns(list);
    CTTView& view = *list.GetOpenView();
    Writer().ApplyLayout(view);
    Writer().ApplyWhole(view, {}, {});
    EXPECT_EQ(list.GetItemCount(), 0);
    const int repaints = list.GetFullRepaintCount();
    const int refreshes = list.GetRefreshCount();

    m_now += 100;
    Writer().ApplyAdded(view, {}, {Row(1, 1, "Ann")});
    EXPECT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(list.GetFullRepaintCount(), repaints + 1);
    EXPECT_EQ(list.GetRefreshCount(), refreshes + 1);

    m_now += 10;
    SelectKeys(list, {1});
    Writer().ApplyAdded(view, {}, {Row(2, 2, "Bob")});
    EXPECT_EQ(list.GetItemCount(), 2) << "the count follows every update";
    EXPECT_EQ(list.GetRefreshCount(), refreshes + 1) << "10 ms after the last refresh";
    EXPECT_EQ(list.GetFullRepaintCount(), repaints + 1) << "the list was not empty";

    m_now += 29;
    Writer().ApplyAdded(view, {}, {Row(3, 3, "Cy")});
    EXPECT_EQ(list.GetRefreshCount(), refreshes + 1) << "39 ms after the last refresh";
    m_now += 1;
    Writer().ApplyAdded(view, {}, {Row(4, 4, "Dee")});
    EXPECT_EQ(list.GetRefreshCount(), refreshes + 2) << "40 ms after the last refresh";
    EXPECT_EQ(SelectedKeys(list), (std::set<int>{1}));

    m_now += 100;
    Writer().ApplyRemoved(view, {}, {Row(1, 1, ""), Row(2, 2, ""), Row(3, 3, ""), Row(4, 4, "")});
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetFullRepaintCount(), repaints + 2);
}

// Re-sorts that come closer than 40 ms to the last refresh put off the rows' redraw, not the
// selection: it moves with its rows at once, so the selected row asked for meanwhile is the one
// the operator selected (Dee, first now; Ann took the first selected place); the put-off refresh
// (by the timer, or by itself once the spacing has passed) keeps those rows selected, and a
// selection the operator changed meanwhile, between the updates or after the last.
TEST_F(RMListCtrlTest, ASelectionFollowsItsRowsThroughCloseUpdates)
{
    for (bool byTimer : {true, false}) {
        SCOPED_TRACE(byTimer ? "refresh timer" : "put-off refresh");
        CRMListCtrl list;
        Open(list);
        Columns(list);
        list.SortByViewColumn("lgHeader_Pos");
        CTTView& view = *list.GetOpenView();
        Writer().ApplyLayout(view);
        Writer().ApplyWhole(view, {}, {Row(1, 1, "Ann"), Row(2, 2, "Bob"), Row(3, 3, "Cy"), Row(4, 4, "Dee")});
        m_now += 100;
        Writer().ApplyChanged(view, {}, {Row(1, 1, "Ann")});
        SelectKeys(list, {2, 4});

        m_now += 10;
        Writer().ApplyChanged(view, {}, {Row(4, 1, "Dee"), Row(1, 2, "Ann"), Row(2, 3, "Bob"), Row(3, 4, "Cy")});
        EXPECT_TRUE(list.IsRefreshPending());
        EXPECT_EQ(SelectedKeys(list), (std::set<int>{2, 4}));
        ASSERT_NE(list.GetSelectedRow(), nullptr);
        EXPECT_EQ(list.GetSelectedRow()->GetId(), 4u);
        // The operator adds Cy, now at the last place.
        list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
        m_now += 5;
        Writer().ApplyChanged(view, {}, {Row(3, 4, "Cy"), Row(2, 2, "Bob"), Row(1, 3, "Ann")});
        EXPECT_TRUE(list.IsRefreshPending());
        EXPECT_EQ(SelectedKeys(list), (std::set<int>{2, 3, 4}));
        // After the last update the operator takes Bob off.
        list.SetItemState(1, 0u, LVIS_SELECTED);
        if (byTimer)
            list.OnTimer(CRMListCtrl::kRefreshTimer);
        else
            EXPECT_TRUE(QTest::qWaitFor([&] { return !list.IsRefreshPending(); }, 2000));
        EXPECT_FALSE(list.IsRefreshPending());
        EXPECT_EQ(Column(list, 2), (std::vector<std::string>{"Dee", "Bob", "Ann", "Cy"}));
        EXPECT_EQ(SelectedKeys(list), (std::set<int>{3, 4}));
    }
}

// The refresh timer runs every 100 ms with "LiveSectionDecimals" 1 and every 500 ms otherwise; it
// stops when the view closes or is destroyed under the list, which then shows nothing.
TEST_F(RMListCtrlTest, TheRefreshTimerFollowsLiveSectionDecimalsAndStopsWithTheView)
{
    struct Case {
        const char* value;  // null: no such parameter
        int interval;
    };
    for (const Case& c : std::vector<Case>{{"1", 100}, {"0", 500}, {"2", 500}, {"x", 500}, {nullptr, 500}}) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "none");
        CParameters parameters;
        if (c.value != nullptr)
            parameters.SetString("LiveSectionDecimals", c.value);
        CRMListCtrl list;
        Open(list, parameters);
        EXPECT_EQ(list.GetRefreshInterval(), c.interval);
        list.CloseView();
        EXPECT_EQ(list.GetRefreshInterval(), 0);
        EXPECT_EQ(list.GetOpenView(), nullptr);
    }

    CRMListCtrl list;
    Open(list);
    Columns(list);
    CTTView& view = *list.GetOpenView();
    Writer().ApplyLayout(view);
    Writer().ApplyWhole(view, {}, {Row(1, 1, "Ann"), Row(2, 2, "Bob")});
    ASSERT_EQ(list.GetItemCount(), 2);
    m_comm->DeleteView(view.GetId());
    EXPECT_EQ(list.GetOpenView(), nullptr);
    EXPECT_EQ(list.GetRefreshInterval(), 0);
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetColumnCount(), 0);
    list.OnTimer(CRMListCtrl::kRefreshTimer);
    EXPECT_EQ(list.GetRowKey(0), -1);
    list.CloseView();
}

// Column settings, shown columns and the sort asked for before the layout arrives take effect
// when it does; stored settings that show columns win over the columns asked for by default.
TEST_F(RMListCtrlTest, ColumnsAndSortAskedForBeforeTheLayoutApplyWhenItArrives)
{
    struct Case {
        const char* name;
        const char* stored;  // the profile's "listctrl" section
        std::vector<std::string> captions;
    };
    const std::vector<Case> cases = {
        {"no settings", "", {"Pos", "Name"}},
        {"stored settings", "results_internal_names=lgHeader_No|lgHeader_In_Lap|\n", {"No", "In Lap"}},
        {"settings naming no column", "results_internal_names=lgHeader_Gone|\n", {"Pos", "Name"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWholeFile(m_environment.ConfigFile("Ravelo.ini"), std::string("[listctrl]\n") + c.stored);
        AppProfile().SetPath(m_environment.ConfigFile("Ravelo.ini"));
        CRMListCtrl list;
        Open(list);
        list.LoadColumnSettings("results");
        list.ShowViewColumn("lgHeader_Pos");
        list.ShowViewColumn("lgHeader_Name");
        list.ShowViewColumn("lgHeader_Missing");
        list.SortByViewColumn("lgHeader_Name");
        EXPECT_EQ(list.GetColumnCount(), 0);
        EXPECT_FALSE(list.IsViewColumnShown("lgHeader_Name"));
        CTTView& view = *list.GetOpenView();
        Writer().ApplyLayout(view);
        Writer().ApplyWhole(view, {}, {Row(1, 1, "Cy"), Row(2, 2, "Ann"), Row(3, 3, "Bob")});
        std::vector<std::string> captions;
        for (int column = 0; column < list.GetColumnCount(); ++column)
            captions.push_back(list.GetColumnHeading(column).toStdString());
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(view.GetSortKey(), "lgHeader_Name");
        EXPECT_TRUE(view.IsSortAscending());
        std::vector<int> keys;
        for (int item = 0; item < list.GetItemCount(); ++item)
            keys.push_back(list.GetRowKey(item));
        EXPECT_EQ(keys, (std::vector<int>{2, 3, 1}));
    }
}

// The row-number column counts 1, 2, 3 whatever the sort; the cell texts come whole (no fixed
// buffer), filters go through the view and Reload drops them; columns whose key holds a text
// can be hidden and shown again.
TEST_F(RMListCtrlTest, RowNumbersTextsFiltersAndHiddenColumns)
{
    NumberedList list;
    Open(list);
    list.ShowViewColumn("lgHeader_Name");
    list.ShowViewColumn("lgHeader_In_Lap");
    CTTView& view = *list.GetOpenView();
    Writer().ApplyLayout(view);
    const std::string longName(3000, 'W');
    Writer().ApplyWhole(view, {}, {Row(1, 1, "Ann"), Row(2, 2, "Bob"), Row(3, 3, longName)});
    // The row-number column is shown like any other defined column.
    list.ShowColumn(static_cast<unsigned long>(-1));
    const int numbers = list.FindColumnIndex(static_cast<unsigned long>(-1));
    ASSERT_GE(numbers, 0);
    const int names = list.FindColumnIndex(2);
    for (bool ascending : {true, false}) {
        list.SetSortColumn(2, ascending);
        EXPECT_EQ(Column(list, numbers), (std::vector<std::string>{"1", "2", "3"}));
    }
    EXPECT_EQ(Column(list, names), (std::vector<std::string>{longName, "Bob", "Ann"}));

    list.RequeryViewColumn("lgHeader_Name", "b", CTTView::kFilterAnyMatches, 1);
    EXPECT_EQ(Column(list, names), (std::vector<std::string>{"Bob"}));
    list.Reload();
    EXPECT_EQ(list.GetItemCount(), 3);

    list.HideViewColumnsContaining("_In_");
    EXPECT_FALSE(list.IsViewColumnShown("lgHeader_In_Lap"));
    EXPECT_TRUE(list.IsViewColumnShown("lgHeader_Name"));
    list.ShowViewColumn("lgHeader_In_Lap");
    EXPECT_TRUE(list.IsViewColumnShown("lgHeader_In_Lap"));
    list.DeleteAllColumns();
    EXPECT_EQ(list.GetColumnCount(), 0);
    EXPECT_NE(list.GetColumns().Lookup(2), nullptr) << "the definitions stay";
}

// The language keys the server writes into cells show as their texts, also inside a longer text;
// words that only look like keys, and keys no table knows, stay as they are. So in every list of
// a view: the plain list, the result page's report list and its results list.
TEST_F(RMListCtrlTest, LanguageKeysTheServerWritesIntoCellsShowTranslated)
{
    static const bool registered =
        RegisterLanguageTable(ViewLanguageTable()) && RegisterLanguageTable(DataLanguageTable());
    (void)registered;
    m_languages.Init(m_environment.Package().GetFolder(CPackage::kFolderProgram));
    const std::pair<const char*, std::function<std::unique_ptr<CRMListCtrl>()>> lists[] = {
        {"list", [] { return std::make_unique<CRMListCtrl>(); }},
        {"report list", [] { return std::make_unique<CRMReportListCtrl>(); }},
        {"results list", [] { return std::make_unique<CRMRunResultListCtrl>(); }},
    };
    const std::pair<const char*, const char*> cases[] = {
        {"lgLabel_DNF", "DNF"},
        {"S1 lgLabel_Best", "S1 Best"},
        {"(lgLabel_Pit) lgLabel_DNF", "(Pit) DNF"},
        {"lgLabel_No_Such_Key", "lgLabel_No_Such_Key"},
        {"Colgate", "Colgate"},
        {"algLabel_DNF", "algLabel_DNF"},
        {"lgsmall", "lgsmall"},
        {"lglabel_White_Flag", "White Flag"},
    };
    std::vector<std::string> expected;
    for (const auto& [text, shown] : cases)
        expected.push_back(shown);
    for (const auto& [name, make] : lists) {
        SCOPED_TRACE(name);
        std::unique_ptr<CRMListCtrl> list = make();
        Open(*list);
        list->ShowViewColumn("lgHeader_Name");
        CTTView& view = *list->GetOpenView();
        Writer().ApplyLayout(view);
        std::vector<SRowDef> rows;
        for (const auto& [text, shown] : cases)
            rows.push_back(Row(static_cast<uint32_t>(rows.size() + 1), static_cast<int>(rows.size() + 1), text));
        Writer().ApplyWhole(view, {}, rows);
        list->SetSortColumn(0, true);
        EXPECT_EQ(Column(*list, list->FindColumnIndex(2)), expected);
    }
}

}  // namespace
}  // namespace ravelo::test
