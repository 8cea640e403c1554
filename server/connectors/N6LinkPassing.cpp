/*
 * Builds a passing from a geotrigger's values and its line's decoder, and numbers the passings
 * from one atomic counter.
 */
#include "server/connectors/N6LinkPassing.h"

#include <atomic>

#include "server/connectors/N6LinkDecoder.h"

namespace ravelo {

namespace {

std::atomic<uint32_t> g_lastNumber{99};

}  // namespace

N6LinkPassing::N6LinkPassing(uint32_t number, uint32_t transponder, int64_t time, int64_t localOffset,
                             const N6LinkDecoder& decoder)
    : CBasePassing(number)
{
    m_decoderPassingId = number;
    m_transponder = transponder;
    m_rtcTime = time;
    m_utcTime = time;
    m_offsetTime = localOffset;
    m_utcOffsetTime = localOffset;
    m_passingBits = 2;
    m_decoderId = decoder.m_displayId;
    m_timelineId = decoder.m_timelineId;
}

// The increment and the read are one atomic step, so concurrent callers get different numbers: 99
// becomes 100.
uint32_t N6LinkPassing::NextNumber() { return ++g_lastNumber; }

}  // namespace ravelo
