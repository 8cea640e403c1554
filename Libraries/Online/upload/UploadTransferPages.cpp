/*
 * Carries the built package out of the wizard in one of two ways. Offline, CUploadSavePage wraps
 * the package text in an HTML form and writes it to two places; online, CUploadNowPage posts the
 * text and then asks for progress until the service accepts or refuses it or a transfer fails. Two
 * timers drive the online requests, and the replies of both connections end in OnDownloadComplete.
 * The pages hand their result on through the package, above all m_success and the error list, and
 * set m_bDone to let the wizard advance.
 */
#include "Libraries/Online/upload/UploadTransferPages.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include "Libraries/Online/OnlineLanguageTexts.h"
#include "Libraries/Online/QueltoConnection.h"
#include "Libraries/Online/UploadPackage.h"
#include "Libraries/Online/upload/UploadProtocol.h"
#include "console/controls/UTF8Controls.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/Utf.h"
#include "platform/OwnerOnlyFile.h"

namespace ravelo {

namespace {

constexpr const char* kFormName = "QueltoAutoUpload.html";

void BuildSavePage(CZTLDialog& d)
{
    auto* layout = new QVBoxLayout(&d);
    layout->addStretch(1);
    layout->addWidget(DialogControl<QLabel>(d, -1, "lgLabel_Preparing_Data"));
    layout->addStretch(1);
}

void BuildNowPage(CZTLDialog& d)
{
    auto* layout = new QVBoxLayout(&d);
    layout->addStretch(1);
    auto* text = DialogControl<QLabel>(d, CUploadNowPage::kText, "lgLabel_Uploading_Data_Special");
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* bar = DialogControl<QProgressBar>(d, CUploadNowPage::kProgress);
    bar->setTextVisible(false);
    layout->addWidget(bar);
    auto* status = DialogControl<QLabel>(d, CUploadNowPage::kStatus);
    status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(status);
    layout->addStretch(1);
}

// The folder and the file name with one separator between them.
std::string InFolder(const std::string& folder, const char* name)
{
    // A folder that ends in a slash yields a double one, which is reduced again: "/data/" gives
    // "/data//QueltoAutoUpload.html" and then "/data/QueltoAutoUpload.html".
    std::string path = folder + "/" + name;
    ReplaceAll(path, "//", "/");
    return path;
}

}  // namespace

// --- Save page -----------------------------------------------------------------------------

CUploadSavePage::CUploadSavePage(QWidget* parent) : CUploadPageBase(kTemplateId, parent)
{
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildSavePage);
        return true;
    }();
    (void)registered;
}

std::string CUploadSavePage::GetTitle() { return TranslateOnlineText("lgLabel_Saving_Data"); }
std::string CUploadSavePage::GetSubtitle() { return TranslateOnlineText("lgLabel_Saving_Data_Special"); }

void CUploadSavePage::Activate(bool active)
{
    if (!active || m_bDone)
        return;
    m_pPackage->m_offlineFilePath = InFolder(m_pPackage->GetWorkingFolder(), kFormName);
    // Must come before m_uploadLocation is changed below, because WriteOfflineForm still needs it
    // as the folder. For an online or already failed package the form is not written.
    if (!m_pPackage->m_online && m_pPackage->m_success && !WriteOfflineForm())
        m_pPackage->m_success = false;
    // The guard at the top relies on this; a second pass would append the file name to a location
    // that already ends in it.
    m_bDone = true;
    m_pPackage->m_uploadLocation = InFolder(m_pPackage->m_uploadLocation, kFormName);
}

bool CUploadSavePage::WriteOfflineForm()
{
    const Expected<std::string> id = MakeUploadId();
    if (!id) {
        m_pPackage->AddError(id.error().text, std::string());
        return false;
    }
    const std::string_view text = PackageText(*m_pPackage);
    m_writer.Reset();
    m_writer.AppendString(OfflineUploadForm(text, *id));
    const std::string_view form = m_writer.Written();
    for (const std::string& path : {m_pPackage->m_offlineFilePath, InFolder(m_pPackage->m_uploadLocation, kFormName)}) {
        if (const Expected<void> written = platform::WriteOwnerOnlyFile(path, form); !written) {
            m_pPackage->AddError(written.error().text, std::string());
            return false;
        }
    }
    return true;
}

// --- Upload page ---------------------------------------------------------------------------

