// The passing file of a data manager on a temporary folder: its creation, ids as record indexes,
// the range answers of message 112, changes by message 114, and files this build leaves alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "DataManagerFixture.h"
#include "framework/data/BasePassing.h"
#include "framework/kernel/TTBuffer.h"
#include "server/DMNotification.h"
#include "server/DMNotificationList.h"
#include "server/DMPassing.h"
#include "server/DMPassingList.h"
#include "tests/support/Files.h"

namespace ravelo::test {
namespace {

// Sends passings to a data manager as one console's messages and checks the answers, the messages
// sent out, the log and the bytes of Passings.data. The current file is a 4-byte version followed
// by 60-byte records, and a passing's id is the index of its record. Tests of damaged, newer or
// older files write the bytes themselves and restart the manager, because the file is judged and
// converted at the start. The shared harness keeps its folder across restarts, so a test with
// several cases has to clear what the previous case left.
constexpr uint16_t kConsole = 0x38;

// The id 999 is never a real index in these tests, so a store that kept the sender's id would be
// noticed. The offset is one hour in microseconds.
CBasePassing Passing(uint32_t transponder, uint8_t bits = 0, int64_t time = 1000000)
{
    CBasePassing passing(999);
    passing.m_transponder = transponder;
    passing.m_bits = bits;
    passing.m_rtcTime = time;
    passing.m_utcOffsetTime = 3600000000;
    passing.m_timelineId = 0x101;
    return passing;
}

// 113 from a client: run id, count, each passing's buffer form.
std::string AddPassings(const std::vector<CBasePassing>& passings)
{
    CTTBuffer buffer(64);
    buffer.Write(static_cast<uint32_t>(0xFFFFFFFF)).Write(static_cast<uint32_t>(passings.size()));
    // Takes a copy because Serialize works in both directions and needs an object it may change;
    // false writes, true reads.
    for (CBasePassing passing : passings)
        passing.Serialize(buffer, false);
    return BytesOf(buffer);
}

// The passings of a 112 or 114 answer: after the first value and the count, the buffer forms.
std::vector<CBasePassing> PassingsIn(CMessage& message)
{
    message.SetPosition(0);
    uint32_t first = 0;
    uint32_t count = 0;
    message.Read(first).Read(count);
    std::vector<CBasePassing> found;
    // A message shorter than its count ends the loop at the first failed read instead of running
    // on to the count.
    for (uint32_t i = 0; i < count && !message.IsReadFailed(); ++i) {
        CBasePassing passing;
        // The id is read on its own, and Serialize then reads the rest. Writing differs: there
        // Serialize puts out the id as well.
        message.Read(passing.m_id);
        passing.Serialize(message, true);
        found.push_back(passing);
    }
    return found;
}

// Clears the messages of the start, so that a test counts only those it causes.
class DMPassingListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dm.Start();
        dm.Subscribe(kConsole);
        dm.sent.Clear();
    }
    std::string File() const { return dm.Data() + "Passings.data"; }
    // Returns the direct answer, null if there is none. Messages that go out to consoles are not
    // in it; they are collected in dm.sent.
    std::unique_ptr<CMessage> Send(uint16_t type, const std::string& payload)
    {
        auto request = DataManagerHarness::Request(type, kConsole, payload);
        return dm.Handle(*request);
    }
    // Both ends are included, so 0 and 0 ask for one passing. No answer and an answer without
    // passings both give an empty vector.
    std::vector<CBasePassing> Range(uint32_t first, uint32_t last)
    {
        auto reply = Send(PASSINGS, Bytes().U32(0xFFFFFFFF).U32(first).U32(last).Get());
        return reply != nullptr ? PassingsIn(*reply) : std::vector<CBasePassing>{};
    }

    DataManagerHarness dm;
};

