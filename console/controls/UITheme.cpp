/*
 * Supplies the console's shared fonts and colours, gives buttons their common look, and paints
 * colour gradients. Build derives the fonts from one face and the screen's resolution, and spreads
 * the colour table into a map that GetColor searches. Colours are therefore found only between
 * Build and Destroy. Font heights follow the Windows sign rule throughout: negative for the
 * character height, positive for the cell height.
 */
#include "console/controls/UITheme.h"

#include <cmath>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include "console/controls/DC.h"
#include "console/controls/ZTLButton.h"

namespace ravelo {

CUITheme* g_pUITheme = nullptr;

namespace {

// Colours of the id, of id + 0x10000000 and of id + 0x20000000; -1: no entry.
struct SColorRow {
    // One row yields up to three map entries: row 0x501 fills 0x501, 0x10000501 and 0x20000501.
    uint32_t id;
    int64_t fill;
    int64_t text;
    int64_t third;
};

// The 64-bit type holds every 32-bit colour as a non-negative number, so -1 stays free to mark a
// missing entry. Black is 0 and is a real colour.
constexpr int64_t C(int r, int g, int b) { return RGB(r, g, b); }
constexpr int64_t kNone = -1;

// clang-format off
constexpr SColorRow kColors[] = {
    {0x001, C(175, 0, 175), C(255, 255, 255), kNone}, {0x002, C(0, 175, 0), C(255, 255, 255), kNone},
    {0x003, C(250, 250, 0), C(0, 0, 0), kNone}, {0x004, C(200, 200, 0), C(0, 0, 0), kNone},
    {0x005, C(200, 0, 0), C(255, 255, 255), kNone}, {0x006, C(0, 0, 0), C(0, 0, 0), kNone},
    {0x007, C(255, 255, 255), C(255, 255, 255), kNone}, {0x008, C(80, 80, 80), C(255, 255, 255), kNone},
    {0x101, C(255, 255, 255), C(0, 0, 0), kNone}, {0x102, C(255, 255, 255), C(0, 0, 0), kNone},
    {0x103, C(0, 125, 0), C(255, 255, 255), kNone}, {0x104, C(125, 0, 125), C(255, 255, 255), kNone},
    {0x105, C(0, 125, 0), C(255, 255, 255), kNone}, {0x106, C(125, 0, 125), C(255, 255, 255), kNone},
    {0x107, C(61, 174, 197), C(255, 255, 255), kNone}, {0x108, C(255, 255, 255), C(0, 0, 0), kNone},
    {0x109, C(255, 255, 255), C(0, 0, 0), kNone}, {0x10A, C(61, 174, 197), C(255, 255, 255), kNone},
    {0x10B, C(61, 174, 197), C(255, 255, 255), kNone}, {0x10C, C(255, 255, 255), C(0, 0, 0), kNone},
    {0x10D, C(255, 255, 255), C(165, 165, 165), kNone}, {0x10E, C(255, 255, 255), C(0, 0, 0), kNone},
    {0x10F, C(216, 216, 216), C(0, 0, 0), kNone}, {0x110, C(192, 192, 192), C(0, 0, 0), kNone},
    {0x201, C(255, 255, 255), C(0, 0, 0), kNone}, {0x202, C(255, 255, 255), C(90, 90, 90), kNone},
    {0x203, C(255, 255, 255), C(90, 90, 90), kNone}, {0x204, C(192, 192, 192), C(222, 50, 50), kNone},
    {0x205, C(188, 188, 188), C(0, 0, 0), kNone}, {0x206, C(188, 188, 188), C(90, 90, 90), kNone},
    {0x207, C(191, 191, 191), C(255, 255, 255), kNone}, {0x208, C(192, 192, 192), C(222, 50, 50), kNone},
    {0x209, C(0, 125, 0), C(255, 255, 255), kNone}, {0x20A, C(125, 0, 125), C(255, 255, 255), kNone},
    {0x20B, C(61, 174, 197), C(255, 255, 255), kNone},
    {0x301, C(255, 255, 255), C(0, 0, 0), kNone}, {0x302, C(255, 255, 255), C(175, 0, 0), kNone},
    {0x303, C(255, 255, 255), C(200, 100, 0), kNone}, {0x304, C(255, 255, 255), C(50, 100, 150), kNone},
    {0x305, C(175, 0, 0), C(255, 255, 255), kNone}, {0x306, C(175, 0, 0), C(0, 0, 0), kNone},
    {0x307, C(255, 210, 0), C(255, 255, 255), kNone}, {0x308, C(255, 210, 0), C(0, 0, 0), kNone},
    {0x309, C(175, 0, 0), C(255, 255, 255), kNone}, {0x30A, C(188, 188, 188), C(175, 0, 0), kNone},
    {0x30B, C(188, 188, 188), C(200, 100, 0), kNone}, {0x30C, C(188, 188, 188), C(50, 100, 150), kNone},
    {0x30D, C(255, 255, 255), C(222, 50, 50), kNone},
    {0x400, kNone, C(0, 0, 0), kNone}, {0x401, kNone, C(0, 0, 0), kNone}, {0x402, kNone, C(0, 0, 0), kNone},
    {0x403, kNone, C(0, 0, 0), kNone}, {0x404, kNone, C(0, 0, 0), kNone}, {0x405, kNone, C(0, 0, 0), kNone},
    {0x406, kNone, C(0, 0, 0), kNone}, {0x407, kNone, C(0, 0, 0), kNone}, {0x408, kNone, C(0, 0, 0), kNone},
    {0x409, kNone, C(0, 0, 0), kNone}, {0x40A, kNone, C(212, 46, 18), kNone}, {0x410, kNone, C(0, 0, 0), kNone},
    {0x411, kNone, C(0, 0, 0), kNone},
    {0x500, C(255, 255, 255), C(0, 0, 0), C(128, 128, 128)}, {0x501, C(255, 210, 0), C(84, 177, 39), C(0, 0, 0)},
    {0x502, C(188, 188, 188), C(222, 50, 50), C(128, 128, 128)}, {0x503, C(61, 174, 197), C(222, 50, 50), kNone},
    {0x504, C(255, 255, 255), C(128, 128, 128), kNone},
};
// clang-format on

// "MS Shell Dlg 2" of the dialogs; DejaVu Sans stands for it.
constexpr const char* kDialogFace = "DejaVu Sans";

// Falls back to 96 dots per inch when there is no primary screen.
double ScreenDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
}

}  // namespace

