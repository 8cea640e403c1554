#pragma once

#include <cstdint>
#include <string>

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/ModuleDescriptor.h"
#include "platform/Expected.h"

namespace ravelo {

class CTTBuffer;
struct SServedPath;

// Module 1, "File Server": lists, fetches, stores and deletes files of the program, shared data
// and documents folders for other modules, answering each request with a reply of its type. It
// keeps no state between requests and no file open after a reply.
//
// Every name is relative to its folder kind's folder and must stay inside it: absolute names,
// drive letters, ".." parts and symbolic links that lead outside are refused, answered as a
// missing file (or as a file that cannot be opened, for a store) and logged. The program folder
// (kind 0) is read-only for every module outside this process: a module of another process,
// on this computer or another, may list and fetch there but not store or delete; what came in
// on a kernel link is never of this process. The running program's file is never stored over
// or deleted, in any folder.
//
// The shared data folder also holds what the server itself runs on; another program, whatever
// folder kind and name lead there, may not store or delete in "Config", "Log" or "Data" (but for
// the restore staging folder "Data\RestoreBackup"), nor fetch from "Config" (the remote password's
// verifier lies there). Those requests get the answer of a file that cannot be opened or found.
class CWebFileManager : public CBaseModule {
public:
    static constexpr uint16_t kModuleId = 1;

    // Message types.
    static constexpr uint16_t kListFolder = 16;
    static constexpr uint16_t kFetchFile = 18;
    static constexpr uint16_t kStoreFile = 19;
    static constexpr uint16_t kDeleteFile = 21;

    // Folder kinds.
    static constexpr uint32_t kProgramFolder = 0;
    static constexpr uint32_t kSharedDataFolder = 1;
    static constexpr uint32_t kDocumentsFolder = 2;

    // Reply texts, followed by the file's path.
    static constexpr const char* kCannotFind = "Cannot find file:\r\n";
    static constexpr const char* kAlreadyExists = "File already exists:\r\n";
    static constexpr const char* kUnableToOpen = "Unable to open file:\r\n";
    static constexpr const char* kUnableToDelete = "Unable to delete file:\r\n";

    CWebFileManager() = default;
    ~CWebFileManager() override = default;

    CMessage* HandleMessage(CMessage* msg) override;
    // Nothing to broadcast: the module has no subscribers.
    void SendToClients(CMessage* msg, bool flag) override;

    CMessage* ListFolder(CMessage& request);
    CMessage* SendFile(CMessage& request);
    CMessage* ReceiveFile(CMessage& request);
    CMessage* DeleteFile(CMessage& request);

    // Writes the entries of folderPath (a canonical folder inside base) and of all its subfolders,
    // depth first, each folder followed at once by what lies below it; counter is the id of the
    // last entry written (-1 before the first). Returns the number of entries written. Entries
    // that are symbolic links to something inside base are listed as what they point to but
    // not descended into; links that lead outside are left out.
    uint32_t ListFolderRecursive(int& counter, int32_t parentId, uint32_t depth, const std::string& folderPath,
                                 const std::string& relativeFolder, CTTBuffer& reply, const std::string& base);

    // The folder of a kind as the package names it (ends with '/'); empty for an unknown kind.
    static std::string FolderOfKind(uint32_t kind);

    // A request from a module of this process (the only peers that may change the program
    // folder): made here, not received over a kernel link.
    bool IsLocalPeer(const CMessage& msg) const;

private:
    uint32_t ListOpenFolder(int folderFd, int& counter, int32_t parentId, uint32_t depth, const std::string& folderPath,
                            const std::string& relativeFolder, CTTBuffer& reply, const std::string& base);
    // The name resolved inside the kind's folder; a refusal is logged and its error text is the
    // reason.
    Expected<SServedPath> ResolveFileName(const CMessage& request, const char* operation, bool complete, uint32_t kind,
                                          const std::string& folder, const std::string& name, bool writes);
    // Why another program may not reach the canonical path target; empty when it may.
    static std::string ServerAreaReason(const std::string& target, bool writes);
    void LogRefusal(const CMessage& request, const char* operation, uint32_t kind, const std::string& name,
                    const std::string& reason);
    // Ends the reply with what a refused peer is told: 0, the answer's text, the name as it asked
    // for it (never a folder of this computer) and the reason the log gives.
    static CMessage* Refused(CMessage* reply, const char* text, const std::string& name, const std::string& reason);
};

CBaseModule* CreateFileServerModule();
ModuleDescriptor GetFileServerModule();

}  // namespace ravelo