TEST_F(DMPassingListTest, AFreshFolderGetsAnEmptyFileAndIdsAreRecordIndexes)
{
    EXPECT_EQ(ReadWholeFile(File()), Bytes().U32(0x04020002).Get()) << "exactly the version";
    EXPECT_EQ(dm.manager->GetPassingCount(), 0u);
    EXPECT_TRUE(Range(0, 0xFFFFFFFF).empty());

    Send(PASSINGS_ADDED, AddPassings({Passing(1234), Passing(1235)}));
    const std::vector<CBasePassing> stored = Range(0, 0xFFFFFFFF);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].m_id, 0u) << "whatever id it came with";
    EXPECT_EQ(stored[1].m_id, 1u);
    EXPECT_EQ(stored[1].m_transponder, 1235u);
    EXPECT_EQ(stored[1].m_utcOffsetTime, 3600000000) << "stored in whole seconds";
    // 124 bytes: the version and two records. Any change of the record's size shows here.
    EXPECT_EQ(std::filesystem::file_size(File()), 4u + 2 * 60);
    EXPECT_TRUE(dm.sent.Messages().empty()) << "no run takes them: no 113 goes out";

    // A flag passing keeps the low byte of its calculated bits.
    CBasePassing flag = Passing(0, CBasePassing::kKindFlag);
    // Only 0x20 of 0x0120 fits the one byte of m_passingBits, and the upper part is lost.
    flag.m_calculatedBits = 0x0120;
    Send(PASSINGS_ADDED, AddPassings({flag}));
    EXPECT_EQ(Range(2, 2).at(0).m_passingBits, 0x20);

    // The count is found again from the file, which now holds 4 + 3 * 60 = 184 bytes.
    dm.Restart();
    EXPECT_EQ(dm.manager->GetPassingCount(), 3u) << "new ids go on from the count";
}

TEST_F(DMPassingListTest, RangesAreCutToTheFileAndToTenThousand)
{
    // The transponder is 100000 plus the later id, so a record returned under a wrong index can be
    // told from its content.
    std::vector<CBasePassing> many;
    for (uint32_t i = 0; i < 25000; ++i)
        many.push_back(Passing(100000 + i));
    Send(PASSINGS_ADDED, AddPassings(many));
    ASSERT_EQ(dm.manager->GetPassingCount(), 25000u);
    // The first case is cut twice: its end goes down to 24999, then its start goes up to 15000, so
    // that the newest 10000 are answered, not the oldest. An end before the start gives the single
    // passing at the end, here 20. From 24990 only ten passings are left.
    struct SCase {
        uint32_t first, last;
        uint32_t wantFirst, wantCount;
    };
    // clang-format off
    const SCase cases[] = {
        {5, 0xFFFFFFFF, 15000, 10000},
        {30, 20, 20, 1},
        {24990, 99999, 24990, 10},
        {0, 0, 0, 1},
    };
    // clang-format on
    for (const SCase& c : cases) {
        const std::vector<CBasePassing> got = Range(c.first, c.last);
        // Stops the test here, since front and back of an empty vector must not be used.
        ASSERT_EQ(got.size(), c.wantCount) << c.first << ".." << c.last;
        EXPECT_EQ(got.front().m_id, c.wantFirst);
        EXPECT_EQ(got.back().m_id, c.wantFirst + c.wantCount - 1);
        EXPECT_EQ(got.back().m_transponder, 100000 + got.back().m_id);
    }
}

