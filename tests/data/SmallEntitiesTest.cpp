#include <gtest/gtest.h>

#include "framework/data/BaseAnnouncement.h"
#include "framework/data/BaseChampionship.h"
#include "framework/data/BaseField.h"
#include "framework/data/BaseNotification.h"
#include "framework/data/BaseSection.h"
#include "framework/data/BaseTrackRecord.h"
#include "framework/data/BaseTxTranslation.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTBuffer.h"
#include "tests/data/EntityRecord.h"
#include "tests/data/GoldenFile.h"

namespace ravelo::test {
namespace {

constexpr int64_t kNoTime = 0x7FFFFFFFFFFFFFFF;

TEST(SmallEntitiesTest, Defaults)
{
    CBaseSection section;
    EXPECT_EQ(section.m_uniqueId, 0);
    EXPECT_EQ(section.m_flags, 0x01);
    EXPECT_EQ(section.m_entryTimelineId, 255u);
    EXPECT_EQ(section.m_exitTimelineId, 255u);
    EXPECT_EQ(section.m_trackIndex, 255);
    EXPECT_EQ(section.m_pitIndex, 255);
    EXPECT_EQ(section.m_stopTimeout, kNoTime);
    EXPECT_EQ(section.m_length, 0.0);
    EXPECT_TRUE(section.GetTypeName().empty());

    CBaseTrackRecord record;
    EXPECT_EQ(record.m_id, 0xFFFFFFFFu);
    EXPECT_EQ(record.m_lapTime, kNoTime);
    EXPECT_EQ(record.m_date, kNoTime);
    EXPECT_EQ(record.m_flags, 0);

    CBaseAnnouncement announcement;
    EXPECT_EQ(announcement.m_id, 0u);
    EXPECT_EQ(announcement.m_timestamp, 0);

    CBaseNotification notification;
    EXPECT_EQ(notification.m_id, 0u);
    EXPECT_EQ(notification.m_flags, 0);
    EXPECT_FALSE(notification.IsSeen());

    EXPECT_EQ(CBaseTxTranslation().m_id, 0xFFFFFFFFu);
    EXPECT_EQ(CBaseChampionship().m_id, 0xFFFFFFFFu);

    CBaseField field;
    EXPECT_EQ(field.m_firstNumber, 50u);
    EXPECT_EQ(field.m_firstByte, 30);
    EXPECT_EQ(field.m_secondByte, 0);
    EXPECT_EQ(field.m_secondNumber, 0u);
    EXPECT_EQ(field.m_thirdByte, 0);
    EXPECT_TRUE(field.m_texts.empty());
}

// Each stored record read as a list reader reads it and written back gives
// the same bytes; the fields land where they belong.
TEST(SmallEntitiesTest, StoredRecordsReadAndWrittenBackUnchanged)
{
    {
        const auto bytes = ReadGolden("section.bin");
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes[0], 7) << "a section begins with its one-byte id";
        CBaseSection s;
        EXPECT_EQ(ReadAndWriteBack(bytes, s, &CBaseSection::m_uniqueId), bytes);
        EXPECT_EQ(s.m_flags, 0x1D);
        EXPECT_EQ(s.m_name, "Sector \xC3\x9F");
        EXPECT_EQ(s.m_shortName, "S7");
        EXPECT_EQ(s.m_length, 812.5);
        EXPECT_EQ(s.m_entryTimelineId, 0x0101u);
        EXPECT_EQ(s.m_exitTimelineId, 0x0A01u);
        EXPECT_EQ(s.m_order, 2);
        EXPECT_EQ(s.m_stopTimeout, 90'000'000);
        EXPECT_EQ(s.m_trackIndex, 1);
        EXPECT_EQ(s.m_pitIndex, 255);
    }
    {
        const auto bytes = ReadGolden("trackrecord.bin");
        CBaseTrackRecord r;
        EXPECT_EQ(ReadAndWriteBack(bytes, r, &CBaseTrackRecord::m_id), bytes);
        EXPECT_EQ(r.m_id, 0x12u);
        EXPECT_EQ(r.m_flags, 0x03);
        EXPECT_EQ(r.m_class, "Pro");
        EXPECT_EQ(r.m_lapTime, 61'234'000);
        EXPECT_EQ(r.m_date, 1'700'000'000'000'000);
        EXPECT_EQ(r.m_comment,
                  "by #7 \xC3\x85"
                  "berg");
    }
    {
        const auto bytes = ReadGolden("announcement.bin");
        CBaseAnnouncement a;
        EXPECT_EQ(ReadAndWriteBack(bytes, a, &CBaseAnnouncement::m_id), bytes);
        EXPECT_EQ(a.m_timestamp, 45'000'000'123);
        EXPECT_EQ(a.m_flags, 0x01);
        EXPECT_EQ(a.m_text, "Pit lane open \xE2\x86\x92 now");
    }
    {
        const auto bytes = ReadGolden("notification.bin");
        CBaseNotification n;
        EXPECT_EQ(ReadAndWriteBack(bytes, n, &CBaseNotification::m_id), bytes);
        EXPECT_EQ(n.m_flags, 0x02);
        EXPECT_TRUE(n.IsSeen());
        EXPECT_EQ(n.m_dateTime, 1'714'550'400u);
        EXPECT_EQ(n.m_text,
                  "Decoder 2 \xC3\xBC"
                  "ber time");
    }
    {
        const auto bytes = ReadGolden("txtranslation.bin");
        CBaseTxTranslation t;
        EXPECT_EQ(ReadAndWriteBack(bytes, t, &CBaseTxTranslation::m_id), bytes);
        EXPECT_EQ(t.m_id, 0x20000064u);
        EXPECT_EQ(t.m_text, "Car 100");
    }
    {
        const auto bytes = ReadGolden("championship.bin");
        CBaseChampionship c;
        EXPECT_EQ(ReadAndWriteBack(bytes, c, &CBaseChampionship::m_id), bytes);
        EXPECT_EQ(c.m_definition, "<championship name=\"Cup\"/>");
        EXPECT_EQ(c.m_secondText, "second");
        EXPECT_EQ(c.m_thirdText, "");
    }
    {
        const auto bytes = ReadGolden("field.bin");
        CBaseField f;
        EXPECT_EQ(ReadAndWriteBack(bytes, f), bytes);
        EXPECT_EQ(f.m_firstText, "Sponsor");
        EXPECT_EQ(f.m_firstNumber, 120u);
        EXPECT_EQ(f.m_firstByte, 31);
        EXPECT_EQ(f.m_secondByte, 2);
        EXPECT_EQ(f.m_secondNumber, 0xABCDEF01u);
        EXPECT_EQ(f.m_thirdByte, 9);
        EXPECT_EQ(f.m_texts, (std::vector<std::string>{"a", "b c", "\xC3\xA9"}));
    }
}

TEST(SmallEntitiesTest, TrackRecordBeginsWithItsFourByteId)
{
    CBaseTrackRecord r;
    r.m_id = 0x01020304;
    CTTBuffer out(16);
    r.Serialize(out, false);
    const auto bytes = BufferBytes(out);
    ASSERT_GE(bytes.size(), 5u);
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin(), bytes.begin() + 5)),
              (std::vector<uint8_t>{0x04, 0x03, 0x02, 0x01, 0x00}));
}

TEST(SmallEntitiesTest, FieldReadReplacesItsTexts)
{
    CBaseField empty;
    CTTBuffer buffer(64);
    empty.Serialize(buffer, false);
    buffer.Rewind();

    CBaseField f;
    f.m_texts = {"old", "older"};
    f.Serialize(buffer, true);
    EXPECT_FALSE(buffer.IsReadFailed());
    EXPECT_TRUE(f.m_texts.empty());
}

TEST(SmallEntitiesTest, CutRecordFailsTheReadWithoutRunningAway)
{
    // A field whose text count promises far more than the buffer holds.
    CTTBuffer buffer(64);
    CBaseField f;
    f.m_texts = {"a", "b"};
    f.Serialize(buffer, false);
    buffer.GetData()[buffer.GetLength() - 14] = 0xFF;  // the count becomes 255
    buffer.Rewind();
    CBaseField read;
    read.Serialize(buffer, true);
    EXPECT_TRUE(buffer.IsReadFailed());
    EXPECT_EQ(read.m_texts, (std::vector<std::string>{"a", "b"}));
}

TEST(SmallEntitiesTest, SectionRowForm)
{
    CBaseSection s;
    s.m_uniqueId = 3;
    s.m_flags = 0x1F;
    s.m_name = "N";
    s.m_shortName = "S";
    s.m_length = 12.5;
    s.m_order = 4;
    s.m_entryTimelineId = 0x0101;
    s.m_exitTimelineId = 0x0A02;
    s.m_stopTimeout = 5'000'000;
    s.m_trackIndex = 2;
    s.m_pitIndex = 0;

    struct Case {
        uint32_t mask;
        const char* key;
        const char* value;
    };
    // clang-format off
    const Case cases[] = {
        {0x1, "UniqueID", "3"},          {0x2, "name", "N"},
        {0x4, "shortname", "S"},         {0x8, "length", "12.500000"},
        {0x10, "order", "4"},            {0x20, "entrytimelineid", "257"},
        {0x40, "exittimelineid", "2562"}, {0x80, "stoptimeout", "5000000"},
        {0x100, "trackindex", "2"},      {0x200, "pitindex", "0"},
    };
    // clang-format on
    for (const Case& c : cases) {
        CParameters row;
        s.SerializeRow(row, false, c.mask);
        EXPECT_EQ(row.GetTextCount(), 1) << c.key;
        EXPECT_EQ(row.GetValue(c.key), c.value) << c.key;
    }

    CParameters all;
    s.SerializeRow(all, false, 0x3FF);
    EXPECT_EQ(all.GetTextCount(), 10);
    EXPECT_FALSE(all.HasValue("flags"));
    CBaseSection read;
    read.m_flags = 0x02;
    read.SerializeRow(all, true, 0);
    EXPECT_EQ(read.m_uniqueId, 3);
    EXPECT_EQ(read.m_name, "N");
    EXPECT_EQ(read.m_length, 12.5);
    EXPECT_EQ(read.m_exitTimelineId, 0x0A02u);
    EXPECT_EQ(read.m_stopTimeout, 5'000'000);
    EXPECT_EQ(read.m_pitIndex, 0);
    EXPECT_EQ(read.m_flags, 0x02) << "flags are no part of the row";

    // Absent and null keys leave the fields.
    CParameters sparse;
    sparse.SetString("name", CParameters::kNull);
    CBaseSection kept;
    kept.m_name = "keep";
    kept.SerializeRow(sparse, true, 0);
    EXPECT_EQ(kept.m_name, "keep");
    EXPECT_EQ(kept.m_entryTimelineId, 255u);
}

TEST(SmallEntitiesTest, TrackRecordAndAnnouncementRows)
{
    CBaseTrackRecord r;
    r.m_id = 8;
    r.m_class = "K";
    r.m_lapTime = 59'000'001;
    r.m_date = kNoTime;
    r.m_comment = "c";
    CParameters row;
    r.SerializeRow(row, false, 0x1F);
    EXPECT_EQ(row.GetTextCount(), 5);
    EXPECT_EQ(row.GetValue("laptime"), "59000001");
    EXPECT_EQ(row.GetValue("date"), "9223372036854775807");
    CBaseTrackRecord back;
    back.SerializeRow(row, true, 0);
    EXPECT_EQ(back.m_id, 8u);
    EXPECT_EQ(back.m_class, "K");
    EXPECT_EQ(back.m_lapTime, 59'000'001);
    EXPECT_EQ(back.m_comment, "c");
    CParameters classOnly;
    r.SerializeRow(classOnly, false, 0x2);
    EXPECT_EQ(classOnly.GetTextCount(), 1);

    CBaseAnnouncement a;
    a.m_id = 4;
    a.m_timestamp = -7;
    a.m_flags = 1;
    a.m_text = "t";
    CParameters arow;
    a.SerializeRow(arow, false, 0x7);
    EXPECT_EQ(arow.GetTextCount(), 3);
    EXPECT_EQ(arow.GetValue("timestamp"), "-7");
    CBaseAnnouncement aback;
    aback.SerializeRow(arow, true, 0);
    EXPECT_EQ(aback.m_id, 4u);
    EXPECT_EQ(aback.m_timestamp, -7);
    EXPECT_EQ(aback.m_text, "t");
    EXPECT_EQ(aback.m_flags, 0);
}

TEST(SmallEntitiesTest, NotificationSeenIsExactlyLowerCaseY)
{
    struct Case {
        const char* value;  // null: key absent
        bool seen;
    };
    const Case cases[] = {
        {"y", true}, {"Y", false}, {"yes", false}, {"n", false}, {"", false}, {"(NULL)", false}, {nullptr, false},
    };
    for (const Case& c : cases) {
        CParameters row;
        row.SetUInt("id", 5);
        if (c.value != nullptr)
            row.SetString("seen", c.value);
        for (uint8_t before : {uint8_t{0x00}, uint8_t{0x03}}) {
            CBaseNotification n;
            n.m_flags = before;
            n.SerializeRow(row, true, 0);
            EXPECT_EQ(n.IsSeen(), c.seen) << (c.value ? c.value : "<absent>");
            EXPECT_EQ(n.m_flags & 0x01, before & 0x01) << "only the seen bit changes";
            EXPECT_EQ(n.m_id, 5u);
        }
    }

    CBaseNotification n;
    n.m_id = 2;
    n.m_dateTime = 99;
    n.m_text = "x";
    n.SetSeen(true);
    CParameters row;
    n.SerializeRow(row, false, 0xF);
    EXPECT_EQ(row.GetTextCount(), 4);
    EXPECT_EQ(row.GetValue("seen"), "y");
    n.SetSeen(false);
    n.SerializeRow(row, false, 0x8);
    EXPECT_EQ(row.GetValue("seen"), "n");
}

TEST(SmallEntitiesTest, CopiesCarryEveryField)
{
    CBaseField f;
    f.m_firstText = "a";
    f.m_secondText = "b";
    f.m_firstNumber = 1;
    f.m_firstByte = 2;
    f.m_secondByte = 3;
    f.m_secondNumber = 4;
    f.m_thirdByte = 5;
    f.m_texts = {"t"};
    CBaseField copy;
    copy = f;
    CTTBuffer a(64);
    CTTBuffer b(64);
    f.Serialize(a, false);
    copy.Serialize(b, false);
    EXPECT_EQ(BufferBytes(a), BufferBytes(b));
    EXPECT_EQ(copy.m_thirdByte, 5);

    CBaseNotification n;
    n.m_id = 1;
    n.m_dateTime = 2;
    n.m_text = "3";
    n.m_flags = 0x03;
    CBaseNotification ncopy;
    ncopy = n;
    EXPECT_EQ(ncopy.m_id, 1u);
    EXPECT_EQ(ncopy.m_dateTime, 2u);
    EXPECT_EQ(ncopy.m_text, "3");
    EXPECT_EQ(ncopy.m_flags, 0x03);
}

}  // namespace
}  // namespace ravelo::test
