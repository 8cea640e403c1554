#include "platform/LocalZone.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace ravelo::platform {

int64_t LocalZoneOffsetAt(int64_t utcSeconds)
{
    // The same rules as mktime, which reads TZ again on every call.
    ::tzset();
    const time_t moment = static_cast<time_t>(utcSeconds);
    tm local{};
    if (::localtime_r(&moment, &local) == nullptr)
        return 0;
    return static_cast<int64_t>(local.tm_gmtoff);
}

std::string LocalZoneName()
{
    ::tzset();
    return ::tzname[0] != nullptr ? std::string(::tzname[0]) : std::string();
}

namespace {

constexpr const char* kZoneFolder = "/usr/share/zoneinfo/";

// The part after "zoneinfo/" of a path, or the text itself; empty when it is no zone file's name.
std::string ZoneOf(std::string text)
{
    const std::string marker = "zoneinfo/";
    if (const size_t at = text.rfind(marker); at != std::string::npos)
        text = text.substr(at + marker.size());
    if (text.empty() || text.front() == '/' || text.find("..") != std::string::npos)
        return {};
    std::error_code error;
    return std::filesystem::is_regular_file(std::string(kZoneFolder) + text, error) ? text : std::string();
}

}  // namespace

std::string LocalZoneIanaName()
{
    if (const char* tz = std::getenv("TZ"); tz != nullptr) {
        std::string text(tz);
        if (!text.empty() && text.front() == ':')
            text.erase(0, 1);
        if (std::string zone = ZoneOf(text); !zone.empty())
            return zone;
        // A rule ("UTC0", "CET-1CEST") names no zone; /etc/localtime does not apply to it.
        if (!text.empty())
            return {};
    }
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink("/etc/localtime", error);
    return error ? std::string() : ZoneOf(target.string());
}

}  // namespace ravelo::platform
