// The points wizard's class-group keys and its assignment document: how a key splits into class
// names, and the document of one group, of every class as one group and of several groups.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Libraries/ResultPage/Points.h"
#include "framework/data/PointsScheme.h"

namespace ravelo::test {
namespace {

using Names = std::vector<std::string>;

// The document without its line breaks.
std::string Flat(std::string text)
{
    std::erase(text, '\r');
    std::erase(text, '\n');
    return text;
}

TEST(PointsAssignmentTest, AKeySplitsAtTabsIntoItsClassNames)
{
    const struct {
        const char* key;
        Names names;
    } cases[] = {
        {"A", {"A"}}, {"A\tB", {"A", "B"}}, {"A\tB\tC\t", {"A", "B", "C"}},
        {"", {""}},   {"\tB", {"", "B"}},   {"Pro Am\tJunior", {"Pro Am", "Junior"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPoints::SplitKey(c.key), c.names) << c.key;
}

TEST(PointsAssignmentTest, TheDocumentHoldsEveryGroupInKeyOrderAndSaysWhetherItIsPerClass)
{
    CPointsScheme top;
    top.SetName("Top & \"Co\"");
    CPointsScheme club;
    club.SetName("Club");
    const struct {
        const char* what;
        std::vector<std::pair<std::string, const CPointsScheme*>> groups;
        std::string document;
    } cases[] = {
        {"one class",
         {{"A", &top}},
         "<ASSIGN PERCLASS=\"0\"><POINTS CLASS=\"A\" SCHEME=\"Top &amp; &quot;Co&quot;\"/></ASSIGN>"},
        {"one scheme for all",
         {{"A\tB\tC\t", &club}},
         // A tab in an attribute is a character reference: a reader turns a raw one into a blank.
         "<ASSIGN PERCLASS=\"0\"><POINTS CLASS=\"A&#9;B&#9;C&#9;\" SCHEME=\"Club\"/></ASSIGN>"},
        {"groups in key order",
         {{"C", &top}, {"A\tB", &club}},
         "<ASSIGN PERCLASS=\"1\"><POINTS CLASS=\"A&#9;B\" SCHEME=\"Club\"/><POINTS CLASS=\"C\" SCHEME=\"Top &amp; "
         "&quot;Co&quot;\"/></ASSIGN>"},
        {"none", {}, "<ASSIGN PERCLASS=\"1\"/>"},
    };
    for (const auto& c : cases) {
        CPoints points(0x40000001);
        for (const auto& [key, scheme] : c.groups)
            points.AddGroup(key, scheme);
        EXPECT_EQ(Flat(points.BuildAssignmentDocument()), c.document) << c.what;
    }
}

}  // namespace
}  // namespace ravelo::test
