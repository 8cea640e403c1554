#pragma once
// The font description that print templates store (the fields of a Windows LOGFONTW) and its
// QFont. Heights follow the Windows rule: negative is the character (em) height in pixels,
// positive the cell height, which Qt has no form for and which is taken as the em height too.

#include <cstdint>
#include <string>

#include <QFont>

namespace ravelo {

constexpr int32_t FW_NORMAL = 400;
constexpr int32_t FW_BOLD = 700;

struct LOGFONTW {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    // At most 31 characters, as the Windows structure holds.
    std::u16string lfFaceName;

    bool operator==(const LOGFONTW&) const = default;
};

constexpr size_t kFaceNameMax = 31;

// The QFont of the description at its pixel height (no hinting, so that glyphs keep their design
// advances); the weight maps onto Qt's 1-1000 scale, 0 meaning normal.
QFont FontFromLogFont(const LOGFONTW& font);
// The description of a QFont: family, pixel height (negative), weight, italic, underline, strike-out.
LOGFONTW LogFontFromFont(const QFont& font);

}  // namespace ravelo
