/*
 * Wraps POSIX file calls behind UTF-8 paths: a path is run through ToNativePath before it reaches
 * the system, and failures come back as errno values, as -1 with errno set, or as an empty result.
 * ReadFromFile and WriteToFile hide short transfers and interrupted calls, and the copy that
 * MoveFileUtf8 falls back on is built on them. A folder search reads the whole folder when it
 * starts, then hands out entries from memory through a handle that must be run to its end or
 * closed. ReplaceFileAtomically is the base for whole-file writes: the content goes into a
 * temporary neighbour that is synced and then renamed over the target.
 */
#include "framework/kernel/FileHelpers.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/TextConversion.h"
#include "platform/Folders.h"

namespace ravelo {

// A finished, sorted listing plus the index of the entry to hand out next. Since nothing is read
// from the folder later, files added or removed during the search don't change its results.
struct FolderSearch {
    std::vector<FindFileData> entries;
    size_t next = 0;
};

namespace {

// Measured in bytes on folder, separator and pattern together.
constexpr size_t kMaxSearchPath = 511;

// Opens path for reading when it is a regular file; O_NONBLOCK keeps a FIFO
// from stalling the open.
int OpenRegularForRead(int& fd, const std::string& path)
{
    fd = ::open(ToNativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno;
    struct stat st;
    int error = 0;
    if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (S_ISDIR(st.st_mode)) {
        error = EISDIR;
    } else if (!S_ISREG(st.st_mode)) {
        error = EINVAL;
    }
    // The non-blocking flag was needed for the open alone; it is cleared so that the caller gets
    // an ordinary blocking descriptor.
    if (error == 0) {
        int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0)
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        return 0;
    }
    ::close(fd);
    // A rejected folder or device did open, so the descriptor is closed and reset here; the caller
    // sees kInvalidFile with the error, as after a failed open.
    fd = kInvalidFile;
    return error;
}

// Folds ASCII letters without consulting the locale. Bytes of multi-byte UTF-8 characters pass
// unchanged and so must match exactly.
char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Works on bytes, so '?' takes one byte, not one UTF-8 character. The whole name must match, not
// just a part of it.
bool WildcardMatch(const char* pattern, const char* name)
{
    // Iterative '*' matching with one backtrack point.
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (*name != '\0') {
        if (*pattern == '*') {
            // Lets '*' match nothing at first and remembers where to resume. A later '*'
            // overwrites the earlier one, which suffices because everything before it has already
            // matched.
            starPattern = ++pattern;
            starName = name;
        } else if (*pattern == '?' || (*pattern != '\0' && FoldCase(*pattern) == FoldCase(*name))) {
            ++pattern;
            ++name;
        } else if (starPattern != nullptr) {
            // Gives the last '*' one more byte and retries. With "*.xml" and "a.b.xml", the first
            // '.' matches but 'b' fails against 'x', so the search resumes at "b.xml" and succeeds
            // at ".xml".
            pattern = starPattern;
            name = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up, so only trailing stars, which can match nothing, may remain: "ab*"
    // matches "ab", "ab?" does not.
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

int CopyFileContents(const std::string& from, const std::string& to)
{
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        int error = errno != 0 ? errno : EXDEV;
        ::close(in);
        return error;
    }
    // O_EXCL makes an existing target fail here, before the cleanup below could unlink a file that
    // this call did not create.
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        int error = errno;
        ::close(in);
        return error;
    }
    int error = 0;
    char chunk[65536];
    for (;;) {
        int64_t n = ReadFromFile(in, chunk, sizeof chunk);
        if (n < 0) {
            error = errno;
            break;
        }
        if (n == 0)
            break;
        if (WriteToFile(out, chunk, static_cast<size_t>(n)) != n) {
            error = errno;
            break;
        }
    }
    if (error == 0 && ::fsync(out) != 0)
        error = errno;
    // close can report a write error that was held back, so its result counts too, but an earlier
    // error takes precedence.
    if (::close(out) != 0 && error == 0)
        error = errno;
    ::close(in);
    if (error != 0)
        ::unlink(to.c_str());  // no half copy left behind
    return error;
}

}  // namespace

int CopyFileToNew(const std::string& from, const std::string& to)
{
    return CopyFileContents(ToNativePath(from), ToNativePath(to));
}

std::string ToNativePath(const std::string& path)
{
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

int FileExists(const std::string& path, int* existsOut)
{
    int fd;
    int exists = OpenRegularForRead(fd, path) == 0 ? 1 : 0;
    if (exists)
        ::close(fd);
    if (existsOut != nullptr)
        *existsOut = exists;
    return exists;
}

int OpenFileForRead(int& handleOut, const std::string& path) { return OpenRegularForRead(handleOut, path); }

int OpenFileForWrite(int& handleOut, const std::string& path, bool truncate)
{
    // Without truncate the old content stays and the position starts at 0, so appending needs
    // SeekToEnd first.
    int flags = O_RDWR | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : 0);
    handleOut = ::open(ToNativePath(path).c_str(), flags, 0666);
    return handleOut < 0 ? errno : 0;
}

int64_t ReadFromFile(int handle, void* buffer, size_t count)
{
    auto* p = static_cast<char*>(buffer);
    size_t done = 0;
    // One read may deliver less than asked, so the loop goes on until count is reached or read
    // returns 0. After an error the result is -1 even if some bytes have arrived and the file
    // position has moved.
    while (done < count) {
        ssize_t n = ::read(handle, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

int64_t WriteToFile(int handle, const void* buffer, size_t count)
{
    const auto* p = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(handle, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        // After a short write the rest follows: if 4 of 10 bytes were taken, the next call starts
        // at p + 4 with 6 bytes.
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

int64_t WriteUtf8Bom(int handle)
{
    static const unsigned char kBom[3] = {0xEF, 0xBB, 0xBF};
    return WriteToFile(handle, kBom, 3) == 3 ? 3 : -1;
}

int CloseFile(int handle) { return ::close(handle) == 0 ? 0 : errno; }

int FlushFile(int handle) { return ::fsync(handle) == 0 ? 0 : errno; }

int GetFileLength(int handle, int64_t& lengthOut)
{
    struct stat st;
    if (::fstat(handle, &st) != 0)
        return errno;
    lengthOut = static_cast<int64_t>(st.st_size);
    return 0;
}

int SeekTo(int handle, int64_t offset) { return ::lseek(handle, static_cast<off_t>(offset), SEEK_SET) < 0 ? errno : 0; }

int SeekToEnd(int handle) { return ::lseek(handle, 0, SEEK_END) < 0 ? errno : 0; }

int DeleteFileUtf8(const std::string& path) { return ::unlink(ToNativePath(path).c_str()) == 0 ? 0 : errno; }

int MoveFileUtf8(const std::string& from, const std::string& to)
{
    std::string source = ToNativePath(from);
    std::string target = ToNativePath(to);
    // The kernel checks for the target and renames in one step, so a target that appears at the
    // last moment is not overwritten.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // The file system cannot rename without replacing: a hard link refuses
        // an existing target just as well (files only).
        if (::link(source.c_str(), target.c_str()) == 0)
            return ::unlink(source.c_str()) == 0 ? 0 : errno;
        error = errno;
        // EPERM is what link gives for a folder or a file system without hard links, and EXDEV
        // means two file systems; both have another way below. Anything else, EEXIST included, is
        // final.
        if (error != EPERM && error != EXDEV)
            return error;
        // Plain rename would replace an existing target, so it is looked for first. lstat also
        // finds a symbolic link whose own target is gone.
        struct stat st;
        if (::lstat(target.c_str(), &st) == 0)
            return EEXIST;
        if (error == EPERM)
            return ::rename(source.c_str(), target.c_str()) == 0 ? 0 : errno;
    }
    if (error != EXDEV)
        return error;
    // Handles regular files only; a folder is refused here and stays where it is.
    error = CopyFileContents(source, target);
    if (error != 0)
        return error;
    // The source goes only after the copy has been synced and closed. If this unlink fails, both
    // files exist and the errno is returned.
    return ::unlink(source.c_str()) == 0 ? 0 : errno;
}

FindHandle FindFirstInFolder(FindFileData& findData, const std::string& folder, const std::string& pattern)
{
    std::string joined = folder + "\\" + pattern;
    if (joined.size() > kMaxSearchPath) {
        errno = ENAMETOOLONG;
        return kInvalidFind;
    }
    std::string native = ToNativePath(joined);
    // The split is made on the joined path, so a pattern may carry folders itself: folder "a" with
    // pattern "b\*.txt" searches "a/b" for "*.txt".
    size_t slash = native.rfind('/');
    // slash is never npos: joined holds the separator; a bare "/pattern" searches the root.
    std::string directory = slash == 0 ? std::string(1, '/') : native.substr(0, slash);
    std::string namePattern = native.substr(slash + 1);
    // "*.*" needs this special case because WildcardMatch would insist on a dot and leave out a
    // name such as "README".
    bool matchAll = namePattern == "*.*" || namePattern == "*";

    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr)
        return kInvalidFind;
    auto* search = new FolderSearch;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (!matchAll && !WildcardMatch(namePattern.c_str(), name.c_str()))
            continue;
        FindFileData data;
        data.name = name;
        struct stat st;
        // Links are followed, so a link to a folder counts as a folder. An entry whose stat fails,
        // such as a dangling link, is still listed, with the default size and time of 0.
        if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0) {
            data.isFolder = S_ISDIR(st.st_mode);
            data.size = data.isFolder ? 0 : static_cast<int64_t>(st.st_size);
            // Seconds and nanoseconds become microseconds: 5 s and 250000000 ns give 5250000.
            data.modifyTime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000 + st.st_mtim.tv_nsec / 1000;
        }
        search->entries.push_back(std::move(data));
    }
    ::closedir(dir);
    // readdir promises no order. The comparison is by byte value, so "B" comes before "a".
    std::sort(search->entries.begin(), search->entries.end(),
              [](const FindFileData& a, const FindFileData& b) { return a.name < b.name; });
    FindHandle handle = search;
    // Fetches the first entry the same way as later ones. With an empty list FindNextInFolder has
    // already freed the search, so nothing is left to close.
    if (FindNextInFolder(findData, handle) != 0) {
        errno = ENOENT;
        return kInvalidFind;
    }
    return handle;
}

int FindNextInFolder(FindFileData& findData, FindHandle& handle)
{
    if (handle == kInvalidFind)
        return -1;
    if (handle->next >= handle->entries.size()) {
        // Reaching the end frees the search and clears the caller's handle, so a loop that runs to
        // the end needs no close, and one more call just returns -1.
        FindCloseInFolder(handle);
        return -1;
    }
    findData = handle->entries[handle->next++];
    return 0;
}

void FindCloseInFolder(FindHandle& handle)
{
    // Deleting null does nothing, so closing the same handle variable twice is harmless; a copy of
    // the handle kept elsewhere would dangle.
    delete handle;
    handle = kInvalidFind;
}

int DeleteFolderFiles(const std::string& folder)
{
    std::string native = ToNativePath(folder);
    if (DIR* dir = ::opendir(native.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            struct stat st;
            // Links are not followed, so a link to a folder is itself deleted and the folder
            // behind it stays. "." and ".." are skipped as folders.
            if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
                continue;
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
        ::closedir(dir);
    }
    // rmdir accepts only an empty folder, so a remaining subfolder or a file that could not be
    // deleted shows up as this error.
    return ::rmdir(native.c_str()) == 0 ? 0 : errno;
}

int ReplaceFileAtomically(const std::string& path, unsigned mode,
                          const std::function<int(const std::string& temporaryPath)>& write)
{
    const std::string target = ToNativePath(path);
    // The temporary file must be in the target's folder because rename cannot cross file systems.
    // mkstemp replaces the six X in place with a unique ending.
    std::string temp = target + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return errno;
    // Sets the exact mode, which the umask does not reduce. This happens before write runs, and
    // the file is reopened by path afterwards, so mode should let the owner read and write.
    int error = ::fchmod(fd, static_cast<mode_t>(mode)) != 0 ? errno : 0;
    ::close(fd);
    if (error == 0)
        error = write(temp);
    if (error == 0) {
        // Whatever write did, the bytes reach the disk before the rename.
        fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            error = errno;
        } else {
            if (::fsync(fd) != 0)
                error = errno;
            ::close(fd);
        }
    }
    if (error == 0 && std::rename(temp.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return error;
    }
    // The rename itself survives a crash once the folder is on disk too.
    const size_t slash = target.rfind('/');
    // "a/b.txt" gives "a", "/b.txt" gives "/", and "b.txt" gives the current folder.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    // From here on failures are not reported, since the new content is already in place under
    // path.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

int WriteFileAtomically(const std::string& path, const std::string& text, unsigned mode)
{
    return ReplaceFileAtomically(path, mode, [&](const std::string& temporaryPath) {
        // There is no O_CREAT because ReplaceFileAtomically has already made the file with its
        // mode.
        int fd = ::open(temporaryPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            return errno;
        int error = 0;
        size_t done = 0;
        while (done < text.size()) {
            ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                error = errno;
                break;
            }
            done += static_cast<size_t>(n);
        }
        if (::close(fd) != 0 && error == 0)
            error = errno;
        return error;
    });
}

void MakeFoldersOf(const std::string& path)
{
    const std::string native = ToNativePath(path);
    const size_t slash = native.rfind('/');
    // A bare file name or one directly under the root has no folder to make.
    if (slash == std::string::npos || slash == 0)
        return;
    std::string error;
    if (!platform::CreateFolderLevels(native.substr(0, slash), error))
        DebugPrint("Failed to create the folder of %s: %s\r\n", path.c_str(), error.c_str());
}

void EnsureFolder(const std::string& path)
{
    if (const Expected<void> made = platform::CreateFolder(ToNativePath(path).c_str()); !made)
        DebugPrint("Failed to create the folder %s, error: %d\r\n", path.c_str(), made.error().code);
}

std::string MakeTempFileName(const char16_t* prefix, const std::string& suffix)
{
    const char* base = std::getenv("TMPDIR");
    std::string folder = (base != nullptr && base[0] != '\0') ? base : "/tmp";
    std::string name = WideToUtf8(prefix) + "XXXXXX" + suffix;
    // Separators are replaced in prefix and suffix alike, so the file stays directly in the
    // temporary folder. Each is swapped byte for byte, which keeps suffix.size() right for
    // mkstemps below.
    std::replace(name.begin(), name.end(), '/', '_');
    std::replace(name.begin(), name.end(), '\\', '_');
    std::string path = platform::JoinPath(folder, name);
    std::vector<char> templ(path.begin(), path.end());
    templ.push_back('\0');
    // mkstemps needs the suffix length to find the X block before it: "abXXXXXX.tmp" is passed
    // with 4. It edits the buffer in place, hence the writable, zero-terminated copy.
    int fd = ::mkstemps(templ.data(), static_cast<int>(suffix.size()));
    if (fd < 0)
        return {};
    ::close(fd);
    // The file stays on disk, empty and closed, which reserves the name; removing it is up to the
    // caller.
    return std::string(templ.data());
}

}  // namespace ravelo
