#pragma once
// The viewer's own forms of the camera records: a frame placed in the strip with its decoded
// picture, a mark with its drawing place, and the passing being judged. GUI thread.

#include <cstdint>

#include <QColor>
#include <QImage>

#include "Libraries/TimingPage/camera/BaseFrameData.h"

namespace ravelo {

class CCMComm;

class CFrameImage : public CBaseFrameData {
public:
    // Decoded pictures larger than this are refused before decoding: a camera strip is a few
    // thousand lines of at most a few thousand pixels.
    static constexpr int kMaxSide = 32768;
    static constexpr int64_t kMaxPixels = 64LL * 1024 * 1024;

    explicit CFrameImage(CCMComm* comm, const CBaseFrameData& frame);

    // Decodes the image block once; a block that does not decode, or names a size above the caps,
    // leaves no picture.
    bool Decode();
    // Drawn size from the zoom; a scaled copy while either factor is below 1.
    void Scale(double zoomX, double zoomY);
    // The line under a strip column, or null.
    const CBaseFrameHeaderInfo* LineAt(int x) const;
    int64_t ShownLineTime(const CBaseFrameHeaderInfo& line) const { return line.GetRelativeTime(m_reference); }
    bool RunsForward() const { return (m_frameFlags & 1) != 0; }

    CCMComm* m_comm;
    int m_x = 0;
    int m_drawnWidth = 0;
    int m_drawnHeight = 0;
    STimeReference m_reference;
    QImage m_full;
    QImage m_scaled;
    bool m_decoded = false;
    int m_sourceWidth = 0;
    int m_sourceHeight = 0;
};

class CFrameImageEvent : public CBaseFrameDataEvent {
public:
    CFrameImageEvent() = default;
    explicit CFrameImageEvent(const CBaseFrameDataEvent& event) : CBaseFrameDataEvent(event) {}
    int m_x = -1;
    int m_top = 0;
    int m_height = 0;
    QColor m_color;
};

// The passing being judged: its race time, the applied correction and the candidate one picked
// on the strip.
class CFrameResultEvent : public CFrameImageEvent {
public:
    CFrameResultEvent() { m_kind = kEventViewedPassing; }
    int64_t m_raceTime = 0;
    int64_t m_correction = 0;
    int64_t m_candidateCorrection = 0;
};

}  // namespace ravelo
