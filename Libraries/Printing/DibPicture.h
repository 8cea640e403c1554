#pragma once
// A Windows device-independent bitmap as a template's table keeps it: a bitmap file without its
// 14-byte file header (the 40-byte info header, the colour table, the pixels). The block is
// checked whole before it is kept: header size, bit count, compression, colour table and pixel
// bytes must fit, so that a hostile file cannot make the drawing read past it.
//
// Threads: any; an object is used by one thread at a time.

#include <cstdint>
#include <string>
#include <vector>

#include <QImage>

namespace ravelo {

class CDibPicture {
public:
    static constexpr uint32_t kInfoHeaderSize = 40;
    static constexpr uint32_t kFileHeaderSize = 14;

    // Keeps the block when it is a whole bitmap; false (nothing kept) otherwise.
    bool SetBits(std::vector<uint8_t> bits);
    // A bitmap file: "BM", the file header, then the block.
    bool SetFile(const std::vector<uint8_t>& file);
    void Clear();
    bool IsValid() const { return !m_image.isNull(); }
    const std::vector<uint8_t>& GetBits() const { return m_bits; }
    // The bitmap as an image, bottom-up rows turned the right way.
    const QImage& GetImage() const { return m_image; }
    // Entries of the colour table: biClrUsed, or 2 ^ biBitCount when that is 0 and the bitmap
    // has 8 bits or fewer; above 8 bits biClrUsed, plus 3 masks for bit fields.
    static uint32_t ColourTableEntries(uint32_t bitCount, uint32_t colourUsed, uint32_t compression);

private:
    std::vector<uint8_t> m_bits;
    QImage m_image;
};

}  // namespace ravelo
