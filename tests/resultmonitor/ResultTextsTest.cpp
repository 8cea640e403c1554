// Geometry expressions, alignment keywords and colour texts of result-monitor files.

#include <gtest/gtest.h>

#include <string>

#include "Libraries/ResultMonitor/ResultTexts.h"
#include "console/controls/DC.h"
#include "framework/kernel/TextConversion.h"

namespace ravelo::test {
namespace {

// Tables pair each text with the value it must give, and every conversion is checked through its
// return value. The alignment and colour parsers also write through a reference, so the tests
// preload it with an unlikely number to tell a written zero from an untouched output.
TEST(ResultTextsTest, ExpressionsEvaluateLeftToRightAndNeverFault)
{
    // There is no precedence: "10+2*3" is (10+2)*3 = 36. Division truncates towards zero, a
    // missing operand counts as 0, and results keep their low 32 bits, so 65536*65536 gives 0 and
    // 4294967295 gives -1.
    const std::pair<const char*, int32_t> cases[] = {
        {"10+2*3", 36},
        {"-7/2", -3},
        {"20+-5", 15},
        {"-5", -5},
        {"", 0},
        {"1920-400", 1520},
        {"100 / 3", 33},
        {"10*", 0},
        {"abc", 0},
        {"12abc", 12},
        {" 4 + 4 ", 8},
        {"100/0", 0},
        {"10/", 0},
        {"2147483647+1", -2147483647 - 1},
        {"0-2147483647-1-1", 2147483647},
        {"65536*65536", 0},
        {"4294967296", 0},
        {"4294967295", -1},
        {"5 x 3", 5},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(EvaluateExpression(Utf8ToWide(text)), value) << text;
    // The smallest value divided by minus one wraps instead of trapping.
    EXPECT_EQ(EvaluateExpression(u"0-2147483647-1/4294967295"), -2147483647 - 1);
}

TEST(ResultTextsTest, AlignmentKeywordsGoBothWays)
{
    // When both bits of an axis are set, the far edge wins: 3 holds DT_CENTER and DT_RIGHT and is
    // written as "right".
    const std::pair<uint32_t, const char*> written[] = {{0, "left;top"},
                                                        {3, "right;top"},
                                                        {12, "left;bottom"},
                                                        {DT_CENTER | DT_VCENTER, "hcenter;vcenter"},
                                                        {DT_RIGHT | DT_BOTTOM, "right;bottom"}};
    for (const auto& [flags, text] : written) {
        char buffer[32];
        EXPECT_STREQ(AlignmentToText(buffer, sizeof buffer, flags), text) << flags;
    }
    // Keywords add up per axis (hcenter 1 + bottom 8 = 9) and compare by case. Unknown text still
    // succeeds and sets 0.
    const std::pair<const char*, uint32_t> read[] = {{"hcenter;bottom", 9}, {"right;vcenter", 6}, {"RIGHT", 0}, {"", 0},
                                                     {"bottom", 8},         {"left;top", 0}};
    for (const auto& [text, flags] : read) {
        uint32_t value = 77;
        EXPECT_TRUE(TextToAlignment(text, value));
        EXPECT_EQ(value, flags) << text;
    }
}

TEST(ResultTextsTest, ColourTextsParseBothFormsAndFailOthers)
{
    // Red is the low byte, so rgb(255,128,0) is 255 + 128 * 256 = 33023. Components keep their low
    // eight bits: 256 becomes 0 and -1 becomes 255.
    const std::pair<const char*, COLORREF> parsed[] = {
        {"rgb(255, 0, 0)", 255},          {"rgb(255,128,0)", 33023}, {"#0000ff", 255u << 16},
        {"#FF8000", RGB(255, 128, 0)},    {"rgb(256, 0, 0)", 0},     {"rgb(1,\t 2,3)", RGB(1, 2, 3)},
        {"rgb(-1, 0, 0)", RGB(255, 0, 0)}};
    for (const auto& [text, colour] : parsed) {
        COLORREF value = 12345;
        EXPECT_TRUE(TextToColor(text, value)) << text;
        EXPECT_EQ(value, colour) << text;
    }
    // A refused text must leave the caller's colour as it was.
    for (const char* text : {"#fff", "red", "", "rgb(1, 2)", "rgb( 1 , 2, 3)", "transparent"}) {
        COLORREF value = 12345;
        EXPECT_FALSE(TextToColor(text, value)) << text;
        EXPECT_EQ(value, 12345u) << text;
    }
    char buffer[32];
    EXPECT_STREQ(ColorToText(buffer, sizeof buffer, 255u << 16), "rgb(0, 0, 255)");
    COLORREF back = 0;
    ASSERT_TRUE(TextToColor(ColorToText(RGB(12, 34, 56)), back));
    EXPECT_EQ(back, RGB(12, 34, 56));
}

}  // namespace
}  // namespace ravelo::test
