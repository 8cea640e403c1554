/*
 * Breaks a text into CTLTextLine objects and draws them as glyph runs. Draw reuses the lines of
 * the last layout while kValid is set and the box size and scale still match; otherwise it calls
 * Layout, which picks the font, fetches its measurements and runs one of three line breakers.
 * Changing the text, font or flags drops the lines, whereas alignment is applied only when
 * LinePosition places them. The font records belong to a cache shared by the process, so m_info is
 * held for one layout only.
 */
#include "Libraries/Printing/TLTextLayout.h"

#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>

#include "Libraries/Printing/TLFontInfo.h"
#include "Libraries/Printing/TLStringParser.h"
#include "console/controls/DC.h"
#include "console/controls/FontConversion.h"
#include "framework/kernel/TextConversion.h"

namespace ravelo {

namespace {

int LogPixelsY(CDC* dc)
{
    // Without a painter or device, 96 dots per inch are assumed. The context itself must not be
    // null; Layout and Draw check that first.
    const QPaintDevice* device = dc->GetPainter() != nullptr ? dc->GetPainter()->device() : nullptr;
    return device != nullptr ? device->logicalDpiY() : 96;
}

bool IsTrailingBlank(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; }

}  // namespace

CTLTextLayout::CTLTextLayout()
{
    CTLStringParser::LineParser();
    CTLStringParser::WordParser();
}

CTLTextLayout::~CTLTextLayout() { ReleaseFonts(); }

void CTLTextLayout::SetLayoutFlags(uint8_t value)
{
    // The mask keeps the mode and kHeightFree, so a caller cannot set kValid and pass off old
    // lines as current.
    m_flags = value & 7;
    Invalidate();
}

bool CTLTextLayout::SetFont(const LOGFONTW& font, double nominalSize)
{
    m_font = LOGFONTW();
    // Cleared before the checks: after a refused font the size stays 0, which makes GetFont,
    // Layout and Draw return false.
    m_size = 0;
    Invalidate();
    const int32_t orientation = font.lfOrientation;
    if (font.lfFaceName.empty() || font.lfEscapement != orientation ||
        (orientation != 0 && orientation != 900 && orientation != 1800 && orientation != 2700) || !(nominalSize > 0))
        return false;
    m_font = font;
    // Clears bit 0 and sets bit 1: qualities 0, 1 and 3 become 2, and 5 becomes 6.
    m_font.lfQuality = static_cast<uint8_t>((font.lfQuality & 0xFE) | 2);
    m_size = nominalSize / 1.3;
    return true;
}

bool CTLTextLayout::GetFont(LOGFONTW& font, double& size) const
{
    if (m_size == 0)
        return false;
    font = m_font;
    size = m_size;
    return true;
}

bool CTLTextLayout::SetText(const char* text)
{
    m_text.clear();
    Invalidate();
    if (text == nullptr)
        return false;
    m_text = Utf8ToWide(text);
    return !m_text.empty();
}

bool CTLTextLayout::Invalidate()
{
    m_lines.clear();
    m_cachedBox = QRect();
    m_lineHeight = 0;
    m_cachedScale = 0;
    m_flags &= static_cast<uint8_t>(~kValid);
    return true;
}

void CTLTextLayout::ReleaseFonts()
{
    m_drawingRaw = QRawFont();
    m_hasDrawingFont = false;
    m_lines.clear();
    m_info = nullptr;
    CTLFontInfo::ReleaseAll();
}

LOGFONTW CTLTextLayout::DrawingFont(CDC* dc, double scale) const
{
    LOGFONTW font = m_font;
    // A negative lfHeight asks for the em height, not the cell height. At 96 dpi, size 10 and
    // scale 1 the value is 13.33 + 0.5, cut to 13, so -13.
    font.lfHeight = -static_cast<int32_t>(LogPixelsY(dc) * m_size * scale / 72 + 0.5);
    font.lfWidth = 0;
    return font;
}

void CTLTextLayout::SelectDrawingFont(CDC* dc, double scale)
{
    const LOGFONTW font = DrawingFont(dc, scale);
    const QFont qfont = FontFromLogFont(font);
    // The raw font is rebuilt only when the font changed, but the selection below happens each
    // time, since the context may be another one.
    if (!m_hasDrawingFont || !(font == m_drawingFont)) {
        m_drawingFont = font;
        m_drawingRaw = QRawFont::fromFont(qfont);
        m_hasDrawingFont = true;
    }
    dc->SelectFont(qfont);
}

bool CTLTextLayout::GetFontInfo(CDC* dc, double scale)
{
    m_info = CTLFontInfo::Get(m_font);
    if (m_info == nullptr)
        return false;
    // The stored height is in design units / 72. A cell of 2304 units is stored as 32; with an em
    // of 2048, 96 dpi, size 10 and scale 1 the line height is 96 * 32 * 10 / 2048 = 15 pixels.
    m_lineHeight = static_cast<int32_t>(
        LogPixelsY(dc) * m_info->GetHeightPerInch() * m_size * scale / m_info->GetEmSquare() + 0.5);
    return true;
}

void CTLTextLayout::Measure(SPiece& piece, double pixelsPerUnit)
{
    const std::u16string& text = piece.text;
    piece.advances.resize(text.size());
    piece.full = 0;
    const bool kerning = m_info->HasKerning();
    for (size_t i = 0; i < text.size(); ++i) {
        double width = m_info->GetCharWidth(text[i]);
        // The kerning of a pair goes into the advance of its first character. The last character
        // of a piece gets none, because the next piece is not known here.
        if (kerning && i + 1 < text.size())
            width += m_info->GetKerning(text[i], text[i + 1]);
        piece.advances[i] = pixelsPerUnit * width;
        piece.full += piece.advances[i];
    }
    double trailing = 0;
    for (size_t i = text.size(); i > 0 && IsTrailingBlank(text[i - 1]); --i)
        trailing += piece.advances[i - 1];
    // The trimmed width decides whether a piece fits, so blanks at its end may hang over the
    // line's edge; the full width is what it uses up.
    piece.trimmed = piece.full - trailing;
    // A piece of blanks alone would otherwise have no width and fit anywhere.
    if (piece.trimmed == 0)
        piece.trimmed = piece.full;
}

bool CTLTextLayout::AddLine(std::u16string& text, std::vector<double>& advances, int32_t& remaining)
{
    const bool heightFree = (m_flags & kHeightFree) != 0;
    // Room is tested before the line is added, so the last one may overhang. With an extent of 40
    // and lines of 15, remaining goes 40, 25, 10, -5: three lines are stored and the fourth is
    // refused.
    if (!heightFree && remaining <= 0)
        return false;
    m_lines.push_back(std::make_unique<CTLTextLine>(text, advances));
    text.clear();
    advances.clear();
    if (!heightFree)
        remaining -= m_lineHeight;
    return true;
}

bool CTLTextLayout::RunSingleLine(int32_t, int32_t extent, double pixelsPerUnit)
{
    CTLStringParser& parser = CTLStringParser::LineParser();
    if (!parser.SetString(&m_text))
        return false;
    std::u16string line;
    std::vector<double> advances;
    SPiece piece;
    while (parser.NextToken(piece.text) != 0) {
        // The blank takes the place of the line break: "a\nb" becomes "a b ", and the final blank
        // counts in the width.
        piece.text.push_back(u' ');
        Measure(piece, pixelsPerUnit);
        line += piece.text;
        advances.insert(advances.end(), piece.advances.begin(), piece.advances.end());
    }
    int32_t remaining = extent;
    (void)AddLine(line, advances, remaining);
    return true;
}

bool CTLTextLayout::RunLines(int32_t, int32_t extent, double pixelsPerUnit)
{
    CTLStringParser& parser = CTLStringParser::LineParser();
    if (!parser.SetString(&m_text))
        return false;
    int32_t remaining = extent;
    SPiece piece;
    while (parser.NextToken(piece.text) != 0) {
        Measure(piece, pixelsPerUnit);
        // AddLine empties the piece for the next round. A full box ends the loop but is still a
        // success: the lines stored so far are kept.
        if (!AddLine(piece.text, piece.advances, remaining))
            break;
    }
    return true;
}

bool CTLTextLayout::RunWrapped(int32_t length, int32_t extent, double pixelsPerUnit)
{
    CTLStringParser& parser = CTLStringParser::WordParser();
    if (!parser.SetString(&m_text))
        return false;
    const double L = length;
    int32_t remaining = extent;
    std::u16string line;
    std::vector<double> advances;
    // r is the room left on the current line, and r == L stands for a line not yet begun. With L =
    // 100, a piece of full width 60 leaves 40; a next piece of trimmed width 55 stores that line
    // and starts a new one, leaving 45 if it has no trailing blanks.
    double r = L;
    auto append = [&](const SPiece& p) {
        line += p.text;
        advances.insert(advances.end(), p.advances.begin(), p.advances.end());
    };
    SPiece piece;
    int kind = 0;
    while ((kind = parser.NextToken(piece.text)) != 0) {
        const bool forced = (kind & CTLStringParser::kForced) != 0;
        Measure(piece, pixelsPerUnit);
        for (;;) {
            bool split = false;
            if (r < piece.trimmed || forced) {
                if (r != L) {
                    // A piece ended by a line break that still fits joins the current line, which
                    // is then closed; otherwise the current line is stored first and the piece is
                    // tried on an empty one.
                    const bool placed = forced && r >= piece.trimmed;
                    if (placed)
                        append(piece);
                    if (!AddLine(line, advances, remaining))
                        return true;
                    r = L;
                    if (placed)
                        break;
                    split = piece.trimmed > L;
                } else {
                    split = r < piece.trimmed;
                }
            }
            if (!split) {
                append(piece);
                if (forced) {
                    if (!AddLine(line, advances, remaining))
                        return true;
                    r = L;
                } else {
                    r -= piece.full;
                }
                break;
            }
            // The longest prefix that fits the line, at least one character.
            size_t n = 0;
            double sum = 0;
            while (n < piece.text.size() && sum + piece.advances[n] <= L) {
                sum += piece.advances[n];
                ++n;
            }
            // One character is taken even when it is wider than the line; with none the loop would
            // never end.
            n = std::max<size_t>(n, 1);
            line.assign(piece.text, 0, n);
            advances.assign(piece.advances.begin(), piece.advances.begin() + static_cast<std::ptrdiff_t>(n));
            if (!AddLine(line, advances, remaining))
                return true;
            r = L;
            piece.text.erase(0, n);
            if (piece.text.empty())
                break;
            // The advances must match the shortened text before the rest is tried again. With L =
            // 100, 25 characters of 10 pixels give lines of 10 and 10, and the last 5 stay open
            // for the pieces that follow.
            Measure(piece, pixelsPerUnit);
        }
    }
    // Only forced breaks and overflow store a line inside the loop, so text after the last of them
    // is still pending here.
    if (!line.empty())
        (void)AddLine(line, advances, remaining);
    return true;
}

bool CTLTextLayout::Layout(CDC* dc, const QRect& box, double scale)
{
    Invalidate();
    if (!(scale > 0) || m_size == 0 || m_text.empty() || dc == nullptr)
        return false;
    ++m_layoutCount;
    SelectDrawingFont(dc, scale);
    bool done = false;
    // A positive extent also ensures that the first AddLine succeeds.
    if (box.width() > 0 && box.height() > 0 && GetFontInfo(dc, scale)) {
        const bool vertical = IsVertical();
        const int32_t length = vertical ? box.height() : box.width();
        const int32_t extent = vertical ? box.width() : box.height();
        // Converts design units / 72 to pixels. With an em of 2048, 96 dpi, size 10 and scale 1 it
        // is 0.46875; a character of 1024 units, stored as 14.22, becomes 6.67 pixels.
        const double pixelsPerUnit = LogPixelsY(dc) * (m_size / m_info->GetEmSquare()) * scale;
        switch (m_flags & 3) {
        case kWrapped:
            done = RunWrapped(length, extent, pixelsPerUnit);
            break;
        case kLines:
            done = RunLines(length, extent, pixelsPerUnit);
            break;
        default:
            done = RunSingleLine(length, extent, pixelsPerUnit);
            break;
        }
    }
    // The record is owned by the cache and deleted by ReleaseAll, so the pointer must not outlive
    // the layout.
    m_info = nullptr;
    if (!done) {
        Invalidate();
        return false;
    }
    m_cachedBox = box;
    m_cachedScale = scale;
    m_flags |= kValid;
    return true;
}

QPoint CTLTextLayout::LinePosition(size_t i, const QRect& box) const
{
    const int32_t n = static_cast<int32_t>(m_lines.size());
    const int32_t h = m_lineHeight;
    const int32_t w = i < m_lines.size() ? m_lines[i]->GetWidth() : 0;
    const int32_t index = static_cast<int32_t>(i);
    const int32_t left = box.x();
    const int32_t top = box.y();
    const int32_t right = left + box.width();
    const int32_t bottom = top + box.height();
    const uint8_t horizontal = GetHorzAlign();
    const uint8_t vertical = GetVertAlign();
    const int32_t orientation = m_font.lfOrientation;
    // Upright and upside-down text stacks its lines along the box height, so vertical alignment
    // moves the whole stack and horizontal alignment each line. For 900 and 2700 the roles are
    // swapped.
    if (orientation == 0 || orientation == 1800) {
        int32_t start = top;
        if (vertical == kVCentre)
            start = top + static_cast<int32_t>((box.height() - n * h) * 0.5 + 0.5);
        else if (vertical == kBottom)
            start = bottom - n * h;
        if (orientation == 0) {
            const int32_t x = horizontal == kCentre  ? left + ((right - w - left) >> 1)
                              : horizontal == kRight ? right - w
                                                     : left;
            return {x, start + index * h};
        }
        const int32_t x = horizontal == kCentre  ? right - ((right - w - left) >> 1)
                          : horizontal == kRight ? right
                                                 : left + w;
        return {x, start + (n - index) * h};
    }
    int32_t start = left;
    if (horizontal == kCentre)
        start = left + static_cast<int32_t>((box.width() - n * h) * 0.5 + 0.5);
    else if (horizontal == kRight)
        start = right - n * h;
    if (orientation == 900) {
        const int32_t y = vertical == kVCentre  ? bottom - ((bottom - w - top) >> 1)
                          : vertical == kBottom ? bottom
                                                : top + w;
        return {start + index * h, y};
    }
    const int32_t y = vertical == kVCentre ? top + ((bottom - w - top) >> 1) : vertical == kBottom ? bottom - w : top;
    return {start + (n - index) * h, y};
}

bool CTLTextLayout::Draw(CDC* dc, const QRect& box, double scale)
{
    if (!(scale > 0) || m_size == 0 || m_text.empty() || dc == nullptr)
        return false;
    const bool heightFree = (m_flags & kHeightFree) != 0;
    // The position of the box is not compared, because LinePosition works from the box passed in;
    // a moved box reuses its lines.
    if ((m_flags & kValid) == 0 || box.width() != m_cachedBox.width() ||
        (!heightFree && box.height() != m_cachedBox.height()) || scale != m_cachedScale) {
        if (!Layout(dc, box, scale))
            return false;
    }
    SelectDrawingFont(dc, scale);
    // Get would build a missing record, so the size is asked first: an empty cache means the
    // records were released after these lines were laid out.
    const CTLFontInfo* info = CTLFontInfo::CacheSize() == 0 ? nullptr : CTLFontInfo::Get(m_font);
    QPainter* painter = dc->GetPainter();
    if (info == nullptr || painter == nullptr || !m_drawingRaw.isValid()) {
        Invalidate();
        return false;
    }
    const double pixels = -m_drawingFont.lfHeight;
    // Glyph positions lie on the baseline, while the reference point is the top of the cell. An
    // ascent of 1536 units with an em of 2048 at 13 pixels moves the glyphs down by 9.75.
    const double ascent = info->GetAscentPerInch() * 72 * pixels / info->GetEmSquare();
    painter->save();
    painter->setClipRect(box, Qt::IntersectClip);
    painter->setPen(ToQColor(dc->GetTextColor()));
    QList<quint32> glyphs;
    QList<QPointF> positions;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const CTLTextLine& line = *m_lines[i];
        if (line.GetText().empty())
            continue;
        glyphs = m_drawingRaw.glyphIndexesForString(QString::fromStdU16String(line.GetText()));
        positions.resize(glyphs.size());
        double x = 0;
        for (qsizetype g = 0; g < glyphs.size(); ++g) {
            positions[g] = QPointF(x, ascent);
            if (static_cast<size_t>(g) < line.GetAdvances().size())
                x += line.GetAdvances()[g];
        }
        QGlyphRun run;
        run.setRawFont(m_drawingRaw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        painter->save();
        painter->translate(LinePosition(i, box));
        // The orientation counts tenths of a degree counterclockwise and QPainter turns clockwise,
        // hence the sign: 900 gives -90. Translating first makes the line turn about its reference
        // point.
        if (m_font.lfOrientation != 0)
            painter->rotate(-m_font.lfOrientation / 10.0);
        painter->drawGlyphRun(QPointF(0, 0), run);
        painter->restore();
    }
    painter->restore();
    return true;
}

}  // namespace ravelo
