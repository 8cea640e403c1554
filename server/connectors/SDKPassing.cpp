/*
 * Converts an appliance passing into the system's form; Fill takes the appliance's values and
 * ApplyDecoder adds those of the decoder.
 */
#include "server/connectors/SDKPassing.h"

#include "framework/views/DMDecoder.h"

namespace ravelo {

uint16_t CSDKPassing::StrengthOf(uint16_t applianceStrength)
{
    // Read as signed: -5000 is -50 dB, which gives 146.14 and is cut to 146.
    const double db = static_cast<int16_t>(applianceStrength) / 100.0;
    return static_cast<uint16_t>(static_cast<int>(db * 2.857142857142857 + 284.0 + 5.0));
}

void CSDKPassing::Fill(const kor_passing& passing)
{
    m_id = passing.id;
    m_decoderPassingId = passing.id;
    const bool calculated = (passing.flags & kFlagCalculated) != 0;
    m_passingBits = calculated ? 3 : 2;
    // A calculated passing marks both of its bits as calculated, any other none.
    m_calculatedBits = calculated ? m_passingBits : 0;
    m_transponder = passing.transponderid;
    m_rtcTime = passing.utctime;
    m_utcTime = passing.utctime;
    // Adding this offset to the UTC time gives the time of day.
    m_offsetTime = passing.timeofday - passing.utctime;
    m_utcOffsetTime = m_offsetTime;
    m_hits = passing.hits;
    m_strength = StrengthOf(passing.strength);
    m_loopId = passing.loopid;
}

void CSDKPassing::ApplyDecoder(const CDMDecoder& decoder, uint8_t noise)
{
    m_decoderId = decoder.m_id;
    m_timelineId = decoder.m_timelineId;
    m_noise = noise;
}

}  // namespace ravelo
