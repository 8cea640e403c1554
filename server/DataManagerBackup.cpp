// The data manager's backups: copying the data folder's files into a folder, restoring them from
// one, and checking one.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "framework/data/DataMessages.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/Message.h"
#include "server/ClientList.h"
#include "server/DBLayer.h"
#include "server/DMBackupCheck.h"
#include "server/DMPassingList.h"
#include "server/DMTextConversion.h"
#include "server/DataManager.h"
#include "server/FileServerPaths.h"

namespace ravelo {

namespace {

// A copy of a restore waits under this suffix until every copy is made.
constexpr const char* kRestoringSuffix = ".restoring";

// The names the data manager spells its files with; a restore folder's file that matches one
// regardless of case is restored under it.
constexpr const char* kKnownNames[] = {
    "FieldInfo.data",     "Fields.data",      "Tracks.data",         "Events.data",
    "EventSetup.dat",     "Competitors.data", "CompetitorSetup.dat", "Runs.data",
    "RunSetup.dat",       "Merges.data",      "TxTranslations.data", "TxTranslationSetup.dat",
    "Championships.data", "Settings.data",    "Notifications.data",  "Passings.data",
    "Passings.dat",       "Objects.data",
};

// The size test comes first because this form of std::equal reads as many characters from b as a
// has. The casts matter because std::tolower is undefined for negative values, which a plain char
// can hold for bytes of 0x80 and above.
bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Maps "tracks.data" to "Tracks.data", so a restored file lands under the exact name that the
// loaders open on a case-sensitive file system. A name outside the table comes back unchanged.
std::string DataManagerSpelling(const std::string& name)
{
    for (const char* known : kKnownNames) {
        if (SameIgnoringCase(name, known))
            return known;
    }
    return name;
}

// Resolves links and relative parts, and needs an existing path. On failure it sets error and
// returns an empty string, which can't equal the resolved path of an existing folder.
std::string Canonical(const std::string& path, std::error_code& error)
{
    return std::filesystem::canonical(ToNativePath(path), error).string();
}

// symlink_status looks at the entry itself, so a symbolic link counts as not plain even when it
// points to a regular file. A missing path gives false too.
bool IsPlainFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error)) && !error;
}

// The names of the folder's entries that match the pattern, in name order.
std::vector<FindFileData> ListFolder(const std::string& folder, const std::string& pattern)
{
    // All names are gathered before the caller acts on them, so callers can delete or create files
    // in the same folder without disturbing a running search.
    std::vector<FindFileData> entries;
    FindFileData found;
    for (FindHandle search = FindFirstInFolder(found, folder, pattern); search != kInvalidFind;
         FindNextInFolder(found, search))
        entries.push_back(found);
    return entries;
}

std::string ErrorText(int error) { return std::strerror(error); }

}  // namespace

// For "tracks.data" in the restore folder, source keeps that spelling, name becomes "Tracks.data"
// and temporary is the data folder's "Tracks.data.restoring".
struct CDataManager::SRestoredFile {
    std::string source;     // in the restore folder
    std::string name;       // in the data folder
    std::string temporary;  // the copy in the data folder until it is placed
};

CMessage* CDataManager::OnBackupMessage(CMessage& request)
{
    switch (request.GetType()) {
    case DATA_BACKUP: {
        std::string named;
        request.ReadText(named);
        const Expected<std::string> folder = ResolveClientFolder(named, EBackupUse::kBackup);
        if (folder)
            CreateBackup(*folder);
        else
            WriteLog("backupcreate", "Backup refused for directory: '" + named + "' (" + folder.error().text + ")", 10,
                     0);
        // The client waits for the answer either way.
        return new CMessage(DATA_BACKUP, request);
    }
    case DATA_RESTORE:
        return RestoreBackup(request);
    case DATA_VALIDATE_BACKUP:
        return ValidateBackup(request);
    default:
        return nullptr;
    }
}

