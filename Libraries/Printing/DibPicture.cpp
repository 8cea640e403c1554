/*
 * Turns a bitmap block held in memory into a 32-bit image while keeping the raw bytes beside it.
 * SetFile strips the file header and passes the rest to SetBits, which reads the info header,
 * refuses what it can't draw, computes where the pixels start and converts them row by row. Bytes
 * and image are set together at the end, so a refused block leaves the object empty.
 */
#include "Libraries/Printing/DibPicture.h"

#include <cstring>

namespace ravelo {

namespace {

// The top byte is widened before its shift, since shifting a promoted int by 24 could reach the
// sign bit.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

constexpr uint32_t kRgb = 0;
constexpr uint32_t kBitFields = 3;
// Keeps a hostile size from making a huge image.
constexpr int64_t kMaxPixels = 64LL * 1024 * 1024;

// The colour of a pixel from masks: the top eight bits of each masked field.
uint8_t FromMask(uint32_t value, uint32_t mask)
{
    // A bit field mask comes from the block and may be zero; the search loop below would then find
    // no set bit to stop at.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    uint32_t field = (value & mask) >> shift;
    uint32_t top = mask >> shift;
    int bits = 0;
    while (top != 0) {
        ++bits;
        top >>= 1;
    }
    // Wide fields lose their low bits and narrow ones are shifted up. With mask 0x7C00 the shift
    // is 10 and the field has 5 bits, so a full field of 31 becomes 31 << 3 = 248, not 255.
    return static_cast<uint8_t>(bits >= 8 ? field >> (bits - 8) : field << (8 - bits));
}

}  // namespace

uint32_t CDibPicture::ColourTableEntries(uint32_t bitCount, uint32_t colourUsed, uint32_t compression)
{
    if (bitCount <= 8)
        return colourUsed != 0 ? colourUsed : 1u << bitCount;
    return colourUsed + (compression == kBitFields ? 3 : 0);
}

void CDibPicture::Clear()
{
    m_bits.clear();
    m_image = QImage();
}

bool CDibPicture::SetFile(const std::vector<uint8_t>& file)
{
    Clear();
    if (file.size() < kFileHeaderSize || file[0] != 'B' || file[1] != 'M')
        return false;
    return SetBits(std::vector<uint8_t>(file.begin() + kFileHeaderSize, file.end()));
}

bool CDibPicture::SetBits(std::vector<uint8_t> bits)
{
    Clear();
    if (bits.size() < kInfoHeaderSize)
        return false;
    const uint8_t* h = bits.data();
    const uint32_t headerSize = U32(h);
    const auto width = static_cast<int32_t>(U32(h + 4));
    const auto height = static_cast<int32_t>(U32(h + 8));
    const uint32_t bitCount = U16(h + 14);
    const uint32_t compression = U32(h + 16);
    const uint32_t colourUsed = U32(h + 32);
    // The pixels follow a 40-byte header: other header forms are refused.
    if (headerSize != kInfoHeaderSize || U16(h + 12) != 1 || width <= 0 || height == 0 || height == INT32_MIN)
        return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return false;
    if (compression != kRgb && !(compression == kBitFields && (bitCount == 16 || bitCount == 32)))
        return false;
    if (bitCount <= 8 && colourUsed > (1u << bitCount))
        return false;
    if (bitCount > 8 && colourUsed > 256)
        return false;
    // INT32_MIN was refused above, so the negation can't overflow.
    const uint32_t rows = static_cast<uint32_t>(height < 0 ? -height : height);
    if (static_cast<int64_t>(width) * rows > kMaxPixels)
        return false;
    const uint64_t tableBytes = 4ull * ColourTableEntries(bitCount, colourUsed, compression);
    // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
    // words, so 12 bytes.
    const uint64_t stride = ((static_cast<uint64_t>(width) * bitCount + 31) / 32) * 4;
    const uint64_t pixelStart = kInfoHeaderSize + tableBytes;
    // Surplus bytes after the pixels are accepted and kept; only a block that is too short fails.
    if (pixelStart + stride * rows > bits.size())
        return false;

    QImage image(width, static_cast<int>(rows), QImage::Format_RGB32);
    const uint8_t* table = h + kInfoHeaderSize;
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bitCount == 32)
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (compression == kBitFields)
        for (int i = 0; i < 3; ++i)
            masks[i] = U32(table + 4 * (colourUsed + i));
    const uint32_t entries = ColourTableEntries(bitCount, colourUsed, compression);
    for (uint32_t y = 0; y < rows; ++y) {
        // A positive height means the last row is stored first, a negative one that rows run top
        // down.
        const uint8_t* line = h + pixelStart + stride * (height > 0 ? rows - 1 - y : y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        for (int x = 0; x < width; ++x) {
            if (bitCount <= 8) {
                const uint32_t bitPos = static_cast<uint32_t>(x) * bitCount;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0.
                const uint32_t index = (line[bitPos / 8] >> (8 - bitCount - bitPos % 8)) & ((1u << bitCount) - 1);
                // A table may have fewer entries than the bit count can index. Such an index is
                // drawn black, and the pointer stays on entry 0 to remain inside the block.
                const uint8_t* c = table + 4 * (index < entries ? index : 0);
                out[x] = index < entries ? qRgb(c[2], c[1], c[0]) : qRgb(0, 0, 0);
            } else if (bitCount == 24) {
                const uint8_t* p = line + 3 * x;
                out[x] = qRgb(p[2], p[1], p[0]);
            } else {
                const uint32_t value = bitCount == 16 ? U16(line + 2 * x) : U32(line + 4 * x);
                out[x] = qRgb(FromMask(value, masks[0]), FromMask(value, masks[1]), FromMask(value, masks[2]));
            }
        }
    }
    m_bits = std::move(bits);
    m_image = std::move(image);
    return true;
}

}  // namespace ravelo
