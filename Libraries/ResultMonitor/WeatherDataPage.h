#pragma once
// The weather-data tab: the folder the readings are read from and the reload and switch rates
// of the graphs, in seconds from 1 to 3600.
//
// Thread: the GUI thread.

#include "Libraries/ResultMonitor/BaseSettingsPage.h"

namespace ravelo {

class CResultWeatherData;

class CWeatherDataPage : public CBaseSettingsPage {
public:
    static constexpr unsigned kTemplateId = 19611;
    static constexpr int kSource = 19531;
    static constexpr int kBrowse = 19532;
    static constexpr int kReloadRate = 19533;
    static constexpr int kSwitchRate = 19534;

    explicit CWeatherDataPage(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void Apply() override;
    void SetControl(CResultControl* control) override;
    std::string GetCaption() override;
    // The folder browser from the typed folder, else the control's, else the data folder.
    void OnBrowse();

private:
    CResultWeatherData* m_pWeather = nullptr;
};

}  // namespace ravelo
