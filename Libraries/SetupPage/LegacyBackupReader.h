#pragma once
// Readers of the two backup formats of older program versions: the packed file list (".wzd")
// and the compressed file list (".backup", ".ykm"). Each reader checks the whole file first
// (the gzip stream under a cap, every count and length against what is left, every name) and
// writes nothing when any of it is bad.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ravelo {

inline constexpr const char* kLegacyRestoreFailedKey = "lgMsgGeneral_Unable_to_Restore_Backup";
inline constexpr const char* kLegacyRestoreNewerKey = "lgMsgGeneral_Unable_to_Restore_Backup_Created_With_New_Version";
inline constexpr const char* kLegacyRestoreTitleKey = "lgTitle_Unable_To_Restore_Backup";

// The wizard's restore selections.
struct LegacyRestoreSelection {
    bool events = false;     // "lgButton_Restore_Events": entries under Data\RestoreBackup
    bool printouts = false;  // "lgButton_Restore_Printouts": entries under Print (or Documents)
    bool config = false;     // "lgobsButton_Backup_Config"
};

enum class LegacyRestoreFailure {
    None,
    Unreadable,    // cannot be opened, damaged, or an entry could not be written
    NewerVersion,  // a packed list written by a newer program
};

struct LegacyRestoreResult {
    LegacyRestoreFailure failure = LegacyRestoreFailure::None;
    // Full paths of the entries, in file order: written ones and skipped ones whose folder does not
    // exist (the wizard lists both).
    std::vector<std::string> reportedPaths;
    bool Ok() const { return failure == LegacyRestoreFailure::None; }
};

// A name from a backup as a relative path with '/' separators, or empty when the name could lead
// outside its folder: empty, absolute, a drive letter, a ".." part (either separator), a NUL.
std::string SafeRelativeBackupName(const std::string& name);

class CLegacyBackupReader {
public:
    // A compressed list never unpacks to more than this many times its file size.
    static constexpr size_t kCompressedExpansion = 10;
    // A packed list's body may state any length: it unpacks to at most this floor or the
    // compressed list's expansion of its block, whichever is larger.
    static constexpr size_t kPackedBodyFloor = 16 * 1024 * 1024;

    // Writes the selected entries under dataFolder ("Documents" becomes "Print"); an entry whose
    // folder is missing is skipped. programVersion in the packed 32-bit form.
    static LegacyRestoreResult ReadPackedFileList(const std::string& path, const LegacyRestoreSelection& selection,
                                                  const std::string& dataFolder, uint32_t programVersion);
    // Writes every entry into stagingFolder; secondNames for ".ykm" (read, never written).
    static LegacyRestoreResult ReadCompressedFileList(const std::string& path, bool secondNames,
                                                      const std::string& stagingFolder);
};

// The message key of a failure (kLegacyRestoreNewerKey takes the product name for both "%s").
const char* LegacyRestoreFailureKey(LegacyRestoreFailure failure);

}  // namespace ravelo
