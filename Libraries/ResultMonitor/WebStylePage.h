#pragma once
// The "View" tab of a web control: an address (completed with "http://" unless it is local or
// names a scheme) or a piece of page code, and which of the two it shows. Choosing between them
// applies at once.
//
// Thread: the GUI thread.

#include "Libraries/ResultMonitor/BaseSettingsPage.h"

namespace ravelo {

class CResultWebControl;

class CWebStylePage : public CBaseSettingsPage {
public:
    static constexpr unsigned kTemplateId = 19523;
    static constexpr int kUrl = 19562;
    static constexpr int kCode = 19563;
    static constexpr int kUseUrl = 19586;
    static constexpr int kUseCode = 19587;
    static constexpr int kLocalUrl = 19638;

    explicit CWebStylePage(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void Apply() override;
    void SetControl(CResultControl* control) override;
    std::string GetCaption() override;

private:
    void EnableControls();

    CResultWebControl* m_pWeb = nullptr;
};

}  // namespace ravelo
