/*
 * Works out a competitor's time, speed and relative time through a track section from its entry
 * and exit passings, and packs them into a fixed-size record. Time and speed are computed afresh
 * from the borrowed passings, so those must outlive the result. The relative time is stored
 * instead, so Calculate has to run before Pack for the record to carry it.
 */
#include "server/results/SectionResult.h"

#include <bit>

#include "framework/data/BasePassing.h"
#include "framework/data/Section.h"
#include "framework/kernel/LittleEndian.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/kernel/TimeTexts.h"
#include "server/results/LapRow.h"

namespace ravelo {

namespace {
constexpr double kMicrosPerHour = 3.6e9;
// About 1.08 microseconds: times of 0 or 1 give speed 0, which also keeps zero out of the
// division.
constexpr double kShortestHours = 3e-10;
}  // namespace

// A long race holds a result per section and lap: three pointers, the relative time and one word
// of lap place, mark and stop flag.
static_assert(sizeof(CSectionResult) == 36);

double BaseSectionResult::Speed() const
{
    const int64_t time = Time();
    if (time == kNoTime)
        return 0.0;
    // A length of 0.5 in 36,000,000 microseconds is 0.01 hours, so a speed of 50.
    const double hours = static_cast<double>(time) / kMicrosPerHour;
    return hours > kShortestHours ? m_section->m_length / hours : 0.0;
}

void BaseSectionResult::Write(CTTBuffer& buffer, uint32_t competitorId, const CLapRow* lapRow) const
{
    CPackedRecord<kRecordSize> record;
    Pack(record, competitorId, lapRow);
    buffer.WriteRaw(record.Bytes(), kRecordSize);
}

void BaseSectionResult::Pack(CPackedRecord<kRecordSize>& record, uint32_t competitorId, const CLapRow* lapRow) const
{
    // The order and widths of these puts are the record layout: 4+4+4+8+8+2+2+8+8+8 fills the 56
    // bytes of kRecordSize.
    record.Put<uint32_t>(m_startPassing != nullptr ? m_startPassing->m_id : 0xFFFFFFFFu).Put<uint32_t>(competitorId);
    record.Put<uint32_t>(m_section != nullptr ? m_section->m_uniqueId : 0).Put<int64_t>(Time());
    record.Put<uint64_t>(std::bit_cast<uint64_t>(Speed()));
    record.Put<uint16_t>(lapRow != nullptr ? lapRow->m_lapCount : 0);
    record.Put<uint16_t>(lapRow != nullptr ? lapRow->m_leaderLap : 0).Put<int64_t>(m_relativeTime);
    record.Put<int64_t>(m_startPassing != nullptr ? m_startPassing->m_timeOfDay : kNoTime);
    record.Put<int64_t>(m_endPassing != nullptr ? m_endPassing->m_timeOfDay : kNoTime);
}

void BaseSectionResult::Prefetch(const CLapRow* lapRow) const
{
    if (m_startPassing != nullptr) {
        __builtin_prefetch(&m_startPassing->m_id);
        __builtin_prefetch(&m_startPassing->m_timeOfDay);
    }
    if (m_endPassing != nullptr)
        __builtin_prefetch(&m_endPassing->m_timeOfDay);
    if (lapRow != nullptr)
        __builtin_prefetch(&lapRow->m_lapCount);
}

void BaseSectionResult::Calculate(int64_t lapRaceTime, int64_t lapTimeOfDay, bool lapTimed)
{
    if (lapRaceTime == kNoTime)
        return;
    // An exit at 950 with the lap row at time of day 1000 and race time 600 gives 950 - 1000 + 600
    // = 550.
    if (lapTimed && m_endPassing != nullptr && lapTimeOfDay != kNoTime)
        m_relativeTime = m_endPassing->m_timeOfDay - lapTimeOfDay + lapRaceTime;
    else
        m_relativeTime = lapRaceTime;
}

bool BaseSectionResult::IsStopTimeoutExceeded(int64_t now) const
{
    if (m_endPassing != nullptr || m_stopped != 0 || m_startPassing == nullptr)
        return false;
    const int64_t timeout = m_section->m_stopTimeout;
    if (timeout == kNoTime || timeout == 0)
        return false;
    // Strictly greater: a result exactly at its time-out is not yet exceeded.
    return now - m_startPassing->m_timeOfDay > timeout;
}

int64_t BaseSectionResult::GetTime(int64_t& now) const
{
    if (m_startPassing == nullptr)
        return kNoTime;
    // A closed result, like one without entry, leaves the caller's now untouched.
    if (m_endPassing != nullptr)
        return Time();
    now = GetCurrentTimeMicros();
    return now - m_startPassing->m_timeOfDay;
}

bool BaseSectionResult::CanClose(const CBasePassing* passing) const
{
    // Equal times may close, giving time 0 and speed 0.
    return m_startPassing != nullptr && passing->m_timeOfDay >= m_startPassing->m_timeOfDay;
}

}  // namespace ravelo
