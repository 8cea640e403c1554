/*
 * Gives a competitor its starting state and colour and works out the rectangle to redraw.
 * UpdateBounds reads the position, the core's scale and view, and the rectangle last drawn, which
 * it leaves for others to set.
 */
#include "Libraries/DecoderPage/TCompetitor.h"

#include <algorithm>

#include "Libraries/DecoderPage/Core.h"

namespace ravelo {

// Number 1 gives 17, 65 and 129; their sum of 211 is below 255, so they become 67, 115 and 179,
// packed as 0x00B37343 with red in the lowest byte.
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

void CTCompetitor::UpdateBounds()
{
    if (m_core == nullptr)
        return;
    const int32_t m = static_cast<int32_t>(7 * m_core->m_scale);
    m_labelWidth = 6 * static_cast<int32_t>(m_name.size()) - 6;
    const int32_t w = m_labelWidth;
    m_bounds = {std::min(m_x - m, m_x - w - 15), m_y - m, std::max(m_x + m, m_x + 15 + w), m_y + m + 30};
    const SBounds& p = m_previousBounds;
    // An empty previous rectangle means nothing was drawn yet; joining it would stretch the union
    // to the view's corner at 0, 0.
    const bool hadPrevious = p.m_right > p.m_left && p.m_bottom > p.m_top;
    m_unionBounds = !hadPrevious
                        ? m_bounds
                        : SBounds{std::min(p.m_left, m_bounds.m_left), std::min(p.m_top, m_bounds.m_top),
                                  std::max(p.m_right, m_bounds.m_right), std::max(p.m_bottom, m_bounds.m_bottom)};
    const SBounds& u = m_unionBounds;
    m_visible = u.m_right > 0 && u.m_left < m_core->m_viewWidth && u.m_bottom > 0 && u.m_top < m_core->m_viewHeight;
}

}  // namespace ravelo
