// The simulator's drawing: what a frame puts on the screen at scales around 0.3, the loop labels
// on either side of the track, the race line and the finished banner; recorded by a paint engine
// that keeps the polygons and texts it is given, and painted into images for the screenshots.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>

#include "Libraries/DecoderPage/Loop.h"
#include "Libraries/DecoderPage/simulator/TrackDrawing.h"
#include "console/controls/DC.h"
#include "tests/simulator/SimulatorFixture.h"

namespace ravelo::test {
namespace {

struct SDrawnText {
    std::string m_text;
    double m_angle = 0.0;  // of the painter's rotation, degrees clockwise on the screen
    QPointF m_origin;      // where the painter's origin lies on the screen
};

// Keeps the polygons (by corner count) and texts drawn through it.
class RecordingEngine : public QPaintEngine {
public:
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    Type type() const override { return User; }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        // Open polylines are left out, since one with three points would count as an arrow in the
        // tests.
        if (mode != PolylineMode)
            m_polygons.push_back(count);
    }
    void drawTextItem(const QPointF&, const QTextItem& item) override
    {
        // The angle and origin come from the whole transform, not from the text's own position. A
        // quarter turn has m11 = 0 and m12 = 1, so atan2 gives 90; results lie between -180 and
        // 180.
        const QTransform t = painter()->combinedTransform();
        m_texts.push_back({item.text().toStdString(), std::atan2(t.m12(), t.m11()) * 180 / M_PI, t.map(QPointF())});
    }
    std::vector<int> m_polygons;
    std::vector<SDrawnText> m_texts;
};

class RecordingDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &m_engine; }
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return 800;
        case PdmHeight:
            return 600;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        // Qt divides this metric by the same scale, so the device pixel ratio comes out as 1; the
        // default 1 below would make it almost 0.
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return 1;
        }
    }
    mutable RecordingEngine m_engine;
};

class SimulatorDrawingTest : public SimulatorFixture {
protected:
    // Paints one frame into a new device, so the lists start empty. The returned engine belongs to
    // m_device and is gone at the next call: read it, or copy from it, before then.
    RecordingEngine& Record()
    {
        m_device = std::make_unique<RecordingDevice>();
        QPainter painter(m_device.get());
        CDC dc(&painter);
        CTrackDrawing(*m_core).Paint(dc, QRect(0, 0, kWidth, kHeight));
        return m_device->m_engine;
    }
    int Count(const RecordingEngine& e, const std::string& text) const
    {
        int n = 0;
        for (const SDrawnText& t : e.m_texts)
            n += t.m_text == text;
        return n;
    }
    // Picks labels such as " 3 (17)" by the leading space and the bracket; the race line has a
    // bracket too but starts with "Race". The pointers reach into the engine's list and last only
    // as long as it does.
    std::vector<const SDrawnText*> LoopLabels(const RecordingEngine& e) const
    {
        std::vector<const SDrawnText*> labels;
        for (const SDrawnText& t : e.m_texts)
            if (t.m_text.starts_with(" ") && t.m_text.find('(') != std::string::npos)
                labels.push_back(&t);
        return labels;
    }
    int VisibleCompetitors() const
    {
        int n = 0;
        for (const auto& c : m_core->m_competitors)
            n += c->m_visible != 0;
        return n;
    }
    void SaveFrame(const std::string& name)
    {
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        CDC dc(&painter);
        CTrackDrawing(*m_core).Paint(dc, image.rect());
        painter.end();
        EXPECT_TRUE(image.save(QString::fromStdString(ScreenshotFolder() + "/" + name + ".png")));
    }

    std::unique_ptr<RecordingDevice> m_device;
};

