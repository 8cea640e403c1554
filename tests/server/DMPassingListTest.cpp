// The passing file of a data manager on a temporary folder: its creation, ids as record indexes,
// the range answers of message 112, changes by message 114, and files this build leaves alone.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DataManagerFixture.h"
#include "framework/data/BasePassing.h"
#include "framework/kernel/TTBuffer.h"
#include "server/DMPassing.h"
#include "server/DMPassingList.h"
#include "tests/support/Files.h"

namespace ravelo::test {
namespace {

constexpr uint16_t kConsole = 0x38;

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
    for (uint32_t i = 0; i < count && !message.IsReadFailed(); ++i) {
        CBasePassing passing;
        message.Read(passing.m_id);
        passing.Serialize(message, true);
        found.push_back(passing);
    }
    return found;
}

class DMPassingListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dm.Start();
        dm.Subscribe(kConsole);
        dm.sent.Clear();
    }
    std::string File() const { return dm.Data() + "Passings.data"; }
    std::unique_ptr<CMessage> Send(uint16_t type, const std::string& payload)
    {
        auto request = DataManagerHarness::Request(type, kConsole, payload);
        return dm.Handle(*request);
    }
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
    EXPECT_EQ(std::filesystem::file_size(File()), 4u + 2 * 60);
    EXPECT_TRUE(dm.sent.Messages().empty()) << "no run takes them: no 113 goes out";

    // A flag passing keeps the low byte of its calculated bits.
    CBasePassing flag = Passing(0, CBasePassing::kKindFlag);
    flag.m_calculatedBits = 0x0120;
    Send(PASSINGS_ADDED, AddPassings({flag}));
    EXPECT_EQ(Range(2, 2).at(0).m_passingBits, 0x20);

    dm.Restart();
    EXPECT_EQ(dm.manager->GetPassingCount(), 3u) << "new ids go on from the count";
}

TEST_F(DMPassingListTest, RangesAreCutToTheFileAndToTenThousand)
{
    std::vector<CBasePassing> many;
    for (uint32_t i = 0; i < 25000; ++i)
        many.push_back(Passing(100000 + i));
    Send(PASSINGS_ADDED, AddPassings(many));
    ASSERT_EQ(dm.manager->GetPassingCount(), 25000u);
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
        ASSERT_EQ(got.size(), c.wantCount) << c.first << ".." << c.last;
        EXPECT_EQ(got.front().m_id, c.wantFirst);
        EXPECT_EQ(got.back().m_id, c.wantFirst + c.wantCount - 1);
        EXPECT_EQ(got.back().m_transponder, 100000 + got.back().m_id);
    }
}

TEST_F(DMPassingListTest, AStrayPartialRecordIsWrittenOver)
{
    Send(PASSINGS_ADDED, AddPassings({Passing(1), Passing(2)}));
    std::string bytes = ReadWholeFile(File());
    bytes += std::string(7, '\x55');
    WriteWholeFile(File(), bytes);
    dm.Restart();
    EXPECT_EQ(dm.manager->GetPassingCount(), 2u);
    dm.Subscribe(kConsole);
    Send(PASSINGS_ADDED, AddPassings({Passing(3)}));
    EXPECT_EQ(std::filesystem::file_size(File()), 4u + 3 * 60);
    EXPECT_EQ(Range(2, 2).at(0).m_transponder, 3u);
}

