/*
 * Checks conversions between bytes, numbers and texts, two file operations, bounded formatting and
 * the diagnostic log, mostly by tables of inputs and expected results. The helpers report failure
 * through their result, a flag or an empty text, so the tests look at the output as well as the
 * return value. Text that does not fit is dropped whole, not shortened.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "sdk/core/SdkLog.h"
#include "sdk/core/TextHelpers.h"
#include "tests/support/TempFolder.h"

namespace quelto {
namespace {

TEST(SdkText, HexTextsAndOverflow)
{
    const uint8_t bytes[] = {0x01, 0xAB};
    char out[8] = "xxxxxxx";
    bool overflow = false;
    EXPECT_EQ(BytesToHex(bytes, 2, out, 5, overflow), 4u);
    // Two bytes need four digits and a terminating zero, so room for 5 is just enough. With room
    // for 4 nothing is converted and the flag is raised.
    EXPECT_STREQ(out, "01AB");
    EXPECT_FALSE(overflow);
    EXPECT_EQ(BytesToHex(bytes, 2, out, 4, overflow), 0u);
    EXPECT_TRUE(overflow);

    struct Case {
        std::string text;
        size_t room;
        std::vector<uint8_t> bytes;
        bool overflow;
    };
    // An odd number of digits is read as if a zero stood in front, so "abc" gives 0A BC and needs
    // two bytes. Too little room writes nothing and raises the flag, while "zz" also gives nothing
    // but without the flag, as it is not a matter of room.
    const Case cases[] = {
        {"abc", 2, {0x0A, 0xBC}, false},
        {"", 0, {}, false},
        {"0aFf", 2, {0x0A, 0xFF}, false},
        {"abc", 1, {}, true},
        {"zz", 1, {}, false},
        {"123", 4, {0x01, 0x23}, false},
    };
    for (const auto& c : cases) {
        uint8_t buffer[8] = {};
        bool flag = false;
        const size_t n = HexStringToBytes(c.text, buffer, c.room, flag);
        EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + n), c.bytes) << c.text;
        EXPECT_EQ(flag, c.overflow) << c.text;
    }
    EXPECT_EQ(HexDigitValue('f'), 15u);
    // 16 lies outside the range of a digit and so marks a character that is not one.
    EXPECT_EQ(HexDigitValue('G'), 16u);
}

TEST(SdkText, Base64BothWays)
{
    struct Case {
        std::vector<uint8_t> bytes;
        std::string text;
    };
    // The rows cover groups of one, two and three bytes. FF EF BE splits into the six-bit values
    // 63, 62, 62, 62 and so uses the last two characters of the alphabet; the 00 after it becomes
    // a padded group.
    const Case cases[] = {{{0x4D, 0x61, 0x6E}, "TWFu"},
                          {{0x4D}, "TQ=="},
                          {{0x4D, 0x61}, "TWE="},
                          {{}, ""},
                          {{0xFF, 0xEF, 0xBE, 0x00}, "/+++AA=="}};
    for (const auto& c : cases) {
        std::string encoded;
        EXPECT_EQ(Base64Encode(c.bytes.data(), c.bytes.size(), encoded), static_cast<int>(c.text.size()));
        EXPECT_EQ(encoded, c.text);
        std::vector<uint8_t> decoded;
        EXPECT_EQ(Base64Decode(c.text, decoded), static_cast<int>(c.bytes.size())) << c.text;
        EXPECT_EQ(decoded, c.bytes) << c.text;
    }
    struct Bad {
        std::string text;
        int result;
    };
    // A cut group, a letter after padding, three padding characters; a line break ends decoding.
    const Bad bad[] = {{"TWE", -1}, {"TQ=a", -1}, {"T===", -1}, {"TWFu\nTWFu", 3}, {"TW!u", -1}};
    for (const auto& b : bad) {
        std::vector<uint8_t> decoded;
        // The result is the number of decoded bytes or -1, so the text with the line break gives 3
        // for its first group, not 6.
        EXPECT_EQ(Base64Decode(b.text, decoded), b.result) << b.text;
    }
}

TEST(SdkText, DecimalNumbers)
{
    struct Case {
        const char* text;
        double value;
    };
    // Parsing ends at the first character that does not fit, so "12.3.4" gives 12.3. Text without
    // a number gives 0, which the caller cannot tell from a real zero.
    const Case cases[] = {{" -1.5e2", -150}, {"12.3.4", 12.3}, {"", 0},         {"abc", 0},
                          {"+7x", 7},        {"2E-3", 0.002},  {"-0.25", -0.25}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ParseDecimal(c.text), c.value) << c.text;
}

TEST(SdkText, Utf16RoundTripsAndRefusesBrokenText)
{
    const std::string text = "Zeit \xC3\xA4 \xF0\x9F\x8F\x81";
    const std::u16string wide = Utf8ToUtf16(text);
    // The character beyond the 16-bit range takes two units, and the seven before it take one
    // each: 7 + 2 = 9.
    EXPECT_EQ(wide.size(), 9u);
    EXPECT_EQ(Utf16ToUtf8(wide), text);
    EXPECT_EQ(Utf8ToUtf16("\xC3"), u"");
    // One bad byte empties the whole result; the valid "a" in front is not kept.
    EXPECT_EQ(Utf8ToUtf16("a\xFF"), u"");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "");
}

TEST(SdkText, FilesRenameAndRemove)
{
    ravelo::test::TempFolder folder("sdktext");
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is renamed.
    std::ofstream(folder.File("a")) << "x";
    EXPECT_EQ(RenameFile(folder.File("a"), folder.File("b")), 0);
    EXPECT_EQ(RenameFile(folder.File("a"), folder.File("c")), -1);
    EXPECT_EQ(RemoveFile(folder.File("b")), 0);
    EXPECT_EQ(RemoveFile(folder.File("b")), -1);
}

TEST(SdkText, BoundedFormattingLeavesEmptyText)
{
    char small[8];
    EXPECT_EQ(FormatBoundedArgs(small, sizeof small, "%s", "1234567"), 7u);
    EXPECT_STREQ(small, "1234567");
    // Eight characters leave no room for the terminating zero in eight bytes, so the result is 0
    // and the text empty.
    EXPECT_EQ(FormatBoundedArgs(small, sizeof small, "%s", "12345678"), 0u);
    EXPECT_STREQ(small, "");
}

// The diagnostic lines go to the debugger output until redirected, then to stderr; an overlong
// line comes out empty.
TEST(SdkText, SdkLogFollowsTheRedirection)
{
    testing::internal::CaptureStderr();
    SetSdkLogToStderr(true);
    WriteSdkLog("[SDK] one %d\n", 1);
    WriteSdkLog("%s", std::string(3000, 'x').c_str());
    SetSdkLogToStderr(false);
    // Written while stderr is still being captured, so the comparison below also proves that this
    // line did not go there.
    WriteSdkLog("[SDK] not here\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[SDK] one 1\n");
}

}  // namespace
}  // namespace quelto
