// Points schemes read from their XML text (fixtures in points/, checked with xmllint).

#include "framework/data/PointsScheme.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "framework/kernel/Languages.h"
#include "tests/kernel/CommaLocale.h"
#include "tests/support/Xmllint.h"

namespace ravelo::test {
namespace {

// RAVELO_SOURCE_DIR makes the path independent of the folder the tests are started from.
std::string Fixture(const std::string& name)
{
    return std::string(RAVELO_SOURCE_DIR) + "/tests/results/points/" + name;
}

// A file that cannot be opened gives an empty string and no failure here, because the iterators of
// a failed stream are equal at once. Load then answers "Not an XML text", so a misspelt fixture
// name shows up as a failed expectation in the caller.
std::string Text(const std::string& name)
{
    std::ifstream in(Fixture(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// invalid.xml and nopoints.xml are in the list too: their markup is sound, so the refusals
// expected below come from the rules of a scheme and not from broken XML.
TEST(PointsSchemeTest, FixturesAreWellFormed)
{
    if (!HaveXmllint())
        GTEST_SKIP() << "xmllint is not installed";
    for (const char* name : {"table.xml", "descending.xml", "ascending.xml", "backwards.xml", "categories.xml",
                             "unclassified_none.xml", "invalid.xml", "nopoints.xml"}) {
        std::string messages;
        EXPECT_TRUE(XmllintAccepts(Fixture(name), messages)) << name << ": " << messages;
    }
}

TEST(PointsSchemeTest, PointsByPositionStatusAndClassification)
{
    struct {
        const char* file;
        int position;
        uint8_t status;
        // Matters for the descending kind, where the points follow from the count: with 10
        // classified, position 1 earns 10 and position 10 earns 1, that is count - position + 1.
        int classifiedCount;
        int classified;
        double points;
    } cases[] = {
        {"table.xml", 2, 0, 10, 1, 18},
        {"table.xml", 1, 0, 10, 1, 25},
        {"table.xml", 4, 0, 10, 1, 0},
        {"table.xml", 0, 0, 10, 1, 0},
        {"backwards.xml", 1, 0, 10, 1, 25},
        {"backwards.xml", 3, 0, 10, 1, 0},
        {"ascending.xml", 7, 0, 10, 1, 7},
        {"descending.xml", 1, 0, 10, 1, 10},
        {"descending.xml", 10, 0, 10, 1, 1},
        // Without "OTHER": DNS and DNF earn their position, DQ nothing.
        {"table.xml", 1, 6, 10, 1, 25},
        {"table.xml", 2, 2, 10, 1, 18},
        {"table.xml", 1, 3, 10, 1, 0},
        {"table.xml", 1, 7, 10, 1, 0},
        // An unclassified competitor without category earns the position by default.
        {"table.xml", 2, 0, 10, 0, 18},
        {"unclassified_none.xml", 2, 0, 10, 1, 8},
        {"unclassified_none.xml", 2, 0, 10, 0, 0},
        {"categories.xml", 1, 0, 10, 1, 2.5},
        {"categories.xml", 2, 1, 10, 0, 1.5},
        {"categories.xml", 1, 4, 10, 0, 0.5},
        {"categories.xml", 2, 7, 10, 1, 1.25},
        // A refused file is taken whole or not at all: none of the positions before the fault.
        {"invalid.xml", 1, 0, 10, 1, 0},
        {"invalid.xml", 2, 0, 10, 1, 0},
        {"invalid.xml", 1, 6, 10, 1, 0},
        {"nopoints.xml", 1, 0, 10, 1, 0},
        {"nopoints.xml", 1, 3, 10, 1, 0},
    };
    for (const auto& c : cases) {
        // std::to_string takes the uint8_t status as an int, so the trace shows it as a number and
        // not as a character.
        SCOPED_TRACE(std::string(c.file) + " position " + std::to_string(c.position) + " status " +
                     std::to_string(c.status) + " classified " + std::to_string(c.classified));
        // Each row needs a fresh scheme, since a refused text leaves a scheme as it was. The
        // result of Load is dropped because the rows of invalid.xml and nopoints.xml expect a
        // refusal, and then 0 points from the empty scheme.
        CPointsScheme scheme;
        (void)scheme.Load("", Text(c.file));
        EXPECT_DOUBLE_EQ(scheme.GetPoints(c.position, c.status, c.classifiedCount, c.classified), c.points);
    }
}

TEST(PointsSchemeTest, LoadSaysWhyReadingStopped)
{
    struct {
        const char* name;
        std::string text;
        const char* error;  // null: read whole
        // Size of the position table after Load. Several refused texts begin with a good position
        // 1 worth 3 points, so 0 here proves that it was not kept.
        size_t positions;
    } cases[] = {
        {"a whole scheme", Text("table.xml"), nullptr, 3},
        // Refused whole: nothing of what came before the fault stays.
        {"a position above 2000", Text("invalid.xml"), "Invalid position", 0},
        {"position 0", "<POINTS><POS pos=\"1\" points=\"3\"/><POS pos=\"0\" points=\"1\"/></POINTS>",
         "Invalid position", 0},
        {"points beyond a double", "<POINTS><POS pos=\"1\" points=\"3\"/><POS pos=\"2\" points=\"1e400\"/></POINTS>",
         "Invalid points", 0},
        {"negative points beyond a double", "<POINTS><POS pos=\"1\" points=\"-1e400\"/></POINTS>", "Invalid points", 0},
        {"other points beyond a double",
         "<POINTS><POS pos=\"1\" points=\"3\"/><OTHER><DNF method=\"1\" points=\"1e999\"/></OTHER></POINTS>",
         "Invalid points", 0},
        {"no POINTS element", Text("nopoints.xml"), "No POINTS element", 0},
        {"no XML at all", "points: 25, 18, 15", "Not an XML text", 0},
        {"an empty text", "", "Not an XML text", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPointsScheme scheme;
        Expected<void> loaded = scheme.Load("", c.text);
        if (c.error == nullptr) {
            EXPECT_TRUE(loaded.has_value());
        } else {
            // Has to be an ASSERT: the error may be read only from a result that failed.
            ASSERT_FALSE(loaded.has_value()) << "read as a scheme";
            EXPECT_EQ(loaded.error().text, c.error);
        }
        EXPECT_EQ(scheme.GetPositionPoints().size(), c.positions);
        if (c.error != nullptr) {
            EXPECT_EQ(scheme.GetOtherMethod("DNF"), CPointsScheme::kMethodPosition) << "nothing of OTHER either";
        }
    }
    // A scheme that a refused text meets keeps what it held.
    CPointsScheme held;
    // Without a filled scheme the comparisons below would hold trivially, empty against empty.
    ASSERT_TRUE(held.Load("", Text("table.xml")).has_value());
    // Copies, not references, so that the second Load cannot change what it is compared with.
    const std::vector<double> before = held.GetPositionPoints();
    const std::string name = held.GetName();
    EXPECT_FALSE(held.Load("", Text("invalid.xml")).has_value());
    EXPECT_EQ(held.GetPositionPoints(), before);
    EXPECT_EQ(held.GetName(), name);
}

TEST(PointsSchemeTest, GeneratedKindsTakeTheTranslatedLabel)
{
    static const LanguageText texts[] = {{"lgLabel_Ascending_Points", "Ascending"},
                                         {"lgLabel_Descending_Points", "Descending"}};
    CLanguages languages;
    // The 2 is the number of entries in texts and has to grow with them.
    languages.Init(texts, 2, "/nonexistent-program-folder/");
    // The global points to a local object from here on, so it must be cleared before the test
    // returns.
    g_pLanguages = &languages;
    struct {
        const char* file;
        const char* name;
    } cases[] = {{"table.xml", "Club"}, {"ascending.xml", "Ascending"}, {"descending.xml", "Descending"}};
    // table.xml expects the name "Club", which is not among the translated texts, while the two
    // generated kinds expect the texts given above. The loop uses EXPECT only, so a wrong name
    // still lets the test reach the reset of the global.
    for (const auto& c : cases) {
        CPointsScheme scheme;
        (void)scheme.Load("", Text(c.file));
        EXPECT_EQ(scheme.GetName(), c.name) << c.file;
    }
    g_pLanguages = nullptr;
}

TEST(PointsSchemeTest, DecimalsReadWithAPointUnderACommaLocale)
{
    // Has to stay in scope during Load, because the decimals are read there.
    CommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no locale with a decimal comma could be set";
    CPointsScheme scheme;
    ASSERT_TRUE(scheme.Load("", Text("categories.xml")).has_value());
    // The expected values all have a fraction. A reader that follows the locale would stop at the
    // point and give 2, 1 and 1 instead of 2.5, 1.25 and 1.5.
    EXPECT_DOUBLE_EQ(scheme.GetPoints(1, 0, 10, 1), 2.5);
    EXPECT_DOUBLE_EQ(scheme.GetPoints(2, 0, 10, 1), 1.25);
    EXPECT_DOUBLE_EQ(scheme.GetPoints(3, 0, 10, 0), 1.5);
}

}  // namespace
}  // namespace ravelo::test
