/*
 * Restores files from two layouts of old backups: each reader loads the whole file, unpacks it
 * under a size cap, parses the entries and writes them below a given folder. Names are all checked
 * before the first write, so a bad one changes nothing on disk, while a failure during writing
 * leaves the files already written. The packed layout has a version header, filters by the user's
 * selection and passes over entries whose folder is absent; the compressed one writes every entry
 * and fails if a folder is absent.
 */
#include "Libraries/SetupPage/LegacyBackupReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "framework/kernel/Compression.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/TextConversion.h"

namespace ravelo {

namespace {

namespace fs = std::filesystem;

// ParseEntries stores the name as found in the backup; the readers replace it with the result of
// SafeRelativeBackupName before they build a path from it.
struct Entry {
    std::string name;  // safe relative name, '/' separators
    // Points into the unpacked body, which must stay alive and unchanged until the last entry is
    // written.
    const uint8_t* content = nullptr;
    size_t length = 0;
};

// Little-endian reads that fail instead of passing the end.
class Cursor {
public:
    Cursor(const uint8_t* data, size_t length) : m_data(data), m_left(length) {}
    size_t Left() const { return m_left; }
    bool U32(uint32_t& value)
    {
        if (m_left < 4)
            return false;
        // The bytes 10 27 00 00 (hex) give 0x2710 = 10000. The casts come before the shifts
        // because a byte would otherwise be promoted to int, and shifting by 24 could reach its
        // sign bit.
        value = static_cast<uint32_t>(m_data[0]) | static_cast<uint32_t>(m_data[1]) << 8 |
                static_cast<uint32_t>(m_data[2]) << 16 | static_cast<uint32_t>(m_data[3]) << 24;
        Skip(4);
        return true;
    }
    // Reads a length and then that many bytes, without copying them. With 6 bytes left and a
    // length of 3, only 2 remain after the length, so it fails. The cursor has then already passed
    // the length, and the caller must give up.
    bool Bytes(const uint8_t*& start, size_t& length)
    {
        uint32_t n = 0;
        if (!U32(n) || n > m_left)
            return false;
        start = m_data;
        length = n;
        Skip(n);
        return true;
    }
    // Copies the bytes, unlike Bytes. Null bytes are kept, and SafeRelativeBackupName turns such
    // names down.
    bool Text(std::string& text)
    {
        const uint8_t* start = nullptr;
        size_t length = 0;
        if (!Bytes(start, length))
            return false;
        text.assign(reinterpret_cast<const char*>(start), length);
        return true;
    }

private:
    // Does no check of its own: m_left would wrap around if a caller had not compared n with it
    // first.
    void Skip(size_t n)
    {
        m_data += n;
        m_left -= n;
    }
    const uint8_t* m_data;
    size_t m_left;
};

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    int handle = kInvalidFile;
    if (OpenFileForRead(handle, path) != 0)
        return false;
    int64_t length = 0;
    bool ok = GetFileLength(handle, length) == 0 && length >= 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(length));
        // A short read counts as a failure, so the parsers never see a buffer whose tail was not
        // filled from the file.
        ok = ReadFromFile(handle, bytes.data(), bytes.size()) == length;
    }
    CloseFile(handle);
    return ok;
}

// count entries, each a name, perhaps a second name, and a block; every count and length is
// checked against what is left before anything is taken.
bool ParseEntries(Cursor& cursor, uint32_t count, bool secondNames, std::vector<Entry>& entries)
{
    // An entry takes at least its length fields, two or three of 4 bytes each. With 100 bytes left
    // and no second names, 100 / 8 = 12, so a count of 13 is refused before reserve asks for
    // memory. Dividing also avoids the overflow that a multiplied count could cause.
    size_t smallest = secondNames ? 12 : 8;
    if (count > cursor.Left() / smallest)
        return false;
    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        Entry entry;
        std::string name;
        std::string unused;
        // The second name is read only to move the cursor to the block behind it.
        if (!cursor.Text(name) || (secondNames && !cursor.Text(unused)) || !cursor.Bytes(entry.content, entry.length))
            return false;
        entry.name = std::move(name);
        entries.push_back(std::move(entry));
    }
    return true;
}

