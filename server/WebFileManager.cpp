/*
 * Answers list, fetch, store and delete requests on files below the package's folders.
 * HandleMessage picks a handler by message type; the handler reads the request, turns the folder
 * kind into a path with FolderOfKind and builds a reply that starts with the request id. Fetch,
 * store and delete pass the name through ResolveFileName, which applies the access rules before
 * the disk is changed or a file is opened. ListFolder resolves its name itself and then walks the
 * tree through ListFolderRecursive and ListOpenFolder.
 */
#include "server/WebFileManager.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleContainer.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/SocketPair.h"
#include "framework/kernel/TextConversion.h"
#include "platform/Folders.h"
#include "server/FileServerPaths.h"

namespace ravelo {

namespace {

constexpr size_t kPiece = 4096;
// The search pattern of a folder (its path, a separator and "*") must fit in this many bytes.
constexpr size_t kMaxPattern = 511;
// Deeper folders are not listed; only a mount loop could make a tree this deep.
constexpr uint32_t kMaxDepth = 64;
// A fetched file travels as one message.
constexpr int64_t kMaxFileLength = 0x7FFFFFFF;
constexpr const char* kRunningProgram = "it is the running program";

// 100-ns units from 1601-01-01 to 1970-01-01.
constexpr uint64_t kFileTimeEpoch = 116444736000000000ull;

uint32_t LowFileTime(const struct stat& info)
{
    // Seconds become 100-ns ticks by multiplying, nanoseconds by dividing, and the offset moves
    // the start to 1601. For 1970-01-01 00:00:00 the sum is the offset alone, whose low half is
    // 0xD53E8000.
    const uint64_t ticks = static_cast<uint64_t>(info.st_mtim.tv_sec) * 10000000ull +
                           static_cast<uint64_t>(info.st_mtim.tv_nsec) / 100u + kFileTimeEpoch;
    // The low half wraps after 2^32 ticks, about 429 seconds, so it can show that two times differ
    // but not which one is later.
    return static_cast<uint32_t>(ticks & 0xFFFFFFFFu);
}

// Reads a whole request; false when it was cut short.
bool ReadHead(CMessage& request, uint32_t& requestId, uint32_t& kind, std::string& name)
{
    // The fields must be read in this order. The outcome is tested once after the last read, so on
    // false the outputs may be only partly filled and serve for the log at most.
    request.Read(requestId).Read(kind).ReadText(name);
    return !request.IsReadFailed();
}

// Loops because write may take fewer bytes than asked. 10000 bytes go out as 4096, 4096 and 1808
// when each call takes its whole piece; empty content makes no call and succeeds, which stores an
// empty file. On false, errno still holds the cause.
bool WriteAll(int fd, const std::vector<char>& content)
{
    size_t done = 0;
    while (done < content.size()) {
        const size_t piece = std::min(kPiece, content.size() - done);
        const ssize_t n = ::write(fd, content.data() + done, piece);
        if (n < 0) {
            // A signal came before anything was written, so the same piece is tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The parts of a canonical path below a canonical folder, lower case; false when it lies
// elsewhere.
bool PartsBelow(const std::string& base, const std::string& target, std::vector<std::string>& parts)
{
    if (!IsInsideFolder(base, target))
        return false;
    parts.clear();
    // Skips the base and its separator. With base "/srv/d" (6 characters) the parts of
    // "/srv/d/Log/A.txt" start at 7 and become "log" and "a.txt". The root already ends in its
    // separator, so adding one there would cut off the first letter of the first part.
    size_t start = base == "/" ? 1 : base.size() + 1;
    while (start < target.size()) {
        size_t end = target.find('/', start);
        if (end == std::string::npos)
            end = target.size();
        std::string part = target.substr(start, end - start);
        MakeLower(part);
        parts.push_back(std::move(part));
        start = end + 1;
    }
    return true;
}

// Moves the finished temporary file into place; without overwrite an entry that appeared
// meanwhile is not replaced (EEXIST).
int PlaceFile(const std::string& temporary, const std::string& target, bool overwrite)
{
    // A plain rename replaces an existing target in one step, so a reader finds either the old
    // file or the new one.
    if (overwrite)
        return ::rename(temporary.c_str(), target.c_str()) == 0 ? 0 : errno;
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // Only these two codes mean that the no-replace rename is not supported here. Others, EEXIST
    // among them, are real results and go back to the caller.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the no-replace rename: a hard link refuses an existing target too.
    if (::link(temporary.c_str(), target.c_str()) != 0)
        return errno;
    ::unlink(temporary.c_str());
    // After the link both names led to the same file, so removing the temporary one left the
    // content under the target name.
    return 0;
}

}  // namespace

CBaseModule* CreateFileServerModule() { return new CWebFileManager(); }

ModuleDescriptor GetFileServerModule()
{
    ModuleDescriptor descriptor;
    descriptor.moduleId = CWebFileManager::kModuleId;
    // The size limit cuts a name that would not fit in the descriptor's array and keeps it
    // terminated.
    std::snprintf(descriptor.name, sizeof descriptor.name, "%s", "File Server");
    descriptor.threadFlag = 0;
    descriptor.factory = &CreateFileServerModule;
    return descriptor;
}

// The message is handed over to this method, so it is deleted here even though nobody receives it.
void CWebFileManager::SendToClients(CMessage* msg, bool flag) { delete msg; }

std::string CWebFileManager::FolderOfKind(uint32_t kind)
{
    // The range is tested before the cast below: kind 256 cast to uint8_t would be 0 and would
    // pass as the program folder. The empty result is what callers turn into "there is no folder
    // of this kind".
    if (kind > kDocumentsFolder || g_pPackage == nullptr)
        return {};
    return g_pPackage->GetFolder(static_cast<uint8_t>(kind));
}

bool CWebFileManager::IsLocalPeer(const CMessage& msg) const
{
    // These values serve while the module is in no container; a container's own ids take their
    // place.
    uint32_t ownKernel = OwnKernelId();
    int64_t ownComputer = OwnComputerId();
    if (CModuleContainer* container = GetContainer()) {
        ownKernel = container->GetKernelId();
        ownComputer = container->GetComputerId();
    }
    // Whatever a message came in on is another program's, whatever its
    // header and its link's hello say. 0 names this program and this computer.
    if (msg.CameOverLink())
        return false;
    // Both halves must match. A message with source kernel 0 and this computer's id is local,
    // while one with the right kernel id but another computer's id is not.
    const bool sameKernel = msg.GetSourceKernel() == 0 || msg.GetSourceKernel() == ownKernel;
    const bool sameComputer = msg.GetSourceComputer() == 0 || msg.GetSourceComputer() == ownComputer;
    return sameKernel && sameComputer;
}

std::string CWebFileManager::ServerAreaReason(const std::string& target, bool writes)
{
    const std::string folder = FolderOfKind(kSharedDataFolder);
    if (folder.empty())
        return {};
    // The target is a canonical path, so the folder must be made canonical too; a symbolic link in
    // the package's path would otherwise keep the two from matching. realpath allocates the
    // result, which is copied and freed at once.
    char* real = ::realpath(folder.c_str(), nullptr);
    if (real == nullptr)
        return {};
    const std::string base = real;
    std::free(real);
    std::vector<std::string> parts;
    // The folders are compared without case: a peer may write names as on a Windows server.
    if (!PartsBelow(base, target, parts) || parts.empty())
        return {};
    // Tested before the writes flag, because this folder is closed to fetches as well as to
    // changes.
    if (parts[0] == "config")
        return "the server's settings are not served to other programs";
    if (!writes)
        return {};
    if (parts[0] == "log")
        return "the server's log folder is read-only for other programs";
    // More than two parts are needed, so that only entries below the staging folder are open:
    // "data/restorebackup/a.zip" has three parts and passes, while "data/restorebackup" itself has
    // two and is refused.
    if (parts[0] == "data" && !(parts.size() > 2 && parts[1] == "restorebackup"))
        return "the server's data files are read-only for other programs";
    return {};
}

void CWebFileManager::LogRefusal(const CMessage& request, const char* operation, uint32_t kind, const std::string& name,
                                 const std::string& reason)
{
    // The longest text, with each number at its full width, is under 70 characters, so the
    // description of the peer is not cut.
    char peer[96];
    std::snprintf(peer, sizeof peer, "module 0x%04X of kernel %u on computer 0x%" PRIX64,
                  static_cast<unsigned>(request.GetSourceModule()), static_cast<unsigned>(request.GetSourceKernel()),
                  static_cast<uint64_t>(request.GetSourceComputer()));
    WriteLog("filerefused",
             std::string("Refused ") + operation + " of \"" + name + "\" in folder kind " + std::to_string(kind) +
                 " from " + peer + ": " + reason,
             50, 0);
}

// Returns a new reply, or null when there is nothing to answer. The request is only borrowed: no
// handler deletes it.
CMessage* CWebFileManager::HandleMessage(CMessage* msg)
{
    if (msg == nullptr)
        return nullptr;
    switch (msg->GetType()) {
    case kListFolder:
        return ListFolder(*msg);
    case kFetchFile:
        return SendFile(*msg);
    case kStoreFile:
        return ReceiveFile(*msg);
    case kDeleteFile:
        return DeleteFile(*msg);
    default:
        DebugPrint("Message 0x%08X not implemented (0x%04X -> 0x%04X)!\r\n", static_cast<unsigned>(msg->GetType()),
                   static_cast<unsigned>(msg->GetSourceModule()), static_cast<unsigned>(msg->GetDestModule()));
        return nullptr;
    }
}

// --- Listing ------------------------------------------------------------------

CMessage* CWebFileManager::ListFolder(CMessage& request)
{
    uint32_t requestId = 0;
    uint32_t kind = 0;
    std::string relative;
    const bool complete = ReadHead(request, requestId, kind, relative);

    auto* reply = new CMessage(kListFolder, request);
    reply->Write(requestId);
    // The number of entries is known only after the walk, so a 0 is written here and its position
    // kept. Every early return below thus already sends a valid empty listing.
    const uint32_t countAt = reply->GetPosition();
    reply->Write(static_cast<uint32_t>(0));

    const std::string folder = FolderOfKind(kind);
    std::vector<std::string> parts;
    std::string reason;
    if (!complete) {
        LogRefusal(request, "the listing", kind, relative, "the request is incomplete");
        return reply;
    }
    if (folder.empty()) {
        LogRefusal(request, "the listing", kind, relative, "there is no folder of this kind");
        return reply;
    }
    // An empty name is not turned down here, unlike in ResolveFileName, as listing the kind's
    // folder itself is a normal request.
    if (!SplitRelativeName(relative, parts, reason)) {
        LogRefusal(request, "the listing", kind, relative, reason);
        return reply;
    }
    const SServedPath path = ResolveServedPath(folder, parts);
    if (path.result == SServedPath::kOutside) {
        LogRefusal(request, "the listing", kind, relative, path.reason);
        return reply;
    }
    if (path.result != SServedPath::kInside || !path.exists)
        return reply;  // a missing folder lists nothing

    int counter = -1;
    // The counter starts at -1, so the first entry gets id 0, and -1 as parent cannot be mistaken
    // for an entry's id.
    const uint32_t count = ListFolderRecursive(counter, -1, 0, path.resolved, relative, *reply, path.base);
    // Goes back to overwrite the placeholder with the real count, then returns to the end so that
    // the entries stay part of the reply.
    const uint32_t end = reply->SetPosition(countAt);
    reply->Write(count);
    reply->SetPosition(end);
    return reply;
}

uint32_t CWebFileManager::ListFolderRecursive(int& counter, int32_t parentId, uint32_t depth,
                                              const std::string& folderPath, const std::string& relativeFolder,
                                              CTTBuffer& reply, const std::string& base)
{
    // The 2 stands for the separator and the "*". A path of 509 bytes makes 511 and is listed; one
    // of 510 is not.
    if (folderPath.size() + 2 > kMaxPattern)
        return 0;
    const int fd = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    return ListOpenFolder(fd, counter, parentId, depth, folderPath, relativeFolder, reply, base);
}

// Lists through an open descriptor instead of a path, so that a folder renamed or swapped during
// the walk cannot lead it elsewhere. Takes over folderFd and closes it on every way out.
uint32_t CWebFileManager::ListOpenFolder(int folderFd, int& counter, int32_t parentId, uint32_t depth,
                                         const std::string& folderPath, const std::string& relativeFolder,
                                         CTTBuffer& reply, const std::string& base)
{
    // From here the stream owns the descriptor, and closedir at the end closes both. folderFd
    // stays usable for the calls below until then, so closedir must come after the loop. Each
    // level keeps its folder open while its subfolders are listed, at most 65 at once (depths 0 to
    // 64).
    DIR* dir = ::fdopendir(folderFd);
    if (dir == nullptr) {
        ::close(folderFd);
        return 0;
    }
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        names.emplace_back(entry->d_name);
    }
    // Name order, so that a listing does not depend on the file system's order.
    std::sort(names.begin(), names.end());

    uint32_t count = 0;
    for (const std::string& name : names) {
        struct stat info {};
        // An entry that vanished since the names were read is skipped before it gets an id, so the
        // ids have no gaps.
        if (::fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // Decided from the entry itself, before info may be overwritten with a link's target. A
        // link to a folder is therefore marked as a folder but not entered, which also keeps links
        // from making the walk circle.
        bool descend = S_ISDIR(info.st_mode);
        if (S_ISLNK(info.st_mode)) {
            descend = false;
            char* target = ::realpath(platform::JoinPath(folderPath, name).c_str(), nullptr);
            const bool inside = target != nullptr && IsInsideFolder(base, target);
            std::free(target);
            // The second call follows the link, so the size, time and folder mark written below
            // are those of the target.
            if (!inside || ::fstatat(folderFd, name.c_str(), &info, 0) != 0)
                continue;
        }

        // The counter is shared by all levels. For a folder "a" holding "x", followed by a file
        // "b", the entries are a (id 0, parent -1, depth 0), x (id 1, parent 0, depth 1) and b (id
        // 2, parent -1, depth 0).
        ++counter;
        const int32_t id = counter;
        reply.Write(static_cast<uint32_t>(id));
        reply.Write(parentId);
        reply.WriteText(name);
        reply.WriteText(relativeFolder);
        reply.WriteText("");
        reply.Write(depth);
        reply.Write(static_cast<uint32_t>(S_ISDIR(info.st_mode) ? 1 : 0));
        // The field holds 32 bits: a file of 5 GiB, 5368709120 bytes, is written as 1073741824.
        reply.Write(static_cast<uint32_t>(static_cast<uint64_t>(info.st_size) & 0xFFFFFFFFu));
        reply.Write(LowFileTime(info));
        ++count;

        if (descend && depth + 1 <= kMaxDepth) {
            const std::string subPath = platform::JoinPath(folderPath, name);
            // Names in the reply are joined with a backslash, while paths on disk go through
            // JoinPath. Below "Pics" the folder "Logos" is written as "Pics\Logos".
            const std::string subRelative = relativeFolder.empty() ? name : relativeFolder + "\\" + name;
            if (subPath.size() + 2 > kMaxPattern)
                continue;
            // Opened relative to the parent's descriptor and without following links: if the
            // folder was replaced by a link since it was examined, the open fails and only its
            // entry is listed.
            const int subFd = ::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (subFd >= 0)
                count += ListOpenFolder(subFd, counter, id, depth + 1, subPath, subRelative, reply, base);
        }
    }
    ::closedir(dir);
    return count;
}

// --- Fetch ----------------------------------------------------------------------

CMessage* CWebFileManager::Refused(CMessage* reply, const char* text, const std::string& name,
                                   const std::string& reason)
{
    // The caller must have written the request id already, since this adds the rest of the reply.
    reply->Write(static_cast<uint32_t>(0)).WriteText(text + name + "\r\nRefused: " + reason);
    return reply;
}

// Checks the name of a fetch, store or delete request and resolves it inside
// its folder kind's folder; the refusal's reason, logged, when the request
// must be refused. Writes into the program folder are for this program only.

Expected<SServedPath> CWebFileManager::ResolveFileName(const CMessage& request, const char* operation, bool complete,
                                                       uint32_t kind, const std::string& folder,
                                                       const std::string& name, bool writes)
{
    std::vector<std::string> parts;
    std::string reason;
    // The chain keeps the first reason that applies. When SplitRelativeName fails it has set the
    // reason and returned false, so control reaches the last branch, whose test for an empty
    // reason leaves that text as it is.
    if (!complete)
        reason = "the request is incomplete";
    else if (folder.empty())
        reason = "there is no folder of this kind";
    else if (SplitRelativeName(name, parts, reason) && parts.empty())
        reason = "the name names no file";
    else if (reason.empty() && writes && kind == kProgramFolder && !IsLocalPeer(request))
        reason = "the program folder is read-only for other programs";
    if (!reason.empty()) {
        LogRefusal(request, operation, kind, name, reason);
        return Unexpected(reason);
    }
    SServedPath path = ResolveServedPath(folder, parts);
    if (path.result == SServedPath::kOutside) {
        LogRefusal(request, operation, kind, name, path.reason);
        return Unexpected(path.reason);
    }
    // Only a name that resolved inside its folder is tested here. The kNoFolder result goes back
    // untested, which is why ReceiveFile makes this check itself before it creates folders.
    if (path.result == SServedPath::kInside && !IsLocalPeer(request)) {
        // Both the entry and what it leads to: a link may point into the server's folders.
        for (const std::string& target : {platform::JoinPath(path.parent, path.leaf), path.resolved}) {
            reason = ServerAreaReason(target, writes);
            if (!reason.empty()) {
                LogRefusal(request, operation, kind, name, reason);
                return Unexpected(reason);
            }
        }
    }
    // Success does not mean that the file exists: callers still have to look at result and exists.
    return path;
}

CMessage* CWebFileManager::SendFile(CMessage& request)
{
    uint32_t requestId = 0;
    uint32_t kind = 0;
    std::string name;
    const bool complete = ReadHead(request, requestId, kind, name);
    const std::string folder = FolderOfKind(kind);
    const std::string shownPath = folder + "\\" + name;

    // Builds a fresh reply each time, so it can also be used after a half-filled one was given up.
    auto missing = [&]() {
        auto* reply = new CMessage(kFetchFile, request);
        reply->Write(requestId).Write(static_cast<uint32_t>(0)).WriteText(kCannotFind + shownPath);
        return reply;
    };

    const Expected<SServedPath> resolved = ResolveFileName(request, "the fetch", complete, kind, folder, name, false);
    if (!resolved) {
        auto* reply = new CMessage(kFetchFile, request);
        reply->Write(requestId);
        return Refused(reply, kCannotFind, name, resolved.error().text);
    }
    const SServedPath& path = *resolved;

    int fd = -1;
    struct stat info {};
    if (path.result == SServedPath::kInside && path.exists) {
        // The path is already resolved, so a link found here now is new and is not followed.
        // O_NONBLOCK keeps the open from hanging on a named pipe without a writer.
        fd = ::open(path.resolved.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        // The checks use the open descriptor, so they hold for the very file that is read below,
        // whatever happens to its name.
        if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxFileLength)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        WriteLog("filenotfound", "Cannot find file: " + shownPath, 100, 0);
        return missing();
    }
    // A reply above the links' frame limit would make the requester's kernel drop the link.
    const uint64_t replySize = 12u + name.size() + 4u + static_cast<uint64_t>(info.st_size);
    // For "a.txt" with 1000 bytes replySize is 12 + 5 + 4 + 1000 = 1021.
    if (replySize > CSocketPair::GetMaxPayload()) {
        ::close(fd);
        WriteLog("filetoolarge",
                 "The file is too large to be sent (" + std::to_string(info.st_size) + " bytes): " + shownPath, 50, 0);
        return missing();
    }

    // The cast loses nothing, as lengths above kMaxFileLength were turned away after the open.
    const uint32_t length = static_cast<uint32_t>(info.st_size);
    auto reply = std::make_unique<CMessage>(kFetchFile, request);
    reply->Write(requestId).Write(static_cast<uint32_t>(1)).WriteText(name).Write(length);
    const uint32_t start = reply->GetPosition();
    // The content is read straight into the reply's buffer, without a copy in between. If the room
    // cannot be had, the loop is skipped and the request ends like an unreadable file.
    bool whole = reply->Grow(length);
    uint32_t done = 0;
    while (whole && done < length) {
        // Never asks for more than the announced length, so a file that grows meanwhile is sent up
        // to its earlier size.
        const size_t piece = std::min<size_t>(kPiece, length - done);
        const ssize_t n = ::read(fd, reply->GetData() + start + done, piece);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            whole = false;
        else
            done += static_cast<uint32_t>(n);
    }
    ::close(fd);
    if (!whole) {
        // Shorter than it was a moment ago, or unreadable: no half file goes out.
        WriteLog("filenotfound", "Cannot find file: " + shownPath, 100, 0);
        return missing();
    }
    // The reads above filled the buffer without moving the position, so it is set behind the
    // content here.
    reply->SetPosition(start + length);
    return reply.release();
}

// --- Store ----------------------------------------------------------------------

CMessage* CWebFileManager::ReceiveFile(CMessage& request)
{
    uint32_t requestId = 0;
    uint32_t kind = 0;
    std::string name;
    uint32_t unused = 0;
    uint32_t overwrite = 0;
    std::vector<char> content;
    // The fourth field is not used but has to be read, as overwrite and the content follow it.
    request.Read(requestId).Read(kind).ReadText(name).Read(unused).Read(overwrite).ReadBlock(content);
    const bool complete = !request.IsReadFailed();
    const std::string folder = FolderOfKind(kind);
    const std::string shownPath = folder + "\\" + name;

    auto* reply = new CMessage(kStoreFile, request);
    reply->Write(requestId);
    // Completes the one reply made above, so it may run only once and its result must be returned
    // directly.
    auto fail = [&](const char* text) {
        reply->Write(static_cast<uint32_t>(0)).WriteText(text + shownPath);
        return reply;
    };

    auto refuse = [&](const std::string& reason) { return Refused(reply, kUnableToOpen, name, reason); };
    Expected<SServedPath> resolved = ResolveFileName(request, "the store", complete, kind, folder, name, true);
    if (!resolved)
        return refuse(resolved.error().text);
    if (resolved->result == SServedPath::kNoFolder) {
        // A folder the consoles write into (points schemes, templates, pictures) is made on the
        // first store; the name is checked again on what was made.
        std::vector<std::string> parts;
        std::string reason;
        SplitRelativeName(name, parts, reason);
        // ResolveFileName did not apply the server area rule to this result. It is applied to the
        // path as it would be, before any folder is made, so that a refused store leaves no new
        // folders behind.
        if (!IsLocalPeer(request)) {
            std::string target = resolved->base;
            for (const std::string& part : parts)
                target = platform::JoinPath(target, part);
            reason = ServerAreaReason(target, true);
        }
        // The order matters: with a reason already set, MakeServedFolders is not called.
        if (!reason.empty() || !MakeServedFolders(resolved->base, parts, reason)) {
            LogRefusal(request, "the store", kind, name, reason);
            return refuse(reason);
        }
        resolved = ResolveFileName(request, "the store", complete, kind, folder, name, true);
        if (!resolved)
            return refuse(resolved.error().text);
    }
    const SServedPath& path = *resolved;
    if (path.result != SServedPath::kInside)
        return fail(kUnableToOpen);

    struct stat existing {};
    const bool exists = path.exists && ::stat(path.resolved.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return fail(kUnableToOpen);
    // Comes before the overwrite test, so the running program is refused whether or not
    // overwriting was asked for.
    if (exists && platform::IsRunningProgramFile(path.resolved, true)) {
        LogRefusal(request, "the store", kind, name, kRunningProgram);
        return refuse(kRunningProgram);
    }
    // Gives the answer before anything is written. A file that appears after this point is caught
    // by PlaceFile, which then returns EEXIST.
    if (exists && overwrite == 0)
        return fail(kAlreadyExists);

    // Written beside the target and moved over it at the end: a failed write never leaves a
    // half-written file, and a reader never sees one.
    const size_t slash = path.resolved.find_last_of('/');
    // The temporary file must lie in the target's folder, because a rename cannot cross file
    // systems. For "/a.txt" the slash is at 0 and the cut would give an empty path, hence the
    // special case.
    const std::string targetFolder = slash == 0 ? "/" : path.resolved.substr(0, slash);
    std::string temporary = platform::JoinPath(targetFolder, ".upload-XXXXXX");
    // mkostemp writes the name it chose over the X's, so it needs a terminated buffer that it may
    // change.
    std::vector<char> pattern(temporary.begin(), temporary.end());
    pattern.push_back('\0');
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        WriteLog("failwrite", "Unable to open file: " + shownPath + " (" + std::strerror(errno) + ")", 10, 0);
        return fail(kUnableToOpen);
    }
    // mkostemp creates files that only their owner can open, so the mode is set right after this:
    // a replaced file keeps its permission bits, a new one gets 0644.
    temporary = pattern.data();
    ::fchmod(fd, exists ? (existing.st_mode & 07777) : 0644);
    int error = 0;
    // The content is forced to disk before the rename, so that after a crash the target name does
    // not lead to data that was never written.
    if (!WriteAll(fd, content) || ::fsync(fd) != 0)
        error = errno != 0 ? errno : EIO;
    // close can report a late write error too, but an earlier error is the one worth keeping.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0)
        error = PlaceFile(temporary, path.resolved, overwrite != 0);
    if (error != 0) {
        ::unlink(temporary.c_str());
        if (error == EEXIST)
            return fail(kAlreadyExists);
        WriteLog("failwrite", "Unable to write file: " + shownPath + " (" + std::strerror(error) + ")", 10, 0);
        return fail(kUnableToOpen);
    }
    reply->Write(static_cast<uint32_t>(1)).WriteText(name);
    return reply;
}

// --- Delete ---------------------------------------------------------------------

CMessage* CWebFileManager::DeleteFile(CMessage& request)
{
    uint32_t requestId = 0;
    uint32_t kind = 0;
    std::string name;
    const bool complete = ReadHead(request, requestId, kind, name);
    const std::string folder = FolderOfKind(kind);
    const std::string shownPath = folder + name;

    auto* reply = new CMessage(kDeleteFile, request);
    reply->Write(requestId);
    auto fail = [&](const char* text) {
        reply->Write(static_cast<uint32_t>(0)).WriteText(text + shownPath);
        return reply;
    };

    auto refuse = [&](const std::string& reason) { return Refused(reply, kCannotFind, name, reason); };
    const Expected<SServedPath> resolved = ResolveFileName(request, "the deletion", complete, kind, folder, name, true);
    if (!resolved)
        return refuse(resolved.error().text);
    const SServedPath& path = *resolved;
    struct stat info {};
    // stat follows links, so a link to a regular file can be deleted, while folders and links to
    // folders are answered as missing.
    if (path.result != SServedPath::kInside || !path.exists || ::stat(path.resolved.c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode))
        return fail(kCannotFind);

    // A link is removed itself; what it points to stays.
    const std::string entry = platform::JoinPath(path.parent, path.leaf);
    // Tests the entry and not what it resolves to, as the entry is what unlink removes.
    if (platform::IsRunningProgramFile(entry, false)) {
        LogRefusal(request, "the deletion", kind, name, kRunningProgram);
        return refuse(kRunningProgram);
    }
    if (::unlink(entry.c_str()) != 0) {
        // Saved at once, since building the log text may change errno.
        const int error = errno;
        WriteLog("failwrite", "Unable to delete file: " + shownPath + " (" + std::strerror(error) + ")", 10, 0);
        return fail(kUnableToDelete);
    }
    reply->Write(static_cast<uint32_t>(1)).WriteText(shownPath);
    return reply;
}

}  // namespace ravelo
