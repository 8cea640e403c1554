#pragma once

#include <cstdint>

namespace ravelo {

// The simulator's pseudo-random generator: integers 0 to 32767 from a 32-bit linear
// congruential state, the same sequence for the same seed on every platform.
// Thread: the simulator's thread.
class CTSRandom {
public:
    static constexpr int kMax = 32767;

    void Seed(uint32_t seed) { m_state = seed; }
    int Next()
    {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int>((m_state >> 16) & 0x7FFF);
    }

private:
    uint32_t m_state = 1;
};

}  // namespace ravelo
