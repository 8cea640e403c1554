// The text object: data codes with a frozen clock and a user locale, language keys, backgrounds,
// fitting, and its drawing on paper: word positions and the four orientations read back from a
// PDF with poppler, the selection frame on the screen only.

#include <ctime>
#include <string>

#include <QApplication>
#include <QColorDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include "Libraries/Printing/MainWnd.h"
#include "Libraries/Printing/ObjectButton.h"
#include "Libraries/Printing/PrintDatablock.h"
#include "Libraries/Printing/Text.h"
#include "tests/printing/PrintTestSupport.h"
#include "tests/support/BufferBytes.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

// The package clock's local time of a calendar moment, in µs.
int64_t LocalMicros(int year, int month, int day, int hour, int minute, int second)
{
    // timegm takes the fields as they stand, with no time zone applied, so the frozen clock reads
    // the same on each machine. Years count from 1900 and months from 0: March 2026 becomes
    // tm_year 126 and tm_mon 2.
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return static_cast<int64_t>(::timegm(&tm)) * 1000000;
}

// A4 in layout units (82 a inch).
const QSize kA4Units(static_cast<int>(210 / 25.4 * 82), static_cast<int>(297 / 25.4 * 82));

// A new object for each code, with neither client nor window, so nothing one code leaves in the
// object can reach the next.
std::string DataText(int32_t code)
{
    CText text(nullptr, nullptr, CDrawObject::kTemplateOrigin);
    text.m_dataCode = code;
    return text.ComputeDataText();
}

TEST(TextObjectTest, DataCodesFormatTheFrozenClock)
{
    PrintingTexts texts;
    ManualClock clock(LocalMicros(2026, 3, 5, 7, 4, 9));
    struct Case {
        int32_t code;
        std::string text;
    };
    // Codes 0 and 1 read the clock and pad with zeros, so 5 March gives "05-03-26". Code 6 gives
    // zeros although the clock stands at 07:04:09. Code 5 has no client to ask and falls back to
    // the translated "No current run"; -1, 3 and 99 give an empty text.
    const Case morning[] = {{0, "05-03-26"}, {1, "07:04:09"}, {6, "00:00:00"},      {-1, ""},
                            {3, ""},         {99, ""},        {5, "No current run"}};
    for (const Case& c : morning)
        EXPECT_EQ(DataText(c.code), c.text) << c.code;
    // The same clock moves on, which shows that the date is read anew at each call and not kept
    // from the morning's texts.
    clock.Set(LocalMicros(2026, 12, 17, 23, 59, 59));
    EXPECT_EQ(DataText(2), "December 17, 2026");
    EXPECT_EQ(DataText(21), "Thursday 17 December 2026");
    EXPECT_EQ(DataText(0), "17-12-26");
}

// Draws the objects on a PDF page at the resolution with the window's printer scale.
void DrawPdf(CMainWnd& window, const std::string& path, int resolution, const std::vector<CDrawObject*>& objects)
{
    PdfPage page(path, resolution);
    const QRect paint = page.writer.pageLayout().paintRectPixels(resolution);
    // The scale must be known before the first Draw: the objects place themselves through the
    // window's printer scale, here fitted so that an A4 sheet in layout units fills the printable
    // area of this page.
    window.ComputePrinterScale(paint.width(), paint.height(), kA4Units);
    for (CDrawObject* object : objects)
        object->Draw(&page.dc, false, 1);
    // The page is ended before the function returns, since the callers read the file back at once.
    page.End();
}

