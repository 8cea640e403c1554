/*
 * Converts between LOGFONTW records and QFont, with sizes in pixels.
 */
#include "console/controls/FontConversion.h"

#include <algorithm>
#include <cstdlib>

#include <QString>

namespace ravelo {

QFont FontFromLogFont(const LOGFONTW& font)
{
    QFont made(QString::fromStdU16String(font.lfFaceName));
    // The sign of lfHeight is dropped, and a height of 0 becomes 1 because Qt needs a positive
    // pixel size.
    made.setPixelSize(std::max(1, std::abs(font.lfHeight)));
    // Weight 0 stands for normal; others are held to Qt's range of 1 to 1000.
    made.setWeight(static_cast<QFont::Weight>(std::clamp(font.lfWeight == 0 ? FW_NORMAL : font.lfWeight, 1, 1000)));
    made.setItalic(font.lfItalic != 0);
    made.setUnderline(font.lfUnderline != 0);
    made.setStrikeOut(font.lfStrikeOut != 0);
    made.setHintingPreference(QFont::PreferNoHinting);
    made.setKerning(false);
    return made;
}

LOGFONTW LogFontFromFont(const QFont& font)
{
    LOGFONTW made;
    made.lfFaceName = font.family().left(static_cast<int>(kFaceNameMax)).toStdU16String();
    // A font sized in points has pixelSize() -1 and is converted at 96 dpi: 12 points give 16
    // pixels, stored as -16.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : static_cast<int>(font.pointSizeF() * 96 / 72 + 0.5);
    made.lfHeight = -pixels;
    made.lfWeight = font.weight();
    made.lfItalic = font.italic() ? 1 : 0;
    made.lfUnderline = font.underline() ? 1 : 0;
    made.lfStrikeOut = font.strikeOut() ? 1 : 0;
    return made;
}

}  // namespace ravelo
