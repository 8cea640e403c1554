#pragma once
// One column of a result table: which view column its cells come from, its header text, width,
// alignment and the fonts and colours that override the table's. Element "column".
//
// Thread: the GUI thread.

#include <cstdint>
#include <string>

namespace ravelo {

class CXmlDocument;

// The fonts and colour texts that a table has and each of its columns may override (theme font
// names; colour texts or theme colour names).
struct SCellStyle {
    std::string m_font;
    std::string m_headerFont;
    std::string m_color;
    std::string m_bgColor;
    std::string m_evenBgColor;
    std::string m_oddBgColor;
    std::string m_evenColor;
    std::string m_oddColor;
    std::string m_headerBgColor;
    std::string m_headerColor;
};

class CResultColumn : public SCellStyle {
public:
    explicit CResultColumn(int32_t id = 0) : m_nId(id) {}

    // Save: a new element "column" (made current) with the attributes; optional texts only when
    // not empty.
    void Serialize(CXmlDocument& document, bool load);

    int32_t m_nId;
    std::string m_name;     // header text: a language key or plain text; empty: the caption
    std::string m_caption;  // the view column's caption
    int32_t m_nWidth = 0;
    int32_t m_nMargin = 0;
    uint32_t m_nAlignment = 0;
    std::string m_column;  // the view column's key
};

}  // namespace ravelo
