#pragma once
// Settings of the installation for the online services: the hosts of the version service, the
// online results service and its distributor and the reporting service, the address of the
// live-timing pages, the N6 product and
// edition identifiers of the version service, the live-timing API key, a CA file trusted
// beside the system's CAs, and the key and alphabet the results service reads upload packages
// with (no built-in value: without them no package is built).
//
// They live in "Online.ini" beside the console's profile (section "Online"), written by whoever
// installs the console; the console only reads them. The API key is a secret: it is read here
// and handed to the transfer, never logged or shown; so is the package key. GUI thread only.

#include <string>

namespace ravelo {

class CRMComm;

struct SOnlineSettings {
    std::string m_versionHost = "version.ravelo.net";
    std::string m_serviceHost = "www.veloridge.com";
    std::string m_distributorHost = "distributor.veloridge.com";
    // The web address of the live-timing pages; a page's name follows it.
    std::string m_liveTimingBase = "https://live.veloridge.com/";
    // Where feedback reports go; none by default, so nothing is reported before it is set.
    std::string m_reportHost;
    std::string m_n6Product = "N6Server";
    std::string m_n6Edition0 = "standard";
    std::string m_n6Edition1 = "professional";
    std::string m_apiKey;
    std::string m_caFile;
    // 32 hexadecimal digits, and 64 distinct characters.
    std::string m_packageKey;
    std::string m_packageAlphabet;
};

// The settings as the file holds them now (defaults for what it lacks).
SOnlineSettings ReadOnlineSettings();
// The file: "Online.ini" in the folder of the console's profile; empty without a profile file.
std::string OnlineSettingsPath();
// The name live timing is published under unless the operator chose another: the server's host
// name.
std::string DefaultLiveTimingName(CRMComm& comm);

}  // namespace ravelo
