/*
 * Reads and writes a passing's 60-byte record and derives its calculated bits. Those bits are not
 * in the record: SetCalculatedBits starts them afresh from bit 0 of the passing bits, so
 * AddSignalQuality, which only adds bits, has to come after it. For a flag passing,
 * StoreCalculatedBits must run before WriteRecord, or the bits are lost.
 */
#include "server/DMPassing.h"

#include "framework/kernel/TTBuffer.h"
#include "framework/views/ConversionHelper.h"

namespace ravelo {

namespace {

constexpr int64_t kMicrosecondsPerSecond = 1000000;

}  // namespace

CDMPassing::CDMPassing(uint32_t id) : CBasePassing(id) {}

void CDMPassing::ReadRecord(CTTBuffer& buffer)
{
    int32_t utcOffsetSeconds = 0;
    buffer.Read(m_id)
        .Read(m_bits)
        .Read(m_decoderPassingId)
        .Read(m_decoderId)
        .Read(m_timelineId)
        .Read(m_transponder)
        .Read(m_rtcTime)
        .Read(m_utcTime)
        .Read(m_offsetTime)
        .Read(utcOffsetSeconds)
        .Read(m_reserved)
        .Read(m_hits)
        .Read(m_strength)
        .Read(m_passingBits)
        .Read(m_noise)
        .Read(m_driver);
    m_utcOffsetTime = static_cast<int64_t>(utcOffsetSeconds) * kMicrosecondsPerSecond;
}

void CDMPassing::WriteRecord(CTTBuffer& buffer) const
{
    // Same order and widths as ReadRecord. The UTC offset is cut to whole seconds toward zero:
    // 5400500000 microseconds are written as 5400 and read back as 5400000000.
    buffer.Write(m_id)
        .Write(m_bits)
        .Write(m_decoderPassingId)
        .Write(m_decoderId)
        .Write(m_timelineId)
        .Write(m_transponder)
        .Write(m_rtcTime)
        .Write(m_utcTime)
        .Write(m_offsetTime)
        .Write(static_cast<int32_t>(m_utcOffsetTime / kMicrosecondsPerSecond))
        .Write(m_reserved)
        .Write(m_hits)
        .Write(m_strength)
        .Write(m_passingBits)
        .Write(m_noise)
        .Write(m_driver);
}

uint32_t CDMPassing::GetTransponderKind() const
{
    // Tested first, as the shift would make it kind 6. Otherwise 0x60000000 >> 29 is 3 and gives
    // 2, and 0x1FFFFFFF gives 255.
    if (m_transponder == 0xFFFFFFFF)
        return 0xFFFFFFFF;
    const uint32_t kind = m_transponder >> 29;
    return kind == 0 ? 255 : kind - 1;
}

void CDMPassing::SetCalculatedBits(uint32_t timelineFlags)
{
    m_calculatedBits = m_passingBits & 1u;
    if (timelineFlags == 0)
        return;
    if ((timelineFlags & 4) != 0) {
        // Flags 8 and 0x10 count only together with 4: 0x1C gives 24 | 32 = 56.
        m_calculatedBits |= (timelineFlags & 8) != 0 ? 24u : 8u;
        if ((timelineFlags & 0x10) != 0)
            m_calculatedBits |= 32u;
    }
    if ((timelineFlags & 2) != 0)
        m_calculatedBits |= 0x40u;
}

void CDMPassing::StoreCalculatedBits()
{
    if (GetKind() == kKindFlag)
        m_passingBits = static_cast<uint8_t>(m_calculatedBits & 0xFF);
}

void CDMPassing::AddSignalQuality(const CConversionHelper& helper)
{
    if (GetKind() != kKindTransponder)
        return;
    // Negative when noise exceeds strength: 10 - 25 = -15.
    const int32_t strength = static_cast<int32_t>(m_strength) - static_cast<int32_t>(m_noise);
    uint32_t quality = helper.ClassifyStrength(0, strength);
    quality = helper.ClassifyHits(quality, m_hits);
    quality = helper.ClassifySignal(quality, strength, m_hits);
    m_calculatedBits |= quality >> 8;
}

}  // namespace ravelo
