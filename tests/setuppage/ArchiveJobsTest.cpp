// The archive side of the backup and the restore with the real archiver (7za): a data folder
// backed up, checked by the archiver itself and restored into a fresh folder; a failing archiver
// leaves the previous archive as it was; hostile archives put nothing outside the data folder.

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Libraries/SetupPage/ArchiveJobs.h"
#include "tests/support/Files.h"
#include "tests/support/SpawnProgram.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

namespace fs = std::filesystem;

// Starts backup and restore jobs as real child processes and judges them by their end state and by
// what is on disk afterwards. Start answers at once, either with Running or with the reason no
// process was started, and a running job is then polled until it has ended. Folder contents are
// compared as maps from relative path to content, so a missing, changed or extra file shows up
// alike. Every test works in temporary folders of its own and builds the files it needs there.
const std::string kArchiver = "/usr/bin/7za";

std::string Script(const char* name) { return std::string(RAVELO_SOURCE_DIR) + "/tests/setuppage/" + name; }

// Gives the program's exit code, or a negative value no exit code can take: -2 when it could not
// be started, -3 when it had not ended within kProgramWait. On a time-out the local process object
// goes out of scope, and its destructor stops the program.
int RunToEnd(const std::vector<std::string>& arguments, const std::string& folder, const std::string& output = {})
{
    CArchiverProcess process;
    if (!process.Start(arguments, folder, output))
        return -2;
    std::optional<int> code;
    // The assignment inside the condition keeps the answer that ended the wait, so the exit code
    // needs no further Poll.
    WaitUntil([&] { return (code = process.Poll()).has_value(); }, kProgramWait);
    return code.value_or(-3);
}

// Works for both job classes because it needs nothing but their Poll. After a time-out it returns
// Running, so a test expecting Done or Failed reports the job instead of hanging.
template <typename Job>
ArchiveJobState WaitForEnd(Job& job)
{
    ArchiveJobState state = ArchiveJobState::Running;
    WaitUntil([&] { return (state = job.Poll()) != ArchiveJobState::Running; }, kProgramWait);
    return state;
}

// A data folder with a file in every backed-up folder and one the backup leaves out.
void FillDataFolder(const std::string& root)
{
    // Each file's content names its folder, so a file restored into the wrong folder would not
    // compare equal.
    for (const std::string& folder : BackupFolders())
        WriteWholeFile(root + "/" + folder + "/file.txt", "content of " + folder);
    // A larger file one level further down shows that subfolders are taken along with their
    // content.
    WriteWholeFile(root + "/Points/more/deeper.dat", std::string(100000, 'p'));
    WriteWholeFile(root + "/NotBackedUp/file.txt", "stays out");
}

std::map<std::string, std::string> Below(const std::string& root, const std::string& folder)
{
    return FolderSnapshot(root + "/" + folder);
}

