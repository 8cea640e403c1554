#include "platform/ProcessInfo.h"

#include <vector>

#include <pwd.h>
#include <unistd.h>

#include "platform/Overrides.h"

namespace ravelo::platform {

namespace {

bool ReadPasswordEntry(std::string* name, std::string* home)
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return false;
    if (name != nullptr && entry.pw_name != nullptr)
        *name = entry.pw_name;
    if (home != nullptr && entry.pw_dir != nullptr)
        *home = entry.pw_dir;
    return true;
}

}  // namespace

uint32_t CurrentThreadId() { return static_cast<uint32_t>(::gettid()); }

uint32_t CurrentProcessId() { return static_cast<uint32_t>(::getpid()); }

std::string CurrentUserName()
{
    std::string name;
    if (ReadPasswordEntry(&name, nullptr) && !name.empty())
        return name;
    if (auto user = EnvironmentValue("USER"))
        return *user;
    return EnvironmentValue("LOGNAME").value_or("");
}

std::string HomeFolder()
{
    std::string home = EnvironmentValue("HOME").value_or("");
    if (home.empty())
        ReadPasswordEntry(nullptr, &home);
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return home;
}

}  // namespace ravelo::platform
