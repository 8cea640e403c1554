#pragma once

#include <cstdint>

namespace ravelo {

class CTrackPoint;

// A screen position in whole pixels.
struct SLoopPixel {
    int32_t m_x = 0;
    int32_t m_y = 0;
};

// A timing loop on a point of the main track or pit lane. Its loop number becomes a
// passing's decoder id and chooses the timeline code.
// Thread: the simulator's thread, like its core.
class CLoop {
public:
    enum EKind : int32_t {
        kMainTrack = 0,
        kPitLane = 1,
        kStartFinish = 2,
        kPitStartFinish = 3,
        kPitIn = 4,
        kPitOut = 5,
    };

    explicit CLoop(int32_t kind = kMainTrack)
        : m_kind(kind), m_marker(kind == kMainTrack || kind == kStartFinish ? 1 : 3)
    {
    }

    // Kinds 0 and 2 lie on the main track, the others in the pit lane.
    bool IsOnMainTrack() const { return m_kind == kMainTrack || m_kind == kStartFinish; }
    bool IsPlaced() const { return m_point != nullptr; }

    int32_t m_id = -1;  // replaces the loop number when that is -1
    int32_t m_loopNumber = -1;
    int32_t m_pointIndex = -1;
    int32_t m_kind;
    int32_t m_side = 0;  // nonzero: post and label on the other side
    int32_t m_secondNumber = -1;
    double m_reserved1 = 0.0;
    double m_reserved2 = 0.0;
    int32_t m_marker;  // passings carry 2 x marker as their passing bits
    int32_t m_enabled = 1;
    const CTrackPoint* m_point = nullptr;  // none: unplaced

    // From the layout (CCore::LayoutLoop): shown while its point lies near the view; the post's
    // outline, where its label starts, and the label's rotation (tenths of a degree) and size.
    bool m_visible = false;
    SLoopPixel m_post[6];
    SLoopPixel m_label;
    int32_t m_labelEscapement = 0;
    int32_t m_labelWidth = 1;
    int32_t m_labelHeight = 1;
};

}  // namespace ravelo
