#pragma once
// The automatic upload of one run right after it ended: the account check, the loading and the
// upload of the wizard's pages without a dialog, on timers; it reports through the module's log
// ("autoupload") and, when the service refuses the package, through a notification in the event
// data. One upload at a time: a start while one runs is refused with a box that does not block
// the caller (one at a time) and a log line.
//
// Every wait has a time-out (kTimeoutMs): it is armed at the start and again at each progress
// reply whose progress or status changed, within kOverallMs, so that an upload that keeps
// progressing is not failed while a silent one is.
//
// Threads: the window thread only (timers, replies, the package's loading).

#include <cstdint>
#include <memory>
#include <string>

#include <QObject>

#include "Libraries/Online/HttpForm.h"
#include "Libraries/Online/QueltoConnStatus.h"
#include "Libraries/Online/UploadCallback.h"

class QTimer;

namespace ravelo {

class CBaseModule;
class CDMComm;
class CQueltoConnection;
class CRMComm;
class CUploadPackage;

class AutoUpload : public QObject, public CQueltoConnStatus, public CUploadCallback {
public:
    static constexpr int kTimeoutMs = 15'000;
    static constexpr int kOverallMs = 10 * 60'000;
    static constexpr int kResetMs = 3'000;
    static constexpr int kFirstPollMs = 500;
    static constexpr const char* kLogCategory = "autoupload";

    AutoUpload(CBaseModule* module, CRMComm* comm, CDMComm* dm);
    ~AutoUpload() override;

    void Start(uint32_t eventId, uint32_t runId);
    bool IsRunning() const { return m_package != nullptr; }

    void OnStatus(int32_t) override {}
    void OnProgress(uint32_t, uint32_t) override {}
    void OnDownloadComplete(int32_t success) override;
    void OnDownloadStarted() override {}

    void OnBuildStart(int) override {}
    void OnBuildProgress(int) override {}
    void OnBuildText(const std::string&) override {}
    void OnResultsLoaded() override;
    void OnBuildFailed(const std::string& error) override;

private:
    void CheckUserNameAndPassword();
    void OnProgressReply();
    void SendProgress();
    void Fail();
    void Reset();
    void ArmTimeout();
    void Log(uint8_t priority, const std::string& text);
    std::string Ids(uint32_t eventId, uint32_t runId) const;
    void ShowRefusal();

    CBaseModule* m_pModule;
    CRMComm* m_pComm;
    CDMComm* m_pDM;
    std::unique_ptr<CUploadPackage> m_package;
    std::unique_ptr<CQueltoConnection> m_login;
    std::unique_ptr<CQueltoConnection> m_progress;
    bool m_uploading = false;
    CHttpForm m_uploadForm;
    CHttpForm m_progressForm;
    std::string m_progressPath;
    std::string m_uploadPath;
    uint32_t m_eventId = 0xFFFFFFFF;
    uint32_t m_runId = 0xFFFFFFFF;
    int m_lastProgress = -1;
    std::string m_lastStatus;
    int64_t m_startedMs = 0;
    bool m_refusalShown = false;
    QTimer* m_progressTimer;  // children
    QTimer* m_timeoutTimer;
    QTimer* m_resetTimer;
};

}  // namespace ravelo
