/*
 * Wraps stat and chmod in Expected results whose error holds errno and names the failed call and
 * path. Both setters read the mode first, because chmod replaces all its bits at once.
 */
#include "platform/FileAttributes.h"

#include <sys/stat.h>

#include <cerrno>

namespace ravelo::platform {

Expected<SFileFacts> GetFileFacts(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return Unexpected(errno, "stat " + path);
    SFileFacts facts;
    facts.isFile = S_ISREG(info.st_mode);
    facts.readOnly = (info.st_mode & S_IWUSR) == 0;
    facts.size = static_cast<int64_t>(info.st_size);
    facts.modifyTimeNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return facts;
}

Expected<void> ClearReadOnly(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return Unexpected(errno, "stat " + path);
    // The mask drops the file type and keeps the permission, set-id and sticky bits: 0444 becomes
    // 0644.
    if (::chmod(path.c_str(), (info.st_mode & 07777) | S_IWUSR) != 0)
        return Unexpected(errno, "chmod " + path);
    return {};
}

Expected<void> SetReadOnly(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return Unexpected(errno, "stat " + path);
    // 0664 becomes 0444; ClearReadOnly then gives 0644, not the group's write bit.
    if (::chmod(path.c_str(), (info.st_mode & 07777) & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) != 0)
        return Unexpected(errno, "chmod " + path);
    return {};
}

}  // namespace ravelo::platform
