// Merge filters on hand-made rows: which rows stay, which are marked, and the description.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MergeRowsFixture.h"
#include "framework/kernel/XmlDocument.h"
#include "server/results/MergeFilter.h"

namespace ravelo::test {
namespace {

// Applies the one "FILTER" element of the text. Without a language table and without the
// classified-text run the texts are their keys.
std::string ApplyFilter(const std::string& element, MergeRows& rows)
{
    CXmlDocument document;
    EXPECT_TRUE(document.SetDocumentUtf8(element));
    EXPECT_TRUE(document.FindElement(u"FILTER"));
    return CMergeFilter(document, nullptr).Apply(rows);
}

// Rows at positions 1..count, ids equal to positions.
MergeRows Positioned(int count)
{
    MergeRows rows;
    for (int i = 1; i <= count; ++i) {
        rows.push_back(MakeRow(static_cast<uint32_t>(i), 0, {SCell{}}));
        rows.back()->m_position = static_cast<uint16_t>(i);
    }
    return rows;
}

// Ids of the rows with qualified byte 0.
std::vector<uint32_t> Marked(const MergeRows& rows)
{
    std::vector<uint32_t> ids;
    for (const auto& row : rows)
        if (row->m_rowByte == 0)
            ids.push_back(row->m_id);
    return ids;
}

TEST(MergeFilterTest, PositionRemovesOrMarksAndDescribes)
{
    struct Case {
        const char* element;
        std::vector<uint32_t> kept;
        std::vector<uint32_t> marked;
        const char* description;
    };
    // clang-format off
    const Case cases[] = {
        {R"(<FILTER name="pos" min="0" max="10"/>)", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {},
         "lgLabel_NotClassified (lgLabel_From_Pos 10)"},
        {R"(<FILTER name="pos" min="0" max="10" keep_not_qualified="1"/>)", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {11, 12},
         "lgLabel_NotClassified (lgLabel_From_Pos 10)"},
        {R"(<FILTER name="pos" min="3" max="4"/>)", {3, 4}, {}, "lgLabel_NotClassified (lgLabel_From_Pos 4)"},
        // Without "max" nobody qualifies.
        {R"(<FILTER name="pos"/>)", {}, {}, "lgLabel_NotClassified (lgLabel_From_Pos 0)"},
        // Unknown kinds change nothing.
        {R"(<FILTER name="other" max="1"/>)", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}, ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        MergeRows rows = Positioned(12);
        EXPECT_EQ(ApplyFilter(c.element, rows), c.description);
        EXPECT_EQ(Ids(rows), c.kept);
        EXPECT_EQ(Marked(rows), c.marked);
    }
}

TEST(MergeFilterTest, PointsKeepTheRange)
{
    MergeRows rows;
    for (double points : {0.0, 5.0, 10.0, 10.5, 20.0})
        rows.push_back(MakeRow(static_cast<uint32_t>(points * 10), 0, {SCell{.points = points}}));
    EXPECT_EQ(ApplyFilter(R"(<FILTER name="points" min="5" max="10.5" keep_not_qualified="1"/>)", rows), "");
    EXPECT_EQ(Ids(rows), (std::vector<uint32_t>{50, 100, 105}));
}

TEST(MergeFilterTest, FieldMatchesExactly)
{
    struct Case {
        const char* element;
        std::vector<uint32_t> kept;
    };
    // clang-format off
    const Case cases[] = {
        {R"(<FILTER name="field" field="class" value0="A" value1="B"/>)", {1, 2}},
        // Reading stops at the first empty value.
        {R"(<FILTER name="field" field="class" value0="A" value1="" value2="B"/>)", {1}},
        {R"(<FILTER name="field" field="additional1" value0="x"/>)", {2}},
        // No value, or a field that is not offered: nothing changes.
        {R"(<FILTER name="field" field="class"/>)", {1, 2, 3, 4, 5}},
        {R"(<FILTER name="field" field="no" value0="1"/>)", {1, 2, 3, 4, 5}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        MergeRows rows;
        for (const char* cls : {"A", "B", "C", "", "a"}) {
            rows.push_back(MakeRow(static_cast<uint32_t>(rows.size() + 1), 0, {SCell{}}));
            rows.back()->m_class = cls;
        }
        rows[1]->SetAdditional(0, "x");
        EXPECT_EQ(ApplyFilter(c.element, rows), "");
        EXPECT_EQ(Ids(rows), c.kept);
    }
}

TEST(MergeFilterTest, QualificationRules)
{
    // Leader first; ids are the rows' order.
    struct Case {
        const char* element;
        std::vector<SCell> cells;
        std::vector<uint32_t> kept;
        const char* description;
    };
    const SCell leader10{.best = 60 * kSec, .laps = 10};
    // clang-format off
    const Case cases[] = {
        {R"(<FILTER name="qualified" type="laps" percentage="75"/>)",
         {leader10, {.laps = 8}, {.laps = 7}}, {1, 2}, "lgLabel_NotClassified (75% = 8 lgHeader_Laps)"},
        {R"(<FILTER name="qualified" type="lapsdown" percentage="75"/>)",
         {leader10, {.laps = 7}, {.laps = 6}}, {1, 2}, "lgLabel_NotClassified (75% = 7 lgHeader_Laps)"},
        {R"(<FILTER name="qualified" type="minlaps" minlaps="9"/>)",
         {leader10, {.laps = 9}, {.laps = 8}}, {1, 2}, "lgLabel_NotClassified (9 lgHeader_Laps)"},
        {R"(<FILTER name="qualified" type="bestlaptime" percentage="110"/>)",
         {leader10, {.best = 66 * kSec}, {.best = 66 * kSec + 1000}, {}}, {1, 2}, "lgLabel_NotClassified (110% = 1:06.0)"},
        // The second row has no best lap: the first and third are averaged (60 s and 62 s).
        {R"(<FILTER name="qualified" type="bestlaptime_topx" topx="3" percentage="100"/>)",
         {leader10, {}, {.best = 62 * kSec}, {.best = 61 * kSec}, {.best = 61 * kSec + 1}}, {1, 4},
         "lgLabel_NotClassified (100% lgLabel_Top_X 2 = 1:01.0)"},
        {R"(<FILTER name="qualified" type="minbestlaptime" time="61000000"/>)",
         {leader10, {.best = 61 * kSec}, {.best = 62 * kSec}}, {1, 2}, "lgLabel_NotClassified (1:01.0)"},
        // A leader without a best lap gives no limit: nothing is filtered.
        {R"(<FILTER name="qualified" type="bestlaptime" percentage="110"/>)",
         {{.laps = 3}, {.best = 66 * kSec}}, {1, 2}, ""},
        {R"(<FILTER name="qualified" type="other" percentage="110"/>)", {leader10, {}}, {1, 2}, ""},
        {R"(<FILTER name="qualified" type="laps" percentage="75"/>)", {}, {}, ""},
        // Percentages that are no sane number filter nothing.
        {R"(<FILTER name="qualified" type="laps" percentage="1e999"/>)",
         {leader10, {.laps = 8}, {.laps = 7}}, {1, 2, 3}, ""},
        {R"(<FILTER name="qualified" type="lapsdown" percentage="nan"/>)",
         {leader10, {.laps = 8}, {.laps = 7}}, {1, 2, 3}, ""},
        {R"(<FILTER name="qualified" type="bestlaptime" percentage="-1e999"/>)",
         {leader10, {.best = 66 * kSec}, {.best = 600 * kSec}}, {1, 2, 3}, ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        MergeRows rows;
        for (const SCell& cell : c.cells)
            rows.push_back(MakeRow(static_cast<uint32_t>(rows.size() + 1), 0, {cell}));
        EXPECT_EQ(ApplyFilter(c.element, rows), c.description);
        EXPECT_EQ(Ids(rows), c.kept);
    }
}

TEST(MergeFilterTest, QualificationKeepsMarkedRows)
{
    MergeRows rows;
    for (uint16_t laps : {10, 8, 7})
        rows.push_back(MakeRow(laps, 0, {SCell{.laps = laps}}));
    ApplyFilter(R"(<FILTER name="qualified" type="laps" percentage="75" keep_not_qualified="1"/>)", rows);
    EXPECT_EQ(Ids(rows), (std::vector<uint32_t>{10, 8, 7}));
    EXPECT_EQ(Marked(rows), (std::vector<uint32_t>{7}));
}

}  // namespace
}  // namespace ravelo::test
