// Backups of older program versions, written by a Python writer of the two formats: good files
// land where they belong (filtered by the selections, "Documents" under "Print", second names
// never on disk); damaged or hostile ones are refused whole and leave every folder as it was.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "Libraries/SetupPage/LegacyBackupReader.h"
#include "tests/support/Files.h"
#include "tests/support/SpawnProgram.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

namespace fs = std::filesystem;

// Handed to the packed reader as the running program's version. The case packed_newer must be
// refused against it with NewerVersion, while the compressed reader takes no version at all.
constexpr uint32_t kProgramVersion = 0x050F0001;

// Writes the writer's case to a file in folder named after it with the extension given.
std::string WriteCase(const TempFolder& folder, const std::string& name, const std::string& extension)
{
    std::string output = folder.Path() + "/" + name + extension;
    // The Python writer picks the bytes by the case name, so a new case needs a branch there as
    // well as a row in the tables below.
    pid_t pid = SpawnProgram(
        {"/usr/bin/python3", std::string(RAVELO_SOURCE_DIR) + "/tests/setuppage/legacy_backup_writer.py", name, output},
        CurrentEnvironment(), nullptr);
    // Stays -1 if the program could not be spawned. WIFEXITED(-1) is false on Linux, so the
    // expectation below then fails instead of passing on a status nobody filled in.
    int status = -1;
    // The guard matters because waitpid takes -1 as any child and 0 as any child of the process
    // group.
    if (pid > 0)
        ::waitpid(pid, &status, 0);
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    // After a failed writer the caller still gets the path and goes on.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name;
    return output;
}

// A data folder with the site's folders (no "Points/missing") and a file in each of them.
struct DataFolder {
    // The staging folder lies below this root, so one snapshot of the root also covers whatever is
    // staged.
    TempFolder root{"legacy-data"};
    // Never passed to a reader as a target. It is there to be compared before and after, and to
    // serve as the goal of the link in the last test.
    TempFolder outside{"legacy-outside"};
    DataFolder()
    {
        // The kept files prove that a restore neither removes nor overwrites what was already
        // there.
        for (const char* folder : {"Points", "Tracks", "Print", "Config", "Other", "Data/RestoreBackup"})
            WriteWholeFile(root.Path() + "/" + folder + "/kept.txt", "before");
        WriteWholeFile(outside.Path() + "/kept.txt", "outside");
    }
    std::string Staging() const { return root.Path() + "/Data/RestoreBackup"; }
};

TEST(LegacyBackupReaderTest, PackedListWritesTheSelectedFoldersOnly)
{
    // Points and Tracks are written even with all three selections false. The second flag alone
    // adds Print, as the packed_older row shows; the staged Objects.data and Config come only with
    // all three set.
    struct Case {
        const char* file;
        LegacyRestoreSelection selection;
        std::vector<std::string> written;  // below the data folder, besides the kept files
    } cases[] = {
        {"packed_good", {false, false, false}, {"Points/points.dat", "Tracks/oval.trk"}},
        {"packed_good",
         {true, true, true},
         {"Points/points.dat", "Tracks/oval.trk", "Print/results.prn", "Data/RestoreBackup/Objects.data",
          "Config/site.cfg"}},
        {"packed_older", {false, true, false}, {"Points/points.dat", "Tracks/oval.trk", "Print/results.prn"}},
    };
    TempFolder files("legacy-files");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A new data folder for each case, since packed_good runs twice and files left by one run
        // would blur what the next selection wrote.
        DataFolder data;
        // Starts as the untouched folder and gets the written files added. Comparing whole maps
        // then catches a missing file, an extra one and a changed kept file alike.
        std::map<std::string, std::string> expected = FolderSnapshot(data.root.Path());
        LegacyRestoreResult result = CLegacyBackupReader::ReadPackedFileList(
            WriteCase(files, c.file, ".wzd"), c.selection, data.root.Path(), kProgramVersion);
        ASSERT_TRUE(result.Ok());
        std::map<std::string, std::string> after = FolderSnapshot(data.root.Path());
        std::map<std::string, std::string> contents = {{"Points/points.dat", "points-bytes"},
                                                       {"Tracks/oval.trk", "track-bytes"},
                                                       {"Print/results.prn", "print-bytes"},
                                                       {"Data/RestoreBackup/Objects.data", "objects-bytes"},
                                                       {"Config/site.cfg", "config-bytes"}};
        // A name absent from contents would yield an empty string here, so a new row in the table
        // needs its bytes listed above too.
        for (const std::string& name : c.written)
            expected[name] = contents[name];
        EXPECT_EQ(after, expected);
        // The entry under a missing folder is reported but not written; nothing lands in Documents.
        std::string lost = (fs::path(data.root.Path()) / "Points/missing/lost.dat").string();
        EXPECT_NE(std::find(result.reportedPaths.begin(), result.reportedPaths.end(), lost),
                  result.reportedPaths.end());
        // One path for each written file plus the lost one, so 2 + 1 = 3 for the first case.
        // Entries filtered out by the selection must therefore not be reported.
        EXPECT_EQ(result.reportedPaths.size(), c.written.size() + 1);
    }
}

