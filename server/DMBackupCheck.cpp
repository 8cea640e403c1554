/*
 * Checks a folder's data files by their first bytes, without parsing their records. For each pair
 * of names CheckFile picks the file that exists, the older name first, and CheckPath tests its
 * version and, for most older files, whether its record count can fit the file size. CheckAll goes
 * through the pairs in table order and returns the first result that isn't kValid.
 */
#include "server/DMBackupCheck.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "framework/kernel/FileHelpers.h"
#include "server/DMPassing.h"

namespace ravelo {

namespace {

// clang-format off
constexpr CDMBackupCheck::SFilePair kPairs[] = {
    {"Fields.data", "FieldInfo.data", 0},
    {nullptr, "Tracks.data", 0},
    {"EventSetup.dat", "Events.data", 0},
    {"RunSetup.dat", "Runs.data", 0},
    {nullptr, "Merges.data", 0},
    {"TxTranslationSetup.dat", "TxTranslations.data", 0},
    {nullptr, "Championships.data", 0},
    {nullptr, "Settings.data", 0},
    {nullptr, "Notifications.data", 0},
    // The passing file keeps a version of its own.
    {"Passings.dat", "Passings.data", CDMPassing::kFileVersion},
};
// clang-format on

}  // namespace

CDMBackupCheck::CDMBackupCheck(uint32_t highestVersion, const std::string& folder)
    : m_highestVersion(highestVersion), m_folder(folder)
{
    // File names are appended directly to the folder later, so it must end in a slash.
    if (m_folder.empty() || m_folder.back() != '/')
        m_folder += '/';
}

std::string CDMBackupCheck::FindEntry(const std::string& folder, const std::string& name)
{
    // A name without wildcards is a pattern that matches only itself, ASCII case ignored.
    FindFileData found;
    FindHandle search = FindFirstInFolder(found, folder, name);
    if (search == kInvalidFind)
        return {};
    FindCloseInFolder(search);
    // The name as spelled on disk, which a case-sensitive file system needs for opening it.
    return found.name;
}

int CDMBackupCheck::CheckPath(const std::string& path, uint32_t highest, bool countedOlder) const
{
    std::error_code error;
    // Links are not followed, so a symbolic link is reported as unreadable, as a directory is.
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    if (error || !std::filesystem::is_regular_file(status))
        return kUnreadable;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return kUnreadable;
    unsigned char bytes[4] = {};
    file.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    const std::streamsize got = file.gcount();
    // An empty file is valid, while one of 1 to 3 bytes is too short for a version and fails
    // below.
    if (got == 0 && file.eof())
        return kValid;
    if (got < static_cast<std::streamsize>(sizeof bytes))
        return kUnreadable;
    // Assembled lowest byte first whatever the host's byte order: 8C 02 02 03 gives 0x0302028C.
    const uint32_t version = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                             (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    if (version > highest)
        return kNewer;
    if (!countedOlder)
        return kValid;
    unsigned char countBytes[4] = {};
    file.read(reinterpret_cast<char*>(countBytes), sizeof countBytes);
    if (file.gcount() < static_cast<std::streamsize>(sizeof countBytes))
        return kUnreadable;
    // Held in 64 bits so that the multiplication by 4 below cannot wrap: 0x40000000 times 4 would
    // be 0 in 32 bits.
    const uint64_t count = static_cast<uint64_t>(countBytes[0]) | (static_cast<uint64_t>(countBytes[1]) << 8) |
                           (static_cast<uint64_t>(countBytes[2]) << 16) | (static_cast<uint64_t>(countBytes[3]) << 24);
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return kUnreadable;
    // Requires at least four bytes per record after the 8 bytes of version and count. With a count
    // of 3, a file of 20 bytes passes and one of 19 does not.
    return count * 4 > size - 8 ? kUnreadable : kValid;
}

int CDMBackupCheck::CheckFile(const SFilePair& pair) const
{
    // A zero in the table means that the limit given to the constructor applies.
    const uint32_t highest = pair.highestVersion != 0 ? pair.highestVersion : m_highestVersion;
    std::string name = pair.olderName != nullptr ? FindEntry(m_folder, pair.olderName) : std::string();
    // The passing file's older layout holds no count.
    const bool countedOlder = !name.empty() && pair.highestVersion == 0;
    if (name.empty())
        name = FindEntry(m_folder, pair.currentName);
    // A file present under neither name is no failure.
    if (name.empty())
        return kValid;
    return CheckPath(m_folder + name, highest, countedOlder);
}

int CDMBackupCheck::CheckAll() const
{
    for (const SFilePair& pair : kPairs) {
        const int result = CheckFile(pair);
        if (result != kValid)
            return result;
    }
    return kValid;
}

}  // namespace ravelo