// The cheap tests on the text run first, then the path is resolved, and the folder comparisons use
// resolved paths on both sides. A link inside the shared folder that leads elsewhere is therefore
// judged by its target.
Expected<std::string> CDataManager::ResolveClientFolder(const std::string& named, EBackupUse use) const
{
    const std::string native = ToNativePath(named);
    if (native.empty() || native[0] != '/')
        return Unexpected(std::string("not an absolute path"));
    if (native.find('\0') != std::string::npos)
        return Unexpected(std::string("a NUL byte in the path"));
    // The parts are tested before resolving, since the canonical path no longer shows that a ".."
    // was there. Comparing whole parts leaves a folder name such as "a..b" allowed.
    for (const auto& part : std::filesystem::path(native)) {
        if (part == "..")
            return Unexpected(std::string("a \"..\" in the path"));
    }
    std::error_code error;
    const std::string folder = Canonical(native, error);
    if (error)
        return Unexpected(error.value(), "it cannot be resolved: " + error.message());
    if (!std::filesystem::is_directory(folder, error))
        return Unexpected(std::string("not a folder"));
    const std::string shared = Canonical(m_sharedFolder, error);
    if (error || !IsInsideFolder(shared, folder))
        return Unexpected(std::string("outside the shared data folder"));
    const std::string data = Canonical(m_dataFolder, error);
    // A check only reads, so kValidate may name the data folder; a backup or restore there would
    // have the same folder as source and target.
    if (use != EBackupUse::kValidate && folder == data)
        return Unexpected(std::string("the data folder itself"));
    // The data manager's own backup folder holds what restores replace and what failed saves
    // wrote: a backup there would pass for such copies, a restore from there would move its
    // files onto themselves.
    if (use != EBackupUse::kValidate && folder == Canonical(m_backupFolder, error))
        return Unexpected(std::string("the data manager's own backup folder"));
    // The canonical path of a folder ends without a slash; callers append file names directly to
    // the result.
    return folder + "/";
}

void CDataManager::CreateBackup(const std::string& folder)
{
    // The copies are taken from the files on disk, so changes still in memory have to be written
    // first.
    SaveAllModified();
    std::string failures;
    // The pattern leaves out older "*.dat" files such as "Passings.dat". A file that fails is
    // noted and the loop goes on, so the other files are still copied.
    for (const FindFileData& entry : ListFolder(m_dataFolder, "*.data")) {
        if (entry.isFolder)
            continue;
        const std::string source = m_dataFolder + entry.name;
        // The target is replaced whole: a link there is replaced, never written through.
        const int error = ReplaceFileAtomically(folder + entry.name, 0644, [&source](const std::string& temporary) {
            DeleteFileUtf8(temporary);
            return CopyFileToNew(source, temporary);
        });
        if (error != 0)
            failures += " " + entry.name + " (" + ErrorText(error) + ")";
    }
    if (!failures.empty()) {
        WriteLog("backupcreate", "Backup in directory: " + folder + " failed for:" + failures, 10, 0);
        return;
    }
    WriteLog("backupcreate", "Backup created in directory: " + folder, 100, 0);
}

// Only collects and checks, without touching the data folder. One entry that is neither a folder
// nor a plain file refuses the whole restore, while folders are skipped.
Expected<std::vector<CDataManager::SRestoredFile>> CDataManager::CollectRestoreFiles(const std::string& folder) const
{
    std::vector<SRestoredFile> files;
    for (const FindFileData& entry : ListFolder(folder, "*.dat*")) {
        if (entry.isFolder)
            continue;
        SRestoredFile file;
        file.source = folder + entry.name;
        file.name = DataManagerSpelling(entry.name);
        // The length test guards the subtraction: with a name shorter than the 10 characters of
        // ".restoring", the unsigned position would wrap and compare would throw.
        // "Tracks.data.restoring" has 21 characters, is compared from position 11 and is skipped.
        if (file.name.size() > std::strlen(kRestoringSuffix) &&
            file.name.compare(file.name.size() - std::strlen(kRestoringSuffix), std::string::npos, kRestoringSuffix) ==
                0)
            continue;
        if (!IsPlainFile(file.source))
            return Unexpected(std::string("[ ") + entry.name + " ] is not a plain file");
        // Two spellings of one name: the first in name order is restored.
        const bool taken = std::any_of(files.begin(), files.end(),
                                       [&file](const SRestoredFile& other) { return other.name == file.name; });
        // Both spellings would share one temporary name. The skipped file isn't in the result, so
        // a restore with the move flag leaves it in its folder.
        if (taken)
            continue;
        file.temporary = m_dataFolder + file.name + kRestoringSuffix;
        files.push_back(std::move(file));
    }
    return files;
}

