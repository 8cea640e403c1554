/*
 * Drives one simulated competitor round the track. Move turns elapsed time into distance, Step
 * spends it point by point and handles pit lane and retirement, and CrossLoops reports passings
 * and completes laps on the way. The speed is then steered towards a target set by m_state, which
 * these methods share and change. Setup has to run first, as it supplies the core and the starting
 * time.
 */
#include "Libraries/DecoderPage/TSCompetitor.h"

#include <algorithm>
#include <cmath>

#include "Libraries/DecoderPage/TSCore.h"
#include "Libraries/DecoderPage/TrackFile.h"

namespace ravelo {

void CTSCompetitor::Setup(CTSCore* core, int32_t number, const std::string& name)
{
    m_simCore = core;
    m_number = number;
    m_name = name;
    m_lastUpdate = core->Now();
    m_speed = 10.0;
    m_targetSpeed = 10.0;
    // The largest value means no crossing yet: while it stands, CompleteLap counts no first lap.
    m_lastCrossing = ~uint64_t{0};
    m_passedLine = false;
    m_driverCode = 1;
    Initialize(core, number);
}

// The driver code fills the top three bits and the number follows from 1000 up: driver 1 in number
// 7 gives 536870912 + 1007 = 536871919.
uint32_t CTSCompetitor::Transponder() const
{
    return (static_cast<uint32_t>(m_driverCode) << 29) | static_cast<uint32_t>(1000 + m_number);
}

void CTSCompetitor::Move()
{
    if (m_simCore == nullptr || m_simCore->m_mainPoints.empty())
        return;
    const uint64_t now = m_simCore->Now();
    // Also keeps the unsigned difference below from wrapping when the clock has gone back.
    if (now <= m_lastUpdate) {
        m_lastUpdate = now;
        return;
    }
    // The time mark moves on during a pause, so the paused time is not driven afterwards.
    if (m_simCore->m_paused) {
        m_lastUpdate = now;
        UpdatePosition();
        return;
    }
    // At a time scale of 1'000'000 and speed 50, half a second adds 25 units: two steps, with 5
    // units left over.
    m_distance += static_cast<double>(now - m_lastUpdate) * m_speed / m_simCore->m_timeScale;
    m_lastUpdate = now;
    while (m_distance > 10 && Step(now)) {
    }
    if (m_currentPoint == nullptr)
        return;
    SteerTowardsTarget(now);
    UpdatePosition();
    UpdateBounds();
}

// Advances by one point, so that no loop is jumped over at high speed. False means the pit lane
// has just ended: the current point is still the old one, no loop is checked, and the remaining
// distance waits for the next Move.
bool CTSCompetitor::Step(uint64_t now)
{
    CTSCore& core = *m_simCore;
    const int32_t mainCount = static_cast<int32_t>(core.m_mainPoints.size());
    const int32_t pitCount = static_cast<int32_t>(core.m_pitPoints.size());
    if (m_retireLap == m_laps && m_pointIndex >= m_retirePoint)
        m_state = kRetired;
    m_pointIndex = (m_pointIndex + 1) % mainCount;
    m_distance -= 10;
    // A pit lane of fewer than two points is not entered.
    if (m_pointIndex == core.m_pitEntryIndex && m_lapsToPitStop < 2.0 && !m_inPitLane && m_state == kRacing &&
        pitCount >= 2) {
        m_inPitLane = 1;
        m_pointIndex = 0;
        m_state = kInPitLane;
        m_driverCode = static_cast<uint8_t>(core.RandomInteger() % 6 + 1);
    }
    if (m_inPitLane) {
        if (m_pointIndex + 1 >= pitCount) {
            m_inPitLane = 0;
            m_atPitBox = 0;
            // Without a usable pit exit (-1, or a stale index of the file) the next step is the
            // first main point.
            m_pointIndex = core.m_pitExitIndex >= 0 && core.m_pitExitIndex < mainCount ? core.m_pitExitIndex : -1;
            m_state = core.m_finished ? kFinished : kRacing;
            return false;
        }
        m_currentPoint = core.m_pitPoints[static_cast<size_t>(m_pointIndex)].get();
        if (m_pointIndex == core.m_pitBoxBase - 2 * m_number + 1) {
            // With 100 laps and one stop the stint is 50; a draw of 10 adds 5, and the final 2
            // matches the entry test, which lets a competitor in below 2.0.
            const int32_t stint = core.m_lapCount / (core.m_pitStopCount + 1);
            m_lapsToPitStop = stint + static_cast<int32_t>(core.Random(30, false) * stint / 100.0) + 2;
            m_pitStopStart = now;
            m_atPitBox = 1;
        } else {
            m_atPitBox = 0;
        }
    } else {
        m_currentPoint = core.m_mainPoints[static_cast<size_t>(m_pointIndex)].get();
    }
    CrossLoops(now);
    return true;
}

// A loop is crossed when it shares the very point object the competitor stands on. The lap is
// completed before the passing is generated, so laps and standings are already up to date by then.
// A skipped or disabled loop counts no lap either.
void CTSCompetitor::CrossLoops(uint64_t now)
{
    CTSCore& core = *m_simCore;
    for (CLoop* loop : core.m_activeLoops) {
        if (loop->m_point != m_currentPoint || !loop->m_enabled)
            continue;
        const auto skip = m_skippedLoops.find(loop->m_loopNumber);
        if (skip != m_skippedLoops.end() && skip->second)
            continue;
        if (loop == &core.m_pitInLoop)
            m_state = kPastPitIn;
        if (loop == &core.m_pitOutLoop)
            m_state = kPastPitOut;
        if (loop == &core.m_startFinishLoop || loop == &core.m_pitStartFinishLoop)
            CompleteLap(now);
        core.GeneratePassing(Transponder(), loop->m_loopNumber, loop->m_marker, now);
    }
}

void CTSCompetitor::SteerTowardsTarget(uint64_t now)
{
    CTSCore& core = *m_simCore;
    switch (m_state) {
    case kOnGrid:
        m_currentPoint = core.m_mainPoints[static_cast<size_t>(m_pointIndex)].get();
        m_speed = m_targetSpeed = 0;
        break;
    case kRacing:
    case kInPitLane:
    case kPastPitOut:
        m_targetSpeed = m_speedLevel == 0 ? 0.0 : m_currentPoint->m_speed + 10.0 * m_speedLevel;
        break;
    case kPastPitIn:
        m_targetSpeed = 40;
        break;
    case kRetired:
        if (m_targetSpeed > 0)
            m_targetSpeed /= 1.01;
        if (m_lateralOffset > -40)
            m_lateralOffset -= 0.2;
        break;
    case kFinished:
        if (m_targetSpeed > 0)
            m_targetSpeed /= 1.01;
        break;
    default:
        break;
    }
    // Closes a fiftieth of the gap on each call, so from 100 towards 150 the first call gives 101.
    m_speed -= (m_speed - m_targetSpeed) / 50;
    if (m_atPitBox) {
        // The limit is drawn afresh on each call. Until it is exceeded the speed stays 0, which
        // keeps the competitor on its box point.
        const uint64_t stop = 60000 + static_cast<uint64_t>(static_cast<int64_t>(core.Random(30000, true)));
        if (now - m_pitStopStart < stop)
            m_speed = 0;
    }
}

// Goes along the heading by the distance and across it by the offset. At point (100, 200) with
// heading 0, scale 1, distance 5 and offset -40 the result is (105, 160).
void CTSCompetitor::UpdatePosition()
{
    if (m_currentPoint == nullptr)
        return;
    const double a = m_currentPoint->m_heading;
    const double scale = m_simCore->m_scale;
    m_heading = a;
    m_x = TruncateToInt32(std::cos(a) * m_distance * scale + m_currentPoint->m_x) -
          TruncateToInt32(std::sin(a) * m_lateralOffset * scale);
    m_y = TruncateToInt32(std::sin(a) * m_distance * scale + m_currentPoint->m_y) +
          TruncateToInt32(std::cos(a) * m_lateralOffset * scale);
}

void CTSCompetitor::CompleteLap(uint64_t time)
{
    CTSCore& core = *m_simCore;
    // The grid's pass over the line is no lap, however soon or late the speed factor brings it:
    // from then on every crossing is one, as the timing of its passings counts them.
    if (m_laps == 0 && (time < m_lastCrossing || !m_passedLine)) {
        m_passedLine = time >= m_lastCrossing;
        return;
    }
    if (core.m_randomSpeedChanges)
        m_speedLevel = std::clamp(m_speedLevel + static_cast<int32_t>(core.Random(2, false)), 1, 10);
    m_lapsToPitStop -= 1;
    const uint64_t lapTime = time - m_lastCrossing;
    m_totalTime += static_cast<int64_t>(lapTime);
    ++m_laps;
    m_lastCrossing = time;
    // The first competitor to reach the lap count ends the race for all; the others finish at
    // their next counted crossing or on leaving the pit lane.
    for (const std::unique_ptr<CTCompetitor>& c : core.m_competitors)
        if (c->m_laps == core.m_lapCount)
            core.m_finished = 1;
    if (core.m_finished)
        m_state = kFinished;
    core.SortStandings();
}

void CTSCompetitor::TeleportToPits()
{
    m_inPitLane = 1;
    m_state = kInPitLane;
    m_pointIndex = 0;
    // Without pit points the current point is null, and UpdatePosition then leaves the position as
    // it is.
    m_currentPoint = m_simCore->m_pitPoints.empty() ? nullptr : m_simCore->m_pitPoints.front().get();
}

void CTSCompetitor::SetSpeedLevel(int32_t level)
{
    m_speedLevel = level;
    // Level 0 stops at once; other levels take effect gradually through the target speed.
    if (level == 0)
        m_speed = 0;
}

}  // namespace ravelo
