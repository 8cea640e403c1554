// The JSON and XML texts of a view: the columns in order and the ordered rows
// (filtered rows left out, separator rows included), one cell per column, the
// texts exactly as the cells hold them.

#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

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

// A column key as an XML attribute name: a key that is one stays as it is; any other character
// becomes '_', a first character that may not start a name gets a '_' before it, and a name
// already taken in the element gets "_2", "_3"... after it.
std::vector<std::string> XmlNames(const std::vector<std::unique_ptr<CTTColumn>>& columns)
{
    const auto nameChar = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.';
    };
    std::vector<std::string> names;
    std::unordered_set<std::string> taken;
    for (const auto& column : columns) {
        std::string name;
        for (const char c : column->GetKey())
            name += nameChar(static_cast<unsigned char>(c)) ? c : '_';
        if (name.empty() || (name[0] >= '0' && name[0] <= '9') || name[0] == '-' || name[0] == '.')
            name.insert(name.begin(), '_');
        std::string unique = name;
        for (int n = 2; !taken.insert(unique).second; ++n)
            unique = name + "_" + std::to_string(n);
        names.push_back(std::move(unique));
    }
    return names;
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
    const std::vector<std::string> names = XmlNames(m_columns);
    std::string xml = "<table><columns ";
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const auto& column = m_columns[i];
        xml += names[i];
        xml += "=\"";
        xml += XmlValue(column->GetCaption());
        xml += "\" ";
    }
    xml += "/>";
    for (const CTTViewRow* row : m_ordered) {
        xml += "<row ";
        for (int i = 0; i < GetColumnCount(); ++i) {
            xml += names[static_cast<size_t>(i)];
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
