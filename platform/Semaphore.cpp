#include "platform/Semaphore.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/CpuLoad.h"

namespace ravelo::platform {

namespace {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "the count must be a plain 32-bit word for the futex");

constexpr uint32_t kFirstSpinNs = 2000;
constexpr uint32_t kMaximumSpinNs = static_cast<uint32_t>(CSemaphore::kMaximumSpin.count());
// A budget that shrinks below this stops spinning: too short to catch a hand-off.
constexpr uint32_t kLeastSpinNs = 250;
// Pauses between two looks at the clock while spinning.
constexpr int kPausesPerClockRead = 4;
// Two looks at the clock this far apart mean the spinning thread lost its processor.
constexpr int64_t kPreemptedGapNs = 50000;

void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

int64_t Nanoseconds(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// What the calling thread knows of its last wait: when it ended, and how
// much later than it would have ended had no thread in the chain of releases
// that led to it been asleep (its own wake-up included).
struct SLastWait {
    int64_t endedNs = 0;
    int64_t lateNs = 0;
};
thread_local SLastWait t_lastWait;

// How late a release by this thread comes for sleeps that held it up: the
// lateness of its last wait while the release follows that wait closely (a
// hand-off); a thread that has been busy since, or that never waited, is
// not late.
int64_t LatenessOfRelease()
{
    if (t_lastWait.lateNs == 0)
        return 0;
    if (Nanoseconds(std::chrono::steady_clock::now()) - t_lastWait.endedNs > kMaximumSpinNs)
        t_lastWait.lateNs = 0;
    return t_lastWait.lateNs;
}

uint32_t* FutexWord(std::atomic<uint32_t>& word) { return reinterpret_cast<uint32_t*>(&word); }

// Sleeps while the word is 0, at most until deadline (steady clock, which is
// CLOCK_MONOTONIC). Returns on a wake, a change of the word, a signal or the
// deadline; the caller looks at the word again in every case.
void FutexWait(std::atomic<uint32_t>& word, const std::chrono::steady_clock::time_point* deadline)
{
    timespec at{};
    if (deadline != nullptr) {
        const int64_t ns = Nanoseconds(*deadline);
        at.tv_sec = static_cast<time_t>(ns / 1000000000);
        at.tv_nsec = static_cast<long>(ns % 1000000000);
    }
    ::syscall(SYS_futex, FutexWord(word), FUTEX_WAIT_BITSET | FUTEX_PRIVATE_FLAG, 0u,
              deadline != nullptr ? &at : nullptr, nullptr, FUTEX_BITSET_MATCH_ANY);
}

void FutexWake(std::atomic<uint32_t>& word, uint32_t n)
{
    ::syscall(SYS_futex, FutexWord(word), FUTEX_WAKE | FUTEX_PRIVATE_FLAG,
              static_cast<int>(std::min<uint32_t>(n, INT_MAX)), nullptr, nullptr, 0);
}

}  // namespace

CSemaphore::CSemaphore(uint32_t initialCount, uint32_t maximumCount)
    : m_count(std::min(initialCount, maximumCount)), m_spinNs(kFirstSpinNs), m_maximum(maximumCount)
{
}

bool CSemaphore::Release(uint32_t n)
{
    // Before the count: the waiter that takes it reads this after.
    const int64_t late = LatenessOfRelease();
    if (m_releaseLate.load(std::memory_order_relaxed) != late)
        m_releaseLate.store(late, std::memory_order_relaxed);
    uint32_t count = m_count.load(std::memory_order_relaxed);
    do {
        if (n == 0 || n > m_maximum - count)
            return false;
    } while (!m_count.compare_exchange_weak(count, count + n, std::memory_order_seq_cst, std::memory_order_relaxed));
    // Seen after the count changed: a waiter that registers later finds the
    // count before it sleeps, so no wake is lost.
    if (m_sleepers.load(std::memory_order_seq_cst) > 0) {
        m_wokenAt.store(Nanoseconds(Clock::now()), std::memory_order_relaxed);
        FutexWake(m_count, n);
    }
    return true;
}

void CSemaphore::Wait() { WaitUntil(nullptr); }

bool CSemaphore::WaitFor(std::chrono::milliseconds timeout)
{
    if (timeout.count() <= 0)
        return TryWait();
    const Clock::time_point deadline = Clock::now() + timeout;
    return WaitUntil(&deadline);
}

bool CSemaphore::TryWait() { return TryTake(); }

uint32_t CSemaphore::TryWaitUpTo(uint32_t n)
{
    uint32_t count = m_count.load(std::memory_order_relaxed);
    while (count != 0 && n != 0) {
        const uint32_t take = std::min(count, n);
        if (m_count.compare_exchange_weak(count, count - take, std::memory_order_acquire, std::memory_order_relaxed))
            return take;
    }
    return 0;
}

uint32_t CSemaphore::GetCount() const { return m_count.load(std::memory_order_relaxed); }

bool CSemaphore::TryTake() { return TryWaitUpTo(1) != 0; }

bool CSemaphore::WaitUntil(const Clock::time_point* deadline)
{
    if (TryTake())
        return true;
    const Clock::time_point start = Clock::now();
    // With more runnable threads than processors a spin takes the processor the releasing
    // thread needs: plain blocking then, and the budget is left as the spins had it.
    const bool spins = !IsCpuOversubscribed(Nanoseconds(start));
    return (spins && Spin(start, deadline)) || Sleep(start, deadline, spins);
}

bool CSemaphore::Spin(Clock::time_point start, const Clock::time_point* deadline)
{
    const uint32_t budget = m_spinNs.load(std::memory_order_relaxed);
    if (budget == 0)
        return false;
    Clock::time_point end = start + std::chrono::nanoseconds(budget);
    if (deadline != nullptr)
        end = std::min(end, *deadline);
    int64_t lookedNs = Nanoseconds(start);
    const CCpuSpin spinning;
    for (;;) {
        for (int i = 0; i < kPausesPerClockRead; ++i) {
            CpuRelax();
            if (m_count.load(std::memory_order_relaxed) != 0 && TryTake()) {
                // The last look at the clock, at most a few pauses old, serves as the end: a
                // hand-off does not wait for another read of the clock.
                const int64_t needed = lookedNs - Nanoseconds(start);
                EndWait(lookedNs, needed, 0);
                AdaptSpin(true, std::chrono::nanoseconds(needed), std::chrono::nanoseconds(needed));
                return true;
            }
        }
        const Clock::time_point now = Clock::now();
        const int64_t nowNs = Nanoseconds(now);
        if (nowNs - lookedNs > kPreemptedGapNs) {
            NoteSpinGap(nowNs);
            return false;
        }
        lookedNs = nowNs;
        if (now >= end)
            return false;
    }
}

bool CSemaphore::Sleep(Clock::time_point start, const Clock::time_point* deadline, bool adapt)
{
    m_sleepers.fetch_add(1, std::memory_order_seq_cst);
    bool took = false;
    for (;;) {
        // Seq-cst against the release: either it sees this sleeper or this
        // load sees its count.
        if (m_count.load(std::memory_order_seq_cst) != 0 && TryTake()) {
            took = true;
            break;
        }
        if (deadline != nullptr && Clock::now() >= *deadline)
            break;
        FutexWait(m_count, deadline);
    }
    m_sleepers.fetch_sub(1, std::memory_order_relaxed);
    const int64_t nowNs = Nanoseconds(Clock::now());
    if (!took) {
        t_lastWait = SLastWait{nowNs, 0};
        const auto tooLong = kMaximumSpin + std::chrono::nanoseconds(1);
        if (adapt)
            AdaptSpin(false, tooLong, tooLong);
        return false;
    }
    // The release that woke this thread says when the count came; without
    // one the count came between the spin and the sleep.
    const int64_t startNs = Nanoseconds(start);
    const int64_t wokenAt = m_wokenAt.load(std::memory_order_relaxed);
    const bool woken = wokenAt >= startNs;
    const int64_t needed = woken ? wokenAt - startNs : nowNs - startNs;
    const int64_t ownLate = woken ? nowNs - wokenAt : 0;
    const int64_t late = EndWait(nowNs, needed, ownLate);
    if (adapt)
        AdaptSpin(false, std::chrono::nanoseconds(needed), std::chrono::nanoseconds(needed - late));
    return true;
}

// The part of the wait that the releaser's lateness explains is not this
// thread's own waiting. When the rest is short, this thread is a link of a
// hand-off chain and passes that lateness on, with its own wake-up added.
// The part is bounded by the wait itself, so lateness does not pile up as it
// goes round a chain.
int64_t CSemaphore::EndWait(int64_t nowNs, int64_t needed, int64_t ownLate)
{
    const int64_t releaseLate = std::min(std::max<int64_t>(needed, 0), m_releaseLate.load(std::memory_order_relaxed));
    const bool handOff = needed - releaseLate <= kMaximumSpinNs;
    t_lastWait = SLastWait{nowNs, ownLate + (handOff ? releaseLate : 0)};
    return releaseLate;
}

// A spin that took its count lengthens the budget a little. A spin that
// ended in sleep shortens it by an eighth, unless the count came so soon after
// the wait began (within the longest spin) that a longer spin would have taken
// it: then the budget grows to twice that time. A wait that was long only
// because the threads that released were asleep themselves (a hand-off
// between busy threads whose spins had run out) doubles the budget instead:
// once the spins cover a wake-up again, the chain hands off without sleeps.
// So a budget that once fell still learns when releases come quickly again;
// the odd long wait among quick hand-offs (the other side preempted for a
// moment) leaves the spin nearly as it was, where halving it let a few such
// waits drop a steady hand-off into sleeps; and waits that are always longer
// than the longest spin end up, a few dozen waits later, not spinning at all.
void CSemaphore::AdaptSpin(bool spinTook, std::chrono::nanoseconds needed, std::chrono::nanoseconds ownPart)
{
    const uint32_t budget = m_spinNs.load(std::memory_order_relaxed);
    const int64_t neededNs = std::max<int64_t>(needed.count(), 0);
    const auto twiceNeeded = static_cast<uint32_t>(std::min<int64_t>(2 * neededNs, kMaximumSpinNs));
    uint32_t next;
    if (spinTook)
        next = std::min(kMaximumSpinNs, std::max(budget + budget / 8 + 1, twiceNeeded));
    else if (neededNs <= kMaximumSpinNs)
        next = std::max(budget, twiceNeeded);
    else if (ownPart.count() <= kMaximumSpinNs)
        next = std::min(kMaximumSpinNs, std::max(2 * budget, kFirstSpinNs));
    else
        next = budget - budget / 8 < kLeastSpinNs ? 0 : budget - budget / 8;
    m_spinNs.store(next, std::memory_order_relaxed);
}

}  // namespace ravelo::platform
