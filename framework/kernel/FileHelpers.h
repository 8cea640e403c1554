#pragma once
// Thin wrappers over the file system calls. Paths are UTF-8; backslashes in
// them are folder separators (paths built the way the data files and settings
// spell them) and become '/' at the file-system boundary (ToNativePath).
// Handles are file descriptors, -1 when invalid. Results are errno values
// (0 = success), or byte counts with -1 for failure.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ravelo {

constexpr int kInvalidFile = -1;

// The path with every '\\' turned into '/'.
std::string ToNativePath(const std::string& path);

// Sets existsOut (when given) to 1 when path names a regular file that can be
// opened for reading, else 0; returns the same.
int FileExists(const std::string& path, int* existsOut = nullptr);

// Opens an existing regular file for reading. handleOut is the descriptor,
// or kInvalidFile; returns 0 or the errno of the failure.
int OpenFileForRead(int& handleOut, const std::string& path);

// Opens for reading and writing, creating the file when missing; truncate
// empties an existing file. handleOut as above; returns 0 or the errno.
int OpenFileForWrite(int& handleOut, const std::string& path, bool truncate);

// Bytes read (fewer only at the end of the file), or -1.
int64_t ReadFromFile(int handle, void* buffer, size_t count);
// Bytes written (all of them), or -1.
int64_t WriteToFile(int handle, const void* buffer, size_t count);
// Writes EF BB BF: 3, or -1.
int64_t WriteUtf8Bom(int handle);

int CloseFile(int handle);  // 0 or errno
int FlushFile(int handle);  // to disk; 0 or errno
// The length of the open file; the file position stays. 0 or errno.
int GetFileLength(int handle, int64_t& lengthOut);
int SeekTo(int handle, int64_t offset);  // from the start; 0 or errno
int SeekToEnd(int handle);               // 0 or errno

int DeleteFileUtf8(const std::string& path);  // 0 or errno
// Moves a file or folder; an existing target is not replaced (EEXIST). A file
// is copied across file systems and the source removed. 0 or errno.
int MoveFileUtf8(const std::string& from, const std::string& to);

// Copies a regular file (links followed) into a new file `to`, which must not exist yet
// (EEXIST), with the source's mode, synced to disk; a failed copy leaves nothing at `to`.
// 0 or errno.
int CopyFileToNew(const std::string& from, const std::string& to);

// Replaces path as a whole or not at all: a temporary file beside it (same
// folder, created with mode) is filled by write, flushed to disk and renamed
// over path, so that a crash or a full disk never leaves a half-written file.
// write gets the temporary file's path and returns 0 or an errno. On any
// failure the temporary file is removed and path is untouched. 0 or errno.
int ReplaceFileAtomically(const std::string& path, unsigned mode,
                          const std::function<int(const std::string& temporaryPath)>& write);
// The folders of path that are missing, made: for the files a program keeps in folders of its
// own (sequences, themes, monitor and announcer settings), which a fresh data folder lacks. A
// path the operator picked is written without it, where a missing folder is the operator's.
void MakeFoldersOf(const std::string& path);
// ReplaceFileAtomically with text as the new content.
int WriteFileAtomically(const std::string& path, const std::string& text, unsigned mode);

// One entry of a folder search.
struct FindFileData {
    std::string name;  // the entry's name within its folder
    bool isFolder = false;
    int64_t size = 0;
    int64_t modifyTime = 0;  // µs since 1970-01-01 UTC
};

struct FolderSearch;
using FindHandle = FolderSearch*;
constexpr FindHandle kInvalidFind = nullptr;

// Starts a search of folder for pattern ('*' and '?' wildcards, ASCII case
// ignored, "*.*" matches every name; "." and ".." are never listed).
// folder + "/" + pattern must fit in 511 bytes. On a match findData holds the
// first entry (entries come in name order) and the search handle is returned;
// kInvalidFind when nothing matches or the folder cannot be read.
FindHandle FindFirstInFolder(FindFileData& findData, const std::string& folder, const std::string& pattern);
// The next entry: 0. At the end the search is closed, handle set to
// kInvalidFind and -1 returned.
int FindNextInFolder(FindFileData& findData, FindHandle& handle);
// Ends a search before its end; handle becomes kInvalidFind.
void FindCloseInFolder(FindHandle& handle);

// Creates one folder; one that exists already is no error. A failure is
// printed on the debug output, and what needs the folder then fails on its own.
void EnsureFolder(const std::string& path);

// Deletes every file of folder (subfolders stay), then removes the folder:
// 0 when it was removed, else the errno of the removal.
int DeleteFolderFiles(const std::string& folder);

// Creates a new empty file in the temporary folder ($TMPDIR or /tmp) whose
// name starts with prefix (characters that cannot be in a name become '_')
// and ends with suffix, and returns its path; "" when none can be made.
std::string MakeTempFileName(const char16_t* prefix, const std::string& suffix);

}  // namespace ravelo
