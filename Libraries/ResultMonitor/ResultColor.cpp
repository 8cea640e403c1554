/*
 * Fills its rectangle with the begin colour through the theme, and loads and saves that colour
 * along with a type and an end colour.
 */
#include "Libraries/ResultMonitor/ResultColor.h"

#include <cstdlib>

#include "Libraries/ResultMonitor/ResultTheme.h"
#include "framework/kernel/XmlDocument.h"

namespace ravelo {

// The end colour is copied from m_beginColor, which works because the class declares m_beginColor
// first.
CResultColor::CResultColor(CResultTheme* theme, CRMComm* comm, QObject* window)
    : CResultControl(window, theme, comm, 0), m_beginColor(ThemeDefault(theme, "color")), m_endColor(m_beginColor)
{
}

void CResultColor::Serialize(CXmlDocument& document, bool load)
{
    CResultControl::Serialize(document, load);
    if (!load) {
        document.SetAttributeInt("type", m_nType);
        document.SetAttributeText("begin_color", m_beginColor);
        document.SetAttributeText("end_color", m_endColor);
        return;
    }
    // A text that does not start with a number gives type 0.
    m_nType = std::atoi(document.GetAttributeText("type").c_str());
    m_beginColor = document.GetAttributeText("begin_color");
    m_endColor = document.GetAttributeText("end_color");
}

void CResultColor::Draw(CDC* dc, const QRect& rect) { m_pTheme->FillBackground(dc, rect, m_beginColor); }

}  // namespace ravelo