TEST(ArchiveJobsTest, BackupHoldsTheEightFoldersAndRestoresTheSelectedOnes)
{
    TempFolder source("archive-source");
    TempFolder archives("archive-files");
    FillDataFolder(source.Path());
    // The spaces in the name check that the path reaches the archiver as a single argument.
    std::string archive = archives.Path() + "/Backup Sun 27 Dec 2026.qvk";

    CBackupArchive backup(kArchiver, source.Path());
    ASSERT_EQ(backup.Start(archive), ArchiveJobState::Running);
    ASSERT_EQ(WaitForEnd(backup), ArchiveJobState::Done);
    EXPECT_FALSE(fs::exists(backup.TemporaryPath()));

    std::string listing = archives.Path() + "/listing.txt";
    // With -slt each entry is printed as a "Path = " line. Without -ba the heading would add the
    // archive's own absolute path in the same form, and SafeArchiveEntries refuses a listing with
    // an absolute path.
    ASSERT_EQ(RunToEnd({kArchiver, "l", "-slt", "-ba", archive}, archives.Path(), listing), 0);
    auto entries = SafeArchiveEntries(ReadWholeFile(listing));
    ASSERT_TRUE(entries);
    std::set<std::string> names(entries->begin(), entries->end());
    for (const std::string& folder : BackupFolders())
        EXPECT_TRUE(names.count(folder)) << folder;
    EXPECT_FALSE(names.count("NotBackedUp"));
    EXPECT_EQ(RunToEnd({kArchiver, "t", archive}, archives.Path()), 0);

    // The three flags of the selection decide, in order, over Data/RestoreBackup, the two Print
    // folders and Config. Points, Tracks and Templates come back with every selection here and Log
    // with none, although the archive holds it.
    struct Case {
        RestoreSelection selection;
        std::vector<std::string> restored;
        // Data/RestoreBackup is not listed for the second selection: the target has that folder
        // anyway, as the staging folder with stale.data in it.
        std::vector<std::string> absent;
    } cases[] = {
        {{true, true, true},
         {"Data/RestoreBackup", "Points", "Tracks", "Print/A4", "Print/Letter", "Templates", "Config"},
         {"Log"}},
        {{false, true, false}, {"Points", "Tracks", "Print/A4", "Print/Letter", "Templates"}, {"Log", "Config"}},
        {{true, false, false}, {"Data/RestoreBackup", "Points", "Tracks", "Templates"}, {"Log", "Config", "Print"}},
    };
    for (const Case& c : cases) {
        // A fresh target for each selection, so that nothing restored by the case before can pass
        // for a result of this one.
        TempFolder target("archive-target");
        // What the target had before: replaced where restored, kept where not.
        WriteWholeFile(target.Path() + "/Points/old.dat", "old points");
        WriteWholeFile(target.Path() + "/Data/RestoreBackup/stale.data", "stale");
        // The staging folder lies inside the target and is itself one of the folders in the
        // archive, which is why it is compared differently from the others below.
        std::string staging = target.Path() + "/Data/RestoreBackup";
        CRestoreArchive restore(kArchiver, target.Path(), staging);
        ASSERT_EQ(restore.Start(archive, c.selection), ArchiveJobState::Running);
        ASSERT_EQ(WaitForEnd(restore), ArchiveJobState::Done);
        for (const std::string& folder : c.restored) {
            std::map<std::string, std::string> restored = Below(target.Path(), folder);
            if (folder == "Data/RestoreBackup")
                restored.erase("stale.data");  // the staging folder takes the files beside its own
            EXPECT_EQ(restored, Below(source.Path(), folder)) << folder;
        }
        for (const std::string& folder : c.absent)
            EXPECT_FALSE(fs::exists(target.Path() + "/" + folder)) << folder;
        EXPECT_FALSE(fs::exists(target.Path() + "/Points/old.dat"));
        // Nothing of the job is left in the staging folder.
        for (const fs::directory_entry& entry : fs::directory_iterator(staging))
            EXPECT_EQ(entry.path().filename().string().rfind("restore-", 0), std::string::npos);
    }
}

TEST(ArchiveJobsTest, AFailedBackupLeavesThePreviousArchive)
{
    TempFolder source("archive-source");
    TempFolder archives("archive-files");
    FillDataFolder(source.Path());
    std::string archive = archives.Path() + "/season.qvk";
    WriteWholeFile(archive, "the previous archive");

    CBackupArchive failing(Script("failing_archiver.py"), source.Path());
    // The start succeeds and the failure comes from the script's exit, so this covers a job that
    // breaks off after it was Running.
    ASSERT_EQ(failing.Start(archive), ArchiveJobState::Running);
    EXPECT_EQ(WaitForEnd(failing), ArchiveJobState::Failed);
    EXPECT_EQ(failing.ExitCode(), 2);
    EXPECT_EQ(ReadWholeFile(archive), "the previous archive");
    // One entry means the previous archive alone: the failed job has left no temporary file beside
    // it.
    EXPECT_EQ(FolderSnapshot(archives.Path()).size(), 1u);

    // These cases end in Start itself, so there is nothing to poll. A folder that does not exist
    // is reported as NoSpace, in keeping with FreeBytesForUser, which answers 0 for such a folder.
    struct Case {
        std::string archiver;
        std::string archive;
        ArchiveJobState state;
    } cases[] = {
        {kArchiver, archives.Path() + "/no such folder/season.qvk", ArchiveJobState::NoSpace},
        {kArchiver, "relative.qvk", ArchiveJobState::Refused},
        {kArchiver, archives.Path() + "/line\nbreak.qvk", ArchiveJobState::Refused},
        {kArchiver, archives.Path() + "/" + std::string(1100, 'x') + ".qvk", ArchiveJobState::Refused},
        {archives.Path() + "/no-archiver", archive, ArchiveJobState::CannotStart},
    };
    for (const Case& c : cases) {
        CBackupArchive backup(c.archiver, source.Path());
        EXPECT_EQ(backup.Start(c.archive), c.state) << c.archive;
    }
    EXPECT_EQ(ReadWholeFile(archive), "the previous archive");
}

