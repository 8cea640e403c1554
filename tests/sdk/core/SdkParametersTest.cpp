/*
 * Checks a keyed store that holds numbers as texts, and a smaller store of numbered 64-bit values,
 * through their accessors and their serialised forms. Typed setters format into text and typed
 * getters parse that text on request, so a getter's result depends on the text and not on the
 * setter used. Blobs are kept apart from the texts, though a text can turn into a blob when it is
 * asked for as one. The binary forms go through a CTTBuffer, which must be rewound between writing
 * and reading. Reading JSON or numbered settings replaces what the store held before.
 */
#include <gtest/gtest.h>

#include <string>

#include "sdk/core/Parameters.h"
#include "sdk/core/Settings.h"
#include "tests/sdk/support/WireScript.h"

namespace quelto {
namespace {

using ravelo::test::BodyBytes;
using ravelo::test::FromHex;
using ravelo::test::Hex;

TEST(SdkParameters, NumbersStoredAndParsedAsTexts)
{
    CParameters p;
    p.SetInt64("neg", -5);
    p.SetUInt("u", 4000000000u);
    p.SetInt("b", true);
    p.SetString("mixed", "12abc");
    p.SetString("word", "abc");
    p.SetString("empty", "");
    p.SetString("blank", "  ");
    // The null marker is a stored text, so the key exists but has no value. A null pointer, as in
    // the next line, leaves the key out altogether.
    p.SetString("null", CParameters::kNull);
    p.SetString("ignored", static_cast<const char*>(nullptr));
    EXPECT_EQ(p.GetValue("neg"), "-5");
    EXPECT_EQ(p.GetValue("u"), "4000000000");
    EXPECT_EQ(p.GetValue("b"), "1");
    EXPECT_FALSE(p.Exists("ignored"));

    struct Case {
        const char* key;
        bool result;
        int32_t value;
    };
    // The result tells whether there was text to parse, not whether it held a number: "abc" gives
    // true yet leaves the 77 in place, and "12abc" gives 12. Empty, blank, null and absent values
    // give false.
    const Case cases[] = {{"mixed", true, 12}, {"word", true, 77},    {"empty", false, 77}, {"blank", false, 77},
                          {"null", false, 77}, {"absent", false, 77}, {"neg", true, -5}};
    for (const auto& c : cases) {
        int32_t out = 77;
        EXPECT_EQ(p.GetInt(c.key, out), c.result) << c.key;
        EXPECT_EQ(out, c.value) << c.key;
    }
    uint16_t low = 0;
    p.SetUInt("wide", 0x12345u);
    // A value too wide for the target is cut to its low bits and still reported as success:
    // 0x12345 becomes 0x2345.
    EXPECT_TRUE(p.GetUInt("wide", low));
    EXPECT_EQ(low, 0x2345);
    int64_t big = 1;
    // The 64-bit getter differs from GetInt on text without digits: it also returns true, but
    // overwrites the output with 0.
    EXPECT_TRUE(p.GetInt64("word", big));
    EXPECT_EQ(big, 0);

    std::string text = "keep";
    // For the null marker GetString refuses and leaves the output alone, whereas GetValue hands
    // out the marker text itself.
    EXPECT_FALSE(p.GetString("null", text));
    EXPECT_EQ(text, "keep");
    EXPECT_EQ(p.GetValue("null"), "(NULL)");
    EXPECT_FALSE(p.HasValue("null"));
    EXPECT_TRUE(p.Remove("null"));
    EXPECT_FALSE(p.Remove("null"));

    // Formatted text may have 63 characters. With 64 the key is still created, but its value is
    // empty and not cut.
    p.SetFormat("fits", "%063d", 1);
    p.SetFormat("long", "%064d", 1);
    EXPECT_EQ(p.GetValue("fits").size(), 63u);
    EXPECT_TRUE(p.Exists("long"));
    EXPECT_EQ(p.GetValue("long"), "");
}

TEST(SdkParameters, KeysWalkInByteOrder)
{
    CParameters p;
    for (const char* key : {"b", "a", "ab", "B"})
        p.SetString(key, "x");
    std::string walked;
    // The empty key marks the end of the walk, whose position is kept in the object. "B" comes
    // before "a" because the order is by byte value, 0x42 before 0x61.
    for (std::string key = p.FirstKey(); !key.empty(); key = p.NextKey())
        walked += key + ",";
    EXPECT_EQ(walked, "B,a,ab,b,");
    EXPECT_EQ(p.NextKey(), "");
}

TEST(SdkParameters, BlobsAndBase64Texts)
{
    CParameters p;
    p.SetString("coded", "AQID");
    p.SetString("broken", "AQ=I");
    // Asking for a blob decodes the Base64 text and moves the entry: "AQID" becomes 1, 2, 3 and is
    // no longer found by Exists, which looks at texts, while HasValue still sees it. Text that
    // fails to decode gives null and stays as it was.
    CParameters::Blob* blob = p.GetBlob("coded");
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(*blob, (CParameters::Blob{1, 2, 3}));
    EXPECT_FALSE(p.Exists("coded"));
    EXPECT_TRUE(p.HasValue("coded"));
    EXPECT_EQ(p.GetBlob("broken"), nullptr);
    EXPECT_TRUE(p.Exists("broken"));
    std::string out = ">";
    // For a blob GetString appends its raw bytes to the output, so the ">" stays in front.
    EXPECT_TRUE(p.GetString("coded", out));
    EXPECT_EQ(out, std::string(">\x01\x02\x03"));

    CParameters copy(p);
    // Copying duplicates the blobs, so the fourth byte added here must not show in the original.
    copy.GetBlob("coded")->push_back(4);
    EXPECT_EQ(p.GetBlob("coded")->size(), 3u);
}

// The binary form byte for byte; empty values and blobs are written and skipped on reading.
TEST(SdkParameters, BinaryFormRoundTrip)
{
    CParameters p;
    p.SetString("a", "");
    p.SetString("k", "v");
    p.SetBlob("b", std::make_unique<CParameters::Blob>());
    p.SetBlob("z", std::make_unique<CParameters::Blob>(CParameters::Blob{7}));
    CTTBuffer buffer;
    WriteParameters(buffer, p);
    // Texts come first, then blobs, each group led by a 32-bit little-endian count, with every key
    // and value led by its length. The count of 2 includes the empty entries.
    EXPECT_EQ(Hex(BodyBytes(buffer)), Hex(FromHex("02000000"
                                                  "0100000061"
                                                  "00000000"
                                                  "010000006b"
                                                  "0100000076"
                                                  "02000000"
                                                  "0100000062"
                                                  "00000000"
                                                  "010000007a"
                                                  "0100000007")));
    buffer.Rewind();
    // The name and the mask 1 are set only to show that reading resets both.
    CParameters back("named", 1);
    ReadParameters(buffer, back);
    EXPECT_EQ(back.Texts().size(), 1u);
    EXPECT_EQ(back.GetValue("k"), "v");
    EXPECT_EQ(back.Blobs().size(), 1u);
    EXPECT_EQ(back.GetFieldMask(), CParameters::kAllFields);
    EXPECT_STREQ(back.GetName(), "");

    CParameters user;
    user.SetInt("x", 1);
    CParameters holder;
    holder.SetUserData(user);
    CTTBuffer expected;
    WriteParameters(expected, user);
    // User data is the binary form of another store, kept as a blob under a fixed key.
    EXPECT_EQ(*holder.GetBlob("userdata"),
              CParameters::Blob(expected.GetBody(), expected.GetBody() + expected.GetBodyLength()));
}

TEST(SdkParameters, BinaryFormWithAHugeCountEndsAtTheBytes)
{
    CTTBuffer buffer;
    // The count promises about two billion pairs and one follows. Reading must stop at the first
    // failed read, keeping the pair it got, instead of looping through the count.
    buffer.Write(uint32_t{0x7FFFFFFF}).Write(std::string("k")).Write(std::string("v"));
    buffer.Rewind();
    CParameters p;
    ReadParameters(buffer, p);
    EXPECT_EQ(p.GetValue("k"), "v");
    EXPECT_TRUE(buffer.IsReadFailed());
}

TEST(SdkParameters, JsonBothWays)
{
    CParameters p;
    p.SetInt("a", 1);
    p.SetString("b", CParameters::kNull);
    p.SetString("q", "say \"hi\"\n");
    p.SetBlob("z", std::make_unique<CParameters::Blob>(CParameters::Blob{1, 2, 3}));
    p.SetBlob("e", std::make_unique<CParameters::Blob>());
    std::string json = "prefix:";
    // The JSON is appended to the string. The null marker is written as an ordinary quoted text,
    // blobs as Base64, and the empty blob "e" is left out.
    ASSERT_TRUE(p.ToJSON(json));
    EXPECT_EQ(json, R"x(prefix:{"a":"1","b":"(NULL)","q":"say \"hi\"\n","z":"AQID"})x");

