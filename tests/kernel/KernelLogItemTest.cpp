// The log file line of an item: its fields, texts that would break the line,
// lines too long for the buffer, and reading lines back.

#include <gtest/gtest.h>

#include <string>

#include "framework/kernel/KernelLogItem.h"
#include "tests/kernel/LogTestSupport.h"

namespace ravelo::test {
namespace {

CKernelLogItem Item(int32_t state, const std::string& label, const std::string& message, uint8_t priority,
                    uint16_t module, uint32_t user)
{
    // Each field gets a value of its own, so a swapped or dropped field shows in the formatted
    // line. Only the kind, the two texts and the numbers vary between tests; the time is
    // 14:03:27.123 on the test day.
    CKernelLogItem item;
    item.SetTimeOfDay(kTestMidnight + TimeOfDay(14, 3, 27, 123));
    item.SetHostName("timing-pc");
    item.SetUserName("operator");
    item.SetKernelState(state);
    item.SetLabel(label);
    item.SetMessage(message);
    item.SetPriority(priority);
    item.SetModuleId(module);
    item.SetUserField(user);
    return item;
}

std::string Line(const CKernelLogItem& item, int size = 1024)
{
    // Filled with '#' so that bytes FormatLine did not write can be told from text. The returned
    // std::string is made before buffer goes away, so callers hold no pointer into it.
    std::string buffer(static_cast<size_t>(size), '#');
    return item.FormatLine(buffer.data(), size);
}

struct LineCase {
    // Becomes the last part of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char* name;
    int32_t state;
    uint8_t priority;
    // Written in decimal, while the user field is written in upper-case hex without a prefix: 0x38
    // appears as 56, but 0x1F4 as 1F4.
    uint16_t module;
    uint32_t user;
    const char* expected;
};

class KernelLogLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(KernelLogLineTest, FieldsAreTabSeparatedAndEndWithCrLf)
{
    const LineCase& c = GetParam();
    EXPECT_EQ(Line(Item(c.state, "modulestart", "Module started", c.priority, c.module, c.user)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, KernelLogLineTest,
    ::testing::Values(
        LineCase{"Console", 3, 100, 0x38, 0x1F4,
                 "14:03:27.123\ttiming-pc\tConsole\toperator\tmodulestart\tModule started\t100\t56\t1F4\r\n"},
        LineCase{"ServerKeepsItsTrailingBlank", 0, 10, 4, 0,
                 "14:03:27.123\ttiming-pc\tServer \toperator\tmodulestart\tModule started\t10\t4\t0\r\n"},
        LineCase{"SecondServerLeavesTheKindEmpty", 1, 255, 65535, 0xFFFFFFFFu,
                 "14:03:27.123\ttiming-pc\t\toperator\tmodulestart\tModule started\t255\t65535\tFFFFFFFF\r\n"},
        LineCase{"EmptyItemState", -1, 200, 0, 0xABCDEF,
                 "14:03:27.123\ttiming-pc\t\toperator\tmodulestart\tModule started\t200\t0\tABCDEF\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KernelLogItemTest, ControlCharactersInTextsCannotBreakTheLine)
{
    CKernelLogItem item = Item(3, "bad\tlabel", "first\r\nsecond\tthird\nfourth\r", 100, 1, 0);
    item.SetHostName("host\n");
    item.SetUserName("us\ter");
    const std::string line = Line(item);
    // One blank stands for one control character: "\r\n" gives two blanks and the closing "\r"
    // one. The tabs left are the eight separators.
    EXPECT_EQ(line, "14:03:27.123\thost \tConsole\tus er\tbad label\tfirst  second third fourth \t100\t1\t0\r\n");
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    EXPECT_EQ(SplitTabs(line).size(), 9u);
}

TEST(KernelLogItemTest, ALongMessageIsShortenedAndTheLineStaysWhole)
{
    // Three-byte characters, so that a blind cut would split one.
    std::string message;
    // 6000 bytes of message, far more than the 1024-byte buffer can take.
    for (int i = 0; i < 2000; ++i)
        message += "\xE2\x82\xAC";
    const std::string line = Line(Item(0, "longtext", message, 50, 0x208, 0x1F4));
    // One byte of the 1024 belongs to the terminator.
    EXPECT_LE(line.size(), 1023u);
    // Everything but the message takes 62 bytes here, CRLF included. That leaves 961 bytes, so 320
    // whole characters (960 bytes) fit and the line is 1022 bytes long.
    EXPECT_GE(line.size(), 1018u);  // the room is used, not thrown away
    // Stops here on a shorter line, because size() - 2 would wrap around and substr would throw.
    ASSERT_GE(line.size(), 2u);
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    const auto fields = SplitTabs(line);
    ASSERT_EQ(fields.size(), 9u);
    // A length divisible by three together with the prefix check below shows that the cut fell
    // between two characters.
    EXPECT_EQ(fields[5].size() % 3, 0u);
    EXPECT_EQ(message.compare(0, fields[5].size(), fields[5]), 0);
    // The fields behind the message must survive the shortening; 0x208 is 520 in decimal.
    EXPECT_EQ(fields[6], "50");
    EXPECT_EQ(fields[7], "520");
    EXPECT_EQ(fields[8], "1F4");
}

TEST(KernelLogItemTest, ASmallBufferIsNeverOverrun)
{
    const CKernelLogItem item = Item(3, "modulestart", std::string(500, 'x'), 100, 1, 0);
    // Without its message this line is 62 bytes long. At 40 even the other fields do not fit, and
    // at 64 there is room for a single 'x'.
    for (int size : {1, 2, 3, 16, 40, 64}) {
        // The eight extra bytes are a guard zone that FormatLine is not told about; they must
        // still be '#' afterwards.
        std::string buffer(static_cast<size_t>(size) + 8, '#');
        item.FormatLine(buffer.data(), size);
        // Reads up to the first terminator. If FormatLine wrote none, the '#' bytes would count as
        // text and the length check would fail.
        const std::string line = buffer.c_str();
        EXPECT_LE(line.size(), static_cast<size_t>(size - 1)) << size;
        EXPECT_EQ(buffer.substr(static_cast<size_t>(size)), std::string(8, '#')) << size;
        // Three bytes is the smallest buffer that holds CRLF and the terminator.
        if (size >= 3) {
            EXPECT_EQ(line.substr(line.size() - 2), "\r\n") << size;
        }
    }
}

TEST(KernelLogItemTest, ALineReadsBackAsTheItemOfThatDay)
{
    const CKernelLogItem written = Item(3, "connectionopened", "Connected to 127.0.0.1", 100, 0x38, 0x1F4);
    CKernelLogItem read;
    // The line carries only the time of day, so the caller supplies the midnight of its day.
    ASSERT_TRUE(read.ParseLine(Line(written), kTestMidnight));
    EXPECT_EQ(read.GetTimeOfDay(), written.GetTimeOfDay());
    EXPECT_EQ(read.GetHostName(), "timing-pc");
    EXPECT_EQ(read.GetKernelState(), 3);
    EXPECT_EQ(read.GetUserName(), "operator");
    EXPECT_EQ(read.GetLabel(), "connectionopened");
    EXPECT_EQ(read.GetMessage(), "Connected to 127.0.0.1");
    EXPECT_EQ(read.GetPriority(), 100);
    EXPECT_EQ(read.GetModuleId(), 0x38);
    EXPECT_EQ(read.GetUserField(), 0x1F4u);

    CKernelLogItem server;
    // Kind "Server " is read with its trailing blank. States 1 and -1 both write an empty kind, so
    // the text could not tell them apart.
    ASSERT_TRUE(server.ParseLine(Line(Item(0, "a", "b", 1, 2, 3)), kTestMidnight));
    EXPECT_EQ(server.GetKernelState(), 0);
}

TEST(KernelLogItemTest, LinesThatAreNoItemsAreRefused)
{
    // clang-format off
    const char* const lines[] = {
        "",
        "just some text\r\n",
        "14:03:27.123\thost\tConsole\tuser\tlabel\tmessage\t100\t56\r\n",           // 8 fields
        "14:03:27.123\thost\tConsole\tuser\tlabel\tmessage\t100\t56\t1F4\tx\r\n",  // 10 fields
        "14:03:27.123\thost\tConsole\tuser\tlabel\tmessage\tabc\t56\t1F4\r\n",
        "14:03:27.123\thost\tConsole\tuser\tlabel\tmessage\t300\t56\t1F4\r\n",
        "14:03:27.123\thost\tConsole\tuser\tlabel\tmessage\t100\t70000\t1F4\r\n",
        "14:03:27.123\thost\tConsole\tuser\tlabel\tmessage\t100\t56\tXYZ\r\n",
        "noon\thost\tConsole\tuser\tlabel\tmessage\t100\t56\t1F4\r\n",
    };
    // clang-format on
    for (const char* line : lines) {
        CKernelLogItem item;
        // Set beforehand to show that a refused line changes nothing. The line ending in XYZ is
        // bad only in its last field, so a parser that stored fields as it went would already have
        // replaced the label.
        item.SetLabel("untouched");
        // Besides the wrong field counts, each line has one bad field: abc is no number, 300
        // exceeds the 8-bit priority, 70000 the 16-bit module id, XYZ is not hex and noon is no
        // time.
        EXPECT_FALSE(item.ParseLine(line, kTestMidnight)) << line;
        EXPECT_EQ(item.GetLabel(), "untouched");
    }
}

}  // namespace
}  // namespace ravelo::test
