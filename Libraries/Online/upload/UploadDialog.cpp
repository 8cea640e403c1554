#include "Libraries/Online/upload/UploadDialog.h"

#include <QLabel>
#include <QPixmap>

#include "Libraries/Online/OnlineLanguageTexts.h"
#include "Libraries/Online/upload/AutoUpload.h"
#include "Libraries/Online/upload/UploadSettingsDialog.h"
#include "Libraries/Online/upload/UploadTransferPages.h"
#include "Libraries/Online/upload/UploadWizardPages.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"

namespace ravelo {

CUploadDialog::CUploadDialog(CBaseModule* module, CRMComm* comm, CDMComm* dm, QWidget* parent)
    : CZTLWizardDialog(parent), m_pComm(comm)
{
    m_package.Init(module, comm, dm);
}

void CUploadDialog::SetEvent(uint32_t eventId) { m_package.SelectEvent(eventId, true); }

void CUploadDialog::CreatePages()
{
    if (auto* picture = GetDlgItem<QLabel>(ID_PICTURE))
        picture->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, kHeaderPicture)));
    SetWindowTextUTF8(TranslateOnlineText("lgTitle_Upload_Wizard").c_str());
    const auto add = [this](CUploadPageBase* page) {
        page->Create();
        AddPage(page);
    };
    auto* login = new CUploadLoginPage(this);
    login->SetContext(m_pComm, &m_package);
    add(login);
    auto* runs = new CUploadRunPage(this);
    runs->SetContext(m_pComm, &m_package, m_preselectedRun);
    runs->SetPageParam(m_bitmapId);
    add(runs);
    for (CUploadPageBase* page : std::initializer_list<CUploadPageBase*>{
             new CUploadPreparePage(this), new CUploadOfflinePage(this), new CUploadSavePage(this),
             new CUploadNowPage(this), new CUploadFinishedPage(this)}) {
        page->SetContext(m_pComm, &m_package);
        add(page);
    }
}

void RegisterUploadDialogs()
{
    RegisterUploadSettingsDialog();
    // Factories registered before the console starts (a scripted console) stay.
    if (!HasDialogFactory(EDialogKind::kAutoUpload))
        RegisterDialogFactory(EDialogKind::kAutoUpload, [](CDialogLib& library, const SDialogRequest& request) {
            // The library keeps the console's one automatic upload for its life.
            auto* upload = dynamic_cast<AutoUpload*>(library.GetKeptDialog(EDialogKind::kAutoUpload));
            if (upload == nullptr)
                upload = static_cast<AutoUpload*>(library.KeepDialog(
                    EDialogKind::kAutoUpload,
                    std::make_unique<AutoUpload>(library.GetModule(), library.GetRMComm(), library.GetDMComm())));
            upload->Start(request.id2, request.id);
            SDialogResult result;
            result.shown = false;
            return result;
        });
    if (HasDialogFactory(EDialogKind::kUpload))
        return;
    RegisterDialogFactory(EDialogKind::kUpload, [](CDialogLib& library, const SDialogRequest& request) {
        CUploadDialog wizard(library.GetModule(), library.GetRMComm(), library.GetDMComm());
        wizard.SetPageParam(request.wizardPicture);
        wizard.SetEvent(request.id);
        wizard.SetPreselectedRun(request.value < 0 ? 0 : static_cast<uint32_t>(request.value));
        SDialogResult result;
        result.code = wizard.DoModal();
        return result;
    });
}

}  // namespace ravelo
