#include "server/feeds/RateSamples.h"

namespace ravelo {

void CRateSamples::Take(uint32_t bytes, int64_t nowMicroseconds)
{
    m_samples[m_next] = {bytes, nowMicroseconds};
    m_next = (m_next + 1) % kCount;
    if (m_taken < kCount)
        ++m_taken;
}

uint32_t CRateSamples::Rate() const
{
    if (m_taken == 0)
        return 0;
    // Samples not yet taken are left out: their time 0 would stretch the
    // span to the age of the clock and show a rate of nearly nothing.
    const size_t newest = (m_next + kCount - 1) % kCount;
    const size_t oldest = m_taken < kCount ? 0 : m_next;
    uint64_t bytes = 0;
    for (size_t i = 0; i < m_taken; ++i)
        bytes += m_samples[(oldest + i) % kCount].bytes;
    const int64_t span = m_samples[newest].time - m_samples[oldest].time;
    if (span <= 0)
        return 0;
    return static_cast<uint32_t>(bytes * 8 * 1000000 / static_cast<uint64_t>(span));
}

}  // namespace ravelo
