#pragma once
// The "weatherdata" control: a picture area for weather information with its settings (reload
// and switch rates, source). Nothing loads a picture into it yet, so it shows its placeholder
// in design mode and nothing otherwise; the settings are kept and saved.
//
// Thread: the GUI thread.

#include <cstdint>
#include <map>
#include <string>

#include "Libraries/ResultMonitor/ResultControl.h"
#include "console/controls/ZTLImage.h"

namespace ravelo {

class CResultWeatherData : public CResultControl {
public:
    CResultWeatherData(CResultTheme* theme, QObject* window);

    // Missing rates read as 0.
    void Serialize(CXmlDocument& document, bool load) override;
    void AddPropertyPages(std::vector<EResultPage>& pages) override { pages.push_back(EResultPage::kWeatherData); }
    std::string GetElementName() const override { return "weatherdata"; }
    void Draw(CDC* dc, const QRect& rect) override;
    bool HasContent() const override { return m_bHasPicture != 0; }

    int32_t m_nReloadRate = 1;
    int32_t m_nSwitchRate = 5;
    std::string m_source;
    // The picture of each kind of reading.
    std::map<int, std::string> m_pictureNames;
    CZTLImage m_picture;
    int32_t m_bHasPicture = 0;
};

}  // namespace ravelo