TEST(LegacyBackupReaderTest, CompressedListsStageTheirEntriesWithoutSecondNames)
{
    TempFolder files("legacy-files");
    for (auto [name, extension, second] :
         {std::tuple{"backup_good", ".backup", false}, std::tuple{"ykm_good", ".ykm", true}}) {
        // The flag second tells the reader that entries carry a second name. Both formats must end
        // in the same staged files, so a second name that reached the disk would show as an extra
        // key.
        SCOPED_TRACE(name);
        DataFolder data;
        LegacyRestoreResult result =
            CLegacyBackupReader::ReadCompressedFileList(WriteCase(files, name, extension), second, data.Staging());
        ASSERT_TRUE(result.Ok());
        std::map<std::string, std::string> staged = FolderSnapshot(data.Staging());
        // Settings.data is the same 14 bytes three times over, 42 in all, so content cut short or
        // written only in part does not match.
        EXPECT_EQ(staged, (std::map<std::string, std::string>{
                              {"kept.txt", "before"},
                              {"Objects.data", "objects-bytes"},
                              {"Settings.data", std::string("settings-bytes") + "settings-bytes" + "settings-bytes"}}));
        // Compared as a vector, so the order of the reported paths counts as well as their number.
        EXPECT_EQ(result.reportedPaths,
                  (std::vector<std::string>{data.Staging() + "/Objects.data", data.Staging() + "/Settings.data"}));
    }
}

TEST(LegacyBackupReaderTest, DamagedOrHostileFilesAreRefusedWhole)
{
    // The flag packed chooses both the reader and the file extension; secondNames matters only to
    // the compressed reader.
    struct Case {
        const char* file;
        bool packed;
        bool secondNames;
        LegacyRestoreFailure failure;
    } cases[] = {
        {"packed_newer", true, false, LegacyRestoreFailure::NewerVersion},
        {"packed_truncated", true, false, LegacyRestoreFailure::Unreadable},
        {"packed_count_past_end", true, false, LegacyRestoreFailure::Unreadable},
        {"packed_count_below_entries", true, false, LegacyRestoreFailure::Unreadable},
        {"packed_huge_count", true, false, LegacyRestoreFailure::Unreadable},
        {"packed_length_past_end", true, false, LegacyRestoreFailure::Unreadable},
        {"packed_body_longer_than_stated", true, false, LegacyRestoreFailure::Unreadable},
        {"packed_body_shorter_than_stated", true, false, LegacyRestoreFailure::Unreadable},
        {"packed_bomb", true, false, LegacyRestoreFailure::Unreadable},
        {"packed_not_gzip", true, false, LegacyRestoreFailure::Unreadable},
        {"packed_dotdot", true, false, LegacyRestoreFailure::Unreadable},
        {"packed_dotdot_slash", true, false, LegacyRestoreFailure::Unreadable},
        {"packed_absolute", true, false, LegacyRestoreFailure::Unreadable},
        {"packed_backslash_absolute", true, false, LegacyRestoreFailure::Unreadable},
        {"packed_drive_letter", true, false, LegacyRestoreFailure::Unreadable},
        {"backup_truncated", false, false, LegacyRestoreFailure::Unreadable},
        {"backup_count_past_end", false, false, LegacyRestoreFailure::Unreadable},
        {"backup_length_past_end", false, false, LegacyRestoreFailure::Unreadable},
        {"backup_bomb", false, false, LegacyRestoreFailure::Unreadable},
        {"backup_dotdot", false, false, LegacyRestoreFailure::Unreadable},
        {"backup_absolute", false, false, LegacyRestoreFailure::Unreadable},
        {"backup_drive_letter", false, false, LegacyRestoreFailure::Unreadable},
        {"ykm_second_name_past_end", false, true, LegacyRestoreFailure::Unreadable},
        {"no_such_file", true, false, LegacyRestoreFailure::Unreadable},
        {"no_such_file", false, false, LegacyRestoreFailure::Unreadable},
    };
    TempFolder files("legacy-files");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        DataFolder data;
        std::map<std::string, std::string> before = FolderSnapshot(data.root.Path());
        std::map<std::string, std::string> outsideBefore = FolderSnapshot(data.outside.Path());
        // The writer is not run for no_such_file, so both readers meet a path that does not exist.
        std::string path = std::string(c.file) == "no_such_file"
                               ? files.Path() + "/absent.wzd"
                               : WriteCase(files, c.file, c.packed ? ".wzd" : ".backup");
        // All selections are on for the packed reader, so an entry cannot stay unwritten merely
        // because it was filtered out.
        LegacyRestoreResult result =
            c.packed
                ? CLegacyBackupReader::ReadPackedFileList(path, {true, true, true}, data.root.Path(), kProgramVersion)
                : CLegacyBackupReader::ReadCompressedFileList(path, c.secondNames, data.Staging());
        EXPECT_EQ(result.failure, c.failure);
        // Only NewerVersion has a message key of its own here; the Unreadable cases share the
        // general one.
        EXPECT_STREQ(LegacyRestoreFailureKey(result.failure), c.failure == LegacyRestoreFailure::NewerVersion
                                                                  ? kLegacyRestoreNewerKey
                                                                  : kLegacyRestoreFailedKey);
        EXPECT_TRUE(result.reportedPaths.empty());
        // Holds for entries ahead of the damaged one too: a reader that wrote as it went would
        // leave them behind and fail here.
        EXPECT_EQ(FolderSnapshot(data.root.Path()), before);
        EXPECT_EQ(FolderSnapshot(data.outside.Path()), outsideBefore);
        // A sibling of the data folder, where a name climbing one level out of the root would
        // land. Neither snapshot looks there.
        EXPECT_FALSE(fs::exists(fs::path(data.root.Path()).parent_path() / "outside"));
        // Fixed paths beyond both snapshots. A file left there by anything else fails the test as
        // well.
        EXPECT_FALSE(fs::exists("/tmp/points/abs"));
        EXPECT_FALSE(fs::exists("/tmp/escape.data"));
    }
}

