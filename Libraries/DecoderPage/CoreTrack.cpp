/*
 * Turns a track file into screen geometry and target speeds. The file's sections are cut into
 * points 10 units apart, and the layout walks a pen along them to give each point its position,
 * heading and widths. Loops, pit entry, pit exit and speeds are then found from those points. The
 * core owns the points while sections and loops hold plain pointers to them, so these have to be
 * cleared or renewed together.
 */
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "Libraries/DecoderPage/Core.h"
#include "Libraries/DecoderPage/TCompetitor.h"
#include "Libraries/DecoderPage/TrackFile.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/FileHelpers.h"

namespace ravelo {

namespace {

// Larger files are no track files; they are refused before anything is read. A track's memory
// follows its points, of up to 255 a 37-byte section: both are bounded.
constexpr int64_t kMaxTrackFileSize = 1024 * 1024;

// The length is checked before the buffer is sized, so an oversized file costs no memory. Failures
// after opening are collected in error rather than returned at once, so that one CloseFile serves
// success and failure alike. A short read counts as EIO.
Expected<std::vector<uint8_t>> ReadWholeFile(const std::string& name)
{
    int handle = -1;
    if (const int error = OpenFileForRead(handle, name); error != 0)
        return Unexpected(error, "cannot open " + name);
    int64_t length = 0;
    std::vector<uint8_t> bytes;
    int error = GetFileLength(handle, length);
    if (error == 0 && (length < 0 || length > kMaxTrackFileSize))
        error = EFBIG;
    if (error == 0) {
        bytes.resize(static_cast<size_t>(length));
        if (ReadFromFile(handle, bytes.data(), bytes.size()) != length)
            error = EIO;
    }
    CloseFile(handle);
    if (error != 0)
        return Unexpected(error, "cannot read " + name);
    return bytes;
}

// The bend of one step in degrees, whatever its direction; below the floor it counts as straight.
// A turn of 0.02 radians is about 1.15 degrees, so a floor of 1.5 makes it 0.
double Degrees(double turn, double floor)
{
    const double d = std::fabs(turn) * 360.0 / (2.0 * std::numbers::pi);
    return d < floor ? 0.0 : d;
}

void CopyLoop(const STrackFileLoop& from, CLoop& to)
{
    to.m_id = from.m_id;
    to.m_loopNumber = from.m_loopNumber;
    to.m_pointIndex = from.m_pointIndex;
    to.m_kind = from.m_kind;
    to.m_side = from.m_side;
    to.m_secondNumber = from.m_secondNumber;
    to.m_reserved1 = from.m_reserved1;
    to.m_reserved2 = from.m_reserved2;
    to.m_marker = from.m_marker;
    to.m_enabled = from.m_enabled;
    to.m_point = nullptr;
}

std::unique_ptr<CTrackSection> MakeSection(const STrackFileSection& from)
{
    auto section = std::make_unique<CTrackSection>();
    section->m_index = from.m_index;
    section->m_steps = from.m_steps;
    section->m_turn = from.m_turn;
    section->m_leftRampSteps = from.m_leftRampSteps;
    section->m_rightRampSteps = from.m_rightRampSteps;
    section->m_leftTarget = from.m_leftTarget;
    section->m_rightTarget = from.m_rightTarget;
    return section;
}

void ResetSpecialLoop(CLoop& loop)
{
    const int32_t kind = loop.m_kind;
    loop = CLoop(kind);
}

}  // namespace

// The layout's drawing position along a centre line.
struct CCore::SPen {
    double m_x = 0.0;
    double m_y = 0.0;
    double m_heading = 0.0;
    double m_left = 0.0;
    double m_right = 0.0;
    double m_leftIncrement = 0.0;
    double m_rightIncrement = 0.0;
    // Steps a width ramp still has to go when its section ends; the next section carries on from
    // here.
    int64_t m_leftRemaining = 0;
    int64_t m_rightRemaining = 0;
};

bool CCore::LoadTrack(const std::string& name)
{
    if (name.empty() || name.find('.') == std::string::npos)
        return false;
    Expected<std::vector<uint8_t>> bytes = ReadWholeFile(name);
    if (!bytes) {
        m_trackError = bytes.error().code == EFBIG ? name + ": larger than a track file (1 MiB)" : bytes.error().text;
        DebugPrint("Track file refused: %s\r\n", m_trackError.c_str());
        return false;
    }
    m_trackFileName = name;
    Expected<STrackFile> file = ReadTrackFile(bytes->data(), bytes->size());
    if (file) {
        // The size limit alone would still let through about 28,000 sections of 255 steps, some 7
        // million points, so the steps are added up before a point is allocated.
        int64_t points = 0;
        for (const auto* sections : {&file->m_mainSections, &file->m_pitSections})
            for (const STrackFileSection& s : *sections)
                points += s.m_steps;
        if (points > kMaxTrackPoints)
            file = Unexpected(std::to_string(points) + " track points, more than a track holds (" +
                              std::to_string(kMaxTrackPoints) + ")");
    }
    if (!file) {
        m_trackError = name + ": " + file.error().text;
        DebugPrint("Track file refused: %s\r\n", m_trackError.c_str());
        ClearTrack();
        return false;
    }
    m_trackError.clear();
    ApplyTrack(*file);
    return true;
}

// Each step below reads what an earlier one wrote: PlaceLoop needs the points, ComputeSpeeds the
// pit entry index found by LayoutTrack, FindPitExit the screen positions. ClearTrack leaves
// m_activeLoops empty and nothing here fills it, so RebuildActiveLoops has to follow before a loop
// can be crossed.
void CCore::ApplyTrack(const STrackFile& file)
{
    ClearTrack();
    for (const STrackFileSection& s : file.m_mainSections)
        m_mainSections.push_back(MakeSection(s));
    for (const STrackFileSection& s : file.m_pitSections)
        m_pitSections.push_back(MakeSection(s));
    m_mainLoopCount = file.m_mainLoopCount;
    m_pitLoopCount = file.m_pitLoopCount;
    for (const STrackFileLoop& l : file.m_loops) {
        auto loop = std::make_unique<CLoop>(l.m_kind);
        CopyLoop(l, *loop);
        m_loops.push_back(std::move(loop));
    }
    CLoop* special[] = {&m_startFinishLoop, &m_pitStartFinishLoop, &m_pitInLoop, &m_pitOutLoop};
    for (size_t i = 0; i < 4; ++i)
        CopyLoop(file.m_specialLoops[i], *special[i]);
    m_pitExitIndex = file.m_pitExitIndex;
    m_pitEntryIndex = file.m_pitEntryIndex;
    m_startLeftWidth = file.m_startLeftWidth;
    m_startRightWidth = file.m_startRightWidth;
    m_pitBranchSection = file.m_pitBranchSection;
    m_pitSide = file.m_pitSide;
    std::copy(file.m_reserved.begin(), file.m_reserved.end(), m_reserved);
    m_gradient = file.m_gradient;

    ApplyWidthRamps(m_mainSections, m_startLeftWidth, m_startRightWidth);
    ApplyWidthRamps(m_pitSections, TruncateToInt32(m_pitLeftWidth), TruncateToInt32(m_pitRightWidth));
    m_rememberedRotation = m_rotation;
    BuildTrackPoints();
    // Pit boxes are counted back from here, two points apart: with 100 pit points the base is 90,
    // and numbers 1 and 2 stop at points 89 and 87.
    m_pitBoxBase = static_cast<int32_t>(m_pitPoints.size()) - 10;
    for (const std::unique_ptr<CLoop>& loop : m_loops)
        PlaceLoop(*loop);
    for (CLoop* loop : special)
        PlaceLoop(*loop);

    // The cast makes a negative index huge, so it fails the range test and falls back to the first
    // point.
    const int32_t start = file.m_startPointIndex;
    if (start != 0 && static_cast<uint32_t>(start) < m_mainPoints.size())
        m_startPoint = m_mainPoints[static_cast<size_t>(start)].get();
    else
        m_startPoint = m_mainPoints.empty() ? nullptr : m_mainPoints.front().get();
    m_showRaceInformation = 1;
    LayoutTrack();
    ComputeSpeeds();
    m_rememberedRotation = m_rotation;
    FindPitExit();
}

// Spreads each change of width evenly over its ramp. From 80 to a target of 100 in 10 steps gives
// 2 a step, and the next ramp then starts from 100. Sections without a ramp leave the running
// width alone.
void CCore::ApplyWidthRamps(std::vector<std::unique_ptr<CTrackSection>>& sections, int32_t left, int32_t right)
{
    for (const std::unique_ptr<CTrackSection>& s : sections) {
        if (s->m_leftRampSteps > 0) {
            s->m_leftIncrement = (s->m_leftTarget - left) / s->m_leftRampSteps;
            left = TruncateToInt32(s->m_leftTarget);
        }
        if (s->m_rightRampSteps > 0) {
            s->m_rightIncrement = (s->m_rightTarget - right) / s->m_rightRampSteps;
            right = TruncateToInt32(s->m_rightTarget);
        }
    }
}

// Makes one point per step and numbers them through the whole line, not per section. The sections'
// plain pointers survive the growth of the vector because each point is its own allocation. A new
// build destroys the old points, so loops must be placed again afterwards.
void CCore::BuildTrackPoints()
{
    auto build = [](std::vector<std::unique_ptr<CTrackSection>>& sections,
                    std::vector<std::unique_ptr<CTrackPoint>>& points) {
        points.clear();
        for (const std::unique_ptr<CTrackSection>& s : sections) {
            s->m_points.clear();
            for (int i = 0; i < s->m_steps; ++i) {
                auto point = std::make_unique<CTrackPoint>();
                point->m_index = static_cast<int32_t>(points.size());
                point->m_turn = s->m_turn;
                s->m_points.push_back(point.get());
                points.push_back(std::move(point));
            }
        }
    };
    build(m_mainSections, m_mainPoints);
    build(m_pitSections, m_pitPoints);
}

void CCore::PlaceLoop(CLoop& loop)
{
    const std::vector<std::unique_ptr<CTrackPoint>>& points = loop.IsOnMainTrack() ? m_mainPoints : m_pitPoints;
    // An index of -1 becomes 4294967295 here and leaves the loop unplaced, like an index past the
    // end.
    const uint32_t index = static_cast<uint32_t>(loop.m_pointIndex);
    loop.m_point = index < points.size() ? points[index].get() : nullptr;
}

// Finds each point's speed by driving the line in advance. The bend is read some way ahead, 15
// points at v = 150, and sets a limit: 165 on a straight, 82.5 at 3 degrees a step. The speed
// closes a fortieth of the gap when rising but a seventh when falling, so it brakes harder than it
// accelerates.
void CCore::ComputeSpeeds()
{
    const size_t mainCount = m_mainPoints.size();
    double v = 0.0;
    // The circuit is closed: the second pass starts with the speed the first one ended with
    // instead of 0.
    for (int pass = 0; pass < 2 && mainCount > 0; ++pass) {
        for (size_t i = 0; i < mainCount; ++i) {
            const int64_t ahead = static_cast<int64_t>(i) + TruncateToInt32(v / 30) + 10;
            const size_t j = static_cast<size_t>(((ahead % static_cast<int64_t>(mainCount)) + mainCount) % mainCount);
            const double w = 165 / (Degrees(m_mainPoints[j]->m_turn, 1.5) / 3 + 1);
            v = w > v ? v - (v - w) / 40 : v - (v - w) / 7;
            m_mainPoints[i]->m_speed = TruncateToInt32(v);
        }
    }
    const size_t pitCount = m_pitPoints.size();
    if (pitCount == 0)
        return;
    const uint32_t entry = static_cast<uint32_t>(m_pitEntryIndex);
    // The lane starts with 220 less the speed at its entry, for example 70 after 150; an entry out
    // of range counts as 0.
    v = 220.0 - (entry < mainCount ? m_mainPoints[entry]->m_speed : 0);
    for (size_t i = 0; i < pitCount; ++i) {
        const int64_t ahead = static_cast<int64_t>(i) + TruncateToInt32(v / 30) + 10;
        // The pit lane does not close on itself, so looking past its end settles on the last
        // point.
        const size_t j = static_cast<size_t>(std::clamp<int64_t>(ahead, 0, static_cast<int64_t>(pitCount) - 1));
        const double w = 55 / (Degrees(m_pitPoints[j]->m_turn, 2.0) / 3 + 1);
        v = w > v ? v - (v - w) / 20 : v - (v - w) / 7;
        m_pitPoints[i]->m_speed = TruncateToInt32(v);
    }
}

// The standings go before the competitors they point to, and RebuildActiveLoops runs once the
// loops are gone or reset, so that no old address stays in its list. Widths, pit indices and the
// file name keep their values.
void CCore::ClearTrack()
{
    m_mainSections.clear();
    m_pitSections.clear();
    m_mainPoints.clear();
    m_pitPoints.clear();
    m_standings.clear();
    m_competitors.clear();
    m_loops.clear();
    for (CLoop* loop : {&m_startFinishLoop, &m_pitStartFinishLoop, &m_pitInLoop, &m_pitOutLoop})
        ResetSpecialLoop(*loop);
    m_startPoint = nullptr;
    m_mainLoopCount = 0;
    m_pitLoopCount = 0;
    RebuildActiveLoops();
    m_finished = 0;
    m_running = 0;
    m_showRaceInformation = 0;
    m_originX = m_viewWidth / 2;
    m_originY = m_viewHeight / 2;
    m_scale = kInitialScale;
}

void CCore::SetViewSize(int width, int height)
{
    m_viewWidth = width;
    m_viewHeight = height;
}

void CCore::LayoutTrack()
{
    SPen pen;
    pen.m_x = m_originX;
    pen.m_y = m_originY;
    pen.m_heading = m_rotation;
    pen.m_left = m_startLeftWidth;
    pen.m_right = m_startRightWidth;
    double pitX = m_originX;
    double pitY = m_originY;
    double pitHeading = m_rotation;
    // Main points laid out so far. After sections of 20 and 30 steps it is 50, the index of the
    // next section's first point, which becomes the pit entry if the lane branches there.
    int32_t before = 0;
    for (const std::unique_ptr<CTrackSection>& s : m_mainSections) {
        // Taken before the section is laid out, while the pen still stands at its start. Without a
        // matching section the pit lane begins at the origin and the entry index stays as it was.
        if (s->m_index == m_pitBranchSection) {
            m_pitEntryIndex = before;
            const double h = pen.m_heading;
            pitHeading = h;
            if (m_pitSide != 0) {
                // Puts the pit lane's outer border on the main track's border: with a right width
                // of 40 and a pit width of 8 its centre lies 32 units out, and 32 + 8 is 40 again.
                const double g = (pen.m_right - m_pitRightWidth) * m_scale;
                pitX = pen.m_x - std::sin(h) * g;
                pitY = pen.m_y + std::cos(h) * g;
            } else {
                const double g = (pen.m_left - m_pitLeftWidth) * m_scale;
                pitX = pen.m_x + std::sin(h) * g;
                pitY = pen.m_y - std::cos(h) * g;
            }
        }
        LayoutSection(pen, *s);
        before += s->m_steps;
    }
    SPen pit;
    pit.m_x = pitX;
    pit.m_y = pitY;
    pit.m_heading = pitHeading;
    const bool pitWidths = m_pitLeftWidth > 0 && m_pitRightWidth > 0;
    pit.m_left = pitWidths ? m_pitLeftWidth : m_startLeftWidth;
    pit.m_right = pitWidths ? m_pitRightWidth : m_startRightWidth;
    for (const std::unique_ptr<CTrackSection>& s : m_pitSections)
        LayoutSection(pit, *s);
    // Loops come last because they read the positions just given to their points.
    for (const std::unique_ptr<CLoop>& loop : m_loops)
        LayoutLoop(*loop);
    for (CLoop* loop : {&m_startFinishLoop, &m_pitStartFinishLoop, &m_pitInLoop, &m_pitOutLoop})
        LayoutLoop(*loop);
}

// Works out the post in track units along and across the point's heading, then scales it to
// pixels. An unplaced loop only becomes invisible; its old outline stays.
void CCore::LayoutLoop(CLoop& loop) const
{
    if (!loop.IsPlaced()) {
        loop.m_visible = false;
        return;
    }
    const CTrackPoint& p = *loop.m_point;
    const double s = m_scale;
    const double margin = 70 * s;
    loop.m_visible =
        p.m_x >= -margin && p.m_x <= m_viewWidth + margin && p.m_y >= -margin && p.m_y <= m_viewHeight + margin;
    // Half a turn reverses the offsets below, so one set of formulas serves both sides.
    const double h = p.m_heading + (loop.m_side != 0 ? 3.1415926535 : 0.0);
    const double sn = std::sin(h), cs = std::cos(h);
    const double left = p.m_leftWidth, right = p.m_rightWidth;
    // With side 0 the line runs from the right border to 20 units beyond the left one. The board
    // then goes 65 further out, 20 back along the track and 65 in again; the second c2 closes it.
    const STrackScreenPoint c1{p.m_x - sn * right * s, p.m_y + cs * right * s};
    const STrackScreenPoint c2{p.m_x + sn * (left + 20) * s, p.m_y - cs * (left + 20) * s};
    const STrackScreenPoint c3{p.m_x + sn * (left + 85) * s, p.m_y - cs * (left + 85) * s};
    const STrackScreenPoint c4{c3.m_x - cs * 20 * s, c3.m_y - sn * 20 * s};
    const STrackScreenPoint c5{c4.m_x - sn * 65 * s, c4.m_y + cs * 65 * s};
    const STrackScreenPoint label{c5.m_x - cs * 4 * s, c5.m_y - sn * 4 * s};
    const STrackScreenPoint corners[6] = {c1, c2, c3, c4, c5, c2};
    for (int i = 0; i < 6; ++i)
        loop.m_post[i] = {TruncateToInt32(corners[i].m_x), TruncateToInt32(corners[i].m_y)};
    loop.m_label = {TruncateToInt32(label.m_x), TruncateToInt32(label.m_y)};
    // A heading of 0 gives 900, and a heading of a quarter turn gives 0.
    loop.m_labelEscapement = 900 - TruncateToInt32(h * 10 / 6.283185307 * 360);
    loop.m_labelWidth = std::max(1, TruncateToInt32(8 * s));
    loop.m_labelHeight = std::max(1, TruncateToInt32(20 * s));
}

// Moves the pen through one section and records both borders. The pen leaves with its position,
// heading, widths and unfinished ramps, so the next section joins without a gap, and sections must
// be laid out in track order. The start is recorded too: n steps give n + 1 positions on each
// border.
void CCore::LayoutSection(SPen& pen, CTrackSection& section)
{
    const double s = m_scale;
    auto border = [&section, &pen, s](bool extend) {
        const double h = pen.m_heading;
        const STrackScreenPoint left{pen.m_x + std::sin(h) * pen.m_left * s, pen.m_y - std::cos(h) * pen.m_left * s};
        const STrackScreenPoint right{pen.m_x - std::sin(h) * pen.m_right * s, pen.m_y + std::cos(h) * pen.m_right * s};
        section.m_leftBorder.push_back(left);
        section.m_rightBorder.push_back(right);
        const double margin = extend ? 1.0 : 0.0;
        // The first pair replaces the bounds of the last layout; later pairs only widen them, by a
        // pixel more than needed.
        if (!extend) {
            section.m_boundsLeft = section.m_boundsRight = left.m_x;
            section.m_boundsTop = section.m_boundsBottom = left.m_y;
        }
        for (const STrackScreenPoint& p : {left, right}) {
            section.m_boundsLeft = std::min(section.m_boundsLeft, p.m_x - margin);
            section.m_boundsRight = std::max(section.m_boundsRight, p.m_x + margin);
            section.m_boundsTop = std::min(section.m_boundsTop, p.m_y - margin);
            section.m_boundsBottom = std::max(section.m_boundsBottom, p.m_y + margin);
        }
    };
    section.m_leftBorder.clear();
    section.m_rightBorder.clear();
    border(false);
    // A ramp longer than its section runs on: 30 steps in a section of 20 leave 10 for the next,
    // unless that one starts a ramp of its own.
    int64_t leftRemaining = section.m_leftRampSteps > 0 ? section.m_leftRampSteps : pen.m_leftRemaining;
    int64_t rightRemaining = section.m_rightRampSteps > 0 ? section.m_rightRampSteps : pen.m_rightRemaining;
    double leftIncrement = pen.m_leftIncrement + section.m_leftIncrement;
    double rightIncrement = pen.m_rightIncrement + section.m_rightIncrement;
    for (CTrackPoint* point : section.m_points) {
        pen.m_heading += section.m_turn;
        pen.m_x += std::cos(pen.m_heading) * 10 * s;
        pen.m_y += std::sin(pen.m_heading) * 10 * s;
        point->m_x = pen.m_x;
        point->m_y = pen.m_y;
        point->m_heading = pen.m_heading;
        point->m_turn = section.m_turn;
        // The point keeps the width before this step's increment; the border added below uses the
        // width after it.
        point->m_leftWidth = TruncateToInt32(pen.m_left);
        point->m_rightWidth = TruncateToInt32(pen.m_right);
        pen.m_left += leftIncrement;
        pen.m_right += rightIncrement;
        // Without a ramp the counter starts at 0 or below and only falls, so it does not meet this
        // test.
        if (--leftRemaining == 0)
            leftIncrement = 0.0;
        if (--rightRemaining == 0)
            rightIncrement = 0.0;
        border(true);
    }
    section.m_outline = section.m_leftBorder;
    section.m_outline.insert(section.m_outline.end(), section.m_rightBorder.rbegin(), section.m_rightBorder.rend());
    pen.m_leftIncrement = leftIncrement;
    pen.m_rightIncrement = rightIncrement;
    pen.m_leftRemaining = leftRemaining;
    pen.m_rightRemaining = rightRemaining;
    section.m_visible = section.m_boundsRight >= 0 && section.m_boundsLeft <= m_viewWidth &&
                        section.m_boundsBottom >= 0 && section.m_boundsTop <= m_viewHeight;
}

void CCore::MainExtent(double& minX, double& minY, double& maxX, double& maxY) const
{
    minX = minY = maxX = maxY = 0.0;
    bool first = true;
    for (const std::unique_ptr<CTrackPoint>& p : m_mainPoints) {
        minX = first ? p->m_x : std::min(minX, p->m_x);
        maxX = first ? p->m_x : std::max(maxX, p->m_x);
        minY = first ? p->m_y : std::min(minY, p->m_y);
        maxY = first ? p->m_y : std::max(maxY, p->m_y);
        first = false;
    }
}

// Lays the track out three times: to measure it at the present scale, to measure it at the new
// one, and to settle it at the shifted origin.
void CCore::FitTrack(int width, int height)
{
    LayoutTrack();
    if (m_mainPoints.empty())
        return;
    double minX, minY, maxX, maxY;
    MainExtent(minX, minY, maxX, maxY);
    // An extent of 400 by 250 at scale 0.2 in a window of 800 by 600 gives 800/400 = 2 and 600/300
    // = 2, hence 0.2 x 2 x 0.85 = 0.34.
    const double scale = std::min(width / (maxX - minX), height / (maxY - minY + 50)) * m_scale * 0.85;
    // A track without extent, or a window without size, keeps the scale it has.
    if (std::isfinite(scale) && scale > 0)
        m_scale = scale;
    LayoutTrack();
    MainExtent(minX, minY, maxX, maxY);
    const int32_t x0 = TruncateToInt32(minX), x1 = TruncateToInt32(maxX);
    const int32_t y0 = TruncateToInt32(minY), y1 = TruncateToInt32(maxY);
    // The shift is relative to the present origin: a track from 100 to 500 in a width of 800 moves
    // by (800 - 400) / 2 - 100 = 100 and then spans 200 to 600.
    m_originX += (width - x1 + x0) / 2 - x0;
    m_originY += (height - y1 + y0) / 2 - y0;
    LayoutTrack();
    m_redraw = 1;
}

// Distance is the sum of the x and y differences in pixels, so it depends on the current layout
// and scale. Of equally near points the first wins; if none is nearer than 999 the exit becomes
// -1. Without a pit lane the index stays as it was.
void CCore::FindPitExit()
{
    if (m_pitPoints.empty())
        return;
    const CTrackPoint& last = *m_pitPoints.back();
    double best = 999.0;
    int32_t found = -1;
    for (const std::unique_ptr<CTrackPoint>& p : m_mainPoints) {
        const double d = std::fabs(p->m_x - last.m_x) + std::fabs(p->m_y - last.m_y);
        if (d < best) {
            best = d;
            found = p->m_index;
        }
    }
    m_pitExitIndex = found;
}

}  // namespace ravelo
