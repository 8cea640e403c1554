#include "framework/kernel/IdentifierTexts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "framework/kernel/TextConversion.h"
#include "platform/VolumeInfo.h"

namespace ravelo::test {
namespace {

constexpr uint32_t kCoded = 0x6000000;

std::string TransponderText(uint32_t number)
{
    char text[32];
    return FormatTransponderNumber(text, sizeof text, number);
}

TEST(IdentifierTextsTest, TransponderNumbersFormatAndReadBack)
{
    struct Case {
        uint32_t number;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        {0, "0"},
        {1234567, "1234567"},
        {kCoded - 1, "100663295"},
        {kCoded, "CC-00000"},
        {kCoded + 16 * 100000 + 42, "FF-00042"},
        {kCoded + 224 * 100000 + 99999, "ZZ-99999"},
        {kCoded + 225 * 100000, "FCC-00000"},
        {kCoded + 226 * 100000, "FCF-00000"},
        {kCoded + 3374 * 100000 + 1, "ZZZ-00001"},
        {102275641, "FF-12345"},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(TransponderText(c.number), c.text);
        EXPECT_EQ(ParseTransponderNumber(c.text), c.number) << c.text;
        char16_t wide[32];
        EXPECT_EQ(WideToUtf8(FormatTransponderNumberW(wide, 32, c.number)), c.text);
        EXPECT_EQ(ParseTransponderNumberW(Utf8ToWide(c.text).c_str()), c.number) << c.text;
    }
    // Every code value and a spread of serials survive the round trip.
    for (uint32_t code = 0; code < 3375; code += 7) {
        for (uint32_t serial : {0u, 1u, 54321u, 99999u}) {
            const uint32_t number = kCoded + code * 100000 + serial;
            EXPECT_EQ(ParseTransponderNumber(TransponderText(number).c_str()), number) << number;
        }
    }
}

TEST(IdentifierTextsTest, TransponderKindBitsDoNotChangeTheText)
{
    EXPECT_EQ(TransponderText(0x20000000 + 5), "5");
    EXPECT_EQ(TransponderText(0xE0000000 | (kCoded + 16 * 100000 + 42)), "FF-00042");
}

TEST(IdentifierTextsTest, ParseTransponderNumberAcceptsTheUsualSpellings)
{
    struct Case {
        const char* text;
        uint32_t number;
    };
    // clang-format off
    const Case cases[] = {
        {"FF-12345", 102275641}, {"ff12345", 102275641}, {"CFF-12345", 102275641}, {"cff12345", 102275641},
        {"Ff-12345", 102275641}, {"123", 123},           {"", 0},                   {"AB-12345", 0},
        {"12345678", 12345678},  {"1234567", 1234567},   {"FF-1", 0},  {"CFF-1", kCoded + 16 * 100000 + 1},
        {"XY", 0},               {"  42", 42},
        // Decimal texts past 32 bits saturate; a sign negates modulo 2^32.
        {"99999999999", 0xFFFFFFFFu}, {"-1", 0xFFFFFFFFu}, {"-99999999999", 1},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(ParseTransponderNumber(c.text), c.number) << c.text;
    EXPECT_EQ(ParseTransponderNumber(nullptr), 0u);
    EXPECT_EQ(ParseTransponderNumberW(nullptr), 0u);
}

TEST(IdentifierTextsTest, TransponderIdsAndHardwareAddresses)
{
    char text[32];
    EXPECT_STREQ(FormatTransponderId(text, sizeof text, 4711), "4711");
    EXPECT_STREQ(FormatTransponderId(text, sizeof text, 0x02000000 | 1600042), "PCFF-00042");
    EXPECT_STREQ(FormatTransponderId(text, sizeof text, 0x08000000), "PCCC-00000");
    EXPECT_STREQ(FormatTransponderId(text, sizeof text, 0x10FFFFFF), "PCVG-77215");  // 16777215

    EXPECT_STREQ(FormatDecoderMac(text, sizeof text, 0x123456, true), "02-7A-3C-12-34-56");
    EXPECT_STREQ(FormatDecoderMac(text, sizeof text, 0x123456, false), "027A3C123456");
    EXPECT_STREQ(FormatDecoderMac(text, sizeof text, 0xFFABCDEF, true), "02-7A-3C-AB-CD-EF");  // 24 bits

    // The first byte of the address sits in the lowest bits of the low part.
    EXPECT_STREQ(FormatMacAddress(text, sizeof text, 0x44332211, 0x6655, true), "11-22-33-44-55-66");
    EXPECT_STREQ(FormatMacAddress(text, sizeof text, 0x0000AB00, 0x00F0, false), "00AB0000F000");

    char small[6];
    EXPECT_STREQ(FormatDecoderMac(small, sizeof small, 0x123456, true), "02-7A");
}

TEST(IdentifierTextsTest, FormatVersionWritesTheThreeParts)
{
    EXPECT_EQ(FormatVersion(0x050F0001), "5.15.1");
    EXPECT_EQ(FormatVersion(0x050F0001, kNoBuild), "5.15.1");
    EXPECT_EQ(FormatVersion(0xFFFFFFFF, 0x1A2B), "255.255.65535 build 1a2b");
    EXPECT_EQ(FormatVersion(0x01020304, 0), "1.2.772 build 0");
    EXPECT_EQ(FormatVersion(0, -1), "0.0.0 build ffffffffffffffff");
}

TEST(IdentifierTextsTest, MachineIdLettersFollowTheSerialAndTime)
{
    // 0x50542134 mod 10 = 4, so the letters start at 'E'; byte nibbles 4, 1, 4, 0.
    EXPECT_EQ(MachineIdTextFrom(0x50542134, 0x50542134, 0x50542134), "IFIEIFIE");
    // high half 0x13 mod 10 = 9 -> 'J'; low half bytes 0x0F, 0x1E, 0x2D, 0x3C.
    EXPECT_EQ(MachineIdTextFrom(0, 0x3C2D1E0F, 0x13), "AAAAYXWV");

    const std::string id = MachineIdText();
    ASSERT_EQ(id.size(), 8u);
    for (char c : id)
        EXPECT_TRUE(c >= 'A' && c <= 'Y') << id;
    EXPECT_EQ(MachineIdText(), id);  // stable

    uint32_t serial = 0, low = 0, high = 0;
    if (platform::ReadSystemVolumeSerial(serial) && platform::ReadSystemFolderTime(low, high) && !IsFatVolume()) {
        EXPECT_EQ(id, MachineIdTextFrom(serial, low, high));
    }
}

TEST(IdentifierTextsTest, MachineIdTextsParse)
{
    uint32_t words[4] = {};
    ASSERT_TRUE(platform::ParseMachineId("3d1219c7c4c5404aaa1f6d2a48adfda4\n", words));
    EXPECT_EQ(words[0], 0x3d1219c7u);
    EXPECT_EQ(words[1], 0xc4c5404au);
    EXPECT_EQ(words[2], 0xaa1f6d2au);
    EXPECT_EQ(words[3], 0x48adfda4u);
    for (const char* bad : {"", "3d1219c7", "3d1219c7c4c5404aaa1f6d2a48adfdaZ", "3d1219c7c4c5404aaa1f6d2a48adfda4aa"})
        EXPECT_FALSE(platform::ParseMachineId(bad, words)) << bad;
}

}  // namespace
}  // namespace ravelo::test
