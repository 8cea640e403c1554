// The picture control offscreen: slide shows on a clock the test moves, PNG and other pictures
// told apart by name, pictures copied into the pictures folder, natural size and stretching on
// the pixels, and the element read and written.

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>

#include "Libraries/ResultMonitor/ResultPicture.h"
#include "Libraries/ResultMonitor/ResultTheme.h"
#include "framework/kernel/XmlDocument.h"
#include "tests/resultmonitor/MonitorTestSupport.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

// The clock of these tests counts microseconds.
constexpr int64_t kSecond = 1000000;

// A picture of one colour with a 10-pixel black bar on its left.
void WritePicture(const std::string& path, int width, int height, const char* format)
{
    // The bar shows how the picture was scaled: 10 pixels wide at natural size, narrower when
    // squeezed. The width must be at least 10.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 10; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    // The format is passed along instead of being taken from the name, so the spelling of the
    // ending has no part in how the file is written.
    ASSERT_TRUE(image.save(QString::fromStdString(path), format)) << path;
}

// The theme points at one temporary folder for the pictures, while a second one stands for files
// chosen elsewhere. Make hands out controls on that theme, and their redraw requests are counted
// by the recorder.
class ResultPictureTest : public ::testing::Test {
protected:
    ResultPictureTest()
    {
        MonitorTestApp();
        m_theme.SetPicturesFolder(m_pictures.Path() + "/");
    }

    // The pointer stays valid until the end of the test, also when more controls are made: the
    // vector moves the owners, not the controls.
    CResultPicture* Make()
    {
        m_controls.push_back(std::make_unique<CResultPicture>(&m_theme, nullptr, &m_window));
        m_controls.back()->SetPaneSize(800, 600);
        return m_controls.back().get();
    }

    TempFolder m_pictures{"pictures"};
    TempFolder m_elsewhere{"elsewhere"};
    CResultTheme m_theme;
    CRedrawRecorder m_window;
    // Last, so that the controls are destroyed before the theme and the recorder they point to.
    std::vector<std::unique_ptr<CResultPicture>> m_controls;
};

TEST_F(ResultPictureTest, SlideShowsMoveOnWhenTheShownPicturesTimeIsOver)
{
    ManualClock clock(1000 * kSecond);
    struct Step {
        int64_t at;  // seconds after the start
        int32_t index;
        int repaints;
    };
    // A picture's time has to be over, not just reached: at 5 seconds the first is still shown, at
    // 6 the second. Its time of 0 means it stays, so the third has not come up even after 600
    // seconds. A single picture keeps index 0 and shows its return by the repaint alone: at 11, at
    // 22 and at 33, but not at 20, when its second 10 seconds are not yet over.
    const struct {
        std::vector<int32_t> times;
        std::vector<Step> steps;
    } cases[] = {
        // 5, 0, 5: the first for 5 seconds, then the second stays.
        {{5, 0, 5}, {{4, 0, 0}, {5, 0, 0}, {6, 1, 1}, {60, 1, 0}, {600, 1, 0}}},
        // One picture of 10 seconds comes back every 10 seconds, each time asking for a repaint.
        {{10}, {{9, 0, 0}, {11, 0, 1}, {20, 0, 0}, {22, 0, 1}, {33, 0, 1}}},
        // Nothing to show.
        {{}, {{100, -1, 0}}},
    };
    for (const auto& c : cases) {
        // Back to the start before Restart, so that each show begins at second 1000 and the times
        // of the steps hold.
        clock.Set(1000 * kSecond);
        CResultPicture* picture = Make();
        // No such file is written in this test: the turns go by the times alone and do not need a
        // picture that can be loaded.
        for (int32_t seconds : c.times)
            ASSERT_TRUE(picture->AddPicture("a.png", seconds));
        picture->Restart();
        EXPECT_EQ(picture->GetCurrentIndex(), c.times.empty() ? -1 : 0);
        // Adding and restarting may ask for repaints too; they are dropped so that the steps count
        // those of the ticks.
        m_window.Take();
        for (const Step& step : c.steps) {
            clock.Set((1000 + step.at) * kSecond);
            picture->OnTick();
            EXPECT_EQ(picture->GetCurrentIndex(), step.index) << c.times.size() << " pictures at " << step.at;
            // Reading the count also sets it back, so each step sees its own repaints.
            EXPECT_EQ(m_window.TakeCount(), step.repaints) << c.times.size() << " pictures at " << step.at;
        }
    }
}

