// The stored records of the data manager by data version: fields, ranges, announcements,
// competitors, merge rows and the small list records; records cut short; and the announcement
// container's messages.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DataManagerFixture.h"
#include "framework/kernel/TTBuffer.h"
#include "server/DMAnnouncement.h"
#include "server/DMAnnouncementContainer.h"
#include "server/DMChampionship.h"
#include "server/DMCompetitor.h"
#include "server/DMField.h"
#include "server/DMFieldList.h"
#include "server/DMMergeRow.h"
#include "server/DMNotification.h"
#include "server/DMRange.h"
#include "server/DMTxTranslation.h"
#include "tests/support/ZoneGuard.h"

namespace ravelo::test {
namespace {

// Takes the length from the buffer, so zero bytes inside a record are kept. The read position has
// no influence: a buffer that was just read to its end still compares whole.
std::string Content(const CTTBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}

// "Grüße" in code page 1252, as data versions below 5.0.0 stored it.
const std::string kAnsiText =
    "Gr\xfc\xdf"
    "e";
const std::string kUtf8Text = "Gr\u00fc\u00dfe";

// Builds the record as each version lays it out and checks that a part the version lacks leaves
// its member at the default, without shifting the parts behind it.
TEST(StoredRecordsTest, FieldRecordsOfEachVersionReadWhatTheyHold)
{
    struct Case {
        uint32_t version;
        bool withKey;
        bool withNumber5;
    };
    // 0x03000192 and 0x03000193 are neighbours and pin the version from which the third byte is
    // stored. The key text and its number are already there in 0x03000192.
    for (const Case c : {Case{0x00FF0000, false, false}, Case{0x03000192, true, false}, Case{0x03000193, true, true},
                         Case{0x050D0000, true, true}}) {
        SCOPED_TRACE(c.version);
        Bytes bytes;
        bytes.U32(0).Text("Sponsor");
        if (c.withKey)
            bytes.Text("lgHeader_Sponsor").U32(77);
        bytes.U8(88).U8(2).U32(3);
        if (c.withNumber5)
            bytes.U8(9);
        bytes.U32(2).Text("yes").Text("no");
        auto buffer = BufferOf(bytes.Get());
        CDMField field;
        field.ReadFile(*buffer, c.version);
        // The two checks catch opposite errors: reading a part the version lacks runs out of
        // bytes, and skipping one it has leaves bytes over.
        EXPECT_FALSE(buffer->IsReadFailed());
        EXPECT_EQ(buffer->GetRemaining(), 0u);
        EXPECT_EQ(field.m_firstText, "Sponsor");
        EXPECT_EQ(field.m_secondText, c.withKey ? "lgHeader_Sponsor" : "");
        EXPECT_EQ(field.m_firstNumber, c.withKey ? 77u : 50u) << "number 1 keeps its default";
        EXPECT_EQ(field.m_firstByte, 88);
        EXPECT_EQ(field.m_secondByte, 2);
        EXPECT_EQ(field.m_secondNumber, 3u);
        EXPECT_EQ(field.m_thirdByte, c.withNumber5 ? 9 : 0);
        EXPECT_EQ(field.m_texts, (std::vector<std::string>{"yes", "no"}));
    }
}

TEST(StoredRecordsTest, TextsOfRecordsBelowVersion5AreConvertedToUtf8)
{
    Bytes fieldBytes;
    FieldRecord(fieldBytes, kAnsiText, kAnsiText);
    auto buffer = BufferOf(fieldBytes.Get());
    CDMField field;
    // 0x04FFFFFF is the last number below 5.0.0, so the conversion must still happen here.
    field.ReadFile(*buffer, 0x04FFFFFF);
    EXPECT_EQ(field.m_firstText, kUtf8Text);
    EXPECT_EQ(field.m_secondText, kUtf8Text);

    buffer = BufferOf(Bytes().U32(0x40001234).Text(kAnsiText).Get());
    CDMTxTranslation translation;
    translation.ReadRecord(*buffer, 0x04000000);
    EXPECT_EQ(translation.m_id, 0x40001234u);
    EXPECT_EQ(translation.m_text, kUtf8Text);

    buffer = BufferOf(Bytes().U32(4).U8(0).Text(kAnsiText).Text("b").Text("c").Get());
    CDMChampionship championship;
    championship.ReadRecord(*buffer, 0x04000000);
    EXPECT_EQ(championship.m_id, 4u);
    EXPECT_EQ(championship.m_definition, kUtf8Text);
    EXPECT_EQ(buffer->GetRemaining(), 0u);

    // The same layout with a version above 5.0.0. Converting here would encode the two bytes of ü
    // once more and garble the text.
    buffer = BufferOf(Bytes().U32(4).U8(0).Text(kUtf8Text).Text("b").Text("c").Get());
    championship.ReadRecord(*buffer, 0x050D0000);
    EXPECT_EQ(championship.m_definition, kUtf8Text) << "UTF-8 texts are read as they are";
}

TEST(StoredRecordsTest, SmallRecordsWriteWhatTheyRead)
{
    CDMChampionship championship;
    championship.m_id = 9;
    championship.m_definition = "def";
    championship.m_secondText = "two";
    championship.m_thirdText = "three";
    CTTBuffer written(16);
    championship.WriteRecord(written);
    // The expected bytes are spelled out rather than read back, so an error made alike in reading
    // and writing still shows.
    EXPECT_EQ(Content(written), Bytes().U32(9).U8(0).Text("def").Text("two").Text("three").Get());

    CDMNotification notification;
    notification.m_id = 3;
    notification.m_flags = CBaseNotification::kFlagSeen;
    notification.m_dateTime = 1700000000;
    notification.m_text = "note";
    CTTBuffer noted(16);
    notification.WriteRecord(noted);
    EXPECT_EQ(Content(noted), Bytes().U32(3).U8(2).U32(1700000000).Text("note").Get());
    // Reading starts at the buffer's position, so it has to go back to the start of the record
    // first.
    noted.SetPosition(0);
    CDMNotification read;
    read.ReadRecord(noted, 0x050D0000);
    EXPECT_EQ(read.m_id, 3u);
    EXPECT_TRUE(read.IsSeen());
    EXPECT_EQ(read.m_dateTime, 1700000000u);
    EXPECT_EQ(read.m_text, "note");
}

// A range is three words of four bytes, 12 in all; from version 2.0.0 two more follow, which makes
// 20.
TEST(StoredRecordsTest, RangeRecordsCarryTwoReservedWordsFromVersion2)
{
    struct Case {
        uint32_t version;
        uint32_t length;
    };
    // 0x01FFFFFF and 0x02000000 are neighbours and pin the change of length.
    for (const Case c : {Case{0x01000000, 12}, Case{0x01FFFFFF, 12}, Case{0x02000000, 20}, Case{0x050D0000, 20}}) {
        SCOPED_TRACE(c.version);
        // The buffer holds all five words for old versions too, so the position after the read
        // tells how many were taken. If an old record took 20 bytes, it would eat into the record
        // behind it.
        auto buffer = BufferOf(Bytes().U32(5).U32(0xFFFFFFFF).U32(1234).U32(0).U32(0).Get());
        CDMRange range;
        range.ReadRecord(*buffer, c.version);
        EXPECT_EQ(buffer->GetPosition(), c.length);
        EXPECT_EQ(range.m_begin, 5);
        // The stored 0xFFFFFFFF lands in a signed member, so it is cast back before it is compared
        // with the open mark.
        EXPECT_EQ(static_cast<uint32_t>(range.m_end), CDMRange::kOpen);
        EXPECT_EQ(range.m_value, 1234u);
    }
    CDMRange range(7, 9);
    CTTBuffer written(16);
    range.WriteRecord(written);
    // The constructor sets begin and end only, so the value is written as 0, followed by the two
    // reserved words.
    EXPECT_EQ(Content(written), Bytes().U32(7).U32(9).U32(0).U32(0).U32(0).Get());
}

TEST(StoredRecordsTest, AnnouncementsOfOldVersionsGetMicrosecondsAndTheConvertedFlag)
{
    // The old layout has a 32-bit time in seconds: 100 becomes 100000000 microseconds. Its byte
    // 0xEE must not reach the flags, which hold the converted flag alone afterwards.
    auto buffer = BufferOf(Bytes().U32(6).U32(100).U8(0xEE).Text(kAnsiText).Get());
    CDMAnnouncement old;
    old.ReadRecord(*buffer, 0x03000000);
    EXPECT_EQ(old.m_id, 6u);
    EXPECT_EQ(old.m_timestamp, 100000000);
    EXPECT_EQ(old.m_flags, CDMAnnouncement::kFlagConverted);
    EXPECT_EQ(old.m_text, kUtf8Text);
    EXPECT_EQ(buffer->GetRemaining(), 0u);

    // From this version the time is 64 bits wide and already in microseconds, so it is taken
    // unchanged and the converted flag stays off.
    buffer = BufferOf(Bytes().U32(6).U64(123456789012ull).U8(0).Text(kAnsiText).Get());
    CDMAnnouncement newer;
    newer.ReadRecord(*buffer, 0x04000000);
    EXPECT_EQ(newer.m_timestamp, 123456789012);
    EXPECT_EQ(newer.m_flags, 0);
    EXPECT_EQ(newer.m_text, kUtf8Text) << "the current layout, texts still ANSI below 5.0.0";

    CTTBuffer written(16);
    // Writing has no version argument: a record read with ANSI text goes out in the current layout
    // with UTF-8 text.
    newer.WriteRecord(written);
    EXPECT_EQ(Content(written), Bytes().U32(6).U64(123456789012ull).U8(0).Text(kUtf8Text).Get());
}

// The values must match those spelled out in CompetitorBytes; change both together. Negative
// corrections and a start position with all 16 bits set show whether signs and widths survive the
// record.
CDMCompetitor SampleCompetitor()
{
    CDMCompetitor c;
    c.m_id = 12;
    c.m_registration = "REG";
    c.m_comment = "comment";
    c.m_transponders = {0x20001234, 777};
    c.m_drivers = {"Ann", "Bob"};
    c.m_additional = {"a1", "a2", "a3"};
    c.m_flags = CBaseCompetitor::kFlagHidden;
    c.m_number = "42";
    c.m_class = "Pro";
    c.m_startPosition = 0xFFFF;
    c.m_gridComment = "grid";
    c.m_status = 3;
    c.m_driverRegistration = "DREG";
    c.m_firstName = "Eva";
    c.m_lastName = "Lind";
    // 12.5 has an exact binary form, as has -1.25 below, so their stored bits can be compared byte
    // for byte.
    c.m_points = 12.5;
    c.m_selectedMainTransponderIndex = 1;
    c.m_tla = "EVL";
    c.m_correctionTotalTime = -5000000;
    c.m_correctionLaps = -2;
    c.m_correctionBestLapTime = 1000;
    c.m_correctionPoints = -1.25;
    c.m_correctionPosition = 3;
    c.m_minimumLapTime = 60000000;
    return c;
}

// The competitor record, field by field as the store keeps it.
std::string CompetitorBytes(const std::vector<uint32_t>& transponders, const std::vector<std::string>& additional)
{
    Bytes b;
    // Each list is preceded by its count in 32 bits. Transponders and additional values are
    // parameters, so that a test can store lists that the reader has to change.
    b.U32(12).Text("REG").Text("comment").U32(static_cast<uint32_t>(transponders.size()));
    for (uint32_t t : transponders)
        b.U32(t);
    b.U32(2).Text("Ann").Text("Bob").U32(static_cast<uint32_t>(additional.size()));
    for (const std::string& a : additional)
        b.Text(a);
    b.U8(1).Text("42").Text("Pro").U16(0xFFFF).Text("grid").U8(3).Text("DREG").Text("Eva").Text("Lind");
    b.U64(0x4029000000000000ull);  // 12.5
    // Negative numbers are stored in two's complement at the width of their field: -2 laps in 16
    // bits is 0xFFFE.
    b.U8(1).Text("EVL").U64(static_cast<uint64_t>(-5000000ll)).U16(0xFFFE).U64(1000);
    b.U64(0xBFF4000000000000ull);  // -1.25
    b.U16(3).U64(60000000);
    return b.Get();
}

// Checks the writer against the spelled-out bytes first, then the reader by writing what it read a
// second time. A field lost in reading would change the second record.
TEST(StoredRecordsTest, CompetitorRecordsAreWrittenInTheStoredOrderAndReadBack)
{
    const CDMCompetitor competitor = SampleCompetitor();
    CTTBuffer written(16);
    competitor.Write(written);
    EXPECT_EQ(Content(written), CompetitorBytes({0x20001234, 777}, {"a1", "a2", "a3"}));

    CDMFieldList fields(CDMFieldList::kGeneralFields, nullptr);
    // Three fields for the three additional values: Read fits the values to this list, and another
    // count would make the second record differ.
    for (int i = 0; i < 3; ++i)
        fields.AddField("c", "k", 50, 100, 0, 0);
    written.SetPosition(0);
    CDMCompetitor read;
    ASSERT_TRUE(read.Read(written, 0x050D0000, &fields));
    CTTBuffer again(16);
    read.Write(again);
    EXPECT_EQ(Content(again), Content(written));
    // The record holds no full name; reading joins it from the first and last name.
    EXPECT_EQ(read.m_name, "Eva Lind");
}

TEST(StoredRecordsTest, CompetitorRecordsDropZeroTranspondersAndFitTheirValuesToTheFieldList)
{
    struct Case {
        std::vector<std::string> stored;
        int fields;
        std::vector<std::string> loaded;
    };
    // Five stored values for three fields lose the last two, one value is filled up with empty
    // texts to three, and no fields with no values stay empty.
    for (const Case& c :
         {Case{{"a", "b", "c", "d", "e"}, 3, {"a", "b", "c"}}, Case{{"a"}, 3, {"a", "", ""}}, Case{{}, 0, {}}}) {
        CDMFieldList fields(CDMFieldList::kGeneralFields, nullptr);
        for (int i = 0; i < c.fields; ++i)
            fields.AddField("c", "k", 50, 100, 0, 0);
        // The record stores two transponders, 0 and 1234; only 1234 may be left after reading, in
        // each case.
        auto buffer = BufferOf(CompetitorBytes({0, 1234}, c.stored));
        CDMCompetitor competitor;
        ASSERT_TRUE(competitor.Read(*buffer, 0x050D0000, &fields));
        EXPECT_EQ(competitor.m_transponders, std::vector<uint32_t>{1234});
        EXPECT_EQ(competitor.m_additional, c.loaded);
    }
}

// Every cut of a record fails its read without reading past the end (AddressSanitizer builds
// see any overrun).
TEST(StoredRecordsTest, RecordsCutShortOrOfUnknownLayoutAreRefused)
{
    const std::string competitor = CompetitorBytes({1, 2}, {"x"});
    // Starts with the empty record and stops one byte short of the whole one, which would be read
    // successfully.
    for (size_t length = 0; length < competitor.size(); ++length) {
        auto buffer = BufferOf(competitor.substr(0, length));
        CDMCompetitor read;
        EXPECT_FALSE(read.Read(*buffer, 0x050D0000, nullptr)) << length;
    }

    CDMMergeRow row;
    row.m_rowId = 1;
    // The row gets a cell so that the cuts also fall inside cell data. Nothing here deletes the
    // cell after it is handed over.
    row.AddCell(new CBaseMergeCell);
    CTTBuffer written(16);
    row.WriteRecord(written);
    const std::string rowBytes = Content(written);
    for (size_t length = 0; length < rowBytes.size(); ++length) {
        auto buffer = BufferOf(rowBytes.substr(0, length));
        CDMMergeRow read;
        EXPECT_FALSE(read.ReadRecord(*buffer, 0x050D0000)) << length;
    }
}

// Checks the start and end of a written row, then patches its status byte and reads the row back
// as different versions, whose status codes were numbered differently.
TEST(StoredRecordsTest, MergeRowsAreWrittenInTheStoredOrderAndRenumberOldStatusCodes)
{
    CDMMergeRow row;
    row.m_rowId = 3;
    row.m_position = 2;
    row.m_gapToLeader = 1500;
    row.GetTotal()->m_points = 20.0;
    auto* cell = new CBaseMergeCell;
    cell->m_runId = 0x40000001;
    cell->m_text = kUtf8Text;
    row.AddCell(cell);
    row.m_registration = "R";
    row.m_driverRegistration = "DR";
    row.m_number = "7";
    row.m_firstName = "Ann";
    row.m_lastName = "Berg";
    row.m_class = "C";
    row.m_points = 2.5;
    row.m_comment = "ok";
    row.m_status = 3;
    row.m_transponders = {99};
    row.m_drivers = {"Ann"};
    row.m_additional = {"v1"};
    CTTBuffer written(16);
    row.WriteRecord(written);
    // After the two cells: the identity texts, points, comment, then the status.
    const std::string tail = Bytes()
                                 .Text("R")
                                 .Text("DR")
                                 .Text("7")
                                 .Text("Ann")
                                 .Text("Berg")
                                 .Text("C")
                                 .U64(0x4004000000000000ull)
                                 .Text("ok")
                                 .U8(3)
                                 .U32(1)
                                 .U32(99)
                                 .U32(1)
                                 .Text("Ann")
                                 .U32(1)
                                 .Text("v1")
                                 .Get();
    // Compares from the end, as the bytes of the two cells in the middle are not spelled out here.
    const std::string bytes = Content(written);
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
    // The first 23 bytes: row id 4, position 2, one byte, gap 8 and another 8. No line above sets
    // the last number, the largest a signed 64-bit value can hold.
    EXPECT_EQ(bytes.substr(0, 4 + 2 + 1 + 8 + 8),
              Bytes().U32(3).U16(2).U8(1).U64(1500).U64(0x7FFFFFFFFFFFFFFFull).Get());

    struct Case {
        uint32_t version;
        uint8_t stored;
        uint8_t loaded;
    };
    // From 5.9.0 a status is taken as stored. From 5.0.0 up to there, 1 is loaded as 2 and 3 as 4;
    // below 5.0.0, 4 becomes 5 and 5 becomes 7. A stored 0 stays 0 in both old numberings.
    for (const Case c :
         {Case{0x050D0000, 3, 3}, Case{0x05080000, 3, 4}, Case{0x05080000, 0, 0}, Case{0x05000000, 1, 2},
          Case{0x04FFFFFF, 5, 7}, Case{0x04FFFFFF, 4, 5}, Case{0x04FFFFFF, 0, 0}, Case{0x05090000, 3, 3}}) {
        SCOPED_TRACE(c.version);
        std::string stored = bytes;
        // The status byte comes right after the comment: start of the tail, plus the place of "ok"
        // in it, plus its two characters. This needs "ok" to occur nowhere earlier in the tail and
        // a text to end with its last character.
        stored[bytes.size() - tail.size() + tail.find("ok") + 2] = static_cast<char>(c.stored);
        auto buffer = BufferOf(stored);
        CDMMergeRow read;
        ASSERT_TRUE(read.ReadRecord(*buffer, c.version));
        EXPECT_EQ(read.m_status, c.loaded);
        // The total is a cell of its own and does not count: only the added cell does.
        EXPECT_EQ(read.GetCellCount(), 1);
        EXPECT_EQ(read.GetTotal()->m_points, 20.0);
        EXPECT_EQ(read.m_name, "Ann Berg");
    }
}

// Runs a container on a fixed clock and a fixed zone offset, with an owner that records what is
// broadcast. The tests pass messages to OnMessage and compare its result, the container's content
// and the recorded broadcasts.
class AnnouncementContainerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both hooks are replaced, so the expected times depend neither on the machine's clock nor
        // on its zone.
        container.programClock = [] { return int64_t{5000000000000}; };
        container.zoneOffsetMinutes = [](int64_t) { return int64_t{60}; };
    }
    // A message 70 to 72 with the payload after the owner id.
    static std::unique_ptr<CMessage> Message(uint16_t type, const std::string& payload)
    {
        auto msg = std::make_unique<CMessage>(type, 4, 0, 0);
        msg->WriteRaw(payload.data(), static_cast<uint32_t>(payload.size()));
        // Sets the message back to its start, so that OnMessage reads the payload just written.
        msg->Rewind();
        return msg;
    }

