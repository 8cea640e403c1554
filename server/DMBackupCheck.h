#pragma once

#include <cstdint>
#include <string>

namespace ravelo {

// Whether the data files of a backup folder can be read by this build: each list file, under
// its older name when the folder holds that one, else under its current name, is looked at in a
// fixed order and its leading data version compared with the highest one this build reads
// (the passing file against the passing file's own version). Names match regardless of case.
//
// Results: 0 readable; 1 a file that cannot be opened, is not a plain file (a symbolic link
// counts as one that cannot be opened) or holds one to three bytes, no whole version; 2 a file
// of a newer version. The first file that is not 0 decides. A missing or empty file is 0. A list
// file under its older name is read once and deleted by the restore's load, so a cut one is 1
// too: no whole record count, or more records than its bytes hold (each starts with a u32).
//
// Used only on the data manager's thread; reads the folder and changes nothing.
class CDMBackupCheck {
public:
    static constexpr int kValid = 0;
    static constexpr int kUnreadable = 1;
    static constexpr int kNewer = 2;

    struct SFilePair {
        const char* olderName;  // null for none
        const char* currentName;
        // The highest version accepted; 0 for the check's highest data version.
        uint32_t highestVersion;
    };

    // folder: the backup folder (a '/' is appended when missing).
    CDMBackupCheck(uint32_t highestVersion, const std::string& folder);

    int CheckFile(const SFilePair& pair) const;
    int CheckAll() const;

    // The name of an entry of the folder that matches name regardless of case, or empty.
    static std::string FindEntry(const std::string& folder, const std::string& name);

private:
    int CheckPath(const std::string& path, uint32_t highest, bool countedOlder) const;

    uint32_t m_highestVersion;
    std::string m_folder;
};

}  // namespace ravelo
