#pragma once
// The simulator's track and race drawn into a device context: background, sections, loops with
// their rotated labels, the start line, every competitor as an arrow with a marker and its number,
// the race line and the finished banner. All positions come from the core's layout.

#include <cstdint>
#include <string>

#include <QFont>
#include <QRect>

#include "console/controls/Colors.h"

namespace ravelo {

class CCore;
class CDC;
class CLoop;
class CTCompetitor;
class CTrackSection;

// Thread: the GUI thread, like the page and the core it draws.
class CTrackDrawing {
public:
    static constexpr COLORREF kTrackColour = RGB(60, 60, 60);
    static constexpr COLORREF kBackground = RGB(29, 79, 116);
    static constexpr COLORREF kInformationColour = RGB(255, 255, 0);
    static constexpr int kMarkerSize = 15;
    // Below this scale no arrows are drawn; from it on loop labels are.
    static constexpr double kDetailScale = 0.3;

    explicit CTrackDrawing(const CCore& core);

    // Colour of a loop of the kind: 0 green, 1 cyan, 2 and 3 white, 4 yellow, 5 red.
    static COLORREF LoopColour(int32_t kind);

    // The background over the clip box (a gradient when the track asks for one), then the track.
    void Paint(CDC& dc, const QRect& clip) const;
    void DrawTrack(CDC& dc) const;
    void DrawSection(CDC& dc, const CTrackSection& section) const;
    void DrawLoop(CDC& dc, const CLoop& loop) const;
    void DrawStartLine(CDC& dc) const;
    void DrawCompetitor(CDC& dc, CTCompetitor& competitor) const;
    void DrawRaceInformation(CDC& dc) const;

    // The race line, "%s %s: %d %s  (%d %s)"; laps to go never fall below 0.
    std::string RaceInformation() const;
    std::string FinishedBanner() const;

private:
    const CCore& m_core;
    QFont m_labelFont;
    QFont m_informationFont;
};

}  // namespace ravelo
