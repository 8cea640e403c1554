/*
 * Runs the archiver as a child process, begun by Start and advanced by Poll until the state is no
 * longer Running. A backup is one process and a rename. A restore is two, listing and then
 * unpacking, each followed by a check, with MoveIntoPlace last. Once a restore has its work
 * folder, every outcome passes through Finish, which deletes it. Results are put in place by
 * renaming, so source and target must lie on one file system.
 */
#include "Libraries/SetupPage/ArchiveJobs.h"

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace ravelo {

namespace {

namespace fs = std::filesystem;

// "/data/a.bak" gives "/data"; a bare "a.bak" gives ".", since an empty path names no folder to
// measure.
std::string FolderOf(const std::string& path)
{
    fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// "<name>Backup%H%M%S" (UTC), the name an existing folder is set aside under while its
// replacement moves in.
std::string SetAsideName(const fs::path& folder)
{
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    // Six digits and the terminating null fit: at 14:05:09 UTC the folder "Data" becomes
    // "DataBackup140509", a sibling, so the rename stays on the same file system.
    char clock[8];
    std::strftime(clock, sizeof(clock), "%H%M%S", &parts);
    return folder.string() + "Backup" + clock;
}

// Everything below root is a plain folder or file: no links, devices or pipes that the archiver
// could have made.
bool OnlyPlainEntries(const fs::path& root)
{
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        // Looks at the entry itself; plain status would follow a link and report its target.
        fs::file_status status = it->symlink_status(error);
        if (error || (!fs::is_regular_file(status) && !fs::is_directory(status)))
            return false;
        // A hard link would share its data with a file the archive named elsewhere.
        if (fs::is_regular_file(status) && fs::hard_link_count(it->path(), error) != 1)
            return false;
    }
    // A failure to open or advance ends the loop and arrives here, so a missing or unreadable tree
    // counts as not plain.
    return !error;
}

// Replaces target by source: an existing target is set aside first and removed after the move.
bool ReplaceFolder(const fs::path& source, const fs::path& target)
{
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    fs::path aside;
    // Asks about the link itself, so a dangling link at the target is set aside as well.
    if (fs::exists(fs::symlink_status(target, error))) {
        aside = SetAsideName(target);
        // Clears a folder of the same name, since a directory cannot be renamed onto one that has
        // entries.
        fs::remove_all(aside, error);
        fs::rename(target, aside, error);
        if (error)
            return false;
    }
    fs::rename(source, target, error);
    if (error) {
        // The new folder did not arrive, so the old one goes back under its name.
        if (!aside.empty())
            fs::rename(aside, target, error);
        return false;
    }
    if (!aside.empty())
        fs::remove_all(aside, error);
    return true;
}

}  // namespace

CBackupArchive::CBackupArchive(std::string archiver, std::string dataFolder)
    : m_archiver(std::move(archiver)), m_dataFolder(std::move(dataFolder))
{
}

ArchiveJobState CBackupArchive::Start(const std::string& archive)
{
    m_archive = archive;
    // Measured in the archive's folder because the temporary archive grows there, next to the old
    // one.
    m_freeBytes = FreeBytesForUser(FolderOf(archive));
    if (m_freeBytes < kBackupFreeBytesNeeded)
        return ArchiveJobState::NoSpace;
    m_temporary = archive + ".tmp-" + std::to_string(::getpid());
    auto arguments = BackupArchiveArguments(m_archiver, m_temporary);
    if (!arguments)
        return ArchiveJobState::Refused;
    std::error_code error;
    fs::remove(m_temporary, error);  // a left-over of an earlier run would be added to
    if (!m_process.Start(*arguments, m_dataFolder))
        return ArchiveJobState::CannotStart;
    return ArchiveJobState::Running;
}

ArchiveJobState CBackupArchive::Poll()
{
    std::optional<int> code = m_process.Poll();
    // No code means either a process still at work or none at all; Running tells them apart.
    if (!code)
        return m_process.Running() ? ArchiveJobState::Running : ArchiveJobState::Failed;
    m_exitCode = *code;
    std::error_code error;
    if (ArchiverSucceeded(m_exitCode)) {
        fs::rename(m_temporary, m_archive, error);
        if (!error)
            return ArchiveJobState::Done;
    }
    // Reached when the archiver failed and also when the rename did; the previous archive is still
    // there in both cases.
    fs::remove(m_temporary, error);
    return ArchiveJobState::Failed;
}

CRestoreArchive::CRestoreArchive(std::string archiver, std::string dataFolder, std::string stagingFolder)
    : m_archiver(std::move(archiver)), m_dataFolder(std::move(dataFolder)), m_stagingFolder(std::move(stagingFolder))
{
}

CRestoreArchive::~CRestoreArchive()
{
    // Finish empties m_work, so a folder is left here only when the job is dropped before its end.
    if (m_work.empty())
        return;
    std::error_code error;
    fs::remove_all(m_work, error);
}

ArchiveJobState CRestoreArchive::Start(const std::string& archive, const RestoreSelection& selection)
{
    m_archive = archive;
    m_selection = selection;
    std::error_code error;
    fs::create_directories(m_stagingFolder, error);
    std::string pattern = m_stagingFolder + "/restore-XXXXXX";
    // mkdtemp creates the folder and writes its real name over the X's, which is why pattern
    // becomes m_work. On failure there is nothing to remove, so Finish is not needed.
    if (::mkdtemp(pattern.data()) == nullptr)
        return ArchiveJobState::Failed;
    m_work = pattern;
    auto arguments = ListArchiveArguments(m_archiver, m_archive);
    // The work folder is checked now because the unpacking target below it is passed to the
    // archiver later.
    if (!arguments || !IsArchiverPathUsable(m_work))
        return Finish(ArchiveJobState::Refused);
    if (!m_process.Start(*arguments, m_work, m_work + "/listing.txt"))
        return Finish(ArchiveJobState::CannotStart);
    m_phase = Phase::Listing;
    return ArchiveJobState::Running;
}

ArchiveJobState CRestoreArchive::Poll()
{
    std::optional<int> code = m_process.Poll();
    if (!code)
        return m_process.Running() ? ArchiveJobState::Running : Finish(ArchiveJobState::Failed);
    m_exitCode = *code;
    if (!ArchiverSucceeded(m_exitCode))
        return Finish(ArchiveJobState::Failed);
    if (m_phase == Phase::Listing) {
        std::ifstream in(m_work + "/listing.txt", std::ios::binary);
        std::string listing((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The names are judged before anything is unpacked.
        if (!SafeArchiveEntries(listing))
            return Finish(ArchiveJobState::Refused);
        std::string target = m_work + "/unpacked";
        std::error_code error;
        fs::create_directory(target, error);
        auto arguments = RestoreArchiveArguments(m_archiver, m_archive, target, m_selection);
        if (error || !arguments)
            return Finish(ArchiveJobState::Refused);
        if (!m_process.Start(*arguments, m_work))
            return Finish(ArchiveJobState::CannotStart);
        // The next exit code belongs to the unpacking; m_exitCode is then overwritten with it.
        m_phase = Phase::Unpacking;
        return ArchiveJobState::Running;
    }
    if (!OnlyPlainEntries(m_work + "/unpacked"))
        return Finish(ArchiveJobState::Refused);
    // The argument is evaluated first, so the folders have moved out before Finish deletes the
    // work folder.
    return Finish(MoveIntoPlace() ? ArchiveJobState::Done : ArchiveJobState::Failed);
}

bool CRestoreArchive::MoveIntoPlace()
{
    fs::path unpacked = fs::path(m_work) / "unpacked";
    std::error_code error;
    for (const std::string& folder : RestoredTopFolders(m_selection)) {
        fs::path source = unpacked / folder;
        // A selected folder that the archive does not hold is skipped, and the one in the data
        // folder stays.
        if (!fs::is_directory(fs::symlink_status(source, error)))
            continue;
        if (folder == "Data/RestoreBackup") {
            // The staging folder holds this job's own folder: its files move in one by one.
            for (const fs::directory_entry& entry : fs::directory_iterator(source, error)) {
                fs::path target = fs::path(m_stagingFolder) / entry.path().filename();
                // An entry with the work folder's own name would otherwise delete the tree being
                // moved.
                if (target == fs::path(m_work))
                    continue;
                fs::remove_all(target, error);
                fs::rename(entry.path(), target, error);
                if (error)
                    return false;
            }
            continue;
        }
        if (!ReplaceFolder(source, fs::path(m_dataFolder) / folder))
            return false;
    }
    return true;
}

// Hands the state back unchanged, so callers can clean up and return in one statement; the exit
// code stays readable.
ArchiveJobState CRestoreArchive::Finish(ArchiveJobState state)
{
    m_phase = Phase::Idle;
    std::error_code error;
    if (!m_work.empty())
        fs::remove_all(m_work, error);
    m_work.clear();
    return state;
}

}  // namespace ravelo
