#pragma once
// The "Style" tab of a colour control: its begin and end colours. The type list beside them is
// left as it is.
//
// Thread: the GUI thread.

#include "Libraries/ResultMonitor/BaseSettingsPage.h"

namespace ravelo {

class CResultColor;

class CColorStylePage : public CBaseSettingsPage {
public:
    static constexpr unsigned kTemplateId = 19527;
    static constexpr int kType = 19523;
    static constexpr int kBeginColor = 19574;
    static constexpr int kEndColor = 19575;

    explicit CColorStylePage(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void Apply() override;
    void SetControl(CResultControl* control) override;
    std::string GetCaption() override;

private:
    CResultColor* m_pColor = nullptr;
};

}  // namespace ravelo
