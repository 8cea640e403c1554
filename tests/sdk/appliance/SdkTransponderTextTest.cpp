// Transponder-id, transponder-type and loop-trigger texts.
#include <gtest/gtest.h>

#include <string>

#include "sdk/appliance/TransponderText.h"

namespace quelto {
namespace {

// Checks the conversion of transponder and loop-trigger numbers to texts and back, by tables of
// fixed pairs and by a round trip over the whole lettered range. A lettered number is a base plus
// code times 100000 plus five digits, where the code is written in a 15-letter alphabet running
// from C for 0 to Z for 14. Codes below 225 take two letters, the rest three: FCF is 1 * 225 + 0 *
// 15 + 1 = 226.
constexpr uint32_t kLettered = kLetteredBase;

std::string Text(uint32_t number, uint32_t type, size_t size = 32)
{
    // The text lands in this local buffer and is copied into the returned string before the buffer
    // goes out of scope. A size above 32 would overrun it.
    char buffer[32];
    return TransponderToString(buffer, size, number, type);
}

TEST(SdkTransponderText, NumbersToTexts)
{
    struct Case {
        uint32_t number;
        uint32_t type;
        const char* text;
    };
    // The type decides the form: under 0 and 6 a number in the lettered range becomes letters,
    // while under 4 the base plus 12345 stays the decimal 100675641. The numbers 0 and 0xFFFFFFFF
    // give an empty text.
    const Case cases[] = {
        {kLettered, 0, "CC-00000"},
        {kLettered + 226 * 100000 + 12345, 6, "FCF-12345"},
        {kLettered + (3 * 15 + 10) * 100000 + 1234, 0, "HT-01234"},
        {kLettered + 224 * 100000 + 99999, 0, "ZZ-99999"},
        {kLettered + 225 * 100000, 0, "FCC-00000"},
        {kLettered + 3374 * 100000 + 1, 6, "ZZZ-00001"},
        // Codes wrap at 3375; the three high bits take no part.
        {kLettered + 3375 * 100000 + 7, 0, "CC-00007"},
        {0xE0000000u | (kLettered + 226 * 100000 + 12345), 0, "FCF-12345"},
        {kLettered - 1, 0, "100663295"},
        {0xE0000000u | 5u, 6, "3758096389"},
        {12345678, 2, "12345678"},
        {kLettered + 12345, 4, "100675641"},
        {0, 0, ""},
        {0xFFFFFFFF, 6, ""},
        {0, 2, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.number, c.type), c.text) << std::hex << c.number << " type " << c.type;
    EXPECT_EQ(Text(kLettered + 226 * 100000 + 12345, 6, 10), "FCF-12345");
    // FCF-12345 needs nine characters and a terminator. A size of 9 yields an empty text and not a
    // shortened one, which could pass for another id.
    EXPECT_EQ(Text(kLettered + 226 * 100000 + 12345, 6, 9), "");
}

TEST(SdkTransponderText, TextsToNumbers)
{
    const uint32_t fcf = kLettered + 226 * 100000 + 12345;
    const uint32_t ht = kLettered + (3 * 15 + 10) * 100000 + 1234;
    struct Case {
        const char* text;
        uint32_t type;
        uint32_t number;
    };
    // Dashes may stand anywhere or be missing, but letters without a dash or digit behind them
    // give 0, while FCF- counts as digits 0. A leading C is worth 0, so CHT equals HT. Unreadable
    // text gives 0; empty or null text gives 0xFFFFFFFF.
    const Case cases[] = {
        {"FCF-12345", 6, fcf},
        {"FCF12345", 6, fcf},
        {"F-C-F-1-2345", 0, fcf},
        {"HT-01234", 0, ht},
        {"HT01234", 0, ht},
        {"CHT-01234", 0, ht},
        {"CC-00000", 0, kLettered},
        {"FCF", 0, 0},
        {"FCF-", 6, kLettered + 226 * 100000},
        {"12345678", 2, 12345678},
        {"12345678", 0, 12345678},
        {"HT-01234", 2, 0},
        {"ht-01234", 0, 0},
        {"abc", 0, 0},
        {"", 0, 0xFFFFFFFF},
        {"", 2, 0xFFFFFFFF},
        {nullptr, 6, 0xFFFFFFFF},
        // Longer than any lettered text: read as a number.
        {"HTC-0123456789012345678901234567890", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringToTransponder(c.text, c.type), c.number) << (c.text ? c.text : "(null)") << " type " << c.type;
}

TEST(SdkTransponderText, LetteredRangeRoundTrips)
{
    char buffer[32];
    for (uint32_t code = 0; code < 3375; ++code) {
        for (uint32_t digits : {0u, 1u, 54321u, 99999u}) {
            const uint32_t number = kLettered + code * 100000 + digits;
            for (uint32_t type : {0u, 6u}) {
                const std::string text = TransponderToString(buffer, sizeof buffer, number, type);
                // Two letters, a dash and five digits make 8 characters; three letters make 9.
                ASSERT_EQ(text.size(), code < 225 ? 8u : 9u) << text;
                ASSERT_EQ(StringToTransponder(text.c_str(), type), number) << text;
            }
        }
    }
}

TEST(SdkTransponderText, TypeNames)
{
    struct Case {
        uint32_t type;
        const char* name;
    };
    const Case cases[] = {
        {0, "N/A"},     {1, "Sonder-2"},    {2, "Roadster"},     {3, "Unknown"},        {4, "N6"},
        {5, "Unknown"}, {6, "Halmet"},      {7, "Trail"},        {10, "Roadster Plus"}, {11, "Fleet Buggy"},
        {12, "Buggy"},  {13, "Sonder Pro"}, {14, "Halmet Flex"}, {15, "Unknown"},       {0xFFFFFFFF, "Unknown"}};
    char buffer[16];
    for (const Case& c : cases)
        EXPECT_STREQ(TransponderTypeToString(buffer, sizeof buffer, c.type), c.name) << c.type;
    // Five bytes cannot hold this name, so the buffer is left with an empty text.
    EXPECT_STREQ(TransponderTypeToString(buffer, 5, 10), "");
}

TEST(SdkTransponderText, LoopTriggers)
{
    char buffer[32];
    struct Case {
        uint32_t id;
        const char* text;
    };
    // A trigger text has P and three letters even for code 0, unlike a transponder text, which
    // drops a leading C. In PCFG the letters are worth 0, 1 and 2, so the code is 15 + 2 = 17.
    const Case cases[] = {{5, "5"},
                          {kLoopTriggerBits, "PCCC-00000"},
                          {kLoopTriggerBits + 5, "PCCC-00005"},
                          {kLoopTriggerBits + 1500000 + 2 * 100000 + 42, "PCFG-00042"},
                          {kLoopTriggerBits + 3374u * 100000 + 99999, "PZZZ-99999"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(LoopTriggerToString(buffer, sizeof buffer, c.id), c.text) << c.id;
        // An id below the trigger bits prints as a plain number, and the reader refuses that form,
        // so only lettered ids make the way back.
        if (c.id >= kLoopTriggerBits) {
            EXPECT_EQ(StringToLoopTrigger(c.text), c.id) << c.text;
        }
    }
    // The leading P may be left out when reading.
    EXPECT_EQ(StringToLoopTrigger("CFG-00042"), kLoopTriggerBits + 1500000 + 2 * 100000 + 42);
    for (const char* bad : {"P12", "PCC", "", "PABC-00001", "5"})
        EXPECT_EQ(StringToLoopTrigger(bad), 0xFFFFFFFFu) << bad;
    EXPECT_EQ(StringToLoopTrigger(nullptr), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace quelto