TEST(LegacyBackupReaderTest, NamesThatCouldLeaveTheirFolderAreNotTaken)
{
    // An empty result means the name is refused. Backslashes become slashes, and two dots count
    // only as a whole component, so "a..b" and "c.." pass while "Points/../x" does not. The last
    // row needs its explicit length of 10: without it the string would end at the zero byte as
    // "Points\a", an acceptable name.
    struct Case {
        std::string name;
        std::string safe;
    } cases[] = {
        {"Points\\a.dat", "Points/a.dat"},
        {"Data\\RestoreBackup\\Objects.data", "Data/RestoreBackup/Objects.data"},
        {"a..b\\c..", "a..b/c.."},
        {"..", ""},
        {"Points\\..\\..\\x", ""},
        {"Points/../x", ""},
        {"\\Points\\x", ""},
        {"/etc/passwd", ""},
        {"C:\\x", ""},
        {"c:x", ""},
        {"", ""},
        {"Points\\", ""},
        {std::string("Points\\a\0b", 10), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SafeRelativeBackupName(c.name), c.safe) << c.name;
}

// A link inside the data folder that points outside does not carry an entry out.
TEST(LegacyBackupReaderTest, LinksInsideTheFolderDoNotLeadOut)
{
    TempFolder files("legacy-files");
    DataFolder data;
    // The real folder has to go first, because a link cannot be created over an existing path.
    fs::remove_all(data.root.Path() + "/Points");
    fs::create_directory_symlink(data.outside.Path(), data.root.Path() + "/Points");
    std::map<std::string, std::string> outsideBefore = FolderSnapshot(data.outside.Path());
    // The same file restores Points/points.dat in the first test, so the link is what makes the
    // difference here. The name itself is harmless, which means checking names alone would not be
    // enough; the reader has to notice where the folder really leads.
    LegacyRestoreResult result = CLegacyBackupReader::ReadPackedFileList(WriteCase(files, "packed_good", ".wzd"), {},
                                                                         data.root.Path(), kProgramVersion);
    EXPECT_EQ(result.failure, LegacyRestoreFailure::Unreadable);
    EXPECT_EQ(FolderSnapshot(data.outside.Path()), outsideBefore);
}

}  // namespace
}  // namespace ravelo::test
