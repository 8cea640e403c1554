/*
 * Derives file and shared memory names from object names and prepares the per-user folder for the
 * lock files. A lock path is built in steps: the folder is chosen from the environment, created
 * and checked, then the encoded object name is appended. Each step that fails sets the error text
 * and leaves the output path unchanged.
 */
#include "platform/NamedObjects.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/Folders.h"
#include "platform/Overrides.h"

namespace ravelo::platform {

namespace {

bool EnsurePrivateFolder(const std::string& path, std::string& error)
{
    if (const Expected<void> made = CreateFolder(path.c_str(), 0700); !made) {
        error = "cannot create " + path + ": " + std::strerror(made.error().code);
        return false;
    }
    struct stat st {};
    // lstat does not follow a symbolic link, so a link in place of the folder is refused below as
    // not a folder.
    if (::lstat(path.c_str(), &st) != 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = path + " is not a folder";
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        error = path + " belongs to another user";
        return false;
    }
    return true;
}

}  // namespace

bool RuntimeFolder(std::string& folder, std::string& error)
{
    std::string path;
    if (auto given = EnvironmentValue(kEnvRuntimeDir)) {
        path = *given;
    } else if (auto xdg = EnvironmentValue("XDG_RUNTIME_DIR")) {
        path = JoinPath(*xdg, "ravelo");
    } else {
        path = "/tmp/ravelo-" + std::to_string(::geteuid());
    }
    // A trailing '/' would make lstat follow a link, so it must go before the check; a lone "/" is
    // kept.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (!EnsurePrivateFolder(path, error))
        return false;
    folder = JoinPath(path, "");
    return true;
}

std::string ObjectFileName(const std::string& name)
{
    static const char hex[] = "0123456789ABCDEF";
    const std::string full = EnvironmentValue(kEnvObjectPrefix).value_or("") + name;
    std::string out;
    out.reserve(full.size());
    // '%' is itself encoded, which keeps the names distinct: "a/b" becomes "a%2Fb", while a
    // literal "a%2Fb" becomes "a%252Fb". The first place is counted with the prefix in front.
    for (size_t i = 0; i < full.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(full[i]);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-' || (c == '.' && i != 0);
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool LockFilePath(const std::string& name, std::string& path, std::string& error)
{
    if (name.empty()) {
        error = "empty object name";
        return false;
    }
    std::string folder;
    if (!RuntimeFolder(folder, error))
        return false;
    const std::string file = ObjectFileName(name) + ".lock";
    // The limit applies after encoding, which can triple the length: 83 slashes give 249
    // characters plus 5 for ".lock" and fit, 84 give 257 and do not.
    if (file.size() > 255) {
        error = "object name too long: " + name;
        return false;
    }
    path = folder + file;
    return true;
}

std::string SharedMemoryName(const std::string& name)
{
    return "/ravelo-" + std::to_string(::geteuid()) + "-" + ObjectFileName(name);
}

}  // namespace ravelo::platform