    class Owner : public CDMOwner {
    public:
        void WriteLog(const std::string&, const std::string&, uint8_t, uint32_t) override {}
        void Broadcast(const CMessage& message) override
        {
            // Keeps a broadcast as its type in decimal, a space and the raw payload, so one string
            // comparison covers both.
            broadcasts.push_back(std::to_string(message.GetType()) + " " +
                                 std::string(reinterpret_cast<const char*>(message.GetData()), message.GetLength()));
        }
        void SendToOtherClients(const CMessage&, const CMessage&) override {}
        const std::string& GetDataFolder() const override { return folder; }
        const std::string& GetBackupFolder() const override { return folder; }
        // The store calls fail throughout, so these tests must work without any stored data.
        Expected<void> GetObject(const std::string&, CTTBuffer&) override { return Unexpected(0); }
        Expected<void> SetObject(const std::string&, CTTBuffer&) override { return Unexpected(0); }
        Expected<void> DeleteObject(const std::string&) override { return Unexpected(0); }
        bool DeferToCommit(CDMStoredObject&) override { return false; }
        void ForgetObject(CDMStoredObject&) override {}
        void DeleteConvertedFile(const std::string&, const std::string&, const std::string&) override {}
        CBaseModule* GetModule() override { return nullptr; }

        std::string folder = "/nowhere/";
        std::vector<std::string> broadcasts;
    };