TEST(TextObjectTest, WordsLandOnPaperWhereTheEngineLaidThemOut)
{
    if (!HavePoppler())
        GTEST_SKIP() << "no poppler-utils";
    PrintingTexts texts;
    TempFolder folder("pdf");
    CMainWnd window(nullptr);
    struct Case {
        int32_t align;
        std::u16string face;
    };
    // Each alignment is paired with another face, so three passes cover both. The text is a
    // language key and code 6 adds its data text.
    for (const Case& c : {Case{0, u"Arial"}, Case{1, u"Liberation Serif"}, Case{2, u"DejaVu Sans"}}) {
        SCOPED_TRACE(c.align);
        CText text(nullptr, &window, CDrawObject::kHeaderOrigin);
        text.SetRect(150, 100, 420, 80);
        text.m_text = "lgHeader_No_Current_Run";
        text.m_dataCode = 6;
        text.m_hAlign = c.align;
        text.m_font.lfFaceName = c.face;
        text.m_font.lfHeight = -20;
        const std::string path = folder.Path() + "/words.pdf";
        // At 1200 pixels an inch a point is about 16.7 pixels, so the tolerance of 0.5 points
        // below allows roughly 8 pixels.
        const int resolution = 1200;
        DrawPdf(window, path, resolution, {&text});
        // The record keeps the key.
        EXPECT_EQ(text.m_text, "lgHeader_No_Current_Run");

        // The layout belongs to the window and still holds the text just drawn; another Draw
        // through this window before the checks could replace it.
        const CTLTextLayout& layout = window.GetTextLayout();
        ASSERT_EQ(layout.GetLines().size(), 1u);
        const CTLTextLine& line = *layout.GetLines()[0];
        EXPECT_EQ(QString::fromStdU16String(line.GetText()).toStdString(), "No current run00:00:00");
        // The text area is the box less 2 layout units on each side, taken to printer pixels only
        // after the inset. LinePosition then gives the start of the line in it, with the alignment
        // applied.
        const QRect area = window.ToPrinterRect(text.GetRect().adjusted(2, 2, -2, -2));
        const QPoint origin = layout.LinePosition(0, area);
        // The engine's left edge of each word, in points.
        std::vector<double> lefts;
        int x = origin.x();
        bool inWord = false;
        // Blanks also move x forward but open no word; a left edge is noted only at the first
        // character after a blank or at the start. The line has 22 characters and yields three
        // edges: "No", "current" and "run00:00:00".
        for (size_t i = 0; i < line.GetText().size(); ++i) {
            const bool blank = line.GetText()[i] == u' ';
            if (!blank && !inWord)
                lefts.push_back(x * 72.0 / resolution);
            inWord = !blank;
            x += line.GetAdvances()[i];
        }
        const std::vector<SPdfWord> words = PdfWords(path);
        // The counts must agree before the loop below, which indexes both lists with one counter.
        ASSERT_EQ(words.size(), lefts.size());
        for (size_t i = 0; i < words.size(); ++i)
            EXPECT_NEAR(words[i].xMin, lefts[i], 0.5) << words[i].text;
        EXPECT_EQ(words[0].text, "No");
        // The data text follows the translated text with no blank between, so poppler sees one
        // word.
        EXPECT_EQ(words[2].text, "run00:00:00");
    }
}

TEST(TextObjectTest, TheFourOrientationsStayInsideTheirBoxesAndTheFrameStaysOffPaper)
{
    if (!HavePoppler())
        GTEST_SKIP() << "no poppler-utils";
    PrintingTexts texts;
    TempFolder folder("pdf");
    CMainWnd window(nullptr);
    std::vector<std::unique_ptr<CText>> objects;
    // The boxes are wide for 0 and 1800 and tall for 900 and 2700, tenths of a degree as LOGFONT
    // counts them. They do not overlap, so ink can be assigned to one box: the first ends at x 420
    // and its neighbour starts at 450.
    const QRect boxes[] = {{120, 60, 300, 120}, {450, 60, 120, 300}, {120, 400, 300, 120}, {450, 400, 120, 300}};
    const int32_t orientations[] = {0, 900, 1800, 2700};
    std::vector<CDrawObject*> drawn;
    for (int i = 0; i < 4; ++i) {
        auto text = std::make_unique<CText>(nullptr, &window, CDrawObject::kHeaderOrigin);
        text->SetRect(boxes[i].x(), boxes[i].y(), boxes[i].width(), boxes[i].height());
        text->m_text = "Turned text that wraps over several lines of its box " + std::to_string(orientations[i]);
        text->m_transparent = 1;
        text->m_font.lfHeight = -24;
        // Escapement turns the line and orientation its characters; both get the same angle so
        // that the letters turn with their line.
        text->m_font.lfEscapement = text->m_font.lfOrientation = orientations[i];
        text->m_hAlign = i % 3;
        // Selected with its frame bitmaps: on paper still no frame and no handles.
        text->SetFrameBitmaps(&window.GetFrameBitmaps());
        text->SetSelected(true);
        // The drawn list only borrows. The objects list owns the texts until the end of the test,
        // and moving the unique_ptr there leaves the address taken here valid.
        drawn.push_back(text.get());
        objects.push_back(std::move(text));
    }
    const std::string path = folder.Path() + "/turned.pdf";
    DrawPdf(window, path, 600, drawn);
    const int render = 100;
    const QImage paper = RenderPdf(path, render);
    ASSERT_FALSE(paper.isNull());
    paper.save(QString::fromStdString(ScreenshotFolder() + "/printing_text_orientations_pdf.png"));
    // The printer scale is in pixels at 600 an inch, the rendered picture has 100. Multiplying
    // from the left keeps the fraction; (render / 600) on its own would be an integer 0.
    const double scaleX = window.GetPrinterScaleX() * render / 600;
    const double scaleY = window.GetPrinterScaleY() * render / 600;
    QImage outside = paper;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(orientations[i]);
        // The page begins at layout position (100, 20), so the first box at (120, 60) lies 20
        // units from the left and 40 from the top on paper.
        const QRect onPaper(static_cast<int>((boxes[i].x() - 100) * scaleX),
                            static_cast<int>((boxes[i].y() - 20) * scaleY), static_cast<int>(boxes[i].width() * scaleX),
                            static_cast<int>(boxes[i].height() * scaleY));
        EXPECT_TRUE(HasInk(paper, onPaper.adjusted(2, 2, -2, -2)));
        QPainter blank(&outside);
        // Each box is painted over with one pixel to spare for rounding. What remains after the
        // four passes lies outside all the boxes. The painter ends with each pass, as Qt allows
        // one painter at a time on an image.
        blank.fillRect(onPaper.adjusted(-1, -1, 1, 1), Qt::white);
    }
    EXPECT_FALSE(HasInk(outside, outside.rect())) << "ink outside the boxes: a frame, handles or stray text";

    // The same objects on the screen show their frames and handles.
    Surface screen(700, 800);
    for (CDrawObject* object : drawn)
        object->Draw(&screen.dc, false, 1);
    screen.Done();
    screen.image.save(QString::fromStdString(ScreenshotFolder() + "/printing_text_orientations_screen.png"));
    // The 8 by 8 square is centred on the first box's top left corner, (120, 60), where the
    // selection must leave ink.
    EXPECT_TRUE(HasInk(screen.image, QRect(116, 56, 8, 8)));
}

