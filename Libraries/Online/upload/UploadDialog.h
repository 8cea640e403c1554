#pragma once
// The upload wizard: the account check, the runs and merges of one event, the loading, then the
// online upload or the offline upload form, and the result. It owns the package the pages share.
// The result is the frame's own, or CUploadLoginPage::kSettingsResult when the operator asked for
// the account settings.
//
// Threads: the window thread only.

#include <cstdint>

#include "Libraries/Online/UploadPackage.h"
#include "console/controls/ZTLWizardDialog.h"

namespace ravelo {

class CBaseModule;
class CDMComm;
class CRMComm;

class CUploadDialog : public CZTLWizardDialog {
public:
    static constexpr unsigned kHeaderPicture = 16144;

    CUploadDialog(CBaseModule* module, CRMComm* comm, CDMComm* dm, QWidget* parent = nullptr);

    void SetEvent(uint32_t eventId);
    void SetPreselectedRun(uint32_t runId) { m_preselectedRun = runId; }
    // The tree's picture strip (the wizard's page parameter).
    void SetPageParam(unsigned bitmapId) { m_bitmapId = bitmapId; }
    CUploadPackage& GetPackage() { return m_package; }

protected:
    void CreatePages() override;

private:
    CRMComm* m_pComm;
    CUploadPackage m_package;
    uint32_t m_preselectedRun = 0;
    unsigned m_bitmapId = 0;
};

// Registers the upload wizard, the account settings and the automatic upload with the console's
// dialog library.
void RegisterUploadDialogs();

}  // namespace ravelo