// A file cut inside a record or inside its version: the bytes past the last whole record are
// set aside, every console is told how many, and the next passing takes the next index. A cut
// version is damage, not an older version to convert.
TEST_F(DMPassingListTest, ACutFileSetsItsStrayBytesAsideAndSaysSo)
{
    Send(PASSINGS_ADDED, AddPassings({Passing(1), Passing(2)}));
    const std::string twoRecords = ReadWholeFile(File());
    // Each case gives the file's bytes and what must come of them: the records kept, the bytes
    // moved to the side file and the middle part of the message.
    struct SCase {
        const char* what;
        std::string bytes;
        uint32_t count;  // whole records read
        std::string stray;
        std::string told;
    };
    // The second case takes 59 bytes from offset 4, a whole record without its last byte, which is
    // the longest possible rest: 183 - 4 = 179 bytes make two records and 59 over.
    const std::vector<SCase> cases = {
        {"7 bytes after two records", twoRecords + std::string(7, '\x55'), 2, std::string(7, '\x55'),
         "ends inside a record: 2 passings read, the 7 bytes after them set aside as [ "},
        {"59 bytes of a third record", twoRecords + twoRecords.substr(4, 59), 2, twoRecords.substr(4, 59),
         "ends inside a record: 2 passings read, the 59 bytes after them set aside as [ "},
        {"2 bytes of the version", twoRecords.substr(0, 2), 0, twoRecords.substr(0, 2),
         "is cut inside its version: it held no whole passing and starts again empty; its 2 bytes set aside as [ "},
        {"3 bytes of the version", twoRecords.substr(0, 3), 0, twoRecords.substr(0, 3),
         "is cut inside its version: it held no whole passing and starts again empty; its 3 bytes set aside as [ "},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The side file of the case before has to go, since every case expects the name to end in
        // 1.
        std::filesystem::remove(File() + ".unread-1");
        WriteWholeFile(File(), c.bytes);
        dm.Restart();
        EXPECT_EQ(dm.manager->GetPassingCount(), c.count);
        // The conversion log stays empty even when fewer than four bytes are present, which could
        // otherwise pass for a file without a version.
        EXPECT_EQ(dm.Logged("passingsconvert"), std::vector<std::string>{}) << "no older version";
        // The same text is expected in the log and in the notice, so it is built once from the two
        // paths and the case's middle part.
        const std::string told = "Passing file [ " + File() + " ] " + c.told + File() + ".unread-1 ].";
        const std::vector<std::string> logged = dm.Logged("datamanager");
        EXPECT_NE(std::find(logged.begin(), logged.end(), told), logged.end());
        ASSERT_EQ(dm.manager->GetNotifications().GetCount(), 1) << "one notice for the consoles";
        // Its id is the list's next one, which the store keeps across restarts.
        const CDMNotification* notice = nullptr;
        for (uint32_t id = 0; notice == nullptr && id < dm.manager->GetNotifications().GetNextId(); ++id)
            notice = dm.manager->GetNotifications().Find(id);
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->m_text, told);
        EXPECT_EQ(ReadWholeFile(File() + ".unread-1"), c.stray);
        // The file itself is cut back to its whole records. With none left it is the version
        // alone, as in a fresh folder.
        EXPECT_EQ(ReadWholeFile(File()), c.count == 0 ? Bytes().U32(0x04020002).Get() : twoRecords);

        dm.Subscribe(kConsole);
        Send(PASSINGS_ADDED, AddPassings({Passing(3)}));
        // With two records kept, the third ends at 184 bytes; after a cut version the first ends
        // at 64. A stray byte left in place would shift the new record.
        EXPECT_EQ(std::filesystem::file_size(File()), 4u + (c.count + 1) * 60);
        EXPECT_EQ(Range(c.count, c.count).at(0).m_transponder, 3u);
        dm.manager.reset();  // the notice is kept, and a whole file says nothing more
        dm.Restart();
        // Still one: the stored notice was read back, and the second start added none because the
        // file now ends on a record.
        EXPECT_EQ(dm.manager->GetNotifications().GetCount(), 1);
        EXPECT_EQ(dm.manager->GetPassingCount(), c.count + 1);
        // The notice would otherwise be read again by the next case, which expects to find exactly
        // one.
        std::filesystem::remove(dm.Data() + "Notifications.data");
    }
}