// The resolved target stays inside root: its folder, with links followed, lies below root's.
bool StaysInside(const fs::path& root, const fs::path& target)
{
    std::error_code error;
    // The root must exist, since canonical fails otherwise and the answer is then no.
    fs::path realRoot = fs::canonical(root, error);
    if (error)
        return false;
    // Only the folder is resolved here; a link at the file name itself is left to O_NOFOLLOW in
    // WriteEntry.
    fs::path realFolder = fs::weakly_canonical(target.parent_path(), error);
    if (error)
        return false;
    auto rootText = realRoot.native();
    auto folderText = realFolder.native();
    // The character after the shared prefix must be a slash. Otherwise "/srv/data2" would pass as
    // lying inside "/srv/data".
    return folderText == rootText ||
           (folderText.size() > rootText.size() && folderText.compare(0, rootText.size(), rootText) == 0 &&
            folderText[rootText.size()] == '/');
}

// FolderMissing is kept apart from Failed because the two readers treat it differently.
enum class WriteOutcome { Written, FolderMissing, Failed };

// Creates no folders. An existing file is emptied when it is opened, so a write that fails
// afterwards does not leave the old content behind.
WriteOutcome WriteEntry(const fs::path& root, const fs::path& target, const Entry& entry)
{
    std::error_code error;
    if (!fs::is_directory(target.parent_path(), error))
        return WriteOutcome::FolderMissing;
    if (!StaysInside(root, target))
        return WriteOutcome::Failed;
    // A link planted at the name itself is not followed either.
    int handle = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (handle < 0)
        return WriteOutcome::Failed;
    bool ok =
        entry.length == 0 || WriteToFile(handle, entry.content, entry.length) == static_cast<int64_t>(entry.length);
    // CloseFile stands first so that it runs after a failed write too; the other way round, the
    // short circuit would leave the handle open.
    ok = CloseFile(handle) == 0 && ok;
    return ok ? WriteOutcome::Written : WriteOutcome::Failed;
}

bool ContainsWord(const std::string& lowered, std::string_view word) { return lowered.find(word) != std::string::npos; }

// The name is brought to lower case and backslashes, the form the search words have. Points and
// tracks are taken whatever the selection says. A word counts anywhere in the path:
// "Print/PointsTable.txt" is selected even with printouts off, because it contains "points".
bool Selected(const std::string& name, const LegacyRestoreSelection& selection)
{
    std::string lowered = name;
    MakeLower(lowered);
    ReplaceAll(lowered, "/", "\\");
    return (selection.events && ContainsWord(lowered, "data\\restorebackup")) || ContainsWord(lowered, "points") ||
           ContainsWord(lowered, "tracks") || (selection.printouts && ContainsWord(lowered, "print")) ||
           (selection.config && ContainsWord(lowered, "config"));
}

// Serves the failures found before any write, so no paths are reported.
LegacyRestoreResult Failed(LegacyRestoreFailure failure)
{
    LegacyRestoreResult result;
    result.failure = failure;
    return result;
}

}  // namespace

