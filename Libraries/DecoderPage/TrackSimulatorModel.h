#pragma once
// The simulator page's timer and command logic without its window: the 100 ms timer and the
// frame timer move every competitor, the commands start, reset and pause the race and change
// the speed factor, and the once-a-second load check adapts the frame rate.

#include <cstdint>
#include <functional>

namespace ravelo {

class CTSCore;
class CTSFakeClock;

// Thread: the simulator's thread, like the core it drives.
class CTrackSimulatorModel {
public:
    static constexpr int kTimerPassings = 1;  // every 100 ms
    static constexpr int kTimerFrame = 2;     // every 1000 / frame rate ms
    static constexpr int kTimerLoad = 4;      // every 1000 ms
    static constexpr double kMaxSpeedFactor = 4.0;
    static constexpr double kMinSpeedFactor = 0.25;

    explicit CTrackSimulatorModel(CTSCore& core) : m_core(core) {}

    // Settings, the current track, a field on the grid.
    void Open();

    // Timer 1: move everyone, then the due passings; timer 2: move everyone, clear redraw.
    void OnTimer(int id);
    // Timer 4 with the process load of the last second in percent of one processor; false when
    // no frame was painted since the last check (nothing changes then).
    bool OnLoadCheck(double loadPercent);
    // A frame was painted.
    void OnPainted() { m_painted = true; }
    // The period of timer 2, ms.
    int FramePeriod() const;

    void Start();
    void Reset();
    void Pause();
    void Faster();
    void Slower();
    double SpeedFactor() const;
    // "<label>:%.2f" of the speed factor.
    void SpeedLabel(char* out, unsigned size, const char* label) const;

    // Timers 1 and 2 as they fall due over duration microseconds of the fake clock, which
    // moves to each in turn (timer 1 first when both fall together); stops early once done()
    // holds after a timer.
    void RunOnFakeClock(CTSFakeClock& clock, uint64_t duration, const std::function<bool()>& done = {});

private:
    void MoveAll();

    CTSCore& m_core;
    bool m_painted = true;
    uint64_t m_nextTick = 0;  // fake clock: when timers 1 and 2 fall due next; 0 not yet
    uint64_t m_nextFrame = 0;
};

}  // namespace ravelo
