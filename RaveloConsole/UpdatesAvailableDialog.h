#pragma once
// Offers the newer version a background version check found (template 274): Yes hands the
// download link to the browser and closes with OK, No closes with Cancel. The dialog owns the
// check it is given. GUI thread only.

#include <memory>

#include "Libraries/Online/VersionCheck.h"
#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CUpdatesAvailableDialog : public CZTLDialog {
public:
    static constexpr int kText = 277;

    CUpdatesAvailableDialog(QWidget* parent, std::unique_ptr<CVersionCheck> check);
    ~CUpdatesAvailableDialog() override;

    bool OnInitDialog() override;
    // Closes with OK only when the download started (the check was in state 3).
    void OnOK() override;
    CVersionCheck* GetCheck() const { return m_check.get(); }

private:
    std::unique_ptr<CVersionCheck> m_check;
};

}  // namespace ravelo
