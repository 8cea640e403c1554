/*
 * Paints the whole simulator view from the core's state: background, track, loops, competitors and
 * race information. Paint fills the background and hands over to DrawTrack, whose order decides
 * what covers what. Positions are used as pixels already placed in the view, while sizes such as
 * arrows are multiplied by the core's scale here. Loop labels and arrows depend on kDetailScale,
 * so a small view shows just loop posts and competitor markers. The core is held by const
 * reference, yet drawing a competitor updates its stored bounds.
 */
#include "Libraries/DecoderPage/simulator/TrackDrawing.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include "Libraries/DecoderPage/Core.h"
#include "Libraries/DecoderPage/Loop.h"
#include "Libraries/DecoderPage/TCompetitor.h"
#include "Libraries/DecoderPage/TrackPoint.h"
#include "Libraries/DecoderPage/TrackSection.h"
#include "Libraries/DecoderPage/simulator/SimulatorTexts.h"
#include "console/controls/DC.h"
#include "framework/kernel/TextConversion.h"

namespace ravelo {

namespace {

QFont MakeFont(const char* family, int points, bool bold)
{
    QFont font(QString::fromLatin1(family));
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

// A font of the given cell height and average character width in pixels.
QFont SizedFont(int height, int width)
{
    QFont font(QStringLiteral("Arial"));
    // A pixel size has to be above zero, which a label height at a tiny scale may not be.
    font.setPixelSize(std::max(1, height));
    const int natural = QFontMetrics(font).averageCharWidth();
    // Stretch is a percentage of the font's natural width: 12 wanted pixels against a natural 8
    // give 150. The test avoids a division by zero, and the clamp keeps to the range Qt accepts.
    if (natural > 0)
        font.setStretch(std::clamp(width * 100 / natural, 1, 4000));
    return font;
}

QPolygonF Polygon(const std::vector<STrackScreenPoint>& points)
{
    QPolygonF polygon;
    polygon.reserve(static_cast<int>(points.size()));
    for (const STrackScreenPoint& p : points)
        polygon << QPointF(p.m_x, p.m_y);
    return polygon;
}

}  // namespace

CTrackDrawing::CTrackDrawing(const CCore& core)
    : m_core(core), m_labelFont(MakeFont("Arial", 15, true)), m_informationFont(MakeFont("Arial", 8, false))
{
}

COLORREF CTrackDrawing::LoopColour(int32_t kind)
{
    switch (kind) {
    case CLoop::kMainTrack:
        return RGB(0, 255, 0);
    case CLoop::kPitLane:
        return RGB(0, 255, 255);
    case CLoop::kPitIn:
        return RGB(255, 255, 0);
    case CLoop::kPitOut:
        return RGB(255, 0, 0);
    default:
        return RGB(255, 255, 255);
    }
}

void CTrackDrawing::Paint(CDC& dc, const QRect& clip) const
{
    dc.SetBkMode(TRANSPARENT);
    if (m_core.m_gradient != 0) {
        const int e = clip.height();
        // The shade grows from black towards purple: at a height of 256, i = 128 gives 64 and the
        // last step, 253, gives 126. Bands are two rows high and advance by one, so the next band
        // covers the lower row of the one before. Heights below 3 skip the loop, and with it the
        // division by e.
        for (int i = 0; i <= e - 3; ++i) {
            const int c = i * 128 / e;
            dc.FillSolidRect(QRect(clip.left(), clip.top() + i + 1, clip.width(), 2), RGB(c, 0, c));
        }
    } else {
        // right() and bottom() of a QRect are inclusive, hence the + 1. The fill covers the view
        // even if the clip is smaller.
        dc.FillSolidRect(QRect(0, 0, std::max(clip.right() + 1, m_core.m_viewWidth),
                               std::max(clip.bottom() + 1, m_core.m_viewHeight)),
                         kBackground);
    }
    DrawTrack(dc);
}

void CTrackDrawing::DrawTrack(CDC& dc) const
{
    // Pit sections come first so that the main track covers them where they meet; loops follow, to
    // stay visible on top of both.
    for (const std::unique_ptr<CTrackSection>& s : m_core.m_pitSections)
        DrawSection(dc, *s);
    for (const std::unique_ptr<CTrackSection>& s : m_core.m_mainSections)
        DrawSection(dc, *s);
    for (const std::unique_ptr<CLoop>& loop : m_core.m_loops)
        DrawLoop(dc, *loop);
    // A number of -1 marks a start/finish loop that is not to be drawn.
    if (m_core.m_startFinishLoop.m_loopNumber != -1)
        DrawLoop(dc, m_core.m_startFinishLoop);
    DrawLoop(dc, m_core.m_pitStartFinishLoop);
    DrawLoop(dc, m_core.m_pitInLoop);
    DrawLoop(dc, m_core.m_pitOutLoop);
    if (m_core.m_startPoint != nullptr)
        DrawStartLine(dc);
    // DrawCompetitor relies on this font being selected, and it must come after the loops because
    // DrawLoop selects its own.
    dc.SelectFont(m_labelFont);
    // Runs from last to first, so the leader is painted last and stays on top in a crowd.
    for (auto it = m_core.m_standings.rbegin(); it != m_core.m_standings.rend(); ++it)
        DrawCompetitor(dc, **it);
    DrawRaceInformation(dc);
}

void CTrackDrawing::DrawSection(CDC& dc, const CTrackSection& section) const
{
    if (!section.m_visible)
        return;
    // The surface is filled without a visible edge, as pen and brush share a colour; the white
    // borders are open lines, so the section's ends stay unmarked and neighbours join up.
    QPainter& p = *dc.GetPainter();
    p.setPen(QPen(ToQColor(kTrackColour), 1));
    p.setBrush(ToQColor(kTrackColour));
    p.drawPolygon(Polygon(section.m_outline));
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(Polygon(section.m_leftBorder));
    p.drawPolyline(Polygon(section.m_rightBorder));
}

void CTrackDrawing::DrawLoop(CDC& dc, const CLoop& loop) const
{
    if (!loop.m_visible || !loop.IsPlaced())
        return;
    QPainter& p = *dc.GetPainter();
    const COLORREF colour = LoopColour(loop.m_kind);
    QPolygon post;
    for (const SLoopPixel& c : loop.m_post)
        post << QPoint(c.m_x, c.m_y);
    p.setPen(QPen(ToQColor(colour), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(post);
    if (m_core.m_scale < kDetailScale)
        return;
    // The label's escapement turns it counter-clockwise on the screen.
    p.save();
    p.translate(loop.m_label.m_x, loop.m_label.m_y);
    // The escapement is in tenths of a degree and Qt turns clockwise for positive angles, so 900
    // becomes -90. The translation before it makes the label's position the centre of the turn,
    // and save and restore keep both away from later drawing.
    p.rotate(-loop.m_labelEscapement / 10.0);
    dc.SelectFont(SizedFont(loop.m_labelHeight, loop.m_labelWidth));
    dc.SetTextColor(colour);
    dc.TextOut(0, 0, QString::fromStdString(FormatText(" %d (%d)", loop.m_loopNumber, loop.m_marker)));
    p.restore();
}

void CTrackDrawing::DrawStartLine(CDC& dc) const
{
    const CTrackPoint& p = *m_core.m_startPoint;
    const double s = m_core.m_scale, h = p.m_heading;
    const double left = p.m_leftWidth, right = p.m_rightWidth;
    QPainter& painter = *dc.GetPainter();
    painter.setPen(QPen(Qt::white, static_cast<int>(2 * s)));
    painter.drawLine(QPointF(p.m_x + std::sin(h) * left * s, p.m_y - std::cos(h) * right * s),
                     QPointF(p.m_x - std::sin(h) * left * s, p.m_y + std::cos(h) * right * s));
}

// Takes the competitor non-const because its previous bounds are replaced after drawing; an
// invisible one returns early and keeps the old ones.
void CTrackDrawing::DrawCompetitor(CDC& dc, CTCompetitor& c) const
{
    if (!c.m_visible)
        return;
    QPainter& p = *dc.GetPainter();
    const double s = m_core.m_scale, a = c.m_heading;
    const double x = c.m_x, y = c.m_y;
    if (s > kDetailScale) {
        // Tip first, then the two rear corners. With heading 0 and scale 2 these are (x + 12, y),
        // (x - 12, y - 6) and (x - 12, y + 6).
        const QPolygonF arrow{
            QPointF(x + std::cos(a) * 6 * s, y + std::sin(a) * 6 * s),
            QPointF(x + std::sin(a) * 3 * s - std::cos(a) * 6 * s, y - std::cos(a) * 3 * s - std::sin(a) * 6 * s),
            QPointF(x - std::sin(a) * 3 * s - std::cos(a) * 6 * s, y + std::cos(a) * 3 * s - std::sin(a) * 6 * s)};
        // A white outline in place of the black one tells a retired competitor apart.
        p.setPen(QPen(c.m_state == CTCompetitor::kRetired ? Qt::white : Qt::black, static_cast<int>(s)));
        p.setBrush(ToQColor(c.m_colour));
        p.drawPolygon(arrow);
    }
    // The marker's distance below the competitor follows the scale, but its radius does not, so it
    // stays readable in a small view.
    const int markerY = c.m_y + static_cast<int>(20 * s);
    const int radius = static_cast<int>(1.2 * kMarkerSize);
    p.setPen(QPen(Qt::white, 0));
    p.setBrush(ToQColor(c.m_colour));
    p.drawEllipse(QPoint(c.m_x, markerY), radius, radius);
    const QString name = QString::fromStdString(c.m_name);
    const int x0 = c.m_x - 5 - c.m_labelWidth, y0 = markerY - 10;
    dc.SetTextColor(RGB(0, 0, 0));
    // Four black copies, shifted by 0 or 2 pixels, surround the white one drawn at -1, -1 and give
    // the name an outline that shows on any background.
    for (const QPoint& o : {QPoint(0, 0), QPoint(-2, 0), QPoint(0, -2), QPoint(-2, -2)})
        dc.TextOut(x0 + o.x(), y0 + o.y(), name);
    dc.SetTextColor(RGB(255, 255, 255));
    dc.TextOut(x0 - 1, y0 - 1, name);
    // The next union starts from what was drawn now, so the area to repaint does not grow.
    c.m_previousBounds = c.m_bounds;
}

std::string CTrackDrawing::RaceInformation() const
{
    const int32_t leaderLaps = m_core.m_standings.empty() ? 0 : m_core.m_standings.front()->m_laps;
    // With 20 laps and a leader on 7 this is 13; a leader beyond the distance gives 0, and empty
    // standings count as 0 laps driven.
    const int32_t toGo = std::max(0, m_core.m_lapCount - leaderLaps);
    // The shared "lgHeader_RaceDistance" already says "Race Distance": "lgLabel_Race" before it
    // would repeat the word.
    return FormatText("%s: %d %s  (%d %s)", SimulatorText("lgHeader_RaceDistance").c_str(), m_core.m_lapCount,
                      SimulatorText("lgHeader_Laps").c_str(), toGo, SimulatorText("lgLabel_ToGo").c_str());
}

std::string CTrackDrawing::FinishedBanner() const
{
    return FormatText("%s %s", SimulatorText("lgLabel_Race").c_str(), SimulatorText("lgLabel_Finished").c_str());
}

void CTrackDrawing::DrawRaceInformation(CDC& dc) const
{
    // Without a track or competitors there is no race to describe, so the finished banner is left
    // out as well.
    if (m_core.m_mainPoints.empty() || m_core.m_competitors.empty())
        return;
    dc.SelectFont(m_informationFont);
    dc.SetTextColor(kInformationColour);
    dc.TextOut(5, m_core.m_viewHeight - 20, QString::fromStdString(RaceInformation()));
    if (m_core.m_finished == 0)
        return;
    const int w = m_core.m_viewWidth, h = m_core.m_viewHeight;
    // The banner grows with the view: a width of 900 gives letters 180 pixels high and about 30
    // wide.
    dc.SelectFont(SizedFont(w / 5, w / 30));
    const QString banner = QString::fromStdString(FinishedBanner());
    // Centred by the measured width, so the banner's font must be selected before this.
    const int x = (w - dc.GetTextExtent(banner).width()) / 2;
    // The grey copy goes first as a shadow; the blue one then covers it, 2 pixels further left and
    // lower.
    dc.SetTextColor(RGB(100, 100, 100));
    dc.TextOut(x, h / 2 - 27, banner);
    dc.SetTextColor(RGB(0, 192, 255));
    dc.TextOut(x - 2, h / 2 - 25, banner);
}

}  // namespace ravelo
