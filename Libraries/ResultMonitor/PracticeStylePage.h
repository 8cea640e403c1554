#pragma once
// The "Style" tab of a practice control: the practice row it shows (shown counted from 1) and
// its row count, the border width (shown one higher than stored), the widths of the laps and
// lap-time columns, and the fonts and colours of its three columns.
//
// Thread: the GUI thread.

#include "Libraries/ResultMonitor/BaseSettingsPage.h"

namespace ravelo {

class CResultPractice;

class CPracticeStylePage : public CBaseSettingsPage {
public:
    static constexpr unsigned kTemplateId = 19577;
    static constexpr int kRowNumber = 19588;
    static constexpr int kRowCount = 19594;
    static constexpr int kBorderWidth = 19592;
    static constexpr int kLapsWidth = 19603;
    static constexpr int kLapTimeWidth = 19605;
    static constexpr int kNameFont = 19590;
    static constexpr int kTimeFont = 19591;
    static constexpr int kLapsFont = 19596;
    static constexpr int kNameFgColor = 19597;
    static constexpr int kNameBkColor = 19598;
    static constexpr int kLapsFgColor = 19599;
    static constexpr int kLapsBkColor = 19600;
    static constexpr int kLapTimeFgColor = 19601;
    static constexpr int kLapTimeBkColor = 19602;

    explicit CPracticeStylePage(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void Apply() override;
    void SetControl(CResultControl* control) override;
    std::string GetCaption() override;

private:
    CResultPractice* m_pPractice = nullptr;
};

}  // namespace ravelo
