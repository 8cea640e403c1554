/*
 * Converts camera records to and from a CTTBuffer and works out which of their times to show. One
 * Serialize body per record serves both directions, so the sequence of Field calls is the wire
 * layout and cannot be changed on one side alone. A frame carries its line headers as one raw
 * block; after a read or an assignment that block is decoded into line objects, which also receive
 * the frame's clock offsets. Times come as RTC and UTC pairs, and the time functions prefer UTC
 * where it is set.
 */
#include "Libraries/TimingPage/camera/BaseFrameData.h"

#include "Libraries/TimingPage/camera/RecordFields.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo {

namespace {

using namespace camera_fields;

// The fallback lets a frame be constructed while no language table exists.
std::string DisplayText(const char* key, const char* fallback)
{
    return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : std::string(fallback);
}

// On reading, the block must still be consumed although its content is dropped, or every field
// after it would be read from the wrong position.
void ReservedBlock(CTTBuffer& buffer, bool read)
{
    std::vector<char> discarded;
    BlockField(buffer, read, discarded);
}

void ReservedU32(CTTBuffer& buffer, bool read)
{
    uint32_t discarded = 0;
    Field(buffer, read, discarded);
}

// Moves a camera time onto the scale of the addend: with ref.rtc 1000 and addend 500, an RTC time
// of 1200 gives 1200 - 1000 + 500 = 700. UTC is used only if both the record and the reference
// have one, so the two clocks are never subtracted from each other. Without an addend, or with
// both references 0, the caller's fallback is returned.
int64_t ShownTime(int64_t rtc, int64_t utc, const STimeReference& ref, int64_t fallback)
{
    if ((ref.rtc == 0 && ref.utc == 0) || ref.addend == 0)
        return fallback;
    const int64_t t = IsCameraTimeSet(utc) && ref.utc != 0 ? utc - ref.utc + ref.addend : rtc - ref.rtc + ref.addend;
    // With the same reference an RTC time of 400 gives -100, so the fallback is shown instead.
    return t > 0 ? t : fallback;
}

}  // namespace

void CBaseDateData::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read)
        buffer.Write(m_key);
    Field(buffer, read, m_value1);
    Field(buffer, read, m_value2);
    Field(buffer, read, m_value3);
}

// The widths add up to kSize: three times of 8 bytes, four single bytes, 2 for the exposure, and
// one each for gain and light make 32. A field added here has to change kSize too, because
// DecodeLineHeaders divides the block by it.
void CBaseFrameHeaderInfo::Serialize(CTTBuffer& buffer, bool read)
{
    Field(buffer, read, m_lineNumber);
    Field(buffer, read, m_rtc);
    Field(buffer, read, m_utc);
    Field(buffer, read, m_changeLevel);
    Field(buffer, read, m_status);
    Field(buffer, read, m_gateCountDown);
    Field(buffer, read, m_baseLine);
    Field(buffer, read, m_exposure);
    Field(buffer, read, m_gain);
    Field(buffer, read, m_light);
}

int64_t CBaseFrameHeaderInfo::GetLineTime() const
{
    return IsCameraTimeSet(m_utc) ? m_utc + CameraOffset(m_utcOffset) : m_rtc + CameraOffset(m_rtcOffset);
}

int64_t CBaseFrameHeaderInfo::GetRelativeTime(const STimeReference& reference) const
{
    return ShownTime(m_rtc, m_utc, reference, GetLineTime());
}

CBaseFrameData::CBaseFrameData(uint32_t frameNumber)
    : m_frameNumber(frameNumber), m_cameraName(DisplayText("lgLabel_Camera", "Camera"))
{
}

// The line list holds unique_ptr and cannot be copied member by member, so the copy starts from
// the defaults and lets the assignment fill it and rebuild the list.
CBaseFrameData::CBaseFrameData(const CBaseFrameData& other) : CTTObject(other), m_frameNumber(other.m_frameNumber)
{
    *this = other;
}

CBaseFrameData& CBaseFrameData::operator=(const CBaseFrameData& other)
{
    if (this == &other)
        return *this;
    m_frameNumber = other.m_frameNumber;
    m_exposureTime = other.m_exposureTime;
    m_gain = other.m_gain;
    m_valueA = other.m_valueA;
    m_lineRate = other.m_lineRate;
    m_cameraId = other.m_cameraId;
    m_cameraName = other.m_cameraName;
    m_valueB = other.m_valueB;
    m_valueC = other.m_valueC;
    m_rtcBegin = other.m_rtcBegin;
    m_utcBegin = other.m_utcBegin;
    m_rtcEnd = other.m_rtcEnd;
    m_utcEnd = other.m_utcEnd;
    m_valueD = other.m_valueD;
    m_rtcOffset = other.m_rtcOffset;
    m_utcOffset = other.m_utcOffset;
    m_frameFlags = other.m_frameFlags;
    m_image = other.m_image;
    m_imageType = other.m_imageType;
    m_secondImage = other.m_secondImage;
    m_valueE = other.m_valueE;
    m_valueF = other.m_valueF;
    m_valueG = other.m_valueG;
    m_lineHeaderBlock = other.m_lineHeaderBlock;
    m_span = other.m_span;
    // Has to follow the copying of the block and both offsets, since the new line objects are made
    // from them. Changes made directly to the other frame's line objects are not carried over.
    DecodeLineHeaders();
    return *this;
}