// Works in stages: check the folder, copy everything under temporary names, close the open files,
// swap by renaming, then reload. Each refusal is logged and returns null, so the requester gets no
// answer in either case.
CMessage* CDataManager::RestoreBackup(CMessage& request)
{
    std::string named;
    uint32_t move = 0;
    uint32_t codePage = 0;
    request.ReadText(named).Read(move).Read(codePage);
    const auto refuse = [this, &named](const std::string& reason) -> CMessage* {
        WriteLog("backuprestore", "Backup not restored from directory: '" + named + "' (" + reason + ")", 10, 0);
        return nullptr;
    };
    if (request.IsReadFailed())
        return refuse("the request is incomplete");
    const Expected<std::string> folder = ResolveClientFolder(named, EBackupUse::kRestore);
    if (!folder)
        return refuse(folder.error().text);
    const int check = CDMBackupCheck(kDataVersion, *folder).CheckAll();
    if (check != CDMBackupCheck::kValid)
        return refuse("the backup check gives " + std::to_string(check));
    Expected<std::vector<SRestoredFile>> files = CollectRestoreFiles(*folder);
    if (!files)
        return refuse(files.error().text);

    // What the restore moves aside is the latest state.
    SaveAllModified();
    // Leftovers of an earlier, interrupted restore would occupy the names that the copies below
    // need.
    for (const FindFileData& stale : ListFolder(m_dataFolder, std::string("*") + kRestoringSuffix))
        DeleteFileUtf8(m_dataFolder + stale.name);
    // The slow part, which can fail for lack of space, happens while the current files are still
    // in place and in use. If copy i fails, copies 0 to i-1 are deleted again.
    for (size_t i = 0; i < files->size(); ++i) {
        const SRestoredFile& file = (*files)[i];
        const int error = CopyFileToNew(file.source, file.temporary);
        if (error == 0)
            continue;
        for (size_t k = 0; k < i; ++k)
            DeleteFileUtf8((*files)[k].temporary);
        return refuse("[ " + file.source + " ] cannot be copied: " + ErrorText(error));
    }

    // A backup without an object store must not be combined with the current one, so in that case
    // the current store is set aside without a replacement.
    const bool hasStore = std::any_of(files->begin(), files->end(),
                                      [](const SRestoredFile& file) { return file.name == kObjectStoreFile; });
    // The passing file and the store are closed before their files are moved. The pending object
    // pointers belong to a transaction of the old store, so they are dropped along with it.
    m_passings->Close();
    m_pendingObjects.clear();
    m_inTransaction = false;
    m_store.reset();
    const Expected<void> placed = PlaceRestoredFiles(*files, !hasStore);
    // The moves have been undone by now, which puts placed copies back under their temporary
    // names, where this loop deletes them. Then the store and the passings are opened again; the
    // other lists stayed in memory and the subscribers keep their subscriptions.
    if (!placed) {
        for (const SRestoredFile& file : *files)
            DeleteFileUtf8(file.temporary);
        OpenObjectStore();
        FlushNotices();
        m_passings->Load();
        return refuse(placed.error().text);
    }
    // The sources are deleted only here, after every file is in place, so a failed restore leaves
    // the client's folder complete.
    for (const SRestoredFile& file : *files) {
        RemoveReadOnly(*this, m_dataFolder + file.name);
        if (move != 0)
            DeleteFileUtf8(file.source);
    }
    WriteLog("backuprestore", "Backup restored from directory: " + *folder, 100, 0);

    // Must come before LoadAll, which converts older files with this code page. The log shows it
    // as a signed number: 0xFFFFFFFF appears as -1.
    SetConversionCodePage(codePage);
    WriteLog("backuprestore", "Code page set to " + std::to_string(static_cast<int32_t>(codePage)), 100, 0);
    // Sent before RemoveAll, since afterwards there would be no subscriber left to receive it.
    // Clients have to subscribe again to get the restored data.
    Broadcast(CMessage(DATA_RELOAD, 0, 0, 0));
    m_clients->RemoveAll();
    LoadAll();
    // The code page lives in memory only: what this load converted is written now, or a start
    // after a crash would convert the same older files again with its own code page.
    SaveAllModified();
    return nullptr;
}

