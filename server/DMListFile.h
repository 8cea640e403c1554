#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/Datablock.h"
#include "framework/kernel/ObjectMap.h"
#include "platform/Expected.h"
#include "server/DMOwner.h"

namespace ravelo {

class CDMOwner;
class CTTBuffer;

// A list file: u32 data version, u32 count, the records. Read and written whole.
struct SListFileNames {
    const char* file;         // in the data folder
    const char* olderFile;    // read instead when it exists; null for a list without one
    const char* backupFile;   // its name in the backup folder
    const char* displayName;  // the name the failure reports give
};

// Reasons a load ends with (the list's error text is followed by one of them).
inline constexpr const char* kLoadNotFound = "Not found";
inline constexpr const char* kLoadPermissions = "Permissions are wrong";
inline constexpr const char* kLoadLengthZero = "Length is zero";
inline constexpr const char* kLoadNewer = "File is newer than current version";
inline constexpr const char* kLoadUnknownVersion = "Unknown Version";
inline constexpr const char* kLoadDamaged = "File is damaged";

// The failure box and log item of a data file that cannot be opened (reading) or that was
// written into the backup folder (writing): "failopen" or "failwrite", priority 10.
void ReportFileFailure(CDMOwner& owner, const std::string& path, const std::string& displayName, bool writing);

// The block of a list whose records carry a deleted flag: u32 current version, u32 count, then the
// records not flagged deleted in id order (each record's Write). Returns the count written.
template <class T>
uint32_t BuildListBlock(CTTBuffer& block, const CObjectMap<uint32_t, T>& records);

// Removes a read-only mark and logs it ("readonlyremove"); nothing for a file without one.
void RemoveReadOnly(CDMOwner& owner, const std::string& path);

// The loading and saving that every list file shares.
//
// What a crash or a failure may never do here: leave a file half written (a save replaces the
// file whole or not at all), or write over a file that was not read. A file that exists but is
// refused (newer or unknown version, cannot be opened, damaged) is kept: the list is saved only
// once it changes, and first the file is moved aside under a new name. An older file that was
// converted is deleted only once the list has been written. A copy that a failed save left in
// the backup folder is read at the next load when it is newer than the file it stands for. An
// older file that is refused is kept too, and the current file beside it is read instead.
//
// Used only on the data manager's thread.
class CDMListFile {
public:
    struct SReadOptions {
        bool removeReadOnly = true;
        // A missing current file is the error "Not found" instead of being created empty.
        bool reportMissing = false;
        // Versions below it are "Unknown Version"; 0 for none.
        uint32_t lowestVersion = 0;
    };
    struct SContent {
        std::unique_ptr<CDatablock> block;  // read position after the version
        std::string path;
        uint32_t version = 0;
        bool fromOlder = false;
        bool fromBackup = false;
    };

    CDMListFile(CDMOwner& owner, const SListFileNames& names);

    // Chooses the file, removes a read-only mark, opens it (a missing current file is created
    // empty), reads it whole and checks its version. The failure's text is the load reason.
    Expected<SContent> Read(const SReadOptions& options);
    struct SRecords {
        uint32_t count = 0;  // as the file gives it
        uint32_t version = 0;
        bool fromOlder = false;
        bool fromBackup = false;  // the newer copy of the backup folder: the data folder's is stale
        std::string path;
    };
    // Read, then the u32 count and each record through readRecord (false: it could not be read
    // whole, and the file is kept like a refused one). The failure's text is the load reason.
    Expected<SRecords> ReadRecords(const SReadOptions& options,
                                   const std::function<bool(CTTBuffer& block, uint32_t version)>& readRecord);
    // Reads count records through readOne (given the record's index), the loop of every list and
    // of the children a record counts. False when readOne fails, or when the count is more than
    // the bytes left or a record takes no byte: no file makes a load run longer than its bytes.
    static bool ReadCounted(CTTBuffer& block, uint32_t count, const std::function<bool(uint32_t index)>& readOne);
    // The records of a file that Read gave could not be read whole: it is kept like a refused
    // one. Returns the reason to log.
    std::string RefuseDamaged(const SContent& content);
    // After RefuseDamaged of the older file: true once, and the next Read reads the current file
    // (the list starts again from empty to read it). False when the refused file was no older one.
    bool ReadCurrentInstead();
    // After a load from the older file: once the list is written, the older file is deleted and
    // text is logged under category (priority 100).
    void ConvertOnNextWrite(const std::string& olderPath, const std::string& category, const std::string& text);

