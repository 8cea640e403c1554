/*
 * Keeps where one stint began and ended as borrowed lap rows and passings, and derives its times
 * and lap counts from them on request; only the stint time is stored, by Close, which therefore
 * has to come after Open.
 */
#include "server/results/TrackResult.h"

#include "framework/data/BasePassing.h"
#include "framework/data/BaseRun.h"
#include "server/results/LapRow.h"
#include "server/results/ResultRow.h"
#include "server/results/ResultTable.h"

namespace ravelo {

void CTrackResult::Open(CLapRow* lapRow, const CBasePassing* passing)
{
    m_startLapRow = lapRow;
    m_startPassing = passing;
}

void CTrackResult::Close(CLapRow* lapRow, const CBasePassing* passing)
{
    m_endLapRow = lapRow;
    m_endPassing = passing;
    const int64_t start = GetTime();
    // A null end passing stores kNoTime here and leaves IsClosed false.
    m_stintTime = passing != nullptr && start != kNoTime ? passing->m_timeOfDay - start : kNoTime;
}

int64_t CTrackResult::GetTime() const
{
    if (m_startPassing == nullptr)
        return kNoTime;
    const CResultTable* table = m_row != nullptr ? m_row->GetTable() : nullptr;
    const bool countFirst = table != nullptr && (table->m_flags & CBaseRun::kFlagCountFirstLap) != 0;
    // Time of day minus race time is the moment the race began: a passing at 50 s with a race time
    // of 2 s gives 48 s. Without a table, lap 1 does not qualify.
    if (m_startLapRow != nullptr && m_startLapRow->m_raceTime != CLapRow::kNoTime &&
        (m_startLapRow->m_lapCount == 0 || (m_startLapRow->m_lapCount == 1 && countFirst)))
        return m_startPassing->m_timeOfDay - m_startLapRow->m_raceTime;
    return m_startPassing->m_timeOfDay;
}

uint8_t CTrackResult::GetDriver() const { return m_startPassing != nullptr ? m_startPassing->m_driver : 255; }
uint16_t CTrackResult::GetStartLapCount() const
{
    return m_startLapRow != nullptr ? m_startLapRow->m_lapCount : 0xFFFF;
}
uint16_t CTrackResult::GetEndLapCount() const { return m_endLapRow != nullptr ? m_endLapRow->m_lapCount : 0xFFFF; }
int64_t CTrackResult::GetEndTime() const { return m_endPassing != nullptr ? m_endPassing->m_timeOfDay : kNoTime; }

}  // namespace ravelo
