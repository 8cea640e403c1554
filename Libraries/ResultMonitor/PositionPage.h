#pragma once
// The control's rectangle as four geometry expressions, stored as typed. A control that cannot
// be resized shows its width and height disabled and keeps them.
//
// Thread: the GUI thread.

#include "Libraries/ResultMonitor/BaseSettingsPage.h"

namespace ravelo {

class CPositionPage : public CBaseSettingsPage {
public:
    static constexpr unsigned kTemplateId = 19509;
    static constexpr int kX = 19506;
    static constexpr int kY = 19507;
    static constexpr int kWidth = 19508;
    static constexpr int kHeight = 19509;

    explicit CPositionPage(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void Apply() override;
    void SetControl(CResultControl* control) override { m_pControl = control; }
    std::string GetCaption() override;

private:
    CResultControl* m_pControl = nullptr;
};

}  // namespace ravelo