TEST_F(DMPassingListTest, ChangesKeepADecoderPassingsTransponderAndSkipUnknownIds)
{
    Send(PASSINGS_ADDED, AddPassings({Passing(1234), Passing(77, CBasePassing::kKindPhotocell1)}));
    CTTBuffer change(64);
    change.Write(static_cast<uint32_t>(0x40000001)).Write(static_cast<int32_t>(3));
    // Id 0 is the decoder passing, 1 the photocell passing, and 9 is past the two stored ones. The
    // unknown id stands in the middle to show that the ones after it are still handled.
    for (uint32_t id : {0u, 9u, 1u}) {
        CBasePassing passing = Passing(5555, id == 1 ? CBasePassing::kKindPhotocell1 : 0, 2000000);
        passing.m_id = id;
        passing.Serialize(change, false);
    }
    dm.sent.Clear();
    // A change has no direct answer. Its result goes out as a message of the same type, holding
    // the passings as stored and not as the client sent them.
    EXPECT_EQ(Send(PASSINGS_CHANGED, BytesOf(change)), nullptr);
    const std::vector<CMessage*> sent = dm.sent.Messages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->GetType(), PASSINGS_CHANGED);
    const std::vector<CBasePassing> told = PassingsIn(*sent[0]);
    ASSERT_EQ(told.size(), 2u) << "id 9 lies beyond the file";
    EXPECT_EQ(told[0].m_transponder, 1234u) << "a decoder passing keeps its transponder";
    EXPECT_EQ(told[1].m_transponder, 5555u) << "a photocell passing takes the client's";
    // Only the transponder of a decoder passing is protected; the new time is taken over.
    EXPECT_EQ(Range(0, 0).at(0).m_rtcTime, 2000000);
    EXPECT_TRUE(dm.sent.HasLog("passingmodify"));
    EXPECT_EQ(dm.manager->GetPassingCount(), 2u);
}

TEST_F(DMPassingListTest, ANewerFileIsLeftAsItIs)
{
    // One step above the current version, with a body of exactly one record's length, so only the
    // version can be the reason to leave it alone.
    const std::string newer = Bytes().U32(0x04020003).Get() + std::string(60, 'n');
    WriteWholeFile(File(), newer);
    dm.Restart();
    EXPECT_FALSE(dm.manager->GetPassings().IsOpen());
    bool reported = false;
    // The text must begin with "Passing file" and carry priority 10; a find result of 0 means a
    // match at the very start.
    for (const CLogItem& item : dm.sent.LogItems())
        reported = reported || (item.GetPriority() == 10 && item.GetMessage().find("Passing file") == 0);
    EXPECT_TRUE(reported);
    dm.Subscribe(kConsole);
    // With the file not open, the passing is neither written nor kept in memory, as the empty
    // range below shows.
    Send(PASSINGS_ADDED, AddPassings({Passing(1)}));
    EXPECT_EQ(ReadWholeFile(File()), newer) << "not one byte changed";
    EXPECT_TRUE(Range(0, 0xFFFFFFFF).empty());
}

// Records of the older layouts, written from their tables.
Bytes& Record25(Bytes& b, uint32_t id, uint32_t date, uint32_t tenths, uint8_t code, uint8_t flags, uint8_t bits)
{
    // The fields add up to 25 bytes without padding. The time is split into a date in seconds and
    // a count of 100-microsecond units within the day.
    return b.U32(id).U32(date).U8(3).U32(4242).U32(tenths).U16(7).U16(80).U8(bits).U8(0).U8(code).U8(flags);
}

// The fields add up to 35 bytes: one time and one offset of 64 bits each, both in microseconds.
Bytes& Record35(Bytes& b, uint8_t bits, uint64_t rtc, uint64_t offset, uint8_t passingBits)
{
    return b.U32(0).U8(bits).U32(9).U32(1234).U64(rtc).U64(offset).U16(5).U16(60).U8(passingBits).U8(2);
}

