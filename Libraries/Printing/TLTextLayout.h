#pragma once
// The one text layout of the print engine: lays a text out in a box in one of three modes (one
// line, a line per text line, word wrap) with its own per-character advances, measured from the
// font file (CTLFontInfo) and so the same on screen and on paper, and draws the lines as glyph
// runs at those positions, clipped to the box. Every draw object configures it completely
// before each drawing (SetLayoutFlags, SetVertAlign, SetHorzAlign, SetFont, SetText, Draw).
//
// Threads: the window thread only, like the window that owns it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QRawFont>
#include <QRect>

#include "Libraries/Printing/TLTextLine.h"
#include "console/controls/LogFont.h"

namespace ravelo {

class CDC;
class CTLFontInfo;

class CTLTextLayout {
public:
    // Layout modes (flags & 3) and the flag bits.
    static constexpr uint8_t kSingleLine = 0;
    static constexpr uint8_t kLines = 1;
    static constexpr uint8_t kWrapped = 3;
    static constexpr uint8_t kHeightFree = 4;
    static constexpr uint8_t kValid = 8;
    // Alignment nibbles.
    static constexpr uint8_t kLeft = 0;
    static constexpr uint8_t kCentre = 1;
    static constexpr uint8_t kRight = 2;
    static constexpr uint8_t kTop = 0x10;
    static constexpr uint8_t kVCentre = 0x20;
    static constexpr uint8_t kBottom = 0x30;

    CTLTextLayout();
    // Releases the fonts and every font record of the process.
    ~CTLTextLayout();
    CTLTextLayout(const CTLTextLayout&) = delete;
    CTLTextLayout& operator=(const CTLTextLayout&) = delete;

    void SetLayoutFlags(uint8_t value);
    void SetHorzAlign(uint8_t value) { m_alignment = static_cast<uint8_t>((m_alignment & 0xF0) | (value & 0x0F)); }
    void SetVertAlign(uint8_t value) { m_alignment = static_cast<uint8_t>((m_alignment & 0x0F) | (value & 0xF0)); }
    uint8_t GetHorzAlign() const { return m_alignment & 0x0F; }
    uint8_t GetVertAlign() const { return m_alignment & 0xF0; }
    uint8_t GetWrapMode() const { return m_flags & 3; }
    uint8_t GetFlags() const { return m_flags; }

    // False (and no font) for an empty face name, an escapement other than the orientation, an
    // orientation other than 0, 900, 1800 or 2700, or a size not above 0. The effective size
    // is nominal / 1.3.
    bool SetFont(const LOGFONTW& font, double nominalSize);
    bool GetFont(LOGFONTW& font, double& size) const;
    // False for a null text and for an empty one.
    bool SetText(const char* text);

    // Box in device pixels of the context; false when nothing could be laid out or drawn.
    bool Draw(CDC* dc, const QRect& box, double scale);
    bool Layout(CDC* dc, const QRect& box, double scale);
    bool Invalidate();
    void ReleaseFonts();

    const std::vector<std::unique_ptr<CTLTextLine>>& GetLines() const { return m_lines; }
    int32_t GetLineHeight() const { return m_lineHeight; }
    // The device position of line i's reference point (the top-left of its text cell, turned
    // with the font's orientation), as Draw places it in the box.
    QPoint LinePosition(size_t i, const QRect& box) const;
    // How many layouts ran, so that reuse shows.
    uint64_t GetLayoutCount() const { return m_layoutCount; }

private:
    struct SPiece {
        std::u16string text;
        std::vector<double> advances;
        double full = 0;
        double trimmed = 0;
    };
    bool IsVertical() const { return m_font.lfOrientation == 900 || m_font.lfOrientation == 2700; }
    LOGFONTW DrawingFont(CDC* dc, double scale) const;
    void SelectDrawingFont(CDC* dc, double scale);
    bool GetFontInfo(CDC* dc, double scale);
    void Measure(SPiece& piece, double pixelsPerUnit);
    bool AddLine(std::u16string& text, std::vector<double>& advances, int32_t& remaining);
    bool RunSingleLine(int32_t length, int32_t extent, double pixelsPerUnit);
    bool RunLines(int32_t length, int32_t extent, double pixelsPerUnit);
    bool RunWrapped(int32_t length, int32_t extent, double pixelsPerUnit);

    std::u16string m_text;
    LOGFONTW m_font;
    double m_size = 0;
    uint8_t m_flags = kHeightFree;
    uint8_t m_alignment = kTop;
    QRect m_cachedBox;
    int32_t m_lineHeight = 0;
    double m_cachedScale = 0;
    std::vector<std::unique_ptr<CTLTextLine>> m_lines;
    // The drawing font of the last layout or drawing and its glyphs' font.
    LOGFONTW m_drawingFont;
    QRawFont m_drawingRaw;
    bool m_hasDrawingFont = false;
    CTLFontInfo* m_info = nullptr;  // valid during one layout
    uint64_t m_layoutCount = 0;
};

}  // namespace ravelo
