// The camera server's records against bytes the test camera server packs from the record tables,
// both ways; the line headers of a frame, the reserved positions, the keyed records, the time rules.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Libraries/TimingPage/camera/BaseCameraBox.h"
#include "Libraries/TimingPage/camera/BaseFrameData.h"
#include "framework/kernel/TTBuffer.h"
#include "tests/support/BufferBytes.h"
#include "tests/support/ScriptPeer.h"

namespace ravelo::test {
namespace {

// Compares camera records with reference bytes as hex text, so a mismatch shows up as two
// differing strings. Goldens() runs the Python script and maps each name to its hex, Written()
// turns a record into hex, and SBytes turns hex back into a readable buffer. Reading is checked by
// writing the record out again: a field lost on the way in changes the second hex. GoldenFrame()
// must hold the same values as the script's "frame" entry, so the two have to change together. The
// tests of smallest sizes, header decoding and time rules run without the script.
constexpr int64_t kHour = 3'600'000'000;

std::map<std::string, std::string> Goldens()
{
    ScriptPeer script(
        {"/usr/bin/env", "python3", std::string(RAVELO_SOURCE_DIR) + "/tests/timingpage/camera_server.py", "--golden"});
    // Each line is a name, one space and the hex; the first empty line ends the loop. A name that
    // comes twice keeps its last value.
    std::map<std::string, std::string> goldens;
    for (std::string line; !(line = script.ReadLine()).empty();)
        goldens[line.substr(0, line.find(' '))] = line.substr(line.find(' ') + 1);
    return goldens;
}

std::string Written(CTTObject& record)
{
    // 64 is only a starting size: the golden frame's line-header block alone takes 96 bytes.
    CTTBuffer buffer(64);
    // The second argument is the direction: false writes the record, true reads into it.
    record.Serialize(buffer, false);
    return Hex(BytesOf(buffer));
}

// A buffer holding the bytes of a hex text, rewound.
struct SBytes {
    explicit SBytes(const std::string& hex) : buffer(16)
    {
        const std::string bytes = FromHex(hex);
        buffer.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
        buffer.Rewind();
    }
    CTTBuffer buffer;
};

CBaseFrameData GoldenFrame()
{
    CBaseFrameData frame(3);
    frame.m_exposureTime = 250;
    frame.m_gain = 12;
    frame.m_lineRate = 1000;
    frame.m_cameraName = "Finish camera";
    frame.m_utcBegin = 10'000'000;
    // This is negative (10,000,000 - 3,600,000,000 = -3,590,000,000), so the frame also covers
    // signed times.
    frame.m_rtcBegin = frame.m_utcBegin - kHour;
    // The end equals the time of the last line: 10,000,000 + 2 * 1000.
    frame.m_utcEnd = 10'002'000;
    frame.m_rtcEnd = frame.m_utcEnd - kHour;
    frame.m_frameFlags = 1;
    frame.m_image = {'I', 'M', 'G'};
    frame.m_imageType = 4;
    CTTBuffer lines(96);
    for (int i = 0; i < 3; ++i) {
        CBaseFrameHeaderInfo line;
        line.m_lineNumber = i;
        line.m_utc = 10'000'000 + i * 1000;
        line.m_rtc = line.m_utc - kHour;
        line.m_changeLevel = static_cast<uint8_t>(i);
        line.m_baseLine = 7;
        line.m_exposure = 100;
        line.m_gain = 3;
        line.m_light = 50;
        line.Serialize(lines, false);
    }
    // The block is raw bytes and the header objects are built from it, so decoding has to follow
    // the assignment.
    frame.m_lineHeaderBlock.assign(lines.GetData(), lines.GetData() + lines.GetLength());
    frame.DecodeLineHeaders();
    return frame;
}

// Every record written as the server packs it, and read back from the server's bytes into the
// same record; keyed records leave their key to the reader.
TEST(CameraRecordsTest, RecordsMatchTheServersBytesBothWays)
{
    const auto goldens = Goldens();
    // Stops here if the script printed too little, before at() throws on a missing name.
    ASSERT_EQ(goldens.size(), 7u);

    CBaseDateData date(7);
    date.m_value1 = 1;
    date.m_value2 = 2;
    date.m_value3 = -3;
    EXPECT_EQ(Written(date), goldens.at("date"));
    SBytes dateBytes(goldens.at("date"));
    // The date's key is written in front but not read by Serialize, so it is taken off first and
    // given to the constructor. Without this read the body would start 4 bytes too early.
    uint32_t key = 0;
    dateBytes.buffer.Read(key);
    CBaseDateData readDate(key);
    readDate.Serialize(dateBytes.buffer, true);
    EXPECT_EQ(Written(readDate), goldens.at("date"));

    CBaseFrameHeaderInfo header;
    header.m_lineNumber = 5;
    header.m_rtc = 1000;
    header.m_utc = 2000;
    header.m_changeLevel = 9;
    header.m_status = 1;
    header.m_gateCountDown = 2;
    header.m_baseLine = 3;
    // Two different bytes, so a swapped byte order would show.
    header.m_exposure = 0x1234;
    header.m_gain = 4;
    header.m_light = 6;
    EXPECT_EQ(Written(header), goldens.at("header"));
    EXPECT_EQ(goldens.at("header").size(), 2u * CBaseFrameHeaderInfo::kSize);

    CBaseFrameDataEvent event(17);
    event.m_utc = 5'000'000;
    event.m_rtc = event.m_utc - kHour;
    event.m_kind = kEventTransponder;
    event.m_transponder = 0x4242;
    event.m_text = "12";
    EXPECT_EQ(Written(event), goldens.at("event"));
    SBytes eventBytes(goldens.at("event"));
    CBaseFrameDataEvent readEvent;
    readEvent.Serialize(eventBytes.buffer, true);
    EXPECT_FALSE(eventBytes.buffer.IsReadFailed());
    EXPECT_EQ(Written(readEvent), goldens.at("event"));

    CBaseFrameData frame = GoldenFrame();
    EXPECT_EQ(Written(frame), goldens.at("frame"));
    SBytes frameBytes(goldens.at("frame"));
    // The frame number comes from the bytes: built with 0, the frame must still write back as
    // number 3.
    CBaseFrameData readFrame(0);
    readFrame.Serialize(frameBytes.buffer, true);
    // Nothing may be left over, or the reader skipped a field at the end.
    EXPECT_EQ(frameBytes.buffer.GetRemaining(), 0u);
    EXPECT_EQ(Written(readFrame), goldens.at("frame"));
    // Reading a frame also decodes its line headers; no separate DecodeLineHeaders() call is
    // needed.
    ASSERT_EQ(readFrame.GetLineHeaders().size(), 3u);
    EXPECT_EQ(readFrame.GetLineHeaders()[2]->m_utc, 10'002'000);
    EXPECT_EQ(readFrame.GetLineHeaders()[2]->m_lineIndex, 2u);

    CBaseCameraBox box(0x1122334455);
    box.m_name = "Finish";
    box.m_state = 3;
    const std::string boxHex = Written(box);
    EXPECT_EQ(boxHex, goldens.at("box"));
    // The id takes 8 bytes, lowest first, which makes 16 hex digits: 0x1122334455 gives 55 44 33
    // 22 11 00 00 00.
    EXPECT_EQ(boxHex.substr(0, 16), "5544332211000000") << "the id first";
    SBytes boxBytes(goldens.at("box"));
    int64_t id = 0;
    boxBytes.buffer.Read(id);
    CBaseCameraBox readBox(id);
    readBox.Serialize(boxBytes.buffer, true);
    EXPECT_EQ(boxBytes.buffer.GetRemaining(), 0u);
    EXPECT_EQ(Written(readBox), goldens.at("box"));

    // The status is filled only by reading; two fields are checked by value, the rest by writing
    // it back.
    SBytes statusBytes(goldens.at("status"));
    CBaseCameraStatus status;
    status.Serialize(statusBytes.buffer, true);
    EXPECT_EQ(statusBytes.buffer.GetRemaining(), 0u);
    EXPECT_EQ(status.m_text, "ok");
    EXPECT_EQ(status.m_value36, 10);
    EXPECT_EQ(Written(status), goldens.at("status"));
}

// A received frame is written with an empty block at position 17 and 0 at 26, whatever came.
TEST(CameraRecordsTest, ReservedPositionsAreWrittenEmpty)
{
    const auto goldens = Goldens();
    SBytes bytes(goldens.at("frame_reserved"));
    CBaseFrameData frame(0);
    frame.Serialize(bytes.buffer, true);
    EXPECT_FALSE(bytes.buffer.IsReadFailed());
    // Compared with "frame", not with the bytes just read: what came in the reserved positions
    // must not be sent on.
    EXPECT_EQ(Written(frame), goldens.at("frame"));
}

// The least bytes a count of records may claim each: a record with empty texts and blocks.
TEST(CameraRecordsTest, SmallestRecordsAreAsLongAsTheBoundsTheProxyUses)
{
    CBaseFrameData frame(0);
    // Cleared so that no default text adds to the length.
    frame.m_cameraName.clear();
    CBaseFrameDataEvent event;
    CBaseCameraBox box(1);
    box.m_name.clear();
    box.m_textA.clear();
    box.m_textB.clear();
    CBaseDateData date(1);
    // Two hex digits make a byte, hence the halving.
    EXPECT_EQ(Written(frame).size() / 2, CBaseFrameData::kMinWireSize);
    EXPECT_EQ(Written(event).size() / 2, CBaseFrameDataEvent::kMinWireSize);
    // The body bounds leave out the key in front: 8 bytes of id for a box, 4 for a date.
    EXPECT_EQ(Written(box).size() / 2, 8 + CBaseCameraBox::kMinBodySize);
    EXPECT_EQ(Written(date).size() / 2, 4 + CBaseDateData::kBodySize);
}

// A 100-byte line-header block holds three headers; the last 4 bytes are ignored. A copy decodes
// its own headers, and assigning a frame to itself keeps it.
TEST(CameraRecordsTest, LineHeaderBlockDecodesWholeRecordsOnly)
{
    CBaseFrameData frame = GoldenFrame();
    frame.m_lineHeaderBlock.resize(100, 'x');
    // Set before decoding, because decoding hands the frame's offset on to each header.
    frame.m_utcOffset = 40;
    frame.DecodeLineHeaders();
    ASSERT_EQ(frame.GetLineHeaders().size(), 3u);
    EXPECT_EQ(frame.GetLineHeaders()[1]->m_utcOffset, 40);
    CBaseFrameData copy(0xFFFFFFFF);
    copy = frame;
    ASSERT_EQ(copy.GetLineHeaders().size(), 3u);
    // Different objects, so changing a header of the copy leaves the original's alone.
    EXPECT_NE(copy.GetLineHeaders()[0].get(), frame.GetLineHeaders()[0].get());
    CBaseFrameData& self = copy;
    // An assignment that emptied its target before copying would lose the headers here.
    copy = self;
    EXPECT_EQ(copy.GetLineHeaders().size(), 3u);
    frame.m_lineHeaderBlock.clear();
    // Decoding replaces the earlier headers, so an empty block leaves none.
    frame.DecodeLineHeaders();
    EXPECT_TRUE(frame.GetLineHeaders().empty());
}

// Frame time, line time and the relative times, UTC preferred, offsets unset counting as 0, a
// relative time of 0 or less falling back to the absolute one.
TEST(CameraRecordsTest, TimeRules)
{
    // The reference is an addend, an RTC and a UTC time. In UTC, 10 + 5000 - 4000 = 1010; with the
    // reference's UTC at 0, RTC gives 10 + 100 - 50 = 60. The last case gives 1 + 5000 - 6000 =
    // -999, so the absolute 5000 is used.
    const struct {
        const char* name;
        int64_t rtc, utc, rtcOffset, utcOffset;
        STimeReference ref;
        int64_t lineTime, relative;
    } cases[] = {
        {"utc with offset", 100, 5000, 7, 3, {}, 5003, 5003},
        {"utc 0 takes rtc", 100, 0, 7, 3, {}, 107, 107},
        {"utc unset takes rtc", 100, kCameraTimeUnset, 7, 3, {}, 107, 107},
        {"unset offset counts 0", 100, 0, kCameraTimeUnset, 3, {}, 100, 100},
        {"relative in utc", 100, 5000, 0, 0, {10, 50, 4000}, 5000, 1010},
        {"relative in rtc when U is 0", 100, 5000, 0, 0, {10, 50, 0}, 5000, 60},
        {"addend 0 is absolute", 100, 5000, 0, 0, {0, 50, 4000}, 5000, 5000},
        {"not above 0 is absolute", 100, 5000, 0, 0, {1, 50, 6000}, 5000, 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBaseFrameHeaderInfo line;
        line.m_rtc = c.rtc;
        line.m_utc = c.utc;
        line.m_rtcOffset = c.rtcOffset;
        line.m_utcOffset = c.utcOffset;
        EXPECT_EQ(line.GetLineTime(), c.lineTime);
        EXPECT_EQ(line.GetRelativeTime(c.ref), c.relative);
        CBaseFrameData frame;
        frame.m_rtcBegin = c.rtc;
        frame.m_utcBegin = c.utc;
        frame.m_rtcOffset = c.rtcOffset;
        frame.m_utcOffset = c.utcOffset;
        // A frame's time follows the same rule as a line's, taken from its begin times.
        EXPECT_EQ(frame.GetFrameTime(), c.lineTime);
    }
    CBaseFrameDataEvent event;
    event.m_rtc = 100;
    event.m_utc = 5000;
    EXPECT_EQ(event.GetDisplayTime({}), 5000);
    EXPECT_EQ(event.GetDisplayTime({10, 50, 4000}), 1010);
    event.m_utc = kCameraTimeUnset;
    EXPECT_EQ(event.GetDisplayTime({}), 100);
    EXPECT_EQ(event.GetDisplayTime({10, 50, 4000}), 60);
    // The arguments are RTC and UTC of the first time, then of the second: 5000 - 4000 here, 100 -
    // 40 below.
    EXPECT_EQ(CameraTimeDifference(100, 5000, 40, 4000), 1000) << "both in UTC";
    EXPECT_EQ(CameraTimeDifference(100, 5000, 40, 0), 60) << "one without UTC: RTC";
    CBaseFrameData frame;
    frame.m_rtcBegin = 10;
    frame.m_rtcEnd = 20;
    frame.m_utcBegin = 110;
    frame.m_utcEnd = 120;
    // The first argument picks the clock, 0 for RTC and 1 for UTC. Both ends belong to the frame:
    // RTC 20 is covered and 21 is not, while 20 lies outside the UTC span of 110 to 120.
    EXPECT_TRUE(frame.Covers(0, 20));
    EXPECT_FALSE(frame.Covers(0, 21));
    EXPECT_TRUE(frame.Covers(1, 110));
    EXPECT_FALSE(frame.Covers(1, 20));
}

}  // namespace
}  // namespace ravelo::test
