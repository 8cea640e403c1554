// The merge definition text: what the console writes, what it reads back, and that the server's
// merge calculation takes the same items, filters and collector options from it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/Wizards/MergeDefinition.h"
#include "framework/data/ModifyMergeRow.h"
#include "framework/kernel/XmlDocument.h"
#include "server/results/MergeFilter.h"
#include "server/results/MergeTable.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Xmllint.h"

namespace ravelo::test {
namespace {

// The definition text writes item ids as bare uppercase hex, so 0x40000012 stands in the expected
// strings below as id="40000012". Changing one of these constants means changing those strings
// too.
constexpr uint32_t kRun1 = 0x40000012;
constexpr uint32_t kRun2 = 0x40000013;
constexpr uint32_t kMerge1 = 0x20000003;

// The text without the line breaks the XML class puts between elements.
std::string Compact(std::string text)
{
    // Every carriage return and line feed goes, inside attribute values as well, so the expected
    // strings can be written as one line.
    std::erase(text, '\r');
    std::erase(text, '\n');
    return text;
}

std::string Collector(const std::string& text)
{
    // A text without a collector gives an empty string, because substr with npos as its start
    // would throw. If "</MERGE>" were absent, the huge count would simply be cut at the end of the
    // text.
    const size_t from = text.find("<COLLECTOR");
    return from == std::string::npos ? std::string() : text.substr(from, text.find("</MERGE>") - from);
}

// What the writer puts down for one setting.
TEST(MergeDefinitionTest, TheTextSaysWhatTheDefinitionHolds)
{
    // Each case changes a default definition through set. Unless whole is true, only the collector
    // part is compared, so a case about the collector need not repeat the items.
    struct Case {
        const char* what;
        std::function<void(CMergeDefinition&)> set;
        std::string expected;  // the text from "<COLLECTOR" on, or the whole text
        bool whole = false;
    };
    const std::vector<Case> cases = {
        {"empty", [](CMergeDefinition&) {},
         R"(<MERGE><COLLECTOR descending="0" sameforall="0" tiesolvertype="0" method="min"/></MERGE>)", true},
        {"position limit 30",
         [](CMergeDefinition& d) {
             // The limit itself does not qualify: limit 30 is written as max="29", and the reader
             // adds the one back. The keep_not_qualified="1" in the expected text comes from the
             // default, as this case does not set it.
             d.m_requirement = CMergeDefinition::kRequirePosition;
             d.m_positionLimit = 30;
         },
         R"(<COLLECTOR descending="0" sameforall="0" tiesolvertype="0" method="min"><FILTER name="pos" min="1" max="29" keep_not_qualified="1"/></COLLECTOR>)"},
        {"laps down",
         [](CMergeDefinition& d) {
             // The percentage is handed over as text, not as a number, and only the attributes
             // that belong to the chosen requirement appear in the filter.
             d.m_requirement = CMergeDefinition::kRequireLapsDown;
             d.SetPercentage("80");
         },
         R"(<COLLECTOR descending="0" sameforall="0" tiesolvertype="0" method="min"><FILTER name="qualified" type="lapsdown" percentage="80" keep_not_qualified="1"/></COLLECTOR>)"},
        {"minimum laps, not kept",
         [](CMergeDefinition& d) {
             d.m_requirement = CMergeDefinition::kRequireMinLaps;
             d.m_minLaps = 12;
             d.m_keepNotQualified = 0;
         },
         R"(<COLLECTOR descending="0" sameforall="0" tiesolvertype="0" method="min"><FILTER name="qualified" type="minlaps" laps="12" keep_not_qualified="0"/></COLLECTOR>)"},
        {"percentage as typed",
         [](CMergeDefinition& d) {
             // A decimal comma and a trailing letter both survive, which shows that the writer
             // neither parses nor tidies the percentage.
             d.m_requirement = CMergeDefinition::kRequireBestLapTopX;
             d.SetPercentage("107,5x");
             d.m_topX = 3;
         },
         R"(<COLLECTOR descending="0" sameforall="0" tiesolvertype="0" method="min"><FILTER name="qualified" type="bestlaptime_topx" percentage="107,5x" topx="3" keep_not_qualified="1"/></COLLECTOR>)"},
        {"sum by class and number, best 3",
         [](CMergeDefinition& d) {
             // Duplicate key 5 is written as "noclass". No requirement is set, so the collector
             // has no FILTER child and closes itself.
             d.SetMethod(CMergeDefinition::kMethodSum);
             d.SetDuplicate(5);
             d.SetBestX(3);
             d.SetDescending(1);
             d.m_tieSolverType = 2;
         },
         R"(<COLLECTOR descending="1" sameforall="0" tiesolvertype="2" duplicate="noclass" method="sum" bestx="3"/>)"},
        {"keys outside the tables",
         [](CMergeDefinition& d) {
             // Neither key has a text, so both attributes are left out. A SetMethod that ignored
             // the 9 would leave the default method="min" in the result.
             d.SetMethod(9);
             d.SetDuplicate(17);
         },
         R"(<COLLECTOR descending="0" sameforall="0" tiesolvertype="0"/>)"},
        {"items and their filters",
         [](CMergeDefinition& d) {
             // An item whose filter is not set gets no FILTER child. The pointers returned by
             // AddItem are each used only before the next AddItem, so the case does not rely on
             // them staying valid as the list grows.
             d.AddItem(kRun1);
             CMergeSelectedItem* classes = d.AddItem(kRun2);
             classes->m_filter = CMergeSelectedItem::kFilterClass;
             classes->m_values = {"A", "B"};
             CMergeSelectedItem* position = d.AddItem(kMerge1);
             position->m_filter = CMergeSelectedItem::kFilterPosition;
             position->m_min = 2;
             position->m_max = 8;
             // Without a client the run's qualification settings are not known.
             d.AddItem(0x40000001)->m_filter = CMergeSelectedItem::kFilterQualified;
         },
         R"(<MERGE><RESULTS id="40000012"/><RESULTS id="40000013"><FILTER name="field" field="class" value0="A" value1="B"/></RESULTS>)"
         R"(<RESULTS id="20000003"><FILTER name="pos" min="2" max="8"/></RESULTS><RESULTS id="40000001"><FILTER name="qualified"/></RESULTS>)"
         R"(<COLLECTOR descending="0" sameforall="0" tiesolvertype="0" method="min"/></MERGE>)",
         true},
    };
    // The definition is made anew for each case, so no setting carries over from the one before.
    for (const Case& c : cases) {
        CMergeDefinition definition;
        c.set(definition);
        const std::string text = Compact(definition.BuildText());
        EXPECT_EQ(c.whole ? text : Collector(text), c.expected) << c.what;
    }
}

// What the reader takes from stored texts, also ones the console never writes.
TEST(MergeDefinitionTest, ReadingAStoredTextTakesItsItemsAndSettings)
{
    // The check gets the definition after parsing and holds its own expectations, since most cases
    // look at only a few fields.
    struct Case {
        const char* what;
        std::string text;
        std::function<void(const CMergeDefinition&)> check;
    };
    // Puts the items into one comparable string, each as id/filter/min-max/field, then its values
    // after commas and a closing space. A class item with two values gives
    // "40000012/3/1-20/class,A,B ", where 1-20 is the range of an item whose text sets none.
    const auto items = [](const CMergeDefinition& d) {
        std::string out;
        for (int i = 0; i < d.GetItemCount(); ++i) {
            const CMergeSelectedItem& item = *d.GetItemAt(i);
            char id[16];
            std::snprintf(id, sizeof id, "%X", item.m_id);
            out += std::string(id) + "/" + std::to_string(item.m_filter) + "/" + std::to_string(item.m_min) + "-" +
                   std::to_string(item.m_max) + "/" + item.m_field;
            for (const std::string& value : item.m_values)
                out += "," + value;
            out += " ";
        }
        return out;
    };
    // The ids run from 0x40000100 to 0x40000134, two more than a definition takes. The last one
    // kept is 0x40000132, at index 50.
    std::string many = "<MERGE>";
    for (int i = 0; i < 53; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "%X", 0x40000100 + i);
        many += "<RESULTS id=\"" + std::string(id) + "\"><FILTER name=\"pos\" min=\"1\" max=\"3\"/></RESULTS>";
    }
    many += "</MERGE>";
    // In the case that repeats an id, the points filter first sets the range 5-9. The class filter
    // then changes the kind to 3 and adds A, and the next one appends B rather than replacing A.
    // The range stays, giving "40000012/3/5-9/class,A,B ".
    const std::vector<Case> cases = {
        {"position 29 gives limit 30", R"(<MERGE><COLLECTOR><FILTER name="pos" min="1" max="29"/></COLLECTOR></MERGE>)",
         [](const CMergeDefinition& d) {
             // The stored maximum is the last position that qualifies, so 29 becomes the limit 30.
             EXPECT_EQ(d.m_requirement, CMergeDefinition::kRequirePosition);
             EXPECT_EQ(d.m_positionLimit, 30);
             // A collector filter without the attribute does not keep them.
             EXPECT_EQ(d.m_keepNotQualified, 0);
         }},
        {"laps down and its percentage",
         R"(<MERGE><COLLECTOR><FILTER name="qualified" type="lapsdown" percentage="75" keep_not_qualified="1"/></COLLECTOR></MERGE>)",
         [](const CMergeDefinition& d) {
             EXPECT_EQ(d.m_requirement, CMergeDefinition::kRequireLapsDown);
             EXPECT_EQ(d.m_percentage, "75");
             EXPECT_EQ(d.m_keepNotQualified, 1);
         }},
        {"minimum laps", R"(<MERGE><COLLECTOR><FILTER name="qualified" type="minlaps" laps="7"/></COLLECTOR></MERGE>)",
         [](const CMergeDefinition& d) {
             EXPECT_EQ(d.m_requirement, CMergeDefinition::kRequireMinLaps);
             EXPECT_EQ(d.m_minLaps, 7);
         }},
        {"minimum lap time",
         R"(<MERGE><COLLECTOR><FILTER name="qualified" type="minlaptime" laptime="0:01:05.500"/></COLLECTOR></MERGE>)",
         [](const CMergeDefinition& d) {
             EXPECT_EQ(d.m_requirement, CMergeDefinition::kRequireMinLapTime);
             // The time is held in microseconds: 1 minute 5.5 seconds is 65.5 times 1,000,000.
             EXPECT_EQ(d.m_minLapTime, 65'500'000);
         }},
        {"no requirement keeps the default",
         R"(<MERGE><COLLECTOR descending="1" bestx="" duplicate="lastname" method="team"/></MERGE>)",
         [](const CMergeDefinition& d) {
             // With no FILTER in the collector, the keep setting stays at its default 1, whereas a
             // filter lacking the attribute turns it to 0. An empty bestx reads as -1, the same
             // value the rows further down use for no best count.
             EXPECT_EQ(d.m_requirement, 0);
             EXPECT_EQ(d.m_keepNotQualified, 1);
             EXPECT_EQ(d.m_descending, 1);
             EXPECT_EQ(d.m_bestX, -1);
             EXPECT_EQ(d.m_duplicate, 2);
             EXPECT_EQ(d.m_method, CMergeDefinition::kMethodTeam);
         }},
        {"unknown texts change nothing",
         R"(<MERGE><COLLECTOR duplicate="Name" method="median"><FILTER name="qualified" type="fastest"/></COLLECTOR></MERGE>)",
         [](const CMergeDefinition& d) {
             // Texts that match no known key leave the defaults in place instead of clearing them
             // or failing the whole parse.
             EXPECT_EQ(d.m_duplicate, CMergeDefinition::kNoDuplicate);
             EXPECT_EQ(d.m_method, CMergeDefinition::kMethodMin);
             EXPECT_EQ(d.m_requirement, 0);
         }},
        {"class values stop at the first missing or empty one",
         R"(<MERGE><RESULTS id="40000012"><FILTER name="field" field="class" value0="A" value1="B" value3="D"/></RESULTS>)"
         R"(<RESULTS id="40000013"><FILTER name="field" field="lastname" value0="X" value1="" value2="Z"/></RESULTS></MERGE>)",
         [&](const CMergeDefinition& d) {
             // In the first item value2 is missing, so D is not reached. In the second the empty
             // value1 ends the list before Z. The field name picks the kind: 3 for class, 5 for
             // lastname.
             EXPECT_EQ(items(d), "40000012/3/1-20/class,A,B 40000013/5/1-20/lastname,X ");
         }},
        {"one id twice is one item, filtered in turn",
         R"(<MERGE><RESULTS id="40000012"><FILTER name="points" min="5" max="9"/></RESULTS>)"
         R"(<RESULTS id="40000012"><FILTER name="field" field="class" value0="A"/></RESULTS>)"
         R"(<RESULTS id="40000012"><FILTER name="field" field="class" value0="B"/></RESULTS></MERGE>)",
         [&](const CMergeDefinition& d) { EXPECT_EQ(items(d), "40000012/3/5-9/class,A,B "); }},
        {"53 items: the last two left out with their filters", many,
         [](const CMergeDefinition& d) {
             // The count is asserted first because the next checks dereference the item at index
             // 50.
             ASSERT_EQ(d.GetItemCount(), 51);
             EXPECT_EQ(d.GetItemAt(50)->m_id, 0x40000100u + 50);
             EXPECT_EQ(d.GetItemAt(50)->m_filter, CMergeSelectedItem::kFilterPosition);
         }},
        {"not a definition", "<OTHER><RESULTS id=\"1\"/></OTHER>",
         [](const CMergeDefinition& d) {
             // A well-formed text with another root adds nothing, even though it has a RESULTS
             // element, and the defaults stay.
             EXPECT_EQ(d.GetItemCount(), 0);
             EXPECT_EQ(d.m_keepNotQualified, 1);
         }},
        {"not XML", "<MERGE><RESULTS", [](const CMergeDefinition& d) { EXPECT_EQ(d.GetItemCount(), 0); }},
    };
    for (const Case& c : cases) {
        // The expectations sit in lambdas, so the trace is what names the failing case in the
        // output.
        SCOPED_TRACE(c.what);
        CMergeDefinition definition;
        definition.Parse(c.text);
        c.check(definition);
    }
}

TEST(MergeDefinitionTest, ItemsAreUniqueAndAtMostFiftyOne)
{
    CMergeDefinition definition;
    CMergeSelectedItem* first = definition.AddItem(kRun1);
    ASSERT_NE(first, nullptr);
    first->m_filter = CMergeSelectedItem::kFilterPoints;
    // Adding a known id hands back the item already there, not a fresh one, so a filter set
    // earlier on it is kept.
    EXPECT_EQ(definition.AddItem(kRun1), first);
    EXPECT_EQ(definition.GetItemCount(), 1);
    // Ids 1 to 50 above the first bring the list to exactly 51, and every one of them must still
    // be accepted.
    for (uint32_t id = 1; id < 51; ++id)
        ASSERT_NE(definition.AddItem(kRun1 + id), nullptr);
    // The 52nd different id is refused with a null pointer, so callers must check the result
    // before using it.
    EXPECT_EQ(definition.AddItem(kRun1 + 51), nullptr);
    EXPECT_EQ(definition.GetItemCount(), 51);
    // A full list still finds an id it holds: the look-up has to come before the limit check.
    EXPECT_EQ(definition.AddItem(kRun1 + 50), definition.GetItemAt(50));
    // Removing closes the gap, so the next item moves to index 0. The second call names an id that
    // is not in the list and must do nothing.
    definition.RemoveItem(kRun1);
    definition.RemoveItem(0x40009999);
    EXPECT_EQ(definition.GetItemCount(), 50);
    EXPECT_EQ(definition.GetItemAt(0)->m_id, kRun1 + 1);
    // The removal left one place free, so the id refused above is now taken.
    EXPECT_NE(definition.AddItem(kRun1 + 51), nullptr);
}

// Five competitors of a source: positions 1 to 5, points 10 to 50, classes A B C A B.
MergeRows SourceRows()
{
    // Meant() repeats these classes, positions and points on its own instead of reading the rows,
    // so a change here has to be made there too.
    MergeRows rows;
    const char* classes[] = {"A", "B", "C", "A", "B"};
    for (int i = 0; i < 5; ++i) {
        auto row = std::make_unique<CModifyMergeRow>();
        row->m_number = std::to_string(i + 1);
        row->m_class = classes[i];
        row->m_position = static_cast<uint16_t>(i + 1);
        row->AddModifyCell();
        row->GetModifyTotal()->m_points = 10.0 * (i + 1);
        rows.push_back(std::move(row));
    }
    return rows;
}

// The numbers of the rows an item's filter lets in, as the definition means it.
std::string Meant(const CMergeSelectedItem& item)
{
    // This is the expected side, worked out without the server's filter code. An item with a kind
    // not tested below keeps all five rows, giving "12345".
    std::string kept;
    const char* classes[] = {"A", "B", "C", "A", "B"};
    for (int i = 0; i < 5; ++i) {
        const int position = i + 1;
        const int points = 10 * position;
        bool in = true;
        // Both ends count: 15 to 40 lets in 20, 30 and 40 points and gives "234", while 30 to 30
        // gives "3".
        if (item.m_filter == CMergeSelectedItem::kFilterPoints)
            in = points >= item.m_min && points <= item.m_max;
        else if (item.m_filter == CMergeSelectedItem::kFilterPosition)
            in = position >= std::max(item.m_min, 1) && position <= item.m_max;
        else if (item.m_filter == CMergeSelectedItem::kFilterClass)
            in = std::find(item.m_values.begin(), item.m_values.end(), classes[i]) != item.m_values.end();
        if (in)
            kept += std::to_string(position);
    }
    return kept;
}

// Joins the start numbers in row order. They equal the positions and have one digit each, so the
// result compares directly with Meant().
std::string Kept(const MergeRows& rows)
{
    std::string kept;
    for (const auto& row : rows)
        kept += row->m_number;
    return kept;
}

// Twenty definitions the wizard can make: building what was read gives the same text, xmllint
// takes every text, and the server's reader finds the same items, filters and options.
TEST(MergeDefinitionTest, ReadingThenBuildingIsTheIdentityAndTheServerReadsTheSame)
{
    // The rows below fill these members by order, so a member added or moved here shifts the
    // meaning of every row.
    struct Row {
        int descending, sameForAll, tieSolver, duplicate, method, bestX, requirement;
        const char* percentage;
        int limit, topX, minLaps, keep;
        // Items: filter, min, max, classes ("" none).
        std::vector<std::tuple<int, int, int, std::string>> items;
    };
    // Between them the rows use each duplicate key from 0 to 16 and each method from 0 to 4. A -1
    // marks a best count or position limit that is not set.
    const std::vector<Row> rows = {
        {0, 0, 0, 16, 0, -1, 0, "", -1, 0, 0, 1, {}},
        {1, 0, 0, 3, 3, -1, 0, "", -1, 0, 0, 1, {{0, 1, 20, ""}, {0, 1, 20, ""}}},
        {1, 1, 2, 5, 3, 3, 0, "", -1, 0, 0, 1, {{1, 15, 40, ""}, {1, 15, 40, ""}}},
        {0, 0, 1, 0, 0, -1, 1, "107", -1, 0, 0, 1, {{2, 1, 3, ""}}},
        {0, 0, 0, 6, 1, -1, 2, "105.5", -1, 4, 0, 0, {{3, 1, 20, "A"}, {0, 1, 20, ""}}},
        {0, 0, 0, 15, 2, 2, 4, "90", -1, 0, 0, 1, {{3, 1, 20, "A|C"}}},
        {0, 1, 0, 4, 2, 0, 5, "80", -1, 0, 0, 0, {{2, 2, 4, ""}, {2, 2, 4, ""}, {2, 2, 4, ""}}},
        {0, 0, 0, 3, 0, -1, 6, "", -1, 0, 10, 1, {{4, 1, 20, ""}}},
        {0, 0, 0, 3, 0, -1, 7, "", 30, 0, 0, 1, {{0, 1, 20, ""}}},
        {0, 0, 0, 3, 0, -1, 7, "", 3, 0, 0, 0, {{1, 0, 25, ""}}},
        {1, 0, 0, 7, 3, 5, 0, "", -1, 0, 0, 1, {{3, 1, 20, "B"}, {3, 1, 20, "B"}}},
        {1, 0, 1, 8, 4, -1, 0, "", -1, 0, 0, 1, {{0, 1, 20, ""}}},
        {0, 0, 0, 9, 0, -1, 1, "abc", -1, 0, 0, 1, {{2, 0, 2, ""}}},
        {0, 0, 2, 10, 1, 1, 2, "110", -1, 1, 0, 1, {{1, 30, 30, ""}}},
        {0, 0, 0, 11, 3, 4, 4, "", -1, 0, 0, 1, {{3, 1, 20, "C|B|A"}}},
        {1, 1, 0, 12, 3, -1, 5, "50", -1, 0, 0, 1, {{0, 1, 20, ""}, {4, 1, 20, ""}}},
        {0, 0, 0, 13, 2, 2, 6, "", -1, 0, 0, 0, {{2, 5, 5, ""}}},
        {0, 0, 0, 14, 0, -1, 7, "", 2, 0, 0, 1, {{1, 10, 20, ""}, {3, 1, 20, "A"}}},
        {0, 0, 0, 2, 1, -1, 0, "", -1, 0, 0, 1, {{3, 1, 20, "Ü-Klasse"}}},
        {1, 0, 0, 1, 3, 10, 1, "101", -1, 0, 0, 1, {{2, 1, 20, ""}, {1, 1, 100, ""}, {3, 1, 20, "A|B"}}},
    };
    // Without xmllint only that one check is left out; the round trip and the server comparison
    // still run.
    const bool lint = HaveXmllint();
    TempFolder folder;
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE("definition " + std::to_string(index));
        CMergeDefinition definition;
        definition.SetDescending(row.descending);
        definition.SetSameForAll(row.sameForAll);
        definition.m_tieSolverType = row.tieSolver;
        definition.SetDuplicate(row.duplicate);
        definition.SetMethod(row.method);
        definition.SetBestX(row.bestX);
        definition.m_requirement = row.requirement;
        definition.SetPercentage(row.percentage);
        definition.m_positionLimit = row.limit;
        definition.m_topX = row.topX;
        definition.m_minLaps = row.minLaps;
        definition.m_keepNotQualified = row.keep;
        // Even rows use run ids and odd rows merge ids, 16 apart from row to row. Row 1 starts at
        // 0x20000013, row 2 at 0x40000032. The id must rise with each item, as a repeated one
        // would return the item before it.
        uint32_t id = (index % 2 == 0 ? kRun1 : kMerge1) + static_cast<uint32_t>(index) * 16;
        for (const auto& [filter, min, max, classes] : row.items) {
            CMergeSelectedItem* item = definition.AddItem(id++);
            item->m_filter = filter;
            item->m_min = min;
            item->m_max = max;
            // Splits at the bars. For "A|C" the first bar is at 1 and gives "A", then the search
            // from 2 finds none, so the size 3 is used and gives "C"; from becomes 4 and the loop
            // ends. An empty string adds no value.
            for (size_t from = 0; !classes.empty() && from <= classes.size();) {
                const size_t bar = std::min(classes.find('|', from), classes.size());
                item->m_values.push_back(classes.substr(from, bar - from));
                from = bar + 1;
            }
        }
        const std::string text = definition.BuildText();

        CMergeDefinition read;
        read.Parse(text);
        // The texts are compared, not all the fields, because settings the writer leaves out
        // cannot come back.
        EXPECT_EQ(read.BuildText(), text);
        EXPECT_EQ(read.m_requirement, row.requirement);
        // Without a requirement no filter is written, so the keep setting is not in the text and
        // reads as its default 1.
        EXPECT_EQ(read.m_keepNotQualified, row.requirement == 0 ? 1 : row.keep);
        EXPECT_EQ(read.GetItemCount(), definition.GetItemCount());

        if (lint) {
            const std::string path = folder.Path() + "/merge" + std::to_string(index) + ".xml";
            // The stream is a temporary, closed at the end of this statement, so the file is
            // complete before xmllint opens it.
            std::ofstream(path) << text;
            std::string messages;
            EXPECT_TRUE(XmllintAccepts(path, messages)) << messages << text;
        }

        // The server's reading: the items in order by their "%X" ids, each item's filter on
        // the same five competitors, then the collector's options.
        CXmlDocument document;
        ASSERT_TRUE(document.SetDocumentUtf8(text));
        ASSERT_TRUE(document.FindElement(u"MERGE"));
        document.EnterElement();
        int seen = 0;
        // Each round must end on the level of the RESULTS elements. That is why LeaveElement
        // follows each successful EnterElement, and only those.
        while (document.FindElement(u"RESULTS")) {
            unsigned serverId = 0;
            ASSERT_EQ(std::sscanf(document.GetAttributeText("id").c_str(), "%X", &serverId), 1);
            // Stops the test if the server finds more items than were written, before the index
            // runs past the list. The count after the loop catches the opposite case.
            ASSERT_LT(seen, definition.GetItemCount());
            const CMergeSelectedItem& item = *definition.GetItemAt(seen++);
            EXPECT_EQ(serverId, item.m_id);
            MergeRows source = SourceRows();
            if (document.EnterElement()) {
                // The filter reads its settings from the element the document stands on, so FILTER
                // must be found first. Qualified items are left out here and in the comparison
                // below; for them only the id is checked.
                if (document.FindElement(u"FILTER") && item.m_filter != CMergeSelectedItem::kFilterQualified)
                    CMergeFilter(document, nullptr).Apply(source);
                document.LeaveElement();
            }
            if (item.m_filter != CMergeSelectedItem::kFilterQualified) {
                EXPECT_EQ(Kept(source), Meant(item)) << text;
            }
        }
        EXPECT_EQ(seen, definition.GetItemCount());
        ASSERT_TRUE(document.FindElement(u"COLLECTOR"));
        // The options are read while the document stands on the collector itself, before the
        // position check below enters it.
        const SCollectorOptions options = SCollectorOptions::Read(document);
        const auto& identifiers = definition.GetUniqueIdentifiers();
        // A duplicate key without a text is expected to reach the server as an empty string.
        EXPECT_EQ(options.duplicate, identifiers.count(row.duplicate) ? identifiers.at(row.duplicate) : "");
        EXPECT_EQ(options.method, row.method);
        // Best counts of 0 and -1 both end up as 0xFFFF on the server's side, while 3 stays 3.
        EXPECT_EQ(options.bestx, row.bestX > 0 ? row.bestX : 0xFFFF);
        // The text stores descending and the server keeps the opposite, so 0 must read as true.
        EXPECT_EQ(options.ascending, row.descending == 0);
        EXPECT_EQ(options.tieSolver, row.tieSolver);
        EXPECT_TRUE(options.counting);
        // A position requirement: positions below the limit qualify; the others go, or stay
        // marked not qualified.
        if (row.requirement == CMergeDefinition::kRequirePosition) {
            ASSERT_TRUE(document.EnterElement());
            ASSERT_TRUE(document.FindElement(u"FILTER"));
            MergeRows merged = SourceRows();
            CMergeFilter(document, nullptr).Apply(merged);
            // A row counts as qualified while its m_rowByte is not zero, which also holds apart
            // the rows that were kept but did not qualify.
            std::string qualified;
            for (const auto& r : merged)
                if (r->m_rowByte != 0)
                    qualified += r->m_number;
            // Limit 3 gives "12" and limit 2 gives "1". Limit 30 would ask for 29 characters, so
            // it is capped at the five rows there are.
            EXPECT_EQ(qualified, std::string("12345").substr(0, static_cast<size_t>(std::min(row.limit - 1, 5))));
            // With limit 3 and keep 0, rows 3 to 5 are removed and two remain. With keep 1 all
            // five stay, whatever the limit.
            EXPECT_EQ(merged.size(), row.keep != 0 ? 5u : qualified.size());
        }
        // The index names the trace and the file and also sets the ids, so it must advance once
        // per row.
        ++index;
    }
}

}  // namespace
}  // namespace ravelo::test
