/*
 * Holds the built-in English texts of the online functions and looks a text up by its key. The
 * table serves two ways: OnlineLanguageTable hands it out as a whole under the name "online", and
 * TranslateOnlineText searches it as its last source. Texts with %s are returned with the
 * placeholder unfilled, so the caller formats them, and a changed text must keep the number and
 * order of its placeholders: lgLabel_VersionCheckExpired has two, first the product, then the
 * version.
 */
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
    {"lgTitle_Upload_Wizard", "Upload Wizard"},
    {"lgobsLabel_AutoUploadInProgress", "There is still an Auto Upload in progress. Please upload this run manually."},
    {"lgobsLabel_Upload_Data_Incorrect",
     "There is something wrong with the upload data. Please try to upload manually."},
    {"lgLabel_Login", "Login"},
    {"lgLabel_Login_Special", "Enter the username and password"},
    {"lgobsLabel_Account_Settings", "Account Settings"},
    {"lgobsLabel_Upload_Disabled", "Upload is disabled. To change settings click the Account Settings button."},
    {"lgobsLabel_Upload_Under_Name",
     "You will upload under this organization name: %s\r\nTo change settings click the Account Settings button."},
    {"lgLabel_Verifying_Username_Password", "Verifying Username and Password"},
    {"lgLabel_No_Organization",
     "You are logged in as a Racer and can therefore not upload results. If you would like to upload results, please "
     "log in as a Race Organization."},
    {"lgLabel_Invalid_Password", "Invalid Password specified"},
    {"lgLabel_Select_Runs", "Specify runs/merges"},
    {"lgLabel_Select_Runs_Special", "Select the runs and merges to upload to Veloridge"},
    {"lgLabel_Smart_Upload_Note", "Check the runs and merges to upload. Checking an event checks everything below it."},
    {"lgMsgGeneral_Select_Runs_to_Upload", "There are no runs selected to upload."},
    {"lgTitle_Select_Runs", "No runs selected"},
    {"lgLabel_Loading_Results", "Loading Results"},
    {"lgLabel_Loading_Results_Special", "Loading Results for Upload"},
    {"lgLabel_Preparing_Results", "Preparing results"},
    {"lgLabel_No_Package_Cipher", "The upload package cannot be built: the package key and alphabet are not set."},
    {"lgLabel_Select_Upload_Method", "No internet connection"},
    {"lgLabel_Select_Upload_Method_Special", "Select the location to save the upload file"},
    {"lgLabel_Select_Upload_Location", "Select the location to save the upload file"},
    {"lgLabel_No_Internet_Connection_Detected",
     "No internet connection available.\r\n\r\nThe Veloridge server is not available at this moment.\r\nThe data to "
     "upload will be saved to file (floppy or usb storage device). It can be uploaded on an other computer with an "
     "internet connection."},
    {"lgTitle_Save_Upload_File", "Save upload file"},
    {"lgTitle_Select_Location_For_Upload", "Select a location to save the upload file"},
    {"lgLabel_Preparing_Data", "Preparing the data for upload..."},
    {"lgLabel_Saving_Data", "Saving the Data"},
    {"lgLabel_Saving_Data_Special", "Saving the Data for Upload"},
    {"lgLabel_Uploading_Data", "Uploading data"},
    {"lgLabel_Uploading_Data_Special", "Uploading results to Veloridge"},
    {"lgLabel_Finished_Special", "Upload is finished"},
    {"lgLabel_Failed", "Upload Failed"},
    {"lgLabel_Failed_Special", "Upload was not successful"},
    {"lgLabel_Upload", "Upload"},
    {"lgLabel_Upload_File_Finished",
     "The upload file is successfully created on:\r\n\r\n%s\r\n\r\nTo upload the data to Veloridge, copy the file "
     "to a computer that is connected to the internet. Open the file on the other computer and the upload to "
     "Veloridge starts automatically."},
    {"lgLabel_Upload_Finished",
     "The event is successfully uploaded to Veloridge.\r\n\r\nTo view this event you can use the following link."},
    {"lgLabel_Upload_Failed", "Upload to Veloridge was not successful.\r\n\r\nPlease try again."},
    {"lgTitle_Quelto_Account_Settings", "Account Settings"},
    {"lgLabel_Account_Settings", "Veloridge Account Settings"},
    {"lgobsLabel_Account_Settings_Details", "Account Settings for Live Rezoze and Result uploads to Veloridge"},
    {"lgobs_Title_Upload_Options", "Upload options"},
    {"lgobsLabel_Disable_Uploads_Radio", "Disable Live Rezoze and Results uploads to Veloridge"},
    {"lgobsLabel_Only_Live_Uploads_Radio", "Only enable Live Rezoze uploads to Veloridge"},
    {"lgobsLabel_Both_Uploads_Radio", "Enable both Live Rezoze and Result uploads to Veloridge"},
    {"lgobsLabel_Only_Events_Uploads_Radio", "Only enable Result uploads to Veloridge"},
    {"lgobsLabel_Disable_Uploads", "Nothing of this event is sent to Veloridge."},
    {"lgobsLabel_Only_Live_Uploads", "Live Rezoze is published under the name (%s) at %s"},
    {"lgobsLabel_Both_Uploads", "Live Rezoze and the results are published under the account below."},
    {"lgobsLabel_Only_Events_Uploads", "The results are uploaded to the account below; no Live Rezoze is published."},
    {"lgobs_Title_Upload_Settings", "Upload settings"},
    {"lgobsButton_Automatic_Upload", "Automatic upload of runs"},
    {"lgobsButton_Check_Uploaded_Runs", "Check if all runs are uploaded at shutdown"},
    {"lgobslabel_Checking_Account", "Checking account..."},
    {"lgMsgGeneral_Invalid_Username_Password", "Invalid username or password specified."},
};
// clang-format on

}  // namespace

// The table is a constant with static storage, so its keys and texts stay valid for the whole run,
// however long the returned table is kept.
LanguageTable OnlineLanguageTable() { return MakeLanguageTable("online", kOnlineTexts); }

// Tries three sources in turn: the loaded languages, the general built-in texts, then this file's
// own table. The first hit wins, so a translation overrides the English text. A key found nowhere
// comes back unchanged, which shows up on screen as the raw key instead of a blank. The key must
// not be null, since it is compared and copied as a string.
std::string TranslateOnlineText(const char* key)
{
    // Without a language object the lookup goes straight to the built-in texts, so callers get
    // English texts even before one is set up or after it is gone.
    if (g_pLanguages != nullptr) {
        std::string text = g_pLanguages->Translate(key);
        // A result equal to the key counts as not translated and the search goes on:
        // "lgLabel_Idle" coming back as "lgLabel_Idle" leads on to "Idle" from the table. The
        // comparison is by content, as text is a std::string.
        if (text != key)
            return text;
    }
    // Null means that the key is not among these texts. They come before the table here, so for a
    // key present in both, this one's text is returned.
    if (const char* text = FindBuiltInLanguageText(key))
        return text;
    // Reads the table directly, so these texts are found whether or not OnlineLanguageTable was
    // ever called. The search is linear and stops at the first match, so a second entry with the
    // same key would never be reached from here. The string_view makes the comparison one of
    // characters; two plain pointers would compare addresses.
    for (const LanguageText& pair : kOnlineTexts)
        if (std::string_view(pair.key) == key)
            return pair.text;
    return key;
}

}  // namespace ravelo