    struct Case {
        std::string json;
        bool ok;
        std::map<std::string, std::string> texts;
    };
    // Booleans are skipped and null becomes the marker. A nested object leaves only its own
    // members: "x" is gone and "z" remains. In a list each element overwrites the one before, so
    // "r" is left. Keys are cut to 31 bytes, and 29 bytes plus a three-byte character make 32, so
    // that character is dropped whole. After an error the entries read so far stay.
    const Case cases[] = {
        {R"({"a":1,"b":null,"c":true})", true, {{"a", "1"}, {"b", "(NULL)"}}},
        {R"({"x":"1","y":{"z":"2"}})", true, {{"z", "2"}}},
        {R"(/* note */ {"n":-1.5e3} trailing)", true, {{"n", "-1.5e3"}}},
        {R"({"list":["p",2,"r"]})", true, {{"list", "r"}}},
        {R"({"a":"1",)", false, {{"a", "1"}}},
        {R"({"0123456789012345678901234567890123":"long"})", true, {{"0123456789012345678901234567890", "long"}}},
        // A cut never splits a character: "é" at bytes 30 and 31 goes whole.
        {"{\"" + std::string(30, 'k') + "\xC3\xA9x\":\"v\"}", true, {{std::string(30, 'k'), "v"}}},
        {"{\"" + std::string(29, 'k') + "\xE2\x82\xAC\":\"euro\"}", true, {{std::string(29, 'k'), "euro"}}},
        // Keys that would be cut to one are refused, not merged; the same key twice keeps the last.
        {"{\"" + std::string(31, 'k') + "b\":\"1\",\"" + std::string(31, 'k') + "c\":\"2\"}",
         false,
         {{std::string(31, 'k'), "1"}}},
        {"{\"" + std::string(31, 'k') + "\":\"1\",\"" + std::string(31, 'k') + "c\":\"2\"}",
         false,
         {{std::string(31, 'k'), "1"}}},
        {"{\"" + std::string(40, 'k') + "\":\"1\",\"" + std::string(40, 'k') + "\":\"2\"}",
         true,
         {{std::string(31, 'k'), "2"}}},
    };
    for (const auto& c : cases) {
        CParameters back;
        // Earlier contents must vanish even when parsing fails.
        back.SetString("old", "gone");
        EXPECT_EQ(back.FromJSON(c.json), c.ok) << c.json;
        EXPECT_EQ(back.Texts(), c.texts) << c.json;
    }
}

TEST(SdkSettings, NumberedValuesAndTheirForm)
{
    CSettings s;
    // A number that was not set reads as the largest 64-bit value, not as 0.
    EXPECT_EQ(s.Get(3), INT64_MAX);
    s.Set(9, -1);
    s.Set(2, 0x100000000);
    CTTBuffer buffer;
    WriteSettings(buffer, s);
    // A count, then for each entry a 32-bit number and a 64-bit value, in ascending order of the
    // numbers although 9 was set before 2.
    EXPECT_EQ(Hex(BodyBytes(buffer)),
              "02000000"
              "02000000"
              "0000000001000000"
              "09000000"
              "ffffffffffffffff");
    // Extra bytes after the last entry: reading has to go by the count and stop there.
    buffer.Write(uint32_t{1});
    buffer.Rewind();
    CSettings back;
    // This entry must be gone after reading, as the store is replaced and not merged.
    back.Set(5, 5);
    ReadSettings(buffer, back);
    EXPECT_EQ(back.Values(), s.Values());
}

}  // namespace
}  // namespace quelto
