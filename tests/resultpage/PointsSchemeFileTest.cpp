// Points scheme files: what a text reads as, what the writer makes of a scheme (checked by
// xmllint and an independent reader), and the points a scheme gives each kind of row.

#include "framework/data/PointsScheme.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/kernel/CommaLocale.h"
#include "tests/support/Command.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Xmllint.h"

namespace ravelo::test {
namespace {

// Checks points scheme files from both directions, and then the points a scheme hands out.
// Hand-written texts go through Load, and the table and status settings are compared with what
// each text should give. A scheme written by WriteXml is read by an outside program and by Load
// again, so that a mistake shared by writer and reader would still show. The remaining tests ask
// GetPoints for rows of each status code, classified or not, and check which status key a code
// belongs to. A scheme starts with points by position for DNF, DNS and NOT_CLASSIFIED and with
// none for DQ, and many expected values rest on that.
const char* const kDefaultOther =
    "<OTHER><DNF method=\"2\" points=\"0\"/><DNS method=\"2\" points=\"0\"/>"
    "<DQ method=\"0\" points=\"0\"/><NOT_CLASSIFIED method=\"2\" points=\"0\"/></OTHER>";

// The points are passed as text and put in as they are, so a case can hand over 12,5 or abc as
// well as a proper number.
std::string Pos(int position, const char* points)
{
    return "<POS pos=\"" + std::to_string(position) + "\" points=\"" + points + "\"/>";
}

TEST(PointsSchemeFileTest, TextsReadAsTheirTableAndStatusKeys)
{
    struct {
        const char* name;
        std::string text;
        // Index 0 is position 1. Each entry read sets the table's length to its own position: 5
        // alone gives four zeros before the 7, and 3 followed by 2 drops the third place and
        // leaves 0 and 18.
        std::vector<double> table;
        // DNS stands in for the status settings. Method 2 with 0 points is the starting state, so
        // these values mean that nothing was taken from an OTHER element.
        int dnsMethod;
        double dnsPoints;
    } cases[] = {
        {"three positions",
         "<POINTS name=\"A\">" + Pos(1, "25") + Pos(2, "18") + Pos(3, "15") + "</POINTS>",
         {25, 18, 15},
         2,
         0},
        {"a single position 5", "<POINTS name=\"A\">" + Pos(5, "7") + "</POINTS>", {0, 0, 0, 0, 7}, 2, 0},
        {"3 then 2 cuts back", "<POINTS name=\"A\">" + Pos(3, "15") + Pos(2, "18") + "</POINTS>", {0, 18}, 2, 0},
        // A position out of range refuses the whole text: nothing of it is taken.
        {"2001 refuses", "<POINTS name=\"A\">" + Pos(1, "9") + Pos(2001, "1") + Pos(2, "8") + "</POINTS>", {}, 2, 0},
        {"0 refuses", "<POINTS name=\"A\">" + Pos(1, "9") + Pos(0, "1") + "</POINTS>", {}, 2, 0},
        {"-1 refuses, OTHER too",
         "<POINTS name=\"A\">" + Pos(1, "9") + Pos(-1, "1") +
             "<OTHER><DNS method=\"1\" points=\"3\"/></OTHER></POINTS>",
         {},
         2,
         0},
        {"OTHER before POS is not found",
         "<POINTS name=\"A\"><OTHER><DNS method=\"1\" points=\"3\"/></OTHER>" + Pos(1, "9") + "</POINTS>",
         {9},
         2,
         0},
        {"OTHER after POS",
         "<POINTS name=\"A\">" + Pos(1, "9") + "<OTHER><DNS method=\"1\" points=\"3.5\"/></OTHER></POINTS>",
         {9},
         1,
         3.5},
        {"a comma as the separator",
         "<POINTS name=\"A\">" + Pos(1, "12,5") + "<OTHER><DNS method=\"1\" points=\"0,25\"/></OTHER></POINTS>",
         {12.5},
         1,
         0.25},
        {"points that are no number", "<POINTS name=\"A\">" + Pos(1, "abc") + "</POINTS>", {0}, 2, 0},
        {"a wrong root", "<SCHEME name=\"A\">" + Pos(1, "9") + "</SCHEME>", {}, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scheme for each case, so that a refused text is seen to leave the starting state
        // and not the values of the case before.
        CPointsScheme scheme;
        // Every text gets a carriage return after its root element, which the reader has to
        // tolerate.
        const bool loaded = scheme.Load("Points\\a.xml", c.text + "\r").has_value();
        EXPECT_EQ(scheme.GetPositionPoints(), c.table);
        EXPECT_EQ(scheme.GetOtherMethod("DNS"), c.dnsMethod);
        EXPECT_DOUBLE_EQ(scheme.GetOtherPoints("DNS"), c.dnsPoints);
        EXPECT_EQ(scheme.GetFileName(), "Points\\a.xml");
        // The file name is kept even when the text is refused, but the name inside the text is
        // taken only when loading succeeds.
        EXPECT_EQ(scheme.GetName(), loaded ? "A" : "");
    }
}

// Every status code in both classification states, over the three methods of each status key.
TEST(PointsSchemeFileTest, StatusKeysDecideThePointsOfEveryRowKind)
{
    CPointsScheme table;
    table.SetPositionPoints({25, 18, 15});
    CPointsScheme fixed;
    fixed.SetPositionPoints({25, 18, 15});
    CPointsScheme none;
    none.SetPositionPoints({25, 18, 15});
    // Gives all four keys the same setting, so a result of 5 or 0 shows that some key decided, and
    // 18 that the table did.
    for (const char* key : {"DNF", "DNS", "DQ", "NOT_CLASSIFIED"}) {
        fixed.SetOtherMethod(key, CPointsScheme::kMethodFixed);
        fixed.SetOtherPoints(key, 5);
        none.SetOtherMethod(key, CPointsScheme::kMethodNone);
    }
    // Position 2 (18 by the table): what each status code gives, classified and not.
    struct {
        uint8_t status;
        // With the starting settings only codes 3 and 7 lose the 18 points, because they belong to
        // DQ, whose method gives none.
        double defaults[2];  // not classified, classified
        // A code with its own key uses it in both states: code 2 gives 5 twice. Codes 0, 1 and 8
        // have no key, so NOT_CLASSIFIED decides for them, and only when the row is not
        // classified: 5 then, 18 otherwise.
        double fixedPoints[2];
        // The same choice of key as for fixed points, with 0 in place of 5.
        double nonePoints[2];
    } cases[] = {
        {0, {18, 18}, {5, 18}, {0, 18}}, {1, {18, 18}, {5, 18}, {0, 18}}, {2, {18, 18}, {5, 5}, {0, 0}},
        {3, {0, 0}, {5, 5}, {0, 0}},     {4, {18, 18}, {5, 5}, {0, 0}},   {5, {18, 18}, {5, 5}, {0, 0}},
        {6, {18, 18}, {5, 5}, {0, 0}},   {7, {0, 0}, {5, 5}, {0, 0}},     {8, {18, 18}, {5, 18}, {0, 18}},
    };
    for (const auto& c : cases) {
        for (int classified = 0; classified < 2; ++classified) {
            SCOPED_TRACE("status " + std::to_string(c.status) + " classified " + std::to_string(classified));
            EXPECT_DOUBLE_EQ(table.GetPoints(2, c.status, 10, classified != 0), c.defaults[classified]);
            EXPECT_DOUBLE_EQ(fixed.GetPoints(2, c.status, 10, classified != 0), c.fixedPoints[classified]);
            EXPECT_DOUBLE_EQ(none.GetPoints(2, c.status, 10, classified != 0), c.nonePoints[classified]);
        }
    }
    // The table has three places, so position 4 gets 0 points.
    EXPECT_DOUBLE_EQ(table.GetPoints(4, 0, 10, true), 0);

    // Without a table the points are worked out from the position. Descending gives 10 + 1 -
    // position with the 10 passed below: 10 for the first and 1 for the tenth. It is not held at
    // zero, so position 12 gives -1. Ascending gives the position itself.
    CPointsScheme generated;
    struct {
        int assignType;
        int position;
        double points;
    } kinds[] = {{CPointsScheme::kAssignDescending, 1, 10},
                 {CPointsScheme::kAssignDescending, 10, 1},
                 {CPointsScheme::kAssignDescending, 12, -1},
                 {CPointsScheme::kAssignAscending, 1, 1},
                 {CPointsScheme::kAssignAscending, 7, 7}};
    for (const auto& k : kinds) {
        generated.SetAssignType(k.assignType);
        EXPECT_DOUBLE_EQ(generated.GetPoints(k.position, 0, 10, true), k.points)
            << "assign type " << k.assignType << " position " << k.position;
    }
}

TEST(PointsSchemeFileTest, WrittenFilesReadBackAndPassIndependentReaders)
{
    CommaLocale comma;  // the writer keeps the point whatever the locale
    CPointsScheme scheme;
    // The angle brackets, the ampersand and the quotes all have to be escaped within an attribute,
    // and come back unchanged.
    scheme.SetName("Club <A> & \"B\"");
    // The values test rounding on writing: 12.3456789 becomes 12.3457 and 0.00001 becomes 0, not a
    // number with an exponent. The negative value has to survive as well.
    scheme.SetPositionPoints({25, 12.3456789, 0.00001, -2.5});
    // The cast selects the overload that takes a status code. Code 4 belongs to DNF, so this
    // changes the DNF entry in the file.
    scheme.SetOtherMethod(static_cast<uint8_t>(4), CPointsScheme::kMethodFixed);
    scheme.SetOtherPoints(static_cast<uint8_t>(4), 1.5);
    scheme.SetOtherMethod("NOT_CLASSIFIED", CPointsScheme::kMethodNone);
    const std::vector<char> bytes = scheme.WriteXml();
    const std::string text(bytes.begin(), bytes.end());
    // The string was built from the full range of bytes, so a terminating zero left in by the
    // writer would be found here.
    EXPECT_EQ(text.find('\0'), std::string::npos);

    TempFolder folder("points");
    const std::string path = folder.File("Club.xml");
    WriteWholeFile(path, text);
    // This check is left out where xmllint is not installed; the reader below runs in any case.
    if (HaveXmllint()) {
        std::string messages;
        EXPECT_TRUE(XmllintAccepts(path, messages)) << messages;
    }
    std::string output;
    ASSERT_EQ(RunCommand(std::string(PYTHON_PATH) + " " + READER_PATH + " '" + path + "'", output), 0) << output;
    EXPECT_EQ(output,
              "name Club <A> & \"B\"\n"
              "assigntype 0\n"
              "pos 1 25\n"
              "pos 2 12.3457\n"
              "pos 3 0\n"
              "pos 4 -2.5\n"
              "other DNF 1 1.5\n"
              "other DNS 2 0\n"
              "other DQ 0 0\n"
              "other NOT_CLASSIFIED 0 0\n");

    CPointsScheme again;
    ASSERT_TRUE(again.Load("Points\\Club.xml", text).has_value());
    EXPECT_EQ(again.GetName(), scheme.GetName());
    // The comparison is with the rounded values, since the digits dropped in writing cannot come
    // back.
    const std::vector<double> expected = {25, 12.3457, 0, -2.5};
    // Stops the test on a wrong size, because the loop below indexes both vectors up to the
    // expected length.
    ASSERT_EQ(again.GetPositionPoints().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(again.GetPositionPoints()[i], expected[i], 1e-9) << "position " << i + 1;
    EXPECT_EQ(again.GetOtherMethod("DNF"), CPointsScheme::kMethodFixed);
    EXPECT_DOUBLE_EQ(again.GetOtherPoints("DNF"), 1.5);
    EXPECT_EQ(again.GetOtherMethod("NOT_CLASSIFIED"), CPointsScheme::kMethodNone);

    // An empty table: OTHER is the first child.
    const std::vector<char> empty = CPointsScheme().WriteXml();
    WriteWholeFile(path, std::string(empty.begin(), empty.end()));
    ASSERT_EQ(RunCommand(std::string(PYTHON_PATH) + " " + READER_PATH + " '" + path + "'", output), 0) << output;
    // The reader accepted the file, and no line for a position means that no entry was written for
    // an empty table.
    EXPECT_EQ(output.find("pos "), std::string::npos);
}

TEST(PointsSchemeFileTest, StatusCodesMapToTheirKeys)
{
    // The index is the status code. Codes 2, 4 and 5 share DNF, and 3 and 7 share DQ; an empty
    // text means that the code has no key.
    const char* keys[] = {"", "", "DNF", "DQ", "DNF", "DNF", "DNS", "DQ", "", ""};
    for (uint8_t code = 0; code < 10; ++code)
        EXPECT_STREQ(CPointsScheme::PointsStatusKey(code), keys[code]) << "code " << int(code);
    CPointsScheme scheme;
    // Code 0 has no key, so there is no method to return and the answer is -1. That keeps it apart
    // from kMethodNone, which is the real setting of code 7 through DQ.
    EXPECT_EQ(scheme.GetOtherMethod(static_cast<uint8_t>(0)), -1);
    EXPECT_EQ(scheme.GetOtherMethod(static_cast<uint8_t>(7)), CPointsScheme::kMethodNone);
    EXPECT_EQ(scheme.GetOtherMethod(static_cast<uint8_t>(6)), CPointsScheme::kMethodPosition);
}

}  // namespace
}  // namespace ravelo::test
