// The control base: geometry expressions against the pane, the refusals of a move or resize,
// hit codes of the handles, the design frame, handles and placeholder, the redraw request to
// the sequence window and the designer's properties dialog.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QObject>

#include "Libraries/ResultMonitor/ResultControl.h"
#include "Libraries/ResultMonitor/ResultDesigner.h"
#include "Libraries/ResultMonitor/ResultLabel.h"
#include "Libraries/ResultMonitor/ResultListCtrl.h"
#include "Libraries/ResultMonitor/ResultTheme.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/XmlDocument.h"
#include "tests/resultmonitor/MonitorTestSupport.h"
#include "tests/support/GlobalGuards.h"

namespace ravelo::test {
namespace {

constexpr COLORREF kFill = RGB(40, 40, 40);
constexpr COLORREF kBox = RGB(0, 120, 200);

// A control of the tests' own that fills its rectangle when it has content.
class CBoxControl : public CResultControl {
public:
    explicit CBoxControl(QObject* parent = nullptr, CResultTheme* theme = nullptr)
        : CResultControl(parent, theme, nullptr, kTableIcon)
    {
    }
    std::string GetElementName() const override { return "box"; }
    void Draw(CDC* dc, const QRect& rect) override
    {
        if (m_bContent)
            dc->FillSolidRect(rect, kBox);
        else
            DrawPlaceholder(rect, dc);
    }
    bool HasContent() const override { return m_bContent; }
    void OnThemeChanged(CResultTheme*) override { ++themeChanges; }

    bool m_bContent = true;
    int themeChanges = 0;
};

class ResultControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MonitorTestApp();
        m_languages.Init("/nonexistent/");
    }
    void TearDown() override { ResultDesigner().showProperties = nullptr; }

    CLanguages m_languages;
    LanguagesGuard m_guard{&m_languages};
};

TEST_F(ResultControlTest, GeometryExpressionsTakeThePaneAndTheControlsOwnValues)
{
    struct SCase {
        const char* xpos;
        const char* ypos;
        const char* width;
        const char* height;
        QRect rect;
    };
    const SCase cases[] = {
        {"0", "0", "200", "100", QRect(0, 0, 200, 100)},
        // A text that names screenheight keeps the word height, which ends the evaluation.
        {"screenwidth-200", "screenheight-height", "screenwidth/2", "100", QRect(1720, 1080, 960, 100)},
        {"5000", "-30", "200", "100", QRect(1915, 0, 200, 100)},
        {"100+20*2", "screenheight/2-height/2", "200", "100", QRect(240, 540, 200, 100)},
        {"screenwidth/2-width/2", "0", "200", "100", QRect(960, 0, 200, 100)},
        {"screenwidth-width", "ypos", "width", "height*2", QRect(1920, 0, 0, 0)},
        {"xpos+width", "10", "50", "ypos*2", QRect(50, 10, 50, 20)},
        {"", "", "", "", QRect(0, 0, 0, 0)},
        // Texts that refer to themselves: a value asked for while it is worked out counts 0.
        {"0", "0", "width+10", "height*2+3", QRect(0, 0, 10, 3)},
        {"width", "0", "xpos+5", "100", QRect(5, 0, 5, 100)},
    };
    for (const SCase& c : cases) {
        CBoxControl control;
        control.SetPaneSize(1920, 1080);
        control.m_xpos = c.xpos;
        control.m_ypos = c.ypos;
        control.m_width = c.width;
        control.m_height = c.height;
        EXPECT_EQ(control.GetRect(), c.rect) << c.xpos << " " << c.ypos << " " << c.width << " " << c.height;
    }
}

TEST_F(ResultControlTest, AMoveOrResizeIsRefusedForTinyOrOffPaneSizesAndWritesPlainNumbers)
{
    struct SCase {
        int x, y, w, h, flags;
        const char* expected;  // "xpos ypos width height" afterwards
    };
    const SCase cases[] = {
        {0, 0, 4, 300, 0, "screenwidth-200 1+1 screenwidth/8 100"},
        {0, 0, 10, 10, 0, "screenwidth-200 1+1 screenwidth/8 100"},
        {1, 1, 3, 30, 0, "screenwidth-200 1+1 screenwidth/8 100"},
        {2, 2, 2, 200, 0, "screenwidth-200 1+1 screenwidth/8 100"},
        {-100, 0, 100, 50, 0, "screenwidth-200 1+1 screenwidth/8 100"},
        {3, 3, 30, 5, 0, "3 3 30 5"},
        {10, 20, 19, 25, 0, "10 20 19 25"},
        {7, 8, 5000, 5000, 1, "7 8 240 100"},
        {7, 8, 300, 40, 2, "1720 2 300 40"},
        {2147483647, 0, 100, 100, 0, "2147483647 0 100 100"},
    };
    for (const SCase& c : cases) {
        CBoxControl control;
        control.SetPaneSize(1920, 1080);
        control.m_xpos = "screenwidth-200";
        control.m_ypos = "1+1";
        control.m_width = "screenwidth/8";
        control.m_height = "100";
        control.SetGeometry(c.x, c.y, c.w, c.h, c.flags);
        const std::string now = control.m_xpos + " " + control.m_ypos + " " + control.m_width + " " + control.m_height;
        EXPECT_EQ(now, c.expected) << c.x << "," << c.y << " " << c.w << "x" << c.h << " flags " << c.flags;
    }
    CBoxControl kept;
    kept.SetPaneSize(1920, 1080);
    kept.m_width = "-1";
    kept.SetGeometry(10, 10, 300, 300, 0);
    EXPECT_EQ(kept.m_width, "-1") << "a text that reads -1 stays";
    EXPECT_EQ(kept.m_xpos, "10");
}

