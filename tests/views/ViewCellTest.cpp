// Cells and rows against the forms make_golden_views.py writes, their blanks
// and getters, and the running-time cell against the package clock.

#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/kernel/Package.h"
#include "framework/kernel/ProductPackage.h"
#include "framework/kernel/TimeTexts.h"
#include "tests/kernel/PackageTestEnvironment.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {
namespace {

constexpr int64_t kNoTime = CTTViewCell::kNoTime;
// Cell times count microseconds, so 600 * kSecond is the 600000000 that the table below expects
// for the text 10:00.000.
constexpr int64_t kSecond = 1000000;

// One golden file with the answer expected from each getter once the cell has read it. Getters a
// kind does not serve are listed with 0, so a cell that starts answering for a foreign type fails
// here too.
struct SGoldenCell {
    const char* file;
    uint8_t type;
    // The 32-bit kinds share their bits between GetDWord and GetInt. 4000000000 comes back from
    // GetInt as 4000000000 - 4294967296 = -294967296, and -17 comes back from GetDWord as
    // 0xFFFFFFEF. The date and transponder kinds answer GetInt with 0 instead.
    uint32_t dword;
    int32_t integer;
    int64_t int64;
    double real;
    uint8_t attribute;
    const char* text;
};

// Every getter, for every kind: only the kinds named in the cell table answer
// with their value.
// clang-format off
const SGoldenCell kGoldenCells[] = {
    {"view_cell_dword.bin", kCellDWord, 4000000000u, -294967296, 0, 0.0, 3, "4000000000"},
    {"view_cell_integer.bin", kCellInteger, 0xFFFFFFEFu, -17, 0, 0.0, 11, "-17"},
    {"view_cell_mdouble.bin", kCellMDouble, 0, 0, 0, 123.456, 4, "123.456"},
    {"view_cell_string.bin", kCellString, 0, 0, 0, 0.0, 14, "M\xC3\xBCller"},
    {"view_cell_ztltime.bin", kCellZTLTime, 0, 0, 83456000, 0.0, 16, "1:23.456"},
    {"view_cell_runningtime.bin", kCellRunningTime, 0, 0, 600000000, 0.0, 18, "10:00.000"},
    {"view_cell_ztldiff.bin", kCellZTLDiff, 0, 0, int64_t{2} << 48, 0.0, 20, "2 Laps"},
    {"view_cell_date.bin", kCellDate, 1719835200u, 0, 0, 0.0, 0, "2024-07-01"},
    {"view_cell_datetime.bin", kCellDateTime, 1719835200u, 0, 0, 0.0, 1, "01.07.2024 12:00"},
    {"view_cell_transponder.bin", kCellTransponder, 0x20001234u, 0, 0, 0.0, 5, "4660, 1234567, -"},
};
// clang-format on

TEST(ViewCellTest, EveryKindReadsItsFormAndWritesItBackUnchanged)
{
    // Each round reads the file into a fresh cell, asks all getters, then writes the cell and
    // compares the bytes. Reading and writing are both held to the golden file, so an error made
    // alike in both directions still shows.
    for (const SGoldenCell& c : kGoldenCells) {
        SCOPED_TRACE(c.file);
        const auto bytes = ReadViewGolden(c.file);
        ASSERT_FALSE(bytes.empty());
        auto cell = CreateViewCell(c.type);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->GetType(), c.type);
        SBytes message(bytes);
        cell->Serialize(message.buffer, true);
        // The two checks belong together: a failed read means the cell wanted more bytes than the
        // form has, and bytes left over mean it took too few. Either would shift whatever follows
        // the cell in a row.
        EXPECT_FALSE(message.buffer.IsReadFailed());
        EXPECT_EQ(message.buffer.GetRemaining(), 0u);
        EXPECT_EQ(cell->GetDWord(), c.dword);
        EXPECT_EQ(cell->GetInt(), c.integer);
        EXPECT_EQ(cell->GetInt64(), c.int64);
        // Compared exactly on purpose: the double is carried as it is, so 123.456 has to come back
        // as the same value and not just a near one.
        EXPECT_EQ(cell->GetDouble(), c.real);
        EXPECT_EQ(cell->GetAttribute(), c.attribute);
        EXPECT_STREQ(cell->GetText(), c.text);
        EXPECT_EQ(cell->GetTransponders() != nullptr, c.type == kCellTransponder);

        CTTBuffer written(64);
        cell->Serialize(written, false);
        EXPECT_EQ(WrittenBytes(written), bytes);
    }
}

