#pragma once
// The measurements of one face (weight, italic, face name) for the text layout: advances and
// kerning in design units / 72, measured once from the font file at its em size (QRawFont) and
// reused at every size and scale, in a cache for the whole process.
//
// Threads: the window thread only; the cache is not locked.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <QRawFont>

#include "console/controls/LogFont.h"

namespace ravelo {

class CTLFontInfo {
public:
    virtual ~CTLFontInfo() = default;

    // The record of the face, built at its first use; null when the face is no TrueType font
    // (no 'glyf' table), has no 'cmap', or does not reach from U+024F or below to U+1FFF or above.
    static CTLFontInfo* Get(const LOGFONTW& font);
    // Deletes every record.
    static void ReleaseAll();
    static size_t CacheSize();

    // The width of the character: measured in a block of 255 codes around it at its first use;
    // 2 for a character that measures 0, and (not stored) for one below code 127 that the
    // record does not hold.
    double GetCharWidth(char16_t c);
    // The kerning of the pair, 0 when none.
    double GetKerning(char16_t first, char16_t second) const;
    bool HasKerning() const { return !m_kerning.empty(); }

    int32_t GetEmSquare() const { return m_emSquare; }
    // Cell height (ascent + descent) and ascent in design units / 72.
    double GetHeightPerInch() const { return m_heightPerInch; }
    double GetAscentPerInch() const { return m_ascentPerInch; }
    double GetEmPerInch() const { return m_emPerInch; }
    uint32_t GetFirstChar() const { return m_firstChar; }
    uint32_t GetLastChar() const { return m_lastChar; }
    const LOGFONTW& GetLogFont() const { return m_logFont; }

private:
    CTLFontInfo() = default;
    bool Build(const LOGFONTW& font);
    // Stores the widths of the codes first to last; false when the range is not inside the
    // font's character range.
    bool MeasureRange(uint32_t first, uint32_t last);

    std::vector<double> m_widths;                    // by UTF-16 code; 0 not measured
    std::unordered_map<uint32_t, double> m_kerning;  // (first << 16) | second
    LOGFONTW m_logFont;
    QRawFont m_emFont;
    int32_t m_emSquare = 0;
    double m_heightPerInch = 0;
    double m_ascentPerInch = 0;
    double m_emPerInch = 0;
    uint32_t m_firstChar = 0;
    uint32_t m_lastChar = 0;
};

}  // namespace ravelo
