#pragma once
// The "Style" tab of a result label: its font, background and text colours, the border (width,
// colour, margin) and the horizontal and vertical alignment, kept as one integer of flags.
//
// Thread: the GUI thread.

#include "Libraries/ResultMonitor/BaseSettingsPage.h"

namespace ravelo {

class CResultLabel;

class CLabelStylePage : public CBaseSettingsPage {
public:
    static constexpr unsigned kTemplateId = 19512;
    static constexpr int kFont = 19513;
    static constexpr int kBgColor = 19514;
    static constexpr int kColor = 19515;
    static constexpr int kBorderColor = 19516;
    static constexpr int kBorderWidth = 19517;
    static constexpr int kBorderWidthSpin = 19518;
    static constexpr int kBorderMargin = 19519;
    static constexpr int kBorderMarginSpin = 19520;
    static constexpr int kHorizontal = 19545;
    static constexpr int kVertical = 19546;

    explicit CLabelStylePage(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void Apply() override;
    void SetControl(CResultControl* control) override;
    std::string GetCaption() override;

private:
    CResultLabel* m_pLabel = nullptr;
};

}  // namespace ravelo