    // Must stay declared before the container, which takes its address: members are built in this
    // order and destroyed in reverse, so the owner outlives the container.
    Owner owner;
    CDMAnnouncementContainer container{&owner};
};

TEST_F(AnnouncementContainerTest, AddedAnnouncementsGetTheNextIdAndWithoutTimeTheClockInUtc)
{
    // The id 99 is ignored and the container gives out 0, then 1. Time 0 stands for none given:
    // the clock's local time is used, less the offset of 60 minutes, which is 3600000000
    // microseconds.
    auto add = Message(ANNOUNCEMENT_ADD, Bytes().U32(99).U64(0).U8(0).Text("Start").Get());
    EXPECT_TRUE(container.OnMessage(0x40000005, *add));
    add = Message(ANNOUNCEMENT_ADD, Bytes().U32(99).U64(777).U8(1).Text("Kept").Get());
    EXPECT_TRUE(container.OnMessage(0x40000005, *add));

    ASSERT_EQ(container.GetCount(), 2);
    // An hour east of UTC: the bias is -60 minutes.
    EXPECT_EQ(container.GetAnnouncement(0)->m_timestamp, 5000000000000 - 3600000000);
    EXPECT_EQ(container.GetAnnouncement(1)->m_timestamp, 777) << "a given time is kept";
    EXPECT_EQ(container.GetNextId(), 2u);
    ASSERT_EQ(owner.broadcasts.size(), 2u);
    // The broadcast starts with the owner id, which the incoming payload lacks, and carries the id
    // given out, 1 instead of 99.
    EXPECT_EQ(owner.broadcasts[1], "70 " + Bytes().U32(0x40000005).U32(1).U64(777).U8(1).Text("Kept").Get());
}