// An empty result means the name is refused. "Data\Config\a.ini" becomes "Data/Config/a.ini",
// while "..\a.ini" and "C:\a.ini" give an empty string.
std::string SafeRelativeBackupName(const std::string& name)
{
    // A null byte would end the name early once it is passed to the system as a C string.
    if (name.empty() || name.find('\0') != std::string::npos)
        return {};
    std::string relative = name;
    ReplaceAll(relative, "\\", "/");
    // Joining an absolute path to a folder with the path operator / discards the folder, so a
    // leading slash must not get through.
    if (relative.front() == '/' || (relative.size() >= 2 && relative[1] == ':'))
        return {};
    size_t start = 0;
    for (;;) {
        size_t end = relative.find('/', start);
        std::string_view part(relative.data() + start, (end == std::string::npos ? relative.size() : end) - start);
        // Only a whole part is compared: "a/../b" is refused, "a..b" is an ordinary name.
        if (part == "..")
            return {};
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    if (relative.back() == '/')
        return {};  // a folder, not a file
    return relative;
}

LegacyRestoreResult CLegacyBackupReader::ReadPackedFileList(const std::string& path,
                                                            const LegacyRestoreSelection& selection,
                                                            const std::string& dataFolder, uint32_t programVersion)
{
    std::vector<uint8_t> file;
    if (!ReadWholeFile(path, file))
        return Failed(LegacyRestoreFailure::Unreadable);
    Cursor header(file.data(), file.size());
    uint32_t version = 0;
    uint32_t bodyLength = 0;
    uint32_t count = 0;
    if (!header.U32(version))
        return Failed(LegacyRestoreFailure::Unreadable);
    // Tested before the other fields are read, so a newer backup is reported as such even if the
    // rest of its header cannot be read.
    if (version > programVersion)
        return Failed(LegacyRestoreFailure::NewerVersion);
    const uint8_t* packed = nullptr;
    size_t packedLength = 0;
    if (!header.U32(bodyLength) || !header.U32(count) || !header.Bytes(packed, packedLength))
        return Failed(LegacyRestoreFailure::Unreadable);

    // The stated body length is the cap; a stream that unpacks to anything else is damaged. The
    // file states that length itself, so it is bounded by the block's size too.
    if (bodyLength > std::max(kPackedBodyFloor, packedLength * kCompressedExpansion))
        return Failed(LegacyRestoreFailure::Unreadable);
    std::vector<uint8_t> body;
    if (GunzipCapped(body, packed, packedLength, bodyLength) != 0 || body.size() != bodyLength)
        return Failed(LegacyRestoreFailure::Unreadable);
    Cursor cursor(body.data(), body.size());
    std::vector<Entry> entries;
    // Entries beyond the count are a damaged count: a part of the backup is no restore.
    if (!ParseEntries(cursor, count, false, entries) || cursor.Left() != 0)
        return Failed(LegacyRestoreFailure::Unreadable);
    for (Entry& entry : entries) {
        // Done before the name check, so that the final name is the one checked, and before
        // Selected: "Documents/a.txt" becomes "Print/a.txt" and follows the printouts choice.
        ReplaceAll(entry.name, "Documents", "Print");
        entry.name = SafeRelativeBackupName(entry.name);
        if (entry.name.empty())
            return Failed(LegacyRestoreFailure::Unreadable);
    }

    LegacyRestoreResult result;
    fs::path root(dataFolder);
    for (const Entry& entry : entries) {
        if (!Selected(entry.name, selection))
            continue;
        fs::path target = root / entry.name;
        // Recorded before the write, so the list also holds paths whose folder is absent and,
        // after a failure, ends with the one that failed.
        result.reportedPaths.push_back(target.string());
        if (WriteEntry(root, target, entry) == WriteOutcome::Failed) {
            result.failure = LegacyRestoreFailure::Unreadable;
            return result;
        }
    }
    return result;
}

LegacyRestoreResult CLegacyBackupReader::ReadCompressedFileList(const std::string& path, bool secondNames,
                                                                const std::string& stagingFolder)
{
    std::vector<uint8_t> file;
    if (!ReadWholeFile(path, file))
        return Failed(LegacyRestoreFailure::Unreadable);
    std::vector<uint8_t> body;
    // The whole file is the stream and states no unpacked length, so the cap comes from the file's
    // size alone.
    if (GunzipCapped(body, file.data(), file.size(), file.size() * kCompressedExpansion) != 0)
        return Failed(LegacyRestoreFailure::Unreadable);
    Cursor cursor(body.data(), body.size());
    uint32_t unused = 0;
    uint32_t count = 0;
    std::vector<Entry> entries;
    // The first number is skipped. Bytes behind the last entry are accepted here, unlike in the
    // packed layout.
    if (!cursor.U32(unused) || !cursor.U32(count) || !ParseEntries(cursor, count, secondNames, entries))
        return Failed(LegacyRestoreFailure::Unreadable);
    for (Entry& entry : entries) {
        entry.name = SafeRelativeBackupName(entry.name);
        if (entry.name.empty())
            return Failed(LegacyRestoreFailure::Unreadable);
    }

    LegacyRestoreResult result;
    fs::path root(stagingFolder);
    for (const Entry& entry : entries) {
        fs::path target = root / entry.name;
        result.reportedPaths.push_back(target.string());
        // An absent folder stops the restore too, so the staging folder needs its subfolders
        // before the call.
        if (WriteEntry(root, target, entry) != WriteOutcome::Written) {
            result.failure = LegacyRestoreFailure::Unreadable;
            return result;
        }
    }
    return result;
}

const char* LegacyRestoreFailureKey(LegacyRestoreFailure failure)
{
    // Every value but NewerVersion gets the general key, so the caller has to know already that
    // the restore failed.
    return failure == LegacyRestoreFailure::NewerVersion ? kLegacyRestoreNewerKey : kLegacyRestoreFailedKey;
}

}  // namespace ravelo
