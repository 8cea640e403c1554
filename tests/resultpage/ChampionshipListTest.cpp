// The championship list on the data model's notices alone: the identifier of a new championship,
// entities added, changed (the object and its serial stay), deleted and unknown actions; the
// display order; observers that come and go during a notice; deleting what the list does not hold.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Libraries/ResultPage/championship/ChampionshipList.h"
#include "framework/data/BaseChampionship.h"
#include "framework/kernel/XmlDocument.h"

namespace ravelo::Championship {
namespace {

TEST(ChampionshipListTest, IdentifierRunsTheLocalTimeWithoutMinutesAndTheNumberTogether)
{
    const struct {
        int64_t localSeconds;
        int number;
        const char* id;
    } cases[] = {
        {1709647629, 4711, "050212414094711"},  // 5 March 2024, 14:07:09: day, month from 0, years since 1900
        {946684745, 0, "31119923050"},          // 31 December 1999, 23:59:05
        {0, 32767, "010070000032767"},          // 1 January 1970
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeChampionshipId(c.localSeconds, c.number), c.id);

    // Identifiers of one run differ in their number.
    CChampionshipList list;
    std::vector<std::string> numbers;
    for (int i = 0; i < 8; ++i) {
        const std::string id = list.NewChampionship()->id;
        numbers.push_back(id.substr(id.size() - 3));
    }
    std::sort(numbers.begin(), numbers.end());
    EXPECT_NE(numbers.front(), numbers.back());
}

// An entity with the document of a championship of that name and season.
CBaseChampionship Entity(uint32_t id, const std::string& name, const std::string& season)
{
    CChampionship c(nullptr, nullptr, 0, -1);
    c.name = name;
    c.season = season;
    CXmlDocument document;
    c.WriteXml(document);
    CBaseChampionship entity;
    entity.m_id = id;
    entity.m_definition = document.GetDocumentText();
    return entity;
}

struct SNotes : CChampionshipListObserver {
    void OnListChanged(int action, CChampionship* c) override
    {
        notes.push_back(std::to_string(action) + " " + (c != nullptr ? c->name : "-"));
    }
    std::vector<std::string> notes;
};

std::string Order(CChampionshipList& list)
{
    std::string order;
    for (CChampionship* c = list.GetFirst(); c != nullptr; c = list.GetNext())
        order += c->season + ":" + c->name + "#" + std::to_string(c->serial) + " ";
    return order;
}

TEST(ChampionshipListTest, NoticesKeepObjectsAndSerialsAndTheOrderIsNewestSeasonThenNameBytes)
{
    CChampionshipList list;
    SNotes notes;
    list.AddObserver(&notes);
    list.AddObserver(&notes);
    CBaseChampionship a = Entity(10, "alpha", "2024");
    CBaseChampionship z = Entity(11, "Zeta", "2024");
    CBaseChampionship m = Entity(12, "Mid", "2025");
    for (CBaseChampionship* e : {&a, &z, &m})
        list.Update(1, e, 0, 0);
    EXPECT_EQ(Order(list), "2025:Mid#3 2024:Zeta#2 2024:alpha#1 ");
    CChampionship* held = list.FindById(10);
    ASSERT_NE(held, nullptr);

    CBaseChampionship renamed = Entity(10, "Beta", "2026");
    list.Update(2, &renamed, 0, 0);
    EXPECT_EQ(list.FindById(10), held) << "the same object";
    EXPECT_EQ(Order(list), "2026:Beta#1 2025:Mid#3 2024:Zeta#2 ");
    // A text that is no championship document keeps the settings and drops the rounds.
    CBaseChampionship broken = renamed;
    held->AddRound();
    broken.m_definition = "<round/>";
    list.Update(2, &broken, 0, 0);
    EXPECT_EQ(held->name, "Beta");
    EXPECT_EQ(held->GetRoundCount(), 0);

    list.Update(3, &z, 0, 0);
    list.Update(9, &m, 0, 0);
    EXPECT_EQ(list.FindById(11), nullptr);
    EXPECT_EQ(Order(list), "2026:Beta#1 2025:Mid#3 ");
    EXPECT_EQ(notes.notes, (std::vector<std::string>{"1 alpha", "1 Zeta", "1 Mid", "2 Beta", "2 Beta", "3 -"}))
        << "one observer once; no notice for an unknown action";

    // Deleting one the list does not hold: 0 and nothing else.
    CChampionship stranger(nullptr, nullptr, 99, 12);
    EXPECT_EQ(list.Delete(&stranger), 0);
    EXPECT_EQ(list.Delete(nullptr), 0);
    EXPECT_EQ(list.GetCount(), 2);
    list.RemoveObserver(&notes);
}

// Removes itself, or adds another observer, on its first notice.
struct SChanging : SNotes {
    void OnListChanged(int action, CChampionship* c) override
    {
        SNotes::OnListChanged(action, c);
        if (list == nullptr)
            return;
        CChampionshipList* l = list;
        list = nullptr;
        if (other != nullptr)
            l->AddObserver(other);
        else
            l->RemoveObserver(this);
    }
    CChampionshipList* list = nullptr;
    SNotes* other = nullptr;
};

TEST(ChampionshipListTest, ObserversThatComeAndGoDuringANoticeNeitherSkipNorRepeatOthers)
{
    CChampionshipList list;
    SNotes first;
    SChanging leaving;
    SNotes middle;
    SChanging adding;
    SNotes added;
    SNotes last;
    leaving.list = &list;
    adding.list = &list;
    adding.other = &added;
    for (CChampionshipListObserver* o :
         std::vector<CChampionshipListObserver*>{&first, &leaving, &middle, &adding, &last})
        list.AddObserver(o);
    CBaseChampionship e = Entity(1, "Cup", "2024");
    list.Update(1, &e, 0, 0);
    list.Update(2, &e, 0, 0);
    const std::vector<std::string> both = {"1 Cup", "2 Cup"};
    EXPECT_EQ(first.notes, both);
    EXPECT_EQ(leaving.notes, std::vector<std::string>{"1 Cup"});
    EXPECT_EQ(middle.notes, both);
    EXPECT_EQ(adding.notes, both);
    EXPECT_EQ(last.notes, both);
    EXPECT_EQ(added.notes, both) << "added at the end during the first notice, it hears it too";
}

}  // namespace
}  // namespace ravelo::Championship
