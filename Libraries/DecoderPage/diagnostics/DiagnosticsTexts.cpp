/*
 * Supplies the English wording of the diagnostics console and finds the text for a key. A lookup
 * asks the translation first, then the table here, and at last hands back the key itself, so a
 * caller gets something to show in each case. The same table is also given out as a LanguageTable
 * under the name "diagnostics". It is constant, and lookups change nothing in this code.
 */
#include "Libraries/DecoderPage/diagnostics/DiagnosticsTexts.h"

#include <iterator>
#include <string_view>

#include "framework/views/DecoderLanguageTexts.h"

namespace ravelo {

namespace {

// Keys are compared character by character, so their odd spellings count: "lglabel_White_Flag" has
// a small l, and some keys end in a colon. A caller's key must match exactly, or the user sees the
// key instead of the text. The order of the entries matters only if a key were entered twice,
// where the first one would win. The text for skipped lines holds two %d, first the count for the
// log and then the one for the table, so a new wording has to keep both in that order.
constexpr LanguageText kTexts[] = {
    {"lgHeader_Timeline", "Timeline"},
    {"lgHeader_TxNo", "Tran. No."},
    {"lgHeader_TimeOfDay", "Time of Day"},
    {"lgHeader_Hits", "Hits"},
    {"lgHeader_Strength", "Str."},
    {"lgHeader_Noise", "Noise"},
    {"lgLabel_RTCTime", "RTC Time"},
    {"lgHeader_UTCTime", "UTC Time"},
    {"lgHeader_RTC_Offset", "RTC Offset"},
    {"lgHeader_UTC_Offset", "UTC Offset"},
    {"lgHeader_Date", "Date"},
    {"lgLabel_MAC", "MAC"},
    {"lgLabel_DriverID", "Driver ID"},
    {"lgHeader_UniqueID", "Unique ID"},
    {"lgHeader_Number", "Number"},
    {"lgHeader_Name", "Name"},
    {"lgHeader_Class", "Class"},
    {"lgHeader_Registration", "Registration"},
    {"lgLabel_Warmup_Flag", "Warm-up flag"},
    {"lgLabel_Green_Flag", "Green flag"},
    {"lgLabel_Yellow_Flag", "Yellow flag"},
    {"lgLabel_YellowNC_Flag", "Yellow flag (no change)"},
    {"lgLabel_Red_Flag", "Red flag"},
    {"lglabel_White_Flag", "White flag"},
    {"lgLabel_Finish_Flag", "Finish flag"},
    {"lgLabel_Extra_Flag", "Extra flag"},
    {"lgMenu_Delete_Passings", "Delete passings"},
    {"lgMenu_Undelete_Passings", "Undelete passings"},
    {"lgMenu_Invalidate_Passings", "Invalidate passings"},
    {"lgMenu_Validate_Passings", "Validate passings"},
    {"lgTitle_Competitor_Details", "Competitor details"},
    {"lgLabel_Competitor_Details", "Competitor details"},
    {"lgHeader_CarBike_RegNumber:", "Registration:"},
    {"lgLabel_Number:", "Number:"},
    {"lgLabel_First_Name:", "First name:"},
    {"lgLabel_Last_Name:", "Last name:"},
    {"lgLabel_Class:", "Class:"},
    {"lgLabel_Points:", "Points:"},
    {"lgHeader_Hidden:", "Hidden:"},
    {"lgLabel_Transponders:", "Transponders:"},
    {"lgCombo_No", "No"},
    {"lgCombo_Yes", "Yes"},
    {"lgButton_OK", "OK"},
    {"lgButton_Cancel", "Cancel"},
    {"lgTitle_Analyse_Transponders", "Transponder analysis"},
    {"lgLabel_Analyse_Transponders:", "Transponders by timeline:"},
    {"lgHeader_StrengthNoise", "Strength - noise"},
    {"lgLabel_ShowValues", "Show values"},
    {"lgLabel_ShowBadSignalsOnly", "Show bad signals only"},
    {"lgButton_Clear", "Clear"},
    {"lgLabel_MinimumStrength", "Minimum strength"},
    {"lgLabel_MaximumStrength", "Maximum strength"},
    {"lgLabel_MinimumHits", "Minimum hits"},
    {"lgLabel_MaximumHits", "Maximum hits"},
    {"lgTitle_OutOfSequenceOverview", "Passings out of sequence"},
    {"lgLabel_Timeline", "Timeline"},
    {"lgLabel_Competitor", "Competitor"},
    {"lgLabel_SkipTimeDifferences", "Skip differences up to 50 ms"},
    {"lgButton_Close", "Close"},
    {"lgHeader_Time", "Time"},
    {"lgHeader_Diff", "Diff."},
    {"lgLabel_All_Timelines", "All timelines"},
    {"lgCombo_All_Competitors", "All competitors"},
    {"lgLabel_NoOutOfSequences", "No passings out of sequence."},
    {"lgLabel_Count", "Count"},
    {"lgLabel_AverageDiff", "Avg"},
    {"lgLabel_MaxDiff", "Max"},
    {"lgLabel_Sec", "s"},
    {"lgButton_Diagnostics", "Diagnostics"},
    {"lgButton_ShowAll", "Show All"},
    {"lgButton_Switch_to_Current_Run", "Switch to the current run"},
    {"lgLabel_Passings", "Passings"},
    {"lgLabel_Announcements", "Announcements"},
    {"lgLabel_RunRanges", "Run ranges"},
    {"lgLabel_Competitors_in_Run", "Competitors in the run"},
    {"lgLabel_Select_a_Run", "Select a run"},
    {"lgLabel_Select_Current_Event", "Select the event"},
    {"lgLabel_Run_Diagnostics", "Run"},
    {"lgHeader_TimeStamp", "Time"},
    {"lgHeader_Text", "Text"},
    {"lgHeader_Type", "Type"},
    {"lgHeader_BeginID", "Begin ID"},
    {"lgHeader_EndID", "End ID"},
    {"lgHeader_Length", "Length"},
    {"lgLabel_Passing_Tasks", "Passing tasks"},
    {"lgButton_Export_Passings", "Export passings"},
    {"lgButton_Analyze_Transponders", "Analyse transponders"},
    {"lgButton_Check_Out_Of_Sequence", "Check the sequence"},
    {"lgMenu_Add_Range", "Add range"},
    {"lgMenu_Edit_Range", "Edit range"},
    {"lgMenu_Delete_Range", "Delete range"},
    {"lgMsgGeneral_Change_Track_Configuration_Error", "This cannot be changed while the run is running."},
    {"lgMsgGeneral_Please_Select_a_Run_To_Analyze", "Please select a run to analyse."},
    {"lgMsgGeneral_Please_Select_a_Run_To_Export", "Please select a run to export."},
    {"lgTitle_Select_a_Run", "Select a run"},
    {"lgLabel_CSV_Files", "CSV files"},
    {"lgLabel_Passings_File", "Passings file"},
    {"lgMsgDiagnostics_Export_Failed", "The passings could not be written to this file:"},
    {"lgMsgDiagnostics_EventId_Not_Hex", "The event ID must be a hexadecimal number."},
    {"lgMsgDiagnostics_No_Such_Event", "There is no event with this event ID."},
    {"lgTitle_Import_Decoder_Log", "Import decoder log"},
    {"lgMsgDiagnostics_Log_Not_Opened", "This file could not be opened:"},
    {"lgMsgDiagnostics_Log_Needs_Active_Run",
     "The passings of a decoder log go into the running run: start a run first."},
    {"lgMsgDiagnostics_Log_Lines_Skipped",
     "Lines that could not be read were left out: %d of the decoder log and %d of the decoder table."},
};

}  // namespace

// The table has static storage, so a pointer to it stays valid as long as the program runs. The
// count comes from the array itself and follows when entries are added or removed.
LanguageTable DiagnosticsLanguageTable() { return {"diagnostics", kTexts, std::size(kTexts)}; }

// The key must not be null, since it is compared as a C string below. For "lgHeader_Hits" without
// a translation, the first step gives the key back, the scan finds the entry and the result is
// "Hits".
std::string DiagnosticsText(const char* key)
{
    std::string text = TranslateDecoderText(key);
    // Getting the key back counts as "no translation". A translation that reads exactly like its
    // key is therefore also looked up in the table, and is still returned at the end when the
    // table lacks it.
    if (text != key)
        return text;
    // The string_view makes this a comparison of characters; comparing the two pointers would miss
    // equal keys held at different addresses. The scan is linear and runs again for each lookup,
    // so a text needed for many cells costs less when the caller keeps it.
    for (const LanguageText& pair : kTexts)
        if (std::string_view(pair.key) == key)
            return pair.text;
    // Here text still equals the key, so a key missing from both sources becomes visible on the
    // screen instead of leaving a blank.
    return text;
}

}  // namespace ravelo
