#pragma once
// The upload wizard's transfer pages: the offline upload form written into a folder the operator
// chose (when the account check did not succeed), and the online upload that posts the package
// and follows the service's processing until it reports the end. The upload protocol is in
// UploadProtocol.h; the automatic upload speaks it too.
//
// Threads: the window thread only.

#include <memory>
#include <string>

#include "Libraries/Online/HttpForm.h"
#include "Libraries/Online/PackageWriter.h"
#include "Libraries/Online/QueltoConnStatus.h"
#include "Libraries/Online/upload/UploadWizardPages.h"

class QTimer;

namespace ravelo {

class CQueltoConnection;

class CUploadSavePage : public CUploadPageBase {
public:
    static constexpr unsigned kTemplateId = 16131;

    explicit CUploadSavePage(QWidget* parent);

    void Activate(bool active) override;
    bool CanGoBack() override { return false; }
    bool CanGoNext() override { return m_bDone; }
    bool CanCancel() override { return true; }
    bool AutoAdvance() override { return m_bDone; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

private:
    // The form around the package text, written to the offline file (owner-only) and copied into
    // the upload location; false with the error on the package's list when either fails.
    bool WriteOfflineForm();

    CPackageWriter m_writer;
    bool m_bDone = false;
};

class CUploadNowPage : public CUploadPageBase, public CQueltoConnStatus {
public:
    static constexpr unsigned kTemplateId = 16127;
    static constexpr int kProgress = 16255;
    static constexpr int kText = 16249;
    static constexpr int kStatus = 16251;
    static constexpr int kFirstPollMs = 500;

    explicit CUploadNowPage(QWidget* parent);
    ~CUploadNowPage() override;

    bool OnInitDialog() override;
    bool IsSkipped() override;
    void Activate(bool active) override;
    bool CanGoBack() override { return false; }
    bool CanGoNext() override { return false; }
    bool CanCancel() override { return true; }
    bool AutoAdvance() override { return m_bDone; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

    void OnStatus(int32_t) override {}
    void OnProgress(uint32_t, uint32_t) override {}
    void OnDownloadComplete(int32_t success) override;
    void OnDownloadStarted() override {}

private:
    void PostPackage();
    void SendProgress();
    void Finish(bool success);

    std::unique_ptr<CQueltoConnection> m_upload;
    std::unique_ptr<CQueltoConnection> m_progress;
    CHttpForm m_uploadForm;
    CHttpForm m_progressForm;
    std::string m_progressPath;
    std::string m_uploadPath;
    QTimer* m_postTimer = nullptr;      // child
    QTimer* m_progressTimer = nullptr;  // child
    bool m_bActive = false;
    bool m_bDone = false;
};

}  // namespace ravelo