// Each case starts the manager on bytes of one older layout and compares the passings it then
// answers. A wrong field width would shift everything behind it, so the expected values check the
// layout as well as the rules.
TEST_F(DMPassingListTest, OlderLayoutsAreConvertedByTheirRules)
{
    struct SCase {
        const char* what;
        const char* file;
        std::string bytes;
        // Per converted passing: bits, passing bits, timeline, rtc time, utc offset.
        std::vector<std::vector<int64_t>> want;
        const char* version;  // as the conversion's log line names it
    };
    // A day in microseconds, the unit of the converted times.
    const int64_t day = 86400000000;
    Bytes noVersion;
    // The date counts by its day only: the 100 extra seconds vanish, and 36000 units of 100
    // microseconds give 3 days plus 3600000.
    Record25(noVersion, 5, 86400 * 3 + 100, 36000, 7, 0x10, 9);
    Record25(noVersion, 6, 86400 * 3, 1, 4, 0, 0);
    noVersion.U8(1).U8(2);  // a partial record
    Bytes layoutB;
    layoutB.U32(0x02000000);
    for (uint8_t code : {12, 6}) {
        // A record of 23 bytes. The time is one day plus 10 units, so day + 1000; the code decides
        // the passing bits and the timeline, 24 and 0x0101 for 12, 6 and 0x0401 for 6.
        layoutB.U32(1).U32(86400).U8(0).U8(3).U32(77).U32(10).U16(1).U16(2).U8(code);
    }
    Bytes layout35;
    layout35.U32(0x03000000);
    // Times of passings that are no flags are cut to 100 microseconds, so 1000050 becomes 1000000;
    // the offset is not carried over.
    Record35(layout35, 0, 1000050, 500, 0);
    Record35(layout35, 0, 2000070, 500, 6);
    // With its offset the flag is at 2000490, 10 microseconds before the passing at 2000000 + 500.
    // It moves to 1 ms before that passing, 1999500, and is stored without the offset as 1999000.
    Record35(layout35, CBasePassing::kKindFlag, 2000500 - 10 - 500, 500, 16);
    // 20 microseconds before the same passing is no case for the move, so 1999980 stays. It also
    // shows that the times of flags are not cut.
    Record35(layout35, CBasePassing::kKindFlag, 2000500 - 20 - 500, 500, 16);
    // Unset and extreme times: none of them takes part in the fixes, and none wraps.
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    // Brings signed values into the unsigned writer; the conversion keeps the bit pattern, so
    // negative times and offsets arrive unchanged.
    const auto u = [](int64_t v) { return static_cast<uint64_t>(v); };
    const uint8_t flag = CBasePassing::kKindFlag;
    Bytes extreme;
    extreme.U32(0x03000000);
    Record35(extreme, 0, u(kMax), 0, 0);                              // unset: kept, not cut
    Record35(extreme, flag, u(kMax - 5), 500, 16);                    // no previous time
    // Ends in 775757 and is cut to 775700. Adding the offset 1000 would pass the largest value,
    // which ends in 775807.
    Record35(extreme, 0, u(kMax - 50), 1000, 0);                      // cut; its sum with the offset is out of range
    Record35(extreme, flag, 999490, 500, 16);                         // 10 us before a previous time out of range
    Record35(extreme, 0, 1000050, 0, 0);                              // the previous time 1000000
    Record35(extreme, flag, u(kMin + 1), u(-10), 16);                 // its sum is out of range
    Record35(extreme, flag, 999990, u(kMin), 16);                     // an unset offset
    // The sum is 1000010. Moving it to 1001000 would add 990 to a clock time only 500 below the
    // maximum, so the flag stays where it is.
    Record35(extreme, flag, u(kMax - 500), u(-(kMax - 1000510)), 0);  // 10 us after, but 1 ms after is out of range
    Record35(extreme, 0, u(kMin), 0, 0);                              // unset too
    Record35(extreme, flag, 0, 0, 16);                                // after an unset time: left
    Bytes layout47;
    // The record has 47 bytes after the version. Of its three 64-bit values only 1000 is found
    // again, as the rtc time; 12345 must not turn up as the offset.
    layout47.U32(0x03000002).U32(0).U8(0).U32(1).U32(2).U32(3).U64(1000).U64(0).U64(12345).U16(1).U16(2).U8(0).U8(0);
    Bytes layout59;
    // This layout has a timeline of its own, 0x0A01, which is kept instead of the 0x0101 given to
    // older records. The offset of -3600 seconds becomes -3600000000 microseconds.
    layout59.U32(0x04000000)
        .U32(0)
        .U8(0)
        .U32(1)
        .U32(2)
        .U32(0x0A01)
        .U32(3)
        .U64(1000)
        .U64(900)
        .U64(100)
        .U32(static_cast<uint32_t>(-3600))
        .U32(44)
        .U16(1)
        .U16(2)
        .U8(0)
        .U8(0);
    // clang-format off
    const SCase cases[] = {
        {"25 bytes without a version, from offset 0", "Passings.dat", noVersion.Get(),
         {{0x10 | 0x0C, 9, 0, 3 * day + 3600000, 0}, {0x10, 16, 0, 3 * day + 100, 0}}, "0.0.5"},
        {"layout B: codes 12 and 6", "Passings.dat", layoutB.Get(),
         {{0, 24, 0x0101, day + 1000, 0}, {0, 6, 0x0401, day + 1000, 0}}, "2.0.0"},
        {"35 bytes: times cut, a flag 10 us before moves to 1 ms before, one 20 us before stays", "Passings.data",
         layout35.Get(),
         {{0, 0, 0x0101, 1000000, 0}, {0, 6, 0x0401, 2000000, 0},
          {0x10, 16, 0x0101, 2000500 - 1000 - 500, 0}, {0x10, 16, 0x0101, 2000500 - 20 - 500, 0}}, "3.0.0"},
        {"35 bytes with unset and extreme times", "Passings.data", extreme.Get(),
         {{0, 0, 0x0101, kMax, 0}, {0x10, 16, 0x0101, kMax - 5, 0}, {0, 0, 0x0101, 9223372036854775700, 0},
          {0x10, 16, 0x0101, 999490, 0}, {0, 0, 0x0101, 1000000, 0}, {0x10, 16, 0x0101, kMin + 1, 0},
          {0x10, 16, 0x0101, 999990, 0}, {0x10, 0, 0x0101, kMax - 500, 0}, {0, 0, 0x0101, kMin, 0},
          {0x10, 16, 0x0101, 0, 0}}, "3.0.0"},
        {"47 bytes without a utc time keep their utc offset 0", "Passings.data", layout47.Get(),
         {{0, 0, 0x0101, 1000, 0}}, "3.0.2"},
        {"59 bytes: the utc offset in seconds", "Passings.data", layout59.Get(),
         {{0, 0, 0x0A01, 1000, -3600000000}}, "4.0.0"},
        {"an empty file of 4.0.0", "Passings.data", Bytes().U32(0x04000000).Get(), {}, "4.0.0"},
        {"a file made at this start", "Passings.data", "", {}, "4.0.0"},
        {"a current file under the older name", "Passings.dat", Bytes().U32(0x04020002).Get(), {}, "4.2.2"},
    };
    // clang-format on
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dm.Data() + "Passings.data");
        std::filesystem::remove(dm.Data() + "Passings.dat");
        // When the older name is used, a file under the current name is there too. The conversion
        // must replace it and not read it.
        if (std::string(c.file) == "Passings.dat")
            WriteWholeFile(dm.Data() + "Passings.data", "left over from before");
        // The case without bytes writes no file at all, so the start makes one itself and still
        // logs a conversion from 4.0.0.
        if (!c.bytes.empty())
            WriteWholeFile(dm.Data() + c.file, c.bytes);
        dm.Restart();
        // The log line names Passings.dat even when the bytes came from Passings.data, and exactly
        // one line is expected for each start.
        EXPECT_EQ(dm.Logged("passingsconvert"),
                  std::vector<std::string>{std::string("Passings.dat file converted from version: ") + c.version});
        dm.Subscribe(kConsole);
        EXPECT_FALSE(std::filesystem::exists(dm.Data() + "Passings.dat"));
        // Passings.new must not remain once the conversion is done, and neither must the file
        // under the older name.
        EXPECT_FALSE(std::filesystem::exists(dm.Data() + "Passings.new"));
        EXPECT_EQ(std::filesystem::file_size(File()), 4 + 60 * c.want.size());
        ASSERT_EQ(dm.manager->GetPassingCount(), c.want.size());
        // A file without passings is not asked for a range; its length of 4 bytes has already
        // shown that it is empty.
        const std::vector<CBasePassing> got = c.want.empty() ? std::vector<CBasePassing>{} : Range(0, 0xFFFFFFFF);
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            // All five fields are widened to 64 bits so that one comparison covers them and prints
            // them together.
            const std::vector<int64_t> have = {got[i].m_bits, got[i].m_passingBits, got[i].m_timelineId,
                                               got[i].m_rtcTime, got[i].m_utcOffsetTime};
            EXPECT_EQ(have, c.want[i]) << "passing " << i;
            EXPECT_EQ(got[i].m_id, i);
        }
    }
    // A current file is not converted again.
    dm.Restart();
    // The last case has left a file of the current version under the current name, so this start
    // finds nothing to convert.
    EXPECT_EQ(dm.Logged("passingsconvert"), std::vector<std::string>{});
}

