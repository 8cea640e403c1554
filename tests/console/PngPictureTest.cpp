/*
 * Checks the decoding, alpha handling and drawing of CZTLPng against values worked out in the
 * tests. The parameterised test has ImageMagick write a small PNG, reads the same bytes with Qt
 * and with CZTLPng, draws onto a CZTLBitmapDC and compares each pixel with integer blend
 * arithmetic. The edge tests build their pictures in memory and cover refused input, alpha access
 * outside the picture and stretching. The last test loads the page button faces from resources and
 * limits how bright they may be.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>

#include "console/controls/ZTLBitmapDC.h"
#include "console/controls/ZTLPng.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

// Three different channel values, so swapped channels show up as a mismatch. COLORREF keeps red in
// its low byte while QRgb keeps it in the third, so the frame check in the blend test writes this
// colour as 0x2878C8.
constexpr COLORREF kBackground = RGB(40, 120, 200);

// The chunks of a PNG file that decide how its palette is drawn.
struct SPaletteChunks {
    std::vector<QColor> palette;
    std::vector<int> alpha;  // tRNS entries
};

// Walks the chunks after the 8-byte PNG signature. Chunk lengths are taken as given, so the bytes
// must be a complete PNG; the blend test calls this only after Qt has decoded the same bytes.
SPaletteChunks ReadPaletteChunks(const QByteArray& png)
{
    SPaletteChunks chunks;
    for (int at = 8; at + 8 <= png.size();) {
        const auto* p = reinterpret_cast<const unsigned char*>(png.constData()) + at;
        // Chunk lengths are big-endian: the bytes 0, 0, 0, 9 give 9, which in a PLTE chunk is
        // three colours of three bytes.
        const int length = (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
        const std::string type(reinterpret_cast<const char*>(p + 4), 4);
        const unsigned char* data = p + 8;
        if (type == "PLTE")
            for (int i = 0; i + 2 < length; i += 3)
                chunks.palette.emplace_back(data[i], data[i + 1], data[i + 2]);
        if (type == "tRNS")
            for (int i = 0; i < length; ++i)
                chunks.alpha.push_back(data[i]);
        // Besides its data a chunk has 4 bytes each of length, type and CRC, so a 9-byte PLTE
        // moves on by 21.
        at += 12 + length;
    }
    return chunks;
}

// Selects the formula for the expected pixel; the first two mix with the background drawn on, the
// last one ignores it.
enum class EKind { kPaletteTransparency, kBlendedAlpha, kComposited };

struct SFixture {
    const char* name;
    // Becomes part of a snprintf format, so "%s" takes the output path and any other percent sign
    // would have to be doubled.
    const char* convertArguments;  // ImageMagick, writing "%s"
    EKind kind;
    bool alphaPlane;
};

class PngPictureTest : public ::testing::TestWithParam<SFixture> {
protected:
    void SetUp() override { QtTestApp(); }
    TempFolder m_folder{"png-test"};
};

// Each pixel of the picture drawn at its own size over the background, as the blend rule says.
TEST_P(PngPictureTest, DrawsOverTheBackgroundByTheBlendRule)
{
    const SFixture& f = GetParam();
    const std::string path = m_folder.Path() + "/" + f.name + ".png";
    char command[1024];
    // The shell's error output is dropped, so a missing convert program shows only as a non-zero
    // status, which fails the test with the command printed.
    std::snprintf(command, sizeof command, ("convert " + std::string(f.convertArguments) + " 2>/dev/null").c_str(),
                  path.c_str());
    ASSERT_EQ(std::system(command), 0) << command;
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Qt's own reader is the independent probe of the file's pixels.
    const QImage probe = QImage::fromData(bytes, "PNG");
    ASSERT_FALSE(probe.isNull());

    CZTLPng png;
    ASSERT_TRUE(png.ReadPng(bytes));
    EXPECT_EQ(png.m_nWidth, probe.width());
    EXPECT_EQ(png.m_nHeight, probe.height());
    EXPECT_EQ(png.HasAlphaPlane(), f.alphaPlane);
    // Four pixels larger each way and drawn at (2, 2), which leaves a two-pixel frame: a 6 x 3
    // picture gets a 10 x 7 surface.
    CZTLBitmapDC dc(probe.width() + 4, probe.height() + 4, nullptr, kBackground);
    ASSERT_TRUE(png.Draw(&dc, 2, 2));
    const QImage drawn = dc.RestoreBitmap();

    const SPaletteChunks chunks = ReadPaletteChunks(bytes);
    // Entry i of tRNS is the alpha of palette index i, and indexes past its end are opaque. A
    // single 0 therefore means index 0 is fully transparent and the others are solid.
    const bool transparentIndex = chunks.alpha.size() == 1 && chunks.alpha[0] == 0;
    const int d[3] = {GetRValue(kBackground), GetGValue(kBackground), GetBValue(kBackground)};
    for (int y = 0; y < probe.height(); ++y) {
        for (int x = 0; x < probe.width(); ++x) {
            // 16-bit channels are cut to their high byte.
            const QRgba64 source = probe.pixelColor(x, y).rgba64();
            const int s[3] = {source.red() >> 8, source.green() >> 8, source.blue() >> 8};
            const int alpha = source.alpha() >> 8;
            int expected[3];
            for (int c = 0; c < 3; ++c) {
                switch (f.kind) {
                case EKind::kPaletteTransparency: {
                    if (transparentIndex) {
                        const bool isTransparent = !chunks.palette.empty() &&
                                                   QColor(s[0], s[1], s[2]).rgb() == chunks.palette[0].rgb() &&
                                                   alpha == 0;
                        // The weights add up to 255 but the shift divides by 256, so solid colours
                        // darken slightly: red 255 over 40 gives (64770 + 40) >> 8 = 253.
                        expected[c] = isTransparent ? d[c] : (s[c] * 254 + d[c] * 1) >> 8;
                    } else {
                        // Scaled by 254 here, not 255: alpha 255 gives 253 and 128 gives 127.
                        // Alpha 0 still changes the background, as 40 * 255 >> 8 is 39.
                        const int a = (254 * alpha) >> 8;
                        expected[c] = (s[c] * a + d[c] * (255 - a)) >> 8;
                    }
                    break;
                }
                case EKind::kBlendedAlpha: {
                    // Alpha 255 becomes 254, so one part of the background remains even under an
                    // opaque pixel.
                    const int a = (alpha * 255) >> 8;
                    expected[c] = (s[c] * a + d[c] * (255 - a)) >> 8;
                    break;
                }
                // Adding 127 rounds the division: white at alpha 51 gives (13005 + 39168 + 127) /
                // 255 = 205.
                case EKind::kComposited:
                    // Against the grey 192 of the decoder; drawn opaque.
                    expected[c] = (s[c] * alpha + 192 * (255 - alpha) + 127) / 255;
                    break;
                }
            }
            const QRgb got = drawn.pixel(x + 2, y + 2);
            // The truncating formulas must match exactly. The composited kinds get two levels of
            // slack because the source channels were already cut to 8 bits before this sum.
            const int tolerance = f.kind == EKind::kComposited ? 2 : 0;
            EXPECT_NEAR(qRed(got), expected[0], tolerance) << f.name << " at " << x << "," << y;
            EXPECT_NEAR(qGreen(got), expected[1], tolerance) << f.name << " at " << x << "," << y;
            EXPECT_NEAR(qBlue(got), expected[2], tolerance) << f.name << " at " << x << "," << y;
        }
    }
    // The frame around the picture is untouched.
    EXPECT_EQ(drawn.pixel(0, 0) & 0xFFFFFF, 0x2878C8u);
    QImage scaled = drawn.scaled(drawn.width() * 16, drawn.height() * 16);
    scaled.save(QString::fromStdString(ScreenshotFolder() + "/png-" + f.name + ".png"));
}

// Pixels with several alpha levels over a 6 x 3 picture.
#define PIXELS                                                                                             \
    " -size 6x3 xc:'rgba(255,0,0,1)' -fill 'rgba(0,0,255,0.5)' -draw 'point 1,0' -fill 'rgba(0,255,0,0)' " \
    "-draw 'point 2,0' -fill 'rgba(255,255,255,0.2)' -draw 'point 3,1' -fill 'rgba(10,20,30,0.8)' "        \
    "-draw 'point 4,2' -fill 'rgba(200,100,50,1)' -draw 'point 5,1' "

// The name becomes both the test's name, where gtest accepts only letters, digits and underscores,
// and the file name of the picture and its screenshot.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, PngPictureTest,
    ::testing::Values(
        SFixture{"PaletteWithTransparency",
                 " -size 6x3 xc:none -fill red -draw 'point 1,0' -fill '#00ff00' -draw 'point 2,1' -fill blue "
                 "-draw 'point 5,2' PNG8:%s",
                 EKind::kPaletteTransparency, false},
        SFixture{"Rgba", PIXELS " PNG32:%s", EKind::kBlendedAlpha, true},
        SFixture{"RgbaInterlaced", PIXELS " -interlace PNG PNG32:%s", EKind::kBlendedAlpha, true},
        SFixture{"GreyWithAlpha", PIXELS " -colorspace Gray -define png:color-type=4 -depth 8 %s", EKind::kComposited,
                 false},
        SFixture{"Rgba16Bit", PIXELS " -depth 16 PNG64:%s", EKind::kComposited, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PngPictureEdges, RefusesWhatItCannotDrawAndKeepsAlphaInside)
{
    QtTestApp();
    CZTLPng empty;
    CZTLBitmapDC dc(8, 8, nullptr, kBackground);
    EXPECT_FALSE(empty.Draw(&dc, 0, 0));
    EXPECT_FALSE(empty.ReadPng(QByteArray("not a picture")));
    QByteArray truncated;
    {
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(QColor(1, 2, 3, 128));
        QByteArray whole;
        QBuffer buffer(&whole);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        truncated = whole.left(whole.size() / 2);
        CZTLPng png;
        ASSERT_TRUE(png.ReadPng(whole));
        EXPECT_FALSE(png.Draw(&dc, 0, 0, 0, 4));
        EXPECT_FALSE(png.Draw(&dc, 0, 0, 4, 0));
        EXPECT_EQ(png.GetAlpha(1, 1), 128);
        // One step past the right, left and bottom edges. With rows stored one after another, (4,
        // 0) would be the same place as (0, 1), so the loop below looks for a 7 anywhere inside.
        png.SetAlpha(4, 0, 7);
        png.SetAlpha(-1, 0, 7);
        png.SetAlpha(0, 4, 7);
        EXPECT_EQ(png.GetAlpha(4, 0), 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(png.GetAlpha(x, y), 128);
        // Comes after the loop, which needs 128 everywhere, and shows that a write inside the
        // picture does take effect.
        png.SetAlpha(0, 0, 9);
        EXPECT_EQ(png.GetAlpha(0, 0), 9);
    }
    CZTLPng broken;
    EXPECT_FALSE(broken.ReadPng(truncated));
    EXPECT_TRUE(broken.IsEmpty());
}

// Two source pixels over eight columns give four columns each, with no mixed colour at the border.
// The full 255 is expected, so an opaque picture must skip the blend that would make it 253.
TEST(PngPictureEdges, StretchesByNearestNeighbour)
{
    QtTestApp();
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 0, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    CZTLPng png;
    ASSERT_TRUE(png.ReadPng(bytes));
    CZTLBitmapDC dc(8, 2, nullptr, kBackground);
    ASSERT_TRUE(png.Draw(&dc, 0, 0, 8, 2));
    const QImage drawn = dc.RestoreBitmap();
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(drawn.pixel(x, 1) & 0xFFFFFF, x < 4 ? 0xFF0000u : 0x0000FFu) << x;
}

// The face of a page button while its page is current: the button's size, and dark where the
// frame writes the caption over it in white. A missing or light face hides the selected page's
// caption.
TEST(PageButtonFaces, EveryPageFaceCarriesAWhiteCaption)
{
    QtTestApp();
    const struct {
        const char* page;
        unsigned id;
    } faces[] = {{"setup", 13675},   {"registration", 10137},  {"timing", 14659},    {"distribution", 18528},
                 {"results", 10140}, {"championships", 10121}, {"monitor", 18125},   {"announcer", 11517},
                 {"replay", 12017},  {"diagnostics", 10553},   {"simulator", 15017}, {"not current", 17001}};
    for (const auto& face : faces) {
        SCOPED_TRACE(face.page);
        CZTLPng png;
        // ASSERT leaves the whole test, so faces after one that fails to load are not checked; the
        // EXPECT lines below let the loop go on.
        ASSERT_TRUE(png.LoadFromResource(face.id));
        EXPECT_EQ(png.m_nWidth, 153);
        EXPECT_EQ(png.m_nHeight, 21);
        // The caption's part: all but the emblem at the right end.
        int brightest = 0;
        for (int row = 0; row < png.m_nHeight; ++row)
            for (int x = 0; x < std::min(png.m_nWidth, 130); ++x) {
                const COLORREF c = png.GetPixelColor(x, row);
                // Integer luma with weights adding up to 1000, so white gives 255 and (60, 90,
                // 120) gives 84.
                brightest = std::max(brightest, (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000);
            }
        // At most 159, which keeps the face at least 96 levels below the white caption.
        EXPECT_LT(brightest, 160);
    }
}

}  // namespace
}  // namespace ravelo::test
