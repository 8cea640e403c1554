// The championship model: which records of the rounds join one standings entry under each
// duplicate rule, an entry's most common values, keeping chosen classes of a round, moving a
// tied entry up by hand, the record cursor's neighbours and the option words.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Libraries/ResultPage/championship/Championship.h"

namespace ravelo::Championship {
namespace {

// One record as plain texts: the fields that the duplicate rules compare. An empty registration
// stands for a record without one.
struct SRecord {
    const char* no;
    const char* cls;
    const char* first;
    const char* last;
    const char* driverRegistration;
};

// Every record in its own round, joined to the standings as a calculation joins them; the entry
// index (0-based) of each record.
std::vector<int> Join(CChampionship& championship, const std::vector<SRecord>& records)
{
    std::vector<int> entries;
    for (const SRecord& r : records) {
        // A round of its own for each record lets the calculated check below find a record again
        // by its round alone.
        CRound* round = championship.AddRound();
        CCompetitor* record = round->AddCompetitor();
        record->no = r.no;
        record->classname = r.cls;
        record->firstname = r.first;
        record->lastname = r.last;
        record->driverregistration = r.driverRegistration;
        // An entry of the standings that matches the record under the championship's duplicate
        // rule, or else a new one behind the others. Two records that share nothing therefore give
        // the indexes 0 and 1.
        CStandingsEntry* entry = championship.FindOrAddStanding(*record);
        entry->AddGroup(record, round);
        int index = 0;
        // The walk ends at the entry itself and does not test for the end of the list, so it
        // relies on FindOrAddStanding returning an entry that the standings hold.
        for (CStandingsEntry* e = championship.GetFirstStanding(); e != entry; e = championship.GetNextStanding())
            ++index;
        entries.push_back(index);
    }
    return entries;
}

TEST(ChampionshipModelTest, TheDuplicateRuleDecidesWhichRecordsAreOneEntry)
{
    // The rule is given as its bare number, so the table also fixes the values 0 to 3. In the
    // fallback case the second record has no registration and joins the first through number 7 and
    // class A, although that one has R1; the third differs in class and starts entry 1.
    const struct {
        const char* what;
        int duplicate;
        std::vector<SRecord> records;
        std::vector<int> entries;
    } cases[] = {
        {"noclass: one number in two classes", 1, {{"7", "A", "", "", ""}, {"7", "B", "", "", ""}}, {0, 1}},
        {"no: one number in two classes", 0, {{"7", "A", "", "", ""}, {"7", "B", "", "", ""}}, {0, 0}},
        {"noclass: class case aside", 1, {{"7", "Pro", "", "", ""}, {"7", "PRO", "", "", ""}}, {0, 0}},
        {"driverregistration: by registration across numbers",
         2,
         {{"7", "A", "", "", "R1"}, {"8", "B", "", "", "r1"}},
         {0, 0}},
        {"driverregistration: none falls back to number and class",
         2,
         {{"7", "A", "", "", "R1"}, {"7", "A", "", "", ""}, {"7", "B", "", "", ""}},
         {0, 0, 1}},
        {"name: case aside", 3, {{"1", "A", "Anna", "Berg", ""}, {"2", "B", "ANNA", "berg", ""}}, {0, 0}},
        {"name: not accents aside", 3, {{"1", "A", "Zoë", "Berg", ""}, {"1", "A", "Zoe", "Berg", ""}}, {0, 1}},
        {"another value: never", 9, {{"7", "A", "", "", ""}, {"7", "A", "", "", ""}}, {0, 1}},
    };
    for (const auto& c : cases) {
        CChampionship championship(nullptr, nullptr, 1, CChampionship::kNoEntity);
        championship.duplicate = c.duplicate;
        EXPECT_EQ(Join(championship, c.records), c.entries) << c.what;
        // The calculation joins the same records (the standings are in the records' order: no
        // points, no sort).
        championship.sort = 9;
        // Join has already filled the standings. Calculate must replace those entries, not add to
        // them: with both sets present each round would be found twice and the list of indexes
        // would be too long.
        championship.Calculate();
        std::vector<int> calculated;
        // Rounds outside, entries inside: with one record per round the indexes come out in the
        // order of the records, as in the expected list. The inner loop goes on after a hit, so a
        // round found under two entries also fails the comparison.
        for (CRound* round = championship.GetFirstRound(); round != nullptr; round = championship.GetNextRound()) {
            int index = 0;
            for (CStandingsEntry* e = championship.GetFirstStanding(); e != nullptr;
                 e = championship.GetNextStanding(), ++index)
                if (e->GetGroupForRound(round) != nullptr)
                    calculated.push_back(index);
        }
        EXPECT_EQ(calculated, c.entries) << c.what << " (calculated)";
    }
}

TEST(ChampionshipModelTest, AnEntryShowsItsMostCommonValueFirstInByteOrderOnEqualCounts)
{
    // The count decides first: two "b" win over one "B", although "B" is the smaller byte. With
    // one "B" and one "A" the counts are equal and "A" is shown. The empty text counts as a value
    // like the others, so two of them win over one "A".
    const struct {
        std::vector<const char*> classes;
        const char* shown;
    } cases[] = {
        {{"A", "A", "B"}, "A"}, {{"B", "A"}, "A"}, {{"b", "B", "b"}, "b"}, {{"", "", "A"}, ""}, {{}, ""},
    };
    for (const auto& c : cases) {
        CChampionship championship(nullptr, nullptr, 1, CChampionship::kNoEntity);
        // Under this rule the number alone joins the records, so the different classes meet in one
        // entry. The rule that looks at the class would give each class an entry of its own.
        championship.duplicate = CChampionship::kDuplicateNo;
        std::vector<SRecord> records;
        for (const char* cls : c.classes)
            records.push_back({"5", cls, "", "", ""});
        Join(championship, records);
        CStandingsEntry* entry = championship.GetFirstStanding();
        // The case without records has no entry at all; the empty text stands in for it.
        EXPECT_EQ(entry != nullptr ? entry->GetClass() : std::string(), c.shown);
    }
    // The full name has a space between its parts only when both are there: a last name alone is
    // shown without a leading blank. These entries stand outside a championship, and their groups
    // have no round.
    CStandingsEntry named;
    CCompetitor a;
    a.firstname = "Anna";
    a.lastname = "Berg";
    CCompetitor b;
    b.lastname = "Solo";
    named.AddGroup(&a, nullptr);
    EXPECT_EQ(named.GetFullName(), "Anna Berg");
    CStandingsEntry alone;
    alone.AddGroup(&b, nullptr);
    EXPECT_EQ(alone.GetFullName(), "Solo");
}

TEST(ChampionshipModelTest, KeepingClassesDropsTheOthersAndNumbersThePlacesAgain)
{
    struct SRow {
        const char* cls;
        const char* position;
    };
    // Keeping A leaves the positions 2, empty, 4 and x. The numbers go first in their order, then
    // the empty one, then x. Each gets its place in the new list, 1, 2 and 4; the empty one stays
    // empty but still uses up place 3.
    const std::vector<SRow> round = {{"A", "2"}, {"B", "1"}, {"A", ""}, {"A", "4"}, {"B", "3"}, {"A", "x"}};
    const struct {
        const char* what;
        std::vector<std::string> keep;
        // When every class is kept, the round is neither sorted nor renumbered: B with position 1
        // stays behind A with position 2, and x stays x. Unlike the duplicate rules, the class
        // choice heeds case, so "a" matches no record and empties the round.
        std::vector<std::string> left;  // class:position in the new order
    } cases[] = {
        {"every class: nothing changes", {"A", "B"}, {"A:2", "B:1", "A:", "A:4", "B:3", "A:x"}},
        {"class A: placed first, then renumbered", {"A"}, {"A:1", "A:2", "A:", "A:4"}},
        {"classes are bytes", {"a"}, {}},
    };
    for (const auto& c : cases) {
        CRound r;
        for (const SRow& row : round) {
            CCompetitor* record = r.AddCompetitor();
            record->classname = row.cls;
            record->position = row.position;
        }
        r.KeepClasses(c.keep);
        std::vector<std::string> left;
        for (CCompetitor* record = r.GetFirstCompetitor(); record != nullptr; record = r.GetNextCompetitor())
            left.push_back(record->classname + ":" + record->position);
        EXPECT_EQ(left, c.left) << c.what;
    }
}

TEST(ChampionshipModelTest, MovingATiedEntryUpGivesTheTiedEntriesTheirOrder)
{
    // Positions count from 1. Moving position 3 up swaps it with position 2, so the order becomes
    // 1, 3, 2. Seen by number, entry 2 now has tie order 3 and entry 3 has tie order 2. Position 1
    // has nothing above it and position 4 does not exist; in both cases the tie orders stay 0.
    const struct {
        const char* what;
        int position;
        std::vector<std::string> order;  // numbers
        std::vector<int> tieOrders;      // of the numbers 1, 2, 3
    } cases[] = {
        {"the third of three tied", 3, {"1", "3", "2"}, {1, 3, 2}},
        {"place 1", 1, {"1", "2", "3"}, {0, 0, 0}},
        {"past the end", 4, {"1", "2", "3"}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        CChampionship championship(nullptr, nullptr, 1, CChampionship::kNoEntity);
        championship.duplicate = CChampionship::kDuplicateNo;
        CRound* round = championship.AddRound();
        std::vector<CCompetitor*> records;
        for (const char* no : {"1", "2", "3"}) {
            CCompetitor* record = round->AddCompetitor();
            record->no = no;
            championship.FindOrAddStanding(*record)->AddGroup(record, round);
            records.push_back(record);
        }
        // The totals are set by hand, without a calculation, so that all three entries are tied
        // when the move is made.
        for (CStandingsEntry* e = championship.GetFirstStanding(); e != nullptr; e = championship.GetNextStanding())
            e->total = 10;
        championship.MoveStandingUp(c.position);
        std::vector<std::string> order;
        for (CStandingsEntry* e = championship.GetFirstStanding(); e != nullptr; e = championship.GetNextStanding())
            order.push_back(e->GetNo());
        EXPECT_EQ(order, c.order) << c.what;
        std::vector<int> tieOrders;
        // The tie order is read from the records of the round, not from the entries: the move has
        // to reach the records behind each entry.
        for (const CCompetitor* record : records)
            tieOrders.push_back(record->tiesolver);
        EXPECT_EQ(tieOrders, c.tieOrders) << c.what;
    }
}

TEST(ChampionshipModelTest, RecordsKnowTheirNeighboursAndRoundsTheirNumbers)
{
    CChampionship championship(nullptr, nullptr, 1, CChampionship::kNoEntity);
    CRound* first = championship.AddRound();
    CRound* second = championship.AddRound();
    EXPECT_EQ(first->index, 1);
    EXPECT_EQ(second->index, 2);
    CCompetitor* a = first->AddCompetitor();
    CCompetitor* b = first->AddCompetitor();
    // This record belongs to no round. Asked for the one before it, the round answers with its
    // last record, not with null.
    CCompetitor absent;
    EXPECT_EQ(first->GetPreviousCompetitor(a), nullptr);
    EXPECT_EQ(first->GetPreviousCompetitor(b), a);
    EXPECT_EQ(first->GetPreviousCompetitor(&absent), b);
    EXPECT_EQ(first->GetNextCompetitor(a), b);
    EXPECT_EQ(first->GetNextCompetitor(b), nullptr);
    // The result tells whether the championship held the round: 1 when it was taken out, 0 when it
    // was no longer there.
    EXPECT_EQ(championship.RemoveRound(first), 1);
    EXPECT_EQ(championship.RemoveRound(first), 0);
    EXPECT_EQ(second->index, 2) << "the others keep their numbers";
    // GetRound takes a place counted from 0, while index is a number given when the round is
    // added. After the removal they differ by more than one: the round at place 0 still has index
    // 2.
    EXPECT_EQ(championship.GetRound(0), second);
    EXPECT_EQ(championship.GetRound(1), nullptr);

    // Asking again for the same id returns the row already made, not a second one. FindResultRow
    // only looks and gives null for an id without a row.
    CResultRow* row = absent.GetOrAddResultRow(4);
    EXPECT_EQ(absent.GetOrAddResultRow(4), row);
    EXPECT_EQ(row->qualified, 1);
    EXPECT_EQ(row->GetPosition(), -1) << "an empty position";
    EXPECT_EQ(absent.FindResultRow(5), nullptr);
}

TEST(ChampionshipModelTest, EachSettingHasItsOptionWords)
{
    CChampionship championship(nullptr, nullptr, 1, CChampionship::kNoEntity);
    // A number has a meaning only within its setting: 3 is "lastround" for a tie and "name" for
    // duplicates. Words must match in case, so "Mostpoints" is unknown.
    const struct {
        const char* setting;
        const char* word;
        int value;  // -1: not a word of the setting
    } cases[] = {
        {"sort", "mostpoints", 0},         {"sort", "lesspoints", 1},       {"sort", "Mostpoints", -1},
        {"tie", "pointslastrun", 6},       {"tie", "lastround", 3},         {"duplicate", "name", 3},
        {"validmethod", "validevents", 2}, {"viewmode", "viewrunevent", 2}, {"viewmode", "all", -1},
    };
    for (const auto& c : cases) {
        int32_t value = -1;
        EXPECT_EQ(championship.FindOptionValue(c.setting, c.word, value), c.value >= 0) << c.word;
        // For an unknown word only the false result is checked; what happens to the value is left
        // open.
        if (c.value >= 0) {
            EXPECT_EQ(value, c.value) << c.word;
            EXPECT_EQ(championship.GetOptionWord(c.setting, c.value), c.word);
        }
    }
    // A number without a word gives the empty text. The two checks after it fix the defaults of a
    // new championship, which the lookups above have not changed.
    EXPECT_EQ(championship.GetOptionWord("sort", 2), "");
    EXPECT_EQ(championship.duplicate, CChampionship::kDuplicateNoClass);
    EXPECT_FALSE(championship.dqaszero);
}

}  // namespace
}  // namespace ravelo::Championship
