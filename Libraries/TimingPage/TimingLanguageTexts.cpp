/*
 * Supplies the timing page's English texts as one language table, pairing each language key with
 * its wording.
 */
#include "Libraries/TimingPage/TimingLanguageTexts.h"

namespace ravelo {

namespace {

// The keys are what a lookup goes by, so a text can be reworded freely but a key cannot be renamed
// alone. Texts for a toggled task come in Show and Hide pairs with a key each. The "%s" in the
// clear-results question is a placeholder for a string and has to stay in any new wording. "(F10)"
// is only part of a caption; changing it here does not change a key binding.
constexpr LanguageText kTimingTexts[] = {
    {"lgButton_Timing", "Rezoze"},
    {"lgLabel_Select_a_Run", "Select a Run"},
    {"lgButton_Schedule", "Schedule"},
    {"lgLabel_Timing_Tasks", "Rezoze tasks"},
    {"lgLabel_View_Tasks", "View tasks"},
    {"lgLabel_Publish_Tasks", "Publish tasks"},
    {"lgButton_New_Run", "Create a new run"},
    {"lgLabel_Edit_Run_Details", "Edit run details"},
    {"lgLabel_Clear_Results", "Clear results"},
    {"lgLabel_Import_Passings", "Import passings"},
    {"lgLabel_Insert_Manual_Passing", "Insert manual passing (F10)"},
    {"lgLabel_Create_a_Lineup", "Create lineup"},
    {"lgLabel_Show_Passing_Monitor", "Show passing monitor"},
    {"lgLabel_Hide_Passing_Monitor", "Hide passing monitor"},
    {"lgLabel_Show_Track_Chart", "Show track chart"},
    {"lgLabel_Hide_Track_Chart", "Hide track chart"},
    {"lgLabel_Show_Announcements", "Show announcements"},
    {"lgLabel_Show_Incompatible_Tx", "Show incompatible transponders"},
    {"lgLabel_Hide_Incompatible_Tx", "Hide incompatible transponders"},
    {"lgLabel_Hourly_Print_Outs", "Print scheduler"},
    {"lgLabel_Passing_Photos", "Passing photos"},
    {"lgLabel_Finish_Photos", "Finish photos"},
    {"lgButton_Switch_View", "Switch view"},
    {"lgMenu_Export_Passings", "Export passings"},
    {"lgMenu_Print_Passings", "Print passings"},
    {"lgobsMenu_Advanced_Print_Results", "Advanced print results"},
    {"lgHint_Switch_to_the_Current_Run", "Switch to active run"},
    {"lgMsgGeneral_Clear_results_of_Run", "Clear the results of %s?"},
    {"lgTitle_Confirm_Clear_Results", "Confirm Clear Results"},
    {"lgLabel_Select_a_Run_To_Time", "Select a run to time"},
    {"lgLabel_Qualification_Requirements", "Qualification requirements"},
};

}  // namespace

// Builds the table from the array under the name "timing". The array is a constant of static
// duration, so it outlives each table made from it.
LanguageTable TimingLanguageTable() { return MakeLanguageTable("timing", kTimingTexts); }

}  // namespace ravelo