TEST(ViewCellTest, RunningTimeAndTransponderFields)
{
    // The generic getters do not show these fields, so the concrete classes are used here. The
    // golden clock is stopped and has no reference time, which is why its value stays at ten
    // minutes and can be compared exactly.
    CTTRunningTimeCell clock;
    SBytes clockBytes(ReadViewGolden("view_cell_runningtime.bin"));
    clock.Serialize(clockBytes.buffer, true);
    EXPECT_EQ(clock.GetValue(), 600 * kSecond);
    EXPECT_EQ(clock.GetReference(), kNoTime);
    EXPECT_FALSE(clock.IsCountingUp());
    EXPECT_TRUE(clock.IsStopped());
    EXPECT_EQ(clock.GetDecimals(), 3);

    CTTTransponderCell transponders;
    SBytes three(ReadViewGolden("view_cell_transponder.bin"));
    transponders.Serialize(three.buffer, true);
    // The list keeps the numbers as received, 0xFFFFFFFF included, which the text shows as "-".
    // The extra parentheses are needed because the macro would otherwise split its arguments at
    // the commas inside the braces.
    EXPECT_EQ(*transponders.GetTransponders(), (std::vector<uint32_t>{0x20001234, 1234567, 0xFFFFFFFF}));
}

// Texts that do not fit their cell, and a list that shrinks.
TEST(ViewCellTest, ReceivedTextsAreCutGrownOrFollowTheCount)
{
    // Two cells read one after the other from the same buffer. The integer cell keeps just 11
    // characters of its text but has to consume the whole of it; if it stopped at the cut, the
    // next cell would take leftover text for its value and not read 77.
    CTTIntegerCell integer;
    CTTDWordCell next;
    SBytes cut(ReadViewGolden("view_cell_integer_long_text.bin"));
    integer.Serialize(cut.buffer, true);
    next.Serialize(cut.buffer, true);
    EXPECT_STREQ(integer.GetText(), "12345678901");
    EXPECT_EQ(integer.GetInt(), 5);
    EXPECT_EQ(next.GetDWord(), 77u);
    EXPECT_EQ(next.GetAttribute(), 2);
    EXPECT_STREQ(next.GetText(), "77");
    EXPECT_FALSE(cut.buffer.IsReadFailed());
    EXPECT_EQ(cut.buffer.GetRemaining(), 0u);

    // A string cell grows where the integer cell cuts: it starts with room for 16 characters, and
    // a text of 100 needs 101 with the terminating zero.
    CTTStringCell string;
    EXPECT_EQ(string.GetCapacity(), 16u);
    const auto longText = ReadViewGolden("view_cell_string_long_text.bin");
    SBytes grown(longText);
    string.Serialize(grown.buffer, true);
    std::string hundred;
    for (int i = 0; i < 10; ++i)
        hundred += "abcdefghij";
    EXPECT_EQ(string.GetText(), hundred);
    EXPECT_EQ(string.GetCapacity(), 101u);
    // The attribute follows the text in a string cell's form, so a right value here also shows
    // that the long text was read to its end.
    EXPECT_EQ(string.GetAttribute(), 9);
    // The 64 is a starting size and no limit: the form written here holds 100 characters of text
    // and has to come out whole.
    CTTBuffer written(64);
    string.Serialize(written, false);
    EXPECT_EQ(WrittenBytes(written), longText);

    // The same cell reads twice, first three values and then one. The second read has to replace
    // the list, or 1234567 and 0xFFFFFFFF would stay behind 4711.
    CTTTransponderCell transponders;
    SBytes three(ReadViewGolden("view_cell_transponder.bin"));
    transponders.Serialize(three.buffer, true);
    SBytes one(ReadViewGolden("view_cell_transponder_one_value.bin"));
    transponders.Serialize(one.buffer, true);
    EXPECT_EQ(*transponders.GetTransponders(), std::vector<uint32_t>{4711});
    EXPECT_EQ(transponders.GetDWord(), 4711u);
    // The expected text is built as 5 + 65 = 70 characters and cut to 63, which leaves "4711 " and
    // 58 times x. The check on the remaining bytes below shows that the part cut off was consumed
    // as well.
    EXPECT_EQ(std::string(transponders.GetText()), ("4711 " + std::string(65, 'x')).substr(0, 63));
    EXPECT_EQ(one.buffer.GetRemaining(), 0u);
}

