/*
 * Loads and saves one list file whole, and remembers files it refused to read so that a save does
 * not overwrite them. A load picks one path from the older file, the current file and the backup
 * copy; ReadPath then opens it and checks its version before a record is read. Refused paths
 * collect in m_keptPaths, which ShouldWrite and Write consult: a save first moves those files
 * aside, then replaces the current file or, failing that, the backup copy. A converted older file
 * is deleted only in AfterWrite, once its data has been written again.
 */
#include "server/DMListFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TTBuffer.h"
#include "platform/FileAttributes.h"
#include "platform/MessageBox.h"
#include "server/DMOwner.h"
#include "server/DataManagerTexts.h"

namespace ravelo {

namespace {

constexpr uint32_t kWritePiece = 4096;
constexpr unsigned kFileMode = 0644;

// One fault for the whole process, shared by all CDMListFile objects and built on first use.
CDMListFile::WriteFault& Fault()
{
    static CDMListFile::WriteFault fault;
    return fault;
}

// False for a missing path and for a folder, while Exists is true for a folder too; a folder that
// bears the older file's name is therefore not chosen for reading.
bool IsFile(const std::string& path)
{
    const Expected<platform::SFileFacts> facts = platform::GetFileFacts(path);
    return facts && facts->isFile;
}

bool Exists(const std::string& path) { return static_cast<bool>(platform::GetFileFacts(path)); }

}  // namespace

// When writing is set, path is the backup file that took the data, and the log text says the data
// is there. So report a write only after the backup copy is complete.
void ReportFileFailure(CDMOwner& owner, const std::string& path, const std::string& displayName, bool writing)
{
    const std::string product = g_pPackage != nullptr ? g_pPackage->GetProductName() : std::string("Ravelo");
    const std::string text = FormatDataManagerText(
        writing ? "lgMsgWarning_Failed_to_Write_File" : "lgMsgWarning_Failed_to_Open_File", path, displayName);
    const std::string title = FormatDataManagerText("lgTitle_Server_Warning", product);
    platform::ShowMessageBox(nullptr, text, title, MB_OK | MB_ICONWARNING);
    if (writing)
        owner.WriteLog("failwrite", "Failed to write [ " + path + " ]. Data is saved in backup directory.", 10, 0);
    else
        owner.WriteLog("failopen", "Failed to open [ " + path + " ] for writing.", 10, 0);
}

// Logs only when the mark was really cleared; a mark that stays shows up as a failure of the open
// that follows.
void RemoveReadOnly(CDMOwner& owner, const std::string& path)
{
    const Expected<platform::SFileFacts> facts = platform::GetFileFacts(path);
    if (!facts || !facts->readOnly)
        return;
    if (platform::ClearReadOnly(path))
        owner.WriteLog("readonlyremove", "Read-only attribute on [ " + path + " ] removed.", 100, 0);
}

CDMListFile::CDMListFile(CDMOwner& owner, const SListFileNames& names) : m_owner(owner), m_names(names) {}

void CDMListFile::SetWriteFaultForTests(WriteFault fault) { Fault() = std::move(fault); }

std::string CDMListFile::GetCurrentPath() const { return m_owner.GetDataFolder() + m_names.file; }

std::string CDMListFile::GetOlderPath() const
{
    return m_names.olderFile != nullptr ? m_owner.GetDataFolder() + m_names.olderFile : std::string();
}

std::string CDMListFile::GetBackupPath() const { return m_owner.GetBackupFolder() + m_names.backupFile; }

// Lets ReadPath record a refusal and return it in one statement. Write leaves a path added here
// alone until MoveKeptAside has dealt with it.
Unexpected CDMListFile::Keep(const std::string& path, const char* reason)
{
    AddKept(path);
    return Unexpected(std::string(reason));
}

void CDMListFile::AddKept(const std::string& path)
{
    if (!IsKept(path))
        m_keptPaths.push_back(path);
}

bool CDMListFile::IsKept(const std::string& path) const
{
    return std::find(m_keptPaths.begin(), m_keptPaths.end(), path) != m_keptPaths.end();
}

void CDMListFile::RemoveTemporaryFiles(const std::string& folder, const char* name)
{
    // ReplaceFileAtomically names them <name>.XXXXXX.
    FindFileData found;
    // The six question marks stand for the random suffix, and they ensure that the substr below
    // has six characters to take.
    FindHandle search = FindFirstInFolder(found, folder, std::string(name) + ".??????");
    std::vector<std::string> stale;
    while (search != kInvalidFind) {
        const std::string suffix = found.name.substr(found.name.size() - 6);
        // The pattern also matches a suffix such as "a-b_cd", so only letters and digits count as
        // a temporary name. The cast is needed because isalnum is undefined for negative char
        // values.
        if (!found.isFolder && std::all_of(suffix.begin(), suffix.end(),
                                           [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
            stale.push_back(folder + found.name);
        FindNextInFolder(found, search);
    }
    // Deleting waits until the search has ended, so the folder does not change while it is being
    // walked.
    for (const std::string& path : stale) {
        if (DeleteFileUtf8(path) == 0)
            m_owner.WriteLog("datamanager", "Temporary file [ " + path + " ] of an interrupted save removed.", 100, 0);
    }
}

Expected<CDMListFile::SContent> CDMListFile::Read(const SReadOptions& options)
{
    RemoveTemporaryFiles(m_owner.GetDataFolder(), m_names.file);
    RemoveTemporaryFiles(m_owner.GetBackupFolder(), m_names.backupFile);
    const std::string older = GetOlderPath();
    // The request from ReadCurrentInstead holds for this one Read; clearing it here lets a later
    // load consider the older file again.
    const bool skipOlder = std::exchange(m_readCurrentNext, false);
    const bool useOlder = !skipOlder && !older.empty() && IsFile(older);
    const std::string chosen = useOlder ? older : GetCurrentPath();

    // A copy that a failed save left in the backup folder holds the newest data when it is
    // newer than the file it stands for (or that file is missing or empty).
    const std::string backup = GetBackupPath();
    const Expected<platform::SFileFacts> backupFacts = platform::GetFileFacts(backup);
    if (backupFacts && backupFacts->isFile && backupFacts->size > 0) {
        const Expected<platform::SFileFacts> chosenFacts = platform::GetFileFacts(chosen);
        // Equal times favour the data folder: a backup stamped 2000 wins over a chosen file
        // stamped 1000, but not over one stamped 2000 unless that one is empty.
        if (!chosenFacts || chosenFacts->size == 0 || backupFacts->modifyTimeNs > chosenFacts->modifyTimeNs) {
            m_owner.WriteLog("datamanager", "Newer copy [ " + backup + " ] read instead of [ " + chosen + " ].", 10, 0);
            // When ReadPath refuses the backup it also keeps it, so the next Write moves it aside
            // before writing a new copy there.
            Expected<SContent> content = ReadPath(backup, false, options);
            if (content) {
                content->fromBackup = true;
                // The older file would be read again in place of what the list writes next.
                if (useOlder)
                    ConvertOnNextWrite(older, "datamanager",
                                       "Older file [ " + older + " ] removed; its data came from [ " + backup + " ].");
                return content;
            }
            m_owner.WriteLog(
                "datamanager",
                "Copy [ " + backup + " ] not read (" + content.error().text + "); [ " + chosen + " ] read instead.", 10,
                0);
        }
    }
    Expected<SContent> content = ReadPath(chosen, !useOlder, options);
    if (content)
        content->fromOlder = useOlder;
    if (content || !useOlder)
        return content;
    // The current file beside a refused older one may hold the list: it is read, never
    // overwritten unread, and the older file is kept so that it no longer hides it.
    AddKept(older);
    LogCurrentReadInstead(content.error().text);
    // fromOlder stays false in this result, so a RefuseDamaged that follows does not ask for a
    // second fallback.
    return ReadPath(GetCurrentPath(), true, options);
}

Expected<CDMListFile::SContent> CDMListFile::ReadPath(const std::string& path, bool isCurrent,
                                                      const SReadOptions& options)
{
    // Tested before the open, because the open creates a missing file.
    if (isCurrent && options.reportMissing && !Exists(path))
        return Unexpected(std::string(kLoadNotFound));
    if (options.removeReadOnly)
        RemoveReadOnly(m_owner, path);
    // Also taken before the open: a path that did not exist and could not be created is not kept,
    // as there is no file to protect.
    const bool existed = Exists(path);
    int handle = kInvalidFile;
    if (OpenFileForWrite(handle, path, false) != 0) {
        ReportFileFailure(m_owner, path, m_names.displayName, false);
        if (existed)
            return Keep(path, kLoadPermissions);
        return Unexpected(std::string(kLoadPermissions));
    }
    int64_t length = 0;
    // LoadFromFile takes the length as an int, so anything above INT_MAX is refused before the
    // cast could change it.
    if (GetFileLength(handle, length) != 0 || length > INT_MAX) {
        CloseFile(handle);
        return Keep(path, kLoadDamaged);
    }
    // An empty file is refused but not kept: it holds nothing to lose, and the next save may
    // replace it.
    if (length == 0) {
        CloseFile(handle);
        return Unexpected(std::string(kLoadLengthZero));
    }
    SContent content;
    content.block = std::make_unique<CDatablock>(0);
    content.path = path;
    const int read = content.block->LoadFromFile(handle, static_cast<int>(length));
    CloseFile(handle);
    if (read != length)
        return Keep(path, kLoadDamaged);
    content.block->Read(content.version);
    // A file of fewer than four bytes cannot hold the version, so one of 3 bytes ends here as
    // damaged.
    if (content.block->IsReadFailed())
        return Keep(path, kLoadDamaged);
    if (content.version > kDataVersion)
        return Keep(path, kLoadNewer);
    if (content.version < options.lowestVersion)
        return Keep(path, kLoadUnknownVersion);
    return content;
}

Expected<CDMListFile::SRecords> CDMListFile::ReadRecords(
    const SReadOptions& options, const std::function<bool(CTTBuffer& block, uint32_t version)>& readRecord)
{
    // readRecord hands records over as they are read, so after a failure the caller may already
    // hold some and has to drop them before reading again.
    Expected<SContent> content = Read(options);
    if (!content)
        return Unexpected(content.error());
    SRecords records;
    records.version = content->version;
    records.fromOlder = content->fromOlder;
    records.fromBackup = content->fromBackup;
    records.path = content->path;
    CTTBuffer& block = *content->block;
    block.Read(records.count);
    const bool whole = !block.IsReadFailed() &&
                       ReadCounted(block, records.count, [&](uint32_t) { return readRecord(block, content->version); });
    if (!whole)
        return Unexpected(RefuseDamaged(*content));
    return records;
}

bool CDMListFile::ReadCounted(CTTBuffer& block, uint32_t count, const std::function<bool(uint32_t index)>& readOne)
{
    // A record takes at least one byte, so a count of 5000 with 100 bytes left fails here without
    // a single call of readOne.
    if (block.IsReadFailed() || count > block.GetRemaining())
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t before = block.GetPosition();
        if (!readOne(i) || block.IsReadFailed() || block.GetPosition() == before)
            return false;
    }
    return true;
}

std::string CDMListFile::RefuseDamaged(const SContent& content)
{
    AddKept(content.path);
    // Set anew at each refusal: when the current file read as the fallback is damaged too, this
    // turns false and the caller's retry ends.
    m_olderRefused = content.fromOlder;
    return kLoadDamaged;
}

bool CDMListFile::ReadCurrentInstead()
{
    if (!std::exchange(m_olderRefused, false))
        return false;
    m_readCurrentNext = true;
    LogCurrentReadInstead(kLoadDamaged);
    return true;
}

void CDMListFile::LogCurrentReadInstead(const std::string& reason)
{
    m_owner.WriteLog(
        "datamanager",
        "Older file [ " + GetOlderPath() + " ] not read (" + reason + "); [ " + GetCurrentPath() + " ] read instead.",
        10, 0);
}

void CDMListFile::ConvertOnNextWrite(const std::string& olderPath, const std::string& category, const std::string& text)
{
    // Only notes the deletion. If the process ends before the list is written, the older file is
    // still there for the next load.
    m_convertedOlder = olderPath;
    m_conversionCategory = category;
    m_conversionText = text;
}

namespace {

// The stored value: u32 data version, u32 next id.
bool ReadKeptNextId(CDMOwner& owner, const std::string& key, uint32_t& nextId)
{
    CTTBuffer value(8);
    uint32_t version = 0;
    if (!owner.GetObject(key, value))
        return false;
    value.Read(version).Read(nextId);
    // A short value, or one of a newer version, counts as none kept. nextId may have been changed
    // even then, so callers look at the result first.
    return !value.IsReadFailed() && version <= kDataVersion;
}

}  // namespace

uint32_t CDMListFile::KeptNextId(uint32_t nextId)
{
    uint32_t kept = 0;
    if (ReadKeptNextId(m_owner, std::string("nextid") + m_names.file, kept))
        return std::max(kept, nextId);
    return nextId;
}

void CDMListFile::KeepNextId(uint32_t nextId)
{
    const std::string key = std::string("nextid") + m_names.file;
    uint32_t kept = 0;
    // A readable kept id never goes down: with 40 kept, 35 is ignored and 41 replaces it.
    if (ReadKeptNextId(m_owner, key, kept) && kept >= nextId)
        return;
    CTTBuffer value(8);
    value.Write(kDataVersion).Write(nextId);
    // Without a store the ids go on from the highest one read, as the store's state reports.
    (void)m_owner.SetObject(key, value);
}

bool CDMListFile::ShouldWrite(bool onlyIfModified, bool modified) const
{
    if (modified)
        return true;
    // Even a save that is not limited to changes skips an unmodified list while a file is kept, so
    // the unread file stays in place until there is new data.
    return !onlyIfModified && !IsKeepingUnread();
}

void CDMListFile::MoveKeptAside()
{
    std::vector<std::string> stuck;
    for (const std::string& kept : m_keptPaths) {
        // A kept file that has since disappeared needs no protection and drops off the list.
        if (!Exists(kept))
            continue;
        bool moved = false;
        // Takes the first free name: with ".unread-1" and ".unread-2" present, the file becomes
        // ".unread-3". A failed move ends the attempt for this file instead of trying further
        // names.
        for (int n = 1; n < 1000 && !moved; ++n) {
            const std::string aside = kept + ".unread-" + std::to_string(n);
            if (Exists(aside))
                continue;
            if (MoveFileUtf8(kept, aside) != 0)
                break;
            m_owner.WriteLog("datamanager",
                             "File [ " + kept + " ] was not read by this version and is kept as [ " + aside + " ].", 10,
                             0);
            moved = true;
        }
        if (!moved) {
            m_owner.WriteLog("datamanager", "File [ " + kept + " ] was not read and cannot be moved aside.", 10, 0);
            stuck.push_back(kept);
        }
    }
    // What remains are files still in their place; Write passes over those paths through IsKept.
    m_keptPaths = std::move(stuck);
}

// Returns 0 or an errno value. The data goes to the temporary file first, and an error from the
// callback leaves the target as it was.
int CDMListFile::WriteWhole(const std::string& path, const CTTBuffer& block) const
{
    return ReplaceFileAtomically(path, kFileMode, [&](const std::string& temporaryPath) {
        // Without O_CREAT the open relies on the temporary file existing already when the callback
        // runs.
        const int fd = ::open(temporaryPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            return errno;
        int error = 0;
        const uint8_t* data = block.GetData();
        const uint32_t length = block.GetLength();
        for (uint32_t done = 0; done < length && error == 0;) {
            if (const WriteFault& fault = Fault())
                error = fault(path, done);
            if (error != 0)
                break;
            // A block of 10000 bytes goes out as 4096, 4096 and 1808, and the fault is asked with
            // 0, 4096 and 8192.
            const uint32_t piece = std::min(kWritePiece, length - done);
            // A short write is a failure. EIO fills in when errno is 0, since an error of 0 would
            // let the loop go on and report success.
            if (WriteToFile(fd, data + done, piece) != piece)
                error = errno != 0 ? errno : EIO;
            else
                done += piece;
        }
        // close can report a write error that came late, so it fails the save too; an error found
        // earlier is the one returned.
        if (::close(fd) != 0 && error == 0)
            error = errno;
        return error;
    });
}

Expected<std::string> CDMListFile::Write(const CTTBuffer& block)
{
    if (IsKeepingUnread())
        MoveKeptAside();
    const std::string current = GetCurrentPath();
    // Returned as it is when the current file is still kept and no write is tried. The backup
    // attempt does not change error, so a total failure carries the data folder's reason.
    int error = EACCES;
    if (!IsKept(current)) {
        error = WriteWhole(current, block);
        if (error == 0) {
            AfterWrite();
            return current;
        }
    }
    const std::string backup = GetBackupPath();
    if (!IsKept(backup) && WriteWhole(backup, block) == 0) {
        // The save counts as done from here on, although the user is warned; the returned path
        // tells the caller which folder took the data.
        ReportFileFailure(m_owner, backup, m_names.displayName, true);
        AfterWrite();
        return backup;
    }
    return Unexpected(error, std::string("Failed to write ") + m_names.file + ": " + std::strerror(error));
}

void CDMListFile::AfterWrite()
{
    if (m_convertedOlder.empty())
        return;
    m_owner.DeleteConvertedFile(m_convertedOlder, m_conversionCategory, m_conversionText);
    // The empty path marks that no conversion is pending, so later saves do not ask for the
    // deletion again.
    m_convertedOlder.clear();
}

}  // namespace ravelo
