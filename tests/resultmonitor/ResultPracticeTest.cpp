// The practice board line offscreen on a practice ranking the test feeds: the row shown, laps
// and lap times as the board writes them, the row colour, the side-by-side areas on the pixels
// and the stacked layout, the element read and written.

#include <gtest/gtest.h>

#include "Libraries/ResultMonitor/ResultPractice.h"
#include "Libraries/ResultMonitor/ResultTheme.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/views/TTView.h"
#include "tests/resultmonitor/ViewClient.h"

namespace ravelo::test {
namespace {

// Checks a one-row control fed from a shared view: the element's row count picks the view, and its
// row number, counted from 0, picks the row. A test loads the element, lets PracticeTopWriter send
// layout and rows to the view, then reads the texts the control took and the pixels it painted.
// Rows have to arrive after the element is loaded, since loading opens the view. This grey lies
// under the painted control, so a pixel that still has it was left undrawn.
constexpr COLORREF kBehind = RGB(40, 40, 40);

// ASSERT_TRUE needs a function returning void, and it leaves just this helper: after a failed load
// the calling test records the failure and runs on.
void Load(CResultPractice& practice, const std::string& text) { ASSERT_TRUE(LoadElement(practice, text, u"practice")); }

class ResultPracticeTest : public ::testing::Test {
protected:
    // The controls live in the test bodies and hold pointers to these members, so they are gone
    // before the client, the theme and the recorder are destroyed.
    ViewClient m_client;
    CResultTheme m_theme;
    CRedrawRecorder m_window;
};

TEST_F(ResultPracticeTest, LapTimesAsTheBoardShowsThem)
{
    // Microseconds are cut, not rounded: 59960000 is 59.96 s and shows 59.9, and 83900000 is 83.9
    // s and shows 1:23. Tenths disappear from one minute on, and ten minutes or more gives two
    // dashes.
    const std::pair<int64_t, const char*> cases[] = {{59960000, "59.9"},        {45300000, "45.3"},  {60000000, "1:00"},
                                                     {83900000, "1:23"},        {599000000, "9:59"}, {600000000, "--"},
                                                     {0x7FFFFFFFFFFFFFFF, "--"}};
    for (const auto& [micros, text] : cases)
        EXPECT_EQ(PracticeLapTime(micros), text) << micros;
}

TEST_F(ResultPracticeTest, TheRowOfItsNumberOnTheRowColourSideBySide)
{
    CResultPractice practice(&m_theme, m_client.Comm(), &m_window);
    EXPECT_EQ(practice.m_nameText, "-") << "a new board line";
    Load(practice,
         "<practice xpos=\"0\" ypos=\"0\" width=\"210\" height=\"40\" rownumber=\"3\" rowcount=\"10\" "
         "borderwidth=\"5\" namebkcolor=\"#808080\" namefgcolor=\"#ff0000\" lapsbkcolor=\"#0000ff\" "
         "laptimebkcolor=\"#00ff00\" type=\"1\"/>");
    EXPECT_EQ(practice.m_nLapsWidth, 20) << "missing keeps the default";
    EXPECT_EQ(practice.m_nLapTimeWidth, 30);
    // Asserted rather than expected because the next line dereferences the view.
    ASSERT_NE(practice.GetOpenView(), nullptr);
    CTTView& view = *practice.GetOpenView();
    EXPECT_EQ(view.GetName(), "lgView_PracticeTop");
    std::string count;
    EXPECT_TRUE(view.GetParameters().GetString("rowcount", count));
    EXPECT_EQ(count, "10");
    CResultPractice same(&m_theme, m_client.Comm(), &m_window);
    Load(same, "<practice rownumber=\"0\" rowcount=\"10\"/>");
    EXPECT_EQ(same.GetOpenView(), &view) << "the same count shares the view";

    PracticeTopWriter().ApplyLayout(view);
    // The cells are name, lap time in microseconds, laps and row colour. The leading number
    // identifies the row, and ApplyChanged further down uses it to send row 2 again.
    PracticeTopWriter().ApplyWhole(view, {},
                                   {{1, 0, {"Ann", "61000000", "3", "#ffff00"}},
                                    {2, 0, {"Bob", "62000000", "4", ""}},
                                    {3, 0, {"Cy", "63000000", "5", ""}},
                                    {4, 0, {"Dee Long-Name", "59960000", "123", "#ffff00"}}});
    EXPECT_EQ(practice.m_nameText, "Dee Long-Name") << "row number 3 is the fourth row";
    // The row has 123 laps, and the hundreds are dropped for the display.
    EXPECT_EQ(practice.m_lapsText, "23");
    EXPECT_EQ(practice.m_lapTimeText, "59.9");
    EXPECT_EQ(practice.m_rowColor, "#ffff00");
    EXPECT_GE(m_window.TakeCount(), 1);

    // The widths act as percentages of 210 - 2 * 5 = 200, with a border taken off: laps 20% is 40
    // - 5 = 35 pixels, lap time 30% is 60 - 5 = 55, and the name keeps the remaining 100. The pane
    // is wider than the control, so x 212 lies outside it.
    practice.SetPaneSize(300, 60);
    const QImage shot = PaintControl(practice, 300, 60, kBehind);
    SaveImage(shot, "ResultPractice_side_by_side");
    // Inner width 200: name 5..104, laps 110..144, lap time 150..204, row colour between.
    const std::pair<int, COLORREF> probes[] = {{2, RGB(255, 255, 0)}, {107, RGB(255, 255, 0)}, {112, RGB(0, 0, 255)},
                                               {143, RGB(0, 0, 255)}, {147, RGB(255, 255, 0)}, {152, RGB(0, 255, 0)},
                                               {203, RGB(0, 255, 0)}, {207, RGB(255, 255, 0)}, {212, kBehind}};
    for (const auto& [x, color] : probes)
        EXPECT_EQ(PixelAt(shot, x, 8), color) << x;

    // The row's colour empty: the name background; both empty: nothing drawn.
    Load(same, "<practice rownumber=\"1\" rowcount=\"10\" namebkcolor=\"#808080\"/>");
    // Row number 1 is the row identified by 2. It is sent after the reload so that its empty
    // colour cell is judged with the new attributes.
    PracticeTopWriter().ApplyChanged(view, {}, {{2, 0, {"Bob", "62000000", "4", ""}}});
    EXPECT_EQ(same.m_rowColor, "#808080");
    Load(same, "<practice rownumber=\"1\" rowcount=\"10\"/>");
    PracticeTopWriter().ApplyChanged(view, {}, {{2, 0, {"Bob", "62000000", "4", ""}}});
    same.SetPaneSize(300, 60);
    EXPECT_EQ(PixelAt(PaintControl(same, 300, 60, kBehind), 10, 10), kBehind);
    // Past the rows: empty, no repaint.
    Load(same, "<practice rownumber=\"10\" rowcount=\"10\"/>");
    m_window.Take();
    PracticeTopWriter().ApplyChanged(view, {}, {{2, 0, {"Bob", "62000000", "4", ""}}});
    // Row numbers start at 0, so number 10 lies beyond even the ten rows the view was asked for.
    EXPECT_EQ(same.m_nameText, "");
    EXPECT_EQ(same.m_rowColor, "");
    // The control has to let go of a view that is deleted under it. The reference taken above is
    // dead from here on.
    m_client.Comm()->DeleteAllViews();
    EXPECT_EQ(practice.GetOpenView(), nullptr);
}

TEST_F(ResultPracticeTest, StackedLayoutAndTheElement)
{
    CResultPractice practice(&m_theme, m_client.Comm(), &m_window);
    Load(practice,
         "<practice xpos=\"0\" ypos=\"0\" width=\"150\" height=\"90\" rownumber=\"0\" rowcount=\"123\" "
         "lapwidth=\"7\" laptimewidth=\"\" borderwidth=\"3\" namefgcolor=\"#ff0000\" "
         "lapsbkcolor=\"#0000ff\" laptimebkcolor=\"#00ff00\" type=\"0\"/>");
    EXPECT_EQ(practice.m_nRowCount, 10) << "above 100 reads as 10";
    EXPECT_EQ(practice.m_nLapsWidth, 7);
    EXPECT_EQ(practice.m_nLapTimeWidth, 30) << "empty keeps the default";
    CTTView& view = *practice.GetOpenView();
    PracticeTopWriter().ApplyLayout(view);
    PracticeTopWriter().ApplyWhole(view, {}, {{1, 0, {"Ann", "61000000", "3", "#ffff00"}}});
    practice.SetPaneSize(200, 100);
    const QImage shot = PaintControl(practice, 200, 100, kBehind);
    SaveImage(shot, "ResultPractice_stacked");
    EXPECT_EQ(PixelAt(shot, 1, 45), RGB(255, 255, 0)) << "three frames in the row colour";
    // Seven percent of the inner 144 pixels would end the laps near x 13, so blue at x 20 shows
    // that the stacked layout does not use lapwidth.
    EXPECT_EQ(PixelAt(shot, 20, 60), RGB(0, 0, 255)) << "laps below the name, a third wide";
    EXPECT_EQ(PixelAt(shot, 120, 60), RGB(0, 255, 0)) << "the lap time beside it";
    EXPECT_EQ(PixelAt(shot, 140, 10), RGB(255, 255, 0)) << "the name on the row colour";

    CXmlDocument written;
    // What is written is what the control holds, not what was read: rowcount 123 comes out as 10,
    // the empty laptimewidth as 30, and attributes never given come out empty.
    practice.Serialize(written, false);
    EXPECT_EQ(written.GetDocumentText(),
              "<practice xpos=\"0\" ypos=\"0\" width=\"150\" height=\"90\" rownumber=\"0\" rowcount=\"10\" "
              "namefont=\"\" lapsfont=\"\" timefont=\"\" lapwidth=\"7\" laptimewidth=\"30\" borderwidth=\"3\" "
              "namebkcolor=\"\" namefgcolor=\"#ff0000\" lapsbkcolor=\"#0000ff\" lapsfgcolor=\"\" "
              "laptimebkcolor=\"#00ff00\" laptimefgcolor=\"\" type=\"0\"/>\r\n");
}

}  // namespace
}  // namespace ravelo::test