TEST(ViewCellTest, StringCellWritesItsTextBeforeItsAttribute)
{
    CTTStringCell string;
    string.SetText("ab");
    string.SetAttribute(7);
    CTTBuffer stringForm(16);
    string.Serialize(stringForm, false);
    // Length 2 as four bytes with the low byte first, the two characters without a terminating
    // zero, then the attribute. The number cell below has its attribute between value and text, so
    // the two layouts cannot share one reading order.
    EXPECT_EQ(WrittenBytes(stringForm), (std::vector<uint8_t>{2, 0, 0, 0, 'a', 'b', 7}));

    CTTDWordCell dword;
    dword.SetText("ab");
    dword.SetAttribute(7);
    // The value is set after the text, and the text has to survive it: the form expected below
    // still ends in "ab" and not in "1".
    dword.SetValue(1);
    CTTBuffer dwordForm(16);
    dword.Serialize(dwordForm, false);
    EXPECT_EQ(WrittenBytes(dwordForm), (std::vector<uint8_t>{1, 0, 0, 0, 7, 2, 0, 0, 0, 'a', 'b'}));
}

TEST(ViewCellTest, CountsFromAMessageCutShortNeverSizeTheList)
{
    // A count of four billion values with two values behind it.
    CTTBuffer message(32);
    // The form is count, attribute, then the values. Sizing the list by this count would ask for
    // 4294967295 * 4 bytes, about 16 GiB. The cell has to take values as they arrive and stop at
    // the third, which is not there, keeping 10 and 20.
    message.Write(uint32_t{0xFFFFFFFF}).Write(uint8_t{1}).Write(uint32_t{10}).Write(uint32_t{20});
    // Writing leaves the position at the end, so the buffer is rewound before the cell reads from
    // it.
    message.Rewind();
    CTTTransponderCell transponders;
    transponders.Serialize(message, true);
    EXPECT_TRUE(message.IsReadFailed());
    EXPECT_EQ(*transponders.GetTransponders(), (std::vector<uint32_t>{10, 20}));
    EXPECT_STREQ(transponders.GetText(), "");
}

TEST(ViewCellTest, BlanksOfEveryKind)
{
    // The kinds are numbered from 0 to kCellTypeCount - 1 without gaps, so a newly added kind is
    // covered by this loop without a change. If it holds a time, it has to join the condition for
    // timed below.
    for (uint8_t type = 0; type < kCellTypeCount; ++type) {
        SCOPED_TRACE(static_cast<int>(type));
        auto cell = CreateViewCell(type);
        ASSERT_NE(cell, nullptr);
        auto blank = cell->CreateBlank();
        EXPECT_EQ(blank->GetType(), type);
        EXPECT_STREQ(blank->GetText(), "");
        EXPECT_EQ(blank->GetAttribute(), 0);
        EXPECT_EQ(blank->GetDWord(), 0u);
        EXPECT_EQ(blank->GetDouble(), 0.0);
        // The three time kinds go blank to kNoTime, which keeps an empty cell apart from a real
        // time of zero. The other kinds answer GetInt64 with 0.
        const bool timed = type == kCellZTLTime || type == kCellZTLDiff || type == kCellRunningTime;
        EXPECT_EQ(blank->GetInt64(), timed ? kNoTime : 0);
    }
    // The first number past the kinds and the largest a uint8_t can hold both give null, so a
    // caller with a type from a message has to check the result.
    EXPECT_EQ(CreateViewCell(kCellTypeCount), nullptr);
    EXPECT_EQ(CreateViewCell(255), nullptr);

    // A blank copies nothing of its cell.
    CTTStringCell string;
    // Forty characters push the cell past its first 16, so the capacity of 16 checked on the blank
    // shows that neither the text nor the grown storage was taken over.
    string.SetText(std::string(40, 'x'));
    string.SetAttribute(3);
    auto blank = string.CreateBlank();
    EXPECT_STREQ(blank->GetText(), "");
    EXPECT_EQ(blank->GetAttribute(), 0);
    EXPECT_EQ(static_cast<CTTStringCell&>(*blank).GetCapacity(), 16u);

    CTTRunningTimeCell clock;
    EXPECT_TRUE(clock.IsCountingUp());
    EXPECT_FALSE(clock.IsStopped());
    // Compared with the shared setting and not with a number, because a new clock takes its
    // decimals from there.
    EXPECT_EQ(clock.GetDecimals(), TimeDecimals[0].load());
    EXPECT_EQ(clock.GetReference(), kNoTime);
}

