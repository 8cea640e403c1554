#pragma once

#include <cstdint>
#include <vector>

#include "Libraries/DecoderPage/TrackPoint.h"

namespace ravelo {

struct STrackScreenPoint {
    double m_x = 0.0;
    double m_y = 0.0;
};

// A run of steps of constant curvature, with optional ramps of the half-widths.
// Thread: the simulator's thread, like its core.
class CTrackSection {
public:
    int32_t m_index = 0;
    uint8_t m_steps = 0;
    double m_turn = 0.0;          // heading change per step; the sign gives the direction
    int32_t m_leftRampSteps = 0;  // 0 or less: the side keeps its width here
    int32_t m_rightRampSteps = 0;
    double m_leftTarget = 0.0;
    double m_rightTarget = 0.0;
    double m_leftIncrement = 0.0;  // width change per step during the ramp
    double m_rightIncrement = 0.0;

    // The section's points; the core's point lists own them.
    std::vector<CTrackPoint*> m_points;
    // steps + 1 points each, from the layout.
    std::vector<STrackScreenPoint> m_leftBorder;
    std::vector<STrackScreenPoint> m_rightBorder;
    // Left border forward, then right border backward.
    std::vector<STrackScreenPoint> m_outline;
    double m_boundsLeft = 0.0;
    double m_boundsTop = 0.0;
    double m_boundsRight = 0.0;
    double m_boundsBottom = 0.0;
    bool m_visible = false;
};

}  // namespace ravelo
