/*
 * Checks a timeline's default values, its names, the table that maps ids to names and positions,
 * and both serialized forms. The buffer form is read from a stored record and written back, so
 * reading and writing must agree byte for byte. The row form is written under a mask of keys and
 * then read into a second object. The flags are part of the buffer form only, so the row read has
 * to leave them alone.
 */
#include "framework/data/BaseTimeline.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTBuffer.h"
#include "tests/data/GoldenFile.h"
#include "tests/data/RowKeys.h"

namespace ravelo::test {
namespace {

TEST(TimelineTest, NewTimelineSendsToFeedAndHasNoOverallOrder)
{
    CBaseTimeline t;
    EXPECT_EQ(t.m_id, 0u);
    EXPECT_EQ(t.m_flags, CBaseTimeline::kFlagSendToFeed);
    EXPECT_EQ(t.m_overallOrder, 255);
    EXPECT_EQ(t.m_order, 0);
    EXPECT_TRUE(t.GetTypeName().empty());
}

TEST(TimelineTest, DisplayNameWithAndWithoutId)
{
    CBaseTimeline t;
    t.m_name = "Finish";
    t.m_id = 257;
    EXPECT_EQ(t.GetDisplayName(true), "Finish     (257)");
    EXPECT_EQ(t.GetDisplayName(false), "Finish");
    EXPECT_EQ(t.GetName(), "Finish");
}

TEST(TimelineTest, CodeTableGivesKindNumberNameAndPosition)
{
    // The kind is the high byte and the number the low byte: 10 * 256 + 2 = 0x0A02.
    EXPECT_EQ(MakeTimelineId(10, 2), 0x0A02u);
    EXPECT_EQ(GetTimelineKind(0x0A02), 10u);
    EXPECT_EQ(GetTimelineNumber(0x0A02), 2u);
    EXPECT_EQ(GetTimelineCodeName(0x0A02), "Intermediate 2");
    EXPECT_EQ(GetTimelineCodeName(0x0701), "");

    // Positions count from 1 and do not follow the ids: 0x0501 is sixth, after 0x0A03.
    const uint32_t byPosition[] = {0x0101, 0x0401, 0x0A01, 0x0A02, 0x0A03, 0x0501,
                                   0x0601, 0x0102, 0x0B01, 0x0B02, 0x0B03};
    const char* names[] = {
        "SF",      "Pit SF",   "Intermediate 1",       "Intermediate 2",       "Intermediate 3",      "Pit In",
        "Pit Out", "SF Speed", "Intermediate Speed 1", "Intermediate Speed 2", "Intermediate Speed 3"};
    for (int position = 1; position <= 11; ++position) {
        const uint32_t id = GetTimelineIdAtPosition(position);
        EXPECT_EQ(id, byPosition[position - 1]) << position;
        const TimelineCode* code = FindTimelineCode(id);
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->position, position);
        EXPECT_STREQ(code->name, names[position - 1]);
    }
    // 0 is the answer for a position the table does not have, so 0 cannot serve as an id.
    for (int outside : {0, 12, -1})
        EXPECT_EQ(GetTimelineIdAtPosition(outside), 0u) << outside;
    int count = 0;
    GetTimelineCodes(count);
    EXPECT_EQ(count, 11);
}

TEST(TimelineTest, BufferFormMatchesTheStoredRecord)
{
    const std::vector<uint8_t> golden = ReadGolden("timeline.bin");
    ASSERT_FALSE(golden.empty());
    CTTBuffer in(64);
    FillBuffer(in, golden);
    // The record begins with the id, which operator>> does not read. It has to be taken out first
    // and set by hand, while operator<< below writes it itself.
    uint32_t id = 0;
    in.Read(id);
    CBaseTimeline t;
    t.m_id = id;
    in >> t;
    EXPECT_FALSE(in.IsReadFailed());
    EXPECT_EQ(in.GetPosition(), golden.size());
    EXPECT_EQ(t.m_id, 0x0B02u);
    EXPECT_EQ(t.m_flags, 0x85);
    EXPECT_EQ(t.m_name, "Speed trap \xC3\x9F");
    EXPECT_EQ(t.m_shortName, "ST2");
    EXPECT_EQ(t.m_order, 3);
    EXPECT_EQ(t.m_overallOrder, 255);
    // These fractions are exact in binary, so comparing doubles with EXPECT_EQ holds.
    EXPECT_EQ(t.m_distanceFromSf, 1234.5);
    EXPECT_EQ(t.m_xPos, -0.125);
    EXPECT_EQ(t.m_yPos, 98.0625);

    CTTBuffer out(64);
    out << t;
    EXPECT_EQ(BufferBytes(out), golden);
}

TEST(TimelineTest, RowFormFollowsTheMask)
{
    CBaseTimeline t;
    t.m_id = 0x0101;
    t.m_name = "SF";
    t.m_shortName = "S";
    t.m_order = 4;
    t.m_distanceFromSf = 1.5;
    t.m_xPos = 12.25;
    t.m_yPos = -3;
    t.m_flags = 0x82;
    t.m_overallOrder = 9;

    // Each of the seven low bits selects one key, so 0x18 = 0x08 + 0x10 gives order and distance.
    // Higher bits add nothing.
    ExpectKeysPerMask(t, {
                             {0x7F, {"id", "name", "shortname", "order", "distancefromsf", "xpos", "ypos"}},
                             {0x01, {"id"}},
                             {0x18, {"order", "distancefromsf"}},
                             {0x60, {"xpos", "ypos"}},
                             {0x00, {}},
                             {0xFFFFFF80, {}},
                         });

    CParameters row;
    t.SerializeRow(row, false, 0x7F);
    EXPECT_EQ(row.GetValue("id"), "257");
    EXPECT_EQ(row.GetValue("order"), "4");
    EXPECT_EQ(row.GetValue("distancefromsf"), "1.500000");
    EXPECT_EQ(row.GetValue("ypos"), "-3.000000");

    CBaseTimeline read;
    read.m_flags = 0x10;
    row.SetString("shortname", "(NULL)");
    // The mask is 0 and the keys are still read: it limits writing only.
    read.SerializeRow(row, true, 0);
    EXPECT_EQ(read.m_id, 0x0101u);
    EXPECT_EQ(read.m_name, "SF");
    EXPECT_EQ(read.m_shortName, "");  // null leaves the field
    EXPECT_EQ(read.m_order, 4);
    EXPECT_EQ(read.m_xPos, 12.25);
    EXPECT_EQ(read.m_flags, 0x10);  // no row form
    EXPECT_EQ(read.m_overallOrder, 255);
}

}  // namespace
}  // namespace ravelo::test
