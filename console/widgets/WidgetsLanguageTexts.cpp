/*
 * Pairs language keys with built-in English captions and hands them out as one LanguageTable named
 * "widgets". The array is constant, and WidgetsLanguageTable wraps it anew on each call, so the
 * function keeps no state between calls. A caption takes effect only through the table the
 * function returns, so a new text needs nothing more than a new entry in the array.
 */
#include "console/widgets/WidgetsLanguageTexts.h"

namespace ravelo {

namespace {

// The key is what ties an entry to its users, so two keys may carry the same text:
// lgHeader_Timeline and lgLabel_Timeline both read "Timeline" and can be reworded separately. In
// menu captions "&" marks the shortcut letter and "\t" sets off the key name shown at the right.
// The "%s" in lgMenu_Modify and lgMenu_Remove_Competitor is the place of an inserted text, so a
// reworded caption has to keep it.
constexpr LanguageText kWidgetsTexts[] = {
    // The labels the server's views write into cells too ("Yes", "Practice", "Or") are in the
    // views' table.
    {"lgLabel_Race", "Race"},
    // Captions the setup, timing, result and distribution pages share with the decoder pages, whose
    // own tables only those pages read.
    {"lgHeader_Timeline", "Timeline"},
    {"lgHeader_UTCTime", "UTC Time"},
    {"lgLabel_MAC", "MAC"},
    {"lgLabel_Disabled", "Disabled"},
    {"lgLabel_Advanced", "Advanced"},
    {"lgMenu_Modify", "&Modify %s\t(Enter)"},
    {"lgMenu_Remove_Competitor", "&Delete %s\t(Delete)"},
    {"lgMenu_Modify_Competitors", "&Modify competitors\t(Enter)"},
    {"lgMenu_Remove_Competitors", "&Delete competitors\t(Delete)"},
    {"lgMenu_Active", "&Active"},
    {"lgMenu_DNS", "Did Not Start (DNS)"},
    {"lgMenu_DNF", "Did Not Finish (DNF)"},
    {"lgMenu_DQ", "DQ (Disqualified)"},
    {"lgMenu_Competitor_Keeps_Position", "Competitor keeps position?"},
    {"lgCombo_Yes", "Yes"},
    {"lgCombo_No", "No"},
    {"lgCombo_No_Keep_Best", "No (but keep best laptime)"},
    {"lgobsMenu_Garage", "Garage"},
    {"lgMenu_Penalties_Corrections", "&Corrections and Penalties"},
    {"lgMenu_Print_Results", "Print results"},
    {"lgMenu_Export_Results", "&Export Results"},
    {"lgMenu_Change_Column_Settings", "Choose columns"},
    {"lgMsgGeneral_Delete_the_selected_competitors", "Delete the selected competitor(s)"},
    {"lgTitle_Confirm_Competitor_Delete", "Confirm competitor delete"},
    {"lgButton_Switch_View", "Switch view"},
    {"lgButton_ShowAll", "Show All"},
    {"lgLabel_Search_Text", "Enter your search terms here..."},
    {"lgMenu_Add_Competitor", "Add competitor"},
    {"lgLabel_Print", "Print"},
    {"lgLabel_Leaders", "Leaders report"},
    {"lgLabel_Pit_Stops", "Pit stops report"},
    {"lgLabel_Flags", "Flags report"},
    {"lgLabel_Driver_Report", "Driver report"},
    {"lgLabel_Stint_Times_Report", "Stint times report"},
    {"lgLabel_Single_Car_Qualifying", "Single Car Qualifying"},
    {"lgMenu_Sort_on_Track_Position", "Sort on track position"},
    {"lgMenu_Sort_on_Result", "Sort on result"},
    {"lgMenu_Sort_on_CarNumber", "Sort on car number"},
    {"lgMenu_Sort_on_ExpectedTime", "Sort on expected time"},
    {"lgLabel_Competitor_Info", "Competitor details"},
    {"lgLabel_Timeline", "Timeline"},
    {"lgLabel_PhotocellPassing", "Photocell passing"},
    {"lgLabel_Manual_Passing", "Manual Passing"},
    {"lgLabel_CameraPhotocellPassing", "Camera passing"},
    {"lgLabel_Low_Battery", "Transponder has a low battery"},
    {"lgLabel_Low_Signal", "Transponder has a low signal"},
    {"lgHeader_InPit", "In Pit"},
    {"lgLabel_Name", "Name"},
    {"lgHeader_No_Active_Run", "No active run"},
    {"lgLabel_Elapsed", "Elapsed"},
    {"lgLabel_TrackTemperature", "Track"},
    {"lgLabel_LapToGo", "lap to go"},
    {"lgLabel_LapsToGo", "laps to go"},
    {"lgLabel_Finished", "Finished"},
    {"lgLabel_ToGo", "To go"},
    {"lgLabel_by", "by"},
};

}  // namespace

// The first argument names the table as a whole; the keys inside it carry no such prefix.
LanguageTable WidgetsLanguageTable() { return MakeLanguageTable("widgets", kWidgetsTexts); }

}  // namespace ravelo
