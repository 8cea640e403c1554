// The line, colour and weather-data controls offscreen: the bar along the right edge on the
// pixels, the flag colour and flag picture of the shown run from its run-info view (fed by the
// test), the elements read and written.

#include <gtest/gtest.h>

#include "Libraries/ResultMonitor/ResultColor.h"
#include "Libraries/ResultMonitor/ResultLine.h"
#include "Libraries/ResultMonitor/ResultTheme.h"
#include "Libraries/ResultMonitor/ResultWeatherData.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/views/TTView.h"
#include "tests/resultmonitor/ViewClient.h"

namespace ravelo::test {
namespace {

// Controls are set up through their fields or through Load, then read back as values, as painted
// pixels or as the element they write. For the flag tests the line opens a run-info view once it
// has both a run id and a flag option. RunInfo feeds that view its layout and then one row, from
// which GetLineColor or the painted picture is derived on demand. Updates of the view reach the
// recorder as repaint requests.
constexpr COLORREF kBehind = RGB(40, 40, 40);
constexpr int32_t kRun = 0x40000005;

// The row texts used below follow this order: running, flag, state. {"1", "2", "0"} is a running
// run with flag 2 and state 0.
const CViewWriter& RunInfo()
{
    static const CViewWriter writer({{"lgHeader_IsRunning", kCellDWord, "Running"},
                                     {"lgHeader_Flag", kCellDWord, "Flag"},
                                     {"lgHeader_FlagSpecial", kCellDWord, "State"}});
    return writer;
}

// A template, so that the line, the colour and the weather control can share it. The caller names
// the element to find in the text.
template <typename Control>
void Load(Control& control, const std::string& text, const char16_t* element)
{
    ASSERT_TRUE(LoadElement(control, text, element));
}

class ResultLineTest : public ::testing::Test {
protected:
    // Gives the flag entries distinct colours, so a painted bar shows which entry was used.
    // GetLineColor returns the entry's name, not this value.
    ResultLineTest()
    {
        const std::pair<const char*, const char*> flags[] = {{"flag_warmup", "#101010"}, {"flag_green", "#00c000"},
                                                             {"flag_yellow", "#e0e000"}, {"flag_yellownc", "#e0a000"},
                                                             {"flag_red", "#c00000"},    {"flag_white", "#f0f0f0"},
                                                             {"flag_finish", "#808080"}, {"flag_stop", "#600060"}};
        for (const auto& [name, value] : flags)
            m_theme.GetSpecialColorEntry(name)->m_value = value;
    }

