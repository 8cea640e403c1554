#pragma once

#include <cstdint>

namespace ravelo {

// One 10-unit step of a centre line (main track or pit lane), as the layout leaves it.
// Thread: the simulator's thread, like its core.
class CTrackPoint {
public:
    double m_x = 0.0;  // screen position after the step
    double m_y = 0.0;
    double m_heading = 0.0;    // direction after the step, radians
    double m_turn = 0.0;       // the section's heading change per step
    int32_t m_rightWidth = 0;  // half-widths before the step's width change
    int32_t m_leftWidth = 0;
    int32_t m_speed = 0;  // curvature speed, base of a competitor's target speed
    int32_t m_index = 0;  // position in its list
};

}  // namespace ravelo
