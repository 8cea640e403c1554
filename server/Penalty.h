#pragma once

#include <cstdint>
#include <string>

namespace ravelo {

class CTTBuffer;

// A correction of one competitor's result, a record of the run layouts of versions 2.x; while
// such a run is converted its penalties are applied to its competitors and then freed.
//
// Record: u32 first value, u32 competitor id, u32 third value, u8 kind, the value (i64; up to
// 2.0.x a u32, in units of 100 µs for the two time kinds), text.
class CPenalty {
public:
    static constexpr uint8_t kKindTotalTime = 0;
    static constexpr uint8_t kKindLaps = 1;
    static constexpr uint8_t kKindBestLapTime = 2;

    // Check the buffer's read flag after. Texts below 5.0.0 become UTF-8.
    void Read(CTTBuffer& buffer, uint32_t version);

    uint32_t m_first = 0;
    uint32_t m_competitorId = 0;
    uint32_t m_third = 0;
    uint8_t m_kind = kKindTotalTime;
    int64_t m_value = 0;  // µs for the time kinds, laps otherwise
    std::string m_text;
};

}  // namespace ravelo
