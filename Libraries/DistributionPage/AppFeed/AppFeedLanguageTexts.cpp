#include "Libraries/DistributionPage/AppFeed/AppFeedLanguageTexts.h"

#include <string_view>

#include "framework/kernel/Languages.h"

namespace ravelo {

namespace {

constexpr LanguageText kAppFeedTexts[] = {
    // Named with its number: "Driver 1" to "Driver 6".
    {"lgHeader_Driver", "Driver"},
    // The feed's status line.
    {"lgLabel_Connections", "Connections:"},
    {"lgLabel_Status", "Status"},
    {"lgLabel_Enabled", "Enabled"},
    {"lgLabel_Disabled", "Disabled"},
};

}  // namespace

LanguageTable AppFeedLanguageTable() { return MakeLanguageTable("appfeed", kAppFeedTexts); }

std::string TranslateAppFeedText(const char* key)
{
    // The console does not register this table: a key the process's texts lack reads from it.
    if (g_pLanguages != nullptr) {
        std::string text = g_pLanguages->Translate(key);
        if (text != key)
            return text;
    }
    if (const char* text = FindBuiltInLanguageText(key))
        return text;
    for (const LanguageText& pair : kAppFeedTexts) {
        if (std::string_view(pair.key) == key)
            return pair.text;
    }
    return key;
}

}  // namespace ravelo
