/*
 * Holds a fixed table of keys and English texts and registers it under the name "settings" once
 * per process, whichever page or dialog asks first.
 */
#include "Libraries/SetupPage/settings/SettingsLanguageTexts.h"

namespace ravelo {

namespace {

constexpr LanguageText kTexts[] = {
    {"lgobsLabel_What_Is_New", "What's new"},
    {"lgobsLabel_Important_Information", "Important information"},
    {"lgobsLabel_Do_No_Show_Again", "Do not show this message again"},
    {"lgLabel_Ok", "OK"},
    {"lgMsgGeneral_Unable_to_Restore_Backup", "The backup file cannot be restored."},
    {"lgMsgGeneral_Unable_to_Restore_Backup_Created_With_New_Version",
     "The backup file was created with a newer version of %s. Update %s to restore it."},
    {"lgTitle_Unable_To_Restore_Backup", "Unable to restore backup"},
};

}  // namespace

LanguageTable SettingsLanguageTable() { return MakeLanguageTable("settings", kTexts); }

void RegisterSettingsTexts()
{
    // The static's initializer runs on the first call only, so the repeated calls from the page
    // constructors register nothing twice.
    static const bool registered = RegisterLanguageTable(SettingsLanguageTable());
    (void)registered;
}

}  // namespace ravelo
