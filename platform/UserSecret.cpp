/*
 * Derives the place of the user's key file from the environment and seals or opens texts with that
 * key. Protecting makes the folder first, whereas opening makes none; the prefix decides whether a
 * stored value needs opening at all.
 */
#include "platform/UserSecret.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "platform/DataProtection.h"

namespace ravelo::platform {

namespace {

// The folder and its parents, the last one the user's alone.
bool MakeKeyFolder(const std::string& folder)
{
    // Results are ignored because existing parents fail too; for /home/u/.config/Ravelo this tries
    // /home, /home/u and /home/u/.config.
    for (size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1))
        ::mkdir(folder.substr(0, at).c_str(), 0700);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    // EEXIST also comes up for a plain file of that name, so the type is checked.
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string KeyFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative value would depend on the working directory, so it counts as unset and HOME is
    // tried.
    if (config != nullptr && config[0] == '/')
        return std::string(config) + "/Ravelo";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return std::string(home) + "/.config/Ravelo";
    return {};
}

}  // namespace

std::string UserSecretKeyFile()
{
    const std::string folder = KeyFolder();
    return folder.empty() ? std::string() : folder + "/user.key";
}

bool IsProtectedUserSecret(const std::string& stored) { return stored.rfind(kUserSecretPrefix, 0) == 0; }

std::string ProtectUserSecret(const std::string& plain)
{
    const std::string folder = KeyFolder();
    if (folder.empty() || !MakeKeyFolder(folder))
        return {};
    return ProtectText(UserSecretKeyFile(), plain, kUserSecretPrefix);
}

std::string UnprotectUserSecret(const std::string& stored)
{
    if (!IsProtectedUserSecret(stored))
        return stored;
    const std::string keyFile = UserSecretKeyFile();
    if (keyFile.empty())
        return {};
    return UnprotectText(keyFile, stored, kUserSecretPrefix).value_or(std::string());
}

}  // namespace ravelo::platform
