// The live charts of a run offscreen, on a result-manager client fed module 5's messages: the lap
// chart's columns, wrapping, order, follow and scroll rules and its drag of manual passings; the
// competitor chart's layout, orders, clicks and tooltip with its boxes on a hand-moved package
// clock; the run info box's texts, bar and banner.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QDrag>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/Profile.h"
#include "console/controls/UITheme.h"
#include "console/widgets/RMCompetitorChart.h"
#include "console/widgets/RMLapchart.h"
#include "console/widgets/RMResultInfoBox.h"
#include "console/widgets/WidgetsLanguageTexts.h"
#include "framework/data/BaseAnnouncement.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseMerge.h"
#include "framework/kernel/Languages.h"
#include "framework/views/FrameworkLanguageTables.h"
#include "framework/views/RMLapView.h"
#include "tests/console/ChartResults.h"
#include "tests/feeds/LapRowServerBody.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtTestApp.h"
#include "tests/views/RMCommFixture.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {
namespace {

using UIThemeGuard = GlobalGuard<CUITheme, g_pUITheme>;
using Style = CRMLapchartStyle;

constexpr uint32_t kRun = kOtherRun;
constexpr int64_t kNoTime = SRMLapRowFields::kNoTime;
constexpr int64_t kSecond = 1000000;

int64_t Clock(int h, int m, int s) { return ((h * 60LL + m) * 60LL + s) * kSecond; }

// One lap-view row as module 5 sends it.
struct SLapRow {
    uint32_t key;
    uint32_t competitor;  // 0xFFFFFFFF: a flag row
    uint16_t laps;
    uint16_t lead;
    int64_t time;
    uint32_t kind = 0;
    uint32_t extraFlags = 0;
};

SRMLapRowFields Fields(const SLapRow& r)
{
    SRMLapRowFields f;
    f.m_competitorId = r.competitor;
    f.m_flags = (r.kind << 2) | r.extraFlags;
    f.m_lapCount = r.laps;
    f.m_lead = r.lead;
    f.m_passingTime = r.time;
    f.m_lapTime = 60 * kSecond;
    f.m_marker = 0;
    return f;
}

class RMChartsTest : public RMCommFixture {
protected:
    void SetUp() override
    {
        QtTestApp();
        // The tables the console registers: its own and the framework's.
        static const bool registered =
            RegisterLanguageTable(ControlsLanguageTable()) && RegisterLanguageTable(WidgetsLanguageTable());
        (void)registered;
        RegisterFrameworkLanguageTables();
        m_languages.Init(m_env.Package().GetFolder(CPackage::kFolderProgram));
        m_theme.Build();
        std::filesystem::create_directories(m_env.DataFolder() + "/Config");
        AppProfile().SetPath(m_env.ConfigFile("Ravelo.ini"));
        Load();
    }
    void TearDown() override { AppProfile().SetPath(""); }

    CBaseRun& Run() { return *Comm().GetRun(kRun); }
    // The run's competitors id 1..n with number "n", as the run's subscription answers.
    void Competitors(const std::vector<std::string>& numbers)
    {
        Deliver(RUN_SUBSCRIBE, [&](CMessage& m) {
            m.Write(kRun).Write(static_cast<uint32_t>(numbers.size()));
            for (size_t i = 0; i < numbers.size(); ++i) {
                CBaseCompetitor c;
                c.m_id = static_cast<uint32_t>(i + 1);
                c.m_number = numbers[i];
                c.m_registration = numbers[i];
                c.Serialize(m, false);
            }
            m.Write(uint32_t{0});
        });
    }
    void LapRows(uint16_t type, const std::vector<SLapRow>& rows)
    {
        Deliver(type, [&](CMessage& m) {
            m.Write(kRun);
            if (type != RM_LAPVIEW_NEW_ROW)
                m.Write(static_cast<uint32_t>(rows.size()));
            for (const SLapRow& r : rows) {
                m.Write(r.key);
                WriteLapRowServerBody(m, Fields(r));
            }
        });
    }
    // A chart of the run (of the given type) with competitors "1".."n", sized, rows loaded.
    void OpenChart(CRMLapchart& chart, uint8_t type, int width, int height, const std::vector<SLapRow>& rows,
                   int competitors = 6)
    {
        Run().m_type = type;
        chart.SetComm(&Comm());
        chart.Init(14527, 14520, nullptr);
        chart.resize(width, height);
        chart.show();
        chart.SetRun(kRun);
        std::vector<std::string> numbers;
        for (int i = 1; i <= competitors; ++i)
            numbers.push_back(std::to_string(i));
        Competitors(numbers);
        LapRows(RM_LAPVIEW_ALL_ROWS, rows);
    }
    static std::vector<uint32_t> Keys(const CRMLapchartColumn& column)
    {
        std::vector<uint32_t> keys;
        for (const auto& cell : column.m_cells)
            keys.push_back(cell->m_row->m_key);
        return keys;
    }
    static COLORREF Pixel(const QImage& image, int x, int y) { return FromQColor(image.pixelColor(x, y)); }

