/*
 * Finds Online.ini from the path of the console's profile and reads its Online section over the
 * built-in defaults. Reading starts with the path; without a profile file the defaults come back
 * untouched.
 */
#include "Libraries/Online/OnlineSettings.h"

#include "console/controls/Profile.h"
#include "framework/views/RMComm.h"

namespace ravelo {

std::string OnlineSettingsPath()
{
    const std::string& profile = AppProfile().GetPath();
    const size_t slash = profile.rfind('/');
    if (profile.empty())
        return {};
    // A profile "conf/console.ini" gives "conf/Online.ini"; a bare "console.ini" has no slash and
    // gives the relative name "Online.ini".
    return (slash == std::string::npos ? std::string() : profile.substr(0, slash + 1)) + "Online.ini";
}

SOnlineSettings ReadOnlineSettings()
{
    SOnlineSettings settings;
    const std::string path = OnlineSettingsPath();
    if (path.empty())
        return settings;
    CProfile file;
    file.SetPath(path);
    // The field's present value doubles as the fallback, so a key missing from the file leaves the
    // default standing.
    const auto read = [&](const char* key, std::string& value) { value = file.GetProfileString("Online", key, value); };
    read("VersionHost", settings.m_versionHost);
    read("ServiceHost", settings.m_serviceHost);
    read("DistributorHost", settings.m_distributorHost);
    read("LiveTimingBase", settings.m_liveTimingBase);
    read("ReportHost", settings.m_reportHost);
    read("N6Product", settings.m_n6Product);
    read("N6Edition0", settings.m_n6Edition0);
    read("N6Edition1", settings.m_n6Edition1);
    read("ApiKey", settings.m_apiKey);
    read("CaFile", settings.m_caFile);
    read("PackageKey", settings.m_packageKey);
    read("PackageAlphabet", settings.m_packageAlphabet);
    return settings;
}

std::string DefaultLiveTimingName(CRMComm& comm) { return comm.GetData()->GetServerHostName(); }

}  // namespace ravelo
