// The text layout engine on Liberation Sans (Arial's metrics) and DejaVu Sans: parsers, the
// three modes, fitting and heights, orientations, reuse, and line widths against the font's own
// design advances.

#include <cmath>
#include <string>
#include <vector>

#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <gtest/gtest.h>

#include "Libraries/Printing/TLFontInfo.h"
#include "Libraries/Printing/TLStringParser.h"
#include "Libraries/Printing/TLTextLayout.h"
#include "console/controls/DC.h"
#include "tests/printing/PrintTestSupport.h"

namespace ravelo::test {
namespace {

// Puts a zero byte before each character, which gives big-endian UTF-16 for ASCII text only. No
// terminator is added, so the result can be searched for inside a longer string.
QByteArray Utf16Be(const char* text)
{
    QByteArray bytes;
    for (const char* c = text; *c != 0; ++c) {
        bytes.append('\0');
        bytes.append(*c);
    }
    return bytes;
}

std::string Utf8(const std::u16string& text) { return QString::fromStdU16String(text).toStdString(); }

// Escapement and orientation get the same value because the layout refuses a font where they
// differ. Both are in tenths of a degree, and the negative height asks for the character height
// rather than the cell height.
LOGFONTW Font(const std::u16string& face, int32_t orientation = 0)
{
    LOGFONTW font;
    font.lfFaceName = face;
    font.lfHeight = -13;
    font.lfWeight = FW_NORMAL;
    font.lfEscapement = orientation;
    font.lfOrientation = orientation;
    return font;
}

std::vector<std::string> Lines(const CTLTextLayout& layout)
{
    std::vector<std::string> lines;
    for (const auto& line : layout.GetLines())
        lines.push_back(Utf8(line->GetText()));
    return lines;
}

// The parser is handed the address of the text, which must stay alive until the loop ends. The end
// is told by NextToken's return value and not by an empty piece, since a leading line break yields
// an empty piece that counts.
std::vector<std::string> Pieces(CTLStringParser& parser, const std::u16string& text)
{
    std::vector<std::string> pieces;
    EXPECT_TRUE(parser.SetString(&text));
    std::u16string piece;
    while (parser.NextToken(piece) != 0)
        pieces.push_back(Utf8(piece));
    return pieces;
}

TEST(TextLayoutTest, TheParsersSplitAtTheirDelimiters)
{
    struct Case {
        std::u16string text;
        std::vector<std::string> pieces;
    };
    // A word piece ends after a space, hyphen or slash and before an opening bracket, but brackets
    // in a row stay together: "a ((b c" gives "a ", "((b " and "c". Line breaks are dropped, and
    // several in a row split only once.
    const Case words[] = {
        {u"word (bracket)", {"word ", "(bracket)"}},
        {u"sqrt(x)", {"sqrt", "(x)"}},
        {u"word, rest", {"word, ", "rest"}},
        {u"a ((b c", {"a ", "((b ", "c"}},
        {u"one-two/three", {"one-", "two/", "three"}},
        {u"end.", {"end."}},
        {u"x\r\n\r\ny", {"x", "y"}},
    };
    for (const Case& c : words)
        EXPECT_EQ(Pieces(CTLStringParser::WordParser(), c.text), c.pieces) << Utf8(c.text);
    // Only line breaks split here. Blank lines between two texts vanish, but a break at the very
    // start leaves an empty first piece.
    const Case lines[] = {
        {u"one\r\n\r\ntwo", {"one", "two"}},
        {u"\nfirst", {"", "first"}},
        {u"a (b)", {"a (b)"}},
    };
    for (const Case& c : lines)
        EXPECT_EQ(Pieces(CTLStringParser::LineParser(), c.text), c.pieces) << Utf8(c.text);
    // Every character is kept in a piece.
    std::u16string all;
    // The sample holds no line break, because breaks are the one thing the pieces leave out; with
    // one, the joined pieces would not equal the text.
    const std::u16string text = u"a (([b]) c, d!";
    CTLStringParser& parser = CTLStringParser::WordParser();
    for (const std::string& piece : Pieces(parser, text))
        all += QString::fromStdString(piece).toStdU16String();
    EXPECT_EQ(Utf8(all), Utf8(text));
}

// The parameter is a face name, and each TEST_P below runs once for every name in the
// instantiation further down.
class TextLayoutFaceTest : public testing::TestWithParam<std::u16string> {
protected:
    // Sets up everything a layout needs before Layout or Draw is called. Failures are reported
    // with EXPECT, so the calling test goes on and its own assertions still run.
    void Configure(CTLTextLayout& layout, uint8_t flags, const std::string& text,
                   uint8_t horizontal = CTLTextLayout::kLeft, int32_t orientation = 0)
    {
        layout.SetLayoutFlags(flags);
        layout.SetVertAlign(CTLTextLayout::kTop);
        layout.SetHorzAlign(horizontal);
        EXPECT_TRUE(layout.SetFont(Font(GetParam(), orientation), 13));
        EXPECT_TRUE(layout.SetText(text.c_str()));
    }
    // The width of text at the layout's size on the surface, as a one-line layout gives it.
    int WidthOf(Surface& s, const std::string& text)
    {
        CTLTextLayout layout;
        // kLines is used because kSingleLine would add a trailing space and make each measurement
        // too wide. The 5000 wide box leaves ample room for the short texts measured here.
        Configure(layout, CTLTextLayout::kLines | CTLTextLayout::kHeightFree, text);
        EXPECT_TRUE(layout.Layout(&s.dc, QRect(0, 0, 5000, 50), 1.0));
        return layout.GetLines().empty() ? 0 : layout.GetLines()[0]->GetWidth();
    }
};

// The lines follow the line parser's rule: the blank line in the middle is lost, while the one at
// the start is kept as an empty line.
TEST_P(TextLayoutFaceTest, LinesModeMakesALinePerTextLine)
{
    Surface s;
    CTLTextLayout layout;
    Configure(layout, CTLTextLayout::kLines, "first\r\n\r\nsecond");
    ASSERT_TRUE(layout.Layout(&s.dc, QRect(10, 10, 300, 200), 1.0));
    EXPECT_EQ(Lines(layout), (std::vector<std::string>{"first", "second"}));
    EXPECT_GT(layout.GetLineHeight(), 12);
    CTLTextLayout leading;
    Configure(leading, CTLTextLayout::kLines, "\r\nafter");
    ASSERT_TRUE(leading.Layout(&s.dc, QRect(10, 10, 300, 200), 1.0));
    EXPECT_EQ(Lines(leading), (std::vector<std::string>{"", "after"}));
}

// Every text line is followed by a space, the last one included, so "left" and "right" become
// "left right " with eleven characters.
TEST_P(TextLayoutFaceTest, SingleLineModeJoinsTheLinesWithATrailingSpace)
{
    Surface s;
    CTLTextLayout layout;
    Configure(layout, CTLTextLayout::kSingleLine | CTLTextLayout::kHeightFree, "left\r\nright", CTLTextLayout::kRight);
    const QRect box(20, 20, 400, 30);
    ASSERT_TRUE(layout.Layout(&s.dc, box, 1.0));
    ASSERT_EQ(Lines(layout), (std::vector<std::string>{"left right "}));
    // Right-aligned, the text ends a space's width before the edge.
    const int space = layout.GetLines()[0]->GetAdvances().back();
    EXPECT_GT(space, 0);
    // The right edge is 20 + 400 = 420. The line's full width, trailing space included, ends
    // there, which is why the visible text stops short of it.
    EXPECT_EQ(layout.LinePosition(0, box).x() + layout.GetLines()[0]->GetWidth(), box.x() + box.width());
    EXPECT_NEAR(layout.GetLines()[0]->GetWidth(), WidthOf(s, "left right "), 1)
        << "the trailing space is part of the line";
}

TEST_P(TextLayoutFaceTest, WrappingFitsWordsAndBreaksWhatIsWiderThanTheBox)
{
    Surface s;
    // Box widths are built from widths measured in the face under test, so the same cases hold for
    // each face.
    const int word = WidthOf(s, "wide");
    const int space = WidthOf(s, " ");
    struct Case {
        std::string text;
        int width;
        std::vector<std::string> lines;
    };
    // In the first case the box takes "wide " and has word - space / 2 left, too little for the
    // second "wide". In the second case the box is one pixel wider than the whole text, so it
    // stays on one line.
    const Case cases[] = {
        // Trailing spaces do not count when testing the fit, but use up the line.
        {"wide wide", 2 * word + space / 2, {"wide ", "wide"}},
        {"wide wide", 2 * word + space + 1, {"wide wide"}},
        // A word wider than the box breaks at the longest prefix that fits.
        {"widewidewide", 2 * word + 1, {"widewide", "wide"}},
        // A box narrower than one character still takes one character a line.
        {"wid", 2, {"w", "i", "d"}},
        // A forced break ends the line.
        {"wide\nwide", 10 * word, {"wide", "wide"}},
    };
    for (const Case& c : cases) {
        CTLTextLayout layout;
        Configure(layout, CTLTextLayout::kWrapped, c.text);
        ASSERT_TRUE(layout.Layout(&s.dc, QRect(0, 0, c.width, 300), 1.0)) << c.text;
        EXPECT_EQ(Lines(layout), c.lines) << c.text << " in " << c.width;
    }
}

TEST_P(TextLayoutFaceTest, HeightLimitsTheLinesUnlessHeightFree)
{
    Surface s;
    const std::string text = "one two three four five six";
    // Fits "three", the longest of the words, but no two words together, so the six words need six
    // lines when the height is free.
    const int narrow = WidthOf(s, "three") + 2;
    CTLTextLayout limited;
    Configure(limited, CTLTextLayout::kWrapped, text);
    // Lower than one line, but not empty: one line.
    ASSERT_TRUE(limited.Layout(&s.dc, QRect(0, 0, narrow, 3), 1.0));
    EXPECT_EQ(Lines(limited), (std::vector<std::string>{"one "}));
    CTLTextLayout free;
    Configure(free, CTLTextLayout::kWrapped | CTLTextLayout::kHeightFree, text);
    // The box is the same 3 pixels high as before; only the flag differs, and it lifts the limit
    // on the number of lines.
    ASSERT_TRUE(free.Layout(&s.dc, QRect(0, 0, narrow, 3), 1.0));
    EXPECT_EQ(free.GetLines().size(), 6u);
    // An empty box is refused.
    EXPECT_FALSE(limited.Layout(&s.dc, QRect(0, 0, narrow, 0), 1.0));
    // A refused layout also drops the lines of the earlier successful one, so stale lines cannot
    // be read after a failure.
    EXPECT_TRUE(limited.GetLines().empty());
}

// The advances must add up without drift: with 200 characters, a rounding error of half a pixel on
// each could reach 100 pixels, while the sum may be off by only 1.
TEST_P(TextLayoutFaceTest, ALineIsAsWideAsItsDesignAdvancesAtEveryScale)
{
    Surface s;
    // Digits and letters without kerning pairs between them.
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "0123456789lmnoiuaxz"[i % 19];
    QFont face(QString::fromStdU16String(GetParam()));
    QRawFont raw = QRawFont::fromFont(face);
    // With a pixel size equal to the units per em, one pixel is one design unit, so the advances
    // read below are in design units.
    raw.setPixelSize(raw.unitsPerEm());
    const QList<quint32> glyphs = raw.glyphIndexesForString(QString::fromStdString(text));
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
    double designUnits = 0;
    for (const QPointF& a : advances)
        designUnits += a.x();
    for (double scale : {0.37, 1.0, 2.5, 7.31, 12.0}) {
        CTLTextLayout layout;
        Configure(layout, CTLTextLayout::kSingleLine | CTLTextLayout::kHeightFree, text);
        ASSERT_TRUE(layout.Layout(&s.dc, QRect(0, 0, 100000, 100), scale));
        ASSERT_EQ(layout.GetLines().size(), 1u);
        // The size is 13 / 1.3 = 10 points at 96 dpi; the line adds its trailing space.
        const double pixelsPerUnit = 96 * 10.0 * scale / 72 / raw.unitsPerEm();
        const std::vector<int32_t>& a = layout.GetLines()[0]->GetAdvances();
        double sum = 0;
        // Stops one short of the end to leave out the trailing space, which the design widths do
        // not contain. Writing i + 1 on the left avoids wrapping below zero if the list were
        // empty.
        for (size_t i = 0; i + 1 < a.size(); ++i)
            sum += a[i];
        EXPECT_NEAR(sum, designUnits * pixelsPerUnit, 1.0) << scale;
    }
}

TEST_P(TextLayoutFaceTest, CharactersWithoutWidthTakeTwo)
{
    // No Surface is made in this test, so the application is started here, before Qt's fonts are
    // used.
    QtTestApp();
    CTLFontInfo* info = CTLFontInfo::Get(Font(GetParam()));
    ASSERT_NE(info, nullptr);
    // The two bounds make sure that U+0301 lies within the range the font information covers, so
    // its width of 2 does not come from being out of range.
    EXPECT_LE(info->GetFirstChar(), 0x24Fu);
    EXPECT_GE(info->GetLastChar(), 0x1FFFu);
    // A combining accent has no advance of its own; a control character below 127 is not in the font.
    EXPECT_EQ(info->GetCharWidth(u'\u0301'), 2);
    EXPECT_EQ(info->GetCharWidth(u'\a'), 2);
    EXPECT_GT(info->GetCharWidth(u'W'), info->GetCharWidth(u'i'));
}

// Kerning is looked up for neighbours within one word piece, so a pair split by a piece boundary
// keeps its plain advances.
TEST_P(TextLayoutFaceTest, KerningPairsOfTheFontTableNarrowAPieceButNeverCrossPieces)
{
    Surface s;
    CTLFontInfo* info = CTLFontInfo::Get(Font(GetParam()));
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(info->HasKerning());
    EXPECT_LT(info->GetKerning(u'A', u'V'), 0);
    // A pair that is not kerned gives 0, so the value can be added to an advance without a test.
    EXPECT_EQ(info->GetKerning(u'0', u'0'), 0);
    // Kerned inside a piece; the space ends the piece, so "A" and "V" of two words are not.
    EXPECT_LT(WidthOf(s, "AVAVAVAV"), 4 * (WidthOf(s, "A") + WidthOf(s, "V")) - 4);
    CTLTextLayout layout;
    // The pieces are "A " and "VA", so the advances belong to A, the space, V and A in that order.
    Configure(layout, CTLTextLayout::kWrapped, "A VA");
    ASSERT_TRUE(layout.Layout(&s.dc, QRect(0, 0, 1000, 100), 1.0));
    ASSERT_EQ(layout.GetLines().size(), 1u);
    const std::vector<int32_t>& advances = layout.GetLines()[0]->GetAdvances();
    // The space keeps its plain width because it ends its piece. The V after it is narrowed by the
    // A that follows, as the kerning goes into the advance of a pair's first character.
    EXPECT_NEAR(advances[1], WidthOf(s, " "), 1);
    EXPECT_LT(advances[2], WidthOf(s, "V"));
}

TEST_P(TextLayoutFaceTest, OrientationsOtherThanTheFourAreRefused)
{
    Surface s;
    CTLTextLayout layout;
    // 450 is 45 degrees; only the upright position and the quarter turns are accepted.
    EXPECT_FALSE(layout.SetFont(Font(GetParam(), 450), 13));
    // An orientation of 900 is allowed by itself, but not together with an escapement of 0, since
    // the two must agree.
    LOGFONTW skewed = Font(GetParam(), 900);
    skewed.lfEscapement = 0;
    EXPECT_FALSE(layout.SetFont(skewed, 13));
    EXPECT_FALSE(layout.SetFont(Font(GetParam()), 0));
    EXPECT_FALSE(layout.SetFont(Font(u""), 13));
    layout.SetText("text");
    // No font has been accepted so far, so drawing fails even though there is a text.
    EXPECT_FALSE(layout.Draw(&s.dc, QRect(0, 0, 100, 100), 1.0));
    // The earlier refusals do no lasting harm: the same layout object takes each valid orientation
    // afterwards.
    for (int32_t orientation : {0, 900, 1800, 2700})
        EXPECT_TRUE(layout.SetFont(Font(GetParam(), orientation), 13)) << orientation;
}

TEST_P(TextLayoutFaceTest, AMovedBoxReusesItsLinesAndAResizedOneLaysOutAgain)
{
    Surface s;
    CTLTextLayout layout;
    Configure(layout, CTLTextLayout::kWrapped, "one two three four");
    ASSERT_TRUE(layout.Draw(&s.dc, QRect(10, 10, 80, 100), 1.0));
    // The count goes up by one with each real layout, so an unchanged count after a Draw shows
    // that the lines were reused.
    const uint64_t first = layout.GetLayoutCount();
    const std::vector<std::string> lines = Lines(layout);
    // Only the position changes here; width, height and scale are as before.
    ASSERT_TRUE(layout.Draw(&s.dc, QRect(200, 150, 80, 100), 1.0));
    EXPECT_EQ(layout.GetLayoutCount(), first);
    EXPECT_EQ(Lines(layout), lines);
    ASSERT_TRUE(layout.Draw(&s.dc, QRect(200, 150, 300, 100), 1.0));
    EXPECT_EQ(layout.GetLayoutCount(), first + 1);
    EXPECT_LT(layout.GetLines().size(), lines.size());
    // The box is unchanged and only the scale differs, yet the text is laid out again. Scale
    // therefore counts for reuse as much as the size does.
    ASSERT_TRUE(layout.Draw(&s.dc, QRect(200, 150, 300, 100), 2.0));
    EXPECT_EQ(layout.GetLayoutCount(), first + 2);
}

// Expectations in the TEST_P bodies must hold for all three faces, so widths are measured or
// compared there rather than written down as pixel numbers.
INSTANTIATE_TEST_SUITE_P(Faces, TextLayoutFaceTest, testing::Values(u"Liberation Sans", u"DejaVu Sans", u"Arial"),
                         [](const auto& info) {
                             // GoogleTest does not accept spaces in the name of a parameter, so
                             // "Liberation Sans" becomes "LiberationSans". The names must also
                             // stay distinct from each other.
                             std::string name = Utf8(info.param);
                             std::erase(name, ' ');
                             return name;
                         });

// Damages a copy of an installed font in memory, once for the outlines and once for the character
// map, and expects no font information and no lines from it.
TEST(TextLayoutTest, AFaceWithoutOutlinesOrCharacterMapFailsTheLayout)
{
    QtTestApp();
    QFile file(QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"));
    if (!file.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no Liberation Sans";
    const QByteArray original = file.readAll();
    int checked = 0;
    for (const char* table : {"glyf", "cmap"}) {
        SCOPED_TRACE(table);
        // The same font with the table's tag renamed in the table directory, as its own family.
        QByteArray bytes = original;
        // The new name is as long as the old one, so the table offsets in the file stay right. It
        // is replaced in both encodings a font may hold, and keeps the installed, intact family
        // from being picked instead.
        bytes.replace(QByteArray("Liberation Sans"), QByteArray("Liberation Xans"));
        bytes.replace(Utf16Be("Liberation Sans"), Utf16Be("Liberation Xans"));
        // The count is a big-endian 16-bit number. The casts matter because a plain char may be
        // signed, and a byte above 127 would then spoil the result.
        const int numTables = (static_cast<uchar>(bytes[4]) << 8) | static_cast<uchar>(bytes[5]);
        // Table records are 16 bytes long and start at byte 12, each beginning with its tag. For i
        // = 2 the record starts at 44, and byte 47 turns "glyf" into "glyX" or "cmap" into "cmaX",
        // so a search by tag finds nothing.
        for (int i = 0; i < numTables; ++i)
            if (bytes.mid(12 + 16 * i, 4) == table)
                bytes[12 + 16 * i + 3] = 'X';
        QRawFont raw(bytes, 2048);
        CTLTextLayout layout;
        Surface s;
        const int id = QFontDatabase::addApplicationFontFromData(bytes);
        // If the font could not be registered the list is empty, which the test below treats as a
        // refusal.
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!raw.isValid() || families.isEmpty())
            continue;  // the font system refuses the face: nothing of it can be laid out
        // Counts the damaged faces that did load, so the test cannot pass with both of them
        // skipped.
        ++checked;
        ASSERT_EQ(families.front(), QStringLiteral("Liberation Xans"));
        LOGFONTW font = Font(families.front().toStdU16String());
        // SetFont accepts the face, since the missing table does not show at that point. The
        // failure comes out later, as a null from CTLFontInfo::Get and a false from Draw.
        ASSERT_TRUE(layout.SetFont(font, 13));
        layout.SetText("text");
        EXPECT_EQ(CTLFontInfo::Get(font), nullptr);
        EXPECT_FALSE(layout.Draw(&s.dc, QRect(0, 0, 100, 100), 1.0));
        EXPECT_TRUE(layout.GetLines().empty());
        // Both passes use the same family name, so the first font has to go before the second is
        // registered, or the name could lead to the wrong one.
        QFontDatabase::removeApplicationFont(id);
    }
    // The face without its character map loads, and is refused by the layout.
    EXPECT_GE(checked, 1);
}

}  // namespace
}  // namespace ravelo::test