// Copies the base font and changes its weight, underline and size. A negative height is used
// directly as the pixel size, a positive one is converted from a cell height, and 0 keeps the size
// of the base.
QFont MakeFontOfHeight(const QFont& base, int logicalHeight, int weight, bool underline)
{
    QFont font = base;
    font.setUnderline(underline);
    // Qt's weights are the same numbers (400 normal, 700 bold).
    font.setWeight(static_cast<QFont::Weight>(weight));
    if (logicalHeight < 0) {
        font.setPixelSize(-logicalHeight);
    } else if (logicalHeight > 0) {
        // A cell height: the character height is the cell less the font's leading.
        QFont probe = font;
        // Measured at 100 pixels, the font gives its ratio of cell to character height with little
        // rounding error.
        probe.setPixelSize(100);
        const QFontMetrics metrics(probe);
        // If the 100 pixel font measures 117 high, a cell height of 21 gives 2100 / 117 = 17.9, so
        // 18 pixels.
        const int pixels = static_cast<int>(std::lround(logicalHeight * 100.0 / metrics.height()));
        // Qt takes only pixel sizes above zero, so a tiny cell height that rounds to 0 becomes 1.
        font.setPixelSize(pixels > 0 ? pixels : 1);
    }
    return font;
}

// The negative result can be passed back to MakeFontOfHeight as a character height.
int CUITheme::LogicalHeightOf(const QFont& font)
{
    // Qt reports a pixel size of -1 for a font set in points, which is then converted: 10 points
    // at 96 dots per inch are 13.3 pixels, cut to 13.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : static_cast<int>(font.pointSizeF() * ScreenDpi() / 72);
    return -pixels;
}

CUITheme::CUITheme() = default;