    // Whether a save with this flag (only when modified) and this mark writes at all: a list
    // whose file is kept unread is written only after a change.
    bool ShouldWrite(bool onlyIfModified, bool modified) const;
    // Writes the block whole into the data folder, else into the backup folder (reported as a
    // failure); returns the path written. Nothing is written when both fail.
    Expected<std::string> Write(const CTTBuffer& block);
    // The save of a list whose records carry a deleted flag: when it is to be written at all, the
    // block of the records, written, logged "<count> <noun> saved", and the mark cleared; true
    // when the file was written.
    template <class T>
    bool SaveList(const CObjectMap<uint32_t, T>& records, bool onlyIfModified, bool& modified, const char* noun);

    // A list's next id outlives the records its file leaves out (the deleted ones): it is kept
    // in the object store under the file's name, before each save writes the lists.
    // KeptNextId: the larger of nextId and the one kept. KeepNextId: keeps nextId when it passes
    // the one kept.
    uint32_t KeptNextId(uint32_t nextId);
    void KeepNextId(uint32_t nextId);

    bool IsKeepingUnread() const { return !m_keptPaths.empty(); }
    std::string GetCurrentPath() const;
    std::string GetOlderPath() const;
    std::string GetBackupPath() const;

    // Test seam: asked before each piece of a list file is written with the bytes written so
    // far; a non-zero errno fails the write there. Empty (the default) for none.
    using WriteFault = std::function<int(const std::string& path, uint64_t written)>;
    static void SetWriteFaultForTests(WriteFault fault);

private:
    Expected<SContent> ReadPath(const std::string& path, bool isCurrent, const SReadOptions& options);
    // Temporary files that a save cut short by a crash left beside the file.
    void RemoveTemporaryFiles(const std::string& folder, const char* name);
    // Keeps the file unread and gives the reason back as the failure.
    Unexpected Keep(const std::string& path, const char* reason);
    void AddKept(const std::string& path);
    bool IsKept(const std::string& path) const;
    void LogCurrentReadInstead(const std::string& reason);
    // The kept files under new names of their folders; those that cannot be moved stay kept.
    void MoveKeptAside();
    int WriteWhole(const std::string& path, const CTTBuffer& block) const;
    void AfterWrite();

    CDMOwner& m_owner;
    SListFileNames m_names;
    std::vector<std::string> m_keptPaths;
    bool m_olderRefused = false;
    bool m_readCurrentNext = false;
    std::string m_convertedOlder;
    std::string m_conversionCategory;
    std::string m_conversionText;
};

template <class T>
bool CDMListFile::SaveList(const CObjectMap<uint32_t, T>& records, bool onlyIfModified, bool& modified,
                           const char* noun)
{
    if (!ShouldWrite(onlyIfModified, modified))
        return false;
    CDatablock block(0);
    const uint32_t count = BuildListBlock(block, records);
    if (!Write(block))
        return false;
    m_owner.WriteLog("datamanager", std::to_string(count) + " " + noun + " saved", 100, 0);
    modified = false;
    return true;
}

template <class T>
uint32_t BuildListBlock(CTTBuffer& block, const CObjectMap<uint32_t, T>& records)
{
    typename CObjectMap<uint32_t, T>::Position at;
    uint32_t count = 0;
    for (T* record = records.GetFirst(at); record != nullptr; record = records.GetNext(at))
        count += record->IsDeleted() ? 0 : 1;
    block.Write(kDataVersion).Write(count);
    for (T* record = records.GetFirst(at); record != nullptr; record = records.GetNext(at)) {
        if (!record->IsDeleted())
            record->Write(block);
    }
    return count;
}

}  // namespace ravelo
