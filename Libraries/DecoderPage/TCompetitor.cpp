#include "Libraries/DecoderPage/TCompetitor.h"

namespace ravelo {

uint32_t CTCompetitor::ColourOf(int32_t number)
{
    int32_t r = (17 * number) % 255;
    int32_t g = (65 * number) % 255;
    int32_t b = (129 * number) % 255;
    if (r + g + b < 255) {
        r += 50;
        g += 50;
        b += 50;
    }
    return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}

void CTCompetitor::Initialize(CCore* core, int32_t number)
{
    m_core = core;
    m_pointIndex = 0;
    m_distance = 0.0;
    m_lateralOffset = 0.0;
    m_laps = 0;
    m_totalTime = 0;
    m_currentPoint = nullptr;
    m_inPitLane = 0;
    m_atPitBox = 0;
    m_pitStopStart = 0;
    m_state = kOnGrid;
    m_lapsToPitStop = 2.0;
    m_x = 500;
    m_y = 500;
    m_visible = 1;
    m_colour = ColourOf(number);
}

}  // namespace ravelo