// Fills the fonts, the colour map and the border colour, and may be called again, since it
// overwrites each of them. The fonts depend on the screen's resolution at the time of the call and
// do not follow later changes.
void CUITheme::Build()
{
    // 8 points for the screen: the negative character height of the point-size creation.
    const int normalHeight = -static_cast<int>(std::lround(8 * ScreenDpi() / 72.0));
    // At 96 dots per inch the height above is 8 * 96 / 72 = 10.7, rounded to 11 and made negative.
    QFont face{QString::fromLatin1(kDialogFace)};
    m_pFontNormal = MakeFontOfHeight(face, normalHeight, 400, false);
    m_pFontBold = MakeFontOfHeight(face, normalHeight, 700, false);
    m_pFontBoldUnderline = MakeFontOfHeight(face, normalHeight, 700, true);
    // The positive 21 is a cell height, so the characters come out smaller than 21 pixels. Unlike
    // the normal height, it does not grow with the screen's resolution.
    m_pFontLarge = MakeFontOfHeight(face, 21, 400, false);
    m_pFontLargeBold = MakeFontOfHeight(face, 21, 700, false);
    // The x 1.1 fonts keep the normal font's sign; truncated toward zero.
    const int medium = static_cast<int>(normalHeight * 1.1);
    // A normal height of -11 gives -12.1, which is cut to -12.
    m_pFontMedium = MakeFontOfHeight(face, medium, 400, false);
    m_pFontMediumBold = MakeFontOfHeight(face, medium, 700, false);
    m_pFontHeading = MakeFontOfHeight(face, 16, 700, false);

    // Emptied first, so that a second Build starts from the table alone.
    m_colors.clear();
    for (const SColorRow& row : kColors) {
        // Missing colours get no map entry. Row 0x40A has only a text colour, so 0x1000040A is
        // found while 0x40A itself is not.
        if (row.fill != kNone)
            m_colors[row.id] = static_cast<COLORREF>(row.fill);
        if (row.text != kNone)
            m_colors[row.id + 0x10000000u] = static_cast<COLORREF>(row.text);
        if (row.third != kNone)
            m_colors[row.id + 0x20000000u] = static_cast<COLORREF>(row.third);
    }
    m_crBorder = GetSysColor(COLOR_WINDOWFRAME);
    m_built = true;
}

// Only the colours and the built flag are reset; the fonts and the border colour keep their last
// values.
void CUITheme::Destroy()
{
    m_colors.clear();
    m_built = false;
}

// An unknown id gives 0, which is also black, so a caller cannot tell a missing colour from a
// black one. Before Build and after Destroy that holds for every id.
COLORREF CUITheme::GetColor(uint32_t id) const
{
    const auto found = m_colors.find(id);
    return found != m_colors.end() ? found->second : 0;
}

void CUITheme::StyleButton(CZTLButton* button, unsigned pngActive, unsigned pngNormal)
{
    StyleButton(button, std::string(), pngActive, pngNormal);
}

// A null button is ignored, so callers may pass the result of a failed lookup. The other overload
// ends here too, with an empty tooltip.
void CUITheme::StyleButton(CZTLButton* button, const std::string& tooltip, unsigned pngActive, unsigned pngNormal)
{
    if (button == nullptr)
        return;
    button->SetColor(2, GetSysColor(COLOR_BTNFACE), true);
    button->SetColor(0, GetSysColor(COLOR_BTNFACE), true);
    button->SetPngs(pngActive, pngNormal);
    button->SetFlat(false);
    button->SetTooltipText(tooltip, true);
}

// Paints the area as overlapping strips whose colour moves in equal steps, and returns the number
// of strips. An area one pixel long or less in the gradient's direction, or a null dc, draws
// nothing and gives 0.
int DrawGradient(CDC* dc, int left, int top, int right, int bottom, COLORREF from, COLORREF to, bool vertical)
{
    // One strip fewer than there are pixels, because each strip is two pixels thick.
    const int n = (vertical ? bottom - top : right - left) - 1;
    if (n <= 0 || dc == nullptr)
        return 0;
    const double stepR = (GetRValue(to) - GetRValue(from)) / static_cast<double>(n);
    const double stepG = (GetGValue(to) - GetGValue(from)) / static_cast<double>(n);
    const double stepB = (GetBValue(to) - GetBValue(from)) / static_cast<double>(n);
    // The running colour is kept as doubles, since a step is often less than one whole level and
    // would be lost in integers.
    double r = GetRValue(from);
    double g = GetGValue(from);
    double b = GetBValue(from);
    // A QRect made from two points includes both corners. For top 0 and bottom 11 there are 10
    // strips, covering rows 0-1, 1-2 and so on to 9-10; each one paints over the second row of the
    // strip before. The last strip ends on the area's last row.
    for (int k = 0; k < n; ++k) {
        const COLORREF color = RGB(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b));
        if (vertical)
            dc->FillSolidRect(QRect(QPoint(left, top + k), QPoint(right - 1, top + k + 1)), color);
        else
            dc->FillSolidRect(QRect(QPoint(left + k, top), QPoint(left + k + 1, bottom - 1)), color);
        // Added after the strip is drawn, so the first strip has exactly the starting colour and
        // the last stays one step short of the end: from 0 to 100 in 10 strips, the last is 90.
        r += stepR;
        g += stepG;
        b += stepB;
    }
    return n;
}

}  // namespace ravelo
