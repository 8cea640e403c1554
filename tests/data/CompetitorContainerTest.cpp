#include "framework/data/BaseCompetitorContainer.h"

#include <gtest/gtest.h>

namespace ravelo::test {
namespace {

// A container that can be filled directly, as the concrete container does
// from its messages.
class Container : public CBaseCompetitorContainer {
public:
    CBaseCompetitor* Add(uint32_t id, std::vector<uint32_t> transponders, std::string registration = "")
    {
        auto* c = new CBaseCompetitor;
        c->m_id = id;
        c->m_transponders = std::move(transponders);
        c->m_registration = std::move(registration);
        m_competitors.SetAt(id, c);
        return c;
    }
    void Delete(uint32_t id)
    {
        delete m_competitors.Lookup(id);
        m_competitors.RemoveKey(id);
    }
};

TEST(CompetitorContainerTest, TransponderIndexFindsTheRightCompetitor)
{
    Container container;
    CBaseCompetitor* nine = container.Add(9, {0x40000000u | 1234u, 77});
    CBaseCompetitor* five = container.Add(5, {0x20000000u | 1234u, 0, 0xFFFFFFFF});
    CBaseCompetitor* twelve = container.Add(12, {0x60000000u, 88});  // kind bits without a number
    container.Add(3, {0xFFFFFFFF});                                  // a row without a transponder
    container.RebuildTransponderIndex();

    struct Case {
        uint32_t query;
        CBaseCompetitor* expected;
    };
    // clang-format off
    const Case cases[] = {
        {1234, nine},                      // held twice: the higher id wins
        {0x20000000u | 1234u, nine},       // kinds do not matter
        {77, nine},
        {88, twelve},
        {0, nullptr},
        {0xFFFFFFFF, nullptr},
        {0x1FFFFFFF, nullptr},             // 0xFFFFFFFF is not entered under its low bits
        {0x60000000u, nullptr},
        {4321, nullptr},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(container.FindByTransponder(c.query), c.expected) << std::hex << c.query;
    (void)five;

    // The index follows the competitors only when rebuilt.
    container.Delete(9);
    container.RebuildTransponderIndex();
    EXPECT_EQ(container.FindByTransponder(1234), five);
    EXPECT_EQ(container.FindByTransponder(77), nullptr);
}

TEST(CompetitorContainerTest, FindByRegistrationTakesTheFirstInIdOrder)
{
    Container container;
    container.Add(20, {}, "ABC");
    CBaseCompetitor* low = container.Add(4, {}, "ABC");
    container.Add(7, {}, "abc");
    EXPECT_EQ(container.FindByRegistration("ABC"), low);
    EXPECT_EQ(container.FindByRegistration("abc")->m_id, 7u);
    EXPECT_EQ(container.FindByRegistration("AB"), nullptr);
    EXPECT_EQ(container.FindByRegistration(""), nullptr);

    // A search inside the owner's walk does not move the walk.
    CBaseCompetitor* first = container.GetFirst();
    EXPECT_EQ(first->m_id, 4u);
    container.FindByRegistration("ABC");
    EXPECT_EQ(container.GetNext()->m_id, 7u);
    EXPECT_EQ(container.GetNext()->m_id, 20u);
    EXPECT_EQ(container.GetNext(), nullptr);
    EXPECT_EQ(container.GetCount(), 3);
    EXPECT_EQ(container.GetCompetitor(7)->m_registration, "abc");
}

TEST(CompetitorContainerTest, DestructionDeletesTheCompetitors)
{
    // Leak-checked under the sanitizer build.
    auto* container = new Container;
    container->Add(1, {5});
    container->Add(2, {6});
    container->RebuildTransponderIndex();
    container->GetChanged().Add(container->GetCompetitor(1));
    delete container;
    SUCCEED();
}

}  // namespace
}  // namespace ravelo::test
