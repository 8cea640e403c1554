/*
 * Checks how passings and ranges are stored and how a passing's time of day is computed. Golden
 * records are read through CTTBuffer and written again for a byte comparison, and the same passing
 * also goes through the CParameters row form. The time tests depend on the process-wide
 * TimeResolution, so each stores the resolution it needs before calling UpdateTimeOfDay. The
 * buffer operators are not symmetric: writing a passing includes its id, while reading expects the
 * caller to have taken the id out first.
 */
#include "framework/data/BasePassing.h"
#include "framework/data/BaseRange.h"

#include <gtest/gtest.h>

#include "framework/kernel/Package.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTBuffer.h"
#include "tests/data/GoldenFile.h"

namespace ravelo::test {
namespace {

// The resolution is process-wide; every test leaves it as it found it.
class PassingTest : public ::testing::Test {
protected:
    void SetUp() override { m_saved = TimeResolution.load(); }
    // googletest runs this after a failed fatal assertion too, so the old resolution comes back
    // even when a test body returns early.
    void TearDown() override { TimeResolution.store(m_saved); }

private:
    int64_t m_saved = 0;
};

// Leaves out m_reserved, because the buffer form carries it and the row form does not; both
// callers check it themselves. The 18 fields compared here are the ones the row form writes.
void ExpectSameFields(const CBasePassing& a, const CBasePassing& b)
{
    EXPECT_EQ(a.m_id, b.m_id);
    EXPECT_EQ(a.m_bits, b.m_bits);
    EXPECT_EQ(a.m_transponder, b.m_transponder);
    EXPECT_EQ(a.m_driver, b.m_driver);
    EXPECT_EQ(a.m_timeOfDay, b.m_timeOfDay);
    EXPECT_EQ(a.m_hits, b.m_hits);
    EXPECT_EQ(a.m_strength, b.m_strength);
    EXPECT_EQ(a.m_noise, b.m_noise);
    EXPECT_EQ(a.m_passingBits, b.m_passingBits);
    EXPECT_EQ(a.m_timelineId, b.m_timelineId);
    EXPECT_EQ(a.m_competitorId, b.m_competitorId);
    EXPECT_EQ(a.m_calculatedBits, b.m_calculatedBits);
    EXPECT_EQ(a.m_decoderPassingId, b.m_decoderPassingId);
    EXPECT_EQ(a.m_decoderId, b.m_decoderId);
    EXPECT_EQ(a.m_rtcTime, b.m_rtcTime);
    EXPECT_EQ(a.m_utcTime, b.m_utcTime);
    EXPECT_EQ(a.m_offsetTime, b.m_offsetTime);
    EXPECT_EQ(a.m_utcOffsetTime, b.m_utcOffsetTime);
}

// The passing that make_golden.py writes.
CBasePassing GoldenPassing()
{
    // Several values use high bits or a minus sign, so a wrong width or sign shows up in the
    // comparison. For example, 0xFEDC in m_hits would be negative as a signed 16-bit number, and
    // m_utcOffsetTime is minus one hour in microseconds.
    CBasePassing p(4711);
    p.m_bits = 0x0E;
    p.m_transponder = 0x40000000u | 123456u;
    p.m_driver = 1;
    p.m_timeOfDay = 45'296'789'000;
    p.m_hits = 0xFEDC;
    p.m_strength = 0x8001;
    p.m_noise = 0x7F;
    p.m_passingBits = 0xA5;
    p.m_timelineId = 0x0A02;
    p.m_competitorId = 0x12345678;
    p.m_calculatedBits = 0x00080010;
    p.m_decoderPassingId = 987654;
    p.m_decoderId = 0x00ABCDEF;
    p.m_rtcTime = -1'234'567;
    p.m_utcTime = 1'700'000'000'123'456;
    p.m_offsetTime = 250;
    p.m_utcOffsetTime = -3'600'000'000;
    p.m_reserved = 0xCAFEBABE;
    return p;
}

TEST_F(PassingTest, NewPassingHasNoDriverNoCompetitorAndNoTimes)
{
    CBasePassing p(17);
    EXPECT_EQ(p.m_id, 17u);
    EXPECT_EQ(p.m_driver, 255);
    EXPECT_EQ(p.m_competitorId, 0xFFFFFFFFu);
    EXPECT_EQ(p.m_rtcTime, 0);
    EXPECT_EQ(p.m_utcTime, 0);
    EXPECT_EQ(p.m_timeOfDay, 0);
    EXPECT_TRUE(p.GetTypeName().empty());
    // Both clocks are 0 here, so there is nothing to cut off and the update must leave the time of
    // day at 0.
    TimeResolution.store(1000);
    EXPECT_EQ(p.UpdateTimeOfDay(true), 0);
    EXPECT_EQ(p.m_timeOfDay, 0);
}

// The clock and its offset are added, the remainder of the division by the resolution is returned,
// and the rest goes to m_timeOfDay. With resolution 1000, 12,345,678 + 1 gives 12,345,679, stored
// as 12,345,000 with 679 returned. A negative sum keeps its sign: -1,234,567 gives -1,234,000 and
// -567. When UTC is 0 its offset is ignored as well, so the 123 in that case has no effect.
TEST_F(PassingTest, UpdateTimeOfDayCutsTowardsZeroToTheResolution)
{
    struct Case {
        const char* name;
        int64_t resolution;
        bool useUtc;
        int64_t rtc, offset, utc, utcOffset;
        // The two results always add up to the sum, even when it wraps: INT64_MAX + 1 becomes
        // INT64_MIN, whose remainder by 1000 is -808.
        int64_t timeOfDay, cut;
    };
    // clang-format off
    const Case cases[] = {
        {"rtc plus offset", 1000, false, 12'345'678, 1, 0, 0, 12'345'000, 679},
        {"utc wins when asked and present", 1000, true, 999'999, 0, 5'000'000, -1'000'000, 4'000'000, 0},
        {"utc ignored when not asked", 1000, false, 2'500'499, 0, 5'000'000, 0, 2'500'000, 499},
        {"utc 0 falls back to rtc", 100, true, 7'654'321, 0, 0, 123, 7'654'300, 21},
        {"negative time cut towards zero", 1000, false, -1'234'567, 0, 0, 0, -1'234'000, -567},
        {"default resolution 100 ms", 100'000, false, 1'299'999, 0, 0, 0, 1'200'000, 99'999},
        {"tenth of a millisecond", 100, true, 0, 0, 86'399'999'999, 0, 86'399'999'900, 99},
        {"exact multiple", 1000, false, 42'000, 0, 0, 0, 42'000, 0},
        {"sum past the 64-bit range does not trap", 1000, false, INT64_MAX, 1, 0, 0,
         INT64_MIN + 808, -808},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeResolution.store(c.resolution);
        CBasePassing p(1);
        p.m_rtcTime = c.rtc;
        p.m_offsetTime = c.offset;
        p.m_utcTime = c.utc;
        p.m_utcOffsetTime = c.utcOffset;
        EXPECT_EQ(p.UpdateTimeOfDay(c.useUtc), c.cut);
        EXPECT_EQ(p.m_timeOfDay, c.timeOfDay);
    }
}

// SetTime writes the same value to both clocks and clears both offsets, so the result does not
// depend on useUtc. The offsets 77 and -88 are set first to show that they are dropped.
TEST_F(PassingTest, SetTimeThenUpdateGivesTheTimeCut)
{
    TimeResolution.store(1000);
    for (bool useUtc : {false, true}) {
        CBasePassing p(1);
        p.m_offsetTime = 77;
        p.m_utcOffsetTime = -88;
        p.SetTime(3'723'004'567);
        EXPECT_EQ(p.m_rtcTime, 3'723'004'567);
        EXPECT_EQ(p.m_utcTime, 3'723'004'567);
        EXPECT_EQ(p.m_offsetTime, 0);
        EXPECT_EQ(p.m_utcOffsetTime, 0);
        EXPECT_EQ(p.UpdateTimeOfDay(useUtc), 567);
        EXPECT_EQ(p.m_timeOfDay, 3'723'004'000);
    }
}

TEST_F(PassingTest, KindsTranspondersAndLevels)
{
    // Bits 2 to 4 decide: the values 0x04, 0x08 and 0x18 within that field mean a photocell. The
    // other bits are ignored, so 0xE7 counts as 0x04.
    struct KindCase {
        uint8_t bits;
        bool photocell;
    };
    for (const KindCase& c : {KindCase{0x00, false}, KindCase{0x04, true}, KindCase{0x08, true}, KindCase{0x0C, false},
                              KindCase{0x10, false}, KindCase{0x14, false}, KindCase{0x18, true}, KindCase{0x1F, false},
                              KindCase{0xE7, true}}) {
        CBasePassing p(1);
        p.m_bits = c.bits;
        EXPECT_EQ(p.IsPhotocell(), c.photocell) << "bits " << int(c.bits);
    }

    // The number is the low 29 bits, so 0xE0000005 gives 5. A value with all bits set is the
    // exception and comes back whole.
    struct TransponderCase {
        uint32_t value, number;
    };
    for (const TransponderCase& c : {TransponderCase{0xE0000005, 5}, TransponderCase{0xFFFFFFFF, 0xFFFFFFFF},
                                     TransponderCase{0x1FFFFFFF, 0x1FFFFFFF}, TransponderCase{0x20000000, 0}}) {
        CBasePassing p(1);
        p.m_transponder = c.value;
        EXPECT_EQ(p.GetTransponder(), c.number) << std::hex << c.value;
    }

    // The field has one bit per level: 1, 2 and 4 give levels 1, 2 and 3. No bit or several bits
    // at once give level 0.
    struct LevelCase {
        uint32_t field;  // the three bits
        int level;
    };
    for (const LevelCase& c : {LevelCase{0, 0}, LevelCase{1, 1}, LevelCase{2, 2}, LevelCase{3, 0}, LevelCase{4, 3},
                               LevelCase{5, 0}, LevelCase{6, 0}, LevelCase{7, 0}}) {
        CBasePassing p(1);
        p.m_calculatedBits = (c.field << 18) | 0x3FFFF | 0xFFE00000u;  // neighbours set
        EXPECT_EQ(p.GetCalculatedLevel(), c.level) << c.field;
        // A lap row holds the same three bits at position 26 instead of 18, again with the
        // neighbouring bits set to prove the masking.
        EXPECT_EQ(GetLapRowLevel((c.field << 26) | 0x03FFFFFFu | 0xE0000000u), c.level) << c.field;
    }
}

TEST_F(PassingTest, FlagLanguageKeys)
{
    EXPECT_STREQ(GetFlagLanguageKey(0), "lgLabel_Warmup_Flag");
    EXPECT_STREQ(GetFlagLanguageKey(3), "lgLabel_YellowNC_Flag");
    EXPECT_STREQ(GetFlagLanguageKey(8), "lglabel_White_Flag");
    EXPECT_STREQ(GetFlagLanguageKey(24), "lgLabel_Extra_Flag");
    // A number without a flag gives a null pointer, not an empty string, so callers have to check
    // before using the key.
    EXPECT_EQ(GetFlagLanguageKey(5), nullptr);
}

TEST_F(PassingTest, BufferFormMatchesTheStoredRecord)
{
    const std::vector<uint8_t> golden = ReadGolden("passing.bin");
    ASSERT_EQ(golden.size(), 80u);

    // Written from the fields: byte for byte the record.
    CBasePassing expected = GoldenPassing();
    CTTBuffer out(1024);
    out << expected;
    EXPECT_EQ(BufferBytes(out), golden);

    // Read back as a list reader does: the id first, then the rest.
    CTTBuffer in(1024);
    FillBuffer(in, golden);
    uint32_t id = 0;
    // The id is taken out here because operator>> starts at the field after it.
    in.Read(id);
    CBasePassing read(id);
    in >> read;
    EXPECT_FALSE(in.IsReadFailed());
    EXPECT_EQ(in.GetPosition(), 80u);
    ExpectSameFields(read, expected);
    EXPECT_EQ(read.m_reserved, 0xCAFEBABEu);

    CTTBuffer again(1024);
    again << read;
    EXPECT_EQ(BufferBytes(again), golden);
}

TEST_F(PassingTest, TruncatedRecordIsReportedNotOverread)
{
    const std::vector<uint8_t> golden = ReadGolden("passing.bin");
    CTTBuffer in(32);
    FillBuffer(in, std::vector<uint8_t>(golden.begin(), golden.begin() + 50));
    uint32_t id = 0;
    in.Read(id);
    CBasePassing p(id);
    in >> p;
    EXPECT_TRUE(in.IsReadFailed());
    // Fields that come before the cut keep what was read; the failure is reported through the
    // buffer alone, so callers must ask it.
    EXPECT_EQ(p.m_bits, 0x0E);  // the part that was there
}

TEST_F(PassingTest, RowFormWritesEveryKeyAndReadsWhatIsPresent)
{
    CBasePassing source = GoldenPassing();
    CParameters row;
    source.SerializeRow(row, false, 0);  // the mask is not used
    // All 18 keys are written although the mask is 0.
    EXPECT_EQ(row.GetTextCount(), 18);
    EXPECT_EQ(row.GetValue("hits"), "65244");
    EXPECT_EQ(row.GetValue("transponder"), "1073865280");
    EXPECT_EQ(row.GetValue("rtctime"), "-1234567");
    EXPECT_FALSE(row.HasValue("reserved"));

    CBasePassing read(0);
    read.SerializeRow(row, true, 0);
    ExpectSameFields(read, source);
    EXPECT_EQ(read.m_reserved, 0u);  // not part of the row

    // Absent and null keys leave the fields; 16-bit counts come as signed text.
    CParameters partial;
    partial.SetString("bits", "(NULL)");
    partial.SetString("hits", "-2");
    partial.SetString("strength", "300");
    read.SerializeRow(partial, true, 0);
    EXPECT_EQ(read.m_bits, source.m_bits);
    // The text -2 wraps into the unsigned 16-bit field as 65534, which is 0xFFFE.
    EXPECT_EQ(read.m_hits, 0xFFFE);
    EXPECT_EQ(read.m_strength, 300);
    EXPECT_EQ(read.m_id, source.m_id);
}

TEST(RangeTest, BufferFormAndContains)
{
    const std::vector<uint8_t> golden = ReadGolden("range.bin");
    ASSERT_EQ(golden.size(), 12u);
    CTTBuffer in(64);
    FillBuffer(in, golden);
    CBaseRange range;
    in >> range;
    // The record is three 4-byte fields, and an end of -1 means the range is open.
    EXPECT_EQ(range.m_begin, 10);
    EXPECT_EQ(range.m_end, -1);
    EXPECT_EQ(range.m_value, 0xDEADBEEFu);
    CTTBuffer out(64);
    out << range;
    EXPECT_EQ(BufferBytes(out), golden);

    // An open end takes every later id.
    for (uint32_t id : {10u, 11u, 0x7FFFFFFFu, 0xFFFFFFFFu})
        EXPECT_TRUE(range.Contains(id)) << id;
    // Both ends belong to the range. Ids are compared as unsigned numbers: 0xFFFFFFFF is inside
    // the open range above, although it would be -1 and below 10 as a signed value.
    EXPECT_FALSE(range.Contains(9));
    range.m_end = 20;
    EXPECT_TRUE(range.Contains(20));
    EXPECT_FALSE(range.Contains(21));

    CBaseRange fresh;
    EXPECT_EQ(fresh.m_begin, -1);
    EXPECT_EQ(fresh.m_end, -1);
    CParameters row;
    fresh.SerializeRow(row, false, 0xFFFFFFFF);  // no row form
    EXPECT_EQ(row.GetTextCount(), 0);
}

}  // namespace
}  // namespace ravelo::test
