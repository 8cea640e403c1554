#pragma once
// The package clock under a test's hand: while a ManualClock lives, GetCurrentTimeMicros reads
// its time, which moves only when the test sets or advances it. One at a time per process.

#include <atomic>
#include <cstdint>

#include "framework/kernel/TimeTexts.h"

namespace ravelo::test {

class ManualClock {
public:
    explicit ManualClock(int64_t now = 0)
    {
        Now().store(now);
        SetCurrentTimeSourceForTests(&Read);
    }
    ~ManualClock() { SetCurrentTimeSourceForTests(nullptr); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void Set(int64_t now) { Now().store(now); }
    void Advance(int64_t micros) { Now().fetch_add(micros); }
    int64_t Get() const { return Now().load(); }

private:
    static std::atomic<int64_t>& Now()
    {
        static std::atomic<int64_t> now{0};
        return now;
    }
    static int64_t Read() { return Now().load(); }
};

}  // namespace ravelo::test
