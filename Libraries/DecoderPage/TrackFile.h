#pragma once
// The simulator's track file (".ttt"): a little-endian stream of fixed-size fields without tags
// or lengths, the same for every version value that occurs (1, 2, 4).

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Expected.h"

namespace ravelo {

struct STrackFileSection {
    int32_t m_index = 0;
    uint8_t m_steps = 0;
    double m_turn = 0.0;
    int32_t m_leftRampSteps = 0;
    int32_t m_rightRampSteps = 0;
    double m_leftTarget = 0.0;
    double m_rightTarget = 0.0;
};

struct STrackFileLoop {
    int32_t m_id = -1;
    int32_t m_loopNumber = -1;
    int32_t m_pointIndex = -1;
    int32_t m_kind = 0;
    int32_t m_side = 0;
    int32_t m_secondNumber = -1;
    double m_reserved1 = 0.0;
    double m_reserved2 = 0.0;
    int32_t m_marker = 1;
    int32_t m_enabled = 1;
};

struct STrackFile {
    static constexpr size_t kSectionSize = 37;
    static constexpr size_t kLoopSize = 48;

    int32_t m_version = 0;
    std::vector<STrackFileSection> m_mainSections;
    std::vector<STrackFileSection> m_pitSections;
    // As read, also the records that are dropped for want of a number.
    int32_t m_mainLoopCount = 0;
    int32_t m_pitLoopCount = 0;
    // The kept loops, main loops first; a record of loop number -1 takes its id.
    std::vector<STrackFileLoop> m_loops;
    // Start/finish, pit start/finish (always kind 3), pit-in, pit-out.
    std::array<STrackFileLoop, 4> m_specialLoops;
    int32_t m_startPointIndex = 0;
    int32_t m_pitExitIndex = 0;
    int32_t m_pitEntryIndex = 0;
    int32_t m_startLeftWidth = 0;  // truncated from the stored doubles
    int32_t m_startRightWidth = 0;
    int32_t m_pitBranchSection = 0;
    int32_t m_pitSide = 0;
    std::array<int32_t, 6> m_reserved{};
    int32_t m_gradient = 0;
};

// value truncated toward zero like a cast, with values no int32_t holds (and NaN) as 0.
int32_t TruncateToInt32(double value);

// The whole file or why not: a file that ends before its last field, or whose counts exceed
// the bytes left, is refused.
[[nodiscard]] Expected<STrackFile> ReadTrackFile(const uint8_t* data, size_t size);

}  // namespace ravelo
