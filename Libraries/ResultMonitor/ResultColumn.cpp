/*
 * Copies one table column between its members and the attributes of an XML element. Loading reads
 * the element that is current, while saving adds a new one first. The id and the view column's
 * caption are not part of the saved data.
 */
#include "Libraries/ResultMonitor/ResultColumn.h"

#include <cstdlib>

#include "Libraries/ResultMonitor/ResultTexts.h"
#include "framework/kernel/XmlDocument.h"

namespace ravelo {

void CResultColumn::Serialize(CXmlDocument& document, bool load)
{
    if (load) {
        m_name = document.GetAttributeText("name");
        m_column = document.GetAttributeText("column");
        TextToAlignment(document.GetAttributeText("alignment"), m_nAlignment);
        // A text that does not start with a number gives width 0; the margin is read the same way.
        m_nWidth = std::atoi(document.GetAttributeText("width").c_str());
        m_font = document.GetAttributeText("font");
        m_headerFont = document.GetAttributeText("headerfont");
        m_color = document.GetAttributeText("color");
        m_bgColor = document.GetAttributeText("bg_color");
        m_evenBgColor = document.GetAttributeText("even_bg_color");
        m_oddBgColor = document.GetAttributeText("odd_bg_color");
        m_evenColor = document.GetAttributeText("even_color");
        m_oddColor = document.GetAttributeText("odd_color");
        m_headerBgColor = document.GetAttributeText("header_bg_color");
        m_headerColor = document.GetAttributeText("header_color");
        m_nMargin = std::atoi(document.GetAttributeText("margin").c_str());
        return;
    }
    // The element has to be added first, because it becomes the current one that the attribute
    // calls below write to.
    document.AddElementUtf8("column", "");
    document.SetAttributeText("name", m_name);
    document.SetAttributeText("column", m_column);
    document.SetAttributeText("alignment", AlignmentToText(m_nAlignment));
    document.SetAttributeInt("width", m_nWidth);
    // The table holds pointers to the members, so no text is copied. An empty text means that the
    // column overrides nothing, and its attribute is left out.
    const std::pair<const char*, const std::string*> optional[] = {
        {"font", &m_font},
        {"headerfont", &m_headerFont},
        {"bg_color", &m_bgColor},
        {"color", &m_color},
        {"even_bg_color", &m_evenBgColor},
        {"odd_bg_color", &m_oddBgColor},
        {"even_color", &m_evenColor},
        {"odd_color", &m_oddColor},
        {"header_bg_color", &m_headerBgColor},
        {"header_color", &m_headerColor},
    };
    for (const auto& [name, value] : optional)
        if (!value->empty())
            document.SetAttributeText(name, *value);
    document.SetAttributeInt("margin", m_nMargin);
}

}  // namespace ravelo
