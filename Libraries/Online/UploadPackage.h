#pragma once
// The upload package: the results of the chosen runs and merges of one event, with the event
// tree, track, decoders, custom fields, announcements and facts about this installation, written
// as the package tables (PackageTables.h) and encoded into one text (PackageWriter.h).
//
// Results are not computed here: each run row subscribes to the run's four result views and each
// merge row to the merge's results view, and copies what they show, one run or merge at a time.
// A finished run row keeps its views until the next one has finished; merge rows keep theirs until
// the build. A run or merge whose views have not all answered within kLoadWaitMs stops the loading
// with an error naming it, so that a view that never answers cannot hold the owner for ever.
//
// Calling order: Init, SelectEvent (and SelectRun / SelectMerge), SetAccount, Start, wait for
// OnResultsLoaded, Build once, send GetWriter's text, MarkRunsUploaded after success.
//
// GUI thread: the owner's calls, the view and subject notifications and the wait timer. No locks.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Libraries/Online/PackageTables.h"
#include "Libraries/Online/PackageWriter.h"
#include "framework/data/Subjects.h"
#include "framework/views/TTViewObserver.h"
#include "platform/Expected.h"

class QTimer;

namespace ravelo {

class CBaseModule;
class CUploadCallback;
class CUploadPackage;
struct SEventList;

// 128 random bits in upper-case hexadecimal (32 digits); fails when the system's generator does.
[[nodiscard]] Expected<std::string> MakeUploadId();

// One run being loaded or loaded: its four views and its finished "TableRun" row.
class CRunRow : public CTTViewObserver, public CCompetitorsObserver {
public:
    CRunRow() = default;
    ~CRunRow() override;

    void Attach(CRMComm* rm, CBaseRun* run, CUploadPackage* package);
    void Detach();
    uint32_t GetRunId() const { return m_runId; }
    const std::string& GetName() const { return m_name; }
    const CPackageWriter& GetBlock() const { return m_block; }

    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override;

private:
    void CheckComplete();
    void WriteBlock();

    CRMComm* m_rm = nullptr;
    CBaseRun* m_run = nullptr;
    CUploadPackage* m_package = nullptr;
    uint32_t m_runId = 0;
    std::string m_name;
    CTTView* m_views[4] = {};  // results, class results, lap times, lap chart
    bool m_received[4] = {};
    bool m_done = false;
    CPackageWriter m_block;
};

// One merge being loaded or loaded: its results view and its finished "TableMerge" row.
class CMergeRow : public CTTViewObserver, public CMergeRowsObserver {
public:
    CMergeRow() = default;
    ~CMergeRow() override;

    void Attach(CRMComm* rm, CBaseMerge* merge, CUploadPackage* package);
    void Detach();
    uint32_t GetMergeId() const { return m_mergeId; }
    const std::string& GetName() const { return m_name; }
    const CPackageWriter& GetBlock() const { return m_block; }

    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override;

private:
    void CheckComplete();

    CRMComm* m_rm = nullptr;
    CBaseMerge* m_merge = nullptr;
    CUploadPackage* m_package = nullptr;
    uint32_t m_mergeId = 0;
    std::string m_name;
    CTTView* m_view = nullptr;
    bool m_done = false;
    CPackageWriter m_block;
};

// The one row of "TablePackage" and what its nested tables are made from.
class CPackageRow {
public:
    virtual ~CPackageRow();

    // Places every run and merge row into the track list's event trees; takes the rows.
    void Prepare(CRMComm* rm, CDMComm* dm, std::vector<std::unique_ptr<CRunRow>> runs,
                 std::vector<std::unique_ptr<CMergeRow>> merges);
    void WriteColumns(CPackageWriter& writer) const;
    void WriteRow(CPackageWriter& writer) const;
    size_t GetTrackCount() const { return m_tracks.size(); }

