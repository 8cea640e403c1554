#pragma once
// The operator's check for a newer version of the console (template 168): a version check runs
// while the dialog is open, its progress and outcome show in the status text, and the dialog
// offers the download when a newer version exists or another try when the check failed.
// GUI thread only.

#include <memory>

#include "Libraries/Online/VersionCheck.h"
#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CVersionCheckDialog : public CZTLDialog {
public:
    static constexpr int kDownloadButton = 271;
    static constexpr int kStatusText = 273;
    static constexpr int kTryAgainButton = 275;

    explicit CVersionCheckDialog(QWidget* parent);
    ~CVersionCheckDialog() override;

    bool OnInitDialog() override;
    CVersionCheck* GetCheck() const { return m_check.get(); }

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void StartCheck();
    void OnVersionCheckResult(int state);
    void OnDownload();
    void OnTryAgain();
    void SetStatus(const std::string& text);

    std::unique_ptr<CVersionCheck> m_check;
    int m_timerId = 0;
};

// The band of the online dialogs: title 241 (bold) and note 242 translated, picture 162.
void SetOnlineDialogHeader(CZTLDialog& dialog, const char* title, const char* note, unsigned picture);

// The product name and the package's version as "%u.%u.%u", as the version service is asked.
std::string CheckedProductName();
std::string CheckedVersion();

}  // namespace ravelo