TEST_F(SimulatorDrawingTest, ArrowsAboveThePointThreeScaleAndLoopLabelsFromIt)
{
    // The two limits differ at exactly 0.3: loop labels are already drawn there, arrows only above
    // it.
    struct SCase {
        double scale;
        bool arrows;
        bool labels;
    } cases[] = {{0.29, false, false}, {0.3, false, true}, {0.31, true, true}, {0.6, true, true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.scale);
        AtScale(c.scale);
        const int visible = VisibleCompetitors();
        // With no visible competitor the expected number of arrows would be 0 in each row and
        // prove nothing.
        ASSERT_GT(visible, 0);
        const RecordingEngine& e = Record();
        int arrows = 0;
        for (int corners : e.m_polygons)
            arrows += corners == 3;
        EXPECT_EQ(arrows, c.arrows ? visible : 0);
        // Every visible number: four black strokes and the white one, at every scale.
        EXPECT_EQ(Count(e, Competitor(0).m_name), Competitor(0).m_visible ? 5 : 0);
        const size_t loops = m_core->m_activeLoops.size();
        EXPECT_EQ(LoopLabels(e).empty(), !c.labels) << loops;
    }
    AtScale(0.29);
    SaveFrame("simulator_drawing_small");
    AtScale(0.31);
    SaveFrame("simulator_drawing_detail");
}

TEST_F(SimulatorDrawingTest, TheSideFlagTurnsTheLabelAcrossTheTrack)
{
    // Above 0.3, where loop labels are drawn.
    AtScale(0.5);
    CLoop& loop = *m_core->m_loops.front();
    const std::string label = " " + std::to_string(loop.m_loopNumber) + " (" + std::to_string(loop.m_marker) + ")";
    // Returns a copy, since the next Record() destroys the engine that holds the text. If the
    // label is missing, the test fails but goes on with an empty text.
    const auto find = [&](const RecordingEngine& e) {
        for (const SDrawnText& t : e.m_texts)
            if (t.m_text == label)
                return t;
        ADD_FAILURE() << label;
        return SDrawnText{};
    };
    loop.m_side = 0;
    m_core->LayoutTrack();
    const SDrawnText near = find(Record());
    // Taken once for both frames, so changing the side flag must leave the loop's point where it
    // is.
    const double px = loop.m_point->m_x, py = loop.m_point->m_y;
    loop.m_side = 1;
    m_core->LayoutTrack();
    const SDrawnText far = find(Record());
    // Between two angles from atan2 a half turn comes out as +180 or -180: near at 30 and far at
    // -150 differ by -180, so the expected sign follows from which angle is larger.
    EXPECT_NEAR(std::remainder(far.m_angle - near.m_angle, 360.0), 180.0 * (far.m_angle > near.m_angle ? 1 : -1), 0.2);
    // The label point lies across the loop's point: the two labels' offsets point opposite ways.
    const double dot =
        (near.m_origin.x() - px) * (far.m_origin.x() - px) + (near.m_origin.y() - py) * (far.m_origin.y() - py);
    // Offsets of (4, 3) and (-4, -3), for example, give -25; a negative product means more than a
    // quarter turn between them.
    EXPECT_LT(dot, 0.0);
    SaveFrame("simulator_drawing_side");
}

TEST_F(SimulatorDrawingTest, LapsToGoReachZeroWithTheFinishedBanner)
{
    AtScale(0.5);
    CTCompetitor& leader = *m_core->m_standings.front();
    // Laps to go are the race distance less the leader's laps: 100 - 63 = 37, down to 0 in the
    // last row, where the finished flag is set as well.
    struct SCase {
        int leaderLaps;
        int finished;
        const char* line;
        bool banner;
    } cases[] = {
        {63, 0, "Race Distance: 100 Laps  (37 To go)", false},
        {99, 0, "Race Distance: 100 Laps  (1 To go)", false},
        {100, 1, "Race Distance: 100 Laps  (0 To go)", true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.leaderLaps);
        m_core->m_lapCount = 100;
        leader.m_laps = c.leaderLaps;
        m_core->m_finished = c.finished;
        const RecordingEngine& e = Record();
        EXPECT_EQ(Count(e, c.line), 1);
        // The banner's text is expected twice in one frame, so a single drawing fails too.
        EXPECT_EQ(Count(e, "Race Finished"), c.banner ? 2 : 0);
    }
    SaveFrame("simulator_drawing_finished");
}

}  // namespace
}  // namespace ravelo::test
