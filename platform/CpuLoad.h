#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

namespace ravelo::platform {

// Whether the machine has more runnable threads than processors just now. A waiter that spins
// then takes a processor from the very thread it waits for, so waits block instead.
//
// The runnable count of /proc/loadavg (less this process's own spinning threads) is sampled at
// most every kSampleInterval, by whichever caller finds the sample stale, and smoothed over a few
// samples. Spins that were interrupted
// for long (the processor given to another thread), several within a short time, count as
// oversubscribed for a while too: that also covers a process confined to fewer processors than
// the machine has.
class CCpuLoadGauge {
public:
    static constexpr int64_t kSampleIntervalNs = 10'000'000;
    static constexpr int64_t kPreemptedHoldNs = 50'000'000;

    explicit CCpuLoadGauge(uint32_t processors);

    // Takes one runnable count; true while the smoothed count is above the processors (it turns
    // off only once it is below them, so that a count at the limit does not flip).
    bool Sample(uint32_t runnable);

private:
    const uint32_t m_processors;
    uint32_t m_smoothed16 = 0;  // runnable threads, in sixteenths
    bool m_over = false;
};

// Spins that lost their processor for long. Alone such a gap is a moment's interruption (an
// interrupt, the hypervisor running something else): blocking every waiter of the process for it
// would turn a steady hand-off into sleeps and wake-ups for a while. kGapsToHold gaps within
// kWindowNs mean the processors are taken. Any thread; the count is a measure, so two gaps at
// the same moment may both open a window.
class CSpinGaps {
public:
    static constexpr uint32_t kGapsToHold = 4;
    static constexpr int64_t kWindowNs = 10'000'000;

    // Notes a gap at nowNs (steady clock); true when waiters are to block.
    bool Note(int64_t nowNs);

private:
    std::atomic<int64_t> m_windowNs{INT64_MIN / 2};  // when the window of the counted gaps began
    std::atomic<uint32_t> m_gaps{0};
};

// The runnable count of a /proc/loadavg text ("0.52 0.58 0.59 3/512 12345" gives 3); 0 when the
// text is not of that form.
uint32_t ParseRunnable(std::string_view loadavg);

// The process-wide gauge, sampled as described above; nowNs is the steady clock. Any thread.
bool IsCpuOversubscribed(int64_t nowNs);
// The processors are taken: waiters block for kPreemptedHoldNs. Any thread.
void NotePreemptedSpin(int64_t nowNs);
// A spin lost its processor for long: counted by the process's CSpinGaps, which may call
// NotePreemptedSpin. Any thread.
void NoteSpinGap(int64_t nowNs);

// Held while a thread spins, so that the gauge does not count the spinners it would stop. Each
// thread counts on a cache line of its own: one count shared by every spinner would pass between
// the processors of a hand-off twice per wait.
class CCpuSpin {
public:
    CCpuSpin();
    ~CCpuSpin();
    CCpuSpin(const CCpuSpin&) = delete;
    CCpuSpin& operator=(const CCpuSpin&) = delete;
};

}  // namespace ravelo::platform
