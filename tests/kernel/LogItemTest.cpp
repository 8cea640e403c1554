#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/kernel/LogItem.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTBuffer.h"
#include "tests/kernel/PackageTestEnvironment.h"

namespace ravelo::test {
namespace {

CLogItem Filled()
{
    CLogItem item("modulestart", "The 'Alpha' module [10] is started", 100, 10);
    item.SetModuleId(0x0102);
    item.SetTimeOfDay(0x1122334455667788);
    item.SetKernelState(3);
    item.SetHostName("timing-pc");
    item.SetUserName("ops");
    return item;
}

void ExpectEqual(const CLogItem& a, const CLogItem& b)
{
    EXPECT_EQ(a.GetModuleId(), b.GetModuleId());
    EXPECT_EQ(a.GetTimeOfDay(), b.GetTimeOfDay());
    EXPECT_EQ(a.GetKernelState(), b.GetKernelState());
    EXPECT_EQ(a.GetHostName(), b.GetHostName());
    EXPECT_EQ(a.GetUserName(), b.GetUserName());
    EXPECT_EQ(a.GetLabel(), b.GetLabel());
    EXPECT_EQ(a.GetMessage(), b.GetMessage());
    EXPECT_EQ(a.GetPriority(), b.GetPriority());
    EXPECT_EQ(a.GetUserField(), b.GetUserField());
}

TEST(LogItem, BufferFormStartsWithFourZeroBytesAndReadsBackAfterThem)
{
    CLogItem item = Filled();
    CTTBuffer buffer(1024);
    buffer << item;

    const std::vector<uint8_t> expectedStart = {0,    0,    0,    0,    0x02, 0x01, 0x88, 0x77, 0x66, 0x55,
                                                0x44, 0x33, 0x22, 0x11, 11,   0,    0,    0,    'm',  'o',
                                                'd',  'u',  'l',  'e',  's',  't',  'a',  'r',  't'};
    ASSERT_GE(buffer.GetLength(), expectedStart.size());
    EXPECT_EQ(std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + expectedStart.size()), expectedStart);
    // The fixed fields after the two texts: u8 priority, u32 user field, i32 kernel state.
    const size_t afterTexts = 4 + 2 + 8 + (4 + 11) + (4 + 34);
    const std::vector<uint8_t> fixed = {100, 10, 0, 0, 0, 3, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(buffer.GetData() + afterTexts, buffer.GetData() + afterTexts + fixed.size()), fixed);
    EXPECT_EQ(buffer.GetLength(), afterTexts + fixed.size() + (4 + 9) + (4 + 3));

    buffer.Rewind();
    uint32_t lead = 7;
    buffer.Read(lead);
    EXPECT_EQ(lead, 0u);
    CLogItem copy;
    buffer >> copy;
    EXPECT_FALSE(buffer.IsReadFailed());
    EXPECT_EQ(buffer.GetRemaining(), 0u);
    ExpectEqual(copy, item);
}

TEST(LogItem, RowFormWritesTheModuleIdOnlyWithFlagBit0)
{
    CLogItem item = Filled();
    const std::vector<std::string> keys = {"hostname", "kernelstate", "label",     "message",
                                           "priority", "timeofday",   "userfield", "username"};
    for (uint32_t flags : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(flags);
        CParameters row;
        item.SerializeRow(row, false, flags);
        std::vector<std::string> written;
        for (const auto& [key, value] : row.GetTexts())
            written.push_back(key);
        std::vector<std::string> expected = keys;
        if ((flags & 1) != 0)
            expected.insert(expected.begin() + 4, "moduleid");
        EXPECT_EQ(written, expected);
    }

    CParameters row;
    item.SerializeRow(row, false, 1);
    EXPECT_EQ(row.GetValue("moduleid"), "258");
    EXPECT_EQ(row.GetValue("timeofday"), "1234605616436508552");
    EXPECT_EQ(row.GetValue("priority"), "100");
    CLogItem copy;
    copy.SerializeRow(row, true, 0);
    ExpectEqual(copy, item);

    // Keys that are missing leave the fields as they were.
    CParameters partial;
    partial.SetString("label", "other");
    CLogItem kept = Filled();
    kept.SerializeRow(partial, true, 0);
    EXPECT_EQ(kept.GetLabel(), "other");
    EXPECT_EQ(kept.GetMessage(), item.GetMessage());
    EXPECT_EQ(kept.GetModuleId(), item.GetModuleId());
}

class LogItemPackageTest : public PackageEnvironment {};

TEST_F(LogItemPackageTest, NewItemsTakeTimeProgramTypeAndUserFromThePackage)
{
    CPackage package;
    package.SetProgramType(CPackage::kProgramServer);
    g_pPackage = &package;

    const int64_t before = package.GetCurrentTime();
    CLogItem item("label", "text", 50, 9);
    CLogItem empty;
    const int64_t after = package.GetCurrentTime();
    g_pPackage = nullptr;

    EXPECT_GE(item.GetTimeOfDay(), before);
    EXPECT_LE(item.GetTimeOfDay(), after);
    EXPECT_EQ(item.GetKernelState(), 0);
    EXPECT_EQ(item.GetUserName(), package.GetUserName());
    EXPECT_EQ(item.GetHostName(), package.GetHostName());
    EXPECT_EQ(item.GetModuleId(), 0);
    EXPECT_EQ(item.GetPriority(), 50);
    EXPECT_EQ(item.GetUserField(), 9u);

    EXPECT_GE(empty.GetTimeOfDay(), before);
    EXPECT_LE(empty.GetTimeOfDay(), after);
    EXPECT_EQ(empty.GetKernelState(), -1);
    EXPECT_EQ(empty.GetPriority(), 255);
    EXPECT_EQ(empty.GetUserField(), 0u);
    EXPECT_EQ(empty.GetModuleId(), 0);
    EXPECT_TRUE(empty.GetLabel().empty());
    EXPECT_TRUE(empty.GetMessage().empty());
    EXPECT_TRUE(empty.GetHostName().empty());
    EXPECT_TRUE(empty.GetUserName().empty());
}

}  // namespace
}  // namespace ravelo::test
