/*
 * Finds the folders the program works with and creates those it needs. SharedDataFolder picks a
 * path, has CreateFolderLevels make it through CreateFolder one level at a time, and sets its
 * result only once that has worked. DocumentsFolder creates nothing and accepts a named folder
 * only if it exists. Both end their results with '/' by joining an empty name.
 */
#include "platform/Folders.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/Overrides.h"
#include "platform/ProcessInfo.h"

namespace ravelo::platform {

namespace {

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A relative path comes back unchanged when the working directory cannot be read or does not fit
// the buffer.
std::string Absolute(const std::string& path)
{
    if (path.empty() || path.front() == '/')
        return path;
    std::vector<char> buffer(4096);
    if (::getcwd(buffer.data(), buffer.size()) == nullptr)
        return path;
    return JoinPath(buffer.data(), path);
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" in the user-dirs.dirs file; empty when not given.
std::string DocumentsFromUserDirs(const std::string& home)
{
    std::string config = EnvironmentValue("XDG_CONFIG_HOME").value_or("");
    if (config.empty()) {
        if (home.empty())
            return {};
        config = home + "/.config";
    }
    std::ifstream in(JoinPath(config, "user-dirs.dirs"));
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t");
        // The key must be the first thing after any blanks, so lines commented out with '#' do not
        // match. The first match decides; later lines are not read.
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        std::string value = line.substr(start + key.size());
        // Trailing blanks go first, or the closing quote would not be the last character and both
        // quotes would stay in the path.
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        std::string unescaped;
        for (size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size())
                ++i;
            unescaped += value[i];
        }
        // With home /home/u, "$HOME/Docs" gives /home/u/Docs. A result that is still relative is
        // refused.
        if (unescaped.rfind("$HOME", 0) == 0) {
            if (home.empty())
                return {};
            unescaped = home + unescaped.substr(5);
        }
        return unescaped.empty() || unescaped.front() != '/' ? std::string() : unescaped;
    }
    return {};
}

}  // namespace

std::string ProgramFolder()
{
    std::vector<char> buffer(4096);
    // readlink adds no terminating NUL, so the string is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return {};
    std::string path(buffer.data(), static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool IsRunningProgramFile(const std::string& path, bool followLink)
{
    struct stat program {};
    struct stat entry {};
    // Device and inode together identify a file, so a hard link matches too. Without followLink,
    // lstat looks at a symbolic link itself, whose inode differs from the program's.
    if (::stat("/proc/self/exe", &program) != 0)
        return false;
    const int found = followLink ? ::stat(path.c_str(), &entry) : ::lstat(path.c_str(), &entry);
    return found == 0 && entry.st_dev == program.st_dev && entry.st_ino == program.st_ino;
}

Expected<void> CreateFolder(const char* path, unsigned mode)
{
    if (::mkdir(path, static_cast<mode_t>(mode)) == 0)
        return {};
    // The errors carry a number only; a text could allocate memory, which this function must not
    // do.
    if (errno != EEXIST)
        return Unexpected(errno);
    // Something of that name is there: only a folder will do.
    struct stat st {};
    if (::stat(path, &st) != 0)
        return Unexpected(errno);
    if (!S_ISDIR(st.st_mode))
        return Unexpected(ENOTDIR);
    return {};
}

std::string JoinPath(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
}

bool CreateFolderLevels(const std::string& path, std::string& error)
{
    if (path.empty()) {
        error = "empty folder path";
        return false;
    }
    // Each '/' after the first character, and the end of the path, closes a level: "/a/b" creates
    // "/a" and then "/a/b". Prefixes ending in '/' come from doubled or trailing slashes and are
    // skipped.
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/')
            continue;
        const std::string level = path.substr(0, pos);
        if (level.empty() || level.back() == '/')
            continue;
        if (const Expected<void> made = CreateFolder(level.c_str(), 0777); !made) {
            error = "cannot create " + level + ": " + std::strerror(made.error().code);
            return false;
        }
    }
    // For "/" the loop tries no level, so this check alone decides.
    if (!IsFolder(path)) {
        error = path + " is not a folder";
        return false;
    }
    return true;
}

bool SharedDataFolder(const std::string& name, std::string& folder, std::string& error)
{
    std::string path;
    // The override is the folder itself, without name appended, and may be relative to the working
    // directory. A relative XDG_DATA_HOME is passed over in favour of the home folder.
    if (auto given = EnvironmentValue(kEnvDataDir)) {
        path = Absolute(*given);
    } else if (auto xdg = EnvironmentValue("XDG_DATA_HOME"); xdg && xdg->front() == '/') {
        path = JoinPath(*xdg, name);
    } else {
        const std::string home = HomeFolder();
        if (home.empty()) {
            error = "no home folder for the shared data folder";
            return false;
        }
        path = home + "/.local/share/" + name;
    }
    if (!CreateFolderLevels(path, error))
        return false;
    folder = JoinPath(path, "");
    return true;
}

std::string DocumentsFolder()
{
    const std::string home = HomeFolder();
    // The environment's value comes first and wins if it is an existing folder; both candidates
    // are worked out before the loop starts.
    for (const std::string& candidate :
         {EnvironmentValue("XDG_DOCUMENTS_DIR").value_or(""), DocumentsFromUserDirs(home)}) {
        if (!candidate.empty() && candidate.front() == '/' && IsFolder(candidate))
            return JoinPath(candidate, "");
    }
    // JoinPath adds no '/' to an empty home, so the result stays empty instead of naming the root
    // folder.
    return JoinPath(home, "");
}

}  // namespace ravelo::platform
