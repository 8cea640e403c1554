#pragma once
// The simulator's track and race: the main track and pit lane as sections and points, the
// timing loops, the competitors and their standings.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/DecoderPage/Loop.h"
#include "Libraries/DecoderPage/TrackPoint.h"
#include "Libraries/DecoderPage/TrackSection.h"

namespace ravelo {

class CTCompetitor;
struct STrackFile;

// Thread: the simulator's thread only (the console page's timers and commands); no locks.
class CCore {
public:
    static constexpr double kPitHalfWidth = 8.0;
    static constexpr double kInitialScale = 0.2;

    CCore();
    virtual ~CCore();
    CCore(const CCore&) = delete;
    CCore& operator=(const CCore&) = delete;

    // --- Track (CoreTrack.cpp) ----------------------------------------------------------------
    // Reads a track file into the core, which first loses its race. A missing file, an empty name
    // or one without "." leaves everything as it is (false); a file that ends early or whose
    // counts exceed its size leaves an empty track (false).
    // Files over 1 MiB and tracks of more than kMaxTrackPoints points are refused too, with an
    // empty track; the reason of a refusal is kept.
    bool LoadTrack(const std::string& name);
    static constexpr int64_t kMaxTrackPoints = 100000;
    const std::string& GetTrackError() const { return m_trackError; }
    // The track from a file already read; the race is lost first.
    void ApplyTrack(const STrackFile& file);
    // Empties the track and the race.
    void ClearTrack();
    // Every screen position from the sections, scale, origin and rotation.
    void LayoutTrack();
    // The post, label and visibility of a placed loop for the current scale and view (part of
    // every layout); the side flag puts post and label across the track.
    void LayoutLoop(CLoop& loop) const;
    // Scale and origin so that the main track fills a window of width by height pixels.
    void FitTrack(int width, int height);
    // The main point nearest to the end of the pit lane becomes the pit exit.
    void FindPitExit();
    // The view the layout fits into; the origin moves to its centre on the next clear.
    void SetViewSize(int width, int height);

    // --- Race -----------------------------------------------------------------------------------
    // The loops that produce passings: start/finish, the ordinary loops in file order, pit
    // start/finish, pit-in, pit-out, each only when placed.
    void RebuildActiveLoops();
    // More completed laps first, then the smaller total time.
    void SortStandings();

    // The track.
    std::vector<std::unique_ptr<CTrackSection>> m_mainSections;
    std::vector<std::unique_ptr<CTrackSection>> m_pitSections;
    std::vector<std::unique_ptr<CTrackPoint>> m_mainPoints;
    std::vector<std::unique_ptr<CTrackPoint>> m_pitPoints;
    std::vector<std::unique_ptr<CLoop>> m_loops;
    CLoop m_startFinishLoop{CLoop::kStartFinish};
    CLoop m_pitStartFinishLoop{CLoop::kPitStartFinish};
    CLoop m_pitInLoop{CLoop::kPitIn};
    CLoop m_pitOutLoop{CLoop::kPitOut};
    std::vector<CLoop*> m_activeLoops;
    const CTrackPoint* m_startPoint = nullptr;
    int32_t m_pitEntryIndex = 0;
    int32_t m_pitExitIndex = -1;
    int32_t m_pitBoxBase = 0;
    int32_t m_startLeftWidth = 0;
    int32_t m_startRightWidth = 0;
    double m_pitLeftWidth = kPitHalfWidth;
    double m_pitRightWidth = kPitHalfWidth;
    int32_t m_pitBranchSection = 0;
    int32_t m_pitSide = 0;
    int32_t m_reserved[6] = {};
    int32_t m_gradient = 0;
    int32_t m_mainLoopCount = 0;
    int32_t m_pitLoopCount = 0;
    int32_t m_showRaceInformation = 0;
    std::string m_trackFileName;
    std::string m_trackError;

    // The layout.
    double m_scale = kInitialScale;
    double m_originX = 0.0;
    double m_originY = 0.0;
    double m_rotation = 0.0;
    double m_rememberedRotation = 0.0;
    int m_viewWidth = 0;
    int m_viewHeight = 0;

    // The race.
    std::vector<std::unique_ptr<CTCompetitor>> m_competitors;  // creation order
    std::vector<CTCompetitor*> m_standings;                    // race order
    int32_t m_competitorCount = 10;
    int32_t m_lapCount = 100;
    int32_t m_retirePercentage = 0;
    int32_t m_pitStopCount = 0;
    int32_t m_randomSpeedChanges = 1;
    int32_t m_frameRate = 25;
    double m_timeScale = 1'000'000.0;  // microseconds of real time per simulated second
    int32_t m_running = 0;
    int32_t m_paused = 0;
    int32_t m_finished = 0;
    int32_t m_redraw = 0;

private:
    struct SPen;
    void ApplyWidthRamps(std::vector<std::unique_ptr<CTrackSection>>& sections, int32_t left, int32_t right);
    void BuildTrackPoints();
    void PlaceLoop(CLoop& loop);
    void LayoutSection(SPen& pen, CTrackSection& section);
    void ComputeSpeeds();
    void MainExtent(double& minX, double& minY, double& maxX, double& maxY) const;
};

}  // namespace ravelo
