// Sorting by column kind and key, and the filter modes of private views.
// Keys are chosen distinct wherever an order is checked: rows that compare
// equal may come in any order.

#include "framework/views/TTView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "framework/kernel/Parameters.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {
namespace {

// A view of the given columns with rows 1, 2, 3 ... holding the texts, observed.
class CFilledView {
public:
    // The view is told to the observer first, then gets its layout, then its rows, since a whole
    // view that arrives before the columns is not read. m_info is still empty here, so a grouped
    // view has no separators until a test fills m_info and applies the whole view again.
    CFilledView(const std::string& name, const std::vector<SColumnDef>& columns,
                const std::vector<std::vector<std::string>>& rows, bool isPrivate = false, uint32_t grouping = 0,
                const std::vector<uint32_t>& groups = {})
        : m_view(name, 1, isPrivate, grouping, false, CParameters()), m_writer(columns)
    {
        // The calls made while the view is being filled stay in the recorder, so a test that
        // checks later calls has to empty it with TakeCalls() first.
        m_observer.AttachView(&m_view);
        m_writer.ApplyLayout(m_view);
        // The id is the index plus one, and a row past the end of groups gets group 0. Groups {2,
        // 1, 1} put row 1 in group 2 and rows 2 and 3 in group 1.
        for (size_t i = 0; i < rows.size(); ++i)
            m_rows.push_back({static_cast<uint32_t>(i + 1), i < groups.size() ? groups[i] : 0, rows[i]});
        m_writer.ApplyWhole(m_view, m_info, m_rows);
    }

