/*
 * Checks that a CParameters set turns typed values into decimal texts, scans them back, compares
 * and copies itself, and travels through a CTTBuffer as counted, key-ordered entries. Much of it
 * is table driven: a row gives an input and the result wanted, and a fresh set is used for it. The
 * buffer tests write first, rewind, then read, because the buffer has one position. Damaged or cut
 * input must set the buffer's read failure while the set keeps whole entries or none. The last
 * tests cover locale independence and ReadPairs, which adds to a set where ReadParameters replaces
 * it.
 */
#include "framework/kernel/Parameters.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <locale>
#include <string>
#include <vector>

#include "framework/kernel/TTBuffer.h"
#include "tests/kernel/CommaLocale.h"

namespace ravelo::test {
namespace {

// Copies from the first byte to the length, wherever the position stands, so a buffer can be
// inspected straight after writing, without a rewind.
std::vector<uint8_t> Bytes(const CTTBuffer& buffer)
{
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

// A buffer holding exactly the given bytes, positioned at the start.
std::unique_ptr<CTTBuffer> BufferOf(const std::vector<uint8_t>& bytes, uint32_t take)
{
    // The number is not a limit on content: another test writes 99 bytes into a buffer made with
    // 16.
    auto buffer = std::make_unique<CTTBuffer>(1024);
    // Take may be smaller than the vector, which is how cut input is made, but must not exceed it,
    // or the copy would read past the vector's end.
    buffer->WriteRaw(bytes.data(), take);
    buffer->Rewind();
    return buffer;
}

// Lists the text keys in the set's own iteration order, so callers can check ordering as well as
// content. Blocks are not listed.
std::vector<std::string> Keys(const CParameters& p)
{
    std::vector<std::string> keys;
    for (const auto& entry : p.GetTexts())
        keys.push_back(entry.first);
    return keys;
}

TEST(ParametersTest, SettersStoreDecimalTexts)
{
    // The int row spells the minimum as -2147483647 - 1 because 2147483648 does not fit an int
    // literal. Doubles get six decimals, rounded: 0.1234567 becomes 0.123457, and -0.0000004
    // becomes -0.000000, keeping its sign.
    struct Case {
        const char* what;
        // A function instead of a value, so that each row can call a different setter, or two in a
        // row as "replaces" does.
        std::function<void(CParameters&)> set;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        {"int", [](CParameters& p) { p.SetInt("k", -2147483647 - 1); }, "-2147483648"},
        {"int zero", [](CParameters& p) { p.SetInt("k", 0); }, "0"},
        {"uint8", [](CParameters& p) { p.SetUInt8("k", 255); }, "255"},
        {"int16", [](CParameters& p) { p.SetInt16("k", -1); }, "-1"},
        {"uint16", [](CParameters& p) { p.SetUInt16("k", 65535); }, "65535"},
        {"uint", [](CParameters& p) { p.SetUInt("k", 4294967295u); }, "4294967295"},
        {"int64", [](CParameters& p) { p.SetInt64("k", -5); }, "-5"},
        {"int64 min", [](CParameters& p) { p.SetInt64("k", INT64_MIN); }, "-9223372036854775808"},
        {"int64 max", [](CParameters& p) { p.SetInt64("k", INT64_MAX); }, "9223372036854775807"},
        {"double", [](CParameters& p) { p.SetDouble("k", 1.5); }, "1.500000"},
        {"double negative", [](CParameters& p) { p.SetDouble("k", -2.25); }, "-2.250000"},
        {"double rounds", [](CParameters& p) { p.SetDouble("k", 0.1234567); }, "0.123457"},
        {"double tiny negative", [](CParameters& p) { p.SetDouble("k", -0.0000004); }, "-0.000000"},
        {"double large", [](CParameters& p) { p.SetDouble("k", 1e20); }, "100000000000000000000.000000"},
        {"string", [](CParameters& p) { p.SetString("k", std::string("caf\xC3\xA9")); }, "caf\xC3\xA9"},
        {"c string", [](CParameters& p) { p.SetString("k", "abc"); }, "abc"},
        {"null c string", [](CParameters& p) { p.SetString("k", static_cast<const char*>(nullptr)); }, ""},
        {"replaces", [](CParameters& p) { p.SetString("k", "old"); p.SetInt("k", 7); }, "7"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CParameters p("row");
        c.set(p);
        // One entry even after two setters on the same key: the later value takes the place of the
        // earlier, whatever their types.
        EXPECT_EQ(p.GetTextCount(), 1);
        EXPECT_EQ(p.GetValue("k"), c.text);
    }
}

TEST(ParametersTest, SetDoubleMatchesFixedSixDecimalsOfTheCLocale)
{
    // Values chosen for rounding near the sixth decimal, where the exact binary value and not the
    // decimal literal decides, and for extremes of size.
    const double values[] = {0.0,
                             -0.0,
                             0.0000005,
                             0.0000015,
                             2.5e-7,
                             1.0000005,
                             123456.7890125,
                             -98765.4321,
                             1e15 + 0.3,
                             3.14159265358979,
                             1e-300,
                             1.7976931348623157e308,
                             -1e308,
                             4294967296.5};
    for (double v : values) {
        // The longest text here is that of -1e308: a sign, 309 integer digits, the point and six
        // decimals, 317 characters, so 512 leaves room.
        char expected[512];
        std::snprintf(expected, sizeof(expected), "%0.6f", v);  // the test runs in the "C" locale
        CParameters p;
        p.SetDouble("d", v);
        EXPECT_EQ(p.GetValue("d"), expected) << v;
        double back = 0;
        // Success is checked but not the value, since six decimals can lose it: 1e-300 is stored
        // as 0.000000 and reads back as zero.
        EXPECT_TRUE(p.GetDouble("d", back));
    }
}

TEST(ParametersTest, IntegerGettersFollowDecimalScanRules)
{
    // The scan skips white space, takes at most one sign and stops at the first non-digit; with no
    // digit it fails. The number is clamped to 64 bits and then cut to the low bits of the
    // narrower type, not clamped again: 300 as uint8 is 300 - 256 = 44, -12 as uint32 is
    // 4294967284, and INT64_MAX as int is -1 because its low 32 bits are all ones.
    struct Case {
        const char* text;
        bool ok;
        int64_t asInt64;
        int32_t asInt;
        uint32_t asUInt;
        int16_t asInt16;
        uint8_t asUInt8;
    };
    // clang-format off
    const Case cases[] = {
        {"42", true, 42, 42, 42, 42, 42},
        {"  -12abc", true, -12, -12, 4294967284u, -12, 244},
        {"\t\n\r\v\f 5", true, 5, 5, 5, 5, 5},
        {"+7", true, 7, 7, 7, 7, 7},
        {"12.9", true, 12, 12, 12, 12, 12},
        {"007", true, 7, 7, 7, 7, 7},
        {"4294967295", true, 4294967295, -1, 4294967295u, -1, 255},
        {"-1", true, -1, -1, 4294967295u, -1, 255},
        {"300", true, 300, 300, 300, 300, 44},
        {"65535", true, 65535, 65535, 65535, -1, 255},
        {"9223372036854775807", true, INT64_MAX, -1, 4294967295u, -1, 255},
        {"-9223372036854775808", true, INT64_MIN, 0, 0, 0, 0},
        {"99999999999999999999", true, INT64_MAX, -1, 4294967295u, -1, 255},
        {"-99999999999999999999", true, INT64_MIN, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0, 0},
        {"   ", false, 0, 0, 0, 0, 0},
        {"abc", false, 0, 0, 0, 0, 0},
        {"-", false, 0, 0, 0, 0, 0},
        {"+-1", false, 0, 0, 0, 0, 0},
        {"- 1", false, 0, 0, 0, 0, 0},
        {".5", false, 0, 0, 0, 0, 0},
        {"(null)", false, 0, 0, 0, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CParameters p;
        p.SetString("k", c.text);
        // Failing getters leave the out value alone.
        int64_t i64 = 99;
        // 99 appears in no row as an expected number, so a getter that wrote on failure, or failed
        // to write on success, would show.
        int32_t i32 = 99;
        uint32_t u32 = 99;
        int16_t i16 = 99;
        uint8_t u8 = 99;
        EXPECT_EQ(p.GetInt64("k", i64), c.ok);
        EXPECT_EQ(p.GetInt("k", i32), c.ok);
        EXPECT_EQ(p.GetUInt("k", u32), c.ok);
        EXPECT_EQ(p.GetInt16("k", i16), c.ok);
        EXPECT_EQ(p.GetUInt8("k", u8), c.ok);
        EXPECT_EQ(i64, c.ok ? c.asInt64 : 99);
        EXPECT_EQ(i32, c.ok ? c.asInt : 99);
        EXPECT_EQ(u32, c.ok ? c.asUInt : 99u);
        EXPECT_EQ(i16, c.ok ? c.asInt16 : 99);
        EXPECT_EQ(u8, c.ok ? c.asUInt8 : 99);
        // A failed scan and a number clamped at the top both give INT64_MAX here, so a caller who
        // must tell them apart needs GetInt64.
        EXPECT_EQ(p.GetInt64OrMax("k"), c.ok ? c.asInt64 : INT64_MAX);
        // Having a value does not depend on its being a number. Even "(null)" counts, since the
        // null marker is the upper case "(NULL)".
        EXPECT_TRUE(p.HasValue("k"));
    }
}

TEST(ParametersTest, DoubleGetterReadsPointDecimals)
{
    // Unlike the integer scan, a leading point is accepted. A comma ends the number, so "1,5"
    // reads as 1, and a magnitude too large for a double, as in 1e999, is a failure and not
    // infinity.
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"1.500000", true, 1.5}, {" -2.25e3", true, -2250.0}, {"+0.5", true, 0.5},   {".25", true, 0.25},
        {"7", true, 7.0},        {"1,5", true, 1.0},          {"3.5xyz", true, 3.5}, {"", false, 0},
        {"abc", false, 0},       {"+-1", false, 0},           {"-", false, 0},       {"1e999", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CParameters p;
        p.SetString("d", c.text);
        double value = -99.0;
        EXPECT_EQ(p.GetDouble("d", value), c.ok);
        // Exact comparison is sound because the expected values are all exactly representable in
        // binary.
        EXPECT_EQ(value, c.ok ? c.value : -99.0);
    }
}

TEST(ParametersTest, NullValueAndMissingKey)
{
    CParameters p;
    // Null is stored as an ordinary entry with a marker text. GetValue shows that text, while
    // HasValue and the typed getters treat the key as having no value; compare "empty", which has
    // a value but no number.
    p.SetString("n", CParameters::kNull);
    p.SetString("empty", "");

    struct Case {
        const char* key;
        bool has;
        const char* value;
    };
    const Case cases[] = {{"n", false, "(NULL)"}, {"missing", false, ""}, {"empty", true, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(p.HasValue(c.key), c.has);
        EXPECT_EQ(p.GetValue(c.key), c.value);
        // GetString has to agree with HasValue: it succeeds for the empty text, and leaves its
        // argument alone for the null and for the missing key.
        std::string text = "unchanged";
        EXPECT_EQ(p.GetString(c.key, text), c.has);
        EXPECT_EQ(text, c.has ? std::string(c.value) : std::string("unchanged"));
        int32_t i = 3;
        EXPECT_FALSE(p.GetInt(c.key, i));
        EXPECT_EQ(i, 3);
        int64_t i64 = 3;
        EXPECT_FALSE(p.GetInt64(c.key, i64));
        double d = 3;
        EXPECT_FALSE(p.GetDouble(c.key, d));
        EXPECT_EQ(p.GetInt64OrMax(c.key), INT64_MAX);
    }

    // Removing a null entry takes its key out of the set, and removing an absent key does nothing.
    p.Remove("n");
    p.Remove("missing");
    EXPECT_EQ(Keys(p), std::vector<std::string>{"empty"});
}

TEST(ParametersTest, ConstructionResetAndCopy)
{
    // With two arguments the first is a key and not the set's name: the set starts unnamed,
    // holding that single entry. With one argument, as below, the text is the name.
    CParameters lookup("UniqueID", 4294967295u);
    EXPECT_EQ(lookup.GetName(), "");
    EXPECT_EQ(lookup.GetValue("UniqueID"), "4294967295");

    CParameters p("competitor");
    p.SetInt("a", 1);
    p.SetBlock("blob", {'x', 'y'});
    // The copy must own its texts and blocks. Both are changed in the copy and then checked in the
    // original, so shared storage would show at once.
    CParameters copy(p);
    copy.SetInt("a", 2);
    copy.SetBlock("blob", {'z'});
    EXPECT_EQ(copy.GetName(), "competitor");
    EXPECT_EQ(p.GetValue("a"), "1");
    EXPECT_EQ(*p.GetBlock("blob"), (std::vector<char>{'x', 'y'}));

    // Reset takes a new name and drops both kinds of entry; GetBlock then gives a null pointer.
    // The earlier copy keeps its own value.
    p.Reset("run");
    EXPECT_EQ(p.GetName(), "run");
    EXPECT_EQ(p.GetTextCount(), 0);
    EXPECT_EQ(p.GetBlockCount(), 0);
    EXPECT_EQ(p.GetBlock("blob"), nullptr);
    EXPECT_EQ(copy.GetValue("a"), "2");
}

TEST(ParametersTest, KeysOrderByUnsignedBytes)
{
    // Bytes compare as unsigned, so 0xC3 sorts last; as a signed char it would be negative and
    // come before "B". A prefix precedes the longer key, and upper case precedes lower. The
    // written buffer form depends on this order.
    CParameters p;
    for (const char* key : {"b", "\xC3\xA9", "ab", "a", "B", ""})
        p.SetString(key, key);
    EXPECT_EQ(Keys(p), (std::vector<std::string>{"", "B", "a", "ab", "b", "\xC3\xA9"}));
}

TEST(ParametersTest, Equality)
{
    // Sets the entries in the order listed, so two sets with equal content can be built in
    // different orders.
    auto make = [](std::vector<std::pair<const char*, const char*>> texts,
                   std::vector<std::pair<const char*, std::vector<char>>> blocks) {
        CParameters p;
        for (auto& [k, v] : texts)
            p.SetString(k, v);
        for (auto& [k, b] : blocks)
            p.SetBlock(k, b);
        return p;
    };
    // Texts count by key and value. A block one side lacks makes the sets unequal, but block
    // contents are not compared: {1} and {2, 3} under the same key still count as equal. A test
    // that cares about block bytes must compare them itself.
    struct Case {
        const char* what;
        CParameters left;
        CParameters right;
        bool equal;
    };
    // clang-format off
    const Case cases[] = {
        {"insertion order", make({{"a", "1"}, {"b", "2"}}, {}), make({{"b", "2"}, {"a", "1"}}, {}), true},
        {"both empty", make({}, {}), make({}, {}), true},
        {"value differs", make({{"a", "1"}}, {}), make({{"a", "2"}}, {}), false},
        {"key differs", make({{"a", "1"}}, {}), make({{"b", "1"}}, {}), false},
        {"extra text", make({{"a", "1"}}, {}), make({{"a", "1"}, {"b", "2"}}, {}), false},
        {"block bytes differ", make({{"a", "1"}}, {{"x", {1}}}), make({{"a", "1"}}, {{"x", {2, 3}}}), true},
        {"extra block", make({{"a", "1"}}, {}), make({{"a", "1"}}, {{"x", {1}}}), false},
        {"null is a value", make({{"a", "(NULL)"}}, {}), make({{"a", ""}}, {}), false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.left == c.right, c.equal);
        // Compared the other way round as well, so that an entry present on just one side is
        // noticed whichever side it is on.
        EXPECT_EQ(c.right == c.left, c.equal);
    }
    CParameters named("x");
    EXPECT_TRUE(named == CParameters("y"));  // the name takes no part
}

TEST(ParametersTest, BufferFormIsCountedKeyOrderedEntries)
{
    CParameters p("not written");
    p.SetInt("b", 2);
    p.SetInt("a", 1);
    p.SetBlock("k", {'\x01', '\xFF'});
    CTTBuffer buffer(1024);
    WriteParameters(buffer, p);
    // Counts and lengths are four bytes, low byte first, and texts have no terminator. "a" was set
    // after "b" but is written before it, and the name leaves no trace in these 39 bytes.
    const std::vector<uint8_t> expected = {
        2, 0, 0, 0,                             // text entries
        1, 0, 0, 0, 'a', 1, 0, 0, 0, '1',       // a = 1
        1, 0, 0, 0, 'b', 1, 0, 0, 0, '2',       // b = 2
        1, 0, 0, 0,                             // blocks
        1, 0, 0, 0, 'k', 2, 0, 0, 0, 1,   0xFF  // k = 01 FF
    };
    EXPECT_EQ(Bytes(buffer), expected);

    CTTBuffer viaSerialize(1024);
    // False writes and true reads. Writing this way has to give the same bytes as WriteParameters.
    p.Serialize(viaSerialize, false);
    EXPECT_EQ(Bytes(viaSerialize), expected);

    // An empty set still writes both counts, eight zero bytes, so a reader of several sets in a
    // row stays in step.
    CTTBuffer empty(1024);
    WriteParameters(empty, CParameters("n"));
    EXPECT_EQ(Bytes(empty), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ParametersTest, ReadingReplacesTheWholeSetAndChains)
{
    CParameters first;
    first.SetInt("b", 2);
    first.SetInt("a", 1);
    first.SetString("n", CParameters::kNull);
    first.SetBlock("blob", {'a', 'b', 'c'});
    first.SetBlock("none", {});
    CParameters second;
    second.SetDouble("x", 0.5);

    // Made with 16 although 70 bytes for the first set, 25 for the second and 4 for the trailer
    // follow, so the buffer must grow while being written.
    CTTBuffer buffer(16);
    // Both functions return the buffer, which allows the nesting; the inner call runs first. The
    // explicit uint32_t fixes the trailer at four bytes.
    WriteParameters(WriteParameters(buffer, first), second).Write(uint32_t{0xCAFE});
    buffer.Rewind();

    // Filled beforehand with a name, a text and a block, none of which may survive the read.
    CParameters r1("old name");
    r1.SetString("stale", "1");
    r1.SetBlock("stale", {'s'});
    CParameters r2;
    uint32_t trailer = 0;
    ReadParameters(ReadParameters(buffer, r1), r2).Read(trailer);
    EXPECT_FALSE(buffer.IsReadFailed());
    // The trailer comes out right only if both reads stopped exactly at the end of their own set.
    EXPECT_EQ(trailer, 0xCAFEu);

    EXPECT_EQ(r1.GetName(), "");
    EXPECT_EQ(Keys(r1), (std::vector<std::string>{"a", "b", "n"}));
    EXPECT_TRUE(r1 == first);
    EXPECT_EQ(r1.GetValue("n"), "(NULL)");
    // Block contents are checked separately because the equality above does not look at them.
    ASSERT_NE(r1.GetBlock("blob"), nullptr);
    EXPECT_EQ(*r1.GetBlock("blob"), (std::vector<char>{'a', 'b', 'c'}));
    // A block of no bytes is still present: the pointer is not null and the vector is empty,
    // unlike "stale", which is gone.
    ASSERT_NE(r1.GetBlock("none"), nullptr);
    EXPECT_TRUE(r1.GetBlock("none")->empty());
    EXPECT_EQ(r1.GetBlock("stale"), nullptr);
    EXPECT_EQ(r2.GetValue("x"), "0.500000");
}

TEST(ParametersTest, LaterDuplicateInBufferReplacesEarlier)
{
    // The counts are of entries in the bytes, not of distinct keys, so two entries may leave one.
    // A later empty block also replaces an earlier one with content.
    const std::vector<uint8_t> bytes = {
        2, 0, 0, 0,                        //
        1, 0, 0, 0, 'k', 1, 0, 0, 0, '1',  //
        1, 0, 0, 0, 'k', 1, 0, 0, 0, '2',  //
        2, 0, 0, 0,                        //
        1, 0, 0, 0, 'b', 1, 0, 0, 0, 'x',  //
        1, 0, 0, 0, 'b', 0, 0, 0, 0,       //
    };
    auto buffer = BufferOf(bytes, static_cast<uint32_t>(bytes.size()));
    CParameters p;
    p.Serialize(*buffer, true);
    EXPECT_FALSE(buffer->IsReadFailed());
    EXPECT_EQ(p.GetTextCount(), 1);
    EXPECT_EQ(p.GetValue("k"), "2");
    EXPECT_EQ(p.GetBlockCount(), 1);
    EXPECT_TRUE(p.GetBlock("b")->empty());
}

TEST(ParametersTest, TruncatedBufferFailsCleanlyAtEveryLength)
{
    CParameters full;
    full.SetString("alpha", "one");
    full.SetInt("beta", -2);
    full.SetBlock("gamma", {'1', '2', '3', '4'});
    CTTBuffer written(1024);
    WriteParameters(written, full);
    const std::vector<uint8_t> bytes = Bytes(written);

    // Stops one short of the full 55 bytes, since the complete form reads without failure. A cut
    // after 20 bytes, for example, leaves the count and the whole "alpha" entry.
    for (uint32_t take = 0; take < bytes.size(); ++take) {
        SCOPED_TRACE(take);
        auto buffer = BufferOf(bytes, take);
        CParameters p("x");
        p.Serialize(*buffer, true);
        EXPECT_TRUE(buffer->IsReadFailed());
        EXPECT_LE(buffer->GetPosition(), take);
        // Whatever was kept is an entry of the original, whole.
        for (const auto& [key, value] : p.GetTexts())
            EXPECT_EQ(full.GetValue(key), value);
        if (const std::vector<char>* block = p.GetBlock("gamma")) {
            EXPECT_EQ(*block, *full.GetBlock("gamma"));
        }
        EXPECT_LE(p.GetTextCount() + p.GetBlockCount(), 3);
    }
}

TEST(ParametersTest, GarbageCountsAndLengthsFailWithoutReadingOn)
{
    // Lengths are chosen to upset 32-bit sums and signed tests. In the last row the length is read
    // up to position 17, and 17 + 0xFFFFFFFF wraps to 16, so a check that adds before comparing
    // would let it pass.
    const std::vector<std::vector<uint8_t>> inputs = {
        {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 'a', 1, 0, 0, 0, '1'},         // huge entry count
        {1, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0xFF, 'a'},                          // huge key length
        {1, 0, 0, 0, 1, 0, 0, 0, 'a', 0xFF, 0xFF, 0xFF, 0x7F},              // huge value length
        {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},                               // huge block count
        {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 'b', 0xFF, 0xFF, 0xFF, 0xFF},  // huge block length
    };
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(i);
        auto buffer = BufferOf(inputs[i], static_cast<uint32_t>(inputs[i].size()));
        CParameters p;
        p.Serialize(*buffer, true);
        EXPECT_TRUE(buffer->IsReadFailed());
        // The first row does contain one whole text entry ahead of the shortage, and that one may
        // be kept.
        EXPECT_LE(p.GetTextCount(), 1);
        EXPECT_EQ(p.GetBlockCount(), 0);
    }

    // A buffer that has already failed yields an empty set and stays failed.
    std::vector<uint8_t> good = {1, 0, 0, 0, 1, 0, 0, 0, 'a', 1, 0, 0, 0, '1', 0, 0, 0, 0};
    auto buffer = BufferOf(good, static_cast<uint32_t>(good.size()));
    uint8_t past[64];
    // Asks for 64 bytes of a buffer holding 18, which sets the failure. Going back to position 0
    // does not clear it, so the valid bytes must not be read as entries.
    buffer->ReadRaw(past, sizeof(past));
    ASSERT_TRUE(buffer->IsReadFailed());
    buffer->SetPosition(0);
    CParameters p("x");
    p.SetInt("old", 1);
    ReadParameters(*buffer, p);
    EXPECT_TRUE(buffer->IsReadFailed());
    EXPECT_EQ(p.GetTextCount(), 0);
    EXPECT_EQ(p.GetName(), "");
}

TEST(ParametersTest, DecimalCommaLocaleDoesNotChangeTheTexts)
{
    // clang-format off
    auto exercise = [] {
        // Run under two different comma settings, since formatting may go through the C++ global
        // locale or the C library's. The numbers are exact in binary, and the long integers would
        // show any grouping mark.
        CParameters p;
        p.SetDouble("d", 1.5);
        p.SetDouble("e", -1234.0625);
        p.SetInt("i", 1234567);
        p.SetInt64("l", -9876543210);
        p.SetString("s", "2.75");
        EXPECT_EQ(p.GetValue("d"), "1.500000");
        EXPECT_EQ(p.GetValue("e"), "-1234.062500");
        EXPECT_EQ(p.GetValue("i"), "1234567");
        EXPECT_EQ(p.GetValue("l"), "-9876543210");
        double d = 0;
        EXPECT_TRUE(p.GetDouble("s", d));
        EXPECT_EQ(d, 2.75);
        EXPECT_TRUE(p.GetDouble("d", d));
        EXPECT_EQ(d, 1.5);
        int32_t i = 0;
        EXPECT_TRUE(p.GetInt("i", i));
        EXPECT_EQ(i, 1234567);
    };
    // clang-format on

    {
        SCOPED_TRACE("C++ global locale");
        // The locale owns the new facet and deletes it. The previous global locale is put back
        // because later tests in the same process would otherwise inherit the comma.
        const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaNumpunct));
        exercise();
        std::locale::global(previous);
    }
    {
        SCOPED_TRACE("C library locale");
        CommaCLocale comma;
        // Skipping leaves the test function here, after the C++ half has already run.
        if (!comma.Active())
            GTEST_SKIP() << "localedef could not build a decimal-comma locale";
        char probe[32];
        std::snprintf(probe, sizeof(probe), "%0.6f", 1.5);
        ASSERT_STREQ(probe, "1,500000");  // the locale really writes a comma
        exercise();
    }
}

// The pairs form: a count, then names and values, no blocks. Pairs join the
// entries held; a cut keeps the pairs completed before it and nothing more.
TEST(ParametersTest, ReadPairsAddsCountedNamesAndValues)
{
    CTTBuffer whole(64);
    // A one-letter text takes 4 + 1 = 5 bytes, so the count and two pairs end at byte 24 and the
    // last four bytes belong to whatever follows. "b" is complete from byte 14.
    whole.Write(uint32_t{2}).WriteText("b").WriteText("2").WriteText("a").WriteText("1").Write(uint32_t{7});
    for (uint32_t length = 0; length <= whole.GetLength(); ++length) {
        CTTBuffer cut(64);
        cut.WriteRaw(whole.GetData(), length);
        cut.Rewind();
        CParameters set;
        set.SetString("held", "x");
        set.ReadPairs(cut);
        const bool complete = length >= 4 + 5 + 5 + 5 + 5;
        EXPECT_EQ(cut.IsReadFailed(), !complete) << length;
        EXPECT_EQ(set.GetValue("held"), "x");
        EXPECT_EQ(set.HasValue("b"), length >= 4 + 5 + 5) << length;
        EXPECT_EQ(set.HasValue("a"), complete) << length;
        if (complete) {
            EXPECT_EQ(cut.GetRemaining(), length - 24) << "the bytes after the pairs stay unread";
        }
    }
    CTTBuffer huge(16);
    // The count promises far more than is there and the first name has no value, so the read fails
    // and the half pair is not added.
    huge.Write(uint32_t{0xFFFFFFFF}).WriteText("k");
    huge.Rewind();
    CParameters set;
    set.ReadPairs(huge);
    EXPECT_TRUE(huge.IsReadFailed());
    EXPECT_EQ(set.GetTextCount(), 0);
}

}  // namespace
}  // namespace ravelo::test
