/*
 * Gathers one driver's laps as AddLap receives them and answers from two pointers into those rows,
 * the best and second-best lap. While a pointer is null its getters give 0 or kNoTime. The rows
 * must outlive this object.
 */
#include "server/results/DriverResult.h"

#include "server/results/LapRow.h"
#include "server/results/ResultRow.h"

namespace ravelo {

bool CDriverResult::AddLap(CLapRow* lap, bool firstLap)
{
    m_lapRows.push_back(lap);
    if (lap->IsValidForBest()) {
        // Strict comparisons let the earlier of two equal laps keep its place. With 60 s and 62 s
        // held, a 59 s lap makes them 59 and 60, a 61 s lap 60 and 61.
        if (m_best == nullptr || lap->m_lapTime < m_best->m_lapTime) {
            m_secondBest = m_best;
            m_best = lap;
        } else if (m_secondBest == nullptr || lap->m_lapTime < m_secondBest->m_lapTime) {
            m_secondBest = lap;
        }
    }
    // A timed row without a lap time adds its race time instead.
    if (lap->IsTimed())
        m_timeDriven += lap->m_lapTime != CLapRow::kNoTime ? lap->m_lapTime : lap->m_raceTime;
    const bool pit = (lap->m_status & CLapRow::kStatusPit) != 0;
    if (lap->CountsLap() && (!firstLap || m_countFirst) && lap->m_lapTime != CLapRow::kNoTime && !pit)
        ++m_laps;
    return pit;
}

uint16_t CDriverResult::GetBestLapCount() const { return m_best != nullptr ? m_best->m_lapCount : 0; }
int64_t CDriverResult::GetBestLapTime() const { return m_best != nullptr ? m_best->m_lapTime : kNoTime; }
double CDriverResult::GetBestLapSpeed() const { return m_best != nullptr ? m_best->m_speed : 0.0; }
int64_t CDriverResult::GetBestLapTimeOfDay() const { return m_best != nullptr ? m_best->m_timeOfDay : kNoTime; }
uint16_t CDriverResult::GetSecondBestLapCount() const { return m_secondBest != nullptr ? m_secondBest->m_lapCount : 0; }
int64_t CDriverResult::GetSecondBestLapTime() const
{
    return m_secondBest != nullptr ? m_secondBest->m_lapTime : kNoTime;
}
double CDriverResult::GetSecondBestLapSpeed() const { return m_secondBest != nullptr ? m_secondBest->m_speed : 0.0; }
const CBaseCompetitor* CDriverResult::GetCompetitor() const
{
    return m_row != nullptr ? m_row->GetCompetitor() : nullptr;
}

}  // namespace ravelo
