/*
 * Interprets the packed bits of a passing, derives its time of day from the recorded clocks, and
 * stores it as a keyed row or a fixed-size buffer record. SetTime and UpdateTimeOfDay write the
 * time of day from the same clock and offset members, so a change to those members shows in it
 * only after UpdateTimeOfDay runs.
 */
#include "framework/data/BasePassing.h"

#include "framework/data/FieldIo.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo {

namespace {

// Times come from decoders and files; a sum that leaves the 64-bit range
// wraps instead of being undefined.
int64_t AddWrapping(int64_t a, int64_t b)
{
    // Unsigned addition is defined to wrap, signed overflow is not. The largest int64_t plus 1
    // thus gives the smallest.
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

}  // namespace

int DecodeLevelBits(uint32_t threeBits)
{
    // The mask drops higher bits, so callers only need to shift. Values with two or more bits set,
    // 3, 5, 6 and 7, count as no level.
    switch (threeBits & 7u) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 4:
        return 3;
    default:
        return 0;
    }
}

// For example, 0x08000000 shifted right by 26 is 2, which is level 2.
int GetLapRowLevel(uint32_t value) { return DecodeLevelBits(value >> 26); }

// Compares the whole value, so a caller holding a full bit word has to cut it to the low byte
// first; 0x0102 would give null, not the key for 2.
const char* GetFlagLanguageKey(uint32_t flag)
{
    switch (flag) {
    case 0:
        return "lgLabel_Warmup_Flag";
    case 1:
        return "lgLabel_Green_Flag";
    case 2:
        return "lgLabel_Yellow_Flag";
    case 3:
        return "lgLabel_YellowNC_Flag";
    case 4:
        return "lgLabel_Red_Flag";
    case 8:
        return "lglabel_White_Flag";
    case 16:
        return "lgLabel_Finish_Flag";
    case 24:
        return "lgLabel_Extra_Flag";
    default:
        return nullptr;
    }
}

CBasePassing::CBasePassing(uint32_t id) : m_id(id) {}

CBasePassing::~CBasePassing() = default;

uint32_t CBasePassing::GetTransponder() const
{
    // Tested before masking, which would otherwise turn this mark into the ordinary number
    // 0x1FFFFFFF. Other values lose their top three bits: 0x20000005 gives 5.
    if (m_transponder == 0xFFFFFFFFu)
        return m_transponder;
    return m_transponder & 0x1FFFFFFFu;
}

// The kinds are compared one by one because they form no range: the manual kind 0x0C lies between
// 0x08 and 0x18.
bool CBasePassing::IsPhotocell() const
{
    const uint8_t kind = GetKind();
    return kind == kKindPhotocell1 || kind == kKindPhotocell2 || kind == kKindPhotocell3;
}

// For example, 0x00100000 shifted right by 18 is 4, which is level 3.
int CBasePassing::GetCalculatedLevel() const { return DecodeLevelBits(m_calculatedBits >> 18); }

// With equal clocks and zero offsets, a later UpdateTimeOfDay starts from this same time whichever
// clock it is asked to use.
void CBasePassing::SetTime(int64_t time)
{
    m_rtcTime = time;
    m_utcTime = time;
    m_timeOfDay = time;
    m_offsetTime = 0;
    m_utcOffsetTime = 0;
}

int64_t CBasePassing::UpdateTimeOfDay(bool useUtc)
{
    // Presence is judged on the UTC time alone, before its offset is added; a UTC time of 0 falls
    // back to the RTC pair even when a UTC offset is set.
    const int64_t t =
        (useUtc && m_utcTime != 0) ? AddWrapping(m_utcTime, m_utcOffsetTime) : AddWrapping(m_rtcTime, m_offsetTime);
    // Loaded once into a local, so the test and the division below see the same value even if the
    // setting changes meanwhile.
    const int64_t resolution = TimeResolution.load();
    // A resolution that is not positive cannot cut anything.
    const int64_t r = resolution > 0 ? t % resolution : 0;
    // With a resolution of 1000, 1234567 becomes 1234000 and returns 567; -1500 becomes -1000 and
    // returns -500, since the remainder takes the sign of the time.
    m_timeOfDay = t - r;
    return r;
}