TEST_F(ResultPictureTest, NamesTellPngFromOtherPicturesAndFilesFromElsewhereAreCopiedIn)
{
    WritePicture(m_elsewhere.File("upper.PNG"), 60, 40, "PNG");
    WritePicture(m_elsewhere.File("mixed.Png"), 60, 40, "PNG");
    WritePicture(m_elsewhere.File("photo.jpg"), 60, 40, "JPEG");
    WritePicture(m_elsewhere.File("lower.png"), 60, 40, "PNG");
    // An ending all in capitals or all in small letters is PNG. A mixed one goes the way of the
    // other formats, although the content of mixed.Png is PNG as well.
    const struct {
        const char* name;
        bool windowsImage;
    } cases[] = {{"upper.PNG", false}, {"lower.png", false}, {"mixed.Png", true}, {"photo.jpg", true}};
    for (const auto& c : cases) {
        CResultPicture* picture = Make();
        // A full path makes the control copy the file into the pictures folder and load it from
        // there.
        ASSERT_TRUE(picture->AddPicture(m_elsewhere.File(c.name), 3));
        ASSERT_EQ(picture->GetImages().size(), 1u);
        const CBaseImage& image = *picture->GetImages()[0];
        EXPECT_EQ(image.IsWindowsImage(), c.windowsImage) << c.name;
        EXPECT_EQ(image.GetFileName(), c.name) << "only the name is kept";
        EXPECT_TRUE(QFile::exists(QString::fromStdString(m_pictures.File(c.name)))) << c.name;
        EXPECT_EQ(image.m_nWidth, 60) << c.name << " decoded from the pictures folder";
        picture->Restart();
        // At natural size the point (30, 20) lies to the right of the black bar and inside the 60
        // x 40 picture.
        const QImage shot = PaintControl(*picture, 200, 100);
        // JPEG is lossy: near the colour.
        const QColor drawn(shot.pixel(30, 20));
        EXPECT_NEAR(drawn.red(), 200, 6) << c.name << " drawn";
        EXPECT_NEAR(drawn.green(), 30, 6) << c.name << " drawn";
    }

    // The saved element holds the bare names; "timeout" only where it is not 0.
    CResultPicture* show = Make();
    show->m_xpos = "10";
    show->AddPicture(m_elsewhere.File("lower.png"), 0);
    show->AddPicture(m_elsewhere.File("photo.jpg"), 7);
    CXmlDocument written;
    show->Serialize(written, false);
    // What is not set comes out with its default: ypos 0, a size of 200 x 100, natural size on.
    // The element name, png or image, follows the same rule as the names above.
    EXPECT_EQ(written.GetDocumentText(),
              "<picture xpos=\"10\" ypos=\"0\" width=\"200\" height=\"100\" useoriginalsize=\"1\">\r\n"
              "<png filename=\"lower.png\"/>\r\n<image filename=\"photo.jpg\" timeout=\"7\"/>\r\n</picture>\r\n");

    // Copying replaces a file of the same name.
    WritePicture(m_elsewhere.File("lower.png"), 90, 40, "PNG");
    ASSERT_TRUE(Make()->AddPicture(m_elsewhere.File("lower.png"), 0));
    // A width of 90 instead of the earlier 60 shows that the copy was replaced.
    EXPECT_EQ(QImage(QString::fromStdString(m_pictures.File("lower.png"))).width(), 90);

    // A destination past 254 characters: nothing copied, nothing added.
    const std::string longName = std::string(255 - m_pictures.Path().size(), 'x') + ".png";
    // The name is measured by the folder: with a path of P characters the destination has P + 1 +
    // (255 - P) + 4 = 260, past the limit however long the folder is.
    WritePicture(m_elsewhere.File(longName), 20, 20, "PNG");
    CResultPicture* refused = Make();
    EXPECT_FALSE(refused->AddPicture(m_elsewhere.File(longName), 0));
    // The refusal comes before anything changes: the list is as empty as the folder is without the
    // file.
    EXPECT_TRUE(refused->GetImages().empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(m_pictures.File(longName))));
    // A bare name is used as it stands; a file missing there draws nothing but takes its turn.
    CResultPicture* missing = Make();
    ASSERT_TRUE(missing->AddPicture("nowhere.png", 0));
    missing->Restart();
    EXPECT_EQ(missing->GetCurrentIndex(), 0);
    // RGB(40, 40, 40) is the ground that PaintControl draws on, so nothing was painted over it.
    EXPECT_EQ(PixelAt(PaintControl(*missing, 200, 100), 30, 20), RGB(40, 40, 40));
}

