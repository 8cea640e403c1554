/*
 * Cuts a text into pieces at registered delimiter characters while tracking two positions:
 * m_start, where the next piece begins, and m_scan, where the search for its end begins. The two
 * differ after an opening bracket, which belongs to the coming piece and must not end it.
 * SetString rewinds both, then NextToken is called until it returns 0. Each shared parser holds a
 * single position, so setting another text midway abandons the first.
 */
#include "Libraries/Printing/TLStringParser.h"

#include <algorithm>

namespace ravelo {

bool CTLStringParser::AddDelimiter(char16_t character, int kind)
{
    if (m_kinds.count(character) != 0)
        return false;
    m_delimiters.push_back(character);
    m_kinds[character] = kind;
    return true;
}

bool CTLStringParser::SetString(const std::u16string* text)
{
    // Both positions go back even when the text is refused, so a caller that ignored the false
    // would parse the previous text again.
    m_scan = 0;
    m_start = 0;
    if (text == nullptr || text->empty())
        return false;
    m_text = text;
    return true;
}

int CTLStringParser::KindOf(char16_t character) const
{
    const auto found = m_kinds.find(character);
    return found == m_kinds.end() ? 0 : found->second;
}

int CTLStringParser::CountRun(size_t position, int kind) const
{
    int count = 0;
    const int wanted = kind & ~kForced;
    for (size_t i = position; m_text != nullptr && i < m_text->size(); ++i) {
        const int k = KindOf((*m_text)[i]);
        if (k == 0 || (k & ~kForced) != wanted)
            break;
        ++count;
    }
    return count;
}

// Moves m_scan but not m_start: in "a (b" the bracket stays in the next piece, "(b", instead of
// ending an empty one.
void CTLStringParser::SkipOpeningBrackets() { m_scan += CountRun(m_scan, kBreakBefore); }

int CTLStringParser::NextToken(std::u16string& out)
{
    out.clear();
    if (m_delimiters.empty() || m_text == nullptr || m_scan >= m_text->size())
        return 0;
    const std::u16string& text = *m_text;
    size_t p = m_scan;
    while (p < text.size() && KindOf(text[p]) == 0)
        ++p;
    if (p == text.size()) {
        if (m_start < text.size())
            out.assign(text, m_start, text.size() - m_start);
        m_scan = m_start = text.size();
        return kLastPiece;
    }
    const int kind = KindOf(text[p]);
    switch (kind & ~kForced) {
    case kLineBreak: {
        // A run of line breaks counts as one and is dropped: "a\r\n\r\nb" gives "a", then "b",
        // with no empty piece between.
        const size_t n = 1 + CountRun(p + 1, kind);
        out.assign(text, m_start, p - m_start);
        m_start = m_scan = p + n;
        SkipOpeningBrackets();
        return kind;
    }
    case kBreakAfter: {
        // The run stays at the end of the piece it closes: "a, b" gives "a, " and then "b".
        const size_t n = 1 + CountRun(p + 1, kind);
        out.assign(text, m_start, p + n - m_start);
        m_start = m_scan = p + n;
        SkipOpeningBrackets();
        return kind;
    }
    case kBreakBefore:
        out.assign(text, m_start, p - m_start);
        m_start = p;
        m_scan = p + 1 + CountRun(p + 1, kBreakBefore);
        return kind;
    default:
        return 0;
    }
}

CTLStringParser& CTLStringParser::LineParser()
{
    static CTLStringParser parser;
    if (!parser.HasDelimiters()) {
        parser.AddDelimiter(u'\n', kLineBreak | kForced);
        parser.AddDelimiter(u'\r', kLineBreak | kForced);
    }
    return parser;
}

CTLStringParser& CTLStringParser::WordParser()
{
    static CTLStringParser parser;
    if (!parser.HasDelimiters()) {
        parser.AddDelimiter(u'\n', kLineBreak | kForced);
        parser.AddDelimiter(u'\r', kLineBreak | kForced);
        parser.AddDelimiter(u' ', kBreakAfter);
        for (char16_t c : std::u16string(u"([{"))
            parser.AddDelimiter(c, kBreakBefore);
        for (char16_t c : std::u16string(u")]},.?!;:-+*/\\="))
            parser.AddDelimiter(c, kBreakAfter);
    }
    return parser;
}

}  // namespace ravelo