TEST(ViewCellTest, DateCellsAnswerGetIntWithZero)
{
    CTTDateCell date;
    // The value is below 2147483647 and would fit an int, so the zero from GetInt is the rule for
    // date cells and no overflow.
    date.SetValue(1719835200);
    CTTDateTimeCell dateTime;
    dateTime.SetValue(1719835200);
    EXPECT_EQ(date.GetInt(), 0);
    EXPECT_EQ(date.GetDWord(), 1719835200u);
    EXPECT_EQ(dateTime.GetInt(), 0);
    EXPECT_EQ(dateTime.GetDWord(), 1719835200u);
}

TEST(ViewRowTest, RowReadsItsCellsAndWritesItBackUnchanged)
{
    const auto bytes = ReadViewGolden("view_row.bin");
    SBytes message(bytes);
    uint32_t id = 0;
    // The id is read here, outside the row, because the caller needs it to make the row. Serialize
    // therefore reads from behind the id but writes the id too, which is why the bytes written
    // below equal the whole file.
    message.buffer.Read(id);
    CTTViewRow templateRow(CTTViewRow::kNoId, false);
    for (uint8_t type : {kCellInteger, kCellString, kCellZTLTime, kCellTransponder})
        templateRow.AddCell(CreateViewCell(type));
    CTTViewRow row(id, false);
    EXPECT_EQ(row.GetGroup(), 0u);
    EXPECT_EQ(row.GetFlags(), 0xFFFF);
    // The cells have to be in place before the row reads, since the form carries no cell types:
    // the kinds and their order come from the template alone.
    row.FillFromTemplate(templateRow);
    row.Serialize(message.buffer, true);
    EXPECT_FALSE(message.buffer.IsReadFailed());
    EXPECT_EQ(message.buffer.GetRemaining(), 0u);
    EXPECT_EQ(row.GetId(), 7u);
    EXPECT_EQ(row.GetGroup(), 2u);
    EXPECT_EQ(row.GetFlags(), 0x0105);
    // The 14 bytes in front of the cells are id 4, group 4, flags 2 and raw length 4.
    EXPECT_EQ(row.GetRawLength(), bytes.size() - 14);
    ASSERT_EQ(row.GetCellCount(), 4);
    EXPECT_EQ(row.GetCell(0)->GetInt(), -17);
    EXPECT_STREQ(row.GetCell(1)->GetText(), "M\xC3\xBCller");
    EXPECT_EQ(row.GetCell(2)->GetInt64(), 83456000);
    EXPECT_STREQ(row.GetCell(3)->GetText(), "4660, 1234567, -");

    CTTBuffer written(64);
    row.Serialize(written, false);
    EXPECT_EQ(WrittenBytes(written), bytes);
}