// Expects all temporary copies to exist and the store and passing file to be closed. It returns an
// empty success or the text of the first failure.
Expected<void> CDataManager::PlaceRestoredFiles(const std::vector<SRestoredFile>& files, bool replaceStore)
{
    // Each step moves one file; a failure moves back what the steps before it moved.
    struct SMove {
        std::string from;
        std::string to;
    };
    std::vector<SMove> done;
    // Only moves that succeeded are recorded, so the undo below touches nothing that stayed where
    // it was.
    const auto moveFile = [&done](const std::string& from, const std::string& to) -> int {
        const int error = MoveFileUtf8(from, to);
        if (error == 0)
            done.push_back({from, to});
        return error;
    };
    // A file that doesn't exist yet in the data folder counts as success, because there is nothing
    // to keep. An earlier copy in the backup folder is deleted first, so that folder holds one
    // replaced state per name.
    const auto setAside = [this, &moveFile](const std::string& name) -> int {
        const std::string current = m_dataFolder + name;
        if (!IsPlainFile(current))
            return 0;
        DeleteFileUtf8(m_backupFolder + name);
        return moveFile(current, m_backupFolder + name);
    };
    std::string failure;
    if (replaceStore) {
        if (const int error = setAside(kObjectStoreFile); error != 0)
            failure = std::string(kObjectStoreFile) + " cannot be set aside: " + ErrorText(error);
    }
    // The first failure ends the loop through its condition. For each file the current one leaves
    // before the copy takes its name.
    for (size_t i = 0; failure.empty() && i < files.size(); ++i) {
        if (const int error = setAside(files[i].name); error != 0)
            failure = files[i].name + " cannot be set aside: " + ErrorText(error);
        else if (const int placed = moveFile(files[i].temporary, m_dataFolder + files[i].name); placed != 0)
            failure = files[i].name + " cannot be put in place: " + ErrorText(placed);
    }
    if (failure.empty())
        return {};
    // Reverse order is needed because names are reused. For "Tracks.data" the new file first goes
    // back to "Tracks.data.restoring", which frees the name for the old file returning from the
    // backup folder.
    for (auto step = done.rbegin(); step != done.rend(); ++step)
        MoveFileUtf8(step->to, step->from);
    return Unexpected(failure);
}

// A reply goes out in every case. The result starts as kUnreadable and keeps that value when the
// folder is refused or the request is incomplete, so the client can't tell these from an
// unreadable backup.
CMessage* CDataManager::ValidateBackup(CMessage& request)
{
    std::string named;
    uint32_t unused = 0;
    request.ReadText(named).Read(unused);
    int result = CDMBackupCheck::kUnreadable;
    const Expected<std::string> folder = ResolveClientFolder(named, EBackupUse::kValidate);
    if (folder && !request.IsReadFailed())
        result = CDMBackupCheck(kDataVersion, *folder).CheckAll();
    else
        WriteLog("backuprestore",
                 "Backup validation refused for directory: '" + named + "' (" +
                     (folder ? std::string("the request is incomplete") : folder.error().text) + ")",
                 10, 0);
    // Written after a refusal as well, which therefore leaves two log entries: the reason at
    // priority 10 and "failed" at 100.
    WriteLog("backuprestore",
             "Backup validation in directory: '" + named + "' " + (result == 0 ? "succeeded" : "failed"), 100, 0);
    auto* reply = new CMessage(DATA_BACKUP_VALIDATED, request);
    reply->Write(static_cast<uint32_t>(result));
    return reply;
}

}  // namespace ravelo
