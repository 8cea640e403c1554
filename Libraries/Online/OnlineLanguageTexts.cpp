#include "Libraries/Online/OnlineLanguageTexts.h"

#include <string_view>

#include "framework/kernel/Languages.h"

namespace ravelo {

namespace {

// clang-format off
constexpr LanguageText kOnlineTexts[] = {
    {"lgLabel_Idle", "Idle"},
    {"lgLabel_Status", "Status"},
    {"lgLabel_Uploading", "Uploading"},
    {"lgLabel_Error", "Error"},
    {"lgLabel_Loading_Results_of", "Loading Results of"},
    {"lgLabel_Results_Loaded", "Results Loaded"},
    {"lgLabel_Results_Not_Loaded", "The results of %s did not arrive within 30 seconds."},
    {"lgobsLabel_VeloridgeFeed_Upload_Error", "Veloridge Feed upload error"},
    {"lgLabel_VersionCheckError",
     "An error occurred while checking for a new version.\r\n\r\nDo you have an active internet connection?"},
    {"lgLabel_VersionCheckOk", "This version of %s is up to date."},
    {"lgLabel_VersionCheckExpired", "A new version of %s (%s) is available."},
    {"lgLabel_VersionCheckChecking", "Please wait while checking for an update\r\n..."},
    {"lgLabel_VersionCheckDownloadStarted",
     "The download of the update started.\r\n\r\nPlease close %s, save the file to disk and install the update."},
};
// clang-format on

}  // namespace

LanguageTable OnlineLanguageTable() { return MakeLanguageTable("online", kOnlineTexts); }

std::string TranslateOnlineText(const char* key)
{
    if (g_pLanguages != nullptr) {
        std::string text = g_pLanguages->Translate(key);
        if (text != key)
            return text;
    }
    if (const char* text = FindBuiltInLanguageText(key))
        return text;
    for (const LanguageText& pair : kOnlineTexts)
        if (std::string_view(pair.key) == key)
            return pair.text;
    return key;
}

}  // namespace ravelo
