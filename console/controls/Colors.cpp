/*
 * Maps system colour indices to roles of the application's palette, and lightens packed colours
 * for the drawing code. The palette is fetched anew on each GetSysColor call, so a changed palette
 * shows the next time a colour is asked for.
 */
#include "console/controls/Colors.h"

#include <QApplication>
#include <QPalette>

namespace ravelo {

COLORREF GetSysColor(int index)
{
    const QPalette palette = QApplication::palette();
    switch (index) {
    case COLOR_MENU:
    case COLOR_WINDOW:
        return FromQColor(palette.color(QPalette::Base));
    case COLOR_WINDOWFRAME:
        return FromQColor(palette.color(QPalette::Shadow));
    case COLOR_MENUTEXT:
    case COLOR_WINDOWTEXT:
        return FromQColor(palette.color(QPalette::WindowText));
    case COLOR_HIGHLIGHT:
        return FromQColor(palette.color(QPalette::Highlight));
    case COLOR_HIGHLIGHTTEXT:
        return FromQColor(palette.color(QPalette::HighlightedText));
    case COLOR_BTNFACE:
        return FromQColor(palette.color(QPalette::Button));
    case COLOR_BTNSHADOW:
        return FromQColor(palette.color(QPalette::Dark));
    case COLOR_GRAYTEXT:
        return FromQColor(palette.color(QPalette::Disabled, QPalette::WindowText));
    case COLOR_BTNTEXT:
        return FromQColor(palette.color(QPalette::ButtonText));
    case COLOR_BTNHIGHLIGHT:
        return FromQColor(palette.color(QPalette::Light));
    default:
        // An index without a case gives 0, which reads as black and cannot be told from a real
        // black.
        return 0;
    }
}

COLORREF LightenColor(COLORREF color, double factor)
{
    // With a factor from 0 to 1 the result stays within 0 to 255: channel 100 at 0.5 becomes 177
    // (177.5 truncated), and 255 stays 255.
    auto up = [factor](int c) { return static_cast<int>(c + (255 - c) * factor); };
    return RGB(up(GetRValue(color)), up(GetGValue(color)), up(GetBValue(color)));
}

}  // namespace ravelo