TEST_F(ResultControlTest, HandlesAreHitBeforeTheInsideAndTheCornerPixelIsOutside)
{
    CBoxControl control;
    control.SetPaneSize(1920, 1080);
    control.SetGeometry(100, 50, 200, 100, 0);  // right 300, bottom 150, centre 200, 100
    const std::pair<QPoint, int> hits[] = {
        {{300, 150}, 0}, {{299, 149}, 8}, {{290, 140}, 8}, {{289, 139}, 1}, {{200, 149}, 9}, {{205, 149}, 1},
        {{195, 145}, 9}, {{100, 149}, 6}, {{100, 100}, 2}, {{109, 95}, 2},  {{100, 50}, 5},  {{200, 50}, 4},
        {{299, 50}, 7},  {{299, 100}, 3}, {{150, 80}, 1},  {{99, 50}, 0},   {{100, 49}, 0},  {{300, 100}, 0},
    };
    for (const auto& [point, code] : hits)
        EXPECT_EQ(control.HitTest(point), code) << point.x() << "," << point.y();
    class CFixed : public CBoxControl {
        bool IsResizable() const override { return false; }
    } fixed;
    fixed.SetPaneSize(1920, 1080);
    fixed.SetGeometry(100, 50, 200, 100, 0);
    EXPECT_EQ(fixed.HitTest({299, 149}), 1);
}

// Design mode: a dotted grey frame one pixel outside, the selected control's dashed frame and
// eight handles inside; the placeholder (icon and hint) of a control without content. Preview
// and full screen draw only the content.
TEST_F(ResultControlTest, DesignModeDrawsFrameHandlesAndPlaceholderAndTheOtherModesDoNot)
{
    CResultTheme theme;
    theme.SetDefault("fontcolor", "rgb(255, 255, 255)");
    CBoxControl box(nullptr, &theme);
    box.SetPaneSize(400, 300);
    box.SetGeometry(40, 30, 160, 90, 0);
    CBoxControl empty(nullptr, &theme);
    empty.m_bContent = false;
    empty.SetPaneSize(400, 300);
    empty.SetGeometry(40, 160, 320, 100, 0);

    for (uint8_t mode : {CResultControl::kModePreview, CResultControl::kModeFullScreen}) {
        box.SetMode(mode);
        empty.SetMode(mode);
        const QImage image = PaintControl(box, 400, 300, kFill);
        EXPECT_EQ(PixelAt(image, 39, 29), kFill) << int(mode);
        EXPECT_EQ(PixelAt(image, 40, 30), kBox);
        const QImage blank = PaintControl(empty, 400, 300, kFill);
        for (int x = 40; x < 360; x += 7)
            EXPECT_EQ(PixelAt(blank, x, 210), kFill) << "no placeholder in mode " << int(mode);
    }

    box.SetMode(CResultControl::kModeDesign);
    empty.SetMode(CResultControl::kModeDesign);
    EXPECT_TRUE(empty.HasDesignIcon());
    // The frame's pixels along the row above the control and the column right of it.
    const auto frame = [](const QImage& image, COLORREF colour) {
        int top = 0;
        int right = 0;
        for (int x = 39; x <= 200; ++x)
            top += PixelAt(image, x, 29) == colour;
        for (int y = 29; y <= 120; ++y)
            right += PixelAt(image, 200, y) == colour;
        return std::make_pair(top, right);
    };
    const QImage unselected = PaintControl(box, 400, 300, kFill);
    const auto [dottedTop, dottedRight] = frame(unselected, RGB(128, 128, 128));
    EXPECT_GT(dottedTop, 50);
    EXPECT_LT(dottedTop, 130) << "dotted";
    EXPECT_GT(dottedRight, 20);
    EXPECT_EQ(PixelAt(unselected, 40, 30), kBox) << "the frame lies outside";
    EXPECT_EQ(PixelAt(unselected, 42, 32), kBox) << "no handle unselected";

    box.SetSelected(true);
    CZTLBitmapDC dc(400, 300, nullptr, kFill);
    box.Paint(&dc);
    empty.Paint(&dc);
    const QImage image = dc.RestoreBitmap();
    SaveImage(image, "ResultControl_design_mode");
    EXPECT_GT(frame(image, RGB(200, 200, 200)).first, 80) << "dashed";
    const std::pair<QPoint, COLORREF> probes[] = {
        {{42, 32}, RGB(200, 200, 200)},
        {{197, 117}, RGB(200, 200, 200)},
        {{118, 32}, RGB(200, 200, 200)},
        {{42, 73}, RGB(200, 200, 200)},
        {{46, 36}, kBox},
        {{194, 32}, RGB(200, 200, 200)},
        {{118, 117}, RGB(200, 200, 200)},
        {{100, 70}, kBox},
    };
    for (const auto& [point, colour] : probes)
        EXPECT_EQ(PixelAt(image, point.x(), point.y()), colour) << point.x() << "," << point.y();
    // The placeholder: something drawn around the centre of the empty control, in white and in
    // the icon's colours.
    int white = 0;
    int other = 0;
    for (int y = 190; y < 230; ++y)
        for (int x = 40; x < 360; ++x) {
            const COLORREF c = PixelAt(image, x, y);
            const bool bright = GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 200;
            white += bright;
            other += c != kFill && !bright;
        }
    EXPECT_GT(white, 20) << "the hint text";
    EXPECT_GT(other, 100) << "the design icon";

    box.m_bShowHandles = false;
    EXPECT_EQ(PixelAt(PaintControl(box, 400, 300, kFill), 42, 32), kBox) << "handles hidden";
}