TEST_F(DMPassingListTest, ChangesKeepADecoderPassingsTransponderAndSkipUnknownIds)
{
    Send(PASSINGS_ADDED, AddPassings({Passing(1234), Passing(77, CBasePassing::kKindPhotocell1)}));
    CTTBuffer change(64);
    change.Write(static_cast<uint32_t>(0x40000001)).Write(static_cast<int32_t>(3));
    for (uint32_t id : {0u, 9u, 1u}) {
        CBasePassing passing = Passing(5555, id == 1 ? CBasePassing::kKindPhotocell1 : 0, 2000000);
        passing.m_id = id;
        passing.Serialize(change, false);
    }
    dm.sent.Clear();
    EXPECT_EQ(Send(PASSINGS_CHANGED, BytesOf(change)), nullptr);
    const std::vector<CMessage*> sent = dm.sent.Messages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->GetType(), PASSINGS_CHANGED);
    const std::vector<CBasePassing> told = PassingsIn(*sent[0]);
    ASSERT_EQ(told.size(), 2u) << "id 9 lies beyond the file";
    EXPECT_EQ(told[0].m_transponder, 1234u) << "a decoder passing keeps its transponder";
    EXPECT_EQ(told[1].m_transponder, 5555u) << "a photocell passing takes the client's";
    EXPECT_EQ(Range(0, 0).at(0).m_rtcTime, 2000000);
    EXPECT_TRUE(dm.sent.HasLog("passingmodify"));
    EXPECT_EQ(dm.manager->GetPassingCount(), 2u);
}

TEST_F(DMPassingListTest, FilesThisBuildCannotUseAreLeftAsTheyAre)
{
    struct SCase {
        const char* name;
        std::string bytes;
    };
    const SCase cases[] = {
        {"Passings.data", Bytes().U32(0x04020003).Get() + std::string(60, 'n')},
        {"Passings.data", Bytes().U32(0x04000000).Get() + std::string(59, 'o')},
        {"Passings.dat", Bytes().U32(0x03000000).Get() + std::string(35, 'd')},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dm.Data() + "Passings.data");
        std::filesystem::remove(dm.Data() + "Passings.dat");
        WriteWholeFile(dm.Data() + c.name, c.bytes);
        dm.Restart();
        EXPECT_FALSE(dm.manager->GetPassings().IsOpen());
        bool reported = false;
        for (const CLogItem& item : dm.sent.LogItems())
            reported = reported || (item.GetPriority() == 10 && item.GetMessage().find("Passing file") == 0);
        EXPECT_TRUE(reported);
        dm.Subscribe(kConsole);
        Send(PASSINGS_ADDED, AddPassings({Passing(1)}));
        EXPECT_EQ(ReadWholeFile(dm.Data() + c.name), c.bytes) << "not one byte changed";
        EXPECT_TRUE(Range(0, 0xFFFFFFFF).empty());
    }
}

TEST(DMPassingTest, TheRecordHoldsSixtyBytesAndTheKindsOfTransponders)
{
    CDMPassing passing(7);
    passing.m_transponder = (3u << 29) | 99u;
    passing.m_utcOffsetTime = -7200000000;
    passing.m_driver = 2;
    CTTBuffer record(64);
    passing.WriteRecord(record);
    EXPECT_EQ(record.GetLength(), CDMPassing::GetRecordSize());
    record.SetPosition(0);
    CDMPassing read;
    read.ReadRecord(record);
    EXPECT_EQ(read.m_id, 7u);
    EXPECT_EQ(read.m_utcOffsetTime, -7200000000);
    EXPECT_EQ(read.m_driver, 2);
    struct SCase {
        uint32_t transponder;
        uint32_t kind;
    };
    for (const SCase c :
         {SCase{0xFFFFFFFF, 0xFFFFFFFF}, SCase{1234, 255}, SCase{(1u << 29) | 5u, 0}, SCase{(7u << 29) | 5u, 6}}) {
        passing.m_transponder = c.transponder;
        EXPECT_EQ(passing.GetTransponderKind(), c.kind) << c.transponder;
    }
    struct SBits {
        uint32_t flags;
        uint8_t passingBits;
        uint32_t want;
    };
    for (const SBits c :
         {SBits{0, 3, 1}, SBits{4, 0, 8}, SBits{4 | 8, 0, 24}, SBits{4 | 0x10, 0, 40}, SBits{2, 1, 0x41}}) {
        passing.m_passingBits = c.passingBits;
        passing.SetCalculatedBits(c.flags);
        EXPECT_EQ(passing.m_calculatedBits, c.want) << c.flags;
    }
}

}  // namespace
}  // namespace ravelo::test