TEST(TextObjectTest, BackgroundsAndTheEmptyTextsFrame)
{
    PrintingTexts texts;
    CMainWnd window(nullptr);
    struct Case {
        int height;
        bool redShows;
    };
    // Boxes of 1 and 2 units show no red; 3 is the first height that does.
    for (const Case c : {Case{2, false}, Case{1, false}, Case{3, true}, Case{40, true}}) {
        CText text(nullptr, &window, CDrawObject::kHeaderOrigin);
        text.SetRect(120, 50, 200, c.height);
        text.m_text.clear();
        text.m_gradient = 1;
        text.m_backColour = RGB(255, 0, 0);
        text.m_gradientEndColour = RGB(0, 0, 255);
        Surface s;
        text.Draw(&s.dc, false, 1);
        s.Done();
        bool red = false;
        // Column 200 is scanned from 5 rows above the box to 5 below it, for height 3 the rows 45
        // to 57, so red counts wherever the gradient starts.
        for (int y = 45; y < 50 + c.height + 5; ++y)
            red = red || s.image.pixel(200, y) == qRgb(255, 0, 0);
        EXPECT_EQ(red, c.redShows) << c.height;
    }
    // A gradient from red at the top towards blue at the bottom.
    CText gradient(nullptr, &window, CDrawObject::kHeaderOrigin);
    gradient.SetRect(120, 50, 200, 100);
    gradient.m_text = "Gradient";
    gradient.m_gradient = 1;
    gradient.m_backColour = RGB(255, 0, 0);
    gradient.m_gradientEndColour = RGB(0, 0, 255);
    Surface s;
    gradient.Draw(&s.dc, false, 1);
    s.Done();
    // The limits leave room for rounding: with an even blend over 100 rows, row 52 is 2 down and
    // keeps about 250 of red, and row 145 is 95 down and has about 242 of blue.
    EXPECT_GT(qRed(s.image.pixel(300, 52)), 240);
    EXPECT_GT(qBlue(s.image.pixel(300, 145)), 230);
    s.image.save(QString::fromStdString(ScreenshotFolder() + "/printing_text_gradient.png"));

    // An empty, transparent text without border shows a thin black frame, on paper too.
    CText empty(nullptr, &window, CDrawObject::kHeaderOrigin);
    empty.SetRect(120, 200, 100, 50);
    empty.m_text.clear();
    empty.m_transparent = 1;
    Surface frame;
    empty.Draw(&frame.dc, false, 1);
    frame.Done();
    // Column 120 is the box's left edge and must be black; column 170 is its middle and must stay
    // white.
    EXPECT_EQ(qGray(frame.image.pixel(120, 220)), 0);
    EXPECT_EQ(qGray(frame.image.pixel(170, 220)), 255);
    // On paper as well.
    if (HavePoppler()) {
        TempFolder folder("pdf");
        const std::string path = folder.Path() + "/empty.pdf";
        DrawPdf(window, path, 600, {&empty});
        const QImage paper = RenderPdf(path, 100);
        ASSERT_FALSE(paper.isNull());
        const double sx = window.GetPrinterScaleX() * 100 / 600;
        const double sy = window.GetPrinterScaleY() * 100 / 600;
        const QRect onPaper(static_cast<int>(20 * sx), static_cast<int>(180 * sy), static_cast<int>(100 * sx),
                            static_cast<int>(50 * sy));
        // A strip 3 pixels wide around the left edge. It stops 5 pixels short of both ends, so the
        // top and bottom lines of the frame cannot satisfy the check in place of the left one.
        EXPECT_TRUE(HasInk(paper, QRect(onPaper.x() - 1, onPaper.y() + 5, 3, onPaper.height() - 10)));
        EXPECT_FALSE(HasInk(paper, onPaper.adjusted(4, 4, -4, -4)));
    }
    // With a border band instead, the band is its colour.
    empty.m_boxBorderSize = 4;
    empty.m_boxBorderColour = RGB(0, 128, 0);
    Surface band;
    empty.Draw(&band.dc, false, 1);
    band.Done();
    // The 4 unit band covers columns 120 to 123, so 122 lies inside it, while the middle still
    // shows the white surface.
    EXPECT_EQ(band.image.pixel(122, 220), qRgb(0, 128, 0));
    EXPECT_EQ(band.image.pixel(170, 220), qRgb(255, 255, 255));
}

