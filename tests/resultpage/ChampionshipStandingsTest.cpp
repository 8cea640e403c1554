// A championship's standings: totals and drops by the valid method, the ranking by net points and
// the tie rules (with their direction), the tie orders set by hand and when they are cleared,
// positions and gaps.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Libraries/ResultPage/championship/Championship.h"
#include "tests/resultpage/ChampionshipSeason.h"

namespace ravelo::Championship {
namespace {

std::string Order(CChampionship& c)
{
    std::string order;
    for (CStandingsEntry* e = c.GetFirstStanding(); e != nullptr; e = c.GetNextStanding())
        order += e->GetNo() + (e->decidedByRule != 0 ? "*" : "") + " ";
    return order;
}

TEST(ChampionshipStandingsTest, TieRulesRankEntriesOfEqualNetPoints)
{
    const struct {
        const char* what;
        int tie;
        int sort;
        std::vector<std::vector<SRecord>> rounds;
        const char* order;  // "*": separated by a rule
    } cases[] = {
        {"most runs won beats more second places, descending",
         CChampionship::kMostRunsWon,
         CChampionship::kMostPoints,
         {{{"2", "1", {{5, "1"}, {5, "2"}, {5, "2"}, {5, "2"}}},
           {"1", "2", {{10, "1"}, {10, "1"}, {0, "5"}, {0, "5"}}}}},
         "1* 2* "},
        {"most runs won, ascending",
         CChampionship::kMostRunsWon,
         CChampionship::kLessPoints,
         {{{"2", "1", {{5, "1"}, {5, "2"}, {5, "2"}, {5, "2"}}},
           {"1", "2", {{10, "1"}, {10, "1"}, {0, "5"}, {0, "5"}}}}},
         "1* 2* "},
        {"last run: a place before none",
         CChampionship::kLastRun,
         CChampionship::kMostPoints,
         {{{"1", "", {{5, ""}}}, {"2", "", {{5, "3"}}}}},
         "2* 1* "},
        {"last round: the later round first",
         CChampionship::kLastRound,
         CChampionship::kMostPoints,
         {{{"1", "1", {{5, "1"}}}, {"2", "2", {{5, "2"}}}}, {}, {{"1", "5", {{5, "5"}}}}, {{"2", "9", {{5, "9"}}}}},
         "2* 1* "},
        {"points of all rounds, fewer points: the lower worst round",
         CChampionship::kPointsAllRounds,
         CChampionship::kLessPoints,
         {{{"1", "", {{4, ""}}}, {"2", "", {{2, ""}}}}, {{"1", "", {{4, ""}}}, {"2", "", {{6, ""}}}}},
         "2* 1* "},
        {"points of the last round",
         CChampionship::kPointsLastRound,
         CChampionship::kMostPoints,
         {{{"1", "", {{6, ""}}}, {"2", "", {{2, ""}}}}, {{"1", "", {{2, ""}}}, {"2", "", {{6, ""}}}}},
         "2* 1* "},
        {"nothing separates: the numbers",
         CChampionship::kMostRunsWon,
         CChampionship::kMostPoints,
         {{{"b", "", {{5, ""}}}, {"a", "", {{5, ""}}}}},
         "a b "},
        {"tie orders 2 and 1",
         CChampionship::kPointsLastRun,
         CChampionship::kMostPoints,
         {{{"1", "", {{5, ""}}, 2}, {"2", "", {{5, ""}}, 1}}},
         "2 1 "},
        {"one tie order only: the numbers",
         CChampionship::kPointsLastRun,
         CChampionship::kMostPoints,
         {{{"2", "", {{5, ""}}, 1}, {"1", "", {{5, ""}}, 0}}},
         "1 2 "},
        {"net points first",
         CChampionship::kMostRunsWon,
         CChampionship::kMostPoints,
         {{{"1", "1", {{5, "1"}}}, {"2", "2", {{6, "2"}}}}},
         "2 1 "},
    };
    for (const auto& c : cases) {
        CChampionship championship = Season(c.rounds, c.tie, c.sort);
        championship.Calculate();
        EXPECT_EQ(Order(championship), c.order) << c.what;
    }
}

TEST(ChampionshipStandingsTest, TheValidMethodDropsResultsOrRounds)
{
    const struct {
        const char* what;
        int method;
        int count;
        bool dqAsZero;
        std::vector<std::vector<SRecord>> rounds;
        double total;
        double dropped;
        std::vector<int> validGroups;
        std::vector<int> validItems;
    } cases[] = {
        {"valid runs: the 5 goes", 1, 2, false, {{{"1", "", {{10, ""}, {8, ""}, {5, ""}}}}}, 23, 5, {1}, {1, 1, 0}},
        {"valid runs, disqualified as zero",
         1,
         2,
         true,
         {{{"1", "", {{10, "", 0}, {8, ""}, {5, ""}}}}},
         13,
         5,
         {1},
         {1, 1, 0}},
        {"valid runs, disqualified counted",
         1,
         2,
         false,
         {{{"1", "", {{10, "", 0}, {8, ""}, {5, ""}}}}},
         23,
         5,
         {1},
         {1, 1, 0}},
        {"valid events: the 20 goes",
         2,
         1,
         false,
         {{{"1", "", {{20, ""}}}}, {{"1", "", {{30, ""}}}}},
         50,
         20,
         {0, 1},
         {1, 1}},
        {"valid runs, none counts", 1, 0, false, {{{"1", "", {{10, ""}, {8, ""}}}}}, 18, 18, {1}, {0, 0}},
        {"valid events, none counts",
         2,
         0,
         false,
         {{{"1", "", {{20, ""}}}}, {{"1", "", {{30, ""}}}}},
         50,
         50,
         {0, 0},
         {1, 1}},
        {"all count", 0, 1, false, {{{"1", "", {{10, ""}, {8, ""}}}}}, 18, 0, {1}, {1, 1}},
    };
    for (const auto& c : cases) {
        CChampionship championship = Season(c.rounds);
        championship.validmethod = c.method;
        championship.validcount = c.count;
        championship.dqaszero = c.dqAsZero;
        championship.Calculate();
        CStandingsEntry* entry = championship.GetFirstStanding();
        ASSERT_NE(entry, nullptr) << c.what;
        EXPECT_EQ(entry->total, c.total) << c.what;
        EXPECT_EQ(entry->dropped, c.dropped) << c.what;
        std::vector<int> groups;
        std::vector<int> items;
        for (const auto& group : entry->Groups().Items()) {
            groups.push_back(group->valid);
            for (const auto& item : group->Items().Items())
                items.push_back(item->valid);
        }
        EXPECT_EQ(groups, c.validGroups) << c.what;
        EXPECT_EQ(items, c.validItems) << c.what;
    }
}

TEST(ChampionshipStandingsTest, TieOrdersGoWhenARuleSeparatesTheEntriesAndGapsFollowTheDirection)
{
    // Tied on everything: the tie orders decide and stay.
    std::vector<std::vector<SRecord>> rounds = {{{"1", "", {{5, ""}}, 2}, {"2", "", {{5, ""}}, 1}}};
    CChampionship kept = Season(rounds, CChampionship::kPointsLastRun);
    kept.Calculate();
    EXPECT_EQ(Order(kept), "2 1 ");
    EXPECT_EQ(kept.GetRound(0)->Competitors().Get(0)->tiesolver, 2);
    EXPECT_EQ(kept.GetRound(0)->Competitors().Get(1)->tiesolver, 1);

    // A later round's points of the last run separate them: the tie orders are cleared.
    rounds.push_back({{"1", "", {{7, ""}}}, {"2", "", {{3, ""}}}});
    rounds.push_back({{"1", "", {{3, ""}}}, {"2", "", {{7, ""}}}});
    CChampionship separated = Season(rounds, CChampionship::kPointsLastRun);
    separated.Calculate();
    EXPECT_EQ(Order(separated), "2* 1* ");
    EXPECT_EQ(separated.GetRound(0)->Competitors().Get(0)->tiesolver, 0);
    EXPECT_EQ(separated.GetRound(0)->Competitors().Get(1)->tiesolver, 0);

    const struct {
        int sort;
        std::vector<double> positions;
        std::vector<double> leader;
        std::vector<double> previous;
    } gaps[] = {
        {CChampionship::kMostPoints, {1, 2, 3}, {0, 2, 5}, {0, 2, 3}},
        {CChampionship::kLessPoints, {1, 2, 3}, {0, -3, -5}, {0, -3, -2}},
    };
    for (const auto& g : gaps) {
        CChampionship c = Season({{{"1", "", {{10, ""}}}, {"2", "", {{8, ""}}}, {"3", "", {{5, ""}}}}},
                                 CChampionship::kMostRunsWon, g.sort);
        c.Calculate();
        std::vector<double> positions;
        std::vector<double> leader;
        std::vector<double> previous;
        for (CStandingsEntry* e = c.GetFirstStanding(); e != nullptr; e = c.GetNextStanding()) {
            positions.push_back(e->position);
            leader.push_back(e->gapToLeader);
            previous.push_back(e->gapToPrevious);
        }
        EXPECT_EQ(positions, g.positions);
        EXPECT_EQ(leader, g.leader);
        EXPECT_EQ(previous, g.previous);
    }
    CChampionship empty(nullptr, nullptr, 1, -1);
    empty.Calculate();
    EXPECT_EQ(empty.GetStandingCount(), 0);
}

}  // namespace
}  // namespace ravelo::Championship
