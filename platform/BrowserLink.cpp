/*
 * Tries each PATH folder in order for the opener and passes the first executable match to
 * StartDetachedProgram; when none matches, the caller gets ENOENT and nothing is started.
 */
#include "platform/BrowserLink.h"

#include <cerrno>
#include <cstdlib>

#include <unistd.h>

#include "platform/ProgramStart.h"

namespace ravelo::platform {

namespace {

std::string FindOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The bound is inclusive so that an empty last entry is searched too: "/bin:" has size 5,
    // start reaches 5, and the empty folder becomes ".".
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

}  // namespace

Expected<void> OpenInBrowser(const std::string& url)
{
    const std::string opener = FindOnPath("xdg-open");
    if (opener.empty())
        return Unexpected(ENOENT, "no xdg-open on the path");
    return StartDetachedProgram(opener, std::vector<std::string>{url}, std::string());
}

}  // namespace ravelo::platform