TEST_F(ResultPictureTest, NaturalSizeGivesTheControlThePicturesSizeAndStretchFillsIt)
{
    // Written straight into the pictures folder, so the bare name is enough below.
    WritePicture(m_pictures.File("banner.png"), 300, 100, "PNG");
    CResultPicture* natural = Make();
    natural->m_xpos = "20";
    natural->m_ypos = "30";
    natural->m_width = "100";
    natural->m_height = "50";
    natural->AddPicture("banner.png", 0);
    natural->Restart();
    // The picture decides the size, so the user may not.
    EXPECT_FALSE(natural->IsResizable());
    // Must come before the check of the rectangle: the 100 x 50 set above gives way to 300 x 100
    // when the picture is drawn.
    const QImage drawn = PaintControl(*natural, 400, 200);
    SaveImage(drawn, "ResultPicture_natural_size");
    EXPECT_EQ(natural->GetRect(), QRect(20, 30, 300, 100)) << "its size after the first draw, at its place";
    // The last pixel of the picture, at (319, 129); it is drawn although it lies outside the size
    // that was set.
    EXPECT_EQ(PixelAt(drawn, 20 + 299, 30 + 99), RGB(200, 30, 30));
    EXPECT_EQ(PixelAt(drawn, 25, 35), RGB(0, 0, 0)) << "the bar at natural width";

    CResultPicture* stretched = Make();
    stretched->m_xpos = "20";
    stretched->m_ypos = "30";
    stretched->m_width = "150";
    stretched->m_height = "60";
    stretched->m_bNaturalSize = false;
    stretched->AddPicture("banner.png", 0);
    stretched->Restart();
    EXPECT_TRUE(stretched->IsResizable());
    const QImage filled = PaintControl(*stretched, 400, 200);
    SaveImage(filled, "ResultPicture_stretched");
    EXPECT_EQ(stretched->GetRect(), QRect(20, 30, 150, 60));
    EXPECT_EQ(PixelAt(filled, 20 + 149, 30 + 59), RGB(200, 30, 30));
    // The control covers 20 to 169 across, and 171 is already ground.
    EXPECT_EQ(PixelAt(filled, 20 + 151, 30 + 30), RGB(40, 40, 40)) << "nothing past the control";
    // Squeezed from 300 to 150, the bar ends at x 24. At natural width it would reach 29 and make
    // x 27 black.
    EXPECT_EQ(PixelAt(filled, 20 + 7, 35), RGB(200, 30, 30)) << "the bar halved to 5 pixels";
}

TEST_F(ResultPictureTest, ElementReadAndSimplePages)
{
    // A missing or empty attribute keeps natural size. Of the values, \"1\" alone turns it on:
    // \"2\" counts as off, not as any number other than 0.
    const struct {
        const char* attribute;
        bool natural;
    } sizes[] = {{"", true},
                 {" useoriginalsize=\"\"", true},
                 {" useoriginalsize=\"1\"", true},
                 {" useoriginalsize=\"0\"", false},
                 {" useoriginalsize=\"2\"", false}};
    for (const auto& c : sizes) {
        CXmlDocument document;
        ASSERT_TRUE(document.SetDocumentUtf8(std::string("<picture xpos=\"1\"") + c.attribute +
                                             "><png filename=\"a.png\" timeout=\"4\"/><Png filename=\"b.png\"/>"
                                             "<image filename=\"c.jpg\"/></picture>"));
        // Reading starts at the element the document stands on, so it has to be found first.
        ASSERT_TRUE(document.FindElement(u"picture"));
        CResultPicture* picture = Make();
        picture->Serialize(document, true);
        EXPECT_EQ(picture->m_bNaturalSize, c.natural) << c.attribute;
        // All three spellings are read as pictures; they differ in the kind they become.
        ASSERT_EQ(picture->GetImages().size(), 3u);
        EXPECT_FALSE(picture->GetImages()[0]->IsWindowsImage());
        EXPECT_TRUE(picture->GetImages()[1]->IsWindowsImage()) << "\"Png\" is not \"png\"";
        EXPECT_EQ(picture->GetImages()[0]->m_nDisplayTime, 4);
        EXPECT_EQ(picture->GetImages()[2]->m_nDisplayTime, 0) << "no timeout: it stays";
        // Reading starts the show by itself; no Restart is called here.
        EXPECT_EQ(picture->GetCurrentIndex(), 0) << "the first shown after reading";
    }

    // The simple page is for a control with no picture or one; from two on there is none to offer.
    for (size_t count : {0u, 1u, 2u}) {
        CResultPicture* picture = Make();
        for (size_t i = 0; i < count; ++i)
            picture->AddPicture("a.png", 0);
        std::vector<EResultPage> pages;
        picture->AddSimplePropertyPages(pages);
        EXPECT_EQ(pages.size(), count < 2 ? 1u : 0u) << count << " pictures";
    }

    // The placeholder in design mode for a control without pictures.
    CResultPicture* empty = Make();
    empty->SetMode(CResultControl::kModeDesign);
    SaveImage(PaintControl(*empty, 300, 200), "ResultPicture_placeholder");
    // The placeholder is drawn for the designer and does not count as content.
    EXPECT_FALSE(empty->HasContent());
}

}  // namespace
}  // namespace ravelo::test