CUploadNowPage::CUploadNowPage(QWidget* parent)
    : CUploadPageBase(kTemplateId, parent),
      m_upload(std::make_unique<CQueltoConnection>(this)),
      m_progress(std::make_unique<CQueltoConnection>(this))
{
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildNowPage);
        return true;
    }();
    (void)registered;
    const SUploadPaths paths = ReadUploadPaths();
    m_uploadPath = paths.m_upload;
    m_progressPath = paths.m_progress;
    m_postTimer = new QTimer(this);
    m_postTimer->setSingleShot(true);
    QObject::connect(m_postTimer, &QTimer::timeout, this, [this] { PostPackage(); });
    m_progressTimer = new QTimer(this);
    // Single shot: OnDownloadComplete schedules the next request anew, with the delay taken from
    // the reply.
    m_progressTimer->setSingleShot(true);
    QObject::connect(m_progressTimer, &QTimer::timeout, this, [this] { SendProgress(); });
}

CUploadNowPage::~CUploadNowPage() = default;

std::string CUploadNowPage::GetTitle() { return TranslateOnlineText("lgLabel_Uploading_Data"); }
std::string CUploadNowPage::GetSubtitle() { return TranslateOnlineText("lgLabel_Uploading_Data_Special"); }

bool CUploadNowPage::IsSkipped() { return !m_pPackage->m_online || !m_pPackage->m_success; }

bool CUploadNowPage::OnInitDialog()
{
    CZTLWizardPageCallback::OnInitDialog();
    GetDlgItem<QProgressBar>(kProgress)->setRange(0, 100);
    return true;
}

void CUploadNowPage::Activate(bool active)
{
    // A repeated call with the same state must not start the post timer again, which would send
    // the package twice.
    if (active == m_bActive)
        return;
    m_bActive = active;
    // A request already under way may still report; OnDownloadComplete ignores it once m_bActive
    // is false.
    if (!active) {
        m_postTimer->stop();
        m_progressTimer->stop();
        return;
    }
    std::string text = "Connecting to " + m_upload->GetServerName();
    CutUtf8(text, 127);
    GetDlgItem<QLabel>(kStatus)->setText(Utf8ToQString(text));
    m_bDone = false;
    m_postTimer->start(kFirstPollMs);
}

void CUploadNowPage::PostPackage()
{
    const Expected<std::string> id = MakeUploadId();
    if (!id) {
        m_pPackage->AddError(id.error().text, std::string());
        Finish(false);
        return;
    }
    const std::string_view text = PackageText(*m_pPackage);
    m_uploadForm.Clear();
    m_uploadForm.AddField("uploadData", std::string(text));
    std::string path = m_uploadPath + *id;
    CutUtf8(path, 511);
    // The progress address is tested here too, before the post, since an upload without a usable
    // one could not be followed.
    if (!m_upload->IsSecure(path) || !m_progress->IsSecure(m_progressPath)) {
        m_pPackage->AddError("The upload address is not https: the package with the account's login is not sent",
                             std::string());
        Finish(false);
        return;
    }
    m_upload->Send(path, &m_uploadForm, 1);
    // The same id as in the upload path ties the progress requests to this upload. The first one
    // goes out 500 ms later, without waiting for the post to end.
    m_progressForm.Clear();
    m_progressForm.AddField("UploadID", *id);
    m_progressTimer->start(kFirstPollMs);
}

void CUploadNowPage::SendProgress() { m_progress->Send(m_progressPath, &m_progressForm, 1); }

void CUploadNowPage::Finish(bool success)
{
    m_postTimer->stop();
    m_progressTimer->stop();
    if (!success)
        m_pPackage->m_success = false;
    m_bDone = true;
}

// Both connections report here and the argument does not tell which. Whichever one ended, the
// reply is read from m_progress; when the post ends first that reply is still empty, so progress
// is 0 and the timer starts again with 500 ms. A failed transfer on either one fails the upload.
void CUploadNowPage::OnDownloadComplete(int32_t success)
{
    if (m_bDone || !m_bActive)
        return;
    if (success == 0) {
        Finish(false);
        return;
    }
    const SProgressReply reply = ReadProgressReply(*m_progress);
    // The bar's range is 0 to 100, so a reported 130 shows as 100 and -5 as 0.
    GetDlgItem<QProgressBar>(kProgress)->setValue(std::clamp(reply.m_progress, 0, 100));
    // The upload request's own completion comes before any progress reply: keep what is shown.
    if (!reply.m_status.empty())
        GetDlgItem<QLabel>(kStatus)->setText(Utf8ToQString(reply.m_status));
    // Tested before IsComplete: a finished reply with status FAIL and an event address meets both
    // conditions, and the refusal must win. The errors come from the post's own reply, not from
    // the progress reply.
    if (reply.IsRefused()) {
        m_pPackage->SetErrors(ReadUploadErrors(*m_upload));
        Finish(false);
        return;
    }
    m_pPackage->m_eventUrl = reply.m_eventUrl;
    if (reply.IsComplete()) {
        m_pPackage->MarkRunsUploaded();
        Finish(true);
        return;
    }
    m_progressTimer->start(NextPollMs(reply));
}

}  // namespace ravelo
