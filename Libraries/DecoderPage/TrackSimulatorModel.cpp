/*
 * Drives the simulator core from two timers and a handful of commands. Open loads the settings
 * before the track and sets up the race; after that either timer moves all competitors, but only
 * the passings timer sends what has fallen due. OnLoadCheck tunes the frame rate that FramePeriod
 * turns into a timer period, and RunOnFakeClock plays both timers without real time.
 */
#include "Libraries/DecoderPage/TrackSimulatorModel.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "Libraries/DecoderPage/TCompetitor.h"
#include "Libraries/DecoderPage/TSClock.h"
#include "Libraries/DecoderPage/TSCore.h"

namespace ravelo {

void CTrackSimulatorModel::Open()
{
    m_core.LoadSettings();
    m_core.LoadCurrentTrack();
    m_core.SetupRace();
    m_core.RebuildActiveLoops();
    m_core.m_redraw = 1;
}

void CTrackSimulatorModel::MoveAll()
{
    for (const std::unique_ptr<CTCompetitor>& c : m_core.m_competitors)
        c->Move();
}

void CTrackSimulatorModel::OnTimer(int id)
{
    if (id == kTimerPassings) {
        MoveAll();
        m_core.SendDuePassings();
    } else if (id == kTimerFrame) {
        MoveAll();
        m_core.m_redraw = 0;
    }
}

bool CTrackSimulatorModel::OnLoadCheck(double loadPercent)
{
    if (!m_painted)
        return false;
    // Drops by 10 and climbs by 1, so it backs off quickly under load and recovers slowly: 50
    // becomes 40 in one check and needs ten to return.
    if (loadPercent > 70 && m_core.m_frameRate > 10)
        m_core.m_frameRate -= 10;
    else if (m_core.m_frameRate < 50)
        m_core.m_frameRate += 1;
    m_painted = false;
    return true;
}

int CTrackSimulatorModel::FramePeriod() const { return 1000 / m_core.m_frameRate; }

void CTrackSimulatorModel::Start() { m_core.StartRace(); }

void CTrackSimulatorModel::Reset()
{
    if (m_core.m_running)
        m_core.Reset();
}

void CTrackSimulatorModel::Pause() { m_core.m_paused = m_core.m_paused ? 0 : 1; }

// A time scale of 1'000'000 is factor 1; halving it to 500'000 gives 2.
double CTrackSimulatorModel::SpeedFactor() const { return 1'000'000.0 / m_core.m_timeScale; }

void CTrackSimulatorModel::Faster()
{
    if (SpeedFactor() < kMaxSpeedFactor)
        m_core.m_timeScale /= 2;
}

void CTrackSimulatorModel::Slower()
{
    if (SpeedFactor() > kMinSpeedFactor)
        m_core.m_timeScale *= 2;
}

void CTrackSimulatorModel::SpeedLabel(char* out, unsigned size, const char* label) const
{
    std::snprintf(out, size, "%s:%.2f", label, SpeedFactor());
}

void CTrackSimulatorModel::RunOnFakeClock(CTSFakeClock& clock, uint64_t duration, const std::function<bool()>& done)
{
    const uint64_t end = clock.Now() + duration;
    // The due times outlive the call, so a second run goes on in step instead of starting its
    // periods anew.
    if (m_nextTick == 0) {
        m_nextTick = clock.Now() + 100'000;
        m_nextFrame = clock.Now() + static_cast<uint64_t>(FramePeriod()) * 1000;
    }
    while (std::min(m_nextTick, m_nextFrame) <= end) {
        if (m_nextTick <= m_nextFrame) {
            clock.Set(m_nextTick);
            OnTimer(kTimerPassings);
            m_nextTick += 100'000;
        } else {
            clock.Set(m_nextFrame);
            OnTimer(kTimerFrame);
            m_nextFrame += static_cast<uint64_t>(FramePeriod()) * 1000;
        }
        // An early stop leaves the clock at the timer just run, not at end.
        if (done && done())
            return;
    }
    clock.Set(end);
}

}  // namespace ravelo
