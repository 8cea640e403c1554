// The text object's properties dialog and its gradient dialog, driven as an operator would: live
// edits on the text, Cancel putting back what each saved, and the gradient's preview.

#include <QCheckBox>
#include <QColorDialog>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "Libraries/Printing/GradientProps.h"
#include "Libraries/Printing/Text.h"
#include "Libraries/Printing/TextPage.h"
#include "tests/printing/PrintTemplateSupport.h"
#include "tests/support/QtTestApp.h"

namespace ravelo::test {
namespace {

// Takes the CZTLDialog base, so the text page and the gradient dialog share it; the id says which
// of a dialog's lists is meant.
CUTF8ComboBox* List(CZTLDialog& dialog, int id) { return dialog.GetDlgItem<CUTF8ComboBox>(id); }

// Each code gets its own bench, text and page, so that no choice made in one pass shows in the
// next.
TEST(TextDialogsTest, TheDataListShowsTheTextsCodeAndAnyChoiceEmptiesTheFixedText)
{
    struct Case {
        int32_t dataCode;
        int item;
    };
    // The list has five items and none for kRunName or kZeroClock, so those two show item 0 just
    // as kNoData does, while the text keeps its code.
    const Case cases[] = {{CText::kNoData, 0},      {CText::kDate, 1},    {CText::kLongDate, 2}, {CText::kTime, 3},
                          {CText::kWeekdayDate, 4}, {CText::kRunName, 0}, {CText::kZeroClock, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataCode);
        TemplateBench bench;
        CText text(&bench.Comm(), &bench.Window(), CDrawObject::kHeaderOrigin);
        text.m_text = "Fixed";
        text.m_dataCode = c.dataCode;
        // The text is filled before this point because the page's list is expected to start from
        // the code it finds there.
        CTextPage page(&bench.Comm(), &bench.Window(), &text, &bench.Window());
        ASSERT_TRUE(page.Create());
        page.show();
        CUTF8ComboBox* data = List(page, CTextPage::kDataList);
        ASSERT_EQ(data->count(), 5);
        EXPECT_EQ(data->currentIndex(), c.item);
        EXPECT_EQ(text.m_dataCode, c.dataCode) << "kept until another item is chosen";
        // Item 0 as well empties the text.
        data->activated(0);
        // Emitting activated stands for an operator's choice even where item 0 is already current,
        // as for kRunName. setCurrentIndex(0) would change nothing there and so emit nothing.
        EXPECT_EQ(text.m_dataCode, CText::kNoData);
        EXPECT_EQ(text.m_text, "");
        EXPECT_TRUE(page.GetDlgItem<QPlainTextEdit>(CTextPage::kTextEdit)->toPlainText().isEmpty());
    }
}

TEST(TextDialogsTest, CancelPutsBackTheTextAndDataButKeepsAlignmentAndBorders)
{
    // Both passes make the same edits, so the differences checked at the end come from the button
    // alone.
    for (const int button : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(button);
        TemplateBench bench;
        CText text(&bench.Comm(), &bench.Window(), CDrawObject::kHeaderOrigin);
        text.SetRect(120, 30, 300, 40);
        text.m_text = "Results";
        text.m_dataCode = CText::kDate;
        CTextPage page(&bench.Comm(), &bench.Window(), &text, &bench.Window());
        ASSERT_TRUE(page.Create());
        page.show();
        // Only the first six characters are compared, which leaves the rest of the label free to
        // vary.
        EXPECT_EQ(List(page, CTextPage::kDataList)->itemText(1).left(6), "Date (");
        List(page, CTextPage::kAlignmentList)->setCurrentIndex(2);
        EXPECT_EQ(text.m_hAlign, 2) << "at once";
        // Emitting the signal runs the page's handler without moving the list's current item. The
        // choice sets the kTime code and empties "Results", so the "Lap" typed next becomes the
        // whole text.
        List(page, CTextPage::kDataList)->activated(3);
        auto* edit = page.GetDlgItem<QPlainTextEdit>(CTextPage::kTextEdit);
        edit->setFocus();
        QTest::keyClicks(edit, "Lap");
        // Transparent: the gradient button goes at once, the text only on OK.
        auto* transparent = page.GetDlgItem<QCheckBox>(CTextPage::kTransparent);
        // The click is aimed near the left edge, on the box itself, because QTest's default of the
        // widget's middle can fall beyond a short label in a wide check box.
        QTest::mouseClick(transparent, Qt::LeftButton, {}, QPoint(8, 8));
        EXPECT_FALSE(page.GetDlgItem<QPushButton>(CTextPage::kGradientButton)->isEnabled());
        EXPECT_EQ(text.m_transparent, 0);
        // A border size above 99 is held at 99.
        page.GetDlgItem<CUTF8Edit>(CTextPage::kBorderEdit)->setText("120");
        EXPECT_EQ(text.m_boxBorderSize, 99);
        EXPECT_EQ(page.GetDlgItem<CUTF8Edit>(CTextPage::kBorderEdit)->text(), "99");
        if (button == IDOK) {
            EXPECT_FALSE(SaveScreenshot(page, "printing_text_dialog").empty());
        }
        QTest::mouseClick(page.GetDlgItem<QPushButton>(button), Qt::LeftButton);
        const bool ok = button == IDOK;
        EXPECT_EQ(text.m_text, ok ? "Lap" : "Results");
        EXPECT_EQ(text.m_dataCode, ok ? CText::kTime : CText::kDate);
        // After Cancel this is 0 because the tick was never written to the text, whereas the text
        // and its data code had been changed and are put back.
        EXPECT_EQ(text.m_transparent, ok ? 1 : 0);
        EXPECT_EQ(text.m_hAlign, 2);
        EXPECT_EQ(text.m_boxBorderSize, 99);
    }
}

// One colour and the style are edited, and the end colour is left alone, so Cancel is checked on
// changed and unchanged values together.
TEST(TextDialogsTest, GradientCancelPutsBackAllFourValuesAndOkKeepsThem)
{
    for (const int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        TemplateBench bench;
        CText text(&bench.Comm(), &bench.Window(), CDrawObject::kHeaderOrigin);
        text.m_gradient = 1;
        text.m_gradientVertical = 0;
        text.m_backColour = RGB(10, 20, 30);
        text.m_gradientEndColour = RGB(200, 210, 220);
        CGradientProps dialog(&text, &bench.Window());
        ASSERT_TRUE(dialog.Create());
        dialog.show();
        // The list stands for two fields: item 0 is top to bottom (m_gradient 1,
        // m_gradientVertical 1), item 1 is left to right (1 and 0), and item 2 switches the
        // gradient off (m_gradient 0).
        CUTF8ComboBox* styles = List(dialog, CGradientProps::kStyleList);
        EXPECT_EQ(styles->currentIndex(), 1) << "left to right";
        styles->setCurrentIndex(2);
        EXPECT_EQ(text.m_gradient, 0);
        // This has to be set up before the click: the new colour is checked straight after it, so
        // the colour dialog must be answered while the click is still being handled.
        WhenOpen<QColorDialog>([](QColorDialog* colours) {
            colours->setCurrentColor(QColor(255, 0, 0));
            colours->accept();
        });
        QTest::mouseClick(dialog.GetDlgItem<QPushButton>(CGradientProps::kBeginColour), Qt::LeftButton);
        EXPECT_EQ(text.m_backColour, RGB(255, 0, 0));
        styles->setCurrentIndex(0);
        if (button == IDOK) {
            EXPECT_FALSE(SaveScreenshot(dialog, "printing_gradient_dialog").empty());
        }
        QTest::mouseClick(dialog.GetDlgItem<QPushButton>(button), Qt::LeftButton);
        const bool ok = button == IDOK;
        // The value is 1 on both paths, from item 0 after OK and from the saved value after
        // Cancel; m_gradientVertical is what tells the two apart.
        EXPECT_EQ(text.m_gradient, 1);
        EXPECT_EQ(text.m_gradientVertical, ok ? 1 : 0);
        EXPECT_EQ(text.m_backColour, ok ? RGB(255, 0, 0) : RGB(10, 20, 30));
        EXPECT_EQ(text.m_gradientEndColour, RGB(200, 210, 220));
    }
}

TEST(TextDialogsTest, ThePreviewDrawsBandsFromStartToEndColourInsideAFrame)
{
    PrintingTexts texts;
    // DrawPreview is static and is given the text directly, so neither a dialog nor a bench is
    // needed here.
    CText text(nullptr, nullptr, CDrawObject::kHeaderOrigin);
    text.m_gradient = 1;
    text.m_gradientVertical = 1;
    text.m_backColour = RGB(0, 0, 0);
    // Start and end differ in blue only, so the blue of a pixel tells how far along the gradient
    // it lies.
    text.m_gradientEndColour = RGB(0, 0, 250);
    struct Case {
        const char* what;
        int height;
        bool bands;
    };
    for (const Case& c : {Case{"50 high: bands", 50, true}, Case{"2 high: the frame only", 2, false}}) {
        SCOPED_TRACE(c.what);
        Surface surface(100, 100);
        const QRect rect(10, 10, 60, c.height);
        CGradientProps::DrawPreview(surface.dc, rect, text);
        const QImage& drawn = surface.Done();
        int blue = 0;
        // Only rows inside the frame are read: 11 to 58 for a height of 50, and none for a height
        // of 2, where blue stays 0. Column 30 lies well inside the 60 wide rectangle.
        for (int y = rect.y() + 1; y < rect.y() + rect.height() - 1; ++y)
            blue = std::max(blue, qBlue(drawn.pixel(30, y)));
        EXPECT_EQ(blue > 150, c.bands);
        if (c.bands) {
            EXPECT_LT(qBlue(drawn.pixel(30, 13)), qBlue(drawn.pixel(30, 40))) << "darker at the top";
        }
        // The corner belongs to the frame, which is drawn at both heights.
        EXPECT_EQ(drawn.pixel(10, 10), qRgb(225, 225, 225));
    }
}

}  // namespace
}  // namespace ravelo::test
