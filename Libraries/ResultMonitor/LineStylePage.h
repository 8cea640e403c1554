#pragma once
// The "Style" tab of a result line: its colour and width, and whether it takes the colour or the
// picture of the current flag instead.
//
// Thread: the GUI thread.

#include "Libraries/ResultMonitor/BaseSettingsPage.h"

namespace ravelo {

class CResultLine;

class CLineStylePage : public CBaseSettingsPage {
public:
    static constexpr unsigned kTemplateId = 19514;
    static constexpr int kColor = 19544;
    static constexpr int kWidth = 19557;
    static constexpr int kWidthSpin = 19558;
    static constexpr int kUseFlagColor = 19573;
    static constexpr int kUseFlagImage = 19574;

    explicit CLineStylePage(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void Apply() override;
    void SetControl(CResultControl* control) override;
    std::string GetCaption() override;

private:
    CResultLine* m_pLine = nullptr;
};

}  // namespace ravelo
