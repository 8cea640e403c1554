#pragma once
// The upload wizard's pages around the transfer: the account check, the choice of runs and
// merges, the loading and building of the package, the folder of the offline upload file and the
// result. Each page holds the wizard's result-manager client and upload package and owns neither;
// the package carries what the pages tell each other (online, success, errors, upload location).
//
// Threads: the window thread only (connection replies, view notifications and timers arrive there).

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QListWidget>

#include "Libraries/Online/QueltoConnStatus.h"
#include "Libraries/Online/UploadCallback.h"
#include "console/controls/ZTLWizardDialog.h"

class QFont;
class QLabel;
class QProgressBar;
class QTimer;
class QTreeWidgetItem;

namespace ravelo {

class CQueltoConnection;
class CRMComm;
class CRMTreeCtrl;
class CUploadPackage;

// Frame k (0-13) of the busy line: a bracket, six cells, a bracket.
std::string BusyFrame(int k);

// The busy line of the login and preparation pages: one frame per 200 ms tick.
class CBusyIndicator {
public:
    static constexpr int kFrames = 14;
    static constexpr int kTickMs = 200;

    explicit CBusyIndicator(QObject* owner);
    void Attach(QLabel* line) { m_line = line; }
    void Start();
    void Stop();
    // One tick: shows the current frame, then moves on (wrapping from 13 to 0).
    void Tick();
    int GetIndex() const { return m_index; }

private:
    QLabel* m_line = nullptr;
    QTimer* m_timer;  // child of the owner
    int m_index = 0;
};

// The pages' shared context: the client and the package, set before the page is created.
class CUploadPageBase : public CZTLWizardPageCallback {
public:
    CUploadPageBase(unsigned templateId, QWidget* parent) : CZTLWizardPageCallback(templateId, parent) {}
    using CZTLWizardPageCallback::SetContext;
    void SetContext(CRMComm* comm, CUploadPackage* package)
    {
        m_pComm = comm;
        m_pPackage = package;
    }

protected:
    CRMComm* m_pComm = nullptr;
    CUploadPackage* m_pPackage = nullptr;
};

class CUploadLoginPage : public CUploadPageBase, public CQueltoConnStatus {
public:
    static constexpr unsigned kTemplateId = 16126;
    static constexpr int kText = 16235;
    static constexpr int kBusy = 16251;
    static constexpr int kSettingsButton = 12101;
    // The wizard's result when the operator asks for the account settings.
    static constexpr int kSettingsResult = 42;

    explicit CUploadLoginPage(QWidget* parent);
    ~CUploadLoginPage() override;

    bool OnInitDialog() override;
    void Activate(bool active) override;
    bool Validate() override;
    bool CanGoBack() override { return false; }
    bool CanGoNext() override;
    bool CanCancel() override { return true; }
    bool AutoAdvance() override { return m_bDone; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

    void OnStatus(int32_t) override {}
    void OnProgress(uint32_t, uint32_t) override {}
    void OnDownloadComplete(int32_t success) override;
    void OnDownloadStarted() override {}

private:
    void StartLogin();
    bool IsUploadAllowed() const;

    std::unique_ptr<CQueltoConnection> m_connection;
    CBusyIndicator m_busy;
    bool m_bStarted = false;
    bool m_bDone = false;
};

class CUploadRunPage : public CUploadPageBase {
public:
    static constexpr unsigned kTemplateId = 16130;
    static constexpr int kTree = 16247;
    static constexpr int kSelectAll = 16248;
    static constexpr int kDeselectAll = 16234;
    static constexpr int kClickDelayMs = 100;

    explicit CUploadRunPage(QWidget* parent);

    using CUploadPageBase::SetContext;
    void SetContext(CRMComm* comm, CUploadPackage* package, uint32_t preselectedRun)
    {
        SetContext(comm, package);
        m_preselectedRun = preselectedRun;
    }
    void SetPageParam(unsigned bitmapId) { m_bitmapId = bitmapId; }

    bool OnInitDialog() override;
    void Activate(bool active) override;
    bool Validate() override;
    bool CanGoBack() override { return false; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

    CRMTreeCtrl* Tree() const;
    // The check box of an item changed by the operator (what the delayed click handler reads).
    void OnItemClicked(QTreeWidgetItem* item);
    // Every run and merge below the item (depth first) selected or dropped, its box following.
    void ApplyCheck(QTreeWidgetItem* item, bool check);

private:
    void OnClickTimer();

    uint32_t m_shownEvent = 0xFFFFFFFF;
    uint32_t m_preselectedRun = 0xFFFFFFFF;
    unsigned m_bitmapId = 0;
    QTreeWidgetItem* m_clicked = nullptr;
    QTimer* m_clickTimer = nullptr;  // child
};

class CUploadPreparePage : public CUploadPageBase, public CUploadCallback {
public:
    static constexpr unsigned kTemplateId = 16129;
    static constexpr int kProgress = 16255;
    static constexpr int kText = 16249;
    static constexpr int kBusy = 16251;

    explicit CUploadPreparePage(QWidget* parent);

    bool OnInitDialog() override;
    void Activate(bool active) override;
    bool CanGoBack() override { return false; }
    bool CanGoNext() override { return m_bDone; }
    // Cancel stays open while the results load: a view that is slow must not trap the operator.
    bool CanCancel() override { return !m_bDone; }
    bool AutoAdvance() override { return m_bDone; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

    void OnBuildStart(int count) override;
    void OnBuildProgress(int started) override;
    void OnBuildText(const std::string& text) override;
    void OnResultsLoaded() override;
    void OnBuildFailed(const std::string& error) override;

private:
    void Build();

    CBusyIndicator m_busy;
    bool m_bActive = false;
    bool m_bDone = false;
};

class CUploadOfflinePage : public CUploadPageBase {
public:
    static constexpr unsigned kTemplateId = 16128;
    static constexpr int kText = 16250;
    static constexpr int kFolder = 16239;
    static constexpr int kBrowse = 16233;

    explicit CUploadOfflinePage(QWidget* parent);

    bool IsSkipped() override;
    void Activate(bool active) override;
    bool CanGoBack() override { return false; }
    bool CanGoNext() override;
    bool CanCancel() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

    void OnBrowse();

private:
    bool m_bOnline = false;
};

// The error list of the finished page: each entry the error in bold, its hint below.
class UploadErrorListBox : public QListWidget {
public:
    static constexpr int kId = 12156;

    explicit UploadErrorListBox(QWidget* parent);
    void SetErrors(const std::vector<std::pair<std::string, std::string>>& errors);
    void Clear();
    const std::vector<std::pair<std::string, std::string>>& GetErrors() const { return m_errors; }
    int GetLineHeight() const { return m_lineHeight; }

private:
    std::vector<std::pair<std::string, std::string>> m_errors;
    int m_widest = 0;
    int m_lineHeight = 0;
};

class CUploadFinishedPage : public CUploadPageBase {
public:
    static constexpr unsigned kTemplateId = 16125;
    static constexpr int kPicture = 16236;
    static constexpr int kText = 16237;
    static constexpr int kLink = 16238;
    static constexpr unsigned kDonePicture = 16138;
    static constexpr unsigned kFailedPicture = 16287;

    explicit CUploadFinishedPage(QWidget* parent);

    void Activate(bool active) override;
    bool CanGoBack() override { return false; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return false; }
    bool IsFinish() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

    UploadErrorListBox* ErrorList() const { return m_errorList; }

private:
    bool IsFailed() const;

    UploadErrorListBox* m_errorList = nullptr;  // child, made only when there are errors
};

}  // namespace ravelo
