// A merge's hand edits as position plans: removing rows renumbers the rest by position, a move
// shifts the rows between the two positions, a position filter flips the qualified flags of the
// rows that cross its maximum, and neighbouring equal non-zero totals are tie-marked.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

#include "Libraries/ResultPage/MergeRowEdits.h"

namespace ravelo {

void PrintTo(const SMergeRowChange& c, std::ostream* os)
{
    *os << "row " << c.rowId << " pos " << c.position << " q " << c.qualified;
}

namespace test {
namespace {

// Rows 11 to 15 at positions 1 to 5, held in the merge out of position order; the first three
// qualified.
const std::vector<SMergeRowState> kFive = {{13, 3, true}, {11, 1, true}, {15, 5, false}, {12, 2, true}, {14, 4, false}};

TEST(MergeRowEditsTest, RemovingRowsRenumbersTheRestByPosition)
{
    const struct {
        const char* name;
        std::vector<SMergeRowState> rows;
        std::set<uint32_t> removed;
        std::vector<SMergeRowChange> expected;
    } cases[] = {
        {"positions 2 and 4 of 5", kFive, {12, 14}, {{11, 1, -1}, {13, 2, -1}, {15, 3, -1}}},
        {"the first", kFive, {11}, {{12, 1, -1}, {13, 2, -1}, {14, 3, -1}, {15, 4, -1}}},
        {"all", kFive, {11, 12, 13, 14, 15}, {}},
        // Equal positions keep the merge's order; gaps close.
        {"ties and gaps",
         {{7, 4, false}, {8, 2, false}, {9, 2, false}, {10, 9, false}},
         {8},
         {{9, 1, -1}, {7, 2, -1}, {10, 3, -1}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RenumberAfterRemoval(c.rows, c.removed), c.expected) << c.name;
}

TEST(MergeRowEditsTest, AMoveShiftsTheRowsBetweenAndTheFilterFlipsQualifiedFlags)
{
    const struct {
        const char* name;
        uint32_t dragged;
        uint32_t target;
        std::optional<int> maxQualified;
        std::vector<SMergeRowChange> expected;
    } cases[] = {
        {"5 onto 2", 15, 12, std::nullopt, {{13, 4, -1}, {12, 3, -1}, {14, 5, -1}, {15, 2, -1}}},
        {"2 onto 5", 12, 15, std::nullopt, {{13, 2, -1}, {15, 4, -1}, {14, 3, -1}, {12, 5, -1}}},
        // The moved row qualifies, the row pushed from 3 to 4 no longer does.
        {"5 onto 2 with a maximum of 3", 15, 12, 3, {{13, 4, 0}, {12, 3, 1}, {14, 5, 0}, {15, 2, 1}}},
        {"a negative maximum counts as 0", 12, 11, -5, {{11, 2, 0}, {12, 1, 0}}},
        {"onto itself", 13, 13, 3, {}},
        {"an unknown row", 99, 12, std::nullopt, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MoveToPosition(kFive, c.dragged, c.target, c.maxQualified), c.expected) << c.name;
}

TEST(MergeRowEditsTest, NeighbouringEqualNonZeroTotalsAreTied)
{
    const struct {
        std::vector<double> totals;
        std::vector<bool> tied;
    } cases[] = {
        {{50, 40, 40, 30}, {false, true, true, false}},
        {{50, 50, 50}, {true, true, true}},
        {{20, 0, 0}, {false, false, false}},
        // Equal totals that are not neighbours are no tie.
        {{40, 30, 40}, {false, false, false}},
        {{}, {}},
        {{7}, {false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TiedTotals(c.totals), c.tied) << ::testing::PrintToString(c.totals);
}

}  // namespace
}  // namespace test
}  // namespace ravelo
