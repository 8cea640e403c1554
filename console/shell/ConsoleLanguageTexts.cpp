/*
 * Holds the console's English texts as pairs of key and text and hands them out as one language
 * table. Dialog code asks for a text by its key, so a key must keep its exact spelling, including
 * odd capitals as in lgLabel_Connected_to_Host. The %s marks are filled in the order the caller
 * passes its arguments: that text takes the server's name first, then its address. Changing their
 * number or order means changing the calls too. An & in a menu text marks the letter that works
 * with Alt.
 */
#include "console/shell/ConsoleLanguageTexts.h"

namespace ravelo {

namespace {

// clang-format off
constexpr LanguageText kConsoleTexts[] = {
    // Presets: tile titles and descriptions.
    {"lgLabel_Admin", "Administration"},
    {"lgLabel_Admin_Description", "Timing, registration, results and setup"},
    {"lgLabel_Announcer", "Announcer"},
    {"lgLabel_Announcer_Description", "Results of the active run"},
    {"lgLabel_Simulation", "Simulation"},
    {"lgLabel_Simulator_Description", "Simulate a practice, qualifying or race"},
    {"lgLabel_Result_Monitor", "Result Monitor"},
    {"lgLabel_ResultMonitor_Description", "Display results for broadcast purposes"},
    {"lgLabel_Diagnostics", "Diagnostics"},
    {"lgLabel_Diagnostics_Description", "View diagnostics about transponders and passings"},
    {"lgLabel_Select_Console_Function", "Select the type of console"},
    // Start-up and links.
    {"lgobsLabel_Multiple_Instances",
     "An instance of this application is already running. Press OK to close this one."},
    {"lgMsgGeneral_Unable_To_Make_Connection_With_Server",
     "Unable to make a connection with %s Server %s on %s.\r\n\r\nThe program will be closed."},
    {"lgMsgGeneral_Version_Conflict_Older",
     "The %s version installed on [%s] is newer then the local version of %s.\r\nPlease update your local version "
     "of [%s]."},
    {"lgMsgGeneral_Version_Conflict_Newer",
     "The %s version installed on [%s] is older then the local version of %s.\r\nPlease update the %s version on "
     "[%s]."},
    {"lgTitle_Version_Conflict", "Version Conflict"},
    // The frame's menu.
    {"lgMenu_File", "&File"},
    {"lgMenu_File_Exit", "E&xit"},
    {"lgMenu_View", "View"},
    {"lgMenu_Help", "Help"},
    {"lgMenu_Program_Manual", "%s Manual (F1)"},
    {"lgMenu_Help_Change_Language", "Change &Language ..."},
    {"lgMenu_Check_For_Updates", "Check for updates"},
    {"lgMenu_Technical_Support", "Technical support"},
    {"lgMenu_Help_About", "About"},
    {"lgMsgGeneral_Help_Not_Installed", "Help is not installed on this machine"},
    // The connect-to-server bar.
    {"lgButton_Connect", "Connect"},
    {"lgLabel_Local_Host", "Local host"},
    {"lgLabel_Refresh_Hosts", "Refresh list ..."},
    {"lgLabel_Connecting_To_Host", "Connecting to %s ..."},
    {"lgLabel_Connected_To_Local_Host", "Connected to the local server (%s)"},
    {"lgLabel_Connected_to_Host", "Connected to %s (%s)"},
    {"lgLabel_Disconnect_From_Host", "Disconnect"},
    {"lgLabel_Connect_To_Host", "Connect"},
    {"lgMsgGeneral_Lost_Server_Connection", "The connection with the server was lost."},
    {"lgTitle_Connection_Problem", "Connection Problem"},
    {"lgMsgGeneral_Unable_To_Connect_Error", "Unable to connect to the server."},
    {"lgTitle_Unable_To_Connect_To_Server", "Unable To Connect To Server"},
    // Dialogs.
    {"lgTitle_Select_Language", "Select Language"},
    {"lgLabel_Select_Language", "Please select a language for this program"},
    {"lgLabel_Specify_Password", "Specify Password"},
    {"lgLabel_Set_Remote_Password", "Enable password protection for %s Remote"},
    {"lgMsgGeneral_Password_Mismatch",
     "The passwords you typed do not match.\r\nType the new password in both text boxes."},
    {"lgLabel_Password", "Password"},
    {"lgLabel_Confirm_Password", "Confirm password"},
    {"lgMsgGeneral_Copyright", "Copyright (c) Quelto. All rights reserved."},
    {"lgButton_License_Agreement", "License Agreement"},
    // Page framework.
    {"lgHeader_No_Event_Selected", "No event selected"},
    {"lgLabel_Hide_Header", "Hide header"},
    {"lgLabel_Show_Header", "Show header"},
    {"lgLabel_Connected_to", "Connected to %s"},
    {"lgLabel_Connecting_to_server", "Connecting to server..."},
    {"lgScoreboard_Feed_On_Hold", "Scoreboard feed on hold"},
    // Command library.
    {"lgMsgGeneral_Unable_to_Delete_Event", "The event of the active run cannot be deleted."},
    {"lgMsgGeneral_Unable_to_Delete_Group", "The group of the active run cannot be deleted."},
    {"lgTitle_Unable_to_Delete", "Unable to delete"},
    {"lgTitle_Confirm_Event_Delete", "Delete event"},
    {"lgTitle_Confirm_Group_Delete", "Delete group"},
    {"lgMsgGeneral_Delete_Event", "Delete the event \"%s\"?"},
    {"lgMsgGeneral_Delete_Group", "Delete the group \"%s\"?"},
    {"lgTitle_Confirm_Merge_Delete", "Delete merge"},
    {"lgMsgGeneral_Delete_Merge", "Delete the merge \"%s\"?"},
    {"lgMsgWarning_This_Delete_the_Results", "This also deletes its results."},
    {"lgLabel_Select_Group", "Select group"},
    // Version check, updates and feedback.
    {"lgLabel_Check_For_Updates", "Check for updates"},
    {"lgLabel_Check_For_Software_Update", "Check for a software update"},
    {"lgLabel_Check_For_Update_And_Download", "See whether a newer version exists and download it."},
    {"lgButton_DownloadUpdate", "Download update"},
    {"lgButton_TryAgain", "Try again"},
    {"lgobsLabel_Updates_Available", "Updates available"},
    {"lgobsLabel_Updates_New_Available", "A new version is available"},
    {"lgobsLabel_Updates_Just_Do_It", "Install it to get the latest improvements and fixes."},
    {"lgobsLabel_Updates_Install_Latest", "Do you want to install version %s now?"},
    {"lgobsTitle_BetaFeedback", "Beta feedback"},
    {"lgobsLabel_BetaFeedback_Info", "Tell us what you think of this beta version"},
    {"lgobsLabel_BetaFeedback_InfoExtra",
     "Your message is sent with a short description of this computer and program."},
    {"lgobsLabel_BetaFeedback_Feel", "How do you feel about this version?"},
    {"lgobsLabel_BetaFeedback_Elaborate", "Please tell us more:"},
    {"lgobsLabel_Send", "Send"},
    {"lgobsLabel_BetaFeedback_Empty_Status", "Please choose how you feel about this version."},
    {"lgobsLabel_BetaFeedback_Empty_Message", "Please write a message."},
    {"lgobsLabel_BetaFeedback_Send_Failure_Check_Internet",
     "Your feedback could not be sent.\r\n\r\nDo you have an active internet connection?"},
    {"lgobsLabel_BetaFeedback_Send_Failure", "Your feedback could not be sent. Please try again later."},
    {"lgobsLabel_BetaFeedback_Thank_You", "Thank you for your feedback!"},
    {"lgobsLabel_N6Server_Version",
     "Server: <%s:%s> is running version %s when newer version %s is available. Please update N6 Server"},
};
// clang-format on

}  // namespace

// Builds the table from the whole array under the name "console". The array takes its length from
// its rows, so a new text needs only a new row. The rows are constants with static storage and
// stay valid for the whole run of the program. Two keys may share a text, as lgButton_Connect and
// lgLabel_Connect_To_Host do; they are separate entries, so rewording one leaves the other as it
// is. The connect bar takes its button text from the second when a link ends.
LanguageTable ConsoleLanguageTable() { return MakeLanguageTable("console", kConsoleTexts); }

}  // namespace ravelo
