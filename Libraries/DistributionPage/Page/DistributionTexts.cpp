/*
 * Holds the English texts of the distribution page and its dialogs and looks up a key through
 * several sources in turn. One constant array serves twice: DistributionLanguageTable wraps it for
 * the console's language registry, and DistributionText searches it directly when the process has
 * no translation to give. A lookup goes from g_pLanguages to the array, then to the app feed texts
 * and last to the online texts, and stops at the first source with an answer. From g_pLanguages
 * and the app feed texts, an answer equal to the key counts as no answer.
 */
#include "Libraries/DistributionPage/Page/DistributionTexts.h"

#include <string_view>

#include "Libraries/DistributionPage/AppFeed/AppFeedLanguageTexts.h"
#include "Libraries/Online/OnlineLanguageTexts.h"
#include "framework/kernel/Languages.h"

namespace ravelo {

namespace {

// clang-format off
constexpr LanguageText kDistributionTexts[] = {
    {"lgLabel_Distribution", "Distribution"},
    {"lgLabel_Select_a_Run_Scoreboard", "Select a run for on the scoreboard"},
    {"lgLabel_Scoreboard_Feed", "Scoreboard feed"},
    {"lgLabel_Multiloop_Feed", "Multiloop feed"},
    {"lgLabel_XML_Export", "XML Export"},
    {"lgobsLabel_Veloridge_Feed", "Veloridge Feed"},
    {"lgobsLabel_RIS_Feed", "RIS Feed"},
    {"lgMenu_Upload", "Upload"},
    {"lgMenu_Account_Settings", "&Account Settings"},
    {"lgMenu_Scoreboard_Hold", "Hold Scoreboard feed"},
    {"lgMenu_Scoreboard_UNHold", "Unhold Scoreboard feed"},
    {"lgMenu_Hold", "&Hold"},
    {"lgMenu_UnHold", "&Unhold"},
    {"lgMenu_Scoreboard_Refresh", "Refresh Scoreboard feed"},
    {"lgMenu_Refresh", "&Refresh (F2)"},
    {"lgMenu_Scoreboard_Reset", "Reset Scoreboard feed"},
    {"lgMenu_Reset", "&Reset"},
    {"lgMenu_Scoreboard_Settings", "&Scoreboard settings"},
    {"lgMenu_Multiloop_Options", "Multiloop feed settings"},
    {"lgMenu_Multiloop_Repeats", "Multiloop feed repeat rates"},
    {"lgLabel_Scoreboard_Tasks", "Scoreboard tasks"},
    {"lgLabel_Multiloop_Tasks", "Multiloop feed tasks "},
    {"lgLabel_Quelto_Tasks", "Veloridge tasks"},
    {"lgMenu_Scoreboard", "&Scoreboard"},
    {"lgLabel_Port", "Port"},
    {"lgLabel_Path", "Path"},
    {"lgobsLabel_EventName", "Event:"},
    {"lgLabel_Network_Port", "Port"},
    {"lgLabel_Baudrate", "Baud rate"},
    {"lgLabel_InQueue", "In queue"},
    {"lgLabel_TotalSend", "Total sent"},
    {"lgTitle_Scoreboard_Settings", "Scoreboard Settings"},
    {"lgLabel_Enable_Scoreboard_Feed", "Enable Scoreboard Feed"},
    {"lgobsLabel_Enable_Legacy_Mode", "Legacy Mode (Clockmere compatibility)"},
    {"lgLabel_Enable_Camera_Feed", "Enable camera feed"},
    {"lgLabel_Send_Qualify_Results", "Send Qualify Results"},
    {"lgLabel_Send_Race_Results", "Send Race Results"},
    {"lgLabel_Daktronics_Feeds", "Daktronics Feeds"},
    {"lgLabel_Number_of_Lines", "Number of Lines"},
    {"lgobsLabel_Enable_Auto_Refresh", "Enable"},
    {"lgobsLabel_Auto_Refresh", "Auto Refresh"},
    {"lgobsLabel_Auto_Refresh_Interval_Units", "Seconds"},
    {"lgLabel_Select_Serial_Port", "Serial Port"},
    {"lgLabel_Databits", "Data bits"},
    {"lgLabel_Stopbits", "Stop bits"},
    {"lgLabel_Parity", "Parity"},
    {"lgCombo_Parity_None", "None"},
    {"lgCombo_Parity_Even", "Even"},
    {"lgCombo_Parity_Odd", "Odd"},
    {"lgCombo_Parity_Mark", "Mark"},
    {"lgCombo_Parity_Space", "Space"},
    {"lgLabel_Host_Information", "Host Information"},
    {"lgLabel_Change_Scoreboard_Settings", "Change the scoreboard feed settings"},
    {"lgLabel_Change_Scoreboard_Settings_Extra", "The scoreboard feed runs on the server's data-feed module."},
    {"lgobsHeader_OutOfRange", "Input out of range"},
    {"lgobsMessage_OutOfRange_AutoRefresh", "Auto refresh input has to be between %d and %d seconds"},
    {"lgTitle_Multiloop_Feed_Settings", "Multiloop Feed Settings"},
    {"lgLabel_EnableFeed", "Enable feed"},
    {"lgLabel_ML_UseMilliseconds", "Use Milliseconds (default 0.1 millisec.)"},
    {"lgLabel_ML_EventDrivenRepetitions", "Send Event Driven Repetitions (e.g. position changes)"},
    {"lgLabel_ML_SendDriverIdName", "Send Driver ID name"},
    {"lgLabel_StartOfRecord", "Start of Record"},
    {"lgobsLabel_ML_Separator", "Separator"},
    {"lgobsLabel_ML_UseDefaultSeparator", "Use default separator"},
    {"lgLabel_VersionInformation", "Version Information"},
    {"lgLabel_Defaults", "Defaults"},
    {"lgLabel_Statistics", "Statistics"},
    {"lgLabel_Change_Multiloop_Settings", "Change the multiloop feed settings"},
    {"lgLabel_Change_Multiloop_Settings_Extra", "The multiloop feed runs on the server's data-feed module."},
    {"lgLabel_MLRepeatRateSettings", "Repeat Rate Settings"},
    {"lgMessage_RepeatRateZero", "0 seconds: the record is not repeated"},
    {"lgLabel_RepeatLevel1", "Level 1"},
    {"lgLabel_RepeatLevel2", "Level 2"},
    {"lgLabel_RepeatLevel3", "Level 3"},
    {"lgLabel_RepeatLevel4", "Level 4"},
    {"lgLabel_RepeatHeartbeat", "Heartbeat record"},
    {"lgLabel_RepeatEventDriven", "Event driven records"},
    {"lgLabel_RepeatLapResult", "Completed lap results"},
    {"lgLabel_RepeatSectionResult", "Completed section results"},
    {"lgLabel_RepeatInvalidLap", "Invalid lap information"},
    {"lgLabel_RepeatFlagInformation", "Flag information"},
    {"lgLabel_RepeatEntries", "Current entries information"},
    {"lgLabel_RepeatRuns", "Current run information"},
    {"lgLabel_RepeatTracks", "Current track information"},
    {"lgLabel_RepeatAnnouncements", "Announcements"},
    {"lgLabel_RepeatVersion", "Version"},
    {"lgLabel_ResetToDefaults", "Reset to defaults"},
    {"lgMessage_ConfirmResetToDefaults", "Are you sure you want to reset to the default values? "},
    {"lgLabel_Change_Multiloop_Repeat", "Change the multiloop repeat rates"},
    {"lgLabel_Change_Multiloop_Repeat_Extra", "How often each record is sent again, in seconds."},
    {"lgTitle_XML_Export_Dialog", "XML Export Settings"},
    {"lgLabel_Enable_XML_Export", "Enable XML Export"},
    {"lgLabel_Select_Export_Path", "Select export path"},
    {"lgLabel_Change_XML_Export_Settings", "Change the XML export settings"},
    {"lgLabel_Change_XML_Export_Settings_Extra", "The result pages and views are written into the export folder."},
    {"lgobsTitle_VeloridgeFeed_Dialog", "Veloridge Feed settings"},
    {"lgobsLabel_VeloridgeFeed_Settings", "Veloridge Feed settings"},
    {"lgobsLabel_VeloridgeFeed_Settings_Extra", "Live results are posted to the Veloridge online results service."},
    {"lgobsLabel_TimerTrigger", "Upload interval"},
    {"lgobsLabel_Enable_Disable_Veloridge", "Enable or disable the uploads in the account settings"},
    {"lgobsLabel_EnableThisInstance", "Enable this instance"},
    {"lgLabel_liveResultsAvailbale", "Live results available at"},
    {"lgobsLabel_ThisInstanceIsUploading", "This instance is uploading"},
    {"lgobsLabel_ThisInstanceIsNotUploading", "This instance is NOT uploading"},
    {"lgobsLabel_IsUploading", "%s is uploading live results to Veloridge"},
    {"lgobsTitle_RISFeed_Settings", "RIS Feed settings"},
    {"lgobsLabel_Enable_RISFeed", "Enable RIS Feed"},
    {"lgobsLabel_RISFeed_Settings", "RIS Feed settings"},
    {"lgobsLabel_RISFeed_Settings_Extra", "Clients connected to the feed"},
};
// clang-format on

}  // namespace

// Wraps the array under the name "distribution". The array and its literals have static storage,
// so pointers into them stay valid until the program ends, whether or not the table copies them.
// An entry added to the array reaches both the registry and the direct search in DistributionText.
LanguageTable DistributionLanguageTable() { return MakeLanguageTable("distribution", kDistributionTexts); }

// The array's texts are returned without filling in placeholders: lgobsLabel_IsUploading keeps its
// %s and lgobsMessage_OutOfRange_AutoRefresh both of its %d. Callers with arguments go through
// DistributionFormat, so a reworded text must keep its placeholders in step with the arguments
// passed there.
std::string DistributionText(const std::string& key)
{
    // Without a language object this step is skipped and the lookup still works, since the array
    // is a compile-time constant that needs no setup. With one, it is asked first, so its
    // translation wins over the English text below.
    if (g_pLanguages != nullptr) {
        std::string text = g_pLanguages->Translate(key);
        // A result equal to the key is read as "not translated". For "lgLabel_Port", an answer of
        // "Port" is returned here, while "lgLabel_Port" coming back sends the search on to the
        // array. A translation spelled exactly like its key would therefore be passed over as
        // well.
        if (text != key)
            return text;
    }
    // Linear search on the exact key, case and punctuation included; the first match wins, so a
    // second entry with the same key would never be reached from here. Because the array comes
    // before the app feed and online texts, its wording is used when a key is in more than one of
    // them. "lgLabel_Network_Port" ends here with "Port", whereas "lgLabel_None" and
    // "lgLabel_IPAddress", which the feed dialogs also ask for, are not in the array and go on to
    // the sources below.
    for (const LanguageText& entry : kDistributionTexts)
        if (key == entry.key)
            return std::string(entry.text);
    // The outputs' texts ("Disabled", "Status", "Idle"), whichever tables the console registered.
    if (std::string text = TranslateAppFeedText(key.c_str()); text != key)
        return text;
    // The last source's answer is returned without being compared with the key, as nothing is left
    // to try. What the caller gets for a key unknown everywhere is thus decided by
    // TranslateOnlineText.
    return TranslateOnlineText(key.c_str());
}

}  // namespace ravelo
