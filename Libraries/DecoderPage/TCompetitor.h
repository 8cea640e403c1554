#pragma once

#include <cstdint>
#include <string>

namespace ravelo {

class CCore;
class CTrackPoint;

// What every competitor shown on the simulator's track has: position, colour, laps.
// Thread: the simulator's thread, like its core.
class CTCompetitor {
public:
    enum EState : int32_t {
        kOnGrid = 0,
        kRacing = 1,
        kInPitLane = 2,
        kPastPitIn = 3,
        kPastPitOut = 4,
        kRetired = 5,
        kFinished = 6,
    };

    CTCompetitor() = default;
    virtual ~CTCompetitor() = default;
    CTCompetitor(const CTCompetitor&) = delete;
    CTCompetitor& operator=(const CTCompetitor&) = delete;

    // Back on the grid with no laps; the colour follows from the number.
    virtual void Initialize(CCore* core, int32_t number);
    // One simulation step; the base only follows its position.
    virtual void Move() { UpdateBounds(); }
    // The drawing rectangle follows the position and the number's width; it is joined with the
    // rectangle of the last drawing, and the competitor is visible while that union meets the view.
    virtual void UpdateBounds();

    // r = 17n, g = 65n, b = 129n, each mod 255, all raised by 50 when their sum is below 255.
    static uint32_t ColourOf(int32_t number);

    CCore* m_core = nullptr;
    std::string m_name;
    const CTrackPoint* m_currentPoint = nullptr;
    int32_t m_x = 500;
    int32_t m_y = 500;
    double m_heading = 0.0;
    int32_t m_state = kOnGrid;
    int32_t m_pointIndex = 0;
    double m_distance = 0.0;  // beyond the current point, 0 to 10 units
    double m_lateralOffset = 0.0;
    int32_t m_laps = 0;
    double m_lapsToPitStop = 2.0;
    int32_t m_inPitLane = 0;
    int32_t m_atPitBox = 0;
    uint64_t m_pitStopStart = 0;
    int64_t m_totalTime = 0;
    uint32_t m_colour = 0;  // 0x00BBGGRR
    int32_t m_visible = 1;

    // Drawing: the number's width (6 pixels a character, less 6), the rectangle at the current
    // position, the one last drawn, and their union; left, top, right, bottom.
    struct SBounds {
        int32_t m_left = 0;
        int32_t m_top = 0;
        int32_t m_right = 0;
        int32_t m_bottom = 0;
    };
    int32_t m_labelWidth = 0;
    SBounds m_bounds;
    SBounds m_previousBounds;
    SBounds m_unionBounds;
};

}  // namespace ravelo
