/*
 * Saves and restores the weather control's two rates and its source on top of the base control's
 * attributes, and paints either its picture or the base class's placeholder. One flag tells
 * Serialize the direction, and saving returns before the reading half.
 */
#include "Libraries/ResultMonitor/ResultWeatherData.h"

#include <cstdlib>

#include <QPainter>

#include "Libraries/ResultMonitor/ResultTheme.h"
#include "console/controls/DC.h"
#include "framework/kernel/XmlDocument.h"

namespace ravelo {

CResultWeatherData::CResultWeatherData(CResultTheme* theme, QObject* window)
    : CResultControl(window, theme, nullptr, kLineIcon),
      m_pictureNames{{0, "tracktemperature.jpg"}, {1, "airtemperature.jpg"}, {2, "rainrate.jpg"},
                     {3, "windspeed.jpg"},        {4, "humidity.jpg"},       {5, "pressure.jpg"},
                     {6, "tracktemperature.jpg"}},
      m_picture(CXIMAGE_FORMAT_JPG)
{
    m_bShowHandles = false;
}

void CResultWeatherData::Serialize(CXmlDocument& document, bool load)
{
    CResultControl::Serialize(document, load);
    if (!load) {
        document.SetAttributeInt("reloadrate", m_nReloadRate);
        document.SetAttributeInt("switchrate", m_nSwitchRate);
        document.SetAttributeText("source", m_source);
        return;
    }
    // atoi stops at the first character that is no digit: "12s" loads as 12, "fast" as 0. The
    // loaded value replaces the initial 1 or 5 in either case.
    m_nReloadRate = std::atoi(document.GetAttributeText("reloadrate").c_str());
    m_nSwitchRate = std::atoi(document.GetAttributeText("switchrate").c_str());
    m_source = document.GetAttributeText("source");
}

void CResultWeatherData::Draw(CDC* dc, const QRect& rect)
{
    if (m_bHasPicture == 0 || !m_picture.IsValid()) {
        DrawPlaceholder(rect, dc);
        return;
    }
    dc->GetPainter()->drawImage(rect.topLeft(), m_picture.GetImage());
}

}  // namespace ravelo