    // Tells which rows are shown, not their order: the ids are sorted so that a check holds
    // however equal rows fall. Separator rows would be listed with their kNoId, so this suits
    // views without separators.
    std::vector<uint32_t> VisibleIds() const
    {
        std::vector<uint32_t> ids;
        for (const CTTViewRow* row : m_view.GetOrderedRows())
            ids.push_back(row->GetId());
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    CTTView m_view;
    CViewWriter m_writer;
    // Declared after m_view and so destroyed before it: the observer goes while the view still
    // exists.
    CRecordingObserver m_observer;
    // Kept so that a test can send the same rows again, for instance with other texts in m_info.
    std::vector<SRowDef> m_rows;
    InfoTexts m_info;
};

struct SSortCase {
    const char* what;
    // The name takes part in the sort: lgView_Results and lgView_MergeResults settle equal strings
    // by the position column, while other views use the number column.
    const char* viewName;
    std::vector<SColumnDef> columns;
    std::vector<std::vector<std::string>> rows;
    const char* sortKey;
    bool ascending;
    // Row ids in their final order, not cell values. Positions 3, 1, 2 sorted ascending give "2 3
    // 1", because row 2 holds 1, row 3 holds 2 and row 1 holds 3.
    const char* ordered;
};

// The values are picked so that a wrong comparison changes the order. Read as signed, the dword
// 4000000000 would be negative and come first, and the transponder numbers 4294967295, 2147483648,
// 3000000000, 2147483647 would give "2 3 1 4" instead of "4 2 3 1". As texts, "123" would come
// before "45". Cut to integers, 2.5 and 2.25 would be equal.
TEST(ViewSortTest, EachColumnKindSortsByItsKey)
{
    // A descending sort turns the tie rule round as well: of two rows named Smith at positions 1
    // and 2, the one at position 2 comes first. An unknown sort key or a time difference column
    // leaves the rows as they came.
    const SColumnDef pos{"lgHeader_Pos", kCellInteger};
    // A string without a leading number counts as 0, so "abc" comes before "9 laps" and "10 laps".
    // The number column is compared by its digits wherever they stand: "A2" counts as 2 and comes
    // before "9" and "10".
    const SColumnDef name{"lgHeader_Name", kCellString};
    // clang-format off
    const SSortCase cases[] = {
        {"integer ascending", "v", {pos}, {{"3"}, {"1"}, {"2"}}, "lgHeader_Pos", true, "2 3 1"},
        {"integer descending", "v", {pos}, {{"3"}, {"1"}, {"2"}}, "lgHeader_Pos", false, "1 3 2"},
        {"integer is signed", "v", {pos}, {{"3"}, {"-5"}}, "lgHeader_Pos", true, "2 1"},
        {"dword is unsigned", "v", {{"k", kCellDWord}}, {{"4000000000"}, {"5"}, {"70"}}, "k", true, "2 3 1"},
        {"date by its dword", "v", {{"k", kCellDate}}, {{"1719835200"}, {"1000"}}, "k", true, "2 1"},
        {"date-time by its dword", "v", {{"k", kCellDateTime}}, {{"20"}, {"10"}}, "k", true, "2 1"},
        {"double", "v", {{"k", kCellMDouble}}, {{"2.5"}, {"-1"}, {"2.25"}}, "k", true, "2 3 1"},
        {"time is signed 64-bit", "v", {{"k", kCellZTLTime}}, {{"9000000000"}, {"-3"}, {"5"}}, "k", true, "2 3 1"},
        {"running time by its value", "v", {{"k", kCellRunningTime}}, {{"20"}, {"10"}}, "k", true, "2 1"},
        {"time difference is not sorted", "v", {{"k", kCellZTLDiff}}, {{"3"}, {"1"}, {"2"}}, "k", true, "1 2 3"},
        {"no column with the key", "v", {pos}, {{"3"}, {"1"}}, "lgHeader_None", true, "1 2"},
        {"number by its digits", "v", {{"lgHeader_No", kCellString}}, {{"10"}, {"9"}, {"A2"}}, "lgHeader_No", true,
         "3 2 1"},
        // 1:05 has the value 1 but the digits 105.
        {"short number by its digits, any type", "v", {{"lgHeader_ShortNr", kCellDWord}}, {{"1:05"}, {"20"}},
         "lgHeader_ShortNr", true, "2 1"},
        {"string by leading integer", "v", {name}, {{"10 laps"}, {"9 laps"}, {"abc"}}, "lgHeader_Name", true,
         "3 2 1"},
        {"string without case", "v", {name}, {{"bob"}, {"Alice"}, {"carl"}}, "lgHeader_Name", true, "2 1 3"},
        {"string descending", "v", {name}, {{"bob"}, {"Alice"}, {"carl"}}, "lgHeader_Name", false, "3 1 2"},
        {"results: equal strings by position", "lgView_Results", {pos, name}, {{"2", "Smith"}, {"1", "Smith"}},
         "lgHeader_Name", true, "2 1"},
        {"merge results: equal strings by position", "lgView_MergeResults", {pos, name},
         {{"2", "Smith"}, {"1", "SMITH"}}, "lgHeader_Name", true, "2 1"},
        {"results descending", "lgView_Results", {pos, name}, {{"1", "Smith"}, {"2", "Smith"}}, "lgHeader_Name",
         false, "2 1"},
        // Other views break ties by the number column: its string cells give GetInt 0, so its digits decide.
        {"other views: by number", "lgView_Laps", {pos, name, {"lgHeader_No", kCellString}},
         {{"1", "Smith", "12"}, {"2", "Smith", "3"}}, "lgHeader_Name", true, "2 1"},
        {"transponder numbers", "v", {{"k", kCellTransponder}}, {{"123"}, {"45"}}, "k", true, "2 1"},
        {"transponder texts without case", "v", {{"k", kCellTransponder}}, {{"abd"}, {"ABC"}}, "k", true, "2 1"},
        {"transponder descending", "v", {{"k", kCellTransponder}}, {{"45"}, {"123"}, {"7"}}, "k", false, "2 1 3"},
        {"transponder numbers of all 32 bits", "v", {{"k", kCellTransponder}},
         {{"4294967295"}, {"2147483648"}, {"3000000000"}, {"2147483647"}}, "k", true, "4 2 3 1"},
    };
    // clang-format on
    for (const SSortCase& c : cases) {
        // All cases share the same checks, so the trace is what names the failing one.
        SCOPED_TRACE(c.what);
        CFilledView filled(c.viewName, c.columns, c.rows);
        // Drops the calls from the filling, so that the last check sees just what the sort itself
        // causes.
        filled.m_observer.TakeCalls();
        filled.m_view.SetSortColumn(c.sortKey, c.ascending);
        EXPECT_EQ(OrderedLabels(filled.m_view), c.ordered);
        EXPECT_EQ(filled.m_observer.TakeCalls(), "");  // the caller redraws
    }
}

TEST(ViewSortTest, RowsThatCompareEqualAreAllKept)
{
    // Row 3 holds the one distinct value, so its place is certain: first when ascending, last of
    // four when descending. The three rows with 1 may stand in any order, but none may be lost as
    // a duplicate.
    CFilledView filled("v", {{"k", kCellInteger}}, {{"1"}, {"1"}, {"0"}, {"1"}});
    for (bool ascending : {true, false}) {
        filled.m_view.SetSortColumn("k", ascending);
        EXPECT_EQ(filled.VisibleIds(), (std::vector<uint32_t>{1, 2, 3, 4}));
        EXPECT_EQ(filled.m_view.GetOrderedRows()[ascending ? 0 : 3]->GetId(), 3u);
    }
}

TEST(ViewSortTest, MessagesKeepTheOrder)
{
    CFilledView filled("v", {{"lgHeader_Name", kCellString}}, {{"b"}, {"d"}});
    EXPECT_EQ(OrderedLabels(filled.m_view), "1 2");
    filled.m_writer.ApplyAdded(filled.m_view, {}, {{3, 0, {"a"}}});
    EXPECT_EQ(OrderedLabels(filled.m_view), "1 2 3");  // no sort column: new rows at the end
    // From here the view sorts on its own as messages arrive. The names a, b, d give 3 1 2, and
    // the next message puts c between b and d and e at the end.
    filled.m_view.SetSortColumn("lgHeader_Name", true);
    filled.m_writer.ApplyAdded(filled.m_view, {}, {{4, 0, {"c"}}, {5, 0, {"e"}}});
    EXPECT_EQ(OrderedLabels(filled.m_view), "3 1 4 2 5");
    filled.m_observer.TakeCalls();
    // Row 5 moves from last to first and row 3 from first to last. The update lists them as [5 3],
    // the order of the message, not the sorted order.
    filled.m_writer.ApplyChanged(filled.m_view, {}, {{5, 0, {"0"}}, {3, 0, {"z"}}});
    EXPECT_EQ(OrderedLabels(filled.m_view), "5 1 4 2 3");
    EXPECT_EQ(filled.m_observer.TakeCalls(), "changing 2\nupdate 2 changed=[5 3] removed=[]\n");
    // A new layout finds the sort column again by its key.
    filled.m_writer.ApplyLayout(filled.m_view);
    EXPECT_EQ(filled.m_view.GetSortColumnIndex(), 0);
    // No new call of SetSortColumn is needed: the rows arrive as y, x and are sorted at once by
    // the column found again.
    filled.m_writer.ApplyWhole(filled.m_view, {}, {{1, 0, {"y"}}, {2, 0, {"x"}}});
    EXPECT_EQ(OrderedLabels(filled.m_view), "2 1");
}

TEST(ViewSortTest, SortingAGroupedViewPlacesTheSeparatorsAgain)
{
    // No texts have been given yet, so this first filling has no separators, although grouping is
    // on.
    CFilledView filled("v", {{"lgHeader_Pos", kCellInteger}}, {{"3"}, {"1"}, {"2"}}, false, 1, {2, 1, 1});
    filled.m_info = {{1, "A"}, {2, "B"}};
    filled.m_writer.ApplyWhole(filled.m_view, filled.m_info, filled.m_rows);
    // Unsorted, row 1 of group 2 leads, so the header of group 2 stands first.
    EXPECT_EQ(OrderedLabels(filled.m_view), "blank head2 1 blank head1 2 3");
    // Positions 1 and 2 belong to group 1 and position 3 to group 2, so the headers have to change
    // places with their rows. Left where they were, they would stand over the wrong group.
    filled.m_view.SetSortColumn("lgHeader_Pos", true);
    EXPECT_EQ(OrderedLabels(filled.m_view), "blank head1 2 3 blank head2 1");
    // Sorting and moving the separators leaves nothing behind in the list of changed rows.
    EXPECT_TRUE(filled.m_view.GetChangedRows().empty());
}

// --- Filter -----------------------------------------------------------------------

struct SFilterCase {
    const char* what;
    // Keys and values pair by index, and an unknown key is left out together with its value. With
    // keys {lgHeader_X, lgHeader_Class} and values {Smith, Am}, the class is still compared with
    // Am, which leaves row 2.
    std::vector<std::string> keys;
    std::vector<std::string> values;
    // 0 shows rows where all columns equal their values, 1 shows rows where at least one matches,
    // 2 hides rows where all match, 3 hides rows where at least one equals. Another number, such
    // as 7, hides nothing.
    int mode;
    // Makes modes 1 and 2 look for the value inside the text without regard to case. Modes 0 and 3
    // still compare the whole text with its case.
    bool partial;
    std::vector<uint32_t> visible;
};

// When no key has a column, there are no conditions left. "All match" is then true, so mode 0
// shows all rows and mode 2 hides them all; "at least one matches" is false, so mode 1 shows none
// and mode 3 hides none.
TEST(ViewFilterTest, ModesOverTheResolvedColumns)
{
    const std::vector<uint32_t> all{1, 2, 3};
    const std::vector<uint32_t> none;
    const std::string name = "lgHeader_Name";
    const std::string cls = "lgHeader_Class";
    // clang-format off
    const SFilterCase cases[] = {
        {"1 partial: contains without case", {name}, {"smi"}, 1, true, {1, 3}},
        {"1 exact", {name}, {"Smith"}, 1, false, {1}},
        {"1 any of two", {name, cls}, {"Jones", "Pro"}, 1, false, all},
        {"1 partial empty value is in every text", {name}, {""}, 1, true, all},
        {"0 every column equal", {name, cls}, {"Smith", "Pro"}, 0, false, {1}},
        {"0 one differs", {name, cls}, {"Smith", "Am"}, 0, false, none},
        {"0 ignores partial", {name}, {"smith"}, 0, true, none},
        {"2 partial: hidden when it matches", {name}, {"smi"}, 2, true, {2}},
        {"2 hidden only when every column matches", {name, cls}, {"Smith", "Pro"}, 2, false, {2, 3}},
        {"3 hidden when any column equals", {cls}, {"Pro"}, 3, false, {2}},
        {"3 ignores partial", {cls}, {"pro"}, 3, true, all},
        {"keys without a column, mode 0", {"lgHeader_X"}, {"a"}, 0, false, all},
        {"keys without a column, mode 1", {"lgHeader_X"}, {"a"}, 1, true, none},
        {"keys without a column, mode 2", {"lgHeader_X"}, {"a"}, 2, false, none},
        {"keys without a column, mode 3", {"lgHeader_X"}, {"a"}, 3, false, all},
        {"an unknown key is left out", {"lgHeader_X", cls}, {"Smith", "Am"}, 0, false, {2}},
        {"a key without its value pairs with the empty text", {cls, name}, {"Pro"}, 0, false, none},
        {"other modes show every row", {name}, {"Smith"}, 7, false, all},
    };
    // clang-format on
    for (const SFilterCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The last argument makes the view private, without which SetFilter would have no effect.
        CFilledView filled("v", {{name, kCellString}, {cls, kCellString}},
                           {{"Smith", "Pro"}, {"Jones", "Am"}, {"Smithers", "Pro"}}, true);
        filled.m_view.SetFilter(c.keys, c.values, c.mode, c.partial);
        EXPECT_EQ(filled.VisibleIds(), c.visible);
        EXPECT_TRUE(filled.m_view.GetChangedRows().empty());
    }
    // A partial filter compares in Unicode upper case, beyond ASCII too.
    CFilledView names("v", {{name, kCellString}}, {{"M\xC3\x9CLLER"}, {"Mueller"}, {"m\xC3\xBCller"}}, true);
    // The pattern is a lower-case m and u umlaut in UTF-8. It has to be found in the capital form
    // of row 1, but not in row 2, which spells the sound as "ue".
    names.m_view.SetFilter({name}, {"m\xC3\xBC"}, 1, true);
    EXPECT_EQ(names.VisibleIds(), (std::vector<uint32_t>{1, 3}));
}

TEST(ViewFilterTest, SharedViewIsNeverFiltered)
{
    CFilledView filled("v", {{"lgHeader_Name", kCellString}}, {{"Smith"}, {"Jones"}}, false);
    // Jones would be hidden by this filter in a private view.
    filled.m_view.SetFilter({"lgHeader_Name"}, {"Smith"}, 0, false);
    EXPECT_FALSE(filled.m_view.IsFilterActive());
    EXPECT_EQ(filled.VisibleIds(), (std::vector<uint32_t>{1, 2}));
}

TEST(ViewFilterTest, MessagesAreFilteredAsTheyArrive)
{
    CFilledView filled("v", {{"lgHeader_Name", kCellString}}, {{"Smith"}, {"Jones"}, {"Smithers"}}, true);
    filled.m_view.SetSortColumn("lgHeader_Name", true);
    filled.m_view.SetFilter({"lgHeader_Name"}, {"SMI"}, 1, true);
    EXPECT_EQ(OrderedLabels(filled.m_view), "1 3");
    // Sorting comes before filtering: a row that becomes visible goes to the end.
    filled.m_writer.ApplyChanged(filled.m_view, {}, {{2, 0, {"Smirk"}}, {3, 0, {"Brown"}}});
    // By name, Smirk would come before Smith. Row 2 was hidden when the rows were sorted, so it is
    // put behind row 1 for now.
    EXPECT_EQ(OrderedLabels(filled.m_view), "1 2");
    filled.m_writer.ApplyAdded(filled.m_view, {}, {{4, 0, {"Asmith"}}, {5, 0, {"Doe"}}});
    // This message sorts again with row 2 already in the list, so Smirk now comes before Smith.
    // Asmith contains the pattern and sorts first; Doe stays hidden.
    EXPECT_EQ(OrderedLabels(filled.m_view), "4 2 1");
    // The whole row set examines every row, the hidden ones too.
    filled.m_writer.ApplyWhole(filled.m_view, {},
                               {{1, 0, {"Smith"}}, {2, 0, {"Jones"}}, {3, 0, {"Asmi"}}, {4, 0, {"X"}}});
    // Row 3 was hidden as Brown and becomes visible as Asmi, so it follows row 1 although its name
    // sorts before Smith.
    EXPECT_EQ(OrderedLabels(filled.m_view), "1 3");
    // The count includes the hidden rows 2 and 4.
    EXPECT_EQ(filled.m_view.GetRowCount(), 4);
}

// A filter over many rows at once: the rows it keeps stay in their order, the rows it brings back
// follow in row order, as a row at a time would have them.
TEST(ViewFilterTest, AFilterOverManyRowsKeepsTheOrderOfTheRowsItKeeps)
{
    std::vector<std::vector<std::string>> rows;
    for (int k = 1; k <= 40; ++k)
        rows.push_back({"N" + std::to_string(k)});
    CFilledView filled("v", {{"lgHeader_Name", kCellString}}, rows, true);
    // The names are compared as texts, so N9 stands above N40, and N1 comes after N19 to N10.
    filled.m_view.SetSortColumn("lgHeader_Name", false);
    filled.m_view.SetFilter({"lgHeader_Name"}, {"1"}, 1, true);
    EXPECT_EQ(OrderedLabels(filled.m_view), "31 21 19 18 17 16 15 14 13 12 11 10 1");
    // Rows 21 and 12 contain both digits and keep their order from the first filter. The others
    // come back by row, 2, 20, 22 and so on, and not in the descending order of the sort column.
    filled.m_view.SetFilter({"lgHeader_Name"}, {"2"}, 1, true);
    EXPECT_EQ(OrderedLabels(filled.m_view), "21 12 2 20 22 23 24 25 26 27 28 29 32");
}

TEST(ViewFilterTest, ShowAllRowsDropsTheFilterAndSorts)
{
    CFilledView filled("v", {{"lgHeader_Name", kCellString}}, {{"c"}, {"a"}, {"b"}}, true, 1, {1, 1, 1});
    filled.m_info = {{1, "A"}};
    // The filling in the constructor had no texts; this second one brings the header of group 1.
    filled.m_writer.ApplyWhole(filled.m_view, filled.m_info, filled.m_rows);
    filled.m_view.SetSortColumn("lgHeader_Name", true);
    filled.m_view.SetFilter({"lgHeader_Name"}, {"a"}, 0, false);
    EXPECT_EQ(OrderedLabels(filled.m_view), "blank head1 2");
    filled.m_view.ShowAllRows();
    EXPECT_FALSE(filled.m_view.IsFilterActive());
    // All three rows are back in the order a, b, c, and the list holds data rows alone, without
    // the blank line and header it had under the filter.
    EXPECT_EQ(OrderedLabels(filled.m_view), "2 3 1");
}

}  // namespace
}  // namespace ravelo::test
