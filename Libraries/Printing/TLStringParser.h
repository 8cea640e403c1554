#pragma once
// Splits a text into pieces at delimiter characters: the line parser (line breaks) and the word
// parser (line breaks, spaces, brackets and punctuation) of the text layout.
//
// Threads: the window thread; a parser keeps its position between calls, so one layout runs
// to its end before another starts.

#include <map>
#include <string>
#include <vector>

namespace ravelo {

class CTLStringParser {
public:
    // Delimiter kinds; kForced added to a kind marks a forced break.
    static constexpr int kLineBreak = 1;
    static constexpr int kBreakBefore = 2;
    static constexpr int kBreakAfter = 4;
    static constexpr int kForced = 8;
    // NextToken's result for the last piece, which no delimiter ends.
    static constexpr int kLastPiece = 16;

    CTLStringParser() = default;
    virtual ~CTLStringParser() = default;
    CTLStringParser(const CTLStringParser&) = delete;
    CTLStringParser& operator=(const CTLStringParser&) = delete;

    // False when the character is a delimiter already.
    bool AddDelimiter(char16_t character, int kind);
    bool HasDelimiters() const { return !m_delimiters.empty(); }
    // Rewinds; false for a null or empty text, which keeps the previous one. The caller keeps
    // the text alive while it parses.
    bool SetString(const std::u16string* text);
    // The next piece into out and the kind of the delimiter that ended it (kLineBreak|kForced,
    // kBreakBefore, kBreakAfter), kLastPiece for the text's last piece, 0 when nothing is left.
    int NextToken(std::u16string& out);
    // Consecutive delimiters of kind from position, kForced ignored on both sides.
    int CountRun(size_t position, int kind) const;

    // The two parsers of the process, filled at their first use.
    static CTLStringParser& LineParser();
    static CTLStringParser& WordParser();

private:
    int KindOf(char16_t character) const;
    void SkipOpeningBrackets();

    std::vector<char16_t> m_delimiters;
    std::map<char16_t, int> m_kinds;
    const std::u16string* m_text = nullptr;
    size_t m_scan = 0;
    size_t m_start = 0;
};

}  // namespace ravelo