TEST_F(AnnouncementContainerTest, ChangesAndDeletionsOfUnknownIdsChangeAndSendNothing)
{
    auto add = Message(ANNOUNCEMENT_ADD, Bytes().U32(0).U64(5).U8(0).Text("One").Get());
    container.OnMessage(0x20000001, *add);
    // Drops the broadcast of the addition, so the list below holds only what the changes and
    // deletions send.
    owner.broadcasts.clear();

    auto change = Message(ANNOUNCEMENT_MODIFY, Bytes().U32(8).U64(6).U8(0).Text("Other").Get());
    EXPECT_FALSE(container.OnMessage(0x20000001, *change));
    auto removal = Message(ANNOUNCEMENT_DELETE, Bytes().U32(8).Get());
    EXPECT_FALSE(container.OnMessage(0x20000001, *removal));
    // The id 0 exists here, so only the missing flags and text can be the reason for the refusal.
    auto cut = Message(ANNOUNCEMENT_MODIFY, Bytes().U32(0).U64(6).Get());
    EXPECT_FALSE(container.OnMessage(0x20000001, *cut)) << "a change cut short is not applied";
    EXPECT_TRUE(owner.broadcasts.empty());
    EXPECT_EQ(container.GetAnnouncement(0)->m_text, "One");

    change = Message(ANNOUNCEMENT_MODIFY, Bytes().U32(0).U64(6).U8(0).Text("Two").Get());
    EXPECT_TRUE(container.OnMessage(0x20000001, *change));
    removal = Message(ANNOUNCEMENT_DELETE, Bytes().U32(0).Get());
    EXPECT_TRUE(container.OnMessage(0x20000001, *removal));
    EXPECT_EQ(container.GetCount(), 0);
    // The refused messages left no trace: just the two that were applied were sent, in order. A
    // deletion sends the two ids and nothing else.
    EXPECT_EQ(owner.broadcasts, (std::vector<std::string>{
                                    "71 " + Bytes().U32(0x20000001).U32(0).U64(6).U8(0).Text("Two").Get(),
                                    "72 " + Bytes().U32(0x20000001).U32(0).Get(),
                                }));
}

TEST_F(AnnouncementContainerTest, TheZoneOffsetComesFromTheProcessZone)
{
    // A container of its own, as the fixture's has its zone offset replaced in SetUp. Here only
    // the clock is set and the offset is left to the container.
    CDMAnnouncementContainer real(&owner);
    // A POSIX zone string counts hours west of UTC, so "CET-1" lies one hour east. It names no
    // summer time, so the offset is 60 minutes at any date.
    ZoneGuard zone("CET-1");
    real.programClock = [] { return int64_t{5000000000000}; };
    auto add = Message(ANNOUNCEMENT_ADD, Bytes().U32(0).U64(0).U8(0).Text("x").Get());
    real.OnMessage(0x40000001, *add);
    EXPECT_EQ(real.GetAnnouncement(0)->m_timestamp, 5000000000000 - 3600000000);
}

}  // namespace
}  // namespace ravelo::test