    ViewClient m_client;
    CResultTheme m_theme;
    CRedrawRecorder m_window;
};

TEST_F(ResultLineTest, TheBarRunsAlongTheTopOfAWideLineElseTheLeft)
{
    // A wide, a tall and a square control. The square one counts as not wide and gets the upright
    // bar. The thickness of 5 is the default, since no line width is set here.
    const struct {
        int width, height;
        QRect bar;
    } cases[] = {{300, 40, QRect(10, 10, 300, 5)}, {40, 300, QRect(10, 10, 5, 300)}, {40, 40, QRect(10, 10, 5, 40)}};
    for (const auto& c : cases) {
        CResultLine line(&m_theme, m_client.Comm(), &m_window);
        line.SetPaneSize(400, 400);
        line.m_xpos = line.m_ypos = "10";
        line.m_width = std::to_string(c.width);
        line.m_height = std::to_string(c.height);
        line.m_lineColor = "#00ffff";
        const QImage shot = PaintControl(line, 400, 400, kBehind);
        SaveImage(shot, "ResultLine_bar_" + std::to_string(c.width) + "x" + std::to_string(c.height));
        // Steps of 3 from 5 hit 8, 11, 14 and 17, so the bar at 10 to 14 is sampled twice across
        // its thickness and once on either side. ASSERT stops at the first wrong pixel instead of
        // reporting thousands.
        for (int y = 5; y < 360; y += 3)
            for (int x = 5; x < 360; x += 3)
                ASSERT_EQ(PixelAt(shot, x, y), c.bar.contains(x, y) ? RGB(0, 255, 255) : kBehind)
                    << c.width << "x" << c.height << " at " << x << "," << y;
    }

    // Width 0, a missing width and a negative one read as 5; the element written back.
    for (const char* width : {"", " line_width=\"0\"", " line_width=\"-3\""}) {
        CResultLine line(&m_theme, m_client.Comm(), &m_window);
        Load(line, std::string("<line xpos=\"1\" ypos=\"2\" width=\"300\" height=\"40\" color=\"red\"") + width + "/>",
             u"line");
        // Zero and negative widths are replaced by the default of 5, not raised to 1, and the
        // replaced value is what gets written back.
        EXPECT_EQ(line.m_nLineWidth, 5) << width;
        CXmlDocument written;
        line.Serialize(written, false);
        EXPECT_EQ(written.GetDocumentText(),
                  "<line xpos=\"1\" ypos=\"2\" width=\"300\" height=\"40\" color=\"red\" line_width=\"5\" "
                  "use_flag_color=\"0\" use_flag_image=\"0\"/>\r\n");
    }
}

TEST_F(ResultLineTest, FlagColoursAndPicturesFollowTheRunInfoView)
{
    CResultLine line(&m_theme, m_client.Comm(), &m_window);
    line.m_lineColor = "#0000ff";
    // Colour on, picture off. The view needs a run id as well, so nothing opens until SetRunId.
    // The bare line further down does it in the other order and gets its view too.
    line.SetFlagOptions(true, false);
    EXPECT_EQ(line.GetOpenView(), nullptr) << "no run: no view";
    EXPECT_EQ(line.GetLineColor(), "#0000ff");
    line.SetRunId(kRun);
    ASSERT_NE(line.GetOpenView(), nullptr);
    CTTView& view = *line.GetOpenView();
    EXPECT_EQ(view.GetName(), "lgView_RunInfo");
    EXPECT_EQ(line.GetLineColor(), "#0000ff") << "no row yet";
    RunInfo().ApplyLayout(view);

    // Running "0" gives the stop colour whatever the flag. For a running run a state other than 0
    // goes before the flag: 1 is white, 2 finish, 3 stop. With state 0 the flag decides, 0 to 4.
    // Unknown numbers fall back to the line's own colour, so state 7 does not become the warm-up
    // of flag 0.
    const struct {
        const char* running;
        const char* flag;
        const char* state;
        const char* color;
    } cases[] = {
        {"0", "1", "0", "flag_stop"},   {"1", "0", "0", "flag_warmup"},   {"1", "1", "0", "flag_green"},
        {"1", "2", "0", "flag_yellow"}, {"1", "3", "0", "flag_yellownc"}, {"1", "4", "0", "flag_red"},
        {"1", "9", "0", "#0000ff"},     {"1", "2", "1", "flag_white"},    {"1", "1", "2", "flag_finish"},
        {"1", "4", "2", "flag_finish"}, {"1", "0", "3", "flag_stop"},     {"1", "0", "7", "#0000ff"},
    };
    for (const auto& c : cases) {
        RunInfo().ApplyWhole(view, {}, {{1, 0, {c.running, c.flag, c.state}}});
        EXPECT_EQ(line.GetLineColor(), c.color) << c.running << c.flag << c.state;
    }
    // Empties the recorder, so that the repaint requests of the loop above do not count for the
    // next check.
    m_window.Take();
    RunInfo().ApplyChanged(view, {}, {{1, 0, {"1", "2", "0"}}});
    EXPECT_GE(m_window.TakeCount(), 1) << "an update of its view asks for a repaint";
    line.SetPaneSize(400, 100);
    line.m_width = "300";
    line.m_height = "40";
    const QImage yellow = PaintControl(line, 400, 100, kBehind);
    SaveImage(yellow, "ResultLine_flag_yellow");
    // The position was never set, and the 300 x 40 bar lies along the top in rows 0 to 4.
    EXPECT_EQ(PixelAt(yellow, 100, 2), RGB(0xe0, 0xe0, 0)) << "the theme's flag colour on the bar";

    // The flag picture in place of the bar, and the control sized to it.
    line.SetFlagOptions(false, true);
    EXPECT_FALSE(line.m_bShowHandles);
    // The size is already that of the picture for flag 0, before the reopened view has been fed a
    // row.
    const CZTLPng* green = m_theme.GetFlagPicture(0, 0);
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(line.m_width, std::to_string(green->m_nWidth));
    EXPECT_EQ(line.m_height, std::to_string(green->m_nHeight));
    ASSERT_NE(line.GetOpenView(), nullptr) << "reopened";
    // Uses the view GetOpenView returns now, not the reference taken earlier, because changing the
    // options reopened it. The layout has to be sent again before the row.
    RunInfo().ApplyLayout(*line.GetOpenView());
    // The same row would give the stop colour in colour mode. The picture goes by flag 4 and
    // ignores the running cell.
    RunInfo().ApplyWhole(*line.GetOpenView(), {}, {{1, 0, {"0", "4", "0"}}});
    const QImage flag = PaintControl(line, 400, 100, kBehind);
    SaveImage(flag, "ResultLine_flag_picture_red");
    // The images are compared as a whole, so this canvas needs the same size and fill as the one
    // PaintControl was given.
    CZTLBitmapDC expected(400, 100, nullptr, kBehind);
    m_theme.GetFlagPicture(4, 0)->Draw(&expected, 0, 0, -1, -1);
    EXPECT_EQ(flag, expected.RestoreBitmap()) << "the red flag even when the run is not running";

    // A view without the flag cells and one that goes do not fail.
    CResultLine bare(&m_theme, m_client.Comm(), &m_window);
    // Another run id gives this line a view of its own, without the rows fed to the first line.
    bare.SetRunId(kRun + 1);
    bare.SetFlagOptions(true, false);
    ASSERT_NE(bare.GetOpenView(), nullptr);
    const CViewWriter other({{"lgHeader_No", kCellString, "No"}});
    other.ApplyLayout(*bare.GetOpenView());
    other.ApplyWhole(*bare.GetOpenView(), {}, {{1, 0, {"7"}}});
    // Differs from a view without rows, which leaves the line its own colour: here a row exists
    // and only its cells are absent.
    EXPECT_EQ(bare.GetLineColor(), "flag_stop") << "no running cell counts as not running";
    m_client.Comm()->DeleteAllViews();
    EXPECT_EQ(bare.GetOpenView(), nullptr);
    EXPECT_EQ(line.GetOpenView(), nullptr);
    // Has no expectation. It runs the paint with the picture option on and no view left to read.
    PaintControl(line, 400, 100);
}

TEST_F(ResultLineTest, ColourAndWeatherDataKeepTheirSettings)
{
    // Set before the control is built, because the constructor takes the defaults over.
    m_theme.SetDefault("color", "#123456");
    CResultColor color(&m_theme, m_client.Comm(), &m_window);
    EXPECT_EQ(color.m_beginColor, "#123456") << "the theme's default";
    EXPECT_EQ(color.m_endColor, "#123456");
    Load(color, "<color xpos=\"0\" ypos=\"0\" width=\"50\" height=\"50\" type=\"2\" begin_color=\"#ff0000\"/>",
         u"color");
    EXPECT_EQ(color.m_nType, 2);
    // The default from the theme does not survive reading: an absent end_color overwrites it with
    // an empty text.
    EXPECT_EQ(color.m_endColor, "") << "missing texts read empty";
    color.SetPaneSize(100, 100);
    EXPECT_EQ(PixelAt(PaintControl(color, 100, 100), 25, 25), RGB(255, 0, 0));
    CXmlDocument written;
    color.Serialize(written, false);
    EXPECT_EQ(written.GetDocumentText(),
              "<color xpos=\"0\" ypos=\"0\" width=\"50\" height=\"50\" type=\"2\" "
              "begin_color=\"#ff0000\" end_color=\"\"/>\r\n");

    CResultWeatherData weather(&m_theme, &m_window);
    EXPECT_EQ(weather.m_nReloadRate, 1);
    EXPECT_EQ(weather.m_nSwitchRate, 5);
    EXPECT_EQ(weather.m_pictureNames.at(6), "tracktemperature.jpg");
    Load(weather, "<weatherdata xpos=\"0\" ypos=\"0\" width=\"90\" height=\"60\" source=\"http://w/\"/>",
         u"weatherdata");
    // The defaults 1 and 5 from the constructor are overwritten in the same way, and the zeros are
    // then written out.
    EXPECT_EQ(weather.m_nReloadRate, 0) << "missing reads 0, not the default";
    EXPECT_EQ(weather.m_nSwitchRate, 0);
    EXPECT_FALSE(weather.HasContent());
    CXmlDocument saved;
    weather.Serialize(saved, false);
    EXPECT_EQ(saved.GetDocumentText(),
              "<weatherdata xpos=\"0\" ypos=\"0\" width=\"90\" height=\"60\" reloadrate=\"0\" "
              "switchrate=\"0\" source=\"http://w/\"/>\r\n");
    weather.SetPaneSize(200, 100);
    weather.SetMode(CResultControl::kModeDesign);
    SaveImage(PaintControl(weather, 200, 100), "ResultWeatherData_placeholder");
}

}  // namespace
}  // namespace ravelo::test