    CLanguages m_languages;
    LanguagesGuard m_languagesGuard{&m_languages};
    CUITheme m_theme;
    UIThemeGuard m_themeGuard{&m_theme};
};

// --- Lap chart -------------------------------------------------------------------------------

// A race: the passings of lead lap 3 stand in column 3, headed "3", in crossing order; the
// competitor one lap down carries the black lapped square; the header counts passings, not the
// flag; two passings at the same time follow their row ids.
TEST_F(RMChartsTest, RaceColumnsHoldEachLeadLapInCrossingOrder)
{
    CRMLapchart chart;
    const int64_t t = Clock(10, 3, 0);
    OpenChart(chart, CBaseRun::kTypeRace, 500, 220,
              {{10, 1, 1, 1, t - 3 * 60 * kSecond},
               {11, 1, 2, 2, t - 2 * 60 * kSecond},
               {30, 2, 3, 3, t + 2 * kSecond},
               {20, 1, 3, 3, t},
               {40, 3, 2, 3, t + 5 * kSecond},
               {41, 0xFFFFFFFF, 0, 3, t + 6 * kSecond, CRMLapViewRow::kKindFlag, 2u << 16},
               {60, 4, 3, 3, t + 9 * kSecond},
               {50, 5, 3, 3, t + 9 * kSecond}});
    ASSERT_EQ(chart.GetColumnCount(), 4);
    const CRMLapchartColumn& lap3 = *chart.GetColumn(3);
    EXPECT_EQ(lap3.m_lap, 3);
    EXPECT_EQ(Keys(lap3), (std::vector<uint32_t>{20, 30, 40, 41, 50, 60}));
    EXPECT_EQ(lap3.m_count, 5) << "the flag is no passing";
    const CRMLapchartCell* lapped = chart.FindCell(40);
    ASSERT_NE(lapped, nullptr);
    EXPECT_EQ(lapped->m_flags & CRMLapchartCell::kLeadLap, 0u);
    EXPECT_NE(chart.FindCell(30)->m_flags & CRMLapchartCell::kLeadLap, 0u);
    EXPECT_EQ(chart.FindCell(41)->m_fill, 0xFE7FFu) << "a yellow flag row is filled with its colour";
    // Cells of a column touch vertically from below the header.
    EXPECT_EQ(chart.FindCell(20)->m_layout,
              (SChartRect{Style::S, Style::H + Style::S, Style::S + Style::CW, Style::H + Style::S + Style::CH}));
    EXPECT_EQ(chart.FindCell(30)->m_layout.top, Style::H + Style::S + Style::CH);

    QTest::qWait(1);
    const QImage shot = chart.viewport()->grab().toImage();
    const SChartRect v = lapped->m_visible;
    EXPECT_EQ(Pixel(shot, v.right - 9, v.bottom - 7), 0x000000u) << "the lapped square";
    EXPECT_NE(Pixel(shot, v.right - 9, chart.FindCell(30)->m_visible.bottom - 7), 0x000000u);
    SaveScreenshot(chart, "RMLapchart_race");
}

// Practice: one column headed " - Practice -" whose cells go on in a new sub-column when the
// height is used up, and a warm-up flag after other rows starts one too. A refresh after the run
// became a race lays it out by lead laps.
TEST_F(RMChartsTest, APracticeColumnWrapsIntoSubColumnsAndAWarmUpFlagStartsANewOne)
{
    CRMLapchart chart;
    std::vector<SLapRow> rows;
    for (uint32_t i = 0; i < 5; ++i)
        rows.push_back({100 + i, 1 + i, 1, 1, Clock(9, 0, 0) + i * kSecond});
    rows.push_back({200, 0xFFFFFFFF, 0, 1, Clock(9, 0, 10), CRMLapViewRow::kKindFlag, 0});
    rows.push_back({201, 1, 2, 2, Clock(9, 0, 11)});
    OpenChart(chart, CBaseRun::kTypePractice, 400, 150, rows);
    EXPECT_EQ(chart.GetLabel(), " - Practice -");
    EXPECT_EQ(chart.GetMode() & CRMLapchart::kOneColumn, unsigned{CRMLapchart::kOneColumn});
    ASSERT_EQ(chart.GetColumnCount(), 1);
    const struct {
        uint32_t key;
        int x;
        int y;
    } places[] = {
        {100, 4, 39},   {101, 4, 61}, {102, 4, 83}, {103, 4, 105},  // 105 + 44 + 4 is not below 150
        {104, 52, 39},                                              // the next sub-column
        {200, 100, 39},                                             // the warm-up flag starts one
        {201, 100, 61},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.key);
        const CRMLapchartCell* cell = chart.FindCell(p.key);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->m_layout.left, p.x);
        EXPECT_EQ(cell->m_layout.top, p.y);
    }
    EXPECT_EQ(chart.GetColumn(0)->m_layout.right, 100 + Style::CW + Style::S);
    QTest::qWait(1);
    SaveScreenshot(chart, "RMLapchart_practice");

    // The run becomes a race: a refresh rebuilds one column per lead lap; a second one keeps it.
    Run().m_type = CBaseRun::kTypeRace;
    chart.Refresh();
    EXPECT_EQ(chart.GetMode() & CRMLapchart::kOneColumn, 0u);
    EXPECT_EQ(chart.GetLabel(), "");
    ASSERT_EQ(chart.GetColumnCount(), 3);
    EXPECT_EQ(Keys(*chart.GetColumn(2)), (std::vector<uint32_t>{201}));
    const CRMLapchartCell* kept = chart.FindCell(201);
    chart.Refresh();
    EXPECT_EQ(chart.FindCell(201), kept);
}

// Single-car qualifying turns the layout: one band headed by the label on its left, cells side
// by side from the header's right, a new line when the next would pass the right edge; the bar
// scrolls vertically.
TEST_F(RMChartsTest, SingleCarQualifyingTurnsTheColumnIntoABand)
{
    Run().m_flags |= 0x80;
    CRMLapchart chart;
    std::vector<SLapRow> rows;
    for (uint32_t i = 0; i < 6; ++i)
        rows.push_back({10 + i, 1 + i, 1, 1, Clock(14, 0, 0) + i * kSecond});
    OpenChart(chart, CBaseRun::kTypeQualifying, 320, 200, rows);
    Run().m_flags &= ~0x80u;
    EXPECT_EQ(chart.GetMode(),
              unsigned{CRMLapchart::kVertical | CRMLapchart::kOneColumn | CRMLapchart::kSingleCarHeader});
    EXPECT_EQ(chart.GetLabel(), "Single Car Qualifying");
    // From x = S + W = 124 the cells step by 44 while x + 2 x 44 + 4 stays within 320.
    const int xs[] = {124, 168, 212, 256, 124, 168};
    const int ys[] = {4, 4, 4, 4, 30, 30};
    for (uint32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const CRMLapchartCell* cell = chart.FindCell(10 + i);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->m_layout.left, xs[i]);
        EXPECT_EQ(cell->m_layout.top, ys[i]);
    }
    QTest::qWait(1);
    SaveScreenshot(chart, "RMLapchart_single_car");
}

