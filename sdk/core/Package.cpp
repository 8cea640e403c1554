#include "sdk/core/Package.h"

#include <unistd.h>

#include <mutex>

#include "platform/Folders.h"
#include "platform/ProcessInfo.h"

namespace quelto {

CPackage::CPackage()
{
    using namespace ravelo::platform;
    m_folders[0] = ProgramFolder();
    char cwd[4096];
    const std::string working = ::getcwd(cwd, sizeof cwd) != nullptr ? JoinPath(cwd, "") : std::string();
    for (uint32_t n = 1; n <= 4; ++n)
        m_folders[n] = working;
    // Without a documents folder of its own the user's home holds "Documents".
    std::string documents = DocumentsFolder();
    const std::string home = HomeFolder();
    if (!home.empty() && (documents.empty() || documents == JoinPath(home, "")))
        documents = JoinPath(home, "Documents");
    if (!documents.empty()) {
        const std::string folder = JoinPath(JoinPath(documents, "Quelto Razaru Rezoze"), "");
        std::string error;
        // A folder that cannot be made is passed over: nothing in the SDK writes there.
        (void)CreateFolderLevels(folder, error);
        m_folders[2] = folder;
    }
}

std::string CPackage::GetFolder(uint32_t number) const
{
    const auto found = m_folders.find(number);
    return found == m_folders.end() ? std::string() : found->second;
}

namespace {

std::mutex g_packageLock;  // guards g_package and g_packageUsers
std::unique_ptr<CPackage> g_package;
int g_packageUsers = 0;

}  // namespace

CPackage& AcquireSdkPackage()
{
    std::lock_guard<std::mutex> guard(g_packageLock);
    if (g_package == nullptr) {
        g_package = std::make_unique<CQueltoSDKPackage>();
        g_package->Init();
    }
    ++g_packageUsers;
    return *g_package;
}

void ReleaseSdkPackage()
{
    std::lock_guard<std::mutex> guard(g_packageLock);
    if (g_packageUsers > 0 && --g_packageUsers == 0)
        g_package.reset();
}

CPackage* GetSdkPackage()
{
    std::lock_guard<std::mutex> guard(g_packageLock);
    return g_package.get();
}

void DeleteSdkPackage()
{
    std::lock_guard<std::mutex> guard(g_packageLock);
    g_package.reset();
    g_packageUsers = 0;
}

std::string VersionText(uint32_t version)
{
    return std::to_string(version >> 24) + "." + std::to_string((version >> 16) & 0xFF) + "." +
           std::to_string(version & 0xFFFF);
}

}  // namespace quelto
