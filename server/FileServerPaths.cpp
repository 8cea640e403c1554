#include "server/FileServerPaths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Folders.h"

namespace ravelo {

namespace {

bool Canonical(const std::string& path, std::string& out)
{
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr)
        return false;
    out = real;
    std::free(real);
    return true;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool SplitRelativeName(const std::string& name, std::vector<std::string>& parts, std::string& reason)
{
    parts.clear();
    if (name.find('\0') != std::string::npos) {
        reason = "the name holds a NUL byte";
        return false;
    }
    if (!name.empty() && (name[0] == '\\' || name[0] == '/')) {
        reason = "the name is absolute";
        return false;
    }
    if (name.size() >= 2 && IsLetter(name[0]) && name[1] == ':') {
        reason = "the name starts with a drive letter";
        return false;
    }
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = name.size();
        std::string part = name.substr(start, end - start);
        if (part == "..") {
            reason = "the name leads out of its folder (\"..\")";
            parts.clear();
            return false;
        }
        if (!part.empty() && part != ".")
            parts.push_back(std::move(part));
        start = end + 1;
    }
    return true;
}

bool IsInsideFolder(const std::string& base, const std::string& path)
{
    if (path == base)
        return true;
    if (base == "/")
        return !path.empty() && path[0] == '/';
    return path.size() > base.size() && path.compare(0, base.size(), base) == 0 && path[base.size()] == '/';
}

SServedPath ResolveServedPath(const std::string& folder, const std::vector<std::string>& parts)
{
    SServedPath out;
    if (!Canonical(folder, out.base)) {
        out.result = SServedPath::kNoFolder;
        out.reason = "the folder does not exist";
        return out;
    }
    if (parts.empty()) {
        out.parent = out.base;
        out.resolved = out.base;
        out.exists = true;
        out.result = SServedPath::kInside;
        return out;
    }

    std::string parentPath = out.base;
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        parentPath = platform::JoinPath(parentPath, parts[i]);
    if (!Canonical(parentPath, out.parent)) {
        out.result = SServedPath::kNoFolder;
        out.reason = "the folder that holds the name does not exist";
        return out;
    }
    if (!IsInsideFolder(out.base, out.parent)) {
        out.result = SServedPath::kOutside;
        out.reason = "a symbolic link leads outside the folder";
        return out;
    }
    struct stat parentInfo {};
    if (::stat(out.parent.c_str(), &parentInfo) != 0 || !S_ISDIR(parentInfo.st_mode)) {
        out.result = SServedPath::kNoFolder;
        out.reason = "the folder that holds the name does not exist";
        return out;
    }

    out.leaf = parts.back();
    const std::string leafPath = platform::JoinPath(out.parent, out.leaf);
    struct stat info {};
    if (::lstat(leafPath.c_str(), &info) != 0) {
        out.resolved = leafPath;
        out.exists = false;
        out.result = SServedPath::kInside;
        return out;
    }
    if (S_ISLNK(info.st_mode)) {
        out.isLink = true;
        std::string target;
        // A link that leads nowhere could still create a file wherever it points.
        if (!Canonical(leafPath, target) || !IsInsideFolder(out.base, target)) {
            out.result = SServedPath::kOutside;
            out.reason = "a symbolic link leads outside the folder";
            return out;
        }
        out.resolved = target;
    } else {
        out.resolved = leafPath;
    }
    out.exists = true;
    out.result = SServedPath::kInside;
    return out;
}

bool MakeServedFolders(const std::string& folder, const std::vector<std::string>& parts, std::string& reason)
{
    int level = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (level < 0) {
        reason = "the folder does not exist";
        return false;
    }
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        if (::mkdirat(level, parts[i].c_str(), 0755) != 0 && errno != EEXIST) {
            reason = std::string("a folder cannot be made (") + std::strerror(errno) + ")";
            ::close(level);
            return false;
        }
        // O_NOFOLLOW: a link in the way is left to the checks of ResolveServedPath.
        const int next = ::openat(level, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(level);
        if (next < 0) {
            reason = "a part of the name is no folder";
            return false;
        }
        level = next;
    }
    ::close(level);
    return true;
}

}  // namespace ravelo