// The template's blanks share one block per row: every kind side by side, each text filled to its
// capacity, must keep to its own bytes; a second fill and an added cell come on top of them.
TEST(ViewRowTest, CellsFilledFromATemplateKeepToTheirOwnBytes)
{
    CTTViewRow templateRow(CTTViewRow::kNoId, false);
    for (uint8_t type = 0; type < kCellTypeCount; ++type)
        templateRow.AddCell(CreateViewCell(type));
    // The row gets a cell of its own before the template is applied twice, so 1 + 2 *
    // kCellTypeCount cells are expected: FillFromTemplate appends and does not replace.
    CTTViewRow row(1, false);
    row.AddCell(CreateViewCell(kCellString));
    row.FillFromTemplate(templateRow);
    row.FillFromTemplate(templateRow);
    ASSERT_EQ(row.GetCellCount(), 1 + 2 * kCellTypeCount);
    for (int i = 0; i < row.GetCellCount(); ++i) {
        // Cell 0 is the row's own string cell. After it the kinds repeat in order, so cells 1 and
        // 1 + kCellTypeCount are both of type 0.
        const uint8_t type = i == 0 ? uint8_t{kCellString} : static_cast<uint8_t>((i - 1) % kCellTypeCount);
        EXPECT_EQ(row.GetCell(i)->GetType(), type) << "cell " << i;
        if (type != kCellRunningTime) {  // the clock's text comes from the clock
            EXPECT_STREQ(row.GetCell(i)->GetText(), "") << "cell " << i;
        }
        // Each cell gets its own letter, A for cell 0, B for cell 1 and so on. The 300 characters
        // are meant to exceed the fixed text room, so a cell that writes past its end leaves its
        // letter in a neighbour.
        row.GetCell(i)->SetText(std::string(300, static_cast<char>('A' + i)));
        row.GetCell(i)->SetAttribute(static_cast<uint8_t>(i));
    }
    // A second loop, because a cell can be overwritten by one filled after it. Checking inside the
    // first loop would miss that.
    for (int i = 0; i < row.GetCellCount(); ++i) {
        EXPECT_EQ(row.GetCell(i)->GetAttribute(), i) << "cell " << i;
        if (row.GetCell(i)->GetType() == kCellRunningTime)
            continue;
        const std::string text = row.GetCell(i)->GetText();
        // An empty text would pass the letter check below, as it holds no wrong letter, so it is
        // ruled out first.
        EXPECT_FALSE(text.empty()) << "cell " << i;
        EXPECT_EQ(text.find_first_not_of(static_cast<char>('A' + i)), std::string::npos) << "cell " << i;
    }
    // An unknown kind has size 0 and gives no cell. The null place passed below is not touched,
    // because the type is refused first.
    EXPECT_EQ(ViewCellSize(kCellTypeCount), 0u);
    EXPECT_EQ(CreateViewCellAt(kCellTypeCount, nullptr), nullptr);
}

TEST(ViewRowTest, RawRowKeepsItsBytesAndHasNoCells)
{
    const auto bytes = ReadViewGolden("view_raw_row.bin");
    SBytes message(bytes);
    uint32_t id = 0;
    message.buffer.Read(id);
    CTTViewRow templateRow(CTTViewRow::kNoId, true);
    // The template has a cell although it is raw, which shows that a raw row takes no cells from
    // it and keeps its content as bytes.
    templateRow.AddCell(CreateViewCell(kCellInteger));
    CTTViewRow row(id, true);
    row.FillFromTemplate(templateRow);
    EXPECT_EQ(row.GetCellCount(), 0);
    row.Serialize(message.buffer, true);
    EXPECT_EQ(message.buffer.GetRemaining(), 0u);
    EXPECT_EQ(row.GetGroup(), CTTViewRow::kNoGroup);
    EXPECT_EQ(row.GetRawBytes().size(), 40u);
    EXPECT_EQ(row.GetRawBytes()[39], 39);
    CTTBuffer written(64);
    row.Serialize(written, false);
    EXPECT_EQ(WrittenBytes(written), bytes);

    // A raw length beyond the message takes nothing.
    CTTBuffer cut(16);
    // Group 1, flags 0 and a raw length of 1000 with just 4 bytes behind it. The row has to stay
    // empty and not keep those 4, as half a row could be taken for a whole one.
    cut.Write(uint32_t{1}).Write(uint16_t{0}).Write(uint32_t{1000}).Write(uint32_t{5});
    cut.Rewind();
    CTTViewRow short_(3, true);
    short_.Serialize(cut, true);
    EXPECT_TRUE(cut.IsReadFailed());
    EXPECT_TRUE(short_.GetRawBytes().empty());
}

TEST(ViewRowTest, GetCellAnswersNoneOutsideTheCells)
{
    CTTViewRow row(1, false);
    row.AddCell(CreateViewCell(kCellDWord));
    row.AddCell(CreateViewCell(kCellString));
    const struct {
        int index;
        // With two cells the valid indexes are 0 and 1. Index 2 tests the end exactly, and -1 the
        // negative side that a check against the count alone would let through.
        bool found;
    } cases[] = {{-1, false}, {0, true}, {1, true}, {2, false}, {1000, false}};
    for (const auto& c : cases)
        EXPECT_EQ(row.GetCell(c.index) != nullptr, c.found) << c.index;
}

// The running-time cell reads the package clock; the clock is moved through
// the shared time base, as the time service moves it.
class RunningTimeCellTest : public PackageEnvironment {
protected:
    void SetUp() override
    {
        PackageEnvironment::SetUp();
        m_package = std::make_unique<CProductPackage>();
        // Noted for removal before Init, so that the shared memory is cleaned up even when the
        // assertion on Init leaves SetUp early.
        RemoveLater(m_package->GetTimeBaseMemoryName());
        ASSERT_TRUE(m_package->Init());
        g_pPackage = m_package.get();
    }
    void TearDown() override
    {
        // The global pointer is cleared before the package goes, so that nothing can reach a
        // destroyed package through it.
        g_pPackage = nullptr;
        m_package.reset();
        PackageEnvironment::TearDown();
    }

