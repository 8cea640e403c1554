// A pane's background offscreen: following the theme's "bgcolor" until a colour is read or
// set, "transparent" over the white of its bitmap, the picture layer on top, the cached bitmap
// and when it is dropped, the element read and written.

#include <gtest/gtest.h>

#include <QImage>

#include "Libraries/ResultMonitor/ResultBackground.h"
#include "Libraries/ResultMonitor/ResultTheme.h"
#include "framework/kernel/XmlDocument.h"
#include "tests/resultmonitor/MonitorTestSupport.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

void Load(CResultBackground& background, const std::string& text)
{
    ASSERT_TRUE(LoadElement(background, text, u"background"));
}

class ResultBackgroundTest : public ::testing::Test {
protected:
    ResultBackgroundTest()
    {
        MonitorTestApp();
        m_theme.SetPicturesFolder(m_pictures.Path() + "/");
        m_theme.SetDefault("bgcolor", "#000080");
        m_other.SetDefault("bgcolor", "#008000");
    }

    std::unique_ptr<CResultBackground> Make()
    {
        auto background = std::make_unique<CResultBackground>(&m_theme, nullptr, &m_window);
        background->SetPaneSize(320, 200);
        background->SetBackgroundGeometry(0, 0, 320, 200, 0);
        return background;
    }

    TempFolder m_pictures{"pictures"};
    CResultTheme m_theme;
    CResultTheme m_other;
    CRedrawRecorder m_window;
};

TEST_F(ResultBackgroundTest, ColourFollowsTheThemeUntilOneIsReadAndTransparentShowsWhite)
{
    const struct {
        const char* element;
        bool follows;
        COLORREF before, after;  // before and after the theme changes
    } cases[] = {
        {"<background/>", true, RGB(0, 0, 128), RGB(0, 128, 0)},
        {"<background><picture/></background>", true, RGB(0, 0, 128), RGB(0, 128, 0)},
        {"<background><color begin_color=\"#ff8000\"/></background>", false, RGB(255, 128, 0), RGB(255, 128, 0)},
        {"<background><color begin_color=\"transparent\"/></background>", false, RGB(255, 255, 255),
         RGB(255, 255, 255)},
    };
    for (const auto& c : cases) {
        auto background = Make();
        Load(*background, c.element);
        background->SetBackgroundGeometry(0, 0, 320, 200, 0);
        EXPECT_EQ(background->FollowsTheme(), c.follows) << c.element;
        EXPECT_EQ(PixelAt(PaintControl(*background, 320, 200), 160, 100), c.before) << c.element;
        EXPECT_TRUE(background->HasCache());
        background->SetTheme(&m_other);
        background->OnThemeChanged(&m_other);
        EXPECT_EQ(PixelAt(PaintControl(*background, 320, 200), 160, 100), c.after) << c.element;
    }

    // Saved, a background always holds its colour, and read again it no longer follows.
    auto background = Make();
    CXmlDocument written;
    ASSERT_TRUE(written.AddElementUtf8("background", ""));
    background->Serialize(written, false);
    EXPECT_EQ(written.GetDocumentText(),
              "<background>\r\n<color xpos=\"0\" ypos=\"0\" width=\"320\" height=\"200\" "
              "type=\"0\" begin_color=\"#000080\" end_color=\"#000080\"/>\r\n"
              "</background>\r\n");
    auto again = Make();
    Load(*again, written.GetDocumentText());
    EXPECT_FALSE(again->FollowsTheme());
    EXPECT_EQ(again->GetColor(), "#000080");
    EXPECT_TRUE(again->GetPictureOriginalSize()) << "no picture layer";
    EXPECT_EQ(again->GetPictureFile(), "");
}

TEST_F(ResultBackgroundTest, PictureLayerOverTheColourFromTheCache)
{
    QImage logo(100, 50, QImage::Format_RGB32);
    logo.fill(QColor(250, 200, 0));
    ASSERT_TRUE(logo.save(QString::fromStdString(m_pictures.File("logo.png"))));
    auto background = Make();
    background->SetColor("#202020", false);
    background->SetPicture("logo.png");
    EXPECT_EQ(background->GetPictureFile(), "logo.png");
    EXPECT_TRUE(background->GetPictureOriginalSize());
    const QImage natural = PaintControl(*background, 320, 200);
    SaveImage(natural, "ResultBackground_picture_natural_size");
    EXPECT_EQ(PixelAt(natural, 50, 25), RGB(250, 200, 0));
    EXPECT_EQ(PixelAt(natural, 200, 150), RGB(32, 32, 32));

    // The cache stands until something changes; a resize keeps it.
    background->SetBackgroundGeometry(0, 0, 160, 100, 0);
    EXPECT_TRUE(background->HasCache());
    background->SetBackgroundGeometry(0, 0, 320, 200, 0);
    background->SetPictureOriginalSize(false);
    EXPECT_FALSE(background->HasCache());
    const QImage stretched = PaintControl(*background, 320, 200);
    SaveImage(stretched, "ResultBackground_picture_stretched");
    EXPECT_EQ(PixelAt(stretched, 300, 190), RGB(250, 200, 0));
    background->OnHide();
    EXPECT_FALSE(background->HasCache());

    CXmlDocument written;
    ASSERT_TRUE(written.AddElementUtf8("background", ""));
    background->Serialize(written, false);
    auto again = Make();
    Load(*again, written.GetDocumentText());
    EXPECT_EQ(again->GetPictureFile(), "logo.png");
    EXPECT_FALSE(again->GetPictureOriginalSize());
    EXPECT_EQ(PixelAt(PaintControl(*again, 320, 200), 300, 190), RGB(250, 200, 0));
}

}  // namespace
}  // namespace ravelo::test