    // The operating-system text for the column "OS": "Windows version  : " and the major and
    // minor version of the running kernel; this platform is none of the three whose names the
    // text adds. Without a release, the text with version 0.0.
    static std::string GetWindowsVersion();
    // The same for a kernel release text ("6.1.0-18-amd64" gives 6.1).
    static std::string FormatWindowsVersion(const char* release);

private:
    struct STrack;

    CRMComm* m_rm = nullptr;
    CDMComm* m_dm = nullptr;
    std::vector<std::unique_ptr<STrack>> m_tracks;
    std::string m_errorReportPath;  // empty without an error report
};

class CUploadPackage {
public:
    static constexpr uint32_t kNoEvent = 0xFFFFFFFF;
    static constexpr int kLoadWaitMs = 30'000;

    CUploadPackage();
    ~CUploadPackage();
    CUploadPackage(const CUploadPackage&) = delete;
    CUploadPackage& operator=(const CUploadPackage&) = delete;

    void Init(CBaseModule* module, CRMComm* rm, CDMComm* dm);
    void SelectEvent(uint32_t eventId, bool selectAll);
    bool SelectRun(uint32_t runId, bool add);
    bool SelectMerge(uint32_t mergeId, bool add);
    void SetAccount(std::string userName, std::string password);
    void Start(CUploadCallback* callback);
    // Writes the tables and encodes them with the deployment's cipher; false (nothing encoded)
    // when the cipher cannot be used.
    bool Build(const SPackageCipher& cipher);
    void MarkRunsUploaded();

    // Called by the rows.
    void OnRunRowDone(CRunRow* row);
    void OnMergeRowDone(CMergeRow* row);

    const CPackageWriter& GetWriter() const { return m_writer; }
    CPackageWriter& GetWriter() { return m_writer; }
    const std::vector<uint32_t>& GetSelectedRuns() const { return m_selectedRuns; }
    const std::vector<uint32_t>& GetSelectedMerges() const { return m_selectedMerges; }
    const std::vector<uint32_t>& GetLoadedRuns() const { return m_loadedRuns; }
    const std::vector<uint32_t>& GetLoadedMerges() const { return m_loadedMerges; }
    const std::string& GetWorkingFolder() const { return m_workingFolder; }
    const std::vector<std::pair<std::string, std::string>>& GetErrors() const { return m_errors; }
    void SetErrors(std::vector<std::pair<std::string, std::string>> errors) { m_errors = std::move(errors); }
    void AddError(std::string error, std::string hint) { m_errors.emplace_back(std::move(error), std::move(hint)); }
    uint32_t GetEventId() const { return m_eventId; }
    const std::string& GetUserName() const { return m_userName; }
    bool IsLoading() const { return m_loading; }

    // Kept for the wizard pages.
    bool m_online = false;
    bool m_success = true;
    std::string m_offlineFilePath;
    std::string m_uploadLocation;
    std::string m_eventUrl;

private:
    void SortSelection();
    void LoadNext();
    void OnLoadWaitOver();
    void StartWait();

    CBaseModule* m_module = nullptr;
    CRMComm* m_rm = nullptr;
    CDMComm* m_dm = nullptr;
    CUploadCallback* m_callback = nullptr;
    uint32_t m_eventId = kNoEvent;
    bool m_selectAll = false;
    bool m_loading = false;
    std::string m_workingFolder;
    std::string m_userName;
    std::string m_password;
    std::vector<std::pair<std::string, std::string>> m_errors;
    std::vector<uint32_t> m_selectedRuns;
    std::vector<uint32_t> m_selectedMerges;
    std::vector<uint32_t> m_loadedRuns;
    std::vector<uint32_t> m_loadedMerges;
    std::vector<std::unique_ptr<CRunRow>> m_runRows;
    std::vector<std::unique_ptr<CMergeRow>> m_mergeRows;
    CRunRow* m_currentRun = nullptr;
    CRunRow* m_previousRun = nullptr;
    CMergeRow* m_currentMerge = nullptr;
    std::unique_ptr<QTimer> m_wait;
    CPackageWriter m_writer;
};

}  // namespace ravelo
