#include "Libraries/Online/upload/AutoUpload.h"

#include <algorithm>
#include <functional>

#include <QTimer>

#include "Libraries/Online/AccountPassword.h"
#include "Libraries/Online/OnlineLanguageTexts.h"
#include "Libraries/Online/QueltoConnection.h"
#include "Libraries/Online/UploadPackage.h"
#include "Libraries/Online/upload/UploadProtocol.h"
#include "framework/data/Data.h"
#include "framework/data/ModifyNotification.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/Utf.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"
#include "platform/SteadyClock.h"
#include "platform/SystemClock.h"

namespace ravelo {

namespace {

QTimer* OneShot(QObject* owner, std::function<void()> action)
{
    auto* timer = new QTimer(owner);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, owner, std::move(action));
    return timer;
}

}  // namespace

AutoUpload::AutoUpload(CBaseModule* module, CRMComm* comm, CDMComm* dm)
    : m_pModule(module),
      m_pComm(comm),
      m_pDM(dm),
      m_progressTimer(OneShot(this, [this] { SendProgress(); })),
      m_timeoutTimer(OneShot(this, [this] { Fail(); })),
      m_resetTimer(OneShot(this, [this] { Reset(); }))
{
    setObjectName(QStringLiteral("AutoUpload"));
    const SUploadPaths paths = ReadUploadPaths();
    m_uploadPath = paths.m_upload;
    m_progressPath = paths.m_progress;
}

AutoUpload::~AutoUpload() { Reset(); }

void AutoUpload::Log(uint8_t priority, const std::string& text)
{
    std::string line = text;
    CutUtf8(line, 511);
    if (m_pModule != nullptr)
        m_pModule->WriteLog(kLogCategory, line, priority, 0);
}

std::string AutoUpload::Ids(uint32_t eventId, uint32_t runId) const
{
    return "(EventID:" + std::to_string(eventId) + ", RunID:" + std::to_string(runId) + ")";
}

void AutoUpload::ArmTimeout()
{
    const int64_t left = kOverallMs - (platform::SteadyMicroseconds() / 1000 - m_startedMs);
    m_timeoutTimer->start(static_cast<int>(std::clamp<int64_t>(left, 0, kTimeoutMs)));
}

void AutoUpload::Start(uint32_t eventId, uint32_t runId)
{
    if (m_package != nullptr) {
        Log(100, "The upload " + Ids(m_eventId, m_runId) + " is already in progress. Not Starting this upload " +
                     Ids(eventId, runId));
        // The caller (the timing console's stop command) goes on at once; the box follows.
        if (!m_refusalShown) {
            m_refusalShown = true;
            QTimer::singleShot(0, this, [this] { ShowRefusal(); });
        }
        ArmTimeout();
        return;
    }
    m_eventId = eventId;
    m_runId = runId;
    Log(100, "Start auto upload " + Ids(eventId, runId));
    Reset();
    m_package = std::make_unique<CUploadPackage>();
    m_package->Init(m_pModule, m_pComm, m_pDM);
    m_package->SelectEvent(eventId, false);
    if (!m_package->SelectRun(runId, true)) {
        Log(100, "Cannot find run " + Ids(eventId, runId));
        m_package.reset();
        return;
    }
    m_login = std::make_unique<CQueltoConnection>(this);
    m_progress = std::make_unique<CQueltoConnection>(this);
    m_startedMs = platform::SteadyMicroseconds() / 1000;
    m_lastProgress = -1;
    m_lastStatus.clear();
    ArmTimeout();
    CheckUserNameAndPassword();
}

void AutoUpload::ShowRefusal()
{
    platform::ShowMessageBox(nullptr, TranslateOnlineText("lgobsLabel_AutoUploadInProgress"), std::string(), MB_OK);
    m_refusalShown = false;
}

void AutoUpload::CheckUserNameAndPassword()
{
    Log(100, "CheckUserNameAndPassword");
    const std::string user = m_pComm->GetParameter(kAccountUserParameter);
    const std::string password = ReadAccountPassword(*m_pComm);
    m_package->SetAccount(user, password);
    if (!m_login->Login(user.c_str(), password.c_str())) {
        // No https service address: nothing was sent.
        Log(100, "Login request failed");
        Fail();
    }
}