TEST_F(ResultControlTest, ARedrawRequestReachesTheSequenceWindowAsAQueuedEventWithTheRectangle)
{
    CRedrawRecorder window;
    CBoxControl control(&window);
    control.SetPaneSize(800, 600);
    control.SetGeometry(10, 20, 300, 40, 0);
    control.Invalidate();
    EXPECT_TRUE(window.rects.empty()) << "queued, not sent";
    EXPECT_EQ(window.Take(), (std::vector<QRect>{QRect(10, 20, 300, 40)}));
    CBoxControl orphan;
    orphan.Invalidate();  // no window: nothing to tell
}

// The designer's dialog gets the kind's pages and then the position page; OK applies the theme
// and redraws the whole window, Cancel leaves both; without a designer nothing opens.
TEST_F(ResultControlTest, PropertiesGoThroughTheDesignersDialogWithTheKindsPages)
{
    CResultTheme theme;
    CRedrawRecorder window;
    std::vector<std::vector<EResultPage>> calls;
    bool answer = true;
    ResultDesigner().showProperties = [&](QObject* parent, CResultControl&, const std::vector<EResultPage>& pages) {
        EXPECT_EQ(parent, &window);
        calls.push_back(pages);
        return answer;
    };
    CBoxControl box(&window, &theme);
    CResultListCtrl table(&window, &theme, nullptr);
    CResultLabel label(&theme, nullptr, &window);
    using P = EResultPage;
    struct SCase {
        CResultControl* control;
        std::vector<P> full;
        std::vector<P> simple;  // empty: no dialog
    };
    const SCase cases[] = {
        {&box, {P::kPosition}, {}},
        {&table, {P::kListView, P::kListColumns, P::kListStyle, P::kPosition}, {P::kListColumns}},
        {&label, {P::kLabelText, P::kLabelStyle, P::kPosition}, {P::kSimpleLabelText}},
    };
    for (const SCase& c : cases) {
        calls.clear();
        window.Take();
        c.control->ShowProperties();
        c.control->ShowSimpleProperties();
        std::vector<std::vector<P>> expected = {c.full};
        if (!c.simple.empty())
            expected.push_back(c.simple);
        EXPECT_EQ(calls, expected) << c.control->GetElementName();
        const std::vector<QRect> redraws = window.Take();
        EXPECT_EQ(std::count_if(redraws.begin(), redraws.end(), [](const QRect& r) { return r.isNull(); }),
                  static_cast<long>(expected.size()))
            << "OK redraws the whole window";
    }
    box.Edit();
    EXPECT_EQ(box.themeChanges, 2);
    const std::vector<QRect> whole = window.Take();
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_TRUE(whole[0].isNull()) << "the whole window";

    answer = false;
    box.ShowProperties();
    EXPECT_EQ(box.themeChanges, 2);
    EXPECT_TRUE(window.Take().empty());

    ResultDesigner().showProperties = nullptr;
    calls.clear();
    box.ShowProperties();
    EXPECT_TRUE(calls.empty());
}

TEST_F(ResultControlTest, TheFourGeometryTextsAreWrittenAsTheyAreAndAbsentOnesReadEmpty)
{
    CBoxControl control;
    control.m_xpos = "screenwidth - 10";
    control.m_height = "40";
    CXmlDocument document;
    control.Serialize(document, false);
    EXPECT_EQ(document.GetDocumentText(),
              "<box xpos=\"screenwidth - 10\" ypos=\"0\" width=\"200\" height=\"40\"/>\r\n");

    CXmlDocument partial;
    ASSERT_TRUE(partial.SetDocumentUtf8("<box xpos=\"7\"/>"));
    ASSERT_TRUE(partial.FindElement(u"box"));
    CBoxControl read;
    read.SetPaneSize(100, 100);
    read.Serialize(partial, true);
    EXPECT_EQ(read.m_xpos, "7");
    EXPECT_EQ(read.m_width, "");
    EXPECT_EQ(read.GetRect(), QRect(7, 0, 0, 0));
}

}  // namespace
}  // namespace ravelo::test
