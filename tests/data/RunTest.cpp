/*
 * Checks the defaults, storage forms and small lookups of CBaseRun. The buffer form is compared
 * with a golden record, both through Serialize and through the separate section calls, which have
 * to run in the same order on both sides. The row form is driven by a mask when writing and by the
 * keys present when reading. Several run settings live as bits in m_flags, and the row tests trace
 * how those bits turn into text and back, including where two bits compete or a key has the
 * opposite sense of its bit.
 */
#include "framework/data/BaseRun.h"

#include <gtest/gtest.h>

#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTBuffer.h"
#include "tests/data/EntityRecord.h"
#include "tests/data/GoldenFile.h"

namespace ravelo::test {
namespace {

// The largest 64-bit value marks a time that is not set. The row form still writes it as a number,
// 9223372036854775807.
constexpr int64_t kNoTime = 0x7FFFFFFFFFFFFFFF;

// Takes ints because values such as 0xFE do not fit a signed char, and a braced list of char would
// reject them as narrowing.
std::vector<char> Bytes(std::initializer_list<int> values)
{
    std::vector<char> out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

TEST(RunTest, NewRunDefaults)
{
    CBaseRun run;
    EXPECT_EQ(run.GetTypeName(), "run");
    EXPECT_EQ(run.m_id, 0xFFFFFFFFu);
    // 0x30 is the bit 0x10, which a buffer read also sets, plus 0x20 for the start flag method.
    EXPECT_EQ(run.m_flags, 0x30u);
    EXPECT_EQ(run.m_eventId, 0xFFFFFFFFu);
    EXPECT_EQ(run.m_name, "New Run");
    EXPECT_EQ(run.m_dateTime, 0u);
    EXPECT_EQ(run.m_finishMethod, 0);
    // 0xFFFF is the distance of a run without a lap limit, so 0 remains usable as a real value.
    EXPECT_EQ(run.m_raceDistance, 0xFFFF);
    EXPECT_EQ(run.m_raceTime, kNoTime);
    EXPECT_EQ(run.m_minimumLapTime, kNoTime);
    EXPECT_EQ(run.m_type, 0);
    EXPECT_EQ(run.m_qualificationType, 0);
    EXPECT_EQ(run.m_qualificationValue, 0.0);
    EXPECT_FALSE(run.m_uploaded);
    EXPECT_EQ(run.m_resultStatus, 0u);
    EXPECT_EQ(run.GetOwnerId(), -1) << "passings subject";
    EXPECT_EQ(run.GetRangeCount(), 0);
    EXPECT_EQ(run.GetFirstPassing(), nullptr);
    EXPECT_EQ(run.GetPassing(1), nullptr);
    EXPECT_EQ(run.GetPassingCount(), 0);
    EXPECT_EQ(run.GetTrack(), nullptr);
    EXPECT_EQ(run.GetCompetitorContainer(), nullptr);
}

TEST(RunTest, StoredRecordReadAndWrittenBackUnchanged)
{
    const auto bytes = ReadGolden("run.bin");
    ASSERT_FALSE(bytes.empty());
    CBaseRun run;
    // The run is filled with leftovers first, so the checks below show that a read replaces field
    // values, parameters, named blocks and ignored timelines instead of adding to them.
    run.m_fieldValues = {"stale"};
    run.SetNamedBlocks({{"old", Bytes({1})}});
    run.SetIgnoredTimelines({1, 2, 3});
    run.m_parameters.SetString("stale", "1");
    EXPECT_EQ(ReadAndWriteBack(bytes, run, &CBaseRun::m_id), bytes);

    EXPECT_EQ(run.m_id, 0x40000005u);
    // Bit 0x10 is already set in this record, so the read, which forces that bit on, does not
    // change the flags and the bytes written back can be equal.
    EXPECT_EQ(run.m_flags, 0x0007A539u);
    EXPECT_EQ(run.m_eventId, 0x80000002u);
    EXPECT_EQ(run.m_name, "Finale \xE2\x80\x93 Lauf 1");
    EXPECT_EQ(run.m_dateTime, 1'719'835'200u);
    EXPECT_EQ(run.m_raceDistance, 25);
    EXPECT_EQ(run.m_raceTime, 1'800'000'000);
    EXPECT_EQ(run.m_finishMethod, CBaseRun::kFinishTimeOrLaps);
    EXPECT_EQ(run.m_minimumLapTime, 45'500'000);
    EXPECT_EQ(run.m_type, CBaseRun::kTypeRace);
    EXPECT_EQ(run.m_shortName, "R1");
    EXPECT_EQ(run.m_qualificationType, CBaseRun::kQualificationMaxBestLapTime);
    EXPECT_EQ(run.m_qualificationValue, 101.25);
    EXPECT_EQ(run.m_spare, 0x5A);
    EXPECT_EQ(run.m_resultStatus, 3u);
    EXPECT_TRUE(run.m_uploaded);
    // The last text is split into two literals because a hex escape takes every hex digit that
    // follows: joined up, the b and e of "ber" would become part of \x9C.
    EXPECT_EQ(run.m_fieldValues, (std::vector<std::string>{"fv one", "",
                                                           "\xC3\x9C"
                                                           "ber"}));
    EXPECT_EQ(run.GetParameterString("maxpos"), "10");
    EXPECT_EQ(run.GetParameterInt64("maxpos"), 10);
    EXPECT_EQ(run.GetParameterString("ClassifiedText"), "NC");
    EXPECT_FALSE(run.GetParameters().HasValue("stale"));
    ASSERT_NE(run.GetParameters().GetBlock("blob"), nullptr);
    EXPECT_EQ(run.GetNamedBlocks().size(), 3u);
    // A read drops blocks that are not in the record, unlike SetNamedBlocks, which keeps names it
    // is not given.
    EXPECT_EQ(run.GetNamedBlock("old"), nullptr) << "the old blocks are replaced";
    ASSERT_NE(run.GetNamedBlock("Pro \xC3\xA6"), nullptr);
    // The block begins with a zero byte, so its contents have to be handled by length and not as a
    // C string.
    EXPECT_EQ(*run.GetNamedBlock("Pro \xC3\xA6"), Bytes({0x00, 0x01, 0xFE, 0xFF}));
    ASSERT_NE(run.GetNamedBlock("Juniors"), nullptr);
    // An empty block still exists: the lookup gives a pointer to an empty vector, while an unknown
    // name gives null.
    EXPECT_TRUE(run.GetNamedBlock("Juniors")->empty());
    EXPECT_TRUE(run.IsTimelineIgnored(0x0A01));
    EXPECT_TRUE(run.IsTimelineIgnored(0x0B02));
    EXPECT_FALSE(run.IsTimelineIgnored(1));
}

TEST(RunTest, BufferReadSetsFlag0x10AndTakesTheUploadedByteAsBool)
{
    CBaseRun source;
    source.m_flags = 0x0001;  // 0x10 clear
    CTTBuffer buffer(64);
    source.Serialize(buffer, false);
    // The uploaded byte (just before the field-value count) as 2.
    const uint32_t uploadedAt = buffer.GetLength() - 4 - 8 - 4 - 4 - 1;
    buffer.GetData()[uploadedAt] = 2;
    // Skips the 4-byte id, which Serialize writes but does not read.
    buffer.SetPosition(4);
    CBaseRun run;
    run.m_id = 17;
    run.Serialize(buffer, true);
    EXPECT_FALSE(buffer.IsReadFailed());
    EXPECT_EQ(buffer.GetRemaining(), 0u);
    // The stored 0x0001 comes back as 0x0011 because the read adds 0x10.
    EXPECT_EQ(run.m_flags, 0x0011u);
    EXPECT_TRUE(run.m_uploaded);
    EXPECT_EQ(run.m_id, 17u) << "the id is not read";
}

// The five section writers, called in this order, must give the same bytes as the whole record,
// and the five readers must follow the same order. The sections are read one after another from
// the current position, so leaving one out or swapping two would make the next reader start at the
// wrong byte.
TEST(RunTest, SplitWritesAndReadsMatchTheWholeBufferForm)
{
    const auto bytes = ReadGolden("run.bin");
    CBaseRun run;
    CTTBuffer in(64);
    FillBuffer(in, bytes);
    in.Read(run.m_id);
    run.Serialize(in, true);

    CTTBuffer parts(64);
    run.WriteCore(parts);
    run.WriteFieldValues(parts);
    run.WriteParameters(parts);
    run.WriteNamedBlocks(parts);
    run.WriteIgnoredTimelines(parts);
    EXPECT_EQ(BufferBytes(parts), bytes);

    // WriteCore puts the id in front, but ReadCore starts after it, so the position moves past the
    // first 4 bytes and the id is copied by hand further down.
    parts.SetPosition(4);
    CBaseRun back;
    back.ReadCore(parts);
    back.ReadFieldValues(parts);
    back.ReadParameters(parts);
    back.ReadNamedBlocks(parts);
    back.ReadIgnoredTimelines(parts);
    EXPECT_FALSE(parts.IsReadFailed());
    EXPECT_EQ(parts.GetRemaining(), 0u);
    back.m_id = run.m_id;
    CTTBuffer again(64);
    back.Serialize(again, false);
    EXPECT_EQ(BufferBytes(again), bytes);
}

TEST(RunTest, CutBufferFailsWithoutRunningAway)
{
    const auto bytes = ReadGolden("run.bin");
    // The cuts fall at different depths: 3 bytes do not even hold the id, and the last case loses
    // only the end of the ignored timelines, the section written last.
    for (size_t keep : {size_t{3}, size_t{20}, size_t{80}, bytes.size() - 5}) {
        CTTBuffer in(64);
        FillBuffer(in, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep)));
        CBaseRun run;
        uint32_t id = 0;
        in.Read(id);
        run.Serialize(in, true);
        EXPECT_TRUE(in.IsReadFailed()) << keep;
        // The list must stay small even when its entries, or the count in front of them, could not
        // be read.
        EXPECT_LE(run.GetIgnoredTimelines().size(), 2u);
    }
}

// Each mask bit is tried alone and must write exactly its own keys. Most bits give one key; 0x400
// gives two and 0x1000 gives none. The event id is written under two names, eventid for 0x4 and
// parentid for 0x8.
TEST(RunTest, RowWriteEachMaskBit)
{
    CBaseRun run;
    run.m_id = 0x40000001;
    run.m_name = "Heat";
    run.m_eventId = 0x80000004;
    run.m_shortName = "H1";
    run.m_dateTime = 1'700'000'000;
    run.m_raceDistance = 0xFFFF;
    run.m_raceTime = 600'000'000;
    run.m_finishMethod = 3;
    run.m_minimumLapTime = kNoTime;
    run.m_type = 1;
    run.m_qualificationType = 2;
    run.m_qualificationValue = 1.5;
    run.m_flags = 0x10 | CBaseRun::kFlagStartStaggered | CBaseRun::kFlagCountFirstLap | CBaseRun::kFlagLapsDuringRed |
                  CBaseRun::kFlagNoCopyFromGroup | CBaseRun::kFlagAllSectionTimes;

    struct Case {
        uint32_t mask;
        std::vector<std::pair<const char*, const char*>> keys;
    };
    // clang-format off
    const Case cases[] = {
        {0x1, {{"id", "1073741825"}}},
        {0x2, {{"name", "Heat"}}},
        {0x4, {{"eventid", "2147483652"}}},
        {0x8, {{"parentid", "2147483652"}}},
        {0x10, {{"preamble", "H1"}}},
        {0x20, {{"datetime", "1700000000"}}},
        {0x40, {{"racedistance", "65535"}}},
        {0x80, {{"racetime", "600000000"}}},
        {0x100, {{"startmethod", "s"}}},
        {0x200, {{"finishmethod", "3"}}},
        {0x400, {{"minimumlaptime", "9223372036854775807"}, {"countfirst", "2"}}},
        {0x800, {{"type", "1"}}},
        {0x1000, {}},
        {0x2000, {{"countlapsred", "1"}}},
        {0x4000, {{"counttimered", "0"}}},
        {0x8000, {{"copyfromgroup", "0"}}},
        {0x10000, {{"qualificationtype", "2"}}},
        {0x20000, {{"qualificationvalue", "1.500000"}}},
        {0x40000, {{"deletepassingsduringred", "0"}}},
        {0x80000, {{"countallsectiontimes", "1"}}},
        {0x100000, {{"countpitstopsred", "0"}}},
        {0x200000, {{"onlyshowcountdown", "0"}}},
    };
    // clang-format on
    uint32_t all = 0;
    size_t keyCount = 0;
    for (const Case& c : cases) {
        CParameters row;
        run.SerializeRow(row, false, c.mask);
        // The count is checked as well as the values, so a bit that writes an extra key fails too.
        EXPECT_EQ(row.GetTextCount(), static_cast<int>(c.keys.size())) << std::hex << c.mask;
        for (const auto& [key, value] : c.keys)
            EXPECT_EQ(row.GetValue(key), value) << key;
        all |= c.mask;
        keyCount += c.keys.size();
    }
    CParameters row;
    run.SerializeRow(row, false, all);
    // Under all bits together the row must hold as many keys as the single masks did in total. A
    // smaller number would mean that two bits write the same key.
    EXPECT_EQ(row.GetTextCount(), static_cast<int>(keyCount));
}

// These three keys are worked out from several bits or from an inverted one. Staggered (0x40) wins
// over the start flag (0x20), and neither gives "p" for the first passing. For the first lap
// 0x1000 wins over 0x8, so 0x1008 gives "3". Bit 0x2000 forbids copying from the group, so
// copyfromgroup is "0" when it is set.
TEST(RunTest, RowWriteDerivedKeys)
{
    struct Case {
        uint32_t flags;
        const char* startMethod;
        const char* countFirst;
        const char* copyFromGroup;
    };
    // clang-format off
    const Case cases[] = {
        {0x00, "p", "1", "1"},
        {0x20, "f", "1", "1"},
        {0x40, "s", "1", "1"},
        {0x60, "s", "1", "1"},
        {0x08, "p", "2", "1"},
        {0x1000, "p", "3", "1"},
        {0x1008, "p", "3", "1"},
        {0x2000, "p", "1", "0"},
    };
    // clang-format on
    for (const Case& c : cases) {
        CBaseRun run;
        run.m_flags = c.flags;
        CParameters row;
        run.SerializeRow(row, false, 0xFFFFFFFF);
        EXPECT_EQ(row.GetValue("startmethod"), c.startMethod) << std::hex << c.flags;
        EXPECT_EQ(row.GetValue("countfirst"), c.countFirst) << std::hex << c.flags;
        EXPECT_EQ(row.GetValue("copyfromgroup"), c.copyFromGroup) << std::hex << c.flags;
    }
}

TEST(RunTest, RowReadFlags)
{
    // Each case compares the whole flag word, so it also shows that a key leaves unrelated bits
    // alone. For example, countfirst "2" turns 0x1030 into 0x38: 0x1000 goes, 0x8 comes, and 0x10
    // and 0x20 stay.
    struct Case {
        const char* key;
        const char* value;  // null: absent
        uint32_t before;
        uint32_t after;
    };
    constexpr uint32_t kBase = 0x10;
    // clang-format off
    const Case cases[] = {
        // The start method: a missing or unknown letter is the start flag.
        {"startmethod", "p", kBase | 0x60, kBase},
        {"startmethod", "s", kBase | 0x20, kBase | 0x40},
        {"startmethod", "f", kBase | 0x40, kBase | 0x20},
        {"startmethod", "x", kBase | 0x40, kBase | 0x20},
        {"startmethod", "", kBase | 0x40, kBase | 0x20},
        {"startmethod", "(NULL)", kBase, kBase | 0x20},
        {"startmethod", nullptr, kBase | 0x40, kBase | 0x20},
        // The first lap.
        {"countfirst", "2", kBase | 0x20 | 0x1000, kBase | 0x20 | 0x8},
        {"countfirst", "3", kBase | 0x20 | 0x8, kBase | 0x20 | 0x1000},
        {"countfirst", "1", kBase | 0x20 | 0x1008, kBase | 0x20},
        {"countfirst", "7", kBase | 0x20 | 0x1008, kBase | 0x20},
        {"countfirst", "(NULL)", kBase | 0x20 | 0x1008, kBase | 0x20 | 0x1008},
        // Yes/no keys: 1 sets, other numbers clear, absent keeps.
        {"countlapsred", "1", kBase | 0x20, kBase | 0x20 | 0x400},
        {"countlapsred", "2", kBase | 0x20 | 0x400, kBase | 0x20},
        {"countlapsred", "0", kBase | 0x20 | 0x400, kBase | 0x20},
        {"counttimered", "1", kBase | 0x20, kBase | 0x20 | 0x100},
        {"countpitstopsred", "1", kBase | 0x20, kBase | 0x20 | 0x20000},
        {"deletepassingsduringred", "1", kBase | 0x20, kBase | 0x20 | 0x8000},
        {"countallsectiontimes", "1", kBase | 0x20, kBase | 0x20 | 0x10000},
        {"onlyshowcountdown", "1", kBase | 0x20, kBase | 0x20 | 0x40000},
        {"onlyshowcountdown", "(NULL)", kBase | 0x20 | 0x40000, kBase | 0x20 | 0x40000},
        // Inverted.
        {"copyfromgroup", "0", kBase | 0x20, kBase | 0x20 | 0x2000},
        {"copyfromgroup", "1", kBase | 0x20 | 0x2000, kBase | 0x20},
        {"copyfromgroup", "5", kBase | 0x20 | 0x2000, kBase | 0x20},
    };
    // clang-format on
    for (const Case& c : cases) {
        CParameters row;
        // A row without startmethod switches the run to the start flag. The other cases therefore
        // name "f" and have 0x20 set both before and after, so that this rule does not disturb the
        // key they test.
        if (std::string(c.key) != "startmethod")
            row.SetString("startmethod", "f");
        // An absent key and the null text are separate cases. Both select the start flag for
        // startmethod, while for countfirst the null text keeps the bits as they were.
        if (c.value != nullptr)
            row.SetString(c.key, c.value);
        CBaseRun run;
        run.m_flags = c.before;
        run.SerializeRow(row, true, 0);
        EXPECT_EQ(run.m_flags, c.after) << c.key << "=" << (c.value ? c.value : "<absent>");
    }
}

TEST(RunTest, RowReadFields)
{
    CParameters row;
    row.SetUInt("id", 0x40000009);
    row.SetUInt("eventid", 5);
    row.SetUInt("parentid", 7);
    row.SetString("name", "N");
    row.SetString("preamble", "P");
    row.SetUInt("datetime", 123);
    row.SetUInt8("type", 2);
    row.SetUInt8("finishmethod", 6);
    row.SetUInt16("racedistance", 0xFFFF);
    row.SetInt64("racetime", 5);
    row.SetInt64("minimumlaptime", 6);
    row.SetUInt8("qualificationtype", 4);
    row.SetDouble("qualificationvalue", 65'250'000.0);
    CBaseRun run;
    // A new run already has the distance 0xFFFF, so without this other value the check below would
    // pass even if the key were never read.
    run.m_raceDistance = 10;
    // The mask is 0 and all the keys still arrive: reading goes by what the row contains.
    run.SerializeRow(row, true, 0);
    EXPECT_EQ(run.m_id, 0x40000009u);
    EXPECT_EQ(run.m_eventId, 7u) << "parentid wins";
    EXPECT_EQ(run.m_name, "N");
    EXPECT_EQ(run.m_shortName, "P");
    EXPECT_EQ(run.m_dateTime, 123u);
    EXPECT_EQ(run.m_type, 2);
    EXPECT_EQ(run.m_finishMethod, 6);
    EXPECT_EQ(run.m_raceDistance, 0xFFFF);
    EXPECT_EQ(run.m_raceTime, 5);
    EXPECT_EQ(run.m_minimumLapTime, 6);
    EXPECT_EQ(run.m_qualificationType, 4);
    EXPECT_EQ(run.m_qualificationValue, 65'250'000.0);

    CParameters eventOnly;
    eventOnly.SetUInt("eventid", 5);
    eventOnly.SetString("name", CParameters::kNull);
    // The second row changes the event id only. A null name and an absent race time keep the
    // values of the first read, and eventid counts here because no parentid overrides it.
    run.SerializeRow(eventOnly, true, 0);
    EXPECT_EQ(run.m_eventId, 5u);
    EXPECT_EQ(run.m_name, "N");
    EXPECT_EQ(run.m_raceTime, 5);
}

TEST(RunTest, RowWrittenAndReadBackKeepsTheFlagsItCarries)
{
    // The flag bits that have a row key. Bits outside this set, such as 0x1 or 0x200, cannot
    // travel in the row.
    constexpr uint32_t kCarried =
        0x8 | 0x20 | 0x40 | 0x100 | 0x400 | 0x1000 | 0x2000 | 0x8000 | 0x10000 | 0x20000 | 0x40000;
    for (uint32_t flags : {0x10u, 0x10u | 0x2000u, 0x10u | 0x40u | 0x1000u | 0x400u, 0x10u | 0x20u | 0x8u | 0x40000u,
                           0x10u | 0x20u | 0x100u | 0x8000u | 0x10000u | 0x20000u, 0x17u | 0x200u}) {
        CBaseRun run;
        run.m_flags = flags;
        CParameters row;
        run.SerializeRow(row, false, 0xFFFFFFFF);
        CBaseRun back;
        // The bits the row cannot carry are given to the new run up front, which lets the final
        // check compare the whole word and prove that the read keeps them.
        back.m_flags = 0x10 | (flags & ~kCarried);
        back.SerializeRow(row, true, 0);
        // Both start bits set are written as "s": only staggered comes back.
        uint32_t expected = flags;
        // The text "3" stands for 0x1000 with or without 0x8 and is read as 0x1000 alone, so a run
        // with 0x1008 would come back as 0x1000.
        if ((expected & 0x1000) != 0)
            expected &= ~0x8u;
        EXPECT_EQ(back.m_flags, expected) << std::hex << flags;
    }
}

TEST(RunTest, RangesAndIgnoredTimelines)
{
    CBaseRun run;
    EXPECT_FALSE(run.IsInRanges(5));
    auto* a = new CBaseRange;
    a->m_begin = 10;
    a->m_end = 20;
    auto* b = new CBaseRange;
    b->m_begin = 100;
    b->m_end = -1;
    run.AddRange(a);
    run.AddRange(b);
    EXPECT_TRUE(run.IsInRanges(10));
    EXPECT_TRUE(run.IsInRanges(20));
    EXPECT_FALSE(run.IsInRanges(21));
    // The second range is open, so it takes ids near the top of the unsigned range.
    EXPECT_TRUE(run.IsInRanges(0xFFFFFFF0u));
    // The same pointer comes back at the position where it was added, and an index outside the
    // list, negative ones included, gives null.
    EXPECT_EQ(run.GetRange(1), b);
    EXPECT_EQ(run.GetRange(2), nullptr);
    EXPECT_EQ(run.GetRange(-1), nullptr);

    run.SetIgnoredTimelines({0x0101});
    EXPECT_TRUE(run.IsTimelineIgnored(0x0101));
    // Setting the list replaces it completely, so an empty list makes no timeline ignored.
    run.SetIgnoredTimelines({});
    EXPECT_FALSE(run.IsTimelineIgnored(0x0101));
}

// Only 0 to 3 have a name; any other number gives "Unknown" and is not an error.
TEST(RunTest, ResultStatusText)
{
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "None"}, {1, "Active"}, {2, "Provisional"}, {3, "Official"}, {4, "Unknown"}, {0xFFFFFFFF, "Unknown"},
    };
    for (const auto& [status, text] : cases) {
        CBaseRun run;
        run.SetResultStatus(status);
        EXPECT_EQ(run.GetResultStatusText(), text) << status;
    }
}

// The given blocks are merged into the existing ones: A is kept, B gets new contents and C is
// added. Dropping a block takes something else, such as a buffer read.
TEST(RunTest, SetNamedBlocksReplacesByName)
{
    CBaseRun run;
    run.SetNamedBlocks({{"A", Bytes({1, 2})}, {"B", Bytes({3})}});
    std::map<std::string, std::vector<char>> update{{"B", Bytes({4, 5, 6})}, {"C", {}}};
    run.SetNamedBlocks(update);
    EXPECT_EQ(update.at("B"), Bytes({4, 5, 6})) << "the caller's map is its own";
    ASSERT_EQ(run.GetNamedBlocks().size(), 3u);
    EXPECT_EQ(*run.GetNamedBlock("A"), Bytes({1, 2}));
    EXPECT_EQ(*run.GetNamedBlock("B"), Bytes({4, 5, 6}));
    EXPECT_TRUE(run.GetNamedBlock("C")->empty());
}

}  // namespace
}  // namespace ravelo::test