// The console blocks SIGTERM and SIGINT to read them from a descriptor: the archiver runs without
// that mask, so the stop of one still running (the wizard closed under it) ends it.
TEST(ArchiveJobsTest, TheArchiverRunsWithoutTheConsolesBlockedSignalsAndIsStopped)
{
    TempFolder folder("archiver-signals");
    sigset_t blocked;
    sigset_t before;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGINT);
    // A child inherits the signal mask of the thread that starts it, so without a reset in between
    // the program would run with both signals blocked.
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &before), 0);
    const std::string output = folder.Path() + "/status";
    // The program reads its own status through /proc/self, so the line shows the mask it really
    // runs with.
    const int code = RunToEnd({"/bin/grep", "^SigBlk:", "/proc/self/status"}, folder.Path(), output);
    std::string mask = ReadWholeFile(output);
    ASSERT_EQ(code, 0);
    // The mask is a hexadecimal bit set with signal n at bit n-1. An inherited SIGINT (2) and
    // SIGTERM (15) would read 0000000000004002.
    ASSERT_EQ(mask, "SigBlk:\t0000000000000000\n");
    {
        CArchiverProcess running;
        // Started while the signals are still blocked here, and sleeping far longer than the test
        // may take, so it ends early only by being stopped.
        ASSERT_TRUE(running.Start({"/bin/sleep", "600"}, folder.Path()));
        // Its destructor stops and reaps it.
    }
    // Later tests run on this same thread and would otherwise keep the blocked signals.
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

TEST(ArchiveJobsTest, HostileArchivesPutNothingOutsideTheDataFolder)
{
    for (const char* kind : {"dotdot", "absolute", "symlink"}) {
        SCOPED_TRACE(kind);
        TempFolder parent("archive-hostile");
        std::string data = parent.Path() + "/data";
        std::string outside = parent.Path() + "/outside";
        WriteWholeFile(data + "/Points/points.dat", "before");
        WriteWholeFile(data + "/Tracks/oval.trk", "before");
        WriteWholeFile(outside + "/kept.txt", "outside");
        std::string archive = parent.Path() + "/hostile.qvk";
        pid_t pid = SpawnProgram({"/usr/bin/python3", Script("hostile_archive_writer.py"), kind, archive, outside},
                                 CurrentEnvironment(), nullptr);
        // The start value -1 does not read as a normal exit, so a failed waitpid cannot pass for a
        // writer that succeeded. The wait also ensures the archive is complete before the
        // snapshot.
        int status = -1;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // Taken of the parent folder once the archive exists, so it covers the data folder, the
        // outside folder and the archive alike.
        std::map<std::string, std::string> before = FolderSnapshot(parent.Path());

        CRestoreArchive restore(kArchiver, data, data + "/Data/RestoreBackup");
        // The job may turn the archive down at once or only after it has run; either is accepted
        // as long as it does not end as Done.
        ArchiveJobState state = restore.Start(archive, {true, true, true});
        if (state == ArchiveJobState::Running)
            state = WaitForEnd(restore);
        EXPECT_NE(state, ArchiveJobState::Done);
        std::map<std::string, std::string> after = FolderSnapshot(parent.Path());
        // The restore may create these two folders. Only the folder entries themselves are
        // dropped, so a file left inside the staging folder would still make the comparison fail.
        after.erase("data/Data/RestoreBackup");
        after.erase("data/Data");
        EXPECT_EQ(after, before);
    }
}

}  // namespace
}  // namespace ravelo::test
