// A result pane offscreen: the element read and written with its background and controls, the
// factory by element name and kind code, painting with the grid dots, hit order, the grid, and
// the edit commands on the selected control.

#include <gtest/gtest.h>

#include "Libraries/ResultMonitor/ResultLabel.h"
#include "Libraries/ResultMonitor/ResultPane.h"
#include "Libraries/ResultMonitor/ResultTheme.h"
#include "framework/kernel/XmlDocument.h"
#include "tests/resultmonitor/MonitorTestSupport.h"

namespace ravelo::test {
namespace {

// A failed ASSERT leaves this helper, not the test that called it, so the checks after a failed
// load still run.
void Load(CResultPane& pane, const std::string& text) { ASSERT_TRUE(LoadElement(pane, text, u"pane")); }

class ResultPaneTest : public ::testing::Test {
protected:
    ResultPaneTest() { MonitorTestApp(); }

    CResultTheme m_theme;
    // Takes the redraw requests of the panes in place of a window. Take drops what has been
    // counted so far, so a test calls it right before the step it measures.
    CRedrawRecorder m_window;
};

TEST_F(ResultPaneTest, ElementWithBackgroundAndControls)
{
    // Without attributes the pane has no size and no timeout, but it is enabled and has a grid
    // step of 5.
    CResultPane bare(&m_theme, nullptr, &m_window);
    Load(bare, "<pane/>");
    EXPECT_EQ(bare.m_nWidth, 0);
    EXPECT_EQ(bare.m_nTimeout, 0);
    EXPECT_EQ(bare.m_bEnabled, 1);
    EXPECT_EQ(bare.m_nGridStep, 5);
    EXPECT_TRUE(bare.GetControls().empty());
    // Empty timeout and enabled keep the values.
    bare.m_nTimeout = 4;
    bare.m_bEnabled = 0;
    // The same pane is read a second time. 4 and 0 differ from the defaults 0 and 1, so falling
    // back to the defaults would show.
    Load(bare, "<pane timeout=\"\" enabled=\"\"/>");
    EXPECT_EQ(bare.m_nTimeout, 4);
    EXPECT_EQ(bare.m_bEnabled, 0);

    // Of the six children three become controls: the first label comes before the background and
    // is skipped, the background is held apart, and the unknown element is dropped. The rest keep
    // the order of the text.
    CResultPane pane(&m_theme, nullptr, &m_window);
    Load(pane,
         "<pane name=\"Results\" width=\"640\" height=\"360\" enabled=\"1\" timeout=\"12\">"
         "<label xpos=\"1\"/><background><color begin_color=\"#102030\"/></background>"
         "<line xpos=\"0\" ypos=\"0\" width=\"300\" height=\"40\"/><web/>"
         "<label xpos=\"10\" ypos=\"50\" width=\"100\" height=\"30\"/><unknown/></pane>");
    EXPECT_EQ(pane.m_name, "Results");
    EXPECT_EQ(pane.m_nTimeout, 12);
    ASSERT_EQ(pane.GetControls().size(), 3u) << "before the background and unknown are not read";
    EXPECT_EQ(pane.GetControls()[0]->GetElementName(), "line");
    EXPECT_EQ(pane.GetControls()[1]->GetElementName(), "web");
    EXPECT_EQ(pane.GetControls()[2]->GetElementName(), "label");
    EXPECT_EQ(pane.GetBackground().GetColor(), "#102030");
    // The element gives the background no size; it takes that of the pane.
    EXPECT_EQ(pane.GetBackground().GetRect(), QRect(0, 0, 640, 360));

    CXmlDocument written;
    // The flag gives the direction: false writes into the document, true reads from it.
    pane.Serialize(written, false);
    // The missing values are filled in when writing: place and size from the pane, and an end
    // colour equal to the begin colour.
    const std::string head =
        "<pane name=\"Results\" width=\"640\" height=\"360\" enabled=\"1\" timeout=\"12\">\r\n<background>\r\n"
        "<color xpos=\"0\" ypos=\"0\" width=\"640\" height=\"360\" type=\"0\" begin_color=\"#102030\" "
        "end_color=\"#102030\"/>\r\n</background>\r\n<line ";
    EXPECT_EQ(written.GetDocumentText().substr(0, head.size()), head);
    // Compared with the first written text, not with the source, because the skipped elements and
    // the filled-in values make those two differ.
    CResultPane again(&m_theme, nullptr, &m_window);
    Load(again, written.GetDocumentText());
    CXmlDocument rewritten;
    again.Serialize(rewritten, false);
    EXPECT_EQ(rewritten.GetDocumentText(), written.GetDocumentText()) << "read back the same";
    // A timeout of 0 is not written.
    again.m_nTimeout = 0;
    CXmlDocument zero;
    again.Serialize(zero, false);
    EXPECT_EQ(zero.GetDocumentText().find("timeout"), std::string::npos);
}

TEST_F(ResultPaneTest, GridDotsHitOrderAndEditCommands)
{
    // The two lines are as thick as they are high, so each fills its rectangle. They overlap from
    // 60 to 120 across and from 40 to 80 down, which makes (70, 50) the point that shows their
    // order.
    CResultPane pane(&m_theme, nullptr, &m_window);
    Load(pane,
         "<pane width=\"200\" height=\"120\"><background><color begin_color=\"#000040\"/></background>"
         "<line xpos=\"20\" ypos=\"20\" width=\"100\" height=\"60\" color=\"#ff0000\" line_width=\"60\"/>"
         "<line xpos=\"60\" ypos=\"40\" width=\"100\" height=\"60\" color=\"#00ff00\" line_width=\"60\"/>"
         "</pane>");
    pane.SetSize(200, 120);
    pane.SetMode(CResultControl::kModeDesign);
    pane.SetGridStep(10);
    // Filled with a colour of its own, so a pixel the pane left out would differ from the
    // background's RGB(0, 0, 64).
    CZTLBitmapDC dc(200, 120, nullptr, RGB(9, 9, 9));
    pane.Paint(&dc, QRect(0, 0, 200, 120));
    const QImage shot = dc.RestoreBitmap();
    SaveImage(shot, "ResultPane_design_grid");
    EXPECT_EQ(PixelAt(shot, 10, 10), RGB(100, 100, 100)) << "a grid dot";
    EXPECT_EQ(PixelAt(shot, 11, 10), RGB(0, 0, 64)) << "the background between dots";
    EXPECT_EQ(PixelAt(shot, 0, 0), RGB(0, 0, 64)) << "no dot on the edges";
    EXPECT_EQ(PixelAt(shot, 70, 50), RGB(0, 255, 0)) << "the last control on top";

    // The points hit the first line alone, both, the second alone and neither; -1 stands for no
    // control. Where both lie, the later one in the list wins, as it does in painting.
    const struct {
        int x, y, index;
    } hits[] = {{30, 30, 0}, {70, 50, 1}, {150, 90, 1}, {5, 5, -1}};
    for (const auto& h : hits) {
        CResultControl* at = pane.ControlAt(h.x, h.y);
        EXPECT_EQ(at, h.index < 0 ? nullptr : pane.GetControls()[static_cast<size_t>(h.index)].get()) << h.x;
    }
    // Snapping goes down to the grid line and not to the nearest: 37 gives 30, not 40. A little
    // left of the pane, -7 gives 0 and not -10. Steps 0 and 1 leave the point as it is.
    const struct {
        int step;
        QPoint in, out;
    } snaps[] = {{10, {23, 37}, {20, 30}}, {10, {-7, 5}, {0, 0}}, {0, {23, 37}, {23, 37}}, {1, {23, 37}, {23, 37}}};
    for (const auto& s : snaps) {
        pane.SetGridStep(s.step);
        EXPECT_EQ(pane.SnapToGrid(s.in), s.out) << s.step;
    }

    // The pointer stays good while the order changes, since the list moves the owners and not the
    // controls. After DeleteSelected below it must not be used.
    CResultControl* back = pane.GetControls()[1].get();
    pane.Select(back);
    pane.SendBack();
    EXPECT_EQ(pane.GetControls()[0].get(), back);
    EXPECT_EQ(pane.ControlAt(70, 50), pane.GetControls()[1].get()) << "now hit last";
    pane.BringToFront();
    EXPECT_EQ(pane.GetControls()[1].get(), back);
    pane.SetGridStep(5);
    // The arguments count grid steps, not pixels: from (60, 40) one step of 5 up and one right
    // gives (65, 35).
    pane.MoveSelected(0, -1);
    pane.MoveSelected(1, 0);
    EXPECT_EQ(back->GetRect(), QRect(65, 35, 100, 60)) << "up and right by a grid step";
    // Drops the requests of the moves above, so that the count after the deletion is its own.
    m_window.Take();
    pane.DeleteSelected();
    EXPECT_EQ(pane.GetControls().size(), 1u);
    EXPECT_EQ(pane.GetSelected(), nullptr);
    EXPECT_GE(m_window.TakeCount(), 1);
    pane.MoveSelected(1, 1);  // nothing selected: nothing happens

    // New controls by kind code keep their own size around the centre and are selected.
    for (int kind : {0, 8})
        EXPECT_EQ(pane.AddControl(kind), nullptr) << kind;
    // Codes 0 and 8 make no control and return null; 4 is a label.
    CResultControl* added = pane.AddControl(4);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetElementName(), "label");
    EXPECT_EQ(pane.GetSelected(), added);
    // A new control takes over the mode of its pane.
    EXPECT_EQ(added->GetMode(), CResultControl::kModeDesign);
    EXPECT_EQ(added->GetWidth(), 200) << "its own size";
    EXPECT_EQ(added->GetHeight(), 100);
    CResultPane wide(&m_theme, nullptr, &m_window);
    wide.SetSize(1920, 1080);
    // The centre is (960, 540), and 200 less on both axes gives (760, 340). The offset is the same
    // across and down, so a control of 200 x 100 ends above and left of the centre.
    EXPECT_EQ(wide.AddControl(1)->GetRect(), QRect(760, 340, 200, 100)) << "200 left of and above the centre";
}

}  // namespace
}  // namespace ravelo::test
