/*
 * Supplies character widths, kerning and line heights of TrueType fonts for text layout, and keeps
 * one record per font. Get looks a font up by weight, italic flag and face, and on a miss has
 * Build read the font's tables and measure the common alphabets. GetCharWidth measures other
 * characters when they are first asked for. Measures are design units divided by 72, so one record
 * serves every size. The cache owns the records: a pointer from Get is valid until ReleaseAll.
 */
#include "Libraries/Printing/TLFontInfo.h"

#include <algorithm>
#include <tuple>

#include <QString>

#include "console/controls/FontConversion.h"

namespace ravelo {

namespace {

// Size is left out of the key, so requests for one face at 10 and at 20 units share a record.
struct SFontKey {
    int32_t weight;
    uint8_t italic;
    QString face;  // case-folded

    bool operator<(const SFontKey& other) const
    {
        return std::tie(weight, italic, face) < std::tie(other.weight, other.italic, other.face);
    }
};

std::map<SFontKey, std::unique_ptr<CTLFontInfo>>& Cache()
{
    static std::map<SFontKey, std::unique_ptr<CTLFontInfo>> cache;
    return cache;
}

uint32_t Big16(const QByteArray& table, size_t offset)
{
    // Reading past the end gives 0, so the parsers below can follow offsets from the font without
    // checking each one.
    if (offset + 2 > static_cast<size_t>(table.size()))
        return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(table.constData()) + offset;
    return (p[0] << 8) | p[1];
}

uint32_t Big32(const QByteArray& table, size_t offset)
{
    return (Big16(table, offset) << 16) | Big16(table, offset + 2);
}

// The lowest and highest BMP code of the font's Unicode character map (format 4), the way a
// font's first and last character are known; false without one.
bool CharacterRange(const QByteArray& cmap, uint32_t& first, uint32_t& last)
{
    const uint32_t count = Big16(cmap, 2);
    for (uint32_t i = 0; i < count; ++i) {
        // The table starts with a 4-byte header, followed by records of 8 bytes.
        const size_t record = 4 + 8 * static_cast<size_t>(i);
        const uint32_t platform = Big16(cmap, record);
        const uint32_t offset = Big32(cmap, record + 4);
        // Only Unicode (0) and Windows (3) records that lead to a format 4 subtable are
        // considered.
        if ((platform != 0 && platform != 3) || Big16(cmap, offset) != 4)
            continue;
        // The table stores twice the segment count.
        const uint32_t segments = Big16(cmap, offset + 6) / 2;
        const size_t ends = offset + 14;
        // The start codes follow the end codes and 2 bytes of padding: with 3 segments, ends lie
        // at offset + 14 and starts at offset + 22.
        const size_t starts = ends + 2 * static_cast<size_t>(segments) + 2;
        if (segments == 0 || starts + 2 * static_cast<size_t>(segments) > static_cast<size_t>(cmap.size()))
            continue;
        // Begins as an inverted range, so a map without usable segments fails the final test.
        first = 0xFFFF;
        last = 0;
        for (uint32_t s = 0; s < segments; ++s) {
            const uint32_t start = Big16(cmap, starts + 2 * s);
            const uint32_t end = Big16(cmap, ends + 2 * s);
            // The segment starting at 0xFFFF is the format's end marker, not a character.
            if (start == 0xFFFF)
                continue;
            first = std::min(first, start);
            last = std::max(last, std::min<uint32_t>(end, 0xFFFE));
        }
        return first <= last;
    }
    return false;
}

// The pairs of the 'kern' table's horizontal format-0 subtables, by glyph pair.
std::map<uint32_t, int16_t> KerningByGlyphs(const QByteArray& kern)
{
    std::map<uint32_t, int16_t> pairs;
    if (Big16(kern, 0) != 0)
        return pairs;
    size_t offset = 4;
    for (uint32_t table = 0, tables = Big16(kern, 2); table < tables; ++table) {
        const uint32_t length = Big16(kern, offset + 2);
        const uint32_t coverage = Big16(kern, offset + 4);
        // The high byte is the subtable format; bit 0 marks horizontal kerning, and bit 2 marks
        // cross-stream values, which are passed over.
        if ((coverage >> 8) == 0 && (coverage & 0x1) != 0 && (coverage & 0x4) == 0) {
            const uint32_t n = Big16(kern, offset + 6);
            for (uint32_t i = 0; i < n; ++i) {
                // Pairs start after 14 bytes of headers and take 6 bytes each: left glyph, right
                // glyph and a signed amount.
                const size_t pair = offset + 14 + 6 * static_cast<size_t>(i);
                if (pair + 6 > static_cast<size_t>(kern.size()))
                    break;
                pairs.emplace(Big32(kern, pair), static_cast<int16_t>(Big16(kern, pair + 4)));
            }
        }
        // A zero length would read the same subtable again on each pass.
        if (length == 0)
            break;
        offset += length;
    }
    return pairs;
}

}  // namespace

CTLFontInfo* CTLFontInfo::Get(const LOGFONTW& font)
{
    const SFontKey key{font.lfWeight, font.lfItalic, QString::fromStdU16String(font.lfFaceName).toCaseFolded()};
    auto& cache = Cache();
    const auto found = cache.find(key);
    if (found != cache.end())
        return found->second.get();
    std::unique_ptr<CTLFontInfo> record(new CTLFontInfo());
    // A failure is not cached, so the next request for this font tries again.
    if (!record->Build(font))
        return nullptr;
    return cache.emplace(key, std::move(record)).first->second.get();
}

void CTLFontInfo::ReleaseAll() { Cache().clear(); }

size_t CTLFontInfo::CacheSize() { return Cache().size(); }

bool CTLFontInfo::Build(const LOGFONTW& font)
{
    if (font.lfFaceName.empty())
        return false;
    QFont face = FontFromLogFont(font);
    m_emFont = QRawFont::fromFont(face);
    // Fonts without TrueType outlines are refused here.
    if (!m_emFont.isValid() || m_emFont.fontTable("glyf").isEmpty())
        return false;
    if (!CharacterRange(m_emFont.fontTable("cmap"), m_firstChar, m_lastChar))
        return false;
    m_emSquare = static_cast<int32_t>(m_emFont.unitsPerEm());
    if (m_emSquare <= 0)
        return false;
    // At this pixel size one pixel equals one design unit, so advances come out in design units.
    // With 2048 units to the em, an advance of 1024 is stored as 1024 / 72, about 14.2.
    m_emFont.setPixelSize(m_emSquare);
    // The cell height that Windows gives a TrueType font: the OS/2 table's Windows ascent and descent.
    const QByteArray os2 = m_emFont.fontTable("OS/2");
    double ascent = m_emFont.ascent();
    double descent = m_emFont.descent();
    // The two fields lie at bytes 74 and 76, so shorter tables keep the ascent and descent that Qt
    // reports.
    if (os2.size() >= 78) {
        ascent = Big16(os2, 74);
        descent = Big16(os2, 76);
    }
    m_heightPerInch = (ascent + descent) / 72.0;
    m_ascentPerInch = ascent / 72.0;
    m_emPerInch = m_emSquare / 72.0;
    // One entry for each 16-bit code; 0 stands for "not measured yet".
    m_widths.assign(0x10000, 0.0);
    for (auto [first, last] :
         {std::pair<uint32_t, uint32_t>{m_firstChar, 0x24F}, {0x400, 0x52F}, {0x370, 0x3FF}, {0x1F00, 0x1FFF}}) {
        // All four ranges must succeed, so a font whose last character lies below 0x1FFF gets no
        // record.
        if (first > last || !MeasureRange(first, last))
            return false;
    }
    const std::map<uint32_t, int16_t> glyphPairs = KerningByGlyphs(m_emFont.fontTable("kern"));
    if (!glyphPairs.empty()) {
        // Pairs by character, as the layout looks them up: every BMP code's glyph once.
        std::vector<std::vector<char16_t>> charsOfGlyph;
        QString all;
        for (uint32_t c = m_firstChar; c <= m_lastChar; ++c)
            all.append(QChar(static_cast<char16_t>(c)));
        const QList<quint32> glyphs = m_emFont.glyphIndexesForString(all);
        for (int i = 0; i < glyphs.size(); ++i) {
            if (glyphs[i] == 0)
                continue;
            // The list grows to the highest glyph number seen. Several characters can share a
            // glyph, so each glyph keeps a list of them.
            if (glyphs[i] >= charsOfGlyph.size())
                charsOfGlyph.resize(glyphs[i] + 1);
            charsOfGlyph[glyphs[i]].push_back(static_cast<char16_t>(m_firstChar + i));
        }
        for (const auto& [pair, amount] : glyphPairs) {
            const uint32_t left = pair >> 16;
            const uint32_t right = pair & 0xFFFF;
            // Pairs with a glyph number beyond those any character uses can never be looked up.
            if (left >= charsOfGlyph.size() || right >= charsOfGlyph.size())
                continue;
            // Every combination of characters gets the amount of its glyph pair. The key holds the
            // first character in the high half: "AV" is 0x00410056.
            for (char16_t a : charsOfGlyph[left])
                for (char16_t b : charsOfGlyph[right])
                    m_kerning[(static_cast<uint32_t>(a) << 16) | b] = amount / 72.0;
        }
    }
    m_logFont = font;
    return true;
}

bool CTLFontInfo::MeasureRange(uint32_t first, uint32_t last)
{
    if (last > m_lastChar || first > last)
        return false;
    QString codes;
    codes.reserve(static_cast<int>(last - first + 1));
    for (uint32_t c = first; c <= last; ++c) {
        // Surrogate halves map to no glyph of their own.
        codes.append(QChar(c >= 0xD800 && c <= 0xDFFF ? u'\0' : static_cast<char16_t>(c)));
    }
    const QList<quint32> glyphs = m_emFont.glyphIndexesForString(codes);
    // Widths are assigned by index, so there must be exactly one glyph for each code.
    if (glyphs.size() != codes.size())
        return false;
    const QList<QPointF> advances = m_emFont.advancesForGlyphIndexes(
        glyphs, QRawFont::LayoutFlags(QRawFont::SeparateAdvances | QRawFont::UseDesignMetrics));
    if (advances.size() != glyphs.size())
        return false;
    // A code that the font does not map keeps 0: measured again at its first use.
    for (int i = 0; i < advances.size(); ++i)
        m_widths[first + i] = glyphs[i] != 0 ? advances[i].x() / 72.0 : 0.0;
    return true;
}

double CTLFontInfo::GetCharWidth(char16_t c)
{
    if (m_widths[c] != 0)
        return m_widths[c];
    // Measures 127 codes on either side as well, so neighbouring text finds its widths ready:
    // 0x2022 covers 0x1FA3 to 0x20A1. The lower bound on c keeps the subtraction from wrapping; a
    // range that cannot be measured gives the fallback width 2.
    if (c < 127 || !MeasureRange(c - 127u, c + 127u))
        return 2;
    // Storing the fallback for an unmapped code saves measuring the range again at each use.
    if (m_widths[c] == 0)
        m_widths[c] = 2;
    return m_widths[c];
}

double CTLFontInfo::GetKerning(char16_t first, char16_t second) const
{
    const auto found = m_kerning.find((static_cast<uint32_t>(first) << 16) | second);
    // Pairs without an entry need no adjustment.
    return found == m_kerning.end() ? 0 : found->second;
}

}  // namespace ravelo
