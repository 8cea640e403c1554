#pragma once
// The backup and restore wizard. A backup asks the data manager to write its files into the
// staging folder, then archives that folder with the site's working folders; a restore unpacks
// an archive or reads a legacy file list, has the data manager check the staged files and then
// take them. The archiver runs as a process polled by timers; the data manager's answers come
// back as observer calls. Nothing here waits. GUI thread only.

#include <cstdint>
#include <memory>
#include <string>

#include <QTimer>

#include "Libraries/SetupPage/BackupRules.h"
#include "console/controls/ZTLDialog.h"
#include "framework/views/RMCommObserver.h"

namespace ravelo {

class CBackupArchive;
class CBaseModule;
class CRestoreArchive;

class CDataManagementDialog : public CZTLDialog, private CRMCommObserver {
public:
    enum class EMode { kBackup, kRestore };
    static constexpr unsigned kTemplateId = 13794;
    static constexpr int kPictureId = 13795;
    static constexpr int kTitleId = 13796;
    static constexpr int kSubtitleId = 13797;
    static constexpr int kFileLabelId = 13798;
    static constexpr int kBrowseId = 13799;
    static constexpr int kFileId = 13800;
    static constexpr int kProgressId = 13801;
    static constexpr int kBackId = 13802;
    static constexpr int kNextId = 13803;
    static constexpr int kInfoId = 13804;
    static constexpr int kWrittenId = 13805;
    static constexpr int kEventsId = 13806;
    static constexpr int kPrintId = 13807;
    static constexpr int kLogId = 13809;
    static constexpr int kConfigId = 13791;
    static constexpr int kCodePageId = 10860;
    static constexpr int kCodePageTextId = 10861;
    static constexpr int kCodePageQuestionId = 10862;
    static constexpr int kCodePageHeaderId = 10854;
    static constexpr const char* kProfileSection = "Modules\\Administrator";
    // The archiver program, a profile text of the section above.
    static constexpr const char* kArchiverEntry = "Archiver";
    static constexpr const char* kDefaultArchiver = "/usr/bin/7za";

    CDataManagementDialog(CBaseModule* module, CRMComm* comm, EMode mode, QWidget* parent = nullptr);
    // Runs the wizard modally; the result of its first loop. A restore of the configuration ends
    // that loop while the console's pages close, the caller's among them, and goes on in a loop
    // of its own after them: the wizard then deletes itself when it ends (or with parent).
    static int Run(CBaseModule* module, CRMComm* comm, EMode mode, QWidget* parent);
    ~CDataManagementDialog() override;

    bool OnInitDialog() override;
    void OnBrowse();
    void OnNext();
    void OnBack();
    void done(int result) override;

    int GetPage() const { return m_page; }
    BackupFileKind GetKind() const { return m_kind; }
    uint32_t GetCodePage() const { return m_codePage; }
    bool IsRunning() const { return m_running; }
    // A configuration restore waits for the main module to close the console's pages.
    bool IsWaitingForPages() const { return m_waitingForPages; }
    const std::string& GetStagingFolder() const { return m_staging; }

private:
    void OnBackupCreated() override;
    void OnRestoreResult(uint32_t code) override;
    // The main module's message 8: the console's pages are closed.
    void OnDataEvent8() override;
    void OnReset() override;
    // The wizard's loop again once the pages have closed, then its end.
    void Resume();

    void ShowFirstPage();
    void ShowCodePage();
    void ShowConfirmation();
    void NextFromFirstPage();
    void StartRunning();
    void StartBackup();
    void MakeArchive();
    void StartRestore();
    void EmptyStaging();
    void PollArchiver();
    void ReadLegacyList();
    void Validate();
    void Fail(const std::string& text, uint32_t icon = MB_ICONERROR);
    // The path, or the default place of a backup when the path is empty or lies in the data
    // folder.
    std::string OutsideDataFolder(const std::string& path) const;
    // After a restore handed over: what was restored from where, in a message box once the
    // dialog has closed.
    void ReportRestored();
    void Step(int limit);
    std::string Path() const;

    CBaseModule* m_module;
    CRMComm* m_comm;
    EMode m_mode;
    int m_page = 0;
    BackupFileKind m_kind = BackupFileKind::None;
    uint32_t m_codePage = 0;
    int m_progress = 0;
    bool m_running = false;
    bool m_waitingForPages = false;
    bool m_pagesClosed = false;
    bool m_suspended = false;    // out of its loop while the pages close
    bool m_restoreSent = false;  // message 5: the data manager restarts its clients
    std::string m_dataFolder;    // ends in '/'
    std::string m_staging;       // the data folder's "Data/RestoreBackup"
    std::string m_archiver;
    std::string m_lastBackup;
    std::string m_lastRestore;
    std::unique_ptr<CBackupArchive> m_backup;
    std::unique_ptr<CRestoreArchive> m_restore;
    QTimer m_stepTimer;  // the progress while the data manager works
    QTimer m_pollTimer;  // the archiver
};

}  // namespace ravelo
