#pragma once
// One decoded PNG picture held as a bottom-up bitmap (rows of 1, 4, 8 or 24 bits, 4-byte aligned,
// a colour table for the palette depths) with an optional opacity plane, drawn alpha-blended over
// what a device context already shows, at its own size or stretched (nearest neighbour).
// Pictures come from the program's resources or from a PNG byte stream. GUI thread.

#include <cstdint>
#include <cstdio>
#include <vector>

#include <QByteArray>

#include "console/controls/Colors.h"

namespace ravelo {

class CDC;

class CZTLPng {
public:
    CZTLPng() = default;
    virtual ~CZTLPng() = default;

    // The PNG resource of the id; false (with "Unable to load resource.") when missing.
    bool LoadFromResource(unsigned id);
    // Decodes a whole PNG stream; replaces the picture; false when it is no readable PNG.
    bool ReadPng(const QByteArray& bytes);
    // From the current position of an open file, to its end.
    bool ReadPng(FILE* file);

    // cx or cy below 0: the picture's own size. False when nothing was drawn.
    bool Draw(CDC* dc, int x, int y, int cx = -1, int cy = -1);

    // Row y counted from the bottom, as stored; 0 outside the picture or without plane.
    unsigned char GetAlpha(int x, int y) const;
    void SetAlpha(int x, int y, unsigned char value);
    bool HasAlphaPlane() const { return !m_pAlphaPlane.empty(); }
    bool IsEmpty() const { return m_bits.empty(); }
    // The colour (blue, green, red as COLORREF order red-green-blue) of a stored pixel.
    COLORREF GetPixelColor(int x, int storedRow) const;

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBitsPerPixel = 0;
    int m_nColors = 0;
    int m_nTransparentIndex = -1;
    COLORREF m_crFileBackground = 0;
    unsigned char m_nOpacity = 255;
    bool m_bPaletteAlpha = false;
    bool m_bDrawable = true;

private:
    int RowSize() const { return (m_nWidth * m_nBitsPerPixel + 31) / 32 * 4; }
    int IndexAt(int x, int storedRow) const;
    void Clear();

    // Blue, green, red, alpha per entry.
    std::vector<uint8_t> m_palette;
    std::vector<uint8_t> m_bits;
    std::vector<uint8_t> m_pAlphaPlane;
};

}  // namespace ravelo