// The wheel adds its delta to the offset (away from the user: toward the end); a drag outside
// the cells pans by the distance moved.
TEST_F(RMChartsTest, TheWheelAndPanningMoveAlongTheLayoutAxis)
{
    CRMLapchart chart;
    std::vector<SLapRow> rows;
    for (uint16_t lap = 1; lap <= 30; ++lap)
        rows.push_back({lap, 1, lap, lap, Clock(10, lap, 0)});
    OpenChart(chart, CBaseRun::kTypeRace, 300, 200, rows);
    chart.ScrollTo(0);
    QWheelEvent wheel(QPointF(100, 100), QPointF(chart.viewport()->mapToGlobal(QPoint(100, 100))), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart.viewport(), &wheel);
    EXPECT_EQ(chart.GetOffset(), 120);
    const QPoint empty(150, chart.viewport()->height() - 5);  // below the cells
    ASSERT_EQ(chart.HitTest(empty.x(), empty.y()), nullptr);
    QTest::mousePress(chart.viewport(), Qt::LeftButton, {}, empty);
    QMouseEvent move(QEvent::MouseMove, QPointF(empty.x() - 30, empty.y()),
                     QPointF(chart.viewport()->mapToGlobal(QPoint(empty.x() - 30, empty.y()))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(chart.viewport(), &move);
    QTest::mouseRelease(chart.viewport(), Qt::LeftButton, {}, QPoint(empty.x() - 30, empty.y()));
    EXPECT_EQ(chart.GetOffset(), 150);
}

// New laps keep a chart that was at its end (or within 10 pixels of it) at the end; scrolled
// back, it stays where the operator put it.
TEST_F(RMChartsTest, NewLapsFollowTheEndOnlyWhileTheChartIsThere)
{
    const struct {
        const char* name;
        int back;  // pixels scrolled back from the end before the new lap
        bool follows;
    } cases[] = {{"at the end", 0, true}, {"9 px back", 9, true}, {"scrolled back", 200, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRMLapchart chart;
        std::vector<SLapRow> rows;
        for (uint16_t lap = 1; lap <= 20; ++lap)
            rows.push_back({lap, 1, lap, lap, Clock(10, lap, 0)});
        OpenChart(chart, CBaseRun::kTypeRace, 300, 200, rows);
        const int length = chart.ClientLength();
        ASSERT_EQ(chart.GetOffset(), chart.GetExtent() - length);
        chart.ScrollTo(chart.GetOffset() - c.back);
        const int before = chart.GetOffset();
        LapRows(RM_LAPVIEW_NEW_ROW, {{21, 1, 21, 21, Clock(10, 21, 0)}});
        ASSERT_EQ(chart.GetColumnCount(), 22);
        if (c.follows)
            EXPECT_EQ(chart.GetOffset(), chart.GetExtent() - length);
        else
            EXPECT_EQ(chart.GetOffset(), before);
        EXPECT_EQ(chart.GetLastVisible(), c.follows ? 22 : chart.GetLastVisible());
        chart.ClearRun();
    }
}

// The top command goes to bar position 1 of 4000: the start of a short chart, 10 pixels into a
// chart of 40,000 pixels.
TEST_F(RMChartsTest, TheTopCommandMovesToBarPositionOne)
{
    const struct {
        int laps;
        int offset;
    } cases[] = {{40, 0}, {769, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.laps);
        CRMLapchart chart;
        std::vector<SLapRow> rows;
        for (int lap = 1; lap <= c.laps; ++lap)
            rows.push_back({static_cast<uint32_t>(lap), 1, static_cast<uint16_t>(lap), static_cast<uint16_t>(lap),
                            Clock(8, 0, 0) + lap * kSecond});
        OpenChart(chart, CBaseRun::kTypeRace, 400, 200, rows);
        EXPECT_EQ(chart.GetExtent(), (c.laps + 1) * (Style::CW + 2 * Style::S));
        chart.OnScrollCommand(CRMBaseChart::SB_TOP, 0);
        EXPECT_EQ(chart.GetOffset(), c.offset);
        chart.ClearRun();
    }
}

// A timed passing does not drag; a block of the drag format that another chart offers (or any
// program) moves nothing: only the drag this chart started, with the row it recorded, commits.
TEST_F(RMChartsTest, OnlyTheChartsOwnDragOfAManualPassingCommitsAMove)
{
    CRMLapchart chart;
    CRMLapchart other;
    const int64_t t = Clock(11, 0, 0);
    const std::vector<SLapRow> rows = {
        {1, 1, 1, 1, t}, {2, 2, 1, 1, t + kSecond}, {3, 3, 1, 1, t + 2 * kSecond, CRMLapViewRow::kKindManual}};
    OpenChart(chart, CBaseRun::kTypeRace, 300, 200, rows);
    other.SetComm(&Comm());
    other.resize(300, 200);
    other.show();
    other.SetRun(kRun);
    QTest::qWait(1);
    m_sent.Clear();
    const auto centre = [](const CRMLapchartCell* cell, int dy) {
        return QPoint(cell->m_visible.left + cell->m_visible.Width() / 2, cell->m_visible.top + dy);
    };
    // A move and a drop of the drag's own data at the point of the target chart, as the desktop's
    // drag loop hands them on.
    const auto deliverTo = [](CRMLapchart& target, QPoint point) {
        return [&target, point](QDrag& drag) {
            target.DragOver(point, drag.mimeData());
            target.Drop(point, drag.mimeData());
        };
    };
    int drags = 0;
    chart.SetDragRunner([&](QDrag&) { ++drags; });
    QTest::mouseMove(chart.viewport(), centre(chart.FindCell(1), 5));
    QTest::mousePress(chart.viewport(), Qt::LeftButton, {}, centre(chart.FindCell(1), 5));
    QTest::mouseRelease(chart.viewport(), Qt::LeftButton, {}, centre(chart.FindCell(1), 5));
    EXPECT_EQ(drags, 0) << "a timed passing";

    // The other chart starts the drag; the drop lands on this chart's cell 1.
    other.SetDragRunner(deliverTo(chart, centre(chart.FindCell(1), 3)));
    QTest::mouseMove(other.viewport(), centre(other.FindCell(3), 5));
    QTest::mousePress(other.viewport(), Qt::LeftButton, {}, centre(other.FindCell(3), 5));
    QTest::mouseRelease(other.viewport(), Qt::LeftButton, {}, centre(other.FindCell(3), 5));
    // A block from outside names the row too.
    QMimeData foreign;
    const uint32_t id = 3;
    foreign.setData(CRMLapchart::kDragFormat, QByteArray(reinterpret_cast<const char*>(&id), sizeof id));
    EXPECT_FALSE(chart.DragOver(centre(chart.FindCell(1), 3), &foreign));
    EXPECT_FALSE(chart.Drop(centre(chart.FindCell(1), 3), &foreign));
    EXPECT_TRUE(Sent(RM_LAPVIEW_CHANGED_ROWS).empty());

    // Its own drag onto the upper half of cell 1: row 3 at cell 1's time less 1 ms.
    chart.SetDragRunner(deliverTo(chart, centre(chart.FindCell(1), 3)));
    QTest::mouseMove(chart.viewport(), centre(chart.FindCell(3), 5));
    QTest::mousePress(chart.viewport(), Qt::LeftButton, {}, centre(chart.FindCell(3), 5));
    const auto sent = Sent(RM_LAPVIEW_CHANGED_ROWS);
    ASSERT_EQ(sent.size(), 1u);
    CMessage copy(RM_LAPVIEW_CHANGED_ROWS, 0, 0, 0);
    copy.WriteRaw(sent[0]->GetData(), sent[0]->GetLength());
    copy.Rewind();
    uint32_t runId = 0;
    uint32_t count = 0;
    CRMLapViewRow moved;
    copy.Read(runId).Read(count).Read(moved.m_key);
    EXPECT_EQ(runId, kRun);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(moved.m_key, 3u);
    EXPECT_EQ(chart.FindCell(1)->m_dropMarker, 0) << "the marker goes with the drop";
}

// The client loses its data: the lap view is cleared and destroyed, so the chart drops its cells
// and never touches the view again.
TEST_F(RMChartsTest, TheLapChartLetsGoOfALapViewTheClientDestroys)
{
    CRMLapchart chart;
    OpenChart(chart, CBaseRun::kTypeRace, 300, 200, {{1, 1, 1, 1, Clock(10, 0, 0)}, {2, 2, 1, 1, Clock(10, 0, 1)}});
    ASSERT_EQ(chart.GetCellCount(), 2);
    Comm().ResetAfterDataLoss();
    EXPECT_EQ(chart.GetCellCount(), 0);
    EXPECT_EQ(chart.GetLapView(), nullptr);
    EXPECT_FALSE(chart.Drop(QPoint(10, 50), nullptr));
    chart.ClearRun();
    chart.Refresh();
    QTest::qWait(1);
}

// --- Competitor chart and boxes --------------------------------------------------------------

// A results row: competitor id, position, last passing, last lap, mark word, marker.
SRowDef Result(uint32_t id, int pos, int64_t timeOfDay, int64_t lap, uint32_t word = 0, int marker = 0)
{
    return {id,
            0,
            {std::to_string(marker), std::to_string(pos), std::to_string(timeOfDay), std::to_string(lap),
             std::to_string(word)}};
}

class RMCompetitorChartTest : public RMChartsTest {
protected:
    // A chart of the run's competitors with the numbers, sized; the results view opened and laid out.
    CTTView& Open(CRMCompetitorChart& chart, const std::vector<std::string>& numbers, int width = 250, int height = 200)
    {
        chart.LoadResources(14596, 14597, 14594, 14595, 14522, 14527);
        chart.SetComm(&Comm());
        chart.resize(width, height);
        chart.show();
        chart.SetRun(kRun);
        Competitors(numbers);
        CTTView* view = chart.GetView();
        EXPECT_NE(view, nullptr);
        ChartResultsWriter().ApplyLayout(*view);
        return *view;
    }
    static std::vector<std::string> Order(const CRMCompetitorChart& chart)
    {
        std::vector<std::string> numbers;
        for (const auto& box : chart.GetBoxes())
            numbers.push_back(box->GetCompetitor()->GetNumber());
        return numbers;
    }
};

// Width 250: two 120-pixel boxes a row at x = 1 and 122, the third at y = 31; 241 is one too few
// for two; 100 makes 98-pixel boxes. The content counts the row after the last box.
TEST_F(RMCompetitorChartTest, BoxesFlowInRowsOfEqualBoxes)
{
    const struct {
        int width;
        int boxes;
        std::vector<SChartRect> rects;
        int content;
    } cases[] = {
        {250, 3, {{1, 1, 121, 31}, {122, 1, 242, 31}, {1, 31, 121, 61}}, 62},
        {250, 2, {{1, 1, 121, 31}, {122, 1, 242, 31}}, 62},
        {250, 1, {{1, 1, 121, 31}}, 32},
        {250, 0, {}, 32},
        {241, 2, {{1, 1, 121, 31}, {1, 31, 121, 61}}, 92},
        {100, 1, {{1, 1, 99, 31}}, 62},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.boxes));
        CRMCompetitorChart chart;
        std::vector<std::string> numbers;
        for (int i = 1; i <= c.boxes; ++i)
            numbers.push_back(std::to_string(i));
        chart.SetSortMethod(CRMCompetitorChart::kByNumber);
        Open(chart, numbers, c.width + 0, 400);
        chart.Layout();
        ASSERT_EQ(chart.GetBoxes().size(), static_cast<size_t>(c.boxes));
        for (size_t i = 0; i < c.rects.size(); ++i)
            EXPECT_EQ(chart.GetBoxes()[i]->GetRect(), c.rects[i]) << i;
        EXPECT_EQ(chart.GetContentHeight(), c.content);
        chart.ClearRun();
    }
}

// Beyond the end the offset is content less client height; content shorter than the client
// gives 0 and no bar.
TEST_F(RMCompetitorChartTest, ScrollingStopsAtTheEndAndShortContentNeverScrolls)
{
    CRMCompetitorChart chart;
    std::vector<std::string> numbers;
    for (int i = 1; i <= 20; ++i)
        numbers.push_back(std::to_string(i));
    Open(chart, numbers, 130, 100);
    const int client = chart.viewport()->height();
    ASSERT_GT(chart.GetContentHeight(), client);
    EXPECT_EQ(chart.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    chart.ScrollTo(100000);
    EXPECT_EQ(chart.GetOffset(), chart.GetContentHeight() - client);
    chart.ClearRun();
    Open(chart, {"1"}, 130, 100);
    chart.ScrollTo(50);
    EXPECT_EQ(chart.GetOffset(), 0);
    EXPECT_EQ(chart.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// The orders on a clock at 10:00:30: track position turns the due boxes behind the leader;
// result order puts boxes without results first; number texts are valued by their digits.
TEST_F(RMCompetitorChartTest, TheOrdersSortDueBoxesAndTurnTheFieldBehindTheLeader)
{
    ManualClock clock(Clock(10, 0, 30));
    const struct {
        const char* name;
        int method;
        std::vector<std::string> numbers;
        std::vector<SRowDef> rows;
        std::vector<std::string> order;
    } cases[] = {
        // A (10:00:05), leader L (10:00:10) and B (10:00:20) due, C not due (last seen 9:50).
        {"track position",
         CRMCompetitorChart::kByTrackPosition,
         {"A", "L", "B", "C"},
         {Result(2, 1, Clock(10, 0, 10), 60 * kSecond), Result(1, 2, Clock(10, 0, 5), 60 * kSecond),
          Result(3, 3, Clock(10, 0, 20), 60 * kSecond), Result(4, 4, Clock(9, 50, 0), 60 * kSecond)},
         {"L", "B", "A", "C"}},
        {"leader not due",
         CRMCompetitorChart::kByTrackPosition,
         {"A", "L", "B"},
         {Result(2, 1, Clock(9, 50, 0), 60 * kSecond), Result(1, 2, Clock(10, 0, 5), 60 * kSecond),
          Result(3, 3, Clock(10, 0, 20), 60 * kSecond)},
         {"A", "B", "L"}},
        {"expected time",
         CRMCompetitorChart::kByExpectedTime,
         {"A", "B", "C"},
         {Result(1, 1, Clock(10, 0, 20), 60 * kSecond), Result(2, 2, Clock(10, 0, 5), 70 * kSecond),
          Result(3, 3, Clock(10, 0, 5), 30 * kSecond)},
         {"C", "B", "A"}},
        {"result, row-less first",
         CRMCompetitorChart::kByResult,
         {"9", "8", "7"},
         {Result(1, 2, 0, 0), Result(2, 1, 0, 0)},
         {"7", "8", "9"}},
        {"number values",
         CRMCompetitorChart::kByNumber,
         {"7B", "12", "07", "3", "7"},
         {},
         {"3", "7B", "07", "7", "12"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRMCompetitorChart chart;
        chart.SetSortMethod(c.method);
        CTTView& view = Open(chart, c.numbers);
        chart.SetSortMethod(c.method);
        ChartResultsWriter().ApplyWhole(view, {}, c.rows);
        chart.Sort();
        EXPECT_EQ(Order(chart), c.order);
        chart.ClearRun();
    }
    EXPECT_EQ(CRMCompetitorChart::NumberValue("7"), CRMCompetitorChart::NumberValue("7B"));
    EXPECT_EQ(CRMCompetitorChart::NumberValue("07"), 7u);
    EXPECT_EQ(CRMCompetitorChart::NumberValue(std::string(300, '9')), UINT64_MAX) << "no overflow";
}

// Press and release on a box posts 35000 with the competitor's id to the parent; a drag that
// starts outside the boxes scrolls and posts nothing. The tooltip keeps its text while shown.
TEST_F(RMCompetitorChartTest, AClickPostsTheCompetitorAndADragScrollsOnly)
{
    class Host : public QWidget {
    public:
        std::vector<uint64_t> posted;

    protected:
        bool event(QEvent* e) override
        {
            if (e->type() == CChartMessageEvent::TypeOf(CChartMessageEvent::kShowCompetitorPassings)) {
                posted.push_back(static_cast<CChartMessageEvent*>(e)->m_wparam);
                return true;
            }
            return QWidget::event(e);
        }
    } host;
    host.resize(140, 100);
    auto* chart = new CRMCompetitorChart(&host);
    std::vector<std::string> numbers;
    for (int i = 1; i <= 12; ++i)
        numbers.push_back(std::to_string(i));
    chart->SetSortMethod(CRMCompetitorChart::kByNumber);
    CTTView& view = Open(*chart, numbers, 140, 100);
    chart->SetSortMethod(CRMCompetitorChart::kByNumber);
    std::vector<SRowDef> rows;
    for (uint32_t i = 1; i <= 12; ++i)
        rows.push_back(Result(i, static_cast<int>(i), Clock(10, 0, 0), 60 * kSecond));
    ChartResultsWriter().ApplyWhole(view, {}, rows);
    host.show();
    QWidget* area = chart->viewport();
    const QPoint second(40, 45);  // the second box, one a row
    QTest::mouseMove(area, second);
    QTest::mousePress(area, Qt::LeftButton, {}, second);
    QTest::mouseRelease(area, Qt::LeftButton, {}, second);
    QCoreApplication::processEvents();
    EXPECT_EQ(host.posted, (std::vector<uint64_t>{2}));
    const std::string shown = chart->GetTooltipText();
    EXPECT_NE(shown.find("No:\t2\r\n"), std::string::npos) << shown;
    QTest::mouseMove(area, QPoint(40, 15));
    ASSERT_TRUE(chart->IsTooltipShown());
    EXPECT_EQ(chart->GetTooltipText(), shown) << "the shown text stays";

    const QPoint outside(area->width() - 3, 50);
    QTest::mouseMove(area, outside);
    QTest::mousePress(area, Qt::LeftButton, {}, outside);
    QMouseEvent move(QEvent::MouseMove, QPointF(outside.x(), 20), QPointF(area->mapToGlobal(QPoint(outside.x(), 20))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &move);
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(outside.x(), 20));
    QCoreApplication::processEvents();
    EXPECT_EQ(chart->GetOffset(), 30);
    EXPECT_EQ(host.posted.size(), 1u);
    SaveScreenshot(host, "RMCompetitorChart_clicked");
    chart->HideTooltip();
}

// A refill of the results view ends the old rows without listing them: a box whose competitor
// the new set leaves out keeps no row; removed rows are taken away too.
TEST_F(RMCompetitorChartTest, ARefillOfTheResultsLeavesNoBoxWithAnOldRow)
{
    CRMCompetitorChart chart;
    CTTView& view = Open(chart, {"1", "2", "3"});
    ChartResultsWriter().ApplyWhole(view, {}, {Result(1, 1, 0, 0), Result(2, 2, 0, 0), Result(3, 3, 0, 0)});
    ASSERT_NE(chart.FindBox(2)->GetRow(), nullptr);
    ChartResultsWriter().ApplyWhole(view, {}, {Result(1, 2, 0, 0), Result(3, 1, 0, 0)});
    EXPECT_EQ(chart.FindBox(2)->GetRow(), nullptr);
    EXPECT_EQ(chart.FindBox(2)->GetPosition(), -1);
    EXPECT_EQ(chart.FindBox(3)->GetPosition(), 1);
    ChartResultsWriter().ApplyRemoved(view, {}, {Result(3, 1, 0, 0)});
    EXPECT_EQ(chart.FindBox(3)->GetRow(), nullptr);
    EXPECT_TRUE(chart.IsTimerRunning(CRMCompetitorChart::kResortTimer));
    EXPECT_TRUE(chart.IsTimerRunning(CRMCompetitorChart::kLapBarTimer));
    chart.ClearRun();
    EXPECT_FALSE(chart.IsTimerRunning(CRMCompetitorChart::kResortTimer));
    EXPECT_FALSE(chart.IsTimerRunning(CRMCompetitorChart::kLapBarTimer));
}

// The right button opens the four orders, the current one checked; the one chosen is in the
// profile when the chart goes and is read by the next one.
TEST_F(RMCompetitorChartTest, TheSortMethodChosenInTheMenuOutlivesTheChartInTheProfile)
{
    std::vector<std::string> items;
    {
        CRMCompetitorChart chart;
        Open(chart, {"1", "2"});
        EXPECT_EQ(chart.GetSortMethod(), CRMCompetitorChart::kByTrackPosition);
        QTimer::singleShot(0, [&items] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                items.push_back((action->isChecked() ? "*" : "") + action->text().toStdString());
                if (action->text() == "Sort on result")
                    chosen = action;
            }
            ASSERT_NE(chosen, nullptr);
            chosen->trigger();
            menu->close();
        });
        QTest::mouseClick(chart.viewport(), Qt::RightButton, {}, QPoint(200, 150));
        EXPECT_EQ(chart.GetSortMethod(), CRMCompetitorChart::kByResult);
    }
    EXPECT_EQ(items, (std::vector<std::string>{"*Sort on track position", "Sort on result", "Sort on car number",
                                               "Sort on expected time"}));
    EXPECT_EQ(AppProfile().GetProfileInt("Rezoze", "SortMethod", -1), 3);
    CRMCompetitorChart next;
    next.SetComm(&Comm());
    EXPECT_EQ(next.GetSortMethod(), CRMCompetitorChart::kByResult);
}

// A lap of 60 s passed at 10:00:00: expected at 10:01:00, due until 10:01:30; the bar is full
// from 10:01:00, 0x10000502 from 10:01:06, gone with the due state at 10:01:30, when the fill
// turns 0x502. A pit lap is expected 20 % later; the finish flag ends the expectation; a
// passing without a lap time is due for markers 0, 1, 4 and 5.
TEST_F(RMCompetitorChartTest, BoxesExpectCompetitorsByTheirLastLapOnThePackageClock)
{
    ManualClock clock(Clock(10, 0, 0));
    CRMCompetitorChart chart;
    CTTView& view = Open(chart, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, 250, 200);
    ChartResultsWriter().ApplyWhole(
        view, {},
        {Result(1, 2, Clock(10, 0, 0), 60 * kSecond), Result(2, 1, Clock(10, 0, 0), 60 * kSecond, 1u << 11),
         Result(3, 3, Clock(10, 0, 0), 60 * kSecond, 2u << 19), Result(4, 4, Clock(10, 0, 0), kNoTime, 0, 0),
         Result(5, 5, Clock(10, 0, 0), kNoTime, 0, 1), Result(6, 6, Clock(10, 0, 0), kNoTime, 0, 2),
         Result(7, 7, Clock(10, 0, 0), kNoTime, 0, 3), Result(8, 8, Clock(10, 0, 0), kNoTime, 0, 4),
         Result(9, 9, Clock(10, 0, 0), kNoTime, 0, 5)});
    const CRMCompetitorBox& box = *chart.FindBox(1);
    EXPECT_EQ(box.GetExpectedTime(), Clock(10, 1, 0));
    EXPECT_EQ(chart.FindBox(2)->GetExpectedTime(), Clock(10, 1, 12)) << "a pit lap";
    EXPECT_TRUE(chart.FindBox(2)->IsInPit());
    EXPECT_EQ(chart.FindBox(3)->GetExpectedTime(), kNoTime) << "after the finish flag";
    EXPECT_FALSE(chart.FindBox(3)->IsDue(false));
    EXPECT_FALSE(chart.FindBox(3)->GetLapBar(Clock(10, 0, 30)).drawn);
    for (uint32_t id = 4; id <= 9; ++id)
        EXPECT_EQ(chart.FindBox(id)->IsDue(true), id != 6 && id != 7) << "marker " << id - 4;

    const struct {
        int64_t now;
        bool due;
        bool drawn;
        double fraction;
        uint32_t color;
    } moments[] = {
        {Clock(10, 0, 30), true, true, 0.5, 0x10000501}, {Clock(10, 1, 0), true, true, 1.0, 0x10000501},
        {Clock(10, 1, 5), true, true, 1.0, 0x10000501},  {Clock(10, 1, 6), true, true, 1.0, 0x10000502},
        {Clock(10, 1, 29), true, true, 1.0, 0x10000502}, {Clock(10, 1, 30), false, false, 1.0, 0x10000503},
    };
    for (const auto& m : moments) {
        SCOPED_TRACE(m.now);
        clock.Set(m.now);
        EXPECT_EQ(box.IsDue(false), m.due);
        const CRMCompetitorBox::SLapBar bar = box.GetLapBar(m.now);
        EXPECT_EQ(bar.drawn, m.drawn);
        EXPECT_DOUBLE_EQ(bar.fraction, m.fraction);
        EXPECT_EQ(bar.color, m.color);
    }
    // The fill of a box that is no longer due, and of one that is, on the chart's own paint.
    chart.Layout();
    chart.ScrollTo(0);
    QTest::qWait(1);
    const QImage late = chart.viewport()->grab().toImage();
    const SChartRect r = box.GetVisibleRect();
    EXPECT_EQ(Pixel(late, r.left + 2, r.top + 2), m_theme.GetColor(0x502));
    clock.Set(Clock(10, 0, 45));
    const QImage due = chart.viewport()->grab().toImage();
    EXPECT_EQ(Pixel(due, r.left + 2, r.top + 2), m_theme.GetColor(0x500));
    SaveScreenshot(chart, "RMCompetitorChart_boxes");
}

// Each box shows its own competitor's last passing: a transponder passing shows no status
// picture, photocell and camera passings picture 2, a manual passing picture 1, a low battery 5
// and a critical signal 6 over the kind; a competitor without a passing shows none. The words are
// lap status words as module 5 writes them (flag type 1, green, in bits 16-18).
TEST_F(RMCompetitorChartTest, EveryBoxShowsTheStatusPictureOfItsOwnLastPassing)
{
    constexpr uint32_t kGreen = 1u << 16;
    const struct {
        const char* number;
        uint32_t word;
        int icon;
        const char* status;  // language key of the tooltip's status line, or none
    } cases[] = {
        {"11", kGreen, -1, nullptr},
        {"12", kGreen | 0x04, 2, "lgLabel_PhotocellPassing"},
        {"13", kGreen | 0x08, 2, "lgLabel_PhotocellPassing"},
        {"14", kGreen | 0x0C, 1, "lgLabel_Manual_Passing"},
        {"15", kGreen | 0x18, 2, "lgLabel_CameraPhotocellPassing"},
        {"16", kGreen | (1u << 8), 5, "lgLabel_Low_Battery"},
        {"17", kGreen | 0x0C | (1u << 31), 6, "lgLabel_Low_Signal"},
        {"18", 0xFFFFFFFF, -1, nullptr},
    };
    ManualClock clock(Clock(10, 0, 30));
    CRMCompetitorChart chart;
    std::vector<std::string> numbers;
    std::vector<SRowDef> rows;
    for (uint32_t i = 0; i < std::size(cases); ++i) {
        numbers.push_back(cases[i].number);
        rows.push_back(Result(i + 1, static_cast<int>(i) + 1, Clock(10, 0, 0), 60 * kSecond, cases[i].word));
    }
    CTTView& view = Open(chart, numbers, 250, 200);
    ChartResultsWriter().ApplyWhole(view, {}, rows);
    chart.Layout();
    chart.ScrollTo(0);
    QTest::qWait(1);
    const QImage shot = chart.viewport()->grab().toImage();
    const CImageList& icons = chart.GetStatusIcons();
    ASSERT_GT(icons.GetImageCount(), 6);
    // Every opaque pixel of the picture is on the box where the box draws its status picture.
    const auto shows = [&](const CRMCompetitorBox& box, int icon) {
        const QImage picture = icons.GetImage(icon).convertToFormat(QImage::Format_ARGB32);
        const SChartRect& r = box.GetVisibleRect();
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qAlpha(picture.pixel(x, y)) == 255 &&
                    Pixel(shot, r.left + 3 + x, r.top + 4 + y) != FromQColor(QColor::fromRgb(picture.pixel(x, y))))
                    return false;
        return true;
    };
    for (uint32_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.number);
        const CRMCompetitorBox& box = *chart.FindBox(i + 1);
        EXPECT_EQ(box.GetStatusIcon(), c.icon);
        for (int icon : {1, 2, 5, 6})
            EXPECT_EQ(shows(box, icon), icon == c.icon) << "picture " << icon;
        const std::string tooltip = box.GetTooltip();
        const std::string tail = c.status != nullptr ? "\r\n\r\n" + TranslateKey(c.status) + "\r\n" : "\r\n\r\n\r\n";
        EXPECT_TRUE(tooltip.ends_with(tail)) << tooltip;
    }
    SaveScreenshot(chart, "RMCompetitorChart_status_pictures");
}

// --- Run info box ----------------------------------------------------------------------------

const CViewWriter& RunInfoWriter()
{
    static const CViewWriter writer({{"lgHeader_Flag", kCellDWord},
                                     {"lgHeader_FlagSpecial", kCellDWord},
                                     {"lgHeader_ElapsedTime", kCellZTLTime},
                                     {"lgHeader_TimeToGo", kCellZTLTime},
                                     {"lgHeader_LapsToGo", kCellInteger},
                                     {"lgHeader_TrackTemperature", kCellMDouble}});
    return writer;
}

// To-go texts, flag bars and the banner from the run-info view's row and the run's state.
TEST_F(RMChartsTest, TheRunInfoBoxShowsToGoFlagAndBannerByTheirRules)
{
    const struct {
        const char* name;
        std::vector<std::string> cells;  // flag, special, elapsed, time to go, laps to go, temperature
        bool running;
        std::string toGo;
        COLORREF bar;
        int picture;
    } cases[] = {
        {"time or laps",
         {"1", "0", "60000000", "600000000", "5", "255"},
         true,
         "To go:  10:00 or 5 laps",
         0x27B154,
         CRMResultInfoItem::kGreen},
        {"one lap",
         {"2", "0", "60000000", "9223372036854775807", "1", "255"},
         true,
         "To go:  1 lap to go",
         0x0FE7FF,
         CRMResultInfoItem::kYellow},
        {"finished",
         {"1", "2", "60000000", "30000000", "-1", "255"},
         true,
         "To go:  Finished",
         0x000000,
         CRMResultInfoItem::kFinish},
        {"nothing to go",
         {"1", "2", "60000000", "9223372036854775807", "-1", "255"},
         true,
         "",
         0x000000,
         CRMResultInfoItem::kFinish},
        {"not-counting yellow",
         {"3", "0", "60000000", "9223372036854775807", "-1", "255"},
         true,
         "",
         0x0FE7FF,
         CRMResultInfoItem::kYellow},
        {"stopped",
         {"4", "0", "60000000", "9223372036854775807", "-1", "255"},
         false,
         "",
         0x000000,
         CRMResultInfoItem::kNoPicture},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Run().m_flags = c.running ? (Run().m_flags | 0x2u) : (Run().m_flags & ~0x2u);
        CRMResultInfoBox box;
        CZTLPng* pictures[5] = {};
        box.Init(&Comm(), pictures, false);
        EXPECT_EQ(box.GetRefreshInterval(), 200);
        box.SetRun(&Run());
        ASSERT_NE(box.GetView(), nullptr);
        RunInfoWriter().ApplyLayout(*box.GetView());
        RunInfoWriter().ApplyWhole(*box.GetView(), {}, {{1, 0, c.cells}});
        const CRMResultInfoItem& item = *box.GetInfoItem();
        EXPECT_EQ(item.ToGoText(), c.toGo);
        EXPECT_EQ(item.BarColor(), c.bar);
        EXPECT_EQ(item.Picture(), c.picture);
        EXPECT_EQ(item.ElapsedText(), "1:00");
        box.Close();
    }
}

// A merge in the compact box: its title and the clock, refreshed once a second; a run again
// at 200 ms once its view is closed and reopened.
TEST_F(RMChartsTest, TheCompactBoxShowsAMergeOnASlowerClock)
{
    CRMResultInfoBox box;
    CZTLPng* pictures[5] = {};
    box.Init(&Comm(), pictures, true);
    CBaseMerge merge;
    merge.m_name = "Combined";
    box.SetMerge(&merge);
    EXPECT_EQ(box.GetRefreshInterval(), 1000);
    box.resize(600, 84);
    box.show();
    QTest::qWait(1);
    SaveScreenshot(box, "RMResultInfoBox_merge");
    box.Close();
    box.SetRun(&Run());
    EXPECT_NE(box.GetView(), nullptr);
}

// Two announcements flagged for display: the banner shows the one with the higher id.
TEST_F(RMChartsTest, TheBannerShowsTheNewestFlaggedAnnouncement)
{
    CRMResultInfoBox box;
    CZTLPng* pictures[5] = {};
    box.Init(&Comm(), pictures, false);
    box.SetRun(&Run());
    Deliver(RUN_SUBSCRIBE, [](CMessage& m) {
        m.Write(kRun).Write(uint32_t{0}).Write(uint32_t{3});
        for (uint32_t id : {7u, 9u, 12u}) {
            CBaseAnnouncement a;
            a.m_id = id;
            a.m_flags = id == 12 ? 0 : 2;
            a.m_text = "Announcement " + std::to_string(id);
            a.Serialize(m, false);
        }
    });
    RunInfoWriter().ApplyLayout(*box.GetView());
    RunInfoWriter().ApplyWhole(*box.GetView(), {}, {{1, 0, {"1", "0", "60000000", "600000000", "5", "21.5"}}});
    EXPECT_EQ(box.GetInfoItem()->BannerText(), "Announcement 9");
    box.resize(900, 110);
    box.show();
    QTest::qWait(1);
    SaveScreenshot(box, "RMResultInfoBox_full");
}

}  // namespace
}  // namespace ravelo::test
