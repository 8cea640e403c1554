// The draw-object base: handle hit test and resize, position scaling, and the designer
// controls of a selected object (buttons, lists) in the designer window.

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "Libraries/Printing/MainWnd.h"
#include "Libraries/Printing/ObjectButton.h"
#include "Libraries/Printing/Text.h"
#include "tests/printing/PrintTestSupport.h"

namespace ravelo::test {
namespace {

// An object with one list whose rectangle is 16 wide at its right edge, and one button.
class CBoxObject : public CDrawObject {
public:
    // Both ids differ from 0, the starting value of dropped and executed below, so a test can tell
    // a reported control from no report at all.
    static constexpr int kList = 20001;
    static constexpr int kButton = 20002;
    using CDrawObject::CDrawObject;
    void CreateControls() override
    {
        AddButton(kDeleteBitmap, kDeletePressedBitmap, kButton, "Box");
        AddList(17728, 17730, kList, "Colours");
    }
    bool EditableInHeaderFooter() const override { return true; }
    // An id other than kButton gets the null point. For a box at (120, 80) the button goes to
    // (120, 64), so its 16 pixels end at the top edge.
    QPoint GetButtonPosition(int id) override { return id == kButton ? QPoint(m_x, m_y - 16) : QPoint(); }
    // MakeRect takes left, top, right and bottom. The height of 200 does not show while the list
    // is closed: that window is expected to be 16 x 16 further down.
    QRect GetListRect(int id) override { return MakeRect(m_x + m_width - 16, m_y, m_x + m_width, m_y + 200); }
    void OnListDropDown(int id) override { dropped = id; }
    void OnListSelect(int id, int index) override { chosen = index; }
    void ExecuteCommand(int id) override { executed = id; }
    int dropped = 0;
    // Starts at -1 because 0 is a valid list index.
    int chosen = -1;
    int executed = 0;
};

TEST(DrawObjectTest, HandlesAreTestedInTheirOrderAndTheEarlierWinsWhereTheyOverlap)
{
    CBoxObject box(nullptr, nullptr, CDrawObject::kText, CDrawObject::kTemplateOrigin);
    box.SetRect(100, 100, 14, 14);
    struct Case {
        QPoint point;
        int handle;
    };
    // At 14 x 14 the handles overlap. (110, 112) is 4 left of the corner at 114 and 3 right of the
    // bottom middle at 107, and gives 0, the earlier of the two. The reach is not symmetric: 4
    // before a handle's centre still hits, 4 beyond it, as at (118, 118), does not. 8 stands for
    // the body, -1 for a miss.
    const Case cases[] = {
        {{114, 114}, 0}, {{110, 112}, 0},  {{106, 113}, 1}, {{103, 112}, 1},  {{100, 114}, 2}, {{100, 107}, 3},
        {{100, 100}, 4}, {{103, 102}, 4},  {{107, 100}, 5}, {{114, 100}, 6},  {{113, 106}, 7}, {{114, 107}, 7},
        {{107, 107}, 8}, {{130, 130}, -1}, {{95, 95}, -1},  {{118, 118}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(box.HitTest(c.point), c.handle) << c.point.x() << "," << c.point.y();
}

TEST(DrawObjectTest, HandleResizesKeepTheOppositeEdgesAndNeverGoBelow14)
{
    struct Case {
        int handle;
        QPoint point;
        QRect result;
    };
    // Handle 0 is the bottom right corner and the numbers run clockwise from there: 1 bottom, 2
    // bottom left, 3 left, up to 7 right. The box spans x 100 to 300 and y 100 to 200, so handle 5
    // pulled down to y 300 stops at 200 - 14 = 186, and handle 1 at y 105 gives a height of 14
    // instead of 5.
    const Case cases[] = {
        {0, {350, 260}, {100, 100, 250, 160}},
        {3, {400, 150}, {286, 100, 14, 100}},  // past the right edge: 14 wide, right edge kept
        {4, {50, 40}, {50, 40, 250, 160}},
        {5, {150, 300}, {100, 186, 200, 14}},
        {1, {150, 105}, {100, 100, 200, 14}},
        {7, {90, 150}, {100, 100, 14, 100}},
        {2, {60, 250}, {60, 100, 240, 150}},
        {6, {320, 80}, {100, 80, 220, 120}},
    };
    for (const Case& c : cases) {
        CBoxObject box(nullptr, nullptr, CDrawObject::kText, CDrawObject::kTemplateOrigin);
        box.SetRect(100, 100, 200, 100);
        box.ResizeByHandle(c.point, nullptr, c.handle);
        EXPECT_EQ(box.GetRect(), c.result) << "handle " << c.handle;
        // The bounds must reach 4 beyond the rectangle on each side, as far as the handles stick
        // out, and follow each resize.
        EXPECT_EQ(box.GetBounds(), c.result.adjusted(-4, -4, 4, 4));
    }
    // A stored size of 0 stays until a resize raises it.
    CBoxObject flat(nullptr, nullptr, CDrawObject::kText, CDrawObject::kTemplateOrigin);
    flat.SetRect(10, 10, 0, 0);
    // The point is the object's own corner, so the new size would be 10 - 10 = 0 both ways and is
    // raised to the minimum.
    flat.ResizeByHandle({10, 10}, nullptr, 0);
    EXPECT_EQ(flat.GetRect(), QRect(10, 10, 14, 14));
}

TEST(DrawObjectTest, ScalingMovesTheCornerInSinglePrecisionAndKeepsTheSize)
{
    CBoxObject box(nullptr, nullptr, CDrawObject::kText, CDrawObject::kTemplateOrigin);
    box.SetRect(101, 203, 50, 60);
    // The factors are shares added to the position, and each offset is truncated towards zero
    // before it is added: 101 * 0.5 = 50.5 gives 101 + 50 = 151, and 203 * -0.25 = -50.75 gives
    // 203 - 50 = 153.
    box.ScalePosition(0.5f, -0.25f);
    EXPECT_EQ(box.GetRect(), QRect(151, 153, 50, 60));
    box.MoveTo({7, 8});
    EXPECT_EQ(box.GetBounds(), QRect(3, 4, 58, 68));
}

TEST(DrawObjectTest, PrinterRectanglesLeaveThePageOriginAndScaleTruncated)
{
    PrintingTexts texts;
    CMainWnd window(nullptr);
    EXPECT_EQ(window.GetZoom(), 1.0);
    EXPECT_FALSE(window.IsPrintoutEditing());
    // A printable area of 1355 x 2874 pixels over a page of 677 x 958 units.
    window.ComputePrinterScale(1355, 2874, QSize(677, 958));
    // 2874 / 958 is exactly 3, while the horizontal scale, 1355 / 677, is about 2.0015, so the
    // horizontal values are the ones that exercise the truncation.
    EXPECT_DOUBLE_EQ(window.GetPrinterScaleY(), 3.0);
    struct Case {
        QRect layout;
        QRect printer;
    };
    const double sx = 1355.0 / 677;
    // The page origin (100, 20) is subtracted before scaling. A right edge of 150 gives 50 *
    // 2.0015 = 100.07, cut to 100; a left edge of 90 lies outside the page and gives -20.01, cut
    // towards zero to -20.
    const Case cases[] = {
        {MakeRect(100, 20, 150, 30), MakeRect(0, 0, static_cast<int>(50 * sx), 30)},
        {MakeRect(101, 21, 102, 22), MakeRect(static_cast<int>(sx), 3, static_cast<int>(2 * sx), 6)},
        {MakeRect(90, 10, 100, 20), MakeRect(static_cast<int>(-10 * sx), -30, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(window.ToPrinterRect(c.layout), c.printer);
}

TEST(DrawObjectTest, TheSelectionFrameShowsOnScreenAndTinyObjectsKeepAThinFrame)
{
    PrintingTexts texts;
    CMainWnd window(nullptr);
    // The window takes over the object, so the reference holds only as long as the window keeps
    // it.
    CBoxObject& tiny =
        static_cast<CBoxObject&>(*window.AddObject(std::make_unique<CBoxObject>(nullptr, &window, 0, 0)));
    tiny.SetRect(150, 60, 10, 10);
    Surface unselected;
    tiny.Draw(&unselected.dc, false, 1);
    // The frame lies on the rectangle grown by 1.
    EXPECT_EQ(qGray(unselected.Done().pixel(149, 65)), 0);
    // A point inside the object stays white: the frame is an outline and not a filled box.
    EXPECT_EQ(qGray(unselected.image.pixel(155, 65)), 255);

    CBoxObject& big = static_cast<CBoxObject&>(*window.AddObject(std::make_unique<CBoxObject>(nullptr, &window, 0, 0)));
    big.SetRect(300, 100, 120, 80);
    Surface plain;
    big.Draw(&plain.dc, false, 1);
    // The blank picture before the selection proves that the ink found afterwards comes from
    // selecting, since the object and its rectangle stay the same.
    EXPECT_FALSE(HasInk(plain.Done(), QRect(290, 90, 140, 100)));
    window.Select(&big);
    Surface selected;
    big.Draw(&selected.dc, false, 1);
    // Handles at the corners, the hatch strips above and left.
    EXPECT_TRUE(HasInk(selected.Done(), QRect(296, 96, 8, 8)));
    EXPECT_TRUE(HasInk(selected.image, QRect(300, 95, 100, 4)));
    EXPECT_TRUE(HasInk(selected.image, QRect(295, 110, 4, 60)));
}

TEST(DrawObjectTest, ControlsFollowTheirObjectAndPaintAsTheOwnerSays)
{
    PrintingTexts texts;
    CMainWnd window(nullptr);
    window.resize(700, 400);
    auto* box = static_cast<CBoxObject*>(window.AddObject(std::make_unique<CBoxObject>(nullptr, &window, 0, 0)));
    box->SetRect(120, 80, 30, 40);
    box->CreateControls();
    window.Select(box);
    Surface s;
    box->Draw(&s.dc, false, 1);
    s.Done();
    CObjectButton* button = box->FindButton(CBoxObject::kButton);
    CObjectCombo* list = box->FindList(CBoxObject::kList);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(button->geometry(), QRect(120, 64, 16, 16));
    // The list sits at the right end of the object: 120 + 30 - 16 = 134.
    EXPECT_EQ(list->pos(), QPoint(134, 80));
    EXPECT_EQ(list->GetPicturePosition(), QPoint(134, 80));

    // A toggled button shows the pressed picture at rest.
    button->SetToggled(true);
    Surface toggled;
    button->DrawIcon(&toggled.dc);
    const QImage pressed = button->GetPressedPicture().scaled(16, 16);
    // The button draws at its place in the window, so surface pixel (128, 71) is picture pixel (8,
    // 7) once the button's corner (120, 64) is taken off.
    EXPECT_EQ(toggled.Done().pixel(128, 71), pressed.pixel(8, 7));
    EXPECT_NE(button->GetNormalPicture().pixel(1, 1), pressed.pixel(1, 1));
    // Pressed, the toggled button shows the normal picture.
    window.show();
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_TRUE(button->IsPressed());
    Surface held;
    button->DrawIcon(&held.dc);
    EXPECT_EQ(held.Done().pixel(128, 71), button->GetNormalPicture().scaled(16, 16).pixel(8, 7));
    QTest::mouseRelease(button, Qt::LeftButton);
    QApplication::processEvents();
    // The press and release above form a click of their own. Clearing the record afterwards makes
    // the check at the end depend on the second click alone.
    box->executed = 0;
    button->SetToggled(false);

    // Equal text and background colours show black on white.
    box->SetListColours(RGB(10, 20, 30), RGB(10, 20, 30), LOGFONTW{}, CBoxObject::kList);
    EXPECT_EQ(list->GetShownTextColour(), RGB(0, 0, 0));
    EXPECT_EQ(list->GetShownBackColour(), RGB(255, 255, 255));
    box->SetListColours(RGB(255, 255, 0), RGB(0, 0, 255), LOGFONTW{}, CBoxObject::kList);
    // When the colours differ, the second one passed is the text colour.
    EXPECT_EQ(list->GetShownTextColour(), RGB(0, 0, 255));

    // Dropped down, the narrow list opens to the left but not past the object; closed, it is a
    // 16-pixel window at the right end again.
    box->AddListItem(CBoxObject::kList, "Text");
    box->AddListItem(CBoxObject::kList, "Background");
    list->showPopup();
    EXPECT_EQ(box->dropped, CBoxObject::kList);
    EXPECT_TRUE(list->IsDroppedDown());
    // The object's left edge is at 120, which is where the opened list has to stop although it
    // could use more width.
    EXPECT_EQ(list->GetListRect().x(), 120);
    EXPECT_EQ(list->geometry().x(), 120);
    list->hidePopup();
    EXPECT_FALSE(list->IsDroppedDown());
    EXPECT_EQ(list->geometry(), QRect(134, 80, 16, 16));

    // A click on the button reaches the owner's command.
    window.show();
    QTest::mouseClick(button, Qt::LeftButton);
    // The queue is run before the check, so a command that is posted rather than called directly
    // is seen as well.
    QApplication::processEvents();
    EXPECT_EQ(box->executed, CBoxObject::kButton);
}

TEST(DrawObjectTest, TheTextObjectsDeleteButtonTakesItOutOfTheWindow)
{
    PrintingTexts texts;
    CMainWnd window(nullptr);
    window.resize(700, 300);
    auto* text = static_cast<CText*>(window.AddObject(std::make_unique<CText>(nullptr, &window, 0)));
    text->SetRect(150, 60, 300, 80);
    text->CreateControls();
    window.Select(text);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(text->FindList(CText::kColourList)->count(), 3);
    EXPECT_EQ(text->FindList(CText::kColourList)->itemText(2), QStringLiteral("Gradient background"));
    EXPECT_FALSE(SaveScreenshot(window, "printing_text_object_selected").empty());
    CObjectButton* button = text->FindButton(CDrawObject::kDeleteCommand);
    ASSERT_NE(button, nullptr);
    // The delete button lies inside the top right corner: 150 + 300 - 16 = 434.
    EXPECT_EQ(button->geometry(), QRect(434, 60, 16, 16));
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    // The click removes the object the button belongs to, so neither text nor button may be used
    // from here on.
    EXPECT_TRUE(window.GetObjects().empty());
}

}  // namespace
}  // namespace ravelo::test
