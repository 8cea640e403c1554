/*
 * Checks the theme, gradients, buttons, menus and statics by painting them into off-screen bitmaps
 * and comparing pixels at chosen points. The pixel checks call the drawing code directly and need
 * no window on screen; the button, menu and static tests also show their widgets to save
 * screenshots. A COLORREF keeps red in its low byte while an image pixel keeps it in the third, so
 * expected colours go through ToQColor or are written as 0xRRGGBB, with the alpha byte masked off.
 * The menu style is static state shared by all menus, so the menu tests change it under a guard
 * that puts it back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QBuffer>
#include <QFontMetrics>
#include <QGridLayout>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionMenuItem>
#include <QWidget>

#include "console/controls/UITheme.h"
#include "console/controls/ZTLBitmapDC.h"
#include "console/controls/ZTLButton.h"
#include "console/controls/ZTLMenu.h"
#include "console/controls/ZTLStatic.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/Languages.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/LanguageFiles.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

// Gives each test its own freshly built theme. The Qt application has to exist before Build,
// because the theme makes fonts and Qt needs the application object for those.
class OwnerDrawnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QtTestApp();
        m_theme.Build();
    }
    CUITheme m_theme;
};

TEST_F(OwnerDrawnTest, ThemeColoursByIdAndPart)
{
    // The high digit of an id picks a part of the same item: 0x501 is yellow, 0x10000501 green and
    // 0x20000501 black. An id or part without a colour reads as 0, which is also black, so
    // GetColor alone cannot tell the two apart: 0x40A gives 0 although 0x1000040A has a colour.
    const struct {
        uint32_t id;
        COLORREF color;
    } cases[] = {
        {0x101, RGB(255, 255, 255)},
        {0x10000101, RGB(0, 0, 0)},
        {0x1000040A, RGB(212, 46, 18)},
        {0x123, 0},
        {0x40A, 0},
        {0x20000500, RGB(128, 128, 128)},
        {0x20000503, 0},
        {0x001, RGB(175, 0, 175)},
        {0x1000030D, RGB(222, 50, 50)},
        {0x501, RGB(255, 210, 0)},
        {0x10000501, RGB(84, 177, 39)},
        {0x20000501, RGB(0, 0, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_theme.GetColor(c.id), c.color) << std::hex << c.id;
    EXPECT_EQ(m_theme.m_crBorder, GetSysColor(COLOR_WINDOWFRAME));
    // The x 1.1 fonts keep the sign of the normal font's character height; 21 and 16 are cells.
    const int normal = CUITheme::LogicalHeightOf(m_theme.m_pFontNormal);
    EXPECT_LT(normal, 0);
    // The cast truncates towards zero: a normal height of -12 gives -13.2, then -13, so a pixel
    // size of 13. The minus sign is needed because QFont's pixel size is positive while a
    // character height is negative.
    EXPECT_EQ(m_theme.m_pFontMedium.pixelSize(), -static_cast<int>(normal * 1.1));
    EXPECT_EQ(m_theme.m_pFontBold.weight(), QFont::Bold);
    EXPECT_TRUE(m_theme.m_pFontBoldUnderline.underline());
    // These two are checked by the height of the whole line, ascent plus descent, and not by pixel
    // size; the tolerance of 1 leaves room for the rounding of the font's metrics.
    EXPECT_NEAR(QFontMetrics(m_theme.m_pFontLarge).height(), 21, 1);
    EXPECT_NEAR(QFontMetrics(m_theme.m_pFontHeading).height(), 16, 1);
    m_theme.Destroy();
    // The same id gave white before Destroy, so the 0 shows that the colours are gone and that a
    // lookup is still answered afterwards.
    EXPECT_EQ(m_theme.GetColor(0x101), 0u);
}

// The colour of every column (horizontal) along the middle row.
std::vector<QRgb> Row(const QImage& image, int y, int from, int to)
{
    // The range is half open: from 1 to 6 gives the five columns 1 to 5. The mask drops the alpha
    // byte, so the values compare with plain 0xRRGGBB numbers.
    std::vector<QRgb> row;
    for (int x = from; x < to; ++x)
        row.push_back(image.pixel(x, y) & 0xFFFFFF);
    return row;
}

TEST_F(OwnerDrawnTest, GradientStripsStepTowardsTheEndColour)
{
    const COLORREF from = RGB(0, 0, 0);
    const COLORREF to = RGB(200, 100, 50);
    {
        // Over 3 pixels: two strips, the start colour and the one halfway.
        CZTLBitmapDC dc(10, 4, nullptr, RGB(255, 255, 255));
        // There is one strip fewer than there are pixels, and the last strip also fills the pixel
        // left over. Columns 2 to 4 thus get the start colour, then twice the half, 100, 50 and 25
        // or 0x643219. The end colour itself is not reached, and columns 1 and 5 stay white
        // because the right edge is exclusive.
        DrawGradient(&dc, 2, 0, 5, 4, from, to, false);
        EXPECT_EQ(Row(dc.RestoreBitmap(), 1, 1, 6),
                  (std::vector<QRgb>{0xFFFFFF, 0x000000, 0x643219, 0x643219, 0xFFFFFF}));
    }
    {
        // Vertical, 5 rows: four strips in steps of a quarter, the last ending at the far edge.
        CZTLBitmapDC dc(3, 6, nullptr, RGB(255, 255, 255));
        DrawGradient(&dc, 0, 0, 3, 5, from, to, true);
        const QImage image = dc.RestoreBitmap();
        std::vector<QRgb> column;
        for (int y = 0; y < 6; ++y)
            column.push_back(image.pixel(1, y) & 0xFFFFFF);
        // A quarter of (200, 100, 50) is (50, 25, 12.5), cut to 0x32190C; three quarters are (150,
        // 75, 37.5), cut to 0x964B25. Row 4 repeats the last strip and row 5 lies outside the
        // rectangle.
        EXPECT_EQ(column, (std::vector<QRgb>{0x000000, 0x32190C, 0x643219, 0x964B25, 0x964B25, 0xFFFFFF}));
    }
    // One pixel would make zero strips, and a zero or negative width has none either, so nothing
    // may be painted and the strip count must not be divided by.
    for (int width : {1, 0, -3}) {
        CZTLBitmapDC dc(4, 4, nullptr, RGB(255, 255, 255));
        DrawGradient(&dc, 1, 0, 1 + width, 4, from, to, false);
        EXPECT_EQ(Row(dc.RestoreBitmap(), 1, 0, 4), std::vector<QRgb>(4, 0xFFFFFF)) << width;
    }
}

// Encodes a 12 x 12 square of one colour as a PNG in memory. PNG is lossless, so the tests can
// compare exact colours, and the size of 12 decides the icon positions worked out below.
QByteArray PictureBytes(QColor color)
{
    QImage image(12, 12, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Paints the button's present state into a bitmap of its own size, so pixel coordinates count from
// the button's corner. The result is a picture of that moment: after a change of state the button
// has to be drawn again before it is checked.
QImage DrawButton(CZTLButton& button)
{
    CZTLBitmapDC dc(button.width(), button.height(), nullptr, RGB(255, 255, 255));
    button.DrawItem(&dc);
    return dc.RestoreBitmap();
}

TEST_F(OwnerDrawnTest, ButtonStatesDrawTheirBorderPictureAndText)
{
    QWidget parent;
    parent.resize(400, 200);
    CZTLButton button(&parent);
    button.setGeometry(10, 10, 100, 30);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const QRgb faceRgb = ToQColor(face).rgb() & 0xFFFFFF;
    // Flat and not hovered: no border at all.
    QImage image = DrawButton(button);
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, faceRgb);
    EXPECT_EQ(image.pixel(99, 29) & 0xFFFFFF, faceRgb);
    // Latched: drawn pressed, with the sunken edge of the shadow colour at the top left.
    button.SetCheck(true);
    image = DrawButton(button);
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, ToQColor(GetSysColor(COLOR_BTNSHADOW)).rgb() & 0xFFFFFF);
    // The latch is released first, since a pressed button would show its sunken edge instead of
    // the raised one checked next.
    button.SetCheck(false);
    // Styled: not flat, the raised edge (light top left, shadow bottom right).
    m_theme.StyleButton(&button, "Start the run", 0, 0);
    EXPECT_FALSE(button.IsFlat());
    EXPECT_EQ(button.toolTip().toStdString(), "Start the run");
    image = DrawButton(button);
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, ToQColor(GetSysColor(COLOR_BTNHIGHLIGHT)).rgb() & 0xFFFFFF);
    EXPECT_EQ(image.pixel(99, 29) & 0xFFFFFF, ToQColor(GetSysColor(COLOR_BTNSHADOW)).rgb() & 0xFFFFFF);
    // A default styled button gets the black frame.
    button.setDefault(true);
    image = DrawButton(button);
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0x000000u);
    button.setDefault(false);
    // Colours: index above 3 changes nothing.
    EXPECT_EQ(button.SetColor(4, RGB(1, 2, 3), true), 3);
    EXPECT_EQ(button.SetColor(2, RGB(10, 200, 30), true), 0);
    image = DrawButton(button);
    EXPECT_EQ(image.pixel(50, 3) & 0xFFFFFF, 0x0AC81Eu);

    // Pictures: the normal one while away, the faded copy when disabled.
    CZTLButton pictured(&parent);
    pictured.setGeometry(120, 10, 40, 40);
    // The second picture is the normal one, so the button that is not hovered comes out blue. With
    // 255/256 of the picture and 1/256 of the face, blue stays at 254 or more and the face adds
    // less than 1 to red; the limits allow for rounding.
    pictured.SetPngData(PictureBytes(QColor(255, 0, 0)), PictureBytes(QColor(0, 0, 255)));
    image = DrawButton(pictured);
    // Fully opaque pixels still let 1/256 of the face through.
    EXPECT_LE(qRed(image.pixel(20, 20)), 1);
    EXPECT_GE(qBlue(image.pixel(20, 20)), 253);
    pictured.setEnabled(false);
    image = DrawButton(pictured);
    const QRgb faded = image.pixel(20, 20);
    EXPECT_GT(qRed(faded), 0xA0);
    EXPECT_GT(qGreen(faded), 0x40);  // the face shows through

    // Icons: the normal one while away, the active one when pressed (or hovered), the embossed
    // shape when disabled; an icon that cannot be decoded leaves none.
    CZTLButton iconed(&parent);
    iconed.setGeometry(280, 10, 100, 30);
    iconed.setText(QStringLiteral("Go"));
    // As with the pictures, the active icon comes first and the normal one second: blue is
    // expected while away and red once pressed. A result of 0 means the icons were taken.
    EXPECT_EQ(iconed.SetIconData(PictureBytes(QColor(200, 0, 0)), PictureBytes(QColor(0, 0, 200))), 0);
    image = DrawButton(iconed);
    // Beside a caption the icon sits 3 pixels in, centred vertically: 12 x 12 from (3, 9).
    EXPECT_EQ(image.pixel(8, 14) & 0xFFFFFF, 0x0000C8u);
    EXPECT_EQ(image.pixel(2, 14) & 0xFFFFFF, faceRgb);
    iconed.SetCheck(true);
    EXPECT_EQ(DrawButton(iconed).pixel(8, 14) & 0xFFFFFF, 0xC80000u);
    iconed.SetCheck(false);
    iconed.setEnabled(false);
    image = DrawButton(iconed);
    EXPECT_EQ(image.pixel(8, 14) & 0xFFFFFF, ToQColor(GetSysColor(COLOR_BTNSHADOW)).rgb() & 0xFFFFFF);
    // The embossed shape is drawn twice, the highlight one pixel right and down of the shadow. The
    // icon covers columns 3 to 14 and rows 9 to 20, so (15, 21) can belong to the shifted copy
    // alone.
    EXPECT_EQ(image.pixel(15, 21) & 0xFFFFFF, ToQColor(GetSysColor(COLOR_BTNHIGHLIGHT)).rgb() & 0xFFFFFF);
    // Enabled again, so that the face colour found next comes from the lost icon and not from the
    // disabled look. The failed load returns 1 and also drops the icon that was set before.
    iconed.setEnabled(true);
    EXPECT_EQ(iconed.SetIconData(QByteArray("not a picture"), QByteArray()), 1);
    EXPECT_EQ(DrawButton(iconed).pixel(8, 14) & 0xFFFFFF, faceRgb);
    EXPECT_EQ(iconed.SetIcons(101, 0), 0);
    EXPECT_EQ(iconed.SetIcons(99999, 0), 0);  // a missing id is no icon

    // Check-box style: each click toggles, drawn pressed while checked.
    CZTLButton check(&parent);
    check.setGeometry(170, 10, 100, 30);
    check.setText(QStringLiteral("Zo\u00EB"));
    // The style is handed over directly, and from then on click() toggles the check. The third
    // click below leaves the button checked, so the screenshot shows it pressed.
    check.PreSubclassWindow(0x2);
    check.click();
    EXPECT_EQ(check.GetChecked(), 1);
    check.click();
    EXPECT_EQ(check.GetChecked(), 0);
    check.click();
    button.setText(QStringLiteral("Start"));
    pictured.setEnabled(true);
    iconed.SetIcons(101, 249);
    parent.show();
    SaveScreenshot(parent, "buttons");
}

// Sets the menus' style for one test and back.
class MenuStyleGuard {
public:
    explicit MenuStyleGuard(int style) : m_saved(CZTLMenu::GetMenuStyle()) { CZTLMenu::SetMenuStyle(style); }
    ~MenuStyleGuard() { CZTLMenu::SetMenuStyle(m_saved); }
    MenuStyleGuard(const MenuStyleGuard&) = delete;
    MenuStyleGuard& operator=(const MenuStyleGuard&) = delete;

private:
    int m_saved;
};

TEST_F(OwnerDrawnTest, MenuItemsMeasureMnemonicsAndSeparators)
{
    MenuStyleGuard modern(CZTLMenu::kModernStyle);
    ProgramFolder folder;
    // The language file has to be in the folder before Init is given that folder. The guard is
    // declared after the languages and is therefore destroyed before them.
    folder.Write("Russian.lang", MakeLanguageFile(1049, 1049, "Russian", {{"lgMenu_Test", "Test"}}));
    CLanguages languages;
    static constexpr LanguageText kTexts[] = {{"lgMenu_Test", "Test"}};
    languages.Init(kTexts, 1, folder.Path());
    LanguagesGuard guard(&languages);

    const SMenuItemSize plain = CZTLMenu::MeasureItem(QStringLiteral("&Change Language ..."), false);
    QFont bold = QApplication::font("QMenu");
    bold.setBold(true);
    // The ampersand only marks the mnemonic and takes no width, so the caption is measured without
    // it, and in the bold menu font.
    EXPECT_EQ(plain.width, 16 + QFontMetrics(bold).horizontalAdvance(QStringLiteral("Change Language ...")) + 7 + 8);
    EXPECT_GE(plain.height, 23);
    EXPECT_EQ(CZTLMenu::MeasureItem(QString(), true).height, 3);
    // Russian captions run longer: two thirds more width.
    uint32_t russian = 0;
    // SelectLanguage takes the language's own id, which is looked up here by name. Should the name
    // be missing, the id stays 0 and no Russian is selected, which the two asserts would report.
    for (CLanguage* l = languages.GetFirstLanguage(); l != nullptr; l = languages.GetNextLanguage())
        if (l->GetName() == "Russian")
            russian = l->GetId();
    ASSERT_TRUE(languages.SelectLanguage(russian));
    ASSERT_EQ(languages.GetLanguageId(), 1049u);
    // Integer division cuts the fraction: a plain width of 200 becomes 200 + 400 / 3 = 333.
    // MeasureItem is given no language, so it takes the selected one from shared state.
    EXPECT_EQ(CZTLMenu::MeasureItem(QStringLiteral("&Change Language ..."), false).width,
              plain.width + 2 * plain.width / 3);
    // Leaves Russian again, so its wider measure does not carry over to the menus built below.
    languages.SelectLanguage(9);

    CZTLMenu menu;
    std::vector<unsigned> chosen;
    menu.OnCommand = [&](unsigned command) { chosen.push_back(command); };
    CZTLMenu* file = menu.AppendPopup("&File");
    file->AppendItem(MF_STRING, 57665, "E&xit\tAlt+F4");
    CZTLMenu* help = menu.AppendPopup("Help");
    help->AppendItem(MF_STRING, 32785, "Ravelo &Manual (F1)");
    help->AppendItem(MF_SEPARATOR, 0, nullptr);
    help->AppendItem(MF_STRING | MF_GRAYED, 32782, "Check for &updates");
    help->AppendItem(MF_STRING | MF_CHECKED, 32779, "Change &Language ...");
    EXPECT_EQ(help->GetItem(1)->m_nFlags & MF_SEPARATOR, MF_SEPARATOR);
    // The answer follows the Windows menu-character message: the high word 2 means execute, the
    // low word is the item's position. The separator counts as a position, so "Check for &updates"
    // is item 2 and gives 0x20002; being grayed does not keep it from matching. Case is ignored,
    // and a letter without an item gives 0.
    const struct {
        unsigned character;
        long answer;
    } keys[] = {{'m', 0x20000}, {'M', 0x20000}, {'u', 0x20002}, {'l', 0x20003}, {'q', 0}};
    for (const auto& k : keys)
        EXPECT_EQ(help->OnMenuChar(k.character, MF_POPUP), k.answer) << static_cast<char>(k.character);
    EXPECT_EQ(menu.OnMenuChar('f', MF_POPUP), 0x20000);
    // The same letter that matched above gives 0 without MF_POPUP, so the flag is needed for a
    // match.
    EXPECT_EQ(help->OnMenuChar('m', 0), 0);
    // Commands of pop-ups reach the menu's owner.
    file->GetMenu()->actions().front()->trigger();
    EXPECT_EQ(chosen, std::vector<unsigned>{57665});
    QString text;
    // Called on the top menu with an item of the Help pop-up: the search by command, flag 0, goes
    // down into the pop-ups. The text comes back with its ampersand.
    EXPECT_TRUE(menu.GetItemText(32785, text, 0));
    EXPECT_EQ(text.toStdString(), "Ravelo &Manual (F1)");
    EXPECT_TRUE(menu.SetItemText(32785, QStringLiteral("&Handbook"), 0));
    EXPECT_FALSE(menu.SetItemText(4242, QStringLiteral("x"), 0));
    EXPECT_TRUE(menu.DeleteItem(32782, 0));
    // Four items less one; the separator is counted. It also keeps position 1, as the deleted item
    // stood after it, and the checks on the shown pop-up rely on that.
    EXPECT_EQ(help->GetMenuItemCount(), 3);
    EXPECT_TRUE(CZTLMenu::IsMenu(help->GetMenu()));

    // What the operator sees: the pop-up in the console's look.
    QMenu* shown = help->GetMenu();
    // popup returns at once, where exec would wait for a choice and hold up the test.
    shown->popup(QPoint(0, 0));
    shown->setActiveAction(shown->actions().front());
    SaveScreenshot(*shown, "menu-help");
    // The separator is there, 3 pixels high (an item measured 0 wide would be left out).
    ASSERT_TRUE(shown->actions().at(1)->isSeparator());
    EXPECT_EQ(shown->actionGeometry(shown->actions().at(1)).height(), 3);
    EXPECT_GE(shown->sizeHint().width(), plain.width / 2);
    shown->hide();
}

// One item drawn by the menus' style, selected or not, into a picture of its size.
QImage DrawMenuItem(const QMenu& menu, const QString& text, const QIcon& icon, bool selected, bool enabled = true)
{
    QImage image(160, 22, QImage::Format_RGB32);
    image.fill(Qt::black);
    QStyleOptionMenuItem option;
    option.initFrom(&menu);
    option.rect = image.rect();
    option.text = text;
    option.icon = icon;
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.checkType = QStyleOptionMenuItem::NotCheckable;
    // initFrom copies the menu's own state, such as enabled or active, into the option. Clearing
    // it leaves the two parameters as the sole source of the state flags, whatever the menu is
    // doing.
    option.state = QStyle::State_None;
    if (enabled)
        option.state |= QStyle::State_Enabled;
    if (selected)
        option.state |= QStyle::State_Selected;
    option.font = QApplication::font("QMenu");
    QPainter painter(&image);
    CZTLMenu::Style()->drawControl(QStyle::CE_MenuItem, &option, &painter, &menu);
    return image;
}

TEST_F(OwnerDrawnTest, MenuImagesComeFromToolbarsAndDrawInBothStyles)
{
    MenuStyleGuard modern(CZTLMenu::kModernStyle);
    // A toolbar of three buttons and a separator on the transparent grey, each an opaque square.
    const QRgb colours[] = {qRgb(200, 40, 40), qRgb(40, 160, 40), qRgb(40, 40, 200)};
    // Three cells of 16 x 16 side by side. Each square covers pixels 2 to 13 of its cell, so (8,
    // 8) is a sample of its colour and (0, 0) one of the grey that has to become transparent.
    QImage bitmap(48, 16, QImage::Format_RGB32);
    bitmap.fill(QColor(192, 192, 192));
    for (int b = 0; b < 3; ++b)
        for (int y = 2; y < 14; ++y)
            for (int x = 2; x < 14; ++x)
                bitmap.setPixel(16 * b + x, y, colours[b]);
    CZTLMenu menu;
    CZTLMenu* edit = menu.AppendPopup("&Edit");
    edit->AppendItem(MF_STRING, 41001, "&Cut\tCtrl+X");
    edit->AppendItem(MF_STRING, 41003, "&Paste\tCtrl+V");
    edit->AppendItem(MF_STRING, 41999, "&Nothing");
    EXPECT_FALSE(menu.LoadToolbar(424242));
    // Four entries for three images: the 0 is the separator and uses up no cell, so 41003 takes
    // the third cell, the blue one. The Edit items were appended before this call and still
    // receive their icons, as checked below; 41999 is not in the list and gets none.
    ASSERT_TRUE(menu.LoadToolbarData(bitmap, {41001, 0, 41002, 41003}));
    // The separator takes no image: the fourth button is the third image.
    const QIcon paste = CZTLMenu::RegisteredImage(41003);
    ASSERT_FALSE(paste.isNull());
    const QImage normal = paste.pixmap(16, 16, QIcon::Normal).toImage();
    EXPECT_EQ(normal.pixel(8, 8) & 0xFFFFFF, colours[2] & 0xFFFFFF);
    EXPECT_EQ(qAlpha(normal.pixel(0, 0)), 0);
    EXPECT_TRUE(CZTLMenu::RegisteredImage(41999).isNull());
    EXPECT_FALSE(edit->GetMenu()->actions().at(1)->icon().isNull());
    EXPECT_TRUE(edit->GetMenu()->actions().at(2)->icon().isNull());
    // Another menu's item of the command shows the registered image.
    CZTLMenu context;
    context.AppendItem(MF_STRING, 41003, "Paste");
    EXPECT_FALSE(context.GetMenu()->actions().front()->icon().isNull());

    // The modern style's derived images: faded, shadow, disabled.
    ASSERT_TRUE(CZTLMenu::HasDerivedImages(paste));
    const COLORREF blue = RGB(40, 40, 200);
    // The derived pictures are stored under QIcon's modes. The disabled one lightens the shadow
    // colour by the pixel's own brightness: (40 + 40 + 200) / 3 is 93.3, and over 255 that is
    // about 0.37.
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const struct {
        QIcon::Mode mode;
        COLORREF expected;
    } derived[] = {
        {QIcon::Active, LightenColor(blue, 0.3)},
        {QIcon::Selected, LightenColor(shadow, 0.49)},
        {QIcon::Disabled, LightenColor(shadow, (40 + 40 + 200) / 3.0 / 255.0)},
    };
    for (const auto& d : derived)
        EXPECT_EQ(paste.pixmap(16, 16, d.mode).toImage().pixel(8, 8) & 0xFFFFFF, ToQColor(d.expected).rgb() & 0xFFFFFF)
            << d.mode;
    // Not selected, the faded image; selected, raised over its shadow (one pixel each way).
    const int imageX = 3;
    const int imageY = 3;
    QImage drawn = DrawMenuItem(*edit->GetMenu(), QStringLiteral("&Paste"), paste, false);
    EXPECT_EQ(drawn.pixel(imageX + 8, imageY + 8) & 0xFFFFFF, ToQColor(LightenColor(blue, 0.3)).rgb() & 0xFFFFFF);
    drawn = DrawMenuItem(*edit->GetMenu(), QStringLiteral("&Paste"), paste, true);
    EXPECT_EQ(drawn.pixel(imageX - 1 + 8, imageY - 1 + 8) & 0xFFFFFF, colours[2] & 0xFFFFFF);
    // Raised, the image starts at (2, 2) and its square ends at 15; the shadow starts at (4, 4)
    // and its square ends at 17. Pixel (17, 17) is therefore shadow that the image does not cover.
    EXPECT_EQ(drawn.pixel(imageX + 1 + 13, imageY + 1 + 13) & 0xFFFFFF,
              ToQColor(LightenColor(shadow, 0.49)).rgb() & 0xFFFFFF);

    // The classic style: its own measure, the highlight right of the image cell, no derived images.
    CZTLMenu::SetMenuStyle(CZTLMenu::kClassicStyle);
    QFont bold = QApplication::font("QMenu");
    bold.setBold(true);
    EXPECT_EQ(CZTLMenu::MeasureItem(QStringLiteral("&Paste"), false).width,
              2 * 16 + QFontMetrics(bold).horizontalAdvance(QStringLiteral("Paste")) + 1);
    EXPECT_EQ(CZTLMenu::MeasureItem(QStringLiteral("&Paste"), false).height, 20);
    EXPECT_EQ(CZTLMenu::MeasureItem(QString(), true).height, 10);
    // Made after the switch, because the style in force when an image is made decides whether it
    // gets the derived ones; the icon registered earlier under the modern style has them.
    const QIcon plain = CZTLMenu::MakeItemImage(normal);
    EXPECT_FALSE(CZTLMenu::HasDerivedImages(plain));
    const QRgb menuColour = ToQColor(GetSysColor(COLOR_MENU)).rgb() & 0xFFFFFF;
    const QRgb highlight = ToQColor(GetSysColor(COLOR_HIGHLIGHT)).rgb() & 0xFFFFFF;
    drawn = DrawMenuItem(*edit->GetMenu(), QStringLiteral("&Paste"), plain, true);
    EXPECT_EQ(drawn.pixel(2 + 8, 3 + 8) & 0xFFFFFF, colours[2] & 0xFFFFFF);  // the cell at (2, e + 2)
    EXPECT_EQ(drawn.pixel(19, 1) & 0xFFFFFF, menuColour);
    EXPECT_EQ(drawn.pixel(22, 1) & 0xFFFFFF, highlight);
    // Without an image the highlight starts at the left edge; with one, the pixel at column 19
    // still had the menu colour.
    drawn = DrawMenuItem(*edit->GetMenu(), QStringLiteral("&Nothing"), QIcon(), true);
    EXPECT_EQ(drawn.pixel(1, 1) & 0xFFFFFF, highlight);
    // A grayed item keeps its selection here, and its image is embossed.
    drawn = DrawMenuItem(*edit->GetMenu(), QStringLiteral("&Paste"), plain, true, false);
    EXPECT_EQ(drawn.pixel(22, 1) & 0xFFFFFF, highlight);
    EXPECT_EQ(drawn.pixel(2 + 8, 3 + 8) & 0xFFFFFF, ToQColor(GetSysColor(COLOR_BTNSHADOW)).rgb() & 0xFFFFFF);

    QMenu* shown = edit->GetMenu();
    // The same pop-up is shown once in each style for the screenshots, with the Paste item active
    // since it has an image. It is hidden before the style changes and then opened anew.
    shown->popup(QPoint(0, 0));
    shown->setActiveAction(shown->actions().at(1));
    SaveScreenshot(*shown, "menu-classic");
    shown->hide();
    CZTLMenu::SetMenuStyle(CZTLMenu::kModernStyle);
    shown->popup(QPoint(0, 0));
    shown->setActiveAction(shown->actions().at(1));
    SaveScreenshot(*shown, "menu-toolbar-images");
    shown->hide();
}

TEST_F(OwnerDrawnTest, StaticsAndLinksPaintTheirPictureColourAndText)
{
    QWidget parent;
    parent.resize(300, 120);
    parent.setStyleSheet(QStringLiteral("background: white"));
    CZTLStatic swatch(&parent);
    swatch.setGeometry(10, 10, 40, 20);
    // The text is there to be left out: with a background colour set, the swatch has to paint its
    // colour alone, and the grid of samples would catch strokes of a caption. The bitmap starts
    // white, so an unpainted spot would show as well.
    swatch.setText(QStringLiteral("hidden"));
    swatch.SetBkColor(RGB(200, 0, 0));
    CZTLBitmapDC dc(40, 20, nullptr, RGB(255, 255, 255));
    swatch.Paint(&dc);
    const QImage image = dc.RestoreBitmap();
    // A plain rectangle, no text.
    for (int x = 0; x < 40; x += 5)
        for (int y = 0; y < 20; y += 3)
            EXPECT_EQ(image.pixel(x, y) & 0xFFFFFF, 0xC80000u);

    CZTLHoverLink hover(&parent);
    hover.setGeometry(60, 10, 40, 40);
    EXPECT_FALSE(hover.SetPng(99999));
    EXPECT_TRUE(hover.SetPng(245));
    // This bitmap has the parent's size because DrawOnParent paints in the parent's coordinates.
    // The link stands at (60, 10), so (84, 34) is its pixel (24, 24), and a colour other than the
    // white background shows that the picture was drawn there.
    CZTLBitmapDC parentDc(300, 120, nullptr, RGB(255, 255, 255));
    hover.DrawOnParent(&parentDc);
    const QImage onParent = parentDc.RestoreBitmap();
    EXPECT_NE(onParent.pixel(84, 34) & 0xFFFFFF, 0xFFFFFFu);

    CZTLLink link(&parent);
    link.setGeometry(110, 10, 180, 40);
    link.SetPng(247);
    link.SetStretchPng(true);
    // The bytes C3 AB are one letter in UTF-8. GetText has to return the same bytes, so the text
    // survives the way into the control and back.
    link.SetWindowTextUTF8("Zo\xC3\xAB");
    EXPECT_EQ(link.GetText(), "Zo\xC3\xAB");
    parent.show();
    SaveScreenshot(parent, "statics-and-links");
}

}  // namespace
}  // namespace ravelo::test