void AutoUpload::OnDownloadComplete(int32_t success)
{
    if (m_package == nullptr || m_login == nullptr || m_progress == nullptr) {
        Log(100, "There is no active upload to auto upload");
        return;
    }
    if (m_resetTimer->isActive())
        return;  // failed or finished already; the reset follows
    if (m_uploading) {
        if (success != 0) {
            OnProgressReply();
        } else {
            Log(100, "Upload request failed");
            Fail();
        }
        return;
    }
    if (success == 0) {
        Log(100, "Login request failed");
        Fail();
    } else if (m_login->IsLoggedIn() == 0) {
        Log(10, "Authentication failed");
        Fail();
    } else {
        m_package->m_online = true;
        SealAcceptedAccountPassword(*m_pComm);
        m_package->Start(this);
    }
}

void AutoUpload::OnBuildFailed(const std::string& error)
{
    Log(10, error);
    Fail();
}

void AutoUpload::OnResultsLoaded()
{
    if (!BuildWithInstallationCipher(*m_package)) {
        Log(10, TranslateOnlineText("lgLabel_No_Package_Cipher"));
        Fail();
        return;
    }
    const Expected<std::string> id = MakeUploadId();
    if (!id) {
        Log(10, "Upload request failed");
        Fail();
        return;
    }
    m_uploadForm.Clear();
    m_uploadForm.AddField("uploadData", std::string(PackageText(*m_package)));
    std::string path = m_uploadPath + *id;
    CutUtf8(path, 511);
    if (!m_login->IsSecure(path) || !m_progress->IsSecure(m_progressPath)) {
        Log(10, "The upload address is not https: the package with the account's login is not sent");
        Fail();
        return;
    }
    m_login->Send(path, &m_uploadForm, 1);
    m_progressForm.Clear();
    m_progressForm.AddField("UploadID", *id);
    m_uploading = true;
    m_progressTimer->start(kFirstPollMs);
}

void AutoUpload::SendProgress() { m_progress->Send(m_progressPath, &m_progressForm, 1); }

void AutoUpload::OnProgressReply()
{
    const SProgressReply reply = ReadProgressReply(*m_progress);
    if (reply.IsRefused()) {
        Fail();
        if (CModifyNotification* notification = m_pComm->GetData()->NewNotification(nullptr)) {
            notification->m_text = TranslateOnlineText("lgobsLabel_Upload_Data_Incorrect");
            notification->m_dateTime = static_cast<uint32_t>(platform::UtcMicroseconds() / 1'000'000);
            m_pComm->Commit(0, 0);
        }
        return;
    }
    if (reply.IsComplete()) {
        m_package->m_eventUrl = reply.m_eventUrl;
        Log(50, "Upload complete, URL: " + reply.m_eventUrl);
        Log(100, "Upload Finished " + Ids(m_eventId, m_runId));
        m_package->MarkRunsUploaded();
        m_timeoutTimer->stop();
        m_progressTimer->stop();
        m_resetTimer->start(kResetMs);
        return;
    }
    // A service that still moves gets more time; one that repeats itself does not.
    if (reply.m_progress != m_lastProgress || reply.m_status != m_lastStatus) {
        m_lastProgress = reply.m_progress;
        m_lastStatus = reply.m_status;
        ArmTimeout();
    }
    m_progressTimer->start(NextPollMs(reply));
}

void AutoUpload::Fail()
{
    if (m_package == nullptr) {
        Log(100, "There is no upload to cancel");
        return;
    }
    if (m_resetTimer->isActive())
        return;
    Log(10, "Upload Failed " + Ids(m_eventId, m_runId));
    m_timeoutTimer->stop();
    m_progressTimer->stop();
    m_resetTimer->start(kResetMs);
}

void AutoUpload::Reset()
{
    m_progressTimer->stop();
    m_timeoutTimer->stop();
    m_resetTimer->stop();
    if (m_login != nullptr && m_login->GetRefCount() != 0)
        Log(10, "QueltoConnection reference count:" + std::to_string(m_login->GetRefCount()) + ")");
    if (m_progress != nullptr && m_progress->GetRefCount() != 0)
        Log(10, "UploadProgressConnection reference count:" + std::to_string(m_progress->GetRefCount()) + ")");
    m_login.reset();
    m_progress.reset();
    m_package.reset();
    m_uploading = false;
    m_uploadForm.Clear();
    m_progressForm.Clear();
}

}  // namespace ravelo
