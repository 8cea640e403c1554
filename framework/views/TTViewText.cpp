// The JSON and XML texts of a view: the columns in order and the ordered rows
// (filtered rows left out, separator rows included), one cell per column, the
// texts exactly as the cells hold them.

#include <cstring>

#include "framework/kernel/TextConversion.h"
#include "framework/kernel/Utf.h"
#include "framework/views/TTView.h"

namespace ravelo {

namespace {

constexpr size_t kJsonReserve = 0x100000;

// Removed from the whole JSON fragment, in this order.
constexpr const char* kRemovedFromJson[] = {"lgHeader", "lgobsHeader", "lgLabel"};

const char* TextOf(const CTTViewRow& row, int index)
{
    const CTTViewCell* cell = row.GetCell(index);
    return cell != nullptr ? cell->GetText() : "";
}

// Appends the text as a JSON string without the removed words. Removing them
// text by text gives what removing them from the whole fragment gives: no word
// holds a quote, so no occurrence reaches across the quotes between two texts,
// and escaping adds only backslashes, quotes, 'u' and digits or upper-case hex
// letters, none of which a word holds.
void AppendJsonString(std::string& out, const char* text)
{
    out.push_back('"');
    // A text stored in an older code page is no JSON string as it stands.
    std::string repaired;
    if (!IsValidUtf8(text)) {
        repaired = text;
        RepairUtf8(repaired);
        text = repaired.c_str();
    }
    if (std::strstr(text, "lg") == nullptr) {
        AppendEscapedJson(out, text);
    } else {
        std::string kept = text;
        for (const char* word : kRemovedFromJson)
            ReplaceAll(kept, word, "");
        AppendEscapedJson(out, kept);
    }
    out.push_back('"');
}

}  // namespace

std::string CTTView::ToJson()
{
    if (m_json.empty())
        m_json.reserve(kJsonReserve);
    else
        m_json.clear();
    m_json += "\"columns\":[";
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (i > 0)
            m_json += ',';
        AppendJsonString(m_json, m_columns[i]->GetKey().c_str());
    }
    m_json += "],\"rows\":[";
    for (size_t r = 0; r < m_ordered.size(); ++r) {
        if (r > 0)
            m_json += ',';
        m_json += '[';
        for (int i = 0; i < GetColumnCount(); ++i) {
            if (i > 0)
                m_json += ',';
            AppendJsonString(m_json, TextOf(*m_ordered[r], i));
        }
        m_json += ']';
    }
    m_json += ']';
    return m_json;
}

std::string CTTView::ToXml() const
{
    std::string xml = "<table><columns ";
    for (const auto& column : m_columns) {
        xml += column->GetKey();
        xml += "=\"";
        xml += XmlValue(column->GetCaption());
        xml += "\" ";
    }
    xml += "/>";
    for (const CTTViewRow* row : m_ordered) {
        xml += "<row ";
        for (int i = 0; i < GetColumnCount(); ++i) {
            xml += m_columns[static_cast<size_t>(i)]->GetKey();
            xml += "=\"";
            xml += XmlValue(TextOf(*row, i));
            xml += "\" ";
        }
        xml += "/>";
    }
    xml += "</table>";
    return xml;
}

}  // namespace ravelo
