#pragma once
// The font description that print templates and result themes store: the fields of a Windows LOGFONTW. Heights
// follow the Windows rule: negative is the character (em) height in pixels, positive the cell
// height. FontConversion.h makes QFonts of it.

#include <cstdint>
#include <string>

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

}  // namespace ravelo