TEST(TextObjectTest, ANarrowResizeSnapsBackToTheLongestWord)
{
    PrintingTexts texts;
    CMainWnd window(nullptr);
    CText text(nullptr, &window, CDrawObject::kHeaderOrigin);
    text.SetRect(120, 50, 300, 80);
    // The long word in the middle sets the minimum width; the single letters beside it can wrap
    // away.
    text.m_text = "a extraordinarily b";
    Surface s;
    text.Draw(&s.dc, false, 1);
    const int minimum = text.MinimumWidth(&s.dc);
    EXPECT_GT(minimum, 60);
    // Narrower than the word from the right: the old x, the word's width plus 10.
    text.ResizeByHandle({150, 130}, &s.dc, 0);
    // The pointer at x 150 asks for a width of 150 - 120 = 30, below the minimum. Its y of 130 is
    // the old bottom edge, so the height stays 80.
    EXPECT_EQ(text.GetRect(), QRect(120, 50, minimum, 80));
    // From the left as well.
    text.SetRect(120, 50, 300, 80);
    // Moving the left edge to 400 would leave 20 of the box that ends at 420. The expected box
    // keeps its old x and does not stay against the right edge.
    text.ResizeByHandle({400, 60}, &s.dc, 3);
    EXPECT_EQ(text.GetRect(), QRect(120, 50, minimum, 80));
    // Lower than the wrapped text: its height.
    text.SetRect(120, 50, minimum, 200);
    text.Draw(&s.dc, false, 1);
    // The draw before this wraps the text at the minimum width and so settles m_textHeight. The
    // pointer at y 55 asks for a height of only 5, and the box takes the text's height instead.
    text.ResizeByHandle({120 + minimum, 55}, &s.dc, 0);
    EXPECT_EQ(text.GetHeight(), text.m_textHeight);
    EXPECT_GT(text.m_textHeight, 30);
}

