#pragma once
// The archive side of a backup and a restore, polled by the wizard's timers. A backup writes a
// temporary archive beside the chosen one and puts it in place only when the archiver succeeded,
// so a failure leaves the previous archive as it was. A restore lists the archive first and takes
// only names that stay inside, unpacks into an empty folder below the staging folder, checks what
// landed there, and only then moves the selected folders into the data folder.

#include <cstdint>
#include <string>
#include <vector>

#include "Libraries/SetupPage/ArchiverProcess.h"
#include "Libraries/SetupPage/BackupRules.h"

namespace ravelo {

enum class ArchiveJobState {
    Running,
    Done,     // also when the archiver warned (exit code 1)
    NoSpace,  // backup: less than kBackupFreeBytesNeeded in the archive's folder
    Refused,  // a path the archiver cannot take, or an archive whose names lead outside
    CannotStart,
    Failed,  // the archiver failed, or the result could not be put in place
};

class CBackupArchive {
public:
    CBackupArchive(std::string archiver, std::string dataFolder);
    // Checks the space and starts the archiver; Running, or why not.
    ArchiveJobState Start(const std::string& archive);
    ArchiveJobState Poll();
    // Bytes free in the archive's folder when Start looked.
    uint64_t FreeBytes() const { return m_freeBytes; }
    int ExitCode() const { return m_exitCode; }
    const std::string& TemporaryPath() const { return m_temporary; }

private:
    std::string m_archiver;
    std::string m_dataFolder;
    std::string m_archive;
    std::string m_temporary;
    uint64_t m_freeBytes = 0;
    int m_exitCode = -1;
    CArchiverProcess m_process;
};

class CRestoreArchive {
public:
    // stagingFolder: the data manager's staging folder below dataFolder.
    CRestoreArchive(std::string archiver, std::string dataFolder, std::string stagingFolder);
    ~CRestoreArchive();
    ArchiveJobState Start(const std::string& archive, const RestoreSelection& selection);
    ArchiveJobState Poll();
    int ExitCode() const { return m_exitCode; }

private:
    ArchiveJobState Finish(ArchiveJobState state);
    bool MoveIntoPlace();

    enum class Phase { Idle, Listing, Unpacking };
    std::string m_archiver;
    std::string m_dataFolder;
    std::string m_stagingFolder;
    std::string m_archive;
    std::string m_work;  // private folder below the staging folder: the listing and the unpacked tree
    RestoreSelection m_selection;
    Phase m_phase = Phase::Idle;
    int m_exitCode = -1;
    CArchiverProcess m_process;
};

}  // namespace ravelo