void CBaseFrameData::Serialize(CTTBuffer& buffer, bool read)
{
    Field(buffer, read, m_frameNumber);
    Field(buffer, read, m_exposureTime);
    Field(buffer, read, m_gain);
    Field(buffer, read, m_valueA);
    Field(buffer, read, m_lineRate);
    Field(buffer, read, m_cameraId);
    TextField(buffer, read, m_cameraName);
    Field(buffer, read, m_valueB);
    Field(buffer, read, m_valueC);
    Field(buffer, read, m_rtcBegin);
    Field(buffer, read, m_utcBegin);
    Field(buffer, read, m_rtcEnd);
    Field(buffer, read, m_utcEnd);
    Field(buffer, read, m_valueD);
    Field(buffer, read, m_rtcOffset);
    Field(buffer, read, m_utcOffset);
    ReservedBlock(buffer, read);
    Field(buffer, read, m_frameFlags);
    BlockField(buffer, read, m_image);
    Field(buffer, read, m_imageType);
    BlockField(buffer, read, m_secondImage);
    Field(buffer, read, m_valueE);
    Field(buffer, read, m_valueF);
    Field(buffer, read, m_valueG);
    BlockField(buffer, read, m_lineHeaderBlock);
    ReservedU32(buffer, read);
    // Writing sends m_lineHeaderBlock as it stands, so an edited line object does not reach the
    // wire unless the block is changed as well.
    if (read)
        DecodeLineHeaders();
}

// Pointers taken from GetLineHeaders are dead after this call. A block of 100 bytes yields 100 /
// 32 = 3 lines.
void CBaseFrameData::DecodeLineHeaders()
{
    m_lines.clear();
    if (m_lineHeaderBlock.empty())
        return;
    CTTBuffer block(static_cast<uint32_t>(m_lineHeaderBlock.size()));
    block.WriteRaw(m_lineHeaderBlock.data(), static_cast<uint32_t>(m_lineHeaderBlock.size()));
    block.Rewind();
    const uint32_t count = static_cast<uint32_t>(m_lineHeaderBlock.size()) / CBaseFrameHeaderInfo::kSize;
    m_lines.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        auto line = std::make_unique<CBaseFrameHeaderInfo>();
        line->Serialize(block, true);
        line->m_lineIndex = i;
        // Each line keeps its own copy of the offsets for GetLineTime; changing the frame's
        // offsets later has no effect on the lines until they are decoded again.
        line->m_rtcOffset = m_rtcOffset;
        line->m_utcOffset = m_utcOffset;
        m_lines.push_back(std::move(line));
    }
}

int64_t CBaseFrameData::GetFrameTime() const
{
    return IsCameraTimeSet(m_utcBegin) ? m_utcBegin + CameraOffset(m_utcOffset)
                                       : m_rtcBegin + CameraOffset(m_rtcOffset);
}

// Compares raw camera times, without the offsets GetFrameTime adds. Both ends are inclusive, and
// any base other than 1 is taken as RTC.
bool CBaseFrameData::Covers(uint32_t timeBase, int64_t time) const
{
    return timeBase == 1 ? m_utcBegin <= time && time <= m_utcEnd : m_rtcBegin <= time && time <= m_rtcEnd;
}

void CBaseFrameDataEvent::Serialize(CTTBuffer& buffer, bool read)
{
    Field(buffer, read, m_eventId);
    Field(buffer, read, m_rtc);
    Field(buffer, read, m_utc);
    Field(buffer, read, m_kind);
    Field(buffer, read, m_valueH);
    Field(buffer, read, m_valueI);
    Field(buffer, read, m_valueJ);
    Field(buffer, read, m_valueK);
    Field(buffer, read, m_transponder);
    Field(buffer, read, m_level);
    TextField(buffer, read, m_text);
}

// An event has no offsets of its own, so the fallback is the bare camera time, unlike that of a
// line header.
int64_t CBaseFrameDataEvent::GetDisplayTime(const STimeReference& reference) const
{
    return ShownTime(m_rtc, m_utc, reference, IsCameraTimeSet(m_utc) ? m_utc : m_rtc);
}

// With utcA 5000, utcB 0, rtcA 300 and rtcB 250 the second UTC time is not set, so the result is
// 300 - 250 = 50.
int64_t CameraTimeDifference(int64_t rtcA, int64_t utcA, int64_t rtcB, int64_t utcB)
{
    return IsCameraTimeSet(utcA) && IsCameraTimeSet(utcB) ? utcA - utcB : rtcA - rtcB;
}

}  // namespace ravelo
