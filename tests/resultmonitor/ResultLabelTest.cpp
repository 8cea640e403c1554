// The label offscreen on a result-manager client whose views the test feeds: fixed and view
// pieces, the element with its pieces, the ids of view pieces, repaint requests only for a
// changed text, and the border, background, margin and text inset on the pixels.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "Libraries/ResultMonitor/ResultLabel.h"
#include "Libraries/ResultMonitor/ResultTheme.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/views/TTView.h"
#include "tests/resultmonitor/ViewClient.h"

namespace ravelo::test {
namespace {

// Labels here draw on the fixture's theme, client and redraw recorder, and a view piece opens its
// view on that client once the label has a run or merge id. Writer then sends the view its layout
// and after that its rows, GetText joins the pieces, and OnTick turns a changed text into a
// repaint request that the recorder counts. Painting goes through PaintControl into an image, on
// which single pixels are compared with kBehind, the fill under the label, and with the label's
// own colours.
constexpr COLORREF kBehind = RGB(40, 40, 40);

// Built once and shared by the tests. The cells of a row follow this column order, so {"7", "12"}
// means No 7 and Laps 12.
const CViewWriter& Writer()
{
    static const CViewWriter writer({{"lgHeader_No", kCellString, "No"}, {"lgHeader_Laps", kCellDWord, "Laps"}});
    return writer;
}

// Finds the label element first, because Serialize with true reads from the element the document
// stands on. The function returns void since the ASSERT macros need that.
void Load(CResultLabel& label, const std::string& text)
{
    CXmlDocument document;
    ASSERT_TRUE(document.SetDocumentUtf8(text));
    ASSERT_TRUE(document.FindElement(u"label"));
    label.Serialize(document, true);
}

class ResultLabelTest : public ::testing::Test {
protected:
    // Labels hold plain pointers to these members. They are locals of the test bodies, so they are
    // gone before the fixture destroys what they point to.
    ViewClient m_client;
    CResultTheme m_theme;
    CRedrawRecorder m_window;
};

TEST_F(ResultLabelTest, FixedAndViewPiecesJoinAndOnlyAChangedTextAsksForARepaint)
{
    CResultLabel label(&m_theme, m_client.Comm(), &m_window);
    // The id comes before the view piece, so the piece has its view open as soon as AddText
    // returns.
    label.SetRunId(0x40000007);
    label.AddText(CResultLabel::kFixedText, "Lap ", "", -1);
    label.AddText(CResultLabel::kViewText, "lgView_RaceResults", "lgHeader_Laps", 0);
    // Type 7 is neither a fixed nor a view piece and AddText drops it, which leaves two pieces.
    label.AddText(7, "ignored", "", 0);
    ASSERT_EQ(label.GetTexts().size(), 2u);
    EXPECT_EQ(label.GetText(), "Lap ") << "no rows yet";
    // The cast holds because index 1 was added as a view piece. The label owns the piece, so this
    // pointer stays usable after the views are deleted below.
    auto* piece = static_cast<CViewText*>(label.GetTexts()[1].get());
    ASSERT_NE(piece->GetOpenView(), nullptr);
    CTTView& view = *piece->GetOpenView();
    EXPECT_FALSE(view.IsPrivate()) << "shared with the other readers";
    Writer().ApplyLayout(view);
    // Two rows arrive, and the piece reads row index 0, the row with 12 laps, not the one with 11.
    Writer().ApplyWhole(view, {}, {{1, 0, {"7", "12"}}, {2, 0, {"8", "11"}}});
    EXPECT_EQ(label.GetText(), "Lap 12");

    label.OnTick();
    EXPECT_EQ(m_window.TakeCount(), 1);
    for (int i = 0; i < 10; ++i)
        label.OnTick();
    EXPECT_EQ(m_window.TakeCount(), 0) << "ten unchanged ticks";
    // Replaces the row with key 1, so the laps go from 12 to 13 and the joined text differs from
    // the last one reported.
    Writer().ApplyChanged(view, {}, {{1, 0, {"7", "13"}}});
    label.OnTick();
    EXPECT_EQ(m_window.TakeCount(), 1);
    // The text is still "Lap 13" here. Hiding and showing the pane alone makes the next tick ask
    // once more.
    label.Activate(false);
    label.Activate(true);
    label.OnTick();
    EXPECT_EQ(m_window.TakeCount(), 1) << "the first tick after the pane shows again";

    // Rows out of range, unknown columns and a view that goes show empty pieces.
    const std::pair<int32_t, const char*> rows[] = {{1, "Lap 11"}, {2, "Lap "}, {-1, "Lap "}};
    for (const auto& [row, text] : rows) {
        // This label is never fed. It opens the same shared view by name and run id and finds the
        // two rows already there, so index 1 gives 11 while 2 and -1 lie outside.
        CResultLabel other(&m_theme, m_client.Comm(), &m_window);
        other.SetRunId(0x40000007);
        other.AddText(CResultLabel::kFixedText, "Lap ", "", -1);
        other.AddText(CResultLabel::kViewText, "lgView_RaceResults", "lgHeader_Laps", row);
        EXPECT_EQ(other.GetText(), text) << row;
    }
    m_client.Comm()->DeleteAllViews();
    EXPECT_EQ(piece->GetOpenView(), nullptr);
    EXPECT_EQ(label.GetText(), "Lap ");
}

TEST_F(ResultLabelTest, TheElementReadsViewPiecesInAnyCaseAndGivesThemTheMergeFirst)
{
    CResultLabel label(&m_theme, m_client.Comm(), &m_window);
    label.SetRunId(0x40000007);
    // Both ids are set before the element is read, so the view piece made while reading has to
    // choose between them.
    label.SetMergeId(0x20000003);
    Load(label,
         "<label xpos=\"1\" font=\"big\" border_width=\"2\" alignment=\"hcenter;vcenter\">"
         "<static text=\"Lap \"/><View name=\"lgView_RaceResults\" column=\"lgHeader_Laps\" row=\"1\"/>"
         "<other text=\"!\"/></label>");
    ASSERT_EQ(label.GetTexts().size(), 3u);
    EXPECT_EQ(label.GetTexts()[0]->GetType(), 0);
    EXPECT_EQ(label.GetTexts()[1]->GetType(), 1) << "\"View\" is a view piece";
    EXPECT_EQ(label.GetTexts()[2]->GetType(), 0);
    EXPECT_EQ(label.GetTexts()[2]->GetName(), "!");
    EXPECT_EQ(label.GetTexts()[1]->GetRow(), 1);
    const auto* piece = static_cast<const CViewText*>(label.GetTexts()[1].get());
    EXPECT_EQ(piece->GetId(), 0x20000003) << "the merge wins";
    std::string id;
    ASSERT_NE(piece->GetOpenView(), nullptr);
    // The id travels as decimal text, here "536870915".
    EXPECT_TRUE(piece->GetOpenView()->GetParameters().GetString("UniqueID", id));
    EXPECT_EQ(id, std::to_string(0x20000003));
    EXPECT_EQ(label.m_nAlignment, DT_CENTER | DT_VCENTER);
    EXPECT_EQ(label.m_color, "") << "absent texts read empty";

    // The merge id has priority only when a piece is created. On an existing piece the setter
    // called last decides, although the merge id is still set.
    label.SetRunId(0x40000009);
    EXPECT_EQ(piece->GetId(), 0x40000009) << "a later change wins";

    CXmlDocument written;
    // Writing normalises the element: "View" becomes "view", "other" becomes "static", absent
    // texts are written empty and the absent margin as 0.
    label.Serialize(written, false);
    EXPECT_EQ(written.GetDocumentText(),
              "<label xpos=\"1\" ypos=\"\" width=\"\" height=\"\" font=\"big\" bg_color=\"\" color=\"\" "
              "border_color=\"\" border_width=\"2\" border_margin=\"0\" alignment=\"hcenter;vcenter\">\r\n"
              "<static text=\"Lap \"/>\r\n<view name=\"lgView_RaceResults\" column=\"lgHeader_Laps\" row=\"1\"/>\r\n"
              "<static text=\"!\"/>\r\n</label>\r\n");

    CResultLabel unbound(&m_theme, m_client.Comm(), &m_window);
    unbound.AddText(CResultLabel::kViewText, "lgView_RaceResults", "lgHeader_Laps", 0);
    EXPECT_EQ(static_cast<const CViewText*>(unbound.GetTexts()[0].get())->GetOpenView(), nullptr)
        << "no run and no merge: no view";
}

// Border 2 and margin 3: the text's box starts 5 pixels in at the top and 8 at the left (the
// theme's inset adds 3); the background inside the border; transparent leaves what is behind.
TEST_F(ResultLabelTest, BorderMarginAndInsetOnThePixels)
{
    // The label refers to this colour by name. Yellow has high red and low blue, which sets it
    // apart from the white border and the three backgrounds.
    m_theme.FindOrAddColor("ink")->m_value = "#ffff00";
    CFontInfo* font = m_theme.FindOrAddFont("big");
    LOGFONTW record;
    // A negative height asks for the character height in pixels, not the height of the whole cell.
    record.lfHeight = -28;
    record.lfWeight = 700;
    record.lfFaceName = u"DejaVu Sans";
    font->SetLogFont(record);

    struct SCase {
        const char* name;
        const char* background;
        COLORREF inside;
    };
    // Only the lower-case word leaves the fill visible. With a capital T the background comes out
    // black, so this comparison minds the case while the element names do not.
    const SCase cases[] = {
        {"panel", "#204060", RGB(32, 64, 96)},
        {"transparent", "transparent", kBehind},
        {"Transparent", "Transparent", RGB(0, 0, 0)},
    };
    for (const SCase& c : cases) {
        CResultLabel label(&m_theme, m_client.Comm(), &m_window);
        label.SetPaneSize(300, 80);
        // The label covers x 10 to 289 and y 10 to 69.
        label.SetGeometry(10, 10, 280, 60, 0);
        label.m_font = "big";
        label.m_color = "ink";
        label.m_bgColor = c.background;
        label.m_borderColor = "#ffffff";
        label.m_nBorderWidth = 2;
        label.m_nBorderMargin = 3;
        label.AddText(CResultLabel::kFixedText, "ILL", "", -1);
        const QImage image = PaintControl(label, 300, 80, kBehind);
        SaveImage(image, std::string("ResultLabel_border_margin_") + c.name);
        // The border takes columns 10 and 11, so 12 is the first one inside. At the bottom it
        // takes rows 68 and 69, so 67 is the last one inside.
        EXPECT_EQ(PixelAt(image, 10, 10), RGB(255, 255, 255)) << c.name;
        EXPECT_EQ(PixelAt(image, 11, 40), RGB(255, 255, 255)) << c.name;
        EXPECT_EQ(PixelAt(image, 12, 40), c.inside) << c.name;
        EXPECT_EQ(PixelAt(image, 200, 67), c.inside) << c.name;
        // The yellow ink: not left of 10 + 8, and its first column close to it.
        int first = -1;
        int top = -1;
        // Searches column by column. The break leaves only the inner loop, and the test of first
        // in the outer condition ends the search.
        for (int x = 10; x < 290 && first < 0; ++x)
            for (int y = 10; y < 70; ++y)
                if (GetRValue(PixelAt(image, x, y)) > 180 && GetBValue(PixelAt(image, x, y)) < 80) {
                    first = x;
                    break;
                }
        for (int y = 10; y < 70 && top < 0; ++y)
            for (int x = 10; x < 290; ++x)
                if (GetRValue(PixelAt(image, x, y)) > 180 && GetBValue(PixelAt(image, x, y)) < 80) {
                    top = y;
                    break;
                }
        // 10 + 2 border + 3 margin + 3 inset gives 18. The few pixels up to 22 allow for the blank
        // space a font leaves before its first letter.
        EXPECT_GE(first, 18) << c.name;
        EXPECT_LE(first, 22) << c.name;
        EXPECT_GE(top, 15) << c.name << ": the text box starts at 10 + 5";
    }

    // Without pieces: in design mode the placeholder and no border, in preview nothing.
    CResultLabel empty(&m_theme, m_client.Comm(), &m_window);
    empty.SetPaneSize(300, 80);
    empty.SetGeometry(10, 10, 280, 60, 0);
    empty.m_borderColor = "#ffffff";
    empty.m_nBorderWidth = 2;
    empty.SetMode(CResultControl::kModePreview);
    // The probe lies on the label's left edge, where a border would show white.
    EXPECT_EQ(PixelAt(PaintControl(empty, 300, 80, kBehind), 10, 40), kBehind);
    empty.SetMode(CResultControl::kModeDesign);
    const QImage placeholder = PaintControl(empty, 300, 80, kBehind);
    SaveImage(placeholder, "ResultLabel_placeholder");
    EXPECT_NE(PixelAt(placeholder, 10, 40), RGB(255, 255, 255)) << "no border";
}

}  // namespace
}  // namespace ravelo::test