void CBasePassing::SerializeRow(CParameters& row, bool read, uint32_t /*mask*/)
{
    if (read) {
        fieldio::ReadRow(row, "id", m_id);
        fieldio::ReadRow(row, "bits", m_bits);
        fieldio::ReadRow(row, "transponder", m_transponder);
        fieldio::ReadRow(row, "driver", m_driver);
        fieldio::ReadRow(row, "timeofday", m_timeOfDay);
        fieldio::ReadRow(row, "hits", m_hits);
        fieldio::ReadRow(row, "strength", m_strength);
        fieldio::ReadRow(row, "noise", m_noise);
        fieldio::ReadRow(row, "passingbits", m_passingBits);
        fieldio::ReadRow(row, "timelineid", m_timelineId);
        fieldio::ReadRow(row, "competitorid", m_competitorId);
        fieldio::ReadRow(row, "calculatedbits", m_calculatedBits);
        fieldio::ReadRow(row, "decoderpassingid", m_decoderPassingId);
        fieldio::ReadRow(row, "decoderid", m_decoderId);
        fieldio::ReadRow(row, "rtctime", m_rtcTime);
        fieldio::ReadRow(row, "utctime", m_utcTime);
        fieldio::ReadRow(row, "offsettime", m_offsetTime);
        fieldio::ReadRow(row, "utcoffsettime", m_utcOffsetTime);
        return;
    }
    row.SetUInt("id", m_id);
    row.SetUInt8("bits", m_bits);
    row.SetUInt("transponder", m_transponder);
    row.SetUInt8("driver", m_driver);
    row.SetInt64("timeofday", m_timeOfDay);
    row.SetUInt16("hits", m_hits);
    row.SetUInt16("strength", m_strength);
    row.SetUInt8("noise", m_noise);
    row.SetUInt8("passingbits", m_passingBits);
    row.SetUInt("timelineid", m_timelineId);
    row.SetUInt("competitorid", m_competitorId);
    row.SetUInt("calculatedbits", m_calculatedBits);
    row.SetUInt("decoderpassingid", m_decoderPassingId);
    row.SetUInt("decoderid", m_decoderId);
    row.SetInt64("rtctime", m_rtcTime);
    row.SetInt64("utctime", m_utcTime);
    row.SetInt64("offsettime", m_offsetTime);
    row.SetInt64("utcoffsettime", m_utcOffsetTime);
}

// The order here is the record layout and is independent of the order in which the class declares
// its members; both chains must change together.
void CBasePassing::Serialize(CTTBuffer& buffer, bool read)
{
    if (read) {
        buffer.Read(m_bits)
            .Read(m_transponder)
            .Read(m_driver)
            .Read(m_timeOfDay)
            .Read(m_hits)
            .Read(m_strength)
            .Read(m_noise)
            .Read(m_passingBits)
            .Read(m_timelineId)
            .Read(m_competitorId)
            .Read(m_calculatedBits)
            .Read(m_decoderPassingId)
            .Read(m_decoderId)
            .Read(m_rtcTime)
            .Read(m_utcTime)
            .Read(m_offsetTime)
            .Read(m_utcOffsetTime)
            .Read(m_reserved);
        return;
    }
    // The id takes 4 bytes and the members after it 76, which makes the 80 of kBufferSize. Adding,
    // dropping or widening a member changes the record size of the passing files.
    buffer.Write(m_id)
        .Write(m_bits)
        .Write(m_transponder)
        .Write(m_driver)
        .Write(m_timeOfDay)
        .Write(m_hits)
        .Write(m_strength)
        .Write(m_noise)
        .Write(m_passingBits)
        .Write(m_timelineId)
        .Write(m_competitorId)
        .Write(m_calculatedBits)
        .Write(m_decoderPassingId)
        .Write(m_decoderId)
        .Write(m_rtcTime)
        .Write(m_utcTime)
        .Write(m_offsetTime)
        .Write(m_utcOffsetTime)
        .Write(m_reserved);
}

}  // namespace ravelo