// Answers the next colour dialog with the colour, or cancels it when the colour is invalid.
void AnswerColourDialog(const QColor& colour)
{
    // The dialog blocks its caller, so the answer has to come from a timer that fires inside the
    // dialog's own event loop. The timer is on the heap because it outlives this function.
    auto* timer = new QTimer();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, colour] {
        // Ticks before the dialog is up find no modal colour dialog and wait for the next one.
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        timer->stop();
        // Deletion is put off because this lambda runs from the timer's own signal and lives as
        // long as that connection.
        timer->deleteLater();
        if (colour.isValid()) {
            dialog->setCurrentColor(colour);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
    timer->start();
}

TEST(TextObjectTest, TheColourListEditsTextBackgroundAndGradientColours)
{
    PrintingTexts texts;
    CMainWnd window(nullptr);
    window.resize(700, 300);
    // The window takes ownership; the plain pointer is valid while the window keeps the object.
    auto* text = static_cast<CText*>(window.AddObject(std::make_unique<CText>(nullptr, &window, 0)));
    text->SetRect(150, 60, 300, 80);
    text->m_transparent = 1;
    text->CreateControls();
    window.Select(text);
    struct Case {
        int item;
        QColor chosen;
        // Names the colour field that the list entry must change, so one loop can check three
        // different members.
        COLORREF CText::*edited;
        COLORREF expected;
    };
    // The order matters: the cases share one object, and the cancelled one expects the background
    // that the second case chose.
    const Case cases[] = {
        {0, QColor(10, 20, 30), &CText::m_textColour, RGB(10, 20, 30)},
        {1, QColor(200, 210, 220), &CText::m_backColour, RGB(200, 210, 220)},
        {2, QColor(1, 2, 3), &CText::m_gradientEndColour, RGB(1, 2, 3)},
        {1, QColor(), &CText::m_backColour, RGB(200, 210, 220)},  // cancelled: unchanged
    };
    for (const Case& c : cases) {
        // The answer must be waiting before OnListSelect, which returns only once the dialog has
        // closed.
        AnswerColourDialog(c.chosen);
        text->OnListSelect(CText::kColourList, c.item);
        EXPECT_EQ(text->*c.edited, c.expected) << c.item;
        EXPECT_TRUE(text->FindList(CText::kColourList)->isVisibleTo(&window));
    }
    // Choosing the background turns transparency off; the gradient colour turns the gradient on.
    EXPECT_EQ(text->m_transparent, 0);
    EXPECT_EQ(text->m_gradient, 1);
    // The list shows itself in the object's colours.
    EXPECT_EQ(text->FindList(CText::kColourList)->GetShownBackColour(), RGB(200, 210, 220));
    EXPECT_EQ(text->FindList(CText::kColourList)->GetShownTextColour(), RGB(10, 20, 30));
    window.show();
    QApplication::processEvents();
    EXPECT_FALSE(SaveScreenshot(window, "printing_text_object_coloured").empty());
}

TEST(TextObjectTest, InStretchModeTheFontFollowsTheBox)
{
    PrintingTexts texts;
    CMainWnd window(nullptr);
    CText text(nullptr, &window, CDrawObject::kHeaderOrigin);
    text.SetRect(120, 50, 300, 80);
    text.m_text = "Stretched";
    text.m_stretch = 1;
    Surface s;
    text.Draw(&s.dc, false, 1);
    text.ResizeByHandle({420, 160}, &s.dc, 0);
    // The bottom edge at 160 gives a height of 160 - 50 = 110. The expectation repeats the
    // division and the cut to an integer, because 1.1 has no exact binary form and the quotient
    // may fall just below a whole number. The minus sign marks a character height in LOGFONT.
    EXPECT_EQ(text.m_font.lfHeight, -static_cast<int>(110 / 1.1));
    EXPECT_EQ(text.GetHeight(), 110);
    // With the aspect kept, the box takes the text's natural width.
    text.m_keepAspect = 1;
    text.m_aspect = 0.5f;
    text.ResizeByHandle({420, 105}, &s.dc, 0);
    EXPECT_EQ(text.m_font.lfHeight, -static_cast<int>(55 / 1.1));
    // The pointer at x 420 asks for the old width of 300, but with the aspect kept only the
    // height, 105 - 50 = 55, comes from it.
    EXPECT_EQ(text.GetWidth(), text.m_naturalWidth);
    EXPECT_GT(text.m_naturalWidth, 100);
}

TEST(TextObjectTest, ClonesCarryEveryStoredField)
{
    PrintingTexts texts;
    CMainWnd window(nullptr);
    CText text(nullptr, &window, CDrawObject::kHeaderOrigin);
    text.SetRect(120, 50, 300, 80);
    text.m_text = "Clone me";
    text.m_dataCode = 1;
    text.m_gradient = 1;
    text.m_aspect = 0.75f;
    text.m_font.lfFaceName = u"DejaVu Sans";
    const std::unique_ptr<CDrawObject> clone = text.Clone();
    ASSERT_NE(clone, nullptr);
    CPrintDatablock original;
    CPrintDatablock copied;
    ASSERT_TRUE(text.Serialize(original, 5, true));
    ASSERT_TRUE(clone->Serialize(copied, 5, true));
    // Comparing the serialized bytes covers whatever the record stores, including fields not set
    // here. Both sides must use the same arguments to Serialize, or the bytes could differ for
    // another reason.
    EXPECT_EQ(Hex(BytesOf(copied)), Hex(BytesOf(original)));
    EXPECT_EQ(clone->GetOrigin(), CDrawObject::kHeaderOrigin);
    EXPECT_EQ(clone->GetListCount(), 1u);
}

}  // namespace
}  // namespace ravelo::test
