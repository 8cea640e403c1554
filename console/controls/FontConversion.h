#pragma once
// QFonts of the templates' font descriptions. A positive (cell) height, which Qt has no form for,
// is taken as the em height too.

#include <QFont>

#include "console/controls/LogFont.h"

namespace ravelo {

// The QFont of the description at its pixel height (no hinting, so that glyphs keep their design
// advances); the weight maps onto Qt's 1-1000 scale, 0 meaning normal.
QFont FontFromLogFont(const LOGFONTW& font);
// The description of a QFont: family, pixel height (negative), weight, italic, underline, strike-out.
LOGFONTW LogFontFromFont(const QFont& font);

}  // namespace ravelo
