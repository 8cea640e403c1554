// The lines of a decoder message log one by one against a decoder table: which make a passing, at
// what time, and which are left out as not readable; and a table file's lines.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Libraries/DecoderPage/diagnostics/DecoderLog.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

// 2013-05-04 00:00 UTC, in µs.
constexpr int64_t kDay = 1367625600LL * 1000000;

// Builds one log line as the reader receives it. The clock text is the same in every case, so
// cases differ only in their date and message. The trailing carriage return stands for a CRLF file
// split at the line feed, so the last value has to read with it attached.
std::string Message(const std::string& text, const std::string& date = "2013/05/04")
{
    return date + " 10:11:12 Rx msg: " + text + "\r";
}

// An unreadable or missing value, or an impossible date, gives kMalformed. A line without an
// event, or one whose decoder the table lacks, gives kOther even when its other values read well.
TEST(DecoderLog, LinesMakePassingsOnlyWhenEveryValueReads)
{
    const DecoderTimelineMap table = {{7, 0x1F}, {-3, 0x22}};
    // Seconds since midnight: 10 * 3600 + 11 * 60 + 12 = 36672, plus 123 ms. The expected time is
    // the line's date plus this value, not the clock text: the case with time=60 expects kDay +
    // 60000000 under the same 10:11:12.
    const std::string values = ", hits=20, strength=95, time=36672.123";
    const struct {
        const char* name;
        std::string line;
        EDecoderLogLine kind;
        // Transponder and time are compared for kPassing only; the other cases put 0 here.
        uint32_t transponder;
        int64_t time;
    } cases[] = {
        {"the example", Message("event=passing, decoder=7, transponder=1234" + values), EDecoderLogLine::kPassing, 1234,
         kDay + 36672123000},
        {"time before a comma, whole seconds",
         Message("event=passing, decoder=-3, transponder=5, hits=1, strength=2, time=60, x=1"),
         EDecoderLogLine::kPassing, 5, kDay + 60000000},
        {"a value of 31 characters",
         Message("event=p, decoder=7, transponder=" + std::string(27, '0') + "1234" + values),
         EDecoderLogLine::kPassing, 1234, kDay + 36672123000},
        {"the first day", Message("event=p, decoder=7, transponder=9" + values, "1970/1/1"), EDecoderLogLine::kPassing,
         9, 36672123000},
        {"a value of 32 characters",
         Message("event=p, decoder=7, transponder=" + std::string(28, '0') + "1234" + values),
         EDecoderLogLine::kMalformed, 0, 0},
        {"hits beyond 16 bits", Message("event=p, decoder=7, transponder=1, hits=65536, strength=1, time=1"),
         EDecoderLogLine::kMalformed, 0, 0},
        {"no strength", Message("event=p, decoder=7, transponder=1, hits=1, time=1"), EDecoderLogLine::kMalformed, 0,
         0},
        {"a time that is no number", Message("event=p, decoder=7, transponder=1, hits=1, strength=1, time=12:00"),
         EDecoderLogLine::kMalformed, 0, 0},
        {"month 13", Message("event=p, decoder=7, transponder=1" + values, "2013/13/04"), EDecoderLogLine::kMalformed,
         0, 0},
        {"an empty decoder", Message("event=p, decoder=, transponder=1" + values), EDecoderLogLine::kMalformed, 0, 0},
        {"a decoder not in the table", Message("event=p, decoder=8, transponder=1" + values), EDecoderLogLine::kOther,
         0, 0},
        {"no event", Message("status=p, decoder=7, transponder=1" + values), EDecoderLogLine::kOther, 0, 0},
        {"a message under five characters", Message("even"), EDecoderLogLine::kOther, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SDecoderLogPassing passing;
        ASSERT_EQ(ReadDecoderLogLine(c.line, table, passing), c.kind);
        // Must come before the lookup below, as at() throws for a decoder the table lacks, such as
        // 8.
        if (c.kind != EDecoderLogLine::kPassing)
            continue;
        EXPECT_EQ(passing.transponder, c.transponder);
        EXPECT_EQ(passing.time, c.time);
        EXPECT_EQ(passing.timeline, table.at(passing.decoder));
    }
}

TEST(DecoderLog, TableLinesThatDoNotReadAreCountedAndLaterLinesReplace)
{
    TempFolder folder;
    const std::string path = folder.Path() + "/DecoderTimeline.txt";
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before the read. Binary mode keeps the line ends exactly as written.
    std::ofstream(path, std::ios::binary) << "Loop A\t7\t0x1F\r\n"
                                             "\r\n"
                                             "Loop B\t9\t20\r\n"
                                             "no timeline\t10\r\n"
                                             "Loop C\t11\tzz\r\n"
                                             "Loop D\t12\t100000000\r\n"
                                             "Loop B again\t9\tfF\r\n"
                                             "Loop E\t13\t0x5";  // no line end
    DecoderTimelineMap map;
    const SDecoderLogResult read = ReadDecoderTimelineFile(path, map);
    EXPECT_TRUE(read.opened);
    // The blank line is not counted. 100000000 is read as hexadecimal, which is 2^32, one more
    // than 32 bits hold.
    EXPECT_EQ(read.skipped, 4) << "no timeline, zz, over 32 bits, the cut last line";
    // Decoder 9 first gets 0x20, then the later line replaces it with 0xFF; the 0x prefix is
    // optional and digits may be of either case.
    EXPECT_EQ(map, (DecoderTimelineMap{{7, 0x1F}, {9, 0xFF}}));
    EXPECT_FALSE(ReadDecoderTimelineFile(folder.Path() + "/missing.txt", map).opened);
    // An input stream never creates a file, so this shows whether the failed read left one behind.
    EXPECT_FALSE(std::ifstream(folder.Path() + "/missing.txt").is_open()) << "not made";
}

}  // namespace
}  // namespace ravelo::test
