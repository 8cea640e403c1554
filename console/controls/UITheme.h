#pragma once
// The console's shared fonts and colours: one instance per process (g_pUITheme), built once the
// main frame exists and destroyed at exit. GUI thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <QFont>

#include "console/controls/Colors.h"

namespace ravelo {

class CDC;
class CZTLButton;

class CUITheme {
public:
    CUITheme();

    // Fonts, then the colour table, then the border colour.
    void Build();
    void Destroy();

    // 0 (black) for an id not in the table.
    COLORREF GetColor(uint32_t id) const;

    // The console look of a button: button-face backgrounds, the two pictures (0: none), not
    // flat, the tooltip text (empty in the first form) activated.
    void StyleButton(CZTLButton* button, unsigned pngActive, unsigned pngNormal);
    void StyleButton(CZTLButton* button, const std::string& tooltip, unsigned pngActive, unsigned pngNormal);

    // The logical heights the fonts were made with: negative = character height, positive =
    // cell height, in pixels.
    static int LogicalHeightOf(const QFont& font);

    QFont m_pFontNormal;
    QFont m_pFontBold;
    QFont m_pFontBoldUnderline;
    QFont m_pFontLarge;
    QFont m_pFontLargeBold;
    QFont m_pFontMedium;
    QFont m_pFontMediumBold;
    QFont m_pFontHeading;

    // The frame colour of list boxes; the system's window-frame colour.
    COLORREF m_crBorder = 0;

private:
    std::map<uint32_t, COLORREF> m_colors;
    bool m_built = false;
};

extern CUITheme* g_pUITheme;

// Strips 2 pixels thick, one pixel apart, from `from` towards `to` (the last strip one step
// short of `to`); nothing when the extent is 1 pixel or less. The result has no meaning.
int DrawGradient(CDC* dc, int left, int top, int right, int bottom, COLORREF from, COLORREF to, bool vertical);

// A font of the given logical height (see CUITheme::LogicalHeightOf) on the family of base.
QFont MakeFontOfHeight(const QFont& base, int logicalHeight, int weight, bool underline);

}  // namespace ravelo
