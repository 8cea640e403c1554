/*
 * Drives CTTBuffer through its growth, fixed-length, position, write, read, sharing and
 * object-streaming behaviour. Most groups are tables: a case struct holds the input and expected
 * numbers or bytes, one parameterised body runs a row, and the row's name becomes the test name.
 * The other tests loop over local case lists or walk through one sequence of calls. The buffer has
 * a single position shared by reads and writes, so a test rewinds or sets it before reading back
 * what it wrote. Expected contents come from a repeatable byte pattern or are spelled out byte by
 * byte.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "framework/kernel/TTBuffer.h"
#include "framework/kernel/TTObject.h"

namespace ravelo::test {
namespace {

// Copies the used bytes only, up to GetLength and not GetCapacity, so a comparison with the result
// checks the length along with the content. Spare room after the used bytes has to be looked at
// through GetData.
std::vector<uint8_t> Bytes(const CTTBuffer& buffer)
{
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

// Byte i is (i * 7 + seed) cut to eight bits: seed 3 gives 3, 10, 17, and index 37 wraps round to
// 6. Neighbouring bytes differ and the run repeats only after 256 bytes, so a block copied to a
// slightly wrong offset shows up in a memcmp.
std::vector<char> Pattern(size_t n, int seed)
{
    std::vector<char> bytes(n);
    for (size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    }
    return bytes;
}

// ---- growth ----

struct GrowthCase {
    const char* name;
    uint32_t initial;
    std::vector<uint32_t> writes;  // raw writes in order
    // Expected body size after the last write, which may be larger than the used length.
    uint32_t capacity;
    uint32_t used;
    // Expected growth step after the last write. It starts as the initial size and changes only
    // when a write needs a bigger body.
    uint32_t step;
};

// GoogleTest finds this overload through the parameter's namespace and prints the row's name in a
// failure message instead of a dump of the struct's bytes. It has to stay in the same namespace as
// the struct.
void PrintTo(const GrowthCase& c, std::ostream* os) { *os << c.name; }

class BufferGrowth : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(BufferGrowth, CapacityUsedLengthAndContent)
{
    const GrowthCase& c = GetParam();
    CTTBuffer buffer(c.initial);
    std::vector<char> expected;
    int seed = 0;
    for (uint32_t n : c.writes) {
        // A new seed for each write makes the chunks differ, so one chunk landing in another's
        // place is noticed.
        std::vector<char> chunk = Pattern(n, ++seed);
        buffer.WriteRaw(chunk.data(), n);
        expected.insert(expected.end(), chunk.begin(), chunk.end());
    }
    EXPECT_EQ(buffer.GetCapacity(), c.capacity);
    EXPECT_EQ(buffer.GetLength(), c.used);
    EXPECT_EQ(buffer.GetGrowthStep(), c.step);
    // Raw writes leave the position right behind the last byte, which here is also the used
    // length.
    EXPECT_EQ(buffer.GetPosition(), c.used);
    // Must be an ASSERT: the memcmp below reads expected.size() bytes from the buffer and would
    // run past its body if the length were short.
    ASSERT_EQ(buffer.GetLength(), expected.size());
    // Growth must carry every earlier byte over to the new body.
    EXPECT_EQ(0, std::memcmp(buffer.GetData(), expected.data(), expected.size()));
    EXPECT_FALSE(buffer.IsWriteFailed());
}

// The first growth sets the step to 32768 and later ones double it; the new capacity is the needed
// length rounded up to a multiple of the step. With writes of 1025, 40000 and 100000 the steps are
// 32768, 65536 and 131072, and the final 141025 bytes need two steps, 262144. A first write of
// 100000 takes four steps of 32768, 131072. The lambda at the end supplies the test names, which
// GoogleTest requires to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, BufferGrowth,
    ::testing::Values(GrowthCase{"ExactFitDoesNotGrow", 1024, {1024}, 1024, 1024, 1024},
                      GrowthCase{"OneByteOverGoesTo32k", 1024, {1025}, 32768, 1025, 32768},
                      GrowthCase{"SecondGrowthDoublesStep", 1024, {1025, 40000}, 65536, 41025, 65536},
                      GrowthCase{"ThirdGrowthDoublesAgain", 1024, {1025, 40000, 100000}, 262144, 141025, 131072},
                      GrowthCase{"LargeFirstWriteIsMultipleOf32k", 32, {100000}, 131072, 100000, 32768},
                      GrowthCase{"ManySmallWrites", 32, {16, 16, 1, 31}, 32768, 64, 32768},
                      GrowthCase{"ZeroInitialSizeStillWorks", 0, {5}, 32768, 5, 32768}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- fixed length ----

struct SetLengthCase {
    const char* name;
    uint32_t initial;
    uint32_t prefill;  // bytes written before SetLength
    // The length passed to SetLength; it may be shorter or longer than the prefill.
    uint32_t length;
    // Expected capacity: the length plus whatever is left to the next multiple of the step, with a
    // full extra step when the length is already a multiple.
    uint32_t capacity;
};

void PrintTo(const SetLengthCase& c, std::ostream* os) { *os << c.name; }

class BufferSetLength : public ::testing::TestWithParam<SetLengthCase> {};

TEST_P(BufferSetLength, CapacityKeptBytesAndZeroTail)
{
    const SetLengthCase& c = GetParam();
    CTTBuffer buffer(c.initial);
    // A prefill larger than the initial size makes the buffer grow before SetLength runs, so the
    // step used for rounding is then the grown one.
    std::vector<char> data = Pattern(c.prefill, 3);
    buffer.WriteRaw(data.data(), c.prefill);
    buffer.SetLength(c.length);
    EXPECT_EQ(buffer.GetCapacity(), c.capacity);
    EXPECT_EQ(buffer.GetLength(), c.length);
    // SetLength ends growth for good here: from now on a write past the capacity is refused
    // instead of enlarging the body.
    EXPECT_FALSE(buffer.IsGrowable());
    // Only the bytes present both before and after the call can be compared; those after them, up
    // to the new length, must read as zero. For a prefill of 500 and a length of 3000 that is 500
    // kept and 2500 zero bytes.
    uint32_t kept = std::min(c.prefill, c.length);
    if (kept > 0) {
        EXPECT_EQ(0, std::memcmp(buffer.GetData(), data.data(), kept));
    }
    for (uint32_t i = kept; i < c.length; ++i) {
        ASSERT_EQ(buffer.GetData()[i], 0) << "byte " << i;
    }
}

// Worked rows with step 1024: length 1000 gives 1024, length 1024 gives 2048 because the remainder
// is 0, and length 3000 has remainder 952, so 72 more bytes make 3072. In the last row the prefill
// of 1025 has raised the step to 32768; 40000 leaves remainder 7232 and the capacity becomes
// 65536.
INSTANTIATE_TEST_SUITE_P(Table, BufferSetLength,
                         ::testing::Values(SetLengthCase{"BelowStep", 1024, 0, 1000, 1024},
                                           SetLengthCase{"ExactStepAddsAStep", 1024, 0, 1024, 2048},
                                           SetLengthCase{"Zero", 1024, 0, 0, 1024},
                                           SetLengthCase{"ShrinkKeepsPrefix", 1024, 500, 100, 1024},
                                           SetLengthCase{"ExtendKeepsAllAndZeroes", 1024, 500, 3000, 3072},
                                           SetLengthCase{"AfterGrowthUsesGrownStep", 1024, 1025, 40000, 65536}),
                         [](const auto& info) { return std::string(info.param.name); });

// A body filled as its bytes arrive (reserved piece by piece, the last piece
// to the size SetLength gives that length) is fixed where it is: neither
// moved nor copied, its bytes kept.
struct SReservedCase {
    const char* name;
    uint32_t length;
    // Sets how many rounds the fill takes: with 1 MiB pieces, 3 MiB + 17 bytes arrive in four
    // rounds, the last one of 17 bytes.
    uint32_t piece;  // bytes reserved and filled at a time
};

void PrintTo(const SReservedCase& c, std::ostream* os) { *os << c.name; }

class BufferReservedBody : public ::testing::TestWithParam<SReservedCase> {};

TEST_P(BufferReservedBody, SetLengthKeepsTheBody)
{
    const SReservedCase& c = GetParam();
    CTTBuffer buffer(1024);
    // Read before anything is reserved. The expected capacity below is worked out from this value,
    // so it holds only if Reserve and Grow leave the step SetLength rounds with as it was.
    const uint32_t step = buffer.GetGrowthStep();
    // The same rounding SetLength applies. A length of 1024 gives 2048, and 3 MiB + 17 bytes,
    // 3145745, gives 3146752.
    const uint32_t full = c.length + step - c.length % step;
    const std::vector<char> data = Pattern(c.length, 5);
    // For length 0 the loop does not run, and SetLength has to be content with the body the
    // constructor made.
    for (uint32_t done = 0; done < c.length;) {
        const uint32_t n = std::min(c.piece, c.length - done);
        // Every piece but the last reserves just up to its own end. The last one reserves the full
        // rounded size, so the body already has the capacity SetLength will ask for and there is
        // no reason to move it.
        buffer.Reserve(done + n == c.length ? full : done + n);
        // The memcpy below goes round the buffer's own write methods and does not move the
        // position, so each piece sets it by hand before asking for room.
        buffer.SetPosition(done);
        // Grow makes n bytes usable from the position on. Without it the memcpy would write into
        // bytes the buffer does not count as used.
        ASSERT_TRUE(buffer.Grow(n));
        std::memcpy(buffer.GetData() + done, data.data() + done, n);
        done += n;
    }
    // Taken after the last Reserve, since an earlier one may have moved the body. The pointer must
    // be the same after SetLength.
    const uint8_t* body = buffer.GetData();
    buffer.SetLength(c.length);
    EXPECT_EQ(buffer.GetData(), body);
    EXPECT_EQ(buffer.GetCapacity(), std::max(full, 1024u));
    EXPECT_EQ(buffer.GetLength(), c.length);
    EXPECT_FALSE(buffer.IsGrowable());
    if (c.length > 0) {
        EXPECT_EQ(0, std::memcmp(buffer.GetData(), data.data(), c.length));
    }
    // Runs to the capacity and not just to the length, because a fixed buffer can be written and
    // positioned in that tail later.
    for (uint32_t i = c.length; i < buffer.GetCapacity(); ++i) {
        ASSERT_EQ(buffer.GetData()[i], 0) << "byte " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BufferReservedBody,
                         ::testing::Values(SReservedCase{"Empty", 0, 1u << 20},
                                           SReservedCase{"SmallInTheFirstBody", 100, 1u << 20},
                                           SReservedCase{"OneByteShortOfAStep", 1023, 1u << 20},
                                           SReservedCase{"ExactStep", 1024, 1u << 20},
                                           SReservedCase{"OneMebibyteAtOnce", 1u << 20, 1u << 20},
                                           SReservedCase{"ThreeMebibytesInPieces", (3u << 20) + 17, 1u << 20}),
                         [](const auto& info) { return std::string(info.param.name); });

// A small body reserved far ahead, as for a big list written row by row, and a nearer reserve:
// the bytes written and any left past the used length are kept, the new room is zero.
TEST(BufferReserve, KeepsTheBodysBytesAndZeroesTheRoomNearOrFar)
{
    // One target just past the first body and one of 4 MiB, so that near and far reservations are
    // held to the same result.
    for (const uint32_t size : {3000u, 4u << 20}) {
        CTTBuffer buffer(1024);
        const std::vector<char> data = Pattern(1024, 9);
        buffer.WriteRaw(data.data(), 1024);
        buffer.SetPosition(0);
        // Truncate drops the used length to 0 but the 1024 bytes stay in the body. The next write
        // covers the first 100 of them with the same values, so bytes 100 to 1023 are leftovers
        // past the used length.
        buffer.Truncate();
        buffer.WriteRaw(data.data(), 100);
        buffer.Reserve(size);
        ASSERT_EQ(buffer.GetCapacity(), size);
        EXPECT_EQ(buffer.GetLength(), 100u);
        // Compares all 1024 bytes though only 100 are used: the leftovers must survive the
        // reservation too. The const view matters because the non-const GetData may first give the
        // buffer a body of its own.
        EXPECT_EQ(0, std::memcmp(std::as_const(buffer).GetData(), data.data(), 1024)) << size;
        // Samples every 997th byte; checking 4 MiB with one assertion per byte would be slow for
        // little gain.
        for (uint32_t i = 1024; i < size; i += 997)
            ASSERT_EQ(std::as_const(buffer).GetData()[i], 0) << size << " byte " << i;
        // Reserve must not have moved the position: the write has to land at 100, right behind the
        // used bytes.
        buffer.WriteRaw(data.data(), 10);
        EXPECT_EQ(0, std::memcmp(std::as_const(buffer).GetData() + 100, data.data(), 10));
    }
}

TEST(BufferFixed, WritesInsideCapacityDoNotChangeUsedLength)
{
    CTTBuffer buffer(1024);
    // Makes the used length 8 but the capacity 1024, which leaves plenty of room for writes behind
    // the used length.
    buffer.SetLength(8);
    buffer.Rewind();
    // Twelve bytes go in from position 0. The third value lies past the used length yet inside the
    // capacity, so it is accepted and moves the position to 12, while the length stays fixed at 8.
    buffer.Write(uint32_t{0x11223344}).Write(uint32_t{0x55667788}).Write(uint32_t{0x99AABBCC});
    EXPECT_EQ(buffer.GetLength(), 8u);
    EXPECT_EQ(buffer.GetPosition(), 12u);
    EXPECT_FALSE(buffer.IsWriteFailed());
    // Shows the first two values only, low byte first; the third is in the body but not among the
    // used bytes.
    EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55}));
}

TEST(BufferFixed, WritePastCapacityIsRefusedWhole)
{
    CTTBuffer buffer(16);
    // With step 16 a length of 10 rounds up to 16, so the limit for writes is 16 and not 10.
    buffer.SetLength(10);  // capacity 16
    ASSERT_EQ(buffer.GetCapacity(), 16u);
    buffer.SetPosition(14);
    buffer.Write(uint32_t{0xDEADBEEF});  // would end at 18
    EXPECT_TRUE(buffer.IsWriteFailed());
    // A refused write moves nothing: the position stays at 14 even though two bytes would still
    // have fitted.
    EXPECT_EQ(buffer.GetPosition(), 14u);
    EXPECT_EQ(buffer.GetCapacity(), 16u);

    // A text whose prefix would fit but whose bytes would not leaves no half field.
    buffer.ClearWriteFailed();
    // The four-byte length prefix would end at 14 and fit, the six characters would end at 20 and
    // not. Room for both has to be checked before the prefix is written.
    buffer.SetPosition(10);
    buffer.WriteText(std::string("abcdef"));
    EXPECT_TRUE(buffer.IsWriteFailed());
    EXPECT_EQ(buffer.GetPosition(), 10u);
    // All six bytes must still be zero; a 6 at index 10 would mean the prefix had been written on
    // its own.
    for (uint32_t i = 10; i < 16; ++i) {
        EXPECT_EQ(buffer.GetData()[i], 0);
    }

    // A position far beyond the body must not be written through either.
    buffer.ClearWriteFailed();
    // The eight-byte write would end at 0xFFFFFFF8, still within 32 bits, so it has to be refused
    // by comparison with the capacity. The two writes chained after it start out beyond the body
    // as well.
    buffer.SetPosition(0xFFFFFFF0u);
    buffer.Write(uint64_t{1}).WriteRaw("xy", 2).Write(uint8_t{1});
    EXPECT_TRUE(buffer.IsWriteFailed());
}

// ---- byte forms ----

struct EncodingCase {
    const char* name;
    // A plain function pointer; the table's lambdas capture nothing and so convert to it.
    void (*write)(CTTBuffer&);
    std::vector<uint8_t> bytes;
};

void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

class BufferEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(BufferEncoding, ExactBytes)
{
    CTTBuffer buffer(32);
    GetParam().write(buffer);
    // Starts from an empty buffer, so the used bytes are exactly what the form wrote, prefix
    // included. The rows pin down the stored layout: numbers go low byte first, and texts and
    // blocks carry a four-byte byte count in front.
    EXPECT_EQ(Bytes(buffer), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BufferEncoding,
    ::testing::Values(
        EncodingCase{"U16", [](CTTBuffer& b) { b.Write(uint16_t{0x1234}); }, {0x34, 0x12}},
        EncodingCase{"I16Negative", [](CTTBuffer& b) { b.Write(int16_t{-2}); }, {0xFE, 0xFF}},
        EncodingCase{"U32", [](CTTBuffer& b) { b.Write(uint32_t{0x01020304}); }, {4, 3, 2, 1}},
        EncodingCase{"I32Negative", [](CTTBuffer& b) { b.Write(int32_t{-1}); }, {0xFF, 0xFF, 0xFF, 0xFF}},
        EncodingCase{"U64One", [](CTTBuffer& b) { b.Write(uint64_t{1}); }, {1, 0, 0, 0, 0, 0, 0, 0}},
        EncodingCase{
            "I64LowHalfFirst", [](CTTBuffer& b) { b.Write(int64_t{0x0102030405060708}); }, {8, 7, 6, 5, 4, 3, 2, 1}},
        EncodingCase{"BoolIsOneByte", [](CTTBuffer& b) { b.Write(true).Write(false); }, {1, 0}},
        EncodingCase{"CharIsOneByte", [](CTTBuffer& b) { b.Write('a'); }, {0x61}},
        EncodingCase{"U8", [](CTTBuffer& b) { b.Write(uint8_t{0xAB}); }, {0xAB}},
        EncodingCase{"TextAbc", [](CTTBuffer& b) { b.WriteText("abc"); }, {3, 0, 0, 0, 0x61, 0x62, 0x63}},
        EncodingCase{"EmptyText", [](CTTBuffer& b) { b.WriteText(std::string()); }, {0, 0, 0, 0}},
        EncodingCase{"NullText", [](CTTBuffer& b) { b.WriteText(static_cast<const char*>(nullptr)); }, {0, 0, 0, 0}},
        // Lengths count UTF-8 bytes, not characters: "é" is two bytes.
        EncodingCase{
            "TextUtf8Bytes", [](CTTBuffer& b) { b.WriteText(std::string("\xC3\xA9")); }, {2, 0, 0, 0, 0xC3, 0xA9}},
        EncodingCase{"TextEuroSign", [](CTTBuffer& b) { b.WriteText("\xE2\x82\xAC"); }, {3, 0, 0, 0, 0xE2, 0x82, 0xAC}},
        EncodingCase{
            "TextWithZeroByte", [](CTTBuffer& b) { b.WriteText(std::string("a\0b", 3)); }, {3, 0, 0, 0, 'a', 0, 'b'}},
        EncodingCase{"Block",
                     [](CTTBuffer& b) {
                         // The braces build a vector of two chars; the count in front is its size,
                         // 2. WriteRaw, by contrast, writes no count, so its reader must know the
                         // length.
                         b.WriteBlock({1, 2});
                     },
                     {2, 0, 0, 0, 1, 2}},
        EncodingCase{"EmptyBlock", [](CTTBuffer& b) { b.WriteBlock({}); }, {0, 0, 0, 0}},
        EncodingCase{"RawHasNoPrefix", [](CTTBuffer& b) { b.WriteRaw("xy", 2); }, {'x', 'y'}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BufferRoundTrip, EveryFormReadsBackWhatWasWritten)
{
    // The chain writes 58 bytes into a body of 16, so the buffer also grows midway and must keep
    // the earlier values.
    CTTBuffer buffer(16);
    // Eight characters but eleven bytes in UTF-8: the umlaut takes two and the euro sign three.
    const std::string utf8 = "Z\xC3\xBCrich \xE2\x82\xAC";
    // The values sit at or near the edges of their types, so a wrong width or a lost sign changes
    // the result. The reads further down must use the same types in the same order, since nothing
    // in the bytes tells one field from the next.
    buffer.Write(uint8_t{250})
        .Write(int8_t{-5})
        .Write(int16_t{-30000})
        .Write(uint16_t{65000})
        .Write(int32_t{-2000000000})
        .Write(uint32_t{4000000000u})
        .Write(int64_t{INT64_MIN})
        .Write(uint64_t{UINT64_MAX})
        .Write(true)
        .Write('q')
        .WriteText(utf8)
        .WriteText("")
        .WriteBlock({9, 8, 7});
    buffer.Rewind();
    uint8_t u8;
    int8_t i8;
    int16_t i16;
    uint16_t u16;
    int32_t i32;
    uint32_t u32;
    int64_t i64;
    uint64_t u64;
    bool flag;
    char ch;
    // Both start out filled so that reading the empty text has something to clear; a read that
    // left the string alone would fail the check.
    std::string text = "stale", empty = "stale";
    std::vector<char> block;
    buffer.Read(u8)
        .Read(i8)
        .Read(i16)
        .Read(u16)
        .Read(i32)
        .Read(u32)
        .Read(i64)
        .Read(u64)
        .Read(flag)
        .Read(ch)
        .ReadText(text)
        .ReadText(empty)
        .ReadBlock(block);
    EXPECT_EQ(u8, 250);
    EXPECT_EQ(i8, -5);
    EXPECT_EQ(i16, -30000);
    EXPECT_EQ(u16, 65000);
    EXPECT_EQ(i32, -2000000000);
    EXPECT_EQ(u32, 4000000000u);
    EXPECT_EQ(i64, INT64_MIN);
    EXPECT_EQ(u64, UINT64_MAX);
    EXPECT_TRUE(flag);
    EXPECT_EQ(ch, 'q');
    EXPECT_EQ(text, utf8);
    EXPECT_EQ(empty, "");
    EXPECT_EQ(block, (std::vector<char>{9, 8, 7}));
    // Nothing left over means that each read took as many bytes as its matching write put in.
    EXPECT_EQ(buffer.GetRemaining(), 0u);
    EXPECT_FALSE(buffer.IsReadFailed());
}

TEST(BufferRead, BooleanIsTrueForAnyNonzeroByte)
{
    CTTBuffer buffer(8);
    buffer.Write(uint8_t{2}).Write(uint8_t{0}).Write(uint8_t{0xFF});
    buffer.Rewind();
    // Each flag starts as the opposite of what it should become, so a read that does nothing
    // cannot pass.
    bool a = false, b = true, c = false;
    buffer.Read(a).Read(b).Read(c);
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
    EXPECT_TRUE(c);
}

// An empty block that is read successfully does not clear the vector, whereas ReadText clears its
// string for an empty text. Callers that reuse a vector have to empty it themselves if they need
// to tell the two apart.
TEST(BufferRead, EmptyBlockLeavesVectorAsItWas)
{
    CTTBuffer buffer(8);
    buffer.WriteBlock({}).WriteBlock({5});
    buffer.Rewind();
    // The first block read has count 0 and leaves these three values; the second has one byte and
    // replaces them all.
    std::vector<char> block{1, 2, 3};
    buffer.ReadBlock(block);
    EXPECT_EQ(block, (std::vector<char>{1, 2, 3}));
    buffer.ReadBlock(block);
    EXPECT_EQ(block, (std::vector<char>{5}));
}

struct FixedTextCase {
    const char* name;
    // Length of the text in the buffer, without its prefix.
    uint32_t stored;
    // Size of the destination array, including the place for the terminator.
    uint32_t size;
    // Expected return value: the smaller of stored and size - 1, or 0 for an array of size 0. The
    // terminator is not counted.
    uint32_t copied;
};

void PrintTo(const FixedTextCase& c, std::ostream* os) { *os << c.name; }

class BufferReadFixedText : public ::testing::TestWithParam<FixedTextCase> {};

TEST_P(BufferReadFixedText, TruncatesTerminatesAndSkipsWholeText)
{
    const FixedTextCase& c = GetParam();
    std::string stored(c.stored, 'x');
    for (uint32_t i = 0; i < c.stored; ++i) {
        // Letters in sequence, so that a copy starting at the wrong byte differs from the expected
        // prefix.
        stored[i] = static_cast<char>('a' + i % 26);
    }
    CTTBuffer buffer(32);
    buffer.WriteText(stored).Write(uint16_t{0xBEEF});
    buffer.Rewind();
    std::vector<char> destination(c.size + 1, '#');  // one guard byte past the array
    EXPECT_EQ(buffer.ReadText(destination.data(), c.size), c.copied);
    // An array of size 0 gets no terminator, so there is no string to compare; only the guard byte
    // and the position are checked then.
    if (c.size > 0) {
        EXPECT_EQ(std::string(destination.data()), stored.substr(0, c.copied));
    }
    EXPECT_EQ(destination[c.size], '#') << "wrote past the array";
    // The position moves past the whole stored text even when only part was copied: 100 stored
    // bytes and an array of 64 still end at 104. Otherwise the next field would be read from the
    // middle of the text.
    EXPECT_EQ(buffer.GetPosition(), 4 + c.stored);
    // The marker written after the text proves that reading goes on at the right place.
    uint16_t after = 0;
    buffer.Read(after);
    EXPECT_EQ(after, 0xBEEF);
    EXPECT_FALSE(buffer.IsReadFailed());
}

INSTANTIATE_TEST_SUITE_P(Table, BufferReadFixedText,
                         ::testing::Values(FixedTextCase{"LongerThanArray", 100, 64, 63},
                                           FixedTextCase{"FitsWithTerminator", 63, 64, 63},
                                           FixedTextCase{"ExactlyArraySize", 64, 64, 63},
                                           FixedTextCase{"Short", 10, 64, 10}, FixedTextCase{"Empty", 0, 64, 0},
                                           FixedTextCase{"OneByteArray", 5, 1, 0},
                                           FixedTextCase{"ZeroSizeArray", 5, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BufferPosition, RewriteInsideKeepsUsedLengthAndOverhangExtendsIt)
{
    CTTBuffer buffer(64);
    buffer.Write(uint32_t{1}).Write(uint32_t{2}).Write(uint32_t{3});
    EXPECT_EQ(buffer.SetPosition(0), 12u);
    // Overwrites the first value. The write ends at 4, inside the used 12 bytes, so the length
    // does not change.
    buffer.Write(uint32_t{0xAABBCCDD});
    EXPECT_EQ(buffer.GetLength(), 12u);
    // Two bytes before the end: the four-byte write runs from 10 to 14, spoils the upper half of
    // the third value and pushes the used length to 14.
    buffer.SetPosition(10);
    buffer.Write(uint32_t{0x11111111});
    EXPECT_EQ(buffer.GetLength(), 14u);
    // Rewind returns the start of the body besides setting the position to 0.
    EXPECT_EQ(buffer.Rewind(), buffer.GetData());
    uint32_t first = 0, second = 0;
    buffer.Read(first).Read(second);
    EXPECT_EQ(first, 0xAABBCCDDu);
    EXPECT_EQ(second, 2u);
}

// A cut keeps the first bytes and the body; the next write goes on at the cut, and a cut past the
// length changes nothing.
TEST(BufferPosition, ACutKeepsTheFirstBytesAndTheNextWriteGoesOnThere)
{
    CTTBuffer buffer(64);
    buffer.Write(uint32_t{1}).Write(uint32_t{2}).Write(uint32_t{3});
    const uint8_t* body = std::as_const(buffer).GetData();
    // The cut at 20 lies past the 12 used bytes, so it must not lengthen the buffer either.
    buffer.Cut(20);
    EXPECT_EQ(buffer.GetLength(), 12u);
    EXPECT_EQ(buffer.GetPosition(), 12u);
    buffer.SetPosition(2);
    buffer.Cut(6);
    EXPECT_EQ(buffer.GetLength(), 6u);
    EXPECT_EQ(buffer.GetPosition(), 2u) << "a position inside the kept bytes stays";
    // Puts the position at the end, so the next cut, at 4, leaves it outside the kept bytes and it
    // has to be pulled back.
    buffer.SetPosition(6);
    buffer.Cut(4);
    EXPECT_EQ(buffer.GetPosition(), 4u);
    // Written at 4, which gives a length of 8: the value 1 from the start stays and 9 takes the
    // place of 2.
    buffer.Write(uint32_t{9});
    EXPECT_EQ(buffer.GetLength(), 8u);
    // Neither the cuts nor the write after them may have moved the body, so its memory is reused.
    EXPECT_EQ(std::as_const(buffer).GetData(), body);
    uint32_t first = 0, second = 0;
    buffer.Rewind();
    buffer.Read(first).Read(second);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 9u);
}

TEST(BufferPosition, GapLeftBySetPositionReadsAsZero)
{
    CTTBuffer buffer(16);
    buffer.SetPosition(40000);  // beyond the body: the write grows it
    // A single byte at 40000 makes the used length 40001. The 40000 bytes in front of it were
    // never written, and the buffer has to clear them itself.
    buffer.Write(uint8_t{7});
    EXPECT_EQ(buffer.GetLength(), 40001u);
    for (uint32_t i = 0; i < 40000; ++i) {
        ASSERT_EQ(buffer.GetData()[i], 0) << "byte " << i;
    }
    EXPECT_EQ(buffer.GetData()[40000], 7);
}

// Bodies of the cached size come back from the block cache as their last user left them: what
// a new buffer shows past its written bytes is zero all the same, whichever way it is extended.
TEST(BufferPosition, ReusedBodiesShowNoStaleBytes)
{
    const struct {
        const char* name;
        // Makes bytes visible in a fresh buffer in one particular way.
        void (*extend)(CTTBuffer&);
        uint32_t writtenFrom;  // the bytes from here on were written by extend; before them zero
        // End of the written range, not included in it; equal bounds mean that nothing was written
        // and everything has to be zero.
        uint32_t writtenTo;
    } cases[] = {
        {"gap left by SetPosition", [](CTTBuffer& b) { b.SetPosition(500), b.Write(uint32_t{0x01010101}); }, 500, 504},
        {"room made by Grow", [](CTTBuffer& b) { b.SetPosition(0), b.Grow(700); }, 0, 0},
        {"fixed length past the written bytes", [](CTTBuffer& b) { b.Write(uint8_t{1}), b.SetLength(300); }, 0, 1},
        {"fixed buffer written inside its capacity", [](CTTBuffer& b) { b.SetLength(4), b.SetPosition(900); }, 0, 0},
        {"fixed buffer given its own copy of a shared body",
         [](CTTBuffer& b) {
             // The other buffer is still alive when GetData is called, so the body is shared by
             // two. The copy made for the fixed buffer has to bring along the one written byte and
             // show zeros in the rest of its capacity.
             CTTBuffer other(CTTBuffer::kCachedBodySize);
             other.Write(uint8_t{1});
             b.ShareBody(other);
             b.SetLength(1);
             // The non-const GetData hands out writable bytes, so it must first part from the
             // shared body; the result itself is not needed.
             b.GetData();
         },
         0, 1},
    };
    const std::vector<char> dirt(CTTBuffer::kCachedBodySize, '\x5A');
    for (const auto& c : cases) {
        // Repeated because which cached body a new buffer gets is not up to the test; several
        // rounds with four dirty bodies each make a reused one likely.
        for (int round = 0; round < 8; ++round) {
            // Leaves dirty bodies in this thread's cache for the next buffers to take.
            std::vector<std::unique_ptr<CTTBuffer>> dirty;
            for (int i = 0; i < 4; ++i) {
                dirty.push_back(std::make_unique<CTTBuffer>(CTTBuffer::kCachedBodySize));
                dirty.back()->WriteRaw(dirt.data(), static_cast<uint32_t>(dirt.size()));
            }
            // Has to come before the next buffer is made: the dirty bodies go back to the cache
            // only when their buffers are destroyed.
            dirty.clear();
            CTTBuffer buffer(CTTBuffer::kCachedBodySize);
            c.extend(buffer);
            const uint8_t* bytes = std::as_const(buffer).GetData();
            // A growable buffer shows its used bytes, so the check ends there. A fixed one can be
            // written anywhere in its capacity without the length changing, so its whole capacity
            // must be clean of old bytes.
            const uint32_t end = buffer.IsGrowable() ? buffer.GetLength() : buffer.GetCapacity();
            for (uint32_t i = 0; i < end; ++i) {
                if (i < c.writtenFrom || i >= c.writtenTo) {
                    ASSERT_EQ(bytes[i], 0) << c.name << ", byte " << i;
                }
            }
        }
    }
}

// ---- writes into the room at hand ----

// Every write form, with the bytes it must leave.
struct SWriteForm {
    const char* name;
    void (*write)(CTTBuffer&);
    std::vector<uint8_t> bytes;
};

// Built on the first call and kept for the rest of the run; two tests go through the same list, so
// a form added here is covered by both.
const std::vector<SWriteForm>& WriteForms()
{
    static const std::vector<SWriteForm> forms = {
        {"u8", [](CTTBuffer& b) { b.Write(uint8_t{0xA1}); }, {0xA1}},
        {"bool", [](CTTBuffer& b) { b.Write(true); }, {0x01}},
        {"char", [](CTTBuffer& b) { b.Write('z'); }, {'z'}},
        {"i16", [](CTTBuffer& b) { b.Write(int16_t{-2}); }, {0xFE, 0xFF}},
        {"u32", [](CTTBuffer& b) { b.Write(uint32_t{0xA1B2C3D4}); }, {0xD4, 0xC3, 0xB2, 0xA1}},
        {"u64",
         [](CTTBuffer& b) { b.Write(uint64_t{0x0102030405060708}); },
         {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
        {"text", [](CTTBuffer& b) { b.WriteText(std::string("ab")); }, {2, 0, 0, 0, 'a', 'b'}},
        {"empty text", [](CTTBuffer& b) { b.WriteText(""); }, {0, 0, 0, 0}},
        {"block",
         [](CTTBuffer& b) {
             b.WriteBlock({'\x01', '\x02'});
         },
         {2, 0, 0, 0, 1, 2}},
        {"raw", [](CTTBuffer& b) { b.WriteRaw("xyz", 3); }, {'x', 'y', 'z'}},
    };
    return forms;
}

// Takes the front by value and appends to that copy, so a caller can go on using its own vector.
std::vector<uint8_t> Joined(std::vector<uint8_t> front, const std::vector<uint8_t>& back)
{
    front.insert(front.end(), back.begin(), back.end());
    return front;
}

// A heap body (where the address sanitizer sees a byte past it) and a cached one; the room ends
// exactly at the write, then one byte short of it.
TEST(BufferWriteInPlace, EachFormFillsTheRoomToItsEndThenGrows)
{
    for (const SWriteForm& form : WriteForms()) {
        for (const uint32_t capacity : {uint32_t{100}, CTTBuffer::kCachedBodySize}) {
            for (const uint32_t shortBy : {0u, 1u}) {
                SCOPED_TRACE(std::string(form.name) + ", capacity " + std::to_string(capacity) + ", room short by " +
                             std::to_string(shortBy));
                const auto size = static_cast<uint32_t>(form.bytes.size());
                // Fills the body so that the form's bytes end exactly at the capacity, or one byte
                // past it. For the four-byte number and capacity 100 that is 96 bytes of fill, or
                // 97, in which case the write would end at 101.
                const std::vector<char> fill = Pattern(capacity - size + shortBy, 3);
                const std::vector<uint8_t> filled(fill.begin(), fill.end());
                CTTBuffer buffer(capacity);
                buffer.WriteRaw(fill.data(), static_cast<uint32_t>(fill.size()));
                // Remembered to tell a write in place from one that moved to a new body.
                const uint8_t* body = std::as_const(buffer).GetData();
                form.write(buffer);
                EXPECT_EQ(Bytes(buffer), Joined(filled, form.bytes));
                EXPECT_EQ(buffer.GetPosition(), buffer.GetLength());
                if (shortBy == 0) {
                    EXPECT_EQ(buffer.GetCapacity(), capacity) << "the room was there";
                    EXPECT_EQ(std::as_const(buffer).GetData(), body);
                } else {
                    // One missing byte must lead to growth, never to a write that is cut short or
                    // runs over the end.
                    EXPECT_GT(buffer.GetCapacity(), capacity);
                }
                // In the exact case the room is now used up, so this second write has to grow the
                // buffer. In the other case it follows on in the body that has already grown.
                form.write(buffer);
                EXPECT_EQ(Bytes(buffer), Joined(Joined(filled, form.bytes), form.bytes));
                EXPECT_FALSE(buffer.IsWriteFailed());
            }
        }
    }
}

// A write right after sharing, by either holder, while the other still holds the body and after
// it has let go.
TEST(BufferWriteInPlace, EachFormCopiesASharedBodyBeforeItsFirstWrite)
{
    // What the source holds after writing its text: the count 5 and the five letters.
    const std::vector<uint8_t> payload = {5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'};
    for (const SWriteForm& form : WriteForms()) {
        for (const bool holderWrites : {true, false}) {
            for (const bool otherLetGo : {false, true}) {
                SCOPED_TRACE(std::string(form.name) + (holderWrites ? ", the holder writes" : ", the source writes") +
                             (otherLetGo ? ", the other let go" : ""));
                auto source = std::make_unique<CTTBuffer>(CTTBuffer::kCachedBodySize);
                source->WriteText("hello");
                auto holder = std::make_unique<CTTBuffer>(CTTBuffer::kCachedBodySize);
                holder->ShareBody(*source);
                // References to the two owners and not copies, so that resetting the other one
                // below really destroys that buffer.
                std::unique_ptr<CTTBuffer>& writer = holderWrites ? holder : source;
                std::unique_ptr<CTTBuffer>& other = holderWrites ? source : holder;
                // Read through a const view, because the non-const GetData would end the sharing
                // before the write under test.
                const uint8_t* shared = std::as_const(*writer).GetData();
                if (otherLetGo)
                    other.reset();
                // Either buffer can be the writer, so its position is set to the end explicitly;
                // the form must append to the payload and not overwrite it.
                writer->SetPosition(writer->GetLength());
                form.write(*writer);
                EXPECT_EQ(Bytes(*writer), Joined(payload, form.bytes));
                // Holds in both cases: either the write made a private copy, or the other buffer
                // had already gone and the body has a single user.
                EXPECT_FALSE(writer->IsShared());
                if (otherLetGo) {
                    EXPECT_EQ(std::as_const(*writer).GetData(), shared) << "the body was its alone: no copy";
                } else {
                    // The buffer that did not write must still see the old payload, or the write
                    // went into the shared body.
                    EXPECT_EQ(Bytes(*other), payload);
                    EXPECT_NE(std::as_const(*writer).GetData(), shared);
                }
            }
        }
    }
}

// Writes that leave no gap go in place; one past the used bytes still zeroes the gap, also on a
// body last written by another buffer or by this one before Truncate.
TEST(BufferWriteInPlace, AGapJustPastTheUsedBytesReadsAsZero)
{
    const std::vector<char> dirt(CTTBuffer::kCachedBodySize, '\x5A');
    const struct {
        const char* name;
        // Brings the buffer to its starting state; the position it leaves does not matter, since
        // the test sets it afterwards.
        void (*prepare)(CTTBuffer&);
        std::vector<uint8_t> before;  // the used bytes before the gap
    } cases[] = {
        {"after a write", [](CTTBuffer& b) { b.Write(uint8_t{1}); }, {1}},
        {"after Truncate", [](CTTBuffer& b) { b.WriteRaw("\x5A\x5A\x5A\x5A", 4), b.Truncate(); }, {}},
        {"after a rewrite inside",
         [](CTTBuffer& b) { b.Write(uint16_t{0x0201}), b.SetPosition(0), b.Write('a'); },
         {'a', 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The inner braces destroy these buffers, and so return their dirty bodies, before the
            // buffer under test is made.
            std::vector<std::unique_ptr<CTTBuffer>> dirty;
            for (int i = 0; i < 4; ++i) {
                dirty.push_back(std::make_unique<CTTBuffer>(CTTBuffer::kCachedBodySize));
                dirty.back()->WriteRaw(dirt.data(), static_cast<uint32_t>(dirt.size()));
            }
        }
        CTTBuffer buffer(CTTBuffer::kCachedBodySize);
        c.prepare(buffer);
        // Leaves exactly one byte between the used bytes and the next write, the smallest gap
        // there can be. After Truncate the used length is 0, so the position is 1 and the gap is
        // byte 0, which still holds an old 0x5A.
        buffer.SetPosition(buffer.GetLength() + 1);
        // The first write has to clear the gap; the second follows without one and must not
        // disturb what is there.
        buffer.Write(uint16_t{0x0403}).Write(uint8_t{5});
        std::vector<uint8_t> expected = c.before;
        // The gap as zero, then 0x0403 with its low byte first, then 5.
        expected.insert(expected.end(), {0, 3, 4, 5});
        EXPECT_EQ(Bytes(buffer), expected);
    }
}

// ---- reads of truncated data ----

struct TruncatedCase {
    const char* name;
    // The complete content of the buffer, too short for the read the row performs.
    std::vector<uint8_t> data;
    // Performs the read and returns whether the result is the zero/empty value.
    bool (*readGivesEmpty)(CTTBuffer&);
};

void PrintTo(const TruncatedCase& c, std::ostream* os) { *os << c.name; }

class BufferTruncated : public ::testing::TestWithParam<TruncatedCase> {};

TEST_P(BufferTruncated, ReadGivesEmptyValueAndStickyFailure)
{
    const TruncatedCase& c = GetParam();
    CTTBuffer buffer(16);
    // The rows without data write zero bytes here.
    buffer.WriteRaw(c.data.data(), static_cast<uint32_t>(c.data.size()));
    // Spare capacity after the used bytes must not be read either.
    buffer.SetLength(static_cast<uint32_t>(c.data.size()));
    buffer.Rewind();
    EXPECT_TRUE(c.readGivesEmpty(buffer));
    EXPECT_TRUE(buffer.IsReadFailed());
    // A failed read goes to the end of the used bytes instead of staying in front of the damaged
    // field, so later reads do not take its remains for data.
    EXPECT_EQ(buffer.GetPosition(), buffer.GetLength());
    // Sticky: a following read still reports the failure.
    uint8_t next = 0xEE;
    // Nothing is left at the end, so this read fails too and must turn the 0xEE into 0.
    buffer.Read(next);
    EXPECT_EQ(next, 0);
    EXPECT_TRUE(buffer.IsReadFailed());
    // Only this call takes the failure back; reads do not reset it on their own.
    buffer.ClearReadFailed();
    EXPECT_FALSE(buffer.IsReadFailed());
}

// Each reader starts from a non-empty value, so a read that fails but leaves its target untouched
// does not pass. A partial field must not come through either: two bytes of a four-byte raw read
// still give four zeros.
INSTANTIATE_TEST_SUITE_P(Table, BufferTruncated,
                         ::testing::Values(TruncatedCase{"U8FromNothing",
                                                         {},
                                                         [](CTTBuffer& b) {
                                                             uint8_t v = 9;
                                                             b.Read(v);
                                                             return v == 0;
                                                         }},
                                           TruncatedCase{"U16FromOneByte",
                                                         {0x34},
                                                         [](CTTBuffer& b) {
                                                             // One of two bytes is there, but the result must be
                                                             // 0 and not 0x34.
                                                             uint16_t v = 9;
                                                             b.Read(v);
                                                             return v == 0;
                                                         }},
                                           TruncatedCase{"U32FromThree",
                                                         {1, 2, 3},
                                                         [](CTTBuffer& b) {
                                                             uint32_t v = 9;
                                                             b.Read(v);
                                                             return v == 0;
                                                         }},
                                           TruncatedCase{"I64FromSeven",
                                                         {1, 2, 3, 4, 5, 6, 7},
                                                         [](CTTBuffer& b) {
                                                             int64_t v = 9;
                                                             b.Read(v);
                                                             return v == 0;
                                                         }},
                                           TruncatedCase{"BoolFromNothing",
                                                         {},
                                                         [](CTTBuffer& b) {
                                                             bool v = true;
                                                             b.Read(v);
                                                             return !v;
                                                         }},
                                           TruncatedCase{"TextLengthCut",
                                                         {3, 0},
                                                         [](CTTBuffer& b) {
                                                             std::string t = "x";
                                                             b.ReadText(t);
                                                             return t.empty();
                                                         }},
                                           TruncatedCase{"TextBytesCut",
                                                         {5, 0, 0, 0, 'a', 'b'},
                                                         [](CTTBuffer& b) {
                                                             // The count promises five bytes and two follow; the
                                                             // text must come back empty and not as those two.
                                                             std::string t = "x";
                                                             b.ReadText(t);
                                                             return t.empty();
                                                         }},
                                           TruncatedCase{"TextHugeLength",
                                                         {0xFF, 0xFF, 0xFF, 0xFF, 'a'},
                                                         [](CTTBuffer& b) {
                                                             // The count is 0xFFFFFFFF. Added to position 4 in 32
                                                             // bits it would wrap round to 3 and seem to lie
                                                             // inside the data, so the bound has to be checked
                                                             // without such a sum, and before any memory is set
                                                             // aside for the text.
                                                             std::string t = "x";
                                                             b.ReadText(t);
                                                             return t.empty();
                                                         }},
                                           TruncatedCase{"FixedTextBytesCut",
                                                         {50, 0, 0, 0, 'a', 'b', 'c'},
                                                         [](CTTBuffer& b) {
                                                             // The array is full of letters beforehand. On
                                                             // failure the read must return 0 and still put a
                                                             // terminator in front, so the caller has a valid
                                                             // empty string.
                                                             char t[8] = "zzzzzzz";
                                                             return b.ReadText(t, sizeof t) == 0 && t[0] == '\0';
                                                         }},
                                           TruncatedCase{"BlockBytesCut",
                                                         {4, 0, 0, 0, 1},
                                                         [](CTTBuffer& b) {
                                                             // A block that is cut short empties the vector,
                                                             // unlike an intact block of count 0, which leaves it
                                                             // alone.
                                                             std::vector<char> v{1};
                                                             b.ReadBlock(v);
                                                             return v.empty();
                                                         }},
                                           TruncatedCase{"BlockLengthCut",
                                                         {4},
                                                         [](CTTBuffer& b) {
                                                             std::vector<char> v{1};
                                                             b.ReadBlock(v);
                                                             return v.empty();
                                                         }},
                                           TruncatedCase{"RawCut",
                                                         {1, 2},
                                                         [](CTTBuffer& b) {
                                                             // Two of the four bytes are available, yet all four
                                                             // must be zeroed: a raw read delivers everything or
                                                             // nothing.
                                                             uint8_t v[4] = {9, 9, 9, 9};
                                                             b.ReadRaw(v, 4);
                                                             return v[0] == 0 && v[1] == 0 && v[2] == 0 && v[3] == 0;
                                                         }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BufferTruncated, ListWithOverstatedCountStopsAtTheEnd)
{
    // A reader that trusts a corrupt count keeps reading; every read past the
    // end must stay inside the body and the flag tells the reader afterwards.
    CTTBuffer buffer(16);
    buffer.Write(uint32_t{1000000}).WriteText("one").WriteText("two");
    buffer.Rewind();
    uint32_t count = 0;
    buffer.Read(count);
    std::vector<std::string> items;
    // The failure flag ends the loop, not the count: the third text finds no bytes and stops it
    // after three rounds instead of a million.
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        std::string item;
        buffer.ReadText(item);
        // Needed besides the loop condition, because the failed read leaves an empty text that
        // would otherwise be added as a third item.
        if (!buffer.IsReadFailed()) {
            items.push_back(item);
        }
    }
    EXPECT_EQ(items, (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(buffer.IsReadFailed());
}

TEST(BufferTruncated, ReadAfterPositionBeyondEndFails)
{
    CTTBuffer buffer(16);
    buffer.Write(uint32_t{5});
    // Moving beyond the 4 used bytes is allowed in itself; only the read that follows fails.
    buffer.SetPosition(100);
    uint32_t value = 1;
    buffer.Read(value);
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(buffer.IsReadFailed());
    // The position stays at 100: a failing read moves forward to the end of the data but does not
    // pull a position back from beyond it.
    EXPECT_EQ(buffer.GetPosition(), 100u);
}

// ---- objects ----

class CPoint : public CTTObject {
public:
    CPoint() : CTTObject("point") {}
    // Left empty, so the round trip below can only succeed by way of Serialize.
    void SerializeRow(CParameters&, bool, uint32_t) override {}
    // One method for both directions. The fields must come in the same order and with the same
    // types in both branches, since the bytes carry no field names.
    void Serialize(CTTBuffer& buffer, bool read) override
    {
        if (read) {
            buffer.Read(x).Read(y).ReadText(label);
        } else {
            buffer.Write(x).Write(y).WriteText(label);
        }
    }
    int32_t x = 0;
    int64_t y = 0;
    std::string label;
};

TEST(BufferObject, StreamOperatorsRoundTripAnObject)
{
    CPoint original;
    original.x = -7;
    // Needs more than 32 bits, so losing the upper half of the number would show.
    original.y = 1LL << 40;
    original.label = "f\xC3\xBCnf";
    CTTBuffer buffer(4);
    buffer << original << original;
    // Per object 4 bytes for x, 8 for y, 4 for the label's count and 5 for its UTF-8 bytes: 21,
    // and 42 for both. The buffer starts with 4, so it grows on the way.
    EXPECT_EQ(buffer.GetLength(), 2u * (4 + 8 + 4 + 5));
    buffer.Rewind();
    // Reading two objects in a row shows that the first one takes exactly its own bytes.
    CPoint first, second;
    buffer >> first >> second;
    for (const CPoint* copy : {&first, &second}) {
        EXPECT_EQ(copy->x, original.x);
        EXPECT_EQ(copy->y, original.y);
        EXPECT_EQ(copy->label, original.label);
    }
    EXPECT_EQ(first.GetTypeName(), "point");
    EXPECT_FALSE(buffer.IsReadFailed());
}

TEST(BufferObject, DerivedBufferIsDeletedThroughBasePointer)
{
    // Counts its destructor calls in a variable of the test, which has to outlive the object
    // because only a reference is held.
    struct CCounted : CTTBuffer {
        explicit CCounted(int& deaths) : CTTBuffer(8), m_deaths(deaths) {}
        ~CCounted() override { ++m_deaths; }
        int& m_deaths;
    };
    int deaths = 0;
    CTTBuffer* buffer = new CCounted(deaths);
    buffer->Write(uint64_t{1});
    // Deleted through the base type: the derived destructor runs only because the one in CTTBuffer
    // is virtual, and it must run exactly once.
    delete buffer;
    EXPECT_EQ(deaths, 1);
}

}  // namespace
}  // namespace ravelo::test
