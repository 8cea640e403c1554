#include "platform/CpuLoad.h"

#include <atomic>
#include <charconv>

#include <fcntl.h>
#include <unistd.h>

#include "platform/SystemInfo.h"

namespace ravelo::platform {

CCpuLoadGauge::CCpuLoadGauge(uint32_t processors) : m_processors(processors == 0 ? 1 : processors) {}

bool CCpuLoadGauge::Sample(uint32_t runnable)
{
    // A quarter of each new sample: one busy moment does not stop the spins, a few do.
    const uint32_t sample16 = runnable > 0xFFFFFFu ? 0xFFFFFFFu : runnable * 16;
    m_smoothed16 = m_smoothed16 - m_smoothed16 / 4 + sample16 / 4;
    const uint32_t limit16 = m_processors * 16;
    if (m_smoothed16 > limit16)
        m_over = true;
    else if (m_smoothed16 < limit16)
        m_over = false;
    return m_over;
}

uint32_t ParseRunnable(std::string_view loadavg)
{
    // Three averages, then "running/total".
    size_t at = 0;
    for (int field = 0; field < 3; ++field) {
        at = loadavg.find(' ', at);
        if (at == std::string_view::npos)
            return 0;
        ++at;
    }
    const std::string_view rest = loadavg.substr(at);
    uint32_t runnable = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), runnable);
    if (error != std::errc() || end == rest.data() + rest.size() || *end != '/')
        return 0;
    return runnable;
}

namespace {

constexpr size_t kSpinnerSlots = 64;

// A count of spinning threads on a cache line of its own.
struct alignas(64) SSpinnerSlot {
    std::atomic<uint32_t> spinning{0};
};

// What waiters read is in atomics, without a lock; the gauge itself is touched only by the thread
// holding the sampling turn.
struct SProcessGauge {
    std::atomic<int64_t> nextSampleNs{0};
    std::atomic<bool> sampling{false};
    std::atomic<bool> over{false};
    std::atomic<int64_t> preemptedUntilNs{0};
    std::atomic<int> file{-2};  // -2 not opened yet, -1 unreadable
    CSpinGaps gaps;
    // Threads of this process spinning now, one slot per thread (threads beyond the slots share
    // them): they run only because they spin, so a blocked wait would not count them.
    SSpinnerSlot spinners[kSpinnerSlots];
    std::atomic<uint32_t> nextSlot{0};
    CCpuLoadGauge gauge{ProcessorCount()};

    uint32_t Spinners() const
    {
        uint32_t n = 0;
        for (const SSpinnerSlot& slot : spinners)
            n += slot.spinning.load(std::memory_order_relaxed);
        return n;
    }
};

SProcessGauge& Gauge()
{
    static SProcessGauge g;
    return g;
}

std::atomic<uint32_t>& OwnSpinnerSlot()
{
    thread_local std::atomic<uint32_t>* slot = nullptr;
    if (slot == nullptr) {
        SProcessGauge& g = Gauge();
        slot = &g.spinners[g.nextSlot.fetch_add(1, std::memory_order_relaxed) % kSpinnerSlots].spinning;
    }
    return *slot;
}

void TakeSample(SProcessGauge& g)
{
    int fd = g.file.load(std::memory_order_relaxed);
    if (fd == -2) {
        fd = ::open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
        g.file.store(fd < 0 ? -1 : fd, std::memory_order_relaxed);
    }
    if (fd < 0)
        return;
    char text[128];
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0)
        return;
    const uint32_t runnable = ParseRunnable(std::string_view(text, static_cast<size_t>(n)));
    if (runnable == 0)
        return;
    const uint32_t spinners = g.Spinners();
    g.over.store(g.gauge.Sample(runnable > spinners ? runnable - spinners : 1), std::memory_order_relaxed);
}

}  // namespace

bool IsCpuOversubscribed(int64_t nowNs)
{
    SProcessGauge& g = Gauge();
    if (nowNs >= g.nextSampleNs.load(std::memory_order_relaxed) && !g.sampling.load(std::memory_order_relaxed) &&
        !g.sampling.exchange(true, std::memory_order_acquire)) {
        if (nowNs >= g.nextSampleNs.load(std::memory_order_relaxed)) {
            g.nextSampleNs.store(nowNs + CCpuLoadGauge::kSampleIntervalNs, std::memory_order_relaxed);
            TakeSample(g);
        }
        g.sampling.store(false, std::memory_order_release);
    }
    return g.over.load(std::memory_order_relaxed) || nowNs < g.preemptedUntilNs.load(std::memory_order_relaxed);
}

CCpuSpin::CCpuSpin() { OwnSpinnerSlot().fetch_add(1, std::memory_order_relaxed); }

CCpuSpin::~CCpuSpin() { OwnSpinnerSlot().fetch_sub(1, std::memory_order_relaxed); }

void NotePreemptedSpin(int64_t nowNs)
{
    Gauge().preemptedUntilNs.store(nowNs + CCpuLoadGauge::kPreemptedHoldNs, std::memory_order_relaxed);
}

bool CSpinGaps::Note(int64_t nowNs)
{
    if (nowNs - m_windowNs.load(std::memory_order_relaxed) > kWindowNs) {
        m_windowNs.store(nowNs, std::memory_order_relaxed);
        m_gaps.store(1, std::memory_order_relaxed);
        return kGapsToHold <= 1;
    }
    return m_gaps.fetch_add(1, std::memory_order_relaxed) + 1 >= kGapsToHold;
}

void NoteSpinGap(int64_t nowNs)
{
    if (Gauge().gaps.Note(nowNs))
        NotePreemptedSpin(nowNs);
}

}  // namespace ravelo::platform