    // Moves the package clock on by the given time.
    void MoveClock(int64_t by)
    {
        const int64_t bias = m_package->GetTimeZoneBias();
        // The package time is steady time + offset - bias. Solved for the offset, this gives the
        // one now in force, to which the step is added. The two clocks are read moments apart, so
        // a move can be off by that little and the tests allow for it.
        const int64_t offset = m_package->GetCurrentTime() - CPackage::GetSteadyMicroseconds() + bias;
        m_package->SetTimeBase(offset + by, bias);
    }

    std::unique_ptr<CProductPackage> m_package;
};

TEST_F(RunningTimeCellTest, LiveValueFollowsThePackageClock)
{
    struct Case {
        bool countingUp;
        int sign;
    };
    for (const Case& c : {Case{true, 1}, Case{false, -1}}) {
        SCOPED_TRACE(c.countingUp);
        CTTRunningTimeCell cell;
        const int64_t reference = GetCurrentTimeMicros() - 5 * kSecond;
        cell.SetClock(10 * kSecond, reference, c.countingUp, false, 0);
        // The clock runs on during the call, so the value is held between one reading before and
        // one after. With the reference 5 seconds back, 10 seconds become about 15 counting up and
        // 5 counting down.
        const int64_t before = GetCurrentTimeMicros();
        const int64_t value = cell.GetInt64();
        const int64_t after = GetCurrentTimeMicros();
        // Counting down, a later reading gives a smaller value, so before and after change places
        // between the low and the high bound.
        const int64_t low = 10 * kSecond + c.sign * (c.sign > 0 ? before - reference : after - reference);
        const int64_t high = 10 * kSecond + c.sign * (c.sign > 0 ? after - reference : before - reference);
        EXPECT_GE(value, low);
        EXPECT_LE(value, high);

        // An hour on, about 15 seconds become 3615 and about 5 become -3585: a clock counting down
        // runs on below zero. The next case takes its reference from the moved clock, so the move
        // need not be undone.
        MoveClock(3600 * kSecond);
        EXPECT_NEAR(static_cast<double>(cell.GetInt64()), static_cast<double>(value + c.sign * 3600 * kSecond),
                    0.5 * kSecond);
    }
}

TEST_F(RunningTimeCellTest, TextIsFormattedAgainUnlessStoppedOrWithoutReference)
{
    // Half a second away from the next whole second, so the texts below stay put.
    const int64_t value = 10 * kSecond + kSecond / 2;
    struct Case {
        bool stopped;
        bool withReference;
        uint8_t decimals;
        const char* text;       // right after reading
        const char* textLater;  // an hour later on the package clock
    };
    // clang-format off
    const Case cases[] = {
        {false, true, 0, "15", "1:00:15"},
        {true, true, 0, "received", "received"},
        {false, false, 0, "received", "received"},
        {false, true, 5, "received", "received"},  // decimals FormatTime refuses
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CTTRunningTimeCell cell;
        CTTBuffer message(64);
        const int64_t reference = c.withReference ? GetCurrentTimeMicros() - 5 * kSecond : kNoTime;
        // The clock's form is value, reference, counting up, stopped and decimals, followed by
        // attribute and text. The text "received" is one no formatting could yield, so it tells a
        // kept text from one made anew.
        message.Write(value).Write(reference).Write(uint8_t{1}).Write(uint8_t{c.stopped}).Write(c.decimals);
        message.Write(uint8_t{0}).WriteText("received");
        message.Rewind();
        cell.Serialize(message, true);
        EXPECT_STREQ(cell.GetText(), c.text);
        if (!c.withReference) {
            EXPECT_EQ(cell.GetInt64(), value);
        }
        MoveClock(3600 * kSecond);
        // Asked again without another read: a live clock formats its text at the time of the call,
        // while the others still show what the message brought.
        EXPECT_STREQ(cell.GetText(), c.textLater);
        MoveClock(-3600 * kSecond);
    }
}

}  // namespace
}  // namespace ravelo::test