TEST(DMPassingTest, TheRecordHoldsSixtyBytesAndTheKindsOfTransponders)
{
    CDMPassing passing(7);
    passing.m_transponder = (3u << 29) | 99u;
    // Negative and a whole number of seconds. The record keeps the offset in seconds, so a
    // fraction would not come back equal.
    passing.m_utcOffsetTime = -7200000000;
    passing.m_driver = 2;
    CTTBuffer record(64);
    passing.WriteRecord(record);
    EXPECT_EQ(record.GetLength(), CDMPassing::GetRecordSize());
    // The position is at the end after writing and has to go back before the same buffer is read.
    record.SetPosition(0);
    CDMPassing read;
    read.ReadRecord(record);
    EXPECT_EQ(read.m_id, 7u);
    EXPECT_EQ(read.m_utcOffsetTime, -7200000000);
    EXPECT_EQ(read.m_driver, 2);
    // The kind is the top three bits less one: 1 gives 0 and 7 gives 6. With none of them set, as
    // in 1234, it is 255. The value with all bits set is checked apart and gives itself, not 6.
    struct SCase {
        uint32_t transponder;
        uint32_t kind;
    };
    for (const SCase c :
         {SCase{0xFFFFFFFF, 0xFFFFFFFF}, SCase{1234, 255}, SCase{(1u << 29) | 5u, 0}, SCase{(7u << 29) | 5u, 6}}) {
        passing.m_transponder = c.transponder;
        EXPECT_EQ(passing.GetTransponderKind(), c.kind) << c.transponder;
    }
    // Flag 4 gives 8, flag 8 adds 16 and flag 0x10 adds 32, so 4 with 0x10 makes 40. The passing
    // bits 3 and 1 both give 1, and flag 2 adds 0x40 to it.
    struct SBits {
        uint32_t flags;
        uint8_t passingBits;
        uint32_t want;
    };
    for (const SBits c :
         {SBits{0, 3, 1}, SBits{4, 0, 8}, SBits{4 | 8, 0, 24}, SBits{4 | 0x10, 0, 40}, SBits{2, 1, 0x41}}) {
        // Must be set before the call, which takes it into the result. One object serves all
        // cases, so the call must also replace the old value: 40 after 24 no longer holds the 16.
        passing.m_passingBits = c.passingBits;
        passing.SetCalculatedBits(c.flags);
        EXPECT_EQ(passing.m_calculatedBits, c.want) << c.flags;
    }
}

}  // namespace
}  // namespace ravelo::test
