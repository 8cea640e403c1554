#pragma once
// The backup wizard's decisions that need no window: the kind of a chosen restore file, the
// archive's name, the code pages of legacy backups, the archiver's argument vectors (no shell,
// no command line), the free-space rule and the archiver's exit codes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ravelo {

enum class BackupFileKind {
    None,              // "lgLabel_No_Valid_Backup"
    LegacyNamedList,   // ".ykm": compressed file list with second names
    LegacyArchive,     // ".jhp": archive, after the code-page page
    CurrentArchive,    // ".qvk": archive
    LegacyList,        // ".backup": compressed file list
    LegacyPackedList,  // any other existing file (".wzd")
};

// Decided from the lower-cased path, in the wizard's order; the last two need the file to exist.
BackupFileKind DetectBackupFileKind(const std::string& path);
// Every kind but the current archive passes the code-page page.
bool IsLegacyBackupKind(BackupFileKind kind);
bool IsArchiveKind(BackupFileKind kind);

// ".qvk" appended unless the name ends in it (any case) or contains it.
std::string WithBackupExtension(const std::string& path);

struct BackupCodePage {
    uint32_t codePage;
    const char* nameKey;  // the description key is this followed by "Languages"
};
// The fourteen code pages, in the combo box's order.
const std::vector<BackupCodePage>& BackupCodePages();
std::string CodePageDescriptionKey(const BackupCodePage& page);
// The ANSI code page of a locale name such as "cs_CZ.UTF-8"; 1252 when it names none.
uint32_t AnsiCodePageOfLocale(const std::string& localeName);
// The ANSI code page of this process's message locale (LC_ALL, LC_CTYPE, LANG).
uint32_t SystemAnsiCodePage();

// The folders a backup holds, relative to the data folder, in archive order.
const std::vector<std::string>& BackupFolders();

// At least this many bytes must be free for the user in the archive's folder.
inline constexpr uint64_t kBackupFreeBytesNeeded = 10485760;
// Bytes free for an unprivileged user in folder; 0 when it cannot be asked.
uint64_t FreeBytesForUser(const std::string& folder);

// A path handed to the archiver: absolute, at most this long, no control characters (so it can
// never be read as a switch or break a listing line).
inline constexpr size_t kArchiverPathLimit = 1024;
bool IsArchiverPathUsable(const std::string& path);

// Argument vectors for the archiver program; none when a path is not usable.
// Writes the backup folders (relative names; the archiver runs in the data folder) to archive.
std::optional<std::vector<std::string>> BackupArchiveArguments(const std::string& archiver, const std::string& archive);
// Lists the archive's entries technically ("Path = " lines), to check them before unpacking.
std::optional<std::vector<std::string>> ListArchiveArguments(const std::string& archiver, const std::string& archive);
// Unpacks into target (an empty folder) without the folders not selected.
struct RestoreSelection {
    bool events = true;      // "Data"
    bool printouts = false;  // "Print"
    bool config = false;     // "Config"
};
std::optional<std::vector<std::string>> RestoreArchiveArguments(const std::string& archiver, const std::string& archive,
                                                                const std::string& target,
                                                                const RestoreSelection& selection);
// The top-level folders a restore moves into the data folder.
std::vector<std::string> RestoredTopFolders(const RestoreSelection& selection);

// Exit code 0 is done, 1 done with warnings; anything else failed.
inline bool ArchiverSucceeded(int exitCode) { return exitCode == 0 || exitCode == 1; }

// The entry names of a technical listing; none when a name could lead outside the target (the
// same rule as the legacy readers' names).
std::optional<std::vector<std::string>> SafeArchiveEntries(const std::string& listing);

}  // namespace ravelo
