#include "console/controls/ZTLPng.h"

#include <cmath>
#include <csetjmp>
#include <cstring>

#include <png.h>

#include <QImage>

#include "console/controls/DC.h"
#include "console/resources/Resources.h"
#include "framework/kernel/DebugPrint.h"

namespace ravelo {

namespace {

struct SReader {
    const uint8_t* data;
    size_t size;
    size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto* reader = static_cast<SReader*>(png_get_io_ptr(png));
    if (reader->size - reader->at < count)
        png_error(png, "Error reading PNG file");
    std::memcpy(out, reader->data + reader->at, count);
    reader->at += count;
}

void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

// What the decoder hands back; kept outside the setjmp frame.
struct SDecoded {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int colors = 0;
    int transparentIndex = -1;
    bool paletteAlpha = false;
    COLORREF fileBackground = 0;
    std::vector<uint8_t> palette;
    std::vector<uint8_t> bits;
    std::vector<uint8_t> alpha;
};

bool Decode(const QByteArray& bytes, SDecoded& out)
{
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.constData()), 0, 8) != 0)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (png == nullptr)
        return false;  // "Failed to create PNG structure"
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;  // "Failed to initialize PNG info structure"
    }
    SReader reader{reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()), 0};
    std::vector<uint8_t> image;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        // "Error reading PNG file"
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    // Pictures beyond this would not fit a row size in an int.
    if (width == 0 || height == 0 || width > 16384 || height > 16384)
        png_error(png, "Error reading PNG file");
    const int pixelDepth = png_get_channels(png, info) * bitDepth;
    const bool palette = colorType == PNG_COLOR_TYPE_PALETTE;
    png_color_16p fileBackground = nullptr;
    const bool hasBackground = png_get_bKGD(png, info, &fileBackground) != 0;
    if (pixelDepth != 32 && !palette) {
        // Alpha of other depths is composited here; palette pictures keep their colour table and
        // its alpha, which the drawing blends.
        if (hasBackground) {
            png_set_background(png, fileBackground, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
        } else {
            const png_uint_16 grey = bitDepth == 16 ? 192 * 257 : 192;
            png_color_16 background{0, grey, grey, grey, grey};
            png_set_background(png, &background, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
        }
    }
    if (pixelDepth == 32 && hasBackground) {
        const int shift = bitDepth == 16 ? 8 : 0;
        out.fileBackground =
            RGB(fileBackground->red >> shift, fileBackground->green >> shift, fileBackground->blue >> shift);
    }
    png_set_strip_16(png);
    if (pixelDepth == 32 && (colorType & PNG_COLOR_MASK_ALPHA) && !(colorType & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const int channels = png_get_channels(png, info);
    const int depth = png_get_bit_depth(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    image.resize(rowBytes * height);
    rows.resize(height);
    for (png_uint_32 r = 0; r < height; ++r)
        rows[r] = image.data() + r * rowBytes;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);

    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    const bool withAlpha = channels == 4;
    if (channels >= 3)
        out.bitsPerPixel = 24;
    else if (channels == 2)
        out.bitsPerPixel = 8;
    else
        out.bitsPerPixel = depth == 2 ? 4 : depth;
    out.colors = out.bitsPerPixel == 24 ? 0 : 1 << out.bitsPerPixel;
    out.palette.assign(static_cast<size_t>(out.colors) * 4, 0);
    if (palette) {
        png_colorp entries = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &entries, &count);
        for (int i = 0; i < count && i < out.colors; ++i) {
            out.palette[i * 4 + 0] = entries[i].blue;
            out.palette[i * 4 + 1] = entries[i].green;
            out.palette[i * 4 + 2] = entries[i].red;
            out.palette[i * 4 + 3] = 255;
        }
        png_bytep trans = nullptr;
        int transCount = 0;
        if (png_get_tRNS(png, info, &trans, &transCount, nullptr) != 0 && transCount > 0) {
            if (transCount == 1 && trans[0] == 0) {
                out.transparentIndex = 0;
            } else {
                for (int i = 0; i < out.colors; ++i)
                    out.palette[i * 4 + 3] = i < transCount ? trans[i] : 255;
                out.paletteAlpha = true;
            }
        }
    } else if (out.colors > 0) {
        for (int i = 0; i < out.colors; ++i) {
            const int grey = depth == 2 ? (i < 4 ? i * 85 : 0) : i * (255 / (out.colors - 1));
            out.palette[i * 4 + 0] = out.palette[i * 4 + 1] = out.palette[i * 4 + 2] = static_cast<uint8_t>(grey);
            out.palette[i * 4 + 3] = 255;
        }
    }
    const int rowSize = (out.width * out.bitsPerPixel + 31) / 32 * 4;
    out.bits.assign(static_cast<size_t>(rowSize) * height, 0);
    if (withAlpha)
        out.alpha.assign(static_cast<size_t>(width) * height, 0);
    for (int r = 0; r < out.height; ++r) {
        const uint8_t* src = rows[out.height - 1 - r];
        uint8_t* dst = out.bits.data() + static_cast<size_t>(r) * rowSize;
        if (channels >= 3) {
            for (int x = 0; x < out.width; ++x) {
                const uint8_t* p = src + x * channels;
                dst[x * 3 + 0] = p[2];
                dst[x * 3 + 1] = p[1];
                dst[x * 3 + 2] = p[0];
                if (withAlpha)
                    out.alpha[static_cast<size_t>(r) * width + x] = p[3];
            }
        } else if (channels == 2) {
            for (int x = 0; x < out.width; ++x)
                dst[x] = src[x * 2];
        } else if (depth == 2) {
            for (int x = 0; x < out.width; ++x) {
                const int index = (src[x / 4] >> (6 - 2 * (x % 4))) & 3;
                dst[x / 2] |= static_cast<uint8_t>(index << (x % 2 == 0 ? 4 : 0));
            }
        } else {
            std::memcpy(dst, src, std::min(rowBytes, static_cast<size_t>(rowSize)));
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

void CZTLPng::Clear()
{
    m_bits.clear();
    m_palette.clear();
    m_pAlphaPlane.clear();
    m_nWidth = m_nHeight = m_nBitsPerPixel = m_nColors = 0;
    m_nTransparentIndex = -1;
    m_bPaletteAlpha = false;
    m_crFileBackground = 0;
}

bool CZTLPng::LoadFromResource(unsigned id)
{
    const QByteArray bytes = LoadResourceBytes(EResourceKind::kPng, id);
    if (bytes.isEmpty()) {
        DebugPrint("Unable to load resource.\r\n");
        return false;
    }
    return ReadPng(bytes);
}

bool CZTLPng::ReadPng(FILE* file)
{
    if (file == nullptr)
        return false;
    QByteArray bytes;
    char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.append(chunk, static_cast<qsizetype>(n));
    return ReadPng(bytes);
}

bool CZTLPng::ReadPng(const QByteArray& bytes)
{
    Clear();
    SDecoded decoded;
    if (!Decode(bytes, decoded))
        return false;
    m_nWidth = decoded.width;
    m_nHeight = decoded.height;
    m_nBitsPerPixel = decoded.bitsPerPixel;
    m_nColors = decoded.colors;
    m_nTransparentIndex = decoded.transparentIndex;
    m_bPaletteAlpha = decoded.paletteAlpha;
    m_crFileBackground = decoded.fileBackground;
    m_palette = std::move(decoded.palette);
    m_bits = std::move(decoded.bits);
    m_pAlphaPlane = std::move(decoded.alpha);
    return true;
}

int CZTLPng::IndexAt(int x, int storedRow) const
{
    const uint8_t* row = m_bits.data() + static_cast<size_t>(storedRow) * RowSize();
    switch (m_nBitsPerPixel) {
    case 1:
        return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4:
        return (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF;
    default:
        return row[x];
    }
}

COLORREF CZTLPng::GetPixelColor(int x, int storedRow) const
{
    if (m_nBitsPerPixel == 24) {
        const uint8_t* p = m_bits.data() + static_cast<size_t>(storedRow) * RowSize() + x * 3;
        return RGB(p[2], p[1], p[0]);
    }
    const uint8_t* entry = m_palette.data() + IndexAt(x, storedRow) * 4;
    return RGB(entry[2], entry[1], entry[0]);
}

unsigned char CZTLPng::GetAlpha(int x, int y) const
{
    if (m_pAlphaPlane.empty() || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return 0;
    return m_pAlphaPlane[static_cast<size_t>(y) * m_nWidth + x];
}

void CZTLPng::SetAlpha(int x, int y, unsigned char value)
{
    if (m_pAlphaPlane.empty() || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return;
    m_pAlphaPlane[static_cast<size_t>(y) * m_nWidth + x] = value;
}

bool CZTLPng::Draw(CDC* dc, int x, int y, int cx, int cy)
{
    if (m_bits.empty() || dc == nullptr || dc->GetPainter() == nullptr || cx == 0 || cy == 0 || !m_bDrawable)
        return false;
    if (cx < 0)
        cx = m_nWidth;
    if (cy < 0)
        cy = m_nHeight;
    QImage* target = dc->GetImage();
    QRect visible = QRect(x, y, cx, cy) & dc->GetClipBox();
    // Pixels written straight into the image are in device coordinates: a moved origin (a memory
    // DC's) shifts them.
    const QPoint origin = target != nullptr ? dc->GetPainter()->deviceTransform().map(QPoint(0, 0)) : QPoint(0, 0);
    if (target != nullptr)
        visible &= target->rect().translated(-origin);
    if (visible.isEmpty())
        return true;
    const bool ownSize = cx == m_nWidth && cy == m_nHeight;
    const bool blended = m_nTransparentIndex >= 0 || !m_pAlphaPlane.empty() || m_bPaletteAlpha;
    const COLORREF transparent = m_nTransparentIndex >= 0 && m_nBitsPerPixel <= 8
                                     ? RGB(m_palette[m_nTransparentIndex * 4 + 2],
                                           m_palette[m_nTransparentIndex * 4 + 1], m_palette[m_nTransparentIndex * 4])
                                     : m_crFileBackground;
    // The destination's pixels: those of the image drawn into, else a section of its own.
    QImage section;
    if (!blended || target == nullptr)
        section = QImage(visible.size(), blended ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int dy = visible.top(); dy <= visible.bottom(); ++dy) {
        const int row = dy - y;
        const int sourceTop =
            ownSize ? row
                    : std::min(m_nHeight - 1, static_cast<int>(std::floor(row * static_cast<float>(m_nHeight) / cy)));
        const int stored = m_nHeight - 1 - sourceTop;
        QRgb* out = target != nullptr && blended
                        ? reinterpret_cast<QRgb*>(target->scanLine(dy + origin.y())) + origin.x()
                        : reinterpret_cast<QRgb*>(section.scanLine(dy - visible.top())) - visible.left();
        for (int dx = visible.left(); dx <= visible.right(); ++dx) {
            const int column = dx - x;
            const int sx = ownSize ? column
                                   : std::min(m_nWidth - 1,
                                              static_cast<int>(std::floor(column * static_cast<float>(m_nWidth) / cx)));
            const COLORREF source = GetPixelColor(sx, stored);
            if (!blended) {
                out[dx] = qRgb(GetRValue(source), GetGValue(source), GetBValue(source));
                continue;
            }
            unsigned a = (m_pAlphaPlane.empty() ? 255u : m_pAlphaPlane[static_cast<size_t>(stored) * m_nWidth + sx]);
            a = a * m_nOpacity >> 8;
            if (m_bPaletteAlpha && m_nBitsPerPixel <= 8)
                a = a * m_palette[IndexAt(sx, stored) * 4 + 3] >> 8;
            const bool keep = m_nTransparentIndex >= 0 && source == transparent;
            if (target == nullptr) {
                // No pixels to read: the blend is left to the painter.
                out[dx] = keep ? qRgba(0, 0, 0, 0)
                               : qRgba(GetRValue(source), GetGValue(source), GetBValue(source), static_cast<int>(a));
                continue;
            }
            if (keep)
                continue;
            const QRgb d = out[dx];
            auto mix = [a](int s, int t) { return static_cast<int>((s * a + t * (255 - a)) >> 8); };
            out[dx] = qRgb(mix(GetRValue(source), qRed(d)), mix(GetGValue(source), qGreen(d)),
                           mix(GetBValue(source), qBlue(d)));
        }
    }
    if (!section.isNull())
        dc->GetPainter()->drawImage(visible.topLeft(), section);
    return true;
}

}  // namespace ravelo
