#pragma once
// The hint shown when a table's columns open for editing; the user can switch it off, which the
// profile keeps ("Modules\PrintPrev\Dialog", "ShowInfoNextTime").
//
// Threads: the window thread only.

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CInfoDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 17687;
    static constexpr int kText = 17700;
    static constexpr int kShowAgain = 17717;

    explicit CInfoDialog(QWidget* parent = nullptr);

    int DoModal() override;
    bool OnInitDialog() override;
    void OnOK() override;
    int GetShowAgain() const { return m_showAgain; }

private:
    int m_showAgain;
};

}  // namespace ravelo
