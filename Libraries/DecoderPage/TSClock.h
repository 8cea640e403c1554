#pragma once

#include <cstdint>

namespace ravelo {

// The simulator's time: microseconds of the process's shared time base, and the millisecond
// tick count whose readings seed a race.
// Thread: the simulator's thread.
class CTSClock {
public:
    virtual ~CTSClock() = default;
    virtual uint64_t Now() = 0;
    virtual uint32_t TickCount() = 0;
};

// The package's time base (g_pPackage) and the steady clock's milliseconds.
class CTSPackageClock : public CTSClock {
public:
    uint64_t Now() override;
    uint32_t TickCount() override;
};

// A clock that moves only when told: the same race every time.
class CTSFakeClock : public CTSClock {
public:
    explicit CTSFakeClock(uint64_t start = 1'000'000) : m_now(start) {}
    uint64_t Now() override { return m_now; }
    uint32_t TickCount() override { return static_cast<uint32_t>(m_now / 1000); }
    void Advance(uint64_t microseconds) { m_now += microseconds; }
    void Set(uint64_t now) { m_now = now; }

private:
    uint64_t m_now;
};

}  // namespace ravelo
